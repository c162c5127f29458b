/*
 * Drives the workspace's ways of running code: the built application in the real player, a single
 * script, and scripts or the whole application under the debugger. Each test sets up a Workbench,
 * saves its scripts through useScripts and then reads the outcome from the console, the error
 * marks, the active tab and the pause state. Debug runs are only queued by the call and start when
 * the fake main loop is told to run its pending work, whereas output of the player and the list of
 * queries are awaited with serveUntil. Since many checks compare the whole console, it has to be
 * emptied before a run.
 */
#include "../build/BuildTestSupport.h"
#include "WorkspaceWorkbench.h"

#include "Forms/Application/ApplicationRuntime.h"
#include "Player/RunMessage.h"
#include "build/RunSession.h"

#include <QTimer>
#include <gtest/gtest.h>

using namespace brevastol;
using namespace brevastol::test;

namespace {

// Returns the texts in console order. Without a kind every line is taken; with one, only the lines
// of that kind.
QStringList runLines(const ProjectWorkspace &workspace, std::optional<ConsoleMessage::Kind> kind = std::nullopt)
{
    QStringList lines;
    for (const ConsoleMessage &message : workspace.console()) {
        if (!kind || message.kind == *kind)
            lines.append(message.text);
    }
    return lines;
}

// Needs a whole line to be equal, unlike the next helper, which accepts a line that merely begins
// with the text.
bool runHasLine(const ProjectWorkspace &workspace, const QString &text)
{
    return runLines(workspace).contains(text);
}

bool runHasLineStarting(const ProjectWorkspace &workspace, const QString &start)
{
    for (const QString &line : runLines(workspace)) {
        if (line.startsWith(start))
            return true;
    }
    return false;
}

// Gives a failed check the whole console to print. It is a std::string because a QString cannot be
// written to a standard stream directly.
std::string transcript(const ProjectWorkspace &workspace)
{
    return runLines(workspace).join(QLatin1Char('\n')).toStdString();
}

// A workbench whose application scripts are replaced, saved, with an empty console.
void useScripts(Workbench &bench, const QMap<QString, QString> &scripts)
{
    // Starts from the existing scripts, so a script that is not named in the argument, such as
    // app.onStart.js, stays in the project.
    QMap<QString, QString> all = bench.workspace->applicationScripts();
    for (auto it = scripts.cbegin(); it != scripts.cend(); ++it)
        all.insert(it.key(), it.value());
    bench.workspace->setApplicationScripts(all);
    bench.workspace->save();
    // A failing ASSERT leaves only this helper, not the test that called it. The console then
    // keeps its lines, which shows in the caller's comparisons.
    ASSERT_FALSE(bench.workspace->lastError());
    bench.workspace->setConsole({});
}

} // namespace

// The whole test run: saved, built with the real player, its log lines and its start script's
// failure in the console (the failing line marked and its tab open), a second Run ignored,
// and Stop ending it with the development database opened again.
TEST(ProjectWorkspaceRun, TheRealPlayerRunsTheProjectIntoTheConsoleUntilStopped)
{
    Workbench bench;
    ShellFixture shell;
    ProjectWorkspace &workspace = *bench.workspace;
    workspace.setRunShell(shell.folders());
    useScripts(bench, {{QStringLiteral("app.onStart.js"),
                        QStringLiteral("forms.open(\"Start\");\nlog(\"Customers: \" + database.Customers.count());\n"
                                       "noSuchFunction();\n")}});
    // A leftover mark from an earlier run, on a file that has nothing to do with this one.
    // Starting a run has to clear it.
    workspace.setErrorLocations({{QStringLiteral("app/old.js"), 4}});

    workspace.run();
    ASSERT_TRUE(workspace.isRunning()) << transcript(workspace);
    ASSERT_TRUE(workspace.runSession());
    // The announcement is the second line of the console. value(1) gives an empty string if there
    // are fewer lines, so the check fails without reading past the end.
    EXPECT_EQ(runLines(workspace).value(1), QStringLiteral("Building and starting Shop…")) << transcript(workspace);
    EXPECT_FALSE(workspace.errorLocations().contains(QStringLiteral("app/old.js")));

    // The log line and the failure come from the running player and need not arrive together, so
    // both are awaited. The limit is large because the application is really built and started.
    const bool reported = serveUntil(
        [&] {
            return runHasLineStarting(workspace, QStringLiteral("Customers: "))
                   && workspace.errorLocations().contains(QStringLiteral("app/app.onStart.js"));
        },
        90000);
    ASSERT_TRUE(reported) << transcript(workspace);
    EXPECT_TRUE(runLines(workspace, ConsoleMessage::Kind::output).contains(QStringLiteral("Customers: 0")))
        << transcript(workspace);
    // Marks are kept under the path with its folder, "app/app.onStart.js", while the editor tab
    // for the same script is named "app.onStart.js".
    EXPECT_EQ(workspace.errorLocations().value(QStringLiteral("app/app.onStart.js")), 3);
    EXPECT_EQ(workspace.activeTab(), EditorTab::script(QStringLiteral("app.onStart.js")));
    ASSERT_TRUE(workspace.lastError());
    EXPECT_TRUE(workspace.lastError()->message().contains(QStringLiteral("noSuchFunction")));

    // Run while running does nothing and writes nothing.
    const qsizetype before = workspace.console().size();
    // Holding the session keeps it alive, so a second one could not turn up at the same address
    // and pass for it in the comparison below.
    const std::shared_ptr<RunSession> session = workspace.runSession();
    workspace.run();
    EXPECT_EQ(workspace.runSession(), session);
    EXPECT_EQ(workspace.console().size(), before);

    workspace.stopRunning();
    // The end of the player is awaited because stopRunning only asks for it. The console, the
    // session and the database are looked at after isRunning has turned false.
    ASSERT_TRUE(serveUntil([&] { return !workspace.isRunning(); }, 30000)) << transcript(workspace);
    EXPECT_FALSE(workspace.runSession());
    EXPECT_EQ(runLines(workspace).last(), QStringLiteral("Stopped."));
    EXPECT_TRUE(workspace.session());
    // Asking to stop and the end of the process are two events, and together they may write the
    // closing line only once.
    EXPECT_EQ(runLines(workspace).count(QStringLiteral("Stopped.")), 1);
}

// A failed save starts nothing; a run message becomes its console line or error mark.
TEST(ProjectWorkspaceRun, ASaveFailureStartsNothingAndRunMessagesReachTheConsole)
{
    Workbench bench;
    ProjectWorkspace &workspace = *bench.workspace;
    // A file where the project's folder of forms belongs: the save cannot write it.
    const QString forms = bench.path + QStringLiteral("/forms");
    // The folder is removed and an empty file takes its name, so no form can be written below that
    // path.
    QDir(forms).removeRecursively();
    QFile blocker(forms);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Gives run an unsaved project to deal with, so that it has to go through the save that cannot
    // succeed.
    workspace.markProjectEdited();
    workspace.run();
    EXPECT_TRUE(workspace.lastError());
    EXPECT_FALSE(workspace.runSession());
    EXPECT_FALSE(workspace.isRunning());
    // The announcement belongs to the start of a build. Its absence shows that run gave up after
    // the save and before anything was started.
    EXPECT_FALSE(runHasLineStarting(workspace, QStringLiteral("Building and starting")));
    QFile::remove(forms);

    workspace.setConsole({});
    // From here on messages are handed to receive directly, which needs no running session.
    workspace.receive(RunMessage::output(QStringLiteral("hello")));
    workspace.receive(RunMessage::failure(QStringLiteral("It broke."), QStringLiteral("forms/Start/form.onOpen.js"), 3));
    // The failure may write more than one line, so only a minimum is asserted before first() is
    // used.
    ASSERT_GE(workspace.console().size(), 2);
    EXPECT_EQ(workspace.console().first().kind, ConsoleMessage::Kind::output);
    EXPECT_EQ(workspace.console().first().text, QStringLiteral("hello"));
    EXPECT_EQ(workspace.errorLocations().value(QStringLiteral("forms/Start/form.onOpen.js")), 3);
    // The path in the message is taken apart to find the tab: "forms/Start/form.onOpen.js" leads
    // to the script form.onOpen.js of the form Start.
    EXPECT_EQ(workspace.activeTab(), EditorTab::formScript(QStringLiteral("Start"), QStringLiteral("form.onOpen.js")));
}

TEST(ProjectWorkspaceRun, AScriptRunWritesItsResultAndReturnOutsideAFunctionStillRuns)
{
    // error decides which checks apply: when it is set, lines is not looked at, and the error
    // message must contain the given name.
    const struct {
        const char *what;
        QString script;
        QStringList lines;
        std::optional<QString> error;
    } cases[] = {
        {"a plain result", QStringLiteral("6 * 7"), {QStringLiteral("42"), QStringLiteral("sum.js finished.")}, {}},
        {"return outside a function", QStringLiteral("const n = database.Customers.count();\nreturn n + 5;"),
         {QStringLiteral("5"), QStringLiteral("sum.js finished.")}, {}},
        {"undefined writes no result", QStringLiteral("log(\"logged\");"),
         {QStringLiteral("logged"), QStringLiteral("sum.js finished.")}, {}},
        {"a failure", QStringLiteral("const a = 1;\nnoSuch();"), {}, QStringLiteral("noSuch")},
        {"a failure of the wrapped attempt", QStringLiteral("return missingToo();"), {}, QStringLiteral("missingToo")},
    };
    // A return outside a function is a syntax error in plain script code, so such a script is run
    // in a wrapped form. With no customers, "return n + 5" gives 5. For "return missingToo()" the
    // error has to name missingToo, the failure inside the wrapped attempt, and not the misplaced
    // return.
    for (const auto &c : cases) {
        // A new workbench for each case, since the last error and the console would otherwise
        // carry over into the next one.
        Workbench bench;
        ProjectWorkspace &workspace = *bench.workspace;
        useScripts(bench, {{QStringLiteral("sum.js"), c.script}});
        workspace.runScript(EditorTab::script(QStringLiteral("sum.js")));
        if (c.error) {
            ASSERT_TRUE(workspace.lastError()) << c.what;
            EXPECT_TRUE(workspace.lastError()->message().contains(*c.error)) << c.what << transcript(workspace);
            EXPECT_FALSE(runHasLine(workspace, QStringLiteral("sum.js finished."))) << c.what;
            // The error is the first line of the console, so a failed script writes neither a
            // result nor any other line before it.
            EXPECT_EQ(workspace.console().first().kind, ConsoleMessage::Kind::error) << c.what;
        } else {
            EXPECT_EQ(runLines(workspace), c.lines) << c.what << transcript(workspace);
            EXPECT_FALSE(workspace.lastError()) << c.what;
        }
    }
}

TEST(ProjectWorkspaceRun, DebuggingAScriptSaysWhenNothingStopsItAndKeepsThePlaceOfAFailure)
{
    Workbench bench;
    ProjectWorkspace &workspace = *bench.workspace;
    // In stops.js the word debugger appears only in a comment, and that already suppresses the
    // note about nothing to stop at. fails.js breaks on its third line, after two values have been
    // set.
    useScripts(bench, {{QStringLiteral("plain.js"), QStringLiteral("1 + 1")},
                       {QStringLiteral("stops.js"), QStringLiteral("// debugger; is written here\n2 + 2")},
                       {QStringLiteral("fails.js"), QStringLiteral("const a = 1;\nconst b = a + 1;\nnoSuch(b);\n")}});
    // debugScript itself only writes the announcement, which is why exactly one line is expected
    // before runPending. The script or its refusal comes afterwards.
    const auto debugRun = [&](const EditorTab &tab) {
        workspace.setConsole({});
        workspace.debugScript(tab);
        EXPECT_EQ(runLines(workspace), QStringList{QStringLiteral("Debugging ") + tab.title() + QStringLiteral("…")});
        bench.fakes.mainLoop->runPending();
    };

    debugRun(EditorTab::script(QStringLiteral("plain.js")));
    // The four lines are the announcement, the note, the result 2 and the finish. The size is
    // asserted first because the checks below use fixed positions.
    ASSERT_EQ(runLines(workspace).size(), 4) << transcript(workspace);
    EXPECT_TRUE(runLines(workspace)[1].startsWith(QStringLiteral("Nothing to stop at in plain.js — ")));
    EXPECT_EQ(runLines(workspace).mid(2), (QStringList{QStringLiteral("2"), QStringLiteral("plain.js finished.")}));
    EXPECT_FALSE(workspace.debugRuntime());

    debugRun(EditorTab::script(QStringLiteral("stops.js")));
    EXPECT_FALSE(runHasLineStarting(workspace, QStringLiteral("Nothing to stop at"))) << transcript(workspace);

    // A tab that is not a script is announced like any other, as "Debugging Schema…", and refused
    // only when the queued work runs.
    debugRun(EditorTab::schema());
    EXPECT_EQ(runLines(workspace).last(), QStringLiteral("Schema is not a script."));
    EXPECT_EQ(workspace.console().last().kind, ConsoleMessage::Kind::error);

    debugRun(EditorTab::script(QStringLiteral("fails.js")));
    EXPECT_EQ(runLines(workspace).last(), QStringLiteral("Stopped where it failed — the values are in the bar below."))
        << transcript(workspace);
    // The runtime is already gone while the pause remains. isPostMortem marks such a pause: the
    // values can still be looked at, but there is nothing left to continue.
    EXPECT_FALSE(workspace.debugRuntime());
    ASSERT_TRUE(workspace.debugPause());
    EXPECT_TRUE(workspace.debugPause()->isPostMortem);
    EXPECT_EQ(workspace.debugPause()->file, QStringLiteral("app/fails.js"));
}

// While a script waits at a stop, every other run is refused with the paused file's name;
// the queries it made arrive in the debug bar's list.
TEST(ProjectWorkspaceRun, RunsAreRefusedWhileAScriptIsPaused)
{
    Workbench bench;
    ProjectWorkspace &workspace = *bench.workspace;
    useScripts(bench, {{QStringLiteral("wait.js"),
                        QStringLiteral("const n = database.Customers.count();\ndebugger;\nn + 1")},
                       {QStringLiteral("other.js"), QStringLiteral("1")}});
    QStringList refusals;
    // Keeps the handler to a single use, because continuing the script changes the pause again and
    // sends the same signal.
    bool resumed = false;
    QObject::connect(&workspace, &ProjectWorkspace::debugPauseChanged, &workspace, [&] {
        // Passes over the signal that a pause has ended and one for a failed script. Only a live
        // stop can be resumed.
        if (!workspace.debugPause() || workspace.debugPause()->isPostMortem || resumed)
            return;
        resumed = true;
        // Inside the debugger's wait, as a click would arrive.
        QTimer::singleShot(0, &workspace, [&] {
            // Emptied so that refusals holds just the answers to the three calls below and not the
            // announcement of the paused run.
            workspace.setConsole({});
            workspace.run();
            workspace.runScript(EditorTab::script(QStringLiteral("other.js")));
            workspace.debugApplication();
            refusals = runLines(workspace);
            // Has to come last: the calls above must meet the stopped script, and runPending below
            // does not return until the script is released.
            workspace.debugger()->resume(ScriptDebugger::Step::go);
        });
    });
    workspace.debugScript(EditorTab::script(QStringLiteral("wait.js")));
    bench.fakes.mainLoop->runPending();
    const QString refusal = QStringLiteral("app/wait.js is stopped. Continue or stop it before starting another run.");
    // One identical sentence for each of the three calls, with the path of the paused file instead
    // of the name of the run that was refused.
    EXPECT_EQ(refusals, (QStringList{refusal, refusal, refusal}));
    EXPECT_FALSE(workspace.runSession());
    EXPECT_TRUE(runHasLine(workspace, QStringLiteral("wait.js finished."))) << transcript(workspace);
    // The queries can reach the list later than the script's last console line, so they are
    // awaited. The assertion after it decides whether any came.
    serveUntil([&] { return !workspace.debugQueries().isEmpty(); }, 2000);
    ASSERT_FALSE(workspace.debugQueries().isEmpty());
    EXPECT_EQ(workspace.debugQueries().first().table, QStringLiteral("Customers"));
}

TEST(ProjectWorkspaceRun, DebuggingTheApplicationTwiceIsRefusedAndAStartWithoutWindowEndsIt)
{
    Workbench bench;
    ProjectWorkspace &workspace = *bench.workspace;
    workspace.debugApplication();
    bench.fakes.mainLoop->runPending();
    // With the workbench's own start script the application stays alive after starting, which the
    // second half of this test contrasts with one that opens no window.
    ASSERT_TRUE(workspace.debugRuntime()) << transcript(workspace);
    EXPECT_EQ(runLines(workspace).first(), QStringLiteral("Debugging Shop…"));
    workspace.debugApplication();
    // This refusal is written at once, without the main loop being run, because the debug runtime
    // already exists.
    EXPECT_EQ(runLines(workspace).last(), QStringLiteral("The application is already running under the debugger."));
    workspace.stopDebugging();
    EXPECT_FALSE(workspace.debugRuntime());

    // Replaces the start script with one that only logs. It also empties the console, so the
    // messages of the first half cannot be mistaken for those of the second.
    useScripts(bench, {{QStringLiteral("app.onStart.js"), QStringLiteral("log(\"no window\");")}});
    workspace.debugApplication();
    bench.fakes.mainLoop->runPending();
    // No window means nothing could trigger further code, so the run ends by itself and without a
    // call to stopDebugging.
    EXPECT_FALSE(workspace.debugRuntime());
    EXPECT_EQ(runLines(workspace).last(),
              QStringLiteral("Nothing opened a window, so there is nothing left to click. app.onStart.js is where an "
                             "application opens its first form."));
}

TEST(ProjectWorkspaceRun, TheDebugRunKeepsTheNewest500Queries)
{
    Workbench bench;
    ProjectWorkspace &workspace = *bench.workspace;
    // The loop counts i from 0 to 500 and so makes 501 queries, one more than the list may hold.
    // One of them has to be dropped for the size to be 500.
    useScripts(bench, {{QStringLiteral("many.js"),
                        QStringLiteral("for (let i = 0; i < 501; i++) database.Customers.count();\n")}});
    workspace.debugScript(EditorTab::script(QStringLiteral("many.js")));
    bench.fakes.mainLoop->runPending();
    serveUntil([&] { return workspace.debugQueries().size() == 500; }, 2000);
    EXPECT_EQ(workspace.debugQueries().size(), 500);
}
