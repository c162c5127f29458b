#pragma once

#include <Qt>

namespace brevastol {

struct ObjectSettings;

// How a radio group lays out its options: in a row, or (unless asked) in a column.
struct RadioLayout {
    bool isHorizontal = false;

    RadioLayout() = default;
    explicit RadioLayout(bool isHorizontal) : isHorizontal(isHorizontal) {}
    explicit RadioLayout(const ObjectSettings &settings);

    Qt::Orientation orientation() const { return isHorizontal ? Qt::Horizontal : Qt::Vertical; }

    bool operator==(const RadioLayout &) const = default;
};

} // namespace brevastol
