#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace brevastol {

class SQLiteConnection;
struct Field;
struct Schema;
struct Table;

// The full-text index of searchable tables: one FTS5 table per source table,
// named after it with "_search", kept in step by three triggers. Holds no state;
// every operation works on the data model and the connection it is given.
namespace SearchIndex {

// "<table>_search".
QString tableName(const QString &sourceTable);
// The table's own text fields that no relationship manages, in field order.
QList<Field> indexedFields(const Table &table);
// Not a link table and at least one indexed field, whether or not it is switched on.
bool isIndexable(const Table &table);
// Switched on and indexable: only these tables have an index table.
bool isSearchable(const Table &table);

// Its columns: "recordId", then one per indexed field, named like the field unless the
// name is the full-text engine's own or the index's (then it is numbered).
QString createStatement(const Table &table);
// Insert, delete and update trigger, in that order.
QStringList triggerStatements(const Table &table);
// The names of those three triggers, in the same order.
QStringList triggerNames(const QString &sourceTable);

// Copies every row of the source table into its (empty) index table.
void fill(const Table &table, SQLiteConnection &connection);
// Brings the database's index tables in line with the data model: drops the ones
// no table wants, creates missing or changed ones, and rebuilds any whose triggers
// are gone or different, refilling it from the source rows. Opens no transaction.
void synchronise(const Schema &schema, SQLiteConnection &connection);

// The FTS5 match expression for a search text typed by a person: its words in
// double quotes, all required, the last one as a prefix. Nothing when no word is left.
std::optional<QString> matchExpression(const QString &searchText);
// The words of a search text as the match expression takes them.
QStringList searchWords(const QString &searchText);

// Searches longer than this, or with more words, are refused before they reach the index.
inline constexpr qsizetype longestSearch = 1000;
inline constexpr qsizetype mostSearchWords = 32;
// Throws BrevastolError for a search text beyond those bounds.
void requireSearchable(const QString &searchText);

// The FTS5 tables of the database whose names end in "_search". Ordinary tables
// never count, whatever their names.
QStringList existingIndexTables(SQLiteConnection &connection);
// Drops one index table and the three triggers named after its source table.
void drop(const QString &indexTable, SQLiteConnection &connection);

} // namespace SearchIndex

} // namespace brevastol
