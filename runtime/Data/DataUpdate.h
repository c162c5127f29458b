#pragma once

#include <QtGlobal>

namespace brevastol {

// A data update the running application still owes: the data is at `fromVersion`,
// the data model at `toVersion`.
struct DataUpdate {
    qint64 fromVersion = 0;
    qint64 toVersion = 0;

    bool operator==(const DataUpdate &other) const = default;
};

} // namespace brevastol
