#include "Data/RecordKeyLookup.h"

#include "Data/DatabaseSession.h"
#include "Data/Queries/Query.h"
#include "Data/Queries/QueryCompiler.h"
#include "Data/SQLiteRecordStore.h"
#include "SQLite/SQLiteConnection.h"
#include "SQLite/SQLiteStatement.h"
#include "Support/CancelToken.h"

#include <QScopeGuard>
#include <typeinfo>

namespace brevastol {

namespace {

Query keyQuery(const QString &table, const QString &keyPath, const QVariant &value)
{
    return Query(table, {QueryCondition::comparison(keyPath, QueryOperator::equals, value)}, {}, 1);
}

const QString recordsKind = QStringLiteral("records");

} // namespace

RecordKeyLookup::RecordKeyLookup(DatabaseSession &session, QString tableName, QString keyPath)
    : m_session(session), m_table(std::move(tableName)), m_keyPath(std::move(keyPath))
{
    // A subclass may answer records() elsewhere, and only the file's own store runs the
    // compiled statement.
    if (typeid(session) != typeid(DatabaseSession) || !dynamic_cast<SQLiteRecordStore *>(&session.store()))
        return;
    // A path with steps through relationships, or a relationship's name, joins or reads
    // another column: records() compiles those.
    if (m_keyPath.contains(QLatin1Char('.')) || !session.schema().table(m_table))
        return;
    m_field = session.schema().storedField(m_table, m_keyPath);
}

RecordKeyLookup::~RecordKeyLookup() = default;

RecordPointer RecordKeyLookup::first(const QVariant &value)
{
    if (!m_field)
        return queried(value);
    // In the order records() takes them: a cancellation wins over a value that does not fit.
    CancelToken::checkHere();
    SQLiteValue stored = QueryCompiler::comparedValue(value, *m_field, m_table);
    // "IS NULL" is another statement, which no import asks for.
    if (stored.isNull())
        return queried(value);
    if (!m_statement) {
        const QueryCompiler::Compiled compiled = QueryCompiler::compile(keyQuery(m_table, m_keyPath, value), m_session.schema());
        if (compiled.bindings != QList<SQLiteValue>{stored}) {
            m_field.reset();
            return queried(value);
        }
        m_statement = m_session.store().localConnection()->prepare(compiled.sql);
    }
    return m_session.reported(
        m_table, recordsKind, [&] { return stepped(stored); },
        [](const RecordPointer &found) { return found ? 1 : 0; });
}

RecordPointer RecordKeyLookup::queried(const QVariant &value)
{
    const QList<RecordPointer> found = m_session.records(keyQuery(m_table, m_keyPath, value));
    return found.isEmpty() ? nullptr : found.first();
}

RecordPointer RecordKeyLookup::stepped(const SQLiteValue &stored)
{
    // Left at rest, so that it holds no read open while the row is saved.
    const auto reset = qScopeGuard([this] { m_statement->reset(); });
    m_statement->bind({stored});
    if (!m_statement->step())
        return nullptr;
    // Made or merged with the live record exactly as records() does with the same row.
    return m_session.materialise(m_table, m_statement->columnNames(), m_statement->row());
}

} // namespace brevastol
