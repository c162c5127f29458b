#include "Kit/Views/LookStyle.h"

#include "Kit/LookColors.h"

#include <QApplication>
#include <QStyleOptionButton>

namespace brevastol {

namespace {

// How far from the window towards its text the outline stands.
constexpr float outlineStrength = 0.4F;

QColor mixed(const QColor &from, const QColor &to, float amount)
{
    return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * amount,
                            from.greenF() + (to.greenF() - from.greenF()) * amount,
                            from.blueF() + (to.blueF() - from.blueF()) * amount);
}

} // namespace

LookStyle::LookStyle() = default;

void LookStyle::install()
{
    QApplication::setStyle(new LookStyle);
}

void LookStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                              const QWidget *widget) const
{
    const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option);
    const bool indicator = element == PE_IndicatorCheckBox || element == PE_IndicatorRadioButton;
    if (!button || !indicator || !LookColors::isDarkPalette(option->palette)
        || baseStyle()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    // Fusion takes an indicator's outline from the window colour alone, 140 % darker, and
    // uses the window colour for nothing else there: handing it a window that much lighter
    // than the wanted outline draws exactly that outline.
    const QColor window = option->palette.color(QPalette::Window);
    const QColor outline = mixed(window, option->palette.color(QPalette::WindowText), outlineStrength);
    QStyleOptionButton adjusted = *button;
    adjusted.palette.setColor(QPalette::Window, outline.lighter(140));
    QProxyStyle::drawPrimitive(element, &adjusted, painter, widget);
}

} // namespace brevastol

#include "moc_LookStyle.cpp"
