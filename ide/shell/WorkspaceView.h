#pragma once

#include <QWidget>

namespace brevastol {

class ApplicationController;
class ProjectWorkspace;

// The content of a project window.
class WorkspaceView : public QWidget {
    Q_OBJECT
public:
    WorkspaceView(ProjectWorkspace &workspace, ApplicationController &controller, QWidget *parent = nullptr);

    ProjectWorkspace &workspace() const { return m_workspace; }

private:
    ProjectWorkspace &m_workspace;
};

} // namespace brevastol
