#pragma once

#include "shell/BrevastolCommands.h"

#include <QHash>
#include <QList>
#include <QMainWindow>
#include <memory>
#include <optional>

class QAction;

namespace brevastol {

class ApplicationController;
class ProjectWorkspace;
class WindowScenes;
class WorkspaceView;

// The window of one project folder. It asks the controller for the folder's workspace
// (opening the project when no one has yet), shows the workspace, carries the menu bar of
// the menu commands acting on that workspace, and is titled after the folder, marked
// while the project has unsaved changes. A folder that cannot be opened leaves a window
// that says so.
//
// Closing asks about unsaved changes first (see ApplicationController::mayClose), then
// ends whatever of the project runs and lets the controller forget the workspace; the
// workspace itself goes once the loop that closed the window has returned.
class ProjectWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr QSize defaultSize{1280, 820};
    static constexpr QSize minimumContentSize{960, 640};

    // `folder` is a folder key (ApplicationController::folderKey).
    ProjectWindow(ApplicationController &controller, WindowScenes &scenes, QString folder, QWidget *parent = nullptr);
    ~ProjectWindow() override;

    const QString &folder() const { return m_folder; }
    // None when the folder could not be opened.
    const std::shared_ptr<ProjectWorkspace> &workspace() const { return m_workspace; }
    // None when the folder could not be opened.
    WorkspaceView *workspaceView() const;
    // The menu bar's action of a command; none for a command this build does not offer.
    QAction *action(BrevastolCommands::ID id) const { return m_actions.value(id); }
    // Brings titles and enabling of the menu commands up to date.
    void refreshCommands();

    // Closes without the question about unsaved changes: the program has already asked,
    // or ends without asking.
    void closeWithoutAsking();

signals:
    // The window has agreed to close; it goes after the current event.
    void closing(const QString &folder);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void installMenus();
    QWidget *makeUnavailableState() const;
    void refreshTitle();

    ApplicationController &m_controller;
    QString m_folder;
    std::shared_ptr<ProjectWorkspace> m_workspace;
    std::unique_ptr<BrevastolCommands> m_commands;
    QHash<BrevastolCommands::ID, QAction *> m_actions;
    // The commands of each menu in menu order: their access keys are chosen together.
    QList<QList<BrevastolCommands::ID>> m_menuCommands;
    bool m_closesWithoutAsking = false;
    bool m_hasClosed = false;
};

} // namespace brevastol
