#pragma once

#include "Data/DataUpdate.h"
#include "SQLite/DatabaseKey.h"
#include "Migration/MigrationEngine.h"
#include "Schema/ComputationChanges.h"
#include "Schema/Schema.h"

#include <QSet>
#include <QString>
#include <memory>
#include <optional>

namespace brevastol {

class CancelToken;
class DatabaseSession;
class RecordStore;
class SQLiteConnection;

// The work behind DatabaseSession::open: everything that happens when a database
// file is opened before its session exists. The file is opened with its key, what it
// remembers of its data model is read, and it is migrated to the current one. The
// result hands its connection, and the follow-up work it found, to a session.
class DatabaseOpening {
public:
    using DataUpdate = brevastol::DataUpdate;

    // Fails with the connection's error, the migration's error, MigrationDeclined or the
    // token's cancellation; no connection stays open then. Only a path where nothing exists
    // gets a new database. A data or files database that exists but cannot be read, and a
    // missing files database beside data that refers to stored files, are refused with the
    // damaged-file sentence and left exactly as they are, ready for a restore.
    static DatabaseOpening open(const QString &path, const Schema &schema,
                                const std::optional<QString> &backupDirectory = std::nullopt,
                                const std::optional<DatabaseKey> &key = std::nullopt,
                                const MigrationEngine::Consent &consent = {},
                                const MigrationEngine::Progress &progress = {},
                                const std::shared_ptr<CancelToken> &cancelToken = {});

    // A store over a new database in memory laid out for the data model, for a session
    // whose records live elsewhere (a client keeps its live rows there).
    static std::unique_ptr<RecordStore> inMemoryStore(const Schema &schema);
    // A session over the file as it stands, neither migrated nor checked, on a connection
    // of its own: for a reader on another thread (the build sheet's row counts) that must
    // not wait for, or disturb, the session the rest of the program uses. Only a path where
    // nothing exists gets a new, empty database. Fails with the connection's error.
    static std::shared_ptr<DatabaseSession> openAsItIs(const QString &path, const Schema &schema,
                                                       const std::optional<DatabaseKey> &key = std::nullopt);

    DatabaseOpening(DatabaseOpening &&) = default;
    DatabaseOpening &operator=(DatabaseOpening &&) = default;
    ~DatabaseOpening();

    SQLiteConnection &connection() const { return *m_connection; }
    const Schema &schema() const { return m_schema; }
    // The data model the file had before this opening, when it could be read.
    const std::optional<Schema> &storedSchema() const { return m_storedSchema; }
    // Present when the data's version was known and older than the data model's.
    const std::optional<DataUpdate> &pendingDataUpdate() const { return m_pendingDataUpdate; }
    const MigrationEngine::Result &migration() const { return m_migration; }
    // The computed fields still owed from an earlier migration, with those this opening's
    // change of the data model left stale; the session recomputes them.
    const QList<ComputationChanges::Work> &staleComputations() const { return m_staleComputations; }

    // Hands the migrated connection and the pending data update to a new session; the
    // opening is spent afterwards.
    std::shared_ptr<DatabaseSession> makeSession();

    // The data's version as the metadata tells it: `dataVersion` when it is a whole
    // number, else the stored data model's version.
    static std::optional<qint64> dataVersion(const std::optional<QString> &dataVersionText,
                                             const std::optional<Schema> &storedSchema);

    // The computed fields owed: the file's list of unfinished recomputations (every
    // computed field when that list cannot be read) and the work between the stored and
    // the current data model.
    static QList<ComputationChanges::Work> staleComputations(SQLiteConnection &connection,
                                                             const std::optional<Schema> &storedSchema,
                                                             const Schema &schema);

    // The bookkeeping of data updates, kept in the file's metadata; a session does its
    // own through these.
    static void finishDataUpdate(SQLiteConnection &connection, const Schema &schema);
    static QSet<QString> appliedDataUpdates(SQLiteConnection &connection);
    static void markDataUpdateApplied(SQLiteConnection &connection, const QString &name);

private:
    DatabaseOpening() = default;

    std::unique_ptr<SQLiteConnection> m_connection;
    Schema m_schema;
    std::optional<Schema> m_storedSchema;
    std::optional<DataUpdate> m_pendingDataUpdate;
    MigrationEngine::Result m_migration;
    QList<ComputationChanges::Work> m_staleComputations;
};

} // namespace brevastol
