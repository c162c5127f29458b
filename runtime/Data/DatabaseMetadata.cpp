/*
 * Keeps a database file's bookkeeping as text in a key/value table, over a connection it borrows
 * and does not own. Values are read through string() and written through set(), which find a key's
 * stored name in one list. Applied updates are stored as lines, the data model as its JSON text
 * and owed computations as compact JSON. Only finishStaleComputations() opens a transaction of its
 * own; elsewhere a caller whose writes must land together has to supply one.
 */
#include "Data/DatabaseMetadata.h"

#include "SQLite/SQLiteConnection.h"
#include "SQLite/SQLiteStatement.h"
#include "Schema/CanonicalFormat.h"
#include "Schema/Schema.h"
#include "Support/BrevastolError.h"
#include "Support/BrevastolRuntimeVersion.h"
#include "Support/JsonWriter.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <QStringList>
#include <algorithm>

namespace brevastol {

const QString DatabaseMetadata::tableName = QStringLiteral("brevastolMetadata");

namespace {

struct KeyName {
    DatabaseMetadata::Key key;
    const char *name;
};

// Both lookups below search this list, so a new Key needs an entry here; without one rawValue()
// gives a null string. The names are what files already contain: after a renaming, existing rows
// are no longer found.
constexpr KeyName keyNames[] = {
    {DatabaseMetadata::Key::schemaVersion, "schemaVersion"},
    {DatabaseMetadata::Key::schemaSnapshot, "schemaSnapshot"},
    {DatabaseMetadata::Key::uuidStorage, "uuidStorage"},
    {DatabaseMetadata::Key::runtimeVersion, "runtimeVersion"},
    {DatabaseMetadata::Key::createdAt, "createdAt"},
    {DatabaseMetadata::Key::migratedAt, "migratedAt"},
    {DatabaseMetadata::Key::dataVersion, "dataVersion"},
    {DatabaseMetadata::Key::appliedDataUpdates, "appliedDataUpdates"},
    {DatabaseMetadata::Key::staleComputations, "staleComputations"},
};

QString quotedTable()
{
    return quoteIdentifier(DatabaseMetadata::tableName);
}

} // namespace

QString DatabaseMetadata::rawValue(Key key)
{
    for (const KeyName &entry : keyNames) {
        if (entry.key == key)
            return QString::fromLatin1(entry.name);
    }
    return {};
}

std::optional<DatabaseMetadata::Key> DatabaseMetadata::keyFromRawValue(const QString &rawValue)
{
    for (const KeyName &entry : keyNames) {
        if (rawValue == QLatin1String(entry.name))
            return entry.key;
    }
    return std::nullopt;
}

// The connection must outlive this object. The primary key on "key" is what the ON CONFLICT clause
// in set() relies on.
DatabaseMetadata::DatabaseMetadata(SQLiteConnection &connection) : m_connection(&connection)
{
    connection.prepare(QStringLiteral("CREATE TABLE IF NOT EXISTS ") + quotedTable()
                       + QStringLiteral(" (\n    \"key\" TEXT NOT NULL PRIMARY KEY,\n    \"value\" TEXT\n)"))
        ->run();
}

std::optional<QString> DatabaseMetadata::string(Key key) const
{
    return m_connection
        ->scalar(QStringLiteral("SELECT \"value\" FROM ") + quotedTable() + QStringLiteral(" WHERE \"key\" = ?"),
                 {SQLiteValue::text(rawValue(key))})
        .textValue();
}

void DatabaseMetadata::set(const std::optional<QString> &value, Key key)
{
    // Inserts the row or overwrites its value, so a key has one row at most. An absent value is
    // written as NULL and the row stays, which string() reports just like a missing row.
    const auto statement = m_connection->prepare(
        QStringLiteral("INSERT INTO ") + quotedTable()
        + QStringLiteral(" (\"key\", \"value\") VALUES (?, ?)\nON CONFLICT(\"key\") DO UPDATE SET \"value\" = excluded.\"value\""));
    statement->bind({SQLiteValue::text(rawValue(key)), value ? SQLiteValue::text(*value) : SQLiteValue::null()});
    statement->run();
}

std::optional<Schema> DatabaseMetadata::storedSchema() const
{
    const auto snapshot = string(Key::schemaSnapshot);
    if (!snapshot)
        return std::nullopt;
    return Schema::fromJSON(snapshot->toUtf8());
}

// These are separate writes, so outside a transaction a failure part way leaves the earlier ones
// in place. The creation time and the data's own version are not touched.
void DatabaseMetadata::store(const Schema &schema)
{
    set(schema.jsonText(), Key::schemaSnapshot);
    set(QString::number(schema.version), Key::schemaVersion);
    set(CanonicalFormat::timestampText(QDateTime::currentDateTimeUtc()), Key::migratedAt);
    set(QStringLiteral("blob16"), Key::uuidStorage);
    set(BrevastolRuntimeVersion::current(), Key::runtimeVersion);
}

QSet<QString> DatabaseMetadata::appliedDataUpdates() const
{
    QSet<QString> names;
    if (const auto stored = string(Key::appliedDataUpdates)) {
        // The text "a\nb" gives the names a and b, and empty text gives an empty set. A name must
        // not contain a line break, or it would read back as two.
        for (const QString &name : stored->split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            names.insert(name);
    }
    return names;
}

void DatabaseMetadata::setAppliedDataUpdates(const QSet<QString> &names)
{
    // A QSet has no stable order; sorting makes equal sets give equal text.
    QStringList sorted(names.cbegin(), names.cend());
    std::sort(sorted.begin(), sorted.end());
    set(sorted.join(QLatin1Char('\n')), Key::appliedDataUpdates);
}

void DatabaseMetadata::addAppliedDataUpdate(const QString &name)
{
    QSet<QString> names = appliedDataUpdates();
    if (names.contains(name))
        return;
    names.insert(name);
    setAppliedDataUpdates(names);
}

void DatabaseMetadata::finishDataUpdate(qint64 schemaVersion)
{
    set(QString::number(schemaVersion), Key::dataVersion);
}

QList<ComputationChanges::Work> DatabaseMetadata::staleComputations() const
{
    const std::optional<QString> text = string(Key::staleComputations);
    if (!text || text->isEmpty())
        return {};
    QJsonParseError problem{};
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8(), &problem);
    if (problem.error != QJsonParseError::NoError)
        throw BrevastolError(QStringLiteral("The list of computed fields still to be worked out could not be read."), {},
                             problem.errorString());
    // JSON that parses but is not an array is handed on as a null value, leaving the decision to
    // fromJson().
    return ComputationChanges::fromJson(document.isArray() ? QJsonValue(document.array()) : QJsonValue());
}

void DatabaseMetadata::setStaleComputations(const QList<ComputationChanges::Work> &work)
{
    if (work.isEmpty()) {
        set(std::nullopt, Key::staleComputations);
        return;
    }
    set(QString::fromUtf8(JsonWriter::encodeCompact(ComputationChanges::toJson(work))), Key::staleComputations);
}

void DatabaseMetadata::finishStaleComputations(const Schema &schema)
{
    SQLiteConnection &connection = *m_connection;
    std::optional<Schema> stored;
    try {
        stored = storedSchema();
    } catch (const BrevastolError &) {
        return;
    }
    // Without a snapshot there is nothing to bring up to date, and when no computation differs the
    // stored one can stay.
    if (!stored || ComputationChanges::needed(*stored, schema).isEmpty())
        return;
    const auto write = [&] {
        // The data's version falls back to the snapshot's, which is about to change.
        if (!string(Key::dataVersion))
            set(QString::number(stored->version), Key::dataVersion);
        store(schema);
    };
    // SQLite does not nest transactions, so a running one is joined. Either way the data version
    // and the new snapshot are written together.
    if (connection.isInsideTransaction())
        write();
    else
        connection.transaction(write);
}

} // namespace brevastol
