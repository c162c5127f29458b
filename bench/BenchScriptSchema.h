/*
 * Builds a Schema in memory without touching a database: a lambda turns a table name and its field
 * names into a Table, and SchemaBuilder joins the two tables last, once both are in the schema.
 */
#pragma once

// The small shop the script editor's benchmarks write their scripts against: customers
// with their orders.
#include "Schema/Schema.h"
#include "Schema/SchemaBuilder.h"

#include <QStringList>

namespace brevastol::bench {

inline Schema scriptShopSchema()
{
    const auto table = [](const QString &name, const QStringList &fields) {
        Table made;
        made.id = QStringLiteral("t.") + name;
        made.name = name;
        for (const QString &fieldName : fields) {
            Field field;
            // Ids come from the names, so repeated calls give the same ones: the city field gets
            // "Customers.city", which no field of Orders can share.
            field.id = name + QLatin1Char('.') + fieldName;
            field.name = fieldName;
            made.fields.append(field);
        }
        return made;
    };
    Schema schema;
    schema.tables = {table(QStringLiteral("Customers"), {QStringLiteral("name"), QStringLiteral("city")}),
                     table(QStringLiteral("Orders"), {QStringLiteral("number"), QStringLiteral("total")})};
    SchemaBuilder::addOneToMany(schema, QStringLiteral("Customers"), QStringLiteral("Orders"), QStringLiteral("customer"),
                                QStringLiteral("orders"), Relationship::DeleteRule::nullify, false);
    return schema;
}

} // namespace brevastol::bench
