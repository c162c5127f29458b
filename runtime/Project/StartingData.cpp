/*
 * Resolves a choice of tables against a schema and says what ships, what was not chosen and which
 * shipped tables refer to one that stays behind. The extent decides first: the chosen ids matter
 * just under `only`. danglingReferences builds on tables, so both agree on what ships. read and
 * toJson carry the same two keys.
 */
#include "Project/StartingData.h"

#include "Schema/JsonReader.h"
#include "Schema/Schema.h"

#include <QJsonArray>
#include <algorithm>

namespace brevastol {

QString StartingData::rawValue(Extent extent)
{
    switch (extent) {
    case Extent::nothing:
        return QStringLiteral("nothing");
    case Extent::everything:
        return QStringLiteral("everything");
    case Extent::only:
        return QStringLiteral("only");
    }
    return QStringLiteral("nothing");
}

bool StartingData::isEmpty() const
{
    // Under `only` a single chosen id is enough to count as not empty; whether the schema still
    // has a table with that id is not looked at here.
    switch (extent) {
    case Extent::nothing:
        return true;
    case Extent::everything:
        return false;
    case Extent::only:
        return tableIdentities.isEmpty();
    }
    return true;
}

QList<Table> StartingData::tables(const Schema &schema) const
{
    switch (extent) {
    case Extent::nothing:
        return {};
    case Extent::everything:
        return schema.tables;
    case Extent::only:
        break;
    }
    // Ids decide what ships. Names are gathered beside them because a relationship refers to its
    // two tables by name. The choice is matched against the visible tables, so an id of another
    // table has no effect here.
    QSet<QString> shippedIds;
    QSet<QString> chosenNames;
    for (const Table &table : schema.visibleTables()) {
        if (tableIdentities.contains(table.id)) {
            shippedIds.insert(table.id);
            chosenNames.insert(table.name);
        }
    }
    for (const Table &table : schema.tables) {
        if (!table.managedByRelationship)
            continue;
        // A link table between Students and Courses is added when both were chosen, not when just
        // one was. A relationship name that is not found adds nothing.
        const auto relationship = std::find_if(schema.relationships.cbegin(), schema.relationships.cend(),
                                               [&](const Relationship &r) { return r.name == *table.managedByRelationship; });
        if (relationship != schema.relationships.cend() && chosenNames.contains(relationship->tableA)
            && chosenNames.contains(relationship->tableB))
            shippedIds.insert(table.id);
    }
    // Walking the schema once more restores its table order, which a set of ids does not hold.
    QList<Table> shipped;
    for (const Table &table : schema.tables) {
        if (shippedIds.contains(table.id))
            shipped.append(table);
    }
    return shipped;
}

QList<StartingData::DanglingReference> StartingData::danglingReferences(const Schema &schema) const
{
    if (extent != Extent::only)
        return {};
    QSet<QString> shipped;
    for (const Table &table : tables(schema))
        shipped.insert(table.name);
    QList<DanglingReference> references;
    for (const Relationship &relationship : schema.relationships) {
        const bool a = shipped.contains(relationship.tableA);
        const bool b = shipped.contains(relationship.tableB);
        switch (relationship.kind) {
        case Relationship::Kind::manyToMany:
            // When just one end ships, its links have nothing to reach on the other side. When
            // both ends or neither ship, nothing is reported.
            if (a && !b)
                references.append({relationship.tableA, relationship.tableB});
            if (b && !a)
                references.append({relationship.tableB, relationship.tableA});
            break;
        case Relationship::Kind::oneToMany:
            // Only the "many" side points at the other; a shipped "one" side lacks nothing.
            if (b && !a)
                references.append({relationship.tableB, relationship.tableA});
            break;
        }
    }
    std::stable_sort(references.begin(), references.end(), [](const DanglingReference &x, const DanglingReference &y) {
        if (x.table != y.table)
            return x.table < y.table;
        return x.missing < y.missing;
    });
    return references;
}

QList<Table> StartingData::unselectedTables(const Schema &schema) const
{
    if (extent != Extent::only)
        return {};
    QList<Table> unselected;
    for (const Table &table : schema.visibleTables()) {
        if (!tableIdentities.contains(table.id))
            unselected.append(table);
    }
    return unselected;
}

QJsonObject StartingData::toJson() const
{
    // Sorted because a QSet iterates in no fixed order.
    QStringList identities(tableIdentities.cbegin(), tableIdentities.cend());
    std::sort(identities.begin(), identities.end());
    return {{QStringLiteral("extent"), rawValue(extent)},
            {QStringLiteral("tableIdentities"), QJsonArray::fromStringList(identities)}};
}

StartingData StartingData::read(const JsonReader &reader)
{
    StartingData data;
    // Kept as a reader of its own so that an unknown word is reported through the member it came
    // from.
    const JsonReader extentReader = reader.member(QStringLiteral("extent"));
    const QString extent = extentReader.string();
    if (extent == QLatin1String("nothing"))
        data.extent = Extent::nothing;
    else if (extent == QLatin1String("everything"))
        data.extent = Extent::everything;
    else if (extent == QLatin1String("only"))
        data.extent = Extent::only;
    else
        extentReader.fail(QStringLiteral("“%1” is not one of nothing, everything, only").arg(extent));
    // The ids are read whatever the extent, so a list saved next to `everything` survives a round
    // trip. A repeated id is held once.
    for (const JsonReader &identity : reader.member(QStringLiteral("tableIdentities")).elements())
        data.tableIdentities.insert(identity.string());
    return data;
}

} // namespace brevastol
