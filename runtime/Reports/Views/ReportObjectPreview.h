#pragma once

#include "Kit/LookColors.h"
#include "FormModel/Look/StyleSheet.h"
#include "Reports/ReportObject.h"

#include <QRectF>
#include <QUuid>
#include <optional>

class QPainter;

namespace brevastol {

// How the report designer draws one object in its frame: texts in their effective
// style, boxes as they print, and fixed samples for pictures, barcodes and charts. It
// reads nothing but the object and the style sheet: no records, assets or database.
namespace ReportObjectPreview {

// The sample every barcode shows.
inline constexpr char16_t sampleBarcodeText[] = u"BREVASTOL-12345";

void paint(QPainter &painter, const ReportObject &object, const StyleSheet &styles,
           const std::optional<QUuid> &bandStyleID, const QRectF &frame, const LookColors &colors);

// The colour a text object's caption is drawn in.
QColor textColor(const ReportObject &object, const StyleSheet &styles, const std::optional<QUuid> &bandStyleID,
                 const LookColors &colors);

} // namespace ReportObjectPreview

} // namespace brevastol
