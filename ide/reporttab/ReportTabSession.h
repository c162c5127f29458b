#pragma once

#include "Reports/ReportDefinition.h"

#include <QObject>
#include <QString>
#include <memory>
#include <optional>

namespace brevastol {

class ApplicationRuntime;
class ProjectWorkspace;

// What a report tab keeps besides its widgets: the runtime the designer works in, built
// from the project as the editors hold it, why the report cannot be opened, and the
// binding of the designer's report to the workspace's copy of it. Main thread only.
class ReportTabSession : public QObject {
    Q_OBJECT
public:
    // What the tab shows, the first that applies.
    enum class Shown { problem, designer, busy };

    ReportTabSession(ProjectWorkspace &workspace, QString reportName, QObject *parent = nullptr);
    ~ReportTabSession() override;

    // What the designer reads while the workspace holds no report of that name: an empty
    // report on A4 upright with margins of 48 points and the standard empty bands.
    static ReportDefinition placeholder(const QString &name);

    const QString &reportName() const { return m_reportName; }
    // Only the name: preparing again is the tab's business.
    void setReportName(const QString &name);
    ApplicationRuntime *runtime() const { return m_runtime.get(); }
    const std::optional<QString> &problem() const { return m_problem; }
    Shown shown() const;

    // A new runtime replaces (and lets go of) the one held; a failure keeps the one held
    // but shows its sentence until a later preparation succeeds. Throws nothing.
    void prepare();

    // --- The report binding

    bool hasReport() const;
    // The stored report, else the placeholder.
    ReportDefinition report() const;
    // Replaces the stored report (adds it when there is none). No undo step, nothing saved.
    void setReport(const ReportDefinition &report);

signals:
    // The runtime or the problem changed.
    void prepared();

private:
    ProjectWorkspace &m_workspace;
    QString m_reportName;
    std::unique_ptr<ApplicationRuntime> m_runtime;
    std::optional<QString> m_problem;
};

} // namespace brevastol
