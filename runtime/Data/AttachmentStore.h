#pragma once

#include "SQLite/DatabaseKey.h"

#include <QByteArray>
#include <QString>
#include <QUuid>
#include <optional>

namespace brevastol {

class SQLiteConnection;
struct Schema;
struct StoredFile;

// The files database beside a database file, attached to a connection as
// brevastolFiles: the bytes of the files and pictures that image and file fields hold,
// one file per owner cell (table, record id, column), and a counter of its writes that
// backups read. Nothing here opens a transaction, so every operation joins the
// caller's. Knows nothing of records or sessions.
namespace AttachmentStore {

// The alias under which the files database is attached.
QString schemaName();

// data.sqlite gives data.files.sqlite, db gives db.files, in the same folder.
QString path(const QString &besideDatabaseAt);
// Whether any table of the data model has an image or file field.
bool isNeeded(const Schema &schema);

// Attaches (creating a missing file) under the same key as the main file, then makes
// sure its tables exist. A file that exists but cannot be a database is refused as damaged
// and left as it is.
void attach(SQLiteConnection &connection, const QString &path, const std::optional<DatabaseKey> &key);
// Whether a record of the connection's main database holds a file in the reference form,
// whose bytes live in a files database. Reads only short values.
bool refersToStoredFiles(SQLiteConnection &connection, const Schema &schema);
void createTable(SQLiteConnection &connection, const QString &schema);

// The one file of an owner cell, replacing an earlier one, which keeps its id.
QUuid store(const StoredFile &file, SQLiteConnection &connection, const QString &ownerTable, const QUuid &ownerId,
            const QString &ownerColumn);
std::optional<QByteArray> bytes(const QUuid &fileId, SQLiteConnection &connection);
void remove(SQLiteConnection &connection, const QString &ownerTable, const QUuid &ownerId, const QString &ownerColumn);
void removeAll(SQLiteConnection &connection, const QString &ownerTable, const QUuid &ownerId);

struct Sweep {
    qint64 count = 0;
    qint64 bytes = 0;
    bool operator==(const Sweep &other) const = default;
};
// Deletes the files whose table and column are no longer an image or file field.
Sweep removeOrphans(SQLiteConnection &connection, const Schema &schema);

qint64 count(SQLiteConnection &connection, const QString &schema);
qint64 changeCount(SQLiteConnection &connection, const QString &schema);

} // namespace AttachmentStore

} // namespace brevastol
