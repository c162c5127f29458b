/*
 * Carries out a database session's reads, saves, deletions and locks as requests to a server and
 * turns the answers back into records and values. A read encodes its query, sends it and passes
 * the answered rows through the base class's materialise; a save sends the changed columns and
 * then takes the answered row into the same record. Local state changes after the answer has come,
 * so a request that throws leaves the record as it was. Locks and attachments swallow a failure
 * and answer with an empty result instead. Pushes from the server enter through receive, which
 * calls the listeners.
 */
#include "Client/RemoteSession.h"

#include "Data/FieldCodec.h"
#include "Data/Queries/Query.h"
#include "Migration/DatabaseOpening.h"
#include "SQLite/UUIDStorage.h"
#include "Schema/RelationshipStep.h"
#include "Schema/SchemaBuilder.h"
#include "Wire/Wire.h"
#include "Client/WireClient.h"
#include "Support/BrevastolError.h"

#include <algorithm>

namespace brevastol {

using WireMessage::Command;

namespace {

// The id travels as a blob value with its kind, not as bare bytes; receive reads the id of a lock
// push in the same form.
QByteArray identity(const QUuid &id)
{
    QByteArray bytes;
    Wire::append(SQLiteValue::blob(UUIDStorage::data(id)), bytes);
    return bytes;
}

// A value of the server's answer as the session's callers take it.
QVariant plainValue(const SQLiteValue &value)
{
    switch (value.kind()) {
    case SQLiteValue::Kind::integer:
        return QVariant::fromValue<qint64>(value.asInteger());
    case SQLiteValue::Kind::real:
        return value.asReal();
    case SQLiteValue::Kind::text:
        return value.asText();
    case SQLiteValue::Kind::blob:
        return value.asBlob();
    // Null leaves the switch and becomes an invalid QVariant. aggregate turns that into the null
    // object, while groupedAggregate keeps it as the category of a group.
    case SQLiteValue::Kind::null:
        break;
    }
    return QVariant();
}

// The wire carries the function as text, the same form that aggregate sends. Average shares the
// final return, so the function has a result on each path.
QString functionName(AggregateFunction function)
{
    switch (function) {
    case AggregateFunction::sum:
        return QStringLiteral("sum");
    case AggregateFunction::count:
        return QStringLiteral("count");
    case AggregateFunction::average:
        break;
    }
    return QStringLiteral("average");
}

} // namespace

std::shared_ptr<RemoteSession> RemoteSession::make(const Schema &schema, std::shared_ptr<WireClient> client)
{
    auto session = std::make_shared<RemoteSession>(Token{}, DatabaseOpening::inMemoryStore(schema), schema,
                                                   std::move(client));
    // The session owns the client and the client owns this receiver, so a strong pointer here
    // would keep both alive for good. With the weak one, a push that arrives after the session has
    // gone does nothing.
    const std::weak_ptr<RemoteSession> weak = session;
    session->m_client->setPushed([weak](WireMessage::Push kind, const QByteArray &payload) {
        if (const auto self = weak.lock())
            self->receive(kind, payload);
    });
    return session;
}

RemoteSession::RemoteSession(Token, std::unique_ptr<RecordStore> store, Schema schema,
                             std::shared_ptr<WireClient> client)
    : DatabaseSession(std::move(store), std::move(schema)), m_client(std::move(client))
{
}

void RemoteSession::recomputeStaleFields(const StaleProgress &, const std::shared_ptr<CancelToken> &) {}

// MARK: Reading

QList<RecordPointer> RemoteSession::materialiseRows(const QByteArray &answer, const QString &table)
{
    // One column list serves the whole answer; each row holds its values in that order.
    const Wire::RowSet rows = Wire::decodeRows(answer);
    QList<RecordPointer> found;
    found.reserve(rows.rows.size());
    for (const SQLiteRow &row : rows.rows)
        found.append(materialise(table, rows.columns, row));
    return found;
}

QList<RecordPointer> RemoteSession::records(const Query &query)
{
    return materialiseRows(m_client->roundtrip(Command::records, WireMessage::encode(query)), query.table);
}

RecordPointer RemoteSession::find(const QString &tableName, const QUuid &id)
{
    // The base class answers from the live records only: its own database holds no rows.
    if (RecordPointer live = DatabaseSession::find(tableName, id))
        return live;
    // No live record matched, so the server is asked. An id it does not know gives an empty list
    // and thus a null pointer, not an error.
    const Query query(tableName,
                      {QueryCondition::comparison(QStringLiteral("id"), QueryOperator::equals, QVariant(UUIDStorage::text(id)))},
                      {}, 1);
    const QList<RecordPointer> found = records(query);
    return found.isEmpty() ? RecordPointer() : found.first();
}

qint64 RemoteSession::count(const Query &query)
{
    const QByteArray answer = m_client->roundtrip(Command::count, WireMessage::encode(query));
    qsizetype position = 0;
    // The wire's count is unsigned and the result signed, so it is capped before the cast: 2^63
    // would turn negative and comes back as 2^63 - 1.
    return qint64(std::min<std::uint64_t>(Wire::readVarint(answer, position), std::uint64_t(INT64_MAX)));
}

QVariant RemoteSession::aggregate(const QString &function, const QString &path, const Query &query)
{
    // The fields carry no names, so their order is the format: function, path, query.
    QByteArray payload;
    WireMessage::appendText(function, payload);
    WireMessage::appendText(path, payload);
    WireMessage::appendQuery(query, payload);
    const QByteArray answer = m_client->roundtrip(Command::aggregate, payload);
    qsizetype position = 0;
    const QVariant value = plainValue(Wire::readValue(answer, position));
    // An aggregate over nothing reads as empty, as it does in a session of its own.
    return value.isValid() ? value : FieldCodec::nullObject();
}

QList<DatabaseSession::GroupedValue> RemoteSession::groupedAggregate(AggregateFunction function,
                                                                     const std::optional<QString> &valuePath,
                                                                     const QString &groupPath, const Query &query)
{
    QByteArray payload;
    WireMessage::appendText(functionName(function), payload);
    // The flag byte tells the reader whether a value path follows. Without one the payload runs:
    // function name, 0, group path, query; with one, a 1 and the path stand in between.
    payload.append(char(valuePath ? 1 : 0));
    if (valuePath)
        WireMessage::appendText(*valuePath, payload);
    WireMessage::appendText(groupPath, payload);
    WireMessage::appendQuery(query, payload);
    const QByteArray answer = m_client->roundtrip(Command::groupedAggregate, payload);

    qsizetype position = 0;
    // The announced count limits the loop but not the memory set aside. An answer of 10 bytes that
    // announces 1000 groups reserves room for 5.
    const std::uint64_t count = Wire::readVarint(answer, position);
    QList<GroupedValue> groups;
    // Every group takes at least two bytes, so a count beyond that is a lie.
    groups.reserve(qsizetype(std::min<std::uint64_t>(count, std::uint64_t(answer.size() / 2))));
    for (std::uint64_t i = 0; i < count; ++i) {
        const QVariant category = plainValue(Wire::readValue(answer, position));
        const SQLiteValue figure = Wire::readValue(answer, position);
        // The figure must come as a real even for a count: 3 rows are accepted as 3.0 and refused
        // as the integer 3.
        if (figure.kind() != SQLiteValue::Kind::real)
            throw BrevastolError(QStringLiteral("The server answered a group without its value."));
        groups.append(GroupedValue{category, figure.asReal()});
    }
    return groups;
}

SQLiteValue RemoteSession::loadAttachment(const QString &column, const BrevastolRecord &record)
{
    // A new record has no row on the server yet and a deleted one has none any more, so no request
    // is spent on them.
    if (record.isNew || record.isDeleted)
        return SQLiteValue::null();
    QByteArray payload;
    WireMessage::appendText(record.tableName(), payload);
    WireMessage::appendText(column, payload);
    payload.append(identity(record.id()));
    try {
        const QByteArray answer = m_client->roundtrip(Command::loadAttachment, payload);
        qsizetype position = 0;
        return Wire::readValue(answer, position);
    } catch (const std::exception &) {
        // The caller sees the same null for a failed request as for an attachment that is empty.
        return SQLiteValue::null();
    }
}

// MARK: Writing

quint64 RemoteSession::revisionOf(const BrevastolRecord &record)
{
    // A value of 7 sends 7; a missing value, or -3, sends 0.
    const std::optional<std::int64_t> revision = record.values.value(QStringLiteral("revision")).integerValue();
    return revision && *revision > 0 ? quint64(*revision) : 0;
}

QByteArray RemoteSession::encodeChange(const BrevastolRecord &record)
{
    QByteArray payload;
    WireMessage::appendText(record.tableName(), payload);
    payload.append(identity(record.id()));
    payload.append(char(record.isNew ? 1 : 0));
    Wire::appendVarint(revisionOf(record), payload);
    // Sorting gives the same edit the same bytes, whatever order the columns were changed in. With
    // "name" and "age" changed, the count 2 is followed by "age" and its value, then "name" and
    // its value.
    QStringList columns(record.changedColumns.cbegin(), record.changedColumns.cend());
    std::sort(columns.begin(), columns.end());
    Wire::appendVarint(quint64(columns.size()), payload);
    for (const QString &column : std::as_const(columns)) {
        WireMessage::appendText(column, payload);
        // A changed column that holds no value is still sent, as null, because the count before it
        // has already promised a pair.
        Wire::append(record.values.value(column, SQLiteValue::null()), payload);
    }
    return payload;
}

void RemoteSession::adopt(const QByteArray &answer, const RecordPointer &record)
{
    const Wire::RowSet rows = Wire::decodeRows(answer);
    // Checked before the record is touched, so that an empty answer leaves its changes and its new
    // flag in place.
    if (rows.rows.isEmpty())
        throw BrevastolError(QStringLiteral("The server confirmed a save without the written row."));
    const SQLiteRow &row = rows.rows.first();
    // Guards the index against a row shorter or longer than the column list. Values of columns
    // missing from the answer stay as they were.
    const qsizetype shared = std::min(rows.columns.size(), row.size());
    for (qsizetype i = 0; i < shared; ++i)
        record->values.insert(rows.columns.at(i), row.at(i));
    // From here on the record counts as stored and unedited: a further save without edits returns
    // early. The inserted values include the revision when the row carries one, and the next save
    // sends that one.
    record->isNew = false;
    record->changedColumns.clear();
    // Pictures and files never travel with rows: read again from the server when next shown.
    record->forgetLoadedAttachments();
    remember(record);
}

void RemoteSession::save(const RecordPointer &record)
{
    if (record->isDeleted) {
        // Worded with the table's own name, so it is shown as it stands.
        const QString sentence = QStringLiteral("This ") + SchemaBuilder::singular(record->tableName())
                                 + QStringLiteral(" has been deleted and cannot be saved again.");
        throw BrevastolError(sentence);
    }
    // A new record is sent even without changed columns, since its row has yet to be created.
    if (!record->isNew && record->changedColumns.isEmpty())
        return;
    // When the server refuses, roundtrip throws before adopt runs, so the edits survive for
    // another try.
    adopt(m_client->roundtrip(Command::save, encodeChange(*record)), record);
    advanceWriteGeneration();
}

void RemoteSession::deleteRecord(const RecordPointer &record)
{
    QByteArray payload;
    WireMessage::appendText(record->tableName(), payload);
    payload.append(identity(record->id()));
    m_client->roundtrip(Command::delete_, payload);
    // Set after the request, so a refused deletion leaves the record usable. The flag makes save
    // refuse the record and loadAttachment answer null.
    record->isDeleted = true;
    record->resolvedRelationships.clear();
    advanceWriteGeneration();
}

void RemoteSession::transaction(const std::function<void()> &body)
{
    body();
}

bool RemoteSession::discardChanges(BrevastolRecord &record)
{
    // Read before the base class runs, so that whatever that call does to the flags cannot change
    // the decision below.
    const bool wasStored = !record.isNew && !record.isDeleted;
    if (!DatabaseSession::discardChanges(record))
        return false;
    // A record that was new or deleted has no stored row to read back, so dropping the edits is
    // enough.
    if (!wasStored)
        return true;
    try {
        // Nothing counts as changed any more, so the stored row replaces every value it carries.
        const Query query(record.tableName(),
                          {QueryCondition::comparison(QStringLiteral("id"), QueryOperator::equals,
                                                      QVariant(UUIDStorage::text(record.id())))},
                          {}, 1);
        // The returned list is not needed; the call is made for its effect on the record already
        // held.
        records(query);
    } catch (const std::exception &) {
        // The edits are gone either way; the record keeps the values it held.
    }
    record.forgetLoadedAttachments();
    return true;
}

// MARK: Locks

QByteArray RemoteSession::lockPayload(const BrevastolRecord &record, std::optional<quint8> mode)
{
    QByteArray payload;
    WireMessage::appendText(record.tableName(), payload);
    payload.append(identity(record.id()));
    // lock sends 0 to take the lock and lockHolder sends 1 to ask about it, both with the same
    // command. unlock has a command of its own and sends no mode byte.
    if (mode)
        payload.append(char(*mode));
    return payload;
}

bool RemoteSession::lock(const BrevastolRecord &record)
{
    try {
        const QByteArray answer = m_client->roundtrip(Command::lock, lockPayload(record, quint8(0)));
        // An empty answer counts as not locked; the length test must come first, as at(0) needs a
        // byte to read.
        return !answer.isEmpty() && quint8(answer.at(0)) == 1;
    } catch (const std::exception &) {
        return false;
    }
}

void RemoteSession::unlock(const BrevastolRecord &record)
{
    try {
        m_client->roundtrip(Command::unlock, lockPayload(record, std::nullopt));
    } catch (const std::exception &) {
        // The server frees the lock when the connection goes.
    }
}

std::optional<QString> RemoteSession::lockHolder(const BrevastolRecord &record)
{
    try {
        const QByteArray answer = m_client->roundtrip(Command::lock, lockPayload(record, quint8(1)));
        if (answer.isEmpty() || quint8(answer.at(0)) != 1)
            return std::nullopt;
        // Byte 0 was the state just checked, so the holder's name starts at 1.
        qsizetype position = 1;
        const QString holder = WireMessage::readText(answer, position);
        return holder.isEmpty() ? std::nullopt : std::optional(holder);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

// MARK: Link tables

void RemoteSession::refuseLinking()
{
    throw BrevastolError(QStringLiteral("Records linked through a link table are not available in a client application yet."));
}

QList<RecordPointer> RemoteSession::relatedRecords(BrevastolRecord &from, const RelationshipStep &step)
{
    if (step.relationship.kind == Relationship::Kind::manyToMany)
        refuseLinking();
    return DatabaseSession::relatedRecords(from, step);
}

void RemoteSession::link(BrevastolRecord &, BrevastolRecord &, const RelationshipStep &)
{
    refuseLinking();
}

void RemoteSession::unlink(BrevastolRecord &, BrevastolRecord &, const RelationshipStep &)
{
    refuseLinking();
}

bool RemoteSession::isLinked(const BrevastolRecord &, const BrevastolRecord &, const RelationshipStep &)
{
    // No return value is needed after this call: refuseLinking is declared noreturn and throws.
    refuseLinking();
}

// MARK: Pushes

void RemoteSession::receive(WireMessage::Push kind, const QByteArray &payload)
{
    switch (kind) {
    case WireMessage::Push::tableChanged:
        // Relationship caches are rebuilt on their next use, whoever listens.
        advanceWriteGeneration();
        // The whole payload is the table's name in UTF-8, without the text encoding that readText
        // expects in a lock push.
        if (remoteChange)
            remoteChange(QString::fromUtf8(payload));
        return;
    case WireMessage::Push::lockChanged: {
        QString table;
        std::optional<QUuid> id;
        QString holder;
        // Table, id and holder are all decoded before the listener is called, so a malformed push
        // is dropped whole rather than reported in part.
        try {
            qsizetype position = 0;
            table = WireMessage::readText(payload, position);
            id = UUIDStorage::uuid(Wire::readValue(payload, position));
            if (!id)
                return;
            holder = WireMessage::readText(payload, position);
        } catch (const std::exception &) {
            return;
        }
        if (lockChanged)
            lockChanged(table, *id, holder.isEmpty() ? std::nullopt : std::optional(holder));
        return;
    }
    case WireMessage::Push::announcement:
        if (announcement)
            announcement(QString::fromUtf8(payload));
        return;
    }
}

} // namespace brevastol
