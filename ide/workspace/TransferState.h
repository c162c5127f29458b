#pragma once


#include <QObject>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace brevastol {

class BrevastolRecord;

// The import, export and sample data sheets: which is open, for which table, and the
// records chosen for an export.
//
// A write of a value equal to the stored one stores it without a signal, except for the
// fields without equality. Main thread only.
class TransferState : public QObject {
    Q_OBJECT
public:
    explicit TransferState(QObject *parent = nullptr);
    ~TransferState() override;

    bool isImporting() const { return m_isImporting; }
    void setIsImporting(bool isImporting);
    bool isExporting() const { return m_isExporting; }
    void setIsExporting(bool isExporting);
    const std::optional<QString> &transferTable() const { return m_transferTable; }
    void setTransferTable(std::optional<QString> transferTable);
    const QList<std::shared_ptr<BrevastolRecord>> &exportSelection() const { return m_exportSelection; }
    void setExportSelection(QList<std::shared_ptr<BrevastolRecord>> exportSelection);
    bool isFillingWithSampleData() const { return m_isFillingWithSampleData; }
    void setIsFillingWithSampleData(bool isFillingWithSampleData);
    const std::optional<QString> &sampleDataTable() const { return m_sampleDataTable; }
    void setSampleDataTable(std::optional<QString> sampleDataTable);

signals:
    void isImportingChanged();
    void isExportingChanged();
    void transferTableChanged();
    void exportSelectionChanged();
    void isFillingWithSampleDataChanged();
    void sampleDataTableChanged();

private:
    bool m_isImporting = false;
    bool m_isExporting = false;
    std::optional<QString> m_transferTable;
    QList<std::shared_ptr<BrevastolRecord>> m_exportSelection;
    bool m_isFillingWithSampleData = false;
    std::optional<QString> m_sampleDataTable;
};

} // namespace brevastol
