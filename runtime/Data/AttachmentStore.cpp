/*
 * Keeps the contents of image and file fields in a separate files database, while the record's
 * cell holds only a short reference with the file's identifier. attach() joins that database to a
 * connection and prepares its tables; the other functions work on rows named by their owner, which
 * is a table, a record id and a column. A cell can be replaced in steps: add() writes the new file
 * beside the old, hold() notes which process is responsible, and settle() deletes what the cell
 * does not refer to. Changes to stored files raise a counter in the files database.
 */
#include "Data/AttachmentStore.h"

#include "Data/Backups/DatabaseEncryption.h"
#include "Data/FieldCodec.h"
#include "Data/StoredFile.h"
#include "SQLite/SQLiteConnection.h"
#include "SQLite/SQLiteStatement.h"
#include "Schema/CanonicalFormat.h"
#include "Schema/Schema.h"
#include "SQLite/UUIDStorage.h"

#include "Support/BrevastolError.h"
#include "Support/CancelToken.h"
#include "Support/ProcessIdentity.h"

#include <QSet>

namespace brevastol::AttachmentStore {

namespace {

const QString alias = QStringLiteral("brevastolFiles");

QString blobsTable(const QString &schema = alias)
{
    return quoteIdentifier(schema) + QStringLiteral(".\"blobs\"");
}

QString heldTable(const QString &schema)
{
    return quoteIdentifier(schema) + QStringLiteral(".\"held\"");
}

// Whether the owner cell of a file, read in the main database of `data`, refers to it. A
// cell that cannot be read (a table or column gone) keeps the file: the sweep of fields that
// are gone removes it when the data model no longer has the field.
bool isReferenced(SQLiteConnection &data, const QUuid &id, const QString &ownerTable, const QUuid &ownerId,
                  const QString &ownerColumn)
{
    SQLiteValue value;
    try {
        // The table is qualified with "main" because the files database may be attached to the
        // same connection: an owner table that is gone but was called "state", say, would
        // otherwise be looked up in the files database.
        value = data.scalar(QStringLiteral("SELECT ") + quoteIdentifier(ownerColumn) + QStringLiteral(" FROM \"main\".")
                                + quoteIdentifier(ownerTable) + QStringLiteral(" WHERE \"id\" = ?"),
                            {UUIDStorage::value(ownerId)});
    } catch (const OperationCancelled &) {
        // A cancelled read says nothing about the reference, so it is passed on instead of being
        // taken as a reason to keep the file.
        throw;
    } catch (const BrevastolError &) {
        return true;
    }
    // A NULL cell, and a cell that refers to another file, both count as not referring to this
    // one.
    return value.kind() == SQLiteValue::Kind::blob && StoredFile::read(value.asBlob()).blobIdentifier == id;
}

bool holdsFiles(const Field &field)
{
    return field.type == FieldType::image || field.type == FieldType::file;
}

SQLiteValue timestampOrNull(const std::optional<QDateTime> &moment)
{
    // An invalid date is stored as NULL, the same as a missing one.
    if (!moment || !moment->isValid())
        return SQLiteValue::null();
    return SQLiteValue::text(CanonicalFormat::timestampText(*moment));
}

// Owner names as the sweep compares them.
QString keyPart(const SQLiteValue &value)
{
    // A value without a plain text becomes the empty string, so a damaged owner cell is compared
    // like a name instead of stopping the sweep.
    return FieldCodec::plainText(value).value_or(QString());
}

// Adds one for a write, however many files it touched. Code that changes the blobs table has to
// call this itself, since no trigger does it, and has to name the schema when that is not the
// alias.
void recordWrite(SQLiteConnection &connection, const QString &schema = alias)
{
    connection.execute(QStringLiteral("UPDATE ") + quoteIdentifier(schema)
                       + QStringLiteral(".\"state\" SET \"changeCount\" = \"changeCount\" + 1"));
}

std::optional<QUuid> identifier(SQLiteConnection &connection, const QString &ownerTable, const QUuid &ownerId,
                                const QString &ownerColumn)
{
    const auto statement = connection.prepare(
        QStringLiteral("SELECT \"id\" FROM ") + blobsTable()
        + QStringLiteral(" WHERE \"ownerTable\" = ? AND \"ownerId\" = ? AND \"ownerColumn\" = ?"));
    statement->bind({SQLiteValue::text(ownerTable), UUIDStorage::value(ownerId), SQLiteValue::text(ownerColumn)});
    // No row means that the cell has no file yet, which makes store() insert instead of update.
    if (!statement->step())
        return std::nullopt;
    return UUIDStorage::uuid(statement->value(0));
}

} // namespace

QString schemaName()
{
    return alias;
}

QString path(const QString &besideDatabaseAt)
{
    return DatabaseEncryption::filesDatabasePath(besideDatabaseAt);
}

// The first image or file field decides; a schema without one needs no files database.
bool isNeeded(const Schema &schema)
{
    for (const Table &table : schema.tables) {
        for (const Field &field : table.fields) {
            if (holdsFiles(field))
                return true;
        }
    }
    return false;
}

// The order matters: the file is checked before SQLite can open it, and the journal mode is set
// before createTable() writes. Call it outside a transaction, because SQLite does not change to
// write-ahead logging inside one.
void attach(SQLiteConnection &connection, const QString &path, const std::optional<DatabaseKey> &key)
{
    // Attaching an empty or cut-off file would make a new files database of it.
    SQLiteConnection::refuseDamagedFile(path, key.has_value());
    // The path and the key are bound rather than written into the statement: a quote in
    // a folder name cannot change the statement, and the key never appears in its text
    // or in an error built from it. No key attaches the file plain.
    connection.execute(QStringLiteral("ATTACH DATABASE ? AS brevastolFiles KEY ?"),
                       {SQLiteValue::text(path), SQLiteValue::text(key ? key->sqlcipherKeyText() : QString())});
    // Logged ahead like the main file: its stored files are written through a connection of
    // their own while this one reads, which a rollback journal's locks would not allow.
    connection.query(QStringLiteral("PRAGMA brevastolFiles.journal_mode = WAL"));
    createTable(connection, alias);
}

// Can be run again on a database that already has its tables, as attach() does each time: existing
// rows and the counter stay, and only an owner index that is unique is replaced.
void createTable(SQLiteConnection &connection, const QString &schema)
{
    const QString name = quoteIdentifier(schema);
    // The size is kept beside the bytes so that a sweep can add up sizes without loading files.
    // The bytes are the last column, which lets SQLite read the others without walking through the
    // pages of a large file.
    connection.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS ") + name + QStringLiteral(".\"blobs\" (\n"
                                                                                           "    \"id\" BLOB PRIMARY KEY NOT NULL,\n"
                                                                                           "    \"name\" TEXT NOT NULL DEFAULT '',\n"
                                                                                           "    \"type\" TEXT NOT NULL DEFAULT '',\n"
                                                                                           "    \"created\" TEXT,\n"
                                                                                           "    \"modified\" TEXT,\n"
                                                                                           "    \"size\" INTEGER NOT NULL DEFAULT 0,\n"
                                                                                           "    \"ownerTable\" TEXT NOT NULL,\n"
                                                                                           "    \"ownerId\" BLOB NOT NULL,\n"
                                                                                           "    \"ownerColumn\" TEXT NOT NULL,\n"
                                                                                           "    \"bytes\" BLOB NOT NULL\n"
                                                                                           ")"));
    // A cell holds two files for a moment while a new one replaces the old, so the index of
    // owners allows that; files databases made before had it unique.
    const SQLiteValue ownerIndex =
        connection.scalar(QStringLiteral("SELECT \"sql\" FROM ") + name
                          + QStringLiteral(".\"sqlite_master\" WHERE \"type\" = 'index' AND \"name\" = 'blobsByOwner'"));
    // SQLite keeps the text of the statement that made the index, so the word UNIQUE in it tells
    // the old form. On a new database there is no such row and the value is not text.
    if (ownerIndex.kind() == SQLiteValue::Kind::text && ownerIndex.asText().contains(QLatin1String("UNIQUE"), Qt::CaseInsensitive))
        connection.execute(QStringLiteral("DROP INDEX ") + name + QStringLiteral(".\"blobsByOwner\""));
    // In this statement SQLite takes the schema before the index name; the table after ON must
    // stand without one.
    connection.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS ") + name
                       + QStringLiteral(".\"blobsByOwner\" ON \"blobs\" (\"ownerTable\", \"ownerId\", \"ownerColumn\")"));
    // The primary key allows one holder for a file. hold() writes these rows and settle() removes
    // them.
    connection.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS ") + name
                       + QStringLiteral(".\"held\" (\n"
                                        "    \"id\" BLOB PRIMARY KEY NOT NULL,\n"
                                        "    \"holder\" TEXT NOT NULL\n"
                                        ")"));
    // The check and the primary key together limit the table to a single row, so the counter can
    // be read and raised without a WHERE.
    connection.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS ") + name
                       + QStringLiteral(".\"state\" (\n"
                                        "    \"onlyRow\" INTEGER PRIMARY KEY CHECK (\"onlyRow\" = 1),\n"
                                        "    \"changeCount\" INTEGER NOT NULL DEFAULT 0\n"
                                        ")"));
    // Ignored when the row exists; a plain insert would fail at the second attach, and a replacing
    // one would set the counter back to 0.
    connection.execute(QStringLiteral("INSERT OR IGNORE INTO ") + name
                       + QStringLiteral(".\"state\" (\"onlyRow\", \"changeCount\") VALUES (1, 0)"));
}

namespace {

// The order is that of the first six placeholders in both insertFile() and the update in store();
// a change has to be made in all three. The size is taken from the bytes themselves.
QList<SQLiteValue> fileValues(const StoredFile &file)
{
    return {SQLiteValue::text(file.name), SQLiteValue::text(file.type), timestampOrNull(file.created),
            timestampOrNull(file.modified), SQLiteValue::integer(file.bytes.size()), SQLiteValue::blob(file.bytes)};
}

// Does not raise the counter; its callers do. An identifier that is already present makes the
// insert fail on the primary key.
void insertFile(SQLiteConnection &connection, const QString &schema, const QUuid &id, const StoredFile &file,
                const QString &ownerTable, const QUuid &ownerId, const QString &ownerColumn)
{
    connection.execute(QStringLiteral("INSERT INTO ") + blobsTable(schema)
                           + QStringLiteral(" (\"name\", \"type\", \"created\", \"modified\", \"size\", \"bytes\", "
                                            "\"id\", \"ownerTable\", \"ownerId\", \"ownerColumn\") "
                                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                       fileValues(file) + QList<SQLiteValue>{UUIDStorage::value(id), SQLiteValue::text(ownerTable),
                                                             UUIDStorage::value(ownerId), SQLiteValue::text(ownerColumn)});
}

} // namespace

// Replaces the contents in place: a cell that has a file keeps its identifier, so a reference
// already written in the record stays valid. The earlier contents are gone with the update, unlike
// with add().
QUuid store(const StoredFile &file, SQLiteConnection &connection, const QString &ownerTable, const QUuid &ownerId,
            const QString &ownerColumn)
{
    const std::optional<QUuid> earlier = identifier(connection, ownerTable, ownerId, ownerColumn);
    const QUuid id = earlier.value_or(QUuid::createUuid());
    if (earlier) {
        connection.execute(QStringLiteral("UPDATE ") + blobsTable()
                               + QStringLiteral(" SET \"name\" = ?, \"type\" = ?, \"created\" = ?, \"modified\" = ?, "
                                                "\"size\" = ?, \"bytes\" = ? WHERE \"id\" = ?"),
                           fileValues(file) << UUIDStorage::value(id));
    } else {
        insertFile(connection, alias, id, file, ownerTable, ownerId, ownerColumn);
    }
    recordWrite(connection);
    return id;
}

// Without a column it lists the files of the whole record. There can be two for one cell while a
// replacement is under way, and rows whose identifier cannot be read are left out.
QList<QUuid> filesOf(SQLiteConnection &files, const QString &schema, const QString &ownerTable, const QUuid &ownerId,
                     const std::optional<QString> &ownerColumn)
{
    QString sql = QStringLiteral("SELECT \"id\" FROM ") + blobsTable(schema)
        + QStringLiteral(" WHERE \"ownerTable\" = ? AND \"ownerId\" = ?");
    QList<SQLiteValue> values{SQLiteValue::text(ownerTable), UUIDStorage::value(ownerId)};
    if (ownerColumn) {
        sql += QStringLiteral(" AND \"ownerColumn\" = ?");
        values.append(SQLiteValue::text(*ownerColumn));
    }
    QList<QUuid> ids;
    for (const SQLiteRow &row : files.query(sql, values)) {
        if (const auto id = UUIDStorage::uuid(row.value(0)))
            ids.append(*id);
    }
    return ids;
}

// Uses a new identifier even when the cell has a file, so the old contents stay readable until the
// cell refers to the new one. Until then nothing refers to the added file, and settle() would
// delete it.
QUuid add(const StoredFile &file, SQLiteConnection &files, const QString &schema, const QString &ownerTable,
          const QUuid &ownerId, const QString &ownerColumn)
{
    const QUuid id = QUuid::createUuid();
    insertFile(files, schema, id, file, ownerTable, ownerId, ownerColumn);
    recordWrite(files, schema);
    return id;
}

// Records this process as responsible for the files, so that settleAbandoned() leaves them alone
// while it runs. Holding a file again replaces its earlier holder. No stored file changes, so the
// counter stays.
void hold(SQLiteConnection &files, const QString &schema, const QList<QUuid> &ids)
{
    const QString holder = ProcessIdentity::current();
    for (const QUuid &id : ids)
        files.execute(QStringLiteral("INSERT OR REPLACE INTO ") + heldTable(schema)
                          + QStringLiteral(" (\"id\", \"holder\") VALUES (?, ?)"),
                      {UUIDStorage::value(id), SQLiteValue::text(holder)});
}

// Judges each file by what its cell holds now, so call it once the outcome of the data change is
// certain. If a cell went from file A to file B, settling both deletes A after a commit, but
// deletes B after a rollback, since the cell then refers to A again.
Sweep settle(SQLiteConnection &data, SQLiteConnection &files, const QString &schema, const QList<QUuid> &ids)
{
    Sweep sweep;
    if (ids.isEmpty())
        return sweep;
    // Taking a file back must finish also when the work it belonged to is being cancelled.
    const CancelToken::Pause pause;
    // One transaction for the whole list: deleted files, released holds and the raised counter
    // take effect together or not at all.
    files.transaction([&] {
        for (const QUuid &id : ids) {
            const QList<SQLiteRow> found =
                files.query(QStringLiteral("SELECT \"ownerTable\", \"ownerId\", \"ownerColumn\", \"size\" FROM ")
                                + blobsTable(schema) + QStringLiteral(" WHERE \"id\" = ?"),
                            {UUIDStorage::value(id)});
            // A file that is already gone gives no row; then only its hold is cleared below.
            if (!found.isEmpty() && found.first().size() >= 4) {
                const SQLiteRow &owner = found.first();
                const std::optional<QUuid> ownerId = UUIDStorage::uuid(owner.at(1));
                // A row whose owner id cannot be read has no cell that could refer to it, so its
                // file is deleted as well.
                if (!ownerId || !isReferenced(data, id, keyPart(owner.at(0)), *ownerId, keyPart(owner.at(2)))) {
                    files.execute(QStringLiteral("DELETE FROM ") + blobsTable(schema) + QStringLiteral(" WHERE \"id\" = ?"),
                                  {UUIDStorage::value(id)});
                    ++sweep.count;
                    sweep.bytes += owner.at(3).integerValue().value_or(0);
                }
            }
            // The hold ends for a file that is kept, too: from here on the reference in its cell
            // is what counts.
            files.execute(QStringLiteral("DELETE FROM ") + heldTable(schema) + QStringLiteral(" WHERE \"id\" = ?"),
                          {UUIDStorage::value(id)});
        }
        // Releasing holds alone is not a change of stored files.
        if (sweep.count > 0)
            recordWrite(files, schema);
    });
    return sweep;
}

// Takes up the files whose holder ended before settling them, for instance in a crash between
// add() and settle(). The connection serves as both data and files, which requires the files
// database to be attached under the alias.
Sweep settleAbandoned(SQLiteConnection &connection)
{
    QList<QUuid> abandoned;
    for (const SQLiteRow &row : connection.query(QStringLiteral("SELECT \"id\", \"holder\" FROM ") + heldTable(alias))) {
        const std::optional<QUuid> id = UUIDStorage::uuid(row.value(0));
        // A file held by a process that still runs may have a reference about to be written, so it
        // is left out.
        if (id && !ProcessIdentity::isRunning(keyPart(row.value(1))))
            abandoned.append(*id);
    }
    return settle(connection, connection, alias, abandoned);
}

std::optional<QByteArray> bytes(const QUuid &fileId, SQLiteConnection &connection, const QString &schema)
{
    const auto statement =
        connection.prepare(QStringLiteral("SELECT \"bytes\" FROM ") + blobsTable(schema) + QStringLiteral(" WHERE \"id\" = ?"));
    statement->bind({UUIDStorage::value(fileId)});
    if (!statement->step())
        return std::nullopt;
    const SQLiteValue value = statement->value(0);
    // A missing row and a cell that is not a blob give the same answer, so a caller cannot tell
    // them apart.
    if (value.kind() != SQLiteValue::Kind::blob)
        return std::nullopt;
    return value.asBlob();
}

// Deletes by owner without looking at the cell, unlike settle(), and takes both files if a
// replacement is under way. Rows in the table of holds stay, and the counter rises even when
// nothing matched.
void remove(SQLiteConnection &connection, const QString &ownerTable, const QUuid &ownerId, const QString &ownerColumn)
{
    connection.execute(QStringLiteral("DELETE FROM ") + blobsTable()
                           + QStringLiteral(" WHERE \"ownerTable\" = ? AND \"ownerId\" = ? AND \"ownerColumn\" = ?"),
                       {SQLiteValue::text(ownerTable), UUIDStorage::value(ownerId), SQLiteValue::text(ownerColumn)});
    recordWrite(connection);
}

// The same for the files of a record in all its columns.
void removeAll(SQLiteConnection &connection, const QString &ownerTable, const QUuid &ownerId)
{
    connection.execute(QStringLiteral("DELETE FROM ") + blobsTable()
                           + QStringLiteral(" WHERE \"ownerTable\" = ? AND \"ownerId\" = ?"),
                       {SQLiteValue::text(ownerTable), UUIDStorage::value(ownerId)});
    recordWrite(connection);
}

// Goes by the data model alone: a file is deleted when its table and column are not an image or
// file column of the schema, whatever any cell says. Names must match exactly, case included, so
// after a field is renamed its files need the new owner names before this runs.
Sweep removeOrphans(SQLiteConnection &connection, const Schema &schema)
{
    // Keeps joined names apart: without a separator, table "ab" with column "c" and table "a" with
    // column "bc" would both give "abc".
    const QChar separator(0x0001);
    QSet<QString> owners;
    for (const Table &table : schema.tables) {
        for (const Field &field : Schema::allColumns(table)) {
            if (holdsFiles(field))
                owners.insert(table.name + separator + field.name);
        }
    }
    QList<SQLiteValue> orphans;
    Sweep sweep;
    {
        // The identifiers are collected first and the block ends the statement before the deletes,
        // because a scan that has rows deleted under it may or may not still return them.
        const auto scan = connection.prepare(QStringLiteral("SELECT \"id\", \"ownerTable\", \"ownerColumn\", \"size\" FROM ")
                                             + blobsTable());
        while (scan->step()) {
            if (owners.contains(keyPart(scan->value(1)) + separator + keyPart(scan->value(2))))
                continue;
            orphans.append(scan->value(0));
            sweep.bytes += scan->value(3).integerValue().value_or(0);
        }
    }
    for (const SQLiteValue &id : orphans) {
        connection.execute(QStringLiteral("DELETE FROM ") + blobsTable() + QStringLiteral(" WHERE \"id\" = ?"), {id});
        ++sweep.count;
    }
    if (sweep.count > 0)
        recordWrite(connection);
    else
        sweep.bytes = 0;
    return sweep;
}

// Stops at the first cell that refers to a stored file. It reads the record tables only and does
// not check that the file exists, so it works without the files database attached.
bool refersToStoredFiles(SQLiteConnection &connection, const Schema &schema)
{
    // A reference is a short value (prefix and header, no bytes), so longer ones are not read.
    constexpr int longestReference = 4096;
    for (const Table &table : schema.tables) {
        // The file may still be at an older data model: only columns it has are read.
        QSet<QString> present;
        for (const SQLiteRow &column :
             connection.query(QStringLiteral("PRAGMA table_info(") + quoteIdentifier(table.name) + QLatin1Char(')'))) {
            if (column.size() > 1 && column.at(1).kind() == SQLiteValue::Kind::text)
                present.insert(column.at(1).asText());
        }
        for (const Field &field : table.fields) {
            if (!holdsFiles(field) || !present.contains(field.name))
                continue;
            const QString column = quoteIdentifier(field.name);
            // The type and length are tested in SQL so that contents kept in the cell itself are
            // not loaded: a picture of 2,000,000 bytes is passed over, while a value of exactly
            // 4096 is still read.
            const auto scan = connection.prepare(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM ")
                                                 + quoteIdentifier(table.name) + QStringLiteral(" WHERE typeof(")
                                                 + column + QStringLiteral(") = 'blob' AND length(") + column
                                                 + QStringLiteral(") <= ") + QString::number(longestReference));
            while (scan->step()) {
                const SQLiteValue value = scan->value(0);
                // A small file kept in the cell itself passes the length test but has no
                // identifier, so the scan goes on.
                if (value.kind() == SQLiteValue::Kind::blob && StoredFile::read(value.asBlob()).blobIdentifier)
                    return true;
            }
        }
    }
    return false;
}

// Counts rows, so a cell whose file is being replaced can count twice.
qint64 count(SQLiteConnection &connection, const QString &schema)
{
    return connection.scalar(QStringLiteral("SELECT count(*) FROM ") + quoteIdentifier(schema) + QStringLiteral(".\"blobs\""))
        .integerValue()
        .value_or(0);
}

// Two equal answers at different times mean that no function here recorded a write in between. A
// value that is not an integer reads as 0.
qint64 changeCount(SQLiteConnection &connection, const QString &schema)
{
    return connection
        .scalar(QStringLiteral("SELECT \"changeCount\" FROM ") + quoteIdentifier(schema) + QStringLiteral(".\"state\""))
        .integerValue()
        .value_or(0);
}

} // namespace brevastol::AttachmentStore
