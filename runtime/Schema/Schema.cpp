/*
 * Answers lookups in the data model, supplies the system columns and turns the model into JSON and
 * back. Lookups are linear scans that hand out copies; TableLookup::named instead points into the
 * schema, which spares a copy. Writing runs from toJson through the encoder to JsonWriter. Both
 * reading entry points end in the same read function, wrapped in readDataModelPart so that
 * failures are handled in one place.
 */
#include "Schema/Schema.h"

#include "Schema/DataModelReading.h"
#include "Schema/JsonReader.h"
#include "Schema/TableLookup.h"
#include "Schema/TextComparison.h"
#include "Support/JsonWriter.h"

#include <QJsonArray>

namespace brevastol {

QByteArray Schema::Encoder::encode(const QJsonValue &value) const { return JsonWriter::encode(value); }
QString Schema::Encoder::text(const QJsonValue &value) const { return JsonWriter::text(value); }

std::optional<Table> Schema::table(const QString &name) const
{
    if (const Table *found = TableLookup::named(*this, name))
        return *found;
    return std::nullopt;
}

// The pointer refers to an element of schema.tables, so it is valid only while the schema lives
// and its table list is not changed. It is null when no name matches.
const Table *TableLookup::named(const Schema &schema, const QString &name)
{
    for (const Table &candidate : schema.tables) {
        if (sameText(candidate.name, name))
            return &candidate;
    }
    return nullptr;
}

std::optional<Table> Schema::tableWithId(const QString &id) const
{
    for (const Table &candidate : tables) {
        if (sameText(candidate.id, id))
            return candidate;
    }
    return std::nullopt;
}

std::optional<Relationship> Schema::relationship(const QString &name) const
{
    for (const Relationship &candidate : relationships) {
        if (sameText(candidate.name, name))
            return candidate;
    }
    return std::nullopt;
}

QList<Relationship> Schema::relationshipsInvolving(const QString &involvingTable) const
{
    QList<Relationship> result;
    for (const Relationship &candidate : relationships) {
        if (sameText(candidate.tableA, involvingTable) || sameText(candidate.tableB, involvingTable))
            result.append(candidate);
    }
    return result;
}

QList<Table> Schema::visibleTables() const
{
    QList<Table> result;
    for (const Table &candidate : tables) {
        if (!candidate.managedByRelationship)
            result.append(candidate);
    }
    return result;
}

// The list is built on the first call and shared by reference afterwards. Its order is the order
// in which system columns appear in property lists.
const QList<Field> &Schema::systemFields()
{
    static const QList<Field> fields = [] {
        const auto system = [](const char *name, FieldType type) {
            Field field;
            // Ids are fixed by the name, for example “system.createdAt”, so they are the same in
            // every data model.
            field.id = QStringLiteral("system.") + QLatin1String(name);
            field.name = QLatin1String(name);
            field.type = type;
            field.required = true;
            field.scale = 2;
            return field;
        };
        return QList<Field>{system("id", FieldType::uuid), system("createdAt", FieldType::timestamp),
                            system("modifiedAt", FieldType::timestamp), system("revision", FieldType::integer)};
    }();
    return fields;
}

// These names are written out separately from systemFields, so a change to one list has to be made
// in the other. SchemaBuilder reserves the names found here.
const QSet<QString> &Schema::systemFieldNames()
{
    static const QSet<QString> names{QStringLiteral("id"), QStringLiteral("createdAt"), QStringLiteral("modifiedAt"),
                                     QStringLiteral("revision")};
    return names;
}

QList<Field> Schema::allColumns(const Table &table)
{
    // A link table gets no id or timestamps: its two key fields are the whole table and together
    // form its primary key.
    if (table.managedByRelationship)
        return table.fields;
    QList<Field> columns;
    TableLookup::forEachColumn(table, [&columns](const Field &field) { columns.append(field); });
    return columns;
}

// The arrays keep the order of the lists, which matters because lookups return the first match and
// equality compares in order.
QJsonObject Schema::toJson() const
{
    QJsonArray tableArray;
    for (const Table &table : tables)
        tableArray.append(table.toJson());
    QJsonArray relationshipArray;
    for (const Relationship &relationship : relationships)
        relationshipArray.append(relationship.toJson());
    return QJsonObject{
        {QStringLiteral("relationships"), relationshipArray},
        {QStringLiteral("tables"), tableArray},
        {QStringLiteral("version"), version},
    };
}

QByteArray Schema::jsonData() const { return makeEncoder().encode(toJson()); }

QString Schema::jsonText() const { return QString::fromUtf8(jsonData()); }

Schema Schema::read(const JsonReader &reader)
{
    Schema schema;
    schema.relationships = reader.list(QStringLiteral("relationships"), &Relationship::read);
    schema.tables = reader.list(QStringLiteral("tables"), &Table::read);
    schema.version = reader.integer(QStringLiteral("version"));
    return schema;
}

Schema Schema::fromJSON(const QByteArray &bytes)
{
    // Parsing happens inside the lambda, so malformed bytes are handled by readDataModelPart just
    // like a bad member.
    return readDataModelPart([&] { return read(JsonReader::parseObject(bytes)); });
}

Schema Schema::fromJson(const QJsonValue &json)
{
    return readDataModelPart([&] {
        const JsonReader reader(json);
        // This check comes before read, so an array or a string at the top level is refused with
        // its own reason and not for its members.
        if (!json.isObject())
            reader.fail(QStringLiteral("The top level is not an object."));
        return read(reader);
    });
}

// Order counts: two models with the same tables listed in a different order are not equal.
bool Schema::operator==(const Schema &other) const
{
    return version == other.version && tables == other.tables && relationships == other.relationships;
}

} // namespace brevastol
