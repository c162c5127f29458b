/*
 * Picks names for new fields by testing candidates against the names SchemaBuilder reports for the
 * table, counting upward until one is free.
 */
#include "schemadesigner/FieldNames.h"

#include "Schema/Schema.h"
#include "Schema/SchemaBuilder.h"

namespace brevastol {

QString FieldNames::newFieldName(const Schema &schema, const QString &tableName)
{
    const QSet<QString> taken = SchemaBuilder::propertyNames(tableName, schema);
    for (qint64 number = 1;; ++number) {
        const QString name = QStringLiteral("field") + QString::number(number);
        if (!taken.contains(name))
            return name;
    }
}

QStringList FieldNames::blockFieldNames(const Schema &schema, const QString &tableName, const FieldBlocks::Block &block)
{
    QSet<QString> taken = SchemaBuilder::propertyNames(tableName, schema);
    QStringList names;
    for (const FieldBlocks::Blueprint &blueprint : block.fields) {
        QString name = blueprint.name;
        // With "name" and "name2" taken, the blueprint "name" becomes "name3": the number goes on
        // the blueprint's own name each time, so suffixes do not pile up.
        for (qint64 number = 2; taken.contains(name); ++number)
            name = blueprint.name + QString::number(number);
        taken.insert(name);
        names.append(name);
    }
    return names;
}

} // namespace brevastol
