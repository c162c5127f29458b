/*
 * Picks the edges from the offset between the two centres: 80 across and 30 down gives side edges,
 * 30 across and 80 down gives top and bottom. Equal centres end up with the left edge of from and
 * the right edge of to.
 */
#include "schemadesigner/RelationshipPath.h"

#include <cmath>

namespace brevastol {

RelationshipPath::RelationshipPath(const QRectF &from, const QRectF &to)
{
    const QPointF a = from.center();
    const QPointF b = to.center();
    startIsHorizontal = std::abs(a.x() - b.x()) >= std::abs(a.y() - b.y());
    if (startIsHorizontal) {
        if (b.x() > a.x()) {
            start = {from.right(), a.y()};
            end = {to.left(), b.y()};
        } else {
            start = {from.left(), a.y()};
            end = {to.right(), b.y()};
        }
    } else if (b.y() > a.y()) {
        start = {a.x(), from.bottom()};
        end = {b.x(), to.top()};
    } else {
        start = {a.x(), from.top()};
        end = {b.x(), to.bottom()};
    }
}

} // namespace brevastol
