#pragma once

#include "shell/EditorRegistry.h"

class QProgressBar;
class QStackedWidget;

namespace brevastol {

class EmptyStateView;
class ReportDesigner;
class ReportEditorView;
class ReportTabSession;

// The editor of a report tab: the report designer over a runtime built from the project
// as the editors hold it, every change going straight into the workspace's reports; why the
// report cannot be opened when no runtime can be built; a busy indicator before the first
// preparation and while the workspace holds no report of the tab's name.
class ReportDesignerTab : public EditorPage {
    Q_OBJECT
public:
    ReportDesignerTab(const EditorRegistry::Context &context, const QString &reportName, QWidget *parent = nullptr);
    ~ReportDesignerTab() override;
    static void registerIn(EditorRegistry &registry);

    void showTab(const EditorTab &tab) override;

    ReportTabSession &session() const { return *m_session; }
    // The page shown now: the problem view, the designer or the busy indicator.
    QWidget *shownPage() const;
    EmptyStateView *problemView() const { return m_problemView; }
    QProgressBar *busyIndicator() const { return m_busy; }
    // None before the first preparation succeeded.
    ReportEditorView *editorView() const { return m_editor; }
    ReportDesigner *designer() const { return m_designer; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void prepare();
    void makeDesigner();
    void dropDesigner();
    void followReports(const QStringList &names);
    void showState();

    ReportTabSession *m_session = nullptr;
    QStackedWidget *m_pages = nullptr;
    EmptyStateView *m_problemView = nullptr;
    QWidget *m_busyPage = nullptr;
    QProgressBar *m_busy = nullptr;
    QWidget *m_designerPage = nullptr;
    ReportDesigner *m_designer = nullptr;
    ReportEditorView *m_editor = nullptr;
    bool m_writing = false;
};

} // namespace brevastol
