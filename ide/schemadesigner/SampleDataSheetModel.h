#pragma once

#include "Schema/Schema.h"
#include "Transfer/SampleData/SampleData.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <optional>

namespace brevastol {

class ProjectWorkspace;

// What the sample-data sheet shows and does, without widgets: the plan that "Fill" writes,
// the rows each table holds now, the chosen table and its preview, and the texts that follow
// from them. Filling and emptying run on the caller's (main) thread on the workspace's
// development database; neither changes the design nor records an undo step.
class SampleDataSheetModel : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 stepperMaximum = 200000;
    static constexpr qint64 stepperStep = 25;
    static constexpr int previewColumnLimit = 6;
    static constexpr int previewRowCount = 8;

    SampleDataSheetModel(ProjectWorkspace &workspace, std::optional<QString> initialTable, QObject *parent = nullptr);

    // The suggested plan in the project's language, the first table to show and the rows
    // already there. Runs once, when the sheet is first shown.
    void load();

    const SampleData::Plan &plan() const { return m_plan; }
    const QMap<QString, qint64> &existing() const { return m_existing; }
    const QString &chosen() const { return m_chosen; }
    const std::optional<QString> &problem() const { return m_problem; }
    bool isBusy() const { return m_busy; }

    // The visible tables by name (code point order; equal names keep their schema order).
    QList<Table> tables() const;
    std::optional<Table> chosenTable() const;
    void choose(const QString &tableName);

    qint64 plannedCount(const QString &tableName) const;
    qint64 existingCount(const QString &tableName) const;
    // Below nought becomes nought; there is no upper bound.
    void setPlannedCount(const QString &tableName, qint64 count);
    void setMakesPictures(bool makes);
    void setMakesDocuments(bool makes);
    void setSeed(quint64 seed);
    // A seed from 1 to 9999999 from the system's random source.
    void drawSeed();
    void clearProblem();

    qint64 total() const;
    qsizetype tablesToFill() const;
    bool isFillEnabled() const { return total() >= 1 && !m_busy; }
    bool isEmptyEnabled(const QString &tableName) const { return !m_busy && existingCount(tableName) >= 1; }
    QString footer() const;

    // The chosen table's writable fields, at most six, and eight generated rows; none
    // without a chosen table.
    QStringList previewColumns() const;
    QList<QMap<QString, QString>> previewRows() const;

    // Writes the plan; false after a failure, which is then the problem shown.
    bool fill();
    // Asks first; false when the answer was not "Empty", there is no session or it failed.
    bool empty(const QString &tableName);

    static QString footerText(qint64 total, qsizetype tables);
    static QString alreadyThereText(qint64 count);
    static QString alreadyInTableText(qint64 count);
    static QString emptyButtonTitle(const QString &tableName, qint64 count);
    static QString emptyQuestionText(qint64 count);

signals:
    void changed();

private:
    void refreshExisting();
    void fail(const std::exception &error);
    void setBusy(bool busy);

    ProjectWorkspace &m_workspace;
    std::optional<QString> m_initialTable;
    SampleData::Plan m_plan;
    QMap<QString, qint64> m_existing;
    QString m_chosen;
    std::optional<QString> m_problem;
    bool m_busy = false;
};

} // namespace brevastol
