/*
 * Compares fields and converts them to and from their JSON form. Reading is split in two: read
 * takes the members through a JsonReader and lets its failures pass, while fromJson starts from a
 * bare value and turns such failures into the data model error. That lets read run inside a larger
 * read that does the translation itself.
 */
#include "Schema/Field.h"

#include "Schema/DataModelReading.h"
#include "Schema/JsonReader.h"
#include "Schema/OptionalText.h"

namespace brevastol {

// Covers all stored members, so a member added to the struct has to be added here, in toJson and
// in read.
bool Field::operator==(const Field &other) const
{
    return sameText(id, other.id) && sameText(name, other.name) && type == other.type && required == other.required
        && unique == other.unique && indexed == other.indexed && scale == other.scale
        && sameOptionalText(managedByRelationship, other.managedByRelationship) && sameOptionalText(note, other.note)
        && computation == other.computation;
}

QJsonObject Field::toJson() const
{
    QJsonObject object{
        {QStringLiteral("id"), id},
        {QStringLiteral("name"), name},
        {QStringLiteral("type"), type.toJson()},
        {QStringLiteral("required"), required},
        {QStringLiteral("unique"), unique},
        {QStringLiteral("indexed"), indexed},
        {QStringLiteral("scale"), scale},
    };
    insertIfPresent(object, QStringLiteral("managedByRelationship"), managedByRelationship);
    insertIfPresent(object, QStringLiteral("note"), note);
    // A plain field gets no computation key at all, and read takes it as optional to match.
    if (computation)
        object.insert(QStringLiteral("computation"), computation->toJson());
    return object;
}

Field Field::read(const JsonReader &reader)
{
    Field field;
    field.id = reader.string(QStringLiteral("id"));
    field.name = reader.string(QStringLiteral("name"));
    // The member keeps its own reader so that a wrong type name fails on that member. The code
    // after the check relies on fail not returning, because it reads *type.
    const JsonReader typeReader = reader.member(QStringLiteral("type"));
    const QString typeText = typeReader.string();
    const auto type = FieldType::fromRawValue(typeText);
    if (!type)
        typeReader.fail(QStringLiteral("“%1” is not a field type.").arg(typeText));
    field.type = *type;
    field.required = reader.boolean(QStringLiteral("required"));
    field.unique = reader.boolean(QStringLiteral("unique"));
    field.indexed = reader.boolean(QStringLiteral("indexed"));
    field.scale = reader.integer(QStringLiteral("scale"));
    field.managedByRelationship = reader.optionalString(QStringLiteral("managedByRelationship"));
    field.note = reader.optionalString(QStringLiteral("note"));
    field.computation = reader.optional(QStringLiteral("computation"), &FieldComputation::read);
    return field;
}

Field Field::fromJson(const QJsonValue &json)
{
    return readDataModelPart([&] { return read(JsonReader(json)); });
}

} // namespace brevastol
