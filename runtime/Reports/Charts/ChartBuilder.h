#pragma once

#include "Data/BrevastolRecord.h"
#include "Schema/AggregateFunction.h"
#include "Reports/Charts/ChartData.h"

#include <QList>
#include <QString>
#include <optional>

namespace brevastol {

class DatabaseSession;
class RecordSession;
struct Query;
struct ReportObject;

// Turns records into chart data: groups them by the display text of a category,
// counts them or adds up or averages a number per group. Nothing here throws; every
// failure, a database error included, comes back as the chart's problem sentence.
namespace ChartBuilder {

struct Request {
    ChartKind kind = ChartKind::column;
    AggregateFunction function = AggregateFunction::count;
    // The path that sorts records into slices, such as customer.region.
    std::optional<QString> categoryPath;
    // The number that is added up; count does not use it.
    std::optional<QString> valuePath;
    QString caption;

    bool operator==(const Request &) const = default;
};

// Lets the database group and aggregate, so a chart over a whole table never loads
// its records. The query's order, limit and offset play no part.
ChartData build(const Request &request, const QString &tableName, const Query &query, DatabaseSession &session);
// Groups the records in memory, slices in order of first appearance.
ChartData build(const Request &request, const QList<RecordPointer> &records, RecordSession &session);
// A report chart object over the records of its band.
ChartData build(const ReportObject &object, const QList<RecordPointer> &records, RecordSession &session);

// What a report chart object asks for: columns counting records unless it says
// otherwise, captioned by its text or else by what it shows.
Request request(const ReportObject &object);

} // namespace ChartBuilder

} // namespace brevastol
