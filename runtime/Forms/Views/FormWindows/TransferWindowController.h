#pragma once

#include "Forms/Application/TransferWindows.h"

namespace brevastol {

// The import and export windows of a program with widgets: a modal window of 1020 × 700
// points holding the import or export dialog for one table, with the application's
// saved set-ups and its progress dialog.
class TransferWindowController final : public TransferWindows {
public:
    std::optional<ImportResult> runImport(ApplicationRuntime &runtime, const QString &table) override;
    bool runExport(ApplicationRuntime &runtime, const QString &table, const QList<RecordPointer> &records) override;
};

} // namespace brevastol
