/*
 * Holds one row's column values in memory and tracks which of them were changed. Reads answer from
 * those values, except that unchanged image and file columns of a saved row are fetched through
 * the session on first use and kept. Writes mark the column as changed, which turns that fetching
 * off for it. The session is held weakly, so a record can outlive it and then answers from its own
 * values alone.
 */
#include "Data/BrevastolRecord.h"

#include "Data/FieldCodec.h"
#include "Data/RecordSession.h"
#include "Schema/Schema.h"
#include "SQLite/UUIDStorage.h"

namespace brevastol {

BrevastolRecord::BrevastolRecord(QString tableName, QUuid id, RecordValues values, bool isNew,
                                 std::weak_ptr<RecordSession> session)
    : values(std::move(values)), isNew(isNew), session(std::move(session)), m_tableName(std::move(tableName)),
      m_id(id)
{
}

bool BrevastolRecord::isDeferredAttachment(const QString &name, const RecordSession *owner) const
{
    // A changed column holds its pending value (nothing, once cleared); the stored one
    // is what the change is about to replace.
    if (isNew || isDeleted || !owner || changedColumns.contains(name))
        return false;
    // Only the table's own fields: the system columns are never file contents.
    for (const Table &table : owner->schema().tables) {
        if (table.name != m_tableName)
            continue;
        for (const Field &field : table.fields) {
            if (field.name == name)
                return field.type == FieldType::image || field.type == FieldType::file;
        }
        return false;
    }
    return false;
}

SQLiteValue BrevastolRecord::storedValue(const QString &name)
{
    // The lock keeps the session alive during the load; once the session is gone it gives null,
    // and the read falls through to the held values.
    if (const std::shared_ptr<RecordSession> owner = session.lock(); isDeferredAttachment(name, owner.get())) {
        const auto loaded = m_loadedAttachments.constFind(name);
        if (loaded != m_loadedAttachments.constEnd())
            return *loaded;
        SQLiteValue value = owner->loadAttachment(name, *this);
        // A null answer is kept too, so an empty attachment is not fetched again on each read.
        m_loadedAttachments.insert(name, value);
        return value;
    }
    const auto found = values.constFind(name);
    return found == values.constEnd() ? SQLiteValue() : *found;
}

// Setting an equal value leaves the record unchanged. A column with no held value is marked as
// changed even when null is set, since there is nothing to compare with.
void BrevastolRecord::setStoredValue(const SQLiteValue &value, const QString &name)
{
    const auto held = values.constFind(name);
    if (held != values.constEnd() && *held == value)
        return;
    values.insert(name, value);
    // Without this, content loaded before the change could be answered again once the column no
    // longer counts as changed.
    m_loadedAttachments.remove(name);
    changedColumns.insert(name);
}

void BrevastolRecord::forgetRelationships()
{
    resolvedRelationships.clear();
    relationshipsBuiltAt = -1;
}

// Builds a text such as: notes “Milk” (1a2b3c4d…) [changed]. Without a session the label is left
// out, and a deleted record shows only that mark, even if it is also new or changed.
QString BrevastolRecord::consoleDescription() const
{
    QString description = m_tableName;
    if (const std::shared_ptr<RecordSession> owner = session.lock()) {
        for (const Table &table : owner->schema().tables) {
            if (table.name != m_tableName)
                continue;
            // Only the first visible text field labels the record, even when it is empty.
            for (const Field &field : table.fields) {
                if (field.isSystemManaged() || field.type != FieldType::text)
                    continue;
                // Reads the held values directly, so describing a record never loads an
                // attachment.
                const SQLiteValue value = values.value(field.name);
                QString label;
                switch (value.kind()) {
                case SQLiteValue::Kind::integer:
                    label = QString::number(value.asInteger());
                    break;
                case SQLiteValue::Kind::real:
                    label = FieldCodec::shortestText(value.asReal());
                    break;
                case SQLiteValue::Kind::text:
                    label = value.asText();
                    break;
                // Null and other kinds leave the label empty, and the quotes are then omitted.
                default:
                    break;
                }
                if (!label.isEmpty())
                    description += QStringLiteral(" “") + label + QStringLiteral("”");
                break;
            }
            break;
        }
    }
    description += QStringLiteral(" (") + UUIDStorage::text(m_id).left(8) + QStringLiteral("…)");
    if (isDeleted)
        description += QStringLiteral(" [deleted]");
    else if (isNew)
        description += QStringLiteral(" [unsaved]");
    else if (!changedColumns.isEmpty())
        description += QStringLiteral(" [changed]");
    return description;
}

} // namespace brevastol
