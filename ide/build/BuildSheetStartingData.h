#pragma once

#include "Project/StartingData.h"

#include <QFutureWatcher>
#include <QMap>
#include <QObject>
#include <QString>
#include <optional>

namespace brevastol {

class ProjectWorkspace;
struct Table;

// The build sheet's choice of starting data, without widgets: no records, the records of
// ticked tables, or every table's. Every change goes to the workspace's starting-data
// setting as a whole new value, with no undo step. Beside it, the records of each table in
// the development database, counted once in the life of the section on a connection of
// its own away from the main thread, so neither a long count nor a locked file holds up
// the sheet.
class BuildSheetStartingData : public QObject {
    Q_OBJECT
public:
    using Extent = StartingData::Extent;

    explicit BuildSheetStartingData(ProjectWorkspace &workspace, QObject *parent = nullptr);
    ~BuildSheetStartingData() override;

    const StartingData &setting() const;

    // "Chosen" with nothing ticked ticks every visible table.
    void choose(Extent extent);
    void toggle(const Table &table, bool isTicked);
    void tickAll();
    void tickNone();
    bool isTicked(const Table &table) const;

    static QString tileTitle(Extent extent);
    static QString tileSubtitle(Extent extent);
    static QString tileSymbol(Extent extent);

    // --- Counting
    // Starts the one count of this section unless it has delivered already.
    void countRows();
    bool isCounting() const { return m_isCounting; }
    const QMap<QString, qint64> &rowCounts() const { return m_rowCounts; }
    // "…" while counting; the grouped number, or "leer" for none.
    QString countText(const Table &table) const;
    bool hasRecords(const Table &table) const;
    qint64 shippedRowCount() const;
    // "‹shipped tables› of ‹visible tables› · ‹rows› rows".
    QString summaryLine() const;

    // --- Notes
    QStringList danglingLines() const;
    static QString informationLine();
    // The warning that ticked test data reaches the customer; shown once rows ship.
    bool warnsOfTestData() const { return shippedRowCount() >= 1; }
    static QString testDataWarning();

signals:
    void changed();
    void countsChanged();

private:
    void assign(StartingData data);

    ProjectWorkspace &m_workspace;
    QMap<QString, qint64> m_rowCounts;
    bool m_isCounting = true;
    QList<QFutureWatcher<QMap<QString, qint64>> *> m_counts;
};

} // namespace brevastol
