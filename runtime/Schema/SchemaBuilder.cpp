/*
 * Adds relationships to a data model and creates the column or link table that stores them. Both
 * add functions work in the same order: check the tables, names and rules, build the new parts as
 * local values, then append them to the schema. The checks throw a BrevastolError, and because the
 * appends come last, a throw from a check leaves nothing half added. The relationship's name is
 * stamped on each field and table made for it, which is how other code tells them from the user's
 * own.
 */
#include "Schema/SchemaBuilder.h"

#include "Schema/Schema.h"
#include "Schema/TextComparison.h"
#include "Support/BrevastolError.h"

#include <QUuid>

namespace brevastol {

namespace {

// The id is random, so adding the same relationship to two models gives two different ids. The ids
// of key fields and link tables derive from the relationship's name instead.
QString newRelationshipId() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower(); }

Field relationshipKey(const QString &id, const QString &name, bool required, const QString &relationshipName)
{
    Field field;
    field.id = id;
    field.name = name;
    field.type = FieldType::uuid;
    field.required = required;
    // Many records may point at the same target, so the key must not be unique. In a link table
    // only the pair of keys is unique, through the primary key.
    field.unique = false;
    // SchemaSQL::indexes adds the index for a foreign key by itself. Setting the flag as well
    // would produce a second index with the same name.
    field.indexed = false;
    field.scale = 2;
    field.managedByRelationship = relationshipName;
    return field;
}

} // namespace

// The order of the tests matters: the longer endings must come before the plain “s”, or Categories
// would become Categorie and Boxes would become Boxe. The endings are matched in lower case only.
// addManyToMany uses the result for column names, so a changed rule also changes the columns of
// link tables made later.
QString SchemaBuilder::singular(const QString &tableName)
{
    if (tableName.endsWith(QLatin1String("ies")))
        return tableName.chopped(3) + QLatin1Char('y');
    if (tableName.endsWith(QLatin1String("ses")) || tableName.endsWith(QLatin1String("xes"))
        || tableName.endsWith(QLatin1String("zes")))
        return tableName.chopped(2);
    if (tableName.endsWith(QLatin1Char('s')) && !tableName.endsWith(QLatin1String("ss")))
        return tableName.chopped(1);
    return tableName;
}

QSet<QString> SchemaBuilder::propertyNames(const QString &ofTable, const Schema &schema)
{
    QSet<QString> names = Schema::systemFieldNames();
    // An unknown table is no error here; the system names and any matching relationship names are
    // still returned.
    if (const auto table = schema.table(ofTable)) {
        for (const Field &field : table->fields)
            names.insert(field.name);
    }
    for (const Relationship &relationship : schema.relationships) {
        if (sameText(relationship.tableA, ofTable))
            names.insert(relationship.nameFromA);
        if (sameText(relationship.tableB, ofTable))
            names.insert(relationship.nameFromB);
    }
    return names;
}

void SchemaBuilder::requireTable(const QString &name, const Schema &schema)
{
    if (!schema.table(name))
        throw BrevastolError(QStringLiteral("There is no table called “%@”."), {name});
}

void SchemaBuilder::requireUnusedRelationshipName(const QString &name, const Schema &schema)
{
    if (schema.relationship(name))
        throw BrevastolError(QStringLiteral("A relationship called “%@” already exists."), {name});
}

void SchemaBuilder::requireUnusedProperty(const QString &name, const QString &onTable, const Schema &schema)
{
    for (const QString &used : propertyNames(onTable, schema)) {
        if (sameText(used, name)) {
            throw BrevastolError(
                QStringLiteral("“%@” already has something called “%@”. Relationship and field names share one namespace, because that is what a record's properties are."),
                {onTable, name});
        }
    }
}

Relationship SchemaBuilder::addOneToMany(Schema &schema, const QString &oneTable, const QString &manyTable,
                                         const QString &nameFromMany, const QString &nameFromOne,
                                         Relationship::DeleteRule deleteRule, bool required,
                                         const std::optional<QString> &relationshipName)
{
    requireTable(oneTable, schema);
    requireTable(manyTable, schema);
    // Without a given name, a relationship from Invoices under “customer” is called
    // “Invoices.customer”.
    const QString name = relationshipName.value_or(manyTable + QLatin1Char('.') + nameFromMany);
    requireUnusedRelationshipName(name, schema);
    requireUnusedProperty(nameFromMany, manyTable, schema);
    requireUnusedProperty(nameFromOne, oneTable, schema);
    // A required key becomes a NOT NULL column, which ON DELETE SET NULL could not clear.
    if (required && deleteRule == Relationship::DeleteRule::nullify) {
        throw BrevastolError(
            QStringLiteral("“%@.%@” is required, so it cannot be cleared when a %@ record is deleted. Choose Prevent or Cascade instead."),
            {manyTable, nameFromMany, oneTable});
    }

    const Field key = relationshipKey(QStringLiteral("relationship.") + name + QStringLiteral(".key"), nameFromMany,
                                      required, name);
    Relationship relationship;
    relationship.id = newRelationshipId();
    relationship.name = name;
    relationship.kind = Relationship::Kind::oneToMany;
    relationship.tableA = oneTable;
    relationship.tableB = manyTable;
    relationship.nameFromA = nameFromOne;
    relationship.nameFromB = nameFromMany;
    // The key column shares its name with the property, so one name serves both for the stored id
    // and for the step to the record.
    relationship.foreignKeyField = nameFromMany;
    relationship.deleteRule = deleteRule;

    // Schema::table returns a copy, so the table is searched again here to get the element that
    // can be changed.
    const auto target = std::find_if(schema.tables.begin(), schema.tables.end(),
                                     [&](const Table &table) { return sameText(table.name, manyTable); });
    // requireTable has already found this name, so this is only a guard. It stands before both
    // appends, so even this throw changes nothing.
    if (target == schema.tables.end())
        throw BrevastolError(QStringLiteral("Internal error: table “%@” disappeared."), {manyTable});
    target->fields.append(key);
    schema.relationships.append(relationship);
    return relationship;
}

Relationship SchemaBuilder::addManyToMany(Schema &schema, const QString &tableA, const QString &tableB,
                                          const QString &nameFromA, const QString &nameFromB,
                                          const std::optional<QString> &relationshipName)
{
    requireTable(tableA, schema);
    requireTable(tableB, schema);
    const QString name = relationshipName.value_or(tableA + QLatin1Char('.') + nameFromA);
    requireUnusedRelationshipName(name, schema);
    requireUnusedProperty(nameFromA, tableA, schema);
    requireUnusedProperty(nameFromB, tableB, schema);
    // The link table is named after table A and its property, not after the relationship: Students
    // and “courses” give “link_Students_courses”, even when a relationship name was passed in.
    const QString linkName = QStringLiteral("link_") + tableA + QLatin1Char('_') + nameFromA;
    // Different pairs can give the same text: table “A” with “b_c” and table “A_b” with “c” both
    // give “link_A_b_c”. The second is refused here.
    if (schema.table(linkName))
        throw BrevastolError(QStringLiteral("A relationship called “%@” already connects these tables."), {nameFromA});

    const QString columnA = singular(tableA);
    QString columnB = singular(tableB);
    // The two columns need different names. A table linked to itself, such as People, gets
    // “People” and “People2”; Box linked to Boxes collides in the same way.
    if (sameText(columnB, columnA))
        columnB += QLatin1Char('2');
    const QString prefix = QStringLiteral("relationship.") + name;

    Table link;
    link.id = prefix + QStringLiteral(".link");
    link.name = linkName;
    // The field order is also the primary key order, so column A leads the key and
    // SchemaSQL::indexes has to index only column B.
    link.fields = {relationshipKey(prefix + QStringLiteral(".a"), columnA, true, name),
                   relationshipKey(prefix + QStringLiteral(".b"), columnB, true, name)};
    // This mark keeps the table out of visibleTables and makes allColumns leave out the system
    // columns.
    link.managedByRelationship = name;

    Relationship relationship;
    relationship.id = newRelationshipId();
    relationship.name = name;
    relationship.kind = Relationship::Kind::manyToMany;
    relationship.tableA = tableA;
    relationship.tableB = tableB;
    relationship.nameFromA = nameFromA;
    relationship.nameFromB = nameFromB;
    // SchemaSQL does not read this rule for link tables: their rows are deleted along with either
    // record.
    relationship.deleteRule = Relationship::DeleteRule::prevent;
    relationship.joinTable = linkName;
    // These must equal the names of the link table's two fields, because the foreign keys and the
    // index are built from them.
    relationship.joinColumnA = columnA;
    relationship.joinColumnB = columnB;

    schema.tables.append(link);
    schema.relationships.append(relationship);
    return relationship;
}

} // namespace brevastol
