/*
 * Drives a project held in memory through edits, undo and redo, and checks what comes back and
 * what is left on the two stacks. A step is recorded before its edit, so it holds the state from
 * before the edit, which undo puts back. Some tests run short lists of steps through one helper
 * and read the data model's version as the trace of an edit; others write to forms, scripts, menus
 * or variables directly to show which documents a step covers.
 */
#include "WorkspaceTestSupport.h"

#include <gtest/gtest.h>

using namespace brevastol;
using namespace brevastol::test;

namespace {

// One step of a sequence: an edit recorded under a label that sets the data model's
// version (the edit's visible trace), an undo, a redo, or dropping a label.
struct UndoStep {
    enum class Kind { edit, undo, redo, drop } kind;
    QString label;
    qint64 version = 0;
};

UndoStep edit(const char *label, qint64 version)
{
    return {UndoStep::Kind::edit, QString::fromLatin1(label), version};
}
const UndoStep undoStep{UndoStep::Kind::undo, {}, 0};
const UndoStep redoStep{UndoStep::Kind::redo, {}, 0};
UndoStep drop(const char *label)
{
    return {UndoStep::Kind::drop, QString::fromLatin1(label), 0};
}

// Recording comes before the write, because a step holds the state it is to bring back: at version
// 1, edit("A", 2) records 1 and then sets 2. In the other order undo would bring back 2.
void runSteps(ProjectWorkspace &workspace, const QList<UndoStep> &steps)
{
    for (const UndoStep &step : steps) {
        switch (step.kind) {
        case UndoStep::Kind::edit: {
            workspace.recordUndo(step.label);
            Schema schema = workspace.schema();
            schema.version = step.version;
            workspace.setSchema(schema);
            break;
        }
        case UndoStep::Kind::undo: workspace.undo(); break;
        case UndoStep::Kind::redo: workspace.redo(); break;
        case UndoStep::Kind::drop: workspace.dropUndo(step.label); break;
        }
    }
}

} // namespace

// Both label lists end with the step to be taken next. After A and B are undone the redo list
// reads B, A, so a redo would bring back A first.
TEST(ProjectWorkspaceUndo, SequencesOfEditsUndoAndRedo)
{
    struct Case {
        const char *name;
        QList<UndoStep> steps;
        qint64 version;
        QStringList undoLabels;
        QStringList redoLabels;
    };
    // Only the first of the ten edits adds a step, holding version 1; the others find "Move" on
    // top and add none. One undo therefore goes from 11 to 1.
    QList<UndoStep> tenUnderOneLabel;
    for (int version = 2; version <= 11; ++version)
        tenUnderOneLabel.append(edit("Move", version));
    // Whether redo survives an edit made after an undo depends on the label. A to 2, B to 3 and an
    // undo leave version 2, with A on top and B to redo. An edit under C adds a step and empties
    // redo, so the redo after it does nothing and 4 stays. An edit under A to 5 adds no step, so B
    // can still be redone, which sets 3.
    const QList<Case> cases{
        {"nothing to undo", {undoStep, redoStep}, 1, {}, {}},
        {"ten edits under one label are one step", tenUnderOneLabel, 11, {"Move"}, {}},
        {"one undo takes back the whole run", tenUnderOneLabel + QList<UndoStep>{undoStep}, 1, {}, {"Move"}},
        {"runs under one label split by another label",
         {edit("A", 2), edit("A", 3), edit("B", 4), edit("A", 5)}, 5, {"A", "B", "A"}, {}},
        {"undo twice", {edit("A", 2), edit("B", 3), undoStep, undoStep}, 1, {}, {"B", "A"}},
        {"undo then redo gives back what undo took",
         {edit("A", 2), edit("B", 3), undoStep, redoStep}, 3, {"A", "B"}, {}},
        {"an edit under a new label after undo empties redo",
         {edit("A", 2), edit("B", 3), undoStep, edit("C", 4), redoStep}, 4, {"A", "C"}, {}},
        {"an edit under the label on top after undo keeps redo",
         {edit("A", 2), edit("B", 3), undoStep, edit("A", 5)}, 5, {"A"}, {"B"}},
        {"a redo then replaces that edit by the undone state",
         {edit("A", 2), edit("B", 3), undoStep, edit("A", 5), redoStep}, 3, {"A", "B"}, {}},
        {"undo after redo", {edit("A", 2), undoStep, redoStep, undoStep}, 1, {}, {"A"}},
        {"dropping another label changes nothing", {edit("A", 2), drop("B")}, 2, {"A"}, {}},
        {"dropping the label on top forgets the step and keeps the edit",
         {edit("A", 2), edit("B", 3), undoStep, drop("A")}, 2, {}, {"B"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ProjectWorkspace workspace(memoryProject());
        runSteps(workspace, c.steps);
        EXPECT_EQ(workspace.schema().version, c.version);
        EXPECT_EQ(labels(workspace.undoStack()), c.undoLabels);
        EXPECT_EQ(labels(workspace.redoStack()), c.redoLabels);
        EXPECT_EQ(workspace.undoCommandTitle(),
                  c.undoLabels.isEmpty() ? QStringLiteral("Undo") : QStringLiteral("Undo ") + c.undoLabels.last());
        EXPECT_EQ(workspace.redoCommandTitle(),
                  c.redoLabels.isEmpty() ? QStringLiteral("Redo") : QStringLiteral("Redo ") + c.redoLabels.last());
        // Restoring must be over once undo or redo returns, also when there was nothing to take
        // back.
        EXPECT_FALSE(workspace.isRestoring());
    }
}

TEST(ProjectWorkspaceUndo, TheHundredAndFirstStepDropsTheOldest)
{
    ProjectWorkspace workspace(memoryProject());
    // Neighbouring labels differ, so no edits join into one step. Step i holds version i and its
    // edit sets i + 1, which leaves the version at 102 after step "101".
    for (int i = 1; i <= 101; ++i)
        runSteps(workspace, {edit(QByteArray::number(i).constData(), i + 1)});
    ASSERT_EQ(workspace.undoStack().size(), ProjectWorkspace::undoLimit);
    EXPECT_EQ(workspace.undoStack().first().label, QStringLiteral("2"));
    EXPECT_EQ(workspace.undoStack().first().value<SchemaDocument>().version, 2);
    // More calls than there are steps, so the surplus must change nothing. The version ends at 2
    // and not 1, because the state with version 1 went with step "1".
    for (int i = 0; i < 200; ++i)
        workspace.undo();
    EXPECT_EQ(workspace.schema().version, 2);
    EXPECT_EQ(workspace.redoStack().size(), ProjectWorkspace::undoLimit);
}

TEST(ProjectWorkspaceUndo, UndoingBackToTheSavedStateStillLeavesTheProjectEdited)
{
    ProjectWorkspace workspace(memoryProject());
    runSteps(workspace, {edit("A", 2)});
    // What a save leaves behind: the saved copies equal the design, the mark cleared.
    workspace.takeSavedCopies();
    workspace.setHasUnsavedChanges(false);
    runSteps(workspace, {edit("B", 3)});
    workspace.undo();
    EXPECT_EQ(workspace.schema(), workspace.savedSchema());
    EXPECT_TRUE(workspace.hasUnsavedChanges());

    // Cleared by hand before each call, so that the mark seen afterwards comes from the redo or
    // undo itself and not from an earlier edit.
    workspace.setHasUnsavedChanges(false);
    workspace.redo();
    EXPECT_TRUE(workspace.hasUnsavedChanges());
    workspace.setHasUnsavedChanges(false);
    workspace.undo();
    EXPECT_TRUE(workspace.hasUnsavedChanges());
    EXPECT_EQ(workspace.schema().version, 2);
}

TEST(ProjectWorkspaceUndo, AStepHoldsTheDesignDocumentsButNotStylesOrApplicationScripts)
{
    ProjectWorkspace workspace(memoryProject());
    const QMap<QString, FormDefinition> forms = workspace.forms();
    const QMap<QString, QString> scripts = workspace.formScripts();
    const MenuBar menuBar = workspace.menuBar();
    workspace.recordUndo(QStringLiteral("Everything"));

    workspace.setForms({});
    workspace.setFormScripts({{QStringLiteral("menus/a.onSelect.js"), QStringLiteral("log(1);")}});
    workspace.setReports({{QStringLiteral("All"), ReportDefinition()}});
    MenuBar shorter = menuBar;
    shorter.menus.removeLast();
    workspace.setMenuBar(shorter);
    // The project starts with an empty style sheet and one application script, so both writes
    // change something and the checks can tell a kept write from one put back.
    StyleSheet styles = StyleSheet::empty();
    styles.styles.append(ObjectStyle());
    workspace.setStyles(styles);
    workspace.setApplicationScripts({});

    workspace.undo();
    EXPECT_EQ(workspace.forms(), forms);
    EXPECT_EQ(workspace.formScripts(), scripts);
    EXPECT_TRUE(workspace.reports().isEmpty());
    EXPECT_EQ(workspace.menuBar(), menuBar);
    EXPECT_EQ(workspace.styles(), styles);
    EXPECT_TRUE(workspace.applicationScripts().isEmpty());
}

TEST(ProjectWorkspaceUndo, UndoingAnAddedFormLeavesItsTabOpen)
{
    ProjectWorkspace workspace(memoryProject());
    workspace.recordUndo(QStringLiteral("Add Orders"));
    workspace.withProject([](BrevastolProject &project) {
        project.addForm(QStringLiteral("Orders"), std::nullopt, WindowType::document);
    });
    workspace.openTab(EditorTab::form(QStringLiteral("Orders")));

    workspace.undo();
    EXPECT_FALSE(workspace.forms().contains(QStringLiteral("Orders")));
    // The tab stays open and active although the form it names is gone. The count of 2 is this tab
    // and one other.
    EXPECT_EQ(workspace.activeTab(), EditorTab::form(QStringLiteral("Orders")));
    EXPECT_EQ(workspace.openTabs().size(), 2);
}

TEST(ProjectWorkspaceUndo, WritesCausedByPuttingAStepBackRecordNothing)
{
    ProjectWorkspace workspace(memoryProject());
    runSteps(workspace, {edit("A", 2)});
    // A view that records a step whenever the data model changes.
    QObject::connect(&workspace, &ProjectWorkspace::schemaChanged, &workspace,
                     [&] { workspace.recordUndo(QStringLiteral("Reaction")); });
    // Putting version 1 back emits schemaChanged, which calls recordUndo in the middle of the
    // undo. If that call counted, "Reaction" would stand on the undo stack and, as a new label,
    // empty redo, so A could not be redone.
    workspace.undo();
    EXPECT_TRUE(workspace.undoStack().isEmpty());
    EXPECT_EQ(labels(workspace.redoStack()), QStringList{QStringLiteral("A")});
}

TEST(ProjectWorkspaceUndo, TheStepOfARenameAlsoPutsBackApplicationScriptsVariablesAndTranslations)
{
    ProjectWorkspace workspace(memoryProject());
    const VariableDeclaration limit(QUuid::createUuid(), QStringLiteral("limit"), VariableKind::text);
    workspace.setApplicationVariables({limit});
    const QMap<QString, QString> scripts = workspace.applicationScripts();
    const ProjectTranslations translations = workspace.project().translations;

    // The wider scope adds application scripts, variables and translations to the step. The rename
    // and the script written after it share this one step, so one undo takes back both.
    workspace.recordUndo(QStringLiteral("Rename limit"), Snapshot::Scope::designAndApplication);
    const SchemaRename::Report report = workspace.withProject([](BrevastolProject &project) {
        return project.renameApplicationVariable(QStringLiteral("limit"), QStringLiteral("ceiling"));
    });
    workspace.setApplicationScripts({{QStringLiteral("app.onStart.js"), QStringLiteral("app.ceiling = 2;")}});
    // Without this check, a rename that did nothing would let the variable checks after the undo
    // pass.
    ASSERT_EQ(workspace.applicationVariables().first().name, QStringLiteral("ceiling"));

    workspace.undo();
    EXPECT_EQ(workspace.applicationVariables(), QList<VariableDeclaration>{limit});
    EXPECT_EQ(workspace.project().settings.variables(), QList<VariableDeclaration>{limit});
    EXPECT_EQ(workspace.applicationScripts(), scripts);
    EXPECT_EQ(workspace.project().translations, translations);

    workspace.redo();
    EXPECT_EQ(workspace.applicationVariables().first().name, QStringLiteral("ceiling"));
    EXPECT_EQ(workspace.applicationScripts().value(QStringLiteral("app.onStart.js")), QStringLiteral("app.ceiling = 2;"));
}
