#pragma once

#include "Data/BrevastolRecord.h"

#include <QList>
#include <QString>

namespace brevastol {

// A table and the records a report is run over, in the order the caller gave them:
// what a script hands to printing and what the report manager shows and prints.
struct ReportContext {
    QString table;
    QList<RecordPointer> records;

    bool operator==(const ReportContext &) const = default;
};

} // namespace brevastol
