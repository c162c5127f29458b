/*
 * Checks the shell's command table and its dispatch: the titles, groups and shortcuts the table
 * offers, which commands are enabled with and without a project, and what a triggered command asks
 * of the windows. The tests that trigger commands mostly build a BrevastolCommands from a
 * controller, a RecordingScenes and a workspace pointer that may be null, then read the recorded
 * calls, so no real window has to open. One test goes through ShellProgram and two real project
 * windows instead, to see that each menu is bound to its own workspace. Controller, scenes and
 * workspace are declared ahead of the commands object that receives them, and so outlive it.
 */
#include "ShellTestSupport.h"
#include "shell/BrevastolCommands.h"
#include "shell/ProjectWindow.h"
#include "shell/WelcomeWindow.h"

#include <QAction>
#include <QMenuBar>

using namespace brevastol;
using namespace brevastol::test;
using ID = BrevastolCommands::ID;

namespace {

// Remembers what the commands asked of the windows.
struct RecordingScenes : WindowScenes {
    // Holds one string for each call, in the order of arrival; the two calls that take a folder
    // append it after a space. Comparing the whole list therefore checks order, arguments and the
    // absence of further calls at once.
    QStringList calls;
    void openWelcome() override { calls.append(QStringLiteral("openWelcome")); }
    void dismissWelcome() override { calls.append(QStringLiteral("dismissWelcome")); }
    void openProjectWindow(const QString &folder) override { calls.append(QStringLiteral("open ") + folder); }
    void closeProjectWindow(const QString &folder) override { calls.append(QStringLiteral("close ") + folder); }
    void quit() override { calls.append(QStringLiteral("quit")); }
    void openPreferences() override { calls.append(QStringLiteral("openPreferences")); }
    void openAbout() override { calls.append(QStringLiteral("openAbout")); }
    void openAssistant() override { calls.append(QStringLiteral("openAssistant")); }
};

// Keeps the order of available() and puts an em dash and a space before a command that begins a
// group, so one comparison covers membership, order and separators. Save, which begins a group
// under File, comes out as "— Save".
QStringList titles(BrevastolCommands::Menu menu)
{
    QStringList result;
    for (const BrevastolCommands::Command &command : BrevastolCommands::available()) {
        if (command.menu == menu)
            result.append((command.beginsGroup ? QStringLiteral("— ") : QString()) + command.title);
    }
    return result;
}

} // namespace

// The lists are compared whole: adding, removing, moving or regrouping a command in one of these
// menus fails here until the expected list changes with it.
TEST(BrevastolCommands, OffersOnlyWhatThisBuildCanDoInDesktopPlaces)
{
    using Menu = BrevastolCommands::Menu;
    EXPECT_EQ(titles(Menu::file), (QStringList{QStringLiteral("New Project…"), QStringLiteral("Open Project…"),
                                               QStringLiteral("— Save"), QStringLiteral("— Close Tab"),
                                               QStringLiteral("Close Project"),
                                               QStringLiteral("— Quit")}));
    // These are the table's own titles, without the label of a step or an access key. The same
    // command can read "&Undo Add Table" on a window's action.
    EXPECT_EQ(titles(Menu::edit),
              (QStringList{QStringLiteral("Undo"), QStringLiteral("Redo"), QStringLiteral("— Preferences")}));
    EXPECT_EQ(titles(Menu::data),
              (QStringList{QStringLiteral("Move In from Another Program…"), QStringLiteral("— Import…"),
                           QStringLiteral("Export…"), QStringLiteral("— Add Table"),
                           QStringLiteral("— Fill with Sample Data…"), QStringLiteral("— Clear Development Data"),
                           QStringLiteral("Reset to Starting State"), QStringLiteral("Mark Current Data as Starting State")}));
    EXPECT_EQ(titles(Menu::help),
              (QStringList{QStringLiteral("Brevastol Manual"), QStringLiteral("— Show Log in File Manager"),
                           QStringLiteral("Save Diagnostics to Desktop…"), QStringLiteral("— Check for Updates…"),
                           QStringLiteral("— About Brevastol")}));
    EXPECT_EQ(titles(Menu::navigate), (QStringList{QStringLiteral("Open Quickly…"), QStringLiteral("— Schema"),
                                                   QStringLiteral("Forms"), QStringLiteral("Reports"),
                                                   QStringLiteral("App Scripts")}));
    EXPECT_EQ(titles(Menu::run), (QStringList{QStringLiteral("Run"), QStringLiteral("Debug"), QStringLiteral("— Stop")}));
    EXPECT_EQ(titles(Menu::build), (QStringList{QStringLiteral("Test Build…"), QStringLiteral("Release Build…")}));

    // Holds a list because a command may have several sequences. Equality wants the same ones in
    // the same order, so an additional alternative fails too.
    struct Keys {
        ID id;
        QList<QKeySequence> keys;
    };
    // Commands left out of this array, such as Run and Preferences, do not have their shortcuts
    // compared.
    const Keys keys[] = {
        {ID::newProject, {QKeySequence(QStringLiteral("Ctrl+N"))}},
        {ID::openProject, {QKeySequence(QStringLiteral("Ctrl+O"))}},
        {ID::save, {QKeySequence(QStringLiteral("Ctrl+S"))}},
        {ID::closeTab, {QKeySequence(QStringLiteral("Ctrl+W"))}},
        {ID::closeProject, {QKeySequence(QStringLiteral("Ctrl+Shift+W"))}},
        {ID::quit, {QKeySequence(QStringLiteral("Ctrl+Q"))}},
        {ID::undo, {QKeySequence(QStringLiteral("Ctrl+Z"))}},
        {ID::redo, {QKeySequence(QStringLiteral("Ctrl+Shift+Z"))}},
        {ID::addTable, {QKeySequence(QStringLiteral("Ctrl+Shift+T"))}},
        {ID::openQuickly, {QKeySequence(QStringLiteral("Ctrl+Shift+O"))}},
        {ID::importData, {QKeySequence(QStringLiteral("Ctrl+Shift+I"))}},
        {ID::exportData, {QKeySequence(QStringLiteral("Ctrl+Shift+E"))}},
    };
    // The title goes into the failure message, since all rows share one line of code and the line
    // number would not tell which one failed.
    for (const Keys &k : keys)
        EXPECT_EQ(BrevastolCommands::command(k.id).shortcuts, k.keys) << BrevastolCommands::command(k.id).title.toStdString();
}

// The two command objects share controller and scenes and differ only in the workspace pointer, so
// a difference between the two columns comes from the project alone.
TEST(BrevastolCommands, EnabledStatesWithAndWithoutAProject)
{
    ShellFixture fixture;
    ApplicationController controller(fixture.environment());
    RecordingScenes scenes;
    // The commands receive only the raw pointer from get(), so this shared_ptr has to stay in
    // scope for as long as they are used.
    const std::shared_ptr<ProjectWorkspace> workspace = controller.workspace(fixture.shop());
    ASSERT_TRUE(workspace);

    BrevastolCommands none(controller, scenes, nullptr);
    BrevastolCommands fresh(controller, scenes, workspace.get());
    // The second column describes a project as it was opened: no edits, no steps to undo or redo,
    // nothing running. That is why save, undo, redo and stop are false in both columns.
    struct Row {
        ID id;
        bool withoutProject;
        bool withFreshProject;
    };
    // Enabled does not mean that a command will act. Add Table is true in both columns, yet
    // triggering it without a project has no effect, as the end of this test shows; Move In, by
    // contrast, is disabled without one.
    const Row rows[] = {
        {ID::newProject, true, true},
        {ID::openProject, true, true},
        // Like the toolbar's Save: only with something to save.
        {ID::save, false, false},
        {ID::closeTab, false, true},
        {ID::closeProject, false, true},
        {ID::quit, true, true},
        {ID::undo, false, false},
        {ID::redo, false, false},
        {ID::addTable, true, true},
        {ID::openQuickly, false, true},
        {ID::importData, true, true},
        {ID::exportData, true, true},
        {ID::moveIn, false, true},
        {ID::clearDevelopmentData, true, true},
        {ID::resetToStartingState, true, true},
        {ID::markCurrentDataAsStartingState, true, true},
        {ID::showLog, true, true},
        {ID::preferences, true, true},
        {ID::checkForUpdates, true, true},
        // Run while nothing runs; Stop while something does.
        {ID::run, false, true},
        {ID::stop, false, false},
        {ID::debug, false, true},
        {ID::manual, true, true},
        {ID::saveDiagnostics, true, true},
        {ID::about, true, true},
        // Builds need a project.
        {ID::testBuild, false, true},
        {ID::releaseBuild, false, true},
    };
    // Both objects are read before the first trigger, so the rows describe untouched state.
    for (const Row &row : rows) {
        const QString title = BrevastolCommands::command(row.id).title;
        EXPECT_EQ(none.isEnabled(row.id), row.withoutProject) << title.toStdString();
        EXPECT_EQ(fresh.isEnabled(row.id), row.withFreshProject) << title.toStdString();
    }

    // Without a project the project's commands that stay enabled do nothing.
    none.trigger(ID::addTable);
    // Save is disabled here, so this also covers trigger() on a command whose isEnabled() is
    // false: it has to return without using the null workspace, calling a window or raising a
    // dialog.
    none.trigger(ID::save);
    EXPECT_TRUE(scenes.calls.isEmpty());
    EXPECT_TRUE(fixture.dialogs->requests.isEmpty());
}

// The workspace is null, and the exact one-entry list also rules out a second request, such as one
// for the welcome window.
TEST(BrevastolCommands, AboutOpensItsWindowWithOrWithoutAProject)
{
    ShellFixture fixture;
    ApplicationController controller(fixture.environment());
    RecordingScenes scenes;
    BrevastolCommands none(controller, scenes, nullptr);
    none.trigger(ID::about);
    EXPECT_EQ(scenes.calls, QStringList{QStringLiteral("openAbout")});
}

// The label moves with the step: after Add Table it stands on Undo, after undoing on Redo. The
// side left without a step falls back to the bare word and is disabled.
TEST(BrevastolCommands, UndoAndRedoCarryTheLabelOfTheirStep)
{
    ShellFixture fixture;
    ApplicationController controller(fixture.environment());
    RecordingScenes scenes;
    const std::shared_ptr<ProjectWorkspace> workspace = controller.workspace(fixture.shop());
    ASSERT_TRUE(workspace);
    BrevastolCommands commands(controller, scenes, workspace.get());

    commands.trigger(ID::addTable);
    // The shop project starts with one table, so adding one gives two, and the undo below brings
    // the count back to one.
    EXPECT_EQ(workspace->schema().tables.size(), 2);
    struct State {
        QString undo;
        bool undoEnabled;
        QString redo;
        bool redoEnabled;
    };
    // Reads all four values anew at each call. A State is a snapshot that does not follow the
    // commands, which is why it is taken again after the undo.
    const auto state = [&] {
        return State{commands.title(ID::undo), commands.isEnabled(ID::undo), commands.title(ID::redo),
                     commands.isEnabled(ID::redo)};
    };
    State now = state();
    EXPECT_EQ(now.undo, QStringLiteral("Undo Add Table"));
    EXPECT_TRUE(now.undoEnabled);
    EXPECT_EQ(now.redo, QStringLiteral("Redo"));
    EXPECT_FALSE(now.redoEnabled);

    commands.trigger(ID::undo);
    now = state();
    EXPECT_EQ(now.undo, QStringLiteral("Undo"));
    EXPECT_FALSE(now.undoEnabled);
    EXPECT_EQ(now.redo, QStringLiteral("Redo Add Table"));
    EXPECT_TRUE(now.redoEnabled);
    EXPECT_EQ(workspace->schema().tables.size(), 1);
}

// Both windows belong to one program and one controller. An edit made in the first has to show in
// its own menu and unsaved mark and leave the second window untouched.
TEST(BrevastolCommands, EachWindowsMenuActsOnItsOwnProject)
{
    ShellProgram shell;
    const QString shop = shell.shop();
    const QString other = shell.shop(QStringLiteral("Other.brevastol"));
    ASSERT_TRUE(shell.controller().openWorkspace(shop));
    ASSERT_TRUE(shell.controller().openWorkspace(other));
    shell.program->openProjectWindow(shop);
    shell.program->openProjectWindow(other);
    ProjectWindow *shopWindow = shell.program->projectWindow(shop);
    ProjectWindow *otherWindow = shell.program->projectWindow(other);
    ASSERT_TRUE(shopWindow && otherWindow);

    // The edit goes through the window's own action, so the wiring from the menu item to that
    // window's workspace is covered along with the command.
    shopWindow->action(ID::addTable)->trigger();
    // Each item carries an access key, chosen anew as its title changes.
    EXPECT_EQ(shopWindow->action(ID::undo)->text(), QStringLiteral("&Undo Add Table"));
    EXPECT_TRUE(shopWindow->action(ID::undo)->isEnabled());
    EXPECT_EQ(otherWindow->action(ID::undo)->text(), QStringLiteral("&Undo"));
    EXPECT_FALSE(otherWindow->action(ID::undo)->isEnabled());
    EXPECT_TRUE(shopWindow->workspace()->hasUnsavedChanges());
    EXPECT_FALSE(otherWindow->workspace()->hasUnsavedChanges());

    // The menu bar holds what this build offers, in the desktop's order.
    QStringList menus;
    // A menu bar has one action for each top-level menu, in display order. Its text includes the
    // ampersand, so the placing of the access keys is compared as well.
    for (QAction *menu : shopWindow->menuBar()->actions())
        menus.append(menu->text());
    // The keys F, E, N, B, R, D and H all differ, so Alt with one of them reaches a single menu. A
    // new menu needs a letter that is still free.
    EXPECT_EQ(menus, (QStringList{QStringLiteral("&File"), QStringLiteral("&Edit"), QStringLiteral("&Navigate"),
                                  QStringLiteral("&Build"), QStringLiteral("&Run"), QStringLiteral("&Data"),
                                  QStringLiteral("&Help")}));
    EXPECT_TRUE(shopWindow->action(ID::debug));
    EXPECT_TRUE(shopWindow->action(ID::testBuild));
}

// The fixture answers the folder panel: with nothing in folderAnswers the panel counts as
// cancelled, and a path appended before the trigger becomes its answer.
TEST(BrevastolCommands, OpenProjectOpensTheChosenFolderAndClosesTheWelcomeWindow)
{
    ShellFixture fixture;
    const QString shop = fixture.shop();
    ApplicationController controller(fixture.environment());
    RecordingScenes scenes;
    BrevastolCommands commands(controller, scenes, nullptr);

    // Cancelled: nothing.
    commands.trigger(ID::openProject);
    EXPECT_TRUE(scenes.calls.isEmpty());
    // Asserted because first() on the next line needs a list that is not empty.
    ASSERT_EQ(fixture.folderRequests.size(), 1);
    EXPECT_EQ(fixture.folderRequests.first(),
              (FolderPanelRequest{QStringLiteral("Choose a Brevastol project folder."), QStringLiteral("Open")}));

    // The answer ends in a slash, but the recorded call names the folder without one, so the path
    // is normalised on its way to the windows.
    fixture.folderAnswers.append(shop + QStringLiteral("/"));
    commands.trigger(ID::openProject);
    // The project window is asked for first and the welcome window dismissed after it; the reverse
    // order would fail this comparison.
    EXPECT_EQ(scenes.calls, (QStringList{QStringLiteral("open ") + shop, QStringLiteral("dismissWelcome")}));

    // A folder that is no project: the alert, and no window.
    scenes.calls.clear();
    fixture.folderAnswers.append(fixture.folder.path());
    commands.trigger(ID::openProject);
    EXPECT_TRUE(scenes.calls.isEmpty());
    // The dialog requests are not cleared during this test, so a total of one also shows that
    // neither the cancelled panel nor the successful open raised an alert.
    EXPECT_EQ(fixture.dialogs->requests.size(), 1);
}

// The command leaves a request in the controller and asks for the welcome window; it creates no
// project and opens no project window itself.
TEST(BrevastolCommands, NewProjectAsksTheWelcomeWindowForTheSheet)
{
    ShellFixture fixture;
    ApplicationController controller(fixture.environment());
    RecordingScenes scenes;
    BrevastolCommands commands(controller, scenes, nullptr);
    commands.trigger(ID::newProject);
    ASSERT_TRUE(controller.newProjectRequest());
    EXPECT_EQ(controller.newProjectRequest()->name, QStringLiteral("My Application"));
    // The suggested identifier is the name without its space behind "com.example.", so "My
    // Application" gives "com.example.MyApplication".
    EXPECT_EQ(controller.newProjectRequest()->bundleIdentifier, QStringLiteral("com.example.MyApplication"));
    EXPECT_EQ(scenes.calls, QStringList{QStringLiteral("openWelcome")});
    // A second New Project replaces the pending request with one under a new id, even though the
    // first was not answered, so the two can be told apart by id.
    const QUuid first = controller.newProjectRequest()->id;
    commands.trigger(ID::newProject);
    EXPECT_NE(controller.newProjectRequest()->id, first);
}

// Both commands only ask the scenes. The close request carries the folder of the workspace the
// commands were built with; quit needs no argument.
TEST(BrevastolCommands, CloseProjectAndQuitGoThroughTheWindows)
{
    ShellFixture fixture;
    ApplicationController controller(fixture.environment());
    RecordingScenes scenes;
    const QString shop = fixture.shop();
    const std::shared_ptr<ProjectWorkspace> workspace = controller.workspace(shop);
    BrevastolCommands commands(controller, scenes, workspace.get());
    commands.trigger(ID::closeProject);
    commands.trigger(ID::quit);
    EXPECT_EQ(scenes.calls, (QStringList{QStringLiteral("close ") + shop, QStringLiteral("quit")}));
}
