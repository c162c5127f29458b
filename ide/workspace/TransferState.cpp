#include "workspace/TransferState.h"

#include <utility>

namespace brevastol {

namespace {

// Stores the value; true when it differs from the one it replaced.
template <typename T>
bool store(T &field, T value)
{
    const bool changed = !(field == value);
    field = std::move(value);
    return changed;
}

} // namespace

TransferState::TransferState(QObject *parent) : QObject(parent) {}

TransferState::~TransferState() = default;

void TransferState::setIsImporting(bool isImporting)
{
    if (store(m_isImporting, isImporting))
        emit isImportingChanged();
}

void TransferState::setIsExporting(bool isExporting)
{
    if (store(m_isExporting, isExporting))
        emit isExportingChanged();
}

void TransferState::setTransferTable(std::optional<QString> transferTable)
{
    if (store(m_transferTable, std::move(transferTable)))
        emit transferTableChanged();
}

void TransferState::setExportSelection(QList<std::shared_ptr<BrevastolRecord>> exportSelection)
{
    if (store(m_exportSelection, std::move(exportSelection)))
        emit exportSelectionChanged();
}

void TransferState::setIsFillingWithSampleData(bool isFillingWithSampleData)
{
    if (store(m_isFillingWithSampleData, isFillingWithSampleData))
        emit isFillingWithSampleDataChanged();
}

void TransferState::setSampleDataTable(std::optional<QString> sampleDataTable)
{
    if (store(m_sampleDataTable, std::move(sampleDataTable)))
        emit sampleDataTableChanged();
}

} // namespace brevastol
