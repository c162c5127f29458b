/*
 * Paints an icon with a shadow made from its own outline. The image comes from the application's
 * icon or a drawn symbol, is scaled to device pixels, and is laid over three offset black copies.
 */
#include "Server/Views/StatusWindowIcon.h"

#include "Kit/LookColors.h"
#include "Kit/Views/SymbolImage.h"

#include <QApplication>
#include <QIcon>
#include <QPainter>

namespace brevastol {

namespace {

// The image in one colour, keeping its shape: the shadow's stencil.
QImage silhouette(const QImage &image, const QColor &color)
{
    QImage shape = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&shape);
    // SourceIn keeps the image's alpha and takes only the new colour; a plain fill would give a
    // solid rectangle.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(shape.rect(), color);
    return shape;
}

} // namespace

void StatusWindowIcon::paint(QPainter &painter, const QRectF &rect, const LookColors &colors, double shadowOpacity,
                             bool onTint)
{
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1;
    // Works in device pixels for sharpness: 32 points at a ratio of 2 make 64 pixels.
    const QSize pixels = (rect.size() * ratio).toSize();
    QImage image;
    const QIcon icon = QApplication::windowIcon();
    if (!icon.isNull()) {
        image = icon.pixmap(rect.size().toSize(), ratio).toImage();
    } else {
        const QColor symbolColor = onTint ? QColor(Qt::white) : colors.secondaryLabel;
        image = SymbolImage::image(QStringLiteral("server.rack"), rect.size().toSize(), symbolColor, ratio);
    }
    if (image.isNull())
        return;
    image = image.scaled(pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    image.setDevicePixelRatio(ratio);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // A soft shadow a point below: the shape in black, spread a little around.
    const QImage shadow = silhouette(image, QColor(0, 0, 0, 255));
    // Each copy carries a third of the opacity. At 0.3 each has 0.1, and where all three overlap
    // they reach about 0.27, so the edges fade.
    painter.setOpacity(shadowOpacity / 3);
    for (const QPointF offset : {QPointF(0, 1), QPointF(-0.75, 1.5), QPointF(0.75, 1.5)})
        painter.drawImage(QRectF(rect.topLeft() + offset, rect.size()), shadow);
    painter.setOpacity(1);
    painter.drawImage(rect, image);
    painter.restore();
}

} // namespace brevastol
