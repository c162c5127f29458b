/*
 * Stores the state of the test run and the debugger, and announces changes to it by signals. Most
 * setters compare first through storeValue; the session, the pause and the runtime are announced
 * on each write. Breakpoints are also passed on to the debugger, and stopDebugging takes the
 * runtime down in a fixed order.
 */
#include "workspace/RunControl.h"

#include "Forms/Application/ApplicationRuntime.h"
#include "workspace/StoredValue.h"

#include <utility>

namespace brevastol {

RunControl::RunControl(QObject *parent) : QObject(parent) {}

RunControl::~RunControl() = default;

void RunControl::setRunSession(std::shared_ptr<RunSession> runSession)
{
    m_runSession = std::move(runSession);
    emit runSessionChanged();
}

void RunControl::setIsRunning(bool isRunning)
{
    if (storeValue(m_isRunning, isRunning))
        emit isRunningChanged();
}

void RunControl::setIsLoadingBreakpoints(bool isLoadingBreakpoints)
{
    if (storeValue(m_isLoadingBreakpoints, isLoadingBreakpoints))
        emit isLoadingBreakpointsChanged();
}

// Announced without a comparison, so a second pause at the same place still reaches the listeners.
void RunControl::setDebugPause(std::optional<ScriptDebugger::Pause> debugPause)
{
    m_debugPause = std::move(debugPause);
    emit debugPauseChanged();
}

void RunControl::setDebugPane(DebugPane debugPane)
{
    if (storeValue(m_debugPane, debugPane))
        emit debugPaneChanged();
}

void RunControl::setWatchExpressions(QStringList watchExpressions)
{
    if (storeValue(m_watchExpressions, std::move(watchExpressions)))
        emit watchExpressionsChanged();
}

void RunControl::setDebugQueries(QList<DatabaseSession::QueryReport> debugQueries)
{
    if (storeValue(m_debugQueries, std::move(debugQueries)))
        emit debugQueriesChanged();
}

void RunControl::setDebugRuntime(std::shared_ptr<ApplicationRuntime> debugRuntime)
{
    m_debugRuntime = std::move(debugRuntime);
    emit debugRuntimeChanged();
}

void RunControl::setPreviousScriptFiles(QMap<QString, QString> previousScriptFiles)
{
    if (storeValue(m_previousScriptFiles, std::move(previousScriptFiles)))
        emit previousScriptFilesChanged();
}

// Stores first, then calls breakpointsWritten, updates the debugger and signals last, so listeners
// of the signal find the debugger already holding the new breakpoints.
void RunControl::setBreakpointsByFile(BreakpointsByFile breakpoints)
{
    const bool changed = storeValue(m_breakpointsByFile, std::move(breakpoints));
    // The callback is optional; when it is set, it can already read the new value from
    // breakpointsByFile.
    if (breakpointsWritten)
        breakpointsWritten();
    // Built anew from the stored map, so a file no longer in it also loses its breakpoints in the
    // debugger.
    ScriptDebugger::Breakpoints handed;
    for (auto it = m_breakpointsByFile.cbegin(); it != m_breakpointsByFile.cend(); ++it)
        handed.insert(it.key(), it.value());
    m_debugger->breakpoints = std::move(handed);
    if (changed)
        emit breakpointsByFileChanged();
}

void RunControl::stopDebugging()
{
    if (!m_debugRuntime)
        return;
    // Kept alive until it has stopped: stopping may call back into the workspace.
    const std::shared_ptr<ApplicationRuntime> runtime = m_debugRuntime;
    runtime->stop();
    // The runtime is cleared before the debugger hears that the run is over; a further call to
    // stopDebugging then returns at once.
    setDebugRuntime(nullptr);
    m_debugger->finished();
}

} // namespace brevastol
