/*
 * Runs database backups end to end: each test fills a live database in a temporary folder, writes
 * packages from it into a Backups folder beside it, then reads, lists, damages or restores them.
 * The live database is closed before a restore, because that replaces the files under its path,
 * and reopened to see what came back. Where something is refused, cancelled or interrupted, the
 * tests compare raw file bytes and folder listings from before and after, so leftovers and
 * half-done changes show as well. Failures are compared by their unfilled English sentence, with
 * arguments and technical detail checked apart.
 */
#include "BackupTestSupport.h"
#include "Data/Backups/BackupPackage.h"
#include "Data/Backups/DatabaseBackup.h"
#include "Data/Backups/DatabaseEncryption.h"
#include "Data/DatabaseMetadata.h"
#include "Schema/CanonicalFormat.h"
#include "Schema/Schema.h"
#include "Support/CancelToken.h"
#include "Support/Logbook.h"
#include "Support/ProcessIdentity.h"
#include "TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <random>
#include <stdexcept>
#include <sys/time.h>
#include <gtest/gtest.h>

using namespace brevastol;
using brevastol::test::LiveDatabase;
using brevastol::test::fileContents;
using brevastol::test::storedFiles;
using State = DatabaseEncryption::State;

namespace {

// The identifier packages are written under unless a test passes another, and the one the restores
// here expect. The fixture's key is derived from it too.
const QString backupShop = QStringLiteral("com.example.Shop");

// GoogleTest builds a new fixture for each test, so a test starts with a folder of its own. Loops
// inside one test share that folder, which is why they remove the live and Backups folders by hand
// at the start of a turn.
class DatabaseBackupTest : public ::testing::Test {
protected:
    QString livePath() const { return folder.filePath(QStringLiteral("live/data.sqlite")); }
    // Derived from the live path by the same function the encryption code offers, so the tests
    // follow its naming. For live/data.sqlite the folder checks expect data.files.sqlite beside
    // it.
    QString liveFilesPath() const { return DatabaseEncryption::filesDatabasePath(livePath()); }
    QString backups() const { return folder.filePath(QStringLiteral("Backups")); }
    // Only builds the path: "odd" becomes Backups/odd.brevastolbackup. Nothing is created, and a
    // test may put either a folder or a bare database file there.
    QString package(const QString &name) const { return backups() + QLatin1Char('/') + name + DatabaseBackup::fileExtension; }

    // A live database with two customers, one of them with a stored contract.
    std::unique_ptr<LiveDatabase> makeLive(const std::optional<DatabaseKey> &key, bool withFiles = true)
    {
        auto live = std::make_unique<LiveDatabase>(livePath(), key, withFiles);
        // Ada's id is kept because the contract is stored under its owner; Grace has no file, so
        // the record count (2) and the attachment count (1) differ and cannot be mixed up
        // unnoticed.
        const QUuid ada = live->addCustomer(QStringLiteral("Ada"));
        live->addCustomer(QStringLiteral("Grace"));
        if (withFiles)
            live->storeFile(ada, QStringLiteral("contract-ada"), QByteArray("%PDF ada's contract"));
        return live;
    }

    // Passes the live database's own key along, so a keyed database yields a keyed package when no
    // password is given. The defaults match what the restores ask for: backupShop and data model
    // version 3. Tests that need a cancel token or a plain connection call DatabaseBackup::write
    // directly.
    DatabaseBackup::Info write(LiveDatabase &live, const QString &name, const std::optional<QString> &password = std::nullopt,
                               const QString &identifier = backupShop, std::int64_t schemaVersion = 3)
    {
        return DatabaseBackup::write(live.connection(), package(name), password, identifier, QStringLiteral("1.4"),
                                     schemaVersion, live.key());
    }

    // Every file in the live database's folder, for checks that nothing was left behind.
    QStringList liveFolderEntries() const
    {
        // Hidden entries are included because a restore's incoming copies begin with a dot.
        // Sorting by name gives a fixed order, so two listings can be compared with ==.
        return QDir(QFileInfo(livePath()).absolutePath())
            .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    test::TemporaryFolder folder;
    // A constant key made from the identifier and 32 equal bytes. The same bytes with another
    // identifier give a different key, which the test for encrypted applications relies on.
    const DatabaseKey shopKey = DatabaseKey::derived(backupShop, QByteArray(32, '\x07'));
};

QByteArray packageSha256(const QString &path)
{
    // toHex gives 64 lower-case digits, the spelling sha256sum uses, so the result can be compared
    // with contents.sha256 as text.
    return QCryptographicHash::hash(fileContents(path), QCryptographicHash::Sha256).toHex();
}

// Turns a thrown BrevastolError into its English format with the %@ places still unfilled, so one
// sentence can be compared whatever paths or numbers it carries. Pass caught to look at the
// arguments or the technical detail afterwards; it keeps its earlier value when nothing is thrown.
// Exceptions of other types are not caught here and fail the test.
QString backupFailureOf(const std::function<void()> &action, BrevastolError *caught = nullptr)
{
    try {
        action();
    } catch (const BrevastolError &error) {
        if (caught)
            *caught = error;
        return error.englishFormat();
    }
    // Stands for success. Tests compare with this exact text, so a change here has to be made
    // there too.
    return QStringLiteral("(no failure)");
}

} // namespace

// Pins the format of a plain package: its file names, digest lines, information table and note. A
// change that makes this test fail also changes what is found in packages written from then on.
TEST_F(DatabaseBackupTest, PlainPackageIsOrdinarySQLiteWithItsNoteAndInformationTable)
{
    auto live = makeLive(std::nullopt);
    const DatabaseBackup::Info written = write(*live, QStringLiteral("2026-12-16-210000"));
    const QString path = package(QStringLiteral("2026-12-16-210000"));

    // Hidden files are listed too, so a note that belongs only to the staging folder would show up
    // here if it were carried into the finished package.
    EXPECT_EQ(QDir(path).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
              (QStringList{QStringLiteral("contents.sha256"), QStringLiteral("data.sqlite"), QStringLiteral("files.sqlite"),
                           QStringLiteral("manifest.json")}));
    EXPECT_EQ(DatabaseEncryption::state(path + QStringLiteral("/data.sqlite")), State::plain);
    EXPECT_EQ(DatabaseEncryption::state(path + QStringLiteral("/files.sqlite")), State::plain);
    // The digest of the databases, in the form sha256sum writes and checks.
    EXPECT_EQ(fileContents(path + QStringLiteral("/contents.sha256")),
              packageSha256(path + QStringLiteral("/data.sqlite")) + "  data.sqlite\n" + packageSha256(path + QStringLiteral("/files.sqlite"))
                  + "  files.sqlite\n");
    // While it is being written, a package lives under its own name with a dot in front and
    // ".writing" behind. After a successful write nothing of that name may remain.
    EXPECT_FALSE(QFileInfo::exists(backups() + QStringLiteral("/.2026-12-16-210000.brevastolbackup.writing")));

    EXPECT_EQ(written.url, path);
    EXPECT_EQ(written.name(), QStringLiteral("2026-12-16-210000.brevastolbackup"));
    EXPECT_EQ(written.applicationIdentifier, backupShop);
    EXPECT_EQ(written.applicationVersion, QStringLiteral("1.4"));
    EXPECT_EQ(written.schemaVersion, 3);
    // Counts the two customers only. The stored contract is no record; it appears as
    // attachmentCount in the information table.
    EXPECT_EQ(written.recordCount, 2);
    EXPECT_FALSE(written.needsPassword);
    EXPECT_EQ(written.byteSize, BackupPackage::byteSize(path));
    // The time is taken during the write, so it can only be compared within a margin; a minute
    // either way leaves room for a slow machine.
    EXPECT_LE(qAbs(written.created.secsTo(QDateTime::currentDateTimeUtc())), 60);
    // Reading has to give back exactly what writing returned, including the creation time after
    // its trip through a REAL column.
    EXPECT_EQ(DatabaseBackup::read(path, std::nullopt, std::nullopt), written);

    SQLiteConnection data(path + QStringLiteral("/data.sqlite"));
    // SQLite keeps the text of a CREATE TABLE statement as it was written, so line breaks and
    // indentation count in this comparison. The two attachment columns have a default of 0.
    EXPECT_EQ(data.scalar(QStringLiteral("SELECT sql FROM sqlite_schema WHERE name = 'brevastolBackup'")).asText(),
              QStringLiteral("CREATE TABLE brevastolBackup (\n"
                             "    createdAt REAL NOT NULL,\n"
                             "    applicationIdentifier TEXT NOT NULL,\n"
                             "    applicationVersion TEXT NOT NULL,\n"
                             "    schemaVersion INTEGER NOT NULL,\n"
                             "    recordCount INTEGER NOT NULL,\n"
                             "    attachmentCount INTEGER NOT NULL DEFAULT 0,\n"
                             "    attachmentChangeCount INTEGER NOT NULL DEFAULT 0\n"
                             ")"));
    // The columns come in table order. createdAt comes first and changes from run to run, so only
    // its kind is checked and mid(1) compares the rest: identifier, version, schema version 3, 2
    // records, 1 attachment and an attachment change count of 1.
    const SQLiteRow row = data.query(QStringLiteral("SELECT * FROM brevastolBackup")).first();
    EXPECT_EQ(row.at(0).kind(), SQLiteValue::Kind::real);
    EXPECT_EQ(row.mid(1), (SQLiteRow{SQLiteValue::text(backupShop), SQLiteValue::text(QStringLiteral("1.4")),
                                     SQLiteValue::integer(3), SQLiteValue::integer(2), SQLiteValue::integer(1),
                                     SQLiteValue::integer(1)}));
    EXPECT_EQ(data.scalar(QStringLiteral("SELECT name FROM \"Customers\" ORDER BY name LIMIT 1")).asText(),
              QStringLiteral("Ada"));

    // Compared as text rather than as parsed JSON, so the order of the entries, the indentation
    // and the final line break are fixed as well. The timestamp comes from the Info that the write
    // returned, since it can't be known beforehand.
    const QString expectedNote =
        QStringLiteral("{\n"
                       "  \"what\": \"A Brevastol backup. The files beside this one are ordinary SQLite databases; data.sqlite holds the records and files.sqlite holds the documents and pictures that belong to them, one row per file.\",\n"
                       "  \"application\": \"com.example.Shop\",\n"
                       "  \"applicationVersion\": \"1.4\",\n"
                       "  \"created\": \"")
        + CanonicalFormat::timestampText(written.created)
        + QStringLiteral("\",\n"
                         "  \"records\": 2,\n"
                         "  \"attachments\": 1,\n"
                         "  \"encrypted\": \"with the application's own key, or not at all\",\n"
                         "  \"note\": \"This file is written for people. Brevastol itself reads the brevastolBackup table inside data.sqlite and never this.\"\n"
                         "}\n");
    EXPECT_EQ(QString::fromUtf8(fileContents(path + QStringLiteral("/manifest.json"))), expectedNote);
}

TEST_F(DatabaseBackupTest, NoteEscapesTextsThatWouldBreakItsForm)
{
    auto live = makeLive(std::nullopt, false);
    // The identifier holds one double quote and one backslash, the two printable characters that
    // JSON strings must escape. Without that the quote would end the string early.
    write(*live, QStringLiteral("odd"), std::nullopt, QStringLiteral("com.example.\"Quoted\\Shop"));
    const QByteArray note = fileContents(package(QStringLiteral("odd")) + QStringLiteral("/manifest.json"));
    // In the note the quote becomes \" and the backslash becomes \\; the C++ literal doubles each
    // of these once more.
    EXPECT_TRUE(note.contains("\"application\": \"com.example.\\\"Quoted\\\\Shop\",\n")) << note.constData();
    QJsonParseError error;
    // The text check covers one line only; parsing shows that the note as a whole is still valid
    // JSON.
    QJsonDocument::fromJson(note, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError);
}

TEST_F(DatabaseBackupTest, WithoutFilesDatabaseOrStoredFilesThereIsNoFilesCopy)
{
    // Two ways to have no stored files: no files database at all, and one that is attached but
    // holds nothing. Both must give the same kind of package.
    for (bool attached : {false, true}) {
        SCOPED_TRACE(attached ? "attached but empty" : "not attached");
        // Both folders go before each turn, so that neither the "bare" package nor the customers
        // of the first turn reach the second.
        QDir(backups()).removeRecursively();
        QDir(QFileInfo(livePath()).absolutePath()).removeRecursively();
        auto live = makeLive(std::nullopt, false);
        // The database is first made without files, then closed and opened again at the same path
        // with a files database that stays empty.
        if (attached) {
            live->close();
            live = std::make_unique<LiveDatabase>(livePath(), std::nullopt, true);
        }
        write(*live, QStringLiteral("bare"));
        const QString path = package(QStringLiteral("bare"));
        EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("/files.sqlite")));
        SQLiteConnection data(path + QStringLiteral("/data.sqlite"));
        // The count of 0 is what makes a missing files.sqlite acceptable. A package that counts
        // one attachment and lacks that file is refused, as the test on refused restores shows.
        EXPECT_EQ(data.scalar(QStringLiteral("SELECT attachmentCount FROM brevastolBackup")), SQLiteValue::integer(0));
        EXPECT_NO_THROW(DatabaseBackup::read(path, std::nullopt, std::nullopt));
        const QString note = QString::fromUtf8(fileContents(path + QStringLiteral("/manifest.json")));
        EXPECT_TRUE(note.contains(QStringLiteral("\"attachments\": 0,")));
    }
}

TEST_F(DatabaseBackupTest, RecordCountCoversDataTablesLinkTablesAndSearchTablesButNotBookkeeping)
{
    auto live = makeLive(std::nullopt, false);
    // Adds one row to a link table, one to the metadata table and one to an FTS5 search table.
    // Only the metadata row is to be left out of the count.
    live->connection().executeScript(QStringLiteral(
        "INSERT INTO \"link_Orders_Customers\" VALUES (x'01', x'02');"
        "INSERT INTO brevastolMetadata VALUES ('version', '3');"
        "CREATE VIRTUAL TABLE \"Customers_search\" USING fts5(name, tokenize = 'unicode61');"
        "INSERT INTO \"Customers_search\" (name) VALUES ('Ada');"));
    // An FTS5 table keeps its content in several shadow tables named after it, and how many rows
    // they hold is up to SQLite. The expected number is therefore summed from the live database
    // instead of being written down.
    qint64 searchTables = 0;
    for (const SQLiteRow &row : live->connection().query(QStringLiteral(
             "SELECT name FROM sqlite_schema WHERE type = 'table' AND name LIKE 'Customers_search%'")))
        searchTables += live->connection().scalar(QStringLiteral("SELECT count(*) FROM ") + quoteIdentifier(row.first().asText())).asInteger();
    const auto info = write(*live, QStringLiteral("counted"));
    // Two customers, one link row and all rows of the search tables. The row in brevastolMetadata
    // is not among them.
    EXPECT_EQ(info.recordCount, 2 + 1 + searchTables);
    // A restore counts its copy the same way, plain or copied under a key.
    write(*live, QStringLiteral("counted-locked"), QStringLiteral("pw"));
    live->close();
    // The refusal expected for a damaged package would appear here if the restore counted by other
    // rules than the write, because the information table holds the total from the write.
    EXPECT_NO_THROW(DatabaseBackup::restore(package(QStringLiteral("counted")), std::nullopt, livePath(), std::nullopt, backupShop, 3));
    // Goes over the result of the first restore and also changes the form: the package is locked
    // by a password, while the live copy ends up under shopKey.
    EXPECT_NO_THROW(DatabaseBackup::restore(package(QStringLiteral("counted-locked")), QStringLiteral("pw"), livePath(),
                                            shopKey, backupShop, 3));

    // A database without any tables can be backed up as well and counts 0 records. It is opened
    // directly, since LiveDatabase would bring its own tables.
    SQLiteConnection empty(folder.filePath(QStringLiteral("empty.sqlite")));
    const auto none = DatabaseBackup::write(empty, package(QStringLiteral("empty")), std::nullopt, backupShop,
                                            QStringLiteral("1"), 1, std::nullopt);
    EXPECT_EQ(none.recordCount, 0);
}

TEST_F(DatabaseBackupTest, EncryptedApplicationWritesItsPackageUnderItsOwnKey)
{
    auto live = makeLive(shopKey);
    const auto written = write(*live, QStringLiteral("keyed"));
    const QString path = package(QStringLiteral("keyed"));
    // No password was given, so the encryption here comes from the application's key alone.
    EXPECT_EQ(DatabaseEncryption::state(path + QStringLiteral("/data.sqlite")), State::encrypted);
    EXPECT_EQ(DatabaseEncryption::state(path + QStringLiteral("/files.sqlite")), State::encrypted);
    // Opening the files copy with shopKey and finding the contract shows that this copy is under
    // the same key as the data, not merely unreadable as plain SQLite.
    EXPECT_EQ(storedFiles(path + QStringLiteral("/files.sqlite"), shopKey).at(QStringLiteral("contract-ada")),
              QByteArray("%PDF ada's contract"));

    EXPECT_EQ(DatabaseBackup::read(path, std::nullopt, shopKey), written);
    // Another encrypted application, or none, cannot read it without a password.
    const DatabaseKey otherKey = DatabaseKey::derived(QStringLiteral("com.example.Other"), QByteArray(32, '\x07'));
    // A wrong key and no key at all are to look the same to the caller: as a package waiting for a
    // password.
    for (const std::optional<DatabaseKey> &key : {std::optional<DatabaseKey>(otherKey), std::optional<DatabaseKey>()}) {
        try {
            DatabaseBackup::read(path, std::nullopt, key);
            // Reached only when the read succeeds, which would otherwise pass silently because the
            // checks stand in the catch block.
            ADD_FAILURE() << "read without the key";
        } catch (const BrevastolError &error) {
            EXPECT_TRUE(DatabaseBackup::isPasswordRequired(error));
            EXPECT_EQ(error.englishMessage(), QStringLiteral("This backup is protected by a password."));
        }
    }
    // A plain package still reads when the application has a key.
    auto plainLive = std::make_unique<LiveDatabase>(folder.filePath(QStringLiteral("other/data.sqlite")), std::nullopt);
    // A separate database in its own folder, so the keyed live database stays as it is. Its single
    // customer gives the record count of 1 expected below.
    plainLive->addCustomer(QStringLiteral("Linus"));
    DatabaseBackup::write(plainLive->connection(), package(QStringLiteral("plain")), std::nullopt, backupShop,
                          QStringLiteral("1.4"), 3, std::nullopt);
    EXPECT_EQ(DatabaseBackup::read(package(QStringLiteral("plain")), std::nullopt, shopKey).recordCount, 1);
}

TEST_F(DatabaseBackupTest, PasswordPackageIsAPlaceholderUntilReadWithItsPassword)
{
    auto live = makeLive(std::nullopt);
    // The apostrophe is deliberate: it would end a quoted SQL text early if it were not escaped,
    // so it shows that such a password leads to the same key when writing and reading.
    const auto written = write(*live, QStringLiteral("locked"), QStringLiteral("it's s3cret"));
    const QString path = package(QStringLiteral("locked"));
    // The write itself knows all the details and returns them in full. Only a later look without
    // the password has to make do with a placeholder.
    EXPECT_TRUE(written.needsPassword);
    EXPECT_EQ(DatabaseEncryption::state(path + QStringLiteral("/data.sqlite")), State::encrypted);
    EXPECT_EQ(DatabaseEncryption::state(path + QStringLiteral("/files.sqlite")), State::encrypted);
    EXPECT_TRUE(QString::fromUtf8(fileContents(path + QStringLiteral("/manifest.json")))
                    .contains(QStringLiteral("\"encrypted\": \"with a password of its own — SQLCipher\",")));

    // Listing takes no passwords, so a locked package is not left out but shown with empty texts
    // and zero counts. Its size is still right, as that can be measured without opening the
    // database.
    const QList<DatabaseBackup::Info> listed = DatabaseBackup::list({backups()}, std::nullopt);
    ASSERT_EQ(listed.size(), 1);
    EXPECT_TRUE(listed.first().needsPassword);
    EXPECT_TRUE(listed.first().applicationIdentifier.isEmpty());
    EXPECT_TRUE(listed.first().applicationVersion.isEmpty());
    EXPECT_EQ(listed.first().schemaVersion, 0);
    EXPECT_EQ(listed.first().recordCount, 0);
    EXPECT_EQ(listed.first().byteSize, written.byteSize);

    // An error without text to start with; backupFailureOf overwrites it with the one it catches.
    BrevastolError wrong(QString{});
    EXPECT_EQ(backupFailureOf([&] { DatabaseBackup::read(path, QStringLiteral("guess"), std::nullopt); }, &wrong),
              QStringLiteral("This backup is protected by a password."));
    // A wrong password gives the same error as a missing one, so a caller can simply ask again.
    EXPECT_TRUE(DatabaseBackup::isPasswordRequired(wrong));
    // With the right password the placeholder gives way to the full Info, in which needsPassword
    // is still true.
    EXPECT_EQ(DatabaseBackup::read(path, QStringLiteral("it's s3cret"), std::nullopt), written);
}

TEST_F(DatabaseBackupTest, RestoreRoundTripsPlainAndEncryptedWithAndWithoutAttachments)
{
    // encrypted says whether the live application has a key; password belongs to the package. The
    // two are independent, which gives the cases where a locked package goes into a plain or a
    // keyed application.
    struct Case {
        const char *name;
        bool encrypted;
        bool withFiles;
        std::optional<QString> password;
    };
    const QList<Case> cases = {
        {"plain", false, false, std::nullopt},
        {"plain with files", false, true, std::nullopt},
        {"encrypted", true, false, std::nullopt},
        {"encrypted with files", true, true, std::nullopt},
        {"password into plain", false, true, QStringLiteral("pw")},
        {"password into encrypted", true, true, QStringLiteral("pw")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(backups()).removeRecursively();
        QDir(QFileInfo(livePath()).absolutePath()).removeRecursively();
        // The same key serves the write and the restore, as it would in one application.
        const std::optional<DatabaseKey> key = c.encrypted ? std::optional<DatabaseKey>(shopKey) : std::nullopt;
        auto live = makeLive(key, c.withFiles);
        write(*live, QStringLiteral("before"), c.password);

        // Changes after the backup, which the restore takes back.
        live->addCustomer(QStringLiteral("Zed"));
        // The stored files are changed as well: the contract goes and another file comes. The
        // restore has to undo both, so merely adding the missing file back would not be enough.
        if (c.withFiles) {
            live->removeFiles();
            live->storeFile(QUuid::createUuid(), QStringLiteral("later"), QByteArray("later"));
        }
        live->close();

        DatabaseBackup::restore(package(QStringLiteral("before")), c.password, livePath(), key, backupShop, 3);

        // The form of the restored files follows the live key, not the package. In "password into
        // plain" an encrypted package ends as a plain database.
        EXPECT_EQ(DatabaseEncryption::state(livePath()), c.encrypted ? State::encrypted : State::plain);
        if (c.withFiles) {
            EXPECT_EQ(DatabaseEncryption::state(liveFilesPath()), c.encrypted ? State::encrypted : State::plain);
            EXPECT_EQ(storedFiles(liveFilesPath(), key),
                      (std::map<QString, QByteArray>{{QStringLiteral("contract-ada"), QByteArray("%PDF ada's contract")}}));
        } else {
            // Checked before the database is opened again, and without files no empty files
            // database may appear beside the data.
            EXPECT_FALSE(QFileInfo::exists(liveFilesPath()));
        }
        live->open();
        EXPECT_EQ(live->customerNames(), (QStringList{QStringLiteral("Ada"), QStringLiteral("Grace")}));
        // The information table describes a package and must not stay behind in the live database
        // once it is restored.
        EXPECT_EQ(live->connection().scalar(QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE name = 'brevastolBackup'")),
                  SQLiteValue::integer(0));
        live->close();
        // The database is closed first, so that files SQLite may keep beside an open database are
        // not in the list. What remains must be the live files alone, with no moved-aside or
        // incoming copy.
        EXPECT_EQ(liveFolderEntries(), c.withFiles ? (QStringList{QStringLiteral("data.files.sqlite"), QStringLiteral("data.sqlite")})
                                                   : (QStringList{QStringLiteral("data.sqlite")}));
    }
}

TEST_F(DatabaseBackupTest, OlderAndEqualDataModelsAreRestored)
{
    auto live = makeLive(std::nullopt);
    // The schema version is just a number handed to the write. With the application at version 3,
    // a package at 2 or 3 is accepted; 4 is refused in the next test.
    write(*live, QStringLiteral("old"), std::nullopt, backupShop, 2);
    write(*live, QStringLiteral("same"), std::nullopt, backupShop, 3);
    live->close();
    EXPECT_NO_THROW(DatabaseBackup::restore(package(QStringLiteral("old")), std::nullopt, livePath(), std::nullopt, backupShop, 3));
    EXPECT_NO_THROW(DatabaseBackup::restore(package(QStringLiteral("same")), std::nullopt, livePath(), std::nullopt, backupShop, 3));
}

TEST_F(DatabaseBackupTest, RefusedRestoresLeaveTheLiveDataUntouched)
{
    auto live = makeLive(shopKey);
    // Each package is made to fail at a different check: the application identifier, the data
    // model version, the password, the files copy and the integrity of the data.
    write(*live, QStringLiteral("other-app"), std::nullopt, QStringLiteral("com.example.Other"));
    write(*live, QStringLiteral("newer"), std::nullopt, backupShop, 4);
    write(*live, QStringLiteral("locked"), QStringLiteral("right"));
    write(*live, QStringLiteral("no-documents"));
    // The information table in data.sqlite still counts one attachment, so removing the file
    // leaves a package that contradicts itself.
    QFile::remove(package(QStringLiteral("no-documents")) + QStringLiteral("/files.sqlite"));
    live->close();

    // Damage one name inside a plain copy: the package still opens and reads, but
    // its table and its index of names no longer agree.
    {
        auto plain = std::make_unique<LiveDatabase>(folder.filePath(QStringLiteral("plain/data.sqlite")), std::nullopt, false);
        // SQLite keeps a second copy of each name in this index. Changing one copy leaves a
        // readable database in which only a comparison of table and index finds the fault.
        plain->connection().execute(QStringLiteral("CREATE INDEX \"index_Customers_name\" ON \"Customers\" (\"name\")"));
        for (int i = 0; i < 400; ++i)
            plain->addCustomer(QStringLiteral("customer %1 ").arg(i) + QString(60, QLatin1Char('x')));
        // Written without a key, since the name has to be found as readable bytes in the file
        // further down.
        DatabaseBackup::write(plain->connection(), package(QStringLiteral("damaged")), std::nullopt, backupShop,
                              QStringLiteral("1.4"), 3, std::nullopt);
    }
    const QString damagedData = package(QStringLiteral("damaged")) + QStringLiteral("/data.sqlite");
    {
        QFile file(damagedData);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        // Finds the first place with this name, in the table or in the index; which one does not
        // matter, as long as the other copy stays as it was.
        const qsizetype at = bytes.indexOf("customer 200 ");
        ASSERT_GE(at, 0);
        // Offset 10 is the middle digit: "customer " takes offsets 0 to 8 and "200" takes 9 to 11,
        // so the name becomes "customer 2X0". The length stays the same, so no page structure is
        // disturbed.
        bytes[at + 10] = 'X';
        file.seek(0);
        file.write(bytes);
    }
    // Written before packages had a digest: the integrity check finds the damage.
    ASSERT_TRUE(QFile::remove(package(QStringLiteral("damaged")) + QStringLiteral("/contents.sha256")));
    // Taken after the live database is closed, so that later differences can only come from the
    // restores.
    const QByteArray liveBefore = fileContents(livePath());
    const QByteArray filesBefore = fileContents(liveFilesPath());
    const QStringList entriesBefore = liveFolderEntries();

    // message is the unfilled format and arguments its values in order, so a sentence with the
    // right words but swapped numbers would still fail.
    struct Refusal {
        const char *name;
        std::optional<QString> password;
        QString message;
        QStringList arguments;
    };
    // For "newer" the package's version 4 comes before the application's 3. For "no-documents" the
    // expected number is "1", while zero files found is given as the word "none".
    const QList<Refusal> refusals = {
        {"other-app", std::nullopt,
         QStringLiteral("That backup belongs to a different application (%@), so restoring it would replace this one's data with somebody else's."),
         {QStringLiteral("com.example.Other")}},
        {"newer", std::nullopt,
         QStringLiteral("That backup was made by a newer version of this application (it expects version %@, this one is at %@). Update the application first."),
         {QStringLiteral("4"), QStringLiteral("3")}},
        {"locked", QStringLiteral("wrong"), QStringLiteral("This backup is protected by a password."), {}},
        {"damaged", std::nullopt, QStringLiteral("That backup is damaged, so nothing was changed."), {}},
        {"no-documents", std::nullopt,
         QStringLiteral("“%@” is missing its documents: it should hold %@ and holds %@. Restoring it would leave every attachment empty."),
         {QStringLiteral("no-documents.brevastolbackup"), QStringLiteral("1"), QStringLiteral("none")}},
    };
    // The refusals run one after another on the same live files. The bytes are compared after each
    // one, so a change is reported under the package that caused it.
    for (const Refusal &refusal : refusals) {
        SCOPED_TRACE(refusal.name);
        BrevastolError error(QString{});
        EXPECT_EQ(backupFailureOf([&] {
                      DatabaseBackup::restore(package(QString::fromLatin1(refusal.name)), refusal.password, livePath(),
                                              shopKey, backupShop, 3);
                  }, &error),
                  refusal.message);
        EXPECT_EQ(error.arguments(), refusal.arguments);
        EXPECT_EQ(fileContents(livePath()), liveBefore);
        EXPECT_EQ(fileContents(liveFilesPath()), filesBefore);
        EXPECT_EQ(liveFolderEntries(), entriesBefore);
    }
    // Repeats the refusal for its technical detail. It shows that the integrity check found the
    // damage and not an earlier step.
    BrevastolError damaged(QString{});
    backupFailureOf([&] { DatabaseBackup::restore(package(QStringLiteral("damaged")), std::nullopt, livePath(), shopKey, backupShop, 3); }, &damaged);
    EXPECT_EQ(damaged.technicalDetail(), QStringLiteral("PRAGMA integrity_check did not answer ok"));
    BrevastolError incomplete(QString{});
    // Reading alone refuses this package too, with a detail of its own, so the lack shows before
    // anyone tries a restore.
    backupFailureOf([&] { DatabaseBackup::read(package(QStringLiteral("no-documents")), std::nullopt, shopKey); }, &incomplete);
    EXPECT_EQ(incomplete.technicalDetail(), QStringLiteral("brevastol.backup.incompletePackage"));

    LiveDatabase reopened(livePath(), shopKey);
    EXPECT_EQ(reopened.customerNames(), (QStringList{QStringLiteral("Ada"), QStringLiteral("Grace")}));
}

TEST_F(DatabaseBackupTest, RestoreInterruptedBetweenTheTwoRenamesPutsTheLiveFilesBack)
{
    // Both forms are tried, since the live files are put back by their bytes whether or not they
    // are encrypted.
    for (bool encrypted : {false, true}) {
        SCOPED_TRACE(encrypted ? "encrypted" : "plain");
        QDir(backups()).removeRecursively();
        QDir(QFileInfo(livePath()).absolutePath()).removeRecursively();
        const std::optional<DatabaseKey> key = encrypted ? std::optional<DatabaseKey>(shopKey) : std::nullopt;
        auto live = makeLive(key);
        write(*live, QStringLiteral("before"));
        live->addCustomer(QStringLiteral("Zed"));
        live->storeFile(QUuid::createUuid(), QStringLiteral("later"), QByteArray("later"));
        live->close();
        const QByteArray liveBefore = fileContents(livePath());
        const QByteArray filesBefore = fileContents(liveFilesPath());

        bool interrupted = false;
        // Installs a function that the restore calls after the data file is in its new place and
        // before the files database follows. It stays installed after the restore and refers to
        // locals of this loop, so it has to be taken out again within the same turn.
        DatabaseBackup::detail::setBetweenRestoreRenames([&] {
            // Shows that the function really ran; without it a restore that failed earlier with
            // the same sentence would pass for an interrupted one.
            interrupted = true;
            // The restored database is in place, the live one only moved aside.
            EXPECT_TRUE(QFileInfo::exists(livePath()));
            // Ends the restore by an exception, so what is tested is the undoing inside the
            // running process. The sentence is checked below to show that the original error comes
            // through and is not replaced on the way.
            throw BrevastolError(QStringLiteral("The database at “%@” could not be opened."), {QStringLiteral("power cut")});
        });
        EXPECT_EQ(backupFailureOf([&] { DatabaseBackup::restore(package(QStringLiteral("before")), std::nullopt, livePath(), key, backupShop, 3); }),
                  QStringLiteral("The database at “%@” could not be opened."));
        // Must come before the second restore below, which would otherwise be interrupted in the
        // same way.
        DatabaseBackup::detail::setBetweenRestoreRenames({});
        EXPECT_TRUE(interrupted);

        // Equal bytes mean the very files from before are back, including what was added after the
        // backup. No fresh copy from the package would match them.
        EXPECT_EQ(fileContents(livePath()), liveBefore);
        EXPECT_EQ(fileContents(liveFilesPath()), filesBefore);
        EXPECT_EQ(liveFolderEntries(), (QStringList{QStringLiteral("data.files.sqlite"), QStringLiteral("data.sqlite")}));
        live->open();
        EXPECT_EQ(live->customerNames(), (QStringList{QStringLiteral("Ada"), QStringLiteral("Grace"), QStringLiteral("Zed")}));
        live->close();
        // The contract from makeLive and "later". The package holds only the first, so a files
        // database taken from it would give 1.
        EXPECT_EQ(storedFiles(liveFilesPath(), key).size(), 2u);

        // Without the interruption the same restore goes through.
        DatabaseBackup::restore(package(QStringLiteral("before")), std::nullopt, livePath(), key, backupShop, 3);
        live->open();
        // Zed was added after the backup, so the name must be gone once the restore has gone
        // through.
        EXPECT_EQ(live->customerNames(), (QStringList{QStringLiteral("Ada"), QStringLiteral("Grace")}));
    }
}

TEST_F(DatabaseBackupTest, ReadRefusesWhatIsNotAWholeBackup)
{
    BrevastolError error(QString{});
    // A missing package is named by its full path, whereas the sentences about a package that
    // exists carry only its file name.
    EXPECT_EQ(backupFailureOf([&] { DatabaseBackup::read(package(QStringLiteral("gone")), std::nullopt, std::nullopt); }, &error),
              QStringLiteral("There is no backup at “%@” any more."));
    EXPECT_EQ(error.arguments(), QStringList{package(QStringLiteral("gone"))});

    // A folder with the right name and nothing in it. This also creates the Backups folder that
    // the bare files further down go into.
    QDir().mkpath(package(QStringLiteral("hollow")));
    EXPECT_EQ(backupFailureOf([&] { DatabaseBackup::read(package(QStringLiteral("hollow")), std::nullopt, std::nullopt); }, &error),
              QStringLiteral("“%@” is not a whole backup — the database inside it is missing."));
    EXPECT_EQ(error.arguments(), QStringList{QStringLiteral("hollow.brevastolbackup")});
    EXPECT_EQ(error.technicalDetail(), QStringLiteral("data.sqlite"));
    // By default SQLite creates a missing database when it is opened, so a read without a check
    // beforehand would leave an empty data.sqlite here.
    EXPECT_FALSE(QFileInfo::exists(package(QStringLiteral("hollow")) + QStringLiteral("/data.sqlite")));

    // A database of something else is not a backup, and an empty file is not even a
    // database; neither is changed by reading.
    {
        // The inner block closes this connection before the file is read and compared. The package
        // is a bare file here, not a folder.
        SQLiteConnection stranger(package(QStringLiteral("stranger")));
        stranger.executeScript(QStringLiteral("CREATE TABLE t (a); INSERT INTO t VALUES (1);"));
    }
    // SQLite opens a file of zero bytes as a valid empty database, so this case has to be told
    // apart from a database that merely lacks the information table.
    folder.writeFile(QStringLiteral("Backups/empty.brevastolbackup"), QByteArray());
    // "empty" has to come last, because the arguments checked after the loop are those of the last
    // error caught.
    for (const auto &[name, sentence] : {std::pair("stranger", "That file is not a Brevastol backup."),
                                         std::pair("empty", "“%@” is damaged: the database inside it cannot be read.")}) {
        SCOPED_TRACE(name);
        const QByteArray before = fileContents(package(QString::fromLatin1(name)));
        EXPECT_EQ(backupFailureOf([&] { DatabaseBackup::read(package(QString::fromLatin1(name)), std::nullopt, std::nullopt); }, &error),
                  QString::fromUtf8(sentence));
        EXPECT_EQ(fileContents(package(QString::fromLatin1(name))), before);
    }
    EXPECT_EQ(error.arguments(), QStringList{QStringLiteral("empty.brevastolbackup")});
}

// A package cut short or overwritten is called damaged; only a file that could be an
// intact encrypted database is taken to be waiting for its password.
TEST_F(DatabaseBackupTest, DamagedPackagesAreNotMistakenForProtectedOnes)
{
    auto plainLive = makeLive(std::nullopt, false);
    write(*plainLive, QStringLiteral("plain"));
    // The live database has to be closed and its folder removed before the keyed one is made, as
    // both use the same path.
    plainLive.reset();
    QDir(folder.filePath(QStringLiteral("live"))).removeRecursively();
    auto keyedLive = makeLive(shopKey, false);
    write(*keyedLive, QStringLiteral("keyed"));
    const QByteArray plainData = fileContents(package(QStringLiteral("plain")) + QStringLiteral("/data.sqlite"));
    const QByteArray keyedData = fileContents(package(QStringLiteral("keyed")) + QStringLiteral("/data.sqlite"));
    // Both files must be longer than two pages of 4096 bytes. Otherwise the cuts at 4096 and 5000
    // bytes might leave a file whole and the cases below would test nothing.
    ASSERT_GT(plainData.size(), 8192);
    ASSERT_GT(keyedData.size(), 8192);
    // Noise from a formula instead of a random generator, so each run sees the same bytes: they
    // begin 13, 151 and stay between 0 and 250. 8192 bytes make exactly two pages.
    QByteArray random(8192, '\0');
    for (qsizetype i = 0; i < random.size(); ++i)
        random[i] = char((i * 7919 + 13) % 251);

    const QString damaged = QStringLiteral("“%@” is damaged: the database inside it cannot be read.");
    const QString protectedPackage = QStringLiteral("This backup is protected by a password.");
    // liveKey is the key the reading application offers, which is not always the one the data was
    // written under. expected is one of the two sentences above.
    struct Case {
        const char *name;
        QByteArray data;
        std::optional<DatabaseKey> liveKey;
        QString expected;
    };
    // What decides is whether the bytes could be a whole encrypted database. 5000 bytes are one
    // page and 904 bytes more, which no intact database has, so they count as damaged. 4096 bytes
    // of encrypted data or two pages of noise can't be told from an intact file without its key,
    // so they wait for a password. A plain file with only its first 16 bytes replaced still shows
    // its plain form after them and is damaged.
    const QList<Case> cases = {
        {"ten bytes", QByteArray("SQLite for"), std::nullopt, damaged},
        {"plain cut in its second page", plainData.left(5000), std::nullopt, damaged},
        {"plain cut after its first page", plainData.left(4096), std::nullopt, damaged},
        {"plain header, then noise", plainData.left(16) + random, std::nullopt, damaged},
        {"plain with its first bytes overwritten", random.left(16) + plainData.mid(16), std::nullopt, damaged},
        {"plain with its first bytes overwritten, a key at hand", random.left(16) + plainData.mid(16), shopKey, damaged},
        {"encrypted cut mid-page", keyedData.left(5000), shopKey, damaged},
        {"encrypted cut mid-page, no key at hand", keyedData.left(5000), std::nullopt, damaged},
        {"encrypted cut at a page, no key at hand", keyedData.left(4096), std::nullopt, protectedPackage},
        {"whole pages of noise", random, std::nullopt, protectedPackage},
        {"intact encrypted, no key at hand", keyedData, std::nullopt, protectedPackage},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The name is reused on each turn, so the folder of the previous case goes first. It holds
        // only data.sqlite: with no digest beside it, the judgement rests on the database's own
        // bytes.
        const QString path = package(QStringLiteral("case"));
        QDir(path).removeRecursively();
        folder.writeFile(QStringLiteral("Backups/case.brevastolbackup/data.sqlite"), c.data);
        BrevastolError error(QString{});
        EXPECT_EQ(backupFailureOf([&] { DatabaseBackup::read(path, std::nullopt, c.liveKey); }, &error), c.expected);
        // The sentence and the test that callers use must agree in both directions.
        EXPECT_EQ(DatabaseBackup::isPasswordRequired(error), c.expected == protectedPackage);
        EXPECT_EQ(fileContents(path + QStringLiteral("/data.sqlite")), c.data) << "reading changes nothing";
        // Restoring it leaves the live data as it was, and a damaged package is called that in
        // the restore's own words.
        keyedLive->close();
        // Only the wording for damage changes from read to restore. A request for a password
        // passes through unchanged, so a caller can treat both calls alike.
        EXPECT_EQ(backupFailureOf([&] { DatabaseBackup::restore(path, std::nullopt, livePath(), c.liveKey, backupShop, 3); }),
                  c.expected == damaged ? QStringLiteral("That backup is damaged, so nothing was changed.") : c.expected);
        // Opened again under its own key, whatever key the case offered, because the refused
        // restore must have left it as it was.
        keyedLive->open();
        EXPECT_EQ(keyedLive->customerNames(), (QStringList{QStringLiteral("Ada"), QStringLiteral("Grace")}));
    }
}

TEST_F(DatabaseBackupTest, ValuesOutOfRangeInTheInformationTableAreRefused)
{
    auto live = makeLive(std::nullopt, false);
    write(*live, QStringLiteral("good"));
    const QString data = package(QStringLiteral("good")) + QStringLiteral("/data.sqlite");
    // SQLite's column types do not keep these values out: 1e999 is stored as infinity, 'soon'
    // stays text in a REAL column, 1e30 stays a REAL in an INTEGER column because it exceeds 64
    // bits, and a blob is kept as it is. NOT NULL rules out NULL alone. So the reader has to check
    // kind and range itself.
    const QList<std::pair<const char *, QString>> damages = {
        {"createdAt not finite", QStringLiteral("UPDATE brevastolBackup SET createdAt = 1e999")},
        {"createdAt far beyond", QStringLiteral("UPDATE brevastolBackup SET createdAt = 1e300")},
        {"createdAt text", QStringLiteral("UPDATE brevastolBackup SET createdAt = 'soon'")},
        {"schemaVersion too large", QStringLiteral("UPDATE brevastolBackup SET schemaVersion = 1e30")},
        {"recordCount blob", QStringLiteral("UPDATE brevastolBackup SET recordCount = x'00'")},
        {"no row", QStringLiteral("DELETE FROM brevastolBackup")},
    };
    for (const auto &[name, statement] : damages) {
        SCOPED_TRACE(name);
        // QFile::copy does not overwrite an existing file, so without this each turn after the
        // first would go on with the database damaged before.
        QFile::remove(package(QStringLiteral("bad")));
        QFile::copy(data, package(QStringLiteral("bad")));
        {
            // The block closes the connection, so the change is complete in the file before it is
            // read.
            SQLiteConnection bad(package(QStringLiteral("bad")));
            bad.execute(statement);
        }
        EXPECT_EQ(backupFailureOf([&] { DatabaseBackup::read(package(QStringLiteral("bad")), std::nullopt, std::nullopt); }),
                  QStringLiteral("That file is not a Brevastol backup."));
    }
}

TEST_F(DatabaseBackupTest, BareDatabaseFileIsItsOwnPackage)
{
    // Made without stored files on purpose: a single data.sqlite that counted an attachment would
    // be refused for its missing documents.
    auto live = makeLive(std::nullopt, false);
    write(*live, QStringLiteral("folder"));
    // Copies the database out of its folder and gives it the package extension. The digest and the
    // note stay behind, and neither is needed to read or restore it.
    QFile::copy(package(QStringLiteral("folder")) + QStringLiteral("/data.sqlite"), package(QStringLiteral("bare")));
    const auto info = DatabaseBackup::read(package(QStringLiteral("bare")), std::nullopt, std::nullopt);
    EXPECT_EQ(info.recordCount, 2);
    EXPECT_EQ(info.byteSize, QFileInfo(package(QStringLiteral("bare"))).size());
    live->close();
    DatabaseBackup::restore(package(QStringLiteral("bare")), std::nullopt, livePath(), std::nullopt, backupShop, 3);
    // The first object was closed before the restore; a new one opens what now lies at the live
    // path.
    live = std::make_unique<LiveDatabase>(livePath(), std::nullopt, false);
    EXPECT_EQ(live->customerNames(), (QStringList{QStringLiteral("Ada"), QStringLiteral("Grace")}));
}

TEST_F(DatabaseBackupTest, ListShowsEachPackageOnceNewestFirst)
{
    auto live = makeLive(std::nullopt);
    const auto first = write(*live, QStringLiteral("2026-01-01-000000"));
    live->addCustomer(QStringLiteral("Zed"));
    const auto second = write(*live, QStringLiteral("2026-01-02-000000"));
    // Entries that must not be listed: a staging folder, a file with another extension and one
    // whose extension is in capitals.
    QDir().mkpath(backups() + QStringLiteral("/.hidden.brevastolbackup.writing"));
    folder.writeFile(QStringLiteral("Backups/notes.txt"), "not a backup");
    folder.writeFile(QStringLiteral("Backups/UPPER.BREVASTOLBACKUP"), "not listed: the extension is as written");
    // One page of the same letter is listed all the same. Its size fits an encrypted database, so
    // it can only be shown as waiting for a password.
    folder.writeFile(QStringLiteral("Backups/junk.brevastolbackup"), QByteArray(4096, 'j'));

    // The same folder spelled in another way. Together with its repetition in the list below it
    // would give packages twice or three times if folders were compared by their text.
    const QString sameFolder = folder.filePath(QStringLiteral("Backups/../Backups"));
    const QList<DatabaseBackup::Info> listed = DatabaseBackup::list(
        {backups(), sameFolder, folder.filePath(QStringLiteral("missing")), backups()}, std::nullopt);
    // The two written packages and the junk file. The missing folder adds nothing and causes no
    // failure.
    ASSERT_EQ(listed.size(), 3);
    EXPECT_GE(second.created, first.created);
    QStringList names;
    for (const auto &info : listed)
        names.append(info.name());
    EXPECT_TRUE(names.contains(QStringLiteral("junk.brevastolbackup")));
    const auto junk = std::find_if(listed.cbegin(), listed.cend(), [](const auto &info) { return info.name() == QStringLiteral("junk.brevastolbackup"); });
    EXPECT_TRUE(junk->needsPassword);
    EXPECT_EQ(junk->byteSize, 4096);
    // Compares neighbours only, which is enough for the whole list to run from newest to oldest.
    // The junk file takes part with whatever time the listing gives it.
    for (qsizetype i = 1; i < listed.size(); ++i)
        EXPECT_GE(listed.at(i - 1).created, listed.at(i).created);
    const qsizetype firstAt = names.indexOf(QStringLiteral("2026-01-01-000000.brevastolbackup"));
    const qsizetype secondAt = names.indexOf(QStringLiteral("2026-01-02-000000.brevastolbackup"));
    EXPECT_LT(secondAt, firstAt) << "the later package comes first";
    EXPECT_EQ(listed.at(secondAt), second);
    EXPECT_TRUE(DatabaseBackup::list({folder.filePath(QStringLiteral("missing"))}, std::nullopt).isEmpty());
}

TEST_F(DatabaseBackupTest, WritingTheSameNameAgainLeavesTheNewerPackage)
{
    auto live = makeLive(std::nullopt);
    write(*live, QStringLiteral("same"));
    live->addCustomer(QStringLiteral("Zed"));
    const auto newer = write(*live, QStringLiteral("same"));
    // Ada, Grace and Zed; the first package of this name held 2 records.
    EXPECT_EQ(newer.recordCount, 3);
    EXPECT_EQ(DatabaseBackup::read(package(QStringLiteral("same")), std::nullopt, std::nullopt).recordCount, 3);
    // Lists files, folders and hidden entries, so neither a staging folder nor the replaced
    // package may remain under another name.
    EXPECT_EQ(QDir(backups()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("same.brevastolbackup")});
}

TEST_F(DatabaseBackupTest, FailureWhileWritingKeepsTheEarlierPackageAndLeavesNoStagingFolder)
{
    auto live = makeLive(std::nullopt);
    const auto earlier = write(*live, QStringLiteral("same"));
    live->addCustomer(QStringLiteral("Zed"));
    // Inside a transaction the data copy still works, but the files database
    // cannot be attached for its copy: the write stops part-way.
    live->connection().execute(QStringLiteral("BEGIN"));
    // Only that the write fails matters here, not with which sentence.
    EXPECT_NE(backupFailureOf([&] { write(*live, QStringLiteral("same")); }), QStringLiteral("(no failure)"));
    live->connection().execute(QStringLiteral("ROLLBACK"));
    // Read after the failure, the package equals the Info from the first write, so the earlier one
    // was not removed before its successor was complete.
    EXPECT_EQ(DatabaseBackup::read(package(QStringLiteral("same")), std::nullopt, std::nullopt), earlier);
    EXPECT_EQ(QDir(backups()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("same.brevastolbackup")});
}

TEST_F(DatabaseBackupTest, FilesCopyIsTakenOverOnlyWhenTheStoredFilesAreTheSame)
{
    auto live = makeLive(std::nullopt);
    // Looks only at the very last log line, so it has to be called right after the write in
    // question; any line logged in between would hide the answer.
    auto reusedLast = [] {
        const auto tail = Logbook::shared().tail();
        return !tail.isEmpty() && tail.last().message.contains(QStringLiteral("taken over from an earlier backup"));
    };
    // The message is looked for in the log's tail, so the level is set to info for this test. The
    // shared_ptr holds no object, but its deleter still runs at the end of the scope and puts the
    // old level back, also when the test is left early. The log is shared by the whole process.
    const LogLevel level = Logbook::shared().level();
    Logbook::shared().setLevel(LogLevel::info);
    const std::shared_ptr<void> restoreLevel(nullptr, [level](void *) { Logbook::shared().setLevel(level); });

    write(*live, QStringLiteral("a"));
    // The first package has no earlier one to take a copy from.
    EXPECT_FALSE(reusedLast());
    write(*live, QStringLiteral("b"));
    EXPECT_TRUE(reusedLast()) << "nothing changed since the first package";
    EXPECT_EQ(storedFiles(package(QStringLiteral("b")) + QStringLiteral("/files.sqlite"), std::nullopt),
              (std::map<QString, QByteArray>{{QStringLiteral("contract-ada"), QByteArray("%PDF ada's contract")}}));
    // The taken-over copy's digest is the one the earlier package recorded, and it is the copy's.
    EXPECT_TRUE(fileContents(package(QStringLiteral("b")) + QStringLiteral("/contents.sha256"))
                    .contains(packageSha256(package(QStringLiteral("a")) + QStringLiteral("/files.sqlite")) + "  files.sqlite\n"));
    // Hashes both files anew instead of trusting the recorded lines, so the copy in "b" is shown
    // to be byte for byte the one in "a".
    EXPECT_EQ(packageSha256(package(QStringLiteral("b")) + QStringLiteral("/files.sqlite")),
              packageSha256(package(QStringLiteral("a")) + QStringLiteral("/files.sqlite")));

    // After a restore the counter runs again from an older value: the same count
    // may then describe other files. Here another file of the same size takes the
    // place of the one in the same cell (so the count, the total size and the ids
    // stay), and the counter is set back to the packages' value.
    const std::int64_t counter = live->changeCount();
    // The database holds a single stored file at this point, so the query gives its owner. Storing
    // under that owner again replaces the contract instead of adding a second file.
    const QUuid owner = *UUIDStorage::uuid(live->connection().scalar(QStringLiteral("SELECT \"ownerId\" FROM \"brevastolFiles\".\"blobs\"")));
    live->storeFile(owner, QStringLiteral("contract-bob"), QByteArray("%PDF bob's contract"));
    // Now the counter says "unchanged" although the content differs: "ada" and "bob" have three
    // letters each, so even the size is the same. Only a look at more than the count, size and ids
    // can tell them apart.
    live->setChangeCount(counter);
    write(*live, QStringLiteral("c"));
    EXPECT_FALSE(reusedLast());
    // Shows that the new file really is in the package. A wrong decision to reuse would have
    // brought back Ada's contract.
    EXPECT_EQ(storedFiles(package(QStringLiteral("c")) + QStringLiteral("/files.sqlite"), std::nullopt),
              (std::map<QString, QByteArray>{{QStringLiteral("contract-bob"), QByteArray("%PDF bob's contract")}}));
    // A file of another size under the same name is told apart the same way.
    live->storeFile(owner, QStringLiteral("contract-bob"), QByteArray("%PDF bob's contract, signed"));
    live->setChangeCount(counter);
    write(*live, QStringLiteral("d"));
    EXPECT_FALSE(reusedLast());
    EXPECT_EQ(storedFiles(package(QStringLiteral("d")) + QStringLiteral("/files.sqlite"), std::nullopt).at(QStringLiteral("contract-bob")),
              QByteArray("%PDF bob's contract, signed"));

    // An earlier package whose information counts other stored files than the live
    // database holds is never taken over, even when its counter and its files agree.
    {
        // Changes the information in "d" alone. Its files copy and its counter still match the
        // live database.
        SQLiteConnection earlier(package(QStringLiteral("d")) + QStringLiteral("/data.sqlite"));
        earlier.execute(QStringLiteral("UPDATE brevastolBackup SET attachmentCount = 5"));
    }
    // Leaves "d" as the only earlier package, so nothing else could be taken over instead.
    for (const char *name : {"a", "b", "c"})
        QDir(package(QString::fromLatin1(name))).removeRecursively();
    write(*live, QStringLiteral("e"));
    EXPECT_FALSE(reusedLast());

    // Packages of another application are never taken over, even with equal files.
    QDir(backups()).removeRecursively();
    // The live files are the same for both packages, so only the identifier speaks against reuse.
    write(*live, QStringLiteral("other"), std::nullopt, QStringLiteral("com.example.Other"));
    write(*live, QStringLiteral("mine"));
    EXPECT_FALSE(reusedLast());

    // With a password, and for a keyed application, no plain copy is taken over.
    write(*live, QStringLiteral("locked"), QStringLiteral("pw"));
    // "mine" lies beside it with a plain copy of these same files. Taking that over would put
    // readable documents into a package with a password.
    EXPECT_FALSE(reusedLast());
    EXPECT_EQ(DatabaseEncryption::state(package(QStringLiteral("locked")) + QStringLiteral("/files.sqlite")), State::encrypted);

    // A counter of 0 is never taken as the same.
    live->setChangeCount(0);
    // Two writes in a row with the same files and the same counter. With any other value the
    // second could reuse the first, as "b" did with "a".
    write(*live, QStringLiteral("zero-a"));
    write(*live, QStringLiteral("zero-b"));
    EXPECT_FALSE(reusedLast());
}

TEST_F(DatabaseBackupTest, KeyedApplicationNeverTakesOverAPlainFilesCopy)
{
    // The same stored files, first plain, then encrypted in place: the plain
    // package's copy matches them, but a keyed package must not hold a plain file.
    makeLive(std::nullopt).reset();
    {
        // The block ends this connection before the files are encrypted in place.
        LiveDatabase plain(livePath(), std::nullopt);
        write(plain, QStringLiteral("plain"));
    }
    DatabaseEncryption::bring(livePath(), shopKey, shopKey);
    LiveDatabase live(livePath(), shopKey);
    write(live, QStringLiteral("keyed"));
    // The plain package beside it matches by its content, so the state of the new copy shows that
    // it was made afresh under the key.
    EXPECT_EQ(DatabaseEncryption::state(package(QStringLiteral("keyed")) + QStringLiteral("/files.sqlite")), State::encrypted);
    EXPECT_EQ(DatabaseBackup::read(package(QStringLiteral("keyed")), std::nullopt, shopKey).recordCount, 2);
}

TEST_F(DatabaseBackupTest, InfoJsonRoundTripAndRefusal)
{
    DatabaseBackup::Info info;
    info.url = QStringLiteral("/b/2026-12-16-210000.brevastolbackup");
    // The 123 milliseconds show that fractions of a second survive the way through JSON; a format
    // with whole seconds would lose them and the comparison below would fail.
    info.created = QDateTime::fromMSecsSinceEpoch(1797368400123, QTimeZone::utc());
    info.byteSize = 8192;
    info.applicationIdentifier = backupShop;
    info.applicationVersion = QStringLiteral("1.4");
    info.schemaVersion = 3;
    info.recordCount = 42;
    info.needsPassword = true;
    EXPECT_EQ(DatabaseBackup::Info::fromJson(info.toJson()), info);
    EXPECT_EQ(info.id(), info.url);

    // Starts from a valid description and spoils one entry, so the refusal can only come from that
    // entry: first a time that does not parse, then a missing count.
    QJsonObject broken = info.toJson().toObject();
    broken.insert(QStringLiteral("created"), QStringLiteral("yesterday"));
    EXPECT_EQ(backupFailureOf([&] { DatabaseBackup::Info::fromJson(broken); }), QStringLiteral("That is not a description of a backup."));
    broken = info.toJson().toObject();
    broken.remove(QStringLiteral("recordCount"));
    EXPECT_EQ(backupFailureOf([&] { DatabaseBackup::Info::fromJson(broken); }), QStringLiteral("That is not a description of a backup."));
}

TEST_F(DatabaseBackupTest, PasswordRequiredIsToldApartByItsDetailOnly)
{
    EXPECT_TRUE(DatabaseBackup::isPasswordRequired(DatabaseBackup::passwordRequired()));
    EXPECT_EQ(DatabaseBackup::passwordRequired().technicalDetail(), QStringLiteral("brevastol.backup.passwordRequired"));
    // The same sentence without the technical detail does not count, so callers must not build
    // this error from its text but get it from passwordRequired().
    EXPECT_FALSE(DatabaseBackup::isPasswordRequired(BrevastolError(QStringLiteral("This backup is protected by a password."))));
    // The detail's text in an exception of another type does not count either.
    EXPECT_FALSE(DatabaseBackup::isPasswordRequired(std::runtime_error("brevastol.backup.passwordRequired")));
}

TEST_F(DatabaseBackupTest, CancelledWritesRestoresAndListingsLeaveEverythingAsItWas)
{
    auto live = makeLive(std::nullopt);
    const auto earlier = write(*live, QStringLiteral("earlier"));

    // A write cancelled part-way, when its data copy is made.
    const auto writing = CancelToken::make();
    QList<qint64> steps;
    // Progress is reported from within the write, so cancelling at step 2 stops it at a known
    // point. The total must be the same constant each time. The token is captured by reference, so
    // the function it holds does not keep the token itself alive.
    writing->setProgress([&](qint64 done, qint64 total) {
        EXPECT_EQ(total, DatabaseBackup::writeSteps);
        steps.append(done);
        if (done == 2)
            writing->cancel();
    });
    EXPECT_THROW(DatabaseBackup::write(live->connection(), package(QStringLiteral("later")), std::nullopt, backupShop,
                                       QStringLiteral("1.4"), 3, std::nullopt, writing),
                 OperationCancelled);
    // No step after 2 was reported, so the write noticed the cancelling before it went on.
    EXPECT_EQ(steps, (QList<qint64>{0, 1, 2}));
    // The earlier package is untouched, and neither "later" nor its staging folder exists.
    EXPECT_EQ(QDir(backups()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("earlier.brevastolbackup")});

    // A listing cancelled before it has read its packages.
    const auto listing = CancelToken::make();
    // Cancelled before the call even begins; the listing has to throw instead of returning a list
    // that looks complete but is not.
    listing->cancel();
    EXPECT_THROW(DatabaseBackup::list({backups()}, std::nullopt, listing), OperationCancelled);

    // A restore cancelled before the live files are touched.
    live->addCustomer(QStringLiteral("Zed"));
    live->close();
    const QByteArray data = fileContents(livePath());
    const QByteArray files = fileContents(liveFilesPath());
    const QStringList entries = liveFolderEntries();
    const auto restoring = CancelToken::make();
    restoring->cancel();
    EXPECT_THROW(DatabaseBackup::restore(package(QStringLiteral("earlier")), std::nullopt, livePath(), std::nullopt, backupShop,
                                         3, restoring),
                 OperationCancelled);
    // Zed is in the live data but not in the package, so equal bytes prove that nothing was
    // restored.
    EXPECT_EQ(fileContents(livePath()), data);
    EXPECT_EQ(fileContents(liveFilesPath()), files);
    EXPECT_EQ(liveFolderEntries(), entries);
    EXPECT_EQ(DatabaseBackup::read(package(QStringLiteral("earlier")), std::nullopt, std::nullopt), earlier);
}

namespace {

// Overwrites one page of a plain database file with noise, keeping its size.
void spoilPage(const QString &path, qint64 page, qint64 pageSize = 4096)
{
    // Pages are counted from 0 here, so page n begins at n * pageSize; page 2 begins at byte 8192.
    // The size check makes sure the whole page lies inside the file, since writing past the end
    // would make it longer. A failed ASSERT leaves only this function, not the test that called
    // it.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_GE(file.size(), (page + 1) * pageSize);
    ASSERT_TRUE(file.seek(page * pageSize));
    file.write(QByteArray(pageSize, '\x5a'));
}

// SQLite numbers its pages from 1, while spoilPage counts from 0, so callers subtract 1. A value
// that is no integer gives 0, and the resulting page -1 then fails at the seek in spoilPage.
qint64 rootPage(const QString &path, const QString &table)
{
    SQLiteConnection connection(path);
    return connection.scalar(QStringLiteral("SELECT rootpage FROM sqlite_schema WHERE name = ?"), {SQLiteValue::text(table)})
        .integerValue()
        .value_or(0);
}

} // namespace

// A package whose information reads fine can still be damaged further in, in its data or
// in its stored files: the restore says so in its own words and changes nothing.
TEST_F(DatabaseBackupTest, ADamagedPackageThatReadsFineRestoresNothing)
{
    // Damage in the data or in the stored files, each with and without a digest. With one, the
    // changed bytes can be found by their hash; without it, only by checking the databases
    // themselves.
    for (const auto &[inFiles, digested] : {std::pair(false, true), std::pair(true, true), std::pair(false, false),
                                            std::pair(true, false)}) {
        SCOPED_TRACE(inFiles ? "files" : "data");
        SCOPED_TRACE(digested ? "with its digest" : "written before packages had a digest");
        QDir(backups()).removeRecursively();
        QDir(QFileInfo(livePath()).absolutePath()).removeRecursively();
        auto live = makeLive(std::nullopt);
        // Each name has more than 200 characters, so the table needs many pages and its root page
        // leads to the others. Spoiling that page makes the customers unreachable.
        for (int index = 0; index < 200; ++index)
            live->addCustomer(QStringLiteral("Customer %1 ").arg(index).repeated(20));
        // 64 KiB fill 16 pages of 4096 bytes, so this file's content runs over many pages apart
        // from the row that names it.
        live->storeFile(QUuid::createUuid(), QStringLiteral("big"), QByteArray(64 * 1024, 'b'));
        write(*live, QStringLiteral("before"));
        live->close();

        if (!digested) {
            ASSERT_TRUE(QFile::remove(package(QStringLiteral("before")) + QStringLiteral("/contents.sha256")));
        }
        const QString packageData = BackupPackage::database(package(QStringLiteral("before")));
        const QString packageFiles = QDir(package(QStringLiteral("before"))).filePath(QStringLiteral("files.sqlite"));
        if (inFiles) {
            // The last page holds the stored bytes; the list of files stays readable.
            spoilPage(packageFiles, QFileInfo(packageFiles).size() / 4096 - 1);
        } else {
            // The information table has its own root page, so it stays readable while the
            // customers do not.
            spoilPage(packageData, rootPage(packageData, QStringLiteral("Customers")) - 1);
        }
        // This is the premise of the test: reading does not notice the damage, so the restore has
        // to find it on its own.
        ASSERT_NO_THROW(DatabaseBackup::read(package(QStringLiteral("before")), std::nullopt, std::nullopt));

        const QByteArray liveBefore = fileContents(livePath());
        const QByteArray filesBefore = fileContents(liveFilesPath());
        BrevastolError caught{QString()};
        EXPECT_EQ(backupFailureOf([&] { DatabaseBackup::restore(package(QStringLiteral("before")), std::nullopt, livePath(),
                                                          std::nullopt, backupShop, 3); },
                            &caught),
                  QStringLiteral("That backup is damaged, so nothing was changed."))
            << caught.description().toStdString();
        // Finding the damage late must not cost anything: neither live file has changed and no
        // incoming copy is left beside them.
        EXPECT_EQ(fileContents(livePath()), liveBefore);
        EXPECT_EQ(fileContents(liveFilesPath()), filesBefore);
        EXPECT_EQ(liveFolderEntries(), (QStringList{QStringLiteral("data.files.sqlite"), QStringLiteral("data.sqlite")}));
    }
}

// A backup or restore killed midway leaves hidden staging folders and incoming copies;
// the next backup, listing or restore in that folder removes those nothing has touched
// for a while, and leaves fresh ones, which may belong to work still running.
TEST_F(DatabaseBackupTest, LeftoversOfKilledBackupsAndRestoresAreRemovedWhenStale)
{
    auto live = makeLive(std::nullopt);
    QDir().mkpath(backups());
    const QString liveFolder = QFileInfo(livePath()).absolutePath();
    const QDateTime old = QDateTime::currentDateTimeUtc().addSecs(-3600);
    // Makes a leftover as a killed run would leave it, either a folder with a partial database or
    // a single file. The time is set last, because adding or writing a file renews the
    // modification time.
    const auto leave = [&](const QString &path, bool folder, bool stale) {
        if (folder) {
            ASSERT_TRUE(QDir().mkpath(path));
            QFile inside(path + QStringLiteral("/data.sqlite"));
            ASSERT_TRUE(inside.open(QIODevice::WriteOnly));
            inside.write(QByteArray(1000, 'x'));
        } else {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(1000, 'x'));
        }
        if (stale) {
            // Access and modification time, both an hour back. Without this step the leftover
            // counts as fresh.
            const struct timeval times[2] = {{old.toSecsSinceEpoch(), 0}, {old.toSecsSinceEpoch(), 0}};
            ASSERT_EQ(::utimes(QFile::encodeName(path).constData(), times), 0);
        }
    };
    const QString staleStaging = backups() + QStringLiteral("/.2026-01-01 Shop") + DatabaseBackup::fileExtension + QStringLiteral(".writing");
    const QString freshStaging = backups() + QStringLiteral("/.2026-01-02 Shop") + DatabaseBackup::fileExtension + QStringLiteral(".writing");
    const QString staleIncoming = liveFolder + QStringLiteral("/.restoring-OLD.sqlite");
    const QString freshIncoming = liveFolder + QStringLiteral("/.restoring-NEW.sqlite");
    // Ends in ".writing" but lacks the package extension before it, so it belongs to someone else,
    // however old it is.
    const QString unrelated = backups() + QStringLiteral("/.hidden-notes.writing");
    leave(staleStaging, true, true);
    leave(freshStaging, true, false);
    leave(staleIncoming, false, true);
    leave(freshIncoming, false, false);
    leave(unrelated, false, true);

    // Writing clears the Backups folder it writes into. The fresh folder stays, because it may
    // belong to another process at work.
    write(*live, QStringLiteral("now"));
    EXPECT_FALSE(QFileInfo::exists(staleStaging));
    EXPECT_TRUE(QFileInfo::exists(freshStaging));
    EXPECT_TRUE(QFileInfo::exists(unrelated)) << "only what a backup makes is taken away";

    // Put back so that the listing can be tried on its own.
    leave(staleStaging, true, true);
    DatabaseBackup::list({backups()}, std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(staleStaging));

    live->close();
    DatabaseBackup::restore(package(QStringLiteral("now")), std::nullopt, livePath(), std::nullopt, backupShop, 3);
    // The restore clears the live folder in the same way, where its own incoming copies are made.
    EXPECT_FALSE(QFileInfo::exists(staleIncoming));
    EXPECT_TRUE(QFileInfo::exists(freshIncoming));
    EXPECT_TRUE(QFileInfo::exists(freshStaging));
}

namespace {

// A data model snapshot as an opening reads it first, kept where the session keeps it.
void storeDataModel(SQLiteConnection &connection)
{
    Field name;
    name.id = QStringLiteral("f.name");
    name.name = QStringLiteral("name");
    Table customers;
    customers.id = QStringLiteral("t.Customers");
    customers.name = QStringLiteral("Customers");
    customers.fields = {name};
    Schema schema;
    // The same version the packages are written with by default, so the stored model and the
    // package's information agree.
    schema.version = 3;
    schema.tables = {customers};
    DatabaseMetadata(connection).store(schema);
}

// What a restore must bring back: the records, the stored files and a data model that reads.
struct Contents {
    QStringList customers;
    std::map<QString, QByteArray> files;
    // Compares both members, so one lost record or one changed byte in a stored file makes two
    // contents unequal.
    bool operator==(const Contents &) const = default;
};

// Needs a live database with its files database attached, as it queries brevastolFiles. The files
// are keyed by name, which is enough here because the test gives its files different names.
Contents contentsOf(LiveDatabase &live)
{
    Contents contents{live.customerNames(), {}};
    for (const SQLiteRow &row :
         live.connection().query(QStringLiteral("SELECT \"name\", \"bytes\" FROM \"brevastolFiles\".\"blobs\"")))
        contents.files[row.at(0).asText()] = row.at(1).asBlob();
    return contents;
}

void copyFolder(const QString &from, const QString &to)
{
    // Empties the target first: QFile::copy does not overwrite, and damage from the attempt before
    // must not remain. Only files are copied, as a package has no folders inside.
    QDir(to).removeRecursively();
    QDir().mkpath(to);
    for (const QString &name : QDir(from).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot))
        ASSERT_TRUE(QFile::copy(from + QLatin1Char('/') + name, to + QLatin1Char('/') + name));
}

} // namespace

// A package damaged anywhere: each copy, damaged at one random place, either brings back
// exactly what was backed up or is refused with the one sentence, and a refusal leaves the
// live files as they were. Its digest proves it whole whatever the key; a package written
// before there were digests is checked as deeply as it can be, so that what it restores
// opens and it is never taken for one protected by a password.
TEST_F(DatabaseBackupTest, APackageDamagedAnywhereIsRestoredWholeOrRefused)
{
    const QString damagedSentence = QStringLiteral("That backup is damaged, so nothing was changed.");
    // encrypted decides whether there is a live key, digested whether contents.sha256 stays in the
    // package.
    struct Variant {
        const char *name;
        bool encrypted;
        bool digested;
    };
    for (const Variant &variant : {Variant{"plain", false, true}, Variant{"encrypted", true, true},
                                   Variant{"plain, written before packages had a digest", false, false}}) {
        SCOPED_TRACE(variant.name);
        QDir(backups()).removeRecursively();
        QDir(QFileInfo(livePath()).absolutePath()).removeRecursively();
        const std::optional<DatabaseKey> key = variant.encrypted ? std::optional<DatabaseKey>(shopKey) : std::nullopt;
        auto live = makeLive(key);
        // The index gives the integrity check something to compare the table with, which matters
        // most for the variant without a digest.
        live->connection().execute(QStringLiteral("CREATE INDEX \"index_Customers_name\" ON \"Customers\" (\"name\")"));
        // The number is padded to three digits, as in "Customer 007 ", and repeated six times, so
        // all these names have the same length and fill a good number of pages.
        for (int index = 0; index < 120; ++index)
            live->addCustomer(QStringLiteral("Customer %1 ").arg(index, 3, 10, QLatin1Char('0')).repeated(6));
        live->storeFile(QUuid::createUuid(), QStringLiteral("scan"), QByteArray(20000, 's'));
        storeDataModel(live->connection());
        write(*live, QStringLiteral("whole"));
        // The standard for each successful restore below. Nothing changes the live database
        // between the write and this reading.
        const Contents backedUp = contentsOf(*live);
        live->close();
        const QString whole = package(QStringLiteral("whole"));
        if (!variant.digested) {
            ASSERT_TRUE(QFile::remove(whole + QStringLiteral("/contents.sha256")));
        }
        // Sorted by name, so a position counted over all files always falls into the same one. The
        // note and the digest are included, so they get damaged too.
        const QStringList entries = QDir(whole).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
        qint64 totalSize = 0;
        for (const QString &entry : entries)
            totalSize += QFileInfo(whole + QLatin1Char('/') + entry).size();

        if (variant.encrypted) {
            // Whole, but its key is not at hand: it waits for a password and is not damaged.
            EXPECT_EQ(backupFailureOf([&] { DatabaseBackup::restore(whole, std::nullopt, livePath(), std::nullopt, backupShop, 3); }),
                      QStringLiteral("This backup is protected by a password."));
        }

        // A fixed seed makes a failing attempt repeatable. The distributions are left to the
        // standard library, so another library may choose other places.
        std::mt19937 random(20261218);
        const QString damagedPath = package(QStringLiteral("damaged"));
        for (int attempt = 0; attempt < 80; ++attempt) {
            copyFolder(whole, damagedPath);
            // One place in all the package's bytes; a byte changed, or a run of them overwritten.
            qint64 at = std::uniform_int_distribution<qint64>(0, totalSize - 1)(random);
            QString entry;
            // Turns a position in all bytes into a file and an offset. With files of 100 and 4096
            // bytes, position 150 passes the first and becomes offset 50 in the second. Since the
            // position is below the total size, a file is always found.
            for (const QString &candidate : entries) {
                const qint64 size = QFileInfo(whole + QLatin1Char('/') + candidate).size();
                if (at < size) {
                    entry = candidate;
                    break;
                }
                at -= size;
            }
            // One attempt in four, on average, overwrites 16 bytes; the others change a single
            // byte, which is harder to notice.
            const int length = std::uniform_int_distribution<int>(0, 3)(random) == 0 ? 16 : 1;
            SCOPED_TRACE(QStringLiteral("%1 at %2, %3 byte(s)").arg(entry).arg(at).arg(length).toStdString());
            {
                QFile file(damagedPath + QLatin1Char('/') + entry);
                ASSERT_TRUE(file.open(QIODevice::ReadWrite));
                ASSERT_TRUE(file.seek(at));
                // peek leaves the position where it is, so the write below lands on the same
                // bytes. Near the end of a file it gives fewer than 16, so the file never grows.
                QByteArray bytes = file.peek(length);
                // XOR with a value from 1 to 255 always changes a byte; with 0 the attempt might
                // damage nothing.
                for (char &byte : bytes)
                    byte = char(byte ^ std::uniform_int_distribution<int>(1, 255)(random));
                file.write(bytes);
            }

            // Taken anew for each attempt, because an earlier one may have been restored and so
            // replaced the live files.
            const QByteArray liveBefore = fileContents(livePath());
            const QByteArray filesBefore = fileContents(liveFilesPath());
            const QStringList folderBefore = liveFolderEntries();
            BrevastolError refusal{QString()};
            const QString outcome = backupFailureOf(
                [&] { DatabaseBackup::restore(damagedPath, std::nullopt, livePath(), key, backupShop, 3); }, &refusal);
            // Success is allowed when the damage does not touch what is restored, for example in
            // manifest.json, which is written for people.
            if (outcome == QStringLiteral("(no failure)")) {
                live->open();
                std::optional<Schema> model;
                // Required of all variants: whatever a restore accepts must open and have a data
                // model that can be read without an error.
                EXPECT_NO_THROW(model = DatabaseMetadata(live->connection()).storedSchema());
                // Only a digest can promise the exact content. Without one, a changed letter in a
                // name can pass the integrity check, so no more than opening is asked.
                if (variant.digested) {
                    EXPECT_EQ(contentsOf(*live), backedUp);
                    EXPECT_TRUE(model.has_value());
                }
                live->close();
                continue;
            }
            // With a digest there is one allowed sentence, also for the encrypted variant, where
            // damage could easily look like a wrong key. Without a digest the wording is left
            // open, except that it must not ask for a password.
            if (variant.digested)
                EXPECT_EQ(outcome, damagedSentence) << refusal.description().toStdString();
            else
                EXPECT_NE(outcome, QStringLiteral("This backup is protected by a password."));
            EXPECT_EQ(fileContents(livePath()), liveBefore);
            EXPECT_EQ(fileContents(liveFilesPath()), filesBefore);
            EXPECT_EQ(liveFolderEntries(), folderBefore);
        }
    }
}

// A staging folder keeps the time it was made while the copies inside it grow, so it names
// its writer: the folder stays as long as that writer runs, however old it looks, and goes
// at the next look once the writer is gone, however fresh.
TEST_F(DatabaseBackupTest, AStagingFolderLastsAsLongAsItsWriterRuns)
{
    auto live = makeLive(std::nullopt);
    const QString staging = backups() + QStringLiteral("/.long.brevastolbackup.writing");
    // Sets only the folder's own time back by an hour, long enough to count as stale in the test
    // above.
    const auto age = [](const QString &path) {
        const qint64 hourAgo = QDateTime::currentDateTimeUtc().addSecs(-3600).toSecsSinceEpoch();
        const struct timeval times[2] = {{hourAgo, 0}, {hourAgo, 0}};
        ASSERT_EQ(::utimes(QFile::encodeName(path).constData(), times), 0);
    };

    // A backup still writing, whose folder is an hour old, survives a listing in between.
    const auto token = CancelToken::make();
    // Makes the check run once, and afterwards proves that it ran at all.
    bool looked = false;
    // At step 2 the data copy exists in the staging folder and the write is not finished. The
    // listing is called from inside the write, so the folder is looked at while its writer is
    // certainly running.
    token->setProgress([&](qint64 done, qint64) {
        if (done != 2 || looked)
            return;
        looked = true;
        ASSERT_TRUE(QFileInfo(staging + QStringLiteral("/data.sqlite")).isFile());
        age(staging);
        DatabaseBackup::list({backups()}, std::nullopt);
        // Were the folder judged by its age alone, the listing would have removed it here and the
        // write would lose its files.
        EXPECT_TRUE(QFileInfo(staging + QStringLiteral("/data.sqlite")).isFile());
    });
    DatabaseBackup::write(live->connection(), package(QStringLiteral("long")), std::nullopt, backupShop, QStringLiteral("1.4"), 3,
                          std::nullopt, token);
    EXPECT_TRUE(looked);
    EXPECT_EQ(DatabaseBackup::read(package(QStringLiteral("long")), std::nullopt, std::nullopt).recordCount, 2);
    // The writer's note belongs to the staging folder only and must not end up in the finished
    // package.
    EXPECT_FALSE(QFileInfo::exists(package(QStringLiteral("long")) + QStringLiteral("/.writer")));
    EXPECT_FALSE(QFileInfo::exists(staging));

    // Folders left behind, by the writer they name.
    const QString self = ProcessIdentity::current();
    // The identity begins with the process id, and what follows the colon tells apart runs that
    // had the same id. The part before the colon is used below to make up an earlier run.
    const QString pid = self.section(QLatin1Char(':'), 0, 0);
    // writer is the text of the .writer note, or nothing for a folder without one; stays is what
    // the next listing should decide.
    struct Leftover {
        const char *name;
        std::optional<QString> writer;
        bool old;
        bool stays;
    };
    // A note that can be read decides alone: a running writer keeps an old folder, a gone one
    // loses even a fresh folder. The same process id with another second part counts as gone.
    // Without a note, or with one such as "12" that has no second part, the age decides: fresh
    // stays, old goes.
    const QList<Leftover> leftovers = {
        {"running writer, old folder", self, true, true},
        {"writer gone, fresh folder", QStringLiteral("2147483646:1"), false, false},
        {"an earlier run under the process id this one has now, fresh folder", pid + QStringLiteral(":1"), false, false},
        {"no writer named, fresh folder", std::nullopt, false, true},
        {"no writer named, old folder", std::nullopt, true, false},
        {"a note cut short, fresh folder", QStringLiteral("12"), false, true},
    };
    for (const Leftover &leftover : leftovers) {
        SCOPED_TRACE(leftover.name);
        QDir(staging).removeRecursively();
        folder.writeFile(QStringLiteral("Backups/.long.brevastolbackup.writing/data.sqlite"), QByteArray(1000, 'x'));
        if (leftover.writer)
            folder.writeFile(QStringLiteral("Backups/.long.brevastolbackup.writing/.writer"), leftover.writer->toUtf8());
        // Comes after both files are written, since each new file would renew the folder's time
        // and undo it.
        if (leftover.old)
            age(staging);
        DatabaseBackup::list({backups()}, std::nullopt);
        EXPECT_EQ(QFileInfo::exists(staging), leftover.stays);
    }
}
