// The list's data side over a real database file: paging, loading and its reads, sorting
// in the query and in memory, the selection across reloads and script requests, columns,
// cells and their editing, the footer's figures and file cells.

#include "ListFixture.h"

#include "Data/FieldCodec.h"
#include "Kit/LookColors.h"
#include "FormModel/Lists/ListColumnSummaryValue.h"
#include "FormModel/Lists/ListContainerLayout.h"
#include "FormModel/Lists/ListSource.h"
#include "Forms/FormWindows/ValueDisplay.h"
#include "UsEnglishLocale.h"

#include <QFile>
#include <QTimeZone>

namespace brevastol::test {
namespace {

// Takes the row counts of the record reads out of the reported queries, in the order they ran.
// Count queries are left out, so the result tells both how many pages were fetched and how large
// each was: {200, 200} means two full pages and nothing else.
QList<qint64> pagesRead(const QList<DatabaseSession::QueryReport> &reads)
{
    QList<qint64> rows;
    for (const DatabaseSession::QueryReport &report : reads) {
        if (report.kind == QLatin1String("records"))
            rows.append(report.rows);
    }
    return rows;
}

TEST_F(ListTest, PagesAreReadWhenFirstAskedForAndFarOnesLetGo)
{
    // Rows are fetched in pages of 200. The test walks across page borders and counts the database
    // reads, so a change to the page size or to the rule for dropping pages shows up here as a
    // different number.
    start();
    bulkItems(2500);
    RowWindow rows(*session);
    // Cleared after the rows are made, so that the reads counted below come from the window alone.
    reads.clear();
    // The last two arguments are the limit 5 and the offset 7. If they reached the count, it could
    // be 5 at most instead of 2500.
    rows.show(Query(QStringLiteral("Item"), {}, {QueryOrder(QStringLiteral("number"))}, 5, 7));
    EXPECT_EQ(rows.count(), 2500) << "the count drops a script's limit and offset";
    EXPECT_EQ(readsOf(QStringLiteral("count")), 1);
    EXPECT_EQ(readsOf(QStringLiteral("records")), 0);

    // Rows 0 to 199 are page 0, so asking for row 199 costs no second read. Row 200 is the first
    // row of page 1 and causes read number two.
    ASSERT_TRUE(rows.record(0));
    EXPECT_EQ(RecordValueReader::value(QStringLiteral("number"), *rows.record(199), *session).toLongLong(), 199);
    EXPECT_EQ(readsOf(QStringLiteral("records")), 1);
    EXPECT_EQ(RecordValueReader::value(QStringLiteral("number"), *rows.record(200), *session).toLongLong(), 200);
    // Going back over the border finds page 0 still held, so the number of reads stays at two.
    rows.record(199);
    EXPECT_EQ(readsOf(QStringLiteral("records")), 2);
    EXPECT_EQ(RowWindow::pageQuery(*rows.query(), 1).offset, 200);
    EXPECT_EQ(RowWindow::pageQuery(*rows.query(), 1).limit, 200);

    // The first rows of pages 2 to 8, that is rows 400 to 1600. With pages 0 and 1 nine pages have
    // been read by the end, but only the five from 4 to 8 are still held.
    for (qint64 page = 2; page <= 8; ++page)
        rows.record(page * 200);
    EXPECT_EQ(rows.heldPages(), (QList<qint64>{4, 5, 6, 7, 8}));
    // Page 0 had been let go and must be read again: 2 reads before the loop, 7 in it and this one
    // make 10. Pages 4 to 8 stay beside it, so a page is not dropped merely because the latest
    // request is far from it.
    rows.record(0);
    EXPECT_EQ(rows.heldPages(), (QList<qint64>{0, 4, 5, 6, 7, 8}));
    EXPECT_EQ(readsOf(QStringLiteral("records")), 10);

    // Valid rows run from 0 to count - 1. One below and one past the end both give no record, not
    // the nearest one.
    EXPECT_FALSE(rows.record(-1));
    EXPECT_FALSE(rows.record(2500));
    // Asking for everything is not bound by the pages held at the moment: all 2500 rows come back,
    // although six pages are only 1200.
    EXPECT_EQ(rows.allRecords().size(), 2500);

    // A query the database cannot count shows nothing, without complaint.
    rows.show(Query(QStringLiteral("Item"), {QueryCondition::comparison(QStringLiteral("colour"), QueryOperator::equals,
                                                                        QVariant(QStringLiteral("red")))}));
    // The same window showed 2500 rows a moment ago. After the failed count neither that number
    // nor any of the pages held for the earlier query may remain.
    EXPECT_EQ(rows.count(), 0);
    EXPECT_FALSE(rows.record(0));
    EXPECT_TRUE(rows.allRecords().isEmpty());
    EXPECT_TRUE(reported.isEmpty());
}

// Each page is a query of its own, and a database promises no fixed order among equal sort values.
// Without a tie-breaker a row could come up on two pages and another on none. The 450 rows span
// three pages, 200, 200 and 50, so there are two borders at which this could happen.
TEST_F(ListTest, SortedPagesNeverRepeatOrDropRowsWithEqualValues)
{
    start();
    // Every row has the same sort value: only the id tells them apart.
    SQLiteConnection &connection = session->connection();
    // The creation and modification times are equal too, so neither of them can settle the order
    // by chance and hide a missing tie-breaker.
    connection.transaction([&] {
        for (int i = 0; i < 450; ++i)
            connection.execute(QStringLiteral("INSERT INTO \"Item\" (\"id\", \"createdAt\", \"modifiedAt\", \"revision\", "
                                              "\"name\") VALUES (?, '2026-01-01T00:00:00.000Z', "
                                              "'2026-01-01T00:00:00.000Z', 1, 'same')"),
                               {UUIDStorage::value(QUuid::createUuid())}, true);
    });
    RowWindow rows(*session);
    rows.show(Query(QStringLiteral("Item"), {}, {QueryOrder(QStringLiteral("name"), true)}));
    QSet<QUuid> seen;
    // Every position is visited once and its id put into a set. A row that came up twice would add
    // nothing the second time, so the set would end below 450; a repeat therefore also reveals the
    // row it pushed out.
    for (qint64 row = 0; row < rows.count(); ++row)
        seen.insert(rows.record(row)->id());
    EXPECT_EQ(seen.size(), 450);
}

// Making a list over a long table may cost one count and no rows. Rows are read only when the view
// asks for a cell, a page at a time, whatever the length of the table.
TEST_F(ListTest, ALongListReadsOnlyTheRowsItDraws)
{
    start();
    bulkItems(10'000);
    const auto instance = window();
    // Cleared before the controller is made, because its own first load is part of what is
    // measured.
    reads.clear();
    const auto controller = list(*instance);
    EXPECT_EQ(controller->rowCount(), 10'000);
    EXPECT_EQ(controller->columnCount(), 3);
    EXPECT_EQ(readsOf(QStringLiteral("count")), 1);
    EXPECT_EQ(readsOf(QStringLiteral("records")), 0);

    // A screenful, as the view asks for it.
    for (int row = 0; row < 30; ++row) {
        // Thirty rows, three columns and three roles are 270 calls. They must share a single page
        // read, so no role may go to the database on its own.
        for (int column = 0; column < 3; ++column) {
            for (int role : {int(Qt::DisplayRole), int(Qt::TextAlignmentRole), int(Qt::BackgroundRole)})
                controller->data(controller->index(row, column), role);
        }
    }
    EXPECT_EQ(pagesRead(reads), QList<qint64>{200});
    // Scrolled to the end: one more page.
    controller->data(controller->index(9'999, 0));
    EXPECT_EQ(pagesRead(reads), (QList<qint64>{200, 200}));
    EXPECT_EQ(controller->data(controller->index(9'999, 0)).toString(), QStringLiteral("Item 09999"));
    EXPECT_FALSE(container.emptyText);
}

// Clicks on one header go round from ascending to descending to unsorted, while a click on another
// header starts again at ascending. The selection belongs to records, so its row numbers change
// with each new order.
TEST_F(ListTest, HeaderClicksSortTheQueryAndKeepTheSelection)
{
    start();
    const RecordPointer pear = item(QStringLiteral("Pear"), 3);
    const RecordPointer apple = item(QStringLiteral("apple"), 1);
    const RecordPointer quince = item(QStringLiteral("Quince"), 2);
    item(QStringLiteral("Fig"), 4);
    const auto instance = window();
    const auto controller = list(*instance);
    QStringList clicked;
    controller->columnHeaderClicked = [&](const QString &path) { clicked.append(path); };
    // Unsorted, the rows stand in the order in which they were added above.
    EXPECT_EQ(shownNames(*controller), (QStringList{"Pear", "apple", "Quince", "Fig"}));

    // Rows 0 and 2 are Pear and Quince at this point. The row numbers checked after each sort are
    // the places to which these two records have moved.
    controller->selectRows({0, 2});
    reads.clear();
    controller->headerClicked(0);
    EXPECT_EQ(controller->currentOrders(), QList<QueryOrder>{QueryOrder(QStringLiteral("name"))});
    // Letter case is ignored: compared by character code, the small a of apple would come after
    // Quince.
    EXPECT_EQ(shownNames(*controller), (QStringList{"apple", "Fig", "Pear", "Quince"}));
    // A new order means running the query again, and this costs one count, not one for every part
    // of the list that needs the length.
    EXPECT_EQ(readsOf(QStringLiteral("count")), 1);
    EXPECT_EQ(controller->selectedRows(), (QList<qint64>{2, 3}));
    EXPECT_EQ(instance->listSelection(QStringLiteral("items")), (QList<RecordPointer>{pear, quince}));
    EXPECT_EQ(clicked, QStringList{"name"});

    // The second click on the name reverses the order, which brings Quince and Pear to rows 0 and
    // 1.
    controller->headerClicked(0);
    EXPECT_EQ(shownNames(*controller), (QStringList{"Quince", "Pear", "Fig", "apple"}));
    EXPECT_EQ(controller->selectedRows(), (QList<qint64>{0, 1}));
    // The number column starts ascending, although the name was descending just before: 1, 2, 3, 4
    // for apple, Quince, Pear and Fig.
    controller->headerClicked(1);
    EXPECT_EQ(shownNames(*controller), (QStringList{"apple", "Quince", "Pear", "Fig"}));
    // A third click on the same header leaves the list unsorted again.
    controller->headerClicked(1);
    controller->headerClicked(1);
    EXPECT_TRUE(controller->sortDescriptors().isEmpty());
    EXPECT_EQ(shownNames(*controller), (QStringList{"Pear", "apple", "Quince", "Fig"}));

    // A selected record that is deleted leaves nothing selected.
    controller->selectRows({0});
    session->deleteRecord(pear);
    controller->reload();
    EXPECT_TRUE(controller->selectedRows().isEmpty());
    EXPECT_TRUE(instance->listSelection(QStringLiteral("items")).isEmpty());
    EXPECT_EQ(apple->isDeleted, false);
}

// A list bound to a relationship takes its rows from the window's record and sorts them itself,
// without a query to page through. It must still behave like a query list when a header is
// clicked.
TEST_F(ListTest, RelationshipListsSortInMemoryWithEmptyValuesLast)
{
    start();
    const RecordPointer owner = named(QStringLiteral("Owner"), QStringLiteral("name"), QStringLiteral("Ada"));
    item(QStringLiteral("b"), std::nullopt, owner);
    item(QString(), std::nullopt, owner);
    item(QStringLiteral("a"), std::nullopt, owner);
    // This item has no owner. It must not turn up in any of the orders below, which shows that the
    // rows are Ada's and not the whole table.
    item(QStringLiteral("elsewhere"));
    const auto instance = window(QStringLiteral("Owner"), owner);
    const auto controller = list(*instance);
    EXPECT_EQ(controller->relationshipStep()->targetTable, QStringLiteral("Item"));
    EXPECT_EQ(controller->listTableName(), QStringLiteral("Item"));
    // The list's table is known here, but no query is offered for it. A query over the table would
    // also bring in items of other owners.
    EXPECT_FALSE(controller->scriptQueryOrTableQuery({}));
    EXPECT_EQ(shownNames(*controller), (QStringList{"b", "", "a"}));
    reads.clear();
    controller->headerClicked(0);
    // Ascending puts the row without a name at the end and not before a.
    EXPECT_EQ(shownNames(*controller), (QStringList{"a", "b", ""}));
    EXPECT_EQ(readsOf(QStringLiteral("count")), 0) << "related records are read whole, not counted and paged";
    controller->headerClicked(0);
    // Descending is the full reverse of the ascending order, so the empty name now comes first.
    // Empty values are last only in the ascending order.
    EXPECT_EQ(shownNames(*controller), (QStringList{"", "b", "a"}));

    // No window record: no rows.
    const auto empty = window(QStringLiteral("Owner"));
    const auto none = list(*empty);
    EXPECT_EQ(none->rowCount(), 0);
    EXPECT_EQ(container.emptyText, QStringLiteral("No records yet."));
}

// Several settings can name the rows or their order. The cases below take them in turn: the
// object's own table against its relationship, a header click against a script's order, and the
// reorder field against a script's order.
TEST_F(ListTest, WhereTheRowsComeFrom)
{
    start();
    const RecordPointer owner = named(QStringLiteral("Owner"), QStringLiteral("name"), QStringLiteral("Ada"));
    // The last number is the position used by the reorder case further down: other is 1, mine is 2
    // and third is 3. It differs from the order of the numbers, so the two orders cannot be
    // confused.
    item(QStringLiteral("mine"), 1, owner, 2);
    item(QStringLiteral("other"), 2, {}, 1);
    item(QStringLiteral("third"), 3, {}, 3);

    // listTable wins over a relationship binding for what is shown, not for classifying.
    FormObject both = forms.value(QStringLiteral("Owner")).objects.first();
    both.settings.listTable = QStringLiteral("Item");
    forms[QStringLiteral("Owner")].objects = {both};
    const auto ownerWindow = window(QStringLiteral("Owner"), owner);
    const auto whole = list(*ownerWindow);
    // Only one of the three items belongs to Ada, so three rows prove that the table was used and
    // not the relationship.
    EXPECT_EQ(whole->rowCount(), 3);
    EXPECT_EQ(ListSource::of(both, ownerWindow->definition(), session->schema()).kind, ListSource::Kind::relationship);

    // A script's query keeps its own order and conditions; its limit is not the list's.
    const auto instance = window();
    // Numbers in descending order and a limit of 1. The list shows all three rows, and only the
    // order and the conditions are taken from the script.
    instance->setListQuery(QStringLiteral("items"),
                           Query(QStringLiteral("Item"), {}, {QueryOrder(QStringLiteral("number"), true)}, 1));
    const auto controller = list(*instance);
    EXPECT_EQ(shownNames(*controller), (QStringList{"third", "other", "mine"}));
    // A header click puts its own order in place of the script's. The script's rows stay, sorted
    // by name.
    controller->headerClicked(0);
    EXPECT_EQ(shownNames(*controller), (QStringList{"mine", "other", "third"}));

    // With a reorder field and no header sort, that field's order replaces the script's.
    FormObject reordered = listObject();
    reordered.settings.reorderField = QStringLiteral("position");
    forms[QStringLiteral("Items")].objects = {reordered};
    const auto second = window();
    second->setListQuery(QStringLiteral("items"),
                         Query(QStringLiteral("Item"), {}, {QueryOrder(QStringLiteral("number"), true)}));
    const auto ordered = list(*second);
    // Positions 1, 2, 3 give other, mine, third. The script's descending numbers would have given
    // third, other, mine.
    EXPECT_EQ(shownNames(*ordered), (QStringList{"other", "mine", "third"}));

    // A query that fails to count shows the empty text, or the object's own.
    reordered.settings.emptyText = QStringLiteral("Nothing on the shelf.");
    forms[QStringLiteral("Items")].objects = {reordered};
    const auto third = window();
    third->setListQuery(QStringLiteral("items"), Query(QStringLiteral("Item"), {QueryCondition::comparison(
                                                                                   QStringLiteral("colour"),
                                                                                   QueryOperator::equals, QVariant(1))}));
    const auto failing = list(*third);
    // Item has no column of that name, so the count fails. The list ends up empty in the ordinary
    // way, and no message goes to the user.
    EXPECT_EQ(failing->rowCount(), 0);
    EXPECT_EQ(container.emptyText, QStringLiteral("Nothing on the shelf."));
    EXPECT_TRUE(reported.isEmpty());
}

// The window keeps running counts of the reload and selection requests made for a list, and the
// controller acts only when a count differs from the one it last answered. Requests can therefore
// pile up before an answer, and an answer can be repeated without harm.
TEST_F(ListTest, TheWindowsRequestsAreAnsweredOnceEach)
{
    start();
    const RecordPointer a = item(QStringLiteral("A"));
    const RecordPointer b = item(QStringLiteral("B"));
    const RecordPointer c = item(QStringLiteral("C"));
    FormObject object = listObject();
    object.settings.allowsMultipleSelection = true;
    forms[QStringLiteral("Items")].objects = {object};
    const auto instance = window();
    instance->setStates({{QStringLiteral("items"), FormInstance::ObjectState{}}});
    const auto controller = list(*instance);
    EXPECT_TRUE(container.multipleSelection);
    const auto name = QStringLiteral("items");

    reads.clear();
    // Two requests before the first answer lead to one reload, and the second answer brings the
    // same counts and does nothing. That makes one count query for all four calls.
    instance->requestListReload(name);
    instance->requestListReload(name);
    controller->answerRequests(instance->listReloadCount(name), instance->listSelectionRequestCount(name));
    controller->answerRequests(instance->listReloadCount(name), instance->listSelectionRequestCount(name));
    EXPECT_EQ(readsOf(QStringLiteral("count")), 1);

    // A reload and a request together: the request meets the reloaded rows.
    const RecordPointer d = item(QStringLiteral("D"));
    instance->requestListReload(name);
    // The ids come in the order D, unknown, B. The unknown one is passed over, and the result
    // follows the rows of the list, B in row 1 and D in row 3, not the order of the request.
    instance->requestListSelection(name, {d->id(), QUuid::createUuid(), b->id()});
    int selectionEvents = 0;
    QObject::connect(&controller->selectionModel(), &QItemSelectionModel::selectionChanged, [&] { ++selectionEvents; });
    controller->answerRequests(instance->listReloadCount(name), instance->listSelectionRequestCount(name));
    EXPECT_EQ(controller->selectedRows(), (QList<qint64>{1, 3}));
    EXPECT_EQ(instance->listSelection(name), (QList<RecordPointer>{b, d}));
    // With several rows selected, the object's value is the first of them in list order, here B,
    // although the request named D first.
    EXPECT_EQ(instance->value(name), FormValue(b));
    EXPECT_EQ(container.hasSelection, true);
    // The list's own selection sends scripts nothing.
    EXPECT_EQ(fakes.mainLoop->pendingCount(), 0);
    // The view's selection did change, so the empty event queue above is not merely the result of
    // nothing having happened.
    EXPECT_GT(selectionEvents, 0);

    // An empty list of ids is a request like any other: it clears the selection and the object's
    // value, and is not taken for the absence of a request.
    instance->requestListSelection(name, {});
    controller->answerRequests(instance->listReloadCount(name), instance->listSelectionRequestCount(name));
    EXPECT_TRUE(controller->selectedRows().isEmpty());
    EXPECT_EQ(instance->value(name), FormValue());
    EXPECT_EQ(container.hasSelection, false);

    instance->requestSelectingEveryRow(name);
    controller->answerRequests(instance->listReloadCount(name), instance->listSelectionRequestCount(name));
    EXPECT_EQ(instance->listSelection(name), (QList<RecordPointer>{a, b, c, d}));
    EXPECT_EQ(fakes.mainLoop->pendingCount(), 0);

    // The user's own choice is published and told to scripts.
    controller->selectRows({2});
    EXPECT_EQ(instance->listSelection(name), QList<RecordPointer>{c});
    EXPECT_EQ(fakes.mainLoop->pendingCount(), 1);
}

// The container reports which columns it shows, and the controller compares them with the
// definition. A difference in titles, paths or order calls for a rebuild; a rearrangement by the
// user is passed on to the callback but not adopted by the controller itself.
TEST_F(ListTest, ColumnsFollowTheDefinition)
{
    start();
    const auto instance = window();
    QList<QList<ListColumn>> told;
    // Made by hand and not through the fixture's helper, so that the callback and the container's
    // columns are in place before the container is attached.
    auto controller = std::make_unique<ListController>(listObject(), *instance, *runtime, true);
    controller->columnsRearranged = [&](const QList<ListColumn> &columns) { told.append(columns); };
    // Each pair is a column's index in the definition and its width, listed from left to right as
    // the container shows them.
    container.shown = {{0, 100}, {1, 100}, {2, 100}};
    controller->attach(&container);
    EXPECT_EQ(container.rebuilds, 1);
    EXPECT_FALSE(controller->columnsChanged());
    EXPECT_EQ(controller->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Number"));

    // Widths, alignment and colours alone rebuild nothing; titles, paths and order do.
    FormObject changed = listObject();
    QList<ListColumn> columns = *changed.settings.columns;
    columns[0].width = 300;
    columns[0].backgroundColor = QStringLiteral("#ffeeee");
    changed.settings.columns = columns;
    controller->setObject(changed);
    EXPECT_FALSE(controller->columnsChanged());
    columns[1].title = QStringLiteral("No.");
    changed.settings.columns = columns;
    controller->setObject(changed);
    // Setting the object only makes the difference visible. The rebuild comes with the next
    // answer, and it comes even when both request counts are 0, because columns are checked apart
    // from reloads and selections.
    EXPECT_TRUE(controller->columnsChanged());
    controller->answerRequests(0, 0);
    EXPECT_EQ(container.rebuilds, 2);
    EXPECT_EQ(controller->headerData(1, Qt::Horizontal).toString(), QStringLiteral("No."));

    // The user moves the price column first and widens it.
    container.shown = {{2, 150}, {0, 300}, {1, 100}};
    controller->columnsWereRearranged();
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told.first().first().path, QStringLiteral("price"));
    EXPECT_EQ(told.first().first().width, 150);
    // Not taken into the definition: the next answer puts the definition's order back.
    EXPECT_TRUE(controller->columnsChanged());
    // The first width is 300 because the definition was given that width above. Matching it
    // exactly is what keeps the callback silent; with 100 the container would differ from the
    // definition.
    container.shown = {{0, 300}, {1, 100}, {2, 100}};
    controller->columnsWereRearranged();
    EXPECT_EQ(told.size(), 1) << "the definition's own order and widths report nothing";

    FormObject bare = listObject();
    // A list may have no column setting at all, which is not the same as a changed one: it counts
    // as zero columns, and an empty container agrees with that.
    bare.settings.columns.reset();
    controller->setObject(bare);
    container.shown.clear();
    controller->answerRequests(0, 0);
    EXPECT_EQ(controller->columnCount(), 0);
    EXPECT_FALSE(controller->columnsChanged());
}

// Settings that leave titles, paths and order alone must reach the running list without a model
// reset, because a reset would drop the view's selection and scroll position.
TEST_F(ListTest, OtherSettingsOfTheSameColumnsAreTakenOverWithoutMakingThemAgain)
{
    start();
    bulkItems(3);
    const auto instance = window();
    auto controller = std::make_unique<ListController>(listObject(), *instance, *runtime, true);
    container.shown = {{0, 100}, {1, 100}, {2, 100}};
    controller->attach(&container);
    ASSERT_EQ(container.rebuilds, 1);
    EXPECT_FALSE(controller->flags(controller->index(0, 2)) & Qt::ItemIsEditable);
    int resets = 0;
    int headings = 0;
    // The two counters tell the cheap update from the costly one: a change of settings may
    // announce new headings, but must not reset the model.
    QObject::connect(controller.get(), &QAbstractItemModel::modelReset, [&] { ++resets; });
    QObject::connect(controller.get(), &QAbstractItemModel::headerDataChanged, [&] { ++headings; });

    // An editor that opens a list's cells for typing, widens one and adds a footer.
    FormObject changed = listObject();
    QList<ListColumn> columns = *changed.settings.columns;
    // Three kinds of change at once: one affects the cell flags, one the container's widths and
    // one whether a footer is shown. All of them have to arrive with a single answer.
    columns[2].isEditable = true;
    columns[0].width = 240;
    columns[0].summary = ListColumnSummary::count;
    changed.settings.columns = columns;
    controller->setObject(changed);
    controller->answerRequests(0, 0);
    EXPECT_EQ(controller->columns(), columns);
    EXPECT_TRUE(controller->flags(controller->index(0, 2)) & Qt::ItemIsEditable);
    EXPECT_TRUE(container.footerShown);
    EXPECT_EQ(container.rebuilds, 2) << "the view takes the widths";
    EXPECT_EQ(resets, 0) << "rows and selection stay";
    EXPECT_EQ(headings, 1);

    // Nothing new: nothing happens.
    controller->answerRequests(0, 0);
    EXPECT_EQ(container.rebuilds, 2);
    EXPECT_EQ(headings, 1);
}

// Each value has two texts: the described one for reading and the plain one for editing. They
// differ for money, where the plain text leaves out the currency, and agree for the other values
// in the table.
TEST(ListCellText, DescribedAndPlainTexts)
{
    UsEnglishLocale english;
    const Field amount = makeField(QStringLiteral("price"), FieldType::amount, 2);
    const Field decimal = makeField(QStringLiteral("weight"), FieldType::decimal, 1);
    const Field boolean = makeField(QStringLiteral("done"), FieldType::boolean);
    const Field timestamp = makeField(QStringLiteral("placed"), FieldType::timestamp);
    const Field date = makeField(QStringLiteral("day"), FieldType::date);
    const QDateTime moment(QDate(2024, 3, 5), QTime(14, 30), Qt::UTC);
    // An empty value gives an empty text whatever its field, while a boolean that is false gives a
    // dash, so not set and no can be told apart. A boolean may also arrive as the number 0.0. A
    // whole number without a field is shown without decimals, 42.0 as 42.
    const struct {
        QVariant value;
        std::optional<Field> field;
        QString described;
        QString plain;
    } cases[] = {
        {QVariant(), amount, "", ""},
        {FieldCodec::nullObject(), std::nullopt, "", ""},
        {QVariant(QStringLiteral("tea")), std::nullopt, "tea", "tea"},
        {QVariant(1234.5), amount, ValueDisplay::money(1234.5, 2), "1,234.50"},
        {QVariant(1234.5), decimal, "1,234.5", "1,234.5"},
        {QVariant(true), boolean, "✓", "✓"},
        {QVariant(0.0), boolean, "—", "—"},
        {QVariant(42.0), std::nullopt, "42", "42"},
        {QVariant(2.5), std::nullopt, "2.5", "2.5"},
        {QVariant(moment), timestamp, RecordValueReader::describe(moment, timestamp),
         RecordValueReader::describe(moment, timestamp)},
        {QVariant(QDateTime(QDate(2024, 3, 5), QTime(0, 0), Qt::UTC)), date, "3/5/2024", "3/5/2024"},
        {QVariant::fromValue(StoredFile{}), std::nullopt, "", ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ListController::describe(c.value, c.field), c.described) << c.value.toString().toStdString();
        EXPECT_EQ(ListController::plain(c.value, c.field), c.plain) << c.value.toString().toStdString();
    }
    // The table takes its expected money and timestamp texts from the functions that format them,
    // so those rows would agree on any wording. These two checks pin down the real content: 14:30
    // is written as 2:30, and 1234.5 with two decimals.
    EXPECT_TRUE(RecordValueReader::describe(moment, timestamp).contains(QStringLiteral("2:30")));
    EXPECT_TRUE(ValueDisplay::money(1234.5, 2).contains(QStringLiteral("1,234.50")));
}

// One row with six columns covers the choices for a cell: set or default alignment, own or default
// colour, and the conditions for editing. The last two columns lead through a relationship and to
// a field that does not exist.
TEST_F(ListTest, CellsShowAlignAndMarkTheirValues)
{
    UsEnglishLocale english;
    start();
    const RecordPointer record = item(QStringLiteral("Tea"), 7);
    // An amount with two decimals is stored as a whole number of hundredths: 123450 is read back
    // as 1234.50.
    record->setStoredValue(SQLiteValue::integer(123450), QStringLiteral("price"));
    session->save(record);
    FormObject object = listObject();
    QList<ListColumn> columns{column(QStringLiteral("name"), std::nullopt, true),
                              column(QStringLiteral("number"), std::nullopt, true),
                              column(QStringLiteral("price")), column(QStringLiteral("done")),
                              column(QStringLiteral("owner.name"), std::nullopt, true),
                              column(QStringLiteral("nothing"), std::nullopt, true)};
    columns[3].backgroundColor = QStringLiteral("#336699");
    columns[0].alignment = ObjectAlignment::center;
    object.settings.columns = columns;
    forms[QStringLiteral("Items")].objects = {object};
    const auto instance = window();
    const auto controller = list(*instance);
    const auto at = [&](int column, int role = Qt::DisplayRole) {
        return controller->data(controller->index(0, column), role);
    };
    EXPECT_EQ(at(2).toString(), ValueDisplay::money(1234.5, 2));
    // The editor starts from the plain text, so the user does not have to type around a currency
    // sign.
    EXPECT_EQ(at(2, Qt::EditRole).toString(), QStringLiteral("1,234.50"));
    // The field has no value yet, so the cell is empty; the dash is kept for a stored false.
    EXPECT_EQ(at(3).toString(), QString());
    // The column's own alignment wins over the default. Without one, numbers stand right, booleans
    // in the centre, and a path without a field falls back to left. The mask removes the vertical
    // part, which the test does not care about.
    EXPECT_EQ(at(0, Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(at(1, Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(at(3, Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(at(5, Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    EXPECT_EQ(at(3, Qt::BackgroundRole).value<QColor>(), QColor(0x33, 0x66, 0x99));
    // An editable column without a colour gets the look's text background, which marks it as a
    // place to type. A read-only column without a colour returns nothing and leaves the cell to
    // the view.
    EXPECT_EQ(at(1, Qt::BackgroundRole).value<QColor>(), LookColors::current().textBackground);
    EXPECT_FALSE(at(2, Qt::BackgroundRole).isValid());

    // Editable: set, a plain field of the list's own table (system fields included).
    const Qt::ItemFlags editable = Qt::ItemIsEditable;
    EXPECT_TRUE(controller->flags(controller->index(0, 0)) & editable);
    EXPECT_FALSE(controller->flags(controller->index(0, 2)) & editable) << "unset";
    EXPECT_FALSE(controller->flags(controller->index(0, 4)) & editable) << "through a relationship";
    EXPECT_FALSE(controller->flags(controller->index(0, 5)) & editable) << "no such field";
    EXPECT_TRUE(controller->isEditable(column(QStringLiteral("revision"), std::nullopt, true)));
    // Without a sort the search uses the name column. After a header click it follows the sorted
    // column.
    EXPECT_EQ(controller->searchColumn()->path, QStringLiteral("name"));
    controller->headerClicked(1);
    EXPECT_EQ(controller->searchColumn()->path, QStringLiteral("number"));
}

// An edit can fail at two points: the text does not fit the field, or the table's script refuses
// the record. Only one problem is held at a time, and the next commit that saves removes it. The
// revision shows whether a save reached the database, the pending events whether scripts were
// told.
TEST_F(ListTest, EditsCommitThroughTheRecordAndMarkRefusals)
{
    scripts.insert(QStringLiteral("tables/Item/onValidate.js"),
                   QStringLiteral("if (record.name === 'forbidden') throw new Error('That name is taken.');"));
    start();
    const RecordPointer tea = item(QStringLiteral("Tea"), 7);
    const RecordPointer cake = item(QStringLiteral("Cake"), 8);
    const auto instance = window();
    const auto controller = list(*instance);
    const ListColumn name = column(QStringLiteral("name"), std::nullopt, true);
    const ListColumn number = column(QStringLiteral("number"), std::nullopt, true);
    const qint64 before = revision(tea);

    // Letters in a number: marked, reported, nothing written.
    EXPECT_TRUE(controller->setData(controller->index(0, 1), QStringLiteral("seven")));
    ASSERT_TRUE(controller->editProblem());
    EXPECT_EQ(controller->editProblem()->row, 0);
    EXPECT_EQ(controller->editProblem()->column, QStringLiteral("number"));
    EXPECT_TRUE(controller->editProblem()->message.contains(QStringLiteral("“seven” is not a number.")));
    EXPECT_TRUE(controller->editProblem()->message.contains(QStringLiteral("12")));
    EXPECT_EQ(controller->data(controller->index(0, 1), Qt::ToolTipRole).toString(), controller->editProblem()->message);
    // The mark is a translucent colour of 18 percent. The comparison allows a small difference
    // because a QColor stores its alpha rounded.
    EXPECT_NEAR(controller->data(controller->index(0, 1), Qt::BackgroundRole).value<QColor>().alphaF(), 0.18, 0.001);
    EXPECT_EQ(reported.size(), 1);
    EXPECT_EQ(revision(tea), before);
    // Letters never become a value of the field, so the cell goes back to showing the stored 7.
    EXPECT_EQ(controller->data(controller->index(0, 1)).toString(), QStringLiteral("7"));

    // A table script's refusal: marked elsewhere, the value stays in memory unsaved.
    controller->commitEdit(QStringLiteral("forbidden"), name, 1);
    EXPECT_EQ(controller->editProblem()->row, 1);
    EXPECT_EQ(controller->editProblem()->message, QStringLiteral("That name is taken."));
    EXPECT_EQ(controller->data(controller->index(1, 0)).toString(), QStringLiteral("forbidden"));
    EXPECT_TRUE(cake->changedColumns.contains(QStringLiteral("name")));
    EXPECT_EQ(reported.size(), 2);
    EXPECT_EQ(fakes.mainLoop->pendingCount(), 0);

    // A commit that saves clears the mark wherever it was, and tells scripts once.
    controller->commitEdit(QStringLiteral(" 12 "), number, 0);
    EXPECT_FALSE(controller->editProblem());
    EXPECT_EQ(revision(tea), before + 1);
    EXPECT_EQ(RecordValueReader::value(QStringLiteral("number"), *tea, *session).toLongLong(), 12);
    EXPECT_EQ(fakes.mainLoop->pendingCount(), 1);

    // The same value typed another way writes nothing new and tells nobody.
    controller->commitEdit(QStringLiteral("12.0"), number, 0);
    EXPECT_EQ(fakes.mainLoop->pendingCount(), 1);
    // An empty text clears the field.
    controller->commitEdit(QStringLiteral("   "), number, 0);
    // Blank text is stored as null and not as 0. This is a real change, so a second event is
    // posted.
    EXPECT_TRUE(tea->storedValue(QStringLiteral("number")).isNull());
    EXPECT_EQ(fakes.mainLoop->pendingCount(), 2);
    // A row without a record commits nothing.
    controller->commitEdit(QStringLiteral("x"), name, 99);
    EXPECT_FALSE(controller->editProblem());

    // A list that sends no events never posts one.
    const auto quiet = list(*instance, false);
    quiet->commitEdit(QStringLiteral("3"), number, 0);
    EXPECT_EQ(fakes.mainLoop->pendingCount(), 2);
    // Clearing cells through the item data, as Qt's drag does, is refused.
    EXPECT_FALSE(controller->setItemData(controller->index(0, 0), {{Qt::EditRole, QVariant()}}));
    EXPECT_EQ(RecordValueReader::value(QStringLiteral("name"), *tea, *session).toString(), QStringLiteral("Tea"));
}

// The event is posted to the main loop and not run inside the commit. It must carry the previous
// value with it, because by the time the script runs the record already holds the new one.
TEST_F(ListTest, CellChangedEventsCarryColumnRecordAndPreviousValue)
{
    scripts.insert(QStringLiteral("forms/Items/items.onCellChanged.js"),
                   QStringLiteral("application.variable.seen = event.column + ' ' + event.record.name + ' ' + "
                                  "event.previous;"));
    start();
    item(QStringLiteral("Tea"), 7);
    const auto instance = window();
    const auto controller = list(*instance);
    controller->commitEdit(QStringLiteral("9"), column(QStringLiteral("number"), std::nullopt, true), 0);
    // The script has not run until the queue is worked off. It then sees 7 as the previous value,
    // although the record holds 9.
    fakes.mainLoop->runPending();
    EXPECT_EQ(runtime->evaluateAndDescribe(QStringLiteral("application.variable.seen"), QStringLiteral("t.js"), false),
              QStringLiteral("number Tea 7"));
}

// A list over a query has its figures worked out by the database over all matching rows, so they
// are right for rows that were never loaded.
TEST_F(ListTest, FooterFiguresComeFromTheDatabaseOrFromMemory)
{
    UsEnglishLocale english;
    start();
    bulkItems(1234);
    FormObject object = listObject();
    QList<ListColumn> columns{column(QStringLiteral("name"), ListColumnSummary::count),
                              column(QStringLiteral("number"), ListColumnSummary::sum),
                              column(QStringLiteral("price"), ListColumnSummary::sum),
                              column(QStringLiteral("weight"), ListColumnSummary::maximum),
                              column(QStringLiteral("nothing"))};
    object.settings.columns = columns;
    forms[QStringLiteral("Items")].objects = {object};
    const auto instance = window();
    reads.clear();
    const auto controller = list(*instance);
    EXPECT_TRUE(container.footerShown);
    // 0 + 1 + … + 1233 = 760761; the price is that many cents.
    EXPECT_EQ(container.footerTexts.value(QStringLiteral("name")), QStringLiteral("1234"));
    EXPECT_EQ(container.footerTexts.value(QStringLiteral("number")), QStringLiteral("760761"));
    EXPECT_EQ(container.footerTexts.value(QStringLiteral("price")), ValueDisplay::money(7607.61, 2));
    EXPECT_EQ(container.footerTexts.value(QStringLiteral("weight")), QStringLiteral("123.3"));
    // A column without a summary has no text at all, but it still gets an alignment.
    EXPECT_FALSE(container.footerTexts.contains(QStringLiteral("nothing")));
    EXPECT_EQ(container.footerAlignments.value(QStringLiteral("number")), Qt::AlignRight);
    EXPECT_EQ(container.footerAlignments.value(QStringLiteral("nothing")), Qt::AlignLeft);
    EXPECT_EQ(readsOf(QStringLiteral("records")), 0) << "a query list's figures read no rows";

    // A script's query: its rows only, whatever the order.
    instance->setListQuery(QStringLiteral("items"),
                           Query(QStringLiteral("Item"),
                                 {QueryCondition::comparison(QStringLiteral("number"), QueryOperator::lessThan, QVariant(4))},
                                 {QueryOrder(QStringLiteral("name"), true)}, 2));
    controller->reload();
    EXPECT_EQ(container.footerTexts.value(QStringLiteral("name")), QStringLiteral("4"));
    EXPECT_EQ(container.footerTexts.value(QStringLiteral("number")), QStringLiteral("6"));

    // An empty table: 0 for a sum and a count, nothing for a maximum.
    session->connection().execute(QStringLiteral("DELETE FROM \"Item\""));
    instance->setListQuery(QStringLiteral("items"), std::nullopt);
    controller->reload();
    EXPECT_EQ(container.footerTexts.value(QStringLiteral("name")), QStringLiteral("0"));
    EXPECT_EQ(container.footerTexts.value(QStringLiteral("number")), QStringLiteral("0"));
    EXPECT_EQ(container.footerTexts.value(QStringLiteral("price")), ValueDisplay::money(0, 2));
    EXPECT_EQ(container.footerTexts.value(QStringLiteral("weight")), QString());
}

// The figures of a relationship list are worked out from the related records in memory. The
// results can differ from those of the database: dates are left out, and a sum over no records is
// empty instead of 0.
TEST_F(ListTest, RelationshipFootersCountInMemory)
{
    start();
    const RecordPointer owner = named(QStringLiteral("Owner"), QStringLiteral("name"), QStringLiteral("Ada"));
    FormObject owned = forms.value(QStringLiteral("Owner")).objects.first();
    owned.settings.columns = QList<ListColumn>{column(QStringLiteral("name"), ListColumnSummary::count),
                                               column(QStringLiteral("number"), ListColumnSummary::maximum),
                                               column(QStringLiteral("day"), ListColumnSummary::minimum),
                                               column(QStringLiteral("done"), ListColumnSummary::sum)};
    forms[QStringLiteral("Owner")].objects = {owned};
    const auto instance = window(QStringLiteral("Owner"), owner);
    const auto controller = list(*instance);
    // Ada has no items yet: the count is 0, while the maximum and even the sum stay empty.
    EXPECT_EQ(container.footerTexts.value(QStringLiteral("name")), QStringLiteral("0"));
    EXPECT_EQ(container.footerTexts.value(QStringLiteral("number")), QString());
    EXPECT_EQ(container.footerTexts.value(QStringLiteral("done")), QString());

    const RecordPointer first = item(QStringLiteral("a"), 4, owner);
    item(QStringLiteral("b"), 9, owner);
    runtime->writeBoundValue(FormValue(QDateTime(QDate(2024, 1, 2), QTime(0, 0), Qt::UTC)),
                             QStringLiteral("day"), first);
    runtime->writeBoundValue(FormValue(true), QStringLiteral("done"), first);
    session->save(first);
    controller->reload();
    EXPECT_EQ(container.footerTexts.value(QStringLiteral("name")), QStringLiteral("2"));
    EXPECT_EQ(container.footerTexts.value(QStringLiteral("number")), QStringLiteral("9"));
    EXPECT_EQ(container.footerTexts.value(QStringLiteral("day")), QString()) << "dates take no part in memory";
    // One record is true and the other has no value, so the sum is 1. It is written in the manner
    // of the column's field, and for a boolean that gives the tick.
    EXPECT_EQ(container.footerTexts.value(QStringLiteral("done")), QStringLiteral("✓"));
    EXPECT_EQ(container.footerAlignments.value(QStringLiteral("done")), Qt::AlignHCenter);

    // Through the database a date's minimum is the earliest date.
    EXPECT_EQ(ListColumnSummaryValue::value(ListColumnSummary::minimum, QStringLiteral("day"), QStringLiteral("Item"),
                                            std::nullopt, std::nullopt, *session)
                  .toDateTime()
                  .date(),
              QDate(2024, 1, 2));
    // No records means no sum in memory, where the database gave 0 for the empty table in the test
    // above.
    EXPECT_FALSE(ListColumnSummaryValue::inMemory(ListColumnSummary::sum, QStringLiteral("number"), {}, *session).isValid());
    EXPECT_EQ(ListColumnSummaryValue::value(ListColumnSummary::sum, QStringLiteral("number"), QStringLiteral("Tag"),
                                            std::nullopt, std::nullopt, *session),
              QVariant())
        << "a path the table lacks has no figure";
}

// The same field appears in two columns, one read-only and one editable. The menu depends on two
// things, whether a file is there and whether the column may be changed, and the test goes through
// all four combinations.
TEST_F(ListTest, FileCellsOfferWhatMayBeDone)
{
    start();
    const RecordPointer record = item(QStringLiteral("Poster"));
    FormObject object = listObject();
    object.settings.columns = QList<ListColumn>{column(QStringLiteral("picture")),
                                                column(QStringLiteral("picture"), std::nullopt, true)};
    forms[QStringLiteral("Items")].objects = {object};
    const auto instance = window();
    const auto controller = list(*instance);
    const ListColumn readOnly = object.settings.columns->at(0);
    const ListColumn changeable = object.settings.columns->at(1);
    using Action = ListController::FileMenuItem::Action;
    const auto actions = [](const QList<ListController::FileMenuItem> &items) {
        QList<Action> result;
        for (const auto &menuItem : items)
            result.append(menuItem.action);
        return result;
    };

    EXPECT_TRUE(controller->data(controller->index(0, 0), ListController::IsFileCellRole).toBool());
    // An empty file cell shows a dash, although the describing function gives an empty text for an
    // empty file.
    EXPECT_EQ(controller->data(controller->index(0, 0)).toString(), QStringLiteral("—"));
    EXPECT_TRUE(ListController::fileMenu(controller->fileCell(readOnly, record)).isEmpty());
    const auto empty = ListController::fileMenu(controller->fileCell(changeable, record));
    ASSERT_EQ(actions(empty), QList<Action>{Action::replace});
    EXPECT_EQ(empty.first().title, QStringLiteral("Choose…"));

    // Exactly the largest file is taken; one byte more is refused with the size sentence.
    // (The stored form adds the file's name and dates, so the database's own limit is
    // raised here to let the cell's limit show.)
    session->largestAttachment = 2 * StoredFile::largestFile;
    const QString fits = folder.filePath(QStringLiteral("fits.png"));
    const QString tooBig = folder.filePath(QStringLiteral("big.bin"));
    // Setting the size is enough to make files of the exact length without writing their content.
    // They differ by a single byte, one on each side of the limit.
    for (const auto &[path, size] : {std::pair{fits, StoredFile::largestFile}, std::pair{tooBig, StoredFile::largestFile + 1}}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.resize(size);
    }
    // The answers are used up in order: the first call gets the file that is too big, the second
    // the one that fits. The third call below finds none left, which counts as a cancelled panel.
    fakes.dialogs->fileAnswers = {tooBig, fits};
    controller->performFileAction(Action::replace, changeable, record);
    ASSERT_EQ(reported.size(), 1) << reported.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(reported.first().contains(QStringLiteral("a single file may be")));
    controller->performFileAction(Action::replace, changeable, record);
    EXPECT_EQ(reported.size(), 1) << reported.join(QStringLiteral(" | ")).toStdString();
    // With a file in place all four actions are offered, and the first title changes from choosing
    // to replacing. The read-only column gains the two actions that leave the record as it is.
    const auto filled = ListController::fileMenu(controller->fileCell(changeable, record));
    EXPECT_EQ(actions(filled), (QList<Action>{Action::open, Action::saveAs, Action::replace, Action::remove}));
    EXPECT_EQ(filled.at(2).title, QStringLiteral("Replace…"));
    EXPECT_TRUE(filled.at(3).separatorBefore);
    EXPECT_EQ(actions(ListController::fileMenu(controller->fileCell(readOnly, record))),
              (QList<Action>{Action::open, Action::saveAs}));
    EXPECT_EQ(controller->data(controller->index(0, 0)).toString(), QStringLiteral("fits.png"));
    EXPECT_TRUE(controller->data(controller->index(0, 0), Qt::ToolTipRole).toString().startsWith(QStringLiteral("fits.png · ")));

    // Cancelling the panel changes nothing; deleting empties the field and saves.
    controller->performFileAction(Action::replace, changeable, record);
    EXPECT_EQ(controller->data(controller->index(0, 0)).toString(), QStringLiteral("fits.png"));
    controller->performFileAction(Action::remove, changeable, record);
    EXPECT_TRUE(record->storedValue(QStringLiteral("picture")).isNull());
    // Removing saves at once, so no separate save is needed after the menu action.
    EXPECT_FALSE(record->hasUnsavedChanges());

    // Opening never lets a stored name reach outside a private temporary folder.
    StoredFile sneaky;
    // Only the last part of the name is used, so the folders before it are gone from the message
    // below. A file without a name is called file.
    sneaky.name = QStringLiteral("../../.ssh/authorized_keys");
    sneaky.bytes = "key";
    controller->openFile(sneaky);
    StoredFile nameless;
    nameless.bytes = "x";
    controller->openFile(nameless);
    ASSERT_EQ(reported.size(), 3) << "no desktop here to open files with";
    EXPECT_EQ(reported.at(1), QStringLiteral("“authorized_keys” could not be opened."));
    EXPECT_EQ(reported.at(2), QStringLiteral("“file” could not be opened."));
}

// The choices come from the schema and the form's table. Without a table there is no record to
// follow a relationship from, so only tables are offered.
TEST(ListSourceChoices, RelationshipsAndTables)
{
    Schema schema = stockSchema();
    FormDefinition form(QStringLiteral("Owner"), std::nullopt, WindowType::document, 400, 300, true);
    EXPECT_EQ(ListSource::choices(form, schema).relationships, QList<ListSource::Relationship>{});
    EXPECT_EQ(ListSource::choices(form, schema).tables, (QStringList{"Item", "Owner", "Tag"}));
    form.boundTable = QStringLiteral("Item");
    // From Item: its tags (to-many); its owner is to-one and left out.
    EXPECT_EQ(ListSource::choices(form, schema).relationships,
              (QList<ListSource::Relationship>{{QStringLiteral("tags"), QStringLiteral("Tag")}}));
    form.boundTable = QStringLiteral("Owner");
    // The same link seen from the other side is to-many: an owner has many items, so here it is
    // offered.
    EXPECT_EQ(ListSource::choices(form, schema).relationships,
              (QList<ListSource::Relationship>{{QStringLiteral("items"), QStringLiteral("Item")}}));
    // A source that has not been chosen has no table name, not an empty one.
    EXPECT_EQ(ListSource{}.tableName(), std::nullopt);
    EXPECT_EQ((ListSource{ListSource::Kind::table, QStringLiteral("Item"), QString()}.tableName()), QStringLiteral("Item"));
}

// Splits the list's area into action bar, footer, table and empty text. The bar takes its strip
// first, the footer then lies along the bottom of what is left, and the table gets the rest.
TEST(ListContainerLayout, PartsForEachEdge)
{
    ListContainerLayout::Input input;
    input.size = QSizeF(400, 300);
    input.headerHeight = 24;
    // Fixed answers for lanes and style keep the expected frames free of real buttons and fonts.
    // Two lanes make a side bar 80 wide in the cases below.
    input.railLanes = [](double) { return qsizetype(2); };
    input.barStyle = [](double) { return RowActionBarLayout::Style{}; };
    using R = QRectF;
    // With the bar at the bottom and a footer: 300 - 36 = 264 is the bar's top, 264 - 22 = 242 the
    // footer's top and the table's height. The empty text lies below the header and 8 in from each
    // side: 400 - 16 = 384 wide and 242 - 24 = 218 high. A hidden footer keeps its place at the
    // bottom with height 0.
    const struct {
        bool bar;
        RowActionEdge edge;
        bool footer;
        R barFrame, footerFrame, table, empty;
    } cases[] = {
        {false, RowActionEdge::bottom, false, R(), R(0, 300, 400, 0), R(0, 0, 400, 300), R(8, 24, 384, 276)},
        {true, RowActionEdge::bottom, true, R(0, 264, 400, 36), R(0, 242, 400, 22), R(0, 0, 400, 242), R(8, 24, 384, 218)},
        {true, RowActionEdge::top, true, R(0, 0, 400, 36), R(0, 278, 400, 22), R(0, 36, 400, 242), R(8, 60, 384, 218)},
        {true, RowActionEdge::leading, false, R(0, 0, 80, 300), R(80, 300, 320, 0), R(80, 0, 320, 300), R(88, 24, 304, 276)},
        {true, RowActionEdge::trailing, true, R(320, 0, 80, 300), R(0, 278, 320, 22), R(0, 0, 320, 278), R(8, 24, 304, 254)},
    };
    for (const auto &c : cases) {
        input.showsActionBar = c.bar;
        input.hasButtons = c.bar;
        input.edge = c.edge;
        input.showsFooter = c.footer;
        const ListContainerLayout layout = ListContainerLayout::make(input);
        EXPECT_EQ(layout.bar, c.barFrame) << c.edge.rawValue().toStdString();
        EXPECT_EQ(layout.footer, c.footerFrame) << c.edge.rawValue().toStdString();
        EXPECT_EQ(layout.table, c.table) << c.edge.rawValue().toStdString();
        EXPECT_EQ(layout.emptyText, c.empty) << c.edge.rawValue().toStdString();
    }
    // Very narrow: never a negative width.
    input.size = QSizeF(10, 300);
    // The bar is still switched on from the last case. A width of 10 is less than the 80 of a side
    // bar and the 16 of the margins, so plain subtraction would go below zero; the width stops at
    // 0.
    input.edge = RowActionEdge::leading;
    EXPECT_EQ(ListContainerLayout::make(input).emptyText.width(), 0);
}

} // namespace
} // namespace brevastol::test
