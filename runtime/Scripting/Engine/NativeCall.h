#pragma once

#include "Scripting/Engine/ScriptEngineTypes.h"

#include <QJsonValue>
#include <QString>
#include <QVariant>
#include <cstddef>

namespace brevastol {

class BrevastolError;
class ScriptValue;

// One call of a native function from a script: its arguments, its `this`, and the
// makers of the value it answers. Reading an argument can run script (a toString); an
// exception thrown there leaves the native function and reaches the script unchanged.
class NativeCall {
public:
    NativeCall(JSContextRef context, JSObjectRef thisObject, size_t count,
               const JSValueRef arguments[], JSValueRef *exception);

    JSContextRef context() const { return m_context; }
    JSObjectRef thisObject() const { return m_thisObject; }
    size_t count() const { return m_count; }
    // The argument at index, undefined when the script passed fewer.
    JSValueRef argument(size_t index) const;

    bool isUndefined(size_t index) const;
    bool isNull(size_t index) const;
    bool isString(size_t index) const;
    bool isNumber(size_t index) const;
    bool isBoolean(size_t index) const;
    bool isObject(size_t index) const;
    bool isFunction(size_t index) const;

    QString text(size_t index) const;
    double number(size_t index) const;
    bool boolean(size_t index) const;
    QVariant variant(size_t index) const;
    QJsonValue json(size_t index) const;
    // The argument kept beyond this call.
    ScriptValue value(size_t index) const;

    JSValueRef undefined() const;
    JSValueRef null() const;
    JSValueRef make(bool value) const;
    JSValueRef make(double value) const;
    JSValueRef make(int value) const { return make(static_cast<double>(value)); }
    JSValueRef make(const QString &value) const;
    JSValueRef make(const QVariant &value) const;
    JSValueRef make(const QJsonValue &value) const;

    // Raises the error in the script as an Error carrying its sentence in the interface
    // language; the function still returns, and the script receives the exception.
    void raise(const BrevastolError &error);
    bool hasRaised() const { return m_exception && *m_exception; }

private:
    JSContextRef m_context;
    JSObjectRef m_thisObject;
    size_t m_count;
    const JSValueRef *m_arguments;
    JSValueRef *m_exception;
};

} // namespace brevastol
