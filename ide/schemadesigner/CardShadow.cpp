/*
 * Paints a soft black card shadow once and hands back the kept image on later calls. The request
 * becomes a text key; on a miss a rounded rectangle is painted into an image padded by the blur
 * radius, blurred in three rounds of a row pass and a column pass, and stored. The store is a
 * static hash shared by all calls, without a lock or a limit on its size.
 */
#include "schemadesigner/CardShadow.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace brevastol {

namespace {

// One pass of a running-sum box blur over the alpha of a premultiplied image, along rows
// or columns; three passes come close to a Gaussian.
void boxBlur(QImage &image, int radius, bool alongRows)
{
    if (radius < 1)
        return;
    const int width = image.width();
    const int height = image.height();
    const int lines = alongRows ? height : width;
    const int length = alongRows ? width : height;
    // The window is centred on its pixel and therefore odd: radius 2 gives 5 pixels, two on either
    // side.
    const int window = 2 * radius + 1;
    QList<int> alpha(length);
    for (int line = 0; line < lines; ++line) {
        const auto pixel = [&](int at) -> QRgb & {
            const int x = alongRows ? at : line;
            const int y = alongRows ? line : at;
            return reinterpret_cast<QRgb *>(image.scanLine(y))[x];
        };
        // The loop below overwrites the line, yet still has to subtract the old alpha of pixels
        // leaving the window.
        for (int i = 0; i < length; ++i)
            alpha[i] = qAlpha(pixel(i));
        int sum = 0;
        for (int i = -radius; i <= radius; ++i)
            sum += (i >= 0 && i < length) ? alpha[i] : 0;
        for (int i = 0; i < length; ++i) {
            // Pixels beyond the line count as 0 but stay in the divisor; with radius 1 the alphas
            // 0, 90, 90 give 60 in the middle.
            const int value = sum / window;
            pixel(i) = qRgba(0, 0, 0, value);
            const int leaving = i - radius;
            const int entering = i + radius + 1;
            sum -= (leaving >= 0) ? alpha[leaving] : 0;
            sum += (entering < length) ? alpha[entering] : 0;
        }
    }
}

} // namespace

const QImage &CardShadow::image(const QSizeF &card, double cornerRadius, double radius, double opacity,
                                qreal devicePixelRatio)
{
    static QHash<QString, QImage> made;
    const QString key = QStringLiteral("%1x%2 r%3 b%4 o%5 @%6")
                            .arg(card.width())
                            .arg(card.height())
                            .arg(cornerRadius)
                            .arg(radius)
                            .arg(opacity)
                            .arg(devicePixelRatio);
    if (const auto found = made.constFind(key); found != made.cend())
        return *found;

    const QSize pixels(int(std::ceil((card.width() + 2 * radius) * devicePixelRatio)),
                       int(std::ceil((card.height() + 2 * radius) * devicePixelRatio)));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(devicePixelRatio, devicePixelRatio);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(QPointF(radius, radius), card), cornerRadius, cornerRadius);
        painter.fillPath(shape, QColor(0, 0, 0, int(std::round(255 * opacity))));
    }
    // A box of a third of the radius, three times over, spreads about as far as the radius.
    const int box = std::max(1, int(std::round(radius * devicePixelRatio / 3)));
    for (int pass = 0; pass < 3; ++pass) {
        boxBlur(image, box, true);
        boxBlur(image, box, false);
    }
    // Set only now, because the painter would otherwise apply the ratio on top of its own scale
    // call.
    image.setDevicePixelRatio(devicePixelRatio);
    return *made.insert(key, image);
}

} // namespace brevastol
