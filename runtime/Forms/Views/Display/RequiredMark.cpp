/*
 * Paints an asterisk symbol over a fixed square of 8 by 8 pixels. The orange is looked up from the
 * widget's palette at each paint, so a changed palette shows without any stored colour to update.
 */
#include "Forms/Views/Display/RequiredMark.h"

#include "Kit/LookColors.h"
#include "Kit/Views/SymbolImage.h"
#include "Support/RuntimeText.h"

#include <QPainter>

namespace brevastol {

RequiredMark::RequiredMark(QWidget *parent) : QWidget(parent)
{
    setFixedSize(side, side);
    setToolTip(T(QStringLiteral("This field has to be filled in")));
    setAccessibleName(QStringLiteral("Required"));
}

QColor RequiredMark::color() const
{
    return LookColors::from(palette()).hue(LookColors::Hue::orange);
}

void RequiredMark::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    SymbolImage::paint(painter, QRectF(rect()), QStringLiteral("asterisk"), color(), FontWeight::semibold);
}

} // namespace brevastol

#include "moc_RequiredMark.cpp"
