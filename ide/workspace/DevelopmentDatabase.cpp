/*
 * Keeps the open session, the row counts and the editing runtime, and signals when they are set.
 * The counts go through storeValue, which decides whether there is a change to announce; the two
 * shared pointers are announced on every write, even of the same pointer.
 */
#include "workspace/DevelopmentDatabase.h"

#include "workspace/StoredValue.h"

#include <utility>

namespace brevastol {

DevelopmentDatabase::DevelopmentDatabase(QObject *parent) : QObject(parent) {}

DevelopmentDatabase::~DevelopmentDatabase() = default;

void DevelopmentDatabase::setSession(std::shared_ptr<DatabaseSession> session)
{
    m_session = std::move(session);
    emit sessionChanged();
}

void DevelopmentDatabase::setRecordCounts(QMap<QString, qint64> recordCounts)
{
    if (storeValue(m_recordCounts, std::move(recordCounts)))
        emit recordCountsChanged();
}

void DevelopmentDatabase::setCountedRows(QMap<QString, qint64> countedRows)
{
    if (storeValue(m_countedRows, std::move(countedRows)))
        emit countedRowsChanged();
}

void DevelopmentDatabase::setCountedAtWriteGeneration(qint64 countedAtWriteGeneration)
{
    if (storeValue(m_countedAtWriteGeneration, countedAtWriteGeneration))
        emit countedAtWriteGenerationChanged();
}

void DevelopmentDatabase::setEditingRuntime(std::shared_ptr<ApplicationRuntime> editingRuntime)
{
    m_editingRuntime = std::move(editingRuntime);
    emit editingRuntimeChanged();
}

// The opener's result is passed on without being stored here, so later calls run the opener again
// until setSession has been given a session. With neither a session nor an opener the result is
// null.
std::shared_ptr<DatabaseSession> DevelopmentDatabase::ensureSession()
{
    if (m_session || !opener)
        return m_session;
    return opener();
}

} // namespace brevastol
