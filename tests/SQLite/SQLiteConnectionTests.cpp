/*
 * Exercises a database connection against real SQLite files in a temporary folder and against
 * in-memory databases: opening with and without a key, turning errors into sentences, locking,
 * transactions, cancellation, backup and export. Where locks or outside changes matter, a test
 * opens a second connection to the same file, as these only show between connections. Expected
 * errors are mostly caught by failure(), which hands them back so that both the sentence and the
 * technical detail can be compared. Tests of refused or broken-off work also look at the files
 * afterwards, because what was on the disk must stay as it was.
 */
#include "SQLite/SQLiteConnection.h"
#include "SQLite/SQLiteStatement.h"
#include "SQLite/UUIDStorage.h"
#include "Support/CancelToken.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace brevastol;

namespace {

// Runs the work and returns a copy of the BrevastolError it throws. If nothing is thrown the test
// is marked as failed but goes on, with an error reading "none", so the comparisons that follow
// fail as well. An exception of another type is not caught here and ends the test.
template <typename Work>
BrevastolError failure(Work &&work)
{
    try {
        work();
    } catch (const BrevastolError &error) {
        return error;
    }
    ADD_FAILURE() << "no failure";
    return BrevastolError(QStringLiteral("none"));
}

// GoogleTest builds a new fixture for each test, so every test has a folder of its own and can use
// the same file names as another. Connections made in a test body are destroyed before the folder
// member is.
class SQLiteConnectionTest : public ::testing::Test {
protected:
    QString path(const char *name) const { return folder.filePath(QString::fromUtf8(name)); }
    test::TemporaryFolder folder;
};

} // namespace

TEST_F(SQLiteConnectionTest, OpensConfiguredInWalMode)
{
    SQLiteConnection connection(path("a.sqlite"));
    EXPECT_EQ(connection.scalar(QStringLiteral("PRAGMA journal_mode")), SQLiteValue::text(QStringLiteral("wal")));
    // In SQLite 1 stands for NORMAL, the level commonly paired with a write-ahead log. The
    // negative cache size below is counted in KiB rather than pages, so -65536 means 64 MiB.
    EXPECT_EQ(connection.scalar(QStringLiteral("PRAGMA synchronous")), SQLiteValue::integer(1));
    EXPECT_EQ(connection.scalar(QStringLiteral("PRAGMA foreign_keys")), SQLiteValue::integer(1));
    EXPECT_EQ(connection.scalar(QStringLiteral("PRAGMA cache_size")), SQLiteValue::integer(-65536));
    EXPECT_EQ(connection.path(), path("a.sqlite"));
    EXPECT_FALSE(connection.key());

    // A database in memory cannot use a write-ahead log, so it reports the journal mode "memory",
    // and its synchronous level reads 2 (FULL). Foreign keys and the cache size are the same as
    // for a file.
    SQLiteConnection memory(QStringLiteral(":memory:"));
    EXPECT_EQ(memory.scalar(QStringLiteral("PRAGMA journal_mode")), SQLiteValue::text(QStringLiteral("memory")));
    EXPECT_EQ(memory.scalar(QStringLiteral("PRAGMA synchronous")), SQLiteValue::integer(2));
    EXPECT_EQ(memory.scalar(QStringLiteral("PRAGMA foreign_keys")), SQLiteValue::integer(1));
    EXPECT_EQ(memory.scalar(QStringLiteral("PRAGMA cache_size")), SQLiteValue::integer(-65536));
}

TEST_F(SQLiteConnectionTest, OpeningInAMissingFolderFails)
{
    const QString missing = path("no/such/folder/a.sqlite");
    const BrevastolError error = failure([&] { SQLiteConnection connection(missing); });
    // The format keeps its placeholder and the path travels separately as an argument, so the
    // sentence can be matched without knowing the path.
    EXPECT_EQ(error.englishFormat(), QStringLiteral("The database at “%@” could not be opened."));
    EXPECT_EQ(error.arguments(), QStringList{missing});
    EXPECT_TRUE(error.technicalDetail().has_value());
}

TEST_F(SQLiteConnectionTest, KeysAreProvedWhenOpening)
{
    // The apostrophe would end an SQL string literal early if the passphrase were pasted unescaped
    // into a statement. The block below closes the first connection, so the second has to get at
    // the data through the file and the key alone.
    const DatabaseKey key = DatabaseKey::passphrase(QStringLiteral("it's secret"));
    {
        SQLiteConnection connection(path("enc.sqlite"), key);
        connection.executeScript(QStringLiteral("CREATE TABLE t (a); INSERT INTO t VALUES (1);"));
    }
    SQLiteConnection again(path("enc.sqlite"), key);
    EXPECT_EQ(again.scalar(QStringLiteral("SELECT a FROM t")), SQLiteValue::integer(1));

    const QString wrongKey = QStringLiteral(
        "This database was written by a different application, or with a different key, and cannot be opened.");
    // No query follows the constructor in these cases: opening alone must find out that the key
    // does not fit. SQLCipher accepts any key at first and only notices a wrong one when it reads
    // a page, so the constructor has to read something before it returns.
    EXPECT_EQ(failure([&] { SQLiteConnection c(path("enc.sqlite"), DatabaseKey::passphrase(QStringLiteral("other"))); })
                  .englishMessage(),
              wrongKey);
    { SQLiteConnection plain(path("plain.sqlite")); plain.executeScript(QStringLiteral("CREATE TABLE t (a)")); }
    // A key given for an unencrypted file ends in the same sentence as a wrong key. The reverse
    // case below, an encrypted file opened without a key, is reported as damage, since its first
    // bytes are not a readable SQLite header.
    EXPECT_EQ(failure([&] { SQLiteConnection c(path("plain.sqlite"), key); }).englishMessage(), wrongKey);
    EXPECT_EQ(failure([&] { SQLiteConnection c(path("enc.sqlite")); }).englishMessage(),
              QStringLiteral("The database file is damaged and cannot be read."));
}

TEST_F(SQLiteConnectionTest, FailuresBecomePlainSentences)
{
    SQLiteConnection connection(path("errors.sqlite"));
    connection.executeScript(QStringLiteral(
        "CREATE TABLE parent (id INTEGER PRIMARY KEY);"
        "CREATE TABLE child (id INTEGER PRIMARY KEY, parent INTEGER REFERENCES parent(id), name TEXT NOT NULL,"
        " code TEXT UNIQUE, amount INTEGER CHECK (amount >= 0));"
        "INSERT INTO parent VALUES (1); INSERT INTO child VALUES (1, 1, 'a', 'x', 0);"));
    // The codes are SQLite's extended result codes: the low byte is the general kind and the rest
    // tells the cases apart. For example 1555 = 6 * 256 + 19 is a primary key conflict and 2067 =
    // 8 * 256 + 19 a unique one, both constraint failures (19) with the same sentence. Each insert
    // breaks a single rule: the first repeats id 1 with a new code, the second takes a new id but
    // repeats the code 'x'.
    const struct {
        const char *sql;
        const char *sentence;
        int code;
    } cases[] = {
        {"INSERT INTO child VALUES (1, NULL, 'b', 'y', 0)", "A record with these values already exists.", 1555},
        {"INSERT INTO child VALUES (2, NULL, 'b', 'x', 0)", "A record with these values already exists.", 2067},
        {"INSERT INTO child VALUES (2, NULL, NULL, 'y', 0)", "A required value is missing.", 1299},
        {"DELETE FROM parent WHERE id = 1", "This record is still linked to other records and cannot be deleted or changed.", 787},
        {"INSERT INTO child VALUES (2, NULL, 'b', 'y', -1)", "The database reported an error: CHECK constraint failed: amount >= 0", 275},
        {"SELECT * FROM nowhere", "The database reported an error: no such table: nowhere", 1},
    };
    for (const auto &c : cases) {
        const BrevastolError error = failure([&] { connection.execute(QString::fromUtf8(c.sql)); });
        EXPECT_EQ(error.englishMessage(), QString::fromUtf8(c.sentence)) << c.sql;
        // The CHECK and "no such table" texts come from SQLite and are already part of the
        // sentence, so there is no argument left to fill in.
        EXPECT_TRUE(error.arguments().isEmpty());
        ASSERT_TRUE(error.technicalDetail());
        // The technical detail has a fixed shape: the prefix, SQLite's message, the extended code
        // in brackets, a line break and then the statement that failed.
        EXPECT_TRUE(error.technicalDetail()->startsWith(QStringLiteral("SQLite: ")));
        EXPECT_TRUE(error.technicalDetail()->contains(QStringLiteral(" [") + QString::number(c.code) + QStringLiteral("]\n")))
            << error.technicalDetail()->toStdString();
        EXPECT_TRUE(error.technicalDetail()->endsWith(QString::fromUtf8(c.sql)));
    }
}

TEST_F(SQLiteConnectionTest, BusyLockedReadOnlyAndFull)
{
    SQLiteConnection first(path("shared.sqlite"));
    first.executeScript(QStringLiteral("CREATE TABLE t (a, b BLOB)"));
    SQLiteConnection second(path("shared.sqlite"));
    sqlite3_busy_timeout(second.handle(), 0); // fail at once instead of waiting five seconds
    first.transaction([&] {
        // This insert is still uncommitted while the second connection tries to write, so the
        // write lock is held for the whole callback. SQLite allows one writer per file at a time,
        // even with a write-ahead log.
        first.execute(QStringLiteral("INSERT INTO t (a) VALUES (1)"));
        EXPECT_EQ(failure([&] { second.execute(QStringLiteral("INSERT INTO t (a) VALUES (2)")); }).englishMessage(),
                  QStringLiteral("The database is currently in use by another operation. Please try again."));
        EXPECT_EQ(failure([&] { second.transaction([] {}); }).englishMessage(),
                  QStringLiteral("The database is currently in use by another operation. Please try again."))
            << "BEGIN IMMEDIATE fails at the start";
        EXPECT_FALSE(second.isInsideTransaction());
    });

    // Here the obstacle is on the same connection: a SELECT standing on a row keeps the table in
    // use, and SQLite answers DROP TABLE with "locked" instead of "busy". Both end in the same
    // sentence. The row committed above is what step() stops on.
    const auto reading = first.prepare(QStringLiteral("SELECT a FROM t"));
    ASSERT_TRUE(reading->step());
    EXPECT_EQ(failure([&] { first.execute(QStringLiteral("DROP TABLE t")); }).englishMessage(),
              QStringLiteral("The database is currently in use by another operation. Please try again."));
    // Ends the read. Without it the statement would stay open on the table through the steps that
    // follow.
    reading->reset();

    // With query_only SQLite refuses writes with its read-only error, so that case can be tested
    // without changing the file's permissions. It must be switched off again before the insert
    // that is meant to run out of space.
    first.execute(QStringLiteral("PRAGMA query_only = ON"));
    EXPECT_EQ(failure([&] { first.execute(QStringLiteral("INSERT INTO t (a) VALUES (3)")); }).englishMessage(),
              QStringLiteral("The database is read-only and cannot be changed."));
    first.execute(QStringLiteral("PRAGMA query_only = OFF"));

    const qint64 pages = first.scalar(QStringLiteral("PRAGMA page_count")).asInteger();
    // Caps the file at two pages more than it has now. With pages of 4096 bytes the 64 KiB blob
    // needs at least 16, so SQLite reports the database as full, the same error that a full disk
    // gives.
    first.query(QStringLiteral("PRAGMA max_page_count = ") + QString::number(pages + 2));
    EXPECT_EQ(failure([&] {
                  first.execute(QStringLiteral("INSERT INTO t (b) VALUES (?)"), {SQLiteValue::blob(QByteArray(64 * 1024, 'x'))});
              }).englishMessage(),
              QStringLiteral("There is not enough space left on the disk to save this change."));
}

TEST_F(SQLiteConnectionTest, ADamagedFileIsRefused)
{
    // A whole page of the letter j has no SQLite header, so SQLite answers with code 26, "file is
    // not a database".
    folder.writeFile(QStringLiteral("junk.sqlite"), QByteArray(4096, 'j'));
    const BrevastolError error = failure([&] { SQLiteConnection c(path("junk.sqlite")); });
    EXPECT_EQ(error.englishMessage(), QStringLiteral("The database file is damaged and cannot be read."));
    EXPECT_TRUE(error.technicalDetail()->contains(QStringLiteral("[26]")));
    QFile junk(path("junk.sqlite"));
    ASSERT_TRUE(junk.open(QIODevice::ReadOnly));
    EXPECT_EQ(junk.readAll(), QByteArray(4096, 'j')) << "the file is left as it was";
}

// A database file cut short (a failing disk, a copy that stopped) is refused as damaged,
// with or without a key, and never taken for a new, empty database written over it.
TEST_F(SQLiteConnectionTest, AFileCutShortIsRefusedAndLeftAsItIs)
{
    const DatabaseKey key = DatabaseKey::passphrase(QStringLiteral("k"));
    for (const bool keyed : {false, true}) {
        const QString original = path(keyed ? "whole-keyed.sqlite" : "whole.sqlite");
        {
            SQLiteConnection connection(original, keyed ? std::optional(key) : std::nullopt);
            // 400 rows of 300 random bytes written as hex make 600 characters each, about 240,000
            // in all. That is well over the 100 KiB asserted below, so cutting the file in half
            // really loses pages.
            connection.executeScript(QStringLiteral("CREATE TABLE t (a); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                                                    "SELECT i + 1 FROM n WHERE i < 400) INSERT INTO t SELECT "
                                                    "hex(randomblob(300)) FROM n;"));
        }
        // The connection is closed by now, and closing the last one moves the write-ahead log into
        // the main file. Reading that file alone therefore gives the complete database.
        QFile whole(original);
        ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
        const QByteArray bytes = whole.readAll();
        ASSERT_GT(bytes.size(), 100 * 1024);
        const qint64 pageSize = 4096;
        // An empty file is the delicate case, as SQLite by itself takes it for a new database.
        // Lengths 1 and 15 end inside the 16-byte header string. The last two cut the file in
        // half, as it falls and rounded down to a whole page: with 81 pages of 4096 bytes that is
        // 165888 bytes (40.5 pages) and 163840 (40 pages). The rounded cut leaves whole pages
        // only, so just the number of pages gives it away.
        for (const qint64 length : {qint64(0), qint64(1), qint64(15), bytes.size() / 2,
                                    bytes.size() / 2 / pageSize * pageSize}) {
            const QString name = QStringLiteral("cut-%1-%2.sqlite").arg(keyed).arg(length);
            folder.writeFile(name, bytes.left(length));
            const BrevastolError error =
                failure([&] { SQLiteConnection c(folder.filePath(name), keyed ? std::optional(key) : std::nullopt); });
            EXPECT_EQ(error.englishMessage(), QStringLiteral("The database file is damaged and cannot be read."))
                << keyed << " " << length << " " << error.description().toStdString();
            QFile cut(folder.filePath(name));
            ASSERT_TRUE(cut.open(QIODevice::ReadOnly));
            EXPECT_EQ(cut.readAll(), bytes.left(length)) << keyed << " " << length;
            // A log beside the cut file would show that the refused opening had already started to
            // work on it.
            EXPECT_FALSE(QFile::exists(folder.filePath(name) + QStringLiteral("-wal")));
        }
    }
    // Where nothing is, a database is made.
    SQLiteConnection fresh(path("new.sqlite"));
    // Counting the schema entries proves that the file was created and can be read, and that
    // nothing is put into a new database on opening.
    EXPECT_EQ(fresh.scalar(QStringLiteral("SELECT count(*) FROM sqlite_schema")), SQLiteValue::integer(0));
}

TEST_F(SQLiteConnectionTest, AStatementStopsWhenItsWorkIsCancelled)
{
    SQLiteConnection connection(path("cancel.sqlite"));
    connection.executeScript(QStringLiteral("CREATE TABLE t (a)"));
    // The recursion has no end and count(*) gives no row before it is done, so a check between
    // rows would never be reached. The statement has to be stopped while SQLite is still working
    // on its first step.
    const QString endless = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) "
                                           "SELECT count(*) FROM n");
    // Looked at while the statement runs: the token gives way after a few looks.
    const auto token = CancelToken::make(BrevastolError(QStringLiteral("Stopped on purpose.")));
    int looks = 0;
    // False for the first five looks, true on the sixth and on every later one. The token
    // therefore stays given way while the transaction further down runs in the same scope.
    token->setCondition([&looks] { return ++looks > 5; });
    {
        // The scope puts the token into force without passing it to any call; scalar() and
        // transaction() pick it up by themselves.
        const CancelToken::Scope scope(token);
        try {
            connection.scalar(endless);
            ADD_FAILURE() << "the endless statement returned";
        } catch (const OperationCancelled &stopped) {
            EXPECT_EQ(stopped.englishMessage(), QStringLiteral("Stopped on purpose."));
        }
        // A transaction cut short by the cancellation is taken back, and the next one waits for
        // the scope to end.
        EXPECT_THROW(connection.transaction([&] {
            connection.execute(QStringLiteral("INSERT INTO t VALUES (1)"));
            connection.scalar(endless);
        }),
                     OperationCancelled);
        // Still inside the scope: the rollback has to succeed although the token is cancelled, or
        // the connection would be stuck in an open transaction.
        EXPECT_FALSE(connection.isInsideTransaction());
    }
    // The scope has ended, so the same connection works normally again. The count of 0 shows that
    // the insert of 1 did not survive, and the next insert brings it to 1.
    EXPECT_EQ(connection.scalar(QStringLiteral("SELECT count(*) FROM t")), SQLiteValue::integer(0));
    connection.execute(QStringLiteral("INSERT INTO t VALUES (2)"));
    EXPECT_EQ(connection.scalar(QStringLiteral("SELECT count(*) FROM t")), SQLiteValue::integer(1));

    // A copy cancelled on the way leaves no file under the target's name.
    const auto copying = CancelToken::make();
    // Cancelled before the copy begins, so backup() must notice the token by itself and not only
    // through a long-running statement.
    copying->cancel();
    const CancelToken::Scope scope(copying);
    EXPECT_THROW(connection.backup(path("copy.sqlite")), OperationCancelled);
    EXPECT_FALSE(QFile::exists(path("copy.sqlite")));
    // Looks for any name containing "copy", with hidden files listed too, so that a temporary file
    // left behind is found as well as the target.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("copy")), QStringList());
}

TEST_F(SQLiteConnectionTest, ChangesCommittedElsewhereAreCounted)
{
    SQLiteConnection mine(path("shared.sqlite"));
    mine.executeScript(QStringLiteral("CREATE TABLE t (a)"));
    SQLiteConnection theirs(path("shared.sqlite"));
    // Taken after both connections are open and the table exists, so that neither counts as a
    // change. The later check asks only for a higher number, not for a rise by exactly one.
    const qint64 before = mine.outsideChangeCount();
    mine.execute(QStringLiteral("INSERT INTO t VALUES (1)"));
    EXPECT_EQ(mine.outsideChangeCount(), before) << "its own writes are not news to it";
    theirs.execute(QStringLiteral("INSERT INTO t VALUES (2)"));
    EXPECT_GT(mine.outsideChangeCount(), before);
}

TEST_F(SQLiteConnectionTest, PreparingNothingFails)
{
    SQLiteConnection connection(QStringLiteral(":memory:"));
    // SQLite does not treat blank or comment-only text as an error: it reports success (code 0)
    // and gives no statement. prepare() has to notice this itself, and the message is SQLite's own
    // text for code 0, "not an error".
    for (const char *sql : {"   ", "-- only a comment"}) {
        const BrevastolError error = failure([&] { connection.prepare(QString::fromUtf8(sql)); });
        EXPECT_EQ(error.englishMessage(), QStringLiteral("The database reported an error: not an error"));
        EXPECT_TRUE(error.technicalDetail()->contains(QStringLiteral("[0]")));
    }
}

TEST_F(SQLiteConnectionTest, CachedStatementsAreReusedResetAndUnbound)
{
    SQLiteConnection connection(QStringLiteral(":memory:"));
    const QString sql = QStringLiteral("SELECT ?");
    const auto first = connection.prepare(sql, true);
    first->bind({SQLiteValue::integer(1)});
    ASSERT_TRUE(first->step());
    // The first holder is still standing on a row when the same text is asked for again. The cache
    // hands out the same object, reset and with its bindings cleared, so a cached statement must
    // not be prepared again while somebody is still reading from it.
    const auto second = connection.prepare(sql, true);
    EXPECT_EQ(first.get(), second.get());
    EXPECT_EQ(second->allRows().first().first(), SQLiteValue::null()) << "bindings are cleared";
    // Without the second argument each call makes a statement of its own. Both temporaries live
    // until the comparison is over, so their addresses cannot be equal through reused memory.
    EXPECT_NE(connection.prepare(sql).get(), connection.prepare(sql).get());
    EXPECT_NE(connection.prepare(sql).get(), first.get());
    // A query without rows gives null from scalar(), the same as a row holding NULL.
    EXPECT_EQ(connection.scalar(QStringLiteral("SELECT 1 WHERE 0")), SQLiteValue::null());
}

TEST_F(SQLiteConnectionTest, StatementsOutliveAReleasedConnectionSafely)
{
    // Declared outside the block so that the connection is destroyed first. SQLite's own handle
    // has to last until this statement is finalised.
    std::shared_ptr<SQLiteStatement> statement;
    {
        SQLiteConnection connection(path("late.sqlite"));
        statement = connection.prepare(QStringLiteral("SELECT 1"));
    }
    statement.reset(); // finalising after the deferred close must not crash
    SUCCEED();
}

TEST_F(SQLiteConnectionTest, TransactionsCommitRollBackAndNeverNest)
{
    SQLiteConnection connection(path("tx.sqlite"));
    connection.executeScript(QStringLiteral("CREATE TABLE t (a)"));
    // Whatever the callback returns is passed on by transaction() once the work is committed.
    const int value = connection.transaction([&] {
        EXPECT_TRUE(connection.isInsideTransaction());
        connection.execute(QStringLiteral("INSERT INTO t VALUES (1)"));
        return 7;
    });
    EXPECT_EQ(value, 7);
    EXPECT_FALSE(connection.isInsideTransaction());

    // An exception that has nothing to do with the database also causes a rollback and arrives at
    // the caller with its own type. Row 2 is gone, so the count stays at 1.
    EXPECT_THROW(connection.transaction([&] {
        connection.execute(QStringLiteral("INSERT INTO t VALUES (2)"));
        throw std::runtime_error("callback failed");
    }),
                 std::runtime_error);
    EXPECT_FALSE(connection.isInsideTransaction());
    EXPECT_EQ(connection.scalar(QStringLiteral("SELECT count(*) FROM t")), SQLiteValue::integer(1));

    // The refusal is caught inside the callback, so the outer transaction goes on and commits row
    // 3: rows 1 and 3 make the count 2.
    connection.transaction([&] {
        const BrevastolError nested = failure([&] { connection.transaction([] {}); });
        EXPECT_EQ(nested.englishMessage(), QStringLiteral("A transaction is already running. Transactions cannot be "
                                                          "nested — finish the current one before starting another."));
        EXPECT_TRUE(connection.isInsideTransaction()) << "the outer transaction goes on";
        connection.execute(QStringLiteral("INSERT INTO t VALUES (3)"));
    });
    EXPECT_EQ(connection.scalar(QStringLiteral("SELECT count(*) FROM t")), SQLiteValue::integer(2));

    // The same refusal, but not caught this time. It leaves the callback like any other exception
    // and takes row 4 with it, so the count is still 2.
    EXPECT_THROW(connection.transaction([&] {
        connection.execute(QStringLiteral("INSERT INTO t VALUES (4)"));
        connection.transaction([] {});
    }),
                 BrevastolError);
    EXPECT_EQ(connection.scalar(QStringLiteral("SELECT count(*) FROM t")), SQLiteValue::integer(2))
        << "an escaping nesting failure rolls the outer work back";
}

TEST_F(SQLiteConnectionTest, UUIDTextFunction)
{
    SQLiteConnection connection(QStringLiteral(":memory:"));
    const QUuid id = QUuid::createUuid();
    EXPECT_EQ(connection.scalar(QStringLiteral("SELECT brevastolUUIDText(?)"), {UUIDStorage::value(id)}),
              SQLiteValue::text(UUIDStorage::text(id)));
    // Text, a blob one byte short of the 16 of a UUID, and NULL each give NULL instead of an
    // error, so one odd value does not break a whole query.
    const QList<QList<SQLiteValue>> nulls{{SQLiteValue::text(UUIDStorage::text(id))},
                                          {SQLiteValue::blob(QByteArray(15, 'a'))},
                                          {SQLiteValue::null()}};
    for (const auto &arguments : nulls)
        EXPECT_TRUE(connection.scalar(QStringLiteral("SELECT brevastolUUIDText(?)"), arguments).isNull());
    // A second argument also gives NULL. SQLite rejects a wrong number of arguments by itself when
    // a function is registered for a fixed count, so this one has to accept others and check them.
    EXPECT_TRUE(connection.scalar(QStringLiteral("SELECT brevastolUUIDText(randomblob(16), 1)")).isNull());
    // Deterministic and innocuous: usable in an index expression.
    EXPECT_NO_THROW(connection.executeScript(QStringLiteral(
        "CREATE TABLE r (id BLOB); CREATE INDEX byText ON r (brevastolUUIDText(id));")));
}

TEST_F(SQLiteConnectionTest, BackupReplacesTheTargetWithAPlainSingleFile)
{
    SQLiteConnection connection(path("source.sqlite"));
    connection.executeScript(QStringLiteral("CREATE TABLE t (a); INSERT INTO t VALUES ('kept');"));
    // The target already exists and is not a database, so backup() has to replace it and cannot
    // open it and write into it.
    folder.writeFile(QStringLiteral("copy.sqlite"), "old contents");
    connection.backup(path("copy.sqlite"));
    // Must be checked before the copy is opened, since a connection in WAL mode makes a log of its
    // own. A log with content would mean that the copy is not complete in its single file.
    EXPECT_FALSE(QFile::exists(path("copy.sqlite-wal")) && QFileInfo(path("copy.sqlite-wal")).size() > 0);
    SQLiteConnection copy(path("copy.sqlite"));
    EXPECT_EQ(copy.scalar(QStringLiteral("SELECT a FROM t")), SQLiteValue::text(QStringLiteral("kept")));
    EXPECT_TRUE(copy.integrityCheckPassed());
    EXPECT_TRUE(copy.foreignKeyViolations().isEmpty());
}

TEST_F(SQLiteConnectionTest, BackupOfAKeyedDatabaseKeepsTheKey)
{
    const DatabaseKey key = DatabaseKey::derivedKey(QByteArray(32, '\x5a'));
    SQLiteConnection connection(path("keyed.sqlite"), key);
    connection.executeScript(QStringLiteral("CREATE TABLE t (a); INSERT INTO t VALUES (42);"));
    connection.backup(path("keyed copy.sqlite"));
    // Opening without a key must fail: this shows that the copy is encrypted, where a check with
    // the key alone would say less about a plain copy.
    EXPECT_THROW(SQLiteConnection(path("keyed copy.sqlite")), BrevastolError);
    SQLiteConnection copy(path("keyed copy.sqlite"), key);
    EXPECT_EQ(copy.scalar(QStringLiteral("SELECT a FROM t")), SQLiteValue::integer(42));
}

// A copy that fails half-way (here: the file-size limit of a child process, as a full
// disk would) leaves nothing under the target's name that opens, no half-written
// temporary beside it, and an earlier file under that name as it was.
TEST_F(SQLiteConnectionTest, ABackupThatFailsHalfWayLeavesNothingThatOpens)
{
    const std::optional<DatabaseKey> keys[] = {std::nullopt, DatabaseKey::derivedKey(QByteArray(32, '\x33'))};
    for (const std::optional<DatabaseKey> &key : keys) {
        SCOPED_TRACE(key ? "keyed" : "plain");
        test::TemporaryFolder here;
        const QString source = here.filePath(QStringLiteral("source.sqlite"));
        {
            SQLiteConnection connection(source, key);
            // 2000 rows of 500 random bytes make about 1 MB, many times the 64 KiB that the child
            // process may write to a file, so the copy is sure to hit the limit on the way.
            connection.executeScript(QStringLiteral("CREATE TABLE t (a);"
                                                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000)"
                                                    " INSERT INTO t SELECT randomblob(500) FROM n;"));
        }
        const QString fresh = here.filePath(QStringLiteral("fresh copy.sqlite"));
        const QString earlier = here.filePath(QStringLiteral("earlier copy.sqlite"));
        {
            // This connection is closed again at the end of the block. SQLite connections must not
            // be carried over a fork, so the parent has none open when the child is started and
            // the child opens its own.
            SQLiteConnection connection(source, key);
            connection.backup(earlier);
        }
        const auto files = [&] { return QDir(here.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name).join(QStringLiteral(", ")).toStdString(); };
        const std::string before = files();

        for (const QString &target : {fresh, earlier}) {
            const pid_t child = fork();
            ASSERT_NE(child, -1);
            if (child == 0) {
                // Writing past the limit fails with EFBIG instead of ending the process.
                std::signal(SIGXFSZ, SIG_IGN);
                const rlimit limit{64 * 1024, 64 * 1024};
                setrlimit(RLIMIT_FSIZE, &limit);
                // 0 means that the copy succeeded, 1 that it failed with a BrevastolError, and 2
                // stays if anything else was thrown. Only 1 is accepted by the parent.
                int outcome = 2;
                try {
                    SQLiteConnection connection(source, key);
                    connection.backup(target);
                    outcome = 0;
                } catch (const BrevastolError &) {
                    outcome = 1;
                } catch (...) {
                }
                // Leaves without running exit handlers or the rest of the test in the child. The
                // connection belongs to the try block, so it has already been destroyed here.
                _exit(outcome);
            }
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), 1) << "the copy fails with a sentence";
        }

        EXPECT_FALSE(QFileInfo::exists(fresh));
        EXPECT_EQ(files(), before) << "nothing left beside";
        // Opened only after the listing has been compared, because an open connection can add its
        // own log files to the folder.
        SQLiteConnection kept(earlier, key);
        EXPECT_EQ(kept.scalar(QStringLiteral("SELECT count(*) FROM t")).asInteger(), 2000);
        EXPECT_TRUE(kept.integrityCheckPassed());
    }
}

TEST_F(SQLiteConnectionTest, ForeignKeyViolationsAreListed)
{
    SQLiteConnection connection(QStringLiteral(":memory:"));
    // Connections enforce foreign keys from the start, so this must be switched off first or the
    // row pointing to the missing parent 9 would be refused.
    connection.executeScript(QStringLiteral(
        "PRAGMA foreign_keys = OFF; CREATE TABLE p (id INTEGER PRIMARY KEY);"
        "CREATE TABLE c (p INTEGER REFERENCES p(id)); INSERT INTO c VALUES (9);"));
    // The entry names the table holding the reference and then the table it points to. The
    // integrity check below still passes, as SQLite's integrity_check does not look at foreign
    // keys.
    EXPECT_EQ(connection.foreignKeyViolations(), QStringList{QStringLiteral("c → p")});
    EXPECT_TRUE(connection.integrityCheckPassed());
}

TEST_F(SQLiteConnectionTest, ExportKeepsKeysOutOfStatementTextAndHandlesQuotes)
{
    SQLiteConnection connection(path("source.sqlite"));
    connection.executeScript(QStringLiteral("CREATE TABLE t (a); INSERT INTO t VALUES ('x');"));
    const QString secret = QStringLiteral("pass'word\"with quotes");
    const QString target = path("it's a copy.sqlite");
    QStringList traced;
    // Records the text of each statement as it starts. sqlite3_sql() returns the text as written,
    // with bound values still shown as parameters, so the key can only turn up if it was pasted
    // into the SQL.
    sqlite3_trace_v2(
        connection.handle(), SQLITE_TRACE_STMT,
        [](unsigned, void *context, void *statement, void *) {
            static_cast<QStringList *>(context)->append(
                QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt *>(statement))));
            return 0;
        },
        &traced);
    connection.exportEverything(target, DatabaseKey::passphrase(secret));
    // Switched off before anything else runs, since the callback writes into a local list through
    // a bare pointer.
    sqlite3_trace_v2(connection.handle(), 0, nullptr, nullptr);
    // With an empty list the loop below would pass without having checked anything. It looks for
    // "pass" only, the part of the secret before its apostrophe, so a copy with doubled quotes
    // would be found too.
    ASSERT_FALSE(traced.isEmpty());
    for (const QString &sql : traced)
        EXPECT_FALSE(sql.contains(QStringLiteral("pass"))) << sql.toStdString();
    SQLiteConnection copy(target, DatabaseKey::passphrase(secret));
    EXPECT_EQ(copy.scalar(QStringLiteral("SELECT a FROM t")), SQLiteValue::text(QStringLiteral("x")));

    // A failed export detaches again and passes its error on, without the key.
    const BrevastolError error = failure([&] {
        // The target now exists and is encrypted with the first secret, so another key cannot open
        // it. If it stayed attached, the list of databases would have two entries instead of one.
        connection.exportEverything(path("it's a copy.sqlite"), DatabaseKey::passphrase(QStringLiteral("other secret")));
    });
    EXPECT_FALSE(error.description().contains(QStringLiteral("other secret")));
    EXPECT_EQ(connection.query(QStringLiteral("SELECT name FROM pragma_database_list")).size(), 1)
        << "brevastol_target is detached";
}

// The name is put in double quotes and each quote inside is doubled: say "hi" becomes "say
// ""hi""". An empty name gives just the two outer quotes.
TEST(QuoteIdentifierTest, DoublesInnerQuotes)
{
    EXPECT_EQ(quoteIdentifier(QStringLiteral("name")), QStringLiteral("\"name\""));
    EXPECT_EQ(quoteIdentifier(QStringLiteral("say \"hi\"")), QStringLiteral("\"say \"\"hi\"\"\""));
    EXPECT_EQ(quoteIdentifier(QString()), QStringLiteral("\"\""));
}

TEST_F(SQLiteConnectionTest, AMainWriteLockLeavesAttachedDatabasesToOtherConnections)
{
    SQLiteConnection data(path("data.sqlite"));
    data.execute(QStringLiteral("CREATE TABLE \"t\" (\"v\" INTEGER)"));
    // The temporary connection is closed at the end of this line, so it holds no lock on the side
    // database afterwards.
    SQLiteConnection(path("side.sqlite")).execute(QStringLiteral("CREATE TABLE \"s\" (\"v\" INTEGER)"));
    data.execute(QStringLiteral("ATTACH DATABASE ? AS side"), {SQLiteValue::text(path("side.sqlite"))});
    SQLiteConnection side(path("side.sqlite"));
    sqlite3_busy_timeout(side.handle(), 0);

    // BEGIN IMMEDIATE holds every attached database's write lock.
    data.transaction([&] {
        EXPECT_THROW(side.execute(QStringLiteral("INSERT INTO \"s\" VALUES (1)")), BrevastolError);
    });

    // WHERE 0 matches no row, but the statement is still a write to main. Running it takes the
    // write lock of main and leaves the attached database alone.
    data.setMainWriteLock(QStringLiteral("DELETE FROM \"main\".\"t\" WHERE 0"));
    data.transaction([&] {
        side.execute(QStringLiteral("INSERT INTO \"s\" VALUES (2)"));
        data.execute(QStringLiteral("INSERT INTO \"t\" VALUES (2)"));
        // The main database is still locked for writers.
        SQLiteConnection other(path("data.sqlite"));
        sqlite3_busy_timeout(other.handle(), 0);
        EXPECT_THROW(other.execute(QStringLiteral("INSERT INTO \"t\" VALUES (3)")), BrevastolError);
    });
    // The insert of 1 was refused and the insert of 2 went through, so one row is left, here seen
    // through the attached name.
    EXPECT_EQ(data.scalar(QStringLiteral("SELECT count(*) FROM \"side\".\"s\"")), SQLiteValue::integer(1));

    // A statement that no longer fits falls back to locking everything.
    data.setMainWriteLock(QStringLiteral("DELETE FROM \"main\".\"gone\" WHERE 0"));
    // The table named in the lock statement does not exist, yet the transaction must start and
    // commit. Rows 2 and 4 are then in the table, while 3 was refused, which makes the count 2.
    data.transaction([&] { data.execute(QStringLiteral("INSERT INTO \"t\" VALUES (4)")); });
    EXPECT_EQ(data.scalar(QStringLiteral("SELECT count(*) FROM \"t\"")), SQLiteValue::integer(2));
}
