/*
 * Checks how a workspace names new forms, reports and objects, how it builds and generates forms,
 * and how tabs, console lines and edited marks follow such changes. Tests that need a saved
 * project folder or its tables use a Workbench, while the others set up a workspace over
 * memoryProject() and put in just the forms, scripts or variables they need. Expectations are read
 * from the workspace itself, so nothing is saved along the way; the edited marks compare the
 * current state with the project as last saved.
 */
#include "SchemaFixtures.h"
#include "WorkspaceWorkbench.h"

#include <gtest/gtest.h>

using namespace brevastol;
using namespace brevastol::test;

namespace {

// Makes an object with its name doubling as its id, so objects in one form need different names to
// have different ids.
FormObject named(const QString &name, FormObjectKind kind)
{
    FormObject object;
    object.id = name;
    object.name = name;
    object.kind = kind;
    return object;
}

} // namespace

TEST(ProjectWorkspaceFormEditing, NewObjectsGetTheFirstFreeNameOfTheirKind)
{
    ProjectWorkspace workspace(memoryProject());
    // “button” and “button2” are taken, so the next button is “button3”. “Label” with a capital
    // doesn't take “label”, because names are compared with regard to case.
    workspace.updateForm(QStringLiteral("Start"), [](FormDefinition &form) {
        form.objects = {named(QStringLiteral("button"), FormObjectKind::button),
                        named(QStringLiteral("button2"), FormObjectKind::button),
                        named(QStringLiteral("Label"), FormObjectKind::label)};
    });
    // A form that doesn't exist has no names taken, so “Nowhere” gives the plain “button”. Several
    // kinds use a base name other than the kind's own: a calendar becomes “planner”, a sparkline
    // “trend”, a radio group “choice”.
    const QList<std::tuple<FormObjectKind, QString, QString>> cases{
        {FormObjectKind::button, "Start", "button3"},   {FormObjectKind::label, "Start", "label"},
        {FormObjectKind::button, "Nowhere", "button"},  {FormObjectKind::calendar, "Start", "planner"},
        {FormObjectKind::sparkline, "Start", "trend"},  {FormObjectKind::radioGroup, "Start", "choice"},
        {FormObjectKind::fileWell, "Start", "file"},    {FormObjectKind::textField, "Start", "field"},
        {FormObjectKind::popupMenu, "Start", "popup"},  {FormObjectKind::passwordField, "Start", "password"},
    };
    for (const auto &[kind, form, name] : cases)
        EXPECT_EQ(workspace.uniqueObjectName(kind, form), name) << name.toStdString();
}

TEST(ProjectWorkspaceFormEditing, NewFormsAndReportsAreNamedAfterTheirTable)
{
    using K = NewNavigatorItem::Kind;
    ProjectWorkspace workspace(memoryProject());
    // Both entries are forms. “CustomerForm” is therefore taken for a new form, while
    // “CustomerReport” stays free for a report, since reports are compared with reports.
    workspace.setForms({{QStringLiteral("CustomerForm"), FormDefinition()}, {QStringLiteral("CustomerReport"), FormDefinition()}});
    // The name is the table's singular with a capital, plus “Form” or “Report”. “categories” gives
    // “Category”, “addresses” gives “Address”, “Glass” keeps its double s, and “status” simply
    // loses its last letter. A number from 2 up follows when the name is taken. No table gives
    // “New”, while an empty table name leaves just the ending.
    const QList<std::tuple<K, std::optional<QString>, QString>> cases{
        {K::form, "customers", "CustomerForm2"},     {K::formFromTable, "categories", "CategoryForm"},
        {K::listFromTable, "addresses", "AddressForm"}, {K::report, "customers", "CustomerReport"},
        {K::report, "status", "StatuReport"},          {K::form, std::nullopt, "NewForm"},
        {K::report, std::nullopt, "NewReport"},        {K::form, "", "Form"},
        {K::report, "", "Report"},                     {K::script, "Glass", "GlassForm"},
    };
    for (const auto &[kind, table, name] : cases)
        EXPECT_EQ(workspace.unusedName(kind, table), name) << name.toStdString();
}

TEST(ProjectWorkspaceFormEditing, FormsBuiltFromATableSayWhatTheyHold)
{
    Workbench bench;
    ProjectWorkspace &workspace = *bench.workspace;
    // Nine fields are more than a list takes up: the console line below reports 6 columns.
    QStringList nine;
    for (int i = 1; i <= 9; ++i)
        nine.append(QStringLiteral("f%1").arg(i));
    // The schema is copied, extended and then set again as a whole.
    Schema schema = workspace.schema();
    schema.tables.append(test::table(QStringLiteral("Wide"), nine));
    workspace.setSchema(schema);

    const std::optional<FormDefinition> list = workspace.addListFromTable(QStringLiteral("WideList"), QStringLiteral("Wide"));
    ASSERT_TRUE(list);
    // A list form shows many records and is not itself bound to the table, in contrast to the
    // entry form, whose table is in boundTable.
    EXPECT_FALSE(list->boundTable);
    EXPECT_EQ(consoleTexts(workspace).last(), QStringLiteral("“WideList” lists Wide — 6 columns."));
    EXPECT_EQ(workspace.activeTab(), EditorTab::form(QStringLiteral("WideList")));

    const std::optional<FormDefinition> entry = workspace.addFormFromTable(QStringLiteral("WideForm"), QStringLiteral("Wide"));
    ASSERT_TRUE(entry);
    // The number comes from the returned form, so the line is checked against what was really
    // built.
    EXPECT_EQ(consoleTexts(workspace).last(), QStringLiteral("“WideForm” built from Wide — %1 objects.").arg(entry->objects.size()));

    // A table that does not exist gives an empty form bound to that name, without a line.
    const qsizetype lines = workspace.console().size();
    // Here a missing table is no error, although addReport refuses one.
    const std::optional<FormDefinition> empty = workspace.addFormFromTable(QStringLiteral("Ghost"), QStringLiteral("Nowhere"));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->boundTable, QStringLiteral("Nowhere"));
    EXPECT_TRUE(empty->objects.isEmpty());
    EXPECT_EQ(workspace.console().size(), lines);
}

TEST(ProjectWorkspaceFormEditing, GeneratedFormsComeWithTheirScriptsOrNotAtAll)
{
    Workbench bench;
    ProjectWorkspace &workspace = *bench.workspace;
    // A copy, so the table stays usable while the workspace changes.
    const Table customers = *workspace.schema().table(QStringLiteral("Customers"));
    FormBuilder::Recipe list;
    list.shape = FormBuilder::Recipe::Shape::list;
    list.listName = QStringLiteral("People");
    list.listFields = {QStringLiteral("name")};
    list.searchBox = true;

    const QList<FormDefinition> made = generateForms(workspace, list, customers);
    ASSERT_EQ(made.size(), 1);
    // Building the same recipe again gives the number of scripts the console line must report. It
    // has to be above zero, or the check would not show that scripts were written.
    const qsizetype scripts = FormBuilder::build(list, customers, workspace.schema()).scripts.size();
    ASSERT_GT(scripts, 0);
    EXPECT_EQ(consoleTexts(workspace).last(),
              QStringLiteral("“People” built from Customers — %1 scripts written.").arg(scripts));
    EXPECT_EQ(workspace.activeTab(), EditorTab::form(QStringLiteral("People")));

    // A taken name: shown, nothing stored, no scripts written.
    list.listName = QStringLiteral("Start");
    // Kept to show that the refused call leaves the scripts alone.
    const QMap<QString, QString> before = workspace.formScripts();
    EXPECT_TRUE(generateForms(workspace, list, customers).isEmpty());
    ASSERT_TRUE(workspace.lastError());
    EXPECT_EQ(workspace.lastError()->englishFormat(), QStringLiteral("There is already a form called “%@”."));
    EXPECT_EQ(workspace.formScripts(), before);
    // The step is recorded under the wanted name before the refusal, so the title mentions “Start”
    // although no form was added.
    EXPECT_EQ(workspace.undoCommandTitle(), QStringLiteral("Undo Add Start"));
}

TEST(ProjectWorkspaceFormEditing, DeletingTheFormInFrontShowsTheLastTabLeft)
{
    Workbench bench;
    ProjectWorkspace &workspace = *bench.workspace;
    const EditorTab data = EditorTab::data(QStringLiteral("Customers"));
    // Two of the four tabs belong to the form: its design and one of its scripts. Both must close
    // with it, or a tab would show something that no longer exists.
    workspace.setOpenTabs({EditorTab::schema(), EditorTab::form(QStringLiteral("Start")),
                           EditorTab::formScript(QStringLiteral("Start"), QStringLiteral("form.onOpen.js")), data});
    workspace.setActiveTab(EditorTab::form(QStringLiteral("Start")));

    workspace.deleteForm(QStringLiteral("Start"));

    EXPECT_EQ(workspace.openTabs(), (QList<EditorTab>{EditorTab::schema(), data}));
    // The tab in front was closed, so the last one remaining takes its place: of the schema and
    // the data tab, that is the data tab.
    EXPECT_EQ(workspace.activeTab(), data);
    // A missing name still records its step and changes nothing else.
    workspace.deleteForm(QStringLiteral("Nowhere"));
    workspace.deleteReport(QStringLiteral("Elsewhere"));
    // Three calls make three steps, the two with missing names included.
    EXPECT_EQ(workspace.undoStack().size(), 3);
    EXPECT_EQ(workspace.openTabs().size(), 2);
}

TEST(ProjectWorkspaceFormEditing, ARenamedFormKeepsItsTabsAndSaysHowManyReferencesFollowed)
{
    struct Case {
        QString script;
        QString ending;
    };
    // The endings cover no reference, one and several, since the wording changes with the number.
    // The third script names the form twice and counts as 2: occurrences are counted, not scripts.
    // Each ending begins with the quotation mark that closes the new name.
    const QList<Case> cases{
        {QString(), QStringLiteral("” — nothing else named it.")},
        {QStringLiteral("forms.open(\"Start\");"), QStringLiteral("” and updated 1 reference to it.")},
        {QStringLiteral("forms.open(\"Start\");\nforms.open(\"Start\");"),
         QStringLiteral("” and updated 2 references to it.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ending.toStdString());
        ProjectWorkspace workspace(memoryProject());
        workspace.setApplicationScripts({{QStringLiteral("app.onStart.js"), c.script}});
        // A script tab carries its form's name, so the rename has to replace the tab; otherwise it
        // would still lead to “Start”.
        const EditorTab script = EditorTab::formScript(QStringLiteral("Start"), QStringLiteral("form.onOpen.js"));
        workspace.openTab(script);
        workspace.renameForm(QStringLiteral("Start"), QStringLiteral("Home"));
        EXPECT_EQ(consoleTexts(workspace).last(), QStringLiteral("Renamed “Start” to “Home") + c.ending);
        EXPECT_EQ(workspace.activeTab(), EditorTab::formScript(QStringLiteral("Home"), QStringLiteral("form.onOpen.js")));
        EXPECT_EQ(workspace.undoCommandTitle(), QStringLiteral("Undo Rename Start"));
    }
}

TEST(ProjectWorkspaceFormEditing, EditedMarksCompareWithTheSavedFormsScriptsAndReports)
{
    Workbench bench;
    ProjectWorkspace &workspace = *bench.workspace;
    EXPECT_FALSE(workspace.isFormEdited(QStringLiteral("Start")));
    // A name found neither in the project nor in the saved state counts as unedited.
    EXPECT_FALSE(workspace.isFormEdited(QStringLiteral("Nowhere")));
    EXPECT_FALSE(workspace.isReportEdited(QStringLiteral("Everyone")));
    EXPECT_FALSE(workspace.isReportEdited(QStringLiteral("Nowhere")));

    const EditorTab script = EditorTab::formScript(QStringLiteral("Start"), QStringLiteral("form.onOpen.js"));
    // A changed script marks its form as edited, though the form's own definition is untouched.
    workspace.setScriptText(QStringLiteral("log(2);"), script);
    EXPECT_TRUE(workspace.isFormEdited(QStringLiteral("Start")));
    // Putting back the saved text, down to the final line break, clears the mark: contents are
    // compared, and there is no flag that stays set after a change.
    workspace.setScriptText(QStringLiteral("log(form.nameField.value);\n"), script);
    EXPECT_FALSE(workspace.isFormEdited(QStringLiteral("Start")));

    QMap<QString, QString> scripts = workspace.formScripts();
    // A script that is missing now but present in the saved state is a difference too.
    scripts.remove(*script.scriptPath());
    workspace.setFormScripts(scripts);
    EXPECT_TRUE(workspace.isFormEdited(QStringLiteral("Start")));

    workspace.addForm(QStringLiteral("Fresh"), std::nullopt);
    EXPECT_TRUE(workspace.isFormEdited(QStringLiteral("Fresh")));

    workspace.addReport(QStringLiteral("More"), QStringLiteral("Orders"));
    EXPECT_TRUE(workspace.isReportEdited(QStringLiteral("More")));
    workspace.deleteReport(QStringLiteral("Everyone"));
    // The report is gone from the workspace but still in the saved state, which counts as edited;
    // “Nowhere” above was in neither.
    EXPECT_TRUE(workspace.isReportEdited(QStringLiteral("Everyone")));
    EXPECT_EQ(workspace.activeTab(), EditorTab::report(QStringLiteral("More")));
}

TEST(ProjectWorkspaceFormEditing, VariableRenamesGoThroughTheProjectAndRecordNothing)
{
    ProjectWorkspace workspace(memoryProject());
    const VariableDeclaration limit(QUuid::createUuid(), QStringLiteral("limit"), VariableKind::text);
    workspace.setApplicationVariables({limit});
    workspace.setApplicationScripts({{QStringLiteral("app.onStart.js"), QStringLiteral("log(application.variable.limit);")}});

    // Changes the declaration and the scripts that use the variable. Unlike renameTable and
    // renameForm, it adds no undo step and no console line; what changed is found in the returned
    // report.
    const SchemaRename::Report report = workspace.renameApplicationVariable(QStringLiteral("limit"), QStringLiteral("cap"));

    EXPECT_FALSE(report.changed.isEmpty());
    EXPECT_EQ(workspace.applicationVariables().first().name, QStringLiteral("cap"));
    EXPECT_EQ(workspace.applicationScripts().value(QStringLiteral("app.onStart.js")), QStringLiteral("log(application.variable.cap);"));
    EXPECT_TRUE(workspace.undoStack().isEmpty());
    EXPECT_TRUE(workspace.console().isEmpty());
}
