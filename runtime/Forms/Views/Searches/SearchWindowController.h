#pragma once

#include "Forms/Application/SearchWindows.h"

namespace brevastol {

// The find and sort windows of a program with widgets: a modal window holding the find
// editor (940 × 720 points) or the sort editor (820 × 560) for one table, answering
// what the editor reported once it has closed.
class SearchWindowController final : public SearchWindows {
public:
    std::optional<QList<RecordPointer>> run(ApplicationRuntime &runtime, const QString &table,
                                            const std::optional<SavedSearch> &starting) override;
    std::optional<QList<RecordPointer>> runSort(ApplicationRuntime &runtime, const QString &table,
                                                const QList<RecordPointer> &records) override;
};

} // namespace brevastol
