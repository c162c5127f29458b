/*
 * Draws laid-out pages on a canvas where each page sits one usable height below the one before. A
 * drawing call picks the pages that meet the requested area, shifts their items down to the page's
 * place and hands each item to the routine for its object kind. Printing a single page uses the
 * same path, with the painter moved so that the page lands at its origin. Items that lack their
 * picture, chart or barcode leave their place blank instead of failing.
 */
#include "Reports/Layout/ReportPrintView.h"

#include "FormModel/Look/FormBackground.h"
#include "Reports/Charts/ChartRenderer.h"
#include "Reports/Layout/ReportPainting.h"
#include "Support/Barcode.h"

#include <QImage>
#include <QPainter>
#include <algorithm>

namespace brevastol {

namespace {

// Where a picture of that size goes in the rectangle.
QRectF placement(const QSizeF &image, const QRectF &rect, const std::optional<ImageScaling> &scaling)
{
    // Scale factors that would fill the width and the height. The image must not be empty, which
    // drawImage makes sure of.
    const double wide = rect.width() / image.width();
    const double high = rect.height() / image.height();
    const auto centred = [&](double factor) {
        const QSizeF size(image.width() * factor, image.height() * factor);
        return QRectF(rect.center().x() - size.width() / 2, rect.center().y() - size.height() / 2, size.width(),
                      size.height());
    };
    switch (scaling.value_or(ImageScaling::fitProportionally)) {
    case ImageScaling::originalSize: return QRectF(rect.topLeft(), image);
    // The larger factor covers the whole rectangle and may overshoot it on one axis; a 200 by 100
    // picture in a 100 by 100 rectangle has factors 0.5 and 1, so it stays 200 wide and the
    // caller's clip cuts the sides.
    case ImageScaling::fillProportionally: return centred(std::max(wide, high));
    case ImageScaling::stretch: return rect;
    case ImageScaling::fitProportionally: break;
    }
    // The smaller factor keeps the whole picture inside: the same 200 by 100 picture becomes 100
    // by 50, with 25 free above and below. A missing scaling ends here too.
    return centred(std::min(wide, high));
}

} // namespace

ReportPrintView::ReportPrintView(QList<ReportLayoutEngine::Page> pages, ReportDefinition definition,
                                 QHash<QString, QByteArray> assets, StyleSheet styles)
    : m_pages(std::move(pages)), m_definition(std::move(definition)), m_assets(std::move(assets)),
      m_styles(std::move(styles))
{
}

QSizeF ReportPrintView::usableSize() const
{
    return m_definition.contentSize();
}

qint64 ReportPrintView::pageCount() const
{
    return std::max<qint64>(m_pages.size(), 1);
}

QRectF ReportPrintView::frame() const
{
    const QSizeF usable = usableSize();
    return QRectF(0, 0, usable.width(), usable.height() * double(pageCount()));
}

QRectF ReportPrintView::rectForPage(qint64 number) const
{
    const QSizeF usable = usableSize();
    // With a usable height of 700, page 3 starts at 1400.
    return QRectF(0, usable.height() * double(number - 1), usable.width(), usable.height());
}

void ReportPrintView::draw(QPainter &painter, const QRectF &dirty) const
{
    for (const ReportLayoutEngine::Page &page : m_pages) {
        const QRectF rect = rectForPage(page.number);
        // QRectF does not count rectangles that merely share an edge as intersecting, so asking
        // for one page does not bring in its neighbours.
        if (rect.intersects(dirty))
            draw(painter, page, rect.y());
    }
}

void ReportPrintView::draw(QPainter &painter, const ReportLayoutEngine::Page &page, double y) const
{
    for (const ReportLayoutEngine::PlacedItem &item : page.items)
        drawItem(painter, item, item.frame.translated(0, y));
}

void ReportPrintView::drawPage(QPainter &painter, qint64 number) const
{
    const QRectF rect = rectForPage(number);
    painter.save();
    // Set before the translation, while the page's area still starts at the painter's origin; the
    // clip cuts off objects that reach beyond the page.
    painter.setClipRect(QRectF(QPointF(0, 0), rect.size()), Qt::IntersectClip);
    // Page 3 at a usable height of 700 lies at 1400 on the canvas, so moving up by 1400 brings it
    // to the origin.
    painter.translate(0, -rect.y());
    draw(painter, rect);
    painter.restore();
}

void ReportPrintView::drawItem(QPainter &painter, const ReportLayoutEngine::PlacedItem &item, const QRectF &rect) const
{
    switch (item.object->kind) {
    case ReportObjectKind::image: drawImage(painter, item, rect); return;
    case ReportObjectKind::box:
        painter.save();
        // A box that says nothing about its border gets one.
        if (item.object->hasBorder.value_or(true)) {
            painter.setPen(QPen(Qt::black, 0.5));
            painter.setBrush(Qt::NoBrush);
        } else {
            // A box without border is a rule or a bar: solid black.
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::black);
        }
        painter.drawRect(rect);
        painter.restore();
        return;
    case ReportObjectKind::barcode: drawBarcode(painter, item, rect); return;
    case ReportObjectKind::chart:
        if (item.chart)
            ChartRenderer::draw(painter, *item.chart, rect, std::max(0.8 * item.object->fontSize, 6.0));
        return;
    case ReportObjectKind::label:
    case ReportObjectKind::field:
    case ReportObjectKind::aggregate:
    case ReportObjectKind::pageNumber:
    case ReportObjectKind::mergeText: drawText(painter, item, rect); return;
    }
}

void ReportPrintView::drawText(QPainter &painter, const ReportLayoutEngine::PlacedItem &item, const QRectF &rect) const
{
    if (item.text.isEmpty())
        return;
    // The effective style takes in the object and the style of the band it was placed from;
    // whatever it leaves unset falls back to the object's own size or to a plain default below.
    const ObjectStyle style = m_styles.effectiveStyle(*item.object, item.bandStyleID);
    const double size = style.fontSize.value_or(item.object->fontSize);
    const FontWeight weight = style.fontWeight.value_or(FontWeight::regular);
    // The font is either bold or regular, so semibold is drawn as bold and the other weights as
    // regular.
    const bool bold = weight == FontWeight::semibold || weight == FontWeight::bold;
    const QFont font = ReportPainting::font(painter, size, bold, style.isItalic.value_or(false),
                                            style.fontName.value_or(QString()));
    const QColor color = style.textColor && !style.textColor->isEmpty() ? FormBackground::color(*style.textColor)
                                                                        : QColor(Qt::black);
    const Qt::Alignment alignment = ReportPainting::horizontal(item.object->alignment) | Qt::AlignTop;
    // Only merge texts may run over several lines; every other text is cut to one.
    if (item.object->kind == ReportObjectKind::mergeText)
        ReportPainting::drawWrapped(painter, item.text, rect, alignment, font, color);
    else
        ReportPainting::drawLine(painter, item.text, rect, alignment, font, color);
}

void ReportPrintView::drawImage(QPainter &painter, const ReportLayoutEngine::PlacedItem &item, const QRectF &rect) const
{
    if (!item.imageAsset)
        return;
    // Items carry only the picture's name; the bytes come from the assets given to the
    // constructor.
    const auto found = m_assets.constFind(*item.imageAsset);
    if (found == m_assets.constEnd())
        return;
    const QImage image = QImage::fromData(*found);
    // Bytes that can't be decoded give a null image, which has no size for placement to divide by.
    if (image.isNull())
        return;
    painter.save();
    // Needed for original size and proportional fill, which can both reach outside the object's
    // frame.
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(placement(QSizeF(image.size()), rect, item.object->scaling), image);
    painter.restore();
}

void ReportPrintView::drawBarcode(QPainter &painter, const ReportLayoutEngine::PlacedItem &item,
                                  const QRectF &rect) const
{
    if (!item.object->barcodeKind || item.text.isEmpty())
        return;
    // The symbol is made for the frame's size; no result, as when the text can't be encoded in
    // that kind, leaves the frame blank.
    const std::optional<BarcodeImage> barcode = Barcode::image(item.text, *item.object->barcodeKind, rect.size());
    if (!barcode)
        return;
    painter.save();
    // Sharp bars: no smoothing between the symbol's modules.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(rect, barcode->bitmap);
    painter.restore();
}

} // namespace brevastol
