/*
 * Checks that a review turns a project's loose ends into findings with the right weight, place,
 * message, fix and editor tab. Each test starts from finishedProject(), which gives none, and
 * plants its own loose ends, so whatever is found comes from the test. The partial reviews for
 * settings, schema, windows, scripts and translations return findings in the order they gather
 * them, and the expected lists depend on that order; findings() joins them and sorts. Some
 * messages are fetched from the class that owns the rule, so that its wording is not repeated
 * here.
 */
#include "ProjectReviewTestSupport.h"

#include "FormModel/FormBuilder.h"
#include "FormModel/Lists/RowAction.h"
#include "Menus/MenuBar.h"
#include "Schema/Relationship.h"

using namespace brevastol;
using namespace brevastol::test;

namespace {

using Weight = ProjectReview::Weight;
using Finding = ProjectReview::Finding;

// Reduces findings to their ids, so that the sorting test can compare order and content as plain
// strings.
QStringList ids(const QList<Finding> &findings)
{
    QStringList result;
    for (const Finding &finding : findings)
        result.append(finding.id());
    return result;
}

} // namespace

TEST(ProjectReview, AFinishedProjectGivesNothing)
{
    // Both ways in have to be quiet: with an explicit empty list of texts, and with the texts
    // taken from the project itself.
    EXPECT_TRUE(ProjectReview::findings(finishedProject(), QList<TranslatableTexts::Text>{}).isEmpty());
    EXPECT_TRUE(ProjectReview::findings(finishedProject()).isEmpty());
}

TEST(ProjectReview, SettingsAndApplicationVariables)
{
    BrevastolProject project = finishedProject();
    // The mixed case shows that the placeholder check ignores case while the message keeps the
    // spelling of the project.
    project.settings.bundleIdentifier = QStringLiteral("COM.Example.Shop");
    project.settings.copyright = QStringLiteral(" \t ");
    project.settings.name = QString();
    // Five declarations for three rules. The first “total” is a number that starts as “many”; the
    // next two repeat its name and give one finding each. “form” is a name that variables may not
    // have. “note” starts with two spaces, which is fine for a text and gives nothing.
    project.settings.setVariables({variable(QStringLiteral("total"), VariableKind::number, QStringLiteral("many")),
                                   variable(QStringLiteral("total")), variable(QStringLiteral("total")),
                                   variable(QStringLiteral("note"), VariableKind::text, QStringLiteral("  ")),
                                   variable(QStringLiteral("form"))});
    const QList<Finding> found = ProjectReview::settingsFindings(project.settings);
    // The wording belongs to ProjectSettings and VariableName, so it is asked for here. The
    // assertions guard the dereferences in the expected list.
    const std::optional<QString> nameProblem = ProjectSettings::nameProblem(QString());
    ASSERT_TRUE(nameProblem);
    const std::optional<QString> variableProblem = VariableName::problem(QStringLiteral("form"), {});
    ASSERT_TRUE(variableProblem);
    const QString twice = QStringLiteral("Only the first one is used — the second is dropped in silence, so its type "
                                         "and its starting value never take effect.");
    const QList<Finding> expected{
        {Weight::unfinished, QStringLiteral("Application · Variables"),
         QStringLiteral("“total” starts as “many”, which is not a number."),
         QStringLiteral("It will start out empty instead."), std::nullopt, EditorTab::variables()},
        {Weight::fault, QStringLiteral("Application · Variables"), QStringLiteral("“total” is declared twice."), twice,
         std::nullopt, EditorTab::variables()},
        {Weight::fault, QStringLiteral("Application · Variables"), QStringLiteral("“total” is declared twice."), twice,
         std::nullopt, EditorTab::variables()},
        {Weight::unfinished, QStringLiteral("Application · Variables"), *variableProblem, std::nullopt, std::nullopt,
         EditorTab::variables()},
        {Weight::placeholder, QStringLiteral("Application · Identifier"),
         QStringLiteral("The identifier is still the placeholder “COM.Example.Shop”."),
         QStringLiteral("It decides where the finished application keeps its data, and it must never change after the "
                        "application has shipped — so it is worth getting right now."),
         std::nullopt, EditorTab::applicationSettings()},
        {Weight::fault, QStringLiteral("Application · Name"), *nameProblem, std::nullopt, std::nullopt,
         EditorTab::applicationSettings()},
        {Weight::placeholder, QStringLiteral("Application · Copyright"),
         QStringLiteral("No copyright line — the About window of every application you build will have a gap where "
                        "your name belongs."),
         std::nullopt, std::nullopt, EditorTab::applicationSettings()},
    };
    EXPECT_EQ(found, expected);
    // A name declared three times: two findings under one id.
    EXPECT_EQ(found[1].id(), found[2].id());
}

TEST(ProjectReview, PlaceholderIdentifiersAndCopyrights)
{
    // The second part of the identifier has to match a placeholder word as a whole, so
    // “com.examples.app”, “com.companyx” and “com.example-shop” pass. The first part counts too:
    // “de.example.app” is a placeholder, “org.example.shop” is not. Further parts change nothing,
    // as “com.yourcompany.x.y” shows, and may be absent, as in “com.company”.
    const struct {
        const char *identifier;
        bool placeholder;
    } cases[] = {
        {"com.example", true},        {"Com.MyCompany.Orders", true}, {"de.example.app", true},
        {"com.yourcompany.x.y", true}, {"com.company", true},         {"com.examples.app", false},
        {"com.companyx", false},      {"org.example.shop", false},   {"com.example-shop", false},
    };
    for (const auto &test : cases) {
        ProjectSettings settings = finishedProject().settings;
        settings.bundleIdentifier = QString::fromUtf8(test.identifier);
        const QList<Finding> found = ProjectReview::settingsFindings(settings);
        // The identifier is added to the failure message, since the line number alone does not
        // tell which row failed.
        EXPECT_EQ(found.size(), test.placeholder ? 1 : 0) << test.identifier;
        // A failed EXPECT does not stop the test, so the list is checked again before its first
        // entry is read.
        if (test.placeholder && !found.isEmpty())
            EXPECT_EQ(found[0].what, QStringLiteral("The identifier is still the placeholder “")
                                         + settings.bundleIdentifier + QStringLiteral("”."));
    }
    ProjectSettings settings = finishedProject().settings;
    // A lone line feed does not count as blank here, unlike the space and tab in the settings test
    // above.
    settings.copyright = QStringLiteral("\n");
    EXPECT_TRUE(ProjectReview::settingsFindings(settings).isEmpty());
}

TEST(ProjectReview, DataModel)
{
    BrevastolProject project = finishedProject();
    // “save” collides with record.save, which scripts use for every record, so the field gives a
    // fault although the table is otherwise in order.
    Table customers = table(QStringLiteral("customers"), {QStringLiteral("name"), QStringLiteral("save")});
    Table orders = table(QStringLiteral("orders"), {QStringLiteral("number")});
    Table notes = table(QStringLiteral("notes"), {QStringLiteral("customer")});
    // The only field of “notes” belongs to a relationship. Such fields do not count as the table's
    // own, so the table is reported as having none.
    notes.fields[0].managedByRelationship = QStringLiteral("customerNotes");
    // Planted for two findings at once: its name is taken by database.transaction, and no window
    // or list shows it.
    Table lookup = table(QStringLiteral("transaction"), {QStringLiteral("code")});
    project.schema.tables = {customers, orders, notes, lookup};
    // Seen from a customer, the orders are reached under the name “orders”. This is the name the
    // list below is bound to, and it is what makes the orders table count as shown.
    Relationship relationship;
    relationship.name = QStringLiteral("customerOrders");
    relationship.tableA = QStringLiteral("customers");
    relationship.tableB = QStringLiteral("orders");
    relationship.nameFromA = QStringLiteral("orders");
    relationship.nameFromB = QStringLiteral("customer");
    relationship.foreignKeyField = QStringLiteral("customer");
    project.schema.relationships = {relationship};
    // The customers' window shows its orders through the relationship, and nothing else.
    project.forms.insert(QStringLiteral("Customers"),
                         form(QStringLiteral("Customers"), QStringLiteral("customers"),
                              {object(QStringLiteral("ordersList"), FormObjectKind::list, QStringLiteral("orders"))}));

    const QList<Finding> found = ProjectReview::schemaFindings(project);
    // Tables are handled in schema order. “customers” has a window and “orders” has the bound
    // list, so neither is reported as unseen. “notes” is not shown anywhere either, but gets only
    // the finding about its fields.
    const QList<Finding> expected{
        {Weight::fault, QStringLiteral("customers · save"),
         QStringLiteral("A field cannot be called “save”: record.save already means something else, so this one could "
                        "never be reached from a script."),
         QStringLiteral("Rename the field — record.save already means something every record has."), std::nullopt,
         EditorTab::schema()},
        {Weight::unfinished, QStringLiteral("notes"), QStringLiteral("“notes” has no fields of its own yet."),
         std::nullopt, std::nullopt, EditorTab::data(QStringLiteral("notes"))},
        {Weight::fault, QStringLiteral("transaction"),
         QStringLiteral("A table cannot be called “transaction”: database.transaction already means something else, "
                        "so this one could never be reached from a script."),
         QStringLiteral("Rename the table — nothing can reach it while it is called that."), std::nullopt,
         EditorTab::schema()},
        {Weight::unfinished, QStringLiteral("transaction"),
         QStringLiteral("Nothing shows “transaction” — no window is about it and no list draws it."),
         QStringLiteral("Fine for a lookup table a script fills; otherwise the end user cannot reach these records at "
                        "all."),
         std::nullopt, EditorTab::data(QStringLiteral("transaction"))},
    };
    EXPECT_EQ(found, expected);
}

TEST(ProjectReview, WindowsAndMenus)
{
    BrevastolProject project = finishedProject();
    project.schema.tables = {table(QStringLiteral("customers"), {QStringLiteral("name")})};
    // Side by side, so that none lies under another.
    FormObject shown = object(QStringLiteral("customerList"), FormObjectKind::list, QString(), 20, 100);
    // This list names its table, so it is spared the finding that “pending” gets; its row actions
    // are what is under test.
    shown.settings.listTable = QStringLiteral("customers");
    // One action names a window that does not exist and is a fault. The other has an empty name,
    // which counts as not chosen yet and gives nothing.
    RowAction opensNothing;
    opensNothing.formName = QStringLiteral("Customer");
    RowAction unnamed;
    unnamed.formName = QString();
    shown.settings.rowActions = QList<RowAction>{opensNothing, unnamed};
    // With heights of 24 the four objects cover 20 to 44, 60 to 84, 100 to 124 and 140 to 164, so
    // no buried object adds a finding. “close” collides with form.close. The chart has no settings
    // and is expected to give nothing.
    FormDefinition main = form(QStringLiteral("Main"), std::nullopt,
                               {object(QStringLiteral("close"), FormObjectKind::button),
                                object(QStringLiteral("pending"), FormObjectKind::list, QString(), 20, 60), shown,
                                object(QStringLiteral("chart"), FormObjectKind::chart, QString(), 20, 140)});
    // Two declarations of one name give one finding, on the form's own tab and not on the one for
    // application variables.
    main.variables = QList<VariableDeclaration>{variable(QStringLiteral("step")), variable(QStringLiteral("step"))};
    project.forms.insert(QStringLiteral("Main"), main);
    project.forms.insert(QStringLiteral("Blank"), form(QStringLiteral("Blank")));
    // The counterexample: a window with a table and an object gives no finding, and it is the
    // valid target for the second menu item.
    project.forms.insert(QStringLiteral("Start"), form(QStringLiteral("Start"), QStringLiteral("customers"),
                                                      {object(QStringLiteral("title"), FormObjectKind::label)}));
    ApplicationMenu menu;
    menu.title = QStringLiteral("Window");
    // Four items, one finding. “Archive” names a missing window, “Start” an existing one, the
    // third has no target, and the fourth runs a script, which is not a matter of windows.
    menu.items = {menuItem(QStringLiteral("Archive"), MenuItemKind::openForm(QStringLiteral("Archive"))),
                  menuItem(QStringLiteral("Start"), MenuItemKind::openForm(QStringLiteral("Start"))),
                  menuItem(QStringLiteral("Nothing"), MenuItemKind::openForm(QString())),
                  menuItem(QStringLiteral("Run"), MenuItemKind::script(QStringLiteral("run.js")))};
    project.menuBar.menus = {menu};

    const EditorTab mainTab = EditorTab::form(QStringLiteral("Main"));
    const QList<Finding> found = ProjectReview::windowFindings(project);
    // “Blank” comes before “Main” although it was inserted later. Inside a window, object names
    // come first, then variables, then lists without records, then row actions; the menu follows
    // after the windows.
    const QList<Finding> expected{
        {Weight::unfinished, QStringLiteral("Blank"), QStringLiteral("“Blank” is an empty window."), std::nullopt,
         std::nullopt, EditorTab::form(QStringLiteral("Blank"))},
        {Weight::fault, QStringLiteral("Main · close"),
         QStringLiteral("An object cannot be called “close”: form.close already means something else, so this one "
                        "could never be reached from a script."),
         QStringLiteral("Rename the object. Nothing else can reach it while it is called that — form.close answers "
                        "with something else."),
         std::nullopt, mainTab},
        {Weight::fault, QStringLiteral("Main · Variables"), QStringLiteral("“step” is declared twice."),
         QStringLiteral("Only the first one is used — the second is dropped in silence, so its type and its starting "
                        "value never take effect."),
         std::nullopt, mainTab},
        {Weight::unfinished, QStringLiteral("Main · pending"),
         QStringLiteral("This list does not say which records it shows."),
         QStringLiteral("Set its table in the inspector, or bind it to a relationship — until then it is empty unless "
                        "a script calls show()."),
         std::nullopt, mainTab},
        {Weight::fault, QStringLiteral("Main · customerList"),
         QStringLiteral("A row action opens “Customer”, and there is no such window."), std::nullopt, std::nullopt,
         mainTab},
        {Weight::fault, QStringLiteral("Window · Archive"),
         QStringLiteral("This menu item opens “Archive”, and there is no such window."), std::nullopt, std::nullopt,
         EditorTab::menu()},
    };
    EXPECT_EQ(found, expected);
}

TEST(ProjectReview, FormsTheGeneratorMakesNameNoObjectAfterAMemberOfForm)
{
    BrevastolProject project = finishedProject();
    // The field called “record” is the critical one: a generator that copied field names straight
    // into object names could run into a name that scripts already use on the form.
    project.schema.tables = {table(QStringLiteral("customers"),
                                   {QStringLiteral("name"), QStringLiteral("record"), QStringLiteral("city")})};
    const Table customers = project.schema.tables.first();
    // Both ways of making a form are covered, the basic form and the recipe, since they could name
    // their objects differently.
    project.forms.insert(QStringLiteral("Customer"), FormBuilder::basicForm(QStringLiteral("Customer"), customers,
                                                                            project.schema));
    FormBuilder::Recipe recipe;
    recipe.shape = FormBuilder::Recipe::Shape::entry;
    recipe.entryName = QStringLiteral("Card");
    recipe.groups = {{QStringLiteral("Who"), {QStringLiteral("name"), QStringLiteral("record")}}};
    // A recipe can produce more than one form, so all of them go into the project under their own
    // names.
    for (const FormDefinition &made : FormBuilder::build(recipe, customers, project.schema).forms)
        project.forms.insert(made.name, made);
    // Looks for the start of this one message and lets other findings pass, so the test does not
    // depend on what else the review thinks of generated forms.
    for (const Finding &finding : ProjectReview::windowFindings(project))
        EXPECT_FALSE(finding.what.startsWith(QStringLiteral("An object cannot be called"))) << finding.id().toStdString();
}

TEST(ProjectReview, BuriedObjectsAreFaultsOfTheirForm)
{
    BrevastolProject project = finishedProject();
    // The list covers 0 to 300 across and 0 to 200 down, the button 20 to 100 and 20 to 44, so the
    // button lies wholly inside. The list comes after it in the form and is therefore drawn on
    // top.
    FormObject list = object(QStringLiteral("rows"), FormObjectKind::list, QString(), 0, 0, 300, 200);
    // Without a table the list would give a finding of its own, and the sizes compared below would
    // no longer agree.
    list.settings.listTable = QStringLiteral("customers");
    FormDefinition form_ = form(QStringLiteral("Main"), std::nullopt,
                                {object(QStringLiteral("ok"), FormObjectKind::button, QString(), 20, 20, 80, 24), list});
    project.forms.insert(QStringLiteral("Main"), form_);
    // The form itself words these problems; the review adds weight, place, fix and tab. An empty
    // list would let the loop below pass without checking anything, hence the assertion.
    const QStringList buried = form_.buriedObjectProblems();
    ASSERT_FALSE(buried.isEmpty());
    const QList<Finding> found = ProjectReview::windowFindings(project);
    // Has to stop the test on a mismatch, because the loop uses one index for both lists.
    ASSERT_EQ(found.size(), buried.size());
    for (qsizetype i = 0; i < found.size(); ++i)
        EXPECT_EQ(found[i], (Finding{Weight::fault, QStringLiteral("Main"), buried[i],
                                     QStringLiteral("An object drawn under a list, chart, card or file well is an "
                                                    "object nobody can click."),
                                     std::nullopt, EditorTab::form(QStringLiteral("Main"))}));
}

TEST(ProjectReview, Scripts)
{
    BrevastolProject project = finishedProject();
    project.schema.tables = {table(QStringLiteral("customers"), {QStringLiteral("name")})};
    project.forms.insert(QStringLiteral("Main"), form(QStringLiteral("Main"), QStringLiteral("customers"),
                                                     {object(QStringLiteral("title"), FormObjectKind::label)}));
    project.formScripts.insert(QStringLiteral("forms/Main/form.onOpen.js"),
                               QStringLiteral("// opens the window\n"
                                              "const rows = database.custmers.all();\n"
                                              "player.pause(2); pause(1);\n"
                                              "/* TODO: count them - */ const x = 1; // TODO again\n"
                                              "// FIXME\n"));
    // A script of nothing but white space gives no finding.
    project.formScripts.insert(QStringLiteral("forms/Main/blank.js"), QStringLiteral("  \n\t\r\n"));
    project.applicationScripts.insert(QStringLiteral("app.onStart.js"),
                                      QStringLiteral("log(1);\n\nwait();\npause (3);\nconst XXXL = 1; // done\n"));
    // A pause() called on an object is that object's own method and not the debugging call, so
    // this script gives nothing.
    project.applicationScripts.insert(QStringLiteral("app.onQuit.js"), QStringLiteral("object.pause(1);\n"));

    // Application scripts are stored under the bare file name, but places carry the “app/” prefix.
    // Form scripts are already stored under their full path.
    const ConsoleMessage::Place line1{QStringLiteral("app/app.onStart.js"), 1};
    const std::optional<EditorTab> appTab = EditorTab::script(QStringLiteral("app.onStart.js"));
    const std::optional<EditorTab> formTab =
        EditorTab::formScript(QStringLiteral("Main"), QStringLiteral("form.onOpen.js"));
    const QString mainOpen = QStringLiteral("forms/Main/form.onOpen.js");
    // Runs the name check with what the review should work out for this script: the form's object
    // names, its table and no variables. If the review passed something else, the messages could
    // differ.
    const QList<ScriptNameCheck::Problem> nameProblems = ScriptNameCheck::analyse(
        project.formScripts[mainOpen], project.schema, QStringList{QStringLiteral("title")},
        QStringLiteral("customers"), {}, ScriptNameCheck::isTopLevelScript(mainOpen), {}, QStringList{},
        QStringList{}).problems;
    // The expected list reads nameProblems[0], so an empty result must end the test here.
    ASSERT_EQ(nameProblems.size(), 1);

    const QList<Finding> found = ProjectReview::scriptFindings(project, {});
    const QList<Finding> expected{
        {Weight::fault, QStringLiteral("app.onStart"),
         QStringLiteral("A forgotten pause() — the build refuses a project that has one."), std::nullopt, line1, appTab},
        {Weight::unfinished, QStringLiteral("app.onStart"), QStringLiteral("XXX: L = 1; // done"), std::nullopt,
         ConsoleMessage::Place{QStringLiteral("app/app.onStart.js"), 5}, appTab},
        {Weight::fault, QStringLiteral("Main · form.onOpen"),
         QStringLiteral("A forgotten pause() — the build refuses a project that has one."), std::nullopt,
         ConsoleMessage::Place{mainOpen, 3}, formTab},
        {Weight::unfinished, QStringLiteral("Main · form.onOpen"),
         QStringLiteral("TODO: count them - */ const x = 1; // TODO again"), std::nullopt,
         ConsoleMessage::Place{mainOpen, 4}, formTab},
        {Weight::unfinished, QStringLiteral("Main · form.onOpen"), QStringLiteral("FIXME: "), std::nullopt,
         ConsoleMessage::Place{mainOpen, 5}, formTab},
        {nameProblems[0].isWarning ? Weight::unfinished : Weight::fault, QStringLiteral("Main · form.onOpen"),
         nameProblems[0].message, std::nullopt, ConsoleMessage::Place{mainOpen, 2}, formTab},
    };
    EXPECT_EQ(found, expected);
    // The expected list above took this text from the checker, so it is pinned here once, with its
    // suggestion.
    EXPECT_EQ(nameProblems[0].message, QStringLiteral("There is no table called “custmers”. Did you mean “customers”?"));
}

TEST(ProjectReview, LinesCountLineFeedsOfUtf16Text)
{
    BrevastolProject project = finishedProject();
    // Characters beyond the basic range take two UTF-16 units each; the name check counts
    // units, and so does the line.
    project.applicationScripts.insert(
        QStringLiteral("app.onStart.js"),
        QStringLiteral("// 🚀🚀🚀 start\r\nconst mark = \"𝄞\";\r\n\r\nconst all = database.nothere.all(); // 😀\r\n"
                       "pause(1);\r\n"));
    const QList<Finding> found = ProjectReview::scriptFindings(project, {});
    // The entries and their optional places are read by index below, so the count has to be right
    // first.
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[0].what, QStringLiteral("A forgotten pause() — the build refuses a project that has one."));
    EXPECT_EQ(found[0].place->line, 5);
    EXPECT_EQ(found[1].what, QStringLiteral("There is no table called “nothere”."));
    // The name check gives an offset in UTF-16 units. Counting whole characters instead would
    // shift it by one for each emoji and for the clef before it.
    EXPECT_EQ(found[1].place->line, 4);

    // A marker's note ends with its line, carriage return and all.
    EXPECT_EQ(ProjectReview::markerNote(4, QStringLiteral("TODO: — 🚀 later ***\r\nnext")), QStringLiteral("— 🚀 later"));
    EXPECT_EQ(ProjectReview::lineOf(0, QStringLiteral("a\nb")), 1);
    EXPECT_EQ(ProjectReview::lineOf(2, QStringLiteral("a\nb")), 2);
    EXPECT_EQ(ProjectReview::lineOf(99, QStringLiteral("a\nb\n")), 3);
}

TEST(ProjectReview, ScriptPlacesAndForms)
{
    // The top folder is dropped, a folder below it is joined with a middle dot, and the extension
    // goes. A path without folders or without an extension works as well.
    EXPECT_EQ(ProjectReview::placeName(QStringLiteral("forms/Customers/form.onOpen.js")),
              QStringLiteral("Customers · form.onOpen"));
    EXPECT_EQ(ProjectReview::placeName(QStringLiteral("app/app.onStart.js")), QStringLiteral("app.onStart"));
    EXPECT_EQ(ProjectReview::placeName(QStringLiteral("loose.js")), QStringLiteral("loose"));
    EXPECT_EQ(ProjectReview::placeName(QStringLiteral("tables/orders/onSave")), QStringLiteral("orders · onSave"));

    BrevastolProject project = finishedProject();
    FormDefinition customers = form(QStringLiteral("Customers"), QStringLiteral("customers"),
                                    {object(QStringLiteral("name"), FormObjectKind::textField)});
    customers.variables = QList<VariableDeclaration>{variable(QStringLiteral("page"))};
    project.forms.insert(QStringLiteral("Customers"), customers);
    // The form is found by the folder in the path. The object in the file name need not exist in
    // the form, as “list” shows.
    const QString path = QStringLiteral("forms/Customers/list.onRowClick.js");
    EXPECT_EQ(ProjectReview::formObjectNames(path, project), QStringList{QStringLiteral("name")});
    EXPECT_EQ(ProjectReview::formTable(path, project), QStringLiteral("customers"));
    EXPECT_EQ(ProjectReview::formVariableNames(path, project), QStringList{QStringLiteral("page")});
    // The flat spelling, with the form's name at the start of the file name, leads to the same
    // form.
    EXPECT_EQ(ProjectReview::formObjectNames(QStringLiteral("forms/Customers.onOpen.js"), project),
              QStringList{QStringLiteral("name")});
    // A form that is gone and a script outside any form are told apart. For the first the object
    // names are unknown but the variables are an empty list; for the second the variables have no
    // value at all.
    const QString elsewhere = QStringLiteral("forms/Gone/form.onOpen.js");
    EXPECT_EQ(ProjectReview::formObjectNames(elsewhere, project), std::nullopt);
    EXPECT_EQ(ProjectReview::formVariableNames(elsewhere, project), QStringList{});
    EXPECT_EQ(ProjectReview::formVariableNames(QStringLiteral("app/app.onStart.js"), project), std::nullopt);
    EXPECT_TRUE(ProjectReview::formVariables(QStringLiteral("menus/run.js"), project).isEmpty());

    // Stored without a folder, yet listed below as “app/app.onStart.js”: allScripts() adds the
    // prefix and puts both kinds into one map, ordered by path.
    project.applicationScripts.insert(QStringLiteral("app.onStart.js"), QStringLiteral("x"));
    project.formScripts.insert(path, QStringLiteral("y"));
    EXPECT_EQ(ProjectReview::allScripts(project).keys(),
              (QStringList{QStringLiteral("app/app.onStart.js"), path}));
}

TEST(ProjectReview, Translations)
{
    BrevastolProject project = finishedProject();
    // Three texts, which the translations below leave in different states for each language. The
    // second has a placeholder that a translation must keep.
    const QList<TranslatableTexts::Text> texts{
        text(QStringLiteral("form/Main/title"), QStringLiteral("Customers")),
        text(QStringLiteral("texts/save"), QStringLiteral("Save {count} rows")),
        text(QStringLiteral("form/Main/quit"), QStringLiteral("Quit")),
    };
    using Entry = ProjectTranslations::Entry;
    using Provenance = ProjectTranslations::Provenance;
    using Language = RuntimeText::Language;
    // German: one missing, one stale machine translation, one done with a lost placeholder.
    project.translations.set(Entry{QStringLiteral("Customers"), QStringLiteral("Kunden"), Provenance::manual},
                             Language::german, QStringLiteral("form/Main/title"));
    // The entry was made for “Leave”, but the text now reads “Quit”. Since a machine wrote it, it
    // counts as not translated and is the one missing German text; the French entry, written by a
    // person, waits for a look instead.
    project.translations.set(Entry{QStringLiteral("Leave"), QStringLiteral("Beenden"), Provenance::automatic},
                             Language::german, QStringLiteral("form/Main/quit"));
    // French: one waits for a look since its base text changed, two are missing.
    project.translations.set(Entry{QStringLiteral("Client"), QStringLiteral("Clients"), Provenance::manual},
                             Language::french, QStringLiteral("form/Main/title"));
    // Italian has a table without entries, and so no findings.
    project.translations.set(std::nullopt, Language::italian, QStringLiteral("form/Main/title"));
    project.applicationScripts.insert(QStringLiteral("app.onStart.js"),
                                      QStringLiteral("// hello\nmessages.alert(\"Welcome back\");\n"
                                                     "messages.alert(language.text(\"Marked\"));\n"));
    // “{n}” stands where the base text has “{count}”. The base text still matches, so the entry
    // counts as translated, and the lost placeholder is a fault of its own.
    project.translations.set(Entry{QStringLiteral("Save {count} rows"), QStringLiteral("{n} Zeilen sichern"),
                                   Provenance::manual},
                             Language::german, QStringLiteral("texts/save"));

    const QList<Finding> found = ProjectReview::translationFindings(project, texts);
    // Asked from the same function that words these problems, so the test fixes how the review
    // presents the message and not its text.
    const QStringList problems = TranslatableTexts::placeholderProblems(project.translations, texts);
    ASSERT_EQ(problems.size(), 1);
    const QString fill = QStringLiteral("Fill Missing Translations writes them all; a missing one falls back to the "
                                        "base language, so nothing is broken — it is simply not translated.");
    const EditorTab translations = EditorTab::translations();
    // Language by language, the missing texts come before the waiting ones. German lacks one text,
    // French two, “texts/save” and “form/Main/quit”. Unmarked texts in scripts follow, and the
    // placeholder fault is last despite its higher weight, since nothing is sorted yet.
    const QList<Finding> expected{
        {Weight::unfinished, QStringLiteral("Translations · Deutsch"),
         QStringLiteral("1 text not translated into Deutsch yet."), fill, std::nullopt, translations},
        {Weight::unfinished, QStringLiteral("Translations · Français"),
         QStringLiteral("2 texts not translated into Français yet."), fill, std::nullopt, translations},
        {Weight::unfinished, QStringLiteral("Translations · Français"),
         QStringLiteral("1 translation in Français wait for your ✓ — the base text changed after a human translated "
                        "them."),
         std::nullopt, std::nullopt, translations},
        {Weight::unfinished, QStringLiteral("app.onStart"),
         QStringLiteral("“Welcome back” is shown to the person but not marked for translation, so it stays English in "
                        "every language."),
         QStringLiteral("Wrap it: language.text(\"…\") — then it appears in this list and travels with the rest."),
         ConsoleMessage::Place{QStringLiteral("app/app.onStart.js"), 2}, EditorTab::script(QStringLiteral("app.onStart.js"))},
        {Weight::fault, QStringLiteral("Translations"), problems[0], std::nullopt, std::nullopt, translations},
    };
    EXPECT_EQ(found, expected);
}

TEST(ProjectReview, SortsByWeightThenPlaceByCodePoint)
{
    BrevastolProject project = finishedProject();
    project.settings.copyright = QString();
    project.settings.bundleIdentifier = QStringLiteral("com.example.shop");
    project.forms.insert(QStringLiteral("zeta"), form(QStringLiteral("zeta")));
    project.forms.insert(QStringLiteral("Alpha"), form(QStringLiteral("Alpha")));
    // U+FF21 (fullwidth A) comes before U+1F600 by code point, after it in UTF-16.
    project.forms.insert(QStringLiteral("\uFF21"), form(QStringLiteral("\uFF21")));
    project.forms.insert(QStringLiteral("😀"), form(QStringLiteral("😀")));
    project.schema.tables = {table(QStringLiteral("ledger"))};
    // One script with findings of two weights, so its place appears both at the top and among the
    // unfinished ones.
    project.applicationScripts.insert(QStringLiteral("app.onStart.js"), QStringLiteral("// TODO first\npause(1);\n"));

    // The empty list of texts keeps the forms' titles out of the review, which leaves nothing but
    // the planted findings.
    const QList<Finding> found = ProjectReview::findings(project, QList<TranslatableTexts::Text>{});
    // An id is weight, place and message, joined by bars, with 0 for a fault, 1 for a placeholder
    // and 2 for unfinished work. Inside a weight, capitals come before small letters, so “Alpha”
    // stands before “app.onStart”.
    EXPECT_EQ(ids(found),
              (QStringList{
                  QStringLiteral("0|app.onStart|A forgotten pause() — the build refuses a project that has one."),
                  QStringLiteral("1|Application · Copyright|No copyright line — the About window of every application "
                                 "you build will have a gap where your name belongs."),
                  QStringLiteral("1|Application · Identifier|The identifier is still the placeholder "
                                 "“com.example.shop”."),
                  QStringLiteral("2|Alpha|“Alpha” is an empty window."),
                  QStringLiteral("2|app.onStart|TODO: first"),
                  QStringLiteral("2|ledger|“ledger” has no fields of its own yet."),
                  QStringLiteral("2|zeta|“zeta” is an empty window."),
                  QStringLiteral("2|\uFF21|“\uFF21” is an empty window."),
                  QStringLiteral("2|😀|“😀” is an empty window."),
              }));
    EXPECT_TRUE(ProjectReview::placeLess(QStringLiteral("\uFF21"), QStringLiteral("😀")));
    // QString compares UTF-16 units, and the emoji starts with the surrogate 0xD83D, which is
    // below 0xFF21. Sorting with the plain operator would swap the last two findings.
    EXPECT_FALSE(QStringLiteral("\uFF21") < QStringLiteral("😀"));
}

TEST(ProjectReview, TheReviewUsesTheProjectsOwnTextsWhenGivenNone)
{
    BrevastolProject project = finishedProject();
    // The label keeps the window from being reported as empty, so translations are all that is
    // left to find.
    project.forms.insert(QStringLiteral("Main"), form(QStringLiteral("Main"), std::nullopt,
                                                     {object(QStringLiteral("title"), FormObjectKind::label)}));
    project.forms[QStringLiteral("Main")].objects[0].text = QStringLiteral("Welcome");
    // No text has the key “unused”. The entry is there to give German a table with something in
    // it, because a language without entries is not reported.
    project.translations.set(ProjectTranslations::Entry{QStringLiteral("Old"), QStringLiteral("Alt"),
                                                        ProjectTranslations::Provenance::manual},
                             RuntimeText::Language::german, QStringLiteral("unused"));
    // The form's title and the label's text, neither of them translated.
    ASSERT_EQ(project.translatableTexts().size(), 2);
    // With no list given, the review collects the project's own texts. Both lack a German entry,
    // so they end up in a single finding with the count 2.
    const QList<Finding> found = ProjectReview::findings(project);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].what, QStringLiteral("2 texts not translated into Deutsch yet."));
    // An explicit empty list means that there are no texts, and must not fall back to those of the
    // project.
    EXPECT_TRUE(ProjectReview::findings(project, QList<TranslatableTexts::Text>{}).isEmpty());
}
