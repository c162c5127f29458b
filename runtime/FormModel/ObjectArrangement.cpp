/*
 * Computes where objects go, or how large they become, when a group is aligned, spaced, matched in
 * size or set in columns. The objects passed in are not altered: each command returns a map from
 * object id to new origin or size, holding just the objects that change, and the caller applies
 * it. An empty map therefore means there is nothing to do, be it too few objects or a group
 * already in place. Each command measures the whole group first and then works out each object
 * against those measurements, so no result depends on an object already moved.
 */
#include "FormModel/ObjectArrangement.h"

#include <algorithm>
#include <cmath>

namespace brevastol {

namespace {

// In the commands below, `right` and `bottom` mean these functions; inside the members of
// Alignment the enum cases of the same names hide them.
double right(const FormObject &object) { return object.x + object.width; }
double bottom(const FormObject &object) { return object.y + object.height; }

// Halves go away from zero.
double rounded(double value) { return std::round(value); }

} // namespace

// --- Alignment

QList<ObjectArrangement::Alignment> ObjectArrangement::Alignment::allCases()
{
    // fromRawValue() searches this list, so a case missing here could not be read back.
    return {left, horizontalCenter, right, top, verticalCenter, bottom};
}

// Compares with rawValue() of each case, which keeps the texts in one place. The match is exact
// and case-sensitive.
std::optional<ObjectArrangement::Alignment> ObjectArrangement::Alignment::fromRawValue(const QString &rawValue)
{
    for (const Alignment value : allCases()) {
        if (value.rawValue() == rawValue)
            return value;
    }
    return std::nullopt;
}

QString ObjectArrangement::Alignment::rawValue() const
{
    switch (m_case) {
    case left: return QStringLiteral("left");
    case horizontalCenter: return QStringLiteral("horizontalCenter");
    case right: return QStringLiteral("right");
    case top: return QStringLiteral("top");
    case verticalCenter: return QStringLiteral("verticalCenter");
    case bottom: return QStringLiteral("bottom");
    }
    // Reached only by a value outside the enum; the switch covers all six cases.
    return {};
}

QString ObjectArrangement::Alignment::displayName() const
{
    switch (m_case) {
    case left: return QStringLiteral("Align Left");
    case horizontalCenter: return QStringLiteral("Center Horizontally");
    case right: return QStringLiteral("Align Right");
    case top: return QStringLiteral("Align Top");
    case verticalCenter: return QStringLiteral("Center Vertically");
    case bottom: return QStringLiteral("Align Bottom");
    }
    return {};
}

QString ObjectArrangement::Alignment::symbol() const
{
    switch (m_case) {
    case left: return QStringLiteral("align.horizontal.left");
    case horizontalCenter: return QStringLiteral("align.horizontal.center");
    case right: return QStringLiteral("align.horizontal.right");
    case top: return QStringLiteral("align.vertical.top");
    case verticalCenter: return QStringLiteral("align.vertical.center");
    case bottom: return QStringLiteral("align.vertical.bottom");
    }
    return {};
}

// --- Distribution

QList<ObjectArrangement::Distribution> ObjectArrangement::Distribution::allCases()
{
    return {horizontally, vertically};
}

// Works as Alignment's does: an exact match against each case's rawValue(), and nothing for other
// text.
std::optional<ObjectArrangement::Distribution> ObjectArrangement::Distribution::fromRawValue(const QString &rawValue)
{
    for (const Distribution value : allCases()) {
        if (value.rawValue() == rawValue)
            return value;
    }
    return std::nullopt;
}

// Any case but `horizontally` is taken as vertical, here and in the two methods below, so a third
// case would need all of them changed.
QString ObjectArrangement::Distribution::rawValue() const
{
    return m_case == horizontally ? QStringLiteral("horizontally") : QStringLiteral("vertically");
}

QString ObjectArrangement::Distribution::displayName() const
{
    return m_case == horizontally ? QStringLiteral("Space Evenly Across") : QStringLiteral("Space Evenly Down");
}

QString ObjectArrangement::Distribution::symbol() const
{
    return m_case == horizontally ? QStringLiteral("distribute.horizontal.center")
                                  : QStringLiteral("distribute.vertical.center");
}

// --- Commands

ObjectArrangement::Origins ObjectArrangement::align(const QList<FormObject> &objects, Alignment to)
{
    Origins moved;
    // A single object is its own bounding box and is already aligned with it.
    if (objects.size() < 2)
        return moved;
    // The bounds start from the first object, not from zero, so a group lying wholly at positive
    // or negative coordinates is measured correctly.
    double smallestLeft = objects.front().x;
    double largestRight = right(objects.front());
    double smallestTop = objects.front().y;
    double largestBottom = bottom(objects.front());
    for (const FormObject &object : objects) {
        smallestLeft = std::min(smallestLeft, object.x);
        largestRight = std::max(largestRight, right(object));
        smallestTop = std::min(smallestTop, object.y);
        largestBottom = std::max(largestBottom, bottom(object));
    }
    // Take A at x 10 with width 50 and B at x 30 with width 100: the bounds run from 10 to 130.
    // Left moves B to 10, right moves A to 80, and centring on 70 moves A to 45 and B to 20.
    for (const FormObject &object : objects) {
        switch (to) {
        case Alignment::left:
            if (object.x != smallestLeft)
                moved.insert(object.id, {smallestLeft, object.y});
            break;
        case Alignment::horizontalCenter: {
            // Only centring rounds, because halving can produce fractions: a width of 25 centred
            // on 70 gives 57.5 and so 58. The edge cases take over an existing edge exactly. The
            // comparison uses the rounded value, so an object already there is left out.
            const double x = rounded((smallestLeft + largestRight) * 0.5 - object.width * 0.5);
            if (object.x != x)
                moved.insert(object.id, {x, object.y});
            break;
        }
        case Alignment::right:
            // Compares far edges, as objects of different widths share a right edge at different
            // x.
            if (right(object) != largestRight)
                moved.insert(object.id, {largestRight - object.width, object.y});
            break;
        case Alignment::top:
            if (object.y != smallestTop)
                moved.insert(object.id, {object.x, smallestTop});
            break;
        case Alignment::verticalCenter: {
            const double y = rounded((smallestTop + largestBottom) * 0.5 - object.height * 0.5);
            if (object.y != y)
                moved.insert(object.id, {object.x, y});
            break;
        }
        case Alignment::bottom:
            if (bottom(object) != largestBottom)
                moved.insert(object.id, {object.x, largestBottom - object.height});
            break;
        }
    }
    return moved;
}

// The outer edges of the first and last object set the span, and the space left over is shared
// equally. With x 0, 25 and 90 and widths 20, 30 and 10, the span is 100, the lengths add up to 60
// and each gap is 20, so only the middle object moves, to 40.
ObjectArrangement::Origins ObjectArrangement::distribute(const QList<FormObject> &objects,
                                                         Distribution distribution)
{
    Origins moved;
    // With two objects there is a single gap, already fixed by the outer ones.
    if (objects.size() < 3)
        return moved;
    const bool across = distribution == Distribution::horizontally;
    // These two pick the axis once, so the rest is the same code for both directions.
    const auto position = [across](const FormObject &object) { return across ? object.x : object.y; };
    const auto length = [across](const FormObject &object) { return across ? object.width : object.height; };

    QList<FormObject> sorted = objects;
    // Sorts a copy; objects at the same position keep the order they were passed in.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](const FormObject &a, const FormObject &b) { return position(a) < position(b); });
    const double start = position(sorted.front());
    // The last object's far edge, even when an earlier one reaches further.
    const double end = position(sorted.back()) + length(sorted.back());
    double total = 0;
    for (const FormObject &object : sorted)
        total += length(object);
    // Negative when the objects are together longer than the span; they then overlap by equal
    // amounts. The early return for fewer than three objects keeps the divisor at 2 or more.
    const double gap = (end - start - total) / double(sorted.size() - 1);

    double running = start;
    for (const FormObject &object : sorted) {
        // Only the target is rounded while `running` keeps its fraction, so rounding errors don't
        // add up. Three objects of length 20 over a span of 81 have gaps of 10.5 and land on 0, 31
        // and 61. The first object is rounded as well, so one starting at 0.4 moves to 0.
        const double target = rounded(running);
        if (target != position(object))
            moved.insert(object.id, across ? QPointF(target, object.y) : QPointF(object.x, target));
        running += gap + length(object);
    }
    return moved;
}

// Width and height are measured separately, so the common size may belong to no single object: 80
// by 20 and 120 by 15 both become 120 by 20. Nothing ever shrinks.
ObjectArrangement::Sizes ObjectArrangement::matchSize(const QList<FormObject> &objects, bool width, bool height)
{
    Sizes resized;
    if (objects.size() < 2 || (!width && !height))
        return resized;
    double widest = objects.front().width;
    double tallest = objects.front().height;
    for (const FormObject &object : objects) {
        widest = std::max(widest, object.width);
        tallest = std::max(tallest, object.height);
    }
    for (const FormObject &object : objects) {
        // A dimension that was not asked for keeps the object's own value and so can't cause an
        // entry.
        const QSizeF size(width ? widest : object.width, height ? tallest : object.height);
        if (size.width() != object.width || size.height() != object.height)
            resized.insert(object.id, size);
    }
    return resized;
}

// Fills one column from top to bottom before starting the next. Five objects with two per column
// give columns of 2, 2 and 1; with a widest object of 100, a gap of 10 and a start at x 20, the
// columns stand at 20, 130 and 240.
ObjectArrangement::Origins ObjectArrangement::arrangeInColumns(const QList<FormObject> &objects, qint64 perColumn,
                                                               double gap)
{
    Origins moved;
    // The count must be at least 1: with 0 the first object would already start a second column,
    // and a negative count would never be reached.
    if (objects.size() < 2 || perColumn < 1)
        return moved;
    QList<FormObject> sorted = objects;
    // Reading order, top to bottom and then left to right. The y values are compared exactly, so
    // an object even slightly higher comes first, wherever its x is.
    std::stable_sort(sorted.begin(), sorted.end(), [](const FormObject &a, const FormObject &b) {
        if (a.y != b.y)
            return a.y < b.y;
        return a.x < b.x;
    });
    // The first object in this order anchors the layout and stays in place, even if another one
    // lies further left.
    const double originX = sorted.front().x;
    const double originY = sorted.front().y;
    // The widest object of the whole group sets the distance between columns, so no column runs
    // into the next when the gap is zero or more.
    double widest = sorted.front().width;
    for (const FormObject &object : sorted)
        widest = std::max(widest, object.width);

    qint64 column = 0;
    qint64 inColumn = 0;
    double runningY = originY;
    for (const FormObject &object : sorted) {
        // Tested before placing an object, so a new column starts only when there is an object to
        // put in it.
        if (inColumn == perColumn) {
            ++column;
            inColumn = 0;
            runningY = originY;
        }
        // Not rounded, unlike centring and distributing: fractions in the start, gap or sizes
        // carry over into the origin.
        const QPointF origin(originX + (gap + widest) * double(column), runningY);
        if (origin.x() != object.x || origin.y() != object.y)
            moved.insert(object.id, origin);
        // Advances by the object's own height, so rows in neighbouring columns need not line up.
        runningY += object.height + gap;
        ++inColumn;
    }
    return moved;
}

} // namespace brevastol
