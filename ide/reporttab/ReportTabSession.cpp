/*
 * Keeps the runtime behind a report tab and the message of the last failed attempt to build one,
 * and reads and writes the report by name in the workspace. The state to show is worked out from
 * these on each call, so it cannot fall out of step.
 */
#include "reporttab/ReportTabSession.h"

#include "Forms/Application/ApplicationRuntime.h"
#include "Support/BrevastolError.h"
#include "workspace/ProjectWorkspace.h"
#include "workspace/ReportsDocument.h"

namespace brevastol {

ReportTabSession::ReportTabSession(ProjectWorkspace &workspace, QString reportName, QObject *parent)
    : QObject(parent), m_workspace(workspace), m_reportName(std::move(reportName))
{
}

ReportTabSession::~ReportTabSession() = default;

ReportDefinition ReportTabSession::placeholder(const QString &name)
{
    return ReportDefinition(name, QString(), std::nullopt, PaperSize::a4, Orientation::portrait,
                            PageMargins(48, 48, 48, 48), ReportPageLayout::makeContinuous(), std::nullopt, {},
                            std::nullopt);
}

void ReportTabSession::setReportName(const QString &name)
{
    // Only the name changes here. The runtime and problem stay until prepare() runs.
    m_reportName = name;
}

ReportTabSession::Shown ReportTabSession::shown() const
{
    // Checked first, because a failed prepare() leaves an earlier runtime in place.
    if (m_problem)
        return Shown::problem;
    if (m_runtime && hasReport())
        return Shown::designer;
    return Shown::busy;
}

void ReportTabSession::prepare()
{
    try {
        std::unique_ptr<ApplicationRuntime> fresh = m_workspace.makeRuntime();
        // The assignment lets go of the old runtime, and with it its connection to the
        // development database, at once rather than whenever the tab goes.
        m_runtime = std::move(fresh);
        // Reached only when makeRuntime() did not throw, so an old message lasts until a success.
        m_problem.reset();
    } catch (const BrevastolError &error) {
        m_problem = error.message();
    } catch (const std::exception &error) {
        m_problem = QString::fromUtf8(error.what());
    }
    // Sent after success and after a caught failure alike, so listeners must check which it was.
    emit prepared();
}

bool ReportTabSession::hasReport() const
{
    return m_workspace.reportsDocument().value().contains(m_reportName);
}

ReportDefinition ReportTabSession::report() const
{
    const QMap<QString, ReportDefinition> &reports = m_workspace.reportsDocument().value();
    const auto it = reports.constFind(m_reportName);
    // A missing report yields a blank page under the same name, which is not stored in the
    // workspace.
    return it == reports.constEnd() ? placeholder(m_reportName) : it.value();
}

void ReportTabSession::setReport(const ReportDefinition &report)
{
    m_workspace.reportsDocument().setPart(m_reportName, report);
}

} // namespace brevastol

#include "moc_ReportTabSession.cpp"
