/*
 * Edits tables and relationships through a ProjectWorkspace and checks the side effects: names and
 * places of new tables, undo steps, selection, open tabs, edited marks and console lines. Tests
 * that need full control of the tables start from an in-memory project and replace its schema; the
 * others use the Workbench with its ready-made tables and relationships. The last test also saves
 * and fills the development database, since recomputing works on stored records.
 */
#include "WorkspaceWorkbench.h"

#include "Data/DatabaseSession.h"
#include "Forms/Application/ApplicationRuntime.h"

#include <gtest/gtest.h>

using namespace brevastol;
using namespace brevastol::test;

namespace {

// The id is built from the name, so tables placed in one schema need different names. Without a
// position the table exists but has no card on the canvas.
Table placed(const QString &name, std::optional<CanvasPoint> position)
{
    Table table = Workbench::table(QStringLiteral("t.") + name, name, QStringLiteral("name"));
    table.canvasPosition = position;
    return table;
}

} // namespace

// Spots are tried from (100, 100) in steps of 300 to the right, up to 1300, and then 260 further
// down. A spot is taken when a card lies less than 60 points away: a card at 160 is exactly 60
// from 100 and leaves it free, one at 159 is 59 away and pushes the new table on to 400.
TEST(ProjectWorkspaceSchemaEditing, ANewTableTakesTheFirstFreeSpotRowByRow)
{
    struct Case {
        const char *name;
        QList<std::optional<CanvasPoint>> taken;
        CanvasPoint free;
    };
    const QList<Case> cases{
        {"an empty canvas", {}, {100, 100}},
        {"two cards in the first row", {CanvasPoint{100, 100}, CanvasPoint{400, 100}}, {700, 100}},
        {"the first row full",
         {CanvasPoint{100, 100}, CanvasPoint{400, 100}, CanvasPoint{700, 100}, CanvasPoint{1000, 100}, CanvasPoint{1300, 100}},
         {100, 360}},
        {"a card exactly 60 points away", {CanvasPoint{160, 100}}, {100, 100}},
        {"a card 59 points away", {CanvasPoint{159, 100}}, {400, 100}},
        {"a card below within reach", {CanvasPoint{100, 159}}, {400, 100}},
        {"tables without a place", {std::nullopt, std::nullopt}, {100, 100}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ProjectWorkspace workspace(memoryProject());
        Schema schema;
        // The index gives the tables the names T0, T1 and so on, and with them different ids.
        for (int i = 0; i < c.taken.size(); ++i)
            schema.tables.append(placed(QStringLiteral("T%1").arg(i), c.taken[i]));
        workspace.setSchema(schema);
        EXPECT_EQ(workspace.freeCanvasPosition(), c.free);
    }

    // A link table of a relationship takes no room.
    ProjectWorkspace workspace(memoryProject());
    Schema schema;
    Table link = placed(QStringLiteral("link"), CanvasPoint{100, 100});
    // This mark is what makes it a link table. Without it the card would occupy (100, 100) and the
    // answer would be (400, 100).
    link.managedByRelationship = QStringLiteral("r");
    schema.tables = {link};
    workspace.setSchema(schema);
    EXPECT_EQ(workspace.freeCanvasPosition(), (CanvasPoint{100, 100}));
}

TEST(ProjectWorkspaceSchemaEditing, ANewTableIsNamedByTheFirstFreeNumber)
{
    ProjectWorkspace workspace(memoryProject());
    Schema schema;
    // A link table takes no room on the canvas, but its name still counts as taken, so the first
    // new table becomes table2.
    Table hidden = placed(QStringLiteral("table1"), std::nullopt);
    hidden.managedByRelationship = QStringLiteral("r");
    schema.tables = {hidden};
    workspace.setSchema(schema);

    const Table second = workspace.addTable(CanvasPoint{10, 20});
    EXPECT_EQ(second.name, QStringLiteral("table2"));
    EXPECT_EQ(workspace.selectedTableID(), second.id);
    EXPECT_EQ(second.id, second.id.toLower());
    // fromString gives a null id for text that is not a UUID, so this together with the line above
    // demands a well-formed id in lower case.
    EXPECT_EQ(QUuid::fromString(second.id).isNull(), false);
    ASSERT_EQ(second.fields.size(), 1);
    const Field &field = second.fields.first();
    EXPECT_EQ(field.name, QStringLiteral("name"));
    EXPECT_EQ(field.type, FieldType::text);
    EXPECT_TRUE(field.required);
    EXPECT_FALSE(field.unique || field.indexed);
    EXPECT_EQ(field.scale, 2);
    EXPECT_FALSE(field.managedByRelationship || field.note || field.computation);
    EXPECT_EQ(second.canvasPosition, (CanvasPoint{10, 20}));
    EXPECT_FALSE(second.colorLabel || second.note || second.isSearchable);

    Schema without = workspace.schema();
    // Takes the link table out and leaves table2. The next name is then table1: the lowest free
    // number is used, not the highest plus one.
    without.tables.removeFirst();
    workspace.setSchema(without);
    EXPECT_EQ(workspace.addTable(CanvasPoint{}).name, QStringLiteral("table1"));
    // Two tables were added, yet one step is on the stack. Replacing the schema with setSchema
    // adds no step of its own.
    EXPECT_EQ(labels(workspace.undoStack()), (QStringList{"Add Table"}));
}

TEST(ProjectWorkspaceSchemaEditing, DeletingATableTakesItsRelationshipsAndDataTabAlong)
{
    Workbench bench;
    ProjectWorkspace &workspace = *bench.workspace;
    // A copy taken before anything is deleted, to compare with the undo snapshots and with the
    // model after the undo.
    const Schema before = workspace.schema();
    workspace.setSelectedTableID(QStringLiteral("t.orders"));
    // Table and relationship are both selected beforehand, so that the empty selections after the
    // deletion mean something.
    workspace.setSelectedRelationshipID(bench.relationship(0).id);
    workspace.openTab(EditorTab::form(QStringLiteral("Start")));
    workspace.openTab(EditorTab::tableScript(QStringLiteral("Orders"), QStringLiteral("onSaved.js")));
    // Opened last, so the data tab is the active one when its table goes and the workspace has to
    // choose another.
    workspace.openTab(EditorTab::data(QStringLiteral("Orders")));

    workspace.deleteTable(QStringLiteral("t.orders"));

    // One step with the table's name, not one more per relationship: a single Undo brings
    // everything back and leaves no step behind that would change nothing.
    EXPECT_EQ(labels(workspace.undoStack()), (QStringList{"Delete Orders"}));
    // The snapshot must hold the model from before the first removal. If a relationship were taken
    // out before the step was recorded, it would be missing here.
    for (const Snapshot &snapshot : workspace.undoStack())
        EXPECT_EQ(snapshot.value<SchemaDocument>(), before);
    EXPECT_FALSE(workspace.selectedTableID());
    EXPECT_FALSE(workspace.selectedRelationshipID());
    EXPECT_EQ(workspace.openTabs(),
              (QList<EditorTab>{EditorTab::schema(), EditorTab::form(QStringLiteral("Start")),
                                EditorTab::tableScript(QStringLiteral("Orders"), QStringLiteral("onSaved.js"))}));
    // The schema tab becomes active, not the script tab that stood next to the closed one. That
    // script tab stays open although its table is gone.
    EXPECT_EQ(workspace.activeTab(), EditorTab::schema());

    workspace.undo();
    EXPECT_EQ(workspace.schema(), before);
    // Names that match nothing do nothing and record nothing.
    workspace.deleteTable(QStringLiteral("t.none"));
    workspace.deleteRelationship(QStringLiteral("r.none"));
    EXPECT_EQ(workspace.undoStack().size(), 1);
}

TEST(ProjectWorkspaceSchemaEditing, OnlyAKeyFieldTheRelationshipPlacedGoesWithIt)
{
    Workbench bench;
    ProjectWorkspace &workspace = *bench.workspace;
    const Relationship oneToMany = bench.relationship(0);
    // The name is dereferenced below, so the test stops here if the relationship has no key field.
    ASSERT_TRUE(oneToMany.foreignKeyField);
    // A plain field of the same name: the relationship did not place it.
    workspace.updateTable(QStringLiteral("t.orders"), [&](Table &table) {
        for (Field &field : table.fields) {
            if (field.name == *oneToMany.foreignKeyField)
                field.managedByRelationship.reset();
        }
    });
    workspace.deleteRelationship(oneToMany.id);
    EXPECT_TRUE(workspace.schema().table(QStringLiteral("Orders"))->field(*oneToMany.foreignKeyField));
    // The relationship itself is gone and the bench's other one remains, so the field was not kept
    // merely because nothing was deleted.
    EXPECT_EQ(workspace.schema().relationships.size(), 1);
}

// The new name equals the old one, so there must be no undo step, no console line and no unsaved
// mark; otherwise leaving a name box unchanged would count as an edit.
TEST(ProjectWorkspaceSchemaEditing, RenamingToTheSameNameDoesNothing)
{
    Workbench bench;
    bench.workspace->renameTable(QStringLiteral("t.customers"), QStringLiteral("Customers"));
    bench.workspace->renameField(QStringLiteral("name"), QStringLiteral("Customers"), QStringLiteral("name"));
    EXPECT_TRUE(bench.workspace->undoStack().isEmpty());
    EXPECT_TRUE(bench.workspace->console().isEmpty());
    EXPECT_FALSE(bench.workspace->hasUnsavedChanges());
}

// Two marks with different reach: a table's mark covers its contents and its place, the schema's
// mark covers which tables there are. Both compare with the model of the last save.
TEST(ProjectWorkspaceSchemaEditing, EditedMarksCompareWithTheSavedDataModel)
{
    Workbench bench;
    ProjectWorkspace &workspace = *bench.workspace;
    EXPECT_FALSE(workspace.schemaDiffersFromSaved());
    EXPECT_FALSE(workspace.isTableEdited(QStringLiteral("Customers")));
    // A name found in neither the current nor the saved model counts as unedited.
    EXPECT_FALSE(workspace.isTableEdited(QStringLiteral("Nowhere")));

    workspace.updateTable(QStringLiteral("t.customers"), [](Table &table) { table.canvasPosition = CanvasPoint{1, 2}; });
    EXPECT_TRUE(workspace.isTableEdited(QStringLiteral("Customers")));
    // Inside a table only: the schema row stays unmarked.
    EXPECT_FALSE(workspace.schemaDiffersFromSaved());

    const Table added = workspace.addTable(workspace.freeCanvasPosition());
    // The saved model has no table of this name, and that alone counts as a difference.
    EXPECT_TRUE(workspace.isTableEdited(added.name));
    EXPECT_TRUE(workspace.schemaDiffersFromSaved());

    workspace.deleteTable(QStringLiteral("t.products"));
    // The table is no longer in the current model, so the mark can only come from the saved one.
    // The save below makes the two agree and clears it.
    EXPECT_TRUE(workspace.isTableEdited(QStringLiteral("Products")));
    workspace.save();
    EXPECT_FALSE(workspace.schemaDiffersFromSaved());
    EXPECT_FALSE(workspace.isTableEdited(QStringLiteral("Products")));
}

TEST(ProjectWorkspaceSchemaEditing, RecomputingReportsItsProgressEveryFiveHundredRecords)
{
    Workbench bench;
    ProjectWorkspace &workspace = *bench.workspace;
    workspace.updateTable(QStringLiteral("t.customers"), [](Table &table) {
        Field shout;
        shout.id = QStringLiteral("f.shout");
        shout.name = QStringLiteral("shout");
        // Each record's value depends on its name field, so every customer created below has
        // something to compute.
        shout.computation = FieldComputation::makeExpression(QStringLiteral("name + \"!\""));
        table.fields.append(shout);
    });
    // Has to come before the records: the save brings the development database in line with the
    // model, including the new field, and provides the runtime used next.
    workspace.save();
    const std::shared_ptr<DatabaseSession> session = workspace.editingRuntime()->sharedSession();
    // One transaction around all 1200 records spares SQLite a commit for each of them.
    session->transaction([&] {
        for (int i = 0; i < 1200; ++i) {
            const RecordPointer record = session->create(QStringLiteral("Customers"));
            record->setStoredValue(SQLiteValue::text(QStringLiteral("c%1").arg(i)), QStringLiteral("name"));
            session->save(record);
        }
    });
    // Drops the lines the save left behind, so that the list compared below holds only those of
    // the recomputing.
    workspace.setConsole({});

    workspace.recomputeComputedFields(QStringLiteral("Customers"));

    QStringList texts;
    for (const ConsoleMessage &message : workspace.console())
        texts.append(message.text);
    // 1200 records make two full groups of 500 and a rest of 200. The rest is reported too, with
    // the total reached, before the closing line.
    EXPECT_EQ(texts, (QStringList{"Recomputing Customers: 500 of 1200", "Recomputing Customers: 1000 of 1200",
                                  "Recomputing Customers: 1200 of 1200", "“Customers” is up to date."}));
}
