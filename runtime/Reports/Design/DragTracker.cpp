/*
 * Adds the whole pointer translation to the position kept from the drag's first call, so errors do
 * not add up from move to move; grid rounding waits for the end.
 */
#include "Reports/Design/DragTracker.h"

#include <cmath>

namespace brevastol {

namespace {

double notNegative(double value)
{
    // NaN compares false with 0 and so needs its own test.
    return std::isnan(value) || value < 0 ? 0.0 : value;
}

double snapped(double value, double step)
{
    // std::round takes halves away from zero, as the grid wants.
    return std::round(value / step) * step;
}

} // namespace

QPointF DragTracker::position(QPointF current, QSizeF translation)
{
    if (!origin)
        origin = current;
    return {notNegative(origin->x() + translation.width()), notNegative(origin->y() + translation.height())};
}

QPointF DragTracker::finish(QPointF last)
{
    origin.reset();
    if (gridStep > 0)
        return {snapped(last.x(), gridStep), snapped(last.y(), gridStep)};
    return last;
}

} // namespace brevastol
