#include "Kit/Views/ProminentButton.h"

#include "Kit/LookColors.h"

#include <QPushButton>

namespace brevastol {

namespace {

QString css(const QColor &color)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(color.alphaF());
}

} // namespace

void ProminentButton::apply(QPushButton *button)
{
    const LookColors colors = LookColors::from(button->palette());
    QPalette palette = button->palette();
    palette.setColor(QPalette::Button, colors.accent);
    palette.setColor(QPalette::ButtonText, colors.onAccent);
    button->setPalette(palette);
    // Drawn here rather than by the widget style, which pales a button's colour into a tint
    // that white letters no longer stand out on, and draws a disabled one as an enabled one.
    button->setStyleSheet(
        QStringLiteral("QPushButton { background-color: %1; color: %2; border: 1px solid %3; border-radius: 5px; "
                       "padding: 3px 14px; min-height: 16px; }"
                       "QPushButton:hover { background-color: %4; }"
                       "QPushButton:pressed { background-color: %3; }"
                       "QPushButton:disabled { background-color: %5; color: %6; border-color: %5; }")
            .arg(css(colors.accent), css(colors.onAccent), css(colors.accent.darker(118)), css(colors.accent.lighter(108)),
                 css(colors.quaternaryLabel), css(colors.tertiaryLabel)));
}

} // namespace brevastol
