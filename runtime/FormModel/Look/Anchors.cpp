/*
 * Moves and sizes an object's frame when the window differs from its designed size, treating the
 * horizontal and vertical axes separately with one shared rule. It also carries the four anchor
 * flags to and from JSON.
 */
#include "FormModel/Look/Anchors.h"

#include "FormModel/FormReading.h"

#include <algorithm>

namespace brevastol {

namespace {

struct Span {
    double position;
    double length;
};

// With position 100, length 50 and change 40, a far anchor alone gives position 140, no anchor
// gives 120, and both anchors give length 90. With both anchors and change -60, length -10 becomes
// 8.
Span follow(double position, double length, bool nearAnchored, bool farAnchored, double change)
{
    double newPosition = position;
    if (!nearAnchored)
        newPosition = farAnchored ? position + change : position + change * 0.5;
    const double newLength = nearAnchored && farAnchored ? length + change : length;
    return {newPosition, std::max(newLength, 8.0)};
}

} // namespace

QRectF Anchors::resolve(const QRectF &frame, const QSizeF &designSize, const QSizeF &actualSize) const
{
    // Normalizing first turns a negative width or height into a positive one, which the minimum
    // length would otherwise replace with 8.
    const QRectF standard = frame.normalized();
    const Span horizontal = follow(standard.x(), standard.width(), left, right, actualSize.width() - designSize.width());
    const Span vertical = follow(standard.y(), standard.height(), top, bottom, actualSize.height() - designSize.height());
    return {horizontal.position, vertical.position, horizontal.length, vertical.length};
}

QJsonObject Anchors::toJson() const
{
    return {
        {QStringLiteral("left"), left},
        {QStringLiteral("top"), top},
        {QStringLiteral("right"), right},
        {QStringLiteral("bottom"), bottom},
    };
}

Anchors Anchors::read(const JsonReader &reader)
{
    return {reader.boolean(QStringLiteral("left")), reader.boolean(QStringLiteral("top")),
            reader.boolean(QStringLiteral("right")), reader.boolean(QStringLiteral("bottom"))};
}

Anchors Anchors::fromJson(const QJsonValue &json)
{
    return readFormPart([&] { return read(JsonReader(json)); });
}

} // namespace brevastol
