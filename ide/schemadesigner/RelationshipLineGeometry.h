#pragma once

#include "Schema/Relationship.h"
#include "schemadesigner/RelationshipPath.h"

#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QString>
#include <utility>

namespace brevastol {

// What a relationship line is made of, apart from painting: its curve, the band that takes
// the pointer, its label and how each stroke is drawn. Pure functions of the line's inputs.
namespace RelationshipLineGeometry {

// Widths and sizes in canvas points.
inline constexpr double hitWidth = 14;
inline constexpr double lineWidth = 2.5;
inline constexpr double emphasisedWidth = 3.5;
inline constexpr double dotSize = 8;
inline constexpr double forkSize = 13;
inline constexpr double forkWidth = 2;
inline constexpr double liveWidth = 2;
inline constexpr double dimmedOpacity = 0.18;
inline constexpr double quietLabelOpacity = 0.7;
inline constexpr double colorOpacity = 0.9;
// The label's padding around its text.
inline constexpr double labelPaddingX = 5;
inline constexpr double labelPaddingY = 2;

// A stroke as the pen takes it. Qt counts dash lengths in pen widths, so the dashes are
// the points divided by the width; a dashed stroke has flat caps, since round caps would
// grow every dash by a width and close the gaps.
struct Stroke {
    double width = 0;
    QList<qreal> dashes;
    Qt::PenCapStyle cap = Qt::RoundCap;

    bool isDashed() const { return !dashes.isEmpty(); }
    bool operator==(const Stroke &) const = default;
};

// The two control points of the cubic curve: level with the ends at the middle x when the
// line leaves sideways, else level with the ends at the middle y.
std::pair<QPointF, QPointF> controlPoints(const RelationshipPath &path);
QPainterPath curve(const RelationshipPath &path);
// Where the label sits: the midpoint of the two ends.
QPointF middle(const RelationshipPath &path);
// The curve stroked 14 points wide with round caps: the only place the line takes the pointer.
QPainterPath hitShape(const RelationshipPath &path);

// "Orders / Customer" for one-to-many, "Tags ⇄ Articles" for many-to-many.
QString label(const Relationship &relationship);

// Dash lengths in points, as the pen counts them for a stroke of that width.
QList<qreal> dashesInPenWidths(double on, double off, double width);
// The visible line: 3.5 points when emphasised, else 2.5; dashed 7 on, 5 off for many-to-many.
Stroke lineStroke(Relationship::Kind kind, bool emphasised);
// The live line of a link drag: 2 points, dashed 5 on, 4 off.
Stroke liveStroke();

} // namespace RelationshipLineGeometry
} // namespace brevastol
