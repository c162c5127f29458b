/*
 * Drives the data browser and the list configurator through their widgets, with clicks, keys and
 * hand-made mouse and drop events, and checks the labels, the rows and the columns stored in the
 * form. Desk adds an application controller to Shop, from which views get their context;
 * OrderListSheet builds on it a configurator that already has two columns. Views take over many
 * changes in posted work, so tests call settle between an action and what depends on that work.
 * Pictures are saved only if an environment variable names a folder for them.
 */
#include "../../common/PointerDrag.h"
#include "BrowserFixture.h"
#include "Forms/Views/Lists/ListContainerView.h"
#include "Forms/Views/Lists/ListRecordTableView.h"
#include "Forms/Views/Lists/ListTableView.h"
#include "Forms/Views/Lists/RecordTableView.h"
#include "Kit/LookColors.h"
#include "Kit/SoftControl.h"
#include "Kit/Views/EditorMasterDetail.h"
#include "Kit/Views/EmptyStateView.h"
#include "Kit/Views/SoftSegments.h"
#include "Forms/Views/Searches/SearchEditorView.h"
#include "Forms/Searches/SearchEditorModel.h"
#include "UsEnglishLocale.h"
#include "databrowser/DataBrowserModel.h"
#include "databrowser/DataBrowserView.h"
#include "databrowser/ListColumnDetail.h"
#include "databrowser/ListConfigurator.h"
#include "databrowser/RowActionDetail.h"
#include "shell/ApplicationController.h"
#include "workspace/UndoHistory.h"
#include "workspace/UserDefaults.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace brevastol;
using namespace brevastol::test;

namespace {

// The shop with the program's controller, so editors get their context as in a window.
struct Desk : Shop {
    // Initialised after the Shop base, so folder and fakes are ready when makeController uses
    // them, and destroyed before them.
    std::unique_ptr<ApplicationController> controller = makeController();

    std::unique_ptr<ApplicationController> makeController()
    {
        // Comes before the controller is made, because setPath has no effect on QSettings objects
        // that already exist. Removing the recent projects gives the desk an empty list, whatever
        // an earlier one left behind.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.filePath(QStringLiteral("settings")));
        UserDefaults::standard()->remove(ApplicationController::recentProjectsKey);
        ApplicationController::Environment environment;
        environment.dialogs = fakes.dialogs;
        environment.workspaceWindows = fakes.windowSystem();
        return std::make_unique<ApplicationController>(environment);
    }
    // The context is made from this desk's workspace and controller, so the desk has to outlive
    // the views that get it.
    EditorRegistry::Context context() { return EditorRegistry::Context::of(*workspace, *controller); }
};

void grabWidget(QWidget &widget, const QString &name)
{
    const QString folder = qEnvironmentVariable("BREVASTOL_GRAB_DIR");
    // Returns before the wait below, so a run without pictures loses no time.
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    // The part picker's pill slides to its part; the picture is taken once it is there.
    QTest::qWait(2 * SoftControl::segmentMilliseconds);
    widget.grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

QTableView *tableOf(RecordTableView &table)
{
    // Goes down to the Qt table that shows the rows. Callers fetch it again after a change that
    // may give the view a new table, instead of keeping the pointer.
    return table.list().container().tableView();
}

void addOrders(Desk &desk, int count)
{
    // Numbers run from 0 to count - 1. Orders require no field, so total and customer can be left
    // out.
    for (int i = 0; i < count; ++i)
        desk.add(QStringLiteral("Orders"), {{QStringLiteral("number"), SQLiteValue::integer(i)},
                                            {QStringLiteral("label"), SQLiteValue::text(QStringLiteral("Order %1").arg(i))}});
}

// Adds the columns of those paths to the open sheet and waits for its preview.
void addColumns(Desk &desk, ListConfigurator &sheet, const QStringList &paths)
{
    for (const QString &path : paths)
        sheet.columnsPart()->model().addColumn(path);
    desk.settle();
    // ASSERT returns from this helper only, and the calling test goes on. It also needs the helper
    // to return void.
    ASSERT_TRUE(sheet.preview());
}



// The paths of the list's columns as the form holds them, in their order.
QStringList columnPaths(const ListConfigurator &sheet)
{
    QStringList paths;
    for (const ListColumn &column : sheet.model().listObject()->settings.columns.value_or(QList<ListColumn>()))
        paths.append(column.path);
    return paths;
}

// The order list's configurator over that many orders, open with its number and label columns.
struct OrderListSheet {
    // Declared in the order of need: the context is made from the desk and the sheet from the
    // context. Destruction runs the other way, so the sheet goes first.
    Desk desk;
    EditorRegistry::Context context;
    ListConfigurator sheet;

    // seeded runs within the initialiser list, so the orders are stored before the sheet is made.
    explicit OrderListSheet(int orders)
        : context(seeded(desk, orders).context()), sheet(context, QStringLiteral("OrderList"), QStringLiteral("all"))
    {
        sheet.show();
        addColumns(desk, sheet, {QStringLiteral("number"), QStringLiteral("label")});
    }

    static Desk &seeded(Desk &desk, int orders)
    {
        addOrders(desk, orders);
        return desk;
    }
};

} // namespace

TEST(DataBrowserView, UnlockAddAndDeleteInTheBrowser)
{
    UsEnglishLocale english;
    Desk desk;
    const EditorRegistry::Context context = desk.context();
    DataBrowserView view(context, QStringLiteral("Customers"));
    view.resize(1100, 520);
    view.show();
    desk.settle();
    ASSERT_TRUE(view.table());
    EXPECT_FALSE(view.addButton()->isEnabled());
    EXPECT_FALSE(view.deleteButton()->isEnabled());
    EXPECT_EQ(view.lockButton()->text(), QStringLiteral("Read only"));
    EXPECT_EQ(view.countLabel()->text(), QStringLiteral("0 records"));

    // The label and the add button answer the click at once; the new rows and their count are read
    // after settle.
    QTest::mouseClick(view.lockButton(), Qt::LeftButton);
    EXPECT_EQ(view.lockButton()->text(), QStringLiteral("Editing"));
    ASSERT_TRUE(view.addButton()->isEnabled());
    // The second record gets another name and code than the first, as both fields are unique;
    // equal placeholders would have it refused.
    QTest::mouseClick(view.addButton(), Qt::LeftButton);
    QTest::mouseClick(view.addButton(), Qt::LeftButton);
    desk.settle();
    EXPECT_EQ(view.countLabel()->text(), QStringLiteral("2 records"));
    EXPECT_EQ(tableOf(*view.table())->model()->rowCount(), 2);
    grabWidget(view, QStringLiteral("data-browser"));

    // Both rows go in one transaction.
    tableOf(*view.table())->selectAll();
    desk.settle();
    ASSERT_EQ(view.model().selection().size(), 2);
    EXPECT_EQ(view.countLabel()->text(), QStringLiteral("2 records \u00B7 2 selected"));
    ASSERT_TRUE(view.deleteButton()->isEnabled());
    QTest::mouseClick(view.deleteButton(), Qt::LeftButton);
    desk.settle();
    EXPECT_EQ(desk.session()->count(Query(QStringLiteral("Customers"))), 0);
    EXPECT_EQ(view.countLabel()->text(), QStringLiteral("0 records"));
    EXPECT_FALSE(view.deleteButton()->isEnabled());

    // No table has this name, so the view shows its empty state. The lock was open until now and
    // must close with the change of tab.
    view.showTab(EditorTab::data(QStringLiteral("Nowhere")));
    desk.settle();
    EXPECT_EQ(view.emptyState()->isVisible(), true);
    EXPECT_EQ(view.lockButton()->text(), QStringLiteral("Read only"));
}

TEST(DataBrowserView, ATypedCellIsSavedAndFindAndSortNarrowsTheRows)
{
    UsEnglishLocale english;
    Desk desk;
    for (int i = 0; i < 4; ++i)
        desk.addCustomer(QStringLiteral("C%1").arg(i), i);
    const EditorRegistry::Context context = desk.context();
    DataBrowserView view(context, QStringLiteral("Customers"));
    view.resize(1100, 520);
    view.show();
    view.activateWindow();
    // Typing and the key for finding need an active window, so the test stops here without one.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    desk.settle();
    EXPECT_EQ(view.countLabel()->text(), QStringLiteral("4 records"));
    QTableView *table = tableOf(*view.table());
    // Looked up by its heading, so the test does not rely on the order of columns. -1 stands for
    // not found.
    int note = -1;
    for (int column = 0; column < table->model()->columnCount(); ++column) {
        if (table->model()->headerData(column, Qt::Horizontal).toString() == QStringLiteral("Note"))
            note = column;
    }
    ASSERT_GE(note, 0);
    EXPECT_FALSE(table->model()->flags(table->model()->index(0, note)) & Qt::ItemIsEditable) << "locked";

    // Unlocked, a cell takes what is typed into it and the record is saved.
    QTest::mouseClick(view.lockButton(), Qt::LeftButton);
    desk.settle();
    // Fetched again, as unlocking may have replaced the table or its model.
    table = tableOf(*view.table());
    const QModelIndex cell = table->model()->index(0, note);
    ASSERT_TRUE(table->model()->flags(cell) & Qt::ItemIsEditable);
    table->setCurrentIndex(cell);
    table->edit(cell);
    // Qt makes the cell's editor a child of the viewport, which is where it can be found while
    // editing.
    auto *editor = table->viewport()->findChild<QLineEdit *>();
    ASSERT_TRUE(editor);
    QTest::keyClicks(editor, QStringLiteral("typed here"));
    // Return stores the text and closes the editor, so editor must not be used after this.
    QTest::keyClick(editor, Qt::Key_Return);
    desk.settle();
    SavedSearch::Block typed;
    typed.rules.append(SavedSearch::Rule(QStringLiteral("note"), QueryOperator::equals,
                                         SavedSearch::Value::text(QStringLiteral("typed here"))));
    // Asks the database instead of the table, since the table could also show text that was not
    // saved.
    EXPECT_EQ(desk.session()->count(SavedSearch(QString(), QStringLiteral("Customers"), {typed}).query()), 1);

    // Control-F brings the find and sort editor; what it finishes with narrows the rows.
    SavedSearch::Block some;
    some.rules.append(SavedSearch::Rule(QStringLiteral("code"), QueryOperator::greaterThan, SavedSearch::Value::number(1)));
    bool shown = false;
    // Set up before the key is pressed: the editor opens as a modal sheet, and the key click
    // returns only after it has closed. The callback runs inside the sheet's own event loop.
    QTimer::singleShot(0, &view, [&] {
        QWidget *sheet = QApplication::activeModalWidget();
        auto *editorView = sheet ? sheet->findChild<SearchEditorView *>() : nullptr;
        if (!editorView) {
            // Some other modal sheet is closed, or the key click would wait for it without end.
            // shown stays false and fails the test.
            if (sheet)
                sheet->close();
            return;
        }
        shown = true;
        editorView->model().replaceBlock(some, 0);
        editorView->model().showThese();
    });
    table->setFocus();
    QTest::keyClick(table, Qt::Key_F, Qt::ControlModifier);
    desk.settle();
    EXPECT_TRUE(shown);
    // Codes 2 and 3 of 0 to 3 are greater than 1.
    EXPECT_EQ(view.countLabel()->text(), QStringLiteral("2 records"));
    EXPECT_EQ(tableOf(*view.table())->model()->rowCount(), 2);
    EXPECT_TRUE(view.showEverythingButton()->isVisible());
    QTest::mouseClick(view.showEverythingButton(), Qt::LeftButton);
    desk.settle();
    EXPECT_EQ(view.countLabel()->text(), QStringLiteral("4 records"));
    EXPECT_FALSE(view.showEverythingButton()->isVisible());
}

TEST(ListConfigurator, ThePreviewFollowsTheColumnsAndAHeadingChoosesItsColumn)
{
    Desk desk;
    for (int i = 0; i < 3; ++i)
        desk.add(QStringLiteral("Orders"), {{QStringLiteral("number"), SQLiteValue::integer(i)},
                                            {QStringLiteral("label"), SQLiteValue::text(QStringLiteral("Order %1").arg(i))}});
    const EditorRegistry::Context context = desk.context();
    ListConfigurator sheet(context, QStringLiteral("OrderList"), QStringLiteral("all"));
    sheet.show();
    ListColumnDetailModel &columns = sheet.columnsPart()->model();
    columns.addColumn(QStringLiteral("number"));
    columns.addColumn(QStringLiteral("label"));
    // This path goes through the relationship to the customer. The orders here have none, and
    // still all three rows are shown.
    columns.addColumn(QStringLiteral("customer.name"));
    desk.settle();
    ASSERT_TRUE(sheet.preview());
    EXPECT_EQ(tableOf(*sheet.preview())->model()->rowCount(), 3);
    grabWidget(sheet, QStringLiteral("list-configurator-columns"));

    // A new column shows in the preview at once.
    EXPECT_EQ(tableOf(*sheet.preview())->model()->columnCount(), 3);
    // No column is chosen by hand here, so adding has to leave one chosen for this to remove.
    columns.removeChosen();
    desk.settle();
    EXPECT_EQ(tableOf(*sheet.preview())->model()->columnCount(), 2);
    // None of the changes made so far in the open sheet has become a step in the workspace's undo
    // history.
    EXPECT_TRUE(desk.workspace->undoHistory().undoStack().isEmpty());

    // Starts from another part, so that only the click on the heading can bring the columns back.
    sheet.model().setPart(ListConfiguratorModel::Part::behavior);
    sheet.model().previewHeaderClicked(QStringLiteral("label"));
    EXPECT_EQ(sheet.model().part(), ListConfiguratorModel::Part::columns);
    EXPECT_EQ(sheet.columnsPart()->headingField()->text(), QStringLiteral("Label"));
}

TEST(ListConfigurator, ThePreviewTakesEachSettingOfAColumn)
{
    OrderListSheet open(3);
    Desk &desk = open.desk;
    ListConfigurator &sheet = open.sheet;
    ListColumnDetailModel &columns = sheet.columnsPart()->model();
    QTableView *table = tableOf(*sheet.preview());
    // Reads the cell anew at each call, in the first row and the second column, which is label.
    const auto alignment = [&] { return Qt::Alignment(table->model()->index(0, 1).data(Qt::TextAlignmentRole).toInt()); };
    EXPECT_FALSE(alignment() & Qt::AlignRight);
    EXPECT_FALSE(table->model()->flags(table->model()->index(0, 1)) & Qt::ItemIsEditable);

    // Column 0 is number and column 1 is label. All four changes are made before one settle, so
    // the preview has to take them together.
    columns.setAlignment(1, ObjectAlignment::trailing);
    columns.setWidth(0, 200);
    columns.setEditable(1, true);
    columns.setSummary(0, ListColumnSummary::sum);
    desk.settle();
    // Stops the test if the table was replaced, because table and the alignment reading still use
    // the old pointer.
    ASSERT_EQ(tableOf(*sheet.preview()), table) << "the same list, with the settings taken over";
    EXPECT_TRUE(alignment() & Qt::AlignRight);
    EXPECT_EQ(table->horizontalHeader()->sectionSize(0), 200);
    EXPECT_TRUE(table->model()->flags(table->model()->index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_TRUE(sheet.preview()->list().container().showsFooter());
    // The sum stands in the footer, so the three orders remain the only rows.
    EXPECT_EQ(table->model()->rowCount(), 3);

    columns.setSummary(0, std::nullopt);
    desk.settle();
    EXPECT_FALSE(sheet.preview()->list().container().showsFooter());
}

TEST(ListConfigurator, AScriptButtonIsWrittenAndOpened)
{
    Desk desk;
    const EditorRegistry::Context context = desk.context();
    ListConfigurator sheet(context, QStringLiteral("OrderList"), QStringLiteral("all"));
    sheet.show();
    sheet.partPicker()->setValue(QStringLiteral("actions"));
    sheet.model().setPart(ListConfiguratorModel::Part::actions);
    desk.settle();
    RowActionDetail &buttons = *sheet.buttonsPart();
    ASSERT_TRUE(buttons.addScriptButton()->isVisible());
    grabWidget(sheet, QStringLiteral("list-configurator-buttons-empty"));
    QTest::mouseClick(buttons.addScriptButton(), Qt::LeftButton);
    desk.settle();
    ASSERT_TRUE(buttons.scriptNameField()->isVisible());
    // Selects the name the new button came with, so typing replaces it.
    buttons.scriptNameField()->selectAll();
    QTest::keyClicks(buttons.scriptNameField(), QStringLiteral("remind"));
    // The name is in the model as it is typed, without Return or settle.
    EXPECT_EQ(buttons.model().actions().first().scriptName, QStringLiteral("remind"));
    EXPECT_EQ(buttons.writeButton()->text(), QStringLiteral("Write it\u2026"));
    grabWidget(sheet, QStringLiteral("list-configurator-buttons"));
    QTest::mouseClick(buttons.writeButton(), Qt::LeftButton);
    EXPECT_FALSE(sheet.isVisible());
    // The script's name is built from the list's and the button's: all and remind give
    // all.remind.js.
    EXPECT_EQ(desk.workspace->editorTabs().activeTab(), EditorTab::formScript(QStringLiteral("OrderList"), QStringLiteral("all.remind.js")));
    EXPECT_TRUE(desk.workspace->scriptHasCode(QStringLiteral("OrderList"), QStringLiteral("all.remind.js")));

    ListConfigurator again(context, QStringLiteral("OrderList"), QStringLiteral("all"));
    again.model().setPart(ListConfiguratorModel::Part::behavior);
    again.show();
    desk.settle();
    grabWidget(again, QStringLiteral("list-configurator-behavior"));
    ListConfigurator related(context, QStringLiteral("CustomerCard"), QStringLiteral("orders"));
    related.show();
    desk.settle();
    grabWidget(related, QStringLiteral("list-configurator-nothing-chosen"));
}

TEST(ListConfigurator, DraggingAHeadingInThePreviewReordersTheColumns)
{
    OrderListSheet open(3);
    Desk &desk = open.desk;
    ListConfigurator &sheet = open.sheet;
    // With buttons the preview has its bar under the rows, which a drag also lays out anew.
    sheet.buttonsPart()->model().addStandard();
    desk.settle();

    // Drag the first heading past the second with the mouse, as a user does, twice over.
    for (int round = 0; round < 2; ++round) {
        // The header is fetched in each round, since storing the new order may rebuild the
        // preview.
        QHeaderView *header = tableOf(*sheet.preview())->horizontalHeader();
        ASSERT_TRUE(header);
        // The first section is found by position and the second by visual index, so both hold
        // whichever column stands there. In the second round that is label, then number.
        const int first = header->logicalIndexAt(QPoint(5, header->height() / 2));
        const QPoint from(header->sectionViewportPosition(first) + 10, header->height() / 2);
        const int second = header->logicalIndex(1);
        // Ends 4 pixels before the right edge of the second heading, well past its middle, which
        // the header needs to swap the two. The start lies 10 pixels in, clear of the edge that
        // would resize.
        const QPoint to(header->sectionViewportPosition(second) + header->sectionSize(second) - 4, header->height() / 2);
        QTest::mousePress(header->viewport(), Qt::LeftButton, {}, from);
        for (int step = 1; step <= 10; ++step) {
            // Built by hand to carry the held left button; the header ends a drag when a move
            // arrives without one. Step 5 lies halfway, step 10 on the target.
            QMouseEvent move(QEvent::MouseMove, from + (to - from) * step / 10, header->viewport()->mapToGlobal(from + (to - from) * step / 10),
                             Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(header->viewport(), &move);
        }
        QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, to);
        desk.settle();
        ASSERT_TRUE(sheet.preview());
        const QStringList expected = round == 0 ? QStringList{QStringLiteral("label"), QStringLiteral("number")}
                                                : QStringList{QStringLiteral("number"), QStringLiteral("label")};
        // Reads the order stored in the form, not the one the header shows. The second round
        // brings the columns back to where they began.
        EXPECT_EQ(columnPaths(sheet), expected) << "round " << round;
    }
}

TEST(ListConfigurator, DraggingAHeadingsEdgeInThePreviewStoresItsWidth)
{
    OrderListSheet open(1);
    Desk &desk = open.desk;
    ListConfigurator &sheet = open.sheet;

    // The edge is dragged with pauses, so the preview takes each width while the button is still down.
    QHeaderView *header = tableOf(*sheet.preview())->horizontalHeader();
    const int first = header->logicalIndex(0);
    const int startWidth = header->sectionSize(first);
    // One pixel inside the right edge, where a press takes hold of the width instead of the
    // heading.
    const QPoint from(header->sectionViewportPosition(first) + startWidth - 1, header->height() / 2);
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, from);
    for (int step = 1; step <= 8; ++step) {
        // Asked for at each step, as settle gives the preview time to change its table between two
        // moves.
        QPointer<QTableView> table = tableOf(*sheet.preview());
        ASSERT_TRUE(table);
        // Steps of 5 pixels, so the last of the eight is 40 to the right of the start.
        const QPoint at = from + QPoint(step * 5, 0);
        QMouseEvent move(QEvent::MouseMove, at, table->horizontalHeader()->viewport()->mapToGlobal(at), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(table->horizontalHeader()->viewport(), &move);
        desk.settle();
    }
    QTest::mouseRelease(tableOf(*sheet.preview())->horizontalHeader()->viewport(), Qt::LeftButton, {}, from + QPoint(40, 0));
    desk.settle();
    const QList<ListColumn> stored = sheet.model().listObject()->settings.columns.value_or(QList<ListColumn>());
    ASSERT_EQ(stored.size(), 2);
    // A heading that was 100 wide should be stored as 140, give or take 2.
    EXPECT_NEAR(stored.first().width, startWidth + 40, 2);
}

// Drops the row `from` on the row `on`, on its lower half or its upper one, as a drag from the list ends.
void dropRow(EditorMasterDetail &pane, int from, int on, bool lowerHalf)
{
    QListWidget *list = pane.list();
    list->setCurrentRow(from);
    const QRect rect = list->visualItemRect(list->item(on));
    // A point 2 pixels inside the row's edge decides the half: the lower one means after that row,
    // the upper one before it.
    const QPoint at(rect.center().x(), lowerHalf ? rect.bottom() - 2 : rect.top() + 2);
    // The caller owns what mimeData returns, and the event only points to it, so data must live as
    // long as drop does.
    std::unique_ptr<QMimeData> data(list->model()->mimeData({list->model()->index(from, 0)}));
    QDropEvent drop(QPointF(at), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    // Only a drag that left this list reaches its drop, and a test cannot start one (the drag
    // would wait for a real pointer), so the drop is handed straight to the pane's filter.
    EXPECT_TRUE(static_cast<QObject &>(pane).eventFilter(list->viewport(), &drop));
    // With a move reported, the list view would remove the dragged row itself, on top of the
    // pane's reordering.
    EXPECT_EQ(drop.dropAction(), Qt::IgnoreAction) << "the list must neither copy nor remove the row";
    EXPECT_EQ(list->count(), list->model()->rowCount());
}

TEST(ListConfigurator, DraggingARowOnTheLeftReordersColumnsAndButtons)
{
    Desk desk;
    const EditorRegistry::Context context = desk.context();
    ListConfigurator sheet(context, QStringLiteral("OrderList"), QStringLiteral("all"));
    sheet.show();
    addColumns(desk, sheet, {QStringLiteral("number"), QStringLiteral("label"), QStringLiteral("customer.name")});
    const auto paths = [&sheet] { return columnPaths(sheet); };
    QListWidget *list = sheet.columnsPart()->pane()->list();
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->dragDropMode(), QAbstractItemView::InternalMove);
    // Each row has room for both its lines inside the list's padding.
    for (int row = 0; row < list->count(); ++row) {
        QWidget *shown = list->itemWidget(list->item(row));
        ASSERT_TRUE(shown);
        EXPECT_GE(shown->height(), shown->sizeHint().height()) << row;
    }
    // Pressing a row chooses it without making the rows again, so the drag that follows finds it.
    QListWidgetItem *pressed = list->item(1);
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(pressed).center());
    desk.settle();
    // The same item object as before the press shows that the rows were not made again; the column
    // is chosen by the press, before the release.
    EXPECT_EQ(list->item(1), pressed);
    EXPECT_EQ(sheet.model().chosenColumn(), QStringLiteral("label"));
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(pressed).center());
    // Below the last row: to the end.
    dropRow(*sheet.columnsPart()->pane(), 0, 2, true);
    desk.settle();
    // number moves from the front to behind the last row, and the other two move up.
    EXPECT_EQ(paths(), (QStringList{QStringLiteral("label"), QStringLiteral("customer.name"), QStringLiteral("number")}));
    // On the upper half of the first row: to the front.
    dropRow(*sheet.columnsPart()->pane(), 2, 0, false);
    desk.settle();
    EXPECT_EQ(paths(), (QStringList{QStringLiteral("number"), QStringLiteral("label"), QStringLiteral("customer.name")}));
    // Dropped where it was: nothing changes.
    dropRow(*sheet.columnsPart()->pane(), 1, 1, false);
    desk.settle();
    EXPECT_EQ(paths(), (QStringList{QStringLiteral("number"), QStringLiteral("label"), QStringLiteral("customer.name")}));

    sheet.model().setPart(ListConfiguratorModel::Part::actions);
    desk.settle();
    RowActionDetail &buttons = *sheet.buttonsPart();
    QTest::mouseClick(buttons.addScriptButton(), Qt::LeftButton);
    QTest::mouseClick(buttons.addScriptButton(), Qt::LeftButton);
    desk.settle();
    ASSERT_EQ(buttons.model().actions().size(), 2);
    // The button is followed by its id, as both were added the same way.
    const QUuid first = buttons.model().actions().at(0).id;
    dropRow(*buttons.pane(), 0, 1, true);
    desk.settle();
    ASSERT_EQ(buttons.model().actions().size(), 2);
    EXPECT_EQ(buttons.model().actions().at(1).id, first);
}

TEST(ListConfigurator, RowsOnTheLeftMoveWhereThePointerDropsThem)
{
    // Where dragsHere() says no, the test ends here and counts as passed, not as skipped.
    if (!dragsHere())
        return;
    Desk desk;
    const EditorRegistry::Context context = desk.context();
    ListConfigurator sheet(context, QStringLiteral("OrderList"), QStringLiteral("all"));
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    addColumns(desk, sheet, {QStringLiteral("number"), QStringLiteral("label"), QStringLiteral("customer.name")});
    const auto paths = [&sheet] { return columnPaths(sheet); };
    // Onto the lower half of a row, or the upper half of one, as a hand lets go.
    const auto drag = [&desk](EditorMasterDetail &pane, int from, int on, bool lowerHalf) {
        QListWidget *list = pane.list();
        const QRect start = list->visualItemRect(list->item(from));
        const QRect target = list->visualItemRect(list->item(on));
        // Ends at the same point as dropRow, but the drag starts with a press on the row, so the
        // list's own drag code takes part.
        dragWithThePointer(*list->viewport(), start.center(),
                           QPoint(target.center().x(), lowerHalf ? target.bottom() - 2 : target.top() + 2));
        desk.settle();
    };
    EditorMasterDetail &columnPane = *sheet.columnsPart()->pane();
    drag(columnPane, 0, 2, true);
    EXPECT_EQ(paths(), (QStringList{QStringLiteral("label"), QStringLiteral("customer.name"), QStringLiteral("number")}));
    drag(columnPane, 2, 0, false);
    EXPECT_EQ(paths(), (QStringList{QStringLiteral("number"), QStringLiteral("label"), QStringLiteral("customer.name")}));
    EXPECT_EQ(columnPane.list()->count(), 3) << "the list neither copies the row nor loses it";

    sheet.model().setPart(ListConfiguratorModel::Part::actions);
    desk.settle();
    RowActionDetail &buttons = *sheet.buttonsPart();
    buttons.model().addStandard();
    desk.settle();
    const QList<RowAction> standard = buttons.model().actions();
    ASSERT_EQ(standard.size(), 3);
    drag(*buttons.pane(), 2, 0, false);
    const QList<RowAction> moved = buttons.model().actions();
    ASSERT_EQ(moved.size(), 3);
    EXPECT_EQ(moved.at(0).id, standard.at(2).id);
    EXPECT_EQ(moved.at(1).id, standard.at(0).id);
    EXPECT_EQ(buttons.pane()->list()->count(), 3);
}

TEST(ListConfigurator, GrabsOfTheBrowserAndEachPartInTheDark)
{
    UsEnglishLocale english;
    // The palette belongs to the whole application, so it is kept and put back at the end for the
    // tests that follow.
    const QPalette before = QApplication::palette();
    QApplication::setPalette(LookColors::dark().palette());
    {
        // The inner block destroys the views and the desk before the palette changes back.
        Desk desk;
        desk.addCustomer(QStringLiteral("Ada"), 1);
        desk.addCustomer(QStringLiteral("Bea"), 2);
        addOrders(desk, 3);
        const EditorRegistry::Context context = desk.context();
        DataBrowserView browser(context, QStringLiteral("Customers"));
        browser.resize(1100, 520);
        browser.show();
        desk.settle();
        QTest::mouseClick(browser.lockButton(), Qt::LeftButton);
        desk.settle();
        EXPECT_EQ(browser.countLabel()->text(), QStringLiteral("2 records"));
        grabWidget(browser, QStringLiteral("data-browser-dark"));

        ListConfigurator sheet(context, QStringLiteral("OrderList"), QStringLiteral("all"));
        sheet.show();
        addColumns(desk, sheet, {QStringLiteral("number"), QStringLiteral("label"), QStringLiteral("customer.name")});
        sheet.columnsPart()->model().setSummary(0, ListColumnSummary::sum);
        desk.settle();
        grabWidget(sheet, QStringLiteral("list-configurator-columns-dark"));
        sheet.model().setPart(ListConfiguratorModel::Part::actions);
        desk.settle();
        grabWidget(sheet, QStringLiteral("list-configurator-buttons-empty-dark"));
        sheet.buttonsPart()->model().addStandard();
        // Three standard buttons and this one make the four in the summary checked below.
        sheet.buttonsPart()->model().add(RowAction::Kind::script);
        desk.settle();
        grabWidget(sheet, QStringLiteral("list-configurator-buttons-dark"));
        sheet.model().setPart(ListConfiguratorModel::Part::behavior);
        desk.settle();
        grabWidget(sheet, QStringLiteral("list-configurator-behavior-dark"));
        EXPECT_EQ(sheet.model().summary(), QStringLiteral("3 columns \u00B7 4 buttons"));
    }
    QApplication::setPalette(before);
}
