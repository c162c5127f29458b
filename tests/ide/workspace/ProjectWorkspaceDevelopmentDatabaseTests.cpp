/*
 * Runs the workspace against a real SQLite development database in a temporary copy of a project,
 * with dialogs and the main loop replaced by fakes that a test answers or runs by hand. The
 * session opens on first need and is replaced or closed when the data is cleared, reset or
 * re-encrypted, so tests fetch it again after such steps. What is left is counted through a
 * separate session on the same project, not through the workspace's own. Other tests cover
 * migrations and their delayed report, replaying the data update, and settings that are stored
 * only on a real change.
 */
#include "WorkspaceTestSupport.h"

#include "Data/Backups/DatabaseEncryption.h"
#include "Data/DatabaseMetadata.h"
#include "Data/DatabaseSession.h"
#include "Data/Queries/Query.h"
#include "FakeWindowSystem.h"
#include "Forms/Application/ApplicationRuntime.h"
#include "Migration/MigrationPlan.h"
#include "SQLite/SQLiteConnection.h"

#include <gtest/gtest.h>

using namespace brevastol;
using namespace brevastol::test;

namespace {

// A copy of the shop project in a temporary folder, its workspace and fake windows.
struct Shop {
    // The order of the members matters, because each initializer uses the ones before it: the
    // fixture is copied into the folder, then opened, then given the fakes. Destruction runs the
    // other way, so the workspace is gone before the fakes and the folder.
    TemporaryFolder folder;
    QString path = copyFixture(QStringLiteral("Shop.brevastol"), folder);
    FakeWindowSystem fakes;
    std::unique_ptr<ProjectWorkspace> workspace = openWorkspace();

    // Puts the fakes in place straight after opening, so that later questions and posted work land
    // where a test can answer or run them.
    std::unique_ptr<ProjectWorkspace> openWorkspace()
    {
        std::unique_ptr<ProjectWorkspace> opened = ProjectWorkspace::open(path);
        opened->setWindowSystem(fakes.windowSystem());
        return opened;
    }

    // Saves through the workspace's session and opens it if there is none. A failed ASSERT_TRUE
    // leaves just this helper, not the calling test. Numbering restarts at 0 on each call, so
    // names repeat across calls; the tests rely on counts.
    void addCustomers(int count)
    {
        const std::shared_ptr<DatabaseSession> session = workspace->ensureSession();
        ASSERT_TRUE(session);
        for (int i = 0; i < count; ++i) {
            const RecordPointer record = session->create(QStringLiteral("Customers"));
            record->setStoredValue(SQLiteValue::text(QStringLiteral("Customer %1").arg(i)), QStringLiteral("name"));
            session->save(record);
        }
    }

    // Opens a session of its own, so the count comes from the database even when the workspace's
    // session has been closed or replaced.
    qint64 customersOnDisk() const
    {
        const std::shared_ptr<DatabaseSession> session = workspace->project().openDevelopmentDatabase();
        return session->count(Query(QStringLiteral("Customers")));
    }

    // The namespace is needed: inside the struct the member's name hides the free function.
    QStringList consoleTexts() const { return test::consoleTexts(*workspace); }
};

const QString noStartingState = QStringLiteral(
    "No starting state has been marked yet. Set up the data you want to start from, then choose “Mark Current Data "
    "as Starting State”.");

} // namespace

TEST(ProjectWorkspaceDevelopmentDatabase, TheSessionOpensOnFirstNeedWithTableRulesAndCounts)
{
    Shop shop;
    // Opening a project does not open its database; the first ensureSession() does, here inside
    // addCustomers().
    EXPECT_FALSE(shop.workspace->session());
    shop.addCustomers(3);
    const std::shared_ptr<DatabaseSession> session = shop.workspace->session();
    ASSERT_TRUE(session);
    // A second call returns the session already open.
    EXPECT_EQ(shop.workspace->ensureSession(), session);
    EXPECT_TRUE(shop.workspace->editingRuntime());
    // The session's limit is in bytes: 5 × 1,048,576 = 5,242,880.
    EXPECT_EQ(session->largestAttachment, 5 * 1'048'576);

    shop.workspace->refreshRecordCounts();
    EXPECT_EQ(shop.workspace->recordCounts(), (QMap<QString, qint64>{{QStringLiteral("Customers"), 3}}));
    EXPECT_FALSE(shop.workspace->hasUnsavedChanges());
}

TEST(ProjectWorkspaceDevelopmentDatabase, ClearingAsksWhenThereIsDataAndCancelLeavesEverything)
{
    Shop shop;
    shop.addCustomers(3);
    const std::shared_ptr<DatabaseSession> session = shop.workspace->session();
    // Remembered so that cancelling can be shown to write nothing to the console.
    const qsizetype lines = shop.workspace->console().size();

    // The answer is an index into the request's buttons: 0 is “Clear”, 1 is “Cancel”.
    shop.fakes.dialogs->answerWithButton(1);
    shop.workspace->resetDevelopmentData(false);

    ASSERT_EQ(shop.fakes.dialogs->requests.size(), 1);
    const AlertRequest &asked = shop.fakes.dialogs->requests.first();
    EXPECT_EQ(asked.style, AlertRequest::Style::warning);
    EXPECT_EQ(asked.message, QStringLiteral("Clear the development data?"));
    EXPECT_EQ(asked.informativeText,
              QStringLiteral("3 records in 1 table will be deleted. This cannot be undone — it is the data you design and "
                             "test against; nothing you have built is affected."));
    EXPECT_EQ(asked.buttons, (QStringList{QStringLiteral("Clear"), QStringLiteral("Cancel")}));
    // Cancelling must not even reopen the database: it is still the same session object.
    EXPECT_EQ(shop.workspace->session(), session);
    EXPECT_EQ(shop.workspace->console().size(), lines);
    EXPECT_EQ(shop.customersOnDisk(), 3);

    shop.fakes.dialogs->answerWithButton(0);
    shop.workspace->resetDevelopmentData(false);
    EXPECT_EQ(shop.customersOnDisk(), 0);
    EXPECT_EQ(shop.workspace->recordCounts().value(QStringLiteral("Customers")), 0);
    // Clearing replaces the session, so a pointer held from before no longer refers to the current
    // one.
    EXPECT_NE(shop.workspace->session(), session);
    EXPECT_EQ(shop.consoleTexts().last(), QStringLiteral("Development data cleared."));

    // Nothing left to lose: nothing is asked.
    shop.workspace->resetDevelopmentData(false);
    // Still two requests, from the cancelled and the confirmed call. The third found no records
    // and went ahead without asking.
    EXPECT_EQ(shop.fakes.dialogs->requests.size(), 2);
    EXPECT_EQ(shop.consoleTexts().last(), QStringLiteral("Development data cleared."));
}

TEST(ProjectWorkspaceDevelopmentDatabase, ResettingWithoutAStartingStateAsksNothingAndLeavesTheData)
{
    Shop shop;
    shop.addCustomers(2);
    const std::shared_ptr<DatabaseSession> session = shop.workspace->session();

    // A missing starting state has to be noticed before the question is asked and before the
    // session is closed; otherwise the user would confirm a reset that cannot happen.
    shop.workspace->resetDevelopmentData(true);

    EXPECT_TRUE(shop.fakes.dialogs->requests.isEmpty());
    ASSERT_TRUE(shop.workspace->lastError());
    EXPECT_EQ(shop.workspace->lastError()->englishMessage(), noStartingState);
    EXPECT_EQ(shop.workspace->session(), session);
    EXPECT_EQ(shop.customersOnDisk(), 2);
    // The failed attempt must not leave a starting state file behind, since a later reset could
    // take it for a marked one.
    EXPECT_FALSE(QFile::exists(QDir(shop.path).filePath(QStringLiteral("dev/startingData.sqlite"))));
}

TEST(ProjectWorkspaceDevelopmentDatabase, TheMarkedStartingStateComesBackOnReset)
{
    Shop shop;
    shop.addCustomers(2);
    shop.workspace->markCurrentDataAsStartingState();
    EXPECT_EQ(shop.consoleTexts().last(), QStringLiteral("Current data marked as the starting state."));
    // Makes seven customers in all. The reset has to bring back the two that were there when the
    // state was marked.
    shop.addCustomers(5);

    shop.fakes.dialogs->answerWithButton(0);
    shop.workspace->resetDevelopmentData(true);

    ASSERT_EQ(shop.fakes.dialogs->requests.size(), 1);
    EXPECT_EQ(shop.fakes.dialogs->requests.first().message, QStringLiteral("Reset to the starting state?"));
    EXPECT_EQ(shop.fakes.dialogs->requests.first().buttons.first(), QStringLiteral("Reset"));
    EXPECT_FALSE(shop.workspace->lastError());
    EXPECT_EQ(shop.customersOnDisk(), 2);
    EXPECT_EQ(shop.workspace->recordCounts().value(QStringLiteral("Customers")), 2);
    EXPECT_EQ(shop.consoleTexts().last(), QStringLiteral("Development data reset to the starting state."));
}

TEST(ProjectWorkspaceDevelopmentDatabase, WithoutAWayToAskNothingIsDeleted)
{
    Shop shop;
    // Without dialogs the question cannot be put to anyone. As there is a record to lose, that has
    // to count as a refusal, not as consent.
    shop.workspace->setWindowSystem({});
    shop.addCustomers(1);
    shop.workspace->resetDevelopmentData(false);
    EXPECT_EQ(shop.customersOnDisk(), 1);
}

TEST(ProjectWorkspaceDevelopmentDatabase, ConfirmationTexts)
{
    struct Case {
        qint64 records;
        qint64 tables;
        bool fromSeed;
        std::optional<QString> message;
    };
    // With no records there is no text and so no question, whichever kind of reset it is. “record”
    // and “table” take their plural separately, and the starting state changes the wording from
    // deleted to replaced.
    const QList<Case> cases{
        {0, 0, false, std::nullopt},
        {0, 0, true, std::nullopt},
        {1, 1, true, QStringLiteral("1 record in 1 table will be replaced by the starting state. This cannot be undone.")},
        {3, 2, true, QStringLiteral("3 records in 2 tables will be replaced by the starting state. This cannot be undone.")},
        {1, 1, false, QStringLiteral("1 record in 1 table will be deleted. This cannot be undone — it is the data you "
                                     "design and test against; nothing you have built is affected.")},
    };
    for (const Case &c : cases) {
        const auto texts = ProjectWorkspace::resetConfirmationTexts(c.records, c.tables, c.fromSeed);
        // Compares the second text of the pair, the longer explanation; an absent pair has to
        // match an absent message.
        EXPECT_EQ(texts ? std::optional<QString>(texts->second) : std::nullopt, c.message);
    }
}

TEST(ProjectWorkspaceDevelopmentDatabase, TheDataUpdateRunsAgainAsIfTheDataStoodOneVersionBehind)
{
    struct Case {
        qint64 modelVersion;
        qint64 markedVersion;
    };
    // The replay starts one version below the model but not below 1: version 5 runs from 4,
    // version 2 from 1, and version 1 from 1.
    for (const Case c : {Case{2, 1}, Case{1, 1}, Case{5, 4}}) {
        SCOPED_TRACE(c.modelVersion);
        Shop shop;
        // The random suffix gives once() a new key on every run, so an earlier run under another
        // key does not hold the body back. The logged text shows which versions the script was
        // given.
        shop.workspace->setApplicationScripts(
            {{QStringLiteral("app.onDatabaseMigration.js"),
              QStringLiteral("event.once(\"fill\" + Math.random(), function () { log(\"update from \" + "
                             "event.fromVersion + \" to \" + event.toVersion); });")}});
        Schema schema = shop.workspace->schema();
        schema.version = c.modelVersion;
        shop.workspace->setSchema(schema);
        shop.workspace->save();
        ASSERT_FALSE(shop.workspace->lastError());

        shop.workspace->runDataUpdateAgain();

        ASSERT_FALSE(shop.workspace->lastError()) << shop.workspace->lastError()->description().toStdString();
        const QStringList texts = shop.consoleTexts();
        // The workspace's own notice comes last. The script's log line may have others around it,
        // so the next check searches the whole console.
        EXPECT_EQ(texts.last(), QStringLiteral("Data update replayed as if the data stood at version %1.").arg(c.markedVersion));
        EXPECT_TRUE(texts.contains(QStringLiteral("update from %1 to %2").arg(c.markedVersion).arg(c.modelVersion)))
            << texts.join(QLatin1Char('\n')).toStdString();
    }
}

TEST(ProjectWorkspaceDevelopmentDatabase, TableRulesThatCannotStartAreReportedAndTheSessionStaysUsable)
{
    Shop shop;
    // This script throws whenever it runs, which stops the table rules from starting.
    shop.workspace->setApplicationScripts(
        {{QStringLiteral("app.onDatabaseMigration.js"), QStringLiteral("throw new Error(\"Not today.\");")}});
    shop.workspace->save();

    // The failure costs the runtime and nothing else: no error is recorded for the save, and the
    // session is open.
    EXPECT_FALSE(shop.workspace->lastError());
    EXPECT_TRUE(shop.workspace->session());
    EXPECT_FALSE(shop.workspace->editingRuntime());
    const QStringList texts = shop.consoleTexts();
    ASSERT_GE(texts.size(), 2);
    // The report stands second to last in the console, because one more line is written after it.
    EXPECT_TRUE(texts[texts.size() - 2].startsWith(
        QStringLiteral("The table rules could not be started, so they will not run in the data browser: ")))
        << texts[texts.size() - 2].toStdString();
    EXPECT_TRUE(texts[texts.size() - 2].contains(QStringLiteral("Not today.")));
    shop.addCustomers(1);
    EXPECT_EQ(shop.customersOnDisk(), 1);
}

TEST(ProjectWorkspaceDevelopmentDatabase, AMigrationIsReportedOnceTheOpeningIsOver)
{
    Shop shop;
    // Creates the database from the unchanged schema first, so that the edits below leave
    // something to migrate.
    shop.workspace->ensureSession();
    Schema schema = shop.workspace->schema();
    Field city;
    city.id = QStringLiteral("f.city");
    city.name = QStringLiteral("city");
    schema.tables.first().fields.append(city);
    Table orders;
    orders.id = QStringLiteral("t.orders");
    orders.name = QStringLiteral("Orders");
    schema.tables.append(orders);
    shop.workspace->setSchema(schema);
    // Opening the database works from the project's schema, so the edited design has to be copied
    // there beforehand.
    shop.workspace->writeDesignIntoProject();
    const qsizetype before = shop.workspace->console().size();

    shop.workspace->openDevelopmentDatabase();
    // Nothing is written while the database is being opened. The report is posted to the main loop
    // and appears when that runs.
    EXPECT_EQ(shop.workspace->console().size(), before);
    ASSERT_GE(shop.fakes.mainLoop->pendingCount(), 1);
    shop.fakes.mainLoop->runPending();

    const QStringList texts = shop.consoleTexts().mid(before);
    // A headline and at least two steps: one for the new column, one for the new table.
    ASSERT_GE(texts.size(), 3);
    EXPECT_TRUE(texts[0].startsWith(QStringLiteral("Migrated the development database to data model version 1 — ")))
        << texts[0].toStdString();
    for (qsizetype i = 1; i < texts.size(); ++i)
        EXPECT_TRUE(texts[i].startsWith(QStringLiteral("   "))) << texts[i].toStdString();

    // Posted work finds the workspace gone and does nothing.
    shop.workspace->project().schema.tables.removeLast();
    // Taking the table out of the project's schema again makes another difference, so this opening
    // also posts a report. It is still waiting when the workspace is destroyed below.
    shop.workspace->openDevelopmentDatabase();
    ASSERT_GE(shop.fakes.mainLoop->pendingCount(), 1);
    shop.workspace.reset();
    EXPECT_GE(shop.fakes.mainLoop->runPending(), 1);
}

TEST(ProjectWorkspaceDevelopmentDatabase, TheMigrationReportNamesItsStepsAndWarnings)
{
    ProjectWorkspace workspace(memoryProject());
    MigrationPlan plan;
    plan.toVersion = 4;
    plan.steps = {MigrationStep::createTable(QStringLiteral("Orders")),
                  MigrationStep::dropColumn(QStringLiteral("Customers"), QStringLiteral("fax"))};
    plan.warnings = {QStringLiteral("The values of “fax” will be gone.")};
    workspace.reportMigration(plan);

    // One headline, two steps and one warning.
    ASSERT_EQ(workspace.console().size(), 4);
    EXPECT_EQ(workspace.console()[0].text,
              QStringLiteral("Migrated the development database to data model version 4 — 2 steps:"));
    EXPECT_EQ(workspace.console()[1].text, QStringLiteral("   ") + plan.steps[0].description());
    EXPECT_EQ(workspace.console()[2].text, QStringLiteral("   ") + plan.steps[1].description());
    EXPECT_EQ(workspace.console()[3].kind, ConsoleMessage::Kind::warning);

    plan.steps.removeLast();
    plan.warnings.clear();
    workspace.reportMigration(plan);
    // The second report adds a headline and one step to the four messages already there. With a
    // single step the headline says “1 step”.
    ASSERT_EQ(workspace.console().size(), 6);
    EXPECT_EQ(workspace.console()[4].text,
              QStringLiteral("Migrated the development database to data model version 4 — 1 step:"));
}

TEST(ProjectWorkspaceDevelopmentDatabase, EncryptionIsSwitchedForTheFileAtOnceAndTheSaltIsKept)
{
    Shop shop;
    shop.addCustomers(2);
    const QString file = QDir(shop.path).filePath(QStringLiteral("dev/development.sqlite"));
    EXPECT_EQ(DatabaseEncryption::state(file), DatabaseEncryption::State::plain);

    shop.workspace->setDatabaseEncryption(true);
    EXPECT_FALSE(shop.workspace->lastError());
    // Switching encryption closes the session and the runtime, and they stay closed until
    // something calls ensureSession() again.
    EXPECT_FALSE(shop.workspace->session());
    EXPECT_FALSE(shop.workspace->editingRuntime());
    EXPECT_TRUE(shop.workspace->encryptsDatabase());
    // The database file is converted at once, but the setting belongs to the project and still has
    // to be saved with it.
    EXPECT_TRUE(shop.workspace->hasUnsavedChanges());
    EXPECT_EQ(DatabaseEncryption::state(file), DatabaseEncryption::State::encrypted);
    EXPECT_EQ(shop.consoleTexts().last(), QStringLiteral("The data file is now encrypted — the development database as well."));
    const std::optional<QByteArray> salt = shop.workspace->project().settings.databaseKeySalt;
    ASSERT_TRUE(salt);
    // Opening through the project also shows that its settings fit the encrypted file: both
    // customers can be read.
    EXPECT_EQ(shop.customersOnDisk(), 2);

    shop.workspace->setDatabaseEncryption(false);
    EXPECT_FALSE(shop.workspace->encryptsDatabase());
    EXPECT_EQ(DatabaseEncryption::state(file), DatabaseEncryption::State::plain);
    // Switching encryption off keeps the salt in the settings, so it is still there if encryption
    // is switched on again.
    EXPECT_EQ(shop.workspace->project().settings.databaseKeySalt, salt);
    EXPECT_EQ(shop.consoleTexts().last(), QStringLiteral("The data file is no longer encrypted."));
    EXPECT_EQ(shop.customersOnDisk(), 2);
    EXPECT_TRUE(shop.workspace->ensureSession());
}

TEST(ProjectWorkspaceDevelopmentDatabase, AFailedEncryptionChangePutsTheSettingBack)
{
    Shop shop;
    shop.addCustomers(1);
    const ProjectSettings before = shop.workspace->project().settings;
    // A folder where the data file's backups must go.
    shop.folder.writeFile(QStringLiteral("Shop.brevastol/dev/Backups"), "in the way");

    shop.workspace->setDatabaseEncryption(true);

    ASSERT_TRUE(shop.workspace->lastError());
    // The settings are compared as a whole, so nothing the attempt added may stay behind, the salt
    // included.
    EXPECT_EQ(shop.workspace->project().settings, before);
    EXPECT_FALSE(shop.workspace->encryptsDatabase());
    // The session is closed even though the change failed, so the next user of the data has to
    // open it again.
    EXPECT_FALSE(shop.workspace->session());
    EXPECT_FALSE(shop.workspace->hasUnsavedChanges());
}

TEST(ProjectWorkspaceDevelopmentDatabase, TheLogLevelAndTheLargestAttachmentAreStoredOnlyWhenTheyChange)
{
    struct Case {
        std::optional<qint64> stored;
        qint64 given;
        // The value expected to be newly stored, or none when the setting has to stay as it was.
        std::optional<qint64> stores;
    };
    // The given number is first brought into the range 1 to 4096, then compared with the value in
    // force, which is 20 when none is stored. So 0 stores 1 and 5000 stores 4096, but 9999 on a
    // stored 4096 changes nothing. Giving 20 is no change when nothing is stored, yet it is stored
    // when 5 was in force.
    const QList<Case> attachments{
        {std::nullopt, 20, std::nullopt}, {std::nullopt, 0, 1},   {std::nullopt, 5000, 4096},
        {std::nullopt, 21, 21},           {5, 5, std::nullopt},   {4096, 9999, std::nullopt},
        {5, 20, 20},
    };
    for (const Case &c : attachments) {
        SCOPED_TRACE(c.given);
        BrevastolProject project = memoryProject();
        project.settings.largestAttachmentMegabytes = c.stored;
        ProjectWorkspace workspace(std::move(project));
        workspace.setLargestAttachmentMegabytes(c.given);
        EXPECT_EQ(workspace.project().settings.largestAttachmentMegabytes, c.stores ? c.stores : c.stored);
        EXPECT_EQ(workspace.hasUnsavedChanges(), c.stores.has_value());
        // The value in force is the newly stored one, else the earlier one, else 20.
        EXPECT_EQ(workspace.largestAttachmentMegabytes(), c.stores.value_or(c.stored.value_or(20)));
    }

    Shop shop;
    shop.workspace->ensureSession();
    shop.workspace->setLargestAttachmentMegabytes(7);
    // A session that is already open takes the new limit without being reopened: 7 × 1,048,576 =
    // 7,340,032 bytes.
    EXPECT_EQ(shop.workspace->session()->largestAttachment, 7 * 1'048'576);

    ProjectWorkspace workspace(memoryProject());
    // “warning” is the level in force when none is stored, so choosing it here changes nothing.
    workspace.setLogLevel(QStringLiteral("warning"));
    EXPECT_FALSE(workspace.hasUnsavedChanges());
    workspace.setLogLevel(QStringLiteral("debug"));
    EXPECT_EQ(workspace.project().settings.logLevelName, QStringLiteral("debug"));
    EXPECT_EQ(workspace.logLevelName(), QStringLiteral("debug"));
    EXPECT_TRUE(workspace.hasUnsavedChanges());
    workspace.setLogLevel(QStringLiteral("warning"));
    // Going back to the default removes the stored name. The attachment limit behaves differently:
    // there, 20 is written out when it replaces another value.
    EXPECT_EQ(workspace.project().settings.logLevelName, std::nullopt);
    EXPECT_EQ(workspace.logLevelName(), QStringLiteral("warning"));
}
