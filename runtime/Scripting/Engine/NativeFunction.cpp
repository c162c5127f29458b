#include "Scripting/Engine/NativeFunction.h"

#include "Scripting/Engine/NativeCall.h"
#include "Scripting/Engine/ScriptContext.h"
#include "Scripting/Engine/ScriptConversion.h"
#include "Scripting/Engine/ScriptString.h"
#include "Support/BrevastolError.h"

#include <JavaScriptCore/JavaScript.h>

#include <atomic>

namespace brevastol {

namespace {

std::atomic<int> liveFunctions{0};

JSClassRef functionClass(JSObjectCallAsFunctionCallback call, JSObjectFinalizeCallback finalize)
{
    // One class for every native function of the process; classes belong to no context.
    static const JSClassRef definedClass = [&] {
        JSClassDefinition definition = kJSClassDefinitionEmpty;
        definition.className = "NativeFunction";
        definition.callAsFunction = call;
        definition.finalize = finalize;
        return JSClassCreate(&definition);
    }();
    return definedClass;
}

// Function.prototype of the context, taken from a fresh engine function rather than from
// the global `Function`, which a script may have replaced.
JSObjectRef functionPrototype(JSContextRef context)
{
    JSObjectRef probe = JSObjectMakeFunctionWithCallback(context, nullptr, nullptr);
    JSValueRef prototype = JSObjectGetPrototype(context, probe);
    return JSValueIsObject(context, prototype) ? const_cast<JSObjectRef>(prototype) : nullptr;
}

} // namespace

NativeFunction::NativeFunction(Body body, std::optional<std::weak_ptr<const void>> owner, Neutral neutral)
    : m_body(std::move(body))
    , m_owner(std::move(owner))
    , m_neutral(neutral)
{
    ++liveFunctions;
}

NativeFunction::~NativeFunction()
{
    --liveFunctions;
}

int NativeFunction::liveCount()
{
    return liveFunctions.load();
}

JSObjectRef NativeFunction::make(JSContextRef context, const QString &name, Body body, Neutral neutral)
{
    return create(context, name, new NativeFunction(std::move(body), std::nullopt, neutral));
}

JSObjectRef NativeFunction::make(JSContextRef context, const QString &name, std::weak_ptr<const void> owner,
                                 Body body, Neutral neutral)
{
    return create(context, name, new NativeFunction(std::move(body), std::move(owner), neutral));
}

JSObjectRef NativeFunction::create(JSContextRef context, const QString &name, NativeFunction *function)
{
    // From here on the engine owns the function: finalize deletes it.
    JSObjectRef object = JSObjectMake(context, functionClass(&callAsFunction, &finalize), function);
    // The name goes on before the prototype, whose own `name` is read-only and would
    // otherwise refuse the assignment.
    const ScriptString key(QStringLiteral("name"));
    JSObjectSetProperty(context, object, key.get(), ScriptConversion::fromText(context, name),
                        kJSPropertyAttributeReadOnly | kJSPropertyAttributeDontEnum, nullptr);
    if (JSObjectRef prototype = functionPrototype(context))
        JSObjectSetPrototype(context, object, prototype);
    return object;
}

JSValueRef NativeFunction::neutralValue(JSContextRef context, Neutral neutral)
{
    switch (neutral) {
    case Neutral::undefinedValue:
        break;
    case Neutral::nullValue:
        return JSValueMakeNull(context);
    case Neutral::falseValue:
        return JSValueMakeBoolean(context, false);
    case Neutral::zero:
        return JSValueMakeNumber(context, 0);
    case Neutral::emptyText:
        return ScriptConversion::fromText(context, QString());
    case Neutral::emptyArray:
        return JSObjectMakeArray(context, 0, nullptr, nullptr);
    }
    return JSValueMakeUndefined(context);
}

JSValueRef NativeFunction::callAsFunction(JSContextRef context, JSObjectRef object, JSObjectRef thisObject,
                                          size_t count, const JSValueRef arguments[], JSValueRef *exception)
{
    auto *function = static_cast<NativeFunction *>(JSObjectGetPrivate(object));
    if (!function)
        return JSValueMakeUndefined(context);
    // Held for the length of the call, so the owner cannot vanish while its body runs.
    std::shared_ptr<const void> owner;
    if (function->m_owner) {
        owner = function->m_owner->lock();
        if (!owner)
            return neutralValue(context, function->m_neutral);
    }
    NativeCall call(context, thisObject, count, arguments, exception);
    try {
        JSValueRef result = function->m_body(call);
        // A body may have read a getter or called a function the script was stopped in,
        // and forgiven what that threw: the stop goes on all the same.
        if (ScriptContext::passOnStop(context, exception))
            return JSValueMakeUndefined(context);
        return result ? result : JSValueMakeUndefined(context);
    } catch (const ScriptContext::ThrownValue &thrown) {
        *exception = thrown.value.value();
    } catch (const BrevastolError &error) {
        ScriptContext::throwToJavaScript(context, error, exception);
    } catch (const std::exception &error) {
        *exception = ScriptContext::makeError(context, QString::fromUtf8(error.what()));
    } catch (...) {
        ScriptContext::throwToJavaScript(context, BrevastolError(QStringLiteral("Unknown error")), exception);
    }
    ScriptContext::passOnStop(context, exception);
    return neutralValue(context, function->m_neutral);
}

void NativeFunction::finalize(JSObjectRef object)
{
    delete static_cast<NativeFunction *>(JSObjectGetPrivate(object));
}

} // namespace brevastol
