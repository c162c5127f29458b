/*
 * Checks what happens between a path and a usable session: the file is opened, its tables are
 * brought to the given data model, and the version of its data is compared with that model. A
 * difference is reported as a pending data update, which stays until finishDataUpdate writes the
 * new version. The first group of tests works on DatabaseOpening, the second on DatabaseSession,
 * which carries the same state onward. State passes from one opening to the next through the
 * file's metadata, so many tests close a first connection by ending a block and then open the path
 * again.
 */
#include "Data/AttachmentStore.h"
#include "Data/Backups/DatabaseEncryption.h"
#include "Migration/DatabaseOpening.h"
#include "Data/DatabaseSession.h"
#include "Data/DatabaseMetadata.h"
#include "MigrationFixtures.h"
#include "SQLite/SQLiteConnection.h"
#include "TestSupport.h"

#include <QFileInfo>
#include <gtest/gtest.h>

using namespace brevastol;
using namespace brevastol::test;
using Key = DatabaseMetadata::Key;

namespace {

// With the default fields two calls differ in their version number alone, so a test can raise the
// version without changing any column.
Schema items(qint64 version, QList<Field> fields = {field({QStringLiteral("Name")})})
{
    return model(version, {modelTable(QStringLiteral("Item"), std::move(fields))});
}

} // namespace

TEST(DatabaseOpening, ANewFileIsCreatedWithNothingPending)
{
    TemporaryFolder folder;
    const QString path = folder.filePath(QStringLiteral("data.sqlite"));
    DatabaseOpening opening = DatabaseOpening::open(path, items(3));
    EXPECT_FALSE(opening.pendingDataUpdate());
    // The stored schema is the model found before this opening wrote its own, so a new file has
    // none even though the tables now exist.
    EXPECT_FALSE(opening.storedSchema());
    EXPECT_TRUE(opening.migration().didChangeAnything);
    const auto session = opening.makeSession();
    EXPECT_EQ(session->connection().scalar(QStringLiteral("SELECT count(*) FROM \"Item\"")).asInteger(), 0);
    // A new file has no older data to bring forward, so its data version starts at the model's
    // version, here 3.
    EXPECT_EQ(DatabaseMetadata(session->connection()).string(Key::dataVersion), QStringLiteral("3"));
}

TEST(DatabaseOpening, APictureFieldBringsItsFilesDatabaseUnderTheSameKey)
{
    TemporaryFolder folder;
    const QString path = folder.filePath(QStringLiteral("data.sqlite"));
    const auto key = DatabaseKey::passphrase(QStringLiteral("it's a secret"));
    // The temporary session ends with this statement and closes the file. Without a picture or
    // file field no files database is made beside it.
    DatabaseOpening::open(path, items(1), std::nullopt, key).makeSession();
    EXPECT_FALSE(QFileInfo::exists(AttachmentStore::path(path)));

    // Version 2 gains an image field, so the opening has to create the files database and attach
    // it to the main connection.
    const Schema withPicture = items(2, {field({QStringLiteral("Name")}), field({QStringLiteral("Photo"), FieldType::image})});
    const auto session = DatabaseOpening::open(path, withPicture, std::nullopt, key).makeSession();
    EXPECT_TRUE(session->connection().hasAttachedSchema(AttachmentStore::schemaName()));
    EXPECT_TRUE(QFileInfo::exists(AttachmentStore::path(path)));
    // The files database opens only under the main file's key.
    EXPECT_THROW(SQLiteConnection(AttachmentStore::path(path), DatabaseKey::passphrase(QStringLiteral("wrong")))
                     .scalar(QStringLiteral("SELECT count(*) FROM sqlite_master")),
                 BrevastolError);
}

TEST(DatabaseOpening, AnOlderDataVersionLeavesADataUpdatePending)
{
    TemporaryFolder folder;
    const QString path = folder.filePath(QStringLiteral("data.sqlite"));
    const std::optional<DatabaseKey> key = DatabaseKey::passphrase(QStringLiteral("it's secret"));
    {
        // The block closes the first connection before the path is opened again. The data version
        // is set by hand so that the case does not depend on what the first opening wrote.
        DatabaseOpening first = DatabaseOpening::open(path, items(3), std::nullopt, key);
        DatabaseMetadata(first.connection()).set(QStringLiteral("3"), Key::dataVersion);
    }
    DatabaseOpening opening = DatabaseOpening::open(path, items(5, {field({QStringLiteral("Name")}), field({QStringLiteral("Size")})}),
                                                    std::nullopt, key);
    // The tables are already at version 5 here, but the data still counts as version 3: the
    // migration moves the structure and leaves the data version to finishDataUpdate.
    EXPECT_EQ(opening.pendingDataUpdate(), (DatabaseOpening::DataUpdate{3, 5}));
    // This is the model from before the migration. An update needs it to know what the old data
    // looked like.
    EXPECT_EQ(opening.storedSchema()->version, 3);
    EXPECT_EQ(DatabaseEncryption::state(path), DatabaseEncryption::State::encrypted);

    DatabaseOpening::finishDataUpdate(opening.connection(), opening.schema());
    EXPECT_EQ(DatabaseMetadata(opening.connection()).string(Key::dataVersion), QStringLiteral("5"));

    DatabaseOpening::markDataUpdateApplied(opening.connection(), QStringLiteral("prices"));
    // Marking the same name again must not fail or add a second entry, so a repeated update stays
    // harmless to the list.
    DatabaseOpening::markDataUpdateApplied(opening.connection(), QStringLiteral("prices"));
    EXPECT_EQ(DatabaseOpening::appliedDataUpdates(opening.connection()), QSet<QString>{QStringLiteral("prices")});
}

// The text wins when it is a whole number, with or without a sign: "3" gives 3 although the model
// says 4. Text such as "3.0" or " 3" does not count as a number and gives way to the model's 4.
// With neither source there is no version at all.
TEST(DatabaseOpening, TheDataVersionFallsBackToTheStoredModel)
{
    const Schema four = items(4);
    EXPECT_EQ(DatabaseOpening::dataVersion(QStringLiteral("3"), four), 3);
    EXPECT_EQ(DatabaseOpening::dataVersion(QStringLiteral("+7"), std::nullopt), 7);
    EXPECT_EQ(DatabaseOpening::dataVersion(QStringLiteral("-2"), std::nullopt), -2);
    EXPECT_EQ(DatabaseOpening::dataVersion(QStringLiteral("3.0"), four), 4);
    EXPECT_EQ(DatabaseOpening::dataVersion(QStringLiteral(" 3"), four), 4);
    EXPECT_EQ(DatabaseOpening::dataVersion(std::nullopt, four), 4);
    EXPECT_FALSE(DatabaseOpening::dataVersion(QStringLiteral("x"), std::nullopt));

    TemporaryFolder folder;
    const QString path = folder.filePath(QStringLiteral("data.sqlite"));
    {
        DatabaseOpening first = DatabaseOpening::open(path, four);
        // With the key cleared the version comes from the stored model, which is 4. That equals
        // the model being opened, so no update is owed.
        DatabaseMetadata(first.connection()).set(std::nullopt, Key::dataVersion);
    }
    EXPECT_FALSE(DatabaseOpening::open(path, four).pendingDataUpdate());
}

TEST(DatabaseOpening, ADeclinedMigrationOpensNothing)
{
    TemporaryFolder folder;
    const QString path = folder.filePath(QStringLiteral("data.sqlite"));
    DatabaseOpening::open(path, items(1));
    // The new model has Other in place of Name. The callback returns false, which must end in an
    // exception of its own type, so that a caller can tell a refusal by the user from a failure.
    EXPECT_THROW(DatabaseOpening::open(path, items(2, {field({QStringLiteral("Other")})}), std::nullopt, std::nullopt,
                                       [](const MigrationPlan &) { return false; }),
                 MigrationDeclined);
    // Opening again at version 1 works and finds the old model, so the refusal wrote no part of
    // version 2.
    EXPECT_EQ(DatabaseOpening::open(path, items(1)).storedSchema(), items(1));

    // A wrong key is the connection's refusal.
    EXPECT_THROW(DatabaseOpening::open(path, items(1), std::nullopt, DatabaseKey::passphrase(QStringLiteral("no"))),
                 BrevastolError);
}

TEST(DatabaseOpening, OpeningRemovesCopiesKeptFromAnEncryptionChange)
{
    TemporaryFolder folder;
    const QString path = folder.filePath(QStringLiteral("data.sqlite"));
    DatabaseOpening::open(path, items(1));
    const DatabaseKey key = DatabaseKey::derivedKey(QByteArray(32, 'z'));
    // The conversion leaves a copy of the file from before the change. It is asserted to exist
    // first, because otherwise its absence at the end would prove nothing.
    DatabaseEncryption::convert(path, std::nullopt, key);
    ASSERT_TRUE(QFileInfo::exists(DatabaseEncryption::safetyCopyPath(path)));
    // Opening under the new key shows that the converted file can be read, and after that the copy
    // is no longer kept.
    DatabaseOpening::open(path, items(1), std::nullopt, key);
    EXPECT_FALSE(QFileInfo::exists(DatabaseEncryption::safetyCopyPath(path)));
}

TEST(DatabaseSessionOpening, ADataUpdateStaysPendingUntilItIsFinished)
{
    TemporaryFolder folder;
    const QString path = folder.filePath(QStringLiteral("data.sqlite"));
    const std::optional<DatabaseKey> key = DatabaseKey::derivedKey(QByteArray(32, 'd'));
    {
        const auto first = DatabaseSession::open(path, items(3), std::nullopt, key);
        EXPECT_FALSE(first->pendingDataUpdate());
        DatabaseMetadata(first->connection()).set(QStringLiteral("3"), Key::dataVersion);
    }
    {
        // Both models have the same fields, so the pending update comes from the version numbers
        // alone: the data is at 3 and the model at 5.
        const auto session = DatabaseSession::open(path, items(5), std::nullopt, key);
        EXPECT_EQ(session->pendingDataUpdate(), (DataUpdate{3, 5}));
        // Finishing has two effects, both checked: the session stops reporting the update, and the
        // file records version 5 so that the next opening reports none either.
        session->finishDataUpdate();
        EXPECT_FALSE(session->pendingDataUpdate());
        EXPECT_EQ(DatabaseMetadata(session->connection()).string(Key::dataVersion), QStringLiteral("5"));
    }
    EXPECT_FALSE(DatabaseSession::open(path, items(5), std::nullopt, key)->pendingDataUpdate());
    // A session around a connection of its own owes nothing.
    EXPECT_FALSE(DatabaseSession::make(std::make_unique<SQLiteConnection>(path, key), items(6))->pendingDataUpdate());
}

TEST(DatabaseSessionOpening, DataMarkedAsOfAnEarlierVersionOweTheUpdateFromThereAtTheNextOpening)
{
    TemporaryFolder folder;
    const QString path = folder.filePath(QStringLiteral("data.sqlite"));
    {
        const auto session = DatabaseSession::open(path, items(5), std::nullopt, std::nullopt);
        ASSERT_FALSE(session->pendingDataUpdate());
        // The lower version goes to the file for the next opening. The running session took its
        // pending update when it was opened and does not work it out again.
        session->setDataVersion(2);
        // What this session owes stays as it was.
        EXPECT_FALSE(session->pendingDataUpdate());
        EXPECT_EQ(DatabaseMetadata(session->connection()).string(Key::dataVersion), QStringLiteral("2"));
    }
    EXPECT_EQ(DatabaseSession::open(path, items(5), std::nullopt, std::nullopt)->pendingDataUpdate(), (DataUpdate{2, 5}));
}

TEST(DatabaseSessionOpening, AFinishThatCannotBeWrittenLeavesTheUpdatePending)
{
    TemporaryFolder folder;
    const QString path = folder.filePath(QStringLiteral("data.sqlite"));
    {
        const auto first = DatabaseSession::open(path, items(1));
        DatabaseMetadata(first->connection()).set(QStringLiteral("1"), Key::dataVersion);
    }
    const auto session = DatabaseSession::open(path, items(2));
    ASSERT_EQ(session->pendingDataUpdate(), (DataUpdate{1, 2}));
    // The metadata table becomes something that cannot be written.
    session->connection().execute(QStringLiteral("ALTER TABLE \"brevastolMetadata\" RENAME TO \"kept\""));
    // A view under the old name can still be read, but SQLite refuses to write to a view that has
    // no INSTEAD OF trigger. The failure therefore appears at the write and not before.
    session->connection().execute(QStringLiteral("CREATE VIEW \"brevastolMetadata\" AS SELECT * FROM \"kept\""));
    EXPECT_THROW(session->finishDataUpdate(), BrevastolError);
    // The session may drop its pending update only after the write has succeeded. Otherwise it
    // would report the work as done while the file still says version 1.
    EXPECT_EQ(session->pendingDataUpdate(), (DataUpdate{1, 2}));
    EXPECT_THROW(session->markDataUpdateApplied(QStringLiteral("prices")), BrevastolError);
}

TEST(DatabaseSessionOpening, AppliedDataUpdatesLiveInTheFile)
{
    TemporaryFolder folder;
    const QString path = folder.filePath(QStringLiteral("data.sqlite"));
    {
        const auto session = DatabaseSession::open(path, items(1));
        EXPECT_TRUE(session->appliedDataUpdates().isEmpty());
        session->markDataUpdateApplied(QStringLiteral("prices"));
        // The second mark of the same name leaves one entry, so three calls give two names.
        session->markDataUpdateApplied(QStringLiteral("prices"));
        session->markDataUpdateApplied(QStringLiteral("names"));
        EXPECT_EQ(session->appliedDataUpdates(), (QSet<QString>{QStringLiteral("names"), QStringLiteral("prices")}));
    }
    const auto again = DatabaseSession::open(path, items(1));
    EXPECT_EQ(again->appliedDataUpdates(), (QSet<QString>{QStringLiteral("names"), QStringLiteral("prices")}));
    // Stored sorted, one name to a line: names comes before prices although prices was marked
    // first.
    EXPECT_EQ(DatabaseMetadata(again->connection()).string(Key::appliedDataUpdates), QStringLiteral("names\nprices"));

    // A declined migration hands out no session.
    EXPECT_THROW(DatabaseSession::open(path, items(2, {field({QStringLiteral("Other")})}), std::nullopt, std::nullopt,
                                       [](const MigrationPlan &) { return false; }),
                 MigrationDeclined);
}
