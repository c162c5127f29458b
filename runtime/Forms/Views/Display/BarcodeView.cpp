/*
 * Draws a text as a barcode, or a dashed placeholder when Barcode::image() yields no picture for
 * it at the given size. The widget keeps just the text and the kind and makes the image anew for
 * each paint. The drawing itself is in paint(), which works from its arguments alone and so can
 * draw with another painter and other bounds.
 */
#include "Forms/Views/Display/BarcodeView.h"

#include "Kit/LookColors.h"
#include "FormModel/Look/LookFont.h"
#include "Kit/Views/SymbolImage.h"
#include "Support/Barcode.h"
#include "Support/RuntimeText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>

namespace brevastol {

namespace {

constexpr double cornerRadius = 3;
constexpr double symbolSide = 16;
constexpr double spacing = 2;
constexpr double noticeSize = 8;

// The painter as it was handed in, again when the drawing ends.
struct PainterState {
    QPainter &painter;
    explicit PainterState(QPainter &painter) : painter(painter) { painter.save(); }
    ~PainterState() { painter.restore(); }
};

} // namespace

BarcodeView::BarcodeView(QString text, BarcodeKind kind, QWidget *parent)
    : QWidget(parent), m_text(std::move(text)), m_kind(kind)
{
}

void BarcodeView::setBarcode(const QString &text, BarcodeKind kind)
{
    // Unchanged content costs no repaint, and with it no new encoding.
    if (text == m_text && kind == m_kind)
        return;
    m_text = text;
    m_kind = kind;
    update();
}

bool BarcodeView::showsPlaceholder() const
{
    // Encodes for the widget's present size, as paintEvent() does, so the answer may change when
    // the widget is resized.
    return !Barcode::image(m_text, m_kind, QSizeF(size())).has_value();
}

void BarcodeView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, m_text, m_kind, QRectF(rect()), LookColors::from(palette()));
}

void BarcodeView::paint(QPainter &painter, const QString &text, BarcodeKind kind, const QRectF &bounds,
                        const LookColors &colors)
{
    // Restores the caller's pen, brush, font and hints on both ways out, including the early
    // return after a barcode.
    const PainterState kept(painter);
    if (const std::optional<BarcodeImage> barcode = Barcode::image(text, kind, bounds.size())) {
        // Modules stay hard-edged blocks at any scale: no smoothing between them.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        // The largest size that keeps the proportions: a bitmap of 50 by 50 in bounds of 200 by
        // 100 is drawn 100 by 100, with its left edge 50 in.
        const QSizeF fitted = QSizeF(barcode->bitmap.size()).scaled(bounds.size(), Qt::KeepAspectRatio);
        QRectF place(QPointF(), fitted);
        place.moveCenter(bounds.center());
        painter.drawImage(place, barcode->bitmap);
        return;
    }

    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF outline = bounds.adjusted(0.5, 0.5, -0.5, -0.5);
    // In tiny bounds the corners shrink to half the shorter side: bounds of 5 by 5 leave an
    // outline of 4 by 4 and a radius of 2.
    const double radius = std::min({cornerRadius, outline.width() / 2, outline.height() / 2});
    QPen dashes(colors.separator, 1, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    // Dash lengths count in pen widths, here one pixel: four drawn, three left open.
    dashes.setDashPattern({4, 3});
    dashes.setMiterLimit(10);
    painter.setPen(dashes);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(outline, radius, radius);

    // An empty text shows the symbol alone; the notice is for a text that was given but gave no
    // image.
    const QString notice = text.isEmpty() ? QString() : T(QStringLiteral("cannot be encoded"));
    const QFont font = LookFont::system(noticeSize).qfont();
    const QFontMetricsF metrics(font);
    // Symbol and notice are centred as one block. Without a notice the block is 16 high, so in
    // bounds 100 high that start at 0 it begins at 42.
    const double height = symbolSide + (notice.isEmpty() ? 0 : spacing + metrics.height());
    const double top = bounds.center().y() - height / 2;
    SymbolImage::paint(painter, QRectF(bounds.center().x() - symbolSide / 2, top, symbolSide, symbolSide),
                       QStringLiteral("barcode"), colors.tertiaryLabel);
    if (!notice.isEmpty()) {
        painter.setFont(font);
        painter.setPen(colors.tertiaryLabel);
        painter.drawText(QRectF(bounds.left(), top + symbolSide + spacing, bounds.width(), metrics.height()),
                         Qt::AlignHCenter | Qt::AlignVCenter,
                         metrics.elidedText(notice, Qt::ElideRight, bounds.width()));
    }
}

} // namespace brevastol

#include "moc_BarcodeView.cpp"
