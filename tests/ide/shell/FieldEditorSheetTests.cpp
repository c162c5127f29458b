/*
 * Takes the field editor sheet through its life in a real project window. A field editor request
 * in the workspace opens the sheet, and Done, Keep or Cancel clears the request and closes it. The
 * second test is one long session whose steps build on each other: it prepares a schema and
 * records, edits through the sheet opened from a table card, then adds fields from the canvas.
 * After the steps it compares the schema, the undo labels or the preview, so a step that records
 * too much or too little shows up.
 */
#include "ShellTestSupport.h"
#include "Data/DatabaseSession.h"
#include "Kit/Views/EditorMasterDetail.h"
#include "Kit/Views/EditorShell.h"
#include "SQLite/UUIDStorage.h"
#include "UsEnglishLocale.h"
#include "schemadesigner/FieldEditorComputedBlock.h"
#include "schemadesigner/FieldEditorModel.h"
#include "schemadesigner/FieldEditorView.h"
#include "schemadesigner/SchemaCanvasView.h"
#include "schemadesigner/TableCardView.h"
#include "shell/EditorRegistry.h"
#include "shell/ProjectWindow.h"
#include "shell/WelcomeWindow.h"
#include "shell/WorkspaceView.h"
#include "workspace/FieldEditorRequest.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace brevastol;
using namespace brevastol::test;

TEST(FieldEditorSheet, TheProjectWindowShowsItWhileAskedAndItsClosingClearsTheRequest)
{
    ShellProgram shell;
    const QString shop = shell.shop();
    shell.program->launch();
    shell.program->welcomeWindow()->openProjectWindow(shop);
    ProjectWindow *window = shell.program->projectWindow(shop);
    ASSERT_TRUE(window);
    ProjectWorkspace &workspace = *window->workspace();
    WorkspaceView &view = *window->workspaceView();
    // A copy, so the ids and names compared below do not depend on what happens to the workspace's
    // schema.
    const Table table = workspace.schema().tables.first();

    const FieldEditorRequest request{table.id, table.fields.first().id, false};
    // Setting the request opens the sheet within this call; no events are processed before it is
    // looked up.
    workspace.setFieldEditorRequest(request);
    auto *sheet = qobject_cast<FieldEditorView *>(view.fieldEditorSheet());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->request(), request);
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->model().title(), table.fields.first().name);

    ASSERT_TRUE(sheet->shell()->doneButton());
    sheet->shell()->doneButton()->click();
    EXPECT_FALSE(workspace.fieldEditorRequest());
    // The sheet is already gone from the view right after the click, without deferred deletes
    // being flushed first.
    EXPECT_FALSE(view.fieldEditorSheet());
}

namespace {

// The scale of 2 is what makes the preview further down read 42.50 and not 42.5.
Field decimalField(const QString &id, const QString &name)
{
    Field field;
    field.id = id;
    field.name = name;
    field.type = FieldType::decimal;
    field.scale = 2;
    return field;
}

QStringList sheetFieldNames(const Table &table)
{
    QStringList names;
    for (const Field &field : table.fields)
        names.append(field.name);
    return names;
}

// Matches the exact text, including the ellipsis character, and returns null when nothing fits, so
// callers assert before they trigger. The action still belongs to the menu.
QAction *menuAction(const QMenu &menu, const QString &text)
{
    for (QAction *action : menu.actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// The schema canvas as the window's schema editor, for one test.
struct SchemaCanvasRegistered {
    // The registry is shared by the whole process, so the destructor takes the editor out again
    // and later tests do not inherit it. Declared before the window in the test, this object is
    // destroyed after it.
    SchemaCanvasRegistered() { SchemaCanvasView::registerEditor(); }
    ~SchemaCanvasRegistered() { EditorRegistry::shared().setEditor(EditorRegistry::Editor::schema, nullptr); }
};

} // namespace

TEST(FieldEditorSheet, FromACardToASumThenAFieldKeptAndOneCancelledOnTheCanvas)
{
    // Fixes the number format, since the preview is compared as text with a decimal point.
    UsEnglishLocale english;
    SchemaCanvasRegistered canvasEditor;
    ShopWindow shop;
    ProjectWorkspace &workspace = shop.workspace();
    Schema schema = workspace.schema();
    schema.tables.first().fields.append(decimalField(QStringLiteral("f.total"), QStringLiteral("total")));
    Table orders;
    orders.id = QStringLiteral("t.orders");
    orders.name = QStringLiteral("Orders");
    orders.canvasPosition = CanvasPoint{500, 80};
    orders.fields = {decimalField(QStringLiteral("f.amount"), QStringLiteral("amount"))};
    schema.tables.append(orders);
    // Links the tables from both sides: each order refers to its customer through "customer", and
    // Customers reaches its orders through "orders". The records below use the first name, the sum
    // uses the second.
    SchemaBuilder::addOneToMany(schema, QStringLiteral("Customers"), QStringLiteral("Orders"),
                                QStringLiteral("customer"), QStringLiteral("orders"), Relationship::DeleteRule::prevent,
                                false);
    // The changed copy replaces the whole schema and is saved before the session is requested,
    // because the records below need Orders and its link to Customers.
    workspace.setSchema(schema);
    workspace.save();
    ASSERT_FALSE(workspace.lastError());
    const std::shared_ptr<DatabaseSession> session = workspace.ensureSession();
    ASSERT_TRUE(session);
    const RecordPointer ann = session->create(QStringLiteral("Customers"));
    ann->setStoredValue(SQLiteValue::text(QStringLiteral("Ann")), QStringLiteral("name"));
    session->save(ann);
    // The amounts 40 and 2.5 add up to the 42.50 expected later. Ann is saved first, so each order
    // stores the id of a record that exists.
    for (const double amount : {40.0, 2.5}) {
        const RecordPointer order = session->create(QStringLiteral("Orders"));
        order->setStoredValue(SQLiteValue::real(amount), QStringLiteral("amount"));
        order->setStoredValue(UUIDStorage::value(ann->id()), QStringLiteral("customer"));
        session->save(order);
    }

    // From the card of Customers, its field's "Edit Field…".
    workspace.openTab(EditorTab::schema());
    auto *canvas = shop.window->findChild<SchemaCanvasView *>();
    ASSERT_TRUE(canvas);
    TableCardView *card = canvas->card(QStringLiteral("t.customers"));
    ASSERT_TRUE(card);
    const Field name = workspace.table(QStringLiteral("t.customers"))->fields.first();
    // Made without a parent, so the unique_ptr is what deletes the menu.
    std::unique_ptr<QMenu> fieldMenu(card->makeFieldMenu(name, nullptr));
    ASSERT_TRUE(menuAction(*fieldMenu, QStringLiteral("Edit Field\u2026")));
    menuAction(*fieldMenu, QStringLiteral("Edit Field\u2026"))->trigger();
    auto *sheet = qobject_cast<FieldEditorView *>(shop.view().fieldEditorSheet());
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->model().title(), QStringLiteral("name"));

    // The Address block: one step.
    const QStringList before = labels(workspace.undoStack());
    QAction *address = sheet->masterDetail()->addingMenu()->findChild<QAction *>(QStringLiteral("Address"));
    ASSERT_TRUE(address);
    address->trigger();
    // The block adds four fields, street, postcode, town and country, but only one undo step. The
    // sheet then moves on to the first of them.
    EXPECT_EQ(labels(workspace.undoStack()), before + QStringList{"Add Fields"});
    EXPECT_EQ(sheet->nameField()->text(), QStringLiteral("street"));

    // street becomes line1, on Return, which leaves the sheet open (in the window in front,
    // where the sheet's own Return shortcut could take the key).
    sheet->activateWindow();
    // Key handling depends on the active window, so the test waits for the activation before it
    // types.
    ASSERT_TRUE(QTest::qWaitForWindowActive(sheet));
    sheet->nameField()->setFocus();
    sheet->nameField()->selectAll();
    QTest::keyClicks(sheet->nameField(), QStringLiteral("line1"));
    QTest::keyClick(sheet->nameField(), Qt::Key_Return);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(workspace.fieldEditorRequest());
    // The rename keeps the field in its place: line1 stands where street was, behind name and
    // total.
    EXPECT_EQ(sheetFieldNames(*workspace.table(QStringLiteral("t.customers"))),
              (QStringList{"name", "total", "line1", "postcode", "town", "country"}));

    // total: a sum over the related orders, its value on Ann's record.
    sheet->masterDetail()->list()->setCurrentRow(1);
    ASSERT_EQ(sheet->model().title(), QStringLiteral("total"));
    QComboBox *kind = sheet->computedBlock()->kindBox();
    const int aggregate = kind->findData(int(FieldEditorModel::Kind::aggregate));
    kind->setCurrentIndex(aggregate);
    // QComboBox emits activated only when a user makes the choice, not for setCurrentIndex(), so
    // the test emits it to stand in for the user.
    emit kind->activated(aggregate);
    FieldComputation::Aggregate sum;
    sum.relationship = QStringLiteral("orders");
    sum.field = QStringLiteral("amount");
    // Index 1 is total, the row selected in the list above. The computation is already in the
    // workspace while the sheet is still open.
    EXPECT_EQ(workspace.table(QStringLiteral("t.customers"))->fields.at(1).computation,
              FieldComputation::makeAggregate(sum));
    EXPECT_EQ(sheet->computedBlock()->previewLine()->text(), QStringLiteral("total = 42.50"));
    sheet->shell()->doneButton()->click();
    EXPECT_FALSE(workspace.fieldEditorRequest());
    EXPECT_FALSE(shop.view().fieldEditorSheet());

    // On the canvas: Ctrl+Return and "Keep field", then Ctrl+Return and "Cancel".
    const Schema designed = workspace.schema();
    // The canvas shortcut works on the selected table, so Customers is selected before the keys
    // are sent.
    workspace.setSelectedTableID(QStringLiteral("t.customers"));
    QApplication::setActiveWindow(shop.window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(shop.window));
    QStringList added;
    // The first round keeps its new field and the second cancels, so just one of the two titles in
    // added may remain in the table.
    for (const bool keeping : {true, false}) {
        canvas->surface()->setFocus();
        QTest::keyClick(canvas->surface()->viewport(), Qt::Key_Return, Qt::ControlModifier);
        auto *fresh = qobject_cast<FieldEditorView *>(shop.view().fieldEditorSheet());
        ASSERT_TRUE(fresh);
        ASSERT_TRUE(fresh->request().isNew);
        // Read before the click, because the sheet closes with it.
        added.append(fresh->model().title());
        QTest::mouseClick(keeping ? fresh->shell()->primaryButton() : fresh->shell()->cancelButton(), Qt::LeftButton);
        EXPECT_FALSE(workspace.fieldEditorRequest());
        // Removes the closed sheet now, so the next round cannot pick it up in place of the new
        // one.
        flushDeferredDeletes();
    }
    // The workspace looks the table up by its id, t.customers, while the schema copy is asked by
    // name; both mean the same table.
    EXPECT_EQ(sheetFieldNames(*workspace.table(QStringLiteral("t.customers"))),
              sheetFieldNames(*designed.table(QStringLiteral("Customers"))) + QStringList{added.first()});
    // One Undo takes the kept field away and nothing else.
    workspace.undo();
    // The whole schema is compared, so a trace left by the cancelled field would fail here as
    // well.
    EXPECT_EQ(workspace.schema(), designed);
    // With the kept field undone, the sum set in the sheet is the latest step again. The cancelled
    // field has left no step of its own on top of it.
    EXPECT_EQ(labels(workspace.undoStack()).last(), QStringLiteral("Formula"));
}
