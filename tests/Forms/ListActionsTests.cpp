// What a list does with its rows beyond showing them: reordering by drag and drop,
// drag payloads, copying, type-to-select, the row menu, the row actions with the windows
// they open, and new, duplicate and delete in transactions.

#include "ListFixture.h"

#include "Data/RecordPasteboard.h"
#include "FormModel/Lists/ListKeyboard.h"
#include "FormModel/Lists/ListReorder.h"
#include "FormModel/Lists/RowActionBarLayout.h"

#include <QMimeData>

namespace brevastol::test {
namespace {

// Builds a row action with a fresh id and plain settings. Tests that need a title, a script, a
// form, no question or no menu entry change the returned value before using it.
RowAction action(RowActionKind kind)
{
    return RowAction(QUuid::createUuid(), kind, std::nullopt, std::nullopt, true, true);
}

// An order lists the old row indexes in their new sequence. The drop row names a gap in the old
// numbering, so dropping 1 and 3 at gap 4 keeps the unmoved rows before it (0, 2), puts the moved
// ones there (1, 3) and ends with 4.
TEST(ListReorder, NewOrders)
{
    using Order = QList<qsizetype>;
    // Besides plain moves, the cases fix how odd input is treated. Moved rows are sorted and freed
    // of duplicates, so {3, 1, 1} travels as 1, 3. Drop rows outside the list are clamped, 9 to
    // the end and -2 to the start. Moved indexes that do not exist are ignored, which leaves the
    // order as it was.
    const struct {
        qsizetype count;
        Order moved;
        qsizetype dropRow;
        Order expected;
    } cases[] = {
        {5, {1, 3}, 4, {0, 2, 1, 3, 4}},
        {5, {1, 3}, 0, {1, 3, 0, 2, 4}},
        {5, {3, 1, 1}, 9, {0, 2, 4, 1, 3}},
        {5, {1, 3}, -2, {1, 3, 0, 2, 4}},
        {5, {7, -1}, 2, {0, 1, 2, 3, 4}},
        {3, {}, 1, {0, 1, 2}},
        {0, {0}, 0, {}},
        {4, {2}, 2, {0, 1, 2, 3}},
        {4, {0}, 4, {1, 2, 3, 0}},
    };
    // The streamed count and drop row tell which case failed, since the loop shares one
    // expectation.
    for (const auto &c : cases)
        EXPECT_EQ(ListReorder::order(c.count, c.moved, c.dropRow), c.expected) << c.count << " " << c.dropRow;
}

// Cell text must not contain the separators, or a pasted table would gain columns or rows. Each
// tab, carriage return and line feed becomes one space, which is why "a\r\nb" comes out with two.
TEST(ListKeyboard, TabSeparatedText)
{
    EXPECT_EQ(ListKeyboard::tabSeparated({"Name", "Note"}, {{"Tea", "hot\tstrong"}, {"Cake", "a\r\nb"}}),
              QStringLiteral("Name\tNote\nTea\thot strong\nCake\ta  b"));
    // Without rows the header line still stands, and no line break follows it.
    EXPECT_EQ(ListKeyboard::tabSeparated({"Name"}, {}), QStringLiteral("Name"));
    // Without columns the result is empty, whatever the rows hold.
    EXPECT_EQ(ListKeyboard::tabSeparated({}, {{"Tea"}}), QString());
    // Rows are neither padded nor cut to the number of headers: one cell stays one cell, and three
    // stay three under two headers.
    EXPECT_EQ(ListKeyboard::tabSeparated({"A", "B"}, {{"1"}, {"1", "2", "3"}}), QStringLiteral("A\tB\n1\n1\t2\t3"));
}

// The arguments are the new character, the text typed so far and the current row. The result holds
// the text to look for, the row after which the search starts, and the typed text to keep for the
// next key.
TEST(ListKeyboard, Typing)
{
    using T = ListKeyboard::Typing;
    EXPECT_EQ(ListKeyboard::typing("b", "", 4), (T{"b", 4, "b"}));
    // A longer prefix starts one row earlier, after 3 instead of 4, so the current row 4 is looked
    // at first and stays selected if it still matches "be".
    EXPECT_EQ(ListKeyboard::typing("e", "b", 4), (T{"be", 3, "be"}));
    // Repeating one letter, in either case, steps through the rows with that start: the search
    // stays at the single letter and begins after the current row. The kept text still grows, to
    // "bB" here.
    EXPECT_EQ(ListKeyboard::typing("B", "b", 4), (T{"b", 4, "bB"}));
    EXPECT_EQ(ListKeyboard::typing("b", "bb", -1), (T{"b", -1, "bbb"}));
    EXPECT_EQ(ListKeyboard::typing("x", "", -1), (T{"x", -1, "x"}));
}

// Covers the two steps behind the rail, heights per action and the split into columns, and then
// railLanes, which goes from groups to lanes directly.
TEST(RowActionBarLayout, RailColumns)
{
    using Lanes = QList<QList<qsizetype>>;
    // An action whose group differs from the one before it is taller by the group gap, 28 + 12 =
    // 40. The first action has nothing before it and gets no gap.
    EXPECT_EQ(RowActionBarLayout::railHeights({0, 0, 1, 2}, 28, 12), (QList<double>{28, 28, 40, 40}));
    EXPECT_EQ(RowActionBarLayout::railHeights({}, 28, 12), QList<double>{});
    // Two actions take 28 + 6 + 28 = 62. The third would make it 62 + 6 + 40 = 108, more than the
    // 100 available, so it starts a new column.
    EXPECT_EQ(RowActionBarLayout::columns({28, 28, 40}, 100, 6), (Lanes{{0, 1}, {2}}));
    // New, duplicate, delete, find and a script action: one lane when tall enough.
    EXPECT_EQ(RowActionBarLayout::railLanes({0, 0, 0, 1, 2}, 12 + 28 * 3 + 40 * 2 + 6 * 4), (Lanes{{0, 1, 2, 3, 4}}));
    // The first three actions take 28 * 3 + 6 * 2 = 96. Adding the fourth, with its group gap,
    // would need 96 + 6 + 40 = 142, so the lane breaks before it.
    EXPECT_EQ(RowActionBarLayout::railLanes({0, 0, 0, 1, 2}, 120), (Lanes{{0, 1, 2}, {3, 4}}));
    // With no height at all an action still gets a lane, so it never drops out of the rail.
    EXPECT_EQ(RowActionBarLayout::railLanes({0}, 0), (Lanes{{0}}));
}

// Gives each reorder test an open list of five saved items, "Row 0" to "Row 4", whose position
// runs from 1 to 5. The number field keeps the creation order from 0 to 4 and is not touched by a
// reorder.
class ListReorderTest : public ListTest {
protected:
    // Scripts and forms are filled in before start(), and the records exist before the window
    // opens, so the list shows all five from the beginning. Row 3 is created with position 4, so
    // the guarded script objects just when a reorder would give it another place.
    void SetUp() override
    {
        // Switched on by the test that needs a refusal.
        scripts.insert(QStringLiteral("tables/Item/onValidate.js"),
                       QStringLiteral("if (application.variable.guard && record.name === 'Row 3' && record.position !== 4)\n"
                                      "    throw new Error('Row 3 stays.');"));
        FormObject object = listObject();
        object.settings.reorderField = QStringLiteral("position");
        object.settings.allowsMultipleSelection = true;
        forms[QStringLiteral("Items")].objects = {object};
        start();
        for (int i = 0; i < 5; ++i)
            records.append(item(QStringLiteral("Row %1").arg(i), i, {}, i + 1));
        instance = window();
        controller = list(*instance);
    }

    // A payload with nothing but text, which is what a drop must carry to be accepted as a
    // reorder.
    static const QMimeData &rowText()
    {
        // Built on first use and kept for the rest of the run, so the returned reference stays
        // good in every test.
        static QMimeData *data = [] {
            auto *made = new QMimeData;
            made->setText(QStringLiteral("1"));
            return made;
        }();
        return *data;
    }

    QList<RecordPointer> records;
    std::unique_ptr<FormInstance> instance;
    // Declared after the window it was made for, so it is destroyed before it.
    std::unique_ptr<ListController> controller;
};

// Follows one successful drop through the shown order, the writes, the selection and the queued
// event.
TEST_F(ListReorderTest, ADropBetweenRowsWritesOnlyThePlacesThatChanged)
{
    EXPECT_EQ(controller->reorderField(), QStringLiteral("position"));
    EXPECT_TRUE(controller->mayReorder());
    EXPECT_TRUE(controller->validateDrop(rowText(), true));
    EXPECT_FALSE(controller->validateDrop(rowText(), false)) << "on a row";
    EXPECT_FALSE(controller->validateDrop(QMimeData(), true)) << "no text";

    // Revisions before the drop are the baseline: a later difference of 1 means the record was
    // written once, and 0 that it was left alone.
    QList<qint64> before;
    for (const RecordPointer &record : records)
        before.append(revision(record));
    controller->selectRows({1, 3});
    // Empties the queue of events left from opening and selecting, so that the count taken after
    // the drop belongs to the drop alone.
    fakes.mainLoop->runPending();
    // acceptDrop() gets just the gap and moves the selected rows. The new order is 0, 2, 1, 3, 4,
    // so Row 2 goes from place 3 to 2 and Row 1 from 2 to 3. Row 3 was dragged too but ends at
    // place 4 again, so it needs no write.
    ASSERT_TRUE(controller->acceptDrop(4));
    EXPECT_EQ(shownNames(*controller), (QStringList{"Row 0", "Row 2", "Row 1", "Row 3", "Row 4"}));
    // Row 0 and Row 4 kept their places and were not written.
    const QList<qint64> expectedWrites{0, 1, 1, 0, 0};
    for (qsizetype i = 0; i < records.size(); ++i)
        EXPECT_EQ(revision(records.at(i)) - before.at(i), expectedWrites.at(i)) << i;
    // The selection follows the records, not the row numbers: Row 1 and Row 3, selected at 1 and
    // 3, are now found at 2 and 3.
    EXPECT_EQ(controller->selectedRows(), (QList<qint64>{2, 3}));
    EXPECT_EQ(instance->listSelection(QStringLiteral("items")), (QList<RecordPointer>{records.at(1), records.at(3)}));
    EXPECT_EQ(fakes.mainLoop->pendingCount(), 1) << "one rows-changed event";

    // Dropping them back where they are moves nothing and is refused.
    EXPECT_FALSE(controller->acceptDrop(2));
    // The selected rows are 2 and 3, so the gap before them and the gap after them both give the
    // order already shown.
    EXPECT_FALSE(controller->acceptDrop(4));
}

// A drop between rows has a meaning only while the rows stand in ascending order of the reorder
// field. In another sort the gap would not tell which place to write.
TEST_F(ListReorderTest, ADropIsRefusedUnlessTheListShowsItsOwnOrder)
{
    controller->selectRows({0});
    // Column 1 is Number. Its sort turns off every step: the permission, the check while hovering
    // and the drop itself.
    controller->headerClicked(1);
    EXPECT_FALSE(controller->mayReorder());
    EXPECT_FALSE(controller->validateDrop(rowText(), true));
    EXPECT_FALSE(controller->acceptDrop(3));
    controller->setSortDescriptors({{QStringLiteral("position"), false}});
    EXPECT_FALSE(controller->mayReorder()) << "descending";
    controller->setSortDescriptors({{QStringLiteral("position"), true}});
    EXPECT_TRUE(controller->mayReorder()) << "what it shows when unsorted";

    for (const QString &field : {QStringLiteral("price"), QStringLiteral("name"), QStringLiteral("day"),
                                 QStringLiteral("nothing")}) {
        // The setting alone is not enough: reorderField() returns nothing for a field that cannot
        // serve as a place, and reordering is then off. Setting a changed object on the live
        // controller makes it decide again for each field.
        FormObject object = controller->object();
        object.settings.reorderField = field;
        controller->setObject(object);
        EXPECT_FALSE(controller->reorderField()) << field.toStdString();
        EXPECT_FALSE(controller->mayReorder()) << field.toStdString();
    }
}

// The reorder is one transaction. After a refusal the records in memory, the shown rows and the
// database must all agree on the old order.
TEST_F(ListReorderTest, ARefusedSaveUndoesTheWholeReorder)
{
    // Switched on after the setup has saved its rows. Moving Row 4 to the top pushes the others
    // down by one, so Row 3 would go from place 4 to 5 and the script throws.
    runtime->evaluateScript(QStringLiteral("application.variable.guard = true;"), QStringLiteral("t.js"), false);
    controller->selectRows({4});
    fakes.mainLoop->runPending();
    EXPECT_FALSE(controller->acceptDrop(0));
    EXPECT_EQ(reported, QStringList{QStringLiteral("Row 3 stays.")});
    for (qsizetype i = 0; i < records.size(); ++i) {
        // The values in memory have to be put back as well. Otherwise a later save of one of these
        // records would write a place from the abandoned order.
        EXPECT_EQ(records.at(i)->storedValue(QStringLiteral("position")).integerValue(), i + 1) << i;
        EXPECT_FALSE(records.at(i)->hasUnsavedChanges()) << i;
    }
    EXPECT_EQ(shownNames(*controller), (QStringList{"Row 0", "Row 1", "Row 2", "Row 3", "Row 4"}));
    // Reads the table directly, past the record objects. Ordering by number, which a reorder
    // leaves alone, lists the places in creation order, so an undone reorder reads 1 to 5.
    const SQLiteValue positions = session->connection().scalar(
        QStringLiteral("SELECT group_concat(\"position\", ',') FROM (SELECT \"position\" FROM \"Item\" ORDER BY \"number\")"));
    EXPECT_EQ(positions.textValue(), QStringLiteral("1,2,3,4,5"));
    // A reorder that did not happen must not announce changed rows.
    EXPECT_EQ(fakes.mainLoop->pendingCount(), 0);
}

// One drag serves two kinds of target: the row numbers as text for a drop in the list itself, and
// a record reference for other places that take records.
TEST_F(ListReorderTest, DragsCarryRowsAndARecordReference)
{
    // The caller owns the returned data, hence the unique_ptr.
    std::unique_ptr<QMimeData> data(controller->dragData({2, 3}));
    ASSERT_TRUE(data);
    EXPECT_EQ(data->text(), QStringLiteral("2\n3"));
    const auto reference = RecordPasteboard::parse(RecordPasteboard::text(*data));
    ASSERT_TRUE(reference);
    EXPECT_EQ(reference->table, QStringLiteral("Item"));
    // Of several dragged rows the reference names the first, here row 2.
    EXPECT_EQ(reference->id, records.at(2)->id());
    EXPECT_EQ(RecordPasteboard::record(*data, *session), records.at(2));

    // Sorted otherwise, only the reference travels (for a calendar to take).
    controller->headerClicked(0);
    data.reset(controller->dragData({0}));
    ASSERT_TRUE(data);
    // Leaving out the text is what keeps this drag from being taken as a reorder, since
    // validateDrop() refuses data without it.
    EXPECT_FALSE(data->hasText());
    EXPECT_TRUE(data->hasFormat(RecordPasteboard::type()));
    // A row without a record carries nothing then.
    EXPECT_EQ(controller->dragData({99}), nullptr);
    // The offered types are the same in every sort, even though a given drag may carry just one of
    // them.
    EXPECT_EQ(controller->mimeTypes(), (QStringList{"text/plain", RecordPasteboard::type()}));
}

TEST_F(ListTest, CopiedRowsAreTheShownTexts)
{
    start();
    const RecordPointer tea = item(QStringLiteral("Tea\tpot"), 3);
    // The amount field has two decimals and is stored as a whole number, so 250 is shown as 2.5.
    tea->setStoredValue(SQLiteValue::integer(250), QStringLiteral("price"));
    session->save(tea);
    item(QStringLiteral("Cake\nslice"), 4);
    item(QStringLiteral("Bun"));
    const auto instance = window();
    const auto controller = list(*instance);
    // The expected price goes through the list's own formatting, so the test does not depend on
    // how a number is written out.
    const QString price = ListController::describe(2.5, makeField(QStringLiteral("price"), FieldType::amount, 2));
    // The rows are asked for as 1, 0 but come out in list order. An empty price keeps its tab, so
    // the columns still line up.
    EXPECT_EQ(controller->tabSeparatedText({1, 0}),
              QStringLiteral("Name\tNumber\tPrice\nTea pot\t3\t") + price + QStringLiteral("\nCake slice\t4\t"));
    // A row that does not exist is skipped and the header remains, whereas asking for no rows at
    // all gives empty text.
    EXPECT_EQ(controller->tabSeparatedText({7}), QStringLiteral("Name\tNumber\tPrice"));
    EXPECT_EQ(controller->tabSeparatedText({}), QString());
}

TEST_F(ListTest, TypingFindsRowsByTheirStart)
{
    start();
    for (const QString &name : {QStringLiteral("Apple"), QStringLiteral("banana"), QStringLiteral("Berry"),
                                QStringLiteral("cherry"), QStringLiteral("Blueberry")})
        item(name);
    const auto instance = window();
    const auto controller = list(*instance);
    // The second argument is the row after which the search begins, so -1 starts at the top.
    EXPECT_EQ(controller->row(QStringLiteral("b"), -1), 1);
    EXPECT_EQ(controller->row(QStringLiteral("B"), 1), 2);
    EXPECT_EQ(controller->row(QStringLiteral("b"), 4), 1) << "wraps round";
    // The case is ignored and only the start of the text counts: after row 1, "BL" passes Berry
    // and cherry and stops at Blueberry.
    EXPECT_EQ(controller->row(QStringLiteral("BL"), 1), 4);
    EXPECT_EQ(controller->row(QStringLiteral("be"), 1), 2);
    EXPECT_EQ(controller->row(QStringLiteral("z"), -1), std::nullopt);
    // Empty text finds nothing, although every name could be said to start with it.
    EXPECT_EQ(controller->row(QString(), -1), std::nullopt);
}

// The menu is derived from the row actions, the selection and the scripts present, so the test
// asks for it again after each change of selection.
TEST_F(ListTest, TheRowMenuOffersCopyOpenAndTheMenusActions)
{
    scripts.insert(QStringLiteral("forms/Items/items.onRowDoubleClick.js"), QStringLiteral("application.variable.opened = 1;"));
    start();
    item(QStringLiteral("a"));
    item(QStringLiteral("b"));
    FormObject object = listObject();
    object.settings.allowsMultipleSelection = true;
    RowAction hidden = action(RowActionKind::refresh);
    // Keeps the action out of the menu but not out of the bar, which is why the menu has two
    // entries and the bar three.
    hidden.inMenu = false;
    RowAction renamed = action(RowActionKind::script);
    renamed.title = QStringLiteral("Archive");
    renamed.scriptName = QStringLiteral("archive");
    object.settings.rowActions = QList<RowAction>{action(RowActionKind::delete_), hidden, renamed};
    forms[QStringLiteral("Items")].objects = {object};
    const auto instance = window();
    const auto controller = list(*instance);

    ListController::ContextMenu menu = controller->contextMenu();
    EXPECT_EQ(menu.copyTitle, QStringLiteral("Copy Row"));
    EXPECT_TRUE(menu.offersOpen);
    ASSERT_EQ(menu.actions.size(), 2);
    EXPECT_EQ(menu.actions.at(0).title, QStringLiteral("Delete"));
    // Deleting needs a selected row, so it is shown disabled without one. The script action is
    // enabled either way.
    EXPECT_FALSE(menu.actions.at(0).isEnabled);
    EXPECT_EQ(menu.actions.at(1).title, QStringLiteral("Archive"));
    // No symbol was set, so this is the one a script action gets by default.
    EXPECT_EQ(menu.actions.at(1).symbol, QStringLiteral("play"));
    EXPECT_TRUE(menu.actions.at(1).isEnabled);
    controller->selectRows({0, 1});
    menu = controller->contextMenu();
    EXPECT_EQ(menu.copyTitle, QStringLiteral("Copy 2 Rows"));
    EXPECT_TRUE(menu.actions.at(0).isEnabled);
    EXPECT_EQ(container.actions.size(), 3) << "every action is in the bar";
    EXPECT_EQ(container.hasSelection, true);

    fakes.mainLoop->runPending();
    // The menu has two actions, so index 5 names none, and nothing may be queued for it.
    controller->rowActionFromMenu(5);
    EXPECT_EQ(fakes.mainLoop->pendingCount(), 0);
    // Opening from the menu runs the double-click script, and the value read below shows that it
    // ran.
    controller->openFromMenu();
    fakes.mainLoop->runPending();
    EXPECT_EQ(runtime->evaluateAndDescribe(QStringLiteral("application.variable.opened"), QStringLiteral("t.js"), false),
              QStringLiteral("1"));
    // Open is not offered by a list built with false as the second argument, even though the
    // script is there.
    EXPECT_FALSE(list(*instance, false)->contextMenu().offersOpen);
}

TEST_F(ListTest, RowActionsRunAfterTheClickAndOpenTheirWindows)
{
    scripts.insert(QStringLiteral("forms/Items/items.archive.js"),
                   QStringLiteral("application.variable.ran = event.name + ' ' + form.items.selection.length;"));
    start();
    const RecordPointer a = item(QStringLiteral("a"));
    const RecordPointer b = item(QStringLiteral("b"));
    const RecordPointer c = item(QStringLiteral("c"));
    FormObject object = listObject();
    object.settings.allowsMultipleSelection = true;
    forms[QStringLiteral("Items")].objects = {object};
    const auto instance = window();
    const auto controller = list(*instance);

    // Print: the selection, else every row; an open manager only comes to the front.
    controller->selectRows({2, 0});
    fakes.mainLoop->runPending();
    // begin() puts the action on the main loop, while perform(), used from here on, runs it at
    // once.
    controller->begin(action(RowActionKind::printRecords));
    EXPECT_TRUE(fakes.reportWindows->calls.isEmpty()) << "not inside the click";
    fakes.mainLoop->runPending();
    ASSERT_TRUE(fakes.reportWindows->context);
    EXPECT_EQ(fakes.reportWindows->context->table, QStringLiteral("Item"));
    // The rows were selected as 2, 0, but the records are handed over in list order.
    EXPECT_EQ(fakes.reportWindows->context->records, (QList<RecordPointer>{a, c}));
    controller->perform(action(RowActionKind::printRecords));
    EXPECT_EQ(fakes.reportWindows->calls, (QStringList{"open", "front"}));

    // Export hands the same records; sort gets every row and shows what comes back.
    controller->selectRows({});
    controller->perform(action(RowActionKind::exportRecords));
    EXPECT_EQ(recordWindows->handed, (QList<RecordPointer>{a, b, c}));
    // The fake window returns two of the three records, which shows that the list takes the result
    // as it is and does not add b back.
    recordWindows->sortedRecords = QList<RecordPointer>{c, a};
    fakes.mainLoop->runPending();
    controller->perform(action(RowActionKind::sort));
    EXPECT_EQ(shownNames(*controller), (QStringList{"c", "a"}));
    EXPECT_EQ(fakes.mainLoop->pendingCount(), 1) << "rows changed";
    // A find closed without searching changes nothing; one that finds shows its records.
    controller->perform(action(RowActionKind::find));
    EXPECT_EQ(shownNames(*controller), (QStringList{"c", "a"}));
    recordWindows->found = QList<RecordPointer>{b};
    controller->perform(action(RowActionKind::find));
    EXPECT_EQ(shownNames(*controller), QStringList{"b"});
    // Refreshing drops the found or sorted set and loads the list's own records again.
    controller->perform(action(RowActionKind::refresh));
    EXPECT_EQ(shownNames(*controller), (QStringList{"a", "b", "c"}));
    // An import that took place reloads.
    controller->perform(action(RowActionKind::importRecords));
    item(QStringLiteral("d"));
    // The import window returned no result, so the list was not reloaded, and saving a record
    // elsewhere does not add a row by itself.
    EXPECT_EQ(controller->rowCount(), 3);
    // Even an empty result counts as an import that took place, so the next call reloads and d
    // appears.
    recordWindows->imported = ImportResult{};
    controller->perform(action(RowActionKind::importRecords));
    EXPECT_EQ(controller->rowCount(), 4);
    EXPECT_EQ(recordWindows->calls,
              (QStringList{"export Item", "sort Item", "find Item", "find Item", "import Item", "import Item"}));

    // A script action runs its own file with the script's name as the event.
    RowAction archive = action(RowActionKind::script);
    archive.scriptName = QStringLiteral("archive");
    controller->selectRows({0, 1});
    fakes.mainLoop->runPending();
    controller->perform(archive);
    EXPECT_EQ(runtime->evaluateAndDescribe(QStringLiteral("application.variable.ran"), QStringLiteral("t.js"), false),
              QStringLiteral("archive 2"));

    // An inert list performs only refresh.
    controller->isInert = true;
    fakes.reportWindows->calls.clear();
    // Puts the fake back to closed with no calls noted, so that anything printed from the inert
    // list would show up. Two rows are still selected, so printing and deleting would have had
    // something to work on.
    fakes.reportWindows->isOpen = false;
    controller->perform(action(RowActionKind::printRecords));
    controller->perform(action(RowActionKind::delete_));
    EXPECT_TRUE(fakes.reportWindows->calls.isEmpty());
    EXPECT_TRUE(fakes.dialogs->requests.isEmpty());
    EXPECT_TRUE(reported.isEmpty());
}

// Seven actions give six messages: new and duplicate together report once. None of them may get as
// far as opening a record window.
TEST_F(ListTest, ListsWithoutATableSaySo)
{
    start();
    FormObject object = listObject();
    object.settings.listTable.reset();
    forms[QStringLiteral("Items")].objects = {object};
    const auto instance = window();
    const auto controller = list(*instance);
    for (const RowActionKind kind : {RowActionKind::find, RowActionKind::sort, RowActionKind::printRecords,
                                     RowActionKind::exportRecords, RowActionKind::importRecords, RowActionKind::new_,
                                     RowActionKind::duplicate})
        controller->perform(action(kind));
    EXPECT_EQ(reported, (QStringList{
                            "“items” does not say which table it lists, so there is nothing to find in.",
                            "“items” does not say which table it lists, so there is nothing to sort.",
                            "“items” does not say which table it lists, so there is nothing to print from.",
                            "“items” does not say which table it lists, so there is nothing to export from.",
                            "“items” does not say which table it lists, so there is nothing to import into.",
                            "“items” does not say which records it lists, so there is nothing to add one to.",
                        }));
    EXPECT_TRUE(recordWindows->calls.isEmpty());
}

// The selection and the editing request both depend on how the new record is tied to the window's
// record, so the test goes through a direct owner, a link table, an unsaved owner, a form and a
// list without editable columns of its own.
TEST_F(ListTest, NewRecordsJoinTheWindowsRecordAndOpenForEditing)
{
    start();
    const RecordPointer owner = named(QStringLiteral("Owner"), QStringLiteral("name"), QStringLiteral("Ada"));
    item(QStringLiteral("theirs"), 1, owner);
    const auto ownerWindow = window(QStringLiteral("Owner"), owner);
    const auto owned = list(*ownerWindow);
    owned->perform(action(RowActionKind::new_));
    ASSERT_EQ(owned->rowCount(), 2);
    const RecordPointer added = owned->rows().record(1);
    EXPECT_EQ(UUIDStorage::uuid(added->storedValue(QStringLiteral("ownerId"))), owner->id());
    // The record is already saved when its row opens for editing.
    EXPECT_FALSE(added->isNew);
    EXPECT_EQ(owned->selectedRows(), QList<qint64>{1});
    EXPECT_EQ(container.scrolledTo, QList<qint64>{1});
    EXPECT_EQ(container.edited, (QList<QPair<qint64, int>>{{1, 0}}));

    // Many-to-many: a link row after the save.
    const RecordPointer tag = named(QStringLiteral("Tag"), QStringLiteral("label"), QStringLiteral("red"));
    const auto tagWindow = window(QStringLiteral("Tag"), tag);
    const auto tagged = list(*tagWindow);
    tagged->perform(action(RowActionKind::new_));
    ASSERT_EQ(tagged->rowCount(), 1);
    // A link needs both records to exist in the database, so it can be made only once the new item
    // has been written.
    EXPECT_TRUE(session->isLinked(*tagged->rows().record(0), *tag, *session->schema().relationshipStep(
                                                                        QStringLiteral("Tag"), QStringLiteral("items"))));

    // The window's record must be written first.
    const RecordPointer unsaved = session->create(QStringLiteral("Owner"));
    const auto newWindow = window(QStringLiteral("Owner"), unsaved);
    const auto waiting = list(*newWindow);
    waiting->perform(action(RowActionKind::new_));
    // Both actions are refused, yet the message appears once. The item count stays at 3: the first
    // one, the one added for the owner and the one added for the tag.
    waiting->perform(action(RowActionKind::duplicate));
    EXPECT_EQ(reported, (QStringList{"Save this Owner first — a row can only belong to a record that has been written."}));
    EXPECT_EQ(session->count(Query(QStringLiteral("Item"))), 3);

    // With a form: the new record opens there and the list waits for it to be saved.
    RowAction withForm = action(RowActionKind::new_);
    withForm.formName = QStringLiteral("Item");
    const auto instance = window();
    const auto items = list(*instance);
    // The earlier lists have filled this, and the next check needs to see that nothing is added.
    container.edited.clear();
    items->perform(withForm);
    EXPECT_TRUE(fakes.windows->calls.contains(QStringLiteral("create Item")));
    EXPECT_EQ(items->rowCount(), 3);
    EXPECT_TRUE(container.edited.isEmpty());
    EXPECT_EQ(session->count(Query(QStringLiteral("Item"))), 3);

    // A list whose editable columns all go through relationships only selects.
    FormObject remote = listObject();
    remote.settings.columns = QList<ListColumn>{column(QStringLiteral("owner.name"), std::nullopt, true)};
    forms[QStringLiteral("Items")].objects = {remote};
    const auto other = window();
    const auto selecting = list(*other);
    selecting->perform(action(RowActionKind::new_));
    EXPECT_TRUE(container.edited.isEmpty());
    // The record opened in the form was never saved, so three items existed and the new one lands
    // in row 3.
    EXPECT_EQ(selecting->selectedRows(), QList<qint64>{3});
}

// Copies are saved together, so a refusal of one must take the others with it. The script does
// nothing until the guard is set, which lets the first duplicate pass.
TEST_F(ListTest, DuplicatesCopyTheirFieldsInOneTransaction)
{
    scripts.insert(QStringLiteral("tables/Item/onValidate.js"),
                   QStringLiteral("if (application.variable.guard && record.name === 'refused') throw new Error('No copies of that.');"));
    start();
    const RecordPointer original = item(QStringLiteral("Poster"), 5, {}, 2);
    StoredFile picture;
    picture.name = QStringLiteral("poster.png");
    picture.type = QStringLiteral("png");
    picture.bytes = QByteArray(5000, 'p');
    original->setStoredValue(SQLiteValue::blob(picture.storage()), QStringLiteral("picture"));
    original->setStoredValue(SQLiteValue::text(QStringLiteral("P-1")), QStringLiteral("code"));
    session->save(original);
    const RecordPointer refused = item(QStringLiteral("refused"), 6);
    FormObject object = listObject();
    object.settings.allowsMultipleSelection = true;
    forms[QStringLiteral("Items")].objects = {object};
    const auto instance = window();
    const auto controller = list(*instance);

    controller->selectRows({0});
    controller->perform(action(RowActionKind::duplicate));
    ASSERT_EQ(controller->rowCount(), 3);
    const RecordPointer copy = controller->rows().record(2);
    EXPECT_NE(copy->id(), original->id());
    EXPECT_EQ(RecordValueReader::value(QStringLiteral("name"), *copy, *session).toString(), QStringLiteral("Poster"));
    EXPECT_EQ(RecordValueReader::value(QStringLiteral("number"), *copy, *session).toLongLong(), 5);
    EXPECT_TRUE(copy->storedValue(QStringLiteral("code")).isNull()) << "unique fields are not copied";
    EXPECT_NE(copy->storedValue(QStringLiteral("createdAt")), SQLiteValue());
    // The picture is compared after reading the stored form back, so the copy is shown to hold the
    // full bytes.
    EXPECT_EQ(StoredFile::read(copy->storedValue(QStringLiteral("picture")).asBlob()).bytes, picture.bytes);
    EXPECT_EQ(controller->selectedRows(), QList<qint64>{2});
    EXPECT_EQ(container.edited.last(), (QPair<qint64, int>{2, 0}));

    // Two at once where the second is refused: neither copy stays.
    runtime->evaluateScript(QStringLiteral("application.variable.guard = true;"), QStringLiteral("t.js"), false);
    // The copy of Poster passes the script and the copy of "refused" throws. The count stays at 3,
    // the two originals and the first copy, so the passing copy was undone too.
    controller->selectRows({0, 1});
    controller->perform(action(RowActionKind::duplicate));
    EXPECT_EQ(reported, QStringList{"No copies of that."});
    EXPECT_EQ(session->count(Query(QStringLiteral("Item"))), 3);
    EXPECT_EQ(controller->rowCount(), 3);
    EXPECT_EQ(refused->isDeleted, false);
}

// Goes through a cancelled delete, a refused one, one without a question and one in a relationship
// list.
TEST_F(ListTest, DeletesAskFirstAndGoTogetherOrNotAtAll)
{
    scripts.insert(QStringLiteral("tables/Item/onDeleting.js"),
                   QStringLiteral("if (record.name === 'kept') throw new Error('That one stays.');"));
    start();
    for (const QString &name : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("kept"), QStringLiteral("c")})
        item(name);
    FormObject object = listObject();
    object.settings.allowsMultipleSelection = true;
    forms[QStringLiteral("Items")].objects = {object};
    const auto instance = window();
    const auto controller = list(*instance);

    controller->selectRows({0});
    // The answer is an index into the buttons, 0 for Delete and 1 for Cancel, and is set before
    // the action because the question is answered while it runs.
    fakes.dialogs->answerWithButton(1);
    controller->perform(action(RowActionKind::delete_));
    ASSERT_EQ(fakes.dialogs->requests.size(), 1);
    EXPECT_EQ(fakes.dialogs->requests.first().message, QStringLiteral("Delete this record?"));
    EXPECT_EQ(fakes.dialogs->requests.first().informativeText, QStringLiteral("This cannot be undone."));
    EXPECT_EQ(fakes.dialogs->requests.first().buttons, (QStringList{"Delete", "Cancel"}));
    EXPECT_EQ(controller->rowCount(), 4) << "cancelled";

    // Three at once, one refused by the table's script: all three stay.
    controller->selectRows({1, 2, 3});
    fakes.dialogs->answerWithButton(0);
    controller->perform(action(RowActionKind::delete_));
    EXPECT_EQ(fakes.dialogs->requests.last().message, QStringLiteral("Delete these 3 records?"));
    EXPECT_EQ(reported, QStringList{"That one stays."});
    EXPECT_EQ(session->count(Query(QStringLiteral("Item"))), 4);
    // Rows 1 to 3 are b, kept and c. The undo has to clear the deleted mark in memory as well, or
    // b could look deleted while it is still in the table.
    for (qint64 row = 0; row < 4; ++row)
        EXPECT_FALSE(controller->rows().record(row)->isDeleted) << row;

    // Without asking; a relationship list deletes the records themselves.
    RowAction quiet = action(RowActionKind::delete_);
    quiet.asks = false;
    controller->selectRows({0, 1});
    // Remembers how many questions were asked so far, so the next check can tell that no new one
    // came.
    const qsizetype asked = fakes.dialogs->requests.size();
    fakes.mainLoop->runPending();
    controller->perform(quiet);
    EXPECT_EQ(fakes.dialogs->requests.size(), asked);
    EXPECT_EQ(shownNames(*controller), (QStringList{"kept", "c"}));
    EXPECT_EQ(fakes.mainLoop->pendingCount(), 1) << "rows changed";

    const RecordPointer owner = named(QStringLiteral("Owner"), QStringLiteral("name"), QStringLiteral("Ada"));
    const RecordPointer owned = item(QStringLiteral("owned"), 1, owner);
    const auto ownerWindow = window(QStringLiteral("Owner"), owner);
    const auto related = list(*ownerWindow);
    related->selectRows({0});
    related->perform(quiet);
    EXPECT_TRUE(owned->isDeleted);
    // Looking the record up by id shows that it is gone from the table and not merely detached
    // from its owner.
    EXPECT_EQ(session->find(QStringLiteral("Item"), owned->id()), nullptr);
}

} // namespace
} // namespace brevastol::test
