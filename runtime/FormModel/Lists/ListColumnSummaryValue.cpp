/*
 * Works out a column's summary figure by one of two routes. When a list of records is handed in,
 * the figure is computed from those records; otherwise the session is asked for a count or an
 * aggregate over the query or the whole table. Both routes treat a count apart, since it needs no
 * value at the path, and both return an invalid QVariant when there is no figure.
 */
#include "FormModel/Lists/ListColumnSummaryValue.h"

#include "Data/DatabaseSession.h"
#include "Data/FieldCodec.h"
#include "Data/Queries/Query.h"
#include "Data/RecordValueReader.h"
#include "Support/TextPieces.h"

#include <algorithm>
#include <exception>

namespace brevastol {

namespace {

bool isNumber(const QVariant &value)
{
    return value.metaType().id() == QMetaType::Bool || isNumericVariant(value);
}

QString functionName(ListColumnSummary summary)
{
    switch (summary) {
    case ListColumnSummary::sum: return QStringLiteral("sum");
    case ListColumnSummary::average: return QStringLiteral("avg");
    case ListColumnSummary::minimum: return QStringLiteral("min");
    case ListColumnSummary::maximum: return QStringLiteral("max");
    case ListColumnSummary::count: break;
    }
    return QString();
}

} // namespace

QVariant ListColumnSummaryValue::value(ListColumnSummary summary, const QString &path, const QString &table,
                                       const std::optional<Query> &query,
                                       const std::optional<QList<RecordPointer>> &records, DatabaseSession &session)
{
    // Presence decides, not content: an empty list of records still takes this route and counts 0,
    // and the query is ignored.
    if (records)
        return inMemory(summary, path, *records, session);
    Query whole = query.value_or(Query(table));
    whole.orders.clear();
    // Without this a query limited to 50 rows that matches 200 would be summarised as if it had
    // 50.
    whole.limit.reset();
    try {
        // Count must branch off before functionName, which has no name for it and would give an
        // empty text.
        if (summary == ListColumnSummary::count)
            return QVariant::fromValue<qint64>(session.count(whole));
        const QVariant result = session.aggregate(functionName(summary), path, whole);
        if (!result.isValid() || FieldCodec::isNullObject(result))
            return QVariant();
        return result;
    } catch (const std::exception &) {
        // A path the table does not have, or a database that cannot answer: no figure.
        return QVariant();
    }
}

QVariant ListColumnSummaryValue::inMemory(ListColumnSummary summary, const QString &path,
                                          const QList<RecordPointer> &records, DatabaseSession &session)
{
    if (summary == ListColumnSummary::count)
        return QVariant::fromValue<qint64>(records.size());
    QList<double> numbers;
    for (const RecordPointer &record : records) {
        // A null record is skipped here although the count above includes it.
        if (!record)
            continue;
        const QVariant found = RecordValueReader::value(path, *record, session);
        if (isNumber(found))
            numbers.append(found.toDouble());
    }
    // This also guards the division and the dereferenced minimum and maximum below. For the values
    // 4, true and "x" the numbers are 4 and 1, so the average is 2.5 while the count is 3.
    if (numbers.isEmpty())
        return QVariant();
    double sum = 0;
    for (const double number : numbers)
        sum += number;
    switch (summary) {
    case ListColumnSummary::sum: return sum;
    case ListColumnSummary::average: return sum / double(numbers.size());
    case ListColumnSummary::minimum: return *std::min_element(numbers.begin(), numbers.end());
    case ListColumnSummary::maximum: return *std::max_element(numbers.begin(), numbers.end());
    case ListColumnSummary::count: break;
    }
    return QVariant();
}

} // namespace brevastol
