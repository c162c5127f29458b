#pragma once

#include "SQLite/SQLiteValue.h"
#include "Schema/Field.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace brevastol {

struct Query;
struct QueryCondition;
struct QueryOrder;
struct Schema;
class QueryOperator;

// Turns a query into one SQL statement and the values to bind to it. Paths through
// to-one relationships become LEFT JOINs with numbered aliases, shared by every path
// with the same prefix; a search text joins the table's full-text index. Record
// values never enter the SQL text: every value is a bound parameter, record ids are
// bound as their 16-byte blobs, and LIKE patterns are escaped. The compiler reads
// only the data model; it never touches a database.
class QueryCompiler {
public:
    struct ColumnReference {
        // "alias"."column"
        QString sql;
        Field field;
        QString tableName;
    };

    struct SearchJoin {
        QString join;
        QString condition;
        QString ranking;
    };

    // What the statement returns.
    struct Selection {
        enum class Kind { records, count, aggregate, grouped };
        Kind kind = Kind::records;
        // aggregate and grouped: the SQL function, written as given, so callers pass
        // only their own fixed names.
        QString function;
        // aggregate: the path of the value.
        QString path;
        // grouped: the value path (none: count the rows) and the group path.
        std::optional<QString> valuePath;
        QString groupPath;
        // records: the SELECT list, where the caller keeps recordColumns of the root table
        // (none: worked out from the data model).
        QString columns;

        static Selection records(QString columns = {})
        {
            Selection selection;
            selection.columns = std::move(columns);
            return selection;
        }
        static Selection count() { return {Kind::count, {}, {}, {}, {}}; }
        static Selection aggregate(QString function, QString path)
        {
            return {Kind::aggregate, std::move(function), std::move(path), {}, {}};
        }
        static Selection grouped(QString function, std::optional<QString> valuePath, QString groupPath)
        {
            return {Kind::grouped, std::move(function), {}, std::move(valuePath), std::move(groupPath)};
        }
    };

    struct Compiled {
        QString sql;
        // One per "?" in sql, in order.
        QList<SQLiteValue> bindings;
        bool operator==(const Compiled &other) const = default;
    };

    // A compiler for one compilation, or for fieldForPath lookups on one root table.
    // It keeps a reference to the schema, which must outlive it.
    QueryCompiler(const Schema &schema, QString rootTable);

    // Throws BrevastolError before returning any SQL when the query does not fit the
    // data model or a value does not fit its field.
    static Compiled compile(const Query &query, const Schema &schema, const Selection &selection = Selection::records());
    // The SELECT list that materialises records of the table: every column but file
    // and picture columns, which a record loads only when they are read.
    static QString recordColumns(const QString &tableName, const Schema &schema);
    // The stored field a path leads to through to-one steps; a path that ends on a
    // relationship does not count. Throws BrevastolError.
    Field fieldForPath(const QString &path) const;
    // The stored value a column of the field is compared with for a value of a condition:
    // the id of a value that stands for a record, else the field's storage value. Throws
    // the field's BrevastolError for a value that does not convert.
    static SQLiteValue comparedValue(const QVariant &value, const Field &field, const QString &tableName);

private:
    std::optional<SearchJoin> searchJoin(const Query &query);
    QString whereClause(const QList<QueryCondition> &conditions);
    QString orderClause(const QList<QueryOrder> &orders);
    QString selectClause(const Selection &selection);
    ColumnReference columnReference(const QString &path);
    QString sql(const QueryCondition &condition);
    QString comparison(const ColumnReference &column, QueryOperator operation, const QVariant &value);
    QString patternText(const QVariant &value, QueryOperator operation) const;
    SQLiteValue storageValue(const QVariant &value, const ColumnReference &column) const;
    QString bind(SQLiteValue value);

    const Schema &m_schema;
    QString m_rootTable;
    QStringList m_joinClauses;
    QHash<QString, QString> m_aliasForPath;
    QList<SQLiteValue> m_bindings;
    std::optional<QString> m_groupColumnSQL;
};

} // namespace brevastol
