#pragma once

#include "Data/RecordValues.h"
#include "Data/RelationshipCacheEntry.h"
#include "SQLite/SQLiteValue.h"

#include <QHash>
#include <QMetaType>
#include <QSet>
#include <QString>
#include <QUuid>
#include <memory>

namespace brevastol {

class RecordSession;

// One row of one user table as the rest of the runtime sees it. A record is an
// object with identity (two records are the same only when they are the same
// object) and is shared as a RecordPointer. It does no database work of its own: the
// session that made it reads and changes the fields below when it saves, deletes,
// discards changes and follows relationships.
class BrevastolRecord {
public:
    BrevastolRecord(QString tableName, QUuid id, RecordValues values, bool isNew,
                    std::weak_ptr<RecordSession> session = {});
    BrevastolRecord(const BrevastolRecord &) = delete;
    BrevastolRecord &operator=(const BrevastolRecord &) = delete;

    const QString &tableName() const { return m_tableName; }
    const QUuid &id() const { return m_id; }

    // Stored values of the columns read or set so far; a missing column reads as null.
    RecordValues values;
    // Columns set to a different value since the record was loaded or last saved.
    QSet<QString> changedColumns;
    bool isNew;
    bool isDeleted = false;
    // Absent once the session is gone; the record then works on its values alone.
    std::weak_ptr<RecordSession> session;
    // Records already reached over relationships, by property name. Trusted only while
    // relationshipsBuiltAt equals the session's data generation; -1: never started.
    QHash<QString, RelationshipCacheEntry> resolvedRelationships;
    qint64 relationshipsBuiltAt = -1;

    // A file or picture column of a saved record is loaded through the session on the
    // first read and kept until the next save or change of that column; once changed,
    // the column reads as it was set until it is saved.
    SQLiteValue storedValue(const QString &name);
    // Marks the column changed unless it already holds an equal value.
    void setStoredValue(const SQLiteValue &value, const QString &name);
    bool hasUnsavedChanges() const { return isNew || !changedColumns.isEmpty(); }
    void forgetRelationships();
    // The session empties the loaded file contents after a save, so that the next
    // read sees what was written.
    void forgetLoadedAttachments() { m_loadedAttachments.clear(); }
    // Table name, the first visible text field as a label, the id's first 8
    // characters and the state: Customer “Ann” (1a2b3c4d…) [changed].
    QString consoleDescription() const;

private:
    bool isDeferredAttachment(const QString &name, const RecordSession *session) const;

    QString m_tableName;
    QUuid m_id;
    QHash<QString, SQLiteValue> m_loadedAttachments;
};

using RecordPointer = std::shared_ptr<BrevastolRecord>;

} // namespace brevastol

Q_DECLARE_METATYPE(brevastol::RecordPointer)
