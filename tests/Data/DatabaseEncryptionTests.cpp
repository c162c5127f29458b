/*
 * Runs DatabaseEncryption over real database files in a temporary folder: it tells plain,
 * encrypted, damaged and missing files apart, converts between plain and keyed, and recovers a
 * conversion that stopped half way. A test makes its files through SQLiteConnection, calls bring
 * or convert, and then judges the outcome by the file's state, its exact bytes and the one word
 * stored in it. Two side files matter throughout: ".convert" is the new copy before it is swapped
 * in, and ".before-encryption" is the old file kept until the new one has been opened. Calls
 * within a test build on each other, since each finds the files the one before it left.
 */
#include "Data/Backups/DatabaseEncryption.h"
#include "SQLite/SQLiteConnection.h"
#include "TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace brevastol;
using State = DatabaseEncryption::State;

namespace {

// Expected both for a wrong key and for a missing file: convert reports them alike, and in both
// cases must leave the folder without a new database.
const QString notConverted = QStringLiteral("The database could not be converted, and has been left exactly as it was.");

// A file that cannot be opened reads as empty, just like an empty one, so the tests ask
// QFile::exists separately where absence is what counts.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class DatabaseEncryptionTest : public ::testing::Test {
protected:
    QString path(const QString &name) const { return folder.filePath(name); }

    // The connection is local and ends with the call, so the file is at rest before a test
    // compares its bytes or hands it to a conversion. The same key has to be given to readWord
    // later.
    void makeDatabase(const QString &file, const std::optional<DatabaseKey> &key, const QString &word)
    {
        SQLiteConnection connection(file, key);
        connection.executeScript(QStringLiteral("CREATE TABLE t (a TEXT)"));
        connection.execute(QStringLiteral("INSERT INTO t VALUES (?)"), {SQLiteValue::text(word)});
    }

    // Getting the word back shows two things at once: the file opens under this key, and its rows
    // came through the conversion.
    QString readWord(const QString &file, const std::optional<DatabaseKey> &key)
    {
        SQLiteConnection connection(file, key);
        return connection.scalar(QStringLiteral("SELECT a FROM t")).asText();
    }

    // GoogleTest builds a new fixture for each test, so tests can reuse names such as data.sqlite
    // without meeting each other's files.
    test::TemporaryFolder folder;
    // The salt is new for each fixture, so a test has to keep using this one object: deriving
    // again from the same name with another salt would not give a key that fits.
    const DatabaseKey derived = DatabaseKey::derived(QStringLiteral("com.example.Shop"), DatabaseKey::newSalt());
};

} // namespace

TEST_F(DatabaseEncryptionTest, StatesByTheFirstSixteenBytes)
{
    folder.writeFile(QStringLiteral("empty"), QByteArray());
    // Fifteen bytes is one short of the sixteen that the state is read from, so this file cannot
    // be classed by its content.
    folder.writeFile(QStringLiteral("short"), QByteArray(15, 'x'));
    // Thirty-two hex digits make exactly sixteen bytes. They are not the header a plain SQLite
    // file starts with, so the file counts as encrypted.
    folder.writeFile(QStringLiteral("random"), QByteArray::fromHex("8f3a9c00d17e22b4a55e6c0190fe3b7d"));
    makeDatabase(path(QStringLiteral("plain.sqlite")), std::nullopt, QStringLiteral("p"));
    makeDatabase(path(QStringLiteral("keyed.sqlite")), derived, QStringLiteral("k"));
    // Only where nothing is, is a database missing: a file too short to be one is damaged.
    EXPECT_EQ(DatabaseEncryption::state(path(QStringLiteral("empty"))), State::damaged);
    EXPECT_EQ(DatabaseEncryption::state(path(QStringLiteral("short"))), State::damaged);
    EXPECT_EQ(DatabaseEncryption::state(path(QStringLiteral("nothing"))), State::missing);
    EXPECT_EQ(DatabaseEncryption::state(path(QStringLiteral("random"))), State::encrypted);
    EXPECT_EQ(DatabaseEncryption::state(path(QStringLiteral("plain.sqlite"))), State::plain);
    EXPECT_EQ(DatabaseEncryption::state(path(QStringLiteral("keyed.sqlite"))), State::encrypted);
}

TEST_F(DatabaseEncryptionTest, FilesDatabaseName)
{
    // One round adds 30 bytes, so the loop ends at 4110 after 137 rounds.
    EXPECT_EQ(DatabaseEncryption::filesDatabasePath(QStringLiteral("/d/data.sqlite")), QStringLiteral("/d/data.files.sqlite"));
    // Without an extension there is nothing to put the ".files" in front of, so it goes at the
    // end.
    EXPECT_EQ(DatabaseEncryption::filesDatabasePath(QStringLiteral("/d/db")), QStringLiteral("/d/db.files"));
}

TEST_F(DatabaseEncryptionTest, BringRoundTripsWithADerivedKeyFilesDatabaseFirst)
{
    const QString db = path(QStringLiteral("data.sqlite"));
    const QString files = path(QStringLiteral("data.files.sqlite"));
    const QString backups = path(QStringLiteral("Backups"));
    makeDatabase(db, std::nullopt, QStringLiteral("records"));
    makeDatabase(files, std::nullopt, QStringLiteral("files"));
    // Taken before the conversion, as the safety copy is later compared with it byte for byte.
    const QByteArray plainBytes = contents(db);

    // The first key is the one the file should end up under, the second one it may be under now.
    // Only the main path is passed; the files database is found from it.
    EXPECT_EQ(DatabaseEncryption::bring(db, derived, derived, backups), QStringLiteral("The database was encrypted."));
    EXPECT_EQ(DatabaseEncryption::state(db), State::encrypted);
    EXPECT_EQ(DatabaseEncryption::state(files), State::encrypted);
    EXPECT_EQ(readWord(db, derived), QStringLiteral("records"));
    EXPECT_EQ(readWord(files, derived), QStringLiteral("files"));
    const QString safety = backups + QStringLiteral("/data.sqlite.before-encryption");
    EXPECT_EQ(contents(safety), plainBytes) << "the plain file is kept until the new one has been opened";
    // The converted copy has become the live file, so nothing is left under its working name.
    EXPECT_FALSE(QFile::exists(db + QStringLiteral(".convert")));

    // Nothing is left to convert, so there is no message. The call still has an effect, as the
    // next two lines show: both safety copies go.
    EXPECT_EQ(DatabaseEncryption::bring(db, derived, derived, backups), std::nullopt) << "already encrypted";
    EXPECT_FALSE(QFile::exists(safety)) << "opened once under its key, the plain copy goes";
    EXPECT_FALSE(QFile::exists(backups + QStringLiteral("/data.files.sqlite.before-encryption")));

    // No key is wanted now, but the old one must still be passed, or the encrypted files could not
    // be read.
    EXPECT_EQ(DatabaseEncryption::bring(db, std::nullopt, derived, backups),
              QStringLiteral("The database is no longer encrypted."));
    EXPECT_EQ(DatabaseEncryption::state(db), State::plain);
    EXPECT_EQ(DatabaseEncryption::state(files), State::plain);
    EXPECT_EQ(readWord(db, std::nullopt), QStringLiteral("records"));
    EXPECT_EQ(DatabaseEncryption::state(safety), State::encrypted) << "decrypting keeps the encrypted file under the same name";
    // The other way to drop the safety copy: reporting that the database was opened, without
    // another call of bring.
    DatabaseEncryption::databaseWasOpened(db, backups);
    EXPECT_FALSE(QFile::exists(safety));
}

TEST_F(DatabaseEncryptionTest, PassphraseAndQuotesInPaths)
{
    // Quotes of both kinds in the path, and single ones in the passphrase, would end a literal
    // early if either were put into an SQL statement unescaped.
    const QString db = path(QStringLiteral("O'Brien's \"data\".sqlite"));
    const DatabaseKey passphrase = DatabaseKey::passphrase(QStringLiteral("it's a 'secret'"));
    makeDatabase(db, std::nullopt, QStringLiteral("x"));
    DatabaseEncryption::convert(db, std::nullopt, passphrase);
    EXPECT_EQ(readWord(db, passphrase), QStringLiteral("x"));
    EXPECT_EQ(DatabaseEncryption::state(db + QStringLiteral(".before-encryption")), State::plain)
        << "without a backup folder the safety copy lies beside the file";
    // The plain safety copy of the first conversion still lies under the name this one needs for
    // its encrypted copy, and must not stop it.
    DatabaseEncryption::convert(db, passphrase, std::nullopt);
    EXPECT_EQ(readWord(db, std::nullopt), QStringLiteral("x"));
}

TEST_F(DatabaseEncryptionTest, AWrongKeyLeavesTheFileExactlyAsItWas)
{
    const QString db = path(QStringLiteral("data.sqlite"));
    makeDatabase(db, derived, QStringLiteral("x"));
    const QByteArray before = contents(db);
    // Differs from the right key in both name and salt.
    const DatabaseKey wrong = DatabaseKey::derived(QStringLiteral("com.example.Other"), DatabaseKey::newSalt());
    try {
        DatabaseEncryption::convert(db, wrong, std::nullopt);
        // FAIL records a fatal failure and returns from the test; it throws nothing, so the catch
        // below cannot swallow it.
        FAIL();
    } catch (const BrevastolError &error) {
        EXPECT_EQ(error.englishMessage(), notConverted);
        // The error may end up in a log or on screen, so it must not carry the key. mid(2, 64)
        // skips the two characters in front and looks for the 64 after them, whatever quoting
        // surrounds them.
        EXPECT_FALSE(error.description().contains(wrong.sqlcipherKeyText().mid(2, 64)));
    }
    EXPECT_EQ(contents(db), before);
    EXPECT_FALSE(QFile::exists(db + QStringLiteral(".convert")));
    EXPECT_FALSE(QFile::exists(db + QStringLiteral(".before-encryption")));
    EXPECT_EQ(readWord(db, derived), QStringLiteral("x"));
}

TEST_F(DatabaseEncryptionTest, AStaleConvertedCopyDoesNotDisturb)
{
    const QString db = path(QStringLiteral("data.sqlite"));
    makeDatabase(db, std::nullopt, QStringLiteral("x"));
    // The live database is present, so this leftover is not needed for recovery. It is not a
    // database either: using it instead of making a new copy would lose the word.
    folder.writeFile(QStringLiteral("data.sqlite.convert"), "left over from an interrupted run");
    EXPECT_EQ(DatabaseEncryption::bring(db, derived, std::nullopt), QStringLiteral("The database was encrypted."));
    EXPECT_EQ(readWord(db, derived), QStringLiteral("x"));
    EXPECT_FALSE(QFile::exists(db + QStringLiteral(".convert")));
}

TEST_F(DatabaseEncryptionTest, EncryptedDataWithoutItsKeyIsRefused)
{
    const QString db = path(QStringLiteral("data.sqlite"));
    makeDatabase(db, derived, QStringLiteral("x"));
    // Compared after the refusal, to show that not a byte was touched by the attempt.
    const QByteArray before = contents(db);
    try {
        DatabaseEncryption::bring(db, std::nullopt, std::nullopt);
        FAIL();
    } catch (const BrevastolError &error) {
        EXPECT_EQ(error.englishMessage(),
                  QStringLiteral("This application's data is encrypted, but the key it was encrypted with is not in "
                                 "this build. Rebuild from the project this application was made from."));
    }
    EXPECT_EQ(contents(db), before);
    EXPECT_EQ(DatabaseEncryption::bring(db, derived, std::nullopt), std::nullopt) << "encrypted and wanted so";
}

// Without a key, a file that is no database at all is called damaged, as opening it
// would call it, and not data encrypted with a key this build lacks; nothing is changed.
TEST_F(DatabaseEncryptionTest, AFileThatIsNoDatabaseIsDamagedNotEncrypted)
{
    // Readable text that fills exactly one page, so that neither its size nor an odd length gives
    // it away.
    QByteArray text;
    while (text.size() < 4096)
        text += "name,city\nHarbour Supply,Kiel\n";
    // Cuts 4110 bytes back to 4096.
    text.truncate(4096);
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"one letter over two pages", QByteArray(8192, 'x')},
        {"a page of zeros", QByteArray(4096, '\0')},
        {"a page of text", text},
        {"not a whole number of pages", QByteArray(1000, 'x')},
        {"shorter than a page", QByteArray(100, 'x')},
    };
    for (const auto &c : cases) {
        // Each content stands once as the main database and once as the files database, which
        // makes ten combinations.
        for (const QString &name : {QStringLiteral("data.sqlite"), QStringLiteral("data.files.sqlite")}) {
            // A folder of its own for each combination, so no file of the one before takes part.
            test::TemporaryFolder place;
            const QString db = place.filePath(QStringLiteral("data.sqlite"));
            place.writeFile(name, c.bytes);
            // With a sound main database beside it, the error can only come from the files
            // database.
            if (name != QStringLiteral("data.sqlite"))
                makeDatabase(db, std::nullopt, QStringLiteral("x"));
            try {
                DatabaseEncryption::bring(db, std::nullopt, std::nullopt);
                // Not FAIL, which would return at the first miss and leave the remaining
                // combinations untried.
                ADD_FAILURE() << c.name << " in " << name.toStdString();
            } catch (const BrevastolError &error) {
                EXPECT_EQ(error.englishMessage(), QStringLiteral("The database file is damaged and cannot be read."))
                    << c.name << " in " << name.toStdString();
            }
            EXPECT_EQ(contents(place.filePath(name)), c.bytes) << c.name;
        }
    }
}

TEST_F(DatabaseEncryptionTest, AMissingDatabaseIsLeftAlone)
{
    const QString db = path(QStringLiteral("data.sqlite"));
    makeDatabase(path(QStringLiteral("data.files.sqlite")), std::nullopt, QStringLiteral("f"));
    // The answer speaks of the main database only: it is empty although the files database was
    // converted in the same call.
    EXPECT_EQ(DatabaseEncryption::bring(db, derived, derived), std::nullopt);
    EXPECT_FALSE(QFile::exists(db));
    EXPECT_EQ(DatabaseEncryption::state(path(QStringLiteral("data.files.sqlite"))), State::encrypted)
        << "the files database is brought first all the same";
    try {
        DatabaseEncryption::convert(db, std::nullopt, derived);
        FAIL();
    } catch (const BrevastolError &error) {
        EXPECT_EQ(error.englishMessage(), notConverted);
    }
    EXPECT_FALSE(QFile::exists(db)) << "converting never creates a database";
}

TEST_F(DatabaseEncryptionTest, AnInterruptedSwapIsRecoveredNotStartedAfresh)
{
    const QString db = path(QStringLiteral("data.sqlite"));

    // Live file gone, the checked converted copy beside it: it becomes the database.
    makeDatabase(db + QStringLiteral(".convert"), derived, QStringLiteral("converted"));
    makeDatabase(db + QStringLiteral(".before-encryption"), std::nullopt, QStringLiteral("original"));
    // No message, because nothing is converted here; the finished copy only takes the live name.
    // The safety copy stays, and the next step relies on that.
    EXPECT_EQ(DatabaseEncryption::bring(db, derived, derived), std::nullopt);
    EXPECT_EQ(readWord(db, derived), QStringLiteral("converted"));
    EXPECT_FALSE(QFile::exists(db + QStringLiteral(".convert")));
    // Takes the live file away again, so that only the plain safety copy remains.
    QFile::remove(db);

    // Only the safety copy: it is put back and converted again.
    EXPECT_EQ(DatabaseEncryption::bring(db, derived, derived), QStringLiteral("The database was encrypted."));
    EXPECT_EQ(readWord(db, derived), QStringLiteral("original"));
    QFile::remove(db);
    // The conversion just made left a new safety copy. It has to go too, or it would be put back
    // in the case below.
    QFile::remove(db + QStringLiteral(".before-encryption"));

    // A converted copy that does not hold up, and nothing else: refused, nothing created.
    folder.writeFile(QStringLiteral("data.sqlite.convert"), QByteArray(4096, 'z'));
    try {
        DatabaseEncryption::bring(db, derived, derived);
        FAIL();
    } catch (const BrevastolError &error) {
        // The format and its argument are checked apart, so the path is known to travel as an
        // argument and not as part of the sentence.
        EXPECT_EQ(error.englishFormat(),
                  QStringLiteral("The database file “%@” is missing, and the copies left by an interrupted encryption "
                                 "change could not be put back. Nothing was changed."));
        EXPECT_EQ(error.arguments(), QStringList{db});
    }
    EXPECT_FALSE(QFile::exists(db));
    // Even the unusable copy is left as it was, since it is all that remains of the data.
    EXPECT_EQ(contents(db + QStringLiteral(".convert")), QByteArray(4096, 'z'));
}
