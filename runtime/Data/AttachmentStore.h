#pragma once

#include "SQLite/DatabaseKey.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

namespace brevastol {

class SQLiteConnection;
struct Schema;
struct StoredFile;

// The files database beside a database file, attached to a connection as
// brevastolFiles: the bytes of the files and pictures that image and file fields hold,
// one file per owner cell (table, record id, column; two for a moment while a new one
// replaces the old), and a counter of its writes that backups read. Only settling opens a
// transaction; every other operation joins the caller's. Knows nothing of records or sessions.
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

// The one file of an owner cell, replacing an earlier one, which keeps its id. Safe only
// where one commit covers the files and the data (a database in memory): elsewhere the
// data commits first and a crash between the two commits tears them apart.
QUuid store(const StoredFile &file, SQLiteConnection &connection, const QString &ownerTable, const QUuid &ownerId,
            const QString &ownerColumn);
std::optional<QByteArray> bytes(const QUuid &fileId, SQLiteConnection &connection, const QString &schema = schemaName());
void remove(SQLiteConnection &connection, const QString &ownerTable, const QUuid &ownerId, const QString &ownerColumn);
void removeAll(SQLiteConnection &connection, const QString &ownerTable, const QUuid &ownerId);

// Writing that a crash can only leave repairable, through a connection of its own to the
// files database (`schema` names it there, "main" on its own). Bytes are added under a new
// id and committed before the row that refers to them; the files whose fate hangs on a
// write of the data still to come are held, and settled once that write has committed or
// failed: each is kept when its owner cell refers to it and removed otherwise.

// The files of an owner cell, or of every cell of a record when no column is given.
QList<QUuid> filesOf(SQLiteConnection &files, const QString &schema, const QString &ownerTable, const QUuid &ownerId,
                     const std::optional<QString> &ownerColumn);
// Writes the file under a new id; an earlier file of the cell stays until it is settled.
QUuid add(const StoredFile &file, SQLiteConnection &files, const QString &schema, const QString &ownerTable,
          const QUuid &ownerId, const QString &ownerColumn);
// Notes the files as held by this process. Joins the caller's transaction.
void hold(SQLiteConnection &files, const QString &schema, const QList<QUuid> &ids);

struct Sweep {
    qint64 count = 0;
    qint64 bytes = 0;
    bool operator==(const Sweep &other) const = default;
};
// Keeps each held file whose owner cell in the data (the main database of `data`) refers
// to it, removes the others, and drops their notes, in one transaction of `files`.
Sweep settle(SQLiteConnection &data, SQLiteConnection &files, const QString &schema, const QList<QUuid> &ids);
// Settles the files held by processes that are gone, killed in the middle of a save: what
// an opening does before the data is used. Costs one look at an empty table otherwise.
Sweep settleAbandoned(SQLiteConnection &connection);

// Deletes the files whose table and column are no longer an image or file field.
Sweep removeOrphans(SQLiteConnection &connection, const Schema &schema);

qint64 count(SQLiteConnection &connection, const QString &schema);
qint64 changeCount(SQLiteConnection &connection, const QString &schema);

} // namespace AttachmentStore

} // namespace brevastol
