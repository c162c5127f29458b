/*
 * Turns a query into bytes and back. appendQuery() and decodeQuery() go through the same fields in
 * the same order, and each helper that writes has a reader that mirrors it, so a change on one
 * side needs the same change on the other. Conditions and their values are trees, walked by
 * recursion, with a tag byte or a count in front of each variable part. The readers share one
 * position that moves forward as they go, and throw BrevastolError for content they cannot accept.
 * Some types change on the way: integers come back as doubles, record pointers as references and
 * dates in UTC.
 */
#include "Wire/WireMessage.h"

#include "Data/BrevastolRecord.h"
#include "Data/Queries/Query.h"
#include "Data/RecordReference.h"
#include "Wire/Wire.h"
#include "Support/BrevastolError.h"
#include "SQLite/UUIDStorage.h"

#include <QDateTime>
#include <QTimeZone>
#include <QVariantList>
#include <cmath>
#include <limits>

namespace brevastol::WireMessage {

namespace {

// These numbers are the bytes on the wire, so a new shape takes a new number and the old ones stay
// as they are. The enums are unscoped so that the readers can switch on a plain byte.
enum Shape : quint8 { comparisonShape = 0, anyShape = 1, everyShape = 2 };
// The tag in front of each comparison value, fixed on the wire in the same way. A new kind needs a
// branch in both appendConditionValue() and readConditionValue().
enum ValueKind : quint8 { noValue = 0, yesNo = 1, number = 2, text = 3, date = 4, list = 5, record = 6 };

// One byte says whether a count follows. A limit of 0 is written as 1 and then the count 0, so it
// stays distinct from no limit, which is the single byte 0.
void appendOptionalCount(std::optional<qint64> count, QByteArray &buffer)
{
    // A negative limit or offset means none to the session that runs the query, and the
    // varint cannot carry it.
    if (!count || *count < 0) {
        buffer.append(char(0));
        return;
    }
    buffer.append(char(1));
    Wire::appendVarint(std::uint64_t(*count), buffer);
}

// Reads what appendOptionalCount() wrote. Any first byte other than 1 means absent, and then no
// count is read after it.
std::optional<qint64> readOptionalCount(QByteArrayView message, qsizetype &position)
{
    if (readByte(message, position) != 1)
        return std::nullopt;
    const std::uint64_t count = Wire::readVarint(message, position);
    // The varint holds unsigned 64-bit numbers. One above 9223372036854775807 would turn negative
    // in the cast below and pass for no limit at all.
    if (count > std::uint64_t(std::numeric_limits<qint64>::max()))
        throw BrevastolError(QStringLiteral("The connection sent a limit or an offset larger than any query can hold."));
    return qint64(count);
}

// A yes/no value of its own; numbers that happen to hold 0 or 1 are numbers.
bool isBoolNumber(const QVariant &value)
{
    return value.metaType().id() == QMetaType::Bool;
}

// Goes by the stored type and not by whether the value converts: the text "12" converts to a
// double too, yet must travel as text.
bool isNumber(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// Always the real form, even for whole numbers, because readReal() accepts no other kind.
void appendReal(double value, QByteArray &buffer)
{
    Wire::append(SQLiteValue::real(value), buffer);
}

// References and pointers both end up here, so the reader has a single form to know: tag, table
// name, identity.
void appendRecord(const QString &tableName, const QUuid &id, QByteArray &buffer)
{
    buffer.append(char(record));
    appendText(tableName, buffer);
    Wire::append(UUIDStorage::value(id), buffer);
}

// How a value the wire has no form for travels: as the text it shows as.
QString description(const QVariant &value)
{
    if (value.canConvert<QString>()) {
        const QString shown = value.toString();
        // An empty text would tell nothing about the value, so the type's name goes out in its
        // place: an invalid QDateTime shows as empty and travels as "QDateTime".
        if (!shown.isEmpty())
            return shown;
    }
    return QString::fromLatin1(value.metaType().name());
}

// Writes one tag byte and then the value in that tag's form; the first branch that fits wins, and
// what fits none goes out as text. A null QString is still a valid QVariant, so it is sent as text
// and not as noValue.
void appendConditionValue(const QVariant &value, QByteArray &buffer)
{
    const int type = value.isValid() ? value.metaType().id() : QMetaType::UnknownType;
    if (!value.isValid() || type == QMetaType::Nullptr) {
        buffer.append(char(noValue));
        return;
    }
    if (isBoolNumber(value)) {
        buffer.append(char(yesNo));
        buffer.append(char(value.toBool() ? 1 : 0));
        return;
    }
    // Integers and reals share this form: an int 3 arrives as the double 3.0.
    if (isNumber(value)) {
        buffer.append(char(number));
        appendReal(value.toDouble(), buffer);
        return;
    }
    if (type == QMetaType::QString) {
        buffer.append(char(text));
        appendText(value.toString(), buffer);
        return;
    }
    // Seconds since 1970 with the milliseconds as the fraction: 1500 ms travels as 1.5. The time
    // zone is not sent. An invalid date skips this branch and ends up as text below.
    if (type == QMetaType::QDateTime && value.toDateTime().isValid()) {
        buffer.append(char(date));
        appendReal(double(value.toDateTime().toMSecsSinceEpoch()) / 1000.0, buffer);
        return;
    }
    // Each element carries its own tag, so a list may mix kinds and hold further lists. A list of
    // 1 and "a" is the list tag, the count 2, a number and a text.
    if (type == QMetaType::QVariantList || type == QMetaType::QStringList) {
        const QVariantList elements = value.toList();
        buffer.append(char(list));
        Wire::appendVarint(std::uint64_t(elements.size()), buffer);
        for (const QVariant &element : elements)
            appendConditionValue(element, buffer);
        return;
    }
    // This type and the next are not built into Qt and have no constant to compare with, so the
    // meta types themselves are compared.
    if (value.metaType() == QMetaType::fromType<RecordReference>()) {
        const auto reference = value.value<RecordReference>();
        appendRecord(reference.tableName, reference.id, buffer);
        return;
    }
    // Only the table name and the identity of the record are sent, none of its fields. A null
    // pointer counts as no value.
    if (value.metaType() == QMetaType::fromType<RecordPointer>()) {
        if (const RecordPointer pointer = value.value<RecordPointer>())
            appendRecord(pointer->tableName(), pointer->id(), buffer);
        else
            buffer.append(char(noValue));
        return;
    }
    buffer.append(char(text));
    appendText(description(value), buffer);
}

// Writes the shape byte and then the condition, calling itself for the members of a group. A new
// kind needs a case here and in readCondition(): without one no byte is written, and the reader
// takes the bytes that follow for the condition.
void appendCondition(const QueryCondition &condition, QByteArray &buffer)
{
    switch (condition.kind) {
    case QueryCondition::Kind::comparison:
        buffer.append(char(comparisonShape));
        appendText(condition.path, buffer);
        appendText(condition.operation.rawValue(), buffer);
        // The value's place is always filled, with noValue when the comparison has none, so the
        // reader needs no extra flag.
        appendConditionValue(condition.value ? condition.value->value : QVariant(), buffer);
        return;
    case QueryCondition::Kind::any:
    case QueryCondition::Kind::every:
        buffer.append(char(condition.kind == QueryCondition::Kind::any ? anyShape : everyShape));
        Wire::appendVarint(std::uint64_t(condition.conditions.size()), buffer);
        for (const QueryCondition &member : condition.conditions)
            appendCondition(member, buffer);
        return;
    }
}

// Counts one more level and refuses the 65th. The readers take the depth by value, so it grows
// along one branch and neighbours do not add up: inside 60 nested groups a value may still hold 4
// nested lists.
void enter(int &depth)
{
    if (++depth > deepestNesting)
        throw BrevastolError(QStringLiteral("The connection sent a query nested more than %@ levels deep."),
                             {QString::number(deepestNesting)});
}

// forDate only picks the sentence of the refusal; the bytes are read the same way.
double readReal(QByteArrayView message, qsizetype &position, bool forDate)
{
    const SQLiteValue value = Wire::readValue(message, position);
    if (value.kind() != SQLiteValue::Kind::real) {
        if (forDate)
            throw BrevastolError(QStringLiteral("A date was promised and something else arrived."));
        throw BrevastolError(QStringLiteral("A number was promised and something else arrived."));
    }
    return value.asReal();
}

// Reads a tag and the value that belongs to it. noValue gives an invalid QVariant, which
// readCondition() takes as no value, while inside a list it stays an element.
QVariant readConditionValue(QByteArrayView message, qsizetype &position, int depth)
{
    switch (readByte(message, position)) {
    case noValue:
        return QVariant();
    case yesNo:
        return QVariant(readByte(message, position) == 1);
    case number:
        return QVariant(readReal(message, position, false));
    case text:
        return QVariant(readText(message, position));
    case date: {
        const double seconds = readReal(message, position, true);
        // Seconds that are not finite, or so far out (some 63,000 years) that a date's
        // milliseconds no longer survive the trip through a double, are not a date.
        constexpr double farthest = 2.0e12;
        // Starts out invalid, so seconds that fail the test below end in the same refusal as a
        // date Qt cannot hold.
        QDateTime when;
        // The range is tested before rounding because llround has no defined result for an
        // infinity or a number beyond 64 bits. 1.5 becomes 1500 ms.
        if (std::isfinite(seconds) && std::abs(seconds) < farthest)
            when = QDateTime::fromMSecsSinceEpoch(std::llround(seconds * 1000.0), QTimeZone::utc());
        if (!when.isValid())
            throw BrevastolError(QStringLiteral("A date was promised and something else arrived."));
        return QVariant(when);
    }
    case list: {
        enter(depth);
        const std::uint64_t count = Wire::readVarint(message, position);
        // Nothing reserved: every element takes at least one byte.
        QVariantList elements;
        for (std::uint64_t i = 0; i < count; ++i)
            elements.append(readConditionValue(message, position, depth));
        return QVariant(elements);
    }
    case record: {
        const QString tableName = readText(message, position);
        const auto id = UUIDStorage::uuid(Wire::readValue(message, position));
        if (!id)
            throw BrevastolError(QStringLiteral("A record reference arrived without its identity."));
        // A reference even where the sender held a pointer: the record itself did not travel.
        return QVariant::fromValue(RecordReference(tableName, *id));
    }
    default:
        throw BrevastolError(QStringLiteral("The connection sent a comparison value of an unknown kind."));
    }
}

// Reads one condition and, for a group, its members by calling itself. The depth passed in covers
// the groups around it and carries on into the lists inside a comparison's value.
QueryCondition readCondition(QByteArrayView message, qsizetype &position, int depth)
{
    const quint8 shape = readByte(message, position);
    switch (shape) {
    case comparisonShape: {
        QString path = readText(message, position);
        const QString operatorName = readText(message, position);
        // Operators travel by name. An unknown one is refused and not skipped, since leaving the
        // condition out would change which records match.
        const auto operation = QueryOperator::fromRawValue(operatorName);
        if (!operation)
            throw BrevastolError(QStringLiteral("The connection asked for a comparison “%@” this protocol does not know."),
                                 {operatorName});
        QVariant value = readConditionValue(message, position, depth);
        // The counterpart of the noValue written for a comparison without a value: it becomes a
        // comparison without one again, not one that holds an empty box.
        if (!value.isValid())
            return QueryCondition::comparison(std::move(path), *operation);
        return QueryCondition::comparison(std::move(path), *operation, SendableBox(std::move(value)));
    }
    case anyShape:
    case everyShape: {
        enter(depth);
        const std::uint64_t count = Wire::readVarint(message, position);
        QList<QueryCondition> members;
        for (std::uint64_t i = 0; i < count; ++i)
            members.append(readCondition(message, position, depth));
        return shape == anyShape ? QueryCondition::any(std::move(members)) : QueryCondition::every(std::move(members));
    }
    default:
        throw BrevastolError(QStringLiteral("The connection sent a condition of an unknown shape."));
    }
}

} // namespace

// Adds to whatever the buffer already holds, so a command can put its own bytes before or after
// the block. A query with nothing but a table is its name, two counts of 0 and three zero bytes
// for limit, offset and search text.
void appendQuery(const Query &query, QByteArray &buffer)
{
    appendText(query.table, buffer);
    Wire::appendVarint(std::uint64_t(query.conditions.size()), buffer);
    for (const QueryCondition &condition : query.conditions)
        appendCondition(condition, buffer);
    Wire::appendVarint(std::uint64_t(query.orders.size()), buffer);
    for (const QueryOrder &order : query.orders) {
        appendText(order.path, buffer);
        buffer.append(char(order.descending ? 1 : 0));
    }
    appendOptionalCount(query.limit, buffer);
    appendOptionalCount(query.offset, buffer);
    // An empty search text is still sent as present; only a missing one is written as 0.
    if (query.searchText) {
        buffer.append(char(1));
        appendText(*query.searchText, buffer);
    } else {
        buffer.append(char(0));
    }
}

QByteArray encode(const Query &query)
{
    QByteArray buffer;
    appendQuery(query, buffer);
    return buffer;
}

// Must read in exactly the order appendQuery() writes, as the fields carry no names. Bytes after
// the block are left for the caller, who reads on from the position.
Query decodeQuery(QByteArrayView message, qsizetype &position)
{
    Query query;
    query.table = readText(message, position);
    const std::uint64_t conditionCount = Wire::readVarint(message, position);
    // Each top-level condition starts at depth 0, so the nesting limit applies to each on its own.
    for (std::uint64_t i = 0; i < conditionCount; ++i)
        query.conditions.append(readCondition(message, position, 0));
    const std::uint64_t orderCount = Wire::readVarint(message, position);
    for (std::uint64_t i = 0; i < orderCount; ++i) {
        QString path = readText(message, position);
        const bool descending = readByte(message, position) == 1;
        query.orders.append(QueryOrder(std::move(path), descending));
    }
    query.limit = readOptionalCount(message, position);
    query.offset = readOptionalCount(message, position);
    if (readByte(message, position) == 1)
        query.searchText = readText(message, position);
    return query;
}

} // namespace brevastol::WireMessage
