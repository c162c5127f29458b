#pragma once

#include "Data/DatabaseSession.h"
#include "ScriptTooling/ScriptDebugger.h"
#include "scripteditor/DebugPane.h"

#include <QObject>
#include <QMap>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace brevastol {

class ApplicationRuntime;
class RunSession;

// The test run and the debugger: the running session, the breakpoints by script path and
// line, where the debugger paused and what its pane shows. Every write of the breakpoints
// is handed to the debugger and to `breakpointsWritten`, changed or not.
//
// A write of a value equal to the stored one stores it without a signal, except for the
// fields without equality. Main thread only.
class RunControl : public QObject {
    Q_OBJECT
public:
    using BreakpointsByFile = QMap<QString, QMap<int, ScriptDebugger::Breakpoint>>;
    explicit RunControl(QObject *parent = nullptr);
    ~RunControl() override;

    const std::shared_ptr<RunSession> &runSession() const { return m_runSession; }
    void setRunSession(std::shared_ptr<RunSession> runSession);
    bool isRunning() const { return m_isRunning; }
    void setIsRunning(bool isRunning);
    const BreakpointsByFile &breakpointsByFile() const { return m_breakpointsByFile; }
    void setBreakpointsByFile(BreakpointsByFile breakpointsByFile);
    bool isLoadingBreakpoints() const { return m_isLoadingBreakpoints; }
    void setIsLoadingBreakpoints(bool isLoadingBreakpoints);
    const std::optional<ScriptDebugger::Pause> &debugPause() const { return m_debugPause; }
    void setDebugPause(std::optional<ScriptDebugger::Pause> debugPause);
    DebugPane debugPane() const { return m_debugPane; }
    void setDebugPane(DebugPane debugPane);
    const QStringList &watchExpressions() const { return m_watchExpressions; }
    void setWatchExpressions(QStringList watchExpressions);
    const QList<DatabaseSession::QueryReport> &debugQueries() const { return m_debugQueries; }
    void setDebugQueries(QList<DatabaseSession::QueryReport> debugQueries);
    const std::shared_ptr<ApplicationRuntime> &debugRuntime() const { return m_debugRuntime; }
    void setDebugRuntime(std::shared_ptr<ApplicationRuntime> debugRuntime);
    const QMap<QString, QString> &previousScriptFiles() const { return m_previousScriptFiles; }
    void setPreviousScriptFiles(QMap<QString, QString> previousScriptFiles);

    // Made with the run control and kept for its life; not announced.
    const std::shared_ptr<ScriptDebugger> &debugger() const { return m_debugger; }
    // Ends the run under the debugger: stops its application, lets go of it and tells the
    // debugger the run is over. Nothing without one.
    void stopDebugging();
    std::function<void()> breakpointsWritten;

signals:
    void runSessionChanged();
    void isRunningChanged();
    void breakpointsByFileChanged();
    void isLoadingBreakpointsChanged();
    void debugPauseChanged();
    void debugPaneChanged();
    void watchExpressionsChanged();
    void debugQueriesChanged();
    void debugRuntimeChanged();
    void previousScriptFilesChanged();

private:
    std::shared_ptr<RunSession> m_runSession;
    bool m_isRunning = false;
    BreakpointsByFile m_breakpointsByFile;
    bool m_isLoadingBreakpoints = false;
    std::optional<ScriptDebugger::Pause> m_debugPause;
    DebugPane m_debugPane = DebugPane::variables;
    QStringList m_watchExpressions;
    QList<DatabaseSession::QueryReport> m_debugQueries;
    std::shared_ptr<ApplicationRuntime> m_debugRuntime;
    QMap<QString, QString> m_previousScriptFiles;
    std::shared_ptr<ScriptDebugger> m_debugger = std::make_shared<ScriptDebugger>();
};

} // namespace brevastol
