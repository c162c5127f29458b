#pragma once

#include "FormModel/Look/ImageScaling.h"
#include "FormModel/Look/ObjectAlignment.h"
#include "Schema/AggregateFunction.h"
#include "Schema/ChartKind.h"
#include "Reports/ReportObjectKind.h"
#include "Support/BarcodeKind.h"

#include <QJsonObject>
#include <QRectF>
#include <QString>
#include <QUuid>
#include <optional>

namespace brevastol {

class JsonReader;

// One object placed in a report band. Which fields matter depends on the kind;
// the others are kept as they are and written back unchanged.
struct ReportObject {
    QString id;
    // Translations key an object's text by its report and this name.
    QString name;
    ReportObjectKind kind = ReportObjectKind::label;
    // From the band's top-left corner, y growing downwards.
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    // A field path: shown by a field, encoded by a barcode, totalled by an aggregate,
    // summarised by a chart.
    std::optional<QString> binding;
    // A label's text, the template of merged text and page numbers, a barcode's
    // content without binding, a chart's caption.
    std::optional<QString> text;
    ObjectAlignment alignment = ObjectAlignment::leading;
    double fontSize = 10;
    bool isBold = false;
    bool isItalic = false;
    // Absent: sum for a total, count for a chart.
    std::optional<AggregateFunction> function;
    // Absent: the barcode is not drawn.
    std::optional<BarcodeKind> barcodeKind;
    std::optional<QString> assetName;
    // Absent: fit proportionally.
    std::optional<ImageScaling> scaling;
    // Absent or yes: a box draws its outline; no fills it.
    std::optional<bool> hasBorder;
    // A style of the project's style sheet, in place of the band's.
    std::optional<QUuid> styleID;
    // Absent: columns.
    std::optional<ChartKind> chartKind;
    std::optional<QString> categoryPath;
    // Kept for the chart settings; layout and printing do not read it.
    std::optional<bool> showsValues;

    ReportObject() = default;
    // Every field; styleID comes last, where the designer has always passed it.
    ReportObject(QString id, QString name, ReportObjectKind kind, double x, double y, double width, double height,
                 std::optional<QString> binding, std::optional<QString> text, ObjectAlignment alignment,
                 double fontSize, bool isBold, bool isItalic, std::optional<AggregateFunction> function,
                 std::optional<BarcodeKind> barcodeKind, std::optional<QString> assetName,
                 std::optional<ImageScaling> scaling, std::optional<bool> hasBorder,
                 std::optional<ChartKind> chartKind, std::optional<QString> categoryPath,
                 std::optional<bool> showsValues, std::optional<QUuid> styleID);

    QRectF frame() const { return {x, y, width, height}; }

    bool operator==(const ReportObject &) const = default;
    QJsonObject toJson() const;
    static ReportObject read(const JsonReader &reader);
};

} // namespace brevastol
