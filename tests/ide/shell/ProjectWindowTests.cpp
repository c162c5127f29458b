/*
 * Checks the life of a project window: its title and edited mark, its close shortcuts, the
 * question about unsaved changes, quitting, and the way back to the welcome window. Each test
 * opens real windows and gives scripted answers to the alerts. Results are read in several places,
 * because closing takes effect in steps: the controller drops the workspace, deferred deletion
 * removes the objects, and the project folder shows what was saved.
 */
#include "ShellTestSupport.h"
#include "Forms/Application/ApplicationRuntime.h"
#include "Kit/Views/EmptyStateView.h"
#include "shell/ProjectWindow.h"
#include "shell/WelcomeWindow.h"

#include <QAction>
#include <QPointer>
#include <QTest>

using namespace brevastol;
using namespace brevastol::test;


TEST(ProjectWindow, IsTitledAfterItsFolderAndMarkedWhileEdited)
{
    ShopWindow shop;
    // The “[*]” is Qt's placeholder for the modified mark. windowTitle() returns it as it was set,
    // and isWindowModified() decides whether a mark is shown in its place.
    EXPECT_EQ(shop.window->windowTitle(), QStringLiteral("Shop[*] — Brevastol"));
    EXPECT_EQ(shop.window->size(), ProjectWindow::defaultSize);
    EXPECT_FALSE(shop.window->isWindowModified());
    shop.window->action(BrevastolCommands::ID::addTable)->trigger();
    EXPECT_TRUE(shop.window->isWindowModified());
    shop.window->action(BrevastolCommands::ID::save)->trigger();
    EXPECT_FALSE(shop.workspace().hasUnsavedChanges());
    EXPECT_FALSE(shop.window->isWindowModified());
}

TEST(ProjectWindow, CtrlWClosesTheCurrentTabAndCtrlShiftWTheWindow)
{
    ShopWindow shop;
    // A QPointer turns null when its object is deleted, which makes the window's end testable. The
    // plain pointer in the fixture does not.
    QPointer<ProjectWindow> window = shop.window;
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    shop.workspace().openTab(EditorTab::data(QStringLiteral("Customers")));
    const qsizetype tabs = shop.workspace().openTabs().size();
    QTest::keyClick(window, Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(shop.workspace().openTabs().size(), tabs - 1);
    EXPECT_FALSE(shop.workspace().openTabs().contains(EditorTab::data(QStringLiteral("Customers"))));
    EXPECT_TRUE(window);
    QTest::keyClick(window, Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier);
    flushDeferredDeletes();
    EXPECT_FALSE(window);
    // The window is gone, so shop.window and the helpers that go through it must not be used from
    // here on. The controller is asked instead.
    EXPECT_FALSE(shop.controller().workspaces().contains(shop.folder));
}

TEST(ProjectWindow, ClosingAnEditedProjectAsksFirst)
{
    // The order matters: the values 0, 1 and 2 are handed to answerWithButton as the index of the
    // button to press.
    enum Answer { save, dontSave, cancel };
    struct Case {
        Answer answer;
        bool closes;
        int savedTables;
    };
    // The project has one table on disk and the test adds a second in memory. Saving therefore
    // leaves 2 in the folder, while not saving and cancelling both leave 1. They differ in whether
    // the window closes.
    const Case cases[] = {{save, true, 2}, {dontSave, true, 1}, {cancel, false, 1}};
    for (const Case &c : cases) {
        // Each case gets a fresh program and project copy, since the saved table of the first case
        // would spoil the counts of the next.
        ShopWindow shop;
        QPointer<ProjectWindow> window = shop.window;
        shop.workspace().addTable(shop.workspace().freeCanvasPosition());
        shop.dialogs->answerWithButton(c.answer);
        window->action(BrevastolCommands::ID::closeProject)->trigger();
        EXPECT_EQ(shop.alertMessages(), QStringList{QStringLiteral("Save changes to “Shop”?")});
        EXPECT_EQ(FolderDesign::read(shop.folder).tables.size(), c.savedTables);
        EXPECT_EQ(shop.controller().workspaces().contains(shop.folder), !c.closes);
        // The workspace leaves the controller's list during the close itself, but the window
        // object may wait for deferred deletion, so its checks come after the flush.
        flushDeferredDeletes();
        EXPECT_EQ(bool(window), !c.closes);
        EXPECT_EQ(bool(shop.program->projectWindow(shop.folder)), !c.closes);
    }
}

TEST(ProjectWindow, ClosingTheLastProjectWindowBringsBackTheWelcomeWindow)
{
    ShopWindow shop;
    // Opening the project closed the welcome window, whose object may still be waiting to be
    // deleted.
    flushDeferredDeletes();
    EXPECT_FALSE(shop.program->welcomeWindow());
    shop.window->close();
    ASSERT_TRUE(shop.program->welcomeWindow());
    EXPECT_TRUE(shop.program->welcomeWindow()->isVisible());
    EXPECT_TRUE(shop.controller().workspaces().isEmpty());
    // An empty optional means the program was not asked to exit. An exit with status 0 would count
    // as set.
    EXPECT_FALSE(shop.exitStatus);
}

TEST(ProjectWindow, QuittingAsksAboutEveryEditedProject)
{
    struct Case {
        QList<qsizetype> answers;
        bool quits;
    };
    // Save the first, then: don't save the second / cancel at the second.
    const Case cases[] = {{{0, 1}, true}, {{0, 2}, false}};
    for (const Case &c : cases) {
        ShopWindow shop;
        const QString other = shop.shop(QStringLiteral("Other.brevastol"));
        const QString untouched = shop.shop(QStringLiteral("Untouched.brevastol"));
        // Opening a project closes the welcome window, so it is brought back before each further
        // project.
        shop.program->openWelcome();
        shop.program->welcomeWindow()->openProjectWindow(other);
        shop.program->openWelcome();
        shop.program->welcomeWindow()->openProjectWindow(untouched);
        for (const QString &folder : {shop.folder, other}) {
            ProjectWorkspace &workspace = *shop.controller().workspaces().value(folder);
            workspace.addTable(workspace.freeCanvasPosition());
        }
        // Answers are used up in the order the alerts appear. Other is asked about first, so the
        // leading 0 saves it, and the second answer falls to Shop. Untouched has no edits and
        // brings up no alert.
        for (const qsizetype answer : c.answers)
            shop.dialogs->answerWithButton(answer);

        shop.window->action(BrevastolCommands::ID::quit)->trigger();
        EXPECT_EQ(shop.alertMessages(),
                  (QStringList{QStringLiteral("Save changes to “Other”?"), QStringLiteral("Save changes to “Shop”?")}));
        // Cancelling at the second question calls off the whole quit, with project windows still
        // open, although Other has already been saved by then.
        EXPECT_EQ(shop.exitStatus.has_value(), c.quits);
        EXPECT_EQ(shop.program->projectWindows().isEmpty(), c.quits);
        EXPECT_EQ(FolderDesign::read(other).tables.size(), 2);
        EXPECT_EQ(FolderDesign::read(shop.folder).tables.size(), 1);
        // Nothing brings the welcome window back while the program ends.
        EXPECT_EQ(shop.program->welcomeWindow() != nullptr && shop.program->welcomeWindow()->isVisible(), false);
    }
}

TEST(ProjectWindow, AnEndRequestedByTheSystemClosesEverythingWithoutAsking)
{
    ShopWindow shop;
    shop.workspace().addTable(shop.workspace().freeCanvasPosition());
    shop.program->terminate();
    EXPECT_TRUE(shop.dialogs->requests.isEmpty());
    // The added table is given up without a question and the exit still reports 0. The trace it
    // leaves is the log entry checked below.
    EXPECT_EQ(shop.exitStatus, 0);
    EXPECT_TRUE(shop.program->projectWindows().isEmpty());
    EXPECT_TRUE(shop.controller().workspaces().isEmpty());
    EXPECT_TRUE(Logbook::shared().tail().last().message.contains(QStringLiteral("unsaved changes of “Shop”")));
}

TEST(ProjectWindow, AFolderThatCannotBeOpenedSaysSo)
{
    ShellProgram shell;
    const QString gone = shell.path(QStringLiteral("Gone.brevastol"));
    shell.program->openProjectWindow(gone);
    ProjectWindow *window = shell.program->projectWindow(gone);
    ASSERT_TRUE(window);
    // A window is made even for a missing folder, but without a workspace. Code that reaches
    // windows by folder has to allow for a null here.
    EXPECT_FALSE(window->workspace());
    auto *state = qobject_cast<EmptyStateView *>(window->centralWidget());
    ASSERT_TRUE(state);
    EXPECT_EQ(state->title(), QStringLiteral("This project could not be opened"));
    EXPECT_EQ(state->description(), QStringLiteral("Its folder may have been moved or deleted.\n") + gone);
    EXPECT_FALSE(window->action(BrevastolCommands::ID::save)->isEnabled());
    EXPECT_TRUE(shell.dialogs->requests.isEmpty());
    window->close();
    // Checked again after closing: without a workspace there is nothing to save, so nothing is
    // asked.
    EXPECT_TRUE(shell.dialogs->requests.isEmpty());
}

TEST(ProjectWindow, ClosingDuringADebugRunStopsItFirst)
{
    ShopWindow shop;
    ProjectWorkspace &workspace = shop.workspace();
    std::shared_ptr<ApplicationRuntime> runtime = workspace.makeRuntime();
    workspace.setDebugRuntime(runtime);
    QPointer<ProjectWorkspace> watched = &workspace;
    shop.window->close();
    // The workspace must outlive close() itself, and has let go of its debug runtime by then. It
    // is deleted with the deferred deletes that follow.
    ASSERT_TRUE(watched);
    EXPECT_FALSE(watched->debugRuntime());
    flushDeferredDeletes();
    EXPECT_FALSE(watched);
}
