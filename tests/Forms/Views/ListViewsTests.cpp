// The list's widgets under the offscreen platform: a long list draws from two pages,
// typed cells commit once, the footer keeps under its columns, copying, type-to-select,
// drops that only the list's own rows may make, and the rail of row actions.

#include "../ListFixture.h"

#include "Data/RecordPasteboard.h"
#include "Kit/Views/ElidedText.h"
#include "Forms/Views/FormWindows/FormObjectView.h"
#include "Forms/Views/Lists/ListActionBarView.h"
#include "Forms/Views/Lists/ListControl.h"
#include "Forms/Views/Lists/ListContainerView.h"
#include "Forms/Views/Lists/ListFooterView.h"
#include "Forms/Views/Lists/ListRecordTableView.h"
#include "Forms/Views/Lists/ListTableView.h"
#include "Forms/Views/FormWindows/TransferWindowController.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QTimer>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

namespace brevastol::test {
namespace {

// Drives a list view from stored records to what a person sees: the tests write records, open a
// window, put its first form object in a list and then check widgets, controller and recorded
// reads. Form settings go into forms before window() makes the instance. Work the list defers
// waits in the fake main loop until runPending(), so a test can look at the state before and after
// it. Records made with item() while a list is open show up after requestListReload() and a run of
// that loop.
class ListViewTest : public ListTest {
protected:
    // Opens the list in two stages: Qt's events settle the layout, then the fake main loop runs
    // what the list queued while opening. A caller can therefore count the events of its own
    // actions afterwards.
    std::unique_ptr<ListTableView> show(FormInstance &instance, const QSize &size = {520, 320})
    {
        auto view = std::make_unique<ListTableView>(*runtime, instance, instance.definition().objects.first());
        view->resize(size);
        view->show();
        QApplication::processEvents();
        fakes.mainLoop->runPending();
        return view;
    }

    static ListRecordTableView &table(ListTableView &view) { return *view.container().tableView(); }

    // Pictures for a person to look at, only when asked for.
    static void saveImage(QWidget &widget, const QString &name)
    {
        const QString folder = qEnvironmentVariable("BREVASTOL_GRAB_DIR");
        // Without a folder nothing is drawn or checked; with one, a picture that cannot be written
        // fails the test.
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        EXPECT_TRUE(widget.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
    }
};

TEST_F(ListViewTest, ALongListDrawsFromAtMostTwoPages)
{
    start();
    bulkItems(10'000);
    FormObject object = listObject();
    object.settings.columns = QList<ListColumn>{column(QStringLiteral("name"), ListColumnSummary::count),
                                                column(QStringLiteral("number"), ListColumnSummary::sum),
                                                column(QStringLiteral("price"), ListColumnSummary::sum),
                                                column(QStringLiteral("weight"))};
    object.settings.rowActions = RowAction::standard();
    forms[QStringLiteral("Items")].objects = {object};
    const auto instance = window();
    // Forgets the reads made while the window opened, so that the limit below counts those of the
    // list itself.
    reads.clear();
    const auto view = show(*instance, {560, 360});
    // Draws a whole frame, so that reads caused by painting are in the count too.
    view->grab();
    EXPECT_LE(readsOf(QStringLiteral("records")), 2);
    // The model answers with the full total although at most two record reads have run, so its row
    // count does not depend on which rows are loaded.
    EXPECT_EQ(table(*view).model()->rowCount(), 10'000);
    saveImage(*view, QStringLiteral("list-footer-bar"));

    // The footer's labels stand under their header sections, also after a move.
    ListFooterView &footer = *view->container().footerView();
    QHeaderView *header = table(*view).horizontalHeader();
    // Labels are kept in the order the columns are shown, so a logical column is first turned into
    // its visual place. Before the move the number column is labels().at(1), after moveSection(1,
    // 3) it is labels().at(3).
    const auto labelUnder = [&](int logical) -> ElidedText * {
        return footer.labels().at(header->visualIndex(logical));
    };
    // Header and footer are different widgets, so the section's left edge goes through global
    // coordinates before it is compared with a label. The viewport position already has the
    // horizontal scroll taken off.
    const auto headerLeft = [&](int logical) {
        return footer.mapFromGlobal(header->mapToGlobal(QPoint(header->sectionViewportPosition(logical), 0))).x();
    };
    EXPECT_EQ(labelUnder(0)->text(), QStringLiteral("10000"));
    // The sum covers the whole table and not just the loaded pages: 0 to 9999 add up to 10000 *
    // 9999 / 2 = 49995000.
    EXPECT_EQ(labelUnder(1)->text(), QStringLiteral("49995000"));
    // A label is inset by 4 on both sides of its section, so it starts 4 further right and is 8
    // narrower.
    EXPECT_EQ(labelUnder(1)->geometry().left(), headerLeft(1) + 4);
    header->moveSection(1, 3);
    QApplication::processEvents();
    EXPECT_EQ(labelUnder(1)->text(), QStringLiteral("49995000"));
    EXPECT_EQ(labelUnder(1)->geometry().left(), headerLeft(1) + 4);
    EXPECT_EQ(labelUnder(1)->geometry().width(), header->sectionSize(1) - 8);
    // Scrolling sideways moves the sections without resizing or reordering them, so the footer has
    // to follow the scroll bar as well as the header's own changes.
    table(*view).horizontalScrollBar()->setValue(40);
    QApplication::processEvents();
    EXPECT_EQ(labelUnder(0)->geometry().left(), headerLeft(0) + 4);

    // Scrolling to the end reads the last page, not the ones between.
    reads.clear();
    table(*view).scrollToBottom();
    view->grab();
    EXPECT_LE(readsOf(QStringLiteral("records")), 2);
    // The total is already known, so going to the end must not count the table again.
    EXPECT_EQ(readsOf(QStringLiteral("count")), 0);
}

TEST_F(ListViewTest, ReturnThenLeavingTheCellCommitsOnce)
{
    start();
    const RecordPointer tea = item(QStringLiteral("Tea"), 7);
    const auto instance = window();
    const auto view = show(*instance);
    ListRecordTableView &list = table(*view);
    // Taken after the record is made and the list is open, so that the difference later on counts
    // the commits made by editing.
    const qint64 before = revision(tea);

    list.setFocus();
    list.edit(list.model()->index(0, 1));
    auto *editor = list.findChild<QLineEdit *>();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->text(), QStringLiteral("7"));
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("12"));
    QTest::keyClick(editor, Qt::Key_Return);
    // Return has ended the edit; moving the focus is the second event that could commit the same
    // text. A double commit would show as before + 2.
    list.setFocus();
    QApplication::processEvents();
    EXPECT_EQ(revision(tea), before + 1);
    // The event is still queued because the loop has not run since show() emptied it.
    EXPECT_EQ(fakes.mainLoop->pendingCount(), 1) << "one cell-changed event";
    EXPECT_EQ(list.model()->index(0, 1).data().toString(), QStringLiteral("12"));

    // Leaving a cell without changing it commits nothing; a refusal is marked on the cell.
    list.edit(list.model()->index(0, 1));
    editor = list.findChild<QLineEdit *>();
    ASSERT_TRUE(editor);
    list.setFocus();
    QApplication::processEvents();
    EXPECT_EQ(revision(tea), before + 1);
    list.edit(list.model()->index(0, 1));
    editor = list.findChild<QLineEdit *>();
    ASSERT_TRUE(editor);
    // The text is no number, so the revision stays at before + 1 from the first edit, while the
    // controller keeps the problem and it is reported once.
    editor->setText(QStringLiteral("twelve"));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(revision(tea), before + 1);
    EXPECT_TRUE(view->controller().editProblem());
    EXPECT_EQ(reported.size(), 1);
    saveImage(*view, QStringLiteral("list-refused-edit"));
}

TEST_F(ListViewTest, CopyTypeToSelectAndTheEmptyText)
{
    start();
    const auto instance = window();
    const auto empty = show(*instance);
    EXPECT_TRUE(empty->container().emptyLabel()->isVisible());
    EXPECT_EQ(empty->container().emptyLabel()->text(), QStringLiteral("No records yet."));
    saveImage(*empty, QStringLiteral("list-empty"));

    for (const QString &name : {QStringLiteral("Apple"), QStringLiteral("banana"), QStringLiteral("Berry")})
        item(name, 1);
    // The records were written without going through the open list, so it has to be told to read
    // again, and the reload itself waits for the loop.
    instance->requestListReload(QStringLiteral("items"));
    fakes.mainLoop->runPending();
    EXPECT_FALSE(empty->container().emptyLabel()->isVisible());
    ListRecordTableView &list = table(*empty);
    list.setFocus();
    // The keys join into one prefix that ignores case: "b" alone would stop at banana in row 1,
    // "be" goes on to Berry in row 2.
    QTest::keyClicks(&list, QStringLiteral("be"));
    EXPECT_EQ(empty->controller().selectedRows(), QList<qint64>{2});
    EXPECT_EQ(instance->listSelection(QStringLiteral("items")).size(), 1);
    QTest::keyClick(&list, Qt::Key_C, Qt::ControlModifier);
    // Copying writes a line of column titles and then the selected row, with tabs between the
    // cells. Berry has no price, so its line ends in a tab with nothing after it.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Name\tNumber\tPrice\nBerry\t1\t"));
}

TEST_F(ListViewTest, OnlyTheListsOwnRowsDropToReorder)
{
    start();
    FormObject object = listObject();
    object.settings.reorderField = QStringLiteral("position");
    forms[QStringLiteral("Items")].objects = {object};
    for (int i = 0; i < 3; ++i)
        item(QStringLiteral("Row %1").arg(i), i, {}, i + 1);
    const auto instance = window();
    const auto view = show(*instance);
    ListRecordTableView &list = table(*view);
    // With a row selected, a drop taken by mistake would have something to move.
    view->controller().selectRows({0});

    QMimeData text;
    text.setText(QStringLiteral("0"));
    // The height within a row decides the gap a drop goes to: 15 into row 2 gives 3, the place
    // after the last row, while 3 into row 1 gives 1, the place before that row.
    const QPoint belowLast(10, list.rowViewportPosition(2) + 15);
    EXPECT_EQ(list.dropRow(belowLast), 3);
    EXPECT_EQ(list.dropRow(QPoint(10, list.rowViewportPosition(1) + 3)), 1);
    // From elsewhere: refused, nothing written.
    QDropEvent foreign(belowLast, Qt::MoveAction, &text, Qt::LeftButton, Qt::NoModifier);
    // Item views take drops through their viewport. This event is made by hand with no drag
    // running, so it has no source widget, and its text "0" must not pass for a row number.
    QApplication::sendEvent(list.viewport(), &foreign);
    EXPECT_FALSE(foreign.isAccepted());
    EXPECT_EQ(shownNames(view->controller()), (QStringList{"Row 0", "Row 1", "Row 2"}));
}

TEST_F(ListViewTest, ARailOfRowActionsDownTheSide)
{
    start();
    item(QStringLiteral("Tea"));
    FormObject object = listObject();
    QList<RowAction> actions = RowAction::standard();
    actions.append(RowAction(QUuid::createUuid(), RowActionKind::find, std::nullopt, std::nullopt, true, true));
    RowAction script(QUuid::createUuid(), RowActionKind::script, QStringLiteral("Archive"), std::nullopt, true, true);
    script.scriptName = QStringLiteral("archive");
    actions.append(script);
    object.settings.rowActions = actions;
    object.settings.rowActionEdge = RowActionEdge::leading;
    forms[QStringLiteral("Items")].objects = {object};
    const auto instance = window();
    const auto view = show(*instance, {520, 300});
    ListActionBarView &bar = *view->container().actionBarView();
    // The three standard actions plus the two appended above.
    ASSERT_EQ(bar.buttons().size(), 5);
    EXPECT_EQ(bar.geometry().width(), 40);
    // On the leading edge the rail pushes the table aside instead of covering it: the table starts
    // at 40, where the rail ends.
    EXPECT_EQ(table(*view).geometry().left(), 40);
    const QList<QToolButton *> buttons = bar.buttons();
    EXPECT_EQ(buttons.at(0)->geometry(), QRect(6, 6, 28, 28));
    // Buttons are 28 high with 6 between them, a step of 34, so the second one starts at 6 + 34 =
    // 40.
    EXPECT_EQ(buttons.at(1)->geometry().top(), 40);
    EXPECT_EQ(buttons.at(3)->geometry().top(), 6 + 3 * 34 + 12) << "a gap before the next group";
    // Find and the script each open a new group, and the extra 12 for each gap adds up: 6 + 136 +
    // 24 = 166.
    EXPECT_EQ(buttons.at(4)->geometry().top(), 6 + 4 * 34 + 24);
    EXPECT_FALSE(buttons.at(1)->isEnabled()) << "duplicate needs a selection";
    EXPECT_EQ(buttons.at(1)->toolTip(), QStringLiteral("Duplicate"));
    saveImage(*view, QStringLiteral("list-rail"));
    view->controller().selectRows({0});
    EXPECT_TRUE(buttons.at(1)->isEnabled());

    // A press reaches the controller after the click.
    buttons.at(0)->click();
    // The click has only queued the action, so the count is still 1 until the loop runs and the
    // new record makes it 2.
    EXPECT_EQ(view->controller().rowCount(), 1);
    fakes.mainLoop->runPending();
    EXPECT_EQ(view->controller().rowCount(), 2);
}

TEST_F(ListViewTest, AFormShowsItsListObjectsAsLists)
{
    start();
    item(QStringLiteral("Tea"), 3);
    item(QStringLiteral("Cake"), 4);
    const auto instance = window();
    FormObjectView object(instance->definition().objects.first(), *instance, *runtime, true);
    object.resize(460, 300);
    object.show();
    // The same two stages as in show(), since the form object builds its own list here.
    QApplication::processEvents();
    fakes.mainLoop->runPending();
    auto *control = qobject_cast<ListControl *>(object.control());
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->list()->controller().rowCount(), 2);
    EXPECT_EQ(control->list()->size(), control->size());
    // The control hands the focus on to the table inside it, which is the widget that takes the
    // keys.
    EXPECT_EQ(control->focusTarget(), control->list()->container().tableView());

    // A script's reload reaches the list after the event that asked for it.
    item(QStringLiteral("Jam"), 5);
    instance->requestListReload(QStringLiteral("items"));
    EXPECT_EQ(control->list()->controller().rowCount(), 2);
    fakes.mainLoop->runPending();
    EXPECT_EQ(control->list()->controller().rowCount(), 3);
    saveImage(object, QStringLiteral("list-in-form"));
}

TEST_F(ListViewTest, TheImportAndExportWindowsRunModallyAndAnswerWhenClosed)
{
    start();
    const RecordPointer tea = item(QStringLiteral("Tea"));
    TransferWindowController windows;
    QStringList seen;
    // A modal window blocks its caller in an event loop of its own, so the closing has to be armed
    // before the window is run. The zero timer then fires inside that loop, notes title and size,
    // and rejects the dialog. It fires once, so each run needs a new call.
    const auto closeWhenShown = [&seen] {
        QTimer::singleShot(0, [&seen] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            seen.append(dialog->windowTitle() + QStringLiteral(" ") + QString::number(dialog->width()) + QLatin1Char('x')
                        + QString::number(dialog->height()));
            dialog->reject();
        });
    };
    closeWhenShown();
    // A rejected dialog comes back as false, with nothing exported.
    EXPECT_FALSE(windows.runExport(*runtime, QStringLiteral("Item"), {tea}));
    closeWhenShown();
    EXPECT_FALSE(windows.runImport(*runtime, QStringLiteral("Item")));
    EXPECT_EQ(seen, (QStringList{"Export Item 1020x700", "Import into Item 1020x700"}));
}

} // namespace
} // namespace brevastol::test
