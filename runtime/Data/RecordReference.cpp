/*
 * Converts a record reference to a JSON object and back, with the same two keys in both
 * directions.
 */
#include "Data/RecordReference.h"

#include "Support/BrevastolError.h"
#include "SQLite/UUIDStorage.h"

namespace brevastol {

QJsonObject RecordReference::toJson() const
{
    return QJsonObject{{QStringLiteral("tableName"), tableName}, {QStringLiteral("id"), UUIDStorage::text(id)}};
}

RecordReference RecordReference::fromJson(const QJsonValue &json)
{
    // toObject() gives an empty object for any other JSON, so the lookups below can run first and
    // one check refuses every malformed input.
    const QJsonObject object = json.toObject();
    const QJsonValue table = object.value(QStringLiteral("tableName"));
    const QJsonValue idText = object.value(QStringLiteral("id"));
    const auto id = idText.isString() ? UUIDStorage::uuidFromText(idText.toString()) : std::nullopt;
    if (!json.isObject() || !table.isString() || !id)
        throw BrevastolError(QStringLiteral("This record reference could not be read: it needs a table name and a record id."));
    return RecordReference(table.toString(), *id);
}

} // namespace brevastol
