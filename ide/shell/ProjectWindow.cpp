/*
 * Hosts one project's workspace in a main window, builds the menu bar from the command list and
 * runs the closing sequence. The constructor obtains the workspace, creates the commands, installs
 * the menus and adds the content; the title and the actions are refreshed last, once all of these
 * exist. Without a workspace the menus are installed all the same, around a notice. Afterwards
 * workspace signals, a menu about to show and a triggered command each lead to a refresh.
 * closeEvent() releases the workspace once, which m_hasClosed guards.
 */
#include "shell/ProjectWindow.h"

#include "Kit/Views/EmptyStateView.h"
#include "Kit/Views/SymbolImage.h"
#include "Menus/DesktopMenuLayout.h"
#include "shell/ApplicationController.h"
#include "shell/ProgramMark.h"
#include "shell/WorkspaceView.h"
#include "workspace/ProjectWorkspace.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

namespace brevastol {

// `folder` is moved into m_folder, so the workspace is looked up through the member. This relies
// on m_folder being declared before m_workspace.
ProjectWindow::ProjectWindow(ApplicationController &controller, WindowScenes &scenes, QString folder, QWidget *parent)
    : QMainWindow(parent), m_controller(controller), m_folder(std::move(folder)),
      m_workspace(controller.workspace(m_folder))
{
    // Qt deletes the window after an accepted close, so it must be created with new, and whoever
    // keeps a pointer must drop it on closing().
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(ProgramMark::icon());
    setMinimumSize(minimumContentSize);
    resize(defaultSize);
    // Made before the menus, since the action handlers and refreshCommands() go through
    // m_commands.
    m_commands = std::make_unique<BrevastolCommands>(controller, scenes, m_workspace.get());
    installMenus();
    if (m_workspace) {
        auto *view = new WorkspaceView(*m_workspace, controller, this);
        setCentralWidget(view);
        addToolBar(Qt::TopToolBarArea, view->toolbar());
        connect(m_workspace.get(), &ProjectWorkspace::hasUnsavedChangesChanged, this, &ProjectWindow::refreshTitle);
        connect(m_workspace.get(), &ProjectWorkspace::hasUnsavedChangesChanged, this, &ProjectWindow::refreshCommands);
        connect(m_workspace.get(), &ProjectWorkspace::undoStackChanged, this, &ProjectWindow::refreshCommands);
        connect(m_workspace.get(), &ProjectWorkspace::redoStackChanged, this, &ProjectWindow::refreshCommands);
        connect(m_workspace.get(), &ProjectWorkspace::isRunningChanged, this, &ProjectWindow::refreshCommands);
        connect(m_workspace.get(), &ProjectWorkspace::debugRuntimeChanged, this, &ProjectWindow::refreshCommands);
    } else {
        setCentralWidget(makeUnavailableState());
    }
    refreshTitle();
    refreshCommands();
}

ProjectWindow::~ProjectWindow() = default;

WorkspaceView *ProjectWindow::workspaceView() const
{
    // The cast gives null when the central widget is the notice from makeUnavailableState().
    return qobject_cast<WorkspaceView *>(centralWidget());
}

QWidget *ProjectWindow::makeUnavailableState() const
{
    auto *state = new EmptyStateView;
    state->setContent(QStringLiteral("cube.box"), QStringLiteral("This project could not be opened"),
                      QStringLiteral("Its folder may have been moved or deleted.\n") + QDir::toNativeSeparators(m_folder));
    return state;
}

void ProjectWindow::refreshTitle()
{
    // "[*]" is where the desktop marks a document with unsaved changes.
    setWindowTitle(ApplicationController::projectName(m_folder) + QStringLiteral("[*] — Brevastol"));
    // Follows the title, because Qt expects the "[*]" marker to be there when a window is marked
    // as modified.
    setWindowModified(m_workspace && m_workspace->hasUnsavedChanges());
}

// Menus follow the order of menus(), and the entries of each follow the order of available(). A
// menu is created at its first command, so a kind without commands leaves no empty menu.
void ProjectWindow::installMenus()
{
    const QList<BrevastolCommands::Command> commands = BrevastolCommands::available();
    for (const BrevastolCommands::Menu menuKind : BrevastolCommands::menus()) {
        QMenu *menu = nullptr;
        for (const BrevastolCommands::Command &command : commands) {
            if (command.menu != menuKind)
                continue;
            if (!menu) {
                menu = menuBar()->addMenu(BrevastolCommands::menuTitle(menuKind));
                // Catches state changes that none of the connected workspace signals announce.
                connect(menu, &QMenu::aboutToShow, this, &ProjectWindow::refreshCommands);
                // One list per menu; a menu is finished before the next begins, so last() below is
                // the list of the current one.
                m_menuCommands.append(QList<BrevastolCommands::ID>());
            } else if (command.beginsGroup) {
                // Not reached for a menu's first command, so a group starting there gets no
                // separator above it.
                menu->addSeparator();
            }
            QAction *action = menu->addAction(command.title);
            if (!command.symbol.isEmpty())
                action->setIcon(SymbolImage::icon(command.symbol));
            action->setShortcuts(command.shortcuts);
            // Several project windows can offer the same keys; window scope sends them to the
            // active one.
            action->setShortcutContext(Qt::WindowShortcut);
            // The id is captured by value because `command` is gone when the action fires. If the
            // command closes this window, Qt defers the deletion, so the refresh afterwards still
            // has a live object.
            connect(action, &QAction::triggered, this, [this, id = command.id] {
                m_commands->trigger(id);
                refreshCommands();
            });
            m_actions.insert(command.id, action);
            m_menuCommands.last().append(command.id);
        }
    }
}

void ProjectWindow::refreshCommands()
{
    // Titles change with the state (Undo names its step): the keys are chosen anew with them.
    for (const QList<BrevastolCommands::ID> &commands : std::as_const(m_menuCommands)) {
        QStringList titles;
        // A single "&" in a menu text marks an access key, so one belonging to a title is doubled:
        // "R&D" becomes "R&&D". This must come before the access keys are added, or their marks
        // would be doubled too.
        for (const BrevastolCommands::ID id : commands)
            titles.append(m_commands->title(id).replace(QLatin1Char('&'), QStringLiteral("&&")));
        titles = DesktopMenuLayout::withAccessKeys(titles);
        for (qsizetype i = 0; i < commands.size(); ++i) {
            QAction *action = m_actions.value(commands.at(i));
            action->setText(titles.at(i));
            action->setEnabled(m_commands->isEnabled(commands.at(i)));
        }
    }
}

void ProjectWindow::closeWithoutAsking()
{
    // Set first, because close() delivers closeEvent() before it returns.
    m_closesWithoutAsking = true;
    close();
}

void ProjectWindow::closeEvent(QCloseEvent *event)
{
    // A further close event after the accepted one passes through without asking or releasing
    // again.
    if (m_hasClosed) {
        event->accept();
        return;
    }
    if (!m_closesWithoutAsking && m_workspace && !m_controller.mayClose(*m_workspace)) {
        event->ignore();
        return;
    }
    // Runs are stopped while the controller still knows the workspace. m_workspace goes on holding
    // it until the window is destroyed.
    if (m_workspace)
        ApplicationController::stopRuns(*m_workspace);
    m_controller.closeWorkspace(m_folder);
    // Set before the signal, so a receiver that closes the window again meets the guard above.
    m_hasClosed = true;
    event->accept();
    emit closing(m_folder);
}

} // namespace brevastol

#include "moc_ProjectWindow.cpp"
