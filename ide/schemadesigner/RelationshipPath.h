#pragma once

#include <QPointF>
#include <QRectF>

namespace brevastol {

// Where a relationship line leaves the card of its first table and reaches the card of its
// second: the middles of the facing edges, side edges when the cards lie more apart across
// than down (a tie counts as across), top and bottom edges otherwise.
struct RelationshipPath {
    QPointF start;
    QPointF end;
    // The line leaves and enters through left and right edges.
    bool startIsHorizontal = true;

    RelationshipPath() = default;
    RelationshipPath(const QRectF &from, const QRectF &to);

    bool operator==(const RelationshipPath &) const = default;
};

} // namespace brevastol
