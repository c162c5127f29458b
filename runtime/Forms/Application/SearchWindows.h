#pragma once

#include "Data/BrevastolRecord.h"
#include "Data/Presets/SavedSearch.h"

#include <QList>
#include <QString>
#include <optional>

namespace brevastol {

class ApplicationRuntime;

// The find and sort windows of a running application, which lists open for their
// table. Each runs modally and answers once it has closed. A program that has no such
// windows leaves this empty; a list then says it cannot find or sort. Main thread only.
class SearchWindows {
public:
    virtual ~SearchWindows() = default;

    // "Find in ‹table›", starting from the saved search when one is given: the records
    // found, or none when the window was closed without a search.
    virtual std::optional<QList<RecordPointer>> run(ApplicationRuntime &runtime, const QString &table,
                                                    const std::optional<SavedSearch> &starting) = 0;
    // "Sort ‹table›" over these records: the records in the chosen order, or none when cancelled.
    virtual std::optional<QList<RecordPointer>> runSort(ApplicationRuntime &runtime, const QString &table,
                                                        const QList<RecordPointer> &records) = 0;
};

} // namespace brevastol
