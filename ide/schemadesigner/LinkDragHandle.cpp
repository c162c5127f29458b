/*
 * Turns mouse events on a card's handle into calls on the link drag model. A press only notes
 * where it happened, moves begin the drag once past the minimum distance and then report each
 * scene position, and the release finishes a drag that has begun. The table and frame stored by
 * setTable go along with these calls, so they must be current before a drag starts.
 */
#include "schemadesigner/LinkDragHandle.h"

#include "Kit/LookColors.h"
#include "Kit/Views/SymbolImage.h"
#include "schemadesigner/LinkDrag.h"

#include <QCursor>
#include <QGraphicsSceneMouseEvent>
#include <QLineF>
#include <QPainter>
#include <QWidget>

namespace brevastol {

LinkDragHandle::LinkDragHandle(LinkDragModel &links, QGraphicsItem *card) : QGraphicsObject(card), m_links(links)
{
    setAcceptedMouseButtons(Qt::LeftButton);
    setToolTip(QStringLiteral("Drag onto another table to connect them"));
    setCursor(Qt::CrossCursor);
}

// The position is relative to the parent card, so only the frame's size goes into it; the whole
// frame is kept because the live line's start is worked out from it.
void LinkDragHandle::setTable(const Table &table, const QRectF &cardFrame, bool chosen)
{
    m_table = table;
    m_cardFrame = cardFrame;
    // Its right edge on the card's, then 9 points further out, in the card's middle.
    setPos(cardFrame.width() - diameter / 2 + 9, cardFrame.height() / 2);
    setOpacity(chosen ? 1 : quietOpacity);
}

QRectF LinkDragHandle::boundingRect() const
{
    // Centred on the item's own origin, 7 points to each side, so setPos places the middle of the
    // circle.
    return {-diameter / 2, -diameter / 2, diameter, diameter};
}

// The corners of the bounding square do not take the press.
QPainterPath LinkDragHandle::shape() const
{
    QPainterPath circle;
    circle.addEllipse(boundingRect());
    return circle;
}

void LinkDragHandle::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *widget)
{
    const LookColors colors = widget ? LookColors::from(widget->palette()) : LookColors::current();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(colors.accent);
    painter->drawEllipse(boundingRect());
    const double side = 8;
    SymbolImage::paint(*painter, QRectF(-side / 2, -side / 2, side, side), QStringLiteral("link"), Qt::white,
                       FontWeight::bold);
}

void LinkDragHandle::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    m_pressedAt = event->scenePos();
    m_dragging = false;
    // Accepting the press makes this item the mouse grabber, so the moves and the release arrive
    // here even far from the handle.
    event->accept();
}

void LinkDragHandle::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    // The distance counts only until the drag has begun; coming back close to the press point
    // later does not interrupt it.
    if (!m_dragging && QLineF(m_pressedAt, event->scenePos()).length() < LinkDragModel::minimumDistance)
        return;
    m_dragging = true;
    m_links.updateLinkDrag(event->scenePos(), m_table, m_cardFrame);
}

void LinkDragHandle::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    if (!m_dragging)
        return;
    m_dragging = false;
    m_links.finishLinkDrag(event->scenePos(), m_table);
}

} // namespace brevastol

#include "moc_LinkDragHandle.cpp"
