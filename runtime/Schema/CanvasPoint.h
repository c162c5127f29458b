#pragma once

#include <QJsonObject>
#include <QJsonValue>

namespace brevastol {

class JsonReader;

// Where the schema designer draws a table's card, in canvas points.
struct CanvasPoint {
    double x = 0;
    double y = 0;

    bool operator==(const CanvasPoint &other) const { return x == other.x && y == other.y; }
    QJsonObject toJson() const;
    static CanvasPoint fromJson(const QJsonValue &json);
    static CanvasPoint read(const JsonReader &reader);
};

} // namespace brevastol
