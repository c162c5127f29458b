/*
 * Checks the state behind the sheet that turns a file into a new table. chooseFile() asks the
 * picker for a path and runs the analysis, leaving either an analysis with a proposed table name
 * or a problem to show. Edits of names, types and switched-on columns change that analysis, and
 * the counts, notes, problems and canImport() follow from it. buildTableAndImport() then hands the
 * edited analysis to the workspace, which makes the table and reads the records. Most tests start
 * from the same invoices file, with five records and four columns.
 */
#include "MoveInTestSupport.h"

#include "movein/MoveInSheetState.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace brevastol;
using namespace brevastol::test;

namespace {

// The sheet's state with a file picker that answers whatever the test put in `chosen`.
struct SheetDesk : MoveInDesk {
    // Without a value the picker answers as if the user had cancelled.
    std::optional<QString> chosen;
    // The base part is built first, so the workspace exists by now. The picker reads chosen at the
    // time of the call, so a test can change the answer between two choices.
    MoveInSheetState state{*workspace, [this] { return chosen; }};

    void choose(const QString &path)
    {
        chosen = path;
        state.chooseFile();
    }
    // Finds a column by its name in the file, which a renamed field does not change, so the lookup
    // still works after setFieldName(). It needs an analysis to be present and gives -1 for an
    // unknown name.
    qsizetype column(const QString &sourceName) const
    {
        const QList<SourceAnalysis::Column> &columns = state.analysis()->columns;
        for (qsizetype i = 0; i < columns.size(); ++i) {
            if (columns.at(i).sourceName == sourceName)
                return i;
        }
        return -1;
    }
};

} // namespace

TEST(MoveInSheetState, ChoosingAFileShowsItsAnalysisAndProposesItsName)
{
    SheetDesk desk;
    // Before a file is chosen the sheet can be read but not built, and the counts are zero.
    EXPECT_FALSE(desk.state.canImport());
    EXPECT_EQ(desk.state.columnCountText(), QStringLiteral("0 of 0 columns"));

    const QString path = desk.invoices();
    desk.choose(path);
    // The lines below dereference the analysis, so the test has to stop here if there is none.
    ASSERT_TRUE(desk.state.analysis());
    EXPECT_EQ(desk.state.path(), path);
    EXPECT_EQ(desk.state.tableName(), desk.state.analysis()->suggestedTableName);
    EXPECT_FALSE(desk.state.tableName().isEmpty());
    EXPECT_FALSE(desk.state.problem());
    EXPECT_EQ(desk.state.countsText(), QStringLiteral("· 5 records · 4 fields"));
    EXPECT_EQ(desk.state.columnCountText(), QStringLiteral("4 of 4 columns"));
    EXPECT_TRUE(desk.state.canImport());

    // A cancelled choice changes nothing.
    desk.state.setTableName(QStringLiteral("Bills"));
    desk.chosen.reset();
    desk.state.chooseFile();
    EXPECT_EQ(desk.state.path(), path);
    EXPECT_EQ(desk.state.tableName(), QStringLiteral("Bills"));

    // A second file replaces the analysis and the typed name.
    desk.choose(desk.file(QStringLiteral("Payments.csv"), "amount,day\n10,2024-01-02\n"));
    EXPECT_EQ(desk.state.tableName(), desk.state.analysis()->suggestedTableName);
    EXPECT_NE(desk.state.tableName(), QStringLiteral("Bills"));
    EXPECT_EQ(desk.state.columnCountText(), QStringLiteral("2 of 2 columns"));
}

TEST(MoveInSheetState, AFileThatCannotBeAnalysedSaysWhyAndLeavesTheSheetUsable)
{
    // Files that can be read but hold no usable table. The three bytes of mark.csv are the UTF-8
    // byte order mark, which must count as no content. The length 7 for binary.csv is needed
    // because its first byte is zero; without it QByteArray would stop there and the file would be
    // empty.
    const struct {
        const char *name;
        QByteArray bytes;
        const char *sentence; // empty: any sentence of the analysis
    } cases[] = {
        {"empty.csv", "", "There is nothing in this file."},
        {"mark.csv", "\xEF\xBB\xBF", "There is nothing in this file."},
        {"page.xml", "<html><body>no</body></html>",
         "This is XML, but not a FileMaker export. Export from FileMaker with the FMPXMLRESULT grammar."},
        {"list.json", "[1, 2, 3]",
         "This JSON does not hold a list of records. Brevastol expects an array of objects, which is what an export of "
         "one table looks like."},
        {"binary.csv", QByteArray("\x00\x01\x02\xFF\xFE\x00\x10", 7), ""},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name);
        SheetDesk desk;
        // Starts with a good file, so that the checks below show the earlier analysis being
        // dropped and not just a missing one.
        desk.choose(desk.invoices());
        ASSERT_TRUE(desk.state.analysis());
        const QString suggested = desk.state.tableName();
        desk.choose(desk.file(QString::fromUtf8(each.name), each.bytes));
        EXPECT_FALSE(desk.state.analysis());
        ASSERT_TRUE(desk.state.problem());
        // Looks at the first character: a case with an empty sentence accepts any message that is
        // not empty.
        if (*each.sentence)
            EXPECT_EQ(desk.state.problem()->message(), QString::fromUtf8(each.sentence));
        else
            EXPECT_FALSE(desk.state.problem()->message().isEmpty());
        // The path and name of the earlier file stay; the build is off.
        EXPECT_EQ(desk.state.tableName(), suggested);
        EXPECT_FALSE(desk.state.canImport());
        // And a good file afterwards clears the line.
        desk.choose(desk.invoices());
        EXPECT_TRUE(desk.state.analysis());
        EXPECT_FALSE(desk.state.problem());
    }
}

TEST(MoveInSheetState, AnUnreadableFileNamesItself)
{
    SheetDesk desk;
    // The file is not created, so reading fails before any analysis. The message carries the file
    // name without its folder, and the path stays unset because no earlier choice had set one.
    desk.choose(desk.folder.filePath(QStringLiteral("gone.csv")));
    ASSERT_TRUE(desk.state.problem());
    EXPECT_EQ(desk.state.problem()->message(), QStringLiteral("“gone.csv” could not be read."));
    EXPECT_FALSE(desk.state.path());
}

TEST(MoveInSheetState, AnyOtherFailureOfTheAnalysisIsShownInItsOwnWords)
{
    MoveInDesk desk;
    // The third argument replaces the analysis itself, so "/any" is not opened and the exception
    // thrown there is all that chooseFile() meets. It must catch it and turn it into a problem,
    // not let it reach the caller.
    MoveInSheetState state(*desk.workspace, [] { return QStringLiteral("/any"); },
                           [](const QString &, const TransferOptions &) -> SourceAnalysis::Result {
                               throw std::runtime_error("The disk went away.");
                           });
    state.chooseFile();
    ASSERT_TRUE(state.problem());
    EXPECT_EQ(state.problem()->message(), QStringLiteral("The disk went away."));
    EXPECT_FALSE(state.problem()->technicalDetail());
}

TEST(MoveInSheetState, TheAnalysisIsAskedWithTheSameOptionsForEveryFile)
{
    // The options name CSV whatever the file turns out to be. XML and JSON files are still told
    // apart, as the sentences for page.xml and list.json above show.
    const TransferOptions options = MoveInSheetState::importOptions();
    EXPECT_EQ(options.format, TransferFormat::csv);
    EXPECT_EQ(options.delimiter, QStringLiteral(","));
    EXPECT_EQ(options.textQualifier, QStringLiteral("\""));
    EXPECT_TRUE(options.hasHeaderRow);
    EXPECT_FALSE(options.stopsAtFirstProblem);
    EXPECT_FALSE(options.keyField);
    QStringList offered;
    // The order counts as well as the names, since the two lists are compared entry by entry.
    for (FieldType type : MoveInSheetState::offeredTypes())
        offered.append(type.displayName());
    EXPECT_EQ(offered, (QStringList{"Text", "Number (integer)", "Number (decimal)", "Amount", "Date", "Time", "Timestamp",
                                    "Yes/No"}));
}

TEST(MoveInSheetState, EditsOfTheColumnsFollowThroughCountsNotesAndReadiness)
{
    SheetDesk desk;
    desk.choose(desk.invoices());
    const qsizetype paid = desk.column(QStringLiteral("paid"));
    const qsizetype number = desk.column(QStringLiteral("number"));
    // column() gives -1 for a missing name, which must not be used as an index further down.
    ASSERT_GE(paid, 0);
    ASSERT_GE(number, 0);

    desk.state.setIncluded(paid, false);
    // Switching a column off lowers the number of fields from 4 to 3 and leaves the 5 records
    // alone. The column stays in the analysis, so the total in "3 of 4" and the indexes found
    // above still hold.
    EXPECT_EQ(desk.state.countsText(), QStringLiteral("· 5 records · 3 fields"));
    EXPECT_EQ(desk.state.columnCountText(), QStringLiteral("3 of 4 columns"));
    EXPECT_TRUE(desk.state.canImport());

    const FieldType proposed = desk.state.analysis()->columns.at(number).proposedType;
    EXPECT_EQ(proposed, FieldType::integer);
    EXPECT_FALSE(desk.state.wasNote(number));
    // The note compares the chosen type with the proposed one, which an edit leaves untouched.
    // Going back to integer therefore removes the note.
    desk.state.setFieldType(number, FieldType::text);
    EXPECT_EQ(desk.state.wasNote(number), QStringLiteral("was Number (integer)"));
    desk.state.setFieldType(number, FieldType::integer);
    EXPECT_FALSE(desk.state.wasNote(number));
}

TEST(MoveInSheetState, ReadinessIsCheckedInItsOrder)
{
    // Not ready does not mean that a problem is listed: an empty table name gives no text at all,
    // and a taken name gives the note instead. Three spaces do not count as empty and break the
    // rule on characters. "customers" is free although "Customers" is taken, because names are
    // compared with their case.
    const struct {
        const char *tableName;
        const char *fieldName; // given to the first column
        bool ready;
        const char *note;      // the name-taken note, empty: none
        const char *problem;   // the one problem listed, empty: none
    } cases[] = {
        {"Invoices", "number", true, "", ""},
        {"", "number", false, "", ""},
        {"   ", "number", false, "", "A table's name is used in code, so it can only contain letters, digits and underscores — “orderLines”, not “order lines”."},
        {"Customers", "number", false, "There is already a table called “Customers”.", ""},
        {"customers", "number", true, "", ""},
        {"../x", "number", false, "", "A table's name is used in code, so it can only contain letters, digits and underscores — “orderLines”, not “order lines”."},
        {"a/b", "number", false, "", "A table's name is used in code, so it can only contain letters, digits and underscores — “orderLines”, not “order lines”."},
        {"Invoices", "", false, "", "“number” has no field name."},
        {"Invoices", "customer", false, "", "Two columns would both be called “customer”."},
        {"Invoices", "id", false, "", "“id” is a name Brevastol keeps for itself."},
        {"Invoices", "first name", false, "", "A field's name is used in code, so it can only contain letters, digits and underscores — “firstName”, not “first name”."},
        {"Invoices", "../x", false, "", "A field's name is used in code, so it can only contain letters, digits and underscores — “firstName”, not “first name”."},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(std::string(each.tableName) + " / " + each.fieldName);
        // A new desk for each case, so that no name from one case carries over into the next.
        SheetDesk desk;
        desk.choose(desk.invoices());
        desk.state.setTableName(QString::fromUtf8(each.tableName));
        // "number" is the column's name in the file, so the same column is edited in each case,
        // whatever its field is called.
        desk.state.setFieldName(desk.column(QStringLiteral("number")), QString::fromUtf8(each.fieldName));
        EXPECT_EQ(desk.state.canImport(), each.ready);
        EXPECT_EQ(desk.state.nameTakenNote().value_or(QString()), QString::fromUtf8(each.note));
        // Joined with "|", so a second problem would show up in the text and fail the comparison.
        // An empty list joins to an empty text, which matches the cases without a problem.
        EXPECT_EQ(desk.state.problems().join(u'|'), QString::fromUtf8(each.problem));
    }
}

TEST(MoveInSheetState, ASwitchedOffColumnIsNotJudgedAndEveryColumnOffIsAProblem)
{
    SheetDesk desk;
    desk.choose(desk.invoices());
    const qsizetype number = desk.column(QStringLiteral("number"));
    desk.state.setFieldName(number, QStringLiteral("a/b"));
    EXPECT_FALSE(desk.state.canImport());
    // The bad name "a/b" stays on the column, but a column that is not imported must not hold back
    // the others.
    desk.state.setIncluded(number, false);
    EXPECT_TRUE(desk.state.canImport());
    // Switching columns off does not remove them, so the size stays the same throughout the loop.
    for (qsizetype i = 0; i < desk.state.analysis()->columns.size(); ++i)
        desk.state.setIncluded(i, false);
    // This is the single problem listed: the bad name given above still does not count, as its
    // column is off.
    EXPECT_EQ(desk.state.problems(), QStringList{QStringLiteral("Every column is switched off.")});
    EXPECT_FALSE(desk.state.canImport());
}

TEST(MoveInSheetState, BuildingHandsTheEditedAnalysisToTheWorkspace)
{
    SheetDesk desk;
    desk.choose(desk.invoices());
    // Three kinds of edit that can each be recognised in the finished table: a missing field, a
    // renamed field and the table's own name.
    desk.state.setIncluded(desk.column(QStringLiteral("paid")), false);
    desk.state.setFieldName(desk.column(QStringLiteral("total")), QStringLiteral("amount"));
    desk.state.setTableName(QStringLiteral("Invoices"));
    ASSERT_TRUE(desk.state.buildTableAndImport());
    // The records are counted right after the call, so the import must be finished, and the
    // working state over, when buildTableAndImport() returns.
    EXPECT_FALSE(desk.state.isWorking());
    const std::optional<Table> table = desk.workspace->schema().table(QStringLiteral("Invoices"));
    ASSERT_TRUE(table);
    QStringList names;
    for (const Field &field : table->fields)
        names.append(field.name);
    EXPECT_TRUE(names.contains(QStringLiteral("amount")));
    EXPECT_FALSE(names.contains(QStringLiteral("paid")));
    // All five records arrive; switching off a column leaves out a field, not a row.
    EXPECT_EQ(desk.workspace->recordCounts().value(QStringLiteral("Invoices")), 5);
    // The table now exists: the same name is taken.
    EXPECT_FALSE(desk.state.canImport());
}

TEST(MoveInSheetState, AFailedBuildKeepsEveryEditAndShowsTheWorkspacesSentence)
{
    SheetDesk desk;
    desk.choose(desk.invoices());
    desk.state.setFieldName(desk.column(QStringLiteral("total")), QStringLiteral("amount"));
    desk.state.setTableName(QStringLiteral("Invoices"));
    // Copies the analysis before the build, so that the comparison below has the edits as they
    // were and not a reference to the same object.
    const SourceAnalysis::Result edited = *desk.state.analysis();
    // The file is gone by the time the records are read.
    QFile::remove(*desk.state.path());
    // The file was there for the analysis but not for the import, so the failure comes from the
    // build. It is reported by the return value, with the sentence taken from the workspace's last
    // error.
    EXPECT_FALSE(desk.state.buildTableAndImport());
    ASSERT_TRUE(desk.state.problem());
    ASSERT_TRUE(desk.workspace->lastError());
    EXPECT_EQ(desk.state.problem()->message(), desk.workspace->lastError()->message());
    EXPECT_EQ(*desk.state.analysis(), edited);
    // A failed import must not leave an empty table behind. If it did, the name would be taken and
    // canImport() below could not be true, so the user could not try again with the same edits.
    EXPECT_FALSE(desk.workspace->schema().table(QStringLiteral("Invoices")));
    EXPECT_FALSE(desk.state.isWorking());
    EXPECT_TRUE(desk.state.canImport());
}
