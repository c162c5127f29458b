#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

namespace brevastol {

class ApplicationController;
class ProjectWorkspace;
class WindowScenes;

// The development environment's menu commands: what each is called, where it stands, its
// keys, when it is enabled and what it does. A project window's menu bar is built from
// them and acts on that window's workspace; without a workspace the commands that need
// one are disabled, and the others that act on a project do nothing.
//
// Commands follow the desktop's habits: Ctrl where the original uses Command, Quit at the
// end of the File menu, Ctrl+W to close the current tab and Ctrl+Shift+W the project
// window, an access key on every menu and item, F1 for the manual,
// and About at the end of the Help menu. A command whose feature this build does not have
// (ShellFeatures) is not offered at all.
class BrevastolCommands {
public:
    enum class Menu { file, edit, navigate, build, run, data, help };

    enum class ID {
        newProject, openProject, save, closeTab, closeProject, quit,
        undo, redo, preferences,
        openQuickly, showSchema, showForms, showReports, showScripts,
        testBuild, releaseBuild,
        run, debug, stop,
        moveIn, importData, exportData, addTable, fillWithSampleData, clearDevelopmentData, resetToStartingState,
        markCurrentDataAsStartingState,
        manual, showLog, saveDiagnostics, checkForUpdates, about,
    };

    struct Command {
        ID id;
        Menu menu;
        // As it reads when it does not change with the state (see title()).
        QString title;
        // A name of the symbol catalogue; empty: no icon.
        QString symbol;
        QList<QKeySequence> shortcuts;
        // Enabled only while there is a project to act on.
        bool needsWorkspace = false;
        // A separator stands above it in its menu.
        bool beginsGroup = false;
        // The feature it leads to is part of this build.
        bool isAvailable = true;
    };

    // Every command, in menu order within each menu.
    static const QList<Command> &all();
    // The commands offered in this build.
    static QList<Command> available();
    static const Command &command(ID id);
    // The menus in menu-bar order, and their titles with their keyboard mnemonics.
    static QList<Menu> menus();
    static QString menuTitle(Menu menu);

    // `workspace` is the project the commands act on; none outside a project window.
    BrevastolCommands(ApplicationController &controller, WindowScenes &scenes, ProjectWorkspace *workspace);

    ProjectWorkspace *workspace() const { return m_workspace; }
    // Undo and Redo carry the label of the step they take back or do again.
    QString title(ID id) const;
    bool isEnabled(ID id) const;
    // Does nothing when the command is disabled.
    void trigger(ID id);

private:
    void openProject();

    ApplicationController &m_controller;
    WindowScenes &m_scenes;
    ProjectWorkspace *m_workspace;
};

} // namespace brevastol
