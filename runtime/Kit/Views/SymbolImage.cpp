/*
 * Turns a symbol's SVG text into pixels by rewriting its colour and line width and rendering the
 * result with QSvgRenderer. Direct painting, cached images and icons all end in render(), which
 * also replaces unknown names by the placeholder. Callers pass it the drawn side in device pixels
 * besides the target in logical units, because the minimum line width depends on real pixels.
 * Icons choose their colour at paint time from the mode and the current appearance, while images
 * are cached by their inputs.
 */
#include "Kit/Views/SymbolImage.h"

#include "Kit/LookColors.h"
#include "Kit/SymbolCatalogue.h"

#include <QCache>
#include <QIconEngine>
#include <QPainter>
#include <QSvgRenderer>
#include <algorithm>
#include <cmath>

namespace brevastol {

namespace {

// The icons are drawn on a 24-unit square with lines 2 units wide.
constexpr double iconUnits = 24;

// Line width in icon units for a weight; regular keeps the 2 units the icons are drawn with.
double lineUnits(FontWeight weight)
{
    switch (weight) {
    case FontWeight::regular: return 2.0;
    case FontWeight::medium: return 2.25;
    case FontWeight::semibold: return 2.5;
    case FontWeight::bold: return 2.75;
    }
    return 2.0;
}

// The icon's document in the colour asked for, its lines as wide as the weight wants
// and at least one pixel of the drawn size.
QByteArray prepared(const QByteArray &svg, const QColor &color, FontWeight weight, double drawnSide)
{
    QByteArray document = svg;
    // The hex form carries no alpha, so render() applies the colour's alpha as painter opacity.
    document.replace("currentColor", color.name(QColor::HexRgb).toLatin1());
    // One device pixel expressed in icon units. Drawn 8 pixels wide, an icon needs lines of 24 / 8
    // = 3 units, so regular grows from 2 to 3; at 16 pixels the minimum is 1.5 and regular stays
    // at 2.
    const double minimum = drawnSide > 0 ? iconUnits / drawnSide : 0;
    const double width = std::max(lineUnits(weight), minimum);
    // Only lines declared with exactly this width are changed; other widths in the document stay
    // as they are.
    document.replace("stroke-width=\"2\"", "stroke-width=\"" + QByteArray::number(width, 'g', 4) + '"');
    return document;
}

void render(QPainter &painter, const QRectF &target, const QString &name, const QColor &color, FontWeight weight,
            double drawnSide)
{
    const bool known = SymbolCatalogue::knows(name);
    const QString drawn = known ? name : QString::fromUtf16(SymbolCatalogue::placeholderName);
    const QColor tint = known ? color : SymbolImage::placeholderColor(LookColors::current());
    const QByteArray svg = SymbolCatalogue::svg(drawn);
    if (svg.isEmpty() || target.isEmpty())
        return;
    QSvgRenderer renderer(prepared(svg, tint, weight, drawnSide));
    renderer.setAspectRatioMode(Qt::IgnoreAspectRatio);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Multiplied with the opacity already set, so that a caller's fading is kept: 0.5 with a
    // colour of alpha 0.5 gives 0.25.
    painter.setOpacity(painter.opacity() * tint.alphaF());
    renderer.render(&painter, target);
    painter.restore();
}

class SymbolIconEngine final : public QIconEngine {
public:
    SymbolIconEngine(QString name, QColor color) : m_name(std::move(name)), m_color(std::move(color)) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        const LookColors colors = LookColors::current();
        // An invalid colour means the label colour, looked up at each paint so that it follows the
        // appearance. The disabled and selected modes override even a given colour.
        QColor color = m_color.isValid() ? m_color : colors.label;
        if (mode == QIcon::Disabled)
            color = colors.tertiaryLabel;
        else if (mode == QIcon::Selected)
            color = colors.onAccent;
        // Icons keep their proportions in whatever rectangle they are given.
        const double side = std::min(rect.width(), rect.height());
        QRectF square(0, 0, side, side);
        square.moveCenter(QRectF(rect).center());
        SymbolImage::paint(*painter, square, m_name, color);
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        // The pixmap holds size times scale pixels, and its pixel ratio lets paint() work in
        // unscaled units: 16 by 16 at scale 2 has 32 by 32 pixels but is painted as 16 by 16.
        QPixmap pixmap(size * scale);
        pixmap.setDevicePixelRatio(scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        // Matches the square that paint() draws: a request of 32 by 20 gives 20 by 20.
        const int side = std::min(size.width(), size.height());
        return {side, side};
    }

    QIconEngine *clone() const override { return new SymbolIconEngine(m_name, m_color); }
    QString key() const override { return QStringLiteral("brevastol-symbol"); }
    QString iconName() override { return m_name; }

private:
    QString m_name;
    QColor m_color;
};

} // namespace

void SymbolImage::paint(QPainter &painter, const QRectF &target, const QString &name, const QColor &color,
                        FontWeight weight)
{
    // Converts the shorter side to device pixels for the line width, so 12 units at a ratio of 2
    // count as 24. A painter without a device counts as ratio 1.
    const double scale = std::max(1.0, painter.device() ? painter.device()->devicePixelRatioF() : 1.0);
    render(painter, target, name, color, weight, std::min(target.width(), target.height()) * scale);
}

QImage SymbolImage::image(const QString &name, const QSize &size, const QColor &color, qreal devicePixelRatio,
                          FontWeight weight)
{
    if (size.isEmpty())
        return {};
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1;
    // The key has to name every input that changes the pixels; one left out would return an image
    // made for another request.
    const QString key = QStringLiteral("%1|%2x%3|%4|%5|%6")
                            .arg(name)
                            .arg(size.width())
                            .arg(size.height())
                            .arg(color.rgba(), 8, 16)
                            .arg(ratio)
                            .arg(int(weight));
    static QCache<QString, QImage> cache(512);
    // An unknown name is drawn in the appearance's colour, which may change.
    const bool cacheable = SymbolCatalogue::knows(name);
    if (cacheable) {
        // The cache keeps its object, and the caller gets a copy that shares the pixels until one
        // of them is modified.
        if (const QImage *found = cache.object(key))
            return *found;
    }
    QImage result(size * ratio, QImage::Format_ARGB32_Premultiplied);
    result.setDevicePixelRatio(ratio);
    result.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the finished image is copied into the cache.
        QPainter painter(&result);
        render(painter, QRectF(QPointF(0, 0), QSizeF(size)), name, color, weight,
               std::min(size.width(), size.height()) * ratio);
    }
    if (cacheable)
        cache.insert(key, new QImage(result));
    return result;
}

QIcon SymbolImage::icon(const QString &name, const QColor &color)
{
    // The icon takes ownership of the engine.
    return QIcon(new SymbolIconEngine(name, color));
}

QColor SymbolImage::placeholderColor(const LookColors &colors)
{
    return colors.tertiaryLabel;
}

} // namespace brevastol
