#pragma once

#include "SQLite/DatabaseKey.h"
#include "SQLite/SQLiteValue.h"
#include "Schema/ComputationChanges.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <functional>
#include <optional>
#include <utility>

namespace brevastol {

class SQLiteConnection;
struct Query;
struct Schema;
struct StoredFile;

// Where the rows of a database session are kept. The session (live records, hooks,
// computed fields, the journal of a transaction) does all its reading and writing through
// this interface, and rows travel in and out as column names with stored values, so a
// store can as well sit in this process over a file (SQLiteRecordStore) as on the far side
// of a wire.
//
// Every operation throws BrevastolError; a store is used from one thread at a time.
class RecordStore {
public:
    // One row read: the names of its columns and their values, in the same order. The row
    // is valid only during the call.
    using RowVisitor = std::function<void(const QStringList &columns, const SQLiteRow &row)>;
    // One group of a grouped aggregate: the group's stored value and the figure.
    using Group = std::pair<SQLiteValue, double>;
    // A link table and its two columns, the near one first.
    struct Join {
        QString table;
        QString nearColumn;
        QString farColumn;
    };

    virtual ~RecordStore();

    // --- Reading
    // Hands the row of that id to the visitor; false when there is none.
    virtual bool find(const QString &table, const QUuid &id, const RowVisitor &row) = 0;
    // Hands every row of the query to the visitor, in the query's order.
    virtual void records(const Query &query, const RowVisitor &each) = 0;
    virtual qint64 count(const Query &query) = 0;
    // "sum", "avg", "min" or "max" of the path over the query, as stored (null: none).
    virtual SQLiteValue aggregate(const QString &function, const QString &path, const Query &query) = 0;
    // "total", "count" or "avg" of the value path (none for count) per value of the group path.
    virtual QList<Group> groupedAggregate(const QString &function, const std::optional<QString> &valuePath,
                                          const QString &groupPath, const Query &query) = 0;
    // The stored values of the columns of one row; none when there is no such row.
    virtual std::optional<SQLiteRow> storedValues(const QString &table, const QUuid &id,
                                                  const QStringList &columns) = 0;
    // Whether one column of one row holds a value, without reading it.
    virtual bool hasValue(const QString &table, const QUuid &id, const QString &column) = 0;
    // The values of one column of the table, at most `limit` of them, each value once when
    // distinct; nulls are left out when asked.
    virtual QList<SQLiteValue> columnValues(const QString &table, const QString &column, qint64 limit, bool distinct,
                                            bool skipNull);

    // --- Writing
    virtual void insert(const QString &table, const QStringList &columns, const QList<SQLiteValue> &values) = 0;
    // False when no row of that id was there to change.
    virtual bool update(const QString &table, const QUuid &id, const QStringList &columns,
                        const QList<SQLiteValue> &values) = 0;
    // Removes the row with the files it owns.
    virtual void remove(const QString &table, const QUuid &id) = 0;
    // Sets `column` of every row of `table` to the id of the row of `targetTable` whose
    // `targetColumn` equals the row's `matchColumn`; answers how many rows then refer to one.
    virtual qint64 fillReference(const QString &table, const QString &column, const QString &matchColumn,
                                 const QString &targetTable, const QString &targetColumn);

    // --- Pairs of a many-to-many relationship
    virtual void link(const Join &join, const QUuid &near, const QUuid &far);
    virtual void unlink(const Join &join, const QUuid &near, const QUuid &far);
    virtual bool isLinked(const Join &join, const QUuid &near, const QUuid &far);
    // The rows of `targetTable` paired with `near`, oldest first.
    virtual void linkedRecords(const QString &targetTable, const Join &join, const QUuid &near, const RowVisitor &each);

    // --- The bytes of files and pictures, kept apart from the rows when there is a place for them
    virtual bool hasAttachmentStore();
    // The one file of an owner cell, replacing an earlier one; answers the file's id.
    virtual QUuid storeAttachment(const StoredFile &file, const QString &table, const QUuid &id, const QString &column);
    virtual void removeAttachment(const QString &table, const QUuid &id, const QString &column);
    virtual std::optional<QByteArray> attachmentBytes(const QUuid &fileId);

    // --- Locks: a store without locks of its own grants every request.
    virtual bool lock(const QString &table, const QUuid &id);
    virtual void unlock(const QString &table, const QUuid &id);
    virtual std::optional<QString> lockHolder(const QString &table, const QUuid &id);

    // --- Transactions
    // Runs the body so that its writes land together or not at all; never nests.
    virtual void transaction(const std::function<void()> &body) = 0;
    virtual bool isInsideTransaction() const = 0;
    // Inside a transaction: a failure of the body takes back the body's own writes only.
    virtual void savepoint(const std::function<void()> &body);

    // --- Change notices
    // Grows whenever rows may have been changed other than through this store (by another
    // client of the same data, another program on the same file); a session trusts what it
    // has cached only while this stays the same.
    virtual qint64 outsideChanges() = 0;

    // --- The bookkeeping of the data: data updates and owed recomputations
    virtual void finishDataUpdate(qint64 schemaVersion);
    virtual QSet<QString> appliedDataUpdates();
    virtual void addAppliedDataUpdate(const QString &name);
    // Throws BrevastolError when the stored list cannot be read.
    virtual QList<ComputationChanges::Work> staleComputations();
    virtual void setStaleComputations(const QList<ComputationChanges::Work> &work);
    virtual void finishStaleComputations(const Schema &schema);

    // --- Copies of the whole data, for a store whose data is on this computer
    // Writes a checked copy of the data under the key (none: plain) and, when a path is
    // given and there is a files database, one of the stored files; each copy gets its name
    // only once it is complete, the data's last.
    virtual void writeCopy(const QString &path, const std::optional<QString> &filesPath,
                           const std::optional<DatabaseKey> &key);
    // The data as one file's bytes under the key, holding the rows of the kept tables only,
    // with the files they own inside them, so that it needs no files database.
    virtual QByteArray portableCopy(const QSet<QString> &keptTables, const std::optional<DatabaseKey> &key);

    // The open file behind a store on this computer, for the work of this layer that copies,
    // checks and restores files; none for a store elsewhere.
    virtual SQLiteConnection *localConnection();

protected:
    RecordStore() = default;
    // The refusal of an operation this store cannot do.
    [[noreturn]] static void notHere(const QString &what);
};

} // namespace brevastol
