/*
 * Answers a client's data commands from the database session. answer() picks the method for a
 * command; each one reads its payload with a position that moves forward, so the order of the
 * reads is the message format and must match what the client writes. Saves go through
 * applyIncomingRecord(), which checks the revision and puts the client's values on a record, and
 * then through the session, with the stored record sent back. After a successful write the wrote
 * callback, if set, is told the table. After a failed one the edits are removed from the session's
 * records, and the exception goes on to the caller.
 */
#include "Server/ServerCore.h"

#include "Data/DatabaseSession.h"
#include "Data/FieldCodec.h"
#include "Data/Queries/Query.h"
#include "SQLite/UUIDStorage.h"
#include "Schema/AggregateFunction.h"
#include "Schema/CanonicalFormat.h"
#include "Schema/Schema.h"
#include "Wire/Wire.h"
#include "Support/BrevastolError.h"

#include <QDateTime>
#include <QSet>
#include <QUuid>

namespace brevastol {

namespace {

using WireMessage::Command;

// Moves the position past the value. Only a blob that converts to a UUID is accepted; an identity
// sent as text is refused.
QUuid readIdentifier(QByteArrayView payload, qsizetype &position)
{
    const SQLiteValue value = Wire::readValue(payload, position);
    if (value.kind() == SQLiteValue::Kind::blob) {
        if (const auto id = UUIDStorage::uuid(value.asBlob()))
            return *id;
    }
    throw BrevastolError(QStringLiteral("The connection sent a record identity that is not one."));
}

// The columns the session writes itself. SQLite matches column names without regard to
// letter case, so a client's "ID" or "Revision" would reach the same columns.
bool isSystemColumn(const QString &name)
{
    for (const QString &system : Schema::systemFieldNames()) {
        if (name.compare(system, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// A stored record the command changed and did not save: its edits go, so that the record
// the session keeps for the next reader shows what is stored. A new record was never
// kept, and its id may even be a stored record's, whose entry must stay.
void dropEdits(DatabaseSession &session, const RecordPointer &record)
{
    if (record && !record->isNew)
        session.discardChanges(*record);
}

} // namespace

ServerCore::ServerCore(std::shared_ptr<DatabaseSession> session) : m_session(std::move(session)) {}

QByteArray ServerCore::answer(Command command, QByteArrayView payload)
{
    // Without a default branch, compilers can warn when a new command is not listed here; a value
    // outside the list reaches the throw at the end.
    switch (command) {
    case Command::records:
        return records(payload);
    case Command::count:
        return count(payload);
    case Command::aggregate:
        return aggregate(payload);
    case Command::groupedAggregate:
        return groupedAggregate(payload);
    case Command::save:
        return save(payload);
    case Command::saveMany:
        return saveMany(payload);
    case Command::delete_:
        return deleteRecord(payload);
    case Command::loadAttachment:
        return loadAttachment(payload);
    case Command::beginTransaction:
    case Command::commitTransaction:
    case Command::rollbackTransaction:
        // A client that needs several saves to succeed or fail together can use saveMany, which
        // runs in one transaction.
        throw BrevastolError(QStringLiteral("This server does not speak this command yet."));
    case Command::hello:
    case Command::ping:
    case Command::lock:
    case Command::unlock:
    case Command::clientArchive:
    case Command::serverStatus:
        // These belong to the connection and not to the data, so one that gets this far is refused
        // by name.
        break;
    }
    throw BrevastolError(QStringLiteral("%@ is the transport's to answer."), {WireMessage::name(command)});
}

// The list also fixes the order of the cells in encode(). An unknown table gives an empty list.
QStringList ServerCore::wireColumns(const QString &table, const Schema &schema)
{
    QStringList columns;
    const std::optional<Table> found = schema.table(table);
    if (!found)
        return columns;
    for (const Field &field : Schema::allColumns(*found)) {
        // Images and files stay out of record answers, which would otherwise carry their full
        // contents; a client fetches them one at a time with loadAttachment.
        if (field.type != FieldType::image && field.type != FieldType::file)
            columns.append(field.name);
    }
    return columns;
}

// Cells are matched to columns by position alone, so each row gets one cell per column, with a
// default value where the record has no entry.
QByteArray ServerCore::encode(const QList<RecordPointer> &records, const QString &table) const
{
    const QStringList columns = wireColumns(table, m_session->schema());
    QList<SQLiteRow> rows;
    rows.reserve(records.size());
    for (const RecordPointer &record : records) {
        SQLiteRow row;
        row.reserve(columns.size());
        for (const QString &column : columns)
            row.append(record->values.value(column));
        rows.append(std::move(row));
    }
    return Wire::encodeRows(columns, rows);
}

// Reduces the results of aggregates to the few kinds of value the wire carries: null, real and
// text.
SQLiteValue ServerCore::wireValue(const QVariant &value)
{
    // An absent value can arrive as an invalid variant, a null one or the codec's null object; all
    // three become the same null.
    if (!value.isValid() || value.isNull() || FieldCodec::isNullObject(value))
        return SQLiteValue::null();
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        // Whole numbers and booleans are sent as reals too, so a client handles one numeric kind:
        // 42 becomes 42.0 and true becomes 1.0.
        return SQLiteValue::real(value.toDouble());
    case QMetaType::QString:
        return SQLiteValue::text(value.toString());
    case QMetaType::QDateTime:
        return SQLiteValue::text(CanonicalFormat::timestampText(value.toDateTime()));
    case QMetaType::QDate:
        // A date without a time becomes midnight UTC, so it has the same text form as a timestamp
        // and does not depend on the server's time zone.
        return SQLiteValue::text(CanonicalFormat::timestampText(value.toDate().startOfDay(Qt::UTC)));
    default:
        return SQLiteValue::text(FieldCodec::describe(value));
    }
}

QByteArray ServerCore::records(QByteArrayView payload)
{
    qsizetype position = 0;
    const Query query = WireMessage::decodeQuery(payload, position);
    // The table named in the query decides which columns are sent, so an empty result still has
    // its column names.
    return encode(m_session->records(query), query.table);
}

QByteArray ServerCore::count(QByteArrayView payload)
{
    qsizetype position = 0;
    const Query query = WireMessage::decodeQuery(payload, position);
    QByteArray answer;
    // The varint is unsigned: a count of -1 would go out as 18446744073709551615, hence the lower
    // bound of 0.
    Wire::appendVarint(std::uint64_t(std::max<qint64>(0, m_session->count(query))), answer);
    return answer;
}

QByteArray ServerCore::aggregate(QByteArrayView payload)
{
    qsizetype position = 0;
    // The function name goes to the session as plain text; groupedAggregate(), in contrast, checks
    // it here first.
    const QString function = WireMessage::readText(payload, position);
    const QString path = WireMessage::readText(payload, position);
    const Query query = WireMessage::decodeQuery(payload, position);
    QByteArray answer;
    Wire::append(wireValue(m_session->aggregate(function, path, query)), answer);
    return answer;
}

QByteArray ServerCore::groupedAggregate(QByteArrayView payload)
{
    qsizetype position = 0;
    const QString functionText = WireMessage::readText(payload, position);
    const std::optional<AggregateFunction> function = AggregateFunction::fromRawValue(functionText);
    if (!function)
        throw BrevastolError(QStringLiteral("“%@” is not an aggregate this server knows."), {functionText});
    std::optional<QString> valuePath;
    // This byte says whether a value path follows. With anything but 1 the next text is already
    // the group path.
    if (WireMessage::readByte(payload, position) == 1)
        valuePath = WireMessage::readText(payload, position);
    const QString groupPath = WireMessage::readText(payload, position);
    const Query query = WireMessage::decodeQuery(payload, position);
    const QList<DatabaseSession::GroupedValue> groups = m_session->groupedAggregate(*function, valuePath, groupPath, query);
    QByteArray answer;
    // The number of groups comes first, then category and value in turn. Two groups, Open with 3
    // and Paid with 5, are sent as 2, Open, 3.0, Paid, 5.0.
    Wire::appendVarint(std::uint64_t(groups.size()), answer);
    for (const DatabaseSession::GroupedValue &group : groups) {
        Wire::append(wireValue(group.category), answer);
        Wire::append(SQLiteValue::real(group.value), answer);
    }
    return answer;
}

// Reads one record and returns it with the client's values set but not yet saved. The position
// ends behind the record, where saveMany() finds the next one. Refusals are thrown before any
// value is set, so a caller has no edits to undo when this throws.
RecordPointer ServerCore::applyIncomingRecord(QByteArrayView payload, qsizetype &position)
{
    const QString table = WireMessage::readText(payload, position);
    const QUuid id = readIdentifier(payload, position);
    const bool isNew = WireMessage::readByte(payload, position) == 1;
    const std::uint64_t expectedRevision = Wire::readVarint(payload, position);
    const std::uint64_t columnCount = Wire::readVarint(payload, position);
    // Every entry is read before anything is looked up; nothing is reserved on the count's word.
    QList<std::pair<QString, SQLiteValue>> columns;
    for (std::uint64_t i = 0; i < columnCount; ++i) {
        QString name = WireMessage::readText(payload, position);
        SQLiteValue value = Wire::readValue(payload, position);
        columns.append({std::move(name), std::move(value)});
    }

    RecordPointer record;
    if (isNew) {
        // Made directly rather than through the session's create, so that the record-created
        // hook, which fills in defaults for a new record on the client, does not run again.
        const Table &found = m_session->requireTable(table);
        QHash<QString, SQLiteValue> values;
        // Every column starts as null, so one the client leaves out is stored as null and not
        // missing from the record. The id goes in afterwards and replaces its null.
        for (const Field &field : Schema::allColumns(found))
            values.insert(field.name, SQLiteValue::null());
        values.insert(QStringLiteral("id"), SQLiteValue::blob(UUIDStorage::data(id)));
        record = std::make_shared<BrevastolRecord>(table, id, std::move(values), true,
                                                   std::weak_ptr<RecordSession>(m_session));
    } else {
        // This is the record the session also keeps for other readers, which is why edits that
        // fail to save must be discarded.
        record = m_session->find(table, id);
        if (!record)
            throw BrevastolError(QStringLiteral("That record has been deleted in the meantime."));
        // Compares the revision the client last saw with the stored one. If the client read
        // revision 6 and somebody has since saved revision 7, the save is refused and the other
        // change is not overwritten. New records have no stored revision and skip this.
        const auto stored = record->values.constFind(QStringLiteral("revision"));
        if (stored != record->values.constEnd()) {
            const std::optional<std::int64_t> revision = stored->integerValue();
            if (revision && std::uint64_t(*revision) != expectedRevision)
                throw BrevastolError(QStringLiteral(
                    "Somebody else has changed this record in the meantime. It has been reloaded — please make the change again."));
        }
    }
    for (auto &[name, value] : columns) {
        // Dropped without an error, so a client may send back a whole row, id and revision
        // included, and still not set them.
        if (isSystemColumn(name))
            continue;
        record->values.insert(name, std::move(value));
        // Marks the column as edited by the client; discarding the changes later relies on the
        // record being known as changed.
        record->changedColumns.insert(name);
    }
    return record;
}

QByteArray ServerCore::save(QByteArrayView payload)
{
    qsizetype position = 0;
    // Stands outside the try block because a refusal here leaves no edits behind.
    const RecordPointer record = applyIncomingRecord(payload, position);
    try {
        m_session->save(record);
    } catch (...) {
        dropEdits(*m_session, record);
        throw;
    }
    // Told only after the save has succeeded, so nobody is sent to look for a change that did not
    // happen.
    if (wrote)
        wrote(record->tableName());
    // The stored record goes back rather than the payload, so that the client gets the columns the
    // session writes itself, such as the new revision.
    return encode({record}, record->tableName());
}

// Saves all records or none. One refused revision or failed save rolls back the whole batch.
QByteArray ServerCore::saveMany(QByteArrayView payload)
{
    qsizetype position = 0;
    const std::uint64_t count = Wire::readVarint(payload, position);
    QList<RecordPointer> saved;
    RecordPointer current;
    try {
        m_session->transaction([&] {
            for (std::uint64_t i = 0; i < count; ++i) {
                // The position carries on from record to record, so each one begins where the last
                // one ended.
                current = applyIncomingRecord(payload, position);
                m_session->save(current);
                saved.append(current);
                // Cleared once the record is in the saved list. In the handler below, current is
                // then set only when its own save failed, and empty when reading the next record
                // or the commit did.
                current.reset();
            }
        });
    } catch (...) {
        // The transaction gave the saved records back the state they had before it, the
        // client's edits included, and the one that failed still holds them.
        for (const RecordPointer &record : std::as_const(saved))
            m_session->discardChanges(*record);
        dropEdits(*m_session, current);
        throw;
    }

    // Each table once, in the order the payload first named it.
    QStringList tables;
    // A payload with records of Orders, Items and Orders gives Orders, Items, and wrote is called
    // twice rather than three times.
    for (const RecordPointer &record : std::as_const(saved)) {
        if (!tables.contains(record->tableName()))
            tables.append(record->tableName());
    }
    // Placed after the transaction, so that a batch that was rolled back is not reported.
    if (wrote) {
        for (const QString &table : std::as_const(tables))
            wrote(table);
    }

    // One row set for each run of records of one table, one after the other, so that
    // every row carries its own table's columns and the rows together keep the payload's
    // order. Records of a single table give exactly one row set.
    if (saved.isEmpty())
        return Wire::encodeRows({}, {});
    QByteArray answer;
    qsizetype runStart = 0;
    // Runs one step past the last record so that the final run is closed too; the size is tested
    // first, which keeps at(i) within range. For Orders, Orders, Items, Orders, runs end at 2, 3
    // and 4 and give row sets of two, one and one rows.
    for (qsizetype i = 1; i <= saved.size(); ++i) {
        if (i == saved.size() || saved.at(i)->tableName() != saved.at(runStart)->tableName()) {
            answer.append(encode(saved.mid(runStart, i - runStart), saved.at(runStart)->tableName()));
            runStart = i;
        }
    }
    return answer;
}

QByteArray ServerCore::deleteRecord(QByteArrayView payload)
{
    qsizetype position = 0;
    const QString table = WireMessage::readText(payload, position);
    const QUuid id = readIdentifier(payload, position);
    const RecordPointer record = m_session->find(table, id);
    // A record that is already gone counts as deleted: the answer is the same empty one, so
    // repeating the command does no harm, and wrote is not called because nothing changed.
    if (!record)
        return {};
    m_session->deleteRecord(record);
    if (wrote)
        wrote(table);
    return {};
}

QByteArray ServerCore::loadAttachment(QByteArrayView payload)
{
    qsizetype position = 0;
    const QString table = WireMessage::readText(payload, position);
    const QString column = WireMessage::readText(payload, position);
    const QUuid id = readIdentifier(payload, position);
    const RecordPointer record = m_session->find(table, id);
    // Unlike a delete, this cannot succeed without the record, since there would be no value to
    // return.
    if (!record)
        throw BrevastolError(QStringLiteral("That record is no longer there."));
    QByteArray answer;
    // The answer is a single value without a column name; the client knows which column it asked
    // for.
    Wire::append(m_session->loadAttachment(column, *record), answer);
    return answer;
}

} // namespace brevastol
