#pragma once

#include "shell/EditorRegistry.h"

#include <QWidget>

namespace brevastol {

// Where the editor of the workspace's active tab is shown, or the empty editor area while
// no tab is active. An editor stays while the active tab changes to another tab of its
// kind; a tab of another kind gets a new editor.
class EditorArea : public QWidget {
    Q_OBJECT
public:
    EditorArea(ProjectWorkspace &workspace, EditorRegistry::Context context, QWidget *parent = nullptr);

    // The editor on show, or the empty editor area.
    QWidget *current() const { return m_current; }
    EditorRegistry::Editor editor() const { return m_editor; }

private:
    void follow();

    ProjectWorkspace &m_workspace;
    EditorRegistry::Context m_context;
    EditorRegistry::Editor m_editor = EditorRegistry::Editor::nothingOpen;
    QWidget *m_current = nullptr;
};

} // namespace brevastol
