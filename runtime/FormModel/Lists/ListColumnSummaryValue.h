#pragma once

#include "Data/BrevastolRecord.h"
#include "FormModel/Lists/ListColumnSummary.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

namespace brevastol {

class DatabaseSession;
struct Query;

// The figure under a list column: worked out by the database for a list that shows a
// query (one count or aggregate statement, no rows read), or over the records in memory
// for a list of related records. Nothing here fails: what cannot be worked out has no
// figure (an invalid QVariant).
namespace ListColumnSummaryValue {

// With records, the in-memory figure. Otherwise the query (none: the whole table), with
// its order and limit dropped: a count as a whole number, else the session's "sum",
// "avg", "min" or "max" of the path (0 for a sum over no rows, nothing for the others).
QVariant value(ListColumnSummary summary, const QString &path, const QString &table,
               const std::optional<Query> &query, const std::optional<QList<RecordPointer>> &records,
               DatabaseSession &session);

// A count is the number of records. The other figures take only the values at the path
// that are numbers (yes/no as 1 or 0; texts, dates and files are skipped) as floating-
// point numbers; without any, there is no figure, also for a sum.
QVariant inMemory(ListColumnSummary summary, const QString &path, const QList<RecordPointer> &records,
                  DatabaseSession &session);

} // namespace ListColumnSummaryValue

} // namespace brevastol
