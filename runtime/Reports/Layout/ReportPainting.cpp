/*
 * Builds fonts sized in painter units and draws text with them, either as one shortened line or as
 * a wrapped block. The font has to be made for the same painter that later draws, because its
 * point size depends on that painter's device. Both drawing functions go through begin, which
 * saves the painter's state, and restore it themselves when they are done.
 */
#include "Reports/Layout/ReportPainting.h"

#include "FormModel/Look/LookFont.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QTextOption>
#include <algorithm>
#include <cmath>

namespace brevastol {

QFont ReportPainting::font(const QPainter &painter, double size, bool bold, bool italic, const QString &family)
{
    LookFont look = LookFont::system(size, bold ? FontWeight::bold : FontWeight::regular);
    look.isItalic = italic;
    // The family lookup comes last because QFontDatabase needs a graphical application; an unknown
    // family leaves the system font in place.
    if (!family.isEmpty() && LookFont::fontsAreAvailable() && QFontDatabase::hasFamily(family))
        look.family = family;
    QFont result = look.qfont();
    // Point sizes are turned into pixels by the device's resolution before the
    // painter's transformation applies, so the size in painter units is divided back.
    const QPaintDevice *device = painter.device();
    // Without a device or a usable resolution, 72 makes the factor below 1.
    const double dpi = device && device->logicalDpiY() > 0 ? device->logicalDpiY() : 72.0;
    // NaN and infinity fall back to the standard size before the clamp, so setPointSizeF gets a
    // positive, finite number.
    const double units = std::isfinite(size) ? std::clamp(size, 0.5, 4096.0) : LookFont::standardSize;
    // At 96 dpi a size of 12 becomes 9 points, which the device turns back into 12 pixels.
    result.setPointSizeF(units * 72.0 / dpi);
    return result;
}

namespace {

// The painter set up for one text, or none when there is nothing to draw.
bool begin(QPainter &painter, const QString &text, const QRectF &rect, const QFont &font, const QColor &color)
{
    // The negated comparison also turns away a NaN width. On false nothing has been saved, so the
    // caller must return without a restore; on true it owes exactly one.
    if (text.isEmpty() || !(rect.width() > 2))
        return false;
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    return true;
}

} // namespace

void ReportPainting::drawLine(QPainter &painter, const QString &text, const QRectF &rect, Qt::Alignment alignment,
                              const QFont &font, const QColor &color)
{
    if (!begin(painter, text, rect, font, color))
        return;
    // Measured against the painter's device, so the ellipsis falls where the drawn text really
    // reaches the width.
    const QFontMetricsF metrics(font, painter.device());
    QTextOption option(alignment);
    option.setWrapMode(QTextOption::NoWrap);
    painter.drawText(rect, metrics.elidedText(text, Qt::ElideRight, rect.width()), option);
    painter.restore();
}

void ReportPainting::drawWrapped(QPainter &painter, const QString &text, const QRectF &rect, Qt::Alignment alignment,
                                 const QFont &font, const QColor &color)
{
    if (!begin(painter, text, rect, font, color))
        return;
    painter.setClipRect(rect, Qt::IntersectClip);
    // Drops the caller's vertical alignment: text too long for the rectangle then loses its end,
    // not its beginning.
    QTextOption option((alignment & Qt::AlignHorizontal_Mask) | Qt::AlignTop);
    option.setWrapMode(QTextOption::WordWrap);
    painter.drawText(rect, text, option);
    painter.restore();
}

Qt::Alignment ReportPainting::horizontal(ObjectAlignment alignment)
{
    switch (alignment) {
    case ObjectAlignment::leading: return Qt::AlignLeft;
    case ObjectAlignment::center: return Qt::AlignHCenter;
    case ObjectAlignment::trailing: return Qt::AlignRight;
    }
    return Qt::AlignLeft;
}

} // namespace brevastol
