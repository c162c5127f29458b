/*
 * Exercises the ways in which the workspace's working design and the project it holds are brought
 * together. withProject first writes the working design into the project, runs an operation on it
 * and then takes the result back, also when the operation throws. makeRuntime leaves the two equal
 * as well, while setters such as setSchema change only the working design until one of these steps
 * or writeDesignIntoProject carries it over. The tests watch the emitted signals and the unsaved
 * flag to show that just the real changes are announced.
 */
#include "WorkspaceTestSupport.h"

#include "Forms/Application/ApplicationRuntime.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace brevastol;
using namespace brevastol::test;

namespace {

// Compares the parts of the design one by one with EXPECT, so a single run shows each part that
// differs. The application variables have no field of their own in the project: they are read from
// its settings.
void expectDesignEqualsProject(const ProjectWorkspace &workspace)
{
    const BrevastolProject &project = workspace.project();
    EXPECT_EQ(workspace.schema(), project.schema);
    EXPECT_EQ(workspace.forms(), project.forms);
    EXPECT_EQ(workspace.formScripts(), project.formScripts);
    EXPECT_EQ(workspace.reports(), project.reports);
    EXPECT_EQ(workspace.applicationScripts(), project.applicationScripts);
    EXPECT_EQ(workspace.menuBar(), project.menuBar);
    EXPECT_EQ(workspace.styles(), project.styles);
    EXPECT_EQ(workspace.applicationVariables(), project.settings.variables());
}

Table customers()
{
    Table table;
    table.id = QStringLiteral("t.customers");
    table.name = QStringLiteral("Customers");
    return table;
}

} // namespace

TEST(ProjectWorkspaceProject, AFormAddedByTheProjectModelIsInTheWorkspaceAndMarksTheProjectEdited)
{
    ProjectWorkspace workspace(memoryProject());
    // The recorder is attached after construction, so it holds only what the operation itself
    // causes.
    SignalRecorder recorder(workspace);

    // withProject hands back whatever the operation returns, here the new form, so the caller need
    // not search for it afterwards.
    const FormDefinition added = workspace.withProject([](BrevastolProject &project) {
        return project.addForm(QStringLiteral("Orders"), std::nullopt, WindowType::document);
    });

    EXPECT_EQ(added.name, QStringLiteral("Orders"));
    // The memory project already has the form Start. The map sorts by name, which puts Orders
    // first although it was added last.
    EXPECT_EQ(workspace.forms().keys(), (QStringList{QStringLiteral("Orders"), QStringLiteral("Start")}));
    EXPECT_TRUE(workspace.hasUnsavedChanges());
    // The whole list is compared, so both the order and the absence of other signals count: the
    // project is marked edited before the forms are announced, and the untouched parts stay
    // silent.
    EXPECT_EQ(recorder.names(), (QStringList{"hasUnsavedChangesChanged", "formsChanged"}));
    expectDesignEqualsProject(workspace);
}

TEST(ProjectWorkspaceProject, TheProjectModelWorksOnTheUnsavedDesign)
{
    ProjectWorkspace workspace(memoryProject());
    Schema schema;
    schema.tables = {customers()};
    // The table exists only in the working design at this point. addReport below refuses a table
    // the project does not know, so it succeeds only because withProject writes the design into
    // the project first.
    workspace.setSchema(schema);
    const VariableDeclaration limit(QUuid::createUuid(), QStringLiteral("limit"), VariableKind::text);
    workspace.setApplicationVariables({limit});
    workspace.setApplicationScripts({{QStringLiteral("app.onStart.js"), QStringLiteral("changed")}});

    workspace.withProject([](BrevastolProject &project) {
        project.addReport(QStringLiteral("All"), QStringLiteral("Customers"));
    });

    EXPECT_EQ(workspace.reports().keys(), QStringList{QStringLiteral("All")});
    // The variable and the script set above must survive as well. Taking the project's older
    // values back would silently undo unsaved work.
    EXPECT_EQ(workspace.project().settings.variables(), QList<VariableDeclaration>{limit});
    EXPECT_EQ(workspace.project().applicationScripts.value(QStringLiteral("app.onStart.js")), QStringLiteral("changed"));
    expectDesignEqualsProject(workspace);
}

TEST(ProjectWorkspaceProject, AnOperationThatChangesNothingAnnouncesNothing)
{
    ProjectWorkspace workspace(memoryProject());
    SignalRecorder recorder(workspace);
    // The result 42 passes through although nothing was changed, and neither a signal nor the
    // unsaved flag follows from the mere call.
    const int answer = workspace.withProject([](BrevastolProject &) { return 42; });
    EXPECT_EQ(answer, 42);
    EXPECT_EQ(recorder.names(), QStringList());
    EXPECT_FALSE(workspace.hasUnsavedChanges());
}

TEST(ProjectWorkspaceProject, ARefusedOperationPassesItsFailureOnAndLeavesTheDesignEqualToTheProject)
{
    ProjectWorkspace workspace(memoryProject());
    Schema schema;
    schema.tables = {customers()};
    workspace.setSchema(schema);
    // Setting the schema is an unsaved change of its own. The flag is cleared so that a true value
    // in the loop below could come only from a refused operation.
    workspace.setHasUnsavedChanges(false);

    struct Case {
        const char *name;
        // The return type is void, so the forms and reports that the operations would return are
        // dropped and one type fits all cases.
        std::function<void(BrevastolProject &)> operation;
        QString format;
    };
    // Each case is refused because of what the project holds: Start is taken, Nowhere is not a
    // form, and the only table is Customers, so a report over Nope has no source.
    const QList<Case> cases{
        {"taken form name",
         [](BrevastolProject &p) { p.addForm(QStringLiteral("Start"), std::nullopt, WindowType::document); },
         QStringLiteral("There is already a form called “%@”.")},
        {"form name that is no name of code",
         [](BrevastolProject &p) { p.addForm(QStringLiteral("Customer detail"), std::nullopt, WindowType::document); },
         QStringLiteral("A form's name is used in code, so it can only contain letters, digits and underscores — "
                        "“CustomerDetail”, not “Customer detail”.")},
        {"missing form", [](BrevastolProject &p) { p.duplicateForm(QStringLiteral("Nowhere")); },
         QStringLiteral("There is no form called “%@”.")},
        {"report over a missing table", [](BrevastolProject &p) { p.addReport(QStringLiteral("R"), QStringLiteral("Nope")); },
         QStringLiteral("There is no table called “%@”.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SignalRecorder recorder(workspace);
        try {
            workspace.withProject(c.operation);
            ADD_FAILURE() << "not refused";
        } catch (const BrevastolError &error) {
            EXPECT_EQ(error.englishFormat(), c.format);
        }
        // The schema set before the loop must be in the project even after the first refusal, so
        // the design is written in before the operation runs and stays there when it fails.
        expectDesignEqualsProject(workspace);
        EXPECT_EQ(recorder.names(), QStringList());
        EXPECT_FALSE(workspace.hasUnsavedChanges());
    }
}

// Nothing is rolled back: what the operation had already written into the project is carried into
// the workspace, so both stay equal even after a failure halfway.
TEST(ProjectWorkspaceProject, WhatAFailingOperationChangedBeforeItFailedIsTakenBack)
{
    ProjectWorkspace workspace(memoryProject());
    const QString script = QStringLiteral("tables/Customers/table.onSave.js");
    // A mark on the script that is about to be rewritten. It has to go with the old text, because
    // its line number no longer refers to anything in the new one.
    workspace.setErrorLocations({{script, 1}});
    workspace.setHasUnsavedChanges(false);

    // A std::runtime_error stands for failures that are not a BrevastolError. It must reach the
    // caller with its type unchanged, after the workspace has taken over the rewritten script.
    EXPECT_THROW(workspace.withProject([&](BrevastolProject &project) {
        project.formScripts.insert(script, QStringLiteral("rewritten"));
        throw std::runtime_error("half way");
    }),
                 std::runtime_error);

    EXPECT_EQ(workspace.formScripts().value(script), QStringLiteral("rewritten"));
    EXPECT_TRUE(workspace.errorLocations().isEmpty());
    EXPECT_TRUE(workspace.hasUnsavedChanges());
    expectDesignEqualsProject(workspace);
}

TEST(ProjectWorkspaceProject, TheRuntimeRunsTheUnsavedDesignOverTheDevelopmentDatabase)
{
    TemporaryFolder folder;
    const std::unique_ptr<ProjectWorkspace> workspace =
        ProjectWorkspace::open(copyFixture(QStringLiteral("Shop.brevastol"), folder));
    // setApplicationScripts replaces the whole map, so afterwards this is the only application
    // script. Neither it nor the form added below is saved.
    workspace->setApplicationScripts({{QStringLiteral("app.onStart.js"), QStringLiteral("log('unsaved');")}});
    FormDefinition second(QStringLiteral("Second"), std::nullopt, WindowType::document, 300, 200, true);
    QMap<QString, FormDefinition> forms = workspace->forms();
    forms.insert(second.name, second);
    workspace->setForms(forms);

    const std::unique_ptr<ApplicationRuntime> runtime = workspace->makeRuntime();

    ASSERT_NE(runtime, nullptr);
    // The runtime's keys carry the folder, "app/app.onStart.js", while the workspace knows the
    // same script as "app.onStart.js".
    EXPECT_EQ(runtime->scripts().value(QStringLiteral("app/app.onStart.js")), QStringLiteral("log('unsaved');"));
    // The copied project has no development database right after opening, so its presence here
    // comes from makeRuntime.
    EXPECT_TRUE(QFileInfo::exists(workspace->project().developmentDatabaseURL()));
    // The runtime is the caller's; the workspace keeps no session of its own from it.
    EXPECT_EQ(workspace->session(), nullptr);
    expectDesignEqualsProject(*workspace);
}

TEST(ProjectWorkspaceProject, ARuntimeThatCannotOpenItsDatabaseFailsWithTheProjectModelsError)
{
    TemporaryFolder folder;
    const QString path = copyFixture(QStringLiteral("Shop.brevastol"), folder);
    // A file where the development folder belongs.
    folder.writeFile(QStringLiteral("Shop.brevastol/dev"), "not a folder");
    // Opening succeeds in spite of the blocked folder because it does not touch the development
    // database. The failure shows only when a runtime is asked for.
    const std::unique_ptr<ProjectWorkspace> workspace = ProjectWorkspace::open(path);

    // The design may already have been written into the project when this throws. It must still
    // equal the project and not be marked as edited.
    EXPECT_THROW(workspace->makeRuntime(), BrevastolError);
    EXPECT_FALSE(workspace->hasUnsavedChanges());
    expectDesignEqualsProject(*workspace);
}

TEST(ProjectWorkspaceProject, TranslatableTextsComeFromTheCurrentDesign)
{
    ProjectWorkspace workspace(memoryProject());
    QMap<QString, FormDefinition> forms = workspace.forms();
    forms[QStringLiteral("Start")].title = QStringLiteral("Welcome aboard");
    workspace.setForms(forms);

    const auto hasText = [](const QList<TranslatableTexts::Text> &texts, const QString &text) {
        return std::any_of(texts.begin(), texts.end(), [&](const TranslatableTexts::Text &t) { return t.baseText == text; });
    };
    // Collecting reads the working design without writing it into the project, so the new title is
    // found here while the project's own list still lacks it.
    EXPECT_TRUE(hasText(workspace.collectTranslatableTexts(), QStringLiteral("Welcome aboard")));
    EXPECT_FALSE(hasText(workspace.project().translatableTexts(), QStringLiteral("Welcome aboard")));

    workspace.writeDesignIntoProject();
    EXPECT_EQ(workspace.collectTranslatableTexts(), workspace.project().translatableTexts());
}

TEST(ProjectWorkspaceProject, OneFormIsChangedInPlaceOnlyWhenItExists)
{
    // changes is the expected answer for both the unsaved flag and the formsChanged signal, which
    // must agree in each case.
    struct Case {
        const char *name;
        std::function<void(ProjectWorkspace &)> change;
        bool changes;
    };
    const FormBackground dark(FormBackground::Style::solid, QStringLiteral("#101010"), {},
                              FormBackground::Direction::topToBottom);
    const FormObject button(QStringLiteral("b1"), QStringLiteral("okButton"), FormObjectKind::button, 10, 10, 80, 24,
                            Anchors());
    // Start is 620 wide in the memory project, so setting 620 leaves it equal to what it was and
    // counts as no change, while 700 does. Clearing a background that is not there is treated
    // alike, and an unknown form name is ignored instead of raising an error.
    const QList<Case> cases{
        {"update", [](ProjectWorkspace &w) { w.updateForm("Start", [](FormDefinition &f) { f.width = 700; }); }, true},
        {"update that changes nothing",
         [](ProjectWorkspace &w) { w.updateForm("Start", [](FormDefinition &f) { f.width = 620; }); }, false},
        {"update of no form", [](ProjectWorkspace &w) { w.updateForm("Nowhere", [](FormDefinition &f) { f.width = 1; }); },
         false},
        {"add object", [=](ProjectWorkspace &w) { w.addObject(button, "Start"); }, true},
        {"add object to no form", [=](ProjectWorkspace &w) { w.addObject(button, "Nowhere"); }, false},
        {"set background", [=](ProjectWorkspace &w) { w.setBackground(dark, "Start"); }, true},
        {"clear an absent background", [](ProjectWorkspace &w) { w.setBackground(std::nullopt, "Start"); }, false},
        {"background of no form", [=](ProjectWorkspace &w) { w.setBackground(dark, "Nowhere"); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new workspace for each case keeps an earlier change from setting the flag that a later
        // case expects to be false.
        ProjectWorkspace workspace(memoryProject());
        SignalRecorder recorder(workspace);
        c.change(workspace);
        EXPECT_EQ(workspace.hasUnsavedChanges(), c.changes);
        EXPECT_EQ(recorder.names().contains(QStringLiteral("formsChanged")), c.changes);
        // Addressing Nowhere must not create a form of that name, which an unguarded access by key
        // would do with a QMap.
        EXPECT_EQ(workspace.forms().keys(), QStringList{QStringLiteral("Start")});
        // These calls leave no undo step behind, even when they change the form.
        EXPECT_TRUE(workspace.undoStack().isEmpty());
    }

    ProjectWorkspace workspace(memoryProject());
    workspace.addObject(button, QStringLiteral("Start"));
    workspace.setBackground(dark, QStringLiteral("Start"));
    // value() returns a copy. Binding it to a const reference keeps that copy alive to the end of
    // the test.
    const FormDefinition &start = workspace.forms().value(QStringLiteral("Start"));
    EXPECT_EQ(start.objects, QList<FormObject>{button});
    EXPECT_EQ(start.background, dark);
}

TEST(ProjectWorkspaceProject, WritingTheDesignIntoTheProjectLeavesTheOtherSettingsAlone)
{
    ProjectWorkspace workspace(memoryProject());
    workspace.setEncryptsDatabase(true);
    workspace.setLogLevelName(QStringLiteral("debug"));
    // The snapshot is taken after both setters, so the comparison below isolates what writing the
    // design does to the settings. The application variables also live there and must come back
    // unchanged.
    const ProjectSettings before = workspace.project().settings;

    workspace.writeDesignIntoProject();

    EXPECT_EQ(workspace.project().settings, before);
    EXPECT_FALSE(workspace.hasUnsavedChanges());
}
