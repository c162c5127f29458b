/*
 * Runs the project in three ways: as a separate test application through a RunSession, as a single
 * script in the environment, and under the debugger. The last two build an ApplicationRuntime
 * whose log and error handlers write to the console; debug runs also install the debugger and keep
 * their runtime in debugRuntime until stopDebugging. Starting methods first refuse while a script
 * is paused, and debug starts are posted to the main loop. Callbacks hold the workspace through a
 * QPointer, so a late one does nothing after it is gone.
 */
#include "workspace/ProjectWorkspace.h"

#include "Forms/Application/ApplicationRuntime.h"
#include "Forms/Application/MainLoop.h"
#include "Player/RunMessage.h"
#include "Project/BrevastolProject.h"
#include "build/RunSession.h"
#include "workspace/RunControl.h"

#include <QPointer>
#include <utility>

namespace brevastol {

namespace {

// With a pause in orders.js the text begins "orders.js is stopped."; without a recorded pause it
// falls back to "A script".
QString refusalWhilePaused(const std::optional<ScriptDebugger::Pause> &pause)
{
    return (pause ? pause->file : QStringLiteral("A script"))
           + QStringLiteral(" is stopped. Continue or stop it before starting another run.");
}

} // namespace

const QList<DatabaseSession::QueryReport> &ProjectWorkspace::debugQueries() const
{
    return m_runControl->debugQueries();
}

// run() reads this when it makes a session, so a new value applies from the next run.
void ProjectWorkspace::setRunShell(BuildPipeline::ShellFolders shell)
{
    m_runShell = std::move(shell);
}

// Tests and reports in one step: on true the message is already in the console and the caller just
// returns.
bool ProjectWorkspace::refusesRunWhilePaused()
{
    if (!debugger()->isPaused())
        return false;
    appendConsole(ConsoleMessage::Kind::error, refusalWhilePaused(debugPause()));
    return true;
}

// --- The test run

void ProjectWorkspace::run()
{
    if (isRunning())
        return;
    // The paused script holds the main thread in the debugger's wait; a build started from
    // inside it would run under that wait and the test application's output with it.
    if (refusesRunWhilePaused())
        return;
    setErrorLocations({});
    // Cleared before the save, so that an error found after it can be blamed on this save and not
    // on an older failure.
    setLastError(std::nullopt);
    save();
    if (lastError())
        return;
    auto session = std::make_shared<RunSession>(m_runShell);
    const QPointer<ProjectWorkspace> self(this);
    session->messageHandler = [self](const RunMessage &message) {
        if (self)
            self->receive(message);
    };
    session->finishHandler = [self] {
        if (self)
            self->runFinished();
    };
    // Stored before the start because handlers may fire while start() is still running, and
    // runFinished must find this session to clear it.
    setRunSession(session);
    appendConsole(ConsoleMessage::Kind::information,
                  QStringLiteral("Building and starting ") + m_project->settings.name + QStringLiteral("…"));
    try {
        withProject([&](BrevastolProject &project) { session->start(project); });
    } catch (...) {
        // A session that never started calls no handler; it is simply let go.
        session->messageHandler = nullptr;
        session->finishHandler = nullptr;
        setRunSession(nullptr);
        // Called inside the catch block, where the exception is still the current one and can be
        // examined without being passed.
        showCurrentFailure();
        return;
    }
    // If the run already ended during start(), runFinished has cleared the session and the
    // comparison fails. Raising the flag then would leave the workspace marked as running with
    // nothing to stop.
    if (self && runSession() == session)
        setIsRunning(true);
}

void ProjectWorkspace::receive(const RunMessage &message)
{
    if (const RunMessage::Output *output = message.asOutput()) {
        appendConsole(ConsoleMessage::Kind::output, output->text);
        return;
    }
    if (const RunMessage::Failure *failure = message.asFailure()) {
        BrevastolError error(failure->message);
        // A location is attached when both halves are there; a line without its script, or the
        // reverse, points nowhere.
        if (failure->script && failure->line) {
            error.setScriptFile(failure->script);
            error.setScriptLine(failure->line);
        }
        showError(error);
    }
}

void ProjectWorkspace::runFinished()
{
    setRunSession(nullptr);
    setIsRunning(false);
    // The open database is let go before it is opened again, since the test application worked on
    // it from outside this session.
    dropDevelopmentDatabase();
    // Whatever the application wrote is seen from here on; a file that does not open now is
    // reported by the next operation that needs it.
    try {
        openDevelopmentDatabase();
    } catch (...) {
    }
    appendConsole(ConsoleMessage::Kind::information, QStringLiteral("Stopped."));
}

void ProjectWorkspace::stopRunning()
{
    // The local copy keeps the session alive while finish() runs its handler, which sets the
    // stored pointer to null through runFinished.
    const std::shared_ptr<RunSession> session = runSession();
    if (!session)
        return;
    if (session->isRunning())
        session->stop();
    else
        session->finish();
}

// --- Scripts run inside the environment

std::shared_ptr<ApplicationRuntime> ProjectWorkspace::makeScriptRuntime()
{
    std::shared_ptr<ApplicationRuntime> runtime = makeRuntime();
    runtime->setWindowSystem(m_windowSystem);
    const QPointer<ProjectWorkspace> self(this);
    runtime->logHandler = [self](const QString &line) {
        if (self)
            self->appendConsole(ConsoleMessage::Kind::output, line);
    };
    runtime->errorHandler = [self](const BrevastolError &error) {
        if (self)
            self->scriptFailed(error);
    };
    // Comes after the handlers are set, so that output and errors during preparation reach the
    // console.
    runtime->prepare();
    return runtime;
}

std::optional<QString> ProjectWorkspace::evaluate(const QString &text, const QString &file, ApplicationRuntime &in)
{
    try {
        // For "return 2 + 3;" this first attempt fails while parsing, so nothing of the script has
        // run yet, and the second attempt below evaluates it as a function body and yields 5.
        // Other errors go to the caller at once; a repeat could run their effects twice.
        return in.evaluateAndDescribe(text, file, false);
    } catch (const BrevastolError &error) {
        // A script written as the body of a function (a top-level return) runs as one.
        if (!error.message().contains(QStringLiteral("Return statements are only valid inside functions")))
            throw;
    }
    return in.evaluateAndDescribe(text, file, true);
}

void ProjectWorkspace::runScript(const EditorTab &in)
{
    if (refusesRunWhilePaused())
        return;
    if (!ensureSession())
        return;
    setErrorLocations({});
    const std::optional<QString> path = in.scriptPath();
    if (!path)
        return;
    const QString title = in.title();
    try {
        const std::shared_ptr<ApplicationRuntime> runtime = makeScriptRuntime();
        const std::optional<QString> result = evaluate(scriptText(in), *path, *runtime);
        if (result)
            appendConsole(ConsoleMessage::Kind::output, *result);
        appendConsole(ConsoleMessage::Kind::information, title + QStringLiteral(" finished."));
    } catch (const BrevastolError &error) {
        appendConsole(ConsoleMessage::Kind::error, error.message());
        showError(error);
    } catch (const std::exception &error) {
        const BrevastolError wrapped(QString::fromUtf8(error.what()));
        appendConsole(ConsoleMessage::Kind::error, wrapped.message());
        showError(wrapped);
    }
}

void ProjectWorkspace::debugScript(const EditorTab &in)
{
    if (refusesRunWhilePaused())
        return;
    const QString title = in.title();
    appendConsole(ConsoleMessage::Kind::information, QStringLiteral("Debugging ") + title + QStringLiteral("…"));
    const QPointer<ProjectWorkspace> self(this);
    // Posting lets the calling event handler return before the script takes over the thread. The
    // tab and title are captured by value because the references end with this call.
    mainLoop()->post([self, in, title] {
        if (self)
            self->debug(in, title);
    });
}

void ProjectWorkspace::debug(const EditorTab &tab, const QString &title)
{
    const std::optional<QString> path = tab.scriptPath();
    if (!path) {
        appendConsole(ConsoleMessage::Kind::error, title + QStringLiteral(" is not a script."));
        return;
    }
    const std::shared_ptr<ApplicationRuntime> runtime = prepareDebugRuntime();
    if (!runtime)
        return;
    const QString text = scriptText(tab);
    // value() gives an empty entry for a file without breakpoints, so an unknown path counts as
    // having none.
    const bool hasBreakpoint = !breakpointsByFile().value(*path).isEmpty();
    if (!hasBreakpoint && !text.contains(QStringLiteral("pause()")) && !text.contains(QStringLiteral("debugger;")))
        appendConsole(ConsoleMessage::Kind::information,
                      QStringLiteral("Nothing to stop at in ") + title
                          + QStringLiteral(" — click the margin beside the line you want to look at, or write pause(); "
                                           "there, then press Debug again. Running it through anyway."));
    try {
        debugger()->prepare(text, *path);
        const std::optional<QString> result = evaluate(text, *path, *runtime);
        if (result)
            appendConsole(ConsoleMessage::Kind::output, *result);
        appendConsole(ConsoleMessage::Kind::information, title + QStringLiteral(" finished."));
    } catch (const BrevastolError &error) {
        appendConsole(ConsoleMessage::Kind::error, error.message());
        // Asked before the post-mortem, because stopping a script also surfaces here as an error.
        if (debugger()->isStopping()) {
            // A run the developer stopped did not fail: no post-mortem bar, no error mark.
        } else if (std::optional<ScriptDebugger::Pause> pause = debugger()->postMortem(error)) {
            setDebugPause(std::move(pause));
            appendConsole(ConsoleMessage::Kind::information,
                          QStringLiteral("Stopped where it failed — the values are in the bar below."));
        } else {
            showError(error);
        }
    } catch (const std::exception &error) {
        const BrevastolError wrapped(QString::fromUtf8(error.what()));
        appendConsole(ConsoleMessage::Kind::error, wrapped.message());
        showError(wrapped);
    }
    // Open forms can still run script code that hits a breakpoint, so the debug run stays up for
    // them. Without forms there is nothing left to wait for.
    if (!debugRuntime() || debugRuntime()->openForms().isEmpty())
        stopDebugging();
}

void ProjectWorkspace::debugApplication()
{
    if (refusesRunWhilePaused())
        return;
    // prepareDebugRuntime would hand back the existing runtime, and start() would then be called
    // on it a second time.
    if (debugRuntime()) {
        appendConsole(ConsoleMessage::Kind::error, QStringLiteral("The application is already running under the debugger."));
        return;
    }
    appendConsole(ConsoleMessage::Kind::information,
                  QStringLiteral("Debugging ") + m_project->settings.name + QStringLiteral("…"));
    const QPointer<ProjectWorkspace> self(this);
    mainLoop()->post([self] {
        if (self)
            self->startDebuggingApplication();
    });
}

void ProjectWorkspace::startDebuggingApplication()
{
    const std::shared_ptr<ApplicationRuntime> runtime = prepareDebugRuntime();
    if (!runtime)
        return;
    const QPointer<ProjectWorkspace> self(this);
    // Set before start(), so an application that closes right away is still noticed.
    runtime->didFinishHandler = [self] {
        if (!self)
            return;
        self->appendConsole(ConsoleMessage::Kind::information, QStringLiteral("The application closed."));
        self->stopDebugging();
    };
    try {
        runtime->start();
    } catch (const BrevastolError &error) {
        appendConsole(ConsoleMessage::Kind::error, error.message());
        showError(error);
        stopDebugging();
        return;
    } catch (const std::exception &error) {
        appendConsole(ConsoleMessage::Kind::error, QString::fromUtf8(error.what()));
        stopDebugging();
        return;
    }
    if (runtime->openForms().isEmpty()) {
        appendConsole(ConsoleMessage::Kind::information,
                      QStringLiteral("Nothing opened a window, so there is nothing left to click. app.onStart.js is "
                                     "where an application opens its first form."));
        stopDebugging();
    }
}

std::shared_ptr<ApplicationRuntime> ProjectWorkspace::prepareDebugRuntime()
{
    // A script debugged while forms of an earlier debug run are open joins that runtime, with its
    // handlers and state, and skips the setup below.
    if (debugRuntime())
        return debugRuntime();
    if (!ensureSession()) {
        appendConsole(ConsoleMessage::Kind::error,
                      QStringLiteral("The development database is not open, so there is nothing to run against."));
        return nullptr;
    }
    setErrorLocations({});
    setDebugPause(std::nullopt);
    const std::shared_ptr<ScriptDebugger> &scriptDebugger = debugger();
    ScriptDebugger::Breakpoints handed;
    for (auto it = breakpointsByFile().cbegin(); it != breakpointsByFile().cend(); ++it)
        handed.insert(it.key(), it.value());
    scriptDebugger->breakpoints = std::move(handed);
    const QPointer<ProjectWorkspace> self(this);
    scriptDebugger->onPause = [self](const ScriptDebugger::Pause &pause) {
        if (self)
            self->debuggerPaused(pause);
    };
    scriptDebugger->onFinish = [self] {
        if (self)
            self->debuggerFinished();
    };
    std::shared_ptr<ApplicationRuntime> runtime;
    try {
        runtime = makeScriptRuntime();
    } catch (const BrevastolError &error) {
        appendConsole(ConsoleMessage::Kind::error, error.message());
        showError(error);
        return nullptr;
    } catch (const std::exception &error) {
        appendConsole(ConsoleMessage::Kind::error, QString::fromUtf8(error.what()));
        return nullptr;
    }
    scriptDebugger->install(runtime->script());
    // Both the shown list and the waiting one are emptied, otherwise late reports from the
    // previous run would appear in this one.
    m_runControl->setDebugQueries({});
    m_pendingQueries.clear();
    // The session's callback holds the debugger weakly, so it does not keep it alive. Once the
    // debugger is gone a query is reported without a script location.
    const std::weak_ptr<ScriptDebugger> weakDebugger = scriptDebugger;
    runtime->session().currentScriptLocation = [weakDebugger]() -> std::optional<QString> {
        if (const std::shared_ptr<ScriptDebugger> alive = weakDebugger.lock())
            return alive->whereAmI();
        return std::nullopt;
    };
    runtime->session().queryObserver = [self](const DatabaseSession::QueryReport &report) {
        if (self)
            self->gatherQuery(report);
    };
    runtime->debugger = scriptDebugger;
    // Done last: a failure above returns null and leaves no runtime behind that later calls would
    // take for a running debug session.
    setDebugRuntime(runtime);
    return runtime;
}

void ProjectWorkspace::gatherQuery(const DatabaseSession::QueryReport &report)
{
    // Reports arrive inside the query; they are handed on after it, all that came in one go.
    m_pendingQueries.append(report);
    if (m_pendingQueries.size() > debugQueryLimit)
        m_pendingQueries.removeFirst();
    // One delivery is already on its way and will take this report along. A hundred queries in one
    // script thus cause a single update.
    if (m_queriesPosted)
        return;
    m_queriesPosted = true;
    QMetaObject::invokeMethod(this, &ProjectWorkspace::deliverQueries, Qt::QueuedConnection);
}

void ProjectWorkspace::deliverQueries()
{
    // Lowered before the update, so a report that arrives while listeners react can post a
    // delivery of its own.
    m_queriesPosted = false;
    if (m_pendingQueries.isEmpty())
        return;
    QList<DatabaseSession::QueryReport> queries = debugQueries();
    queries.append(std::exchange(m_pendingQueries, {}));
    // The oldest go first. If the limit were 100, with 90 shown and 20 new, the sum is 110 and the
    // first 10 are removed.
    if (queries.size() > debugQueryLimit)
        queries.remove(0, queries.size() - debugQueryLimit);
    m_runControl->setDebugQueries(std::move(queries));
}

void ProjectWorkspace::debuggerPaused(const ScriptDebugger::Pause &pause)
{
    setDebugPause(pause);
    if (const std::optional<EditorTab> tab = editorTab(pause.file); tab && activeTab() != tab)
        openTab(*tab);
}

void ProjectWorkspace::debuggerFinished()
{
    // A post-mortem stays, because its values are meant to be read after the script has ended.
    if (debugPause() && !debugPause()->isPostMortem)
        setDebugPause(std::nullopt);
}

void ProjectWorkspace::scriptFailed(const BrevastolError &error)
{
    appendConsole(ConsoleMessage::Kind::error, error.message());
    // An existing pause is kept, so a follow-up error does not replace the first failure on
    // screen. The message above is in the console either way.
    if (!debugRuntime() || debugPause() || debugger()->isStopping())
        return;
    std::optional<ScriptDebugger::Pause> pause = debugger()->postMortem(error);
    if (!pause)
        return;
    // Copied now, since the pause is moved away on the next line and its file name is still needed
    // to open the tab.
    const QString file = pause->file;
    setDebugPause(std::move(pause));
    if (const std::optional<EditorTab> tab = editorTab(file))
        openTab(*tab);
    appendConsole(ConsoleMessage::Kind::information,
                  QStringLiteral("Stopped where it failed — the values are in the bar below."));
}

} // namespace brevastol
