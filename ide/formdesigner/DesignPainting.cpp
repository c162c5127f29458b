/*
 * Draws rounded shapes, separators, single lines of text and catalogue symbols through one
 * borrowed painter, which must outlive the object. Methods that change the painter's pen, brush,
 * font, clip or hints do so between a save and a restore, so calls can come in any order. The
 * colours are held as a copy and only the divider reads them; the other methods take theirs from
 * the caller. The static measures use the same font conversion as the text drawing, so measured
 * and drawn sizes agree.
 */
#include "formdesigner/DesignPainting.h"

#include "Kit/Views/SymbolImage.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace brevastol {

namespace {

// Holds the radius between 0 and half the shorter side: 8 on a 40 by 10 rectangle becomes 5. A
// negative radius gives square corners, which strokeRounded relies on when half its pen is wider
// than the radius.
QPainterPath roundedPath(const QRectF &rect, double radius)
{
    QPainterPath path;
    const double r = std::max(0.0, std::min({radius, rect.width() / 2, rect.height() / 2}));
    path.addRoundedRect(rect, r, r);
    return path;
}

} // namespace

DesignPainting::DesignPainting(QPainter &painter, const LookColors &colors) : m_painter(painter), m_colors(colors)
{
}

QColor DesignPainting::faded(QColor color, double opacity)
{
    // Scales the alpha the colour already has: a half transparent colour faded by 0.35 ends at
    // 0.175.
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

QPen DesignPainting::dashed(const QColor &color, double width, double on, double off)
{
    QPen pen(color, width, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    // Qt counts dash lengths in pen widths.
    const double unit = width > 0 ? width : 1;
    // A pen 1.5 wide with 4 on and 3 off gets a pattern of about 2.67 and 2. A zero width divides
    // by 1 instead.
    pen.setDashPattern({on / unit, off / unit});
    return pen;
}

void DesignPainting::fillRounded(const QRectF &rect, double radius, const QBrush &brush) const
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    m_painter.save();
    m_painter.setRenderHint(QPainter::Antialiasing);
    m_painter.fillPath(roundedPath(rect, radius), brush);
    m_painter.restore();
}

void DesignPainting::strokeRounded(const QRectF &rect, double radius, const QPen &pen) const
{
    // Qt centres a stroke on its path, so the path moves in by half the pen. With a radius of 8
    // and a pen of 1, the path has 7.5 and the line's outer edge keeps 8.
    const double half = pen.widthF() / 2;
    const QRectF inside = rect.adjusted(half, half, -half, -half);
    if (inside.width() <= 0 || inside.height() <= 0)
        return;
    m_painter.save();
    m_painter.setRenderHint(QPainter::Antialiasing);
    m_painter.setPen(pen);
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawPath(roundedPath(inside, radius - half));
    m_painter.restore();
}

void DesignPainting::fillCapsule(const QRectF &rect, const QBrush &brush) const
{
    fillRounded(rect, std::min(rect.width(), rect.height()) / 2, brush);
}

void DesignPainting::divider(const QRectF &line, double opacity) const
{
    if (opacity <= 0)
        return;
    m_painter.fillRect(line, faded(m_colors.separator, opacity));
}

void DesignPainting::text(const QRectF &rect, const QString &text, const LookFont &font, const QColor &color,
                          Qt::Alignment alignment) const
{
    // A width of 1 or less has no room even for the ellipsis, so nothing is drawn.
    if (text.isEmpty() || rect.width() <= 1 || rect.height() <= 0)
        return;
    const QFont qfont = font.qfont();
    const QFontMetricsF metrics(qfont);
    m_painter.save();
    m_painter.setFont(qfont);
    m_painter.setPen(color);
    m_painter.drawText(rect, int(alignment | Qt::TextSingleLine),
                       metrics.elidedText(text, Qt::ElideRight, rect.width()));
    m_painter.restore();
}

double DesignPainting::textWidth(const QString &text, const LookFont &font)
{
    return QFontMetricsF(font.qfont()).horizontalAdvance(text);
}

double DesignPainting::lineHeight(const LookFont &font)
{
    return QFontMetricsF(font.qfont()).height();
}

double DesignPainting::ascent(const LookFont &font)
{
    return QFontMetricsF(font.qfont()).ascent();
}

void DesignPainting::symbol(const QRectF &rect, const QString &name, double pointSize, const QColor &color,
                            FontWeight weight) const
{
    // The point size is an upper limit: a smaller rectangle shrinks the symbol, which stays
    // square.
    const double side = std::min({pointSize, rect.width(), rect.height()});
    if (side <= 0)
        return;
    QRectF square(0, 0, side, side);
    square.moveCenter(rect.center());
    // Kept images: the canvas draws the same few symbols on every move of a drag.
    const qreal ratio = m_painter.device() ? m_painter.device()->devicePixelRatioF() : 1;
    // The image size must be whole, so it is rounded up and centred again. A side of 9.5 gives an
    // image of 10 that reaches 0.25 past the square on each edge.
    const int whole = int(std::ceil(side));
    const QImage image = SymbolImage::image(name, QSize(whole, whole), color, ratio, weight);
    QRectF target(0, 0, whole, whole);
    target.moveCenter(square.center());
    m_painter.save();
    m_painter.setRenderHint(QPainter::SmoothPixmapTransform);
    m_painter.drawImage(target, image);
    m_painter.restore();
}

void DesignPainting::symbolFilling(const QRectF &rect, const QString &name, const QColor &color) const
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    m_painter.save();
    m_painter.setRenderHint(QPainter::Antialiasing);
    SymbolImage::paint(m_painter, rect, name, color);
    m_painter.restore();
}

} // namespace brevastol
