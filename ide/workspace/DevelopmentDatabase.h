#pragma once


#include <QObject>
#include <QMap>
#include <QString>
#include <functional>
#include <memory>

namespace brevastol {

class ApplicationRuntime;
class DatabaseSession;

// The development database ("dev/development.sqlite") as the editors see it: the open
// session, opened on first need by `ensureSession`, and the rows counted per table. The
// workspace opens, migrates and resets the file; editors only read and write records.
//
// A write of a value equal to the stored one stores it without a signal, except for the
// fields without equality. Main thread only.
class DevelopmentDatabase : public QObject {
    Q_OBJECT
public:
    explicit DevelopmentDatabase(QObject *parent = nullptr);
    ~DevelopmentDatabase() override;

    const std::shared_ptr<DatabaseSession> &session() const { return m_session; }
    void setSession(std::shared_ptr<DatabaseSession> session);
    const QMap<QString, qint64> &recordCounts() const { return m_recordCounts; }
    void setRecordCounts(QMap<QString, qint64> recordCounts);
    const QMap<QString, qint64> &countedRows() const { return m_countedRows; }
    void setCountedRows(QMap<QString, qint64> countedRows);
    qint64 countedAtWriteGeneration() const { return m_countedAtWriteGeneration; }
    void setCountedAtWriteGeneration(qint64 countedAtWriteGeneration);
    const std::shared_ptr<ApplicationRuntime> &editingRuntime() const { return m_editingRuntime; }
    void setEditingRuntime(std::shared_ptr<ApplicationRuntime> editingRuntime);

    // The open session, opened on first use through `opener`; none when opening failed
    // (the opener shows why).
    std::shared_ptr<DatabaseSession> ensureSession();
    std::function<std::shared_ptr<DatabaseSession>()> opener;

signals:
    void sessionChanged();
    void recordCountsChanged();
    void countedRowsChanged();
    void countedAtWriteGenerationChanged();
    void editingRuntimeChanged();

private:
    std::shared_ptr<DatabaseSession> m_session;
    QMap<QString, qint64> m_recordCounts;
    QMap<QString, qint64> m_countedRows;
    qint64 m_countedAtWriteGeneration = -1;
    std::shared_ptr<ApplicationRuntime> m_editingRuntime;
};

} // namespace brevastol
