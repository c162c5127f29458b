#pragma once

#include "Schema/ComputationChanges.h"

#include <QSet>
#include <QString>
#include <memory>
#include <optional>

namespace brevastol {

class SQLiteConnection;
struct Schema;

// The key/value table in which a database file remembers the data model it was
// last brought to, when it was made and migrated, and how far the application's
// data updates have got. Keeps no cache: every read goes to the table.
class DatabaseMetadata {
public:
    enum class Key { schemaVersion, schemaSnapshot, uuidStorage, runtimeVersion, createdAt, migratedAt, dataVersion,
                     appliedDataUpdates, staleComputations };
    static QString rawValue(Key key);
    // Exactly the names of the keys, case-sensitive.
    static std::optional<Key> keyFromRawValue(const QString &rawValue);

    static const QString tableName;

    // Creates the table when it is missing; harmless when it exists.
    explicit DatabaseMetadata(SQLiteConnection &connection);

    SQLiteConnection &connection() const { return *m_connection; }

    // None for a missing row, NULL or a blob; numbers as their shortest decimal text.
    std::optional<QString> string(Key key) const;
    void set(const std::optional<QString> &value, Key key);

    // The data model of the snapshot, none without one; throws when it does not decode.
    std::optional<Schema> storedSchema() const;
    // Records a data model as the file's current one: snapshot, version, time,
    // record-id storage and runtime version, stopping at the first failing write.
    void store(const Schema &schema);

    QSet<QString> appliedDataUpdates() const;
    void setAppliedDataUpdates(const QSet<QString> &names);
    // Adds one name; a name already there writes nothing.
    void addAppliedDataUpdate(const QString &name);
    // Records the data as brought to the given data model version.
    void finishDataUpdate(qint64 schemaVersion);

    // The computed fields a migration left stale and whose recomputation has not finished
    // yet. They are written in the migration's own transaction and taken off once worked
    // out, so a failure or a crash in between leaves them owed. Throws BrevastolError
    // when the stored list cannot be read.
    QList<ComputationChanges::Work> staleComputations() const;
    // An empty list removes the value.
    void setStaleComputations(const QList<ComputationChanges::Work> &work);
    // Once every owed computation is worked out: a change of the data model that needed no
    // migration step (only an expression, say) left the snapshot as it was, so it is
    // brought up to date now; otherwise every opening would owe the same work again.
    // A snapshot that cannot be read is left alone.
    void finishStaleComputations(const Schema &schema);

private:
    SQLiteConnection *m_connection;
};

} // namespace brevastol
