/*
 * Keeps the state of the transfer sheets as independent fields. Each setter passes its value to
 * storeValue and signals afterwards, so a slot that reads the getter finds the new value. No
 * setter touches another field: ending an export leaves its table and selection stored.
 */
#include "workspace/TransferState.h"

#include "workspace/StoredValue.h"

#include <utility>

namespace brevastol {

TransferState::TransferState(QObject *parent) : QObject(parent) {}

TransferState::~TransferState() = default;

void TransferState::setIsImporting(bool isImporting)
{
    if (storeValue(m_isImporting, isImporting))
        emit isImportingChanged();
}

void TransferState::setIsExporting(bool isExporting)
{
    if (storeValue(m_isExporting, isExporting))
        emit isExportingChanged();
}

void TransferState::setTransferTable(std::optional<QString> transferTable)
{
    if (storeValue(m_transferTable, std::move(transferTable)))
        emit transferTableChanged();
}

void TransferState::setExportSelection(QList<std::shared_ptr<BrevastolRecord>> exportSelection)
{
    // Records compare by pointer, so a new list of the same records in the same order is no
    // change, and neither is an edit inside a record.
    if (storeValue(m_exportSelection, std::move(exportSelection)))
        emit exportSelectionChanged();
}

void TransferState::setIsFillingWithSampleData(bool isFillingWithSampleData)
{
    if (storeValue(m_isFillingWithSampleData, isFillingWithSampleData))
        emit isFillingWithSampleDataChanged();
}

void TransferState::setSampleDataTable(std::optional<QString> sampleDataTable)
{
    if (storeValue(m_sampleDataTable, std::move(sampleDataTable)))
        emit sampleDataTableChanged();
}

} // namespace brevastol
