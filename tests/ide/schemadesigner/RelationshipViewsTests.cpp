/*
 * Drives the relationship side of the schema designer as a person would: real mouse and key events
 * go to the canvas, and the outcome is checked in the workspace's schema. Designer puts a canvas
 * and its inspector over one shared ProjectWorkspace, so a click on the canvas can be checked in
 * the inspector and an inspector edit in the schema. Sheets, line removal and fades finish late,
 * so those checks poll with a timeout instead of looking once. Two of the tests need no canvas:
 * one paints a single line into an image, the other checks the inspector's registration and column
 * width.
 */
#include "SchemaDesignerTestSupport.h"

#include "FakeWindowSystem.h"
#include "Kit/LookColors.h"
#include "Kit/Views/ElidedText.h"
#include "Kit/Views/EmptyStateView.h"
#include "inspector/InspectorColumn.h"
#include "inspector/InspectorSettings.h"
#include "schemadesigner/LinkDrag.h"
#include "schemadesigner/LinkDragHandle.h"
#include "schemadesigner/LinkDragLayer.h"
#include "schemadesigner/LinkDragLine.h"
#include "schemadesigner/RelationshipLineGeometry.h"
#include "schemadesigner/RelationshipLineItem.h"
#include "schemadesigner/RelationshipLineLayer.h"
#include "schemadesigner/RelationshipSheet.h"
#include "schemadesigner/RelationshipSheetModel.h"
#include "schemadesigner/SchemaCanvasModel.h"
#include "schemadesigner/SchemaCanvasView.h"
#include "schemadesigner/SchemaInspectorModel.h"
#include "schemadesigner/SchemaInspectorView.h"
#include "schemadesigner/TableCardView.h"
#include "shell/ApplicationController.h"

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace brevastol;
using namespace brevastol::test;

namespace {

using Rule = Relationship::DeleteRule;

// Saved for a person to look at when BREVASTOL_GRAB_DIR names a folder.
void grab(QWidget &widget, const QString &name)
{
    const QString folder = qEnvironmentVariable("BREVASTOL_GRAB_DIR");
    // Without a folder this returns before any events are processed, so a test must not count on
    // grab() to bring layouts up to date. A test that measures widths after a change has to send
    // the posted events itself.
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    // The layouts catch up with the last changes first.
    QCoreApplication::sendPostedEvents();
    QApplication::processEvents();
    widget.grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

// The canvas beside its inspector, as the project window shows them.
struct Designer {
    // Stays null when the caller passes in an open workspace. It has to be declared before the
    // reference below, which is bound to *owned during initialisation. Both come before the
    // window, so the window and the views inside it are destroyed while the workspace still
    // exists.
    std::unique_ptr<ProjectWorkspace> owned;
    ProjectWorkspace &workspace;
    QWidget window;
    // Both views belong to the window through Qt's parent chain; these are plain pointers into it
    // and must not be deleted here.
    SchemaCanvasView *canvas = nullptr;
    SchemaInspectorView *inspector = nullptr;

    explicit Designer(Schema schema) : owned(std::make_unique<ProjectWorkspace>(memoryProject())), workspace(*owned)
    {
        // The schema goes in before the views are built, so that they start from these tables
        // rather than from an empty project.
        workspace.setSchema(std::move(schema));
        build();
    }
    // For tests that need their own project, such as one saved to disk. The caller keeps the
    // workspace and must let it outlive this object.
    explicit Designer(ProjectWorkspace &open) : workspace(open) { build(); }

    void build()
    {
        auto *row = new QHBoxLayout(&window);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        canvas = new SchemaCanvasView(workspace, &window);
        row->addWidget(canvas, 1);
        // The column comes without a parent and passes to the window when the layout takes it. The
        // inspector sits somewhere inside it, so it is looked up by type rather than by position.
        QWidget *column = SchemaInspectorView::makeColumn(workspace);
        row->addWidget(column);
        inspector = column->findChild<SchemaInspectorView *>();
        window.resize(1180, 640);
        window.show();
        QApplication::setActiveWindow(&window);
        // Focus set on a window that is not active yet would not reach the surface, so the focus
        // call comes after this wait. Later key events and popups depend on the window being
        // active too.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        canvas->surface()->setFocus();
    }
    // A graphics view receives its mouse events on the viewport, not on itself, so simulated mouse
    // events have to be sent there.
    QWidget *viewport() const { return canvas->surface()->viewport(); }
    // Tests give positions in scene points, the units of the cards' CanvasPoint. This turns them
    // into viewport pixels and stays right when the canvas is scrolled or scaled.
    QPoint at(const QPointF &scene) const { return canvas->surface()->mapFromScene(scene); }
    QPoint handle(const QString &tableID) const
    {
        // The handle is grabbed at its item's local origin, mapped first to the scene and then to
        // the viewport. The table must have a card on the canvas, because the pointer is used
        // unchecked.
        const LinkDragHandle *item = canvas->linkLayer().handle(tableID);
        return at(item->mapToScene(QPointF()));
    }
    // A link drag from one card's handle to a point, in a few steps.
    void drag(const QString &fromTableID, const QPointF &to)
    {
        // Both ends are worked out before the press, so they describe the canvas as it stood when
        // the drag began.
        const QPoint start = handle(fromTableID);
        const QPoint end = at(to);
        QTest::mousePress(viewport(), Qt::LeftButton, {}, start);
        // One pixel each way stays under the drag threshold, so the model must not hold a link
        // drag yet. This is what keeps a plain click on the handle from starting a link.
        QTest::mouseMove(viewport(), start + QPoint(1, 1));
        EXPECT_FALSE(canvas->linkLayer().model().linkDrag()) << "a point or so is still a click";
        // Halfway to the target is well past the threshold, so here the press becomes a drag and
        // the live line shows. The next move ends exactly at the target, so the drag has already
        // been there when the button is released.
        QTest::mouseMove(viewport(), (start + end) / 2);
        EXPECT_TRUE(canvas->linkLayer().liveLine()->isVisible());
        QTest::mouseMove(viewport(), end);
        QTest::mouseRelease(viewport(), Qt::LeftButton, {}, end);
        EXPECT_FALSE(canvas->linkLayer().liveLine()->isVisible());
    }
    RelationshipLineItem *line(int index = 0) const
    {
        // Looked up by the relationship's id, so the index follows the order in the schema. The
        // index must exist, and the result is null when the layer has no item for that id; callers
        // that depend on it assert first.
        return canvas->lineLayer().line(workspace.schema().relationships.at(index).id);
    }
    QPoint onLine(int index = 0, QPointF off = {}) const
    {
        // The offset is added in scene points before the mapping. With {0, 12} the result lies 12
        // scene points below the middle of the curve, whatever the canvas scale.
        return at(RelationshipLineGeometry::middle(line(index)->inputs().path) + off);
    }
};

Schema customersAndOrders()
{
    // Builds an equal schema on every call, ids included, so a test can compare the workspace with
    // a fresh copy to prove that nothing changed. The tables' ids are \"t.\" and the name, and
    // tests use them directly.
    Schema schema;
    schema.tables = {designTable(QStringLiteral("Customers"), {QStringLiteral("name"), QStringLiteral("city")},
                                 CanvasPoint{75, 100}),
                     designTable(QStringLiteral("Orders"), {QStringLiteral("number"), QStringLiteral("date")},
                                 CanvasPoint{500, 175})};
    schema.tables[0].colorLabel = QStringLiteral("blue");
    schema.tables[1].colorLabel = QStringLiteral("orange");
    // With an integer and a date, Orders has no text field of its own. The inspector test relies
    // on this to see the search box disabled.
    schema.tables[1].fields[0].type = FieldType::integer;
    schema.tables[1].fields[1].type = FieldType::date;
    return schema;
}

QStringList actionTexts(const QMenu &menu)
{
    // Keeps the menu's order. A separator is an action as well and would show up as an empty text,
    // so comparing the whole list also catches stray entries.
    QStringList texts;
    for (const QAction *action : menu.actions())
        texts.append(action->text());
    return texts;
}

} // namespace

// One pass through the whole life of a link, each step building on the last: drag, connect,
// select, change the rule, delete, undo, save and reopen. It uses a project on disk because the
// last step reads the file back.
TEST(RelationshipViews, DragConnectSelectChooseDeleteUndoAndKeepOverASave)
{
    TemporaryFolder folder;
    const QString path = folder.filePath(QStringLiteral("Links.brevastol"));
    BrevastolProject::create(path, QStringLiteral("Links"), QStringLiteral("com.example.links"));
    FakeWindowSystem fakes;
    std::unique_ptr<ProjectWorkspace> workspace = ProjectWorkspace::open(path);
    workspace->setWindowSystem(fakes.windowSystem());
    workspace->setSchema(customersAndOrders());
    // Saved with the tables in place, so that the unsaved changes seen after connecting can only
    // come from the new relationship.
    workspace->save();
    ASSERT_FALSE(workspace->hasUnsavedChanges());
    Designer designer(*workspace);
    EXPECT_TRUE(designer.inspector->emptyState()->isVisible());
    EXPECT_EQ(designer.inspector->emptyState()->title(), QStringLiteral("Nothing selected"));
    EXPECT_EQ(designer.inspector->emptyState()->description(), QStringLiteral("Click a table or a relationship in the diagram."));

    // From Customers' handle onto Orders: the sheet opens for the two.
    const QString customers = QStringLiteral("t.Customers");
    // Orders is placed at (500, 175), so (620, 200) is 120 to the right and 25 down, on its card.
    designer.drag(customers, {620, 200});
    RelationshipSheet *sheet = designer.canvas->linkLayer().sheet();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->width(), RelationshipSheet::sheetWidth);
    EXPECT_EQ(sheet->titleLabel()->text(), QStringLiteral("Connect Customers and Orders"));
    // The suggested names follow from the two tables. \"Customer\", in the singular, becomes the
    // key field in Orders, where each row points at one customer; \"Orders\" stays plural, since a
    // customer has many.
    EXPECT_EQ(sheet->manyNameField()->text(), QStringLiteral("Customer"));
    EXPECT_EQ(sheet->oneNameField()->text(), QStringLiteral("Orders"));
    // Opening the sheet only prepares a pending relationship. The schema changes when Connect is
    // pressed, and the pending one is gone once the sheet has closed.
    EXPECT_TRUE(workspace->schema().relationships.isEmpty());
    grab(*sheet, QStringLiteral("relationship-sheet-one-to-many"));
    QTest::mouseClick(sheet->connectButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!designer.canvas->linkLayer().sheet(), 2000);
    EXPECT_FALSE(designer.canvas->linkLayer().model().pendingRelationship());

    ASSERT_EQ(workspace->schema().relationships.size(), 1);
    // Connecting also adds the key field to the table on the many side, after the fields it had.
    EXPECT_EQ(fieldNames(*workspace->schema().table(QStringLiteral("Orders"))),
              (QStringList{"number", "date", "Customer"}));
    EXPECT_TRUE(workspace->hasUnsavedChanges());
    EXPECT_FALSE(workspace->selectedRelationshipID()) << "connecting selects nothing";
    RelationshipLineItem *line = designer.line();
    ASSERT_TRUE(line) << "the line appears at once";
    EXPECT_TRUE(line->inputs().path.startIsHorizontal);
    EXPECT_EQ(RelationshipLineGeometry::label(line->inputs().relationship), QStringLiteral("Orders / Customer"));

    // A click on the line selects it, and the inspector shows its rows.
    workspace->setSelectedTableID(customers);
    // A table was selected just before, so this click has to do two things: select the
    // relationship and clear the table selection. The two selections are kept separately in the
    // workspace.
    QTest::mouseClick(designer.viewport(), Qt::LeftButton, {}, designer.onLine());
    const QString id = workspace->schema().relationships.first().id;
    EXPECT_EQ(workspace->selectedRelationshipID(), id);
    EXPECT_FALSE(workspace->selectedTableID());
    EXPECT_TRUE(line->inputs().isSelected);
    SchemaInspectorView &inspector = *designer.inspector;
    EXPECT_TRUE(inspector.relationshipSection()->isVisible());
    EXPECT_EQ(inspector.relationshipName()->text(), QStringLiteral("Orders.Customer"));
    EXPECT_EQ(inspector.kindValue()->text(), QStringLiteral("One to many"));
    EXPECT_EQ(inspector.propertyLabel(0)->text(), QStringLiteral("Order \u2192"));
    EXPECT_EQ(inspector.propertyValue(0)->text(), QStringLiteral("Customer"));
    EXPECT_EQ(inspector.propertyLabel(1)->text(), QStringLiteral("Customer \u2192"));
    EXPECT_EQ(inspector.propertyValue(1)->text(), QStringLiteral("Orders"));
    EXPECT_EQ(inspector.ruleHeading()->text(), QStringLiteral("When a Customer is deleted"));
    EXPECT_TRUE(inspector.ruleButton(0)->isChecked());
    grab(designer.window, QStringLiteral("relationship-selected"));

    // The button is pressed by its index, so its text is asserted first. If the order of the rules
    // changed, the test would stop here instead of choosing another rule.
    ASSERT_EQ(inspector.ruleButton(1)->text(), QStringLiteral("Delete the Orders too"));
    inspector.ruleButton(1)->click();
    EXPECT_EQ(workspace->schema().relationships.first().deleteRule, Rule::cascade);

    // Deleted from the inspector; Undo brings it back, rule and all.
    inspector.deleteRelationshipButton()->click();
    // The line item goes with the relationship, so the pointer taken earlier must not be used from
    // here on. The checks below look the item up again by id.
    EXPECT_TRUE(workspace->schema().relationships.isEmpty());
    EXPECT_FALSE(designer.canvas->lineLayer().line(id));
    EXPECT_TRUE(inspector.emptyState()->isVisible());
    // Deleting the relationship takes its key field out of Orders as well, leaving the two fields
    // the table began with.
    EXPECT_EQ(fieldNames(*workspace->schema().table(QStringLiteral("Orders"))), (QStringList{"number", "date"}));
    // A single undo restores the relationship under the same id, with the cascade rule chosen just
    // before the deletion rather than the default it was created with.
    workspace->undo();
    ASSERT_EQ(workspace->schema().relationships.size(), 1);
    EXPECT_EQ(workspace->schema().relationships.first().deleteRule, Rule::cascade);
    EXPECT_TRUE(designer.canvas->lineLayer().line(id));

    workspace->save();
    EXPECT_FALSE(workspace->lastError());
    // Read again from the path, independently of the open workspace, so these checks see what was
    // written and not what is in memory.
    const BrevastolProject reopened = BrevastolProject::open(path);
    ASSERT_EQ(reopened.schema.relationships.size(), 1);
    EXPECT_EQ(reopened.schema.relationships.first().name, QStringLiteral("Orders.Customer"));
    EXPECT_EQ(reopened.schema.relationships.first().deleteRule, Rule::cascade);
}

TEST(RelationshipViews, DropsOffEveryOtherCardOnlyEndTheDrag)
{
    // Customers is placed at (75, 100), so (150, 150) falls back on the card the drag began from,
    // while (1200, 900) is far from both cards. Neither drop may open a sheet or touch the schema.
    Designer designer(customersAndOrders());
    // On its own card, and on empty canvas.
    designer.drag(QStringLiteral("t.Customers"), {150, 150});
    EXPECT_FALSE(designer.canvas->linkLayer().sheet());
    designer.drag(QStringLiteral("t.Customers"), {1200, 900});
    EXPECT_FALSE(designer.canvas->linkLayer().sheet());
    EXPECT_EQ(designer.workspace.schema(), customersAndOrders());

    // Cancelled, then dropped again: a fresh sheet, the typing gone.
    designer.drag(QStringLiteral("t.Orders"), {200, 130});
    RelationshipSheet *sheet = designer.canvas->linkLayer().sheet();
    ASSERT_TRUE(sheet);
    // Dragged the other way round, from Orders onto Customers. The title names the card the drag
    // started from first.
    EXPECT_EQ(sheet->titleLabel()->text(), QStringLiteral("Connect Orders and Customers"));
    QTest::keyClicks(sheet->manyNameField(), QStringLiteral("x"));
    // The id is kept as text because the sheet it came from is about to go. Each drop makes a
    // pending relationship with a new id, which is how the second sheet is told from the first.
    const QString first = sheet->model().pending().id;
    QTest::keyClick(sheet, Qt::Key_Escape);
    // The old sheet must be gone before the next drag; otherwise the layer could still hand back
    // the one being closed.
    QTRY_VERIFY_WITH_TIMEOUT(!designer.canvas->linkLayer().sheet(), 2000);
    designer.drag(QStringLiteral("t.Orders"), {200, 130});
    sheet = designer.canvas->linkLayer().sheet();
    ASSERT_TRUE(sheet);
    EXPECT_NE(sheet->model().pending().id, first);
    // The \"x\" typed into the first sheet has not carried over: the field is back at the
    // suggested name.
    EXPECT_EQ(sheet->manyNameField()->text(), QStringLiteral("Order"));
    sheet->reject();
    EXPECT_TRUE(designer.workspace.schema().relationships.isEmpty());
}

TEST(RelationshipViews, TheSheetRefusesInPlaceAndFollowsTheKind)
{
    Designer designer(customersAndOrders());
    designer.drag(QStringLiteral("t.Customers"), {620, 200});
    RelationshipSheet *sheet = designer.canvas->linkLayer().sheet();
    ASSERT_TRUE(sheet);
    // The caption reads as a piece of code on one Order and follows the name field, so after
    // typing \"date\" it says Order.date.
    EXPECT_EQ(sheet->manyCaptionLabel()->text(), QStringLiteral("<code>Order.Customer</code> gives the Customer."));
    EXPECT_TRUE(sheet->oneToManySection()->isVisible());
    EXPECT_FALSE(sheet->manyToManySection()->isVisible());

    // A name the table already uses: the sentence, the sheet open, nothing changed.
    sheet->manyNameField()->clear();
    // Orders already has a \"date\" field, so this name clashes. The clash is not reported while
    // typing; it shows once Return tries to connect.
    QTest::keyClicks(sheet->manyNameField(), QStringLiteral("date"));
    EXPECT_EQ(sheet->manyCaptionLabel()->text(), QStringLiteral("<code>Order.date</code> gives the Customer."));
    QTest::keyClick(sheet->manyNameField(), Qt::Key_Return);
    EXPECT_TRUE(sheet->problemRow()->isVisible());
    EXPECT_TRUE(sheet->problemLabel()->text().startsWith(QStringLiteral("\u201COrders\u201D already has something called \u201Cdate\u201D.")));
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(designer.workspace.schema().relationships.isEmpty());
    grab(*sheet, QStringLiteral("relationship-sheet-refused"));

    // The sheet is as tall as what it shows, whatever was shown before.
    const auto fits = [sheet] { return sheet->height() == sheet->heightForWidth(RelationshipSheet::sheetWidth); };
    // The check reads the height afresh at each call and compares it with the height the content
    // needs at the fixed sheet width. It runs once with the problem row showing and once after the
    // switch of kind has hidden parts, so both growing and shrinking are covered.
    EXPECT_TRUE(fits()) << "with the problem";

    // Empty, Connect is off and Return does nothing.
    sheet->manyNameField()->clear();
    // clear() changes the text without the signal QLineEdit sends for edits by the user. Typing
    // one letter and removing it empties the field the way a person would.
    QTest::keyClicks(sheet->manyNameField(), QStringLiteral("a"));
    QTest::keyClick(sheet->manyNameField(), Qt::Key_Backspace);
    EXPECT_FALSE(sheet->connectButton()->isEnabled());
    QTest::keyClick(sheet->manyNameField(), Qt::Key_Return);
    EXPECT_TRUE(sheet->isVisible());

    // The required toggle takes "Keep them, clear the link" away.
    sheet->ruleButton(2)->click();
    // The third rule was chosen just before. Requiring the link makes that rule impossible, so the
    // choice falls back to the first one. Unticking the box offers the third rule again but does
    // not choose it again.
    sheet->requiredBox()->click();
    EXPECT_TRUE(sheet->ruleButton(0)->isChecked());
    EXPECT_FALSE(sheet->ruleButton(2)->isEnabled());
    sheet->requiredBox()->click();
    EXPECT_TRUE(sheet->ruleButton(2)->isEnabled());
    EXPECT_TRUE(sheet->ruleButton(0)->isChecked());

    // Many-to-many: new names, the note instead of the rule, the problem gone.
    sheet->manyToManyButton()->click();
    EXPECT_FALSE(sheet->problemRow()->isVisible());
    // The field was empty with Connect off. Changing the kind fills in a new suggestion, now
    // plural because each order can have many customers, and that turns Connect on again.
    EXPECT_EQ(sheet->manyNameField()->text(), QStringLiteral("Customers"));
    EXPECT_EQ(sheet->summaryLabel()->text(),
              QStringLiteral("Any Customer can be assigned any number of Orders, and the other way round."));
    EXPECT_FALSE(sheet->oneToManySection()->isVisible());
    EXPECT_TRUE(sheet->manyToManySection()->isVisible());
    EXPECT_TRUE(sheet->connectButton()->isEnabled());
    EXPECT_TRUE(fits()) << "many-to-many, without the rule";
    grab(*sheet, QStringLiteral("relationship-sheet-many-to-many"));
    QTest::mouseClick(sheet->connectButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!designer.canvas->linkLayer().sheet(), 2000);
    ASSERT_EQ(designer.workspace.schema().relationships.size(), 1);
    EXPECT_EQ(designer.workspace.schema().relationships.first().kind, Relationship::Kind::manyToMany);
    // The line's own inputs are checked as well as the schema, since the line draws from its copy
    // of the relationship.
    EXPECT_EQ(designer.line()->inputs().relationship.kind, Relationship::Kind::manyToMany);
}

// Starts with the relationship already in the schema, so that hovering, clicking, the context menu
// and dimming are tested without going through the sheet.
TEST(RelationshipViews, LinesHoverSelectOnTheirBandAndOfferDeletion)
{
    Schema schema = customersAndOrders();
    SchemaBuilder::addOneToMany(schema, QStringLiteral("Customers"), QStringLiteral("Orders"), QStringLiteral("customer"),
                                QStringLiteral("orders"), Rule::prevent, false);
    Designer designer(schema);
    ProjectWorkspace &workspace = designer.workspace;
    RelationshipLineItem *line = designer.line();
    ASSERT_TRUE(line);
    const QString id = workspace.schema().relationships.first().id;
    EXPECT_TRUE(line->inputs().showsLabel);
    EXPECT_FALSE(line->isEmphasised());

    // Hover: only within 7 points of the curve.
    QTest::mouseMove(designer.viewport(), designer.onLine(0, {0, 12}));
    // The offsets 12, 0 and 30 points put the pointer outside, on and again outside the 7 point
    // band. The last move shows that the hover ends when the pointer leaves, not only that it
    // begins.
    EXPECT_FALSE(designer.canvas->model().hoveredRelationshipID());
    QTest::mouseMove(designer.viewport(), designer.onLine(0, {0, 0}));
    EXPECT_EQ(designer.canvas->model().hoveredRelationshipID(), id);
    EXPECT_TRUE(line->isEmphasised());
    grab(designer.window, QStringLiteral("relationship-hovered"));
    QTest::mouseMove(designer.viewport(), designer.onLine(0, {0, 30}));
    EXPECT_FALSE(designer.canvas->model().hoveredRelationshipID());
    EXPECT_FALSE(line->isEmphasised());

    // A click next to the line reaches the canvas, which clears the selection.
    workspace.setSelectedTableID(QStringLiteral("t.Orders"));
    // Orders was selected first, so an empty selection afterwards proves that the click got
    // through to the canvas instead of being swallowed by the line.
    QTest::mouseClick(designer.viewport(), Qt::LeftButton, {}, designer.onLine(0, {0, 12}));
    EXPECT_FALSE(workspace.selectedTableID());
    EXPECT_FALSE(workspace.selectedRelationshipID());

    // Its menu, through the canvas's own context menu event, with the pointer over it.
    const QPoint on = designer.onLine();
    // A hand-made context menu event does not move the pointer, so the hover has to be set by a
    // real move first. The assertion makes sure it was.
    QTest::mouseMove(designer.viewport(), on);
    ASSERT_EQ(designer.canvas->model().hoveredRelationshipID(), id);
    QContextMenuEvent event(QContextMenuEvent::Mouse, on, designer.viewport()->mapToGlobal(on));
    QApplication::sendEvent(designer.viewport(), &event);
    // The event returns with the menu still open, so the popup can be fetched here. Triggering an
    // action from code does not close a popup, hence the separate close().
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    ASSERT_TRUE(menu);
    EXPECT_EQ(actionTexts(*menu), QStringList{QStringLiteral("Delete Relationship")});
    menu->actions().first()->trigger();
    menu->close();
    EXPECT_TRUE(workspace.schema().relationships.isEmpty());
    EXPECT_EQ(workspace.undoCommandTitle(), QStringLiteral("Undo Delete Relationship"));
    QTRY_VERIFY_WITH_TIMEOUT(!designer.canvas->lineLayer().line(id), 1000);
    // The pointer has not moved, so no mouse event ends this hover. It has to be dropped because
    // its line went away, or the line would come back highlighted on undo.
    QTRY_VERIFY_WITH_TIMEOUT(!designer.canvas->model().hoveredRelationshipID(), 1000);
    workspace.undo();
    ASSERT_TRUE(designer.canvas->lineLayer().line(id));
    EXPECT_FALSE(designer.line()->isEmphasised()) << "what went away under the pointer is not hovered when it returns";

    // Dimmed while other tables are highlighted; no labels below 70 %.
    Schema three = workspace.schema();
    // Notes has no relationship, so selecting it highlights a table that the line does not touch.
    // The schema is a copy of the current one, so the line's relationship stays.
    three.tables.append(designTable(QStringLiteral("Notes"), {QStringLiteral("text")}, CanvasPoint{900, 500}));
    workspace.setSchema(three);
    workspace.setSelectedTableID(QStringLiteral("t.Notes"));
    EXPECT_TRUE(designer.line()->inputs().isDimmed);
    // Right after the selection the opacity is still above its target, which shows that it is
    // animated; the next check waits for the end value.
    EXPECT_GT(designer.line()->opacity(), RelationshipLineGeometry::dimmedOpacity) << "it fades";
    QTRY_COMPARE_WITH_TIMEOUT(designer.line()->opacity(), RelationshipLineGeometry::dimmedOpacity, 1000);
    // At 55 % the scale is under the 70 % limit, so the label is turned off and its rectangle is
    // empty.
    workspace.setCanvasScale(0.55);
    EXPECT_FALSE(designer.line()->inputs().showsLabel);
    EXPECT_TRUE(designer.line()->labelRect().isEmpty());
}

TEST(RelationshipViews, AQuietLabelKeepsTheLineFromRunningThroughItsWords)
{
    const LookColors colors = LookColors::current();
    // Painted straight into an image without a scene or a canvas, so the pixels depend only on the
    // inputs set here.
    RelationshipLineItem line;
    RelationshipLineItem::Inputs inputs;
    inputs.relationship.kind = Relationship::Kind::manyToMany;
    inputs.relationship.nameFromA = QStringLiteral("articles");
    inputs.relationship.nameFromB = QStringLiteral("tags");
    // A level line at half the image's height, with 20 pixels free at either end. Its middle is at
    // (170, 40), where the label sits, so both samples can be taken along one row. The two ends
    // share a hue, so the line's colour does not shift between them.
    inputs.path.start = {20, 40};
    inputs.path.end = {320, 40};
    inputs.path.startIsHorizontal = true;
    inputs.sourceColor = colors.hue(LookColors::Hue::red);
    inputs.targetColor = colors.hue(LookColors::Hue::red);
    line.setInputs(inputs);
    ASSERT_FALSE(line.isEmphasised());

    QImage image(340, 80, QImage::Format_ARGB32);
    image.fill(colors.windowBackground);
    {
        // The painter lives in its own block because painting must have ended before the image is
        // read.
        QPainter painter(&image);
        line.paint(&painter, nullptr, nullptr);
    }
    // Beside the words, inside the capsule, where the line passes underneath.
    const QRectF capsule = line.labelRect();
    // One sample lies 3 pixels inside the capsule's left edge, ahead of the words; the other lies
    // 12 pixels outside it, on the bare line.
    const QColor under = image.pixelColor(QPoint(int(capsule.left() + 3), int(capsule.center().y())));
    const QColor onLine = image.pixelColor(QPoint(int(capsule.left() - 12), int(capsule.center().y())));
    const auto distance = [](const QColor &a, const QColor &b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
    };
    ASSERT_GT(distance(onLine, colors.windowBackground), 150) << "the sample outside the capsule lies on the line";
    // Distances are the sum of the red, green and blue differences. If the bare line is 180 away
    // from the background, the spot under the capsule must be less than 30 away, so the line may
    // barely shine through.
    EXPECT_LT(distance(under, colors.windowBackground), distance(onLine, colors.windowBackground) / 6);
}

TEST(RelationshipViews, TheInspectorShowsATableAndWritesItsEdits)
{
    Schema schema = customersAndOrders();
    // The last argument makes the key required, which later takes the third delete rule away in
    // the inspector.
    SchemaBuilder::addOneToMany(schema, QStringLiteral("Customers"), QStringLiteral("Orders"), QStringLiteral("customer"),
                                QStringLiteral("orders"), Rule::prevent, true);
    Designer designer(schema);
    ProjectWorkspace &workspace = designer.workspace;
    SchemaInspectorView &inspector = *designer.inspector;
    EXPECT_EQ(inspector.width(), InspectorSettings::shared().shownWidth());

    workspace.setSelectedTableID(QStringLiteral("t.Customers"));
    EXPECT_TRUE(inspector.tableSection()->isVisible());
    EXPECT_FALSE(inspector.emptyState()->isVisible());
    EXPECT_EQ(inspector.tableName()->text(), QStringLiteral("Customers"));
    EXPECT_EQ(inspector.fieldCount()->text(), QStringLiteral("2"));
    EXPECT_EQ(inspector.relationshipCount()->text(), QStringLiteral("1"));
    EXPECT_FALSE(inspector.searchBox()->isChecked());
    EXPECT_TRUE(inspector.searchBox()->isEnabled());
    EXPECT_TRUE(inspector.searchSentence()->text().startsWith(QStringLiteral("Would search \u201Cname\u201D and \u201Ccity\u201D.")));

    inspector.searchBox()->click();
    // Each click is written to the schema at once; there is no step to confirm. The sentence
    // changes along with it, from what would be searched to how to call the search.
    EXPECT_EQ(workspace.schema().table(QStringLiteral("Customers"))->isSearchable, true);
    EXPECT_TRUE(inspector.searchSentence()->text().startsWith(QStringLiteral("`database.Customers.search(")));
    inspector.searchBox()->click();
    EXPECT_EQ(workspace.schema().table(QStringLiteral("Customers"))->isSearchable, false);

    inspector.noteEditor()->setFocus();
    QTest::keyClicks(inspector.noteEditor(), QStringLiteral("Who buys"));
    EXPECT_EQ(workspace.schema().table(QStringLiteral("Customers"))->note, QStringLiteral("Who buys"));
    // \"Who buys\" has 8 characters. Every key writes the note to the schema, which updates the
    // inspector in turn; if that refilled the editor, the cursor would jump and the text would
    // come out scrambled.
    EXPECT_EQ(inspector.noteEditor()->textCursor().position(), 8) << "typing keeps its place";
    grab(designer.window, QStringLiteral("inspector-table"));
    inspector.noteEditor()->selectAll();
    QTest::keyClick(inspector.noteEditor(), Qt::Key_Delete);
    // An emptied note is stored as no note at all, not as an empty text.
    EXPECT_FALSE(workspace.schema().table(QStringLiteral("Customers"))->note);
    EXPECT_TRUE(workspace.undoStack().isEmpty()) << "edits in the inspector record no undo step";

    // Orders has no text field left: only a number, a date and its key.
    workspace.setSelectedTableID(QStringLiteral("t.Orders"));
    // Orders also holds the relationship's key by now, yet the count is still 2: the key is not
    // counted as a field.
    EXPECT_EQ(inspector.fieldCount()->text(), QStringLiteral("2"));
    EXPECT_FALSE(inspector.searchBox()->isEnabled());
    EXPECT_EQ(inspector.searchSentence()->text(),
              QStringLiteral("This table has no text fields, so there would be nothing to search."));

    inspector.showDataButton()->click();
    EXPECT_EQ(workspace.activeTab(), EditorTab::data(QStringLiteral("Orders")));

    // The relationship's key is required: clearing the link is not offered.
    workspace.setSelectedRelationshipID(workspace.schema().relationships.first().id);
    // The relationship is selected while Orders still is, so the table selection is cleared by
    // hand. Clearing it leaves the relationship selected.
    workspace.setSelectedTableID(std::nullopt);
    EXPECT_TRUE(inspector.relationshipSection()->isVisible());
    EXPECT_FALSE(inspector.ruleButton(2)->isEnabled());
    EXPECT_TRUE(inspector.ruleBlock()->isVisible());
    EXPECT_FALSE(inspector.manyToManyNote()->isVisible());
    grab(designer.window, QStringLiteral("inspector-relationship"));

    workspace.setSelectedRelationshipID(std::nullopt);
    workspace.setSelectedTableID(QStringLiteral("t.Orders"));
    // Unlike the edits above, deleting a table does record an undo step, and the undo below brings
    // Orders back.
    inspector.deleteTableButton()->click();
    EXPECT_FALSE(workspace.schema().table(QStringLiteral("Orders")));
    EXPECT_TRUE(inspector.emptyState()->isVisible());
    grab(designer.window, QStringLiteral("inspector-nothing"));
    workspace.undo();
    EXPECT_TRUE(workspace.schema().table(QStringLiteral("Orders")));
}

TEST(RelationshipViews, TheInspectorIsTheSchemaPartOfTheWindow)
{
    EditorRegistry registry;
    SchemaInspectorView::registerPart(registry);
    // Registering fills in a factory that makes the inspector for a given workspace and
    // controller. It is asserted because it is called further down.
    ASSERT_TRUE(registry.schemaInspector);
    ApplicationController controller{ApplicationController::Environment{}};
    ProjectWorkspace workspace(memoryProject());
    // The window puts the part into its inspector column, as makeColumn does.
    std::unique_ptr<QWidget> part(registry.schemaInspector(EditorRegistry::Context::of(workspace, controller)));
    // The widget has no parent here, so a unique_ptr owns it. It is declared after the workspace
    // and the controller and is therefore destroyed before them.
    EXPECT_TRUE(qobject_cast<SchemaInspectorView *>(part.get()));
    std::unique_ptr<QWidget> column(SchemaInspectorView::makeColumn(workspace));
    ASSERT_TRUE(qobject_cast<InspectorColumn *>(column.get()));
    EXPECT_TRUE(qobject_cast<SchemaInspectorView *>(qobject_cast<InspectorColumn *>(column.get())->content()));
    // The column is as wide as the inspector plus its dividing line. Equal minimum and maximum
    // widths mean that a layout can neither stretch nor squeeze it.
    const int width = InspectorSettings::shared().shownWidth() + InspectorColumn::lineWidth;
    EXPECT_EQ(column->minimumWidth(), width);
    EXPECT_EQ(column->maximumWidth(), width);
}

TEST(RelationshipViews, LinesAndPanelsOnTheDarkDesktop)
{
    Schema schema;
    schema.tables = {designTable(QStringLiteral("Customers"), {QStringLiteral("name")}, CanvasPoint{50, 75}),
                     designTable(QStringLiteral("Orders"), {QStringLiteral("number")}, CanvasPoint{425, 75}),
                     designTable(QStringLiteral("Articles"), {QStringLiteral("headline")}, CanvasPoint{425, 350}),
                     designTable(QStringLiteral("Tags"), {QStringLiteral("title")}, CanvasPoint{50, 350}),
                     designTable(QStringLiteral("Notes"), {QStringLiteral("text")}, CanvasPoint{50, 550})};
    schema.tables[0].colorLabel = QStringLiteral("blue");
    schema.tables[1].colorLabel = QStringLiteral("orange");
    schema.tables[2].colorLabel = QStringLiteral("green");
    // The order of these three calls fixes the indices used below: 0 joins Customers and Orders, 1
    // joins Tags and Articles, 2 joins Orders and Articles. Notes stays unconnected.
    SchemaBuilder::addOneToMany(schema, QStringLiteral("Customers"), QStringLiteral("Orders"), QStringLiteral("customer"),
                                QStringLiteral("orders"), Rule::cascade, false);
    SchemaBuilder::addManyToMany(schema, QStringLiteral("Tags"), QStringLiteral("Articles"), QStringLiteral("articles"),
                                 QStringLiteral("tags"));
    SchemaBuilder::addOneToMany(schema, QStringLiteral("Orders"), QStringLiteral("Articles"), QStringLiteral("order"),
                                QStringLiteral("articles"), Rule::prevent, false);

    const QPalette light = QApplication::palette();
    // The dark palette is set before the views are built. The block below destroys them before the
    // light palette is put back for the tests that follow.
    QApplication::setPalette(LookColors::dark().palette());
    {
        Designer designer(schema);
        ProjectWorkspace &workspace = designer.workspace;
        workspace.setSelectedRelationshipID(workspace.schema().relationships.at(1).id);
        // The many-to-many line runs down from Tags' card to Articles' beside it: sideways,
        // dashed, the crow's foot at Articles.
        RelationshipLineItem *tags = designer.line(1);
        ASSERT_TRUE(tags);
        EXPECT_TRUE(tags->inputs().path.startIsHorizontal);
        EXPECT_TRUE(RelationshipLineGeometry::lineStroke(tags->inputs().relationship.kind, true).isDashed());
        EXPECT_TRUE(tags->isEmphasised());
        EXPECT_TRUE(designer.line(0)->inputs().isDimmed) << "Customers and Orders are neither of the two";
        // This line shares Articles with the selected relationship, and touching one of its two
        // tables is enough to stay undimmed.
        EXPECT_FALSE(designer.line(2)->inputs().isDimmed);
        QTRY_COMPARE_WITH_TIMEOUT(designer.line(0)->opacity(), RelationshipLineGeometry::dimmedOpacity, 1000);
        EXPECT_EQ(designer.inspector->kindValue()->text(), QStringLiteral("Many to many"));
        EXPECT_TRUE(designer.inspector->manyToManyNote()->isVisible());
        EXPECT_FALSE(designer.inspector->ruleBlock()->isVisible());
        grab(designer.window, QStringLiteral("relationship-lines-dark"));

        // Customers is placed at (50, 75), so the drop at (100, 100) lands on its card. The sheet
        // is rejected after the picture, so the schema keeps its three relationships.
        designer.drag(QStringLiteral("t.Notes"), {100, 100});
        RelationshipSheet *sheet = designer.canvas->linkLayer().sheet();
        ASSERT_TRUE(sheet);
        grab(*sheet, QStringLiteral("relationship-sheet-dark"));
        sheet->reject();

        workspace.setSelectedRelationshipID(std::nullopt);
        workspace.setSelectedTableID(QStringLiteral("t.Customers"));
        // Customers is one end of this line, so selecting the table brings the line back to full
        // opacity, again by a fade.
        QTRY_COMPARE_WITH_TIMEOUT(designer.line(0)->opacity(), 1.0, 1000);
        grab(designer.window, QStringLiteral("inspector-table-dark"));

        // A name longer than the column is wide leaves the column as it is.
        workspace.updateTable(QStringLiteral("t.Customers"), [](Table &table) {
            table.name = QStringLiteral("CustomersOfTheNorthernRegionArchivedBefore2020 and their addresses");
        });
        // Qt puts off layout changes to posted events. They are delivered here so that the widths
        // below are measured with the long name already laid out.
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
        EXPECT_EQ(designer.inspector->width(), InspectorSettings::shared().shownWidth());
        // The content must not be wider than the viewport, or a long name would push the inspector
        // sideways out of view.
        EXPECT_LE(designer.inspector->widget()->width(), designer.inspector->viewport()->width());
        // Two lines of it at most, the long word broken at the edge, the rest cut short.
        ElidedText *name = designer.inspector->tableName();
        const QStringList lines = name->shownLines();
        EXPECT_EQ(lines.size(), 2);
        EXPECT_TRUE(name->isElided());
        // The first word alone is wider than the column, so breaking at spaces would not be
        // enough. Each shown line is measured in the label's own font to prove that it fits.
        for (const QString &line : lines)
            EXPECT_LE(QFontMetricsF(name->font()).horizontalAdvance(line), name->width()) << line.toStdString();
        grab(designer.window, QStringLiteral("inspector-long-name-dark"));
    }
    QApplication::setPalette(light);
}
