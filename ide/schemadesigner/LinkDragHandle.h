#pragma once

#include "Schema/Table.h"

#include <QGraphicsObject>
#include <QRectF>

namespace brevastol {

class LinkDragModel;

// The link handle at the right edge of a table's card: a small accent-coloured circle
// carrying a link, its centre 2 points outside the card, faint unless the table is
// selected. Dragging it (after 2 points) drives the link drag; it lives on its card, so
// it moves, lifts and dims with it.
class LinkDragHandle : public QGraphicsObject {
    Q_OBJECT
public:
    static constexpr double diameter = 14;
    static constexpr double quietOpacity = 0.35;

    LinkDragHandle(LinkDragModel &links, QGraphicsItem *card);

    // The card's table and its frame as laid out, and whether the table is selected.
    void setTable(const Table &table, const QRectF &cardFrame, bool chosen);
    const Table &table() const { return m_table; }
    bool isDragging() const { return m_dragging; }

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

private:
    LinkDragModel &m_links;
    Table m_table;
    QRectF m_cardFrame;
    QPointF m_pressedAt;
    bool m_dragging = false;
};

} // namespace brevastol
