/*
 * Turns a Plan into a project, first step by step in memory and then as a whole folder on disk.
 * The schema comes first, since relationships are added to it and the forms are generated from it;
 * scripts come after the forms, because a script's path is judged by the form it names. A
 * relationship, report or script that cannot be used is left out with a complaint and the rest
 * goes on, while an existing folder or a plan without tables makes build throw before anything is
 * written.
 */
#include "AssistantTestSupport.h"
#include "assistant/PlanBuilder.h"

#include "Data/Presets/SavedSearch.h"
#include "Project/BrevastolProject.h"
#include "Reports/ReportDefinition.h"
#include "Scripting/Engine/ScriptContext.h"
#include "Scripting/Engine/ScriptSyntax.h"
#include "Support/BrevastolError.h"

#include <QDir>
#include <QFileInfo>

using namespace brevastol;
using namespace brevastol::test;

namespace {

// Keeps the tables of the shop plan but swaps its windows for the given number of lists and one
// sheet, all on "customers". The sheet is there to show that it counts as a window without getting
// a button: windowsPlan(7) holds eight windows, seven of them lists.
Plan windowsPlan(int lists)
{
    Plan plan = shopPlan();
    plan.windows.clear();
    for (int i = 0; i < lists; ++i)
        plan.windows.append({QStringLiteral("List%1").arg(i), QStringLiteral("customers"), PlannedWindow::Shape::list});
    plan.windows.append({QStringLiteral("Sheet"), QStringLiteral("customers"), PlannedWindow::Shape::sheet});
    return plan;
}

// Holds the project in memory only; nothing is created at its path. The generated forms are added
// because the start window and the scripts are tested against a project that has them. The plan's
// relationships are not added, so a test that needs them must do so itself.
BrevastolProject emptyProject(const Plan &plan)
{
    BrevastolProject project(QStringLiteral("/nowhere/Shop.brevastol"), ProjectSettings(), PlanBuilder::schema(plan), {},
                             {}, {}, {}, {}, {}, MenuBar::standard(), StyleSheet::empty(), QString());
    PlanBuilder::addGeneratedForms(plan, project.schema, project);
    return project;
}

// Hidden entries are listed as well, so that a leftover dot file also counts as something written.
// Without NoDotAndDotDot the list could never be empty.
QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

} // namespace

TEST(PlanBuilder, TheApplicationScriptsOpenTheStartWindowAndLetTheApplicationQuit)
{
    const QMap<QString, QString> scripts = PlanBuilder::applicationScripts();
    // QMap hands out its keys in sorted order, which is why the quit script stands before the
    // start script.
    EXPECT_EQ(scripts.keys(), (QStringList{QStringLiteral("app.onQuit.js"), QStringLiteral("app.onStart.js")}));
    // The script opens its window by name, so "Start" here must stay the same as the form name
    // that startWindow() gives.
    EXPECT_EQ(scripts.value(QStringLiteral("app.onStart.js")),
              QStringLiteral("// Runs once when the application starts.\nforms.open(\"Start\");\n"));
    EXPECT_EQ(scripts.value(QStringLiteral("app.onQuit.js")),
              QStringLiteral("// Return false to keep the application open.\nreturn true;\n"));
}

TEST(PlanBuilder, TablesAreLaidOutFourToARow)
{
    Plan plan;
    // Each table gets a single field, an integer that is required and unique. Five tables are the
    // smallest number that shows the step into a second row.
    for (int i = 0; i < 5; ++i)
        plan.tables.append({QStringLiteral("t%1").arg(i), {{QStringLiteral("name"), QStringLiteral("integer"), true, true}}});
    const Schema schema = PlanBuilder::schema(plan);
    // Columns lie 260 apart and rows 220. The fourth table stands at 80 + 3 * 260 = 860, and the
    // fifth goes back to the left edge at 80 with a top of 80 + 220 = 300.
    const QList<std::pair<double, double>> expected{{80, 80}, {340, 80}, {600, 80}, {860, 80}, {80, 300}};
    ASSERT_EQ(schema.tables.size(), 5);
    EXPECT_EQ(schema.version, 1);
    EXPECT_TRUE(schema.relationships.isEmpty());
    for (qsizetype i = 0; i < 5; ++i) {
        const Table &table = schema.tables.at(i);
        // Asserted because the position is optional and the next line reads through it.
        ASSERT_TRUE(table.canvasPosition.has_value());
        EXPECT_EQ(std::make_pair(table.canvasPosition->x, table.canvasPosition->y), expected.at(i)) << i;
        const Field &field = table.fields.at(0);
        EXPECT_EQ(field.type, FieldType::integer);
        EXPECT_TRUE(field.required);
        EXPECT_TRUE(field.unique);
        // A unique field is not marked as indexed as well, and the scale is 2 even for an integer,
        // where the plan says nothing about it.
        EXPECT_FALSE(field.indexed);
        EXPECT_EQ(field.scale, 2);
        EXPECT_EQ(table.id, table.id.toLower());
    }
    EXPECT_NE(schema.tables.at(0).id, schema.tables.at(1).id);
}

TEST(PlanBuilder, ARefusedRelationshipIsSkippedWithItsMessage)
{
    Plan plan = shopPlan();
    // The order of the three matters. The first meets the field "number" of "orders", the second
    // is accepted, and the third is refused only because the second has already taken its name.
    plan.relationships = {
        // The many table already has a field of that name.
        {QStringLiteral("customers"), QStringLiteral("orders"), QStringLiteral("number"), QStringLiteral("orders")},
        {QStringLiteral("customers"), QStringLiteral("orders"), QStringLiteral("customer"), QStringLiteral("orders")},
        {QStringLiteral("customers"), QStringLiteral("orders"), QStringLiteral("customer"), QStringLiteral("moreOrders")},
    };
    Schema schema = PlanBuilder::schema(plan);
    const QStringList complaints = PlanBuilder::addRelationships(plan, schema);
    ASSERT_EQ(schema.relationships.size(), 1);
    // The name is made of the many table and the name seen from there. The other direction plays
    // no part in it, so "moreOrders" does not save the third relationship from being a duplicate.
    EXPECT_EQ(schema.relationships.at(0).name, QStringLiteral("orders.customer"));
    EXPECT_EQ(complaints,
              (QStringList{QStringLiteral("“orders” already has something called “number”. Relationship and field names "
                                          "share one namespace, because that is what a record's properties are."),
                           QStringLiteral("A relationship called “orders.customer” already exists.")}));
}

TEST(PlanBuilder, WindowRecipesFollowTheirShape)
{
    // Maps a table to the sheet that edits its records. "orders" is left out on purpose, so that
    // both outcomes of the lookup can be seen below.
    const QMap<QString, QString> entries{{QStringLiteral("customers"), QStringLiteral("CustomerSheet")}};
    // Nine fields are more than a list shows, so the cut to six becomes visible: the group keeps
    // all nine while the list takes "a" to "f".
    const QStringList nine{"a", "b", "c", "d", "e", "f", "g", "h", "i"};
    const FormBuilder::Recipe list = PlanBuilder::recipe(
        {QStringLiteral("CustomerList"), QStringLiteral("customers"), PlannedWindow::Shape::list}, nine, entries);
    EXPECT_EQ(list.shape, FormBuilder::Recipe::Shape::list);
    // For a list the entry form is the sheet found for its table, and the window's own name
    // becomes the list name.
    EXPECT_EQ(list.entryName, QStringLiteral("CustomerSheet"));
    EXPECT_EQ(list.listName, QStringLiteral("CustomerList"));
    // The table name is put into the subtitle as it stands, without any change of number, hence
    // "Every customers".
    EXPECT_EQ(list.header, (FormBuilder::Header{QStringLiteral("CustomerList"), QStringLiteral("Every customers"),
                                                FormBuilder::Header::symbol(QStringLiteral("customers")),
                                                QStringLiteral("#2F6BFF")}));
    EXPECT_TRUE(list.edgeToEdgeHeader);
    EXPECT_EQ(list.groups, (QList<FormBuilder::Group>{{std::nullopt, nine}}));
    EXPECT_EQ(list.listFields, nine.mid(0, 6));
    EXPECT_EQ(list.paging, FormBuilder::Paging::frames);
    EXPECT_TRUE(list.rowActions);
    EXPECT_TRUE(list.searchBox);
    EXPECT_EQ(list.opensForm, QStringLiteral("CustomerSheet"));
    EXPECT_EQ(list.windowWidth, std::nullopt);

    const FormBuilder::Recipe sheet = PlanBuilder::recipe(
        {QStringLiteral("OrderSheet"), QStringLiteral("orders"), PlannedWindow::Shape::sheet}, nine, entries);
    EXPECT_EQ(sheet.shape, FormBuilder::Recipe::Shape::entry);
    // For a sheet the roles are swapped: its own name is the entry name, and the list name is
    // derived by adding "List", although no such window is planned here.
    EXPECT_EQ(sheet.entryName, QStringLiteral("OrderSheet"));
    EXPECT_EQ(sheet.listName, QStringLiteral("OrderSheetList"));
    EXPECT_EQ(sheet.header->subtitle, QStringLiteral("One of orders"));
    EXPECT_TRUE(sheet.listFields.isEmpty());
    EXPECT_EQ(sheet.opensForm, std::nullopt);

    // Without a sheet for its table a list opens nothing.
    EXPECT_EQ(PlanBuilder::recipe({QStringLiteral("OrderList"), QStringLiteral("orders"), PlannedWindow::Shape::list},
                                  nine, entries)
                  .opensForm,
              std::nullopt);
}

TEST(PlanBuilder, GeneratedFormsSkipWindowsWithoutATableAndShareTheFirstSheet)
{
    Plan plan = shopPlan();
    plan.windows.append({QStringLiteral("SecondSheet"), QStringLiteral("customers"), PlannedWindow::Shape::sheet});
    // The plan has no table "warehouse", so this window must vanish from the result without
    // stopping the others.
    plan.windows.append({QStringLiteral("Lost"), QStringLiteral("warehouse"), PlannedWindow::Shape::list});
    Schema schema = PlanBuilder::schema(plan);
    // Relationships go into the schema before the forms are generated, because the generator reads
    // only the schema it is handed.
    PlanBuilder::addRelationships(plan, schema);
    QStringList names;
    for (const FormBuilder::GeneratedForms &generated : PlanBuilder::generatedForms(plan, schema))
        for (const FormDefinition &form : generated.forms)
            names.append(form.name);
    // "SecondSheet" does not appear under its own name. The first sheet of a table is taken as its
    // entry form, so the second window yields another "CustomerSheet". "Lost" yields nothing.
    EXPECT_EQ(names, (QStringList{"CustomerList", "CustomerSheet", "OrderList", "OrderSheet", "CustomerSheet"}));
}

TEST(PlanBuilder, TheStartWindowHasAButtonPerListWindow)
{
    struct Case {
        int lists;
        double height;
        int rows;
    };
    // Buttons stand three to a row. With seven lists the last row ends at 200 + 2 * 42 + 30 = 314
    // and the height stays at 400. With ten a fourth row ends at 200 + 3 * 42 + 30 = 356, and the
    // window grows to 408.
    for (const Case c : {Case{0, 400, 0}, Case{7, 400, 3}, Case{10, 408, 4}}) {
        const Plan plan = windowsPlan(c.lists);
        const BrevastolProject project = emptyProject(plan);
        const PlanBuilder::StartWindow start = PlanBuilder::startWindow(QStringLiteral("Shop"), plan, project);
        const FormDefinition &form = start.form;
        EXPECT_EQ(form.name, QStringLiteral("Start"));
        EXPECT_EQ(form.title, QStringLiteral("Shop"));
        EXPECT_EQ(form.windowType, WindowType::document);
        EXPECT_EQ(form.width, 620);
        EXPECT_EQ(form.height, c.height) << c.lists;
        EXPECT_TRUE(form.isResizable);
        EXPECT_EQ(form.minimumWidth, 460);
        EXPECT_EQ(form.minimumHeight, 340);
        EXPECT_EQ(form.maximumWidth, std::nullopt);
        EXPECT_EQ(form.canClose, std::nullopt);
        EXPECT_EQ(form.boundTable, std::nullopt);
        EXPECT_EQ(form.edgeToEdgeHeader, std::nullopt);
        // The two fixed objects are the header and the introduction; the rest is one button for
        // each list. The sheet in the plan adds none.
        ASSERT_EQ(form.objects.size(), 2 + c.lists);

        const FormObject &header = form.objects.at(0);
        EXPECT_EQ(header.name, QStringLiteral("header"));
        EXPECT_EQ(header.kind, FormObjectKind::card);
        EXPECT_EQ(header.frame(), QRectF(0, 0, 620, 96));
        EXPECT_EQ(header.anchors, Anchors(true, true, true, false));
        EXPECT_EQ(header.text, QStringLiteral("Shop"));
        EXPECT_EQ(header.settings.symbolName, QStringLiteral("sparkles"));
        EXPECT_EQ(header.settings.placeholder, plan.summary);
        EXPECT_EQ(header.settings.backgroundColor, QStringLiteral("#2F6BFF"));
        EXPECT_EQ(header.settings.cornerRadius, 0);

        const FormObject &intro = form.objects.at(1);
        EXPECT_EQ(intro.name, QStringLiteral("introLabel"));
        EXPECT_EQ(intro.kind, FormObjectKind::label);
        // The label leaves 28 on both sides: 28 + 564 + 28 is the form's width of 620.
        EXPECT_EQ(intro.frame(), QRectF(28, 122, 564, 60));
        EXPECT_EQ(intro.settings.fontSize, 13);
        // The number of windows in the text includes the sheet but not the start window itself, so
        // seven lists read as eight windows.
        EXPECT_EQ(intro.text, QStringLiteral("A starting point, not an answer. 2 tables and %1 windows are there to be "
                                             "renamed, rearranged and thrown away — that is the part no model does "
                                             "for you.")
                                  .arg(c.lists + 1));

        QMap<QString, QString> scripts;
        for (int k = 0; k < c.lists; ++k) {
            const FormObject &button = form.objects.at(2 + k);
            EXPECT_EQ(button.name, QStringLiteral("buttonList%1").arg(k));
            EXPECT_EQ(button.kind, FormObjectKind::button);
            // For k = 4 the column is 1 and the row is 1, which gives x = 28 + 190 = 218 and y =
            // 200 + 42 = 242. The step of 190 leaves a gap of 14 between buttons 176 wide.
            EXPECT_EQ(button.frame(), QRectF(28 + 190 * (k % 3), 200 + 42 * (k / 3), 176, 30));
            EXPECT_EQ(button.anchors, Anchors(true, true, false, false));
            EXPECT_EQ(button.text, QStringLiteral("List%1").arg(k));
            EXPECT_EQ(button.settings, ObjectSettings());
            scripts.insert(QStringLiteral("forms/Start/buttonList%1.onClick.js").arg(k),
                           QStringLiteral("forms.open(\"List%1\");\n").arg(k));
        }
        // The whole map is compared, so a script too many fails just as a missing one does. With
        // no lists it must be empty.
        EXPECT_EQ(start.scripts, scripts);
    }

    // An empty summary must not leave the header without its second line, so a fixed sentence
    // takes its place.
    Plan quiet = windowsPlan(0);
    quiet.summary.clear();
    const PlanBuilder::StartWindow start = PlanBuilder::startWindow(QStringLiteral("Shop"), quiet, emptyProject(quiet));
    EXPECT_EQ(start.form.objects.at(0).settings.placeholder, QStringLiteral("Your application. Nobody else's."));
}

TEST(PlanBuilder, ScriptsArePutThroughFourTests)
{
    Plan plan = shopPlan();
    // Each of the first four scripts passes the tests before its own and fails at the next: no
    // such form, no such event, a syntax error, a table the schema does not have. The fifth passes
    // them all.
    plan.scripts = {
        {QStringLiteral("forms/Nowhere/form.onOpen.js"), QStringLiteral("log(1);")},
        {QStringLiteral("forms/CustomerList/form.onWhatever.js"), QStringLiteral("log(1);")},
        {QStringLiteral("forms/CustomerList/form.onClose.js"), QStringLiteral("if (true) {")},
        {QStringLiteral("forms/CustomerList/list.onRowsChanged.js"), QStringLiteral("database.warehouse.count();")},
        {QStringLiteral("forms/CustomerList/form.onOpen.js"),
         QStringLiteral("if (!form.list) return;\nform.list.show(database.customers.orderBy(\"name\"));\n")},
    };
    BrevastolProject project = emptyProject(plan);
    const QStringList complaints = PlanBuilder::addScripts(plan, project.schema, project);
    // Asserted, because the lines below index into the list. The complaints keep the order of the
    // scripts in the plan.
    ASSERT_EQ(complaints.size(), 4);
    EXPECT_EQ(complaints.at(0), QStringLiteral("“forms/Nowhere/form.onOpen.js” — there is no form called “Nowhere”."));
    EXPECT_EQ(complaints.at(1), QStringLiteral("“forms/CustomerList/form.onWhatever.js” is not one of CustomerList's own "
                                               "event files, so saving would throw it away."));
    // Only the beginning and the kind of error are compared, since the rest of the message is the
    // script engine's own wording.
    EXPECT_TRUE(complaints.at(2).startsWith(QStringLiteral("“forms/CustomerList/form.onClose.js” does not parse: ")))
        << complaints.at(2).toStdString();
    EXPECT_TRUE(complaints.at(2).contains(QStringLiteral("SyntaxError"))) << complaints.at(2).toStdString();
    EXPECT_TRUE(complaints.at(3).startsWith(QStringLiteral("“forms/CustomerList/list.onRowsChanged.js” — ")))
        << complaints.at(3).toStdString();
    EXPECT_TRUE(complaints.at(3).contains(QStringLiteral("warehouse"))) << complaints.at(3).toStdString();
    // The planned script replaced the generated one of its path.
    EXPECT_EQ(project.formScripts.value(QStringLiteral("forms/CustomerList/form.onOpen.js")), plan.scripts.last().source);
    // A refused script leaves no entry behind under its path.
    EXPECT_FALSE(project.formScripts.contains(QStringLiteral("forms/CustomerList/form.onClose.js")));
}

TEST(PlanBuilder, ABodyThatClosesTheFunctionEarlyIsRefusedWithoutRunning)
{
    ScriptContext context;
    // Pasted between the braces of a function, the first three would close it early and open
    // something new for the closing brace, so that the middle part stood outside the function. The
    // last opens a comment that would swallow whatever follows. Checking the body for matching
    // text around it is therefore not enough.
    const QStringList refused{
        QStringLiteral("}); globalThis.ran = true; (function() {"),
        QStringLiteral("} globalThis.ran = true; {"),
        QStringLiteral("}\nglobalThis.ran = true;\nfunction again() {"),
        QStringLiteral("globalThis.ran = true; /*"),
    };
    for (const QString &source : refused)
        EXPECT_TRUE(ScriptSyntax::functionBodyProblem(context, source).has_value()) << source.toStdString();
    // A complete body passes, and is compiled without being run.
    EXPECT_EQ(ScriptSyntax::functionBodyProblem(context, QStringLiteral("globalThis.ran = true;\nreturn 1;")), std::nullopt);
    // All bodies above were checked in this one context, so a single look covers the refused ones
    // as well as the accepted one: had any been run, the type would be "boolean" and not
    // "undefined".
    EXPECT_TRUE(context.evaluate(QStringLiteral("typeof globalThis.ran"), QStringLiteral("check.js")).isString());
    EXPECT_EQ(ScriptContext::describe(context.evaluate(QStringLiteral("typeof globalThis.ran"), QStringLiteral("check.js"))),
              QStringLiteral("undefined"));
}

TEST(PlanBuilder, ReportsTheFolderCannotHoldAreLeftOut)
{
    Plan plan = shopPlan();
    // A copy of a working report is the basis, so that the name is the only thing that can get
    // each one refused.
    const PlannedReport base = plan.reports.first();
    plan.reports.clear();
    for (const QString &name : {QStringLiteral("a/b"), QStringLiteral("."), QStringLiteral(".."), QString(),
                                QStringLiteral(".hidden"), QStringLiteral("Tab\there"), QStringLiteral("Fine")}) {
        PlannedReport report = base;
        report.name = name;
        plan.reports.append(report);
    }
    // The reverse case: the name is fine, but the table is not in the schema.
    PlannedReport lost = base;
    lost.name = QStringLiteral("Lost");
    lost.table = QStringLiteral("warehouse");
    plan.reports.append(lost);

    BrevastolProject project = emptyProject(plan);
    const QStringList complaints = PlanBuilder::addReports(plan, project.schema, project);
    // Reports are kept under their name, so key and name have to agree; the next line checks the
    // name inside.
    EXPECT_EQ(project.reports.keys(), QStringList{QStringLiteral("Fine")});
    EXPECT_EQ(project.reports.value(QStringLiteral("Fine")).name, QStringLiteral("Fine"));
    EXPECT_EQ(complaints,
              (QStringList{QStringLiteral("The report “” has a name the project folder cannot hold — left out."),
                           QStringLiteral("The report “.hidden” has a name the project folder cannot hold — left out."),
                           QStringLiteral("The report “Tab\there” has a name the project folder cannot hold — left out."),
                           QStringLiteral("The report “Lost” names a table that is not there — left out.")}));
}

TEST(PlanBuilder, AnExistingFolderOrAnEmptyPlanIsRefusedWithNothingWritten)
{
    TemporaryFolder parent;
    // An empty folder is enough to be refused: what counts is that the name is taken, not what
    // lies inside.
    QDir(parent.path()).mkdir(QStringLiteral("Shop.brevastol"));
    try {
        PlanBuilder::build(shopPlan(), QStringLiteral("Shop"), QStringLiteral("com.example.shop"), parent.path());
        ADD_FAILURE() << "an existing folder was built over";
    } catch (const BrevastolError &error) {
        EXPECT_EQ(error.englishMessage(), QStringLiteral("“Shop.brevastol” already exists at this location."));
    }
    // Still empty, so the refusal came before the first file was written.
    EXPECT_TRUE(entriesOf(parent.filePath(QStringLiteral("Shop.brevastol"))).isEmpty());

    Plan empty = shopPlan();
    empty.tables.clear();
    try {
        // Built under another name, so that the folder made above cannot be the reason for the
        // refusal.
        PlanBuilder::build(empty, QStringLiteral("Other"), QStringLiteral("com.example.other"), parent.path());
        ADD_FAILURE() << "a plan without tables was built";
    } catch (const BrevastolError &error) {
        EXPECT_EQ(error.englishMessage(), QStringLiteral("The plan has no tables in it — nothing to build."));
    }
    // Neither "Other.brevastol" nor a hidden working folder is left beside the first one.
    EXPECT_EQ(entriesOf(parent.path()), QStringList{QStringLiteral("Shop.brevastol")});
}

TEST(PlanBuilder, BuildsAProjectFolderThatOpens)
{
    TemporaryFolder parent;
    Plan plan = shopPlan();
    // The plan is given one fault for each stage: a window with the name of the start window, a
    // relationship that meets the field "number", a report on a missing table and a script that
    // does not parse. The build has to finish all the same.
    plan.windows.append({QStringLiteral("Start"), QStringLiteral("orders"), PlannedWindow::Shape::list});
    plan.relationships.append(
        {QStringLiteral("customers"), QStringLiteral("orders"), QStringLiteral("number"), QStringLiteral("x")});
    plan.reports.append({QStringLiteral("Ghost"), QStringLiteral("ghosts"), QStringLiteral("Ghost"),
                         {QStringLiteral("name")}, std::nullopt, std::nullopt, {}, false});
    plan.scripts = {{QStringLiteral("forms/OrderList/form.onOpen.js"), QStringLiteral("form.list.show(database.orders);")},
                    {QStringLiteral("forms/OrderList/form.onClose.js"), QStringLiteral("(")}};

    const PlanBuilder::Built built =
        PlanBuilder::build(plan, QStringLiteral("Shop"), QStringLiteral("com.example.shop"), parent.path());
    EXPECT_EQ(built.url, parent.filePath(QStringLiteral("Shop.brevastol")));
    // The complaints come in the order of the stages: relationships, then reports, then scripts.
    // The window named "Start" gives way without one.
    ASSERT_EQ(built.complaints.size(), 3);
    EXPECT_TRUE(built.complaints.at(0).contains(QStringLiteral("“number”")));
    EXPECT_EQ(built.complaints.at(1), QStringLiteral("The report “Ghost” names a table that is not there — left out."));
    EXPECT_TRUE(built.complaints.at(2).startsWith(QStringLiteral("“forms/OrderList/form.onClose.js” does not parse: ")));

    // Everything below is read back from disk, so it also proves that what build writes can be
    // opened again.
    const BrevastolProject project = BrevastolProject::open(built.url);
    EXPECT_TRUE(project.unreadableFiles.isEmpty());
    EXPECT_EQ(project.settings.name, QStringLiteral("Shop"));
    EXPECT_EQ(project.settings.bundleIdentifier, QStringLiteral("com.example.shop"));
    EXPECT_EQ(project.settings.version, QStringLiteral("1.0"));
    EXPECT_EQ(project.settings.buildNumber, 1);
    // The year is taken in UTC, so the machine's time zone does not decide it.
    EXPECT_EQ(project.settings.copyright,
              QStringLiteral("© ") + QString::number(QDateTime::currentDateTimeUtc().date().year()));
    EXPECT_EQ(project.schema.tables.size(), 2);
    ASSERT_EQ(project.schema.relationships.size(), 1);
    EXPECT_EQ(project.schema.relationships.at(0).name, QStringLiteral("orders.customer"));
    // The keys come sorted, and "Start" appears just once although both the plan and the builder
    // had a window of that name.
    EXPECT_EQ(project.forms.keys(),
              (QStringList{"CustomerList", "CustomerSheet", "OrderList", "OrderSheet", "Start"}));
    // The planned window called "Start" gave way to the Start window.
    EXPECT_EQ(project.forms.value(QStringLiteral("Start")).title, QStringLiteral("Shop"));
    EXPECT_EQ(project.reports.keys(), QStringList{QStringLiteral("Orders by customer")});
    EXPECT_EQ(project.applicationScripts, PlanBuilder::applicationScripts());
    EXPECT_EQ(project.formScripts.value(QStringLiteral("forms/OrderList/form.onOpen.js")),
              QStringLiteral("form.list.show(database.orders);"));
    // A button is named after the window it opens, with "button" in front, and its script file
    // follows that name.
    EXPECT_EQ(project.formScripts.value(QStringLiteral("forms/Start/buttonCustomerList.onClick.js")),
              QStringLiteral("forms.open(\"CustomerList\");\n"));
    EXPECT_EQ(project.menuBar.menus.size(), MenuBar::standard().menus.size());
}
