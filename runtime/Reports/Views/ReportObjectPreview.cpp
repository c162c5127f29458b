#include "Reports/Views/ReportObjectPreview.h"

#include "FormModel/Look/FormBackground.h"
#include "Kit/Views/SymbolImage.h"
#include "Reports/Charts/ChartData.h"
#include "Reports/Charts/ChartRenderer.h"
#include "Reports/ReportDesigner.h"
#include "Reports/Layout/ReportPainting.h"
#include "Support/Barcode.h"

#include <QPainter>
#include <algorithm>

namespace brevastol {

namespace {

// An unset hasBorder counts as true and gives an outline; only an explicit false gives a solid
// black box. The inset of 0.25 is half the pen's width, so the line covers 0 to 0.5 from the edge
// and stays within the frame.
void paintBox(QPainter &painter, const ReportObject &object, const QRectF &frame)
{
    if (object.hasBorder.value_or(true)) {
        // Inside the frame, as the canvas draws its own marks over it.
        painter.setPen(QPen(Qt::black, 0.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(frame.adjusted(0.25, 0.25, -0.25, -0.25));
    } else {
        painter.fillRect(frame, Qt::black);
    }
}

void paintImagePlaceholder(QPainter &painter, const QRectF &frame, const LookColors &colors)
{
    QColor dashes = colors.secondaryLabel;
    // Halves whatever opacity the label colour already has, so a colour at 0.6 ends at 0.3.
    dashes.setAlphaF(dashes.alphaF() * 0.5f);
    QPen pen(dashes, 1, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    // Dash lengths count in pen widths; with a pen of 1 that is 3 drawn and 2 left open.
    pen.setDashPattern({3, 2});
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(frame.adjusted(0.5, 0.5, -0.5, -0.5));
    // The symbol is 10 wide at most and shrinks with the frame: one of 6 by 20 gets a symbol of 6.
    const double side = std::min({10.0, frame.width(), frame.height()});
    SymbolImage::paint(painter, QRectF(frame.center().x() - side / 2, frame.center().y() - side / 2, side, side),
                       QStringLiteral("photo"), colors.secondaryLabel);
}

void paintBarcode(QPainter &painter, const ReportObject &object, const QRectF &frame)
{
    const std::optional<BarcodeImage> barcode = Barcode::image(
        QString::fromUtf16(ReportObjectPreview::sampleBarcodeText), object.barcodeKind.value_or(BarcodeKind::qr),
        frame.size());
    // If no barcode can be made for this kind and size, the object's area stays empty.
    if (!barcode)
        return;
    // Smoothing would blur the edges between bars when the bitmap is scaled to the frame.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(frame, barcode->bitmap);
}

void paintChart(QPainter &painter, const ReportObject &object, const QRectF &frame)
{
    const ChartData sample = ChartData::example(object.chartKind.value_or(ChartKind::column),
                                                ReportDesigner::chartCaption(object));
    // As a paper chart view shows it: white, with a margin of 2.
    painter.fillRect(frame, Qt::white);
    // Text is four-fifths of the object's font size but at least 6: size 10 gives 8, while size 7
    // would give 5.6 and is raised to 6.
    ChartRenderer::draw(painter, sample, frame.adjusted(2, 2, -2, -2), std::max(6.0, 0.8 * object.fontSize));
}

} // namespace

// A text colour from the effective style wins. Otherwise labels are black and other kinds take the
// accent colour, which sets fixed text apart from text filled in later.
QColor ReportObjectPreview::textColor(const ReportObject &object, const StyleSheet &styles,
                                      const std::optional<QUuid> &bandStyleID, const LookColors &colors)
{
    const ObjectStyle style = styles.effectiveStyle(object, bandStyleID);
    if (style.textColor && !style.textColor->isEmpty())
        return FormBackground::color(*style.textColor);
    return object.kind == ReportObjectKind::label ? QColor(Qt::black) : colors.accent;
}

void ReportObjectPreview::paint(QPainter &painter, const ReportObject &object, const StyleSheet &styles,
                                const std::optional<QUuid> &bandStyleID, const QRectF &frame, const LookColors &colors)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    switch (object.kind) {
    case ReportObjectKind::box: paintBox(painter, object, frame); break;
    case ReportObjectKind::image: paintImagePlaceholder(painter, frame, colors); break;
    case ReportObjectKind::barcode: paintBarcode(painter, object, frame); break;
    case ReportObjectKind::chart: paintChart(painter, object, frame); break;
    case ReportObjectKind::label:
    case ReportObjectKind::field:
    case ReportObjectKind::aggregate:
    case ReportObjectKind::pageNumber:
    case ReportObjectKind::mergeText: {
        const ObjectStyle style = styles.effectiveStyle(object, bandStyleID);
        const FontWeight weight = style.fontWeight.value_or(FontWeight::regular);
        // The style's size goes before the object's own, and neither gets below 6. Semibold and
        // bold both become bold; other weights are drawn as regular.
        const QFont font = ReportPainting::font(painter, std::max(6.0, style.fontSize.value_or(object.fontSize)),
                                                weight == FontWeight::semibold || weight == FontWeight::bold,
                                                style.isItalic.value_or(false));
        ReportPainting::drawLine(painter, ReportDesigner::caption(object), frame,
                                 ReportPainting::horizontal(object.alignment) | Qt::AlignVCenter, font,
                                 textColor(object, styles, bandStyleID, colors));
        break;
    }
    }
    painter.restore();
}

} // namespace brevastol
