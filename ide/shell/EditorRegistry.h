#pragma once

#include "workspace/DocumentRegistry.h"
#include "workspace/EditorTab.h"

#include <QHash>
#include <QWidget>
#include <functional>
#include <optional>

namespace brevastol {

class ApplicationController;
class BrevastolProject;
class DevelopmentDatabase;
class EditorTabs;
class EmptyStateView;
class NavigatorState;
class ProjectWorkspace;
class RunControl;
class UndoHistory;
class WindowRequests;
class WorkspaceConsole;

// An editor shown in the project window for the active tab. The editor of one kind of tab
// (all data tabs, all forms, all reports, the four kinds of scripts …) stays when another
// tab of that kind becomes active and is handed the new tab; it keeps its own view state
// and notices the change itself.
class EditorPage : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    virtual void showTab(const EditorTab &tab) = 0;
};

// Where the editors of the development environment make themselves known to the project
// window: one factory per kind of editor, and the parts around the editors (the project
// navigator, the schema inspector, the debugger's state page). A kind without a factory is
// shown by a plain placeholder; a part without one is left out of the window.
class EditorRegistry {
public:
    // The kinds of editor, by the tab they show; `nothingOpen` while no tab is active.
    enum class Editor {
        nothingOpen, data, script, form, report, translations, applicationSettings, schema, menu, shortcuts, styles,
        variables, review,
    };
    // What an editor is given of the open project: the documents, one of which it edits,
    // undo, the console and the development database, and the tabs and navigator it may
    // steer. The workspace is there only for its operations; an editor that bound its views
    // to all of it would break whenever anything changed, and its undo would be everybody's.
    struct Context {
        DocumentRegistry &documents;
        UndoHistory &undo;
        WorkspaceConsole &console;
        DevelopmentDatabase &database;
        EditorTabs &tabs;
        NavigatorState &navigator;
        ApplicationController &controller;
        // What the test run keeps besides running (the script a menu item ran before).
        RunControl &run;
        // The open project, read only: its settings (the application's name) outside the
        // documents.
        const BrevastolProject &project;
        // The workspace itself, only for the operations that need the project model or tie
        // several parts together (adding, renaming and deleting tables; renames carried
        // through the project). Views still bind to the documents and parts above.
        ProjectWorkspace &workspace;
        // The sheets and selections the window is asked to show (the form object a jump
        // from a script reveals).
        WindowRequests &requests;

        // The parts of a workspace, for the editors of the window showing it.
        static Context of(ProjectWorkspace &workspace, ApplicationController &controller);

        // The document of a kind, as the workspace holds it. Throws BrevastolError when the
        // workspace has none of that kind.
        template <typename Kind>
        Kind &document() const
        {
            return static_cast<Kind &>(documentOfKind(Kind::kindName()));
        }
        WorkspaceDocument &documentOfKind(const QString &kind) const;
    };
    using EditorFactory = std::function<EditorPage *(const Context &, const EditorTab &)>;
    using PartFactory = std::function<QWidget *(const Context &)>;

    static EditorRegistry &shared();
    static Editor editor(const std::optional<EditorTab> &forTab);

    void setEditor(Editor editor, EditorFactory factory);
    // A new editor for the tab: the registered one, else the placeholder.
    EditorPage *makeEditor(const Context &context, const EditorTab &tab) const;
    bool hasEditor(Editor editor) const;

    PartFactory navigator;
    PartFactory schemaInspector;
    PartFactory statePane;

private:
    QHash<int, EditorFactory> m_editors;
};

// The editor of a kind of tab this build has no editor for: the tab's symbol and title,
// and a sentence saying so.
class PlaceholderEditor : public EditorPage {
    Q_OBJECT
public:
    explicit PlaceholderEditor(const EditorTab &tab, QWidget *parent = nullptr);
    void showTab(const EditorTab &tab) override;
    const EditorTab &tab() const { return m_tab; }

private:
    EditorTab m_tab;
    EmptyStateView *m_state = nullptr;
};

} // namespace brevastol
