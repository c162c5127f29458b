#pragma once

#include "Scripting/Engine/ScriptEngineTypes.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace brevastol {

class NativeCall;

// A script function whose body is native code. Every native hook of the runtime is
// one of these, so the rules below hold for all of them in one place:
// - The body may throw. A BrevastolError reaches the script as an Error whose message is
//   the error's sentence in the interface language; any other std::exception as an Error
//   with its own text; a value the script itself threw while the body read it is
//   rethrown as it was. The call then answers the function's neutral value.
// - With an owner, the function holds it weakly; once the owner is gone the body no
//   longer runs and every call answers the neutral value.
// - The body and its captures are destroyed when the engine collects the function; that
//   may happen on another thread, so captures must be safe to destroy anywhere.
class NativeFunction {
public:
    using Body = std::function<JSValueRef(NativeCall &call)>;
    enum class Neutral { undefinedValue, nullValue, falseValue, zero, emptyText, emptyArray };

    // The function object, a true function (typeof "function", Function.prototype
    // methods) named `name`. It is not protected: store it somewhere the engine sees
    // (a property, a ScriptValue) before native code runs more script.
    static JSObjectRef make(JSContextRef context, const QString &name, Body body,
                            Neutral neutral = Neutral::undefinedValue);
    static JSObjectRef make(JSContextRef context, const QString &name, std::weak_ptr<const void> owner,
                            Body body, Neutral neutral = Neutral::undefinedValue);

    // How many native functions the engine still holds, in all contexts.
    static int liveCount();

    static JSValueRef neutralValue(JSContextRef context, Neutral neutral);

private:
    NativeFunction(Body body, std::optional<std::weak_ptr<const void>> owner, Neutral neutral);
    ~NativeFunction();

    static JSObjectRef create(JSContextRef context, const QString &name, NativeFunction *function);
    static JSValueRef callAsFunction(JSContextRef context, JSObjectRef function, JSObjectRef thisObject,
                                     size_t count, const JSValueRef arguments[], JSValueRef *exception);
    static void finalize(JSObjectRef function);

    Body m_body;
    std::optional<std::weak_ptr<const void>> m_owner;
    Neutral m_neutral;
};

} // namespace brevastol
