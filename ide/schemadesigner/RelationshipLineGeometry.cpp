/*
 * Works out the curve of a relationship line and the shapes and strokes that go with it. The hit
 * band is made from the same curve that is painted, so the pointer and the picture agree.
 */
#include "schemadesigner/RelationshipLineGeometry.h"

#include <QPainterPathStroker>

namespace brevastol::RelationshipLineGeometry {

std::pair<QPointF, QPointF> controlPoints(const RelationshipPath &path)
{
    // From (0, 0) to (100, 60), leaving sideways, the control points are (50, 0) and (50, 60), so
    // the curve is level at both ends.
    const double mx = (path.start.x() + path.end.x()) / 2;
    const double my = (path.start.y() + path.end.y()) / 2;
    if (path.startIsHorizontal)
        return {{mx, path.start.y()}, {mx, path.end.y()}};
    return {{path.start.x(), my}, {path.end.x(), my}};
}

QPainterPath curve(const RelationshipPath &path)
{
    const auto [first, second] = controlPoints(path);
    QPainterPath curve(path.start);
    curve.cubicTo(first, second, path.end);
    return curve;
}

QPointF middle(const RelationshipPath &path)
{
    // Also lies on the curve: the control points are placed symmetrically, so the curve passes
    // through this point halfway along.
    return (path.start + path.end) / 2;
}

QPainterPath hitShape(const RelationshipPath &path)
{
    QPainterPathStroker stroker;
    stroker.setWidth(hitWidth);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::MiterJoin);
    stroker.setMiterLimit(10);
    return stroker.createStroke(curve(path));
}

QString label(const Relationship &relationship)
{
    const QString between = relationship.kind == Relationship::Kind::manyToMany ? QStringLiteral(" \u21C4 ")
                                                                                 : QStringLiteral(" / ");
    return relationship.nameFromA + between + relationship.nameFromB;
}

QList<qreal> dashesInPenWidths(double on, double off, double width)
{
    // The width must not be zero. Dashes of 7 and 5 points give 2.8 and 2 at width 2.5, and 2 and
    // about 1.43 at width 3.5, so they keep their length on the canvas when the line is
    // emphasised.
    return {on / width, off / width};
}

Stroke lineStroke(Relationship::Kind kind, bool emphasised)
{
    // Other kinds keep the defaults, no dashes and round caps, which make a solid line.
    Stroke stroke;
    stroke.width = emphasised ? emphasisedWidth : lineWidth;
    if (kind == Relationship::Kind::manyToMany) {
        stroke.dashes = dashesInPenWidths(7, 5, stroke.width);
        stroke.cap = Qt::FlatCap;
    }
    return stroke;
}

Stroke liveStroke()
{
    return {liveWidth, dashesInPenWidths(5, 4, liveWidth), Qt::FlatCap};
}

} // namespace brevastol::RelationshipLineGeometry
