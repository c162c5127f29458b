// Breakpoints, the stop and its nested wait, stepping, and the end of a debug run.

#include "ScriptTooling/ScriptDebugger.h"

#include "Scripting/Engine/NativeCall.h"
#include "Scripting/Engine/ScriptContext.h"
#include "Support/BrevastolError.h"
#include "Support/RuntimeText.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QScopeGuard>
#include <cmath>

namespace brevastol {

// One stop waiting for its command, on the stack of the probe that stopped.
struct ScriptDebugger::Wait {
    qint64 generation = 0;
    QEventLoop *loop = nullptr;
    std::optional<Step> step;
    // The debug run ended (or the debugger went away) while this stop waited.
    bool endedWithRun = false;
    WatchState watch;
};

namespace {

const QString stoppedByTheDeveloper = QStringLiteral("Stopped by the developer.");

} // namespace

ScriptDebugger::ScriptDebugger() = default;

ScriptDebugger::~ScriptDebugger()
{
    // A stop still waiting unwinds its script once control gets back to it.
    for (Wait *wait : std::as_const(m_waits)) {
        wait->endedWithRun = true;
        wait->loop->quit();
    }
}

void ScriptDebugger::stop(const QSet<int> &lines, const QString &file)
{
    QMap<int, Breakpoint> plain;
    for (const int line : lines)
        plain.insert(line, Breakpoint(line));
    breakpoints.insert(file, plain);
}

// MARK: Preparing and installing

ScriptInstrumentation::Result ScriptDebugger::prepare(const QString &source, const QString &file)
{
    if (const auto found = m_prepared.constFind(file); found != m_prepared.constEnd() && found->first == source) {
        m_namesInScope.insert(file, found->second.namesInScope);
        return found->second;
    }
    const QString rewritten = ScriptInstrumentation::rewriteStops(source, file);
    ScriptInstrumentation::Result result = ScriptInstrumentation::instrument(rewritten, file);
    m_prepared.insert(file, {source, result});
    m_namesInScope.insert(file, result.namesInScope);
    return result;
}

void ScriptDebugger::install(ScriptContext &context)
{
    ScriptContext *where = &context;
    const std::weak_ptr<const void> contextAlive = context.lifetime();
    const std::shared_ptr<int> readingDepth = m_readingDepth;
    context.defineFunction(
        ScriptInstrumentation::probeName(), m_lifetime,
        [this, where, contextAlive, readingDepth](NativeCall &call) {
            // The wrapper of the context can be gone while values of it keep the engine's
            // context alive; readers would then have nowhere to run.
            if (!contextAlive.lock())
                return call.undefined();
            const QString file = call.text(0);
            const double number = call.number(1);
            const int line = std::isfinite(number) && std::abs(number) < 1e9 ? int(number) : 0;
            Reader reader;
            if (call.isFunction(2))
                reader = readerThrough(*where, contextAlive, call.value(2), readingDepth);
            if (reached(line, file, reader))
                call.raise(BrevastolError(stoppedByTheDeveloper));
            return call.undefined();
        });
    try {
        context.evaluate(QStringLiteral("function pause() {}"), QStringLiteral("brevastol.debug.js"));
    } catch (const std::exception &) {
        // Without it a pause() call that escaped the rewriting fails where it stands,
        // which says as much as a stop would.
    }
}

ScriptDebugger::Reader ScriptDebugger::readerThrough(ScriptContext &context, std::weak_ptr<const void> contextAlive,
                                                     ScriptValue function, std::shared_ptr<int> readingDepth)
{
    ScriptContext *where = &context;
    return [where, contextAlive = std::move(contextAlive), function = std::move(function),
            readingDepth = std::move(readingDepth)](const QString &expression, bool quiet) -> ScriptValue {
        if (!contextAlive.lock())
            return {};
        ++*readingDepth;
        const auto done = qScopeGuard([&] { --*readingDepth; });
        const ScriptContext::CallResult outcome = where->callCatching(function, {expression, quiet});
        if (const auto *value = std::get_if<ScriptValue>(&outcome))
            return *value;
        // The reader catches what the expression throws; only the time limit ends up here.
        return {};
    };
}

// MARK: Probes

bool ScriptDebugger::reached(int line, const QString &file, const Reader &reader)
{
    // A probe passed while the debugger itself reads values (a condition or a watch that
    // calls a function of the script) neither stops nor moves the last place: stopping
    // there would nest a stop inside the making of another, and a condition would test
    // itself again and again.
    if (*m_readingDepth > 0)
        return false;
    if (m_isStopping)
        return bool(reader);
    m_lastScope = reader;
    m_lastLocation = Location{file, line};

    int hitCount = 1;
    std::optional<QString> reason;
    if (const auto inFile = breakpoints.constFind(file); inFile != breakpoints.constEnd() && inFile->contains(line)) {
        const Breakpoint breakpoint = inFile->value(line);
        const int count = ++m_hits[file][line];
        hitCount = count;
        if (!breakpoint.condition.isEmpty()) {
            // Evaluated at every arrival, also while the arrivals to let pass are not used up.
            bool holds = false;
            if (reader) {
                const ScriptValue answer = reader(breakpoint.condition, true);
                holds = answer.isValid() && answer.toBool();
            }
            if (holds && count > breakpoint.skip)
                reason = T("Breakpoint · %@", breakpoint.condition);
        } else if (count > breakpoint.skip) {
            reason = T("Breakpoint");
        }
    } else if (line < 0) {
        reason = T("pause() in the code");
    }

    if (!reason) {
        switch (m_stepping) {
        case Stepping::none:
            return false;
        case Stepping::into:
            break;
        case Stepping::toDepth:
            if (callStack(reader).size() > m_steppingDepth)
                return false;
            break;
        }
        reason = T("Step");
    }
    return stopAndWait(file, line, *reason, hitCount, reader);
}

bool ScriptDebugger::stopAndWait(const QString &file, int line, const QString &reason, int hitCount,
                                 const Reader &reader)
{
    const std::weak_ptr<const void> alive = m_lifetime;
    m_stepping = Stepping::none;
    m_postMortemWatch = {};

    QEventLoop loop;
    Wait wait;
    wait.generation = m_nextGeneration++;
    wait.loop = &loop;
    wait.watch.reader = reader;
    m_waits.append(&wait);

    Pause pause = makePause(file, line, reason, hitCount, reader);
    pause.generation = wait.generation;
    refreshWatchValues();
    if (!alive.lock())
        return true;
    if (onPause)
        onPause(pause);

    // Without an event loop nothing could ever give the command: the script goes on.
    const bool canWait = QCoreApplication::instance() != nullptr;
    while (canWait && alive.lock() && !wait.step && !wait.endedWithRun && !m_isStopping)
        loop.exec();
    if (!alive.lock())
        return true;

    m_waits.removeOne(&wait);
    // The stop around this one, if any, shows its own values again; they are not evaluated
    // a second time.
    refreshWatchValues();

    if (wait.endedWithRun) {
        m_stepping = Stepping::none;
        return true;
    }
    if (m_isStopping || !wait.step) {
        m_stepping = Stepping::none;
        return false;
    }
    switch (*wait.step) {
    case Step::go:
    case Step::stop:
        m_stepping = Stepping::none;
        break;
    case Step::into:
        m_stepping = Stepping::into;
        break;
    case Step::over:
        m_stepping = Stepping::toDepth;
        m_steppingDepth = int(callStack(reader).size());
        break;
    case Step::out:
        m_stepping = Stepping::toDepth;
        m_steppingDepth = int(callStack(reader).size()) - 1;
        break;
    }
    return false;
}

// MARK: Commands

void ScriptDebugger::resume(Step step)
{
    Wait *innermost = nullptr;
    for (Wait *wait : std::as_const(m_waits)) {
        if (!wait->endedWithRun)
            innermost = wait;
    }
    if (!innermost) {
        if (step == Step::stop)
            m_isStopping = true;
        return;
    }
    give(*innermost, step);
}

void ScriptDebugger::resume(Step step, qint64 generation)
{
    for (Wait *wait : std::as_const(m_waits)) {
        if (wait->generation == generation && !wait->endedWithRun) {
            give(*wait, step);
            return;
        }
    }
}

void ScriptDebugger::give(Wait &wait, Step step)
{
    wait.step = step;
    if (step != Step::stop) {
        wait.loop->quit();
        return;
    }
    // Every stop leaves its wait; each script then throws at its next probe.
    m_isStopping = true;
    for (Wait *each : std::as_const(m_waits))
        each->loop->quit();
}

void ScriptDebugger::finished()
{
    for (Wait *wait : std::as_const(m_waits)) {
        wait->endedWithRun = true;
        wait->loop->quit();
    }
    m_isStopping = false;
    m_stepping = Stepping::none;
    m_hits.clear();
    m_previousValues.clear();
    if (onFinish)
        onFinish();
}

void ScriptDebugger::runEnded(bool threw)
{
    if (threw)
        return;
    m_lastScope = nullptr;
    m_lastLocation.reset();
}

// MARK: State

bool ScriptDebugger::isPaused() const
{
    if (m_isStopping)
        return false;
    return std::any_of(m_waits.cbegin(), m_waits.cend(),
                       [](const Wait *wait) { return !wait->endedWithRun && !wait->step; });
}

std::optional<QString> ScriptDebugger::whereAmI() const
{
    if (!m_lastLocation)
        return std::nullopt;
    const QStringList pieces = m_lastLocation->file.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QString name = pieces.isEmpty() ? m_lastLocation->file : pieces.last();
    if (m_lastLocation->line >= 1)
        return name + QLatin1Char(':') + QString::number(m_lastLocation->line);
    return name;
}

// MARK: Watch expressions

void ScriptDebugger::setWatchExpressions(const QStringList &expressions)
{
    if (expressions == m_watchExpressions)
        return;
    m_watchExpressions = expressions;
    refreshWatchValues();
}

ScriptDebugger::WatchState &ScriptDebugger::currentWatch()
{
    return m_waits.isEmpty() ? m_postMortemWatch : m_waits.last()->watch;
}

void ScriptDebugger::refreshWatchValues()
{
    WatchState &watch = currentWatch();
    QList<WatchValue> values;
    if (watch.reader) {
        for (const QString &expression : std::as_const(m_watchExpressions)) {
            if (!watch.values.contains(expression))
                watch.values.insert(expression, describe(watch.reader(expression, false)));
            values.append({expression, watch.values.value(expression)});
        }
    }
    if (values == m_watchValues)
        return;
    m_watchValues = values;
    if (onWatchValues)
        onWatchValues(m_watchValues);
}

} // namespace brevastol
