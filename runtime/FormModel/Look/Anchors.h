#pragma once

#include <QJsonObject>
#include <QRectF>
#include <QSizeF>

namespace brevastol {

class JsonReader;

// How an object's frame follows a change of the window's size: an anchored edge
// keeps its distance from the same edge of the window.
struct Anchors {
    bool left = true;
    bool top = true;
    bool right = false;
    bool bottom = false;

    Anchors() = default;
    Anchors(bool left, bool top, bool right, bool bottom) : left(left), top(top), right(right), bottom(bottom) {}

    // The frame at the window's actual content size. Neither edge anchored keeps the
    // object's place relative to the centre; sizes never shrink below 8 points.
    QRectF resolve(const QRectF &frame, const QSizeF &designSize, const QSizeF &actualSize) const;

    bool operator==(const Anchors &) const = default;
    // All four members are always written and required when read.
    QJsonObject toJson() const;
    static Anchors fromJson(const QJsonValue &json);
    static Anchors read(const JsonReader &reader);
};

} // namespace brevastol
