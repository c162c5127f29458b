/*
 * Pins down the SQL text that exports are written in and the rules by which such text is read
 * back. literal() and value() convert a single value each way; write() builds a whole script from
 * rows, and read() splits a script into statements and problems, both with the line they came
 * from. Reading doesn't stop at a statement it can't use: it reports it and goes on. The last two
 * tests run the sqlite3 shell over our dumps and read the shell's own output, so the expected
 * wording is also held against SQLite itself.
 */
#include "Schema/Table.h"
#include "SqliteShell.h"
#include "TestSupport.h"
#include "Transfer/Formats/SQLDump.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace brevastol;

namespace {

Field field(const char *name, FieldType type, bool required = false)
{
    Field result;
    result.id = QString::fromUtf8(name);
    result.name = QString::fromUtf8(name);
    result.type = type;
    result.required = required;
    return result;
}

// A record as the writer sees it: stored values by column name.
struct Row {
    QHash<QString, SQLiteValue> values;
    SQLiteValue storedValue(const QString &name) const { return values.value(name); }
};

// Just id is required, and photo has an image type: that is the column whose content the last
// argument of write() switches on or off.
Table peopleWithFields()
{
    Table table;
    table.id = QStringLiteral("t1");
    table.name = QStringLiteral("People");
    table.fields = {field("id", FieldType::uuid, true), field("name", FieldType::text), field("photo", FieldType::image)};
    return table;
}

// The texts hold what could break a script: a single quote, a semicolon, a comment marker and a
// line feed. One record has a picture and the other has NULL, so the photo column is tried with
// both.
QList<Row> twoPeople()
{
    return {
        Row{{{QStringLiteral("id"), SQLiteValue::blob(QByteArray::fromHex("00112233445566778899aabbccddeeff"))},
             {QStringLiteral("name"), SQLiteValue::text(QStringLiteral("It's Ann"))},
             {QStringLiteral("photo"), SQLiteValue::blob(QByteArray("KXTF-picture"))}}},
        Row{{{QStringLiteral("id"), SQLiteValue::blob(QByteArray::fromHex("ffeeddccbbaa99887766554433221100"))},
             {QStringLiteral("name"), SQLiteValue::text(QStringLiteral("Bo; -- not a comment\nsecond line"))},
             {QStringLiteral("photo"), SQLiteValue::null()}}},
    };
}

} // namespace

TEST(SQLDumpTest, WritesTheLayoutLineByLine)
{
    const Table table = peopleWithFields();
    // The first flag asks for the CREATE TABLE statement, the second for pictures. With pictures
    // off the first record's photo becomes NULL, though the column itself stays in the list. The
    // line feed in the second record is written as the two characters \n and put back by
    // replace(), so each record takes one line.
    const QString dump = SQLDump::write(twoPeople(), table, table.fields, true, false);
    const QString expected = QStringLiteral(
        "-- Brevastol export · table \"People\" · 2 record(s)\n"
        "-- Values are SQLite's own storage classes; amounts are whole minor units.\n"
        "\n"
        "CREATE TABLE IF NOT EXISTS \"People\" (\n"
        "  \"id\" BLOB PRIMARY KEY NOT NULL,\n"
        "  \"name\" TEXT,\n"
        "  \"photo\" BLOB\n"
        ");\n"
        "\n"
        "BEGIN TRANSACTION;\n"
        "INSERT INTO \"People\" (\"id\", \"name\", \"photo\") VALUES (X'00112233445566778899aabbccddeeff', 'It''s Ann', NULL);\n"
        "INSERT INTO \"People\" (\"id\", \"name\", \"photo\") VALUES (X'ffeeddccbbaa99887766554433221100', replace('Bo; -- not a comment\\nsecond line','\\n',char(10)), NULL);\n"
        "COMMIT;\n");
    EXPECT_EQ(dump, expected);
    EXPECT_TRUE(SQLDump::write(twoPeople(), table, table.fields, false, true).contains(QStringLiteral("'KXTF-picture'")) == false);
    EXPECT_TRUE(SQLDump::write(twoPeople(), table, table.fields, false, true).contains(QStringLiteral("X'4b5854462d70696374757265'")));

    // No rows still give a complete script with an empty transaction. Reading it equals an empty
    // Reading, so comments, BEGIN and COMMIT count neither as statements nor as problems.
    const QString empty = SQLDump::write(QList<Row>(), table, table.fields, false, false);
    EXPECT_EQ(empty, QStringLiteral("-- Brevastol export · table \"People\" · 0 record(s)\n"
                                    "-- Values are SQLite's own storage classes; amounts are whole minor units.\n\n"
                                    "BEGIN TRANSACTION;\nCOMMIT;\n"));
    EXPECT_EQ(SQLDump::read(empty), SQLDump::Reading());

    // Ten field types come down to four column types: amount and boolean are both INTEGER, for
    // example, and date, time and timestamp are TEXT. A uuid field isn't a primary key by its
    // type: u is a plain BLOB, while id above became PRIMARY KEY. A double quote in the table name
    // is doubled.
    const QList<Field> typed = {field("t", FieldType::text), field("i", FieldType::integer), field("d", FieldType::decimal),
                                field("a", FieldType::amount, true), field("dt", FieldType::date), field("tm", FieldType::time),
                                field("ts", FieldType::timestamp), field("b", FieldType::boolean), field("f", FieldType::file),
                                field("u", FieldType::uuid)};
    Table other = table;
    other.name = QStringLiteral("Odd \"name\"");
    EXPECT_EQ(SQLDump::createStatement(other, typed),
              QStringLiteral("CREATE TABLE IF NOT EXISTS \"Odd \"\"name\"\"\" (\n  \"t\" TEXT,\n  \"i\" INTEGER,\n  \"d\" REAL,\n"
                             "  \"a\" INTEGER NOT NULL,\n  \"dt\" TEXT,\n  \"tm\" TEXT,\n  \"ts\" TEXT,\n  \"b\" INTEGER,\n"
                             "  \"f\" BLOB,\n  \"u\" BLOB\n);"));
}

TEST(SQLDumpTest, LiteralsBothWays)
{
    // These pairs must hold in both directions, so a literal has to keep its storage class: 3.0
    // carries a decimal point because 3 would come back as an integer. Infinity has no literal of
    // its own; 1e999 is too large for a double and reads as infinity. For line feeds the markers
    // are tried in turn: \n, then \012, then (\n0), then (\n1). The text made of \n and a real
    // line feed already holds the first marker, so it gets \012. Both kinds of break together nest
    // two replace() calls, with the one for returns inside.
    const struct {
        SQLiteValue value;
        const char *literal;
    } written[] = {
        {SQLiteValue::integer(42), "42"},
        {SQLiteValue::integer(-7), "-7"},
        {SQLiteValue::real(3), "3.0"},
        {SQLiteValue::real(0.25), "0.25"},
        {SQLiteValue::real(1e-05), "1e-05"},
        {SQLiteValue::text(QStringLiteral("It's")), "'It''s'"},
        {SQLiteValue::blob({}), "X''"},
        {SQLiteValue::blob(QByteArray("\x0A\xFF", 2)), "X'0aff'"},
        {SQLiteValue::null(), "NULL"},
        {SQLiteValue::real(std::numeric_limits<double>::infinity()), "1e999"},
        // Line breaks as the sqlite3 shell writes them: a marker in the text that replace()
        // turns back, carriage returns inside, line feeds outside.
        {SQLiteValue::text(QStringLiteral("a\nb")), "replace('a\\nb','\\n',char(10))"},
        {SQLiteValue::text(QStringLiteral("a\rb")), "replace('a\\rb','\\r',char(13))"},
        {SQLiteValue::text(QStringLiteral("\r\n\t\"")), "replace(replace('\\r\\n\t\"','\\r',char(13)),'\\n',char(10))"},
        {SQLiteValue::text(QStringLiteral("it's\n")), "replace('it''s\\n','\\n',char(10))"},
        // A text that holds a marker itself gets the next one.
        {SQLiteValue::text(QStringLiteral("\\n\n")), "replace('\\n\\012','\\012',char(10))"},
        {SQLiteValue::text(QStringLiteral("\\n\\012\\r\\015\n\r")),
         "replace(replace('\\n\\012\\r\\015(\\n0)(\\r0)','(\\r0)',char(13)),'(\\n0)',char(10))"},
        {SQLiteValue::text(QStringLiteral("(\\n0)\\n\\012\n")), "replace('(\\n0)\\n\\012(\\n1)','(\\n1)',char(10))"},
    };
    for (const auto &c : written) {
        EXPECT_EQ(SQLDump::literal(c.value), QString::fromUtf8(c.literal));
        EXPECT_EQ(SQLDump::value(QString::fromUtf8(c.literal)), c.value) << c.literal;
    }
    for (double number : {0.1, -2.5e-300, 1.7976931348623157e308, 123456789.125, 1e21})
        EXPECT_EQ(SQLDump::value(SQLDump::literal(SQLiteValue::real(number))), SQLiteValue::real(number));

    // These are read one way, since several spellings can lead to one value: 007 and +5 are plain
    // integers. The integer range ends at 9223372036854775807; the next number up no longer fits
    // 64 bits and becomes a real. In a blob, a pair that isn't hex and a lone last digit are
    // dropped, so X'0g12' and X'123' both give the single byte 12.
    const struct {
        const char *literal;
        std::optional<SQLiteValue> value;
    } read[] = {
        {"007", SQLiteValue::integer(7)},
        {"+5", SQLiteValue::integer(5)},
        {"9223372036854775807", SQLiteValue::integer(9223372036854775807LL)},
        {"-9223372036854775808", SQLiteValue::integer(-9223372036854775807LL - 1)},
        {"9223372036854775808", SQLiteValue::real(9223372036854775808.0)},
        {"1e3", SQLiteValue::real(1000)},
        {".5", SQLiteValue::real(0.5)},
        {"1.0000000000000000047e+300", SQLiteValue::real(1e300)},
        {"x'0A0b'", SQLiteValue::blob(QByteArray("\x0A\x0B", 2))},
        {"X'0g12'", SQLiteValue::blob(QByteArray("\x12", 1))},
        {"X'123'", SQLiteValue::blob(QByteArray("\x12", 1))},
        {"  null ", SQLiteValue::null()},
        // SQLite's own words for yes and no are the numbers it stores for them.
        {"TRUE", SQLiteValue::integer(1)},
        {"false", SQLiteValue::integer(0)},
        // Anything else SQLite would have to work out is no value: none, never its text.
        {"CURRENT_TIMESTAMP", std::nullopt},
        {"nan", std::nullopt},
        {"", std::nullopt},
        {"1+1", std::nullopt},
        {"-x'00'", std::nullopt},
        {"'a' 'b'", std::nullopt},
        {"'unclosed", std::nullopt},
    };
    for (const auto &c : read)
        EXPECT_EQ(SQLDump::value(QString::fromUtf8(c.literal)), c.value) << c.literal;
    // NaN is written as NULL and so can't be read back as itself, which keeps it out of the
    // two-way table.
    EXPECT_EQ(SQLDump::literal(SQLiteValue::real(std::nan(""))), QStringLiteral("NULL"));
}

// The sqlite3 shell writes a text holding line breaks as an expression that puts them back;
// such a text reads as the text SQLite would store. Any other expression is refused.
TEST(SQLDumpTest, ReadsTheShellsLineBreakFormsAndRefusesOtherExpressions)
{
    // An entry without a text means that the literal must be refused as a whole, even if its start
    // is readable, as with the trailing junk. Nested calls work from the inside out: the inner
    // replace() puts the returns back, then the outer one the line feeds. In 'a\n\012b' just \012
    // is the marker, so the characters \n stay and the result is a\n, a line feed and b.
    // char(1114112) is one past the last Unicode code point and gives the replacement character
    // U+FFFD.
    const struct {
        const char *literal;
        std::optional<QString> text;
    } cases[] = {
        {"replace('line1\\nline2','\\n',char(10))", QStringLiteral("line1\nline2")},
        {"replace(replace('cr\\rlf\\r\\nx''y','\\r',char(13)),'\\n',char(10))", QStringLiteral("cr\rlf\r\nx'y")},
        {"replace('\\n','\\n',char(10))", QStringLiteral("\n")},
        // When the text holds the marker itself, the shell picks another one.
        {"replace('a\\n\\012b','\\012',char(10))", QStringLiteral("a\\n\nb")},
        {"REPLACE ( 'a(\\n0)b' , '(\\n0)' , CHAR ( 10 ) )", QStringLiteral("a\nb")},
        // Older shells joined the pieces instead.
        {"'one'||char(13,10)||'two'", QStringLiteral("one\r\ntwo")},
        {"char(72, 105)", QStringLiteral("Hi")},
        {"char()", QString()},
        {"char(1114112)", QString(QChar(0xFFFD))},
        {"replace('keep','',char(10))", QStringLiteral("keep")},
        {"replace('a-b','-','')", QStringLiteral("ab")},
        {"f(1, 2)", std::nullopt},
        {"lower('A')", std::nullopt},
        {"replace('a','b')", std::nullopt},
        {"replace('a','b',char(10),'c')", std::nullopt},
        {"char(x)", std::nullopt},
        {"char(10", std::nullopt},
        {"'a'||", std::nullopt},
        {"'a'||1", std::nullopt},
        {"replace('a','a',char(10)) junk", std::nullopt},
    };
    for (const auto &c : cases) {
        const std::optional<SQLiteValue> value = SQLDump::value(QString::fromUtf8(c.literal));
        if (c.text)
            EXPECT_EQ(value, SQLiteValue::text(*c.text)) << c.literal;
        else
            EXPECT_EQ(value, std::nullopt) << c.literal;
    }
    // Nesting without end is refused, not followed down until the stack runs out.
    QString deep;
    for (int i = 0; i < 100000; ++i)
        deep += QStringLiteral("replace(");
    EXPECT_EQ(SQLDump::value(deep + QStringLiteral("'a'")), std::nullopt);

    const SQLDump::Reading reading = SQLDump::read(QStringLiteral(
        "INSERT INTO t(a,b) VALUES(replace('x\\ny','\\n',char(10)),1);\n"             // 1
        "INSERT INTO t(a,b) VALUES(CURRENT_TIMESTAMP,2);\n"                            // 2
        "INSERT INTO t(a,b) VALUES(hex(randomblob(16)), 'a very long text that goes on and on');\n" // 3
        "INSERT INTO t(a,b) VALUES('z',3);\n"));                                      // 4
    ASSERT_EQ(reading.statements.size(), 2);
    EXPECT_EQ(reading.statements.at(0).values.at(0), SQLiteValue::text(QStringLiteral("x\ny")));
    EXPECT_EQ(reading.statements.at(1).line, 4);
    const QList<SQLDump::Problem> expected = {
        {2, QStringLiteral("“CURRENT_TIMESTAMP” is an expression, not a value — only numbers, texts, blobs and NULL are read.")},
        {3, QStringLiteral("“hex(randomblob(16))” is an expression, not a value — only numbers, texts, blobs and NULL are read.")},
    };
    EXPECT_EQ(reading.problems, expected);
}

TEST(SQLDumpTest, ReadsItsOwnDumpWithLinesAndProblems)
{
    const Table table = peopleWithFields();
    const QString dump = SQLDump::write(twoPeople(), table, table.fields, true, false);
    // The second pass turns each line end into CR LF. A pair must count as one line break, or the
    // expected line numbers would no longer match: 4 for CREATE, 11 and 12 for the records.
    for (const QString &text : {dump, QString(dump).replace(QStringLiteral("\n"), QStringLiteral("\r\n"))}) {
        const SQLDump::Reading reading = SQLDump::read(text);
        ASSERT_EQ(reading.statements.size(), 2);
        ASSERT_EQ(reading.problems.size(), 1);
        EXPECT_EQ(reading.problems.first(), (SQLDump::Problem{4, QStringLiteral("CREATE is not an import — only INSERT is read.")}));
        const SQLDump::Statement &first = reading.statements.at(0);
        EXPECT_EQ(first.table, QStringLiteral("People"));
        EXPECT_EQ(first.columns, (QStringList{QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("photo")}));
        EXPECT_EQ(first.line, 11);
        EXPECT_EQ(first.values.at(1), SQLiteValue::text(QStringLiteral("It's Ann")));
        EXPECT_EQ(first.values.at(2), SQLiteValue::null());
        const SQLDump::Statement &second = reading.statements.at(1);
        EXPECT_EQ(second.line, 12);
        // Inside the string a CR LF pair stays what it was.
        EXPECT_EQ(QString(second.values.at(1).asText()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
                  QStringLiteral("Bo; -- not a comment\nsecond line"));
    }

    Table quoted = table;
    quoted.name = QStringLiteral("We \"quote\"");
    quoted.fields[1].name = QStringLiteral("full \"name\"");
    const SQLDump::Reading back = SQLDump::read(SQLDump::write(twoPeople(), quoted, quoted.fields, false, false));
    ASSERT_EQ(back.statements.size(), 2);
    EXPECT_EQ(back.statements.first().table, quoted.name);
    EXPECT_EQ(back.statements.first().columns.at(1), QStringLiteral("full \"name\""));
}

TEST(SQLDumpTest, ReadsForeignStatementsAndReportsTheRest)
{
    const QString text = QStringLiteral(
        "PRAGMA foreign_keys=OFF;\n"                          // 1
        "INSERT INTO t VALUES (1, 2);\n"                      // 2
        "insert into [t] ([a], [b]) values (1, 'x');\n"       // 3
        "INSERT INTO t (a, b) VALUES (1);\n"                  // 4
        "INSERT OR REPLACE INTO main.t (a) VALUES (NULL);\n"  // 5
        "-- a comment line\n"                                 // 6
        "  INSERT INTO `t` (`a`) VALUES ('semi;colon');\n"    // 7
        "UPDATE t SET a = 1;\n"                               // 8
        "END TRANSACTION;\n"                                  // 9
        "ROLLBACK;\n"                                         // 10
        "/* block */ DELETE FROM t;\n"                        // 11
        "INSERT INTO t (a, b) VALUES (f(1, 2), 'two'), (3, 4);\n" // 12
        "INSERT INTO \"t\"(\"a\",\"b\") VALUES(X'00',-1.5)"   // 13, no semicolon
    );
    const SQLDump::Reading reading = SQLDump::read(text);
    ASSERT_EQ(reading.statements.size(), 4);
    EXPECT_EQ(reading.statements.at(0),
              (SQLDump::Statement{QStringLiteral("t"), {QStringLiteral("a"), QStringLiteral("b")},
                                  {SQLiteValue::integer(1), SQLiteValue::text(QStringLiteral("x"))}, 3}));
    EXPECT_EQ(reading.statements.at(1),
              (SQLDump::Statement{QStringLiteral("t"), {QStringLiteral("a")}, {SQLiteValue::null()}, 5}));
    EXPECT_EQ(reading.statements.at(2),
              (SQLDump::Statement{QStringLiteral("t"), {QStringLiteral("a")}, {SQLiteValue::text(QStringLiteral("semi;colon"))}, 7}));
    EXPECT_EQ(reading.statements.at(3),
              (SQLDump::Statement{QStringLiteral("t"), {QStringLiteral("a"), QStringLiteral("b")},
                                  {SQLiteValue::blob(QByteArray(1, '\0')), SQLiteValue::real(-1.5)}, 13}));
    const QList<SQLDump::Problem> expected = {
        {2, QStringLiteral("This INSERT could not be read.")},
        {4, QStringLiteral("This INSERT could not be read.")},
        {8, QStringLiteral("UPDATE is not an import — only INSERT is read.")},
        {10, QStringLiteral("ROLLBACK is not an import — only INSERT is read.")},
        {11, QStringLiteral("/* is not an import — only INSERT is read.")},
        {12, QStringLiteral("This INSERT could not be read.")},
    };
    EXPECT_EQ(reading.problems, expected);
    // Commas inside quotes or parentheses don't divide the list. The blank between two commas
    // stays as an empty piece, while the blank after the last comma is dropped, so the four
    // dividing commas give four pieces and not five.
    EXPECT_EQ(SQLDump::split(QStringLiteral("a, 'b,''c', f(1,2), , ")),
              (QStringList{QStringLiteral("a"), QStringLiteral("'b,''c'"), QStringLiteral("f(1,2)"), QString()}));
    EXPECT_EQ(SQLDump::unquote(QStringLiteral(" main.People ")), QStringLiteral("People"));
    // A doubled closing bracket stays doubled, whereas a doubled quote becomes one.
    EXPECT_EQ(SQLDump::unquote(QStringLiteral("[we]]ird]")), QStringLiteral("we]]ird"));
    EXPECT_EQ(SQLDump::unquote(QStringLiteral("\"a\"\"b\"")), QStringLiteral("a\"b"));
}

TEST(SQLDumpTest, TheSqliteShellRunsOurDumpsAndWeReadItsInsertMode)
{
    test::TemporaryFolder folder;
    const QString database = folder.filePath(QStringLiteral("people.sqlite"));
    Table table = peopleWithFields();
    table.fields.append({field("score", FieldType::decimal), field("count", FieldType::integer)});
    QList<Row> rows = twoPeople();
    rows[0].values.insert(QStringLiteral("score"), SQLiteValue::real(0.1));
    // The smallest 64-bit integer has to be computed, since 9223372036854775808 doesn't fit a long
    // long before the minus is applied.
    rows[0].values.insert(QStringLiteral("count"), SQLiteValue::integer(-9223372036854775807LL - 1));
    rows[1].values.insert(QStringLiteral("score"), SQLiteValue::real(1e-05));
    rows[1].values.insert(QStringLiteral("count"), SQLiteValue::integer(42));

    // The database file is new, so the dump must bring the table with it; pictures are on to test
    // that blobs survive the trip.
    const QString dump = SQLDump::write(rows, table, table.fields, true, true);
    const test::ShellResult load = test::sqliteShell(database, {}, dump.toUtf8());
    ASSERT_EQ(load.exitCode, 0) << load.errors.toStdString();
    // Sorting by count puts the first record first, as it holds the smallest 64-bit integer, so
    // the output and rows share their order.
    const test::ShellResult check = test::sqliteShell(database, {QStringLiteral("-separator"), QStringLiteral("|"),
                                                 QStringLiteral("SELECT hex(id), name, hex(photo), typeof(photo), score, count FROM People ORDER BY count")});
    ASSERT_EQ(check.exitCode, 0) << check.errors.toStdString();
    // A NULL photo prints as nothing between two bars, so typeof() is what shows that it's NULL
    // and not an empty blob. The line feed in the second name splits its record over two lines.
    EXPECT_EQ(QString::fromUtf8(check.output),
              QStringLiteral("00112233445566778899AABBCCDDEEFF|It's Ann|4B5854462D70696374757265|blob|0.1|-9223372036854775808\n"
                             "FFEEDDCCBBAA99887766554433221100|Bo; -- not a comment\nsecond line||null|1.0e-05|42\n"));

    // The shell's own INSERT mode, with the column names it writes when headers are on.
    const test::ShellResult made = test::sqliteShell(database, {QStringLiteral("-cmd"), QStringLiteral(".headers on"),
                                                QStringLiteral("-cmd"), QStringLiteral(".mode insert People"),
                                                QStringLiteral("SELECT id, photo, score, count, 'O''Neil, \"Jr\"' AS \"full name\", "
                                                               "name || char(13) || 'x' || char(13, 10) AS name FROM People ORDER BY count")});
    ASSERT_EQ(made.exitCode, 0) << made.errors.toStdString();
    const SQLDump::Reading reading = SQLDump::read(QString::fromUtf8(made.output));
    EXPECT_TRUE(reading.problems.isEmpty());
    ASSERT_EQ(reading.statements.size(), 2) << made.output.toStdString();
    const SQLDump::Statement &first = reading.statements.at(0);
    EXPECT_EQ(first.table, QStringLiteral("People"));
    // The columns follow the query and not the table, so name comes last, and an alias with a
    // space in it must lose its quotes.
    EXPECT_EQ(first.columns, (QStringList{QStringLiteral("id"), QStringLiteral("photo"), QStringLiteral("score"),
                                          QStringLiteral("count"), QStringLiteral("full name"), QStringLiteral("name")}));
    // The query appends a return, an x and a CR LF pair to each name, so one text holds both a
    // lone return and a pair; the doubled quote in It's must come back single too.
    EXPECT_EQ(first.values.at(5), SQLiteValue::text(QStringLiteral("It's Ann\rx\r\n")));
    EXPECT_EQ(reading.statements.at(1).values.at(5),
              SQLiteValue::text(QStringLiteral("Bo; -- not a comment\nsecond line\rx\r\n")));
    EXPECT_EQ(first.values.at(0), rows[0].values.value(QStringLiteral("id")));
    EXPECT_EQ(first.values.at(1), rows[0].values.value(QStringLiteral("photo")));
    EXPECT_EQ(first.values.at(2), SQLiteValue::real(0.1));
    EXPECT_EQ(first.values.at(3), SQLiteValue::integer(-9223372036854775807LL - 1));
    EXPECT_EQ(first.values.at(4), SQLiteValue::text(QStringLiteral("O'Neil, \"Jr\"")));
    EXPECT_EQ(reading.statements.at(1).values.at(1), SQLiteValue::null());
    EXPECT_EQ(reading.statements.at(1).values.at(2), SQLiteValue::real(1e-05));
}

// Carriage returns and line feeds in every arrangement, written as the shell writes them:
// the shell reads our dump into the same bytes and dumps them in the same words, and we
// read its dump back into the same texts.
TEST(SQLDumpTest, LineBreaksTravelBetweenUsAndTheSqliteShellByteForByte)
{
    // GTEST_SKIP() also returns from the test, so nothing below runs without the shell.
    if (!test::hasSqliteShell())
        GTEST_SKIP() << "the sqlite3 shell is not installed";
    // Breaks stand alone, in pairs, reversed, and at the start and end. Two texts contain the
    // markers themselves, so other markers have to be picked for them; the last one has no break
    // and needs no replace().
    const QStringList texts{
        QStringLiteral("lone\rreturn"),
        QStringLiteral("cr lf\r\ninside"),
        QStringLiteral("line\nfeed"),
        QStringLiteral("\r\n\t\""),
        QStringLiteral("\rstarts, ends\r"),
        QStringLiteral("lf cr\n\r and \r\r\n\n"),
        QStringLiteral("it's \\n\\r written\r\n"),
        QStringLiteral("\\n\\012\\r\\015 (\\n0)\n\r"),
        QStringLiteral("grüße 🙂\r"),
        QStringLiteral("plain"),
    };
    Table table;
    table.id = QStringLiteral("t.cells");
    table.name = QStringLiteral("Cells");
    table.fields = {field("n", FieldType::integer), field("v", FieldType::text)};
    QList<Row> rows;
    for (qsizetype i = 0; i < texts.size(); ++i)
        rows.append(Row{{{QStringLiteral("n"), SQLiteValue::integer(i)}, {QStringLiteral("v"), SQLiteValue::text(texts[i])}}});

    test::TemporaryFolder folder;
    const QString database = folder.filePath(QStringLiteral("cells.sqlite"));
    const QString dump = SQLDump::write(rows, table, table.fields, true, false);
    const test::ShellResult load = test::sqliteShell(database, {}, dump.toUtf8());
    ASSERT_EQ(load.exitCode, 0) << load.errors.toStdString();

    // Hex of the stored bytes shows returns and line feeds as digits, so printing can't change or
    // hide them.
    const test::ShellResult stored = test::sqliteShell(database, {QStringLiteral("SELECT n, hex(CAST(v AS BLOB)) FROM Cells ORDER BY n")});
    ASSERT_EQ(stored.exitCode, 0) << stored.errors.toStdString();
    QByteArray expectedBytes;
    // hex() gives capital letters, hence toUpper(). The last line, for example, is 9|706C61696E.
    for (qsizetype i = 0; i < texts.size(); ++i)
        expectedBytes += QByteArray::number(i) + '|' + texts[i].toUtf8().toHex().toUpper() + '\n';
    EXPECT_EQ(stored.output, expectedBytes);

    const test::ShellResult shellDump = test::sqliteShell(database, {QStringLiteral(".dump Cells")});
    ASSERT_EQ(shellDump.exitCode, 0) << shellDump.errors.toStdString();
    // Splitting at line feeds works because a break inside a text is written as a marker, which
    // keeps each INSERT on one line.
    const QList<QByteArray> lines = shellDump.output.split('\n');
    for (qsizetype i = 0; i < texts.size(); ++i) {
        // Here literal() has to match the shell word for word, including its choice of marker. The
        // text at index 2 gives INSERT INTO Cells VALUES(2,replace('line\nfeed','\n',char(10)));
        const QByteArray line = "INSERT INTO Cells VALUES(" + QByteArray::number(i) + ','
            + SQLDump::literal(SQLiteValue::text(texts[i])).toUtf8() + ");";
        EXPECT_TRUE(lines.contains(line)) << line.toStdString() << "\nnot in\n" << shellDump.output.toStdString();
    }

    // The shell's INSERT mode names the columns, which is what an import reads.
    const test::ShellResult inserts = test::sqliteShell(database, {QStringLiteral("-cmd"), QStringLiteral(".headers on"),
                                                   QStringLiteral("-cmd"), QStringLiteral(".mode insert Cells"),
                                                   QStringLiteral("SELECT n, v FROM Cells ORDER BY n")});
    ASSERT_EQ(inserts.exitCode, 0) << inserts.errors.toStdString();
    const SQLDump::Reading reading = SQLDump::read(QString::fromUtf8(inserts.output));
    EXPECT_TRUE(reading.problems.isEmpty());
    ASSERT_EQ(reading.statements.size(), texts.size()) << inserts.output.toStdString();
    for (qsizetype i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(reading.statements[i].values, (QList<SQLiteValue>{SQLiteValue::integer(i), SQLiteValue::text(texts[i])}))
            << texts[i].toStdString();
    }

    // And our own dump reads back the same, whatever line breaks its lines end with.
    for (const QString &text : {dump, QString(dump).replace(u'\n', QStringLiteral("\r\n"))}) {
        // These dumps contain CREATE TABLE, which read() reports as a problem, so just the
        // statements are checked here, unlike for the shell's INSERT output.
        const SQLDump::Reading ours = SQLDump::read(text);
        ASSERT_EQ(ours.statements.size(), texts.size());
        for (qsizetype i = 0; i < texts.size(); ++i)
            EXPECT_EQ(ours.statements[i].values.at(1), SQLiteValue::text(texts[i])) << texts[i].toStdString();
    }
}
