/*
 * Drives the transfer engine through real files and databases: records are saved through a
 * session, exported, imported into a new database, and the stored values compared. Other tests
 * hand the engine files written by hand or by the sqlite3 shell, and check the counts, the
 * problems with their line numbers, and that a stopped import leaves the table as it was. The
 * fixture gives each test its own database, session and engine; the last two groups of row tests
 * build theirs inside a lambda, so that the same file can be imported in two ways and the outcomes
 * compared. Records are mostly matched by index, which relies on reading them back in a fixed
 * order.
 */
#include "Data/Queries/Query.h"
#include "Data/StoredFile.h"
#include "SqliteShell.h"
#include "Support/BrevastolError.h"
#include "SQLite/UUIDStorage.h"
#include "Support/CancelToken.h"
#include "Transfer/TransferCancelled.h"
#include "Transfer/TransferEngine.h"
#include "Transfer/Formats/XMLToolkit.h"
#include "TransferSessionSupport.h"

#include <QJsonDocument>
#include <limits>

using namespace brevastol;
using namespace brevastol::test;

namespace {

const QString items = QStringLiteral("Items");
const QString engineTable = QStringLiteral("People");

SQLiteValue engineText(const QString &value)
{
    return SQLiteValue::text(value);
}

// Wraps the bytes in the stored form of a file, with the same name and type whatever the bytes
// are, so even the PDF sample is called photo.jpg. Tests should therefore draw no conclusions from
// the name or type.
SQLiteValue picture(const QByteArray &bytes)
{
    StoredFile file;
    file.name = QStringLiteral("photo.jpg");
    file.type = QStringLiteral("jpg");
    file.bytes = bytes;
    return SQLiteValue::blob(file.storage());
}

// Unwraps only the contents of a stored file and drops its name and type. A value that is no blob
// gives an empty array, so null and an empty file look alike here and a caller that cares must
// also compare isNull().
QByteArray bytesOf(const SQLiteValue &value)
{
    return value.kind() == SQLiteValue::Kind::blob ? StoredFile::read(value.asBlob()).bytes : QByteArray();
}

// A JPEG's first bytes: their Base64 begins with "/9j/", which must never be taken for a path.
const QByteArray jpegBytes = QByteArray::fromHex("ffd8ffe000104a464946000101");

// Every row a query answers, one line each, its cells between bars.
QStringList rowsText(DatabaseSession &session, const QString &sql)
{
    QStringList rows;
    for (const SQLiteRow &row : session.connection().query(sql)) {
        // A null is spelled out as a word, so it can be told from an empty text in the joined
        // line.
        QStringList cells;
        for (const SQLiteValue &value : row)
            cells.append(value.isNull() ? QStringLiteral("null") : value.textValue().value_or(QString::number(*value.integerValue())));
        rows.append(cells.join(QLatin1Char('|')));
    }
    return rows;
}

// Another kind of session, which could send its queries anywhere: it asks for every key
// of an import through its queries.
class ElsewhereSession : public DatabaseSession {
public:
    using DatabaseSession::DatabaseSession;
};

// Sorting by name gives two databases the same order, so copies can be compared with originals
// index by index. This holds only while the names in a test are distinct; tests that compare with
// a literal list also pick names that sort in the list's order.
QList<RecordPointer> allRecords(DatabaseSession &session, const QString &table)
{
    return session.records(Query(table).ordered(QStringLiteral("name")));
}

// The order of the members matters: the session is opened from the database and the engine refers
// to the session, so each has to be built after, and destroyed before, the one it depends on.
// GoogleTest makes a new fixture for each test, so no rows carry over.
class TransferEngineTest : public ::testing::Test {
protected:
    TransferDatabase database;
    std::shared_ptr<DatabaseSession> session = database.open();
    TransferEngine engine{*session};

    // Saves through the session like any other record and returns it, so a test can look it up
    // again by its id. The hash has no fixed order, so the outcome must not depend on which field
    // is set first.
    RecordPointer saved(const QString &table, const QHash<QString, SQLiteValue> &values)
    {
        RecordPointer record = session->create(table);
        for (auto it = values.begin(); it != values.end(); ++it)
            record->setStoredValue(it.value(), it.key());
        session->save(record);
        return record;
    }

    // Two records that complement each other: one with awkward values in many kinds of field, one
    // that sets three fields and leaves the rest unset, so missing values have to make the trip
    // too.
    void fillItems()
    {
        // The name holds a comma, quotes, a line break and a tab, which are the very characters
        // that separate or quote cells in delimited files. The real 0.1 has no exact binary form,
        // so it comes back equal only if enough digits are written.
        saved(items, {{QStringLiteral("name"), engineText(QStringLiteral("Anvil, \"heavy\"\nline two\ttabbed"))},
                      {QStringLiteral("count"), SQLiteValue::integer(-42)},
                      {QStringLiteral("ratio"), SQLiteValue::real(0.1)},
                      {QStringLiteral("price"), SQLiteValue::integer(1999)},
                      {QStringLiteral("born"), engineText(QStringLiteral("2024-01-15"))},
                      {QStringLiteral("starts"), engineText(QStringLiteral("09:30:00"))},
                      {QStringLiteral("seen"), engineText(QStringLiteral("2024-01-15T10:20:30.456Z"))},
                      {QStringLiteral("active"), SQLiteValue::integer(1)},
                      {QStringLiteral("photo"), picture(jpegBytes)},
                      {QStringLiteral("document"), picture(QByteArray("%PDF-1.4 tiny"))},
                      {QStringLiteral("reference"), UUIDStorage::value(QUuid::createUuid())}});
        // The angle brackets and ampersand need escaping in XML, and the accented letters depend
        // on the encoding. The zeros in count and active must come back as zeros and not as nulls.
        saved(items, {{QStringLiteral("name"), engineText(QStringLiteral("Bolt <&> ünïcödé"))},
                      {QStringLiteral("count"), SQLiteValue::integer(0)},
                      {QStringLiteral("active"), SQLiteValue::integer(0)}});
    }

    // Takes the names from the schema, so a field added to the table is covered by the round trip
    // without a change here. The table is copied first, so the loop does not depend on how long
    // the schema it came from lives.
    static QStringList ownFields()
    {
        QStringList names;
        const Table table = *transferSchema().table(QStringLiteral("Items"));
        for (const Field &field : table.fields)
            names.append(field.name);
        return names;
    }
};

} // namespace

// MARK: Round trips

TEST_F(TransferEngineTest, EveryFormatBringsBackEveryValue)
{
    fillItems();
    // Read once before the loop, so each format is measured against the same originals and not
    // against the copy made by the format before it.
    const QList<RecordPointer> originals = allRecords(*session, items);
    for (const TransferFormat format : TransferFormat::allCases()) {
        SCOPED_TRACE(format.rawValue().toStdString());
        const QString path = database.filePath(QStringLiteral("items.") + format.fileExtension());
        TransferOptions options = TransferOptions::make(format);
        // Set for the export only. The import below uses fresh options for the format, so reading
        // the contents back must not depend on this setting.
        options.writesFileContents = true;
        engine.exportRecords(originals, items, path, options, ownFields());

        // A new database for each format keeps the copies of earlier formats out, which the
        // expected count of 2 relies on.
        TransferDatabase other;
        auto otherSession = other.open();
        TransferEngine otherEngine(*otherSession);
        const ImportResult result = otherEngine.importRecords(items, path, TransferOptions::make(format));
        EXPECT_TRUE(result.problems.isEmpty()) << (result.problems.isEmpty() ? "" : result.problems.first().message.toStdString());
        EXPECT_EQ(result.importedCount, 2);
        const QList<RecordPointer> copies = allRecords(*otherSession, items);
        // Has to stop the test on a mismatch, because the loop below uses the index of a copy to
        // reach into the originals.
        ASSERT_EQ(copies.size(), originals.size());
        for (qsizetype i = 0; i < copies.size(); ++i) {
            for (const QString &name : ownFields()) {
                SCOPED_TRACE(name.toStdString());
                const SQLiteValue original = originals.at(i)->storedValue(name);
                const SQLiteValue copy = copies.at(i)->storedValue(name);
                // File fields are compared by their contents alone, as the name and type around
                // them may differ after the trip. The second check is needed because bytesOf()
                // answers an empty array for a null as well: the record without a photo must come
                // back with null, not with an empty file.
                if (name == QStringLiteral("photo") || name == QStringLiteral("document")) {
                    EXPECT_EQ(bytesOf(copy), bytesOf(original));
                    EXPECT_EQ(copy.isNull(), original.isNull());
                } else {
                    EXPECT_EQ(copy, original);
                }
            }
        }
    }
}

// Values that other programs' files carry and that must arrive unchanged: whole numbers
// and amounts past 2^53 and at the 64-bit extremes, every kind of line break inside a text,
// and codes with leading zeros.
TEST_F(TransferEngineTest, EdgeValuesComeBackUnchangedThroughEveryFormat)
{
    // 2^53 is 9007199254740992, so 9007199254740993 is the first whole number a double cannot
    // hold: a detour through a double would turn it into its neighbour. The names start with a to
    // e so that sorting by name gives back the order of this array; a new entry has to keep to
    // that.
    const struct {
        const char *name;
        qint64 count;
        qint64 price;
    } values[] = {
        {"a carriage\rreturn", std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::max()},
        {"b windows\r\nline", std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::min()},
        {"c unix\nline", -9007199254740993LL, -9007199254740993LL},
        {"d all\r\n\r\n\n\rof them", 9007199254740993LL, 1234567890123456789LL},
        {"e 01067", 0, -5},
    };
    for (const auto &value : values)
        saved(items, {{QStringLiteral("name"), engineText(QString::fromUtf8(value.name))},
                      {QStringLiteral("count"), SQLiteValue::integer(value.count)},
                      {QStringLiteral("price"), SQLiteValue::integer(value.price)}});
    const QList<RecordPointer> originals = allRecords(*session, items);
    const QStringList columns{QStringLiteral("name"), QStringLiteral("count"), QStringLiteral("price")};
    for (const TransferFormat format : TransferFormat::allCases()) {
        for (const auto lineEnding : TransferOptions::LineEnding::allCases()) {
            SCOPED_TRACE(format.rawValue().toStdString() + " " + lineEnding.rawValue().toStdString());
            TransferOptions options = TransferOptions::make(format);
            options.lineEnding = lineEnding;
            // The name depends on the format only, so the second and later line endings export
            // over the file of the one before.
            const QString path = database.filePath(QStringLiteral("edges.") + format.fileExtension());
            engine.exportRecords(originals, items, path, options, columns);

            TransferDatabase other;
            auto otherSession = other.open();
            // The import gets the same options as the export, so both sides agree on the line
            // ending as well as the format.
            const ImportResult result = TransferEngine(*otherSession).importRecords(items, path, options);
            EXPECT_TRUE(result.problems.isEmpty()) << result.problems.value(0).message.toStdString();
            const QList<RecordPointer> copies = allRecords(*otherSession, items);
            ASSERT_EQ(copies.size(), qsizetype(std::size(values)));
            for (qsizetype i = 0; i < copies.size(); ++i) {
                // The index works for both lists because the copies are sorted by name and the
                // array is already in that order.
                EXPECT_EQ(copies.at(i)->storedValue(QStringLiteral("name")), engineText(QString::fromUtf8(values[i].name)));
                EXPECT_EQ(copies.at(i)->storedValue(QStringLiteral("count")), SQLiteValue::integer(values[i].count));
                EXPECT_EQ(copies.at(i)->storedValue(QStringLiteral("price")), SQLiteValue::integer(values[i].price));
            }
        }
    }
}

// The same values as other programs write them.
TEST_F(TransferEngineTest, EdgeValuesFromOtherProgramsFilesArriveUnchanged)
{
    // Each file holds the same three rows in its own notation. The XML writes its carriage returns
    // as &#13;, since a parser turns a bare one into a line feed, and puts spaces around the last
    // count, which must still be read as a number. The delimited files leave 01067 unquoted, so it
    // would lose its zero if it were taken for a number.
    const struct {
        TransferFormat format;
        const char *file;
    } files[] = {
        {TransferFormat::csv, "name;count\r\n\"a\r\nb\";9223372036854775807\r\n\"c\rd\";-9223372036854775808\r\n"
                              "01067;-9007199254740993\r\n"},
        {TransferFormat::text, "name\tcount\n\"a\r\nb\"\t9223372036854775807\n\"c\rd\"\t-9223372036854775808\n"
                               "01067\t-9007199254740993\n"},
        {TransferFormat::json, "[{\"name\": \"a\\r\\nb\", \"count\": 9223372036854775807},\n"
                               " {\"name\": \"c\\rd\", \"count\": -9223372036854775808},\n"
                               " {\"name\": \"01067\", \"count\": -9007199254740993}]"},
        {TransferFormat::xml, "<rows><row><name>a&#13;\nb</name><count>9223372036854775807</count></row>"
                              "<row><name>c&#13;d</name><count>-9223372036854775808</count></row>"
                              "<row><name>01067</name><count> -9007199254740993 </count></row></rows>"},
    };
    for (const auto &file : files) {
        SCOPED_TRACE(file.format.rawValue().toStdString());
        // The database also serves as the folder for the input file, so each format starts with an
        // empty table and its own file.
        TransferDatabase other;
        auto otherSession = other.open();
        const QString name = QStringLiteral("from.") + file.format.fileExtension();
        other.writeFile(name, QByteArray(file.file));
        TransferOptions options = TransferOptions::make(file.format);
        // Only the CSV sample is separated by semicolons; the others are read with the settings
        // their format starts with.
        if (file.format == TransferFormat::csv)
            options.delimiter = QStringLiteral(";");
        const ImportResult result = TransferEngine(*otherSession).importRecords(items, other.filePath(name), options);
        EXPECT_TRUE(result.problems.isEmpty()) << result.problems.value(0).message.toStdString();
        const QList<RecordPointer> copies = allRecords(*otherSession, items);
        ASSERT_EQ(copies.size(), 3);
        // The copies are sorted by name and digits come before letters, so the last row of each
        // file is the first one here: 01067, then a, then c.
        EXPECT_EQ(copies.at(0)->storedValue(QStringLiteral("name")), engineText(QStringLiteral("01067")));
        EXPECT_EQ(copies.at(0)->storedValue(QStringLiteral("count")), SQLiteValue::integer(-9007199254740993LL));
        EXPECT_EQ(copies.at(1)->storedValue(QStringLiteral("name")), engineText(QStringLiteral("a\r\nb")));
        EXPECT_EQ(copies.at(1)->storedValue(QStringLiteral("count")), SQLiteValue::integer(std::numeric_limits<qint64>::max()));
        EXPECT_EQ(copies.at(2)->storedValue(QStringLiteral("name")), engineText(QStringLiteral("c\rd")));
        EXPECT_EQ(copies.at(2)->storedValue(QStringLiteral("count")), SQLiteValue::integer(std::numeric_limits<qint64>::min()));
    }
}

// Carriage returns alone, before a line feed and line feeds alone inside quoted cells, in a
// file another program wrote with either line ending: read, previewed, exported with that
// line ending and read back, each cell as it was.
TEST_F(TransferEngineTest, EveryLineBreakInAQuotedCellSurvivesEveryStep)
{
    // Besides breaks in the middle of a text, the list has cells that start or end with one, and
    // cells made of nothing else. Those last ones are easily lost to trimming or mistaken for the
    // end of a row.
    const QStringList cells{
        QStringLiteral("x\ry"),           QStringLiteral("cr\rhere"),   QStringLiteral("crlf\r\nhere"),
        QStringLiteral("lf\nhere"),        QStringLiteral("\rstarts"),   QStringLiteral("ends\r"),
        QStringLiteral("\r\n\r\r\n\n\n\r"), QStringLiteral("\r"),
    };
    // The count column holds the index of each cell, so sorting by it restores the order of the
    // list. Sorting by name would not do, since some names begin with control characters.
    const auto byCount = [](DatabaseSession &s) { return s.records(Query(items).ordered(QStringLiteral("count"))); };
    // An ASSERT inside a lambda leaves only the lambda: a wrong number of records skips the
    // comparison of the cells, but the test goes on.
    const auto expectCells = [&](DatabaseSession &s) {
        const QList<RecordPointer> records = byCount(s);
        ASSERT_EQ(records.size(), cells.size());
        for (qsizetype i = 0; i < cells.size(); ++i)
            EXPECT_EQ(records.at(i)->storedValue(QStringLiteral("name")), text(cells[i])) << i;
    };
    for (const TransferFormat format : {TransferFormat::csv, TransferFormat::text}) {
        for (const auto lineEnding : TransferOptions::LineEnding::allCases()) {
            SCOPED_TRACE(format.rawValue().toStdString() + " " + lineEnding.rawValue().toStdString());
            TransferOptions options = TransferOptions::make(format);
            options.lineEnding = lineEnding;
            const QString delimiter = options.delimiter;
            // The file is put together by hand, so that the reader is tested against text the
            // engine's own writer had no part in.
            QString written = QStringLiteral("name") + delimiter + QStringLiteral("count");
            // Each row brings the line ending that closes the line before it, so the header is
            // followed by exactly one. Quotes go around the name cell only, and none of the cells
            // contains a quote that would have to be doubled.
            for (qsizetype i = 0; i < cells.size(); ++i)
                written += lineEnding.text() + u'"' + cells[i] + u'"' + delimiter + QString::number(i);
            // This file ends with a line ending and the engine's export does not, which is why the
            // comparison further down chops one off. That is one character or two, depending on
            // the setting.
            written += lineEnding.text();
            const QString name = QStringLiteral("cells.") + format.fileExtension();
            database.writeFile(name, written.toUtf8());
            const QString path = database.filePath(name);

            // The limit of 100 is far above the eight rows, so the sample must hold the whole
            // file.
            const TransferEngine::Preview preview = engine.preview(path, options, 100);
            EXPECT_EQ(preview.columnNames, (QStringList{QStringLiteral("name"), QStringLiteral("count")}));
            // Counts records and not lines: a break inside quotes must not start a new row, or the
            // total would exceed the eight cells.
            EXPECT_EQ(preview.totalRows, cells.size());
            ASSERT_EQ(preview.sampleRows.size(), cells.size());
            for (qsizetype i = 0; i < cells.size(); ++i)
                EXPECT_EQ(preview.sampleRows[i], (QStringList{cells[i], QString::number(i)})) << i;

            TransferDatabase first;
            auto firstSession = first.open();
            const ImportResult read = TransferEngine(*firstSession).importRecords(items, path, options);
            EXPECT_TRUE(read.problems.isEmpty()) << read.problems.value(0).message.toStdString();
            expectCells(*firstSession);

            const QString exported = first.filePath(QStringLiteral("again.") + format.fileExtension());
            // The records are passed in order of their count, so the rows come out as they stood
            // in the file written by hand and the two can be compared byte for byte.
            TransferEngine(*firstSession).exportRecords(byCount(*firstSession), items, exported, options,
                                                        QStringList{QStringLiteral("name"), QStringLiteral("count")});
            // Each cell is written quoted as it is; rows end as the setting says.
            EXPECT_EQ(first.readFile(QStringLiteral("again.") + format.fileExtension()),
                      QString(written).chopped(lineEnding.text().size()).toUtf8());

            TransferDatabase second;
            auto secondSession = second.open();
            // Reads the engine's own export, not the first file, into yet another database. This
            // closes the circle: read, write, read.
            const ImportResult reread = TransferEngine(*secondSession).importRecords(items, exported, options);
            EXPECT_TRUE(reread.problems.isEmpty()) << reread.problems.value(0).message.toStdString();
            expectCells(*secondSession);
        }
    }
}

// A table written out by the sqlite3 shell's INSERT mode, multi-line texts included.
TEST_F(TransferEngineTest, AnSqliteShellDumpImportsEqual)
{
    const QString source = database.filePath(QStringLiteral("shell.sqlite"));
    // The script builds its texts with char(), so the carriage returns and line feeds do not
    // depend on how this source file is saved. The raw string also keeps the \n in the third row
    // as a backslash and a letter, which SQL does not treat as an escape.
    const ShellResult made = sqliteShell(source, {}, R"(
        CREATE TABLE Items(name TEXT, count INTEGER, ratio REAL);
        INSERT INTO Items VALUES('a two' || char(10) || 'lines', 9223372036854775807, 0.1);
        INSERT INTO Items VALUES('b ' || char(13) || 'cr ' || char(13, 10) || 'crlf ''quoted''', -9223372036854775808, -2.5e-300);
        INSERT INTO Items VALUES('c ' || char(10, 10) || '\n stays a backslash and n', -9007199254740993, NULL);
        INSERT INTO Items VALUES('d 01067', 0, 1e300);
    )");
    ASSERT_EQ(made.exitCode, 0) << made.errors.toStdString();
    // With headers on, the shell's insert mode names the columns in each statement, so the values
    // can be assigned to fields by name.
    const ShellResult dump = sqliteShell(source, {QStringLiteral("-cmd"), QStringLiteral(".headers on"), QStringLiteral("-cmd"),
                                              QStringLiteral(".mode insert Items"),
                                              QStringLiteral("SELECT name, count, ratio FROM Items")});
    ASSERT_EQ(dump.exitCode, 0) << dump.errors.toStdString();
    // A precondition of the test: unless the shell spells its line breaks as char(10), the import
    // below would not meet the notation this test is about, so the test stops here with the output
    // as its message.
    ASSERT_TRUE(dump.output.contains("char(10)")) << "the shell wrote line breaks some other way: " << dump.output.toStdString();
    database.writeFile(QStringLiteral("shell.sql"), dump.output);

    const ImportResult result = engine.importRecords(items, database.filePath(QStringLiteral("shell.sql")),
                                                     TransferOptions::make(TransferFormat::sql));
    EXPECT_TRUE(result.problems.isEmpty()) << result.problems.value(0).message.toStdString();
    EXPECT_EQ(result.importedCount, 4);
    const QList<RecordPointer> copies = allRecords(*session, items);
    ASSERT_EQ(copies.size(), 4);
    // Worked out by hand from the script above. In the third row two real line feeds are followed
    // by a literal backslash and n, which must stay two characters even though the same text
    // contains breaks that were written as expressions.
    const QList<std::pair<QString, SQLiteValue>> expected{
        {QStringLiteral("a two\nlines"), SQLiteValue::integer(std::numeric_limits<qint64>::max())},
        {QStringLiteral("b \rcr \r\ncrlf 'quoted'"), SQLiteValue::integer(std::numeric_limits<qint64>::min())},
        {QStringLiteral("c \n\n\\n stays a backslash and n"), SQLiteValue::integer(-9007199254740993LL)},
        {QStringLiteral("d 01067"), SQLiteValue::integer(0)},
    };
    for (qsizetype i = 0; i < copies.size(); ++i) {
        EXPECT_EQ(copies.at(i)->storedValue(QStringLiteral("name")), engineText(expected.at(i).first));
        EXPECT_EQ(copies.at(i)->storedValue(QStringLiteral("count")), expected.at(i).second);
    }
    // Very large and very small exponents show whether the digits the shell prints are turned back
    // into the same double.
    EXPECT_EQ(copies.at(0)->storedValue(QStringLiteral("ratio")), SQLiteValue::real(0.1));
    EXPECT_EQ(copies.at(1)->storedValue(QStringLiteral("ratio")), SQLiteValue::real(-2.5e-300));
    EXPECT_EQ(copies.at(3)->storedValue(QStringLiteral("ratio")), SQLiteValue::real(1e300));

    // An expression the shell never writes is a problem of its row, not a stored text.
    database.writeFile(QStringLiteral("clock.sql"), "INSERT INTO Items(name) VALUES(datetime('now'));\n"
                                                    "INSERT INTO Items(name) VALUES('kept');\n");
    const ImportResult clock = engine.importRecords(items, database.filePath(QStringLiteral("clock.sql")),
                                                    TransferOptions::make(TransferFormat::sql));
    // The result counts this import alone; the four rows from the shell are still in the table.
    EXPECT_EQ(clock.importedCount, 1);
    ASSERT_EQ(clock.problems.size(), 1);
    EXPECT_EQ(clock.problems.first().line, 1);
    EXPECT_EQ(clock.problems.first().message,
              QStringLiteral("“datetime('now')” is an expression, not a value — only numbers, texts, blobs and NULL are read."));
}

TEST_F(TransferEngineTest, ExportTextFollowsTheFieldType)
{
    const Field amount = transferField(QStringLiteral("a"), FieldType::amount);
    // Same kind of field without decimals, to show that the scale of the field, not its type
    // alone, decides where the point goes.
    Field whole = amount;
    whole.scale = 0;
    const Field flag = transferField(QStringLiteral("b"), FieldType::boolean);
    const Field id = transferField(QStringLiteral("c"), FieldType::uuid);
    const Field number = transferField(QStringLiteral("d"), FieldType::decimal);
    // Amounts are stored as whole numbers of their smallest unit: 1999 with two decimals becomes
    // 19.99, while 5 with scale 0 stays 5.
    EXPECT_EQ(TransferEngine::exportText(SQLiteValue::integer(1999), amount), QStringLiteral("19.99"));
    EXPECT_EQ(TransferEngine::exportText(SQLiteValue::integer(5), whole), QStringLiteral("5"));
    EXPECT_EQ(TransferEngine::exportJSONValue(SQLiteValue::integer(1999), amount).toDouble(), 19.99);
    // Past what a double holds, an amount keeps every digit: JSON gets it as its exact text.
    EXPECT_EQ(TransferEngine::exportText(SQLiteValue::integer(9007199254740993LL), amount),
              QStringLiteral("90071992547409.93"));
    // The part before the point is zero here, so the sign has to be carried over separately and
    // the 5 padded to two digits; dividing -5 by 100 as whole numbers would lose both.
    EXPECT_EQ(TransferEngine::exportText(SQLiteValue::integer(-5), amount), QStringLiteral("-0.05"));
    EXPECT_EQ(TransferEngine::exportJSONValue(SQLiteValue::integer(9007199254740993LL), amount),
              QJsonValue(QStringLiteral("90071992547409.93")));
    EXPECT_EQ(TransferEngine::exportJSONValue(SQLiteValue::integer(-5), amount), QJsonValue(-0.05));
    // A number other than zero counts as true, even 2. A text does not, even if it says yes.
    EXPECT_EQ(TransferEngine::exportText(SQLiteValue::integer(2), flag), QStringLiteral("true"));
    EXPECT_EQ(TransferEngine::exportText(engineText(QStringLiteral("yes")), flag), QStringLiteral("false"));
    // A text that is no UUID is exported as nothing instead of being passed on.
    EXPECT_EQ(TransferEngine::exportText(engineText(QStringLiteral("not an id")), id), QString());
    // The text export hands on a stored text as it is, leading space included.
    EXPECT_EQ(TransferEngine::exportText(engineText(QStringLiteral(" 2.5")), number), QStringLiteral(" 2.5"));
    EXPECT_EQ(TransferEngine::exportJSONValue(engineText(QStringLiteral(" 2.5")), number).toDouble(), 0.0);
    // A whole real keeps its decimal part, so it can still be told from an integer when read back.
    EXPECT_EQ(TransferEngine::exportText(SQLiteValue::real(3), number), QStringLiteral("3.0"));
    // A null must stay empty and not become false, or an import would fill in a value that was
    // never there.
    EXPECT_EQ(TransferEngine::exportText(SQLiteValue::null(), flag), QString());
}

// XML 1.0 has no way to write U+0007, not even as a character reference, so the export has to
// fail. The target already exists, which shows that the failure comes before anything of it is
// replaced.
TEST_F(TransferEngineTest, XmlExportOfAControlCharacterFailsAndLeavesTheFileAlone)
{
    saved(items, {{QStringLiteral("name"), engineText(QStringLiteral("bell\x07here"))}});
    database.writeFile(QStringLiteral("items.xml"), "previous contents");
    const QString path = database.filePath(QStringLiteral("items.xml"));
    try {
        engine.exportRecords(allRecords(*session, items), items, path, TransferOptions::make(TransferFormat::xml));
        // Reached only if nothing was thrown. FAIL() returns from the test, so the checks after
        // the try block are skipped in that case.
        FAIL() << "the export reported success";
    } catch (const BrevastolError &error) {
        // The format and its argument are checked apart from each other, so a wrong character and
        // a changed sentence show up as separate failures.
        EXPECT_EQ(error.englishFormat(),
                  QStringLiteral("This text holds the character %@, which XML cannot carry. Remove it, or export as CSV or JSON."));
        EXPECT_EQ(error.arguments(), QStringList{QStringLiteral("U+0007")});
    }
    EXPECT_EQ(database.readFile(QStringLiteral("items.xml")), QByteArray("previous contents"));
    // The other formats carry it and read it back.
    for (const TransferFormat format : {TransferFormat::csv, TransferFormat::json, TransferFormat::sql}) {
        const QString other = database.filePath(QStringLiteral("bell.") + format.fileExtension());
        // Only the name column is exported, because that is the one value compared after the
        // import.
        engine.exportRecords(allRecords(*session, items), items, other, TransferOptions::make(format), QStringList{QStringLiteral("name")});
        TransferDatabase copy;
        auto copySession = copy.open();
        TransferEngine(*copySession).importRecords(items, other, TransferOptions::make(format));
        EXPECT_EQ(allRecords(*copySession, items).value(0)->storedValue(QStringLiteral("name")),
                  engineText(QStringLiteral("bell\x07here")));
    }
}

TEST_F(TransferEngineTest, XmlExportNamesRecordsInTheSingular)
{
    saved(items, {{QStringLiteral("name"), engineText(QStringLiteral("x"))}});
    const QString path = database.filePath(QStringLiteral("x.xml"));
    // The second column name has no counterpart in the record; the expected text below shows that
    // it leaves neither an element nor a gap.
    engine.exportRecords(allRecords(*session, items), items, path, TransferOptions::make(TransferFormat::xml),
                         QStringList{QStringLiteral("name"), QStringLiteral("nothing")});
    const QByteArray xml = database.readFile(QStringLiteral("x.xml"));
    // Compares the line breaks and the indentation of four spaces too, so a change in the layout
    // of the output fails here.
    EXPECT_TRUE(xml.contains("<Items>\n    <Item>\n        <name>x</name>\n    </Item>\n</Items>")) << xml.toStdString();
}

// An XML parser turns a bare carriage return, alone or before a line feed, into a line feed. The
// text can only survive if the export writes those characters as references.
TEST_F(TransferEngineTest, XmlKeepsCarriageReturnsAndRefusesNamesItCannotWrite)
{
    saved(items, {{QStringLiteral("name"), engineText(QStringLiteral("a\r\nb\rc"))}});
    const QString path = database.filePath(QStringLiteral("cr.xml"));
    engine.exportRecords(allRecords(*session, items), items, path, TransferOptions::make(TransferFormat::xml),
                         QStringList{QStringLiteral("name")});
    TransferDatabase copy;
    auto copySession = copy.open();
    TransferEngine(*copySession).importRecords(items, path, TransferOptions::make(TransferFormat::xml));
    EXPECT_EQ(allRecords(*copySession, items).value(0)->storedValue(QStringLiteral("name")),
              engineText(QStringLiteral("a\r\nb\rc")));

    // A space cannot be part of an XML name. The element is built directly, without a table, to
    // show that the refusal comes from the builder itself.
    XMLToolkit::Element spaced{QStringLiteral("Order Lines"), {}, {}, {}};
    EXPECT_THROW(XMLToolkit::build(spaced, TransferEncoding::utf8), BrevastolError);
}

// The progress callback answers false the first time it is asked. The file that was there must
// keep its contents, so the export may not empty or replace it before it knows that it will
// finish.
TEST_F(TransferEngineTest, CancellingAnExportWritesNothing)
{
    fillItems();
    database.writeFile(QStringLiteral("out.csv"), "keep");
    EXPECT_THROW(engine.exportRecords(allRecords(*session, items), items, database.filePath(QStringLiteral("out.csv")),
                                      TransferOptions(), std::nullopt, [](qint64, qint64) { return false; }),
                 TransferCancelled);
    EXPECT_EQ(database.readFile(QStringLiteral("out.csv")), QByteArray("keep"));
}

// MARK: Imported cells are data

TEST_F(TransferEngineTest, PictureCellsAreBase64NeverLocalFiles)
{
    // The file really exists and can be read, so a cell with its path would succeed if paths were
    // followed. That makes the refusal below meaningful.
    database.writeFile(QStringLiteral("secret.txt"), "private key");
    const QString secret = database.filePath(QStringLiteral("secret.txt"));
    const QString csv = QStringLiteral("name,photo\njpeg,") + QString::fromLatin1(jpegBytes.toBase64())
        + QStringLiteral("\nstolen,") + secret + QStringLiteral("\nhome,~/.ssh/id_rsa\n");
    database.writeFile(QStringLiteral("pictures.csv"), csv.toUtf8());
    const ImportResult result = engine.importRecords(items, database.filePath(QStringLiteral("pictures.csv")), TransferOptions());
    // Only the Base64 row is stored. The rows with paths become problems, instead of being stored
    // with an empty picture.
    EXPECT_EQ(result.importedCount, 1);
    ASSERT_EQ(result.problems.size(), 2);
    EXPECT_EQ(result.problems.at(0).line, 3);
    EXPECT_EQ(result.problems.at(1).line, 4);
    const QList<RecordPointer> stored = allRecords(*session, items);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(bytesOf(stored.first()->storedValue(QStringLiteral("photo"))), jpegBytes);
}

// MARK: Key fields

TEST_F(TransferEngineTest, AKeyFieldUpdatesTheMatchingRecords)
{
    const RecordPointer ann = saved(engineTable, {{QStringLiteral("name"), engineText(QStringLiteral("Ann"))},
                                            {QStringLiteral("email"), engineText(QStringLiteral("ann@example.org"))},
                                            {QStringLiteral("age"), SQLiteValue::integer(30)}});
    const RecordPointer bob = saved(engineTable, {{QStringLiteral("name"), engineText(QStringLiteral("Bob"))},
                                            {QStringLiteral("email"), engineText(QStringLiteral("bob@example.org"))},
                                            {QStringLiteral("age"), SQLiteValue::integer(40)}});
    // The columns stand in another order than in the table, and E-Mail has to be recognised as
    // email. Bob's address matches a record and updates it; the address of Cy is new; Dee has
    // none, and an empty key matches nothing, so that row is inserted as well.
    database.writeFile(QStringLiteral("people.csv"), "E-Mail,Name,Age\nbob@example.org,Robert,41\n"
                                                     "cy@example.org,Cy,20\n,Dee,50\n");
    TransferOptions options;
    options.keyField = QStringLiteral("email");
    const ImportResult result = engine.importRecords(engineTable, database.filePath(QStringLiteral("people.csv")), options);
    EXPECT_EQ(result.updatedCount, 1);
    EXPECT_EQ(result.importedCount, 2);
    EXPECT_TRUE(result.problems.isEmpty());
    // Two records were there and two were inserted; the update adds none.
    EXPECT_EQ(countOf(*session, engineTable), 4);
    // Looked up by the id from before the import: the record was changed in place and not replaced
    // by a new one.
    const RecordPointer bobAgain = session->find(engineTable, bob->id());
    EXPECT_EQ(bobAgain->storedValue(QStringLiteral("name")), engineText(QStringLiteral("Robert")));
    EXPECT_EQ(bobAgain->storedValue(QStringLiteral("age")), SQLiteValue::integer(41));
    // Ann does not appear in the file, and a record the file does not mention must stay as it was.
    EXPECT_EQ(session->find(engineTable, ann->id())->storedValue(QStringLiteral("age")), SQLiteValue::integer(30));
}

TEST_F(TransferEngineTest, AnSqlDumpMatchesKeysAndReportsOtherTables)
{
    saved(engineTable, {{QStringLiteral("name"), engineText(QStringLiteral("Ann"))}, {QStringLiteral("email"), engineText(QStringLiteral("a@x"))}});
    // The table name is matched without regard to case, so people and People both belong to the
    // target. The id column in the first statement is passed over without a problem, while the
    // second statement names another table and becomes one.
    database.writeFile(QStringLiteral("dump.sql"),
                       "INSERT INTO \"people\" (\"name\", \"email\", \"id\") VALUES ('Annie', 'a@x', 'x');\n"
                       "INSERT INTO \"orders\" (\"total\") VALUES (5);\n"
                       "INSERT INTO \"People\" (\"name\", \"email\") VALUES ('Zed', 'z@x');\n");
    TransferOptions options = TransferOptions::make(TransferFormat::sql);
    options.keyField = QStringLiteral("email");
    qint64 total = 0;
    const ImportResult result = engine.importRecords(engineTable, database.filePath(QStringLiteral("dump.sql")), options,
                                                     std::nullopt, [&](qint64, qint64 n) { total = n; return true; });
    // The total handed to the progress callback leaves out the row for the other table: two of the
    // three statements count.
    EXPECT_EQ(total, 2);
    // a@x is found and turns Ann into Annie; z@x is new and adds Zed.
    EXPECT_EQ(result.updatedCount, 1);
    EXPECT_EQ(result.importedCount, 1);
    ASSERT_EQ(result.problems.size(), 1);
    EXPECT_EQ(result.problems.first().line, 2);
    EXPECT_EQ(result.problems.first().message, QStringLiteral("This row is for “orders”, not for “People”."));
}

// MARK: Broken rows

TEST_F(TransferEngineTest, ABrokenRowIsReportedWithItsLineAndTheOthersStay)
{
    // The line numbers count the header and the blank lines: Ann is on 2, the blanks on 3 and 4,
    // Bob on 5, the row without a name on 6 and Cy on 7.
    database.writeFile(QStringLiteral("people.csv"), "name,age\nAnn,30\n\n\nBob,many\n,20\nCy,5\n");
    qint64 calls = 0;
    const ImportResult result = engine.importRecords(engineTable, database.filePath(QStringLiteral("people.csv")), TransferOptions(),
                                                     std::nullopt, [&](qint64, qint64) { return ++calls, true; });
    // Six is the number of lines below the header, so the two blank ones are part of the progress,
    // although they are neither imported nor reported.
    EXPECT_EQ(calls, 6);
    EXPECT_EQ(result.importedCount, 2);
    ASSERT_EQ(result.problems.size(), 2);
    EXPECT_EQ(result.problems.at(0).line, 5);
    // The problem keeps the cells as they were read, so the row can be shown again together with
    // its error.
    EXPECT_EQ(result.problems.at(0).values, (QStringList{QStringLiteral("Bob"), QStringLiteral("many")}));
    EXPECT_EQ(result.problems.at(1).line, 6);
    EXPECT_EQ(countOf(*session, engineTable), 2);
}

// Ann comes before the broken row and has no fault of her own, so this shows that rows already
// handled are taken back too. The record from before the import must stay, which makes the
// expected count 1.
TEST_F(TransferEngineTest, StoppingAtTheFirstProblemTakesEverythingBack)
{
    saved(engineTable, {{QStringLiteral("name"), engineText(QStringLiteral("Kept"))}});
    database.writeFile(QStringLiteral("people.csv"), "name,age\nAnn,30\nBob,many\nCy,5\n");
    TransferOptions options;
    options.stopsAtFirstProblem = true;
    EXPECT_THROW(engine.importRecords(engineTable, database.filePath(QStringLiteral("people.csv")), options), BrevastolError);
    EXPECT_EQ(countOf(*session, engineTable), 1);
}

TEST_F(TransferEngineTest, ARowThatFailsAfterItsInsertLeavesNothingHalfWritten)
{
    // The hook runs after the record was written, so Bob's row is already in the table when the
    // error is thrown. Only that row may be undone: Ann before it and Cy after it still have to be
    // stored.
    session->recordDidSave = [](const RecordPointer &record) {
        if (record->storedValue(QStringLiteral("name")) == SQLiteValue::text(QStringLiteral("Bob")))
            throw BrevastolError(QStringLiteral("That file has no columns in it."));
    };
    database.writeFile(QStringLiteral("people.csv"), "name\nAnn\nBob\nCy\n");
    const ImportResult result = engine.importRecords(engineTable, database.filePath(QStringLiteral("people.csv")), TransferOptions());
    EXPECT_EQ(result.importedCount, 2);
    ASSERT_EQ(result.problems.size(), 1);
    EXPECT_EQ(result.problems.first().line, 3);
    EXPECT_EQ(countOf(*session, engineTable), 2);
    // Asks the table directly through the connection, so a record the session might still hold
    // cannot hide a row that was left behind.
    EXPECT_EQ(session->connection().scalar(QStringLiteral("SELECT count(*) FROM \"People\" WHERE \"name\" = 'Bob'")),
              SQLiteValue::integer(0));
}

TEST_F(TransferEngineTest, CancellingAnImportTakesBackTheRowsAlreadySaved)
{
    database.writeFile(QStringLiteral("people.csv"), "name\nAnn\nBob\nCy\n");
    // Answers false from position 3 on, so the import is stopped with rows already behind it. None
    // of them may remain, and the cancellation must reach the caller as an exception and not as a
    // result with fewer rows.
    EXPECT_THROW(engine.importRecords(engineTable, database.filePath(QStringLiteral("people.csv")), TransferOptions(), std::nullopt,
                                      [](qint64 position, qint64) { return position < 3; }),
                 TransferCancelled);
    EXPECT_EQ(countOf(*session, engineTable), 0);
}

// Cancels through the token and not through the answer of a callback, which is passed empty here.
// The import must end with OperationCancelled; taken for a failure of row 120, it would be listed
// as a problem and the rest imported.
TEST_F(TransferEngineTest, ACancelledTokenTakesBackTheWholeImportAndIsNoRowsProblem)
{
    saved(engineTable, {{QStringLiteral("name"), engineText(QStringLiteral("Kept"))}});
    QByteArray rows = "name\n";
    for (int index = 0; index < 200; ++index)
        rows += "Person " + QByteArray::number(index) + "\n";
    database.writeFile(QStringLiteral("people.csv"), rows);
    const auto token = CancelToken::make();
    qint64 last = 0;
    // The token reports the progress and is cancelled from inside its own progress function, in
    // the middle of the 200 rows.
    token->setProgress([&](qint64 position, qint64 count) {
        EXPECT_EQ(count, 200);
        last = position;
        if (position == 120)
            token->cancel();
    });
    EXPECT_THROW(engine.importRecords(engineTable, database.filePath(QStringLiteral("people.csv")), TransferOptions(),
                                      std::nullopt, {}, token),
                 OperationCancelled);
    // No further row is reported once the token is cancelled.
    EXPECT_EQ(last, 120);
    EXPECT_EQ(countOf(*session, engineTable), 1) << "the table is as it was";
    // An import that ends with an exception must also end its transaction, or the session's next
    // write would land inside it.
    EXPECT_FALSE(session->connection().isInsideTransaction());
}

// A table whose saves do nothing but write gets its new rows written straight; one with a
// record hook has every row saved as a record. Both must store the same and report the
// same, row problems, keys and unique values included.
TEST(TransferEngineRows, RowsWrittenStraightAreTheRowsOfSavedRecords)
{
    const QByteArray csv = "Name,E-Mail,Age,Extra\n"
                           "Ann,ann@example.org,30\n"
                           ",,,\n"
                           "Bob,bob@example.org,many\n"
                           ",nobody@example.org,20\n"
                           "Cy,ann@example.org,5\n"
                           "Dee\n"
                           "Eve,eve@example.org,,x\n"
                           "Ann again,ann@example.org,31\n"
                           "Fay,fay@example.org,-7\n";
    const auto import = [&](bool hooked, const std::optional<QString> &keyField) {
        TransferDatabase database;
        const std::shared_ptr<DatabaseSession> session = database.open();
        // The hook does nothing, but its presence is enough to have each row saved as a record.
        if (hooked)
            session->recordWillSave = [](const RecordPointer &) {};
        const RecordPointer kept = session->create(engineTable);
        kept->setStoredValue(engineText(QStringLiteral("Kept")), QStringLiteral("name"));
        // The same address as in the last row of the file: without a key it collides with the
        // unique field, with the key it makes Fay an update of this record.
        kept->setStoredValue(engineText(QStringLiteral("fay@example.org")), QStringLiteral("email"));
        session->save(kept);
        database.writeFile(QStringLiteral("people.csv"), csv);
        TransferOptions options;
        options.keyField = keyField;
        const qint64 generation = session->writeGeneration();
        const ImportResult result = TransferEngine(*session).importRecords(engineTable, database.filePath(QStringLiteral("people.csv")), options);
        // Rows that are written straight must move the session's write generation too, or whoever
        // compares it would not notice the change.
        EXPECT_GT(session->writeGeneration(), generation);
        // Ids and times differ from run to run, so the query returns only what must agree: the
        // length of the id, the order of the two times, and the type under which the age is
        // stored.
        const QStringList rows = rowsText(*session, QStringLiteral(
            "SELECT name, email, age, revision, createdAt <= modifiedAt, length(id), typeof(age) FROM \"People\" "
            "ORDER BY name, email"));
        // The variable above still holds the one record; the imported ones must have been let go,
        // or a long file would fill the memory.
        EXPECT_EQ(session->liveRecordCount(), 1) << "only the kept record is held";
        return std::pair{result, rows};
    };
    // Without a key the repeated addresses break the unique field; with one they update.
    const struct {
        // Ann, Dee and Eve are new in both cases. Without a key, Bob, the nameless row, Cy, the
        // second Ann and Fay are the five problems. With the email as key the last three find a
        // record and become the three updates, which leaves two problems.
        std::optional<QString> keyField;
        qsizetype problems;
        qint64 imported;
        qint64 updated;
    } cases[] = {{std::nullopt, 5, 3, 0}, {QStringLiteral("email"), 2, 3, 3}};
    for (const auto &c : cases) {
        // The first run takes the direct way and the second saves records. They are compared with
        // each other first and then with fixed numbers, since both could be wrong in the same way.
        const auto [straight, straightRows] = import(false, c.keyField);
        const auto [saved, savedRows] = import(true, c.keyField);
        EXPECT_EQ(straight, saved);
        EXPECT_EQ(straightRows, savedRows);
        EXPECT_EQ(straight.problems.size(), c.problems) << straight.summary().toStdString();
        EXPECT_EQ(straight.importedCount, c.imported);
        EXPECT_EQ(straight.updatedCount, c.updated);
    }
}

// Keys are looked up through a statement kept for the whole import; a session of another
// kind has every key asked through its queries. Both must match the same records, the
// first of equal keys and rows imported earlier in the same file included, and refuse
// the same values with the same sentences.
TEST(TransferEngineRows, KeyedRowsMatchWhatTheSessionsQueriesMatch)
{
    // By age, 007, 1e3, 42, the second 8 and the padded 30 find a record, five updates, while
    // seven and 7.5 are refused. By email, only the address with the same spaces and the repeated
    // Eve match, because case counts. In the dump 7, 42.0, the text '1000' and the second 9 find a
    // record, which makes four.
    const struct {
        const char *keyField;
        QByteArray file;
        qint64 updated;
        qsizetype problems;
        // The default lets the CSV cases leave the format out; it has to stay the last member for
        // that.
        TransferFormat format = TransferFormat::csv;
    } cases[] = {
        {"age",
         "Name,E-Mail,Age\nSeven,,007\nThousand,,1e3\nForty-two,,42\nMystery,,seven\nNew,,8\nAgain,,8.0\n"
         "Half,,7.5\nSpaced,, 30 \n",
         5, 2},
        {"email",
         "Name,E-Mail,Age\nAnn2,ANN@example.org,1\nCy2, cy@example.org ,2\nBob2,bob@example.org,3\n"
         "Eve,eve@example.org,4\nEve2,eve@example.org,5\nBad,x@y,old\n",
         2, 1},
        // A dump's keys come as numbers and texts.
        {"age",
         "INSERT INTO \"People\" (\"name\", \"age\") VALUES ('Seven', 7);\n"
         "INSERT INTO \"People\" (\"name\", \"age\") VALUES ('Real', 42.0);\n"
         "INSERT INTO \"People\" (\"name\", \"age\") VALUES ('Text', '1000');\n"
         "INSERT INTO \"People\" (\"name\", \"age\") VALUES ('Fraction', 30.5);\n"
         "INSERT INTO \"People\" (\"name\", \"age\") VALUES ('New', 9);\n"
         "INSERT INTO \"People\" (\"name\", \"age\") VALUES ('Again', 9);\n"
         "INSERT INTO \"People\" (\"name\", \"age\") VALUES ('Words', 'nine');\n",
         4, 1, TransferFormat::sql},
    };
    const auto import = [](bool elsewhere, const char *keyField, const QByteArray &file, TransferFormat format) {
        TransferDatabase database;
        // The two kinds of session differ only in their class; the schema, the existing records
        // and the file are the same, so a difference in the outcome can only come from how keys
        // are looked up.
        const std::shared_ptr<DatabaseSession> session =
            elsewhere ? std::make_shared<ElsewhereSession>(std::make_unique<SQLiteConnection>(database.filePath(QStringLiteral("data.sqlite"))),
                                                           database.schema())
                      : database.open();
        // Two records share the age 42, so a lookup by age has to choose between them. One address
        // has capitals and another has spaces around it, to show whether keys are compared
        // exactly.
        const struct {
            const char *name;
            const char *email;
            qint64 age;
        } existing[] = {{"Ann", "ann@example.org", 30}, {"Bob", "Bob@Example.org", 7}, {"Cy", " cy@example.org ", 1000},
                        {"Dup1", "dup1@x", 42},         {"Dup2", "dup2@x", 42}};
        for (const auto &row : existing) {
            RecordPointer record = session->create(engineTable);
            record->setStoredValue(engineText(QString::fromUtf8(row.name)), QStringLiteral("name"));
            record->setStoredValue(engineText(QString::fromUtf8(row.email)), QStringLiteral("email"));
            record->setStoredValue(SQLiteValue::integer(row.age), QStringLiteral("age"));
            session->save(record);
        }
        // The name ends in csv even for the SQL case; the format is taken from the options and not
        // from the extension.
        database.writeFile(QStringLiteral("people.csv"), file);
        TransferOptions options = TransferOptions::make(format);
        options.keyField = QString::fromUtf8(keyField);
        const ImportResult result =
            TransferEngine(*session).importRecords(engineTable, database.filePath(QStringLiteral("people.csv")), options);
        // Ids are left out because they differ between the two databases. The revision is
        // included, so an update that counts up differently would show.
        const QStringList rows =
            rowsText(*session, QStringLiteral("SELECT name, email, age, revision FROM \"People\" ORDER BY name, email"));
        return std::pair{result, rows.join(QLatin1Char('\n')).toStdString()};
    };
    for (const auto &c : cases) {
        const auto [direct, directRows] = import(false, c.keyField, c.file, c.format);
        const auto [queried, queriedRows] = import(true, c.keyField, c.file, c.format);
        EXPECT_EQ(direct, queried) << c.keyField << ": " << direct.summary().toStdString() << " / "
                                   << queried.summary().toStdString();
        EXPECT_EQ(directRows, queriedRows) << c.keyField;
        EXPECT_EQ(direct.updatedCount, c.updated) << c.keyField << ":\n" << directRows;
        EXPECT_EQ(direct.problems.size(), c.problems) << c.keyField << ": " << direct.summary().toStdString();
    }
}

TEST_F(TransferEngineTest, AFileThatChangesWhileItIsImportedIsTakenBackWhole)
{
    saved(engineTable, {{QStringLiteral("name"), engineText(QStringLiteral("Kept"))}});
    // The 12000 rows come to about 709,000 bytes, so most of the file is still unread when the
    // first row is imported.
    QByteArray rows = "name\n";
    for (int index = 0; index < 12000; ++index)
        rows += "Person " + QByteArray::number(index) + " of a file longer than the chunks it is read in\n";
    const QString path = database.filePath(QStringLiteral("people.csv"));
    // The rows are counted before the first one is imported; the file is rewritten after.
    for (const QByteArray &changed : {rows.left(rows.size() / 2), rows + "Someone else\n"}) {
        // Restores the full file for the second round, as the first one leaves it cut in half. The
        // two changes are different in kind: one takes rows away, the other leaves each old byte
        // in place and only adds a row at the end.
        database.writeFile(QStringLiteral("people.csv"), rows);
        try {
            engine.importRecords(engineTable, path, TransferOptions(), std::nullopt, [&](qint64 position, qint64 count) {
                EXPECT_EQ(count, 12000);
                // Rewrites the file at the first row, when the count is already known. The
                // callback goes on answering true, so the import can only end because of the
                // change and not as a cancellation.
                if (position == 1)
                    database.writeFile(QStringLiteral("people.csv"), changed);
                return true;
            });
            // Records the failure without leaving the test, so the table is still checked and the
            // second change still tried.
            ADD_FAILURE() << "a changed file was imported";
        } catch (const BrevastolError &error) {
            EXPECT_EQ(error.englishMessage(), QStringLiteral("“") + path + QStringLiteral("” changed while it was being imported, so nothing was imported. Import it again once nothing else is writing to it."));
        }
        EXPECT_EQ(countOf(*session, engineTable), 1) << "the table is as it was";
        EXPECT_FALSE(session->connection().isInsideTransaction());
    }
}

TEST_F(TransferEngineTest, UnreadableSourcesFailBeforeTheDatabaseIsTouched)
{
    const QString missing = database.filePath(QStringLiteral("missing.csv"));
    try {
        engine.importRecords(engineTable, missing, TransferOptions());
        FAIL();
    } catch (const BrevastolError &error) {
        EXPECT_EQ(error.englishMessage(), QStringLiteral("“") + missing + QStringLiteral("” could not be opened."));
    }
    // A bare number, an empty object, an object without a list, a list of things that are not
    // objects, and a text that is no JSON: none of them holds records, and each has to fail as a
    // whole instead of importing zero rows.
    const QList<QByteArray> notRecords{"42", "{}", "{\"a\": 1}", "[1, 2]", "not json"};
    for (const QByteArray &json : notRecords) {
        database.writeFile(QStringLiteral("bad.json"), json);
        EXPECT_THROW(engine.importRecords(engineTable, database.filePath(QStringLiteral("bad.json")),
                                          TransferOptions::make(TransferFormat::json)),
                     BrevastolError)
            << json.toStdString();
    }
    // The table name is unknown and the file is missing as well; either one is reason enough to
    // throw.
    EXPECT_THROW(engine.importRecords(QStringLiteral("Nope"), missing, TransferOptions()), BrevastolError);
    EXPECT_EQ(countOf(*session, engineTable), 0);
}

TEST_F(TransferEngineTest, JsonAndXmlSkipSystemFieldsAndReadNestedRecordArrays)
{
    // The records sit in a list inside an object, next to a number that has nothing to do with
    // them. The id and createdAt values would not be usable, so they must be passed over without a
    // problem.
    database.writeFile(QStringLiteral("p.json"),
                       R"({"count": 2, "items": [{"name": "Ann", "id": "x", "age": 3}, {"name": "Bob", "createdAt": 1}]})");
    ImportResult result = engine.importRecords(engineTable, database.filePath(QStringLiteral("p.json")),
                                               TransferOptions::make(TransferFormat::json));
    EXPECT_EQ(result.importedCount, 2);
    EXPECT_TRUE(result.problems.isEmpty());
    // The two records have different element names, one carries an attribute and an empty age.
    // None of this may cost a row or cause a problem.
    database.writeFile(QStringLiteral("p.xml"), "<people><row a=\"1\"><name>Cy</name><id>x</id><age/></row><item><name>Dee</name></item></people>");
    result = engine.importRecords(engineTable, database.filePath(QStringLiteral("p.xml")), TransferOptions::make(TransferFormat::xml));
    EXPECT_EQ(result.importedCount, 2);
    // Two records from each file, the second import adding to the first.
    EXPECT_EQ(countOf(*session, engineTable), 4);
}

// MARK: Mapping and preview

TEST_F(TransferEngineTest, SuggestedMappingsFindFieldsLoosely)
{
    // The result has one entry for each column, in the order of the file. Case and the hyphen do
    // not matter, so E-Mail finds email, and a column without a counterpart keeps its entry but
    // has no field name.
    const QList<TransferEngine::ColumnMapping> mapping =
        engine.suggestMapping({QStringLiteral("Name"), QStringLiteral("E-Mail"), QStringLiteral("unknown")}, engineTable);
    ASSERT_EQ(mapping.size(), 3);
    EXPECT_EQ(mapping.at(0).fieldName, QStringLiteral("name"));
    EXPECT_EQ(mapping.at(1).fieldName, QStringLiteral("email"));
    EXPECT_EQ(mapping.at(1).columnIndex, 1);
    EXPECT_FALSE(mapping.at(2).fieldName.has_value());
}

TEST_F(TransferEngineTest, APreviewShowsTheFirstRowsAndCountsThemAll)
{
    QByteArray csv = "a,b\n";
    for (int i = 0; i < 100; ++i)
        csv += QByteArray::number(i) + ",x\n";
    database.writeFile(QStringLiteral("p.csv"), csv);
    // The limit cuts only the sample: 12 rows are returned, while the total still counts the 100
    // below the header.
    const TransferEngine::Preview preview = engine.preview(database.filePath(QStringLiteral("p.csv")), TransferOptions(), 12);
    EXPECT_EQ(preview.columnNames, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(preview.sampleRows.size(), 12);
    EXPECT_EQ(preview.totalRows, 100);
}
