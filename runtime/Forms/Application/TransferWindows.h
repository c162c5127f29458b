#pragma once

#include "Data/BrevastolRecord.h"
#include "Transfer/Import/ImportResult.h"

#include <QList>
#include <QString>
#include <optional>

namespace brevastol {

class ApplicationRuntime;

// The import and export windows of a running application, which lists open for their
// table. Each runs modally and answers once it has closed. A program that has no such
// windows leaves this empty; a list then says it cannot import or export. Main thread only.
class TransferWindows {
public:
    virtual ~TransferWindows() = default;

    // "Import into ‹table›": what the import did, or none when the window was closed
    // without one.
    virtual std::optional<ImportResult> runImport(ApplicationRuntime &runtime, const QString &table) = 0;
    // "Export ‹table›" over these records: whether a file was written.
    virtual bool runExport(ApplicationRuntime &runtime, const QString &table, const QList<RecordPointer> &records) = 0;
};

} // namespace brevastol
