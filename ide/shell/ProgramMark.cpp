/*
 * Renders the mark from a vector picture in the program's resources into pixmaps, and gathers a
 * set of fixed sizes into an icon.
 */
#include "shell/ProgramMark.h"

#include <QPainter>
#include <QSvgRenderer>

namespace brevastol {

namespace {

// Loaded on first use and then shared by later calls.
QSvgRenderer &renderer()
{
    static QSvgRenderer picture(QStringLiteral(":/ide/Images/Mark.svg"));
    return picture;
}

} // namespace

QPixmap ProgramMark::pixmap(const QSize &size, qreal devicePixelRatio)
{
    // A size of 64 at ratio 2 allocates 128 × 128 pixels; with the ratio set on the pixmap, the
    // painter still works in 64 logical units.
    QPixmap result(size * devicePixelRatio);
    result.setDevicePixelRatio(devicePixelRatio);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    renderer().render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return result;
}

QIcon ProgramMark::icon()
{
    QIcon icon;
    for (const int side : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(pixmap(QSize(side, side), 1));
    return icon;
}

} // namespace brevastol
