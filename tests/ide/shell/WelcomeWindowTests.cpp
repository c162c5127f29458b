/*
 * Checks the ways into a project: the list of recent projects, the folder panel, the New Project
 * sheet and the command line. Each test launches a whole program whose alerts and folder panels
 * are answered by script, so an answer must be queued before the click that needs it. A successful
 * open closes the welcome window, while a failed one leaves it in place with an alert. Paths are
 * compared in their plain spelling throughout, whatever form they came in.
 */
#include "ShellTestSupport.h"
#include "assistant/NewProjectSheet.h"
#include "shell/ProjectWindow.h"
#include "shell/RecentProjectRow.h"
#include "shell/WelcomeWindow.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace brevastol;
using namespace brevastol::test;

TEST(WelcomeWindow, WithoutRecentProjectsShowsTheHeroAlone)
{
    ShellProgram shell;
    shell.program->launch();
    WelcomeWindow *welcome = shell.program->welcomeWindow();
    ASSERT_TRUE(welcome);
    EXPECT_TRUE(welcome->isVisible());
    EXPECT_EQ(welcome->windowTitle(), QStringLiteral("Welcome to Brevastol"));
    EXPECT_EQ(welcome->size(), WelcomeWindow::defaultSize);
    EXPECT_FALSE(welcome->recentColumn());
    EXPECT_TRUE(shell.program->projectWindows().isEmpty());
}

TEST(WelcomeWindow, ListsRecentProjectsWithTheirFolders)
{
    ShellProgram shell;
    const QString shop = shell.shop();
    const QString other = shell.shop(QStringLiteral("Other.brevastol"));
    // The newest entry comes first: Shop is added before Other, so Other is row 0 and Shop row 1.
    shell.controller().addRecentProject(shop);
    shell.controller().addRecentProject(other);
    shell.program->launch();
    WelcomeWindow *welcome = shell.program->welcomeWindow();
    ASSERT_TRUE(welcome->recentColumn());
    const QList<RecentProjectRow *> rows = welcome->recentRows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0)->name(), QStringLiteral("Other"));
    EXPECT_EQ(rows.at(1)->name(), QStringLiteral("Shop"));
    EXPECT_EQ(rows.at(0)->location(), RecentProjectRow::abbreviatedLocation(other, QDir::homePath()));

    // Remove from Recent: the row goes, the folder stays.
    rows.at(0)->removeFromRecent();
    flushDeferredDeletes();
    // The rows are fetched anew, because the list taken above still holds the pointer to the row
    // that was removed.
    ASSERT_EQ(welcome->recentRows().size(), 1);
    EXPECT_EQ(welcome->recentRows().first()->folder(), shop);
    EXPECT_TRUE(QFileInfo::exists(other));
    welcome->recentRows().first()->removeFromRecent();
    // With its last row the whole column goes, which is the same state as a launch without recent
    // projects.
    EXPECT_FALSE(welcome->recentColumn());
}

TEST(WelcomeWindow, WritesTheHomeFolderAsATilde)
{
    struct Case {
        QString folder;
        QString location;
    };
    // The location is the folder that holds the project, with the home folder /home/ann shortened.
    // A project directly in it gives a bare “~”. The last two must stay whole: /home/anna merely
    // begins with the same letters, so a match has to end at a folder boundary, and /srv/home/ann
    // has the home path in the middle, not at the start.
    const Case cases[] = {
        {QStringLiteral("/home/ann/Projects/Shop.brevastol"), QStringLiteral("~/Projects")},
        {QStringLiteral("/home/ann/Shop.brevastol"), QStringLiteral("~")},
        {QStringLiteral("/home/anna/Shop.brevastol"), QStringLiteral("/home/anna")},
        {QStringLiteral("/srv/home/ann/Shop.brevastol"), QStringLiteral("/srv/home/ann")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RecentProjectRow::abbreviatedLocation(c.folder, QStringLiteral("/home/ann")), c.location)
            << c.folder.toStdString();
}

TEST(WelcomeWindow, ARecentRowOpensItsProjectAndTheWelcomeWindowCloses)
{
    ShellProgram shell;
    const QString shop = shell.shop();
    shell.controller().addRecentProject(shop);
    shell.program->launch();
    // Held by QPointer, since the click below leads to the window's deletion and the test checks
    // for exactly that.
    QPointer<WelcomeWindow> welcome = shell.program->welcomeWindow();
    QTest::mouseClick(welcome->recentRows().first(), Qt::LeftButton);
    ProjectWindow *window = shell.program->projectWindow(shop);
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Shop[*] — Brevastol"));
    flushDeferredDeletes();
    EXPECT_FALSE(welcome);
}

TEST(WelcomeWindow, AFolderThatCannotBeOpenedLeavesTheWelcomeWindow)
{
    ShellProgram shell;
    const QString shop = shell.shop();
    shell.controller().addRecentProject(shop);
    shell.program->launch();
    // Removed after launch, so the row is already listed and the failure comes at the click.
    QFile::remove(QDir(shop).filePath(QStringLiteral("project.json")));
    WelcomeWindow *welcome = shell.program->welcomeWindow();
    welcome->recentRows().first()->click();
    EXPECT_EQ(shell.alertMessages(),
              QStringList{QStringLiteral("“Shop.brevastol” is not a Brevastol project — it has no project.json.")});
    EXPECT_TRUE(shell.program->projectWindows().isEmpty());
    // The same object is expected, not a new welcome window put in place of the old one.
    EXPECT_EQ(shell.program->welcomeWindow(), welcome);
    EXPECT_TRUE(welcome->isVisible());
}

TEST(WelcomeWindow, OpenProjectTakesTheFolderFromThePanel)
{
    ShellProgram shell;
    const QString shop = shell.shop();
    shell.program->launch();
    // The detour by “./” and the closing slash must not survive: the window's folder and the
    // recent entry are both compared with the plain path.
    shell.folderAnswers.append(shell.path(QStringLiteral("./Shop.brevastol/")));
    shell.program->welcomeWindow()->openProjectButton()->click();
    ASSERT_EQ(shell.program->projectWindows().size(), 1);
    EXPECT_EQ(shell.program->projectWindows().first()->folder(), shop);
    // No deferred deletes have run here, so the closed window may still exist. Being hidden is
    // enough.
    EXPECT_FALSE(shell.program->welcomeWindow() && shell.program->welcomeWindow()->isVisible());
    EXPECT_EQ(shell.controller().recentProjects(), QStringList{shop});
}

TEST(WelcomeWindow, TheSameFolderByTwoSpellingsGetsOneWindow)
{
    ShellProgram shell;
    const QString shop = shell.shop();
    shell.program->launch();
    shell.program->welcomeWindow()->openProjectWindow(shop);
    shell.program->openWelcome();
    // The test makes no folder x, so “x/..” has to cancel out in the path. Otherwise the project
    // would count as a second one, with its own window, workspace and recent entry.
    shell.program->welcomeWindow()->openProjectWindow(shell.path(QStringLiteral("x/../Shop.brevastol/")));
    EXPECT_EQ(shell.program->projectWindows().size(), 1);
    EXPECT_EQ(shell.controller().workspaces().size(), 1);
    EXPECT_EQ(shell.controller().recentProjects(), QStringList{shop});
}

TEST(WelcomeWindow, NewProjectCreatesAnEmptyProjectAndOpensIt)
{
    ShellProgram shell;
    shell.program->launch();
    WelcomeWindow *welcome = shell.program->welcomeWindow();
    welcome->newProjectButton()->click();
    NewProjectSheet *sheet = welcome->newProjectSheet();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->nameField()->text(), QStringLiteral("My Application"));
    EXPECT_EQ(sheet->identifierField()->text(), QStringLiteral("com.example.MyApplication"));

    // The identifier follows the name until it is typed.
    sheet->nameField()->selectAll();
    QTest::keyClicks(sheet->nameField(), QStringLiteral("Bakery 2"));
    // Spaces are dropped for the identifier, so “Bakery 2” gives com.example.Bakery2. The project
    // folder further down keeps the space.
    EXPECT_EQ(sheet->identifierField()->text(), QStringLiteral("com.example.Bakery2"));
    EXPECT_EQ(sheet->mainButton()->text(), QStringLiteral("Choose Location…"));

    // The panel's answer is the place to create the project in, not the project folder. That one
    // is made inside it from the typed name.
    shell.folderAnswers.append(shell.folder.path());
    sheet->mainButton()->click();
    EXPECT_EQ(shell.folderRequests, (QList<FolderPanelRequest>{{QStringLiteral("Where should “Bakery 2.brevastol” be created?"),
                                                               QStringLiteral("Create Here")}}));
    const QString folder = shell.path(QStringLiteral("Bakery 2.brevastol"));
    ASSERT_TRUE(shell.program->projectWindow(folder));
    EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("project.json"))));
    EXPECT_EQ(shell.controller().workspaces().value(folder)->project().settings.bundleIdentifier,
              QStringLiteral("com.example.Bakery2"));
    // A finished creation clears the request just as cancelling does, so the sheet has nothing
    // left to show for.
    EXPECT_FALSE(shell.controller().newProjectRequest());
}

TEST(WelcomeWindow, ARefusedNewProjectKeepsTheSheetAndWhatWasTyped)
{
    ShellProgram shell;
    // Called for its effect on disk: Shop.brevastol now stands in the folder where the new project
    // of that name is to go.
    shell.shop();
    shell.program->launch();
    // The sheet follows the controller's request, so setting one opens it without a click on the
    // button.
    shell.controller().setNewProjectRequest(NewProjectRequest::standard());
    NewProjectSheet *sheet = shell.program->welcomeWindow()->newProjectSheet();
    ASSERT_TRUE(sheet);
    sheet->nameField()->selectAll();
    QTest::keyClicks(sheet->nameField(), QStringLiteral("Shop"));
    shell.folderAnswers.append(shell.folder.path());
    sheet->mainButton()->click();
    EXPECT_EQ(shell.alertMessages(), QStringList{QStringLiteral("“Shop.brevastol” already exists at this location.")});
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->nameField()->text(), QStringLiteral("Shop"));
    EXPECT_TRUE(shell.program->projectWindows().isEmpty());

    // Cancelling clears the request.
    sheet->cancelButton()->click();
    EXPECT_FALSE(shell.controller().newProjectRequest());
}

TEST(WelcomeWindow, OpenOnTheCommandLineOpensTheProjectWithoutTheWelcomeWindow)
{
    // The project needs a folder of its own here, because its path goes into the arguments and
    // these are fixed before a ShellProgram, with its own folder, exists.
    TemporaryFolder place;
    const QString shop = copyFolder(QStringLiteral(BREVASTOL_SOURCE_DIR "/tests/ide/workspace/data/Shop.brevastol"),
                                    place, QStringLiteral("Shop.brevastol"));
    struct Case {
        QStringList arguments;
        bool opensShop;
        int alerts;
    };
    // A path after --open opens the project, even when spelled with a trailing “/.”. Without a
    // path the option does nothing, and a path without the option is ignored, both silently. A
    // missing folder is the one case that brings up an alert.
    const Case cases[] = {
        {{QStringLiteral("Brevastol"), QStringLiteral("--open"), shop + QStringLiteral("/.")}, true, 0},
        {{QStringLiteral("Brevastol"), QStringLiteral("--open")}, false, 0},
        {{QStringLiteral("Brevastol"), QStringLiteral("--open"), place.filePath(QStringLiteral("Missing.brevastol"))},
         false, 1},
        {{QStringLiteral("Brevastol"), shop}, false, 0},
    };
    for (const Case &c : cases) {
        ShellProgram shell(c.arguments);
        shell.program->launch();
        EXPECT_EQ(bool(shell.program->projectWindow(shop)), c.opensShop) << c.arguments.join(' ').toStdString();
        // The welcome window is the fallback for every case that opens no project, so exactly one
        // of the two windows is expected.
        EXPECT_EQ(bool(shell.program->welcomeWindow()), !c.opensShop) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(shell.dialogs->requests.size(), c.alerts) << c.arguments.join(' ').toStdString();
    }
}

TEST(WelcomeWindow, TheCommandLineCountsOnlyAtLaunch)
{
    TemporaryFolder place;
    const QString shop = copyFolder(QStringLiteral(BREVASTOL_SOURCE_DIR "/tests/ide/workspace/data/Shop.brevastol"),
                                    place, QStringLiteral("Shop.brevastol"));
    // Launched this way the program comes up without a welcome window, so the one found below was
    // made by the New Project command. The --open argument is still among the program's arguments
    // at that point and must not be acted on a second time.
    ShellProgram shell({QStringLiteral("Brevastol"), QStringLiteral("--open"), shop});
    shell.program->launch();
    ASSERT_TRUE(shell.program->projectWindow(shop));
    // New Project later on shows the sheet and opens nothing by itself.
    shell.program->projectWindow(shop)->action(BrevastolCommands::ID::newProject)->trigger();
    ASSERT_TRUE(shell.program->welcomeWindow());
    EXPECT_TRUE(shell.program->welcomeWindow()->isVisible());
    EXPECT_TRUE(shell.program->welcomeWindow()->newProjectSheet());
}
