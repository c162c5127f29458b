/*
 * Keeps a script value alive by pairing a retained global context with a protected value, and
 * gives both back together. Reads that can run script pass through ScriptConversion inside
 * reading(), which turns a ThrownValue into a BrevastolError. An empty object holds null in both
 * members and is answered before the engine is asked, so m_value alone decides whether there is
 * anything to read or release.
 */
#include "Scripting/Engine/ScriptValue.h"

#include "Scripting/Engine/ScriptContext.h"
#include "Scripting/Engine/ScriptConversion.h"
#include "Support/BrevastolError.h"

#include <JavaScriptCore/JavaScript.h>

#include <utility>

namespace brevastol {

namespace {

// Reading a kept value happens outside any native call, so a script exception that
// escapes it is reported the way every other escaped exception is.
template <typename Read>
auto reading(JSContextRef context, Read &&read)
{
    try {
        return read();
    } catch (const ScriptContext::ThrownValue &thrown) {
        throw ScriptContext::errorFromThrownValue(context, thrown.value.value());
    }
}

} // namespace

ScriptValue::ScriptValue(JSContextRef context, JSValueRef value)
{
    if (!context || !value)
        return;
    // The global context is retained rather than the one passed in, which may belong to a single
    // call. It must be held before the value is protected in it.
    m_context = JSGlobalContextRetain(JSContextGetGlobalContext(context));
    m_value = value;
    JSValueProtect(m_context, m_value);
}

ScriptValue::ScriptValue(const ScriptValue &other)
    : m_context(other.m_context)
    , m_value(other.m_value)
{
    if (m_value) {
        JSGlobalContextRetain(m_context);
        JSValueProtect(m_context, m_value);
    }
}

// The source is left empty, so its destructor gives nothing back and the counts stay balanced.
ScriptValue::ScriptValue(ScriptValue &&other) noexcept
    : m_context(std::exchange(other.m_context, nullptr))
    , m_value(std::exchange(other.m_value, nullptr))
{
}

ScriptValue &ScriptValue::operator=(ScriptValue other) noexcept
{
    // The parameter carries its own retain and protection; after the swap its destructor gives up
    // what this object held before.
    std::swap(m_context, other.m_context);
    std::swap(m_value, other.m_value);
    return *this;
}

ScriptValue::~ScriptValue()
{
    if (m_value) {
        // Unprotecting needs a living context, and the release may drop the last reference to it,
        // so the release comes second.
        JSValueUnprotect(m_context, m_value);
        JSGlobalContextRelease(m_context);
    }
}

JSObjectRef ScriptValue::object() const
{
    // The two handle types differ only in const, so the cast is valid once the engine has
    // confirmed an object.
    return isObject() ? const_cast<JSObjectRef>(m_value) : nullptr;
}

bool ScriptValue::isUndefined() const { return m_value && JSValueIsUndefined(m_context, m_value); }
bool ScriptValue::isNull() const { return m_value && JSValueIsNull(m_context, m_value); }
bool ScriptValue::isBoolean() const { return m_value && JSValueIsBoolean(m_context, m_value); }
bool ScriptValue::isNumber() const { return m_value && JSValueIsNumber(m_context, m_value); }
bool ScriptValue::isString() const { return m_value && JSValueIsString(m_context, m_value); }
bool ScriptValue::isObject() const { return m_value && JSValueIsObject(m_context, m_value); }
bool ScriptValue::isArray() const { return m_value && JSValueIsArray(m_context, m_value); }
bool ScriptValue::isDate() const { return m_value && JSValueIsDate(m_context, m_value); }

bool ScriptValue::isFunction() const
{
    return isObject() && JSObjectIsFunction(m_context, const_cast<JSObjectRef>(m_value));
}

bool ScriptValue::toBool() const
{
    // Needs no reading(), because truthiness runs no script and cannot throw; an empty object
    // counts as false.
    return m_value && JSValueToBoolean(m_context, m_value);
}

double ScriptValue::toNumber() const
{
    if (!m_value)
        return qQNaN();
    return reading(m_context, [&] { return ScriptConversion::toNumber(m_context, m_value); });
}

QString ScriptValue::toText() const
{
    if (!m_value)
        return QStringLiteral("undefined");
    return reading(m_context, [&] { return ScriptConversion::toText(m_context, m_value); });
}

QVariant ScriptValue::toVariant() const
{
    if (!m_value)
        return {};
    return reading(m_context, [&] { return ScriptConversion::toVariant(m_context, m_value); });
}

QJsonValue ScriptValue::toJson() const
{
    if (!m_value)
        return QJsonValue(QJsonValue::Undefined);
    return reading(m_context, [&] { return ScriptConversion::toJson(m_context, m_value); });
}

ScriptValue ScriptValue::property(const QString &name) const
{
    if (!m_value)
        return {};
    return reading(m_context, [&] {
        // Wrapped while still inside the read, so the result is protected before it leaves; a
        // getter may have made it just now, with nothing else holding it.
        return ScriptValue(m_context, ScriptConversion::property(m_context, m_value, name));
    });
}

QStringList ScriptValue::ownKeys() const
{
    if (!isObject())
        return {};
    return reading(m_context, [&] {
        JSObjectRef global = JSContextGetGlobalObject(m_context);
        // Looked up at the time of the call, so a script that replaced `Object.keys` is answered
        // by its replacement. The type checks below turn a missing or unusable one into an empty
        // list.
        JSValueRef object = ScriptConversion::property(m_context, global, QStringLiteral("Object"));
        JSValueRef keys = ScriptConversion::property(m_context, object, QStringLiteral("keys"));
        if (!JSValueIsObject(m_context, keys) || !JSObjectIsFunction(m_context, const_cast<JSObjectRef>(keys)))
            return QStringList();
        JSValueRef thrown = nullptr;
        JSValueRef list =
            JSObjectCallAsFunction(m_context, const_cast<JSObjectRef>(keys), nullptr, 1, &m_value, &thrown);
        // Wrapping the exception protects it while the stack unwinds to reading(), which makes the
        // error from it.
        if (thrown)
            throw ScriptContext::ThrownValue(ScriptValue(m_context, thrown));
        if (!list || !JSValueIsArray(m_context, list))
            return QStringList();
        // Held on the stack while its elements are read.
        const ScriptValue kept(m_context, list);
        JSValueRef count = ScriptConversion::property(m_context, list, QStringLiteral("length"));
        const double length = ScriptConversion::toNumber(m_context, count);
        QStringList result;
        for (unsigned index = 0; index < length; ++index) {
            JSValueRef element = JSObjectGetPropertyAtIndex(m_context, const_cast<JSObjectRef>(list), index, &thrown);
            if (thrown)
                throw ScriptContext::ThrownValue(ScriptValue(m_context, thrown));
            result.append(ScriptConversion::toText(m_context, element));
        }
        return result;
    });
}

bool ScriptValue::strictlyEquals(const ScriptValue &other) const
{
    // Here at least one side is empty, so the pointers match only when both are: two empty values
    // are equal, while an empty one and a held undefined are not.
    if (!m_value || !other.m_value)
        return m_value == other.m_value;
    return JSValueIsStrictEqual(m_context, m_value, other.m_value);
}

} // namespace brevastol
