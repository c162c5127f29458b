/*
 * Small builders shared by the schema designer tests. They make tables and relationships directly,
 * with ids derived from names, so a test can write an id down instead of looking it up; the last
 * two turn tables and fields into name lists that compare in one line.
 */
#pragma once

#include "../workspace/WorkspaceTestSupport.h"
#include "Schema/Schema.h"
#include "Schema/SchemaBuilder.h"

#include <QUuid>

namespace brevastol::test {

// A table named and keyed by its name, with plain text fields of those names.
inline Table designTable(const QString &name, const QStringList &fields = {}, std::optional<CanvasPoint> at = std::nullopt)
{
    Table table;
    table.id = QStringLiteral("t.") + name;
    table.name = name;
    table.canvasPosition = at;
    for (const QString &fieldName : fields) {
        Field field;
        // Field ids extend the table's: "number" in Order becomes "t.Order.number".
        field.id = table.id + QLatin1Char('.') + fieldName;
        field.name = fieldName;
        table.fields.append(field);
    }
    return table;
}

// A relationship by hand, without the key field or link table SchemaBuilder would add.
inline Relationship link(const QString &from, const QString &to,
                         Relationship::Kind kind = Relationship::Kind::oneToMany,
                         std::optional<QString> foreignKey = std::nullopt)
{
    Relationship relationship;
    // Six random characters keep two links between the same tables apart, so tests have to read
    // this id and not predict it.
    relationship.id = QStringLiteral("r.") + from + QLatin1Char('.') + to + QLatin1Char('.')
                      + QUuid::createUuid().toString(QUuid::WithoutBraces).left(6);
    relationship.name = from + QLatin1Char('.') + to;
    relationship.kind = kind;
    // Relationships refer to tables by name, not by id.
    relationship.tableA = from;
    relationship.tableB = to;
    relationship.nameFromA = to.toLower();
    relationship.nameFromB = from.toLower();
    relationship.foreignKeyField = foreignKey;
    return relationship;
}

inline QStringList fieldNames(const Table &table)
{
    QStringList names;
    for (const Field &field : table.fields)
        names.append(field.name);
    return names;
}

inline QStringList tableNames(const QList<Table> &tables)
{
    QStringList names;
    for (const Table &table : tables)
        names.append(table.name);
    return names;
}

} // namespace brevastol::test
