#pragma once

#include "Data/BrevastolRecord.h"
#include "Data/DataUpdate.h"
#include "Data/RecordStore.h"
#include "SQLite/DatabaseKey.h"
#include "Data/RecordSession.h"
#include "Schema/AggregateFunction.h"
#include "SQLite/SQLiteValue.h"
#include "Schema/ComputationChanges.h"
#include "Schema/Schema.h"

#include <QHash>
#include <QJsonObject>
#include <QSet>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUuid>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace brevastol {

class CancelToken;
class ComputedFieldEngine;
class DatabaseOpening;
class SQLiteConnection;
struct MigrationPlan;
struct MigrationStep;
struct Query;
struct RecordReference;

// The one gateway to the records of one database. It owns the store that keeps the rows
// (RecordStore: an open file here, or a server), keeps at most one live object per row
// while anything holds it, counts its writes, runs the hooks through which the running
// application takes part, keeps the journal that gives records back their state when a
// transaction is undone, and reports every read to an observer. Nothing of it needs a
// database file: every row comes and goes through the store.
//
// The virtual data operations take and give only what can travel over a wire: records,
// queries, values.
//
// A session must be owned by a std::shared_ptr (see make): the records it hands out
// hold it weakly. It is used from one thread only.
class DatabaseSession : public RecordSession, public std::enable_shared_from_this<DatabaseSession> {
public:
    // One report per read to the query observer.
    struct QueryReport {
        QString table;
        // "find", "records", "count", the aggregate function's name, "groupedAggregate",
        // "linked" or "attachment".
        QString kind;
        qint64 rows = 0;
        double seconds = 0;
        std::optional<QString> origin;

        bool operator==(const QueryReport &other) const = default;
        QJsonObject toJson() const;
        static QueryReport fromJson(const QJsonValue &json);
    };

    // One group of a grouped aggregate: the group's value (invalid: none) and the figure.
    struct GroupedValue {
        QVariant category;
        double value = 0;

        bool operator==(const GroupedValue &other) const = default;
    };

    using RecordHook = std::function<void(const RecordPointer &)>;
    using TableHook = std::function<void(const QString &tableName)>;
    using QueryObserver = std::function<void(const QueryReport &)>;
    using ScriptLocation = std::function<std::optional<QString>()>;
    using ComputedFieldsMaker = std::function<std::shared_ptr<ComputedFieldEngine>(DatabaseSession &)>;
    // Given the table, the records done and the records of that table.
    using StaleProgress = std::function<void(const QString &tableName, qint64 done, qint64 total)>;

    using DataUpdate = brevastol::DataUpdate;
    // Given the plan of a migration with at least one step; answers true to go ahead.
    using MigrationConsent = std::function<bool(const MigrationPlan &)>;
    // Given the step about to run, its number from 1 and the number of steps.
    using MigrationProgress = std::function<void(const MigrationStep &, int, int)>;

    static constexpr qint64 defaultLargestAttachment = 20'971'520;

    // Opens a database file for use: opens (or creates, when nothing is there) it with the
    // key, attaches its files database when the data model keeps pictures or files,
    // migrates it to the data model (safety copies go to the backup directory, else
    // "Backups" beside the file), and notes the data update the application still owes.
    // Throws the connection's or the migration's BrevastolError, MigrationDeclined, or the
    // token's cancellation; no connection stays open then. A file that exists but is
    // damaged is refused and left as it is. Defined by the migration layer (DatabaseOpening).
    static std::shared_ptr<DatabaseSession> open(const QString &path, const Schema &schema,
                                                 const std::optional<QString> &backupDirectory = std::nullopt,
                                                 const std::optional<DatabaseKey> &key = std::nullopt,
                                                 const MigrationConsent &migrationConsent = {},
                                                 const MigrationProgress &migrationProgress = {},
                                                 const std::shared_ptr<CancelToken> &cancelToken = {});

    // Around a connection that is already open; the database is not touched. A session
    // made this way owes no data update.
    DatabaseSession(std::unique_ptr<SQLiteConnection> connection, Schema schema);
    static std::shared_ptr<DatabaseSession> make(std::unique_ptr<SQLiteConnection> connection, Schema schema);
    // Around any store of rows that follow the data model.
    DatabaseSession(std::unique_ptr<RecordStore> store, Schema schema);
    static std::shared_ptr<DatabaseSession> make(std::unique_ptr<RecordStore> store, Schema schema);
    ~DatabaseSession() override;
    DatabaseSession(const DatabaseSession &) = delete;
    DatabaseSession &operator=(const DatabaseSession &) = delete;

    RecordStore &store() const { return *m_store; }
    // The open file of a store on this computer, for the data layer's own work on files
    // (backups, copies); throws BrevastolError for a store elsewhere.
    SQLiteConnection &connection() const;
    const Schema &schema() const override { return m_schema; }
    qint64 writeGeneration() const { return m_writeGeneration; }
    // Changes whenever rows may have changed: this session's writes and, as the store tells,
    // those made elsewhere (another client, another connection to the file). What is cached
    // of relationships is trusted only while it stays the same.
    qint64 dataGeneration();

    // Follow-up work found while opening. The data update stays pending until
    // finishDataUpdate has recorded the data model's version in the file; the names of
    // applied updates live in the file too, so they survive restarts and copies. All
    // three writers and readers throw the metadata table's errors.
    const std::optional<DataUpdate> &pendingDataUpdate() const { return m_pendingDataUpdate; }
    void finishDataUpdate();
    QSet<QString> appliedDataUpdates();
    void markDataUpdateApplied(const QString &name);
    // Records the data as brought to an earlier data model version, so that the next
    // opening owes the data update from there again. What this session owes stays as it is.
    void setDataVersion(qint64 version);

    // Hooks, installed by the running application. recordCreated, recordWillSave and
    // recordWillDelete refuse their operation by throwing; recordDidSave is told after
    // the row is written.
    RecordHook recordCreated;
    RecordHook recordWillSave;
    RecordHook recordDidSave;
    RecordHook recordWillDelete;
    // Set along with the hooks above by whoever installs them: whether, for records of a
    // table that no one holds, new or stored, those hooks would do nothing that
    // rowsWrittenStraight does not do once for many. Only then may rows of that table be
    // written without a record (an import, computed values worked out again); without it
    // the hooks see every record.
    std::function<bool(const QString &tableName)> recordHooksIdleFor;
    // Told once for a run of rows of a table written without records.
    TableHook rowsWrittenStraight;
    QueryObserver queryObserver;
    ScriptLocation currentScriptLocation;
    qint64 largestAttachment = defaultLargestAttachment;

    // The computed-field engine: the one installed, else, on first use when the data
    // model has a computed field, one made by this session's maker, else by the
    // program's default maker; none without computed fields. The engine works on
    // scripts, which sit above this layer: a program installs the default once at
    // start-up (ComputedFields::installAsDefault). A data model with computed fields
    // and no maker at all throws BrevastolError rather than saving records with stale values.
    ComputedFieldEngine *computedFields();
    void setComputedFields(std::shared_ptr<ComputedFieldEngine> engine);
    ComputedFieldsMaker computedFieldsMaker;
    // Safe to read from any thread; set it before sessions are made.
    static void setDefaultComputedFieldsMaker(ComputedFieldsMaker maker);
    static ComputedFieldsMaker defaultComputedFieldsMaker();

    // The computed fields a change of the data model left stale, children first; set by
    // opening a file. recomputeStaleFields empties the list and works every record of
    // each table out again; a table's entry in the file's metadata goes only once that
    // table is done, so work cut short by a failure or a crash is still owed next time.
    // Cancelling the token stops the work and takes back the table at hand; what is not
    // done stays owed in the file.
    const QList<ComputationChanges::Work> &staleComputations() const { return m_staleComputations; }
    virtual void recomputeStaleFields(const StaleProgress &progress = {},
                                      const std::shared_ptr<CancelToken> &cancelToken = {});

    // Creating and finding.
    const Table &requireTable(const QString &name) const;
    RecordPointer create(const QString &tableName);
    virtual bool discardChanges(BrevastolRecord &record);
    virtual RecordPointer find(const QString &tableName, const QUuid &id);
    RecordPointer find(const QString &tableName, const QString &identifierText);
    RecordPointer materialise(const QString &tableName, const QStringList &columns, const SQLiteRow &row);

    // Queries, counts and aggregates.
    virtual QList<RecordPointer> records(const Query &query);
    virtual qint64 count(const Query &query);
    // "sum", "avg", "min" or "max". Invalid: no value; FieldCodec::nullObject(): empty.
    virtual QVariant aggregate(const QString &function, const QString &path, const Query &query);
    virtual QList<GroupedValue> groupedAggregate(AggregateFunction function, const std::optional<QString> &valuePath,
                                                 const QString &groupPath, const Query &query);

    // Saving, validation and deletion. A save writes a new record's row or a stored
    // record's changed columns; it never reports success for a row it did not write.
    virtual void save(const RecordPointer &record);
    // Bulk work over every stored row of a table (working its computed values out again)
    // reads and saves rows as stored values, without making a record of each. A row that a
    // live record stands for has to go through that record and save() instead, and so has
    // every row of the table while a record hook is installed that is not idle for it (the
    // hooks are given records) or when the rows are kept elsewhere (a subclass saves in its
    // own way). Whoever saves rows without records tells rowsWrittenStraight.
    bool savesRowsThroughRecords(const QString &tableName) const;
    bool isLive(const QString &tableName, const QUuid &id);
    // The rows of the query as stored, reported to the observer as a read of records.
    void storedRows(const Query &query, const RecordStore::RowVisitor &each);
    // Saves a stored row that no live record stands for, as save() saves such a record
    // whose changed columns are `changed` (indexes into `columns`, the row's column names):
    // checks for cancellation, validates the row, and, when something changed, writes the
    // changed columns with the modification time and the next revision into the row and
    // the store. Answers whether it wrote.
    bool saveStoredRow(const Table &table, const QStringList &columns, SQLiteRow &row,
                       const QList<qsizetype> &changed);
    // Deleting a deleted record again does nothing.
    virtual void deleteRecord(const RecordPointer &record);

    // Relationships, cached in each record until rows change (dataGeneration).
    RecordPointer relatedRecord(BrevastolRecord &from, const RelationshipStep &step) override;
    virtual QList<RecordPointer> relatedRecords(BrevastolRecord &from, const RelationshipStep &step);
    // Sets or clears a to-one reference; the next save writes it.
    void setRelatedRecord(const RecordPointer &target, BrevastolRecord &record, const RelationshipStep &step);
    // Pairs of a many-to-many relationship; the step leads from the owner's table.
    virtual void link(BrevastolRecord &record, BrevastolRecord &owner, const RelationshipStep &step);
    virtual void unlink(BrevastolRecord &record, BrevastolRecord &owner, const RelationshipStep &step);
    virtual bool isLinked(const BrevastolRecord &record, const BrevastolRecord &owner, const RelationshipStep &step);
    static QString reverseName(const RelationshipStep &step);

    // Image and file contents: kept in the attached files database when there is one.
    bool hasAttachmentStore();
    SQLiteValue loadAttachment(const QString &column, const BrevastolRecord &record) override;

    // How many parent records deep one chain of recomputed parents may go.
    static constexpr int largestParentChain = 100;

    // Locks: the local session grants every request.
    virtual bool lock(const BrevastolRecord &record);
    virtual void unlock(const BrevastolRecord &record);
    virtual std::optional<QString> lockHolder(const BrevastolRecord &record);

    // Runs the body so that its writes land together or not at all. Never nests.
    virtual void transaction(const std::function<void()> &body);
    // Inside a transaction: a failure of the body takes back the body's own writes, and the
    // transaction goes on (one row of an import that fails, say).
    void savepoint(const std::function<void()> &body);
    template <typename Body>
        requires(!std::is_void_v<std::invoke_result_t<Body &>>)
    std::invoke_result_t<Body &> transaction(Body &&body)
    {
        std::optional<std::invoke_result_t<Body &>> result;
        transaction(std::function<void()>([&] { result.emplace(body()); }));
        return std::move(*result);
    }

    // The live-record map.
    static QString key(const QString &tableName, const QUuid &id);
    void remember(const RecordPointer &record);
    // Entries whose records are gone are pruned as the map grows; this counts what is left.
    qsizetype liveRecordCount();

    static QString singularName(const QString &tableName);

protected:
    // Times a read and reports it when an observer is installed.
    template <typename Read, typename Rows>
    auto reported(const QString &table, const QString &kind, Read &&read, Rows &&rowsOf)
    {
        if (!queryObserver)
            return read();
        const auto started = clockReading();
        auto result = read();
        report(table, kind, qint64(rowsOf(result)), clockReading() - started);
        return result;
    }
    void report(const QString &table, const QString &kind, qint64 rows, double seconds);

    void forget(const BrevastolRecord &record);
    void advanceWriteGeneration() { ++m_writeGeneration; }
    // Fills the record's values from a row the store handed over.
    static RecordValues rowValues(const QStringList &columns, const SQLiteRow &row);

private:
    // Whether the record hooks leave rows of the table that no record stands for to be
    // written without records: none is installed that would see them, or the installer
    // says they are idle for the table. New rows are seen by recordCreated as well.
    bool hooksIdleFor(const QString &tableName, bool newRows) const;

    friend class DatabaseOpening;
    friend class RecordInserter;
    friend class RecordKeyLookup;

    struct LiveKey {
        QString tableName;
        QUuid id;
        bool operator==(const LiveKey &other) const = default;
    };
    friend size_t qHash(const LiveKey &key, size_t seed) noexcept;
    using JoinDescription = RecordStore::Join;
    // What a save or delete inside a transaction changed in a record, to be given back
    // when the transaction is undone. A transaction that saves many records keeps one of
    // these for each until it ends, so it holds only what a save replaces: the names of
    // the columns to mark changed again (shared with the record's own strings), the
    // system values of a stored record, and the inline file values (rare).
    struct JournalEntry {
        // Not kept alive: a record nobody holds any more has no state worth giving back.
        std::weak_ptr<BrevastolRecord> record;
        bool wasNew = false;
        bool wasDeleted = false;
        // Changed before the first save of the transaction, or written by one of its saves.
        QStringList columns;
        SQLiteValue modifiedAt;
        SQLiteValue revision;
        QList<std::pair<QString, SQLiteValue>> files;
    };

    static double clockReading();
    RecordPointer uncountedFind(const QString &tableName, const QUuid &id);
    QVariant uncountedAggregate(const QString &function, const QString &path, const Query &query);
    RecordPointer liveRecord(const QString &tableName, const QUuid &id);
    // The entry of the live records for the record, made empty when there is none; dead
    // entries are pruned first now and then. Valid until the live records next change.
    std::weak_ptr<BrevastolRecord> &liveSlot(const QString &tableName, const QUuid &id);
    std::weak_ptr<RecordSession> weakSelf();

    void validate(BrevastolRecord &record, const Table &table);
    // The checks of validate over any holder of a row's values; `valueOf` gives a column's
    // value, or null when the row holds none. Its refusals are shared with the rows a
    // RecordInserter writes.
    void validateValues(const Table &table, bool isNew, const QUuid &id,
                        const std::function<const SQLiteValue *(const QString &)> &valueOf);
    [[noreturn]] static void refuseMissingRequired(const Field &field, const Table &table);
    void refuseUnsavedParent(const SQLiteValue &reference, const Relationship &relationship, const Table &table);
    void requireSaved(const BrevastolRecord &first, const BrevastolRecord &second, const QString &action) const;
    QList<Field> takingPartFiles(const BrevastolRecord &record, const Table &table) const;
    void refuseOversizedAttachments(const BrevastolRecord &record, const Table &table);
    void externaliseAttachments(BrevastolRecord &record, const Table &table);
    QList<RecordReference> storedParents(const BrevastolRecord &record, bool onlyChanged);
    void parentsBecameStale(const RecordPointer &record, const QList<RecordReference> &formerParents);
    void journalEntry(const RecordPointer &record);
    void undoJournal();
    void startCache(BrevastolRecord &record);
    JoinDescription joinDescription(const RelationshipStep &step, const BrevastolRecord &near,
                                    const BrevastolRecord &far) const;
    void dropLinkCaches(BrevastolRecord &record, BrevastolRecord &owner, const RelationshipStep &step);

    std::unique_ptr<RecordStore> m_store;
    Schema m_schema;
    std::optional<DataUpdate> m_pendingDataUpdate;
    qint64 m_writeGeneration = 0;
    QHash<LiveKey, std::weak_ptr<BrevastolRecord>> m_liveRecords;
    qsizetype m_pruneAt = 1024;
    std::shared_ptr<ComputedFieldEngine> m_installedComputedFields;
    bool m_hasComputedFields = false;
    QSet<LiveKey> m_parentChain;
    QHash<const BrevastolRecord *, JournalEntry> m_journal;
    bool m_journaling = false;
    // Each table by name (the first of a name) with its database columns, made once, and
    // what every save of its records would otherwise work out again.
    struct TableColumns {
        Table table;
        QList<Field> columns;
        // The names of the columns, in order: the names of a new record's values and of
        // its insert, shared by all of them.
        QStringList names;
        qsizetype idAt = -1;
        // Its image and file fields, in the order of the table's fields.
        QList<Field> files;
        // Whether a save has anything to check: a required field that is not a system
        // field, or a reference to a parent record.
        bool checked = true;
    };
    QHash<QString, TableColumns> m_tables;
    const QList<Field> &columnsOf(const Table &table) const;
    // The entry of a table of the schema; none for a table of another name or schema.
    const TableColumns *columnsEntry(const Table &table) const;
    QList<ComputationChanges::Work> m_staleComputations;
};

} // namespace brevastol
