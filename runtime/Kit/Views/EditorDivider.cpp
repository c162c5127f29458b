/*
 * Paints a line one unit thick in the separator colour of its current palette; the thickness is
 * fixed and the length expands, so the surrounding layout decides how long it gets.
 */
#include "Kit/Views/EditorDivider.h"

#include "Kit/LookColors.h"

#include <QPainter>

namespace brevastol {

EditorDivider::EditorDivider(Qt::Orientation orientation, QWidget *parent)
    : QWidget(parent), m_orientation(orientation)
{
    if (orientation == Qt::Horizontal) {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else {
        setFixedWidth(1);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }
}

void EditorDivider::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), LookColors::from(palette()).separator);
}

} // namespace brevastol

#include "moc_EditorDivider.cpp"
