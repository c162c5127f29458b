// The find and sort editors' widgets under the offscreen platform, their windows, and
// the record table that previews them.

#include "../ListFixture.h"

#include "Forms/Searches/SearchEditorModel.h"
#include "Forms/Searches/SortEditorModel.h"
#include "Forms/Views/Searches/BlockCard.h"
#include "Kit/Views/EditorShell.h"
#include "Forms/Views/Lists/ListContainerView.h"
#include "Forms/Views/Lists/ListRecordTableView.h"
#include "Forms/Views/Lists/ListTableView.h"
#include "Forms/Views/Lists/RecordTableView.h"
#include "Forms/Views/Searches/RuleRow.h"
#include "Forms/Views/Searches/SearchEditorView.h"
#include "Forms/Views/Searches/SearchWindowController.h"
#include "Forms/Views/Searches/SortEditorView.h"
#include "Forms/Views/Searches/SortFieldRows.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace brevastol::test {
namespace {

// Fixture with a started runtime and four Item records, added in an order that is not alphabetical
// so that sorting shows. The names also fit the find test: "co" occurs in two of them, Coffee and
// Cocoa.
class SearchEditorViewTest : public ListTest {
protected:
    void SetUp() override
    {
        start();
        const QStringList names = {QStringLiteral("Tea"), QStringLiteral("Coffee"), QStringLiteral("Cocoa"),
                                   QStringLiteral("Juice")};
        // The second argument runs from 1 to 4 in the order of the list, so Coffee gets 2. The
        // record table test counts on exactly one record having that number.
        for (qsizetype index = 0; index < names.size(); ++index)
            item(names.at(index), index + 1);
    }

    // Lets the views catch up after a change. Qt events are handled first, then work waiting in
    // the fake main loop, then Qt events once more, because that work may itself post new ones.
    // Counts and texts are read after this call.
    void settle()
    {
        QApplication::processEvents();
        fakes.mainLoop->runPending();
        QApplication::processEvents();
    }

    // Counts the rows of the table's model, not those that fit on the screen, so the size of the
    // view has no influence on the result.
    static qsizetype rowsShown(RecordTableView &table)
    {
        return table.list().container().tableView()->model()->rowCount();
    }

    // Pictures for a person to look at, only when asked for.
    static void saveImage(QWidget &widget, const QString &name)
    {
        // An unset variable reads as empty, so a normal run returns here and writes nothing.
        const QString folder = qEnvironmentVariable("BREVASTOL_GRAB_DIR");
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        EXPECT_TRUE(widget.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
    }

    // Collects the descendants of a type that would show if the parent did. Widgets hidden on
    // their own or inside a hidden container are left out, so rows an editor keeps but hides do
    // not count. The parent itself need not be on the screen.
    template <typename Widget>
    static QList<Widget *> visible(QWidget &parent)
    {
        QList<Widget *> result;
        for (Widget *widget : parent.findChildren<Widget *>()) {
            if (widget->isVisibleTo(&parent))
                result.append(widget);
        }
        return result;
    }
};

// Drives the find editor as a user would: typing a value, switching the comparison, adding a rule,
// adding a block. After each step the view is settled before the model, the preview and the
// buttons are compared. Later steps build on the state the earlier ones left.
TEST_F(SearchEditorViewTest, TheFindEditorKeepsItsRowsWhileTheUserTypes)
{
    // No search is handed in, and both callbacks do nothing, since this test never presses the
    // button that finishes the editor.
    SearchEditorModel model(*runtime, QStringLiteral("Item"), std::nullopt,
                            [](const SavedSearch &, const QList<RecordPointer> &) {}, [] {});
    SearchEditorView view(model);
    view.resize(940, 720);
    view.show();
    settle();
    EXPECT_EQ(rowsShown(*view.preview()), 4);
    ASSERT_EQ(view.cards().size(), 1);
    EXPECT_FALSE(view.cards().first()->removeButton()->isVisibleTo(&view)) << "a single block cannot go";

    RuleRow *row = view.cards().first()->rows().first();
    // The value editor is a line edit for the comparison a new rule starts with. The cast gives
    // null for another kind of widget, and the test stops before using it.
    auto *value = qobject_cast<QLineEdit *>(row->valueEditor());
    ASSERT_NE(value, nullptr);
    value->setFocus();
    QTest::keyClicks(value, QStringLiteral("co"));
    settle();
    // The same pointer is expected, not just an equal row. Rebuilding the row at each keystroke
    // would take the focus away from the field and send the next letter elsewhere.
    EXPECT_EQ(view.cards().first()->rows().first(), row) << "the row was kept";
    EXPECT_TRUE(value->hasFocus());
    EXPECT_EQ(model.search().blocks.first().rules.first().value, SavedSearch::Value::text(QStringLiteral("co")));
    // Coffee and Cocoa match although "co" was typed in small letters; Tea and Juice do not. The
    // preview has to show the same two.
    EXPECT_EQ(model.matching(), 2);
    EXPECT_EQ(rowsShown(*view.preview()), 2);
    EXPECT_EQ(view.shell()->primaryButton()->text(), QStringLiteral("Show these"));
    EXPECT_TRUE(view.shell()->primaryButton()->isEnabled());
    saveImage(view, QStringLiteral("find-editor"));

    // Choosing "is empty" puts a dash where the value was.
    row->comparisonChooser()->setCurrentIndex(row->comparisonChooser()->findText(QStringLiteral("is empty")));
    // setCurrentIndex does not emit activated, which a combo box sends just for a user's choice,
    // so the signal is emitted by hand to stand for the click.
    emit row->comparisonChooser()->activated(row->comparisonChooser()->currentIndex());
    settle();
    // The value editor is fetched anew because it is now a label. The line edit held in value must
    // not be used from here on.
    EXPECT_EQ(qobject_cast<QLabel *>(row->valueEditor())->text(), QStringLiteral("—"));
    // None of the four seeded names is empty, and the button for showing the result goes off.
    EXPECT_FALSE(view.shell()->primaryButton()->isEnabled());

    view.cards().first()->addButton()->click();
    settle();
    EXPECT_EQ(view.cards().first()->rows().size(), 2);

    // The button is found by its text, so a change of that wording has to be made here as well.
    QPushButton *addBlock = nullptr;
    for (QPushButton *button : view.findChildren<QPushButton *>()) {
        if (button->text() == QStringLiteral("Add an “or” block"))
            addBlock = button;
    }
    ASSERT_NE(addBlock, nullptr);
    addBlock->click();
    settle();
    ASSERT_EQ(view.cards().size(), 2);
    // With two blocks either one may go, unlike the single block at the start, whose remove button
    // was hidden.
    EXPECT_TRUE(view.cards().at(0)->removeButton()->isVisibleTo(&view));
    EXPECT_TRUE(view.cards().at(1)->removeButton()->isVisibleTo(&view));
    saveImage(view, QStringLiteral("find-editor-blocks"));
}

// The model gets no orders, yet one click on the add button makes two, so the editor opens with
// one row in place. The added row repeats the field name, which is why the footer mentions it
// twice.
TEST_F(SearchEditorViewTest, TheSortEditorShowsItsRowsFooterAndPreview)
{
    SortEditorModel model(*runtime, QStringLiteral("Item"), {}, {}, [](const QList<RecordPointer> &) {}, [] {});
    SortEditorView view(model);
    view.resize(820, 560);
    view.show();
    settle();
    EXPECT_EQ(rowsShown(*view.preview()), 4);
    EXPECT_EQ(view.shell()->primaryButton()->text(), QStringLiteral("Sort these"));
    view.rows()->addButton()->click();
    settle();
    EXPECT_EQ(model.orders().size(), 2);
    EXPECT_EQ(model.footer(), QStringLiteral("Sorted by name ↑, then name ↑"));
    saveImage(view, QStringLiteral("sort-editor"));
}

// Works on the rows widget alone, without a model. What the widget reports is gathered in edits;
// what it shows is read from its visible children.
TEST_F(SearchEditorViewTest, SortRowsRenumberAfterARemoval)
{
    QList<QList<QueryOrder>> edits;
    SortFieldRows rows({QStringLiteral("a"), QStringLiteral("b")},
                       [&edits](const QList<QueryOrder> &orders) { edits.append(orders); });
    rows.display({});
    rows.show();
    EXPECT_TRUE(visible<QComboBox>(rows).isEmpty()) << "an empty order shows only the add button";

    // The middle order names a field that is not among the two offered. It must keep its place and
    // its flag, so that removing a neighbour does not lose it.
    rows.display({QueryOrder(QStringLiteral("a")), QueryOrder(QStringLiteral("gone"), true), QueryOrder(QStringLiteral("b"))});
    QApplication::processEvents();
    // Hidden choosers are skipped, so the count is the number of rows in use and not the number of
    // widgets the editor holds.
    QList<QComboBox *> choosers = visible<QComboBox>(rows);
    ASSERT_EQ(choosers.size(), 3);
    EXPECT_EQ(choosers.at(1)->currentIndex(), -1) << "a field that is not offered shows no choice";

    QList<QToolButton *> removers;
    for (QToolButton *button : visible<QToolButton>(rows)) {
        // Each row also has a checkable tool button, so what is left after this test is one
        // remover per row, in row order.
        if (!button->isCheckable())
            removers.append(button);
    }
    ASSERT_EQ(removers.size(), 3);
    removers.first()->click();
    QApplication::processEvents();
    // One click gives exactly one report, holding the two remaining orders in their old sequence,
    // "gone" with its flag included.
    ASSERT_EQ(edits.size(), 1);
    EXPECT_EQ(edits.last(), (QList<QueryOrder>{QueryOrder(QStringLiteral("gone"), true), QueryOrder(QStringLiteral("b"))}));
    QStringList labels;
    for (QLabel *label : visible<QLabel>(rows))
        labels.append(label->text());
    // The widget renumbers by itself: display is not called again after the removal, and the rows
    // formerly numbered 2 and 3 now read 1 and 2.
    EXPECT_EQ(labels, (QStringList{QStringLiteral("1."), QStringLiteral("2.")}));
}

// setQuery by itself leaves the shown rows alone; raising the reload count is what makes the table
// read. Whoever changes the query must therefore raise the count too.
TEST_F(SearchEditorViewTest, ARecordTableReadsANewQueryOnlyWhenItsCountIsRaised)
{
    RecordTableView::Options options;
    // An inert table has no row actions, which the definition it builds for itself confirms
    // further down.
    options.isInert = true;
    RecordTableView table(*runtime, Query(QStringLiteral("Item")),
                          {ListColumn(QStringLiteral("c"), QStringLiteral("name"), std::nullopt, 120)}, options);
    table.resize(500, 300);
    table.show();
    settle();
    EXPECT_EQ(rowsShown(table), 4);
    EXPECT_FALSE(table.instance().definition().objects.first().settings.rowActions);

    table.setQuery(Query(QStringLiteral("Item"))
                       .adding(QueryCondition::comparison(QStringLiteral("number"), QueryOperator::equals, QVariant(2))));
    settle();
    // Still the four old rows, although the new query matches one record. Settling first makes
    // sure that a late reload would have been noticed.
    EXPECT_EQ(rowsShown(table), 4);
    table.setReloadCount(1);
    settle();
    // Just the record with number 2 is left.
    EXPECT_EQ(rowsShown(table), 1);
}

// run and runSort do not return before their dialog is closed, so the answer has to be arranged
// beforehand. Each whenShown call serves exactly one dialog, and it must come before the call that
// opens it.
TEST_F(SearchEditorViewTest, TheFindAndSortWindowsRunModallyAndAnswerWhenClosed)
{
    SearchWindowController windows;
    QStringList seen;
    const auto whenShown = [&seen](bool confirm) {
        // A timer of 0 waits for the next turn of an event loop, which is the dialog's own once it
        // is up. By then the outer lambda has returned, hence confirm is captured by value, while
        // seen lives until the end of the test.
        QTimer::singleShot(0, [&seen, confirm] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            seen.append(dialog->windowTitle() + QStringLiteral(" ") + QString::number(dialog->width()) + QLatin1Char('x')
                        + QString::number(dialog->height()));
            auto *shell = dialog->findChild<EditorShell *>();
            // If no editor shell is found the dialog is rejected, so that run returns and the test
            // fails instead of hanging.
            if (confirm && shell)
                shell->primaryButton()->click();
            else
                dialog->reject();
        });
    };
    whenShown(true);
    const std::optional<QList<RecordPointer>> found = windows.run(*runtime, QStringLiteral("Item"), std::nullopt);
    ASSERT_TRUE(found);
    // Confirming the editor as it opens, with nothing typed, finds all four records.
    EXPECT_EQ(found->size(), 4);
    whenShown(false);
    // A rejected dialog gives an empty optional, which is different from a confirmed search that
    // found nothing.
    EXPECT_FALSE(windows.run(*runtime, QStringLiteral("Item"), std::nullopt));
    whenShown(true);
    const std::optional<QList<RecordPointer>> sorted = windows.runSort(*runtime, QStringLiteral("Item"), {});
    ASSERT_TRUE(sorted);
    // No orders were passed, yet the result is sorted by name, as the editor's first row asks.
    // Cocoa precedes Coffee because c comes before f in the third letter.
    EXPECT_EQ(names(*sorted), (QStringList{QStringLiteral("Cocoa"), QStringLiteral("Coffee"), QStringLiteral("Juice"),
                                           QStringLiteral("Tea")}));
    whenShown(false);
    EXPECT_FALSE(windows.runSort(*runtime, QStringLiteral("Item"), {}));
    // One entry for each of the four dialogs, in the order they were opened, whether confirmed or
    // rejected.
    EXPECT_EQ(seen, (QStringList{"Find in Item 940x720", "Find in Item 940x720", "Sort Item 820x560", "Sort Item 820x560"}));
}

} // namespace
} // namespace brevastol::test
