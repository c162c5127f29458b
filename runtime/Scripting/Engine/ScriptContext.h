#pragma once

#include "Scripting/Engine/NativeFunction.h"
#include "Scripting/Engine/ScriptEngineTypes.h"
#include "Scripting/Engine/ScriptTimeLimit.h"
#include "Scripting/Engine/ScriptValue.h"

#include <QString>
#include <QVariantList>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace brevastol {

class BrevastolError;
class CancelToken;

// The one wrapper through which the runtime runs JavaScript: a context named
// "Brevastol" in a virtual machine (the engine's context group), with a global `log`.
//
// Every engine call made here that can run script is checked in one place: a script
// exception that escapes it becomes a BrevastolError with the exception's message, its
// stack as technical detail and its source file and line. Each call reports its own
// exception, so an exception caught by callCatching is never thrown again later, and a
// script evaluated while callCatching runs still reports its own failure.
//
// Used by one thread at a time, one call at a time; nothing here takes a lock.
class ScriptContext {
public:
    // A thrown script value as it was thrown: the failure side of callCatching, and what
    // leaves a conversion when reading a value ran script that threw.
    struct ThrownValue : std::exception {
        explicit ThrownValue(ScriptValue thrown) : value(std::move(thrown)) {}
        const char *what() const noexcept override { return "A script threw a value."; }
        ScriptValue value;
    };
    using CallResult = std::variant<ScriptValue, ThrownValue>;

    struct SharingVirtualMachineWith {
        const ScriptContext &other;
    };
    using LogHandler = std::function<void(const QString &line)>;
    // Receives the key of an event.once call and the body operation, which runs the
    // script's body and throws a BrevastolError when the body throws; the handler
    // decides whether the body runs at all and answers the script's Boolean.
    using OnceHandler = std::function<bool(const QString &key, const std::function<void()> &body)>;

    // The engine keeps its own record of the program's main thread and of that thread's
    // run loop, which its timed garbage collection reaches for; without it, the first such
    // collection on another thread crashes the program. Contexts made on the main thread
    // see to this themselves; a program that makes its first contexts on another thread
    // (the server's lane) calls this on its main thread before. Elsewhere it does nothing.
    static void prepareEngine();

    // A new virtual machine with one context in it.
    ScriptContext();
    // A new context in the other one's virtual machine; values pass between the two.
    // The time limit is the machine's, so it is shared too.
    explicit ScriptContext(SharingVirtualMachineWith sharing);
    ~ScriptContext();
    ScriptContext(const ScriptContext &) = delete;
    ScriptContext &operator=(const ScriptContext &) = delete;

    JSGlobalContextRef context() const { return m_context; }
    QString name() const;

    // Sets a property of the global object; an invalid QVariant sets undefined.
    void setGlobal(const QVariant &value, const QString &name);
    void setGlobal(const ScriptValue &value, const QString &name);
    // A global of that name, undefined when there is none. Globals that scripts declare
    // with const, let or class live outside the global object; they are found too.
    ScriptValue global(const QString &name) const;
    // Sets the global `name` to a native function. Without an owner the function belongs
    // to this context and does nothing once the context is gone.
    void defineFunction(const QString &name, NativeFunction::Body body,
                        NativeFunction::Neutral neutral = NativeFunction::Neutral::undefinedValue);
    void defineFunction(const QString &name, std::weak_ptr<const void> owner, NativeFunction::Body body,
                        NativeFunction::Neutral neutral = NativeFunction::Neutral::undefinedValue);

    ScriptValue evaluate(const QString &script, const QString &name);
    ScriptValue callFunction(const QString &name, const QVariantList &arguments = {});
    // Calls a function value with `this` (undefined: the global object).
    ScriptValue call(const ScriptValue &function, const QVariantList &arguments = {},
                     const ScriptValue &thisObject = {});
    CallResult callCatching(const ScriptValue &function, const QVariantList &arguments = {});
    // Puts the native function `once(key, body)` on the global `event`, which the caller sets first.
    void installOnce(OnceHandler handler);

    // The display text of a value, as `log` writes it: a string itself, the answer of a
    // `brevastolDescription` method, an object as JSON indented by two spaces, else its
    // text form. An object nested deeper than the native conversions accept is described
    // by a sentence saying so, and JSON longer than `longestDescription` characters is
    // cut there and ends in "…".
    static QString describe(const ScriptValue &value);
    static QString describe(JSContextRef context, JSValueRef value);
    static constexpr qsizetype longestDescription = 1'000'000;

    // An immediate, complete garbage collection of the machine.
    void collectGarbage();

    const LogHandler &logHandler() const { return m_logHandler; }
    void setLogHandler(LogHandler handler);

    // Scripts of this machine that run longer than this many seconds of processor time
    // are stopped; none means no limit. A new machine starts with `defaultTimeLimit`, so
    // that a script caught in an endless loop never holds its thread for good; time spent
    // waiting (for a person to answer a dialog, say) does not count. The limit covers the
    // database work a script starts as well: its statements are stopped at the limit.
    static constexpr double defaultTimeLimit = defaultScriptTimeLimit;
    void setTimeLimit(std::optional<double> seconds);
    std::optional<double> timeLimit() const;

    // The token of the outermost call now running on this machine, none between calls. It
    // is in scope for everything the script starts, and cancelling it stops the script.
    std::shared_ptr<CancelToken> runToken() const;
    // Stops the running script (from a Stop command, say) with "The script “…” was stopped.";
    // nothing when no script runs.
    void stopRunningScript();

    // Expires when this wrapper is destroyed; native functions that belong to it hold this.
    std::weak_ptr<const void> lifetime() const { return m_lifetime; }

    // A thrown value as the runtime's error: message, stack, source file and line.
    static BrevastolError errorFromThrownValue(JSContextRef context, JSValueRef thrown);
    // Inside a native function: sets the call's exception to a new Error whose message is
    // the error's sentence in the interface language. NativeFunction does this for every
    // error its body throws; this is the one place that builds those Errors.
    static void throwToJavaScript(JSContextRef context, const BrevastolError &error, JSValueRef *exception);
    static JSObjectRef makeError(JSContextRef context, const QString &message);
    // Inside a native function that is returning: when the script running on this thread
    // has been stopped meanwhile (in a getter, a `toJSON` or a description the function
    // read and forgave), sets the call's exception and makes sure the engine stops the
    // script again at once, so that a native function can never swallow a stop. Answers
    // whether it did.
    static bool passOnStop(JSContextRef context, JSValueRef *exception);

    // The engine's virtual machine with its watchdog; known by name only outside.
    struct Machine;

private:
    void install();
    void writeLog(const QString &line) const;
    template <typename Call>
    JSValueRef enter(Call &&call, JSValueRef &thrown, const QString &name);
    template <typename Call>
    ScriptValue run(Call &&call, const QString &name, const std::optional<QString> &scriptFile,
                    bool noResultIsFailure);
    JSValueRef callValue(const ScriptValue &function, const ScriptValue &thisObject,
                         const QVariantList &arguments, const QString &name, JSValueRef *thrown);

    std::shared_ptr<Machine> m_machine;
    JSGlobalContextRef m_context = nullptr;
    LogHandler m_logHandler;
    std::shared_ptr<const void> m_lifetime;
};

} // namespace brevastol
