#pragma once

#include "schemadesigner/LinkDrag.h"

#include <QGraphicsItem>
#include <optional>

namespace brevastol {

// The live line of a link drag: dashed from the source card to the pointer, with a dot
// under the pointer. It takes no pointer events and has no shape, so nothing under the
// drop is ever covered by it.
class LinkDragLine : public QGraphicsItem {
public:
    static constexpr double dotSize = 8;

    LinkDragLine();

    void setDrag(const std::optional<LinkDrag> &drag);
    const std::optional<LinkDrag> &drag() const { return m_drag; }

    QRectF boundingRect() const override;
    QPainterPath shape() const override { return {}; }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    std::optional<LinkDrag> m_drag;
};

} // namespace brevastol
