/*
 * Converts one sort key to and from JSON, without coercing a value of another type on the way in.
 */
#include "Data/Queries/QueryOrder.h"

#include "Schema/JsonReader.h"
#include "Support/BrevastolError.h"

namespace brevastol {

QJsonObject QueryOrder::toJson() const
{
    return QJsonObject{{QStringLiteral("path"), path}, {QStringLiteral("descending"), descending}};
}

QueryOrder QueryOrder::fromJson(const QJsonValue &json)
{
    // For anything but an object this yields an empty one, so both lookups come back undefined and
    // the check below can follow them.
    const QJsonObject object = json.toObject();
    const QJsonValue path = object.value(QStringLiteral("path"));
    const QJsonValue descending = object.value(QStringLiteral("descending"));
    // A “descending” of 1 or "true" is refused too.
    if (!json.isObject() || !path.isString() || !descending.isBool())
        throw BrevastolError(QStringLiteral("This sort order could not be read: it needs a “path” text and a “descending” yes or no."));
    return QueryOrder(path.toString(), descending.toBool());
}

QueryOrder QueryOrder::read(const JsonReader &reader)
{
    return QueryOrder(reader.string(QStringLiteral("path")), reader.boolean(QStringLiteral("descending")));
}

} // namespace brevastol
