#include "Data/RecordInserter.h"

#include "Data/DatabaseSession.h"
#include "Schema/CanonicalFormat.h"
#include "SQLite/UUIDStorage.h"

#include <QDateTime>

#include <algorithm>
#include <functional>
#include <QUuid>
#include <typeinfo>

namespace brevastol {

std::unique_ptr<RecordInserter> RecordInserter::make(DatabaseSession &session, const QString &tableName)
{
    // A subclass may send its saves elsewhere (a server) instead of to its store.
    if (typeid(session) != typeid(DatabaseSession))
        return nullptr;
    if (!session.hooksIdleFor(tableName, true))
        return nullptr;
    if (session.m_installedComputedFields || session.m_hasComputedFields)
        return nullptr;
    const Table &table = session.requireTable(tableName);
    for (const Field &field : session.columnsOf(table)) {
        if (field.type == FieldType::image || field.type == FieldType::file)
            return nullptr;
    }
    return std::unique_ptr<RecordInserter>(new RecordInserter(session, table));
}

RecordInserter::RecordInserter(DatabaseSession &session, const Table &table) : m_session(session), m_table(table)
{
    const QList<Field> &columns = session.columnsOf(table);
    for (qsizetype index = 0; index < columns.size(); ++index) {
        const Field &field = columns.at(index);
        m_columns.append(field.name);
        if (field.required && !Schema::systemFieldNames().contains(field.name))
            m_required.append(index);
    }
    m_idAt = *position(QStringLiteral("id"));
    m_createdAtAt = *position(QStringLiteral("createdAt"));
    m_modifiedAtAt = *position(QStringLiteral("modifiedAt"));
    m_revisionAt = *position(QStringLiteral("revision"));
    for (const Relationship &relationship : session.schema().relationships) {
        if (relationship.kind != Relationship::Kind::oneToMany || relationship.tableB != table.name
            || !relationship.foreignKeyField)
            continue;
        if (const auto at = position(*relationship.foreignKeyField))
            m_references.append({*at, &relationship});
    }
}

RecordInserter::~RecordInserter() = default;

std::optional<qsizetype> RecordInserter::position(const QString &fieldName) const
{
    const qsizetype index = m_columns.indexOf(fieldName);
    return index < 0 ? std::nullopt : std::optional<qsizetype>(index);
}

QList<SQLiteValue> RecordInserter::emptyRow() const
{
    return QList<SQLiteValue>(m_columns.size(), SQLiteValue::null());
}

QByteArray RecordInserter::nextId()
{
    // Every id is as fresh and random as a single record's, but they are drawn in batches
    // and handed out in the order the id index sorts them: consecutive rows then land next
    // to each other in the index, where random ids would have a large import touch a page
    // of the index anywhere for every row, reading most of it in and out of the cache.
    // Batches grow with the import, so a few rows draw only a few ids.
    if (m_ids.isEmpty()) {
        m_ids.reserve(m_idBatch);
        for (qsizetype i = 0; i < m_idBatch; ++i)
            m_ids.append(UUIDStorage::data(UUIDStorage::newId()));
        std::sort(m_ids.begin(), m_ids.end(), std::greater<QByteArray>());
        m_idBatch = std::min(m_idBatch * 2, largestIdBatch);
    }
    return m_ids.takeLast();
}

void RecordInserter::insert(QList<SQLiteValue> &row)
{
    // The checks and their order are the save's.
    for (const qsizetype index : std::as_const(m_required)) {
        if (row.at(index).isNull())
            DatabaseSession::refuseMissingRequired(m_session.columnsOf(m_table).at(index), m_table);
    }
    for (const auto &[index, relationship] : std::as_const(m_references))
        m_session.refuseUnsavedParent(row.at(index), *relationship, m_table);

    const SQLiteValue now = SQLiteValue::text(CanonicalFormat::timestampText(QDateTime::currentDateTimeUtc()));
    row[m_idAt] = SQLiteValue::blob(nextId());
    row[m_createdAtAt] = now;
    row[m_modifiedAtAt] = now;
    row[m_revisionAt] = SQLiteValue::integer(1);
    m_session.m_store->insert(m_table.name, m_columns, row);
    m_session.advanceWriteGeneration();
    if (!m_hasWritten) {
        m_hasWritten = true;
        if (m_session.rowsWrittenStraight)
            m_session.rowsWrittenStraight(m_table.name);
    }
}

} // namespace brevastol
