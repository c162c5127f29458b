#include "SQLite/SQLiteStatement.h"

#include "SQLite/SQLiteConnection.h"
#include "Support/BrevastolError.h"

#include <QStringEncoder>
#include <QVarLengthArray>
#include <sqlite3.h>

namespace brevastol {

namespace {

// Reads the protected column value in its own type, straight from the library.
SQLiteValue columnValue(sqlite3_value *value)
{
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        return SQLiteValue::integer(sqlite3_value_int64(value));
    case SQLITE_FLOAT:
        return SQLiteValue::real(sqlite3_value_double(value));
    case SQLITE_BLOB: {
        const void *bytes = sqlite3_value_blob(value);
        const int size = sqlite3_value_bytes(value);
        if (!bytes || size <= 0)
            return SQLiteValue::blob(QByteArray());
        return SQLiteValue::blob(QByteArray(static_cast<const char *>(bytes), size));
    }
    case SQLITE_NULL:
        return SQLiteValue::null();
    default: {
        // Read with its length, so a NUL inside the text is kept like any other character.
        const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(value));
        if (!text)
            return SQLiteValue::null();
        return SQLiteValue::text(QString::fromUtf8(text, sqlite3_value_bytes(value)));
    }
    }
}

// Column values are only safe to read while the handle's (recursive) mutex is held;
// holding it once for a whole row also spares a locking per accessor.
class HandleLock {
public:
    explicit HandleLock(sqlite3_mutex *mutex) : m_mutex(mutex) { sqlite3_mutex_enter(m_mutex); }
    ~HandleLock() { sqlite3_mutex_leave(m_mutex); }
    HandleLock(const HandleLock &) = delete;
    HandleLock &operator=(const HandleLock &) = delete;

private:
    sqlite3_mutex *m_mutex;
};

} // namespace

SQLiteStatement::SQLiteStatement(SQLiteConnection &connection, sqlite3_stmt *handle, QString sql)
    : m_connection(connection), m_handle(handle), m_sql(std::move(sql)),
      m_mutex(sqlite3_db_mutex(sqlite3_db_handle(handle))), m_parameterCount(sqlite3_bind_parameter_count(handle))
{
}

SQLiteStatement::~SQLiteStatement()
{
    sqlite3_finalize(m_handle);
}

SQLiteStatement &SQLiteStatement::bind(const QList<SQLiteValue> &values)
{
    bindValues(values.constData(), values.size());
    return *this;
}

SQLiteStatement &SQLiteStatement::bind(std::initializer_list<SQLiteValue> values)
{
    bindValues(values.begin(), qsizetype(values.size()));
    return *this;
}

void SQLiteStatement::bindValues(const SQLiteValue *values, qsizetype count)
{
    const int expected = m_parameterCount;
    if (count != expected) {
        // Composed at the moment of failure, so the whole sentence is the format.
        const QString sentence = QStringLiteral("This query expects %1 value%2 but %3 %4 supplied.")
                                     .arg(expected)
                                     .arg(expected == 1 ? QString() : QStringLiteral("s"))
                                     .arg(count)
                                     .arg(count == 1 ? QStringLiteral("was") : QStringLiteral("were"));
        throw BrevastolError(sentence, {}, m_sql);
    }
    if (count == 0)
        return;
    // Each binding call takes the handle's mutex itself; holding it across several spares
    // all but the first of those lockings, and for a single value it would only add one.
    std::optional<HandleLock> lock;
    if (count > 1)
        lock.emplace(m_mutex);
    for (qsizetype i = 0; i < count; ++i) {
        const SQLiteValue &value = values[i];
        const int position = int(i) + 1;
        int rc = SQLITE_OK;
        switch (value.kind()) {
        case SQLiteValue::Kind::integer:
            rc = sqlite3_bind_int64(m_handle, position, value.asInteger());
            break;
        case SQLiteValue::Kind::real:
            rc = sqlite3_bind_double(m_handle, position, value.asReal());
            break;
        case SQLiteValue::Kind::text: {
            // Encoded on the stack for ordinary lengths: the library copies the bytes anyway.
            // Bound with its length, so a NUL inside the text does not end it.
            const QString &text = value.asText();
            QStringEncoder encoder(QStringEncoder::Utf8);
            QVarLengthArray<char, 1024> utf8(encoder.requiredSpace(text.size()));
            const char *end = encoder.appendToBuffer(utf8.data(), text);
            rc = sqlite3_bind_text64(m_handle, position, utf8.constData(), sqlite3_uint64(end - utf8.constData()),
                                     SQLITE_TRANSIENT, SQLITE_UTF8);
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
            m_connection.fail(m_sql);
    }
}

bool SQLiteStatement::step()
{
    const int rc = sqlite3_step(m_handle);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    m_connection.fail(m_sql);
}

SQLiteValue SQLiteStatement::value(int column) const
{
    const HandleLock lock(m_mutex);
    return columnValue(sqlite3_column_value(m_handle, column));
}

const SQLiteRow &SQLiteStatement::row() const
{
    const int count = sqlite3_column_count(m_handle);
    // The row buffer is reused once no copy of the last row is kept anywhere, so reading
    // a row costs neither a list allocation nor reference counting of its own.
    if (!m_rowBuffer.isDetached())
        m_rowBuffer = SQLiteRow();
    m_rowBuffer.resize(count);
    SQLiteValue *values = m_rowBuffer.data();
    const HandleLock lock(m_mutex);
    for (int column = 0; column < count; ++column)
        values[column] = columnValue(sqlite3_column_value(m_handle, column));
    return m_rowBuffer;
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
        m_connection.fail(m_sql);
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
        m_connection.fail(m_sql);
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
    // Drop the last row's values (a cached statement would otherwise hold them) but keep the room.
    if (m_rowBuffer.isDetached())
        m_rowBuffer.clear();
    else
        m_rowBuffer = SQLiteRow();
    sqlite3_reset(m_handle);
    sqlite3_clear_bindings(m_handle);
}

} // namespace brevastol
