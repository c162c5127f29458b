/*
 * Supplies a live database for the backup tests: a small schema of records in one SQLite file and,
 * on request, a second file for attachments that is attached to the same connection under the same
 * key. Tests fill it through the helpers, close and reopen it at will, and change the attachment
 * counter directly to set up a particular state. The free functions read files from outside,
 * through a connection or handle of their own.
 */
#pragma once

#include "Data/AttachmentStore.h"
#include "Data/Backups/DatabaseEncryption.h"
#include "Data/StoredFile.h"
#include "SQLite/DatabaseKey.h"
#include "SQLite/SQLiteConnection.h"
#include "SQLite/SQLiteStatement.h"
#include "SQLite/UUIDStorage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <map>
#include <memory>
#include <optional>

namespace brevastol::test {

// An application's live database as the session keeps it: a few tables of records
// and, when asked for, the attached files database with its stored files.
class LiveDatabase {
public:
    // Makes the folder first, because SQLite creates a missing file but not a missing directory.
    // The tables are created only if absent, so a second object on the same path keeps the rows
    // already there.
    LiveDatabase(const QString &path, std::optional<DatabaseKey> key, bool withFiles = true)
        : m_path(path), m_key(std::move(key)), m_withFiles(withFiles)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        open();
        m_connection->executeScript(QStringLiteral(
            "CREATE TABLE IF NOT EXISTS \"Customers\" (\"id\" BLOB PRIMARY KEY NOT NULL, \"name\" TEXT);"
            "CREATE TABLE IF NOT EXISTS \"Orders\" (\"id\" BLOB PRIMARY KEY NOT NULL, \"customer\" BLOB);"
            "CREATE TABLE IF NOT EXISTS \"link_Orders_Customers\" (\"a\" BLOB, \"b\" BLOB);"
            "CREATE TABLE IF NOT EXISTS brevastolMetadata (key TEXT PRIMARY KEY, value TEXT);"));
    }

    // Replaces the connection, so references obtained from connection() before the call are no
    // longer valid.
    void open()
    {
        m_connection = std::make_unique<SQLiteConnection>(m_path, m_key);
        if (!m_withFiles)
            return;
        AttachmentStore::attach(*m_connection, DatabaseEncryption::filesDatabasePath(m_path), m_key);
    }

    // Until open() is called again there is no connection, and the helpers that use it must not be
    // called.
    void close() { m_connection.reset(); }
    SQLiteConnection &connection() { return *m_connection; }
    const QString &path() const { return m_path; }
    const std::optional<DatabaseKey> &key() const { return m_key; }

    QUuid addCustomer(const QString &name)
    {
        const QUuid id = QUuid::createUuid();
        m_connection->execute(QStringLiteral("INSERT INTO \"Customers\" VALUES (?, ?)"),
                              {UUIDStorage::value(id), SQLiteValue::text(name)});
        return id;
    }

    // Sorted by the query, so a test can compare names without regard to the order of insertion.
    QStringList customerNames()
    {
        QStringList names;
        for (const SQLiteRow &row : m_connection->query(QStringLiteral("SELECT \"name\" FROM \"Customers\" ORDER BY \"name\"")))
            names.append(row.first().asText());
        return names;
    }

    // Stores a file in the owner's cell, as the attachment store does: a cell
    // that already holds one keeps its id and takes the new bytes.
    void storeFile(const QUuid &owner, const QString &name, const QByteArray &bytes)
    {
        StoredFile file;
        file.name = name;
        file.type = QStringLiteral("pdf");
        file.bytes = bytes;
        AttachmentStore::store(file, *m_connection, QStringLiteral("Customers"), owner, QStringLiteral("contract"));
    }

    // Deletes the rows with plain SQL and raises the counter itself, so the change shows there as
    // well. It needs the files database, as do the counter helpers below.
    void removeFiles()
    {
        m_connection->execute(QStringLiteral("DELETE FROM \"brevastolFiles\".\"blobs\""));
        bumpChangeCount();
    }

    void bumpChangeCount()
    {
        m_connection->execute(QStringLiteral("UPDATE \"brevastolFiles\".\"state\" SET \"changeCount\" = \"changeCount\" + 1"));
    }

    // Sets the counter to a chosen number, for states that adding and removing files would not
    // reach directly.
    void setChangeCount(std::int64_t count)
    {
        m_connection->execute(QStringLiteral("UPDATE \"brevastolFiles\".\"state\" SET \"changeCount\" = ?"),
                              {SQLiteValue::integer(count)});
    }

    std::int64_t changeCount()
    {
        return m_connection->scalar(QStringLiteral("SELECT \"changeCount\" FROM \"brevastolFiles\".\"state\"")).asInteger();
    }

private:
    QString m_path;
    std::optional<DatabaseKey> m_key;
    bool m_withFiles;
    std::unique_ptr<SQLiteConnection> m_connection;
};

// The stored files of a files database, by name, read on their own.
inline std::map<QString, QByteArray> storedFiles(const QString &path, const std::optional<DatabaseKey> &key)
{
    std::map<QString, QByteArray> files;
    SQLiteConnection connection(path, key);
    for (const SQLiteRow &row : connection.query(QStringLiteral("SELECT \"name\", \"bytes\" FROM \"blobs\"")))
        files[row.at(0).asText()] = row.at(1).asBlob();
    return files;
}

// A file that is missing or cannot be opened gives empty bytes, the same as an empty file; a test
// that must tell them apart has to check for existence.
inline QByteArray fileContents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace brevastol::test
