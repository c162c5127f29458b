#pragma once

#include "Data/BrevastolRecord.h"
#include "Data/Presets/PresetStore.h"
#include "Data/Queries/Query.h"
#include "Data/Queries/QueryOrder.h"
#include "FormModel/Lists/ListColumn.h"

#include <QObject>
#include <QStringList>
#include <functional>
#include <optional>

namespace brevastol {

class ApplicationRuntime;

// The sort editor of a running application over one table: the sort rows, the table's
// saved orders and the naming of a new one. With records in hand the result is those
// records in the chosen order; without, every record of the table. The database does
// the ordering. The view draws it after every `changed`. Main thread only.
class SortEditorModel : public QObject {
    Q_OBJECT
public:
    using Finished = std::function<void(const QList<RecordPointer> &records)>;

    static constexpr qint64 previewLimit = 200;
    static constexpr qsizetype previewColumnCount = 6;

    SortEditorModel(ApplicationRuntime &runtime, QString table, QList<RecordPointer> records,
                    const QList<QueryOrder> &starting, Finished finished, std::function<void()> dismiss,
                    QObject *parent = nullptr);

    // The table's own fields that are neither pictures nor files, in field order.
    static QStringList sortablePaths(const ApplicationRuntime &runtime, const QString &table);

    ApplicationRuntime &runtime() const { return m_runtime; }
    const QString &table() const { return m_table; }
    const QList<RecordPointer> &records() const { return m_records; }
    const QList<QueryOrder> &orders() const { return m_orders; }
    const QStringList &paths() const { return m_paths; }
    qint64 previewReloads() const { return m_previewReloads; }
    const std::optional<QString> &chosenSaved() const { return m_chosenSaved; }
    bool isNaming() const { return m_isNaming; }
    const QString &newName() const { return m_newName; }
    // Why the last save was refused; stays until a save succeeds.
    const std::optional<QString> &namingProblem() const { return m_namingProblem; }
    // Why the records could not be read; the alert shows it while it is there.
    const std::optional<QString> &problem() const { return m_problem; }

    // The rows with a path, as the database orders by them.
    Query query() const;
    Query previewQuery() const;
    QString title() const;
    QString subtitle() const;
    QString footer() const;
    // At least one row with a path, and no row on a field that can no longer be sorted by.
    bool isPrimaryEnabled() const;
    // The sort fields first, then the table's other sortable fields, six at most; fresh
    // column ids every time, so ask only when the order changed.
    QList<ListColumn> previewColumns() const;
    bool showsHint() const { return m_orders.size() >= 2; }

    QList<PresetEntry> savedEntries() const;
    bool canRemoveChosen() const;
    bool canSaveNewName() const;

    // An edit of the rows made by the rows' control.
    void setOrders(const QList<QueryOrder> &orders);
    void chooseSaved(const std::optional<QString> &name);
    void beginNaming();
    void setNewName(const QString &name);
    void cancelNaming();
    // Saving over another table's order, or one that shares the file, asks first.
    void saveNamed();
    void duplicateChosen();
    void removeChosen();
    void dismissProblem();

    // The result: with records in hand, those of them still in the table, in the
    // table's order; else every record. Throws what the database refused.
    QList<RecordPointer> sorted() const;
    // "Sort these": hands the result to `finished` and closes; a refused query shows
    // its reason and leaves the editor open.
    void sortThese();
    void cancel();

signals:
    void changed();

private:
    QStringList usedPaths() const;

    ApplicationRuntime &m_runtime;
    QString m_table;
    QList<RecordPointer> m_records;
    Finished m_finished;
    std::function<void()> m_dismiss;
    QStringList m_paths;
    QList<QueryOrder> m_orders;
    qint64 m_previewReloads = 0;
    std::optional<QString> m_chosenSaved;
    bool m_isNaming = false;
    QString m_newName;
    std::optional<QString> m_namingProblem;
    std::optional<QString> m_problem;
};

} // namespace brevastol
