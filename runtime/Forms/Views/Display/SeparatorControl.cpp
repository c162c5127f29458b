/*
 * Fills a line one pixel thick through the middle of the frame. The direction follows from the
 * current size at each paint, so a resize can turn it; a square frame gets a horizontal line.
 */
#include "Forms/Views/Display/SeparatorControl.h"

#include "Kit/LookColors.h"
#include "Forms/Views/FormWindows/FormObjectView.h"

#include <QPainter>

namespace brevastol {

SeparatorControl::SeparatorControl(FormObjectView &view) : FormControl(view) {}

bool SeparatorControl::isVertical() const
{
    return width() < height();
}

void SeparatorControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor line = LookColors::from(palette()).separator;
    if (isVertical())
        painter.fillRect(QRect(width() / 2, 0, 1, height()), line);
    else
        painter.fillRect(QRect(0, height() / 2, width(), 1), line);
}

} // namespace brevastol

#include "moc_SeparatorControl.cpp"
