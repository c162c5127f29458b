#include "shell/WorkspaceView.h"

#include "Forms/Views/EmptyStateView.h"
#include "workspace/ProjectWorkspace.h"

#include <QVBoxLayout>

namespace brevastol {

WorkspaceView::WorkspaceView(ProjectWorkspace &workspace, ApplicationController &, QWidget *parent)
    : QWidget(parent), m_workspace(workspace)
{
    auto *layout = new QVBoxLayout(this);
    auto *state = new EmptyStateView;
    state->setContent(QStringLiteral("cube.box"), workspace.project().settings.name,
                      QStringLiteral("The project’s editors open here."));
    layout->addWidget(state);
}

} // namespace brevastol
