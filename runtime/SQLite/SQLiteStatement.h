#pragma once

#include "SQLite/SQLiteValue.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <optional>

struct sqlite3_stmt;
struct sqlite3_mutex;

namespace brevastol {

class SQLiteConnection;

// One prepared statement of a connection. Only SQLiteConnection::prepare makes
// them; the handle is finalised when the last reference goes away.
class SQLiteStatement {
public:
    SQLiteStatement(SQLiteConnection &connection, sqlite3_stmt *handle, QString sql);
    ~SQLiteStatement();
    SQLiteStatement(const SQLiteStatement &) = delete;
    SQLiteStatement &operator=(const SQLiteStatement &) = delete;

    // Binds to the parameters 1, 2, 3 … after checking the count; returns itself.
    SQLiteStatement &bind(const QList<SQLiteValue> &values);
    SQLiteStatement &bind(std::initializer_list<SQLiteValue> values);
    // True when a row is ready, false when the statement is done.
    bool step();
    // The current row's values. The list is the statement's own and is refilled by the
    // next call: copy it (cheaply, it is shared) to keep it beyond that.
    const SQLiteRow &row() const;
    SQLiteValue value(int column) const;
    void forEachRow(const std::function<void(const SQLiteRow &)> &callback);
    QList<SQLiteRow> allRows();
    void run();
    const QStringList &columnNames();
    // Rewinds and clears every binding.
    void reset();

    const QString &sql() const { return m_sql; }
    sqlite3_stmt *handle() const { return m_handle; }

private:
    void bindValues(const SQLiteValue *values, qsizetype count);

    SQLiteConnection &m_connection;
    sqlite3_stmt *m_handle;
    QString m_sql;
    std::optional<QStringList> m_columnNames;
    // The connection's mutex, the same for the handle's whole life.
    sqlite3_mutex *m_mutex;
    // Fixed by the SQL text, so a re-preparation after a schema change keeps it.
    int m_parameterCount;
    mutable SQLiteRow m_rowBuffer;
};

} // namespace brevastol
