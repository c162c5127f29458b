/*
 * Tests the logic behind the schema canvas without drawing it: zoom, card frames, dragging, adding
 * and deleting, highlighting, colour filters and arranging. The model keeps little of its own,
 * such as the drag, the hovered line and the colour filter; schema, selection, scale and undo
 * stack sit in the ProjectWorkspace it refers to. A test therefore changes the workspace or calls
 * the model, then reads the outcome back from either. Edits to the schema are also checked for
 * their undo steps, both by label and by number.
 */
#include "SchemaDesignerTestSupport.h"

#include "schemadesigner/SchemaCanvasModel.h"
#include "workspace/EditorTab.h"

#include <gtest/gtest.h>

using namespace brevastol;
using namespace brevastol::test;

namespace {

struct Canvas {
    ProjectWorkspace workspace{memoryProject()};
    // The model is built with a reference to the workspace, so the workspace has to be declared
    // first: members are constructed in order of declaration and destroyed in reverse. The schema
    // is set only after that, in the constructor body, so the model must pick up schemas that
    // arrive later.
    SchemaCanvasModel model{workspace};

    explicit Canvas(Schema schema = Schema()) { workspace.setSchema(std::move(schema)); }
    // The table must exist, since the lookup is dereferenced unchecked. The result is a copy, so
    // fetch it again after each change.
    Table table(const QString &name) const { return *workspace.schema().table(name); }
};

// Tests rely on the order here: tables 0 to 3 are Customer, Order, Note and Supplier, relationship
// 0 joins Customer to Order and relationship 1 joins Order to Note. Order is thus the middle of
// the chain, and Supplier has no relationship at all. Ids are addressed as "t." followed by the
// name, as in "t.Order".
Schema shop()
{
    Schema schema;
    schema.tables = {designTable(QStringLiteral("Customer"), {QStringLiteral("name")}, CanvasPoint{100, 100}),
                     designTable(QStringLiteral("Order"), {QStringLiteral("number")}, CanvasPoint{400, 100}),
                     designTable(QStringLiteral("Note"), {QStringLiteral("text")}, CanvasPoint{700, 100}),
                     designTable(QStringLiteral("Supplier"), {QStringLiteral("name")}, CanvasPoint{100, 400})};
    schema.relationships = {link(QStringLiteral("Customer"), QStringLiteral("Order"), Relationship::Kind::oneToMany,
                                 QStringLiteral("customer")),
                            link(QStringLiteral("Order"), QStringLiteral("Note"), Relationship::Kind::manyToMany)};
    return schema;
}

} // namespace

TEST(SchemaCanvasModel, ZoomStepsShowCutPercentagesWithinTheirLimits)
{
    struct Case {
        const char *name;
        double from;
        double step;
        QStringList shown;
    };
    // Percentages are cut and not rounded. 1.15 is stored as slightly less than 1.15, so one step
    // in from 1 shows 114%, and three steps out land just under 0.55 and show 54%. The limits are
    // 0.35 and 2, and the repeated last labels in the first two cases check that a further step
    // stays there.
    const QList<Case> cases{
        {"out from 100 %", 1, -0.15, {"85%", "70%", "54%", "39%", "35%", "35%"}},
        {"in from 100 %", 1, 0.15, {"114%", "129%", "144%", "159%", "174%", "189%", "200%", "200%"}},
        {"in from 35 %", 0.35, 0.15,
         {"50%", "65%", "80%", "95%", "110%", "125%", "140%", "154%", "169%", "184%", "199%", "200%"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas;
        // The scale belongs to the workspace, so a case can start at any zoom without stepping
        // there.
        canvas.workspace.setCanvasScale(c.from);
        QStringList shown;
        for (qsizetype i = 0; i < c.shown.size(); ++i) {
            canvas.model.zoom(c.step);
            shown.append(SchemaCanvasModel::zoomLabel(canvas.workspace.canvasScale()));
        }
        EXPECT_EQ(shown, c.shown);
    }

    Canvas canvas;
    // The scale runs 0.85, 0.70, 0.55, and only the third step makes the cards compact, so the
    // switch lies somewhere below 0.70.
    canvas.model.zoom(-0.15);
    EXPECT_FALSE(canvas.model.isCompact());
    canvas.model.zoom(-0.15);
    EXPECT_FALSE(canvas.model.isCompact()) << "70 % still shows full cards";
    canvas.model.zoom(-0.15);
    EXPECT_TRUE(canvas.model.isCompact());
    canvas.model.showActualSize();
    EXPECT_EQ(canvas.workspace.canvasScale(), 1);
}

TEST(SchemaCanvasModel, CardFramesFollowTheFieldsAndTheZoom)
{
    // Each shown field adds 26 to the height: three fields give 146 and two give 120. An empty
    // card is 94 high, the same as a card with one field, so it keeps the room of one row. Compact
    // cards are 36 high however many fields they have.
    Table table = designTable(QStringLiteral("T"), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    EXPECT_EQ(SchemaCanvasModel::cardFrame(table, false), QRectF(80, 80, 250, 146)) << "no position: at (80, 80)";
    EXPECT_EQ(SchemaCanvasModel::cardFrame(table, true), QRectF(80, 80, 250, 36));
    table.canvasPosition = CanvasPoint{300, 25};
    // A field managed by a relationship gets no row on the card, so three fields now measure like
    // two.
    table.fields[2].managedByRelationship = QStringLiteral("r");
    EXPECT_EQ(SchemaCanvasModel::cardFrame(table, false), QRectF(300, 25, 250, 120));
    table.fields.clear();
    EXPECT_EQ(SchemaCanvasModel::cardFrame(table, false).height(), 94);

    Canvas canvas(shop());
    EXPECT_EQ(canvas.model.cardFrame(QStringLiteral("Order")), QRectF(400, 100, 250, 94));
    // A name without a table gives no frame at all, so callers must check before they use it.
    EXPECT_FALSE(canvas.model.cardFrame(QStringLiteral("Ghost")));
}

TEST(SchemaCanvasModel, DraggingACardFollowsThePointerAndSnapsWhenReleased)
{
    Canvas canvas(shop());
    const QString id = QStringLiteral("t.Order");
    // The size passed in is the whole way from the start of the drag, not the way since the last
    // call. From (400, 100) this gives -100, held at 0, and 110.
    canvas.model.moveCard(id, QSizeF(-500, 10));
    EXPECT_EQ(canvas.table(QStringLiteral("Order")).canvasPosition, (CanvasPoint{0, 110})) << "kept at 0, not negative";
    EXPECT_EQ(canvas.model.draggingTableID(), id);
    canvas.model.moveCard(id, QSizeF(-262.6, -37.5));
    // Both values count from (400, 100) again and not from the (0, 110) just shown: 400 - 262.6 =
    // 137.4 and 100 - 37.5 = 62.5. The first needs a tolerance because 262.6 has no exact binary
    // form, while 62.5 does.
    const CanvasPoint moved = *canvas.table(QStringLiteral("Order")).canvasPosition;
    EXPECT_NEAR(moved.x, 137.4, 1e-9) << "measured from where the drag began, not snapped yet";
    EXPECT_EQ(moved.y, 62.5);
    canvas.model.finishMove(id);
    // Releasing snaps to multiples of 25. 137.4 is just short of the midpoint 137.5 and goes down
    // to 125; 62.5 is exactly halfway and goes up to 75.
    EXPECT_EQ(canvas.table(QStringLiteral("Order")).canvasPosition, (CanvasPoint{125, 75}));
    EXPECT_FALSE(canvas.model.draggingTableID());
    EXPECT_FALSE(canvas.model.dragTracker().isDragging());

    // Twice in a row is one undo step, which puts the card back where it was.
    canvas.model.moveCard(id, QSizeF(50, 50));
    canvas.model.finishMove(id);
    // The second drag started from (125, 75), yet undo returns to (400, 100), so the merged step
    // must keep the position from before the first drag.
    EXPECT_EQ(labels(canvas.workspace.undoStack()), QStringList{QStringLiteral("Move Order")});
    canvas.workspace.undo();
    EXPECT_EQ(canvas.table(QStringLiteral("Order")).canvasPosition, (CanvasPoint{400, 100}));

    // A card without a position starts its drag from (80, 80); beyond the usual surface
    // is allowed, and the scene grows to reach it.
    Canvas far(Schema{1, {designTable(QStringLiteral("Far"))}, {}});
    far.model.moveCard(QStringLiteral("t.Far"), QSizeF(5000, 4000));
    far.model.finishMove(QStringLiteral("t.Far"));
    // 80 + 5000 = 5080 and 80 + 4000 = 4080, which snap to 5075 and 4075.
    EXPECT_EQ(far.table(QStringLiteral("Far")).canvasPosition, (CanvasPoint{5075, 4075}));
    // The scene ends at the card's far edge plus the margin. The card is 250 wide and, without
    // fields, 94 high. Cards that stay well inside, as in the shop below, leave the scene at 4000
    // by 3000.
    EXPECT_EQ(far.model.sceneRect(), QRectF(0, 0, 5075 + 250 + SchemaCanvasModel::sceneMargin,
                                            4075 + 94 + SchemaCanvasModel::sceneMargin));
    EXPECT_EQ(Canvas(shop()).model.sceneRect(), QRectF(0, 0, 4000, 3000));
}

TEST(SchemaCanvasModel, ANewFieldTakesTheFirstNameNothingOnTheTableUses)
{
    struct Case {
        const char *name;
        QStringList fields;
        QStringList hiddenFields;
        bool relationshipNamedField3 = false;
        QString expected;
    };
    // The number counts up from 1 until nothing on the table bears the name. Fields hidden from
    // the card and property names given by relationships block a name just as visible fields do,
    // so in the last case field3 is skipped although no field is called that.
    const QList<Case> cases{
        {"a fresh table", {QStringLiteral("name")}, {}, false, QStringLiteral("field1")},
        {"1 and 2 taken", {QStringLiteral("field1"), QStringLiteral("field2")}, {}, false, QStringLiteral("field3")},
        {"a key field blocks its name", {QStringLiteral("field1")}, {QStringLiteral("field2")}, false,
         QStringLiteral("field3")},
        {"a relationship property blocks its name", {QStringLiteral("field1"), QStringLiteral("field2")}, {}, true,
         QStringLiteral("field4")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Schema schema;
        Table table = designTable(QStringLiteral("Order"), c.fields);
        for (const QString &hidden : c.hiddenFields) {
            Field key;
            key.id = hidden;
            key.name = hidden;
            key.managedByRelationship = QStringLiteral("r");
            table.fields.append(key);
        }
        schema.tables = {table, designTable(QStringLiteral("Line"))};
        if (c.relationshipNamedField3) {
            Relationship lines = link(QStringLiteral("Order"), QStringLiteral("Line"));
            // This end's name is a property of Order, so it shares the space of names with Order's
            // fields. The table Line is there only to be the other end.
            lines.nameFromA = QStringLiteral("field3");
            schema.relationships.append(lines);
        }
        Canvas canvas(schema);
        canvas.workspace.setSelectedTableID(table.id);
        canvas.model.addFieldToSelectedTable();
        // The copy is held in a local variable because the reference below points into its list of
        // fields.
        const Table changed = canvas.table(QStringLiteral("Order"));
        const Field &added = changed.fields.last();
        EXPECT_EQ(added.name, c.expected);
        EXPECT_EQ(added.type, FieldType::text);
        EXPECT_EQ(added.scale, 2);
        EXPECT_FALSE(added.required || added.unique || added.indexed || added.isComputed());
        EXPECT_EQ(added.id, added.id.toLower());
        // Adding a field also asks for the field editor, and the request has to carry the id of
        // the field just created.
        EXPECT_EQ(canvas.workspace.fieldEditorRequest(), (FieldEditorRequest{table.id, added.id, true}));
        EXPECT_EQ(labels(canvas.workspace.undoStack()), QStringList{QStringLiteral("Add Field")});
    }

    // A system column's name is taken as well; without a selection nothing happens.
    Canvas canvas(Schema{1, {designTable(QStringLiteral("T"), {QStringLiteral("id")})}, {}});
    canvas.model.addFieldToSelectedTable();
    EXPECT_EQ(fieldNames(canvas.table(QStringLiteral("T"))), QStringList{QStringLiteral("id")});
    EXPECT_TRUE(canvas.workspace.undoStack().isEmpty());
    // The id of a table that does not exist counts as no selection, so neither the schema nor the
    // undo stack may change.
    canvas.workspace.setSelectedTableID(QStringLiteral("t.Gone"));
    canvas.model.addFieldToSelectedTable();
    EXPECT_TRUE(canvas.workspace.undoStack().isEmpty());
}

TEST(SchemaCanvasModel, SelectionDecidesWhatIsHighlighted)
{
    Canvas canvas(shop());
    // Without a selection there is no set of names at all, which differs from an empty set:
    // nothing is dimmed.
    EXPECT_FALSE(canvas.model.highlightedTableNames());
    EXPECT_FALSE(canvas.model.isDimmed(QStringLiteral("Supplier")));

    // A selected table highlights itself and its direct neighbours. Order has relationships with
    // Customer and Note, so only Supplier is dimmed.
    canvas.model.selectTable(QStringLiteral("t.Order"));
    EXPECT_EQ(canvas.model.highlightedTableNames(),
              (QSet<QString>{QStringLiteral("Order"), QStringLiteral("Customer"), QStringLiteral("Note")}));
    EXPECT_TRUE(canvas.model.isDimmed(QStringLiteral("Supplier")));

    const QString orders = canvas.workspace.schema().relationships.at(0).id;
    // A relationship highlights just its two ends, so Note drops out. On Order, the many side, the
    // field customer lights up together with id; on Customer it is id alone.
    canvas.workspace.setSelectedRelationshipID(orders);
    EXPECT_EQ(canvas.model.highlightedTableNames(), (QSet<QString>{QStringLiteral("Customer"), QStringLiteral("Order")}));
    EXPECT_EQ(canvas.model.highlightedFields(QStringLiteral("Order")),
              (QSet<QString>{QStringLiteral("customer"), QStringLiteral("id")}));
    EXPECT_EQ(canvas.model.highlightedFields(QStringLiteral("Customer")), QSet<QString>{QStringLiteral("id")});
    EXPECT_TRUE(canvas.model.highlightedFields(QStringLiteral("Note")).isEmpty());

    // A hovered line wins over the selected one; leaving it returns to the selection.
    const QString notes = canvas.workspace.schema().relationships.at(1).id;
    // The line between Order and Note is many-to-many, so Note lights up its id and has no key
    // field to add. Customer is not an end of it and loses its highlight while the pointer stays.
    canvas.model.setHoveredRelationshipID(notes);
    EXPECT_EQ(canvas.model.highlightedFields(QStringLiteral("Note")), QSet<QString>{QStringLiteral("id")});
    EXPECT_TRUE(canvas.model.highlightedFields(QStringLiteral("Customer")).isEmpty());
    canvas.model.setHoveredRelationshipID(std::nullopt);
    EXPECT_EQ(canvas.model.highlightedFields(QStringLiteral("Customer")), QSet<QString>{QStringLiteral("id")});

    // A selected relationship id that names nothing leaves it to the selected table.
    canvas.workspace.setSelectedRelationshipID(QStringLiteral("r.gone"));
    canvas.workspace.setSelectedTableID(QStringLiteral("t.Supplier"));
    // Supplier has no relationships, so its highlighted set holds nothing but itself.
    EXPECT_EQ(canvas.model.highlightedTableNames(), QSet<QString>{QStringLiteral("Supplier")});

    canvas.model.clearSelection();
    EXPECT_FALSE(canvas.workspace.selectedTableID());
    EXPECT_FALSE(canvas.workspace.selectedRelationshipID());

    // A click on a card selects its table and leaves no relationship selected.
    canvas.workspace.setSelectedRelationshipID(orders);
    canvas.model.selectTable(QStringLiteral("t.Note"));
    EXPECT_EQ(canvas.workspace.selectedTableID(), QStringLiteral("t.Note"));
    EXPECT_FALSE(canvas.workspace.selectedRelationshipID());
    // The call takes a table id, while the data tab it opens is identified by the table's name.
    canvas.model.openTableData(QStringLiteral("t.Customer"));
    EXPECT_EQ(canvas.workspace.activeTab(), EditorTab::data(QStringLiteral("Customer")));
}

TEST(SchemaCanvasModel, AColourFilterShowsItsGroupWithWhatHangsOffIt)
{
    Schema schema = shop();
    schema.tables[0].colorLabel = QStringLiteral("blue");
    Canvas canvas(schema);
    EXPECT_EQ(canvas.model.colorGroups(), QStringList{QStringLiteral("blue")});

    // A label outside the six, and one on a hidden link table, form no group.
    schema.tables[3].colorLabel = QStringLiteral("Red");
    Table linkTable = designTable(QStringLiteral("link_Order_notes"));
    // This marks the table as belonging to a relationship, which keeps it off the canvas, so its
    // valid green label must not appear as a group.
    linkTable.managedByRelationship = QStringLiteral("Order.Note");
    linkTable.colorLabel = QStringLiteral("green");
    schema.tables.append(linkTable);
    canvas.workspace.setSchema(schema);
    EXPECT_EQ(canvas.model.colorGroups(), QStringList{QStringLiteral("blue")});

    schema.tables[3].colorLabel = QStringLiteral("red");
    // Customer and Note now share blue, which must still be listed once.
    schema.tables[2].colorLabel = QStringLiteral("blue");
    canvas.workspace.setSchema(schema);
    EXPECT_EQ(canvas.model.colorGroups(), (QStringList{QStringLiteral("blue"), QStringLiteral("red")}));

    canvas.model.setColorFilter(QStringLiteral("red"));
    EXPECT_EQ(tableNames(canvas.model.shownTables()), QStringList{QStringLiteral("Supplier")});
    // Order has no label but is related to both blue tables, so it is shown with them. Supplier is
    // related to neither and stays out, just as it stood alone under red.
    canvas.model.setColorFilter(QStringLiteral("blue"));
    EXPECT_EQ(tableNames(canvas.model.shownTables()),
              (QStringList{QStringLiteral("Customer"), QStringLiteral("Order"), QStringLiteral("Note")}));

    // The last red table losing its label leaves the filter, and an empty canvas.
    canvas.model.setColorFilter(QStringLiteral("red"));
    schema.tables[3].colorLabel.reset();
    canvas.workspace.setSchema(schema);
    // The filter is not reset when its group disappears; it has to be taken off explicitly.
    EXPECT_TRUE(canvas.model.shownTables().isEmpty());
    EXPECT_EQ(canvas.model.colorFilter(), QStringLiteral("red"));
    canvas.model.setColorFilter(std::nullopt);
    // The schema holds five tables by now, but the link table stays hidden even without a filter.
    EXPECT_EQ(canvas.model.shownTables().size(), 4);
}

TEST(SchemaCanvasModel, TablesAreAddedAtFreeSpotsDeletedAndArranged)
{
    Canvas canvas;
    canvas.model.addTable();
    EXPECT_EQ(canvas.table(QStringLiteral("table1")).canvasPosition, (CanvasPoint{100, 100}));
    EXPECT_EQ(canvas.workspace.selectedTableID(), canvas.table(QStringLiteral("table1")).id);
    canvas.model.addTable();
    // The spot at (100, 100) is taken, so the second table goes 300 to the right, which clears the
    // card's width of 250.
    EXPECT_EQ(canvas.table(QStringLiteral("table2")).canvasPosition, (CanvasPoint{400, 100}));

    // Adding a table also selects it, so this deletes table2 and leaves table1. The selection is
    // cleared with it, which is why the second call finds nothing to delete.
    canvas.model.deleteSelectedTable();
    EXPECT_FALSE(canvas.workspace.schema().table(QStringLiteral("table2")));
    EXPECT_FALSE(canvas.workspace.selectedTableID());
    canvas.model.deleteSelectedTable();
    EXPECT_EQ(canvas.workspace.schema().tables.size(), 1) << "nothing chosen, nothing deleted";

    Canvas shopCanvas(shop());
    // Columns are 340 apart, a card's width of 250 plus 90, and the next row starts 164 lower, a
    // one-field card's height of 94 plus 70. Order, the many side of its relationship with
    // Customer, goes into the second row; the other three share the first.
    shopCanvas.model.arrangeAutomatically();
    EXPECT_EQ(shopCanvas.table(QStringLiteral("Customer")).canvasPosition, (CanvasPoint{60, 60}));
    EXPECT_EQ(shopCanvas.table(QStringLiteral("Note")).canvasPosition, (CanvasPoint{400, 60}));
    EXPECT_EQ(shopCanvas.table(QStringLiteral("Supplier")).canvasPosition, (CanvasPoint{740, 60}));
    EXPECT_EQ(shopCanvas.table(QStringLiteral("Order")).canvasPosition, (CanvasPoint{60, 224}));
    EXPECT_EQ(labels(shopCanvas.workspace.undoStack()), QStringList{QStringLiteral("Arrange Automatically")});

    // Arranging again moves nothing and records nothing; one Undo puts every card back.
    shopCanvas.model.arrangeAutomatically();
    EXPECT_EQ(shopCanvas.workspace.undoStack().size(), 1);
    shopCanvas.workspace.undo();
    // shop() builds a fresh schema with the original positions, so it can serve as the expected
    // state after undo.
    EXPECT_EQ(shopCanvas.table(QStringLiteral("Customer")).canvasPosition, shop().tables.at(0).canvasPosition);
    EXPECT_EQ(shopCanvas.table(QStringLiteral("Order")).canvasPosition, shop().tables.at(1).canvasPosition);
}
