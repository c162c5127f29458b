#pragma once

#include "FormModel/Look/ObjectAlignment.h"
#include "Schema/AggregateFunction.h"
#include "Reports/Layout/LabelGrid.h"
#include "Reports/ReportDefinition.h"
#include "Reports/ReportObject.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace brevastol {

struct Schema;

// Ready-made reports for a table, so a new application can print before anybody
// has drawn a report: a list with headings, groups and totals, or a label sheet.
// Nothing here fails; paths that do not resolve still become objects and the
// layout engine deals with them when the report runs.
namespace ReportBuilder {

// One column of a list report after fitting to the paper.
struct PlacedColumn {
    QString path;
    QString heading;
    QString safeName;
    double x = 0;
    double width = 0;
    ObjectAlignment alignment = ObjectAlignment::leading;

    bool operator==(const PlacedColumn &) const = default;
};

ReportDefinition list(const QString &name, const QString &table, const QString &title, const QStringList &columns,
                      const std::optional<QString> &groupBy, const std::optional<QString> &sortBy,
                      const QStringList &totals, bool landscape, const Schema &schema);

// The data model is not consulted: the paths go into the objects as they are.
ReportDefinition labels(const QString &name, const QString &table, const QString &title, const QStringList &fields,
                        const std::optional<QString> &barcodeField, const LabelGrid &grid, const Schema &schema);

// Widths shared out by field type over the usable width, 6 points apart.
QList<PlacedColumn> layout(const QStringList &paths, double width, const Schema &schema, const QString &table);

// The last step of the path with a space before each capital: "firstName" → "First Name".
QString heading(const QString &path);
// The path's steps run together in camel case: "customer.firstName" → "customerFirstName".
QString safe(const QString &path);

// One row of totals under the columns: a caption left of the first total's column,
// then one aggregate per total path that has a column.
QList<ReportObject> totalObjects(const QStringList &paths, const QList<PlacedColumn> &columns,
                                 const QString &caption, AggregateFunction function, double y, bool bold);

} // namespace ReportBuilder

} // namespace brevastol
