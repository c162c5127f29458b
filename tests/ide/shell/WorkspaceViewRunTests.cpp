#include "ShellTestSupport.h"

#include "shell/BottomPane.h"
#include "shell/ProjectWindow.h"
#include "preferences/ManualWindowController.h"
#include "shell/WorkspaceView.h"

#include <QAction>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

using namespace brevastol;
using namespace brevastol::test;

namespace {

// The real player where the test run looks for it: linked into a folder that stands for the
// folder of Brevastol's program.
struct PlayerBeside {
    TemporaryFolder beside;
    TemporaryFolder installed;
    PlayerBeside()
    {
        EXPECT_TRUE(QFile::link(QStringLiteral(BREVASTOL_PLAYER_PROGRAM), beside.filePath(QStringLiteral("BrevastolPlayer"))));
    }
    BuildPipeline::ShellFolders folders() const { return {beside.path(), installed.path()}; }
};

bool runServeUntil(const std::function<bool()> &done, int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return done();
}

bool runConsoleHas(const ProjectWorkspace &workspace, const QString &start)
{
    for (const ConsoleMessage &message : workspace.console()) {
        if (message.text.startsWith(start))
            return true;
    }
    return false;
}

} // namespace

// Run and Stop from the toolbar, as the developer presses them: the application's log lines
// arrive in the console, Stop ends it, and the buttons and the Run menu follow the state.
TEST(WorkspaceViewRun, RunAndStopFromTheToolbar)
{
    ShopWindow shop;
    PlayerBeside player;
    ProjectWorkspace &workspace = shop.workspace();
    workspace.setRunShell(player.folders());
    workspace.setApplicationScripts(
        {{QStringLiteral("app.onStart.js"),
          QStringLiteral("forms.open(\"Start\");\nlog(\"Hello from the running Shop\");\n")}});
    QAction *run = shop.view().toolbarAction(QStringLiteral("Run"));
    QAction *stop = shop.view().toolbarAction(QStringLiteral("Stop"));
    ASSERT_TRUE(run && stop);
    QAction *menuRun = shop.window->action(BrevastolCommands::ID::run);
    QAction *menuStop = shop.window->action(BrevastolCommands::ID::stop);
    ASSERT_TRUE(menuRun && menuStop);
    EXPECT_TRUE(run->isEnabled());
    EXPECT_FALSE(stop->isEnabled());
    EXPECT_FALSE(menuStop->isEnabled());

    run->trigger();
    ASSERT_TRUE(workspace.isRunning());
    EXPECT_FALSE(workspace.hasUnsavedChanges());
    EXPECT_FALSE(run->isEnabled());
    EXPECT_TRUE(stop->isEnabled());
    EXPECT_FALSE(menuRun->isEnabled());
    EXPECT_TRUE(menuStop->isEnabled());
    ASSERT_TRUE(runServeUntil([&] { return runConsoleHas(workspace, QStringLiteral("Hello from the running Shop")); }, 90000));

    stop->trigger();
    ASSERT_TRUE(runServeUntil([&] { return !workspace.isRunning(); }, 30000));
    EXPECT_EQ(workspace.console().last().text, QStringLiteral("Stopped."));
    EXPECT_TRUE(run->isEnabled());
    EXPECT_FALSE(stop->isEnabled());

    // The window after the run, for a person to look at.
    shop.window->resize(1100, 720);
    runServeUntil([] { return false; }, 300);
    ASSERT_TRUE(shop.view().bottomPane());
    const QImage picture = shop.window->grab().toImage();
    EXPECT_FALSE(picture.isNull());
    if (const QString folder = qEnvironmentVariable("BREVASTOL_GRAB_DIR"); !folder.isEmpty())
        picture.save(QDir(folder).filePath(QStringLiteral("console-after-run.png")));
}

// Debug starts the application inside the program under the debugger; while it runs there,
// or while a test run goes, Debug waits, and Stop ends the debug run. The manual is one
// press away.
TEST(WorkspaceViewRun, DebugAndStopFromTheToolbarAndTheManualBesideThem)
{
    ShopWindow shop;
    ProjectWorkspace &workspace = shop.workspace();
    QAction *run = shop.view().toolbarAction(QStringLiteral("Run"));
    QAction *debug = shop.view().toolbarAction(QStringLiteral("Debug"));
    QAction *stop = shop.view().toolbarAction(QStringLiteral("Stop"));
    QAction *manual = shop.view().toolbarAction(QStringLiteral("Manual"));
    ASSERT_TRUE(run && debug && stop && manual);
    EXPECT_EQ(debug->toolTip(),
              QStringLiteral("Start the application with the debugger attached — scripts stop at their breakpoints"));
    EXPECT_TRUE(debug->isEnabled());
    EXPECT_FALSE(stop->isEnabled());

    debug->trigger();
    shop.fakes.mainLoop->runPending();
    ASSERT_TRUE(workspace.debugRuntime()) << qPrintable(workspace.console().last().text);
    EXPECT_TRUE(runConsoleHas(workspace, QStringLiteral("Debugging Shop…")));
    EXPECT_FALSE(debug->isEnabled());
    EXPECT_TRUE(run->isEnabled());
    EXPECT_TRUE(stop->isEnabled());

    stop->trigger();
    EXPECT_FALSE(workspace.debugRuntime());
    EXPECT_TRUE(debug->isEnabled());
    EXPECT_FALSE(stop->isEnabled());

    // A test run under way leaves no room for a debug run.
    workspace.setIsRunning(true);
    EXPECT_FALSE(debug->isEnabled());
    EXPECT_FALSE(run->isEnabled());
    workspace.setIsRunning(false);
    EXPECT_TRUE(debug->isEnabled());

    manual->trigger();
    QWidget *manualWindow = ManualWindowController::shared().window();
    ASSERT_TRUE(manualWindow);
    EXPECT_TRUE(manualWindow->isVisible());
    manualWindow->hide();
}
