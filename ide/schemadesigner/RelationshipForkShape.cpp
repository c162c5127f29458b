/*
 * Builds the fork as three separate strokes, each starting again from the shared apex. A
 * horizontal fork in a frame from (0, 0) to (13, 13) has its apex at (13, 6.5) and its tips at (0,
 * 0), (0, 6.5) and (0, 13).
 */
#include "schemadesigner/RelationshipForkShape.h"

namespace brevastol {

QPainterPath ForkShape::path(const QRectF &in) const
{
    QPainterPath fork;
    const QPointF apex = pointing == Direction::vertical ? QPointF(in.center().x(), in.bottom())
                                                          : QPointF(in.right(), in.center().y());
    const QPointF tips[3] = {
        in.topLeft(),
        pointing == Direction::vertical ? QPointF(in.center().x(), in.top()) : QPointF(in.left(), in.center().y()),
        pointing == Direction::vertical ? in.topRight() : in.bottomLeft(),
    };
    for (const QPointF &tip : tips) {
        fork.moveTo(apex);
        fork.lineTo(tip);
    }
    return fork;
}

} // namespace brevastol
