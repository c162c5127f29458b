#pragma once

#include "Schema/Relationship.h"

#include <QSet>
#include <QString>
#include <optional>

namespace brevastol {

struct Schema;

// The one place where relationships are added to a data model, together with the
// foreign-key field or link table they own. Every check runs before any change, so
// a refusal leaves the data model as it was.
namespace SchemaBuilder {

// The English singular used in sentences: Categories → Category, Boxes → Box,
// Invoices → Invoice; Glass and People stay.
QString singular(const QString &tableName);

Relationship addOneToMany(Schema &schema, const QString &oneTable, const QString &manyTable,
                          const QString &nameFromMany, const QString &nameFromOne,
                          Relationship::DeleteRule deleteRule, bool required,
                          const std::optional<QString> &relationshipName = std::nullopt);

Relationship addManyToMany(Schema &schema, const QString &tableA, const QString &tableB,
                           const QString &nameFromA, const QString &nameFromB,
                           const std::optional<QString> &relationshipName = std::nullopt);

// Every name a table's records already use: the system field names, all the
// table's fields (foreign keys included) and the relationship names from its side.
QSet<QString> propertyNames(const QString &ofTable, const Schema &schema);

void requireTable(const QString &name, const Schema &schema);
void requireUnusedRelationshipName(const QString &name, const Schema &schema);
void requireUnusedProperty(const QString &name, const QString &onTable, const Schema &schema);

} // namespace SchemaBuilder

} // namespace brevastol
