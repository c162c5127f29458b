/*
 * Gives the body of a native function typed access to one script call, as a thin layer over the
 * JavaScriptCore C API. Every read goes through argument(), so a missing argument behaves like
 * undefined throughout. The tests look at the type without converting, the readers convert, and
 * the makers turn native values into script ones. Context, argument array and exception slot are
 * only borrowed, so the object must not outlive the call.
 */
#include "Scripting/Engine/NativeCall.h"

#include "Scripting/Engine/ScriptContext.h"
#include "Scripting/Engine/ScriptConversion.h"
#include "Scripting/Engine/ScriptValue.h"
#include "Support/BrevastolError.h"

#include <JavaScriptCore/JavaScript.h>

namespace brevastol {

NativeCall::NativeCall(JSContextRef context, JSObjectRef thisObject, size_t count,
                       const JSValueRef arguments[], JSValueRef *exception)
    : m_context(context)
    , m_thisObject(thisObject)
    , m_count(count)
    , m_arguments(arguments)
    , m_exception(exception)
{
}

JSValueRef NativeCall::argument(size_t index) const
{
    // With two arguments passed, index 2 gives undefined instead of reading past the array.
    return index < m_count ? m_arguments[index] : JSValueMakeUndefined(m_context);
}

bool NativeCall::isUndefined(size_t index) const { return JSValueIsUndefined(m_context, argument(index)); }
bool NativeCall::isNull(size_t index) const { return JSValueIsNull(m_context, argument(index)); }
bool NativeCall::isString(size_t index) const { return JSValueIsString(m_context, argument(index)); }
// Tests the actual type: the text "5" is not a number here, though number() may still be asked to
// convert it.
bool NativeCall::isNumber(size_t index) const { return JSValueIsNumber(m_context, argument(index)); }
bool NativeCall::isBoolean(size_t index) const { return JSValueIsBoolean(m_context, argument(index)); }
bool NativeCall::isObject(size_t index) const { return JSValueIsObject(m_context, argument(index)); }

bool NativeCall::isFunction(size_t index) const
{
    JSValueRef value = argument(index);
    // The object test must come first, because the cast and JSObjectIsFunction are only valid for
    // an object.
    return JSValueIsObject(m_context, value) && JSObjectIsFunction(m_context, const_cast<JSObjectRef>(value));
}

QString NativeCall::text(size_t index) const { return ScriptConversion::toText(m_context, argument(index)); }
double NativeCall::number(size_t index) const { return ScriptConversion::toNumber(m_context, argument(index)); }
bool NativeCall::boolean(size_t index) const { return JSValueToBoolean(m_context, argument(index)); }
QVariant NativeCall::variant(size_t index) const { return ScriptConversion::toVariant(m_context, argument(index)); }
QJsonValue NativeCall::json(size_t index) const { return ScriptConversion::toJson(m_context, argument(index)); }
ScriptValue NativeCall::value(size_t index) const { return ScriptValue(m_context, argument(index)); }

JSValueRef NativeCall::undefined() const { return JSValueMakeUndefined(m_context); }
JSValueRef NativeCall::null() const { return JSValueMakeNull(m_context); }
// A bare string literal would choose this overload, since a pointer converts to bool before it
// converts to QString; wrap literals in QStringLiteral.
JSValueRef NativeCall::make(bool value) const { return JSValueMakeBoolean(m_context, value); }
JSValueRef NativeCall::make(double value) const { return JSValueMakeNumber(m_context, value); }
JSValueRef NativeCall::make(const QString &value) const { return ScriptConversion::fromText(m_context, value); }
JSValueRef NativeCall::make(const QVariant &value) const { return ScriptConversion::fromVariant(m_context, value); }
JSValueRef NativeCall::make(const QJsonValue &value) const { return ScriptConversion::fromJson(m_context, value); }

void NativeCall::raise(const BrevastolError &error)
{
    // Passes on the call's own exception slot, the one hasRaised() looks at. No C++ exception is
    // thrown, so the body has to return by itself.
    ScriptContext::throwToJavaScript(m_context, error, m_exception);
}

} // namespace brevastol
