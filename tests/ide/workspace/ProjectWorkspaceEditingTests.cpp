/*
 * Performs editing operations on a workspace and checks what they leave in the project folder, on
 * the undo stack and in the console. Tables of cases go to runCases, which takes a fresh bench,
 * runs one operation, compares the Undo title, saves, reopens the project from disk for the check,
 * then undoes, saves again and compares the folder with its first state. The order matters: the
 * folder is read before the operation, and a save precedes both later readings. Two further tests
 * drive a bench directly, for the scripts and console line of a rename and for operations the
 * workspace refuses.
 */
#include "WorkspaceWorkbench.h"
#include "workspace/UndoHistory.h"

#include <gtest/gtest.h>

using namespace brevastol;
using namespace brevastol::test;

namespace {

using Operation = std::function<void(Workbench &)>;
using Check = std::function<void(const BrevastolProject &saved)>;

// One row for runCases. The operation has to leave exactly one new step on top of the undo stack,
// because a single undo must bring the folder back to its first state.
struct Case {
    const char *name;
    Operation operation;
    // The label the Undo command then offers.
    QString label;
    // What the folder holds after the operation and a save.
    Check check;
};

// An ASSERT that fails in this function returns from it, so the remaining cases are not run. One
// that fails inside a check lambda leaves just that lambda, and the undo half still runs for the
// same case.
void runCases(const QList<Case> &cases)
{
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new bench for each pass keeps the edits and undo steps of one case away from the next.
        Workbench bench;
        const FolderDesign before = FolderDesign::read(bench.path);

        c.operation(bench);
        // Tested before the title, because a refused operation can still record its step; a
        // matching title alone would not prove that the operation worked.
        ASSERT_FALSE(bench.workspace->lastError()) << bench.workspace->lastError()->description().toStdString();
        EXPECT_EQ(bench.workspace->undoCommandTitle(), QStringLiteral("Undo ") + c.label);
        bench.workspace->save();
        ASSERT_FALSE(bench.workspace->lastError()) << bench.workspace->lastError()->description().toStdString();
        // Opening the folder again makes the check see what was written, not what the workspace
        // holds in memory.
        c.check(BrevastolProject::open(bench.path));

        // One undo takes the whole operation back, also in the folder.
        const qsizetype steps = bench.workspace->undoHistory().undoStack().size();
        // The steps were counted after the save, so the difference of one belongs to the undo
        // alone.
        bench.workspace->undo();
        EXPECT_EQ(bench.workspace->undoHistory().undoStack().size(), steps - 1);
        // The comparison reads the folder, so the undone state has to be saved first.
        bench.workspace->save();
        ASSERT_FALSE(bench.workspace->lastError()) << bench.workspace->lastError()->description().toStdString();
        EXPECT_EQ(FolderDesign::read(bench.path), before);
    }
}

// Returns the first object whose name matches exactly, or null when there is none. The pointer
// leads into the form's own list, so it must not outlive the form passed in.
const FormObject *object(const FormDefinition &form, const QString &name)
{
    for (const FormObject &each : form.objects) {
        if (each.name == name)
            return &each;
    }
    return nullptr;
}

// Lists the bindings of the detail band in object order. An object without a binding adds an empty
// string, so it still shows up when whole lists are compared; a report without a detail band gives
// an empty list.
QStringList detailBindings(const ReportDefinition &report)
{
    QStringList bindings;
    if (const std::optional<ReportBand> detail = report.band(BandKind::detail)) {
        for (const ReportObject &each : detail->objects)
            bindings.append(each.binding.value_or(QString()));
    }
    return bindings;
}

} // namespace

TEST(ProjectWorkspaceEditing, TableAndRelationshipOperationsAreOneUndoStepEach)
{
    // The rows rely on the bench's starting design: three tables and two relationships, both of
    // which involve Orders. Relationship 0 is the one-to-many between Customers and Orders,
    // relationship 1 the many-to-many.
    runCases({
        {"add a table", [](Workbench &b) { b.workspace->addTable(b.workspace->freeCanvasPosition()); }, "Add Table",
         [](const BrevastolProject &saved) {
             const std::optional<Table> added = saved.schema.table(QStringLiteral("table1"));
             // Has to be an ASSERT, since the lines below dereference the optional; the size is
             // asserted next because first() needs a non-empty list.
             ASSERT_TRUE(added);
             ASSERT_EQ(added->fields.size(), 1);
             EXPECT_EQ(added->fields.first().name, QStringLiteral("name"));
             EXPECT_TRUE(added->fields.first().required);
             // The parentheses around the braces are needed: without them the preprocessor would
             // split the macro argument at the comma.
             EXPECT_EQ(added->canvasPosition, (CanvasPoint{100, 100}));
         }},
        {"delete a table of two relationships",
         [](Workbench &b) { b.workspace->deleteTable(QStringLiteral("t.orders")); }, "Delete Orders",
         [](const BrevastolProject &saved) {
             EXPECT_FALSE(saved.schema.table(QStringLiteral("Orders")));
             // Both relationships had Orders at one end, so neither can outlive the table, while
             // the two other tables stay.
             EXPECT_TRUE(saved.schema.relationships.isEmpty());
             EXPECT_EQ(saved.schema.tables.size(), 2);
         }},
        {"delete the one side of a relationship",
         [](Workbench &b) { b.workspace->deleteTable(QStringLiteral("t.customers")); }, "Delete Customers",
         [](const BrevastolProject &saved) {
             EXPECT_FALSE(saved.schema.table(QStringLiteral("Customers")));
             // Its key field in the other table went with the relationship.
             EXPECT_EQ(saved.schema.table(QStringLiteral("Orders"))->fields.size(), 1);
             // One of the two is left, because it does not touch Customers.
             EXPECT_EQ(saved.schema.relationships.size(), 1);
             // The form bound to it and its scripts stay.
             EXPECT_EQ(saved.forms.value(QStringLiteral("Start")).boundTable, QStringLiteral("Customers"));
             EXPECT_TRUE(saved.formScripts.contains(QStringLiteral("tables/Customers/table.onSave.js")));
         }},
        {"delete a one-to-many relationship",
         [](Workbench &b) { b.workspace->deleteRelationship(b.relationship(0).id); }, "Delete Relationship",
         [](const BrevastolProject &saved) {
             // Orders starts with its own field and the key field the relationship placed.
             // Deleting the relationship takes the key field along, so two fields become one.
             EXPECT_EQ(saved.schema.table(QStringLiteral("Orders"))->fields.size(), 1);
             EXPECT_EQ(saved.schema.relationships.size(), 1);
         }},
        {"delete a many-to-many relationship",
         [](Workbench &b) { b.workspace->deleteRelationship(b.relationship(1).id); }, "Delete Relationship",
         [](const BrevastolProject &saved) {
             // No table goes away with a many-to-many relationship: all three remain, and so does
             // the one-to-many relationship.
             EXPECT_EQ(saved.schema.tables.size(), 3);
             EXPECT_EQ(saved.schema.relationships.size(), 1);
         }},
        {"rename a table",
         [](Workbench &b) { b.workspace->renameTable(QStringLiteral("t.customers"), QStringLiteral("Clients")); },
         "Rename Customers",
         [](const BrevastolProject &saved) {
             // A table's name is repeated in many places, and the rename has to reach them
             // together: the schema, the relationship's side, the form's bound table, the report's
             // table, the script's path and the code inside scripts. One left behind would point
             // to a table that no longer exists.
             EXPECT_TRUE(saved.schema.table(QStringLiteral("Clients")));
             EXPECT_EQ(saved.schema.relationships.first().tableA, QStringLiteral("Clients"));
             EXPECT_EQ(saved.forms.value(QStringLiteral("Start")).boundTable, QStringLiteral("Clients"));
             EXPECT_EQ(saved.reports.value(QStringLiteral("Everyone")).table, QStringLiteral("Clients"));
             EXPECT_TRUE(saved.formScripts.contains(QStringLiteral("tables/Clients/table.onSave.js")));
             // Here the text of a script is rewritten, not just its path, so the code goes on
             // addressing the table by its current name.
             EXPECT_TRUE(saved.applicationScripts.value(QStringLiteral("app.onStart.js"))
                             .contains(QStringLiteral("database.Clients.count()")));
         }},
        {"rename a field",
         [](Workbench &b) {
             // The order is old field name, table, new field name. The table is given by its name
             // here, whereas renameTable and deleteTable take its id, such as “t.customers”.
             b.workspace->renameField(QStringLiteral("name"), QStringLiteral("Customers"), QStringLiteral("fullName"));
         },
         "Rename name",
         [](const BrevastolProject &saved) {
             EXPECT_TRUE(saved.schema.table(QStringLiteral("Customers"))->field(QStringLiteral("fullName")));
             // The form returned by value() is a temporary that lives until the end of this
             // statement, so the pointer from object() is used at once and not stored.
             EXPECT_EQ(object(saved.forms.value(QStringLiteral("Start")), QStringLiteral("nameField"))->binding,
                       QStringLiteral("fullName"));
             EXPECT_TRUE(detailBindings(saved.reports.value(QStringLiteral("Everyone"))).contains(QStringLiteral("fullName")));
         }},
        {"change a table in place",
         [](Workbench &b) {
             // This case records its step itself, before the change, so that the step holds the
             // earlier state. The Undo title must then be the text given here.
             b.workspace->recordUndo(QStringLiteral("Move Customers"));
             b.workspace->updateTable(QStringLiteral("t.customers"), [](Table &table) {
                 // The position and the note change inside one callback and must both go back with
                 // one undo.
                 table.canvasPosition = CanvasPoint{400, 360};
                 table.note = QStringLiteral("People who buy");
             });
         },
         "Move Customers",
         [](const BrevastolProject &saved) {
             const Table customers = *saved.schema.table(QStringLiteral("Customers"));
             EXPECT_EQ(customers.canvasPosition, (CanvasPoint{400, 360}));
             EXPECT_EQ(customers.note, QStringLiteral("People who buy"));
         }},
    });
}

TEST(ProjectWorkspaceEditing, FormAndReportOperationsAreOneUndoStepEach)
{
    // The recipe is captured by copy in the case that generates a list. Its listName supplies both
    // the form's name and the label “Add CustomerList”.
    FormBuilder::Recipe list;
    list.shape = FormBuilder::Recipe::Shape::list;
    list.listName = QStringLiteral("CustomerList");
    list.listFields = {QStringLiteral("name")};
    list.searchBox = true;

    runCases({
        {"add an empty form", [](Workbench &b) { b.workspace->addForm(QStringLiteral("Empty"), std::nullopt); },
         "Add Empty",
         [](const BrevastolProject &saved) {
             const FormDefinition form = saved.forms.value(QStringLiteral("Empty"));
             EXPECT_EQ(form.name, QStringLiteral("Empty"));
             // The width an empty form starts with when no table is given.
             EXPECT_EQ(form.width, 620);
             EXPECT_TRUE(form.objects.isEmpty());
         }},
        {"add a form built from a table",
         [](Workbench &b) { b.workspace->addFormFromTable(QStringLiteral("CustomerForm"), QStringLiteral("Customers")); },
         "Add CustomerForm",
         [](const BrevastolProject &saved) {
             const FormDefinition form = saved.forms.value(QStringLiteral("CustomerForm"));
             EXPECT_EQ(form.boundTable, QStringLiteral("Customers"));
             EXPECT_FALSE(form.objects.isEmpty());
         }},
        {"add a list built from a table",
         [](Workbench &b) { b.workspace->addListFromTable(QStringLiteral("Orders"), QStringLiteral("Orders")); },
         "Add Orders",
         [](const BrevastolProject &saved) {
             // The form has the same name as the table Orders; that is allowed, because a form's
             // name is compared with other forms and not with tables.
             const FormDefinition form = saved.forms.value(QStringLiteral("Orders"));
             ASSERT_FALSE(form.objects.isEmpty());
             EXPECT_EQ(form.objects.first().kind, FormObjectKind::list);
         }},
        {"generate a list with its scripts",
         [list](Workbench &b) {
             generateForms(*b.workspace, list, *b.workspace->schema().table(QStringLiteral("Customers")));
         },
         "Add CustomerList",
         [](const BrevastolProject &saved) {
             EXPECT_TRUE(saved.forms.contains(QStringLiteral("CustomerList")));
             // The map is sorted by key, so lowerBound gives the first key not below the prefix.
             // If the form has scripts, that is one of them; if not, it may be a later key such as
             // “forms/Start/form.onOpen.js”, which is why the prefix is tested as well.
             const auto script = saved.formScripts.lowerBound(QStringLiteral("forms/CustomerList/"));
             ASSERT_NE(script, saved.formScripts.cend());
             EXPECT_TRUE(script.key().startsWith(QStringLiteral("forms/CustomerList/")));
         }},
        {"duplicate a form", [](Workbench &b) { b.workspace->duplicateForm(QStringLiteral("Start")); }, "Duplicate Start",
         [](const BrevastolProject &saved) {
             EXPECT_TRUE(saved.forms.contains(QStringLiteral("StartCopy")));
             // The script is copied to the new form's path with its text unchanged.
             EXPECT_EQ(saved.formScripts.value(QStringLiteral("forms/StartCopy/form.onOpen.js")),
                       QStringLiteral("log(form.nameField.value);\n"));
         }},
        {"delete a form", [](Workbench &b) { b.workspace->deleteForm(QStringLiteral("Start")); }, "Delete Start",
         [](const BrevastolProject &saved) {
             EXPECT_FALSE(saved.forms.contains(QStringLiteral("Start")));
             // A form's scripts go with it, unlike those of a deleted table, which stay in the
             // project.
             EXPECT_FALSE(saved.formScripts.contains(QStringLiteral("forms/Start/form.onOpen.js")));
         }},
        {"rename a form",
         [](Workbench &b) { b.workspace->renameForm(QStringLiteral("Start"), QStringLiteral("Home")); }, "Rename Start",
         [](const BrevastolProject &saved) {
             EXPECT_TRUE(saved.forms.contains(QStringLiteral("Home")));
             EXPECT_TRUE(saved.formScripts.contains(QStringLiteral("forms/Home/form.onOpen.js")));
             // Code that opens the form by name has to follow the rename, or it would ask for a
             // form that is gone.
             EXPECT_TRUE(saved.applicationScripts.value(QStringLiteral("app.onStart.js"))
                             .contains(QStringLiteral("forms.open(\"Home\")")));
         }},
        {"add a report",
         [](Workbench &b) { b.workspace->addReport(QStringLiteral("AllOrders"), QStringLiteral("Orders")); },
         "Add AllOrders",
         [](const BrevastolProject &saved) {
             const ReportDefinition report = saved.reports.value(QStringLiteral("AllOrders"));
             EXPECT_EQ(report.table, QStringLiteral("Orders"));
             EXPECT_EQ(report.bands.size(), 6);
             // The key field the relationship placed is not a column.
             EXPECT_EQ(detailBindings(report), QStringList{QStringLiteral("number")});
         }},
        {"delete a report", [](Workbench &b) { b.workspace->deleteReport(QStringLiteral("Everyone")); },
         "Delete Everyone", [](const BrevastolProject &saved) { EXPECT_TRUE(saved.reports.isEmpty()); }},
    });
}

TEST(ProjectWorkspaceEditing, ARenameReportsToTheConsoleAndItsUndoPutsBackTheApplicationScripts)
{
    Workbench bench;
    // A copy of the scripts before the rename, the reference for both the undo and the redo.
    const QMap<QString, QString> scripts = bench.workspace->applicationScripts();
    bench.workspace->renameTable(QStringLiteral("t.customers"), QStringLiteral("Clients"));
    ASSERT_FALSE(bench.workspace->console().isEmpty());
    // Just the start is compared, because the number of updated references follows it.
    EXPECT_TRUE(bench.workspace->console().first().text.startsWith(QStringLiteral("Renamed “Customers” to “Clients” and updated ")));
    // Proves that the rename touched the scripts; without a difference here, the equality after
    // the undo would say nothing.
    EXPECT_NE(bench.workspace->applicationScripts(), scripts);

    bench.workspace->undo();
    EXPECT_EQ(bench.workspace->applicationScripts(), scripts);
    bench.workspace->redo();
    EXPECT_NE(bench.workspace->applicationScripts(), scripts);
}

// An operation records its undo step before it finds out that it can't go ahead. The refusal
// therefore leaves the design and the tabs as they were, puts an error in the console, and still
// adds one step.
TEST(ProjectWorkspaceEditing, ARefusedOperationIsShownAndItsStepCanStillBeUndone)
{
    struct Refusal {
        const char *name;
        Operation operation;
        // The message before its arguments are filled in, so “%@” stands where the name would go.
        QString format;
    };
    const QList<Refusal> refusals{
        {"a taken form name", [](Workbench &b) { b.workspace->addForm(QStringLiteral("Start"), std::nullopt); },
         QStringLiteral("There is already a form called “%@”.")},
        {"a form name with a space",
         [](Workbench &b) { b.workspace->addFormFromTable(QStringLiteral("New form"), QStringLiteral("Customers")); },
         QStringLiteral("A form's name is used in code, so it can only contain letters, digits and underscores — "
                        "“CustomerDetail”, not “Customer detail”.")},
        {"a report over no table",
         [](Workbench &b) { b.workspace->addReport(QStringLiteral("Nothing"), QStringLiteral("Nowhere")); },
         QStringLiteral("There is no table called “%@”.")},
        {"a taken table name",
         [](Workbench &b) { b.workspace->renameTable(QStringLiteral("t.customers"), QStringLiteral("Orders")); },
         QStringLiteral("There is already a table called “%@”. Give the new one another name.")},
        {"a missing form", [](Workbench &b) { b.workspace->duplicateForm(QStringLiteral("Nowhere")); },
         QStringLiteral("There is no form called “%@”.")},
    };
    for (const Refusal &r : refusals) {
        SCOPED_TRACE(r.name);
        Workbench bench;
        // Copies taken before the operation; comparing them afterwards shows that nothing was
        // changed halfway.
        const Schema schema = bench.workspace->schema();
        const QMap<QString, FormDefinition> forms = bench.workspace->forms();
        const QList<EditorTab> tabs = bench.workspace->openTabs();
        r.operation(bench);
        ASSERT_TRUE(bench.workspace->lastError());
        EXPECT_EQ(bench.workspace->lastError()->englishFormat(), r.format);
        EXPECT_EQ(bench.workspace->console().last().kind, ConsoleMessage::Kind::error);
        EXPECT_EQ(bench.workspace->schema(), schema);
        EXPECT_EQ(bench.workspace->forms(), forms);
        EXPECT_EQ(bench.workspace->openTabs(), tabs);
        // The bench starts with an empty stack, so this one step comes from the refused operation.
        EXPECT_EQ(bench.workspace->undoStack().size(), 1);
    }
}
