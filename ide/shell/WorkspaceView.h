#pragma once

#include <QPointer>
#include <QToolBar>
#include "shell/QuickOpenView.h"

#include <functional>
#include <QVariantMap>
#include <QWidget>

class QAction;
class QHBoxLayout;
class QSplitter;
class QToolBar;

namespace brevastol {

class ApplicationController;
class BottomPane;
class EditorArea;
class EditorTabBar;
class ProjectWorkspace;

// The content of a project window: the project navigator on the left; beside it the tab
// strip, the editor of the active tab with the console pane under it and, on the Schema
// tab while the inspector is on, the schema inspector on the right. It presents the
// sheets the workspace asks for, copies the log book's warnings and errors into the
// console, and makes the window's toolbar.
//
// An editor this build has no view for shows a placeholder (EditorRegistry).
class WorkspaceView : public QWidget {
    Q_OBJECT
public:
    static constexpr int editorMinimumHeight = 260;
    static constexpr int consoleMinimumHeight = 80;
    static constexpr int consoleIdealHeight = 110;
    static constexpr int consoleMaximumHeight = 320;

    WorkspaceView(ProjectWorkspace &workspace, ApplicationController &controller, QWidget *parent = nullptr);
    ~WorkspaceView() override;

    ProjectWorkspace &workspace() const { return m_workspace; }

    bool showsConsole() const { return m_showsConsole; }
    void setShowsConsole(bool shows);
    // The window's toolbar; the window puts it in place.
    QToolBar *toolbar() const { return m_toolbar; }
    QAction *toolbarAction(const QString &title) const;

    EditorTabBar *tabBar() const { return m_tabBar; }
    EditorArea *editorArea() const { return m_editorArea; }
    // None while the console is hidden.
    BottomPane *bottomPane() const { return m_bottomPane; }
    // None while no inspector column is shown; an InspectorColumn holding the inspector.
    QWidget *inspectorColumn() const { return m_inspector; }
    // None without a navigator in this build.
    QWidget *navigator() const { return m_navigator; }
    // The quick-open panel while it is shown.
    QuickOpenView *quickOpenView() const { return qobject_cast<QuickOpenView *>(m_quickOpen.data()); }
    // The import and the export sheet while they are shown.
    QDialog *importSheet() const { return m_importSheet; }
    QDialog *exportSheet() const { return m_exportSheet; }
    // The move-in sheet and the relationship offer sheet while they are shown.
    QDialog *moveInSheet() const { return m_moveInSheet; }
    QDialog *relationshipOfferSheet() const { return m_offerSheet; }
    QDialog *sampleDataSheet() const { return m_sampleDataSheet; }
    // The field editor while the workspace asks for it.
    QDialog *fieldEditorSheet() const { return m_fieldEditor; }
    // The build sheet while the workspace asks for it.
    QDialog *buildSheet() const { return m_buildSheet; }

    // A log entry as the log book's notification carries it: "line" (text) and "level"
    // (0 error, else warning); anything else is ignored.
    void receiveLogEntry(const QVariantMap &userInfo);

    // The inspector column's width as shown (InspectorSettings).
    static int storedInspectorWidth();

private:
    void makeToolbar();
    void refreshToolbar();
    void refreshInspector();
    // Shows the sheet while the workspace's flag is true and clears the flag when the
    // sheet closes, whoever closes it.
    void followSheet(QPointer<QDialog> &sheet, bool (ProjectWorkspace::*isShown)() const,
                     void (ProjectWorkspace::*setShown)(bool), const std::function<QDialog *()> &make);
    void refreshSheets();
    // The offer comes while the move-in sheet is still open; it waits for that to close.
    void refreshOfferSheet();
    // Shows the field editor for the workspace's request and clears it when the sheet closes.
    void refreshFieldEditor();
    // Shows the build sheet while the workspace's build request is set; closing it clears
    // the request.
    void refreshBuildSheet();

    ProjectWorkspace &m_workspace;
    ApplicationController &m_controller;
    bool m_showsConsole = true;
    QWidget *m_navigator = nullptr;
    EditorTabBar *m_tabBar = nullptr;
    QHBoxLayout *m_inspectorRow = nullptr;
    QSplitter *m_editorSplit = nullptr;
    EditorArea *m_editorArea = nullptr;
    BottomPane *m_bottomPane = nullptr;
    QWidget *m_inspector = nullptr;
    // Owned here until a window takes it.
    QPointer<QToolBar> m_toolbar;
    QPointer<QDialog> m_quickOpen;
    QPointer<QDialog> m_importSheet;
    QPointer<QDialog> m_exportSheet;
    QPointer<QDialog> m_moveInSheet;
    QPointer<QDialog> m_offerSheet;
    QPointer<QDialog> m_sampleDataSheet;
    QPointer<QDialog> m_fieldEditor;
    QPointer<QDialog> m_buildSheet;
};

} // namespace brevastol
