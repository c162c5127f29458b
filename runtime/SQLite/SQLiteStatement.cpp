#include "SQLite/SQLiteStatement.h"

#include "SQLite/SQLiteConnection.h"
#include "Support/BrevastolError.h"

#include <sqlite3.h>

namespace brevastol {

SQLiteStatement::SQLiteStatement(SQLiteConnection &connection, sqlite3_stmt *handle, QString sql)
    : m_connection(connection), m_handle(handle), m_sql(std::move(sql))
{
}

SQLiteStatement::~SQLiteStatement()
{
    sqlite3_finalize(m_handle);
}

SQLiteStatement &SQLiteStatement::bind(const QList<SQLiteValue> &values)
{
    const int expected = sqlite3_bind_parameter_count(m_handle);
    if (values.size() != expected) {
        // Composed at the moment of failure, so the whole sentence is the format.
        const QString sentence = QStringLiteral("This query expects %1 value%2 but %3 %4 supplied.")
                                     .arg(expected)
                                     .arg(expected == 1 ? QString() : QStringLiteral("s"))
                                     .arg(values.size())
                                     .arg(values.size() == 1 ? QStringLiteral("was") : QStringLiteral("were"));
        throw BrevastolError(sentence, {}, m_sql);
    }
    for (int i = 0; i < values.size(); ++i) {
        const SQLiteValue &value = values.at(i);
        const int position = i + 1;
        int rc = SQLITE_OK;
        switch (value.kind()) {
        case SQLiteValue::Kind::integer:
            rc = sqlite3_bind_int64(m_handle, position, value.asInteger());
            break;
        case SQLiteValue::Kind::real:
            rc = sqlite3_bind_double(m_handle, position, value.asReal());
            break;
        case SQLiteValue::Kind::text: {
            // NUL-terminated: a NUL inside the text ends it.
            const QByteArray utf8 = value.asText().toUtf8();
            rc = sqlite3_bind_text(m_handle, position, utf8.constData(), -1, SQLITE_TRANSIENT);
            break;
        }
        case SQLiteValue::Kind::blob: {
            const QByteArray &bytes = value.asBlob();
            rc = bytes.isEmpty() ? sqlite3_bind_zeroblob(m_handle, position, 0)
                                 : sqlite3_bind_blob64(m_handle, position, bytes.constData(),
                                                       sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        case SQLiteValue::Kind::null:
            rc = sqlite3_bind_null(m_handle, position);
            break;
        }
        if (rc != SQLITE_OK)
            throw m_connection.lastError(m_sql);
    }
    return *this;
}

bool SQLiteStatement::step()
{
    const int rc = sqlite3_step(m_handle);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    throw m_connection.lastError(m_sql);
}

SQLiteValue SQLiteStatement::value(int column) const
{
    switch (sqlite3_column_type(m_handle, column)) {
    case SQLITE_INTEGER:
        return SQLiteValue::integer(sqlite3_column_int64(m_handle, column));
    case SQLITE_FLOAT:
        return SQLiteValue::real(sqlite3_column_double(m_handle, column));
    case SQLITE_BLOB: {
        const void *bytes = sqlite3_column_blob(m_handle, column);
        const int size = sqlite3_column_bytes(m_handle, column);
        if (!bytes || size <= 0)
            return SQLiteValue::blob(QByteArray());
        return SQLiteValue::blob(QByteArray(static_cast<const char *>(bytes), size));
    }
    case SQLITE_NULL:
        return SQLiteValue::null();
    default: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_handle, column));
        if (!text)
            return SQLiteValue::null();
        return SQLiteValue::text(QString::fromUtf8(text));
    }
    }
}

SQLiteRow SQLiteStatement::row() const
{
    const int count = sqlite3_column_count(m_handle);
    SQLiteRow values;
    values.reserve(count);
    for (int column = 0; column < count; ++column)
        values.append(value(column));
    return values;
}

void SQLiteStatement::forEachRow(const std::function<void(const SQLiteRow &)> &callback)
{
    for (;;) {
        const int rc = sqlite3_step(m_handle);
        if (rc == SQLITE_ROW) {
            callback(row());
            continue;
        }
        if (rc == SQLITE_DONE)
            return;
        throw m_connection.lastError(m_sql);
    }
}

QList<SQLiteRow> SQLiteStatement::allRows()
{
    QList<SQLiteRow> rows;
    forEachRow([&rows](const SQLiteRow &row) { rows.append(row); });
    return rows;
}

void SQLiteStatement::run()
{
    int rc;
    while ((rc = sqlite3_step(m_handle)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        throw m_connection.lastError(m_sql);
}

const QStringList &SQLiteStatement::columnNames()
{
    if (!m_columnNames) {
        QStringList names;
        const int count = sqlite3_column_count(m_handle);
        for (int column = 0; column < count; ++column)
            names.append(QString::fromUtf8(sqlite3_column_name(m_handle, column)));
        m_columnNames = names;
    }
    return *m_columnNames;
}

void SQLiteStatement::reset()
{
    sqlite3_reset(m_handle);
    sqlite3_clear_bindings(m_handle);
}

} // namespace brevastol
