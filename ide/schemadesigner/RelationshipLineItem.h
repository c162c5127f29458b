#pragma once

#include "Schema/Relationship.h"
#include "schemadesigner/RelationshipPath.h"

#include <QColor>
#include <QGraphicsPathItem>
#include <QVariantAnimation>
#include <functional>

class QMenu;
class QWidget;

namespace brevastol {

// One relationship on the schema canvas: a curve from the card of its first table to the
// card of its second, a dot at the first end, a crow's foot at the second and, when asked,
// a label with the two property names. It takes the pointer only within 7 points of its
// curve, so clicks beside it reach the canvas; there it hovers, selects on a click and
// offers "Delete Relationship" in its menu. The canvas hands it every input and acts on
// its callbacks; it keeps no state of its own.
class RelationshipLineItem : public QGraphicsPathItem {
public:
    // A change of selection fades a line into the background, or back, this quickly.
    static constexpr int fadeMilliseconds = 180;

    struct Inputs {
        Relationship relationship;
        RelationshipPath path;
        QColor sourceColor;
        QColor targetColor;
        bool isSelected = false;
        bool isHovered = false;
        bool isDimmed = false;
        bool showsLabel = true;

        bool operator==(const Inputs &) const = default;
    };

    RelationshipLineItem(QGraphicsItem *parent = nullptr);

    const Inputs &inputs() const { return m_inputs; }
    void setInputs(const Inputs &inputs);
    // Selected or hovered: thicker, and painted in the accent colour.
    bool isEmphasised() const { return m_inputs.isSelected || m_inputs.isHovered; }

    std::function<void(bool)> onHover;
    std::function<void()> onSelect;
    std::function<void()> onDelete;

    // The label's capsule in canvas points; empty while no label is drawn.
    QRectF labelRect() const;
    QRectF boundingRect() const override;
    // The 14-point band around the curve, worked out once per path.
    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    // The context menu as it is offered, for the canvas and for tests.
    QMenu *makeMenu(QWidget *parent) const;

protected:
    void hoverEnterEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent *event) override;

private:
    Inputs m_inputs;
    bool m_hasInputs = false;
    QPainterPath m_hitShape;
    QVariantAnimation m_fade;
};

} // namespace brevastol
