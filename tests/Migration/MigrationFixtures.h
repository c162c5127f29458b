/*
 * Builds fields, tables, schemas and relationships in memory for the migration tests, so that a
 * test states just the properties it cares about. Ids come from names: two calls with one name
 * give one identity, while a copy whose name is changed afterwards keeps its id and so stands for
 * a rename. Nothing is checked here; the caller must make a relationship and its key field match.
 */
#pragma once

#include "Schema/Relationship.h"
#include "Schema/Schema.h"

#include <QString>

namespace brevastol::test {

// Filled by position, so the order of the members counts: {"Code", FieldType::text, false, true}
// gives an optional, unique field.
struct FieldSpec {
    QString name;
    FieldType type = FieldType::text;
    bool required = false;
    bool unique = false;
    bool indexed = false;
    qint64 scale = 2;
};

// A field whose id is "f." and its name, unless another id is given.
inline Field field(const FieldSpec &spec, const QString &id = {})
{
    Field f;
    f.id = id.isEmpty() ? QStringLiteral("f.") + spec.name : id;
    f.name = spec.name;
    f.type = spec.type;
    f.required = spec.required;
    f.unique = spec.unique;
    f.indexed = spec.indexed;
    f.scale = spec.scale;
    return f;
}

inline Table modelTable(const QString &name, QList<Field> fields, const QString &id = {})
{
    Table t;
    t.id = id.isEmpty() ? QStringLiteral("t.") + name : id;
    t.name = name;
    t.fields = std::move(fields);
    return t;
}

inline Schema model(qint64 version, QList<Table> tables, QList<Relationship> relationships = {})
{
    Schema s;
    s.version = version;
    s.tables = std::move(tables);
    s.relationships = std::move(relationships);
    return s;
}

// A one-to-many relationship from `one` to `many` through the field `key` of `many`.
inline Relationship oneToMany(const QString &name, const QString &one, const QString &many, const QString &key,
                              Relationship::DeleteRule rule = Relationship::DeleteRule::prevent)
{
    Relationship r;
    r.id = QStringLiteral("r.") + name;
    r.name = name;
    r.kind = Relationship::Kind::oneToMany;
    r.tableA = one;
    r.tableB = many;
    r.nameFromA = many.toLower();
    r.nameFromB = one.toLower();
    r.foreignKeyField = key;
    r.deleteRule = rule;
    return r;
}

// The name must equal the `key` given to oneToMany, and the field belongs in the table passed
// there as `many`.
inline Field foreignKey(const QString &name, const QString &relationship)
{
    Field f = field({name, FieldType::uuid});
    f.managedByRelationship = relationship;
    return f;
}

} // namespace brevastol::test
