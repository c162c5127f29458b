/*
 * Paints the line of the drag last given to setDrag, and hides itself when there is none. The
 * drag's scene points serve directly as the item's own coordinates, which holds as long as the
 * item stays at the scene's origin with no parent.
 */
#include "schemadesigner/LinkDragLine.h"

#include "Kit/LookColors.h"
#include "schemadesigner/RelationshipLineGeometry.h"

#include <QPainter>
#include <QWidget>

namespace brevastol {

LinkDragLine::LinkDragLine()
{
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptHoverEvents(false);
    setVisible(false);
}

void LinkDragLine::setDrag(const std::optional<LinkDrag> &drag)
{
    // Has to come before m_drag changes, since boundingRect reads it and the scene still needs the
    // old area to clear it.
    prepareGeometryChange();
    m_drag = drag;
    setVisible(m_drag.has_value());
}

QRectF LinkDragLine::boundingRect() const
{
    if (!m_drag)
        return {};
    // Normalized because the pointer may be left of or above the origin. The margin of 8 covers
    // the dot's radius of 4 and gives a level line a box with some height.
    return QRectF(m_drag->origin, m_drag->current).normalized().adjusted(-dotSize, -dotSize, dotSize, dotSize);
}

void LinkDragLine::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *widget)
{
    if (!m_drag)
        return;
    const LookColors colors = widget ? LookColors::from(widget->palette()) : LookColors::current();
    const RelationshipLineGeometry::Stroke stroke = RelationshipLineGeometry::liveStroke();
    painter->setRenderHint(QPainter::Antialiasing);
    QPen pen(colors.accent, stroke.width, Qt::SolidLine, stroke.cap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    pen.setDashPattern(stroke.dashes);
    painter->setPen(pen);
    painter->drawLine(m_drag->origin, m_drag->current);
    painter->setPen(Qt::NoPen);
    painter->setBrush(colors.accent);
    painter->drawEllipse(m_drag->current, dotSize / 2, dotSize / 2);
}

} // namespace brevastol
