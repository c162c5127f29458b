#pragma once

#include <QPointF>
#include <QSizeF>
#include <optional>

namespace brevastol {

// Where an object being dragged on a canvas goes: it follows the pointer from the
// position it had when the drag began, never into negative coordinates, and
// snaps to the grid only when the drag ends.
struct DragTracker {
    // The object's position when the drag began; none while idle.
    std::optional<QPointF> origin;
    // 0 or less: no snapping.
    double gridStep = 0;

    DragTracker() = default;
    explicit DragTracker(double gridStep) : gridStep(gridStep) {}

    bool isDragging() const { return origin.has_value(); }

    // The translation is the whole way the pointer moved since it went down, as
    // DirectManipulation's onDrag reports it. The first call of a drag keeps
    // `current` as the origin; later calls ignore it, so a canvas may pass the
    // object's already-moved position each time.
    QPointF position(QPointF current, QSizeF translation);
    // Ends the drag and gives `last` snapped to the grid (not clamped again).
    QPointF finish(QPointF last);
    void cancel() { origin.reset(); }

    bool operator==(const DragTracker &) const = default;
};

} // namespace brevastol
