/*
 * Opens the field editor sheet over a workspace and drives it through its own widgets, then checks
 * both what the sheet shows and what reached the schema. In each test a workspace is filled first,
 * a FieldEditorView is opened on a table ID and a field ID, and text, clicks or triggered actions
 * follow. The two share state in both directions: committed edits land in the schema and on the
 * undo stack, and an undo in the workspace shows up in the sheet. The workspace is declared ahead
 * of the view so that it outlives it.
 */
#include "SampleDataTestSupport.h"

#include "Kit/LookColors.h"
#include "Kit/Views/EditorMasterDetail.h"
#include "Kit/Views/EditorShell.h"
#include "Kit/Views/ElidedText.h"
#include "SQLite/UUIDStorage.h"
#include "UsEnglishLocale.h"
#include "Forms/Application/ApplicationRuntime.h"
#include "Scripting/ComputedFields.h"
#include "Scripting/Engine/ScriptContext.h"
#include "schemadesigner/FieldEditorComputedBlock.h"
#include "schemadesigner/FieldEditorModel.h"
#include "schemadesigner/FieldEditorView.h"
#include "schemadesigner/FieldMarks.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace brevastol;
using namespace brevastol::test;

namespace {

using EditKind = FieldEditorModel::Kind;

// Saved for a person to look at when BREVASTOL_GRAB_DIR names a folder.
void grabFieldEditor(QWidget &widget, const QString &name)
{
    // An unset variable and one set to nothing both give an empty string, so an ordinary run
    // returns here and writes no pictures.
    const QString folder = qEnvironmentVariable("BREVASTOL_GRAB_DIR");
    if (folder.isEmpty())
        return;
    // Creates missing parent folders too and accepts a folder that is already there; save() would
    // not create one by itself.
    QDir().mkpath(folder);
    // The scroll areas take their content's final height a turn or two of the loop later.
    for (int round = 0; round < 3; ++round)
        QApplication::processEvents();
    widget.grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

// A workspace whose schema holds just the given tables, for tests that need no records. Views are
// built on the workspace member, so the design has to stay alive as long as its view.
struct SheetDesign {
    ProjectWorkspace workspace{memoryProject()};

    explicit SheetDesign(QList<Table> tables)
    {
        Schema schema;
        schema.tables = std::move(tables);
        // Leaves no undo step behind. The tests compare the whole undo stack and expect to find
        // only the steps made after this point.
        workspace.setSchema(schema);
    }

    // Field names in schema order, read from the workspace and not from the sheet, which is how a
    // test tells a committed edit from one that is merely typed. The lookup is dereferenced
    // directly, so the table has to be part of the design.
    QStringList fields(const QString &table) const { return fieldNames(*workspace.schema().table(table)); }
};

// Scrolls the detail pane down to the preview box at its foot.
void showPreviewBox(FieldEditorComputedBlock &computed)
{
    // Once the blocks have their final heights.
    for (int round = 0; round < 3; ++round)
        QApplication::processEvents();
    // Climbs from the box through its parents and stops at the nearest scroll area. If there is
    // none, the loop runs out at the top-level widget and nothing is scrolled.
    for (QWidget *widget = computed.previewBox(); widget; widget = widget->parentWidget()) {
        if (auto *scroll = qobject_cast<QScrollArea *>(widget)) {
            // With margins of 0 the pane moves just far enough to bring the box into view.
            scroll->ensureWidgetVisible(computed.previewBox(), 0, 0);
            return;
        }
    }
}

// Picks a kind the way a user would. The lookup goes by the kind stored as an int in the item
// data, so it does not depend on the titles shown in the box.
void chooseKind(FieldEditorView &view, EditKind kind)
{
    QComboBox *box = view.computedBlock()->kindBox();
    const int index = box->findData(int(kind));
    box->setCurrentIndex(index);
    // Setting the index in code does not emit activated, which Qt keeps for a choice made by the
    // user, so the signal is sent by hand.
    emit box->activated(index);
}

} // namespace

// Return and loss of focus both commit the name, while typing alone leaves the schema untouched.
// The undo stack is checked as well, since a name that is turned down must not leave a step.
TEST(FieldEditorView, TheNameCommitsOnReturnTrimmedWithoutClosingTheSheet)
{
    SheetDesign design({designTable(QStringLiteral("Items"), {QStringLiteral("cost"), QStringLiteral("name")})});
    // The IDs follow the pattern of the test tables: t. and the table name, then a dot and the
    // field name. The last value says whether the field is new; false gives a sheet with Done and
    // no Cancel.
    FieldEditorView view(design.workspace, FieldEditorRequest{QStringLiteral("t.Items"), QStringLiteral("t.Items.cost"), false});
    view.show();
    EXPECT_EQ(view.size(), QSize(FieldEditorView::sheetWidth, FieldEditorView::sheetHeight));
    EXPECT_EQ(view.shell()->titleLabel()->text(), QStringLiteral("cost"));
    EXPECT_EQ(view.listedFields(), (QStringList{"cost", "name"}));
    ASSERT_TRUE(view.shell()->doneButton());
    EXPECT_FALSE(view.shell()->cancelButton());

    QLineEdit *name = view.nameField();
    EXPECT_EQ(name->text(), QStringLiteral("cost"));
    name->setFocus();
    name->selectAll();
    // The old text is selected, so the typing replaces it. The field then holds price with two
    // spaces before and one after, and the commit strips them.
    QTest::keyClicks(name, QStringLiteral("  price "));
    // Nothing is renamed while typing.
    EXPECT_EQ(design.fields(QStringLiteral("Items")).first(), QStringLiteral("cost"));
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(design.fields(QStringLiteral("Items")).first(), QStringLiteral("price"));
    EXPECT_EQ(name->text(), QStringLiteral("price"));
    EXPECT_EQ(view.shell()->titleLabel()->text(), QStringLiteral("price"));
    EXPECT_EQ(view.listedFields(), (QStringList{"price", "name"}));
    EXPECT_TRUE(view.isVisible());

    name->selectAll();
    // Blanks trim to an empty name, which is not taken: the field goes back to price, and the
    // stack still holds the first rename alone.
    QTest::keyClicks(name, QStringLiteral("   "));
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(name->text(), QStringLiteral("price"));
    EXPECT_EQ(labels(design.workspace.undoStack()), QStringList{"Rename cost"});

    // An undo shows at once while the name field is not being typed in.
    view.typeBox()->setFocus();
    // The rename from cost to price is the single step so far, so one undo brings cost back.
    design.workspace.undo();
    EXPECT_EQ(name->text(), QStringLiteral("cost"));

    // Leaving the field commits what was typed, too.
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("amount "));
    // Sent straight to the field, so the commit is reached whether or not the window system really
    // moves the focus.
    QFocusEvent lost(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(name, &lost);
    EXPECT_EQ(design.fields(QStringLiteral("Items")).first(), QStringLiteral("amount"));
    EXPECT_EQ(name->text(), QStringLiteral("amount"));
}

// Works on one list from start to end, so each expected order builds on the one before it.
TEST(FieldEditorView, TheListReordersAddsAndRemovesThroughItsMenus)
{
    SheetDesign design({designTable(QStringLiteral("Items"), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")})});
    FieldEditorView view(design.workspace, FieldEditorRequest{QStringLiteral("t.Items"), QStringLiteral("t.Items.a"), false});
    view.show();
    EXPECT_FALSE(view.moveUpAction()->isEnabled());
    ASSERT_TRUE(view.moveDownAction()->isEnabled());
    view.moveDownAction()->trigger();
    EXPECT_EQ(view.listedFields(), (QStringList{"b", "a", "c"}));
    // The selection is kept as a field ID and not as a row, so it stays on a when a moves from row
    // 0 to row 1.
    EXPECT_EQ(view.masterDetail()->selection(), QVariant(QStringLiteral("t.Items.a")));
    EXPECT_TRUE(view.moveUpAction()->isEnabled());

    // Choosing in the list shows the field.
    view.masterDetail()->list()->setCurrentRow(2);
    EXPECT_EQ(view.model().fieldID(), QStringLiteral("t.Items.c"));
    EXPECT_EQ(view.nameField()->text(), QStringLiteral("c"));
    EXPECT_FALSE(view.moveDownAction()->isEnabled());

    // Ctrl+Return adds a plain field and chooses it, wherever the focus is in the sheet.
    EXPECT_TRUE(view.actions().contains(view.addFieldAction()));
    EXPECT_EQ(view.addFieldAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Return));
    // A shortcut fires only in the active window, so the sheet must be active before the keys are
    // sent. If that does not happen in time, the test stops here.
    QApplication::setActiveWindow(&view);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    view.typeBox()->setFocus();
    QTest::keyClick(view.typeBox(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(view.listedFields(), (QStringList{"b", "a", "c", "field"}));
    EXPECT_EQ(view.nameField()->text(), QStringLiteral("field"));

    QMenu *adding = view.masterDetail()->addingMenu();
    // Found by object name, so the text shown in the menu can differ.
    QAction *address = adding->findChild<QAction *>(QStringLiteral("Address"));
    ASSERT_TRUE(address);
    address->trigger();
    // One menu entry appends four fields at the end in a single undo step, and the first of them
    // becomes the chosen one.
    EXPECT_EQ(view.listedFields(), (QStringList{"b", "a", "c", "field", "street", "postcode", "town", "country"}));
    EXPECT_EQ(labels(design.workspace.undoStack()).last(), QStringLiteral("Add Fields"));
    EXPECT_EQ(view.nameField()->text(), QStringLiteral("street"));

    ASSERT_TRUE(view.masterDetail()->removeButton()->isEnabled());
    QTest::mouseClick(view.masterDetail()->removeButton(), Qt::LeftButton);
    EXPECT_EQ(view.listedFields(), (QStringList{"b", "a", "c", "field", "postcode", "town", "country"}));
    // Removing street, at index 4, sends the selection to the first field of the list and not to a
    // neighbour.
    EXPECT_EQ(view.nameField()->text(), QStringLiteral("b"));
}

// Walks field a from plain to decimal, to expression, to aggregate and back to plain. Field b is
// computed from a, which sets up the circle tested on the way.
TEST(FieldEditorView, KindChangesShowTheirBlockAndDecimalPlacesFollowTheType)
{
    // Kept for the whole test, because the samples are compared with a comma for thousands and a
    // point for decimals.
    UsEnglishLocale english;
    Table sums = designTable(QStringLiteral("Sums"), {QStringLiteral("a"), QStringLiteral("b")});
    sums.fields[1].computation = FieldComputation::makeExpression(QStringLiteral("a + 1"));
    SheetDesign design({sums});
    FieldEditorView view(design.workspace, FieldEditorRequest{QStringLiteral("t.Sums"), QStringLiteral("t.Sums.a"), false});
    view.show();
    FieldEditorComputedBlock *computed = view.computedBlock();
    EXPECT_FALSE(computed->previewBox()->isVisible());
    EXPECT_FALSE(view.scaleRow()->isVisible());

    const int decimal = view.typeBox()->findData(int(FieldType::decimal));
    view.typeBox()->setCurrentIndex(decimal);
    // As in chooseKind, the index change alone would not count as a user's choice.
    emit view.typeBox()->activated(decimal);
    ASSERT_TRUE(view.scaleRow()->isVisible());
    // A decimal field starts with two places, hence 1,234.50; with three the same sample reads
    // 1,234.500.
    EXPECT_EQ(view.scaleSample()->text(), QStringLiteral("shows 1,234.50"));
    EXPECT_EQ(view.scaleBox()->maximum(), 6);
    view.scaleBox()->setValue(3);
    EXPECT_EQ(view.scaleSample()->text(), QStringLiteral("shows 1,234.500"));
    
    // Choosing expression only opens its block. The field itself stays plain until a formula is
    // taken over with the button.
    chooseKind(view, EditKind::expression);
    EXPECT_TRUE(computed->formulaEditor()->isVisible());
    EXPECT_FALSE(computed->useFormulaButton()->isEnabled());
    EXPECT_TRUE(computed->previewBox()->isVisible());
    // b is already a + 1, so a = b * 2 would make a need b and b need a. The circle shows while
    // the formula is being edited, before anything is stored.
    computed->formulaEditor()->setPlainText(QStringLiteral("b * 2"));
    EXPECT_TRUE(computed->circleLabel()->isVisible());
    EXPECT_EQ(computed->circleLabel()->text(), QStringLiteral("These fields would depend on each other in a circle: a, b"));
    computed->useFormulaButton()->click();
    EXPECT_FALSE(view.model().currentField()->computation);

    // A constant reads no field, so the circle is gone and the button stores the formula.
    computed->formulaEditor()->setPlainText(QStringLiteral("7"));
    EXPECT_FALSE(computed->circleLabel()->isVisible());
    computed->useFormulaButton()->click();
    EXPECT_EQ(view.model().currentField()->computation, FieldComputation::makeExpression(QStringLiteral("7")));
    // A computed field cannot be marked unique; the box comes back once the field is plain again.
    EXPECT_FALSE(view.uniqueBox()->isEnabled());
    EXPECT_EQ(view.shell()->footerLabel()->text(),
              QStringLiteral("Existing records are worked out again when the formula changes."));

    chooseKind(view, EditKind::aggregate);
    // No relationship here: nothing to sum over, and the formula stays.
    EXPECT_TRUE(computed->useAggregateButton()->isVisible());
    EXPECT_FALSE(computed->useAggregateButton()->isEnabled());
    EXPECT_EQ(view.model().currentField()->computation, FieldComputation::makeExpression(QStringLiteral("7")));

    // Unlike the computed kinds, plain needs no button: the stored computation is dropped at once.
    chooseKind(view, EditKind::plain);
    EXPECT_FALSE(view.model().currentField()->computation);
    EXPECT_TRUE(view.uniqueBox()->isEnabled());
}

TEST(FieldEditorView, AFieldKeptForARelationshipCanBeLookedAtButNotChanged)
{
    Table orders = designTable(QStringLiteral("Orders"), {QStringLiteral("note"), QStringLiteral("customerID")});
    // This mark on the field is enough to lock it. The schema holds no relationship with the ID r,
    // and the sheet still opens on the field although the list leaves it out.
    orders.fields[1].managedByRelationship = QStringLiteral("r");
    SheetDesign design({orders});
    FieldEditorView view(design.workspace,
                         FieldEditorRequest{QStringLiteral("t.Orders"), QStringLiteral("t.Orders.customerID"), false});
    view.show();
    // The list shows only the fields that are the developer's.
    EXPECT_EQ(view.listedFields(), QStringList{"note"});
    EXPECT_EQ(view.shell()->titleLabel()->text(), QStringLiteral("customerID"));
    EXPECT_FALSE(view.nameField()->isEnabled());
    EXPECT_FALSE(view.requiredBox()->isEnabled());
    EXPECT_FALSE(view.masterDetail()->removeButton()->isEnabled());
    EXPECT_EQ(view.shell()->footerLabel()->text(),
              QStringLiteral("Brevastol keeps this field for a relationship \u2014 it is not yours to change."));
}

// Covers a sheet opened on a field that was added just before, where the closing button decides
// whether the field stays.
TEST(FieldEditorView, CancelThrowsTheNewFieldAwayAndKeepFieldKeepsIt)
{
    for (const bool keeping : {false, true}) {
        SCOPED_TRACE(keeping ? "keep" : "cancel");
        SheetDesign design({designTable(QStringLiteral("Items"), {QStringLiteral("name")})});
        // The step is recorded ahead of the change and the field is in the schema before the sheet
        // opens, so Cancel has both a field and a step to take back.
        design.workspace.recordUndo(QStringLiteral("Add Field"));
        design.workspace.updateTable(QStringLiteral("t.Items"), [](Table &table) {
            Field field;
            field.id = QStringLiteral("new");
            field.name = QStringLiteral("field1");
            table.fields.append(field);
        });
        FieldEditorView view(design.workspace, FieldEditorRequest{QStringLiteral("t.Items"), QStringLiteral("new"), true});
        view.show();
        ASSERT_TRUE(view.shell()->primaryButton());
        EXPECT_EQ(view.shell()->primaryButton()->text(), QStringLiteral("Keep field"));
        ASSERT_TRUE(view.shell()->cancelButton());
        // Without a development database there are no values and no import or export.
        EXPECT_FALSE(view.importButton());
        EXPECT_EQ(view.stripTexts(), (QStringList{"In this column",
                                                  "No records yet \u2014 add one in Data and the values appear here."}));
        // Taken before the click, which closes the sheet.
        if (!keeping)
            grabFieldEditor(view, QStringLiteral("field-editor-new"));
        QTest::mouseClick(keeping ? view.shell()->primaryButton() : view.shell()->cancelButton(), Qt::LeftButton);
        EXPECT_FALSE(view.isVisible());
        const QStringList remaining = keeping ? QStringList{"name", "field1"} : QStringList{"name"};
        EXPECT_EQ(design.fields(QStringLiteral("Items")), remaining);
        // Keeping adds no step of its own, and cancelling removes the recorded one, so the stack
        // looks as if the field had never been added.
        EXPECT_EQ(labels(design.workspace.undoStack()), keeping ? QStringList{"Add Field"} : QStringList());
    }
}

// Runs the whole way from stored records to the text on the sheet: two orders of 40 and 2.5 are
// summed for one customer and appear as 42.50.
TEST(FieldEditorView, ASheetWithAComputedSumShowsItsValueOnARealRecord)
{
    UsEnglishLocale english;
    ShopWithOrders shop;
    ProjectWorkspace &workspace = *shop.workspace;
    // The amount field is added first, because the sum on Customers names it.
    workspace.updateTable(workspace.schema().table(QStringLiteral("Orders"))->id, [](Table &table) {
        Field amount;
        amount.id = QStringLiteral("f.amount");
        amount.name = QStringLiteral("amount");
        amount.type = FieldType::decimal;
        table.fields.append(amount);
    });
    workspace.updateTable(QStringLiteral("t.customers"), [](Table &table) {
        Field total;
        total.id = QStringLiteral("f.total");
        total.name = QStringLiteral("total");
        total.type = FieldType::decimal;
        total.note = QStringLiteral("What the customer has ordered so far.");
        // Sums amount over the records reached through orders. The relationship and the field are
        // given by name, not by ID.
        total.computation = FieldComputation::makeAggregate(
            FieldComputation::Aggregate{FieldComputation::Aggregate::Function::sum, QStringLiteral("orders"),
                                        QStringLiteral("amount"), {}});
        table.fields.append(total);
    });
    workspace.save();
    // A failed save stops the test here, before a session is opened on it.
    ASSERT_FALSE(workspace.lastError());
    const std::shared_ptr<DatabaseSession> session = workspace.ensureSession();
    ASSERT_TRUE(session);
    const QString foreignKey = *workspace.schema().relationships.first().foreignKeyField;
    const RecordPointer ann = session->create(QStringLiteral("Customers"));
    ann->setStoredValue(SQLiteValue::text(QStringLiteral("Ann Example")), QStringLiteral("name"));
    // Saved ahead of the orders, since their foreign key refers to this record's ID.
    session->save(ann);
    for (double amount : {40.0, 2.5}) {
        const RecordPointer order = session->create(QStringLiteral("Orders"));
        order->setStoredValue(SQLiteValue::real(amount), QStringLiteral("amount"));
        order->setStoredValue(UUIDStorage::value(ann->id()), foreignKey);
        session->save(order);
    }
    // The orders are stored after the customer, so her total is worked out again once both are in.
    workspace.recomputeComputedFields(QStringLiteral("Customers"));

    auto *engine = dynamic_cast<ComputedFields *>(workspace.editingRuntime()->session().computedFields());
    ASSERT_TRUE(engine);
    // Read before the view exists, so that the comparison afterwards shows whether opening the
    // preview left the engine's own limit alone.
    const std::optional<double> limit = engine->script().timeLimit();

    FieldEditorView view(workspace, FieldEditorRequest{QStringLiteral("t.customers"), QStringLiteral("f.total"), false});
    view.show();
    // The preview's short limit is the preview's alone.
    EXPECT_EQ(engine->script().timeLimit(), limit);
    FieldEditorComputedBlock *computed = view.computedBlock();
    EXPECT_EQ(computed->kindBox()->currentText(), FieldEditorModel::kindTitle(EditKind::aggregate));
    EXPECT_EQ(computed->relationshipBox()->currentText(), QStringLiteral("orders"));
    EXPECT_EQ(computed->aggregatedFieldBox()->currentText(), QStringLiteral("amount"));
    EXPECT_EQ(computed->previewLine()->text(), QStringLiteral("total = 42.50"));
    EXPECT_EQ(view.stripTexts(), (QStringList{"In this column", "42.50"}));
    ASSERT_TRUE(view.importButton());
    EXPECT_EQ(view.importButton()->toolTip(), QStringLiteral("Read records into \u201cCustomers\u201d from a file"));
    EXPECT_EQ(view.exportButton()->toolTip(), QStringLiteral("Write the records of \u201cCustomers\u201d to a file"));
    EXPECT_EQ(view.shell()->subtitleLabel()->text(), QStringLiteral("Customers \u00B7 ")
                                                         + FieldType(FieldType::decimal).displayName()
                                                         + QStringLiteral(" \u00B7 computed"));
    showPreviewBox(*computed);
    grabFieldEditor(view, QStringLiteral("field-editor-computed"));

    // With a condition row, in the dark.
    const QPalette before = QApplication::palette();
    // The palette belongs to the whole application, so the old one is put back afterwards for the
    // checks and tests that follow.
    QApplication::setPalette(LookColors::dark().palette());
    {
        // Lives in a block of its own and is therefore destroyed before the light palette returns.
        FieldEditorView dark(workspace, FieldEditorRequest{QStringLiteral("t.customers"), QStringLiteral("f.total"), false});
        dark.show();
        // The stored sum has no conditions, so one click gives one condition and one edit field.
        dark.computedBlock()->addConditionButton()->click();
        EXPECT_EQ(dark.model().conditions().size(), 1);
        EXPECT_EQ(dark.computedBlock()->conditionRows()->findChildren<QLineEdit *>().size(), 1);
        showPreviewBox(*dark.computedBlock());
        grabFieldEditor(dark, QStringLiteral("field-editor-computed-dark"));
    }
    QApplication::setPalette(before);

    // The chosen row's marks take the selection's text colour, like its name.
    QListWidget *list = view.masterDetail()->list();
    ASSERT_EQ(list->item(1)->text(), QStringLiteral("total"));
    auto *marks = list->itemWidget(list->item(1))->findChild<FieldMarks *>();
    ASSERT_TRUE(marks);
    EXPECT_EQ(marks->color(), list->palette().color(QPalette::HighlightedText));
    // The marks pointer is used again after the row changes, so a new selection has to recolour
    // the row's widget in place and not build a new one.
    list->setCurrentRow(0);
    EXPECT_EQ(marks->color(), LookColors::from(list->palette()).tertiaryLabel);

    // Returns while the dialog is still open, which lets the test reach it and dismiss it.
    view.openTransfer(false);
    ASSERT_TRUE(view.transferDialog());
    view.transferDialog()->reject();
}
