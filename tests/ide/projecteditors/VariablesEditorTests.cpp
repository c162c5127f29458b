/*
 * Checks the variable list's logic without its widgets: each test edits through the rows or the
 * editor's static functions and then reads the workspace. The rows hold no project of their own,
 * so an edit shows up in the workspace's settings, scripts, undo stack and console. The bench
 * starts out saved, with undo stack and console emptied, so whatever a test finds there comes from
 * its own edit.
 */
#include "../shell/ShellTestSupport.h"

#include "projecteditors/VariableRowsLogic.h"
#include "projecteditors/VariablesEditor.h"

#include <gtest/gtest.h>

namespace brevastol::test {
namespace {

using Kind = VariableDeclaration::Kind;

// The shop with one application variable, "count", that an application script and a form
// script name; saved, so nothing is edited yet. The rows are bound as the Variables tab binds them.
struct VariablesBench {
    // The reference below points into the bench, so the bench has to be declared, and with that
    // constructed, first.
    Workbench bench;
    ProjectWorkspace &workspace = *bench.workspace;
    VariableRowsLogic rows;
    const QString appScript = QStringLiteral("application.variable.count = 1;\n");
    const QString formScript = QStringLiteral("log(application.variable.count);\n");

    VariablesBench()
    {
        workspace.setApplicationVariables(
            {VariableDeclaration(QUuid::createUuid(), QStringLiteral("count"), Kind::number)});
        workspace.setApplicationScripts({{QStringLiteral("app.onStart.js"), appScript}});
        QMap<QString, QString> scripts = workspace.formScripts();
        scripts.insert(QStringLiteral("forms/Start/form.onOpen.js"), formScript);
        workspace.setFormScripts(scripts);
        // Saving comes after all the setup, because the setters count as edits; otherwise every
        // later check of hasUnsavedChanges would be true from the start.
        workspace.save();
        EXPECT_FALSE(workspace.hasUnsavedChanges());
        // Emptied only now, so that steps or messages from the setup cannot be taken for those of
        // a test.
        workspace.setUndoStack({});
        workspace.setConsole({});
        VariablesEditor::bind(rows, workspace);
    }
    QStringList names() const
    {
        QStringList names;
        for (const VariableDeclaration &variable : workspace.applicationVariables())
            names.append(variable.name);
        return names;
    }
    QString startScript() const { return workspace.applicationScripts().value(QStringLiteral("app.onStart.js")); }
    QString openScript() const { return workspace.formScripts().value(QStringLiteral("forms/Start/form.onOpen.js")); }
};

TEST(VariablesEditor, UndoOfAddingAndRemovingBringsTheListBack)
{
    VariablesBench shop;
    // Compared as a whole list after each undo, so more than the names has to come back.
    const QList<VariableDeclaration> before = shop.workspace.applicationVariables();
    shop.rows.addVariable();
    EXPECT_EQ(shop.names(), (QStringList{QStringLiteral("count"), QStringLiteral("newVariable")}));
    EXPECT_EQ(shop.workspace.project().settings.variables().size(), 2) << "written into the settings at once";
    EXPECT_TRUE(shop.workspace.hasUnsavedChanges());
    EXPECT_EQ(labels(shop.workspace.undoStack()), QStringList{QStringLiteral("Add Variable")});
    shop.workspace.undo();
    EXPECT_EQ(shop.workspace.applicationVariables(), before);

    // The first undo has restored the original entry, so its id finds it again.
    shop.rows.removeVariable(before.first().id);
    EXPECT_TRUE(shop.names().isEmpty());
    EXPECT_FALSE(shop.workspace.project().settings.toJson().contains(QStringLiteral("variables")))
        << "the last one removed leaves no list at all";
    shop.workspace.undo();
    EXPECT_EQ(shop.workspace.applicationVariables(), before);
}

TEST(VariablesEditor, ARenameCarriesThroughTheScriptsAndUndoesTogether)
{
    VariablesBench shop;
    const QUuid count = shop.workspace.applicationVariables().first().id;
    EXPECT_EQ(shop.rows.commitName(count, QStringLiteral("total")).outcome,
              VariableRowsLogic::NameCommit::Outcome::renamed);
    EXPECT_EQ(shop.names(), QStringList{QStringLiteral("total")});
    EXPECT_EQ(shop.startScript(), QStringLiteral("application.variable.total = 1;\n"));
    EXPECT_EQ(shop.openScript(), QStringLiteral("log(application.variable.total);\n"));
    EXPECT_EQ(labels(shop.workspace.undoStack()), QStringList{QStringLiteral("Rename count")}) << "one step";
    ASSERT_FALSE(consoleTexts(shop.workspace).isEmpty());
    EXPECT_TRUE(consoleTexts(shop.workspace).first().startsWith(QStringLiteral("Renamed “count” to “total”")))
        << consoleTexts(shop.workspace).first().toStdString();

    shop.workspace.undo();
    EXPECT_EQ(shop.names(), QStringList{QStringLiteral("count")});
    EXPECT_EQ(shop.workspace.project().settings.variables().first().name, QStringLiteral("count"));
    EXPECT_EQ(shop.startScript(), shop.appScript);
    EXPECT_EQ(shop.openScript(), shop.formScript);
}

TEST(VariablesEditor, ARenameToTheSameNameDoesNothing)
{
    VariablesBench shop;
    // Calls the rename itself, past commitName, so the rename has to notice the equal names
    // without help from the rows.
    VariablesEditor::renameVariable(shop.workspace, QStringLiteral("count"), QStringLiteral("count"));
    EXPECT_TRUE(shop.workspace.undoStack().isEmpty());
    EXPECT_TRUE(consoleTexts(shop.workspace).isEmpty());
    EXPECT_FALSE(shop.workspace.hasUnsavedChanges());
    EXPECT_EQ(shop.startScript(), shop.appScript);
}

TEST(VariablesEditor, AnEditThatChangesNothingLeavesTheProjectUnedited)
{
    VariablesBench shop;
    const QUuid count = shop.workspace.applicationVariables().first().id;
    // Each of these three calls writes what is already there: the bench made the variable a number
    // and gave it no note.
    shop.rows.setKind(count, Kind::number);
    shop.rows.setNote(count, QString());
    // The target is a gap between rows, counted before the move. With one row, gap 1 lies just
    // behind row 0, so the order stays the same.
    shop.rows.moveVariables({0}, 1);
    EXPECT_FALSE(shop.workspace.hasUnsavedChanges());
    // The counterpart to the calls above: a real change through the same setter does mark the
    // project as edited.
    shop.rows.setNote(count, QStringLiteral("How often"));
    EXPECT_TRUE(shop.workspace.hasUnsavedChanges());
    EXPECT_TRUE(shop.workspace.undoStack().isEmpty()) << "a note is written without an undo step";
}

} // namespace
} // namespace brevastol::test
