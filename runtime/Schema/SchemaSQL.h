#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace brevastol {

struct Field;
struct Schema;
struct Table;

// The SQL that creates a data model's tables, keys and indexes, and the order in
// which the tables can be created. Statements are returned, never run; the
// full-text tables are SearchIndex's business.
namespace SchemaSQL {

// One index of a table. The migration planner compares old and new definitions
// member by member to decide which indexes to drop and create.
struct IndexDefinition {
    QString name;
    QString table;
    QStringList columns;
    bool unique = false;

    QString createStatement() const;
    QString dropStatement() const;

    bool operator==(const IndexDefinition &other) const = default;
    QJsonObject toJson() const;
    static IndexDefinition fromJson(const QJsonValue &json);
};

// "TEXT", "INTEGER", "REAL" or "BLOB".
QString columnType(const Field &field);
// The quoted name, the column type, then NOT NULL and UNIQUE where they apply.
QString columnDefinition(const Field &field);
// The table's CREATE TABLE statement, under `named` when given.
QString createTable(const Table &table, const Schema &schema, const std::optional<QString> &named = std::nullopt);
// One clause per foreign key the table holds. Identical relationships give
// identical texts, because the planner compares them to spot a rebuild.
QStringList foreignKeyClauses(const Table &table, const Schema &schema);
QList<IndexDefinition> indexes(const Table &table, const Schema &schema);
// "index_" + table + "_on_" + columns joined by "_", unquoted.
QString indexName(const QString &table, const QStringList &columns);
// Waves of tables, each after every table it references. Throws BrevastolError
// naming the tables left over when they reference each other in a circle.
QList<Table> tablesInDependencyOrder(const Schema &schema);
// Every CREATE TABLE and CREATE INDEX statement of the data model, in running order.
QStringList createEverything(const Schema &schema);

} // namespace SchemaSQL

} // namespace brevastol
