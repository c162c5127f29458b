/*
 * Derives the inspector's fonts and colours from the widget passed in, keeping no state. Fonts
 * scale the widget's own size, and colours are worked out from its palette at each call. A caller
 * that stores a result must therefore ask again when the font or palette changes.
 */
#include "inspector/InspectorLook.h"

#include "Kit/LookColors.h"

#include <QFontDatabase>
#include <QWidget>

namespace brevastol {

namespace {

constexpr double bodyPoints = 13;

LookColors colours(const QWidget &widget)
{
    return LookColors::from(widget.palette());
}

} // namespace

QFont InspectorLook::font(const QWidget &widget, double points, QFont::Weight weight)
{
    QFont font = widget.font();
    // Qt reports -1 for a font sized in pixels, hence the fallback of 10. With a base of 10,
    // asking for 10 points gives 10 * 10 / 13, about 7.7.
    const double base = font.pointSizeF() > 0 ? font.pointSizeF() : 10;
    font.setPointSizeF(base * points / bodyPoints);
    font.setWeight(weight);
    return font;
}

QFont InspectorLook::numberFont(const QWidget &widget, double points, QFont::Weight weight)
{
    // Most desktop fonts draw their figures one width already; Qt here cannot ask for it.
    return font(widget, points, weight);
}

QFont InspectorLook::monospacedFont(const QWidget &widget, double points)
{
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const double base = widget.font().pointSizeF() > 0 ? widget.font().pointSizeF() : 10;
    mono.setPointSizeF(base * points / bodyPoints);
    return mono;
}

QColor InspectorLook::secondary(const QWidget &widget)
{
    return colours(widget).secondaryLabel;
}

QColor InspectorLook::tertiary(const QWidget &widget)
{
    return colours(widget).tertiaryLabel;
}

QColor InspectorLook::quaternaryFill(const QWidget &widget, double opacity)
{
    QColor fill = colours(widget).quaternaryLabel;
    // Scales the alpha the colour already has: 0.2 at opacity 0.5 becomes 0.1.
    fill.setAlphaF(float(fill.alphaF() * opacity));
    return fill;
}

QColor InspectorLook::separator(const QWidget &widget)
{
    return colours(widget).separator;
}

QColor InspectorLook::accent(const QWidget &widget)
{
    return colours(widget).accent;
}

} // namespace brevastol
