#pragma once

#include "Scripting/Engine/ScriptEngineTypes.h"

#include <QJsonValue>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace brevastol {

// A script value that native code keeps beyond the engine call that produced it.
// The value is protected from garbage collection and its context is retained for as
// long as any copy lives, so it stays usable even after the ScriptContext that made
// it is gone. Values only on the stack of a native call need no such protection.
//
// Reading a value can run script (getters, toString); an exception thrown that way
// arrives as a BrevastolError.
class ScriptValue {
public:
    ScriptValue() = default;
    ScriptValue(JSContextRef context, JSValueRef value);

    ScriptValue(const ScriptValue &other);
    ScriptValue(ScriptValue &&other) noexcept;
    ScriptValue &operator=(ScriptValue other) noexcept;
    ~ScriptValue();

    // False only for a default-made value, which holds nothing at all (not even undefined).
    bool isValid() const { return m_value != nullptr; }
    JSGlobalContextRef context() const { return m_context; }
    JSValueRef value() const { return m_value; }
    // The value as an object, or null when it is not one.
    JSObjectRef object() const;

    bool isUndefined() const;
    bool isNull() const;
    bool isBoolean() const;
    bool isNumber() const;
    bool isString() const;
    bool isObject() const;
    bool isArray() const;
    bool isDate() const;
    bool isFunction() const;

    bool toBool() const;
    double toNumber() const;
    // The value's own text form, as String(value) gives it.
    QString toText() const;
    // See ScriptConversion for what each kind of value becomes.
    QVariant toVariant() const;
    QJsonValue toJson() const;

    // A property of an object (undefined for other values and for missing properties).
    ScriptValue property(const QString &name) const;
    // An object's own enumerable keys, as the `Object.keys` of its context gives them;
    // empty for other values.
    QStringList ownKeys() const;
    bool strictlyEquals(const ScriptValue &other) const;

private:
    JSGlobalContextRef m_context = nullptr;
    JSValueRef m_value = nullptr;
};

} // namespace brevastol

Q_DECLARE_METATYPE(brevastol::ScriptValue)
