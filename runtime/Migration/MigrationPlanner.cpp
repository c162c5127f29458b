/*
 * Works out, from two data models alone, the ordered steps that turn a database of one into the
 * other. plan pairs tables by id, then by name, and gives each pair a TableDiff that collects
 * column changes and the reasons why they cannot be made in place. One such reason replaces the
 * pair's single column steps with a rebuild, filled as columnMapping says. In a TableDiff,
 * computeFieldChanges must run before computeStructuralChanges, which reads the renames it found.
 * Steps gather in separate lists and are joined at the end, so that index removals come first and
 * index creations last.
 */
#include "Migration/MigrationPlanner.h"

#include "SQLite/SQLiteConnection.h"
#include "Schema/Schema.h"
#include "Schema/SchemaSQL.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace brevastol {

namespace {

using ColumnMapping = MigrationStep::ColumnMapping;

QString quoted(const QString &name)
{
    return QStringLiteral("“") + name + QStringLiteral("”");
}

// Scales outside 0 to 6 count as the nearest limit, so a change from 7 to 9 compares 6 with 6 and
// is no change.
qint64 clampedScale(qint64 scale)
{
    return std::clamp<qint64>(scale, 0, 6);
}

// Both amounts, stored with a different number of decimal places.
bool amountScaleChanges(const Field &from, const Field &to)
{
    return from.type == FieldType::amount && to.type == FieldType::amount
        && clampedScale(from.scale) != clampedScale(to.scale);
}

// How a kept column (or one that reuses an old column's name) is carried into the rebuilt table.
ColumnMapping carriedOver(const Field &from, const Field &to)
{
    ColumnMapping mapping;
    // The two names may differ, which is how a rebuild carries out a rename without a step of its
    // own.
    mapping.target = to.name;
    mapping.source = from.name;
    if (from.type != to.type) {
        // castTo is set for a changed type only, and MigrationStep::isDestructive takes its
        // presence to mean that values may be lost. The scales are passed on as the models state
        // them, not clamped.
        mapping.castTo = to.type.storageClass();
        mapping.sourceType = from.type;
        mapping.targetType = to.type;
        mapping.sourceScale = from.scale;
        mapping.targetScale = to.scale;
    } else if (amountScaleChanges(from, to)) {
        // Amounts are minor units: 12.34 at two places is 1234, at three 12340.
        mapping.sourceType = from.type;
        mapping.targetType = to.type;
        mapping.sourceScale = from.scale;
        mapping.targetScale = to.scale;
    }
    if (to.required && !from.required)
        mapping.fallbackSQL = MigrationPlanner::fallbackSQL(to.type);
    return mapping;
}

// The comparison of one table as the database has it with the same table in the target model.
struct TableDiff {
    struct Rename {
        QString from;
        QString to;
        bool operator==(const Rename &) const = default;
    };

    Table currentTable;
    Table targetTable;
    // Held by reference, so both models must outlive the diff; plan keeps each TableDiff within
    // one pass of its loop.
    const Schema &currentSchema;
    const Schema &targetSchema;
    QList<Field> addedFields;
    QStringList droppedColumns;
    QList<Rename> renamedColumns;
    QStringList warnings;
    QStringList rebuildReasons;

    // Members are initialised in the order of their declaration, so these two lists must stay
    // below the tables they are built from. plan leaves them out of its braces to let these
    // initialisers run.
    QList<Field> currentColumns = Schema::allColumns(currentTable);
    QList<Field> targetColumns = Schema::allColumns(targetTable);

    std::optional<Field> currentColumnWithId(const QString &id) const
    {
        for (const Field &column : currentColumns) {
            if (column.id == id)
                return column;
        }
        return std::nullopt;
    }

    QSet<QString> ids(const QList<Field> &columns) const
    {
        QSet<QString> result;
        for (const Field &column : columns)
            result.insert(column.id);
        return result;
    }

    // Names that a removed column had and an added column has again.
    QSet<QString> reusedNames() const
    {
        const QSet<QString> currentIds = ids(currentColumns);
        const QSet<QString> targetIds = ids(targetColumns);
        // A name counts as removed only when its column's id is gone from the target. A renamed
        // column keeps its id, so the name it gives up is not treated as reused.
        QSet<QString> removed;
        for (const Field &column : currentColumns) {
            if (!targetIds.contains(column.id))
                removed.insert(column.name);
        }
        QSet<QString> reused;
        for (const Field &column : targetColumns) {
            // If the old model has field 1 named note and the target has field 2 named note
            // instead, field 1 is removed, field 2 is new, and note is reused.
            if (!currentIds.contains(column.id) && removed.contains(column.name))
                reused.insert(column.name);
        }
        return reused;
    }

    // The removed column whose name a new column takes over.
    std::optional<Field> reusedColumn(const QString &name) const
    {
        const QSet<QString> targetIds = ids(targetColumns);
        for (const Field &column : currentColumns) {
            if (!targetIds.contains(column.id) && column.name == name)
                return column;
        }
        return std::nullopt;
    }

    void computeFieldChanges()
    {
        const QSet<QString> currentIds = ids(currentColumns);
        const QSet<QString> targetIds = ids(targetColumns);
        const QSet<QString> reused = reusedNames();

        for (const Field &column : targetColumns) {
            // A reused name gets no step here or in the loop over the old columns: a column of
            // that name already exists, and adding it again would fail.
            if (currentIds.contains(column.id) || reused.contains(column.name))
                continue;
            addedFields.append(column);
            // SQLite adds a NOT NULL column only with a default other than NULL, and it cannot add
            // a UNIQUE one, so both cases take a rebuild.
            if (column.required)
                rebuildReasons.append(QStringLiteral("the new required field ") + quoted(column.name)
                                      + QStringLiteral(" needs a value in every existing record"));
            if (column.unique)
                rebuildReasons.append(QStringLiteral("the new field ") + quoted(column.name) + QStringLiteral(" must be unique"));
        }

        for (const Field &column : currentColumns) {
            if (targetIds.contains(column.id) || reused.contains(column.name))
                continue;
            droppedColumns.append(column.name);
            // SQLite refuses to drop a column that is UNIQUE or part of an index, so its removal
            // takes a rebuild too.
            if (column.indexed || column.unique)
                rebuildReasons.append(QStringLiteral("the indexed field ") + quoted(column.name)
                                      + QStringLiteral(" is being removed"));
            // A column managed by a relationship goes without a warning, though its removal is
            // still recorded above.
            if (!column.managedByRelationship)
                warnings.append(QStringLiteral("Field ") + quoted(currentTable.name + QLatin1Char('.') + column.name)
                                + QStringLiteral(" will be removed and its values discarded."));
        }

        const QString &t = currentTable.name;
        for (const Field &column : targetColumns) {
            // Kept columns are matched by id, so one that is renamed and changes its type at the
            // same time is seen as both.
            const auto current = currentColumnWithId(column.id);
            if (!current)
                continue;
            const QString &n = column.name;
            if (current->name != n)
                renamedColumns.append({current->name, n});
            // No kind of step alters a column's type, scale, required flag or uniqueness in place,
            // so each of these differences adds a rebuild reason. A rename alone adds none.
            if (current->type != column.type) {
                const QString oldName = current->type.displayName();
                const QString newName = column.type.displayName();
                rebuildReasons.append(QStringLiteral("the type of ") + quoted(n) + QStringLiteral(" changes from ") + oldName
                                      + QStringLiteral(" to ") + newName);
                if (current->type.conversionLosesData(column.type))
                    warnings.append(QStringLiteral("Changing ") + quoted(t + QLatin1Char('.') + n) + QStringLiteral(" from ")
                                    + oldName + QStringLiteral(" to ") + newName
                                    + QStringLiteral(" cannot keep every existing value. Values that do not fit become empty, and decimal places are dropped."));
            } else if (amountScaleChanges(*current, column)) {
                const qint64 from = clampedScale(current->scale);
                const qint64 to = clampedScale(column.scale);
                rebuildReasons.append(QStringLiteral("the decimal places of ") + quoted(n) + QStringLiteral(" change from ")
                                      + QString::number(from) + QStringLiteral(" to ") + QString::number(to));
                // More places only multiply the stored number, but fewer round it: 12.345 is
                // stored as 12345 at three places and becomes 1235 at two, which reads as 12.35.
                if (to < from)
                    warnings.append(QStringLiteral("Changing ") + quoted(t + QLatin1Char('.') + n) + QStringLiteral(" from ")
                                    + QString::number(from) + QStringLiteral(" to ") + QString::number(to)
                                    + QStringLiteral(" decimal places rounds its existing values."));
            }
            if (current->required && !column.required)
                rebuildReasons.append(quoted(n) + QStringLiteral(" is no longer required"));
            if (!current->required && column.required) {
                rebuildReasons.append(quoted(n) + QStringLiteral(" becomes a required field"));
                warnings.append(quoted(t + QLatin1Char('.') + n)
                                + QStringLiteral(" becomes required. Records without a value will block the change."));
            }
            if (current->unique != column.unique)
                rebuildReasons.append(QStringLiteral("the uniqueness of ") + quoted(n) + QStringLiteral(" changes"));
        }
    }

    void computeStructuralChanges()
    {
        QStringList currentClauses = SchemaSQL::foreignKeyClauses(currentTable, currentSchema);
        const QStringList targetClauses = SchemaSQL::foreignKeyClauses(targetTable, targetSchema);
        // The old clauses take on this table's new names before the comparison; otherwise a plain
        // rename of a key column would look like a changed relationship and force a rebuild.
        // Replacing the quoted form keeps a rename of id from touching order_id.
        for (QString &clause : currentClauses) {
            for (const Rename &rename : renamedColumns)
                clause.replace(quoteIdentifier(rename.from), quoteIdentifier(rename.to));
            if (currentTable.name != targetTable.name)
                clause.replace(quoteIdentifier(currentTable.name), quoteIdentifier(targetTable.name));
        }
        // Compared as sets, so listing the same clauses in another order is no change.
        const QSet<QString> before(currentClauses.cbegin(), currentClauses.cend());
        const QSet<QString> after(targetClauses.cbegin(), targetClauses.cend());
        if (before != after)
            rebuildReasons.append(QStringLiteral("its relationships changed"));
    }

    QList<ColumnMapping> columnMapping() const
    {
        const QSet<QString> reused = reusedNames();
        QList<ColumnMapping> mappings;
        // Gives one mapping per target column, in the target's order. A dropped column appears in
        // no mapping, so the rebuild has no source that would carry its values over.
        for (const Field &column : targetColumns) {
            if (const auto current = currentColumnWithId(column.id)) {
                mappings.append(carriedOver(*current, column));
                continue;
            }
            // A field deleted and made again under the same name keeps the old column's
            // values, as it does when the table is not rebuilt.
            if (reused.contains(column.name)) {
                if (const auto old = reusedColumn(column.name)) {
                    mappings.append(carriedOver(*old, column));
                    continue;
                }
            }
            // A new column has no source. When it is optional it has no fallback either, so its
            // mapping holds just the target name.
            ColumnMapping mapping;
            mapping.target = column.name;
            if (column.required)
                mapping.fallbackSQL = MigrationPlanner::fallbackSQL(column.type);
            mappings.append(mapping);
        }
        return mappings;
    }
};

} // namespace

QString MigrationPlanner::fallbackSQL(FieldType type)
{
    switch (type) {
    case FieldType::text:
        return QStringLiteral("''");
    case FieldType::integer:
    // Zero minor units are the same amount at every scale, so no factor is needed.
    case FieldType::amount:
    case FieldType::boolean:
        return QStringLiteral("0");
    case FieldType::decimal:
        return QStringLiteral("0.0");
    case FieldType::date:
        return QStringLiteral("'1970-01-01'");
    case FieldType::time:
        return QStringLiteral("'00:00:00'");
    case FieldType::timestamp:
        return QStringLiteral("'1970-01-01T00:00:00.000Z'");
    case FieldType::image:
    case FieldType::file:
        // An empty blob is not NULL, so it satisfies a required column.
        return QStringLiteral("x''");
    case FieldType::uuid:
        // SQLite evaluates this anew for each row, so filled rows do not share one identifier as
        // they would with a fixed literal.
        return QStringLiteral("randomblob(16)");
    }
    return QStringLiteral("NULL");
}

MigrationPlan MigrationPlanner::plan(const Schema &current, const Schema &target)
{
    MigrationPlan plan;
    plan.fromVersion = current.version;
    plan.toVersion = target.version;

    QSet<QString> targetIds;
    for (const Table &table : target.tables)
        targetIds.insert(table.id);
    // Maps an id to a position in current.tables; should an id occur twice, the later table takes
    // the place of the earlier one.
    QHash<QString, qsizetype> currentById;
    for (qsizetype i = 0; i < current.tables.size(); ++i)
        currentById.insert(current.tables[i].id, i);

    // Old tables whose id the target lacks. Matching by name takes tables out of this list, and
    // those left at the end are dropped.
    QList<Table> unmatched;
    for (const Table &table : current.tables) {
        if (!targetIds.contains(table.id))
            unmatched.append(table);
    }

    struct Pair {
        Table current;
        Table target;
    };
    QList<Pair> pairs;
    QSet<QString> newTableIds;
    QStringList recognisedByName;
    for (const Table &table : target.tables) {
        if (const auto found = currentById.constFind(table.id); found != currentById.constEnd()) {
            pairs.append({current.tables[*found], table});
            continue;
        }
        const auto sameName = std::find_if(unmatched.begin(), unmatched.end(),
                                           [&](const Table &candidate) { return candidate.name == table.name; });
        if (sameName != unmatched.end()) {
            // The table is copied into the pair before erase makes the iterator invalid. Removing
            // it from the list keeps a second target table from claiming it and spares it the drop
            // at the end.
            pairs.append({*sameName, table});
            unmatched.erase(sameName);
            recognisedByName.append(table.name);
            continue;
        }
        newTableIds.insert(table.id);
    }
    if (!recognisedByName.isEmpty()) {
        // Sorting makes the sentence independent of the order of the tables in the model.
        std::sort(recognisedByName.begin(), recognisedByName.end());
        plan.warnings.append(QStringLiteral("Recognized by name rather than by identity: ")
                             + recognisedByName.join(QStringLiteral(", "))
                             + QStringLiteral(". The data is kept. This happens when a schema was rebuilt or a relationship was deleted and made again."));
    }

    // Kept apart from the index lists because an index may have to go before these steps or can
    // only be made after them.
    QList<MigrationStep> mainSteps;
    QStringList indexesToDrop;
    QList<SchemaSQL::IndexDefinition> newTableIndexes;
    QList<SchemaSQL::IndexDefinition> changedTableIndexes;

    // Table renames lead the main steps, since the steps that follow address a table by its target
    // name.
    for (const Pair &pair : pairs) {
        if (pair.current.name != pair.target.name)
            mainSteps.append(MigrationStep::renameTable(pair.current.name, pair.target.name));
    }

    // A new table comes after the tables it references. The order is worked out even when no table
    // is new, so a circle in the target throws here in either case.
    for (const Table &table : SchemaSQL::tablesInDependencyOrder(target)) {
        if (!newTableIds.contains(table.id))
            continue;
        mainSteps.append(MigrationStep::createTable(table.name));
        newTableIndexes.append(SchemaSQL::indexes(table, target));
    }

    for (const Pair &pair : pairs) {
        TableDiff diff{pair.current, pair.target, current, target, {}, {}, {}, {}, {}};
        diff.computeFieldChanges();
        diff.computeStructuralChanges();
        plan.warnings.append(diff.warnings);
        const QString &name = pair.target.name;
        // The rebuild stands for all changes of this table: renames and additions are part of the
        // mapping, and the continue also skips the index comparison, so no index steps are planned
        // for it.
        if (!diff.rebuildReasons.isEmpty()) {
            mainSteps.append(MigrationStep::rebuildTable(name, diff.rebuildReasons.join(QStringLiteral("; ")),
                                                         diff.columnMapping()));
            continue;
        }
        // Renames go before additions to free the old names. If field 1 changes from a to b and a
        // new field 2 is called a, adding a first would meet a duplicate column.
        for (const TableDiff::Rename &rename : diff.renamedColumns)
            mainSteps.append(MigrationStep::renameColumn(name, rename.from, rename.to));
        for (const Field &field : diff.addedFields)
            mainSteps.append(MigrationStep::addColumn(name, field));
        for (const QString &column : diff.droppedColumns)
            mainSteps.append(MigrationStep::dropColumn(name, column));

        // Indexes are compared by name alone: one found on both sides gets no step, one found only
        // before is dropped, and one found only after is created.
        const QList<SchemaSQL::IndexDefinition> before = SchemaSQL::indexes(pair.current, current);
        const QList<SchemaSQL::IndexDefinition> after = SchemaSQL::indexes(pair.target, target);
        const auto hasName = [](const QList<SchemaSQL::IndexDefinition> &list, const QString &indexName) {
            return std::any_of(list.cbegin(), list.cend(),
                               [&](const SchemaSQL::IndexDefinition &index) { return index.name == indexName; });
        };
        for (const SchemaSQL::IndexDefinition &index : before) {
            if (!hasName(after, index.name))
                indexesToDrop.append(index.name);
        }
        for (const SchemaSQL::IndexDefinition &index : after) {
            if (!hasName(before, index.name))
                changedTableIndexes.append(index);
        }
    }

    // What remains matched neither by id nor by name. A table managed by a relationship is dropped
    // without a warning.
    for (const Table &table : unmatched) {
        mainSteps.append(MigrationStep::dropTable(table.name));
        if (!table.managedByRelationship)
            plan.warnings.append(QStringLiteral("Table ") + quoted(table.name)
                                 + QStringLiteral(" and all of its records will be deleted."));
    }

    // Index removals run first because SQLite will not drop a column that an index still uses, and
    // because index names are shared by the whole database, so an old name must be free before it
    // is used again.
    for (const QString &name : indexesToDrop)
        plan.steps.append(MigrationStep::dropIndex(name));
    plan.steps.append(mainSteps);
    // Indexes are created last, when the tables and columns they cover exist under their target
    // names.
    for (const SchemaSQL::IndexDefinition &index : newTableIndexes)
        plan.steps.append(MigrationStep::createIndex(index));
    for (const SchemaSQL::IndexDefinition &index : changedTableIndexes)
        plan.steps.append(MigrationStep::createIndex(index));
    return plan;
}

} // namespace brevastol
