/*
 * Exercises the development database of a project on real files: opening, migrating, clearing,
 * marking its data as the starting state and resetting to that state. The fixture builds a fresh
 * project in a temporary folder for each run, and the parameter runs every TEST_P body once plain
 * and once encrypted. Data goes from records saved through a session into the starting state by
 * marking, and comes back by resetting. Most tests end the session's scope before the next step on
 * the files. The plain TEST cases at the end build projects of their own to try single settings.
 */
#include "Data/AttachmentStore.h"
#include "Data/Backups/DatabaseEncryption.h"
#include "Migration/MigrationPlan.h"
#include "SQLite/UUIDStorage.h"
#include "ProjectFixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace brevastol;
using namespace brevastol::test;

namespace {

// The image field is what gives a session its attachment store; with plainItems the same open
// reports none.
Schema itemsWithPictures()
{
    Schema schema;
    schema.version = 1;
    schema.tables = {projectTable(QStringLiteral("Item"), {projectField(QStringLiteral("Name")),
                                                          projectField(QStringLiteral("Photo"), FieldType::image)})};
    return schema;
}

// Without an image field, marking is expected to write no files database beside the starting
// state.
Schema plainItems()
{
    Schema schema;
    schema.version = 1;
    schema.tables = {projectTable(QStringLiteral("Item"), {projectField(QStringLiteral("Name"))})};
    return schema;
}

// Turns a BrevastolError into its English message and a quiet run into "(no error)", so both
// outcomes compare as strings. Another exception type is not caught here and fails the test
// through gtest.
QString developmentErrorOf(const std::function<void()> &run)
{
    try {
        run();
    } catch (const BrevastolError &error) {
        return error.englishMessage();
    }
    return QStringLiteral("(no error)");
}

// A new project in a temporary folder, its database encrypted or not.
class DevelopmentDatabaseTest : public ::testing::TestWithParam<bool> {
protected:
    DevelopmentDatabaseTest()
        : project(BrevastolProject::create(folder.filePath(QStringLiteral("Shop.brevastol")), QStringLiteral("Shop"),
                                           QStringLiteral("com.example.Shop")))
    {
        project.schema = itemsWithPictures();
        // The setter is used, not the bare flag, because a flag without a salt counts as off and
        // the encrypted runs would then work on plain files.
        if (GetParam())
            project.settings.setDatabaseEncryption(true);
    }

    DatabaseEncryption::State expectedState() const
    {
        return GetParam() ? DatabaseEncryption::State::encrypted : DatabaseEncryption::State::plain;
    }
    // The files database has a path derived from the main database's, so the development data and
    // the starting state each have their own.
    QString developmentFiles() const { return AttachmentStore::path(project.developmentDatabaseURL()); }
    QString seedFiles() const { return AttachmentStore::path(project.startingDataURL()); }

    // Opening creates a missing database, so after a clear this gives an empty list and no error.
    // The names come back sorted, not in the order they were saved.
    QStringList namesInDevelopment() const
    {
        const auto session = project.openDevelopmentDatabase();
        return textsOf(session->connection(), QStringLiteral("Item"), QStringLiteral("Name"));
    }

    // The starting state read on its own, as a build would.
    QStringList namesInSeed() const
    {
        // This is a bare connection with the project's key and no session, so it shows what
        // marking wrote. With encryption on, the key is needed to read the file.
        SQLiteConnection seed(project.startingDataURL(), project.settings.databaseKey());
        return textsOf(seed, QStringLiteral("Item"), QStringLiteral("Name"));
    }

    // The folder is declared before the project because members are built in this order and the
    // project is created inside it; destruction runs the other way round.
    TemporaryFolder folder;
    BrevastolProject project;
};

} // namespace

// One project goes through the whole cycle here, and each step relies on the files the step before
// it left.
TEST_P(DevelopmentDatabaseTest, OpenMarkClearAndResetOnRealFiles)
{
    EXPECT_FALSE(project.hasSeed());
    {
        const auto session = project.openDevelopmentDatabase();
        // With no limit set the session allows 20 megabytes: 20 * 1024 * 1024 = 20'971'520 bytes.
        EXPECT_EQ(session->largestAttachment, 20'971'520);
        EXPECT_TRUE(session->hasAttachmentStore());
        addRecord(*session, QStringLiteral("Item"),
                  {{QStringLiteral("Name"), SQLiteValue::text(QStringLiteral("first"))},
                   {QStringLiteral("Photo"), pictureValue("seed picture")}});
        // Marking copies from a connection of its own while the workspace holds this one.
        project.markCurrentDataAsSeed();
        // Saved after marking, so this record must be in the development data but not in the
        // starting state, which is expected to hold "first" alone.
        addRecord(*session, QStringLiteral("Item"), {{QStringLiteral("Name"), SQLiteValue::text(QStringLiteral("second"))}});
    }
    EXPECT_TRUE(project.hasSeed());
    EXPECT_EQ(DatabaseEncryption::state(project.developmentDatabaseURL()), expectedState());
    EXPECT_EQ(DatabaseEncryption::state(project.startingDataURL()), expectedState());
    EXPECT_EQ(DatabaseEncryption::state(seedFiles()), expectedState());
    EXPECT_EQ(namesInSeed(), QStringList{QStringLiteral("first")});
    // Hidden files are listed too because the working copy's name begins with a dot, as in
    // ".startingData.sqlite.writing".
    for (const QString &left : QDir(project.developmentFolderURL()).entryList(QDir::Files | QDir::Hidden))
        EXPECT_FALSE(left.endsWith(QStringLiteral(".writing"))) << left.toStdString();

    // Clearing removes the data, twice in a row, and keeps the files database.
    project.resetDevelopmentDatabase(false);
    // Clearing takes the database file itself away, not just its rows; the next open makes a new
    // one.
    EXPECT_FALSE(QFileInfo::exists(project.developmentDatabaseURL()));
    EXPECT_TRUE(QFileInfo::exists(developmentFiles()));
    // The database file is already gone at this point, so the second call shows that clearing
    // accepts a missing file.
    project.resetDevelopmentDatabase(false);
    EXPECT_TRUE(namesInDevelopment().isEmpty());

    // Resetting brings back the starting state with its pictures.
    project.resetDevelopmentDatabase(true);
    const auto session = project.openDevelopmentDatabase();
    EXPECT_EQ(textsOf(session->connection(), QStringLiteral("Item"), QStringLiteral("Name")), QStringList{QStringLiteral("first")});
    const QList<SQLiteRow> rows = session->connection().query(QStringLiteral("SELECT \"id\" FROM \"Item\""));
    ASSERT_EQ(rows.size(), 1);
    // The id column holds the stored form of the UUID, so it is converted back before the record
    // can be looked up in the session.
    const RecordPointer first = session->find(QStringLiteral("Item"), UUIDStorage::uuid(rows.first().first()).value());
    ASSERT_TRUE(first);
    // The column value is unpacked to the picture's bytes, which shows that the files came back
    // together with the row.
    EXPECT_EQ(StoredFile::read(first->storedValue(QStringLiteral("Photo")).asBlob()).bytes, QByteArray("seed picture"));
}

// Marking copies the whole current data, so the second starting state holds both records. "new"
// comes before "old" because the helper sorts by name, not by age.
TEST_P(DevelopmentDatabaseTest, MarkingAgainReplacesTheStartingState)
{
    {
        const auto session = project.openDevelopmentDatabase();
        addRecord(*session, QStringLiteral("Item"), {{QStringLiteral("Name"), SQLiteValue::text(QStringLiteral("old"))}});
    }
    project.markCurrentDataAsSeed();
    {
        const auto session = project.openDevelopmentDatabase();
        addRecord(*session, QStringLiteral("Item"), {{QStringLiteral("Name"), SQLiteValue::text(QStringLiteral("new"))}});
    }
    project.markCurrentDataAsSeed();
    EXPECT_EQ(namesInSeed(), (QStringList{QStringLiteral("new"), QStringLiteral("old")}));
}

// A copy that fails has to leave the previous starting state as it was. Two failures are provoked:
// one where the new copy is to be written and, for encrypted projects, one while the files
// database is read.
TEST_P(DevelopmentDatabaseTest, AFailureWhileMarkingKeepsTheOldStartingState)
{
    {
        const auto session = project.openDevelopmentDatabase();
        addRecord(*session, QStringLiteral("Item"), {{QStringLiteral("Name"), SQLiteValue::text(QStringLiteral("kept"))}});
    }
    project.markCurrentDataAsSeed();
    {
        const auto session = project.openDevelopmentDatabase();
        addRecord(*session, QStringLiteral("Item"), {{QStringLiteral("Name"), SQLiteValue::text(QStringLiteral("lost"))}});
    }
    // The bytes are taken before either failure, so the comparison at the end covers both of them.
    const QByteArray seedBefore = [&] {
        QFile file(project.startingDataURL());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();

    // Something that is no file stands where the new copy would be written.
    const QDir dev(project.developmentFolderURL());
    // A folder with the working copy's name blocks that path, so the write fails before the
    // starting state is replaced.
    ASSERT_TRUE(dev.mkdir(QStringLiteral(".startingData.sqlite.writing")));
    EXPECT_NE(developmentErrorOf([&] { project.markCurrentDataAsSeed(); }), QStringLiteral("(no error)"));
    // The folder has to go again, or it would cause the second failure too and the last loop would
    // find it as a leftover.
    ASSERT_TRUE(dev.rmdir(QStringLiteral(".startingData.sqlite.writing")));
    EXPECT_EQ(namesInSeed(), QStringList{QStringLiteral("kept")});

    // The files database cannot be copied because part of it is damaged.
    if (GetParam()) {
        {
            const auto session = project.openDevelopmentDatabase();
            // The large picture gives the files database 200'000 bytes of content, so the damaged
            // spot near its end lies far from the file header.
            addRecord(*session, QStringLiteral("Item"), {{QStringLiteral("Photo"), pictureValue(QByteArray(200'000, 'p'))}});
        }
        QFile files(developmentFiles());
        ASSERT_TRUE(files.open(QIODevice::ReadWrite));
        // Eight zero bytes overwrite the range from 100 to 92 bytes before the end. Only the
        // encrypted run does this: SQLite keeps no page checksums by default, so a plain file
        // might be copied without an error.
        files.seek(files.size() - 100);
        files.write(QByteArray(8, '\0'));
        files.close();
        EXPECT_NE(developmentErrorOf([&] { project.markCurrentDataAsSeed(); }), QStringLiteral("(no error)"));
        EXPECT_EQ(namesInSeed(), QStringList{QStringLiteral("kept")});
        QFile seed(project.startingDataURL());
        ASSERT_TRUE(seed.open(QIODevice::ReadOnly));
        // Comparing bytes is stricter than comparing names: a starting state rewritten with the
        // same records would fail here.
        EXPECT_EQ(seed.readAll(), seedBefore);
    }
    // Folders are listed as well as files, so neither kind of working copy may be left over.
    for (const QString &left : dev.entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot))
        EXPECT_FALSE(left.contains(QStringLiteral(".writing"))) << left.toStdString();
}

// The request is refused before the development data is touched; if the order were reversed,
// "mine" would be lost with nothing to replace it.
TEST_P(DevelopmentDatabaseTest, ResettingFromNoStartingStateRemovesNothing)
{
    {
        const auto session = project.openDevelopmentDatabase();
        addRecord(*session, QStringLiteral("Item"), {{QStringLiteral("Name"), SQLiteValue::text(QStringLiteral("mine"))}});
    }
    EXPECT_EQ(developmentErrorOf([&] { project.resetDevelopmentDatabase(true); }),
              QStringLiteral("No starting state has been marked yet. Set up the data you want to start from, then choose “Mark Current Data as Starting State”."));
    EXPECT_EQ(namesInDevelopment(), QStringList{QStringLiteral("mine")});
}

TEST_P(DevelopmentDatabaseTest, AStartingStateWithoutFilesLeavesTheDevelopmentDataWithoutThem)
{
    // The schema is replaced before the first open, so the database never gets the Photo column of
    // the fixture's schema.
    project.schema = plainItems();
    {
        const auto session = project.openDevelopmentDatabase();
        EXPECT_FALSE(session->hasAttachmentStore());
        addRecord(*session, QStringLiteral("Item"), {{QStringLiteral("Name"), SQLiteValue::text(QStringLiteral("one"))}});
    }
    project.markCurrentDataAsSeed();
    EXPECT_FALSE(QFileInfo::exists(seedFiles()));
    // A files database from an earlier data model lies beside the development data.
    {
        // The connection creates the file itself, standing in for one left over from a schema that
        // had an image field.
        SQLiteConnection stray(developmentFiles(), project.settings.databaseKey());
        stray.execute(QStringLiteral("CREATE TABLE \"x\" (\"y\")"));
    }
    // Since the starting state has no files database, the reset must remove the stray one and not
    // merely skip copying; otherwise old files would lie beside the restored rows.
    project.resetDevelopmentDatabase(true);
    EXPECT_FALSE(QFileInfo::exists(developmentFiles()));
    EXPECT_EQ(namesInDevelopment(), QStringList{QStringLiteral("one")});
}

// The callback is told about a migration plan and cannot hold it up: the same open call returns a
// session on the migrated database.
TEST_P(DevelopmentDatabaseTest, AMigrationIsNotedAndGoesAhead)
{
    project.schema = plainItems();
    int noted = 0;
    const auto note = [&](const MigrationPlan &plan) {
        ++noted;
        EXPECT_FALSE(plan.steps.isEmpty());
    };
    // The first open creates the database and the second finds it at the same version, so neither
    // has steps to announce and the count stays at zero.
    project.openDevelopmentDatabase(note);
    project.openDevelopmentDatabase(note);
    EXPECT_EQ(noted, 0);

    // A higher version together with the new field makes the next open a migration from 1 to 2.
    project.schema.version = 2;
    project.schema.tables[0].fields.append(projectField(QStringLiteral("Size"), FieldType::integer));
    const auto session = project.openDevelopmentDatabase(note);
    EXPECT_EQ(noted, 1);
    EXPECT_EQ(rowCount(session->connection(), QStringLiteral("Item")), 0);
    // The backups folder exists after the migration; its contents are not examined here.
    EXPECT_TRUE(QDir(project.backupsFolderURL()).exists());
}

// Bool yields false and then true, and the lambda turns them into the readable endings "plain" and
// "encrypted". gtest needs these endings to be unique.
INSTANTIATE_TEST_SUITE_P(PlainAndEncrypted, DevelopmentDatabaseTest, ::testing::Bool(),
                         [](const auto &info) { return info.param ? "encrypted" : "plain"; });

TEST(DevelopmentDatabase, TheAttachmentLimitFollowsTheSettings)
{
    TemporaryFolder folder;
    BrevastolProject project = BrevastolProject::create(folder.filePath(QStringLiteral("Limits.brevastol")),
                                                        QStringLiteral("Limits"), QStringLiteral("com.example.Limits"));
    // An unset limit gives 20 megabytes, while 0 and -5 are raised to one megabyte, 1'048'576
    // bytes. 4096 * 1'048'576 = 4'294'967'296 no longer fits into 32 bits, which is why the byte
    // count is a qint64.
    const struct {
        std::optional<qint64> megabytes;
        qint64 bytes;
    } cases[] = {{std::nullopt, 20'971'520}, {0, 1'048'576}, {-5, 1'048'576}, {1, 1'048'576}, {4096, 4'294'967'296}};
    for (const auto &c : cases) {
        project.settings.largestAttachmentMegabytes = c.megabytes;
        // The session is a temporary that ends with the statement, so each case opens the database
        // anew with its own limit. In a failure message, -1 stands for the unset case.
        EXPECT_EQ(project.openDevelopmentDatabase()->largestAttachment, c.bytes) << c.megabytes.value_or(-1);
    }
}

TEST(DevelopmentDatabase, TheEncryptionSettingIsFollowedWhenOpening)
{
    TemporaryFolder folder;
    BrevastolProject project = BrevastolProject::create(folder.filePath(QStringLiteral("Secret.brevastol")),
                                                        QStringLiteral("Secret"), QStringLiteral("com.example.Secret"));
    project.schema = plainItems();
    // Switched on without a salt counts as off: the file stays plain.
    project.settings.databaseEncryption = true;
    {
        const auto session = project.openDevelopmentDatabase();
        addRecord(*session, QStringLiteral("Item"), {{QStringLiteral("Name"), SQLiteValue::text(QStringLiteral("a"))}});
    }
    EXPECT_EQ(DatabaseEncryption::state(project.developmentDatabaseURL()), DatabaseEncryption::State::plain);

    // The setter supplies the salt that was missing above, so the next open encrypts the existing
    // plain file. The row count of 1 shows that the record survived the conversion.
    project.settings.setDatabaseEncryption(true);
    EXPECT_EQ(rowCount(project.openDevelopmentDatabase()->connection(), QStringLiteral("Item")), 1);
    EXPECT_EQ(DatabaseEncryption::state(project.developmentDatabaseURL()), DatabaseEncryption::State::encrypted);

    // Switched off again, the data is decrypted with the key of the salt still kept.
    project.settings.setDatabaseEncryption(false);
    EXPECT_EQ(rowCount(project.openDevelopmentDatabase()->connection(), QStringLiteral("Item")), 1);
    EXPECT_EQ(DatabaseEncryption::state(project.developmentDatabaseURL()), DatabaseEncryption::State::plain);

    // Without the salt an encrypted file cannot be read back.
    project.settings.setDatabaseEncryption(true);
    // This open encrypts the file again, so that there is something unreadable once the salt is
    // gone.
    project.openDevelopmentDatabase();
    project.settings.databaseEncryption = false;
    // Clearing the flag alone would lead to decryption as above; it is the missing salt that makes
    // the open fail.
    project.settings.databaseKeySalt.reset();
    EXPECT_EQ(developmentErrorOf([&] { project.openDevelopmentDatabase(); }),
              QStringLiteral("This application's data is encrypted, but the key it was encrypted with is not in this build. Rebuild from the project this application was made from."));
}

// Only the path counts, not the content: the text "here" is no database, yet hasSeed accepts it,
// while the same file name one folder up is ignored.
TEST(DevelopmentDatabase, OnlyAStartingStateInsideDevCounts)
{
    TemporaryFolder folder;
    const BrevastolProject project = BrevastolProject::create(folder.filePath(QStringLiteral("Seedless.brevastol")),
                                                              QStringLiteral("Seedless"), QStringLiteral("com.example.Seedless"));
    folder.writeFile(QStringLiteral("Seedless.brevastol/startingData.sqlite"), "not here");
    EXPECT_FALSE(project.hasSeed());
    folder.writeFile(QStringLiteral("Seedless.brevastol/dev/startingData.sqlite"), "here");
    EXPECT_TRUE(project.hasSeed());
}
