/*
 * Follows property names through the data model: a table and a property lead to one relationship
 * step, and a dotted path is a chain of such steps ending in a stored field. The path walk tries
 * stored fields only at its last piece and moves between tables by to-one steps. Each lookup scans
 * the schema's lists in model order and keeps nothing between calls, so a changed model is seen at
 * once.
 */
#include "Schema/RelationshipStep.h"

#include "Schema/OptionalText.h"
#include "Schema/Schema.h"
#include "Schema/TableLookup.h"

namespace brevastol {

bool RelationshipStep::operator==(const RelationshipStep &other) const
{
    return relationship == other.relationship && sameText(propertyName, other.propertyName)
        && isToOne == other.isToOne && sameText(targetTable, other.targetTable)
        && sameOptionalText(foreignKeyColumn, other.foreignKeyColumn);
}

// The path operations of the data model live beside the step they produce: they
// are what queries, forms, reports and scripts use to follow a record's properties.

std::optional<RelationshipStep> Schema::relationshipStep(const QString &fromTable, const QString &property) const
{
    // The first relationship that matches wins. An unknown table or property simply matches
    // nothing and ends in nullopt.
    for (const Relationship &relationship : relationships) {
        const bool fromA = sameText(relationship.tableA, fromTable) && sameText(relationship.nameFromA, property);
        const bool fromB = sameText(relationship.tableB, fromTable) && sameText(relationship.nameFromB, property);
        if (relationship.kind == Relationship::Kind::manyToMany) {
            if (fromA)
                return RelationshipStep{relationship, property, false, relationship.tableB, std::nullopt};
            if (fromB)
                return RelationshipStep{relationship, property, false, relationship.tableA, std::nullopt};
        } else {
            // The "many" side first, so that a table related to itself reaches its
            // parent through nameFromB and its children through nameFromA.
            if (fromB)
                return RelationshipStep{relationship, property, true, relationship.tableA, relationship.foreignKeyField};
            // The foreign key named here is still a column of tableB, the target, not of the table
            // the step starts from.
            if (fromA)
                return RelationshipStep{relationship, property, false, relationship.tableB, relationship.foreignKeyField};
        }
    }
    return std::nullopt;
}

std::optional<Field> Schema::storedField(const QString &ofTable, const QString &name) const
{
    // System fields come first, so a table's own field called “revision” cannot hide the system
    // one.
    for (const Field &system : systemFields()) {
        if (sameText(system.name, name))
            return system;
    }
    if (const Table *found = TableLookup::named(*this, ofTable))
        return found->field(name);
    return std::nullopt;
}

QStringList Schema::propertyNames(const QString &ofTable) const
{
    const auto found = table(ofTable);
    if (!found)
        return {};
    QStringList names;
    for (const Field &system : systemFields())
        names.append(system.name);
    for (const Field &field : found->fields) {
        // A foreign key added by SchemaBuilder has the same name as nameFromB, so listing it here
        // too would show that property twice.
        if (!field.managedByRelationship)
            names.append(field.name);
    }
    for (const Relationship &relationship : relationships) {
        if (sameText(relationship.tableA, ofTable))
            names.append(relationship.nameFromA);
        if (sameText(relationship.tableB, ofTable))
            names.append(relationship.nameFromB);
    }
    return names;
}

std::optional<Field> Schema::field(const QString &atPath, const QString &fromTable) const
{
    // Empty pieces are dropped: “customer..name” walks like “customer.name”, and “.” gives no
    // pieces at all.
    const QStringList pieces = atPath.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return std::nullopt;
    QString current = fromTable;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const bool last = i == pieces.size() - 1;
        if (last) {
            // Stored fields go before relationships here, so a path ending in “customer” yields
            // the foreign-key field, while “customer.name” steps to the customer's table first.
            if (auto stored = storedField(current, pieces[i]))
                return stored;
        }
        const auto step = relationshipStep(current, pieces[i]);
        if (!step || !step->isToOne || last)
            return std::nullopt;
        current = step->targetTable;
    }
    return std::nullopt;
}

} // namespace brevastol
