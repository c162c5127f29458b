#pragma once

#include "shell/EditorRegistry.h"

namespace brevastol {

class VariableRows;
class VariableRowsLogic;
class VariablesDocument;

// The Variables tab: the application variables every script reaches as application.‹name›,
// in the full form of the declared-variable rows, above a reminder of the three lifetimes a
// script's values can have. Adding and removing record an undo step that holds the list
// with the scripts; a rename records its step before the new name is written and is then
// carried through the scripts by the workspace, which reports it in the console.
class VariablesEditor : public EditorPage {
    Q_OBJECT
public:
    explicit VariablesEditor(const EditorRegistry::Context &context, QWidget *parent = nullptr);
    ~VariablesEditor() override;

    // Makes this the editor of the Variables tab.
    static void registerIn(EditorRegistry &registry);
    // Binds rows to the workspace's application variables, its undo and its renames.
    static void bind(VariableRowsLogic &logic, ProjectWorkspace &workspace);
    // Carries a rename through the project's scripts and reports it.
    static void renameVariable(ProjectWorkspace &workspace, const QString &from, const QString &to);

    void showTab(const EditorTab &tab) override;
    VariableRows *rows() const { return m_rows; }

private:
    VariablesDocument &m_variables;
    VariableRows *m_rows = nullptr;
};

} // namespace brevastol
