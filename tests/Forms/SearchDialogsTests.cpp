// The find, sort, import and export windows as scripts open them: the table objects'
// members, over a running application whose window host runs the real editors headless
// and answers as the test tells it to.

#include "Data/Presets/SearchStore.h"
#include "Forms/Searches/SearchEditorModel.h"
#include "Forms/Searches/SortEditorModel.h"
#include "Scripting/DatabaseBridge.h"
#include "ListFixture.h"

#include <thread>

namespace brevastol::test {

namespace {

// The windows, each made of its real editor model and acted on by the test.
class EditorWindows : public SearchWindows, public TransferWindows {
public:
    // One entry for each window opened, verb and table, in the order of opening. A request turned
    // down before it reaches a window leaves no entry, and that is how the tests tell an empty
    // answer from a window that never opened.
    QStringList calls;
    // The search the latest find window was opened on; nullopt when the script named none.
    std::optional<SavedSearch> starting;
    // The records given to the latest sort or export window, which share this field. An empty list
    // is how a call without records arrives, and it stands for the whole table.
    QList<RecordPointer> handed;
    // Plays the user while the editor exists; unless a test replaces it, the search is accepted at
    // once. A replacement that ends without showThese() makes run() answer nullopt.
    std::function<void(SearchEditorModel &)> onFind = [](SearchEditorModel &editor) { editor.showThese(); };
    std::function<void(SortEditorModel &)> onSort = [](SortEditorModel &editor) { editor.sortThese(); };
    // The results the import window will report, in order. While the list is empty, runImport()
    // answers nullopt and the script sees null.
    QList<ImportResult> imports;
    bool exported = true;

    // Builds the real editor, lets onFind act on it and answers whatever the finishing callback
    // left behind. Cancelling never runs that callback and so gives nullopt, while accepting a
    // search without hits gives an empty list.
    std::optional<QList<RecordPointer>> run(ApplicationRuntime &runtime, const QString &table,
                                            const std::optional<SavedSearch> &start) override
    {
        calls.append(QStringLiteral("find ") + table);
        starting = start;
        std::optional<QList<RecordPointer>> found;
        // The callback writes to found by reference; found is declared first and therefore
        // outlives the editor. The closing callback is empty because there is no window to close.
        SearchEditorModel editor(runtime, table, start,
                                 [&found](const SavedSearch &, const QList<RecordPointer> &records) { found = records; },
                                 [] {});
        onFind(editor);
        return found;
    }
    // Works like run(), with the records to sort in place of a starting search.
    std::optional<QList<RecordPointer>> runSort(ApplicationRuntime &runtime, const QString &table,
                                                const QList<RecordPointer> &records) override
    {
        calls.append(QStringLiteral("sort ") + table);
        // Noted before the editor starts, so this shows what the bridge passed on. An empty list
        // stays empty here even though the editor then sorts the whole table.
        handed = records;
        std::optional<QList<RecordPointer>> sorted;
        SortEditorModel editor(runtime, table, records, {},
                               [&sorted](const QList<RecordPointer> &result) { sorted = result; }, [] {});
        onSort(editor);
        return sorted;
    }
    std::optional<ImportResult> runImport(ApplicationRuntime &, const QString &table) override
    {
        calls.append(QStringLiteral("import ") + table);
        // Every result the dialog reports replaces the one before.
        std::optional<ImportResult> last;
        for (const ImportResult &result : imports)
            last = result;
        return last;
    }
    // Writes nothing: it notes the call and the records and answers with the flag the test has
    // set.
    bool runExport(ApplicationRuntime &, const QString &table, const QList<RecordPointer> &records) override
    {
        calls.append(QStringLiteral("export ") + table);
        handed = records;
        return exported;
    }
};

// A search for number below 3, highest first. Of the items 1 to 5 that SetUp() makes, it finds 2
// and then 1, so a result in that order proves that both the rule and the order were applied.
SavedSearch cheapItems(const QString &name = QStringLiteral("Cheap"), const QString &table = QStringLiteral("Item"))
{
    return SavedSearch(name, table,
                       {SavedSearch::Block({SavedSearch::Rule(QStringLiteral("number"), QueryOperator::lessThan,
                                                              SavedSearch::Value::number(3))})},
                       {QueryOrder(QStringLiteral("number"), true)});
}

} // namespace

class SearchDialogsTest : public ListTest {
protected:
    // Puts the shipped searches in place before start(), and the test's windows after it, because
    // the window system is taken from the runtime that start() provides.
    void SetUp() override
    {
        shippedSearches.insert(QStringLiteral("Cheap"), cheapItems());
        // Belongs to another table on purpose: the name exists, yet asking for it on Item must
        // fail.
        shippedSearches.insert(QStringLiteral("Owners"),
                               SavedSearch(QStringLiteral("Owners"), QStringLiteral("Owner"), {SavedSearch::Block()}));
        start();
        // This is a copy of the window system. Two members are exchanged and the rest stays as
        // start() left it; without setWindowSystem() the change would stay in the copy.
        WindowSystem system = runtime->windowSystem();
        system.searchWindows = windows;
        system.transferWindows = windows;
        runtime->setWindowSystem(system);
        for (int number = 1; number <= 5; ++number)
            items.append(item(QStringLiteral("Item ") + QString::number(number), number));
    }

    // Runs the source as the body of a function, so it needs its own return, and its constants end
    // with the call. The outer function turns an exception into the text "threw: " and its
    // message, which lets a test compare failures like any other answer. When the evaluation
    // yields no description, the answer is "(none)".
    QString run(const QString &source)
    {
        const QString guarded = QStringLiteral("(function () { try { return (function () {") + source
                                + QStringLiteral("})(); } catch (e) { return 'threw: ' + e.message; } })()");
        return runtime->evaluateAndDescribe(guarded, QStringLiteral("test.js"), false).value_or(QStringLiteral("(none)"));
    }

    // Shared with the runtime's window system, so a test can still change the behaviour after
    // SetUp() and the next window opened follows it.
    std::shared_ptr<EditorWindows> windows = std::make_shared<EditorWindows>();
    QList<RecordPointer> items;
};

TEST_F(SearchDialogsTest, FindOpensOnTheDefaultOrTheNamedSearchAndAnswersTheRecordsFound)
{
    // The default search holds one rule with an empty text. Such an unfinished rule restricts
    // nothing, so all five items come back.
    EXPECT_EQ(run(QStringLiteral("return database.Item.findDialog().map(r => r.number).join(',');")),
              QStringLiteral("1,2,3,4,5"));
    EXPECT_FALSE(windows->starting);

    EXPECT_EQ(run(QStringLiteral("return database.Item.findDialog('Cheap').map(r => r.number).join(',');")),
              QStringLiteral("2,1"));
    ASSERT_TRUE(windows->starting);
    EXPECT_EQ(windows->starting->name, QStringLiteral("Cheap"));
    EXPECT_EQ(windows->calls, (QStringList{QStringLiteral("find Item"), QStringLiteral("find Item")}));
}

TEST_F(SearchDialogsTest, FindWithAnotherTablesSearchThrowsAndOpensNothing)
{
    // A name known for another table and a name not known at all give the same message. The empty
    // call list at the end shows that the name is checked before any window opens.
    EXPECT_EQ(run(QStringLiteral("return database.Item.findDialog('Owners');")),
              QStringLiteral("threw: There is no saved search called “Owners” for Item."));
    EXPECT_EQ(run(QStringLiteral("return database.Item.findDialog('Nothing');")),
              QStringLiteral("threw: There is no saved search called “Nothing” for Item."));
    EXPECT_TRUE(windows->calls.isEmpty());
}

TEST_F(SearchDialogsTest, FindAnswersAnEmptyArrayForNothingFoundAndNullWhenClosed)
{
    // "Show these" is off for an empty result; a host may still end the editor so.
    windows->onFind = [](SearchEditorModel &editor) {
        // Edits a copy of the first block and puts it back at index 0. The new text occurs in no
        // item's name, so the result is empty.
        SavedSearch::Block block = editor.search().blocks.first();
        block.rules.first().value = SavedSearch::Value::text(QStringLiteral("no such item"));
        editor.replaceBlock(block, 0);
        EXPECT_FALSE(editor.isPrimaryEnabled());
        editor.showThese();
    };
    // Array.isArray tells the empty array of an accepted search from the null of a closed window.
    EXPECT_EQ(run(QStringLiteral("const found = database.Item.findDialog(); return Array.isArray(found) + ':' + found.length;")),
              QStringLiteral("true:0"));

    windows->onFind = [](SearchEditorModel &editor) { editor.cancel(); };
    EXPECT_EQ(run(QStringLiteral("return String(database.Item.findDialog());")), QStringLiteral("null"));
}

TEST_F(SearchDialogsTest, SortGivesTheScriptsOwnObjectsBackInTheChosenOrder)
{
    windows->onSort = [](SortEditorModel &editor) {
        editor.setOrders({QueryOrder(QStringLiteral("number"), true)});
        editor.sortThese();
    };
    // The comparison with === asks for the very objects the script passed in, not new ones for the
    // same records. all[3] has the higher number, so the descending order puts it first.
    EXPECT_EQ(run(QStringLiteral("const all = database.Item.all();"
                                 "const mine = [all[1], all[3]];"
                                 "const sorted = database.Item.sortDialog(mine);"
                                 "return sorted.length + ':' + (sorted[0] === all[3]) + ':' + (sorted[1] === all[1]);")),
              QStringLiteral("2:true:true"));
    EXPECT_EQ(windows->handed.size(), 2);

    // Without records the editor works on the whole table.
    EXPECT_EQ(run(QStringLiteral("return database.Item.sortDialog().map(r => r.number).join(',');")),
              QStringLiteral("5,4,3,2,1"));
    // The window received an empty list, yet five records came back: the editor fetched the table
    // itself.
    EXPECT_TRUE(windows->handed.isEmpty());

    windows->onSort = [](SortEditorModel &editor) { editor.cancel(); };
    EXPECT_EQ(run(QStringLiteral("return String(database.Item.sortDialog());")), QStringLiteral("null"));
}

// Calls the function beneath sortDialog directly, so that identifiers can be passed which no
// record object would give.
TEST_F(SearchDialogsTest, IdentifiersThatNameNothingAreSkipped)
{
    const QString valid = items.at(2)->id().toString(QUuid::WithoutBraces);
    struct Case {
        QString identifiers;
        // How many records must reach the window. Zero means an empty list, so the whole table is
        // sorted, not that nothing opened. In the second case the same identifier given twice
        // counts twice.
        qsizetype handed;
    };
    const QList<Case> cases = {
        {QStringLiteral("['not an id', '") + valid + QStringLiteral("']"), 1},
        {QStringLiteral("['") + valid + QStringLiteral("', '") + valid + QStringLiteral("']"), 2},
        // Not a list of texts: no records were given, so the whole table is sorted.
        {QStringLiteral("[1, 2]"), 0},
        {QStringLiteral("null"), 0},
    };
    for (const Case &each : cases) {
        // Cleared for each case, so that the comparison below asks for exactly one window per
        // call.
        windows->calls.clear();
        run(QStringLiteral("return __openSortDialog('Item', ") + each.identifiers + QStringLiteral(");"));
        EXPECT_EQ(windows->calls, QStringList{QStringLiteral("sort Item")}) << each.identifiers.toStdString();
        EXPECT_EQ(windows->handed.size(), each.handed) << each.identifiers.toStdString();
    }
}

// Records given that are all gone are not "no records": sorting or exporting them must
// not turn into sorting or exporting the whole table.
TEST_F(SearchDialogsTest, RecordsGivenButNoneFoundOpenNothing)
{
    // A well-formed identifier that belongs to no record, unlike the malformed text in the test
    // before.
    const QString gone = QUuid::createUuid().toString(QUuid::WithoutBraces);
    EXPECT_EQ(run(QStringLiteral("const sorted = __openSortDialog('Item', ['") + gone
                  + QStringLiteral("']); return Array.isArray(sorted) + ':' + sorted.length;")),
              QStringLiteral("true:0"));
    EXPECT_EQ(run(QStringLiteral("return __openExportDialog('Item', ['") + gone + QStringLiteral("']);")),
              QStringLiteral("false"));
    // Identifiers kept by a script whose records have been deleted since.
    EXPECT_EQ(run(QStringLiteral("globalThis.ids = database.Item.all().map(r => String(r.id)); return ids.length;")),
              QStringLiteral("5"));
    // Deletes the records outside the script. The identifiers survive in globalThis, since a
    // constant would have ended with the run() call that declared it.
    for (const RecordPointer &record : items)
        session->deleteRecord(record);
    EXPECT_EQ(run(QStringLiteral("return __openSortDialog('Item', ids).length;")), QStringLiteral("0"));
    EXPECT_EQ(run(QStringLiteral("return __openExportDialog('Item', ids);")), QStringLiteral("false"));
    // Covers all four requests above: both answers, the empty array and false, came without a
    // window.
    EXPECT_TRUE(windows->calls.isEmpty());
}

TEST_F(SearchDialogsTest, ExportOpensOnTheTableOrOnACollection)
{
    EXPECT_EQ(run(QStringLiteral("return database.Item.exportDialog();")), QStringLiteral("true"));
    EXPECT_TRUE(windows->handed.isEmpty());
    EXPECT_EQ(run(QStringLiteral("return database.Item.where('number', '>', 3).all().exportDialog();")),
              QStringLiteral("true"));
    // Of the numbers 1 to 5, only 4 and 5 are above 3.
    EXPECT_EQ(windows->handed.size(), 2);
    // No number is above 30. An empty collection is refused with an error, because passing its
    // empty list on would export the whole table.
    EXPECT_EQ(run(QStringLiteral("return database.Item.where('number', '>', 30).all().exportDialog();")),
              QStringLiteral("threw: exportDialog was given no records."));
    windows->exported = false;
    EXPECT_EQ(run(QStringLiteral("return database.Item.exportDialog();")), QStringLiteral("false"));
}

TEST_F(SearchDialogsTest, ImportAnswersTheLastResultAsAPlainObject)
{
    // No result has been set up yet, so this is an import window closed without importing.
    EXPECT_EQ(run(QStringLiteral("return String(database.Item.importDialog());")), QStringLiteral("null"));

    ImportResult first;
    first.importedCount = 1;
    ImportResult last;
    last.importedCount = 3;
    last.updatedCount = 1;
    last.problems = {ImportResult::RowProblem{4, QStringLiteral("Not a number."), {QStringLiteral("x")}}};
    // The script must see the counts of the second result alone: added is 3, neither the 1 of the
    // first nor the sum 4.
    windows->imports = {first, last};
    // The keys are sorted before joining, so the test fixes which properties exist but not their
    // order. The summary must be the same text that the native result gives.
    EXPECT_EQ(run(QStringLiteral("const r = database.Item.importDialog();"
                                 "return [Object.keys(r).sort().join(','), r.added, r.updated,"
                                 " r.problems[0].line, r.problems[0].message, r.problems[0].values[0],"
                                 " r.summary === '") + last.summary() + QStringLiteral("'].join('|');")),
              QStringLiteral("added,problems,summary,updated|3|1|4|Not a number.|x|true"));
}

// Object.keys lists only enumerable properties of the object itself. The members called in the
// other tests, such as findDialog or savedSearches, would match the pattern, so they must work
// without turning up here.
TEST_F(SearchDialogsTest, OnlySortDialogShowsAmongATablesProperties)
{
    EXPECT_EQ(run(QStringLiteral("return Object.keys(database.Item).filter(k => /Dialog|saved/.test(k)).join(',');")),
              QStringLiteral("sortDialog"));
}

// The server's table-event scripts run on its database lane: nothing opens there.
TEST_F(SearchDialogsTest, OffTheMainThreadNothingOpens)
{
    QStringList answers;
    // A thread of its own stands in for the database lane. Each call must throw there, and run()
    // turns the error into text.
    std::thread lane([&] {
        for (const QString &call : {QStringLiteral("database.Item.findDialog()"), QStringLiteral("database.Item.sortDialog()"),
                                    QStringLiteral("database.Item.importDialog()"),
                                    QStringLiteral("database.Item.exportDialog()")})
            answers.append(run(QStringLiteral("return ") + call + QStringLiteral(";")));
    });
    // The list is read only after join(), so the two threads never use it at the same time.
    lane.join();
    EXPECT_EQ(answers,
              (QStringList{
                  QStringLiteral("threw: findDialog needs a window — it works in a built application and under Run and Debug, not in the data browser."),
                  QStringLiteral("threw: sortDialog needs a window — it works in a built application and under Run and Debug, not in the data browser."),
                  QStringLiteral("threw: importDialog needs a window — it works in a built application and under Run and Debug, not in the data browser."),
                  QStringLiteral("threw: exportDialog needs a window."),
              }));
    // The refusal comes before the window host is reached, so nothing was recorded from the second
    // thread.
    EXPECT_TRUE(windows->calls.isEmpty());
}

TEST_F(SearchDialogsTest, SavedSearchesAsQueries)
{
    // Blocks are alternatives, while the rules inside a block must all hold. Item 1 passes the
    // first block. Items 4 and 5 pass "greater than 3" in the second, but only "Item 5" contains a
    // 5. The last rule has an empty text and is ignored, so the result is 1 and 5.
    SavedSearch twoBlocks(QStringLiteral("Ends"), QStringLiteral("Item"),
                          {SavedSearch::Block({SavedSearch::Rule(QStringLiteral("number"), QueryOperator::equals,
                                                                 SavedSearch::Value::number(1))}),
                           SavedSearch::Block({SavedSearch::Rule(QStringLiteral("number"), QueryOperator::greaterThan,
                                                                 SavedSearch::Value::number(3)),
                                               SavedSearch::Rule(QStringLiteral("name"), QueryOperator::contains,
                                                                 SavedSearch::Value::text(QStringLiteral("5"))),
                                               SavedSearch::Rule(QStringLiteral("name"), QueryOperator::contains,
                                                                 SavedSearch::Value::text(QString()))})},
                          {QueryOrder(QStringLiteral("number"))});
    runtime->searches().save(twoBlocks);

    // "Owners" is missing because the list holds only the searches of this table.
    EXPECT_EQ(run(QStringLiteral("return database.Item.savedSearches().join(',');")), QStringLiteral("Cheap,Ends"));
    EXPECT_EQ(run(QStringLiteral("return database.Item.saved('Ends').all().map(r => r.number).join(',');")),
              QStringLiteral("1,5"));
    EXPECT_EQ(session->records(twoBlocks.query()).size(), 2) << "the same records as the native query";
    // A further condition narrows the saved search: below 3 and above 1 leaves only number 2.
    EXPECT_EQ(run(QStringLiteral("return database.Item.saved('Cheap').where('number', '>', 1).all().length;")),
              QStringLiteral("1"));
    // The message lists the names that would have worked; for a table without searches, as below,
    // it says that there are none.
    EXPECT_EQ(run(QStringLiteral("return database.Item.saved('Owners');")),
              QStringLiteral("threw: There is no saved search called “Owners” for Item. There is: Cheap, Ends."));
    EXPECT_EQ(run(QStringLiteral("return database.Tag.saved('Any');")),
              QStringLiteral("threw: There is no saved search called “Any” for Tag, and Tag has none at all yet."));

    // Looks at the form in which a search is passed to scripts. The two blocks become one
    // condition of kind "any" with a member for each block.
    const QVariantMap descriptor = DatabaseBridge::descriptor(twoBlocks);
    const QVariantList conditions = descriptor.value(QStringLiteral("conditions")).toList();
    ASSERT_EQ(conditions.size(), 1);
    const QVariantMap any = conditions.first().toMap();
    EXPECT_EQ(any.value(QStringLiteral("kind")), QStringLiteral("any"));
    const QVariantList members = any.value(QStringLiteral("conditions")).toList();
    ASSERT_EQ(members.size(), 2);
    // A block with a single rule appears as that rule itself; only a block with several is wrapped
    // in "every".
    EXPECT_EQ(members.at(0).toMap().value(QStringLiteral("operation")), QStringLiteral("="));
    EXPECT_EQ(members.at(1).toMap().value(QStringLiteral("kind")), QStringLiteral("every"));
    EXPECT_EQ(members.at(1).toMap().value(QStringLiteral("conditions")).toList().size(), 2)
        << "the unfinished rule is left out";
}

} // namespace brevastol::test
