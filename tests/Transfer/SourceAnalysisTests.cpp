/*
 * Feeds sample column values, files and raw bytes to the source analysis and checks the table it
 * proposes. The import tests carry that proposal further: it is turned into a schema, a database
 * is opened on the schema, the same file is imported into it, and the stored values are read back.
 * A wrong type guess therefore shows up either in the proposal or as a problem or changed value
 * after the import. The last two tests check on their own the naming rules that turn labels into
 * field and table names.
 */
#include "Data/Queries/Query.h"
#include "Support/BrevastolError.h"
#include "Transfer/SafeName.h"
#include "Transfer/Import/SourceAnalysis.h"
#include "Transfer/TransferEngine.h"
#include "TransferSessionSupport.h"

#include <limits>

using namespace brevastol;
using namespace brevastol::test;

namespace {

// Decodes the literals as UTF-8, so samples can be written as plain string literals instead of one
// QStringLiteral each.
QStringList list(std::initializer_list<const char *> values)
{
    QStringList result;
    for (const char *value : values)
        result.append(QString::fromUtf8(value));
    return result;
}

// The analysed file becomes a new table in a fresh database, and is imported into it.
struct AnalysedImport {
    // Members are destroyed in reverse order, so the session reference is released before the
    // database it was opened from. Keep this order when adding fields.
    std::unique_ptr<TransferDatabase> database;
    std::shared_ptr<DatabaseSession> session;
    ImportResult result;
};

// The analysis is used twice: first to build the schema for an empty database, then to steer the
// import. Both calls must name the same table, and the tests query "Moved" afterwards. The whole
// struct is returned so that the database and session outlive the call and records can still be
// read.
AnalysedImport importAnalysed(const SourceAnalysis::Result &analysis, const QString &path,
                              const TransferOptions &options = TransferOptions())
{
    AnalysedImport done;
    done.database = std::make_unique<TransferDatabase>(TransferEngine::schemaAdding(analysis, QStringLiteral("Moved"), Schema()));
    done.session = done.database->open();
    done.result = TransferEngine(*done.session).importAnalyzed(analysis, path, QStringLiteral("Moved"), options);
    return done;
}

} // namespace

TEST(SourceAnalysisTest, TypeGuessesFromSampleColumns)
{
    // An empty optional is an expectation too: it says that no date format, or no second reading,
    // may be reported.
    struct Case {
        QStringList values;
        FieldType type;
        std::optional<QString> dateFormat;
        std::optional<QString> ambiguousWith;
    };
    // The narrowest type that fits each non-blank value wins. "1", "0", "1" is boolean, but "1",
    // "2", "-3" is integer, and one "2.5" makes a column decimal. Blanks are skipped, so " 12 "
    // beside empty cells stays integer, while a column of nothing but blanks falls back to text. A
    // single comma may be a decimal mark, as in "3,5", but grouped numbers such as "1,234,567"
    // stay text. With slashed dates one value can settle the order: "25/12/2021" has no month 25,
    // so the month-first reading drops out.
    const QList<Case> cases{
        {list({"1", "0", "1"}), FieldType::boolean, {}, {}},
        {list({"yes", " No", "ja"}), FieldType::boolean, {}, {}},
        {list({"1", "2", "-3"}), FieldType::integer, {}, {}},
        {list({" 12 ", "", "  "}), FieldType::integer, {}, {}},
        {list({"1", "2.5"}), FieldType::decimal, {}, {}},
        {list({"3,5"}), FieldType::decimal, {}, {}},
        {list({"1,234,567"}), FieldType::text, {}, {}},
        {list({"1.234,5"}), FieldType::text, {}, {}},
        {list({"2021-03-04", "2021-12-31"}), FieldType::date, QStringLiteral("yyyy-MM-dd"), {}},
        {list({"04.03.2021"}), FieldType::date, QStringLiteral("dd.MM.yyyy"), {}},
        {list({"2021-03-04 10:00:00"}), FieldType::timestamp, QStringLiteral("yyyy-MM-dd HH:mm:ss"), {}},
        {list({"03/04/2021", "05/06/2021"}), FieldType::date, QStringLiteral("dd/MM/yyyy"), QStringLiteral("MM/dd/yyyy")},
        {list({"03/04/2021", "25/12/2021"}), FieldType::date, QStringLiteral("dd/MM/yyyy"), {}},
        {list({"9:30", "17:45:10"}), FieldType::time, {}, {}},
        // Out of range or with a suffix the import would refuse: not proposed as a time.
        {list({"25:99"}), FieldType::text, {}, {}},
        {list({"9:30 AM"}), FieldType::text, {}, {}},
        {list({"", " "}), FieldType::text, {}, {}},
        {list({"Anvil", "12"}), FieldType::text, {}, {}},
        // Codes written with leading zeros (postal codes, article numbers) would lose them as numbers.
        {list({"01067", "10115"}), FieldType::text, {}, {}},
        {list({"007"}), FieldType::text, {}, {}},
        {list({" -01 "}), FieldType::text, {}, {}},
        {list({"00", "1"}), FieldType::text, {}, {}},
        {list({"00.5", "1.5"}), FieldType::text, {}, {}},
        // A zero on its own, or before the decimal mark, is no leading zero.
        {list({"0", "10"}), FieldType::integer, {}, {}},
        {list({"-0", "+0"}), FieldType::integer, {}, {}},
        {list({"0.5", "0,25"}), FieldType::decimal, {}, {}},
        {list({"1", "0"}), FieldType::boolean, {}, {}},
        // Dates and times write their leading zeros as they always do.
        {list({"01.03.2021"}), FieldType::date, QStringLiteral("dd.MM.yyyy"), {}},
        {list({"09:05"}), FieldType::time, {}, {}},
        // Whole numbers past 2^53, and the 64-bit extremes, are whole numbers.
        {list({"9223372036854775807", "-9223372036854775808", "-9007199254740993"}), FieldType::integer, {}, {}},
    };
    for (const Case &sample : cases) {
        // The rows share the same three checks, so the joined values are what tells which row
        // failed.
        SCOPED_TRACE(sample.values.join(u'|').toStdString());
        const SourceAnalysis::Shape shape = SourceAnalysis::shape(sample.values);
        EXPECT_EQ(shape.type, sample.type);
        EXPECT_EQ(shape.dateFormat, sample.dateFormat);
        EXPECT_EQ(shape.ambiguousWith, sample.ambiguousWith);
    }
}

TEST(SourceAnalysisTest, ShapeWarningsNameTheColumnAndItsDateForm)
{
    // Dates already in year-month-day form need no warning. Other forms name the pattern that was
    // chosen, so the user can spot a wrong reading.
    EXPECT_TRUE(SourceAnalysis::shape(list({"2021-03-04"})).warnings(QStringLiteral("d")).isEmpty());
    EXPECT_EQ(SourceAnalysis::shape(list({"04.03.2021"})).warnings(QStringLiteral("Born")),
              QStringList{QStringLiteral("“Born” is read as a date in the form “dd.MM.yyyy”.")});
    // With this one sample both 3 April and 4 March are possible. The warning has to name both
    // patterns, the day-first one that was chosen coming first.
    const QStringList ambiguous = SourceAnalysis::shape(list({"03/04/2021"})).warnings(QStringLiteral("When"));
    // An assertion that stops the test, because first() must not be called on an empty list.
    ASSERT_EQ(ambiguous.size(), 1);
    EXPECT_TRUE(ambiguous.first().startsWith(QStringLiteral("“When” could be read as “dd/MM/yyyy” or as “MM/dd/yyyy”")));
}

// Takes one column of each guessed kind through analysis and import, to show that a value accepted
// by the guess is also accepted by the import under that type.
TEST(SourceAnalysisTest, EveryProposedColumnImportsUnderItsProposedType)
{
    TemporaryFolder folder;
    // "2,25" is quoted because the comma also separates the fields. The Day column fits both
    // day-first and month-first in each row, so it stays ambiguous on purpose.
    folder.writeFile(QStringLiteral("sample.csv"),
                     "Name,Count,Ratio,Flag,Born,Seen,Starts,Day\n"
                     "Ann,1,3.5,yes,04.03.2021,2021-03-04 10:00:00,9:30,03/04/2021\n"
                     "Bob,-2,\"2,25\",nein,25.12.2021,2021-12-31 23:59:59,17:45:10,05/06/2021\n");
    const QString path = folder.filePath(QStringLiteral("sample.csv"));
    const SourceAnalysis::Result analysis = SourceAnalysis::analyze(path, TransferOptions());
    QList<FieldType> types;
    for (const SourceAnalysis::Column &column : analysis.columns)
        types.append(column.field.type);
    // The parentheses around the list keep the preprocessor from splitting it at its commas into
    // extra macro arguments.
    EXPECT_EQ(types, (QList<FieldType>{FieldType::text, FieldType::integer, FieldType::decimal, FieldType::boolean,
                                       FieldType::date, FieldType::timestamp, FieldType::time, FieldType::date}));
    // The proposed name comes from the file name without its extension, and the row count leaves
    // out the header line.
    EXPECT_EQ(analysis.suggestedTableName, QStringLiteral("sample"));
    EXPECT_EQ(analysis.rowCount, 2);

    const AnalysedImport done = importAnalysed(analysis, path);
    EXPECT_TRUE(done.result.problems.isEmpty()) << done.result.problems.value(0).message.toStdString();
    EXPECT_EQ(done.result.importedCount, 2);
    // Sorting by name fixes the positions used below: Ann is record 0 and Bob is record 1.
    const QList<RecordPointer> records = done.session->records(Query(QStringLiteral("Moved")).ordered(QStringLiteral("name")));
    ASSERT_EQ(records.size(), 2);
    // Times are stored padded and with seconds, so "9:30" becomes "09:30:00".
    EXPECT_EQ(records.at(0)->storedValue(QStringLiteral("starts")), SQLiteValue::text(QStringLiteral("09:30:00")));
    EXPECT_EQ(records.at(1)->storedValue(QStringLiteral("starts")), SQLiteValue::text(QStringLiteral("17:45:10")));
    EXPECT_EQ(records.at(0)->storedValue(QStringLiteral("born")), SQLiteValue::text(QStringLiteral("2021-03-04")));
    // The ambiguous "03/04/2021" is imported with the day-first format the analysis chose, giving
    // 3 April. Read month first it would have been stored as 2021-03-04.
    EXPECT_EQ(records.at(0)->storedValue(QStringLiteral("day")), SQLiteValue::text(QStringLiteral("2021-04-03")));
    // Bob's row covers the local spellings: "2,25" is stored as the number 2.25, and "nein" as 0.
    EXPECT_EQ(records.at(1)->storedValue(QStringLiteral("ratio")), SQLiteValue::real(2.25));
    EXPECT_EQ(records.at(1)->storedValue(QStringLiteral("flag")), SQLiteValue::integer(0));
}

TEST(SourceAnalysisTest, JsonTimesAndYesNoWordsImportAsProposed)
{
    TemporaryFolder folder;
    // The two records share no key, so each column is missing from one of them, and the keys of
    // the first are deliberately not in alphabetical order.
    folder.writeFile(QStringLiteral("list.json"), R"([{"b": 42, "a": "x", "at": "9:30", "ok": "yes"}, {"c": true}])");
    const QString path = folder.filePath(QStringLiteral("list.json"));
    const SourceAnalysis::Result analysis = SourceAnalysis::analyze(path, TransferOptions());
    ASSERT_EQ(analysis.columns.size(), 5);
    QStringList names;
    for (const SourceAnalysis::Column &column : analysis.columns)
        names.append(column.sourceName);
    // The keys of the first record come in alphabetical order, and a key first met in a later
    // record is appended. That is why "c" follows "ok" instead of standing between "b" and "ok".
    EXPECT_EQ(names, (QStringList{QStringLiteral("a"), QStringLiteral("at"), QStringLiteral("b"), QStringLiteral("ok"),
                                  QStringLiteral("c")}));
    EXPECT_EQ(analysis.columns.at(1).field.type, FieldType::time);
    EXPECT_EQ(analysis.columns.at(2).field.type, FieldType::integer);
    EXPECT_EQ(analysis.columns.at(4).field.type, FieldType::boolean);
    // The second record has no "a", and the preview shows that as an empty string. QString()
    // compares equal to any empty string, so this does not tell null from empty.
    EXPECT_EQ(analysis.preview.at(1).value(QStringLiteral("a")), QString());
    const AnalysedImport done = importAnalysed(analysis, path);
    EXPECT_TRUE(done.result.problems.isEmpty()) << done.result.problems.value(0).message.toStdString();
    EXPECT_EQ(done.result.importedCount, 2);
}

TEST(SourceAnalysisTest, CodesWithLeadingZerosAndLargeWholeNumbersMoveInUnchanged)
{
    TemporaryFolder folder;
    // Both files hold the same two rows, so the checks below can be shared. The counts cannot pass
    // through a double unharmed: 9223372036854775807 would round up to 9223372036854775808, and
    // -9007199254740993 would become -9007199254740992.
    folder.writeFile(QStringLiteral("places.csv"), "Zip,Count\n01067,9223372036854775807\n10115,-9007199254740993\n");
    folder.writeFile(QStringLiteral("places.json"),
                     R"([{"Zip": "01067", "Count": 9223372036854775807}, {"Zip": "10115", "Count": -9007199254740993}])");
    for (const char *name : {"places.csv", "places.json"}) {
        SCOPED_TRACE(name);
        const QString path = folder.filePath(QString::fromUtf8(name));
        const SourceAnalysis::Result analysis = SourceAnalysis::analyze(path, TransferOptions());
        ASSERT_EQ(analysis.columns.size(), 2);
        // The columns are looked up by source name because their order depends on the format: JSON
        // keys are sorted, which puts "Count" before "Zip", while the CSV header has "Zip" first.
        // Choosing between 0 and 1 relies on the check above that there are exactly two columns.
        const SourceAnalysis::Column &zip = analysis.columns.at(analysis.columns.at(0).sourceName == u"Zip" ? 0 : 1);
        const SourceAnalysis::Column &count = analysis.columns.at(analysis.columns.at(0).sourceName == u"Zip" ? 1 : 0);
        EXPECT_EQ(zip.field.type, FieldType::text);
        EXPECT_EQ(count.field.type, FieldType::integer);
        // The preview is keyed by the name used in the source, whereas stored records are read by
        // the proposed field name.
        EXPECT_EQ(analysis.preview.value(0).value(QStringLiteral("Count")), QStringLiteral("9223372036854775807"));

        const AnalysedImport done = importAnalysed(analysis, path);
        EXPECT_TRUE(done.result.problems.isEmpty()) << done.result.problems.value(0).message.toStdString();
        // Zip is text, so the sort compares characters and "01067" comes before "10115".
        const QList<RecordPointer> records = done.session->records(Query(QStringLiteral("Moved")).ordered(zip.field.name));
        ASSERT_EQ(records.size(), 2);
        EXPECT_EQ(records.at(0)->storedValue(zip.field.name), SQLiteValue::text(QStringLiteral("01067")));
        EXPECT_EQ(records.at(0)->storedValue(count.field.name), SQLiteValue::integer(std::numeric_limits<qint64>::max()));
        EXPECT_EQ(records.at(1)->storedValue(zip.field.name), SQLiteValue::text(QStringLiteral("10115")));
        EXPECT_EQ(records.at(1)->storedValue(count.field.name), SQLiteValue::integer(-9007199254740993LL));
    }
}

// Here the types come from the METADATA block rather than from guessing. Age is declared NUMBER
// and stays decimal even though one of its values is "abc".
TEST(SourceAnalysisTest, FileMakerExportsDeclareTheirTypes)
{
    TemporaryFolder folder;
    // Bob's row holds the awkward cases: a number that cannot be read, an empty date, and no
    // fourth COL at all. Ann's Tags cell carries two DATA entries for a repeating field.
    folder.writeFile(QStringLiteral("fm.xml"), R"(<?xml version="1.0"?>
<FMPXMLRESULT xmlns="http://www.filemaker.com/fmpxmlresult">
  <ERRORCODE>0</ERRORCODE>
  <DATABASE NAME="Contacts.backup" DATEFORMAT="M/d/yyyy" TIMEFORMAT="h:mm:ss a"/>
  <METADATA>
    <FIELD NAME="Name" TYPE="TEXT" EMPTYOK="no" MAXREPEAT="1"/>
    <FIELD NAME="Age" TYPE="NUMBER"/>
    <FIELD NAME="Born" TYPE="DATE"/>
    <FIELD NAME="Tags" TYPE="TEXT" MAXREPEAT="3"/>
  </METADATA>
  <RESULTSET FOUND="2">
    <ROW><COL><DATA>Ann</DATA></COL><COL><DATA>31</DATA></COL><COL><DATA>1/15/2024</DATA></COL><COL><DATA>a</DATA><DATA>b</DATA></COL></ROW>
    <ROW><COL><DATA>Bob</DATA></COL><COL><DATA>abc</DATA></COL><COL><DATA></DATA></COL></ROW>
  </RESULTSET>
</FMPXMLRESULT>)");
    const QString path = folder.filePath(QStringLiteral("fm.xml"));
    const SourceAnalysis::Result analysis = SourceAnalysis::analyze(path, TransferOptions());
    EXPECT_EQ(analysis.source, SourceAnalysis::Source::fileMakerXML);
    // The name is taken from the DATABASE element, not from the file "fm.xml". Its ".backup"
    // ending is dropped and the first letter lowered.
    EXPECT_EQ(analysis.suggestedTableName, QStringLiteral("contacts"));
    ASSERT_EQ(analysis.columns.size(), 4);
    // EMPTYOK="no" in the export turns into a required field.
    EXPECT_TRUE(analysis.columns.at(0).field.required);
    EXPECT_EQ(analysis.columns.at(1).field.type, FieldType::decimal);
    // The declared DATEFORMAT is passed on as the column's source format, and the import uses it
    // to read 1/15/2024 as 15 January.
    EXPECT_EQ(analysis.columns.at(2).sourceDateFormat, QStringLiteral("M/d/yyyy"));
    ASSERT_EQ(analysis.warnings.size(), 2);
    EXPECT_TRUE(analysis.warnings.at(0).contains(QStringLiteral("3 repetitions")));

    // A proposal can be changed before it is imported. The edit goes into a copy, and that copy
    // drives both the schema and the import.
    SourceAnalysis::Result editable = analysis;
    editable.columns[0].field.required = false;
    const AnalysedImport done = importAnalysed(editable, path);
    // A value that cannot be converted does not cost the record: Bob is still imported, and his
    // "abc" is reported as a problem beside it.
    EXPECT_EQ(done.result.importedCount, 2);
    ASSERT_EQ(done.result.problems.size(), 1);
    // The line of a problem counts rows of the result set, not lines of the XML text: Bob is the
    // second ROW.
    EXPECT_EQ(done.result.problems.first().line, 2);
    // The message starts with the new field name, "age", while the values keep the text as it
    // stood in the source.
    EXPECT_TRUE(done.result.problems.first().message.startsWith(QStringLiteral("age: ")));
    EXPECT_EQ(done.result.problems.first().values, QStringList{QStringLiteral("abc")});
    const QList<RecordPointer> records = done.session->records(Query(QStringLiteral("Moved")).ordered(QStringLiteral("name")));
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records.at(0)->storedValue(QStringLiteral("born")), SQLiteValue::text(QStringLiteral("2024-01-15")));
    // Of the repeated entries "a" and "b" just the first is kept, which is what the warning about
    // repetitions announces.
    EXPECT_EQ(records.at(0)->storedValue(QStringLiteral("tags")), SQLiteValue::text(QStringLiteral("a")));
    // An empty DATA element in a date column is stored as null and is not reported as a problem.
    EXPECT_TRUE(records.at(1)->storedValue(QStringLiteral("born")).isNull());
}

TEST(SourceAnalysisTest, RefusedSourcesSayWhy)
{
    const TransferOptions options;
    // Returns the message of the refusal. A source that is accepted yields "(no error)" instead,
    // which matches none of the expected texts and so fails the check.
    const auto failure = [&](const QByteArray &bytes) {
        try {
            SourceAnalysis::analyze(bytes, QStringLiteral("f"), options);
        } catch (const BrevastolError &error) {
            return error.englishMessage();
        }
        return QStringLiteral("(no error)");
    };
    EXPECT_EQ(failure(""), QStringLiteral("There is nothing in this file."));
    EXPECT_EQ(failure("<catalog/>"),
              QStringLiteral("This is XML, but not a FileMaker export. Export from FileMaker with the FMPXMLRESULT grammar."));
    // A nonzero ERRORCODE is reported ahead of the field list, which this sample lacks as well.
    EXPECT_EQ(failure("<FMPXMLRESULT><ERRORCODE>17</ERRORCODE></FMPXMLRESULT>"),
              QStringLiteral("FileMaker recorded error 17 when this file was written. Export it again."));
    // The lowercase root element is still recognised as a FileMaker export. Otherwise the message
    // about other XML would appear here instead of the one about the field list.
    EXPECT_EQ(failure("<fmpxmlresult><METADATA/></fmpxmlresult>"), QStringLiteral("This FileMaker export has no field list in it."));
    // This is valid JSON and an array, but its elements are numbers rather than objects, so there
    // are no keys to make columns from.
    EXPECT_EQ(failure("[1, 2]"),
              QStringLiteral("This JSON does not hold a list of records. Brevastol expects an array of objects, which is what an export of one table looks like."));
}

TEST(SourceAnalysisTest, ProblemsAndTheNewTable)
{
    TemporaryFolder folder;
    // This overload takes bytes, so the caller supplies the name from which the table name is
    // made.
    const SourceAnalysis::Result analysis =
        SourceAnalysis::analyze(QByteArray("Name,name,ID\n1,2,3\n"), QStringLiteral("2024 sales"), TransferOptions());
    EXPECT_EQ(analysis.suggestedTableName, QStringLiteral("t2024Sales"));
    QStringList names;
    for (const SourceAnalysis::Column &column : analysis.columns)
        names.append(column.field.name);
    // "name" is already taken when the second column is named, so it gets a number. "ID" would
    // become "id", which is reserved for the system, so "Value" is added.
    EXPECT_EQ(names, (QStringList{QStringLiteral("name"), QStringLiteral("name2"), QStringLiteral("idValue")}));
    EXPECT_TRUE(analysis.problems().isEmpty());

    // Hand edits bypass the automatic naming, so problems() has to catch the clashes that naming
    // had avoided: a duplicate and a reserved name.
    SourceAnalysis::Result edited = analysis;
    edited.columns[1].field.name = QStringLiteral("name");
    edited.columns[2].field.name = QStringLiteral("revision");
    EXPECT_EQ(edited.problems(), (QStringList{QStringLiteral("Two columns would both be called “name”."),
                                              QStringLiteral("“revision” is a name Brevastol keeps for itself.")}));
    // Excluded columns no longer count towards name clashes. The bad names are still there, yet
    // the single complaint left is that nothing is included.
    for (auto &column : edited.columns)
        column.isIncluded = false;
    EXPECT_EQ(edited.problems(), QStringList{QStringLiteral("Every column is switched off.")});
    // A proposal with no included column is refused with an exception, not turned into a table
    // without fields.
    EXPECT_THROW(TransferEngine::schemaAdding(edited, QStringLiteral("New"), Schema()), BrevastolError);

    Schema existing;
    existing.tables.append(transferTable(QStringLiteral("Sales"), {}));
    EXPECT_THROW(TransferEngine::schemaAdding(analysis, QStringLiteral("Sales"), existing), BrevastolError);
    const Schema added = TransferEngine::schemaAdding(analysis, QStringLiteral("sales"), existing);
    // The new table is appended, so the existing one stays first and last() is the added one,
    // holding the same fields the analysis lists.
    ASSERT_EQ(added.tables.size(), 2);
    EXPECT_TRUE(added.tables.last().id.startsWith(QStringLiteral("table.")));
    EXPECT_EQ(added.tables.last().fields, analysis.fields());
}

TEST(SafeNameTest, LabelsBecomeNames)
{
    // Separators are dropped and the next word gets a capital. A name may not begin with a digit,
    // so "2nd try" gains an "f", and a label with no usable characters becomes "field". In
    // "URLString" the run of capitals is lowered up to the "S", which begins the next word.
    const QList<std::pair<QString, QString>> fields{
        {QStringLiteral("First Name"), QStringLiteral("firstName")}, {QStringLiteral("e-mail"), QStringLiteral("eMail")},
        {QStringLiteral("  _total_ "), QStringLiteral("total")}, {QString(), QStringLiteral("field")},
        {QStringLiteral("2nd try"), QStringLiteral("f2ndTry")}, {QStringLiteral("Created At"), QStringLiteral("createdAtValue")},
        {QStringLiteral("URLString"), QStringLiteral("urlString")}, {QStringLiteral("ÄÖÜ"), QStringLiteral("äöü")},
    };
    for (const auto &[label, name] : fields)
        EXPECT_EQ(SafeName::field(label, {}), name) << label.toStdString();
    // Numbering starts at 2 and moves on while the candidate is taken: "name" and "name2" are in
    // use, so "name3" is returned.
    EXPECT_EQ(SafeName::field(QStringLiteral("Name"), {QStringLiteral("name"), QStringLiteral("name2")}), QStringLiteral("name3"));
    // The database takes names differing only in case for one column.
    EXPECT_EQ(SafeName::field(QStringLiteral("age"), {QStringLiteral("aGe")}), QStringLiteral("age2"));
    EXPECT_EQ(SafeName::field(QStringLiteral("age"), {QStringLiteral("AGE"), QStringLiteral("Age2")}), QStringLiteral("age3"));
    EXPECT_EQ(SafeName::table(QStringLiteral("my_table")), QStringLiteral("myTable"));
    EXPECT_EQ(SafeName::table(QStringLiteral("***")), QStringLiteral("imported"));
    // Names reserved for system columns are allowed for tables, so "ID" becomes plain "id" here
    // but "idValue" as a field.
    EXPECT_EQ(SafeName::table(QStringLiteral("ID")), QStringLiteral("id"));
}

TEST(SafeNameTest, WordBreaksCapitalRunsAndSystemNames)
{
    // The Unicode rows guard the less obvious steps. Uppercasing "ß" at a word start gives "SS",
    // so one letter becomes two. The Arabic-Indic digit counts as a digit and gets the "f" prefix
    // just as "2" does. A combining accent belongs to the letter before it and must not be taken
    // for a word break. In "ABc" the "B" starts the next word because a lowercase letter follows,
    // so just the "A" is lowered.
    const QList<std::pair<QString, QString>> fields{
        {QStringLiteral("Customer Orders 2024"), QStringLiteral("customerOrders2024")},
        {QStringLiteral("---"), QStringLiteral("field")},
        {QStringLiteral("ID"), QStringLiteral("idValue")},
        {QStringLiteral("Revision"), QStringLiteral("revisionValue")},
        {QStringLiteral("modified at"), QStringLiteral("modifiedAtValue")},
        {QStringLiteral("XMLFile2"), QStringLiteral("xmlFile2")},
        {QStringLiteral("ABc"), QStringLiteral("aBc")},
        {QStringLiteral("Name"), QStringLiteral("name")},
        {QStringLiteral("a  b"), QStringLiteral("aB")},
        {QStringLiteral("a_"), QStringLiteral("a")},
        {QStringLiteral("a ß"), QStringLiteral("aSS")},
        {QStringLiteral("Größe (cm)"), QStringLiteral("größeCm")},
        {QStringLiteral("٣ items"), QStringLiteral("f٣Items")},
        {QStringLiteral("e\u0301tat civil"), QStringLiteral("e\u0301tatCivil")},
    };
    for (const auto &[label, name] : fields)
        EXPECT_EQ(SafeName::field(label, {}), name) << label.toStdString();
    // The reserved name is replaced first and the number added afterwards, giving "idValue2"
    // rather than "id2".
    EXPECT_EQ(SafeName::field(QStringLiteral("ID"), {QStringLiteral("idValue")}), QStringLiteral("idValue2"));
    EXPECT_EQ(SafeName::field(QStringLiteral("Name"), {QStringLiteral("name")}), QStringLiteral("name2"));

    // Tables follow the same word rules, with "t" as the prefix before a digit and "imported" as
    // the fallback.
    const QList<std::pair<QString, QString>> tables{
        {QStringLiteral("Contacts"), QStringLiteral("contacts")},
        {QStringLiteral("2024 sales"), QStringLiteral("t2024Sales")},
        {QString(), QStringLiteral("imported")},
        {QStringLiteral("Revision"), QStringLiteral("revision")},
    };
    for (const auto &[label, name] : tables)
        EXPECT_EQ(SafeName::table(label), name) << label.toStdString();
    EXPECT_EQ(SafeName::startingLowercase(QString()), QString());
    // With no lowercase letter after it, the whole run of capitals is lowered, unlike "URLString",
    // where the last capital is kept.
    EXPECT_EQ(SafeName::startingLowercase(QStringLiteral("URL")), QStringLiteral("url"));
}
