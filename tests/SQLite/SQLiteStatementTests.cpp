/*
 * Checks how values and rows pass through a prepared statement: binding, stepping, reading and
 * resetting. Where only the values matter they go through the connection's execute(), query() and
 * scalar(); where the state of the statement matters it comes from prepare() and is driven by
 * hand. There the order is bind(), then step(), then row() or value(), and reset() leads back to
 * the start. Each test has a new database file, so row numbers and counts begin from nothing.
 */
#include "SQLite/SQLiteConnection.h"
#include "SQLite/SQLiteStatement.h"
#include "SQLite/UUIDStorage.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <limits>

using namespace brevastol;

namespace {

class SQLiteStatementTest : public ::testing::Test {
protected:
    // Must be declared before the connection, whose initialiser asks it for a path. Members are
    // destroyed in reverse, so the database is closed before its folder goes.
    test::TemporaryFolder folder;
    SQLiteConnection connection{folder.filePath(QStringLiteral("values.sqlite"))};
};

} // namespace

TEST_F(SQLiteStatementTest, EveryValueRoundTrips)
{
    connection.executeScript(QStringLiteral("CREATE TABLE t (v)"));
    const QUuid id = QUuid::createUuid();
    // The order matters further down: the empty blob is seventh, so it is looked up by rowid 7,
    // and the UUID has to be last. The length of 3 is given because the first byte of that blob is
    // zero and would otherwise end it.
    const QList<SQLiteValue> values{
        SQLiteValue::integer(std::numeric_limits<std::int64_t>::min()),
        SQLiteValue::integer(std::numeric_limits<std::int64_t>::max()),
        SQLiteValue::real(-0.125),
        SQLiteValue::text(QStringLiteral("Grüße “quoted” 🙂")),
        SQLiteValue::text(QString()),
        SQLiteValue::blob(QByteArray("\x00\xff\x10", 3)),
        SQLiteValue::blob(QByteArray()),
        SQLiteValue::null(),
        UUIDStorage::value(id),
    };
    for (const SQLiteValue &value : values)
        connection.execute(QStringLiteral("INSERT INTO t (v) VALUES (?)"), {value}, true);
    const QList<SQLiteRow> rows = connection.query(QStringLiteral("SELECT v FROM t ORDER BY rowid"));
    // Stops the test here if a row is missing, since the loop reads rows by the index of the
    // values.
    ASSERT_EQ(rows.size(), values.size());
    for (qsizetype i = 0; i < values.size(); ++i)
        EXPECT_EQ(rows.at(i).first(), values.at(i)) << "row " << i;
    EXPECT_EQ(connection.scalar(QStringLiteral("SELECT typeof(v) FROM t WHERE rowid = 7")), SQLiteValue::text(QStringLiteral("blob")))
        << "an empty blob is stored as a zero-length blob, not NULL";
    EXPECT_EQ(UUIDStorage::uuid(rows.last().first()), id);
}

TEST_F(SQLiteStatementTest, TextWithANulRoundTripsWhole)
{
    connection.executeScript(QStringLiteral("CREATE TABLE t (v)"));
    const QString nul(QChar(u'\0'));
    // Each text has a NUL in another place. Code that measures a C string would stop at the first
    // one and keep only "before", or nothing at all where the NUL comes first.
    const QString cases[] = {
        QStringLiteral("before") + nul + QStringLiteral("after"),
        nul,
        nul + QStringLiteral("leading"),
        QStringLiteral("trailing") + nul,
        QStringLiteral("Grüße") + nul + nul + QStringLiteral("🙂") + nul,
        QString(3000, QChar(u'x')) + nul + QString(3000, QChar(u'y')), // longer than the bind's stack buffer
    };
    for (const QString &text : cases) {
        // Leaves the new text as the only row, so the queries below need no condition to find it.
        connection.execute(QStringLiteral("DELETE FROM t"));
        connection.execute(QStringLiteral("INSERT INTO t VALUES (?)"), {SQLiteValue::text(text)}, true);
        EXPECT_EQ(connection.scalar(QStringLiteral("SELECT v FROM t")), SQLiteValue::text(text)) << text.size();
        // Counted on a blob because SQLite's length() of a text stops at the first NUL. "before",
        // NUL and "after" give 12 bytes this way, but only 6 characters as text.
        EXPECT_EQ(connection.scalar(QStringLiteral("SELECT length(CAST(v AS BLOB)) FROM t")).asInteger(),
                  text.toUtf8().size());
        EXPECT_EQ(connection.scalar(QStringLiteral("SELECT count(*) FROM t WHERE v = ?"), {SQLiteValue::text(text)}).asInteger(), 1);
    }
    // A NUL that SQL itself put into a text is read too.
    EXPECT_EQ(connection.scalar(QStringLiteral("SELECT CAST(x'41004200' AS TEXT)")),
              SQLiteValue::text(QStringLiteral("A") + nul + QStringLiteral("B") + nul));
}

TEST_F(SQLiteStatementTest, BindingChecksTheParameterCount)
{
    const auto none = connection.prepare(QStringLiteral("SELECT 1"));
    EXPECT_NO_THROW(none->bind({}));
    // Too few and too many values are both refused. The wording follows each number separately: "1
    // value" but "2 values", "1 was" but "0 were". SQLite by itself would read a missing value as
    // NULL.
    const struct {
        const char *sql;
        QList<SQLiteValue> values;
        const char *sentence;
    } cases[] = {
        {"SELECT ?, ?", {SQLiteValue::integer(1)}, "This query expects 2 values but 1 was supplied."},
        {"SELECT ?, ?", {SQLiteValue::integer(1), SQLiteValue::integer(2), SQLiteValue::integer(3)},
         "This query expects 2 values but 3 were supplied."},
        {"SELECT ?", {}, "This query expects 1 value but 0 were supplied."},
    };
    for (const auto &c : cases) {
        const auto statement = connection.prepare(QString::fromUtf8(c.sql));
        try {
            statement->bind(c.values);
            ADD_FAILURE() << c.sentence;
        } catch (const BrevastolError &error) {
            EXPECT_EQ(error.englishMessage(), QString::fromUtf8(c.sentence));
            EXPECT_TRUE(error.arguments().isEmpty());
            EXPECT_EQ(error.technicalDetail(), QString::fromUtf8(c.sql));
        }
    }
}

TEST_F(SQLiteStatementTest, SteppingReadingAndColumnNames)
{
    connection.executeScript(QStringLiteral("CREATE TABLE t (a INTEGER, b TEXT); INSERT INTO t VALUES (1, 'x'), (2, 'y'), (3, 'z');"));
    const auto statement = connection.prepare(QStringLiteral("SELECT a AS first, b FROM t ORDER BY a"));
    EXPECT_EQ(statement->columnNames(), (QStringList{QStringLiteral("first"), QStringLiteral("b")}));
    ASSERT_TRUE(statement->step());
    EXPECT_EQ(statement->row(), (SQLiteRow{SQLiteValue::integer(1), SQLiteValue::text(QStringLiteral("x"))}));
    EXPECT_EQ(statement->value(1), SQLiteValue::text(QStringLiteral("x")));
    const SQLiteRow kept = statement->row();
    ASSERT_TRUE(statement->step());
    EXPECT_EQ(statement->row().first(), SQLiteValue::integer(2));
    EXPECT_EQ(kept.first(), SQLiteValue::integer(1)) << "a row kept by the caller never changes";
    // Two rows have already been read. Going back to the start is what lets allRows() return all
    // three and not just the last.
    statement->reset();
    const QList<SQLiteRow> all = statement->allRows();
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all.at(0).at(1), SQLiteValue::text(QStringLiteral("x")));
    EXPECT_EQ(all.at(2).at(1), SQLiteValue::text(QStringLiteral("z")));

    const auto select = connection.prepare(QStringLiteral("SELECT a FROM t"));
    EXPECT_NO_THROW(select->run()) << "run consumes every row of a SELECT";

    const auto failing = connection.prepare(QStringLiteral("SELECT a FROM t ORDER BY a"));
    int delivered = 0;
    try {
        // What the callback throws comes out of forEachRow() with its type and text unchanged.
        failing->forEachRow([&delivered](const SQLiteRow &) {
            if (++delivered == 2)
                throw std::runtime_error("stop");
        });
        ADD_FAILURE();
    } catch (const std::runtime_error &error) {
        EXPECT_STREQ(error.what(), "stop");
    }
    EXPECT_EQ(delivered, 2) << "the first row was delivered, the second stopped the loop";
}

TEST_F(SQLiteStatementTest, ResetClearsBindings)
{
    const auto statement = connection.prepare(QStringLiteral("SELECT ?"));
    statement->bind({SQLiteValue::integer(5)});
    EXPECT_EQ(statement->allRows().first().first(), SQLiteValue::integer(5));
    // SQLite's own reset keeps the bound values, so the 5 would come back here if reset() did not
    // clear them too. An unbound parameter reads as NULL.
    statement->reset();
    EXPECT_EQ(statement->allRows().first().first(), SQLiteValue::null());
}
