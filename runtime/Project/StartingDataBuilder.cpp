/*
 * Turns a starting-data choice into the bytes of a database copy, and counts the rows of the
 * visible tables.
 */
#include "Project/StartingDataBuilder.h"

#include "Data/DatabaseSession.h"
#include "Data/Queries/Query.h"
#include "Data/RecordStore.h"
#include "Project/StartingData.h"
#include "Schema/Schema.h"
#include "Support/BrevastolError.h"

#include <QSet>

namespace brevastol::StartingDataBuilder {

std::optional<QByteArray> build(DatabaseSession &from, const Schema &schema, const StartingData &choice,
                                const std::optional<DatabaseKey> &key)
{
    if (choice.isEmpty())
        return std::nullopt;
    // The store is given table names, not ids. A choice whose ids match no table still gets here,
    // with an empty set, since isEmpty() just looks for chosen ids.
    QSet<QString> kept;
    for (const Table &table : choice.tables(schema))
        kept.insert(table.name);
    return from.store().portableCopy(kept, key);
}

QMap<QString, qint64> rowCounts(DatabaseSession &session, const Schema &schema)
{
    QMap<QString, qint64> counts;
    for (const Table &table : schema.visibleTables()) {
        qint64 rows = 0;
        // The insert below runs after a failed count too, so the table keeps its entry.
        try {
            rows = session.count(Query(table.name));
        } catch (const BrevastolError &) {
        }
        counts.insert(table.name, rows);
    }
    return counts;
}

} // namespace brevastol::StartingDataBuilder
