// The form generator sheet as the developer meets it: opened from a table's "+" menu, its
// fields reordered through the list's model, its size fields, Create and Undo, a refused
// name that keeps the sheet open, and grabs of the sheet for an entry form and a list.

#include "../../common/PointerDrag.h"
#include "FormGeneratorTestSupport.h"
#include "formdesigner/FormGeneratorItemsModel.h"
#include "formdesigner/FormGeneratorRowDelegate.h"
#include "formdesigner/FormGeneratorSheet.h"
#include "Kit/LookColors.h"
#include "inspector/CompactNumberField.h"
#include "navigator/NavigatorView.h"
#include "workspace/EditorTab.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

namespace brevastol::test {
namespace {

using Shape = FormBuilder::Recipe::Shape;

// Several rounds, because handling one event can post another, as when a menu entry opens a sheet
// that then lays itself out.
void settleGenerator()
{
    for (int round = 0; round < 4; ++round)
        QCoreApplication::processEvents();
}

// Does nothing unless the environment variable names a folder; when it does, a picture that cannot
// be written fails the test.
void grabGenerator(QWidget &widget, const QString &name)
{
    const QString folder = qEnvironmentVariable("BREVASTOL_GRAB_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    EXPECT_TRUE(widget.grab().save(QDir(folder).filePath(name + QStringLiteral(".png"))));
}

void typeGeneratorNumber(CompactNumberField *field, const QString &text)
{
    field->lineEdit()->setFocus();
    // Selecting the old number first makes the typed text replace it instead of adding digits to
    // it.
    field->lineEdit()->selectAll();
    QTest::keyClicks(field->lineEdit(), text);
    // Committed as leaving the field does; Return would also press Create, the default button.
    emit field->lineEdit()->editingFinished();
}

// Headings get a "#" in front, so one list can check the order of fields and headings together.
QStringList generatorFieldNames(const FormGeneratorState &state)
{
    QStringList names;
    for (const FormGeneratorItem &item : state.items())
        names.append(item.isField() ? item.text : QStringLiteral("#") + item.text);
    return names;
}

TEST(FormGeneratorSheetTests, TheListModelReordersTicksAndRenamesTheItems)
{
    GeneratorBench bench;
    // The bench's settings are passed in, so sizes remembered during the test stay out of the
    // user's defaults.
    FormGeneratorSheet sheet(*bench.workspace, QStringLiteral("Categories"), Shape::entry, *bench.settings);
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    FormGeneratorState &state = sheet.state();
    FormGeneratorItemsModel *model = sheet.itemsModel();
    EXPECT_EQ(sheet.itemList()->dragDropMode(), QAbstractItemView::InternalMove);
    ASSERT_EQ(model->rowCount(), 3);
    EXPECT_EQ(model->index(0).data().toString(), FormBuilder::caption(QStringLiteral("title")));
    EXPECT_EQ(model->index(0).data(FormGeneratorItemsModel::detailRole).toString(), QStringLiteral("text · required"));

    // As the list's drop moves a row: the destination counts the rows before the move.
    EXPECT_TRUE(model->moveRow(QModelIndex(), 0, QModelIndex(), 3));
    // The rows were title, note, active. Destination 3 is the gap after the last row, so title
    // goes to the end and the other two move up.
    EXPECT_EQ(generatorFieldNames(state), (QStringList{QStringLiteral("note"), QStringLiteral("active"), QStringLiteral("title")}));
    // The id must travel with the row, since ticks and removals find an item by it.
    EXPECT_EQ(model->index(2).data(FormGeneratorItemsModel::idRole), QVariant(state.items().at(2).id));
    EXPECT_TRUE(model->moveRow(QModelIndex(), 1, QModelIndex(), 0));
    EXPECT_EQ(generatorFieldNames(state), (QStringList{QStringLiteral("active"), QStringLiteral("note"), QStringLiteral("title")}));
    // For row 1, destination 2 is the gap right below itself. Qt's move rules do not allow such a
    // move, so the model refuses it and changes nothing.
    EXPECT_FALSE(model->moveRow(QModelIndex(), 1, QModelIndex(), 2)) << "onto itself";

    QTest::mouseClick(sheet.headingButton(), Qt::LeftButton);
    ASSERT_EQ(model->rowCount(), 4);
    // A new heading goes to the end with a numbered caption, which makes it row 3.
    EXPECT_EQ(model->index(3).data().toString(), QStringLiteral("Group 1"));
    // Gives active, Group 1, note, title. The next two lines rename the heading in row 1 and
    // untick active in row 0.
    EXPECT_TRUE(model->moveRow(QModelIndex(), 3, QModelIndex(), 1));
    EXPECT_TRUE(model->setData(model->index(1), QStringLiteral("Details"), Qt::EditRole));
    EXPECT_TRUE(model->setData(model->index(0), Qt::Unchecked, Qt::CheckStateRole));
    // The heading gathers the ticked fields below it, up to the end of the list here. Active
    // stands above it and is unticked, so it appears in no group.
    EXPECT_EQ(state.groups(), (QList<FormBuilder::Group>{
                                  {QStringLiteral("Details"), {QStringLiteral("note"), QStringLiteral("title")}}}));
    // A heading can be renamed but not ticked, as it is not a field that could be left out of the
    // form.
    EXPECT_FALSE(model->flags(model->index(1)) & Qt::ItemIsUserCheckable);
    EXPECT_TRUE(model->flags(model->index(1)) & Qt::ItemIsEditable);
    EXPECT_TRUE(sheet.tabsButton()->isEnabled());
    QTest::mouseClick(sheet.tabsButton(), Qt::LeftButton);
    EXPECT_EQ(state.paging(), FormBuilder::Paging::tabs);
    // Tabs and frames exclude each other, so choosing one must clear the other.
    EXPECT_FALSE(sheet.framesButton()->isChecked());
}

TEST(FormGeneratorSheetTests, AHeadingsRowSaysWhatRemovingLeavesAndItsCaptionFollowsEachKeystroke)
{
    GeneratorBench bench;
    FormGeneratorSheet sheet(*bench.workspace, QStringLiteral("Categories"), Shape::entry, *bench.settings);
    FormGeneratorState &state = sheet.state();
    state.addHeading();
    // The three fields fill rows 0 to 2, so the new heading is row 3. Moved to the top, it has the
    // fields under it and becomes the first group.
    state.moveItems({3}, 0);
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    QListView *list = sheet.itemList();
    // The remove button is painted by the delegate and is no widget of its own, so its place is
    // worked out from the row's rectangle. That is in viewport coordinates, and the help event
    // goes to the viewport as well.
    const QRect removal = FormGeneratorRowDelegate::removeButtonRect(list->visualRect(list->model()->index(0, 0)));
    QHelpEvent help(QEvent::ToolTip, removal.center(), list->viewport()->mapToGlobal(removal.center()));
    QCoreApplication::sendEvent(list->viewport(), &help);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Remove the heading — its fields stay"));
    QToolTip::hideText();

    list->edit(list->model()->index(0, 0));
    // Item views create their editors as children of the viewport, so the search starts there.
    auto *editor = list->viewport()->findChild<QLineEdit *>();
    ASSERT_TRUE(editor);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Co"));
    // The text reaches the state before the edit is committed, so the group's caption follows the
    // typing.
    EXPECT_EQ(state.items().first().text, QStringLiteral("Co")) << "before the editor is left";
    EXPECT_EQ(state.groups().first().caption, QStringLiteral("Co"));
    QTest::keyClicks(editor, QStringLiteral("ntact"));
    EXPECT_EQ(state.items().first().text, QStringLiteral("Contact"));

    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(state.items().first().text, QStringLiteral("Contact"));
    // A closed editor is deleted later, through the event queue. Sending those deletes now leaves
    // the new editor as the one line edit that the next search can find.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The row's data comes back into the open editor at every keystroke (a list of one row
    // tells the editor so); typing in the middle keeps the cursor where it is.
    state.setItems({state.items().first()});
    list->edit(list->model()->index(0, 0));
    // The pointer turns null if the editor is deleted, so the assertion after typing can tell
    // whether it survived without touching freed memory.
    QPointer<QLineEdit> alone = list->viewport()->findChild<QLineEdit *>();
    ASSERT_TRUE(alone);
    alone->setCursorPosition(2);
    QTest::keyClicks(alone, QStringLiteral("XY"));
    ASSERT_TRUE(alone) << "the editor stays open while typing";
    // Typed at position 2 of "Contact", XY gives CoXYntact with the cursor at 4. Had the cursor
    // jumped to the end after the X, the result would be CoXntactY.
    EXPECT_EQ(state.items().first().text, QStringLiteral("CoXYntact"));
    EXPECT_EQ(alone->cursorPosition(), 4);
}

TEST(FormGeneratorSheetTests, RowsMoveWhereThePointerDropsThem)
{
    // Where dragsHere() says no, the test returns early and checks nothing.
    if (!dragsHere())
        return;
    GeneratorBench bench;
    FormGeneratorSheet sheet(*bench.workspace, QStringLiteral("Categories"), Shape::entry, *bench.settings);
    sheet.state().addHeading();
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    QListView *list = sheet.itemList();
    // Looks the rectangle up at each call, because the first drag changes which item stands in
    // which row.
    const auto rect = [list](int row) { return list->visualRect(list->model()->index(row, 0)); };
    // The first field onto the lower half of the last one, then the heading to the top.
    dragWithThePointer(*list->viewport(), rect(0).center(), QPoint(rect(2).center().x(), rect(2).bottom() - 2));
    // The rows were title, note, active, Group 1. Two pixels above the bottom of row 2 means
    // "after it", so title lands between active and the heading.
    EXPECT_EQ(generatorFieldNames(sheet.state()),
              (QStringList{QStringLiteral("note"), QStringLiteral("active"), QStringLiteral("title"), QStringLiteral("#Group 1")}));
    // Two pixels below the top of row 0 means "before it", so the heading goes to the top and the
    // three fields become its group.
    dragWithThePointer(*list->viewport(), rect(3).center(), QPoint(rect(0).center().x(), rect(0).top() + 2));
    EXPECT_EQ(generatorFieldNames(sheet.state()),
              (QStringList{QStringLiteral("#Group 1"), QStringLiteral("note"), QStringLiteral("active"), QStringLiteral("title")}));
    // Still four rows: the drop has moved the items and not left a copy or lost one.
    EXPECT_EQ(list->model()->rowCount(), 4);
    EXPECT_EQ(sheet.state().groups(),
              (QList<FormBuilder::Group>{{QStringLiteral("Group 1"),
                                          {QStringLiteral("note"), QStringLiteral("active"), QStringLiteral("title")}}}));
}

TEST(FormGeneratorSheetTests, SizeFieldsRememberRoundedSizesAndTheResetForgetsThem)
{
    GeneratorBench bench;
    FormGeneratorSheet sheet(*bench.workspace, QStringLiteral("Categories"), Shape::entry, *bench.settings);
    sheet.show();
    sheet.activateWindow();
    // Waits for the window to be active and not merely exposed, because its fields take the
    // keyboard focus only then.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
    const QSizeF natural = sheet.state().naturalSize();
    EXPECT_EQ(sheet.widthField()->value(), natural.width());
    // Nothing is remembered yet, so the fields show the natural size and there is nothing to
    // reset.
    EXPECT_TRUE(sheet.resetSizeButton()->isHidden());

    typeGeneratorNumber(sheet.widthField(), QStringLiteral("100"));
    EXPECT_TRUE(sheet.isVisible());
    // 100 is below the least width, and the raised value of 320 is what gets stored, so the next
    // sheet does not start from a number that was refused.
    EXPECT_EQ(bench.settings->value(FormGeneratorState::entryWidthKey).toDouble(), 320);
    typeGeneratorNumber(sheet.heightField(), QStringLiteral("480"));
    EXPECT_EQ(bench.settings->value(FormGeneratorState::entryHeightKey).toDouble(), 480);
    EXPECT_FALSE(sheet.resetSizeButton()->isHidden());
    EXPECT_EQ(sheet.windowNote()->text(),
              QStringLiteral("Kept for next time. The fields stretch with the window, so a wider one is wider fields."));
    // The remembered height takes the place of the natural one in the recipe, and so in the form
    // that is created.
    EXPECT_EQ(sheet.state().recipe().windowHeight, 480);

    QTest::mouseClick(sheet.resetSizeButton(), Qt::LeftButton);
    EXPECT_TRUE(sheet.resetSizeButton()->isHidden());
    // Without a remembered height the field goes back to the natural one, and the note explains
    // the size by the fields again.
    EXPECT_EQ(sheet.heightField()->value(), natural.height());
    EXPECT_TRUE(sheet.windowNote()->text().startsWith(QStringLiteral("As tall as its fields — ")));
}

TEST(FormGeneratorSheetTests, AssistantFromTheMenuCreatesTheFormAndOneUndoRemovesIt)
{
    GeneratorBench bench;
    ProjectWorkspace &workspace = *bench.workspace;
    NavigatorView view(workspace);
    view.resize(300, 720);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    settleGenerator();
    auto *plus = view.findChild<QToolButton *>(QStringLiteral("add-form.Orders"));
    ASSERT_TRUE(plus);
    ASSERT_TRUE(plus->menu());
    // The entries are looked up after this signal, sent by hand because the menu is not opened on
    // screen.
    emit plus->menu()->aboutToShow();
    QAction *assistant = nullptr;
    for (QAction *action : plus->menu()->actions()) {
        if (action->text() == QStringLiteral("Entry Form Assistant…"))
            assistant = action;
    }
    ASSERT_TRUE(assistant);
    assistant->trigger();
    // The navigator holds the sheet it has opened, and the test reaches it there rather than
    // building one of its own.
    FormGeneratorSheet *sheet = view.formGenerator();
    ASSERT_TRUE(sheet);
    sheet->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(sheet));
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->titleLabel()->text(), QStringLiteral("New entry form from “Orders”"));
    EXPECT_EQ(sheet->nameField()->text(), QStringLiteral("OrderSheet"));
    EXPECT_EQ(sheet->size(), QSize(980, 640));
    FormGeneratorState &state = sheet->state();
    ASSERT_GE(state.items().size(), 2);
    const QString dropped = state.items().last().text;
    // The field is unticked before the heading is added: afterwards the last item would be the
    // heading. Its name is kept to check that the created form has no object bound to it.
    state.setTick(state.items().last().id, false);
    state.addHeading();
    // The heading was appended, so its row is the size less one; it moves above the fields.
    state.moveItems({state.items().size() - 1}, 0);
    typeGeneratorNumber(sheet->widthField(), QStringLiteral("640"));
    typeGeneratorNumber(sheet->heightField(), QStringLiteral("480"));
    EXPECT_EQ(state.rememberedWidth(), 640);
    EXPECT_EQ(state.rememberedHeight(), 480);

    // A refused name keeps the sheet open with the reason, and the choices with it.
    sheet->nameField()->setFocus();
    sheet->nameField()->selectAll();
    QTest::keyClicks(sheet->nameField(), QStringLiteral("Order Sheet"));
    // The space in "Order Sheet" is not allowed in a form's name, so Create is disabled and the
    // message gives the reason.
    EXPECT_FALSE(sheet->createButton()->isEnabled());
    EXPECT_TRUE(sheet->messageLabel()->text().startsWith(QStringLiteral("A form's name is used in code")));
    const QList<FormGeneratorItem> items = state.items();
    // Called directly, since a disabled button takes no click. The method must refuse the name by
    // itself, keeping the sheet open and the items as they were.
    sheet->create();
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(state.items(), items);

    sheet->nameField()->selectAll();
    QTest::keyClicks(sheet->nameField(), QStringLiteral("OrderSheet"));
    ASSERT_TRUE(sheet->createButton()->isEnabled());
    // Counted just before Create, so that the whole form, however many objects it gets, can be
    // shown to add exactly one undo step.
    const qsizetype steps = workspace.undoStack().size();
    QTest::mouseClick(sheet->createButton(), Qt::LeftButton);
    settleGenerator();
    // Asks the view again instead of using the old pointer, which may be gone after closing;
    // either no sheet or a hidden one will do.
    EXPECT_FALSE(view.formGenerator() && view.formGenerator()->isVisible());
    ASSERT_TRUE(workspace.forms().contains(QStringLiteral("OrderSheet")));
    const FormDefinition form = workspace.forms().value(QStringLiteral("OrderSheet"));
    EXPECT_EQ(form.width, 640);
    EXPECT_EQ(form.height, 480);
    EXPECT_EQ(form.boundTable, QStringLiteral("Orders"));
    for (const FormObject &object : form.objects)
        EXPECT_NE(object.binding, dropped) << "an unticked field stays out";
    EXPECT_EQ(workspace.activeTab(), EditorTab::form(QStringLiteral("OrderSheet")));
    EXPECT_EQ(workspace.undoStack().size(), steps + 1);
    workspace.undo();
    EXPECT_FALSE(workspace.forms().contains(QStringLiteral("OrderSheet")));
    // The sizes went to the user's defaults; leave them as they were found.
    FormGeneratorSheet cleanup(workspace, QStringLiteral("Orders"), Shape::entry);
    // The navigator's sheet was opened without the bench's settings. This one leaves them out too,
    // so it clears the same stored sizes.
    cleanup.state().forgetSize();
}

TEST(FormGeneratorSheetTests, GrabsOfTheSheetForAnEntryFormAndAList)
{
    GeneratorBench bench;
    // Gives the list of Orders a form of the same table to open, which the opens choice is
    // expected to pick below.
    bench.workspace->addForm(QStringLiteral("OrderCard"), QStringLiteral("Orders"));
    const QPalette before = QApplication::palette();
    for (const bool dark : {false, true}) {
        // The palette belongs to the whole application, so it is set before the sheets are built,
        // and the original is put back after the loop.
        QApplication::setPalette(dark ? LookColors::dark().palette() : before);
        const QString suffix = dark ? QStringLiteral("-dark") : QString();
        FormGeneratorSheet entry(*bench.workspace, QStringLiteral("Categories"), Shape::entry, *bench.settings);
        entry.state().addHeading();
        // The heading moves from row 3 to row 1, which gives title, Group 1, note, active. Row 3
        // is then active, and unticking it leaves two fields, one of them under the heading, as
        // the summary says.
        entry.state().moveItems({3}, 1);
        entry.state().setTick(entry.state().items().at(3).id, false);
        entry.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&entry));
        // The section with the list's choices is hidden for an entry form and shown for the list
        // below.
        EXPECT_TRUE(entry.listSection()->isHidden());
        EXPECT_EQ(entry.summaryLabel()->text(), QStringLiteral("2 fields · 1 group · colored band"));
        grabGenerator(entry, QStringLiteral("form-generator-entry") + suffix);

        FormGeneratorSheet list(*bench.workspace, QStringLiteral("Orders"), Shape::list, *bench.settings);
        list.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
        EXPECT_FALSE(list.listSection()->isHidden());
        EXPECT_EQ(list.opensChoice()->currentData().toString(), QStringLiteral("OrderCard"));
        EXPECT_EQ(list.titleLabel()->text(), QStringLiteral("New list from “Orders”"));
        EXPECT_FALSE(list.previewColumn()->findChildren<QLabel *>().isEmpty());
        grabGenerator(list, QStringLiteral("form-generator-list") + suffix);

        // A problem in the bottom bar, in the dark too.
        list.state().setAllFields(false);
        // With no field ticked there is nothing to build a form from, and the sheet says so in its
        // message instead of waiting for Create.
        EXPECT_EQ(list.messageLabel()->text(), QStringLiteral("Tick at least one field."));
        grabGenerator(list, QStringLiteral("form-generator-problem") + suffix);
    }
    QApplication::setPalette(before);
}

} // namespace
} // namespace brevastol::test
