#include "Scripting/Engine/ScriptContext.h"

#include "Scripting/Engine/NativeCall.h"
#include "Scripting/Engine/NativeFunction.h"
#include "Scripting/Engine/ScriptConversion.h"
#include "Scripting/Engine/ScriptString.h"
#include "Scripting/RunningScripts.h"
#include "Support/BrevastolError.h"
#include "Support/CancelToken.h"
#include "Support/RuntimeText.h"

#include <JavaScriptCore/JavaScript.h>

#include <QCoreApplication>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QThread>
#include <QVarLengthArray>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

// Exported by the engine library but left out of its installed headers: the watchdog that
// stops a script after a time limit, and a collection that really runs now (JSGarbageCollect
// only hints at one).
extern "C" {
typedef bool (*JSShouldTerminateCallback)(JSContextRef context, void *data);
JS_EXPORT void JSContextGroupSetExecutionTimeLimit(JSContextGroupRef group, double limit,
                                                   JSShouldTerminateCallback callback, void *data);
JS_EXPORT void JSContextGroupClearExecutionTimeLimit(JSContextGroupRef group);
JS_EXPORT void JSSynchronousGarbageCollectForDebugging(JSContextRef context);
}

// Exported by the engine's support library, which its embedders call on their main thread
// before anything else: it records that thread and makes its run loop the engine's main one.
namespace WTF {
void initializeMainThread();
}

namespace brevastol {

// The virtual machine, shared by every ScriptContext made on it.
//
// The engine's watchdog is armed with short slices of processor time; at the end of each
// slice it asks shouldTerminate, which stops the script once its time limit is spent or
// its run's token is cancelled, and otherwise arms the next slice.
struct ScriptContext::Machine {
    Machine()
        : group((configureEngine(), JSContextGroupCreate()))
    {
        if (!group)
            qFatal("The script engine could not create a virtual machine.");
        timeLimit = defaultTimeLimit;
        arm(slice);
    }
    ~Machine()
    {
        JSContextGroupClearExecutionTimeLimit(group);
        JSContextGroupRelease(group);
    }
    Machine(const Machine &) = delete;
    Machine &operator=(const Machine &) = delete;

    // The engine reads its options once, when the first virtual machine is made. Its
    // signal-based interruption can miss a loop that was optimised during an earlier,
    // interrupted run, so a second over-long script would never stop; checking for
    // interruption at loop back-edges always honours the time limit.
    static void configureEngine()
    {
        prepareEngine();
        static const bool configured = [] {
            if (!qEnvironmentVariableIsSet("JSC_usePollingTraps"))
                qputenv("JSC_usePollingTraps", "true");
            return true;
        }();
        (void)configured;
    }

    static double processorSeconds()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
    }

    // Processor time spent since the outermost call began.
    double spent() const { return processorSeconds() - processorAtEntry; }

    bool limitIsSpent() const
    {
        if (!timeLimit)
            return false;
        // Processor time never runs ahead of the clock: until the clock says the limit
        // could be spent, no processor time needs reading.
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - clockAtEntry).count();
        return elapsed >= *timeLimit && spent() >= *timeLimit;
    }

    // Arms the watchdog: the engine asks shouldTerminate after that much processor time.
    void arm(double seconds) { JSContextGroupSetExecutionTimeLimit(group, seconds, &shouldTerminate, this); }

    // Decides at the end of a slice; holds the stop of a script stopped before.
    bool decideStop()
    {
        if (depth == 0)
            return false;
        if (!stopped) {
            if (runToken && runToken->isCancelled()) {
                stopped = true;
                stop = runToken->error();
            } else if (limitIsSpent()) {
                stopped = true;
                stop = limitError();
                if (runToken)
                    runToken->cancel(*stop);
            }
        }
        return stopped;
    }

    static bool shouldTerminate(JSContextRef, void *data)
    {
        auto *machine = static_cast<Machine *>(data);
        if (machine->decideStop())
            return true;
        // The engine arms no further slice by itself once the answer is no.
        machine->arm(machine->nextSlice());
        return false;
    }

    // A slice, or what is left of the limit when that is less.
    double nextSlice() const
    {
        if (!timeLimit || depth == 0)
            return slice;
        return std::clamp(*timeLimit - spent(), shortestSlice, slice);
    }

    BrevastolError limitError() const
    {
        return BrevastolError(QStringLiteral("The script “%@” was stopped because it ran longer than its time limit of %@ seconds."),
                              {runName, QString::number(timeLimit.value_or(0))});
    }

    // Processor time between two looks at the time limit and the run's token.
    static constexpr double slice = 0.1;
    static constexpr double shortestSlice = 0.001;

    JSContextGroupRef group;
    std::optional<double> timeLimit;
    // Set when a stop is decided; stays set until the outermost engine call has returned,
    // since the engine keeps unwinding every nested call of a stopped script.
    bool stopped = false;
    std::optional<BrevastolError> stop;
    int depth = 0;
    double processorAtEntry = 0;
    std::chrono::steady_clock::time_point clockAtEntry;
    // The outermost call's name and token, and the scope that makes the token known to
    // the database work the script starts.
    QString runName;
    std::shared_ptr<CancelToken> runToken;
    std::unique_ptr<CancelToken::Scope> runScope;
};

namespace {

// The machine whose outermost call runs on this thread, if any.
thread_local ScriptContext::Machine *runningMachine = nullptr;

JSValueRef undefinedValue(JSContextRef context)
{
    return JSValueMakeUndefined(context);
}

bool isIdentifier(const QString &name)
{
    static const QRegularExpression identifier(
        QStringLiteral(R"(^[\p{L}\p{Nl}_$][\p{L}\p{Nl}\p{Mn}\p{Mc}\p{Nd}\p{Pc}_$]*$)"));
    return identifier.match(name).hasMatch();
}

JSObjectRef makeTypeError(JSContextRef context, const QString &message)
{
    JSValueRef constructor = ScriptConversion::property(context, JSContextGetGlobalObject(context),
                                                        QStringLiteral("TypeError"));
    if (JSValueIsObject(context, constructor) && JSObjectIsConstructor(context, const_cast<JSObjectRef>(constructor))) {
        JSValueRef argument = ScriptConversion::fromText(context, message);
        JSObjectRef error = JSObjectCallAsConstructor(context, const_cast<JSObjectRef>(constructor), 1, &argument, nullptr);
        if (error)
            return error;
    }
    return ScriptContext::makeError(context, message);
}

std::optional<QString> textOf(JSContextRef context, JSValueRef value)
{
    try {
        return ScriptConversion::toText(context, value);
    } catch (const ScriptContext::ThrownValue &) {
        return std::nullopt;
    }
}

JSValueRef memberOf(JSContextRef context, JSValueRef value, const QString &name)
{
    try {
        return ScriptConversion::property(context, value, name);
    } catch (const ScriptContext::ThrownValue &) {
        return JSValueMakeUndefined(context);
    }
}

// A member's text, none when the member is missing or its text is empty.
std::optional<QString> memberText(JSContextRef context, JSValueRef value, const QString &name)
{
    JSValueRef member = memberOf(context, value, name);
    if (JSValueIsUndefined(context, member))
        return std::nullopt;
    auto text = textOf(context, member);
    if (!text || text->isEmpty())
        return std::nullopt;
    return text;
}

void writeToStandardOutput(const QString &line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

// Each context's own JSON.stringify, taken before any script of the application ran, so
// that describing a value never runs a replacement a script put in its place.
class EngineStringify {
public:
    static EngineStringify &shared()
    {
        static EngineStringify registry;
        return registry;
    }
    void remember(JSGlobalContextRef context)
    {
        JSValueRef json = memberOf(context, JSContextGetGlobalObject(context), QStringLiteral("JSON"));
        JSValueRef stringify = memberOf(context, json, QStringLiteral("stringify"));
        if (!JSValueIsObject(context, stringify) || !JSObjectIsFunction(context, const_cast<JSObjectRef>(stringify)))
            return;
        JSValueProtect(context, stringify);
        const QMutexLocker locker(&m_mutex);
        m_functions.insert(context, const_cast<JSObjectRef>(stringify));
    }
    void forget(JSGlobalContextRef context)
    {
        JSObjectRef stringify = nullptr;
        {
            const QMutexLocker locker(&m_mutex);
            stringify = m_functions.take(context);
        }
        if (stringify)
            JSValueUnprotect(context, stringify);
    }
    // The context's own function; for a value whose wrapper is gone, the one its global
    // object holds now.
    JSObjectRef function(JSContextRef context)
    {
        {
            const QMutexLocker locker(&m_mutex);
            if (JSObjectRef stringify = m_functions.value(JSContextGetGlobalContext(context)))
                return stringify;
        }
        JSValueRef json = memberOf(context, JSContextGetGlobalObject(context), QStringLiteral("JSON"));
        JSValueRef stringify = memberOf(context, json, QStringLiteral("stringify"));
        if (!JSValueIsObject(context, stringify) || !JSObjectIsFunction(context, const_cast<JSObjectRef>(stringify)))
            return nullptr;
        return const_cast<JSObjectRef>(stringify);
    }

private:
    QMutex m_mutex;
    QHash<JSGlobalContextRef, JSObjectRef> m_functions;
};

// Turns JSON.stringify's compact text into the text it gives with an indentation of two
// spaces, stopping once the result is longer than `longest` characters.
QString indentedJson(const QString &compact, qsizetype longest)
{
    QString result;
    result.reserve(std::min(compact.size() * 2, longest + 1));
    int depth = 0;
    const auto newLine = [&] {
        result += QLatin1Char('\n');
        result += QString(2 * depth, QLatin1Char(' '));
    };
    bool inString = false;
    for (qsizetype index = 0; index < compact.size() && result.size() <= longest; ++index) {
        const QChar character = compact[index];
        if (inString) {
            result += character;
            if (character == QLatin1Char('\\') && index + 1 < compact.size())
                result += compact[++index];
            else if (character == QLatin1Char('"'))
                inString = false;
            continue;
        }
        switch (character.unicode()) {
        case '"':
            inString = true;
            result += character;
            break;
        case '{':
        case '[': {
            const QChar closing = character == QLatin1Char('{') ? QLatin1Char('}') : QLatin1Char(']');
            result += character;
            if (index + 1 < compact.size() && compact[index + 1] == closing) {
                result += closing;
                ++index;
                break;
            }
            ++depth;
            newLine();
            break;
        }
        case '}':
        case ']':
            --depth;
            newLine();
            result += character;
            break;
        case ',':
            result += character;
            newLine();
            break;
        case ':':
            result += QStringLiteral(": ");
            break;
        default:
            result += character;
        }
    }
    if (result.size() > longest) {
        // Never half of a character written as a surrogate pair.
        result.truncate(result[longest].isLowSurrogate() ? longest - 1 : longest);
        result += QChar(0x2026);
    }
    return result;
}

// The value as JSON.stringify(value, null, 2) writes it, or none when that gives nothing
// or throws. The engine writes the compact form through a replacer that keeps the chain
// of objects being written and stops the moment it grows past the depth the conversions
// accept: the engine itself would only stop by running out of stack, after seconds.
std::optional<QString> describedAsJson(JSContextRef context, JSValueRef value, bool &tooDeep)
{
    JSObjectRef stringify = EngineStringify::shared().function(context);
    if (!stringify)
        return std::nullopt;
    struct Chain {
        QVarLengthArray<JSValueRef, 64> objects;
        bool tooDeep = false;
    };
    const auto chain = std::make_shared<Chain>();
    // The objects in the chain are held by the engine's own stack while it writes them.
    JSObjectRef replacer = NativeFunction::make(context, QStringLiteral("replacer"), [chain](NativeCall &call) {
        JSContextRef context = call.context();
        JSObjectRef holder = call.thisObject();
        while (!chain->objects.isEmpty() && chain->objects.last() != holder)
            chain->objects.removeLast();
        JSValueRef member = call.argument(1);
        if (JSValueIsObject(context, member)) {
            if (chain->objects.size() >= ScriptConversion::maximumDepth) {
                chain->tooDeep = true;
                throw BrevastolError(QStringLiteral("The value is nested more than %@ levels deep and cannot be shown."),
                                     {QString::number(ScriptConversion::maximumDepth)});
            }
            chain->objects.append(member);
        }
        return member;
    });
    const ScriptValue keptReplacer(context, replacer);
    JSValueRef arguments[] = {value, replacer};
    JSValueRef thrown = nullptr;
    JSValueRef written = JSObjectCallAsFunction(context, stringify, nullptr, 2, arguments, &thrown);
    if (chain->tooDeep) {
        tooDeep = true;
        return std::nullopt;
    }
    if (thrown || !written || !JSValueIsString(context, written))
        return std::nullopt;
    const auto compact = textOf(context, written);
    if (!compact)
        return std::nullopt;
    return indentedJson(*compact, ScriptContext::longestDescription);
}

} // namespace

void ScriptContext::prepareEngine()
{
    // Only the main thread may be recorded as such: on any other, the engine would wait
    // for a run loop that nobody runs.
    const QCoreApplication *application = QCoreApplication::instance();
    if (application && QThread::currentThread() == application->thread())
        WTF::initializeMainThread();
}

ScriptContext::ScriptContext()
    : m_machine(std::make_shared<Machine>())
{
    install();
}

ScriptContext::ScriptContext(SharingVirtualMachineWith sharing)
    : m_machine(sharing.other.m_machine)
{
    install();
}

ScriptContext::~ScriptContext()
{
    // Native functions of this context see the wrapper gone from here on, even if script
    // values kept elsewhere hold the engine's context alive.
    m_lifetime.reset();
    EngineStringify::shared().forget(m_context);
    JSGlobalContextRelease(m_context);
}

void ScriptContext::install()
{
    m_context = JSGlobalContextCreateInGroup(m_machine->group, nullptr);
    if (!m_context)
        qFatal("The script engine could not create a context.");
    JSGlobalContextSetName(m_context, ScriptString(QStringLiteral("Brevastol")).get());
    EngineStringify::shared().remember(m_context);
    m_lifetime = std::shared_ptr<const void>(this, [](const void *) {});
    m_logHandler = writeToStandardOutput;

    defineFunction(QStringLiteral("log"), [this](NativeCall &call) {
        QStringList parts;
        parts.reserve(static_cast<qsizetype>(call.count()));
        for (size_t index = 0; index < call.count(); ++index)
            parts.append(describe(call.context(), call.argument(index)));
        // A script stopped while its value was described writes nothing more.
        if (m_machine->stopped && m_machine->depth > 0)
            throw m_machine->stop.value_or(m_machine->limitError());
        writeLog(parts.join(QLatin1Char(' ')));
        return call.undefined();
    });
}

void ScriptContext::defineFunction(const QString &name, NativeFunction::Body body, NativeFunction::Neutral neutral)
{
    defineFunction(name, m_lifetime, std::move(body), neutral);
}

void ScriptContext::defineFunction(const QString &name, std::weak_ptr<const void> owner, NativeFunction::Body body,
                                   NativeFunction::Neutral neutral)
{
    JSObjectRef function = NativeFunction::make(m_context, name, std::move(owner), std::move(body), neutral);
    setGlobal(ScriptValue(m_context, function), name);
}

QString ScriptContext::name() const
{
    return ScriptString::adopt(JSGlobalContextCopyName(m_context)).toQString();
}

void ScriptContext::setGlobal(const QVariant &value, const QString &name)
{
    JSValueRef converted = nullptr;
    try {
        converted = ScriptConversion::fromVariant(m_context, value);
    } catch (const ThrownValue &thrown) {
        throw errorFromThrownValue(m_context, thrown.value.value());
    }
    setGlobal(ScriptValue(m_context, converted), name);
}

void ScriptContext::setGlobal(const ScriptValue &value, const QString &name)
{
    try {
        ScriptConversion::setProperty(m_context, JSContextGetGlobalObject(m_context), name,
                                      value.isValid() ? value.value() : undefinedValue(m_context));
    } catch (const ThrownValue &thrown) {
        throw errorFromThrownValue(m_context, thrown.value.value());
    }
}

ScriptValue ScriptContext::global(const QString &name) const
{
    JSObjectRef globalObject = JSContextGetGlobalObject(m_context);
    const ScriptString key(name);
    JSValueRef thrown = nullptr;
    if (JSObjectHasProperty(m_context, globalObject, key.get())) {
        JSValueRef value = JSObjectGetProperty(m_context, globalObject, key.get(), &thrown);
        return ScriptValue(m_context, thrown ? undefinedValue(m_context) : value);
    }
    // Globals declared with const, let or class are bindings of the global scope, not
    // properties of the global object; reading one takes evaluating its name. Only a
    // plain identifier is evaluated, so a name can never smuggle code in.
    if (!isIdentifier(name))
        return ScriptValue(m_context, undefinedValue(m_context));
    JSValueRef value = JSEvaluateScript(m_context, key.get(), nullptr, nullptr, 1, &thrown);
    return ScriptValue(m_context, value && !thrown ? value : undefinedValue(m_context));
}

template <typename Call>
JSValueRef ScriptContext::enter(Call &&call, JSValueRef &thrown, const QString &name)
{
    const std::shared_ptr<Machine> machine = m_machine;
    const bool outermost = machine->depth == 0;
    if (outermost) {
        machine->stopped = false;
        machine->stop.reset();
        machine->runName = name;
        machine->processorAtEntry = Machine::processorSeconds();
        machine->clockAtEntry = std::chrono::steady_clock::now();
        machine->runToken = CancelToken::make(machine->limitError());
        // Database work the script starts hears of the time limit through the token: the
        // engine's watchdog only sees the script itself.
        Machine *raw = machine.get();
        machine->runToken->setCondition([raw] {
            if (!raw->limitIsSpent())
                return false;
            if (!raw->stopped) {
                raw->stopped = true;
                raw->stop = raw->limitError();
            }
            return true;
        });
        machine->runScope = std::make_unique<CancelToken::Scope>(machine->runToken);
        RunningScripts::add(machine->runToken, name);
    }
    ++machine->depth;
    struct Leave {
        Machine &machine;
        JSContextRef context;
        bool outermost;
        Machine *outer;
        ~Leave()
        {
            --machine.depth;
            if (!outermost)
                return;
            runningMachine = outer;
            RunningScripts::remove(machine.runToken.get());
            machine.runScope.reset();
            machine.runToken.reset();
            if (!machine.stopped)
                return;
            // The next script gets the engine's ordinary slices again.
            machine.arm(Machine::slice);
            // A stop that a native function caught on its way (in a getter it read, say)
            // leaves the engine's termination pending, and it would end the next script
            // before its first step: it is spent here, on nothing.
            static const ScriptString nothing(QStringLiteral("undefined"));
            JSValueRef ignored = nullptr;
            JSEvaluateScript(context, nothing.get(), nullptr, nullptr, 1, &ignored);
        }
    } leave{*machine, m_context, outermost, runningMachine};
    if (outermost)
        runningMachine = machine.get();
    thrown = nullptr;
    return call(&thrown);
}

// The one place where an engine call's exception slot is read: every evaluation and call
// of this class that can throw comes through here.
template <typename Call>
ScriptValue ScriptContext::run(Call &&call, const QString &name, const std::optional<QString> &scriptFile,
                               bool noResultIsFailure)
{
    JSValueRef thrown = nullptr;
    JSValueRef result = enter(std::forward<Call>(call), thrown, name);
    // A stopped script ends with the engine's termination marker, or with the failure of
    // the native work the stop interrupted, not with an exception of its own; and a
    // script that was stopped failed, whatever it managed to answer.
    if (m_machine->stopped) {
        BrevastolError stop = m_machine->stop.value_or(m_machine->limitError());
        stop.setScriptFile(scriptFile);
        throw stop;
    }
    if (thrown)
        throw errorFromThrownValue(m_context, thrown);
    if (!result) {
        if (noResultIsFailure)
            throw BrevastolError(QStringLiteral("The script “%@” produced no result."), {name}, std::nullopt, scriptFile);
        result = undefinedValue(m_context);
    }
    return ScriptValue(m_context, result);
}

ScriptValue ScriptContext::evaluate(const QString &script, const QString &name)
{
    const ScriptString source(script);
    const ScriptString sourceURL = name.isEmpty() ? ScriptString() : ScriptString(name);
    return run(
        [&](JSValueRef *thrown) { return JSEvaluateScript(m_context, source.get(), nullptr, sourceURL.get(), 1, thrown); },
        name, name.isEmpty() ? std::nullopt : std::optional<QString>(name), true);
}

JSValueRef ScriptContext::callValue(const ScriptValue &function, const ScriptValue &thisObject,
                                    const QVariantList &arguments, const QString &name, JSValueRef *thrown)
{
    if (!function.isFunction()) {
        *thrown = makeTypeError(m_context, QStringLiteral("%1 is not a function.").arg(name));
        return nullptr;
    }
    try {
        // The converted arguments wait in an array the collector can see until the engine
        // has taken them over.
        const ScriptValue holder(m_context, ScriptConversion::fromVariant(m_context, arguments));
        QVarLengthArray<JSValueRef, 8> values;
        for (qsizetype index = 0; index < arguments.size(); ++index) {
            values.append(JSObjectGetPropertyAtIndex(m_context, holder.object(), static_cast<unsigned>(index), nullptr));
        }
        JSObjectRef self = thisObject.isObject() ? thisObject.object() : nullptr;
        return JSObjectCallAsFunction(m_context, function.object(), self, static_cast<size_t>(values.size()),
                                      values.constData(), thrown);
    } catch (const ThrownValue &conversionThrew) {
        *thrown = conversionThrew.value.value();
        return nullptr;
    }
}

ScriptValue ScriptContext::callFunction(const QString &name, const QVariantList &arguments)
{
    const ScriptValue function = global(name);
    if (function.isUndefined())
        throw BrevastolError(QStringLiteral("There is no function called “%@”."), {name});
    return run([&](JSValueRef *thrown) { return callValue(function, {}, arguments, name, thrown); }, name,
               std::nullopt, false);
}

ScriptValue ScriptContext::call(const ScriptValue &function, const QVariantList &arguments, const ScriptValue &thisObject)
{
    const QString name = function.isFunction() ? function.property(QStringLiteral("name")).toText() : describe(function);
    return run([&](JSValueRef *thrown) { return callValue(function, thisObject, arguments, name, thrown); }, name,
               std::nullopt, false);
}

ScriptContext::CallResult ScriptContext::callCatching(const ScriptValue &function, const QVariantList &arguments)
{
    const QString name = function.isFunction() ? QString() : describe(function);
    JSValueRef thrown = nullptr;
    JSValueRef result =
        enter([&](JSValueRef *slot) { return callValue(function, {}, arguments, name, slot); }, thrown, name);
    if (thrown)
        return ThrownValue(ScriptValue(m_context, thrown));
    return ScriptValue(m_context, result ? result : undefinedValue(m_context));
}

void ScriptContext::installOnce(OnceHandler handler)
{
    const ScriptValue event = global(QStringLiteral("event"));
    if (!event.isObject())
        return;
    auto once = [this, handler = std::move(handler)](NativeCall &call) -> JSValueRef {
        const QString key = call.text(0);
        const ScriptValue body = call.value(1);
        const std::function<void()> operation = [this, body] {
            CallResult outcome = callCatching(body);
            auto *thrown = std::get_if<ThrownValue>(&outcome);
            if (!thrown)
                return;
            const ScriptValue &value = thrown->value;
            std::optional<QString> text;
            if (!value.isUndefined() && !value.isNull())
                text = textOf(m_context, value.value());
            if (!text || text->isEmpty())
                throw BrevastolError(QStringLiteral("The update failed."));
            throw BrevastolError(QStringLiteral("%@"), {*text});
        };
        return call.make(handler(key, operation));
    };
    JSObjectRef function = NativeFunction::make(m_context, QStringLiteral("once"), m_lifetime, std::move(once),
                                                NativeFunction::Neutral::falseValue);
    try {
        ScriptConversion::setProperty(m_context, event.object(), QStringLiteral("once"), function);
    } catch (const ThrownValue &thrown) {
        throw errorFromThrownValue(m_context, thrown.value.value());
    }
}

QString ScriptContext::describe(const ScriptValue &value)
{
    if (!value.isValid())
        return QStringLiteral("undefined");
    return describe(value.context(), value.value());
}

QString ScriptContext::describe(JSContextRef context, JSValueRef value)
{
    if (!value || JSValueIsUndefined(context, value))
        return QStringLiteral("undefined");
    if (JSValueIsNull(context, value))
        return QStringLiteral("null");
    if (JSValueIsString(context, value))
        return ScriptConversion::toText(context, value);
    if (JSValueIsObject(context, value)) {
        auto object = const_cast<JSObjectRef>(value);
        JSValueRef method = memberOf(context, value, QStringLiteral("brevastolDescription"));
        if (!JSValueIsUndefined(context, method) && JSValueIsObject(context, method)
            && JSObjectIsFunction(context, const_cast<JSObjectRef>(method))) {
            JSValueRef thrown = nullptr;
            JSValueRef answer = JSObjectCallAsFunction(context, const_cast<JSObjectRef>(method), object, 0, nullptr, &thrown);
            if (answer && !thrown) {
                if (auto text = textOf(context, answer))
                    return *text;
            }
        }
        bool tooDeep = false;
        if (auto json = describedAsJson(context, value, tooDeep))
            return *json;
        if (tooDeep)
            return T(QStringLiteral("The value is nested more than %@ levels deep and cannot be shown."),
                     ScriptConversion::maximumDepth);
    }
    return textOf(context, value).value_or(QStringLiteral("undefined"));
}

bool ScriptContext::passOnStop(JSContextRef context, JSValueRef *exception)
{
    Machine *machine = runningMachine;
    if (!machine || !machine->stopped || machine->depth == 0)
        return false;
    // The engine stops the script at its next look at the watchdog, also where the script
    // catches the exception set here.
    machine->arm(Machine::shortestSlice);
    if (exception && !*exception)
        *exception = makeError(context, machine->stop.value_or(machine->limitError()).message());
    return true;
}

std::shared_ptr<CancelToken> ScriptContext::runToken() const
{
    return m_machine->runToken;
}

void ScriptContext::stopRunningScript()
{
    if (const std::shared_ptr<CancelToken> token = m_machine->runToken)
        token->cancel(BrevastolError(QStringLiteral("The script “%@” was stopped."), {m_machine->runName}));
}

void ScriptContext::collectGarbage()
{
    JSSynchronousGarbageCollectForDebugging(m_context);
}

void ScriptContext::setLogHandler(LogHandler handler)
{
    m_logHandler = std::move(handler);
}

void ScriptContext::writeLog(const QString &line) const
{
    if (m_logHandler)
        m_logHandler(line);
}

void ScriptContext::setTimeLimit(std::optional<double> seconds)
{
    if (seconds && !(std::isfinite(*seconds) && *seconds > 0))
        seconds.reset();
    m_machine->timeLimit = seconds;
    // A limit shorter than a slice is looked at when it is spent.
    m_machine->arm(seconds ? std::min(*seconds, Machine::slice) : Machine::slice);
}

std::optional<double> ScriptContext::timeLimit() const
{
    return m_machine->timeLimit;
}

BrevastolError ScriptContext::errorFromThrownValue(JSContextRef context, JSValueRef thrown)
{
    // A thrown string or number has no stack, file or line; those stay empty rather than
    // reading "undefined".
    std::optional<QString> detail = memberText(context, thrown, QStringLiteral("stack"));
    std::optional<QString> file = memberText(context, thrown, QStringLiteral("sourceURL"));
    std::optional<int> line;
    JSValueRef lineValue = memberOf(context, thrown, QStringLiteral("line"));
    if (JSValueIsNumber(context, lineValue)) {
        const double number = JSValueToNumber(context, lineValue, nullptr);
        if (std::isfinite(number) && std::abs(number) <= 2147483647.0)
            line = static_cast<int>(number);
    }

    std::optional<QString> text = memberText(context, thrown, QStringLiteral("message"));
    if (!text && !JSValueIsUndefined(context, thrown) && !JSValueIsNull(context, thrown)) {
        text = textOf(context, thrown);
        if (text && text->isEmpty())
            text.reset();
    }
    if (!text)
        return BrevastolError(QStringLiteral("Unknown error"), {}, detail, file, line);
    return BrevastolError(*text, {}, detail, file, line);
}

void ScriptContext::throwToJavaScript(JSContextRef context, const BrevastolError &error, JSValueRef *exception)
{
    if (exception)
        *exception = makeError(context, error.message());
}

JSObjectRef ScriptContext::makeError(JSContextRef context, const QString &message)
{
    JSValueRef argument = ScriptConversion::fromText(context, message);
    return JSObjectMakeError(context, 1, &argument, nullptr);
}

} // namespace brevastol
