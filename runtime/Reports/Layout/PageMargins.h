#pragma once

#include <QJsonObject>

namespace brevastol {

class JsonReader;

// Distances in points of a report's usable area from the paper's edges, as the
// paper lies in the report's orientation.
struct PageMargins {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;

    PageMargins() = default;
    PageMargins(double top, double left, double bottom, double right)
        : top(top), left(left), bottom(bottom), right(right)
    {
    }

    bool operator==(const PageMargins &) const = default;
    QJsonObject toJson() const;
    static PageMargins read(const JsonReader &reader);
};

} // namespace brevastol
