#include "ShellTestSupport.h"
#include "shell/LogEntryCenter.h"

#include <QEventLoop>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>

using namespace brevastol;
using namespace brevastol::test;

namespace {

// Only the path is made up here; no folder is created, so opening it has to fail.
QString absent(const ShellFixture &fixture)
{
    return fixture.path(QStringLiteral("Gone.brevastol"));
}

} // namespace

TEST(ApplicationController, OpensAProjectOnceUnderItsFolderKey)
{
    ShellFixture fixture;
    const QString shop = fixture.shop();
    const QString other = fixture.shop(QStringLiteral("Other.brevastol"));
    ApplicationController controller(fixture.environment());

    ASSERT_TRUE(controller.openWorkspace(shop));
    ASSERT_TRUE(controller.openWorkspace(other));
    // value() gives a null pointer for an unknown key, so the assertion below also proves that the
    // key is the very path the fixture returned.
    const std::shared_ptr<ProjectWorkspace> first = controller.workspaces().value(shop);
    ASSERT_TRUE(first);
    // The newest comes first, so the second project opened leads the list.
    EXPECT_EQ(controller.recentProjects(), (QStringList{other, shop}));

    // Again, spelt differently: no second workspace, no second reading, the recent list untouched.
    const QString spellings[] = {shop + QStringLiteral("/"), fixture.path(QStringLiteral("./Shop.brevastol")),
                                 fixture.path(QStringLiteral("x/../Shop.brevastol"))};
    for (const QString &spelling : spellings) {
        EXPECT_TRUE(controller.openWorkspace(spelling)) << spelling.toStdString();
        EXPECT_EQ(controller.workspace(spelling), first) << spelling.toStdString();
    }
    EXPECT_EQ(controller.workspaces().size(), 2);
    EXPECT_EQ(controller.recentProjects(), (QStringList{other, shop}));
    EXPECT_TRUE(fixture.dialogs->requests.isEmpty());
}

TEST(ApplicationController, ARelativePathMeansTheFolderInTheCurrentFolder)
{
    ShellFixture fixture;
    const QString shop = fixture.shop();
    // The current folder belongs to the whole process. It is put back before the assertion,
    // because a failed ASSERT leaves the test at once and later tests would then run inside a
    // temporary folder.
    const QString before = QDir::currentPath();
    QDir::setCurrent(fixture.folder.path());
    ApplicationController controller(fixture.environment());
    const bool opened = controller.openWorkspace(QStringLiteral("Shop.brevastol"));
    QDir::setCurrent(before);
    ASSERT_TRUE(opened);
    // The key is the full path, so it stays right although the current folder has changed back
    // since.
    EXPECT_EQ(controller.workspaces().keys(), QStringList{shop});
}

TEST(ApplicationController, AFolderThatIsNoProjectIsExplainedAndNothingIsKept)
{
    ShellFixture fixture;
    // The folder exists but is empty, so the refusal comes from the missing project.json and not
    // from a missing folder.
    QDir().mkpath(fixture.path(QStringLiteral("Empty.brevastol")));
    ApplicationController controller(fixture.environment());

    EXPECT_FALSE(controller.openWorkspace(fixture.path(QStringLiteral("Empty.brevastol"))));
    ASSERT_EQ(fixture.dialogs->requests.size(), 1);
    const AlertRequest &alert = fixture.dialogs->requests.first();
    EXPECT_EQ(alert.style, AlertRequest::Style::warning);
    EXPECT_EQ(alert.message, QStringLiteral("“Empty.brevastol” is not a Brevastol project — it has no project.json."));
    EXPECT_TRUE(controller.workspaces().isEmpty());
    EXPECT_TRUE(controller.recentProjects().isEmpty());

    // The project window's own way in says nothing.
    EXPECT_FALSE(controller.workspace(absent(fixture)));
    // Still the one request from before: workspace() reports failure by a null pointer alone,
    // while openWorkspace() also shows a warning.
    EXPECT_EQ(fixture.dialogs->requests.size(), 1);
}

TEST(ApplicationController, ClosingForgetsTheWorkspaceAndOpeningAgainReadsTheFolderAfresh)
{
    ShellFixture fixture;
    const QString shop = fixture.shop();
    ApplicationController controller(fixture.environment());
    const std::shared_ptr<ProjectWorkspace> first = controller.workspace(shop);
    ASSERT_TRUE(first);
    // An unsaved change marks the first workspace, so that a second one read from the disk can be
    // told from it.
    first->addTable(first->freeCanvasPosition());

    // The trailing slash shows that closing cleans the path in the same way as opening does.
    controller.closeWorkspace(shop + QStringLiteral("/"));
    EXPECT_TRUE(controller.workspaces().isEmpty());
    const std::shared_ptr<ProjectWorkspace> second = controller.workspace(shop);
    ASSERT_TRUE(second);
    // The test still holds the first workspace, so its address cannot have been used again and
    // different pointers do mean different objects.
    EXPECT_NE(second, first);
    EXPECT_FALSE(second->hasUnsavedChanges());
}

TEST(ApplicationController, CreatesAnEmptyProjectAndOpensIt)
{
    ShellFixture fixture;
    ApplicationController controller(fixture.environment());

    const std::optional<QString> folder =
        controller.createEmptyProject(QStringLiteral("Shop"), QStringLiteral("com.example.shop"), fixture.folder.path());
    ASSERT_TRUE(folder);
    // The folder takes the project's name plus the ending; the name in the settings, checked
    // below, has none.
    EXPECT_EQ(*folder, fixture.path(QStringLiteral("Shop.brevastol")));
    EXPECT_TRUE(QFileInfo::exists(QDir(*folder).filePath(QStringLiteral("project.json"))));
    const std::shared_ptr<ProjectWorkspace> workspace = controller.workspaces().value(*folder);
    ASSERT_TRUE(workspace);
    EXPECT_EQ(workspace->project().settings.name, QStringLiteral("Shop"));
    EXPECT_EQ(consoleTexts(*workspace), QStringList{QStringLiteral("Created “Shop”. Press ▶︎ to run it, or add your first table on the Schema.")});
    EXPECT_EQ(controller.recentProjects(), QStringList{*folder});

    // The same name again: the project model's refusal, and nothing else changes.
    EXPECT_FALSE(controller.createEmptyProject(QStringLiteral("Shop"), QStringLiteral("com.example.shop"),
                                               fixture.folder.path()));
    // The list holds exactly this one message, which also shows that the first creation raised no
    // alert.
    EXPECT_EQ(fixture.alertMessages(), QStringList{QStringLiteral("“Shop.brevastol” already exists at this location.")});
    EXPECT_EQ(controller.workspaces().size(), 1);
}

TEST(ApplicationController, RefusesNamesThatCannotBeAFolderAndBadIdentifiers)
{
    struct Case {
        QString name;
        QString identifier;
        QString message;
    };
    // The shared end of the message, starting with the closing quotation mark; the cases put the
    // opening mark and the refused name in front.
    const QString folderWords = QStringLiteral("” cannot be the name of a folder. A project’s name may not begin with “.” "
                                               "or hold “/” or control characters.");
    // A name of blanks counts as no name. The last case has a good name, so only its identifier
    // can be what is refused.
    const Case cases[] = {
        {QString(), QStringLiteral("com.example.a"), QStringLiteral("A project needs a name.")},
        {QStringLiteral("   "), QStringLiteral("com.example.a"), QStringLiteral("A project needs a name.")},
        {QStringLiteral("../Escape"), QStringLiteral("com.example.a"), QStringLiteral("“../Escape") + folderWords},
        {QStringLiteral("a/b"), QStringLiteral("com.example.a"), QStringLiteral("“a/b") + folderWords},
        {QStringLiteral(".hidden"), QStringLiteral("com.example.a"), QStringLiteral("“.hidden") + folderWords},
        {QStringLiteral("Two\nLines"), QStringLiteral("com.example.a"), QStringLiteral("“Two\nLines") + folderWords},
        {QStringLiteral("Shop"), QStringLiteral("com example"),
         QStringLiteral("“com example” is not a valid identifier. It looks like “com.yourcompany.Shop” — letters, "
                        "digits, hyphens and dots only.")},
    };
    for (const Case &c : cases) {
        // A new fixture for each case keeps the alert list down to that case's single message.
        ShellFixture fixture;
        // The parent lies one level inside the fixture's folder, so "../Escape" would land in a
        // place the test can look at, as it does below.
        const QString parent = fixture.path(QStringLiteral("inside"));
        QDir().mkpath(parent);
        ApplicationController controller(fixture.environment());
        EXPECT_FALSE(controller.createEmptyProject(c.name, c.identifier, parent)) << c.name.toStdString();
        EXPECT_EQ(fixture.alertMessages(), QStringList{c.message}) << c.name.toStdString();
        EXPECT_TRUE(QDir(parent).isEmpty()) << c.name.toStdString();
        EXPECT_FALSE(QFileInfo::exists(fixture.path(QStringLiteral("Escape.brevastol"))));
        EXPECT_TRUE(controller.workspaces().isEmpty());
    }
}

TEST(ApplicationController, KeepsTheEightNewestRecentProjects)
{
    ShellFixture fixture;
    QStringList folders;
    // Nine projects, one more than the list holds, so that the oldest has to drop out.
    for (int i = 1; i <= 9; ++i)
        folders.append(fixture.shop(QStringLiteral("P%1.brevastol").arg(i)));
    ApplicationController controller(fixture.environment());
    for (const QString &folder : folders) {
        ASSERT_TRUE(controller.openWorkspace(folder));
        // Closing does not touch the recent list; it only keeps nine workspaces from being open at
        // once.
        controller.closeWorkspace(folder);
    }
    // Without P1 and turned round, the list runs from P9 down to P2.
    QStringList newest = folders.mid(1);
    std::reverse(newest.begin(), newest.end());
    EXPECT_EQ(controller.recentProjects(), newest);

    // A listed folder opened again moves to the front, once.
    ASSERT_TRUE(controller.openWorkspace(folders.at(4) + QStringLiteral("/.")));
    // Index 4 is P5, opened under another spelling. Taking it out before putting it in front gives
    // P5, P9, P8, P7, P6, P4, P3, P2: still eight, with no double entry.
    newest.removeAll(folders.at(4));
    newest.prepend(folders.at(4));
    EXPECT_EQ(controller.recentProjects(), newest);

    // A folder that went is hidden but keeps its place in the stored list.
    QDir(folders.at(8)).removeRecursively();
    // Whether a folder exists is looked at while loading, so the list has to be loaded again for
    // P9 to vanish from it.
    controller.loadRecentProjects();
    EXPECT_FALSE(controller.recentProjects().contains(folders.at(8)));
    EXPECT_EQ(controller.recentProjects().size(), 7);
    // Eight stored against seven shown: the missing folder is filtered from the view, not from the
    // defaults.
    EXPECT_EQ(UserDefaults::standard()->value(ApplicationController::recentProjectsKey).toStringList().size(), 8);

    // Removing leaves the folder on the disk.
    controller.removeRecentProject(folders.at(4));
    EXPECT_FALSE(controller.recentProjects().contains(folders.at(4)));
    EXPECT_TRUE(QFileInfo::exists(folders.at(4)));

    // A fresh controller reads the same list.
    ApplicationController again(fixture.environment());
    EXPECT_EQ(again.recentProjects(), controller.recentProjects());
}

TEST(ApplicationController, AStoredValueThatIsNoListOfTextsIsNoRecentProject)
{
    ShellFixture fixture;
    // Stored before the controller is built, because its constructor already reads the list.
    UserDefaults::standard()->setValue(ApplicationController::recentProjectsKey, 42);
    ApplicationController controller(fixture.environment());
    EXPECT_TRUE(controller.recentProjects().isEmpty());
    const QString shop = fixture.shop();
    UserDefaults::standard()->setValue(ApplicationController::recentProjectsKey, QStringList{shop});
    // The running controller does not follow the defaults by itself; a value written from outside
    // shows after this call.
    controller.loadRecentProjects();
    EXPECT_EQ(controller.recentProjects(), QStringList{shop});
}

TEST(ApplicationController, ForwardsWarningsAndErrorsButNotScriptsOrInformation)
{
    ShellFixture fixture;
    ApplicationController controller(fixture.environment());
    // The spy has to listen before the entries are written, as it records only what is sent while
    // it is connected.
    QSignalSpy posted(&LogEntryCenter::shared(), &LogEntryCenter::brevastolLogEntry);
    Logbook::shared().warning(QStringLiteral("disk nearly full"), QStringLiteral("data"));
    Logbook::shared().error(QStringLiteral("cannot write"), QStringLiteral("backup"));
    Logbook::shared().info(QStringLiteral("hello"), QStringLiteral("ide"));
    // An error by level, yet left out because its subsystem is "script"; the level alone does not
    // decide.
    Logbook::shared().error(QStringLiteral("thrown"), QStringLiteral("script"));
    // Posted after the current event, not at once.
    EXPECT_EQ(posted.size(), 0);
    QCoreApplication::processEvents();
    // Asserted, because the lines below read both entries by index. They arrive in the order
    // written, the warning with level 1 and the error with level 0.
    ASSERT_EQ(posted.size(), 2);
    const QVariantMap warning = posted.at(0).at(0).toMap();
    EXPECT_EQ(warning.value(LogEntryCenter::levelKey).toInt(), 1);
    EXPECT_TRUE(warning.value(LogEntryCenter::lineKey).toString().endsWith(QStringLiteral("data: disk nearly full")));
    EXPECT_EQ(posted.at(1).at(0).toMap().value(LogEntryCenter::levelKey).toInt(), 0);
}

TEST(ApplicationController, WritesItsStartUpLineToTheLogBook)
{
    ShellFixture fixture;
    ApplicationController controller(fixture.environment());
    const QList<Logbook::Entry> tail = Logbook::shared().tail();
    // last() must not be called on an empty list, so the test stops here if nothing was written.
    ASSERT_FALSE(tail.isEmpty());
    EXPECT_EQ(tail.last().level, LogLevel::info);
    EXPECT_EQ(tail.last().subsystem, QStringLiteral("ide"));
    EXPECT_TRUE(tail.last().message.startsWith(QStringLiteral("Brevastol ")));
    EXPECT_TRUE(tail.last().message.contains(QStringLiteral(" starting on ")));
    EXPECT_TRUE(Logbook::shared().folder()->endsWith(ApplicationController::bundleIdentifier));
}

TEST(ApplicationController, TheSaveQuestionHasThreeAnswers)
{
    // The first three values double as button numbers and must keep the order of the buttons: Save
    // 0, Don’t Save 1, Cancel 2. The other two are situations, not buttons.
    enum Way { save, dontSave, cancel, noButton, saveFails };
    struct Case {
        Way way;
        bool mayClose;
        bool unsavedAfterwards;
    };
    // Not saving allows the closing but leaves the changes marked as unsaved, since mayClose()
    // answers the question and does not throw them away. A failed save forbids the closing, just
    // as cancelling does.
    const Case cases[] = {
        {save, true, false}, {dontSave, true, true}, {cancel, false, true}, {noButton, false, true}, {saveFails, false, true},
    };
    for (const Case &c : cases) {
        ShellFixture fixture;
        const QString shop = fixture.shop();
        ApplicationController controller(fixture.environment());
        const std::shared_ptr<ProjectWorkspace> workspace = controller.workspace(shop);
        ASSERT_TRUE(workspace);
        // Makes the project unsaved; without a change no question would be asked.
        workspace->addTable(workspace->freeCanvasPosition());
        if (c.way == saveFails) {
            // The development database cannot be made where a file stands.
            fixture.folder.writeFile(QStringLiteral("Shop.brevastol/dev"), "not a folder");
        }
        // No button at all is a case of its own, and it must count as cancelling. A save that is
        // to fail is still answered with button 0.
        if (c.way == noButton)
            fixture.dialogs->answerWithNoButton();
        else
            fixture.dialogs->answerWithButton(c.way == saveFails ? 0 : c.way);

        EXPECT_EQ(controller.mayClose(*workspace), c.mayClose) << int(c.way);
        ASSERT_EQ(fixture.dialogs->requests.size(), 1);
        const AlertRequest &question = fixture.dialogs->requests.first();
        EXPECT_EQ(question.message, QStringLiteral("Save changes to “Shop”?"));
        EXPECT_EQ(question.buttons, (QStringList{QStringLiteral("Save"), QStringLiteral("Don’t Save"),
                                                 QStringLiteral("Cancel")}));
        // Escape means Cancel, the answer that neither saves nor closes.
        EXPECT_EQ(question.escapeButton, 2);
        EXPECT_EQ(workspace->hasUnsavedChanges(), c.unsavedAfterwards) << int(c.way);
        if (c.way == save) {
            // Reads the folder again from the disk, so the added table must really have been
            // written and not just marked as saved.
            EXPECT_EQ(FolderDesign::read(shop).tables.size(), workspace->schema().tables.size());
        }
    }
}

TEST(ApplicationController, AProjectWithoutChangesClosesWithoutAQuestion)
{
    ShellFixture fixture;
    ApplicationController controller(fixture.environment());
    const std::shared_ptr<ProjectWorkspace> workspace = controller.workspace(fixture.shop());
    ASSERT_TRUE(workspace);
    // The counterpart to the question above: a workspace just read has no changes, so the answer
    // is yes at once.
    EXPECT_TRUE(controller.mayClose(*workspace));
    EXPECT_TRUE(fixture.dialogs->requests.isEmpty());
}

TEST(ApplicationController, AWorkspaceLetGoOfGoesOnlyAfterTheLoopThatLetItGoHasReturned)
{
    ShellFixture fixture;
    const QString shop = fixture.shop();
    ApplicationController controller(fixture.environment());
    // A QPointer does not keep its object alive and turns null when the object is destroyed. The
    // shared pointer returned here ends with the statement, so the test itself holds no owner.
    QPointer<ProjectWorkspace> watched = controller.workspace(shop).get();
    ASSERT_TRUE(watched);

    QEventLoop outer;
    // Two loops, one inside the other, imitate a project closed from within a dialog or menu that
    // runs its own loop. The timers of 0 fire once their loop is running, so the closing happens
    // at the inner level.
    QTimer::singleShot(0, &outer, [&] {
        QEventLoop nested;
        QTimer::singleShot(0, &nested, [&] {
            controller.closeWorkspace(shop);
            // Qt holds a deferred delete back until control has returned to the loop level it was
            // asked for in, or further out. Handling events at this inner level must therefore
            // leave the workspace alive, since code further up the stack may still use it.
            QCoreApplication::processEvents();
            EXPECT_TRUE(watched) << "deleted inside the loop that let it go";
            nested.quit();
        });
        nested.exec();
        QCoreApplication::processEvents();
        outer.quit();
    });
    outer.exec();
    // Both loops have returned by now, so whatever deletion is still waiting may run, and the
    // watched pointer has to be null afterwards.
    flushDeferredDeletes();
    EXPECT_FALSE(watched);
}
