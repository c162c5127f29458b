#pragma once

#include "Data/RecordReference.h"
#include "Data/RecordStore.h"
#include "Schema/Schema.h"

#include <QHash>
#include <QSet>
#include <memory>

namespace brevastol {

// The rows of a session in one open SQLite (or SQLCipher) file, with its attached files
// database when there is one. The data model fixes the statements, which are made once
// per table and kept prepared.
class SQLiteRecordStore final : public RecordStore {
public:
    SQLiteRecordStore(std::unique_ptr<SQLiteConnection> connection, Schema schema);
    ~SQLiteRecordStore() override;

    SQLiteConnection &connection() const { return *m_connection; }

    bool find(const QString &table, const QUuid &id, const RowVisitor &row) override;
    void records(const Query &query, const RowVisitor &each) override;
    qint64 count(const Query &query) override;
    SQLiteValue aggregate(const QString &function, const QString &path, const Query &query) override;
    QList<Group> groupedAggregate(const QString &function, const std::optional<QString> &valuePath,
                                  const QString &groupPath, const Query &query) override;
    std::optional<SQLiteRow> storedValues(const QString &table, const QUuid &id, const QStringList &columns) override;
    bool hasValue(const QString &table, const QUuid &id, const QString &column) override;
    QList<SQLiteValue> columnValues(const QString &table, const QString &column, qint64 limit, bool distinct,
                                    bool skipNull) override;

    void insert(const QString &table, const QStringList &columns, const QList<SQLiteValue> &values) override;
    bool update(const QString &table, const QUuid &id, const QStringList &columns,
                const QList<SQLiteValue> &values) override;
    void remove(const QString &table, const QUuid &id) override;
    qint64 fillReference(const QString &table, const QString &column, const QString &matchColumn,
                         const QString &targetTable, const QString &targetColumn) override;

    void link(const Join &join, const QUuid &near, const QUuid &far) override;
    void unlink(const Join &join, const QUuid &near, const QUuid &far) override;
    bool isLinked(const Join &join, const QUuid &near, const QUuid &far) override;
    void linkedRecords(const QString &targetTable, const Join &join, const QUuid &near, const RowVisitor &each) override;

    bool hasAttachmentStore() override;
    QUuid storeAttachment(const StoredFile &file, const QString &table, const QUuid &id, const QString &column) override;
    void removeAttachment(const QString &table, const QUuid &id, const QString &column) override;
    std::optional<QByteArray> attachmentBytes(const QUuid &fileId) override;

    void transaction(const std::function<void()> &body) override;
    bool isInsideTransaction() const override;
    void savepoint(const std::function<void()> &body) override;
    qint64 outsideChanges() override;

    void finishDataUpdate(qint64 schemaVersion) override;
    QSet<QString> appliedDataUpdates() override;
    void addAppliedDataUpdate(const QString &name) override;
    QList<ComputationChanges::Work> staleComputations() override;
    void setStaleComputations(const QList<ComputationChanges::Work> &work) override;
    void finishStaleComputations(const Schema &schema) override;

    void writeCopy(const QString &path, const std::optional<QString> &filesPath,
                   const std::optional<DatabaseKey> &key) override;
    QByteArray portableCopy(const QSet<QString> &keptTables, const std::optional<DatabaseKey> &key) override;

    SQLiteConnection *localConnection() override;

private:
    // Runs a kept statement and resets it at once, so that it holds no bound bytes (a
    // picture can be megabytes) and is ready for a write that a hook makes meanwhile.
    void runKept(const QString &sql, const QList<SQLiteValue> &values);
    // Steps a statement, handing each row to the visitor, and always resets it.
    void visitRows(const QString &sql, const QList<SQLiteValue> &values, bool kept, const RowVisitor &each);

    // The connection of its own to the files database, through which stored files are written
    // and committed ahead of the rows that refer to them; none for a files database in memory
    // (one commit covers both there) or when there is no files database.
    SQLiteConnection *filesConnection();
    // Holds files whose keeping depends on the next write of the data, committed at once.
    void hold(const QList<QUuid> &ids);
    // Once the data is outside a transaction, settles what is held: a failure leaves the
    // files held, for a later settling or the next opening.
    void settleFiles();
    // The record and those its delete takes along through relationships that cascade, in
    // the tables that hold files: read before the delete, while the rows are still there.
    QList<RecordReference> ownersOfFilesDeletedWith(const QString &table, const QUuid &id);

    std::unique_ptr<SQLiteConnection> m_files;
    bool m_filesLookedFor = false;
    QList<QUuid> m_held;
    QSet<QString> m_tablesWithFiles;
    // Tables whose deletes remove files: they hold files, or cascade to a table that does.
    QSet<QString> m_deletesRemoveFiles;

    std::unique_ptr<SQLiteConnection> m_connection;
    Schema m_schema;
    bool m_hasAttachmentStore = false;
    // The text of each table's find, made once: the data model does not change.
    QHash<QString, QString> m_findStatements;
    // The SELECT list of each table's records; the data model does not change under a store.
    QHash<QString, QString> m_recordColumns;
    const QString &recordColumns(const QString &table);
    struct Insert {
        QStringList columns;
        QString sql;
    };
    QHash<QString, Insert> m_insertStatements;
    // Update statements by table and changed columns, joined by NUL.
    QHash<QString, QString> m_updateStatements;
    struct LastUpdate {
        QString table;
        QStringList columns;
        QString sql;
    };
    LastUpdate m_lastUpdate;
};

} // namespace brevastol
