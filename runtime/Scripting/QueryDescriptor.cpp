/*
 * Turns the loosely typed map of a script query into a Query, checking each member's exact type
 * before using it. The query reader passes each condition to the condition reader, which calls
 * itself for nested groups and sends compared values through the value reader. Members that decide
 * which records match raise an error when malformed, whereas a bad order, limit or search is left
 * out.
 */
#include "Scripting/QueryDescriptor.h"

#include "Data/Queries/Query.h"
#include "Data/RecordReference.h"
#include "Support/BrevastolError.h"
#include "SQLite/UUIDStorage.h"

#include <QVariantMap>
#include <cmath>

namespace brevastol::QueryDescriptor {

namespace {

// The type checks compare the stored type exactly instead of asking whether a conversion exists,
// so the text "5" is not taken for a number.
bool isMap(const QVariant &value)
{
    return value.metaType().id() == QMetaType::QVariantMap;
}

bool isText(const QVariant &value)
{
    return value.metaType().id() == QMetaType::QString;
}

bool isList(const QVariant &value)
{
    return value.metaType().id() == QMetaType::QVariantList;
}

// Booleans arrive as bool, numbers as double; both count.
bool isNumber(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

} // namespace

Query query(const QVariant &descriptor)
{
    if (!isMap(descriptor) || !isText(descriptor.toMap().value(QStringLiteral("table"))))
        throw BrevastolError(QStringLiteral("Internal error: a query without a table reached the database."));
    const QVariantMap shape = descriptor.toMap();
    Query result(shape.value(QStringLiteral("table")).toString());

    // Absent conditions, or ones that are not a list, leave the query unfiltered, but one
    // unreadable element inside the list fails the whole query.
    if (const QVariant conditions = shape.value(QStringLiteral("conditions")); isList(conditions)) {
        for (const QVariant &element : conditions.toList())
            result.conditions.append(condition(element));
    }
    if (const QVariant orders = shape.value(QStringLiteral("orders")); isList(orders)) {
        for (const QVariant &element : orders.toList()) {
            if (!isMap(element))
                continue;
            const QVariantMap order = element.toMap();
            const QVariant path = order.value(QStringLiteral("path"));
            if (!isText(path))
                continue;
            const QVariant descending = order.value(QStringLiteral("descending"));
            // A missing flag is not a number and so means ascending; true reads as 1 and means
            // descending, while the text "true" stays ascending.
            result.orders.append(QueryOrder(path.toString(), isNumber(descending) && descending.toDouble() != 0));
        }
    }
    // The integer part, as a number's integer value reads; what is not a finite
    // number in the 64-bit range sets no limit rather than a wrapped one.
    if (const QVariant limit = shape.value(QStringLiteral("limit")); isNumber(limit)) {
        const double count = std::trunc(limit.toDouble());
        // The bound lies just under 2^63, about 9.223e18, because casting a double outside the
        // 64-bit range is undefined. 10.9 gives 10 and -3.7 gives -3, so negative limits pass
        // through; NaN and infinity set none.
        if (std::isfinite(count) && std::fabs(count) < 9.2e18)
            result.limit = static_cast<qint64>(count);
    }
    if (const QVariant search = shape.value(QStringLiteral("search")); isText(search))
        result.searchText = search.toString();
    return result;
}

QueryCondition condition(const QVariant &value)
{
    if (!isMap(value))
        throw BrevastolError(QStringLiteral("Internal error: a malformed condition reached the database."));
    const QVariantMap shape = value.toMap();
    // A kind that is missing, not text or unknown falls through to the comparison below, so such
    // an object is then judged by its path.
    const QString kind = isText(shape.value(QStringLiteral("kind"))) ? shape.value(QStringLiteral("kind")).toString()
                                                                      : QString();
    if (kind == QLatin1String("any") || kind == QLatin1String("every")) {
        QList<QueryCondition> members;
        // A group without a list of conditions is still built, with no members.
        if (const QVariant conditions = shape.value(QStringLiteral("conditions")); isList(conditions)) {
            for (const QVariant &element : conditions.toList())
                members.append(condition(element));
        }
        return kind == QLatin1String("any") ? QueryCondition::any(members) : QueryCondition::every(members);
    }

    const QVariant path = shape.value(QStringLiteral("path"));
    if (!isText(path))
        throw BrevastolError(QStringLiteral("A condition needs a field name."));
    const QVariant operation = shape.value(QStringLiteral("operation"));
    // A missing or non-text operation compares for equality.
    const QueryOperator comparison = QueryOperator::named(isText(operation) ? operation.toString() : QStringLiteral("="));
    // A member the engine left out (undefined) is no value; null is the null object.
    std::optional<SendableBox> compared;
    // The parameter hides the function of the same name, hence the qualified call. Presence of the
    // key is tested, not its content, so an explicit null still counts as a compared value.
    if (shape.contains(QStringLiteral("value")))
        compared = SendableBox(QueryDescriptor::value(shape.value(QStringLiteral("value"))));
    return QueryCondition::comparison(path.toString(), comparison, compared);
}

// Looks only at the value itself: a list comes back untouched, and references inside it remain
// plain maps.
QVariant value(const QVariant &value)
{
    if (!isMap(value))
        return value;
    const QVariantMap shape = value.toMap();
    // The marker counts by its presence alone; what it holds is not examined.
    if (!shape.contains(QStringLiteral("__recordReference")))
        return value;
    const QVariant table = shape.value(QStringLiteral("table"));
    const QVariant id = shape.value(QStringLiteral("id"));
    if (!isText(table) || !isText(id))
        return value;
    // An id that does not parse is no error here: the original map goes on as an ordinary value.
    const auto uuid = UUIDStorage::uuidFromText(id.toString());
    if (!uuid)
        return value;
    return QVariant::fromValue(RecordReference(table.toString(), *uuid));
}

} // namespace brevastol::QueryDescriptor
