/*
 * Looks up a table's fields, compares whole tables and converts them to and from JSON. The lookups
 * match through sameText and hand out copies, so changing a returned field leaves the table as it
 * was. fromJson wraps the value in a JsonReader and passes it to read, which code already holding
 * a reader can call directly. toJson, read and operator== each list the members by hand, so a new
 * member must be added to all three or it is lost on saving or its changes go unnoticed.
 */
#include "Schema/Table.h"

#include "Schema/DataModelReading.h"
#include "Schema/JsonReader.h"
#include "Schema/OptionalText.h"

#include <QJsonArray>

namespace brevastol {

std::optional<Field> Table::field(const QString &name) const
{
    for (const Field &candidate : fields) {
        if (sameText(candidate.name, name))
            return candidate;
    }
    return std::nullopt;
}

std::optional<Field> Table::fieldWithId(const QString &id) const
{
    for (const Field &candidate : fields) {
        if (sameText(candidate.id, id))
            return candidate;
    }
    return std::nullopt;
}

QList<Field> Table::visibleFields() const
{
    QList<Field> result;
    for (const Field &candidate : fields) {
        if (!candidate.managedByRelationship)
            result.append(candidate);
    }
    return result;
}

bool Table::operator==(const Table &other) const
{
    // Field order counts, because the lists are compared position by position. An unset
    // isSearchable also differs from an explicit false, although neither makes the table
    // searchable.
    return sameText(id, other.id) && sameText(name, other.name) && fields == other.fields
        && sameOptionalText(managedByRelationship, other.managedByRelationship)
        && canvasPosition == other.canvasPosition && sameOptionalText(colorLabel, other.colorLabel)
        && sameOptionalText(note, other.note) && isSearchable == other.isSearchable;
}

QJsonObject Table::toJson() const
{
    QJsonArray fieldArray;
    for (const Field &field : fields)
        fieldArray.append(field.toJson());
    QJsonObject object{
        {QStringLiteral("id"), id},
        {QStringLiteral("name"), name},
        {QStringLiteral("fields"), fieldArray},
    };
    insertIfPresent(object, QStringLiteral("managedByRelationship"), managedByRelationship);
    // An unset position leaves the key out instead of writing null.
    if (canvasPosition)
        object.insert(QStringLiteral("canvasPosition"), canvasPosition->toJson());
    insertIfPresent(object, QStringLiteral("colorLabel"), colorLabel);
    insertIfPresent(object, QStringLiteral("note"), note);
    insertIfPresent(object, QStringLiteral("isSearchable"), isSearchable);
    return object;
}

Table Table::read(const JsonReader &reader)
{
    Table table;
    table.id = reader.string(QStringLiteral("id"));
    table.name = reader.string(QStringLiteral("name"));
    table.fields = reader.list(QStringLiteral("fields"), &Field::read);
    table.managedByRelationship = reader.optionalString(QStringLiteral("managedByRelationship"));
    table.canvasPosition = reader.optional(QStringLiteral("canvasPosition"), &CanvasPoint::read);
    table.colorLabel = reader.optionalString(QStringLiteral("colorLabel"));
    table.note = reader.optionalString(QStringLiteral("note"));
    table.isSearchable = reader.optionalBoolean(QStringLiteral("isSearchable"));
    return table;
}

Table Table::fromJson(const QJsonValue &json)
{
    // Passed as a lambda, so building the JsonReader and reading both happen only when
    // readDataModelPart calls it.
    return readDataModelPart([&] { return read(JsonReader(json)); });
}

} // namespace brevastol
