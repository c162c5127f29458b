#include "reporttab/ReportDesignerTab.h"

#include "Forms/Application/ApplicationRuntime.h"
#include "Data/DatabaseSession.h"
#include "Kit/Views/EmptyStateView.h"
#include "Reports/ReportDesigner.h"
#include "Reports/Views/ReportEditorView.h"
#include "Support/RuntimeText.h"
#include "reporttab/ReportTabSession.h"
#include "workspace/ProjectWorkspace.h"
#include "workspace/ReportsDocument.h"

#include <QLabel>
#include <QProgressBar>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace brevastol {

ReportDesignerTab::ReportDesignerTab(const EditorRegistry::Context &context, const QString &reportName,
                                     QWidget *parent)
    : EditorPage(parent), m_session(new ReportTabSession(context.workspace, reportName, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget(this);
    layout->addWidget(m_pages);

    m_problemView = new EmptyStateView(m_pages);
    // The problem is the error's own sentence, shown as written, never read as markup.
    for (QLabel *label : m_problemView->findChildren<QLabel *>())
        label->setTextFormat(Qt::PlainText);
    m_pages->addWidget(m_problemView);

    m_busyPage = new QWidget(m_pages);
    auto *centre = new QVBoxLayout(m_busyPage);
    m_busy = new QProgressBar(m_busyPage);
    // No range: the bar only says that something is under way.
    m_busy->setRange(0, 0);
    m_busy->setTextVisible(false);
    m_busy->setFixedWidth(120);
    centre->addStretch();
    centre->addWidget(m_busy, 0, Qt::AlignCenter);
    centre->addStretch();
    m_pages->addWidget(m_busyPage);

    m_designerPage = new QWidget(m_pages);
    auto *designerLayout = new QVBoxLayout(m_designerPage);
    designerLayout->setContentsMargins(0, 0, 0, 0);
    m_pages->addWidget(m_designerPage);

    connect(&context.workspace.reportsDocument(), &WorkspaceDocument::partsChanged, this,
            &ReportDesignerTab::followReports);
    connect(&context.workspace.reportsDocument(), &WorkspaceDocument::partsRemoved, this,
            &ReportDesignerTab::followReports);
    showState();
}

ReportDesignerTab::~ReportDesignerTab()
{
    // The designer's view goes before the runtime its schema and styles came from.
    dropDesigner();
}

void ReportDesignerTab::registerIn(EditorRegistry &registry)
{
    registry.setEditor(EditorRegistry::Editor::report, [](const EditorRegistry::Context &context, const EditorTab &tab) {
        return new ReportDesignerTab(context, tab.name());
    });
}

void ReportDesignerTab::showTab(const EditorTab &tab)
{
    const QString name = tab.name();
    if (name == m_session->reportName())
        return;
    m_session->setReportName(name);
    dropDesigner();
    if (isVisible())
        prepare();
    else
        showState();
}

void ReportDesignerTab::showEvent(QShowEvent *event)
{
    EditorPage::showEvent(event);
    // A window coming back from the task bar is no new showing of the tab.
    if (!event->spontaneous())
        prepare();
}

QWidget *ReportDesignerTab::shownPage() const
{
    return m_pages->currentWidget();
}

void ReportDesignerTab::prepare()
{
    // The designer of the old runtime goes first; the session then lets go of that runtime.
    dropDesigner();
    m_session->prepare();
    if (m_session->runtime() && !m_session->problem())
        makeDesigner();
    showState();
}

void ReportDesignerTab::makeDesigner()
{
    ApplicationRuntime *runtime = m_session->runtime();
    // A snapshot of the project at preparation: the data model and styles stay as they
    // were until the tab is shown again.
    m_designer = new ReportDesigner(m_session->report(), runtime->session().schema(), runtime->styles, this);
    m_editor = new ReportEditorView(m_designer, runtime->assets().keys(), false, m_designerPage);
    m_designerPage->layout()->addWidget(m_editor);
    connect(m_designer, &ReportDesigner::reportChanged, this, [this] {
        // Every edit lands in the workspace at once; no undo step, no save.
        m_writing = true;
        m_session->setReport(m_designer->report());
        m_writing = false;
    });
}

void ReportDesignerTab::dropDesigner()
{
    delete m_editor;
    m_editor = nullptr;
    delete m_designer;
    m_designer = nullptr;
}

void ReportDesignerTab::followReports(const QStringList &names)
{
    if (!names.contains(m_session->reportName()) || m_writing)
        return;
    // A change made elsewhere (undo, a rename, another editor) reaches the designer.
    if (m_designer && m_session->hasReport() && m_designer->report() != m_session->report())
        m_designer->setReport(m_session->report());
    showState();
}

void ReportDesignerTab::showState()
{
    switch (m_session->shown()) {
    case ReportTabSession::Shown::problem:
        m_problemView->setContent(QStringLiteral("exclamationmark.triangle"), T(QStringLiteral("The report cannot be opened")),
                                  *m_session->problem());
        m_pages->setCurrentWidget(m_problemView);
        break;
    case ReportTabSession::Shown::designer:
        m_pages->setCurrentWidget(m_editor ? m_designerPage : m_busyPage);
        break;
    case ReportTabSession::Shown::busy:
        m_pages->setCurrentWidget(m_busyPage);
        break;
    }
}

} // namespace brevastol

#include "moc_ReportDesignerTab.cpp"
