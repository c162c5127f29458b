/*
 * Turns the data model into SQLite statements as text; nothing is run here. createEverything
 * orders the tables so that referenced ones come first, then writes each table followed by its
 * indexes. Columns come from Schema::allColumns, while foreign keys and their indexes are derived
 * from the relationships, matched to a table by name. Two small predicates decide whether a table
 * stores a given relationship, and the clause and index builders share them so that both agree.
 */
#include "Schema/SchemaSQL.h"

#include "SQLite/SQLiteConnection.h"
#include "Schema/DataModelReading.h"
#include "Schema/JsonReader.h"
#include "Schema/Schema.h"
#include "Schema/TextComparison.h"
#include "Support/BrevastolError.h"

#include <QJsonArray>
#include <algorithm>
#include <numeric>

namespace brevastol {

using SchemaSQL::IndexDefinition;

namespace {

QString quotedList(const QStringList &names)
{
    QStringList quoted;
    quoted.reserve(names.size());
    for (const QString &name : names)
        quoted.append(quoteIdentifier(name));
    return quoted.join(QStringLiteral(", "));
}

// The return after the switch covers a value outside the enumeration and falls back to the rule
// that refuses the deletion.
QString deleteAction(Relationship::DeleteRule rule)
{
    switch (rule) {
    case Relationship::DeleteRule::prevent:
        return QStringLiteral("RESTRICT");
    case Relationship::DeleteRule::cascade:
        return QStringLiteral("CASCADE");
    case Relationship::DeleteRule::nullify:
        return QStringLiteral("SET NULL");
    }
    return QStringLiteral("RESTRICT");
}

// A true result also promises that foreignKeyField holds a value, which callers rely on when they
// dereference it without a check of their own.
bool holdsForeignKeyOf(const Table &table, const Relationship &relationship)
{
    return relationship.kind == Relationship::Kind::oneToMany && sameText(relationship.tableB, table.name)
        && relationship.foreignKeyField.has_value();
}

// As above, true means joinTable and both join columns are set, so callers may dereference them
// directly. A relationship lacking any of the three is passed over.
bool isLinkTableOf(const Table &table, const Relationship &relationship)
{
    return relationship.kind == Relationship::Kind::manyToMany && relationship.joinTable
        && sameText(*relationship.joinTable, table.name) && relationship.joinColumnA && relationship.joinColumnB;
}

IndexDefinition plainIndex(const QString &table, const QString &column)
{
    return IndexDefinition{SchemaSQL::indexName(table, {column}), table, {column}, false};
}

} // namespace

// The columns keep their given order, which decides the searches a multi-column index can serve.
QString IndexDefinition::createStatement() const
{
    return QStringLiteral("CREATE ") + (unique ? QStringLiteral("UNIQUE ") : QString()) + QStringLiteral("INDEX ")
        + quoteIdentifier(name) + QStringLiteral(" ON ") + quoteIdentifier(table) + QStringLiteral(" (")
        + quotedList(columns) + QLatin1Char(')');
}

// IF EXISTS lets the statement run without an error when the index is already gone.
QString IndexDefinition::dropStatement() const
{
    return QStringLiteral("DROP INDEX IF EXISTS ") + quoteIdentifier(name);
}

QJsonObject IndexDefinition::toJson() const
{
    return QJsonObject{{QStringLiteral("name"), name},
                       {QStringLiteral("table"), table},
                       {QStringLiteral("columns"), QJsonArray::fromStringList(columns)},
                       {QStringLiteral("unique"), unique}};
}

IndexDefinition IndexDefinition::fromJson(const QJsonValue &json)
{
    return readDataModelPart([&] {
        const JsonReader reader(json);
        IndexDefinition index;
        index.name = reader.string(QStringLiteral("name"));
        index.table = reader.string(QStringLiteral("table"));
        for (const JsonReader &column : reader.member(QStringLiteral("columns")).elements())
            index.columns.append(column.string());
        index.unique = reader.boolean(QStringLiteral("unique"));
        return index;
    });
}

QString SchemaSQL::columnType(const Field &field)
{
    return field.type.storageClass();
}

// The constraints follow the type in a fixed order, so a required and unique field ends in “NOT
// NULL UNIQUE”.
QString SchemaSQL::columnDefinition(const Field &field)
{
    QString definition = quoteIdentifier(field.name) + QLatin1Char(' ') + columnType(field);
    if (field.required)
        definition += QStringLiteral(" NOT NULL");
    if (field.unique)
        definition += QStringLiteral(" UNIQUE");
    return definition;
}

// The statement is one comma-separated list of columns, then the primary key, then the foreign
// keys, because SQLite accepts table constraints only after the columns. The optional name
// replaces just the name of the table being created; foreign keys are still looked up under
// table.name, so a table can be built under another name with its full definition.
QString SchemaSQL::createTable(const Table &table, const Schema &schema, const std::optional<QString> &named)
{
    QStringList lines;
    for (const Field &column : Schema::allColumns(table))
        lines.append(QStringLiteral("    ") + columnDefinition(column));

    QStringList keyColumns;
    // The two columns of a link table form one key, so the same pair can be stored only once.
    // SQLite allows NULL in such a key, so it is the NOT NULL of the required columns that keeps
    // NULL out.
    if (table.managedByRelationship) {
        for (const Field &field : table.fields)
            keyColumns.append(field.name);
    } else {
        keyColumns.append(QStringLiteral("id"));
    }
    lines.append(QStringLiteral("    PRIMARY KEY (") + quotedList(keyColumns) + QLatin1Char(')'));

    for (const QString &clause : foreignKeyClauses(table, schema))
        lines.append(QStringLiteral("    ") + clause);

    return QStringLiteral("CREATE TABLE ") + quoteIdentifier(named.value_or(table.name)) + QStringLiteral(" (\n")
        + lines.join(QStringLiteral(",\n")) + QStringLiteral("\n)");
}

// One-to-many clauses are written only for the “many” side, since that table has the column. A
// table that is in no relationship, or only on the “one” side, gets an empty list.
QStringList SchemaSQL::foreignKeyClauses(const Table &table, const Schema &schema)
{
    const QString id = quoteIdentifier(QStringLiteral("id"));
    QStringList clauses;
    for (const Relationship &relationship : schema.relationships) {
        if (!holdsForeignKeyOf(table, relationship))
            continue;
        // For Invoices pointing at Customers with the cascade rule, this reads FOREIGN KEY
        // (customer) REFERENCES Customers(id) ON DELETE CASCADE ON UPDATE CASCADE, with the names
        // quoted.
        clauses.append(QStringLiteral("FOREIGN KEY (") + quoteIdentifier(*relationship.foreignKeyField)
                       + QStringLiteral(") REFERENCES ") + quoteIdentifier(relationship.tableA) + QLatin1Char('(') + id
                       + QStringLiteral(") ON DELETE ") + deleteAction(relationship.deleteRule)
                       + QStringLiteral(" ON UPDATE CASCADE"));
    }
    for (const Relationship &relationship : schema.relationships) {
        if (!isLinkTableOf(table, relationship))
            continue;
        const auto linkClause = [&](const QString &column, const QString &target) {
            // A link row means nothing without both of its records, so deleting either one removes
            // the row, whatever the relationship's delete rule says.
            return QStringLiteral("FOREIGN KEY (") + quoteIdentifier(column) + QStringLiteral(") REFERENCES ")
                + quoteIdentifier(target) + QLatin1Char('(') + id + QStringLiteral(") ON DELETE CASCADE");
        };
        clauses.append(linkClause(*relationship.joinColumnA, relationship.tableA));
        clauses.append(linkClause(*relationship.joinColumnB, relationship.tableB));
    }
    return clauses;
}

QList<IndexDefinition> SchemaSQL::indexes(const Table &table, const Schema &schema)
{
    QList<IndexDefinition> result;
    for (const Field &field : table.fields) {
        // A unique column already has the index its constraint brings along.
        if (field.indexed && !field.unique)
            result.append(plainIndex(table.name, field.name));
    }
    for (const Relationship &relationship : schema.relationships) {
        // SQLite does not index a foreign key by itself. Without this index, finding the records
        // that point at a row, as a deletion must, would scan the whole table.
        if (holdsForeignKeyOf(table, relationship))
            result.append(plainIndex(table.name, *relationship.foreignKeyField));
    }
    for (const Relationship &relationship : schema.relationships) {
        // The primary key starts with the first column, so it serves lookups by that one.
        if (isLinkTableOf(table, relationship))
            result.append(plainIndex(table.name, *relationship.joinColumnB));
    }
    return result;
}

// The name follows from table and columns alone, as in “index_Invoices_on_customer”, so the same
// index gets the same name each time. The table is part of it because index names are shared by
// the whole SQLite database.
QString SchemaSQL::indexName(const QString &table, const QStringList &columns)
{
    return QStringLiteral("index_") + table + QStringLiteral("_on_") + columns.join(QLatin1Char('_'));
}

// Places tables in waves: first those that need no other table, then those whose needs are all
// placed, and so on. With Customers, Invoices pointing at Customers, and a link table between the
// two, the waves are Customers, Invoices, link table. Within a wave the order of the data model is
// kept, so the same model gives the same order.
QList<Table> SchemaSQL::tablesInDependencyOrder(const Schema &schema)
{
    // Dependencies by position in the data model; a reference to a table that is
    // not there stays as a name that never gets placed.
    const qsizetype count = schema.tables.size();
    QList<QStringList> dependencies(count);
    const auto addDependency = [&](const QString &tableName, const QString &dependsOn) {
        for (qsizetype i = 0; i < count; ++i) {
            if (sameText(schema.tables[i].name, tableName)) {
                dependencies[i].append(dependsOn);
                return;
            }
        }
    };
    for (const Relationship &relationship : schema.relationships) {
        if (relationship.kind == Relationship::Kind::oneToMany) {
            // A table that points at itself would wait for itself forever, so that dependency is
            // left out. SQLite accepts a foreign key to the table being created.
            if (!sameText(relationship.tableA, relationship.tableB))
                addDependency(relationship.tableB, relationship.tableA);
        } else if (relationship.joinTable) {
            // A link table refers to both sides, so it has to wait for both. When the two sides
            // are the same table, the name is entered twice, which does no harm.
            addDependency(*relationship.joinTable, relationship.tableA);
            addDependency(*relationship.joinTable, relationship.tableB);
        }
    }

    QList<Table> ordered;
    QStringList placed;
    const auto isPlaced = [&](const QString &name) {
        return std::any_of(placed.cbegin(), placed.cend(), [&](const QString &done) { return sameText(done, name); });
    };
    QList<qsizetype> remaining(count);
    // The list holds positions 0 to count - 1, so one index reaches both a table and its
    // dependencies.
    std::iota(remaining.begin(), remaining.end(), 0);
    while (!remaining.isEmpty()) {
        QList<qsizetype> ready;
        QList<qsizetype> waiting;
        for (const qsizetype index : remaining) {
            const QStringList &needs = dependencies[index];
            // all_of is true for an empty list, which is how tables without dependencies get into
            // the first wave. The list of placed names does not change during this pass.
            if (std::all_of(needs.cbegin(), needs.cend(), isPlaced))
                ready.append(index);
            else
                waiting.append(index);
        }
        // With nothing ready, no later pass could make progress and the loop would not end. If A
        // needs B and B needs A, both are still waiting and the message names “A, B”. Tables that
        // merely depend on the circle are named too.
        if (ready.isEmpty()) {
            QStringList names;
            for (const qsizetype index : waiting)
                names.append(schema.tables[index].name);
            // Sorting keeps the message the same whatever the order of the tables in the model.
            std::sort(names.begin(), names.end());
            throw BrevastolError(QStringLiteral("These tables reference each other in a circle and cannot be created: %@. Break the circle by making one of the relationships optional."),
                                 {names.join(QStringLiteral(", "))});
        }
        // A whole wave is placed at once, so tables of one wave never depend on each other.
        for (const qsizetype index : ready) {
            ordered.append(schema.tables[index]);
            placed.append(schema.tables[index].name);
        }
        // At least one table was placed in this pass, so the list shrinks each time and the loop
        // ends after at most count passes.
        remaining = waiting;
    }
    return ordered;
}

// The statements must run in the order given: an index needs its table to exist. An empty data
// model gives an empty list, and a circle throws before any statement is returned.
QStringList SchemaSQL::createEverything(const Schema &schema)
{
    QStringList statements;
    for (const Table &table : tablesInDependencyOrder(schema)) {
        statements.append(createTable(table, schema));
        for (const IndexDefinition &index : indexes(table, schema))
            statements.append(index.createStatement());
    }
    return statements;
}

} // namespace brevastol
