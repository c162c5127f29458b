#pragma once

#include <QPainterPath>
#include <QRectF>

namespace brevastol {

// The crow's foot at the "many" end of a relationship line: three strokes from an apex to
// three tips, the tips on the left edge (horizontal) or the top edge (vertical) of its
// frame, whichever side of the card the line arrives from.
struct ForkShape {
    enum class Direction { horizontal, vertical };

    Direction pointing = Direction::horizontal;

    static Direction forPath(bool startIsHorizontal)
    {
        return startIsHorizontal ? Direction::horizontal : Direction::vertical;
    }
    QPainterPath path(const QRectF &in) const;

    bool operator==(const ForkShape &) const = default;
};

} // namespace brevastol
