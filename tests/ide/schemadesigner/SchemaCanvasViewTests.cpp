/*
 * Drives the schema canvas in a shown window with simulated mouse and key events, then checks both
 * the workspace, which holds the schema, and the cards the view draws from it. Shown ties a
 * workspace to a visible canvas and turns scene points into the viewport points that mouse events
 * need. dozen() supplies a larger schema with colors and relationships for the tests of filtering,
 * dimming and pictures. Steps inside a test build on one another, so moving one changes what the
 * later ones start from. Cards fade and glide over time, so the tests wait before comparing a
 * settled position or taking a picture.
 */
#include "SchemaDesignerTestSupport.h"

#include "FakeWindowSystem.h"
#include "Kit/LookColors.h"
#include "shell/ApplicationController.h"
#include "schemadesigner/SchemaCanvasModel.h"
#include "schemadesigner/SchemaCanvasToolbar.h"
#include "schemadesigner/SchemaCanvasView.h"
#include "schemadesigner/TableCardModel.h"
#include "schemadesigner/TableCardView.h"
#include "workspace/EditorTab.h"

#include <QApplication>
#include <QDir>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include "workspace/FieldEditorRequest.h"

#include <gtest/gtest.h>

using namespace brevastol;
using namespace brevastol::test;

namespace {

// Saved for a person to look at when BREVASTOL_GRAB_DIR names a folder.
void grab(QWidget &widget, const QString &name)
{
    const QString folder = qEnvironmentVariable("BREVASTOL_GRAB_DIR");
    // With no folder named, nothing is rendered or written, and the tests check the same things
    // either way.
    if (folder.isEmpty())
        return;
    // Neither this result nor that of save() is looked at, so a picture that cannot be written
    // does not fail a test.
    QDir().mkpath(folder);
    widget.grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

// A double click as the desktop delivers it: press, release, the double click in place of
// the second press, release, all within the double-click time. (QTest's own sends the
// double click alone.) Later than any time stamp QTest gives, so clicks after it stay single.
void doubleClick(QWidget *widget, const QPoint &at)
{
    const QPointF local(at);
    const QPointF global(widget->mapToGlobal(at));
    // Raised by 60 before each event: the press is stamped 1,000,060 and the double click
    // 1,000,180, so the two presses lie 120 ms apart.
    quint64 time = 1'000'000;
    // The second argument is the state of the buttons after the event: left is held after a press,
    // and none after a release. Qt::LeftButton inside stays the button that caused the event.
    const auto send = [&](QEvent::Type type, Qt::MouseButtons buttons) {
        QMouseEvent event(type, local, local, global, Qt::LeftButton, buttons, Qt::NoModifier);
        event.setTimestamp(time += 60);
        QApplication::sendEvent(widget, &event);
    };
    send(QEvent::MouseButtonPress, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    send(QEvent::MouseButtonDblClick, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
}

// Waits for the cards' dimming and lifting to end, so a picture shows where they settle.
bool settled(const SchemaCanvasView &view)
{
    // Compares what a card shows now with what its flags say it should end at. A lifted card rests
    // at scale 1.03, others at 1.0. The tolerance of 1e-6 allows for rounding at the end of an
    // animation. With no cards the answer is true at once.
    for (const TableCardView *card : view.cards()) {
        const double opacity = card->isDimmed() ? TableCardView::dimmedOpacity : 1.0;
        if (std::abs(card->opacity() - opacity) > 1e-6 || std::abs(card->scale() - (card->isLifted() ? 1.03 : 1.0)) > 1e-6)
            return false;
    }
    return true;
}

// Turns a menu into a plain list, with a dash for a separator, so one comparison covers the
// wording, the order and the grouping of its entries.
QStringList actionTexts(const QMenu &menu)
{
    QStringList texts;
    for (const QAction *action : menu.actions())
        texts.append(action->isSeparator() ? QStringLiteral("—") : action->text());
    return texts;
}

// Finds an entry by its exact text, including an ellipsis written as one character, and gives null
// if there is none. The callers use the result straight away, so a menu text changed in the view
// has to be changed here too. The menu keeps ownership.
QAction *action(const QMenu &menu, const QString &text)
{
    for (QAction *each : menu.actions()) {
        if (each->text() == text)
            return each;
    }
    return nullptr;
}

// A workspace and a canvas on it, shown and ready for input. The order of the members matters: the
// reference and the view are set up from the workspace, and on destruction the view goes first,
// while the workspace it uses still exists.
struct Shown {
    std::unique_ptr<ProjectWorkspace> owned;
    ProjectWorkspace &workspace;
    SchemaCanvasView view;

    explicit Shown(Schema schema = Schema())
        : owned(std::make_unique<ProjectWorkspace>(memoryProject())), workspace(*owned), view(workspace)
    {
        // The view already exists here, so its cards come from following a schema change and not
        // from what it found when it was built.
        workspace.setSchema(std::move(schema));
        show();
    }
    // Borrows a workspace the test owns, for example one opened from a file; owned stays null, and
    // the workspace must outlive this object.
    explicit Shown(ProjectWorkspace &open) : workspace(open), view(open) { show(); }

    void show()
    {
        view.resize(960, 640);
        view.show();
        QApplication::setActiveWindow(&view);
        // Key events and focus changes depend on an active window, so the test waits for the
        // desktop to activate it before giving the canvas the focus.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&view));
        view.surface()->setFocus();
    }
    // A graphics view takes its mouse events through its viewport, so clicks are sent there and
    // not to the view or the surface.
    QWidget *viewport() const { return view.surface()->viewport(); }
    QPoint at(const QPointF &scene) const { return view.surface()->mapFromScene(scene); }
    // The middle of a card's header, where it is picked up.
    QPoint strip(const QString &tableID) const
    {
        const TableCardView *card = view.card(tableID);
        // The point is in the card's own coordinates and goes through the scene to the viewport,
        // so it still hits the header after the card has moved or the canvas has been zoomed.
        return at(card->mapToScene(QPointF(125, 18)));
    }
};

// Twelve tables in three rows of four, with colors, varied field types and seven relationships.
// Shipment, Note, Employee and Warehouse are related to nothing, which gives the dimming tests a
// table that must fade.
Schema dozen()
{
    Schema schema;
    // Names and fields are matched by index, so the two lists must stay the same length and in the
    // same order. Note has no fields at all, which covers a card without rows.
    const QStringList names{"Customer", "Order",    "OrderLine", "Product", "Supplier", "Invoice",
                            "Payment",  "Shipment", "Category",  "Note",    "Employee", "Warehouse"};
    const QList<QStringList> fields{{"name", "email", "telephone"}, {"number", "date", "total"}, {"quantity", "price"},
                                    {"title", "price", "stock", "barcode"}, {"name", "country"}, {"number", "due"},
                                    {"amount", "paidOn"}, {"sentOn", "carrier", "tracking"}, {"title"}, {},
                                    {"firstName", "lastName", "hiredOn"}, {"name", "town"}};
    for (int i = 0; i < names.size(); ++i) {
        // The column is the remainder and the row the whole quotient of i by 4. Invoice, at i = 5,
        // is in column 1 and row 1, so it lands at (325, 325).
        Table table = designTable(names.at(i), fields.at(i), CanvasPoint{double(i % 4) * 300 + 25, double(i / 4) * 250 + 75});
        schema.tables.append(table);
    }
    // Fields are picked by index, so this is done before the relationships below add their key
    // fields.
    schema.tables[0].fields[0].required = true;
    schema.tables[0].fields[1].unique = true;
    schema.tables[1].fields[0].indexed = true;
    schema.tables[1].fields[2].type = FieldType::amount;
    schema.tables[1].fields[2].computation = FieldComputation::makeExpression(QStringLiteral("1"));
    schema.tables[1].fields[1].type = FieldType::date;
    schema.tables[3].fields[2].type = FieldType::integer;
    schema.tables[0].colorLabel = QStringLiteral("blue");
    schema.tables[1].colorLabel = QStringLiteral("orange");
    schema.tables[4].colorLabel = QStringLiteral("green");
    // Adds an optional key field to the "many" table and names the way back after it, in lower
    // case with an s: Order and OrderLine give "orderlines". Both tables must already be in the
    // schema.
    const auto relate = [&](const char *one, const char *many, const char *key) {
        SchemaBuilder::addOneToMany(schema, QString::fromUtf8(one), QString::fromUtf8(many), QString::fromUtf8(key),
                                    QString::fromUtf8(many).toLower() + QStringLiteral("s"),
                                    Relationship::DeleteRule::prevent, false);
    };
    relate("Customer", "Order", "customer");
    relate("Order", "OrderLine", "order");
    relate("Product", "OrderLine", "product");
    relate("Supplier", "Product", "supplier");
    relate("Order", "Invoice", "order");
    relate("Invoice", "Payment", "invoice");
    relate("Category", "Product", "category");
    return schema;
}

} // namespace

TEST(SchemaCanvasView, IsTheEditorOfTheSchemaTab)
{
    EditorRegistry registry;
    SchemaCanvasView::registerEditor(registry);
    EXPECT_TRUE(registry.hasEditor(EditorRegistry::Editor::schema));
    ApplicationController controller{ApplicationController::Environment{}};
    ProjectWorkspace workspace(memoryProject());
    // The page is declared last and therefore destroyed first, while the workspace and the
    // controller it was made with are still there.
    std::unique_ptr<EditorPage> page(registry.makeEditor(EditorRegistry::Context::of(workspace, controller), EditorTab::schema()));
    EXPECT_TRUE(dynamic_cast<SchemaCanvasView *>(page.get()));
}

// One long session on a project on disk, because its last part saves and reads the file back. The
// same card pointer is used from the first click to the end, which only works while the view
// updates cards in place.
TEST(SchemaCanvasView, AddsATableDragsItUndoesZoomsArrangesAndKeepsItOverASave)
{
    TemporaryFolder folder;
    const QString path = folder.filePath(QStringLiteral("Canvas.brevastol"));
    BrevastolProject::create(path, QStringLiteral("Canvas"), QStringLiteral("com.example.canvas"));
    // Declared before the workspace so that it is destroyed after it, and what the workspace was
    // given from it stays valid for the workspace's whole life.
    FakeWindowSystem fakes;
    std::unique_ptr<ProjectWorkspace> workspace = ProjectWorkspace::open(path);
    workspace->setWindowSystem(fakes.windowSystem());
    // Starts from a schema without tables whatever a newly created project contains; the empty
    // state and the first position below depend on that.
    workspace->setSchema(Schema());
    Shown shown(*workspace);
    SchemaCanvasView &view = shown.view;

    EXPECT_TRUE(view.emptyState()->isVisible());
    QTest::mouseClick(view.toolbar()->addButton(), Qt::LeftButton);
    ASSERT_EQ(workspace->schema().tables.size(), 1);
    // A copy, not a reference: its id and name are used after later edits have changed the schema.
    const Table added = workspace->schema().tables.first();
    EXPECT_EQ(added.canvasPosition, (CanvasPoint{100, 100}));
    EXPECT_EQ(workspace->selectedTableID(), added.id);
    EXPECT_FALSE(view.emptyState()->isVisible());
    TableCardView *card = view.card(added.id);
    ASSERT_TRUE(card);
    EXPECT_TRUE(card->isChosen());

    // Return and the keypad's Enter are different keys to Qt, so both are tried. They add to the
    // selected table, which is the one just added, and the new names count up from field1.
    QTest::keyClick(shown.viewport(), Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClick(shown.viewport(), Qt::Key_Enter, Qt::ControlModifier);
    QTest::keyClick(shown.viewport(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(fieldNames(*workspace->table(added.id)), (QStringList{"name", "field1", "field2", "field3"}));
    // Each field takes a row of 26 and the rest of the card 68, so four fields give 104 + 68 =
    // 172.
    EXPECT_EQ(card->cardRect().height(), 26.0 * 4 + 68) << "the card grew with its fields";
    EXPECT_EQ(view.card(added.id), card) << "the card is kept, not rebuilt";

    // Picked up by its header, moved by (40, 37), let go: the card snaps to the grid.
    const QPoint start = shown.strip(added.id);
    QTest::mousePress(shown.viewport(), Qt::LeftButton, {}, start);
    // The small move comes first to show that it does not start a drag; the next one, by (20, 20),
    // is far enough to lift the card.
    QTest::mouseMove(shown.viewport(), start + QPoint(2, 1));
    EXPECT_FALSE(card->isLifted()) << "three points or less are still a click";
    QTest::mouseMove(shown.viewport(), start + QPoint(20, 20));
    QTest::mouseMove(shown.viewport(), start + QPoint(40, 37));
    EXPECT_TRUE(card->isLifted());
    // The workspace follows the pointer during the drag, without snapping: 100 + 40 and 100 + 37.
    EXPECT_EQ(workspace->table(added.id)->canvasPosition, (CanvasPoint{140, 137}));
    EXPECT_EQ(view.card(added.id), card);
    QTest::mouseRelease(shown.viewport(), Qt::LeftButton, {}, start + QPoint(40, 37));
    // Letting go rounds to the nearest multiple of 25: 140 is 5.6 steps and becomes 150, while 137
    // is 5.48 steps and becomes 125.
    EXPECT_EQ(workspace->table(added.id)->canvasPosition, (CanvasPoint{150, 125}));
    EXPECT_EQ(card->pos(), QPointF(150, 125));
    EXPECT_FALSE(card->isLifted());
    EXPECT_EQ(workspace->undoStack().last().label, QStringLiteral("Move ") + added.name);

    // The whole drag is one undo step. Undo goes back to where the card was picked up, not to one
    // of the positions it passed on the way.
    workspace->undo();
    EXPECT_EQ(workspace->table(added.id)->canvasPosition, (CanvasPoint{100, 100}));
    EXPECT_EQ(card->pos(), QPointF(100, 100));

    for (int step = 0; step < 3; ++step)
        QTest::mouseClick(view.toolbar()->zoomOutButton(), Qt::LeftButton);
    // The scale is 0.55 to within 1e-9, yet the text says 54%: it cuts the fraction off instead of
    // rounding, and repeated steps in floating point can end a hair below 0.55.
    EXPECT_EQ(view.toolbar()->zoomText(), QStringLiteral("54%"));
    EXPECT_TRUE(card->isCompact());
    EXPECT_NEAR(view.surface()->transform().m11(), 0.55, 1e-9);

    QTest::mouseClick(view.toolbar()->arrangeButton(), Qt::LeftButton);
    EXPECT_EQ(workspace->table(added.id)->canvasPosition, (CanvasPoint{60, 60})) << "the model moves at once";
    // Only the card glides to its new place, so its position is polled for up to two seconds,
    // while the workspace could be checked at once.
    QTRY_COMPARE_WITH_TIMEOUT(card->pos(), QPointF(60, 60), 2000);

    workspace->save();
    EXPECT_FALSE(workspace->lastError());
    // Read into a fresh project object, so the values compared come from the file and not from the
    // workspace still in memory.
    const BrevastolProject reopened = BrevastolProject::open(path);
    ASSERT_EQ(reopened.schema.tables.size(), 1);
    EXPECT_EQ(reopened.schema.tables.first().canvasPosition, (CanvasPoint{60, 60}));
    EXPECT_EQ(fieldNames(reopened.schema.tables.first()), (QStringList{"name", "field1", "field2", "field3"}));
}

TEST(SchemaCanvasView, ClicksSelectOpenAndAddWhereTheyLand)
{
    Schema schema;
    schema.tables = {designTable(QStringLiteral("Order"), {QStringLiteral("number"), QStringLiteral("date")},
                                 CanvasPoint{100, 100})};
    Shown shown(schema);
    const QString id = QStringLiteral("t.Order");
    TableCardView *card = shown.view.card(id);

    QTest::mouseClick(shown.viewport(), Qt::LeftButton, {}, shown.strip(id));
    EXPECT_EQ(shown.workspace.selectedTableID(), id);
    // A scene point well to the right of and below the only card, but still inside the window of
    // 960 by 640.
    QTest::mouseClick(shown.viewport(), Qt::LeftButton, {}, shown.at(QPointF(900, 500)));
    EXPECT_FALSE(shown.workspace.selectedTableID()) << "a click on empty canvas clears the selection";

    // Uses the full sequence of four events, so the single click that comes before a double click
    // takes effect too: the table ends up selected as well as opened.
    doubleClick(shown.viewport(), shown.strip(id));
    EXPECT_EQ(shown.workspace.activeTab(), EditorTab::data(QStringLiteral("Order")));
    EXPECT_EQ(shown.workspace.selectedTableID(), id);

    // Rows count from 0, so row 1 is "date". The rectangle is in card coordinates and has to go
    // through the scene to the viewport.
    QTest::mouseClick(shown.viewport(), Qt::LeftButton, {}, shown.at(card->mapToScene(card->rowRect(1).center())));
    EXPECT_EQ(shown.workspace.fieldEditorRequest(), (FieldEditorRequest{id, QStringLiteral("t.Order.date"), false}));

    QTest::mouseClick(shown.viewport(), Qt::LeftButton, {}, shown.at(card->mapToScene(card->addButtonRect().center())));
    EXPECT_EQ(fieldNames(*shown.workspace.table(id)), (QStringList{"number", "date", "field1"}));
    // Unlike the click on an existing row above, adding a field asks for the editor with isNew
    // set.
    EXPECT_TRUE(shown.workspace.fieldEditorRequest()->isNew);

    // Ctrl+Return with nothing chosen does nothing.
    shown.workspace.setSelectedTableID(std::nullopt);
    QTest::keyClick(shown.viewport(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(shown.workspace.table(id)->fields.size(), 3);
}

TEST(SchemaCanvasView, RenamesInPlaceWithReturnEscapeAndLossOfFocus)
{
    Schema schema;
    schema.tables = {designTable(QStringLiteral("Order"), {QStringLiteral("number")}, CanvasPoint{100, 100})};
    Shown shown(schema);
    const QString id = QStringLiteral("t.Order");
    TableCardView *card = shown.view.card(id);

    card->model().startRenaming();
    QLineEdit *editor = card->nameEditor();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->text(), QStringLiteral("Order"));
    editor->selectAll();
    // The blanks on both sides are typed on purpose: committing has to trim them, as the name
    // compared below has none.
    QTest::keyClicks(editor, QStringLiteral(" Orders "));
    grab(shown.view, QStringLiteral("schema-canvas-renaming"));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(shown.workspace.table(id)->name, QStringLiteral("Orders"));
    EXPECT_FALSE(card->nameEditor());
    // Runs the pending deferred deletions now, so the check of the undo list also covers anything
    // that destroying the editor sets off.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(labels(shown.workspace.undoStack()), QStringList{QStringLiteral("Rename Order")});

    card->model().startRenaming();
    editor = card->nameEditor();
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Purchases"));
    // Escape drops the text and leaves no undo step, which the final list of labels confirms by
    // holding just two renames.
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_EQ(shown.workspace.table(id)->name, QStringLiteral("Orders"));
    EXPECT_FALSE(card->nameEditor());

    card->model().startRenaming();
    editor = card->nameEditor();
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Purchases"));
    // Sent by hand, so the result does not depend on how the desktop moves the focus. The same
    // event is sent again below, which needs the editor object to be still there: closing it must
    // defer its deletion, not delete it on the spot.
    QFocusEvent lost(QEvent::FocusOut, Qt::OtherFocusReason);
    QApplication::sendEvent(editor, &lost);
    EXPECT_EQ(shown.workspace.table(id)->name, QStringLiteral("Purchases"));
    QApplication::sendEvent(editor, &lost);
    EXPECT_EQ(labels(shown.workspace.undoStack()), (QStringList{"Rename Order", "Rename Orders"}))
        << "a second loss of focus commits nothing more";
}

TEST(SchemaCanvasView, CardMenusOfferTheTableAndFieldCommands)
{
    Schema schema;
    schema.tables = {designTable(QStringLiteral("Order"), {QStringLiteral("street")}, CanvasPoint{100, 100})};
    Shown shown(schema);
    TableCardView *card = shown.view.card(QStringLiteral("t.Order"));

    // Made without a parent, so the test owns the menu. The submenus fetched from it below are
    // valid only as long as it lives.
    std::unique_ptr<QMenu> tableMenu(card->makeTableMenu(nullptr));
    EXPECT_EQ(actionTexts(*tableMenu), (QStringList{"Add Field", "Add Several", "Rename Table…", "Show Data", "—",
                                                    "Color", "—", "Delete Table"}));
    QMenu *several = action(*tableMenu, QStringLiteral("Add Several"))->menu();
    EXPECT_EQ(actionTexts(*several),
              (QStringList{"Address — street, postcode, town, country", "Contact — email, telephone",
                           "Money — an amount with its decimal places", "Dates — from, until"}));
    QMenu *colors = action(*tableMenu, QStringLiteral("Color"))->menu();
    EXPECT_EQ(actionTexts(*colors), (QStringList{"None", "Blue", "Green", "Orange", "Purple", "Red", "Teal"}));

    // Address brings street, postcode, town and country. The table already has a street, so the
    // new one becomes street2 and the other three keep their names.
    several->actions().first()->trigger();
    EXPECT_EQ(fieldNames(*shown.workspace.table(QStringLiteral("t.Order"))),
              (QStringList{"street", "street2", "postcode", "town", "country"}));
    // The menu shows the color with a capital, while the schema stores it in lower case.
    action(*colors, QStringLiteral("Purple"))->trigger();
    EXPECT_EQ(shown.workspace.table(QStringLiteral("t.Order"))->colorLabel, QStringLiteral("purple"));

    // A copy, because removing the field below takes the original out of the table.
    const Field street = shown.workspace.table(QStringLiteral("t.Order"))->fields.first();
    std::unique_ptr<QMenu> fieldMenu(card->makeFieldMenu(street, nullptr));
    EXPECT_EQ(actionTexts(*fieldMenu), (QStringList{"Edit Field…", "Show Data", "—", "Remove Field"}));
    action(*fieldMenu, QStringLiteral("Edit Field\u2026"))->trigger();
    EXPECT_EQ(shown.workspace.fieldEditorRequest(), (FieldEditorRequest{QStringLiteral("t.Order"), street.id, false}));
    action(*fieldMenu, QStringLiteral("Remove Field"))->trigger();
    // One field at the start and four from Address make five; removing street leaves four.
    EXPECT_EQ(shown.workspace.table(QStringLiteral("t.Order"))->fields.size(), 4);

    Shown single(Schema{1, {designTable(QStringLiteral("One"), {QStringLiteral("only")}, CanvasPoint{100, 100})}, {}});
    const Field only = single.workspace.schema().tables.first().fields.first();
    std::unique_ptr<QMenu> singleMenu(single.view.card(QStringLiteral("t.One"))->makeFieldMenu(only, nullptr));
    // A table's only field cannot be removed, so the entry is there but disabled.
    EXPECT_FALSE(action(*singleMenu, QStringLiteral("Remove Field"))->isEnabled());

    // Deleting from the menu takes the card away after the current event.
    std::unique_ptr<QMenu> again(card->makeTableMenu(nullptr));
    action(*again, QStringLiteral("Delete Table"))->trigger();
    EXPECT_FALSE(shown.view.card(QStringLiteral("t.Order")));
    EXPECT_TRUE(shown.view.emptyState()->isVisible());
}

TEST(SchemaCanvasView, TheToolbarFollowsTheSelectionAndTheColourGroups)
{
    Schema schema = dozen();
    Shown shown(schema);
    SchemaCanvasToolbar *toolbar = shown.view.toolbar();
    EXPECT_EQ(toolbar->pos(), QPoint(12, 12));
    EXPECT_FALSE(toolbar->deleteButton()->isEnabled());
    EXPECT_EQ(toolbar->deleteButton()->toolTip(), QStringLiteral("Choose a table to delete it"));
    EXPECT_TRUE(toolbar->filterButton()->isVisible()) << "blue, orange and green";
    // The menu has its own order: the tables carry blue, orange and green in that sequence, but
    // Green is listed before Orange.
    EXPECT_EQ(actionTexts(*toolbar->filterButton()->menu()), (QStringList{"All tables", "—", "Blue", "Green", "Orange"}));
    EXPECT_EQ(toolbar->filterButton()->toolTip(), QStringLiteral("Show one color group, with what hangs off it"));

    action(*toolbar->filterButton()->menu(), QStringLiteral("Green"))->trigger();
    EXPECT_EQ(toolbar->filterButton()->toolTip(), QString::fromUtf8("Showing the green group \u2014 click for all tables"));
    // The filter follows relationships one step from a labelled table. Supplier is green and
    // Product is related to it; OrderLine and Category hang off Product, not Supplier, and stay
    // out.
    EXPECT_EQ(shown.view.cards().size(), 2) << "Supplier and the Product it supplies";
    action(*toolbar->filterButton()->menu(), QStringLiteral("All tables"))->trigger();
    EXPECT_EQ(shown.view.cards().size(), 12);

    shown.workspace.setSelectedTableID(QStringLiteral("t.Order"));
    EXPECT_TRUE(toolbar->deleteButton()->isEnabled());
    EXPECT_EQ(toolbar->deleteButton()->toolTip(), QStringLiteral("Delete the chosen table"));
    // Choosing a table fades those not directly related to it: OrderLine has a key to Order, while
    // Warehouse has no relationship.
    EXPECT_TRUE(shown.view.card(QStringLiteral("t.Warehouse"))->isDimmed());
    EXPECT_FALSE(shown.view.card(QStringLiteral("t.OrderLine"))->isDimmed());
    QTest::mouseClick(toolbar->deleteButton(), Qt::LeftButton);
    EXPECT_FALSE(shown.workspace.schema().table(QStringLiteral("Order")));
    EXPECT_FALSE(toolbar->deleteButton()->isEnabled());

    // One group left: no filter menu.
    Schema plain = dozen();
    // Takes the label from Order and Supplier, so Customer's blue is the only group left.
    plain.tables[1].colorLabel.reset();
    plain.tables[4].colorLabel.reset();
    Shown one(plain);
    EXPECT_FALSE(one.view.toolbar()->filterButton()->isVisible());

    // The last green table losing its label leaves one group and an empty canvas; the menu
    // stays while the filter holds, so "All tables" still brings the cards back.
    Schema recoloured = dozen();
    Shown two(recoloured);
    action(*two.view.toolbar()->filterButton()->menu(), QStringLiteral("Green"))->trigger();
    // Changes the test's own copy; the canvas sees nothing of it until setSchema is called, when
    // the green filter is already on.
    recoloured.tables[1].colorLabel.reset();
    recoloured.tables[4].colorLabel.reset();
    two.workspace.setSchema(recoloured);
    SchemaCanvasToolbar *filtered = two.view.toolbar();
    EXPECT_TRUE(two.view.cards().isEmpty());
    EXPECT_TRUE(filtered->filterButton()->isVisible());
    EXPECT_EQ(filtered->filterButton()->toolTip(), QString::fromUtf8("Showing the green group \u2014 click for all tables"));
    EXPECT_EQ(actionTexts(*filtered->filterButton()->menu()), (QStringList{"All tables", "—", "Blue"}));
    action(*filtered->filterButton()->menu(), QStringLiteral("All tables"))->trigger();
    EXPECT_EQ(two.view.cards().size(), 12);
    EXPECT_FALSE(filtered->filterButton()->isVisible()) << "one group and no filter: no menu";
}

TEST(SchemaCanvasView, ADozenTablesAtFullSizeAndZoomedOut)
{
    Shown shown(dozen());
    shown.workspace.setSelectedTableID(QStringLiteral("t.Order"));
    shown.view.resize(1280, 820);
    // The dimming from the selection has to finish first, or the picture would catch the cards
    // half faded.
    QTRY_VERIFY_WITH_TIMEOUT(settled(shown.view), 3000);
    grab(shown.view, QStringLiteral("schema-canvas-100"));
    for (int step = 0; step < 3; ++step)
        shown.view.model().zoom(-SchemaCanvasModel::zoomStep);
    shown.workspace.setSelectedTableID(std::nullopt);
    QTRY_VERIFY_WITH_TIMEOUT(settled(shown.view), 3000);
    EXPECT_EQ(shown.view.toolbar()->zoomText(), QStringLiteral("54%"));
    for (TableCardView *card : shown.view.cards())
        EXPECT_EQ(card->cardRect().height(), 36);
    grab(shown.view, QStringLiteral("schema-canvas-54"));

    // The same canvas on the dark desktop.
    const QPalette light = QApplication::palette();
    // The palette belongs to the whole application, so the light one is kept and put back
    // afterwards. The inner block makes sure both dark windows are gone before that.
    QApplication::setPalette(LookColors::dark().palette());
    {
        Shown dark(dozen());
        dark.workspace.setSelectedTableID(QStringLiteral("t.Customer"));
        dark.view.resize(1280, 820);
        QTRY_VERIFY_WITH_TIMEOUT(settled(dark.view), 3000);
        grab(dark.view, QStringLiteral("schema-canvas-dark"));
        // Product is two steps from Customer's Order, by way of OrderLine, so it fades; Order
        // holds the key to Customer itself and does not.
        EXPECT_TRUE(dark.view.card(QStringLiteral("t.Product"))->isDimmed());
        EXPECT_FALSE(dark.view.card(QStringLiteral("t.Order"))->isDimmed());
        Shown emptyDark;
        grab(emptyDark.view, QStringLiteral("schema-canvas-empty-dark"));
    }
    QApplication::setPalette(light);

    Shown empty;
    grab(empty.view, QStringLiteral("schema-canvas-empty"));
    EXPECT_TRUE(empty.view.emptyState()->isVisible());
    // The button in the empty state puts the first table at the same place as the one in the
    // toolbar.
    QTest::mouseClick(empty.view.emptyStateButton(), Qt::LeftButton);
    EXPECT_EQ(empty.workspace.schema().tables.first().canvasPosition, (CanvasPoint{100, 100}));
    EXPECT_FALSE(empty.view.emptyState()->isVisible());
}
