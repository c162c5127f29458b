/*
 * Checks the shapes drawn for relationships on the schema canvas against worked coordinates, and
 * the drag that starts a new link. The geometry tests pass plain values in and inspect the
 * resulting painter paths, labels and strokes, with no widget involved. The drag tests follow a
 * fixed path: updateLinkDrag holds the line being drawn, finishLinkDrag ends it, looks for a card
 * under the drop point and may leave a pending relationship. That pending link lives in the model
 * alone, and the workspace's schema stays as it was.
 */
#include "SchemaDesignerTestSupport.h"

#include "schemadesigner/LinkDrag.h"
#include "schemadesigner/RelationshipForkShape.h"
#include "schemadesigner/RelationshipLineGeometry.h"
#include "schemadesigner/SchemaCanvasModel.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace brevastol;
using namespace brevastol::test;
namespace Geometry = brevastol::RelationshipLineGeometry;

namespace {

// The straight strokes of a path, as (from, to) pairs.
QList<std::pair<QPointF, QPointF>> strokes(const QPainterPath &path)
{
    QList<std::pair<QPointF, QPointF>> list;
    // Comparing i + 1 with the count keeps both reads in range and makes an empty path or a lone
    // move give an empty list.
    for (int i = 0; i + 1 < path.elementCount(); ++i) {
        const QPainterPath::Element from = path.elementAt(i);
        const QPainterPath::Element to = path.elementAt(i + 1);
        // Takes a line only when it directly follows a move. Move, line, move, line gives two
        // pairs; a second line drawn on from the first would not be listed, so each stroke needs
        // its own move.
        if (from.isMoveTo() && to.isLineTo())
            list.append({QPointF(from), QPointF(to)});
    }
    return list;
}

// Fills in just the kind and the two names, which is all a label is made from; the tables and keys
// stay at their defaults.
Relationship named(Relationship::Kind kind, const QString &fromA, const QString &fromB)
{
    Relationship relationship;
    relationship.kind = kind;
    relationship.nameFromA = fromA;
    relationship.nameFromB = fromB;
    return relationship;
}

} // namespace

// Both control points lie halfway along the leading axis. Across, x is (350 + 650) / 2 = 500, with
// y taken from the start and then from the end; down, y is (300 + 500) / 2 = 400, with x taken the
// same way.
TEST(RelationshipLineGeometry, TheCurveLeavesAndEntersAlongThePathsDirection)
{
    struct Case {
        RelationshipPath path;
        QPointF first;
        QPointF second;
    };
    RelationshipPath across;
    across.start = {350, 150};
    across.end = {650, 250};
    across.startIsHorizontal = true;
    RelationshipPath down;
    down.start = {200, 300};
    down.end = {400, 500};
    down.startIsHorizontal = false;
    for (const Case &each : {Case{across, {500, 150}, {500, 250}}, Case{down, {200, 400}, {400, 400}}}) {
        const auto [first, second] = Geometry::controlPoints(each.path);
        EXPECT_EQ(first, each.first);
        EXPECT_EQ(second, each.second);
        const QPainterPath curve = Geometry::curve(each.path);
        // QPainterPath stores one move and one cubic as four elements: the start, two control
        // points and the end. That is why the end is element 3.
        EXPECT_EQ(curve.elementCount(), 4);
        EXPECT_EQ(QPointF(curve.elementAt(0)), each.path.start);
        EXPECT_EQ(QPointF(curve.elementAt(3)), each.path.end);
        // The control points are symmetrical, so the curve passes through the midpoint of its
        // ends. Across, y is (150 + 3 × 150 + 3 × 250 + 250) / 8 = 200.
        EXPECT_EQ(Geometry::middle(each.path), (each.path.start + each.path.end) / 2);
    }
    // Cards side by side give a horizontal crow's foot; one above the other a vertical one.
    EXPECT_EQ(ForkShape::forPath(RelationshipPath({0, 0, 250, 100}, {400, 20, 250, 100}).startIsHorizontal),
              ForkShape::Direction::horizontal);
    // Here the cards overlap in x and are 200 points apart in y, from 100 to 300. In the pair
    // above they overlap in y and are 150 points apart in x, from 250 to 400.
    EXPECT_EQ(ForkShape::forPath(RelationshipPath({0, 0, 250, 100}, {20, 300, 250, 100}).startIsHorizontal),
              ForkShape::Direction::vertical);
}

TEST(RelationshipLineGeometry, TheHitBandReachesSevenPointsFromTheCurve)
{
    RelationshipPath path;
    path.start = {100, 100};
    path.end = {500, 100};
    const QPainterPath band = Geometry::hitShape(path);
    // The samples lie at x 300, far from both ends, so only the distance across the line decides.
    // The values stop half a point short of the edge at 7 and go on half a point past it.
    for (const double off : {0.0, 5.0, 6.5, -6.5})
        EXPECT_TRUE(band.contains(QPointF(300, 100 + off))) << off;
    for (const double off : {7.5, -8.0, 20.0})
        EXPECT_FALSE(band.contains(QPointF(300, 100 + off))) << off;
    // Round caps: a little beyond the ends still counts.
    EXPECT_TRUE(band.contains(QPointF(95, 100)));
    // A cap of radius 7 around the end at x 100 reaches back to x 93, so 95 is inside and 90 is
    // not.
    EXPECT_FALSE(band.contains(QPointF(90, 100)));
}

TEST(RelationshipLineGeometry, TheForkRunsFromItsApexToThreeTips)
{
    // The frame spans x 10 to 23 and y 20 to 33. A vertical fork has its apex in the middle of the
    // bottom edge and its tips along the top; a horizontal one has its apex on the right edge and
    // its tips on the left.
    const QRectF frame(10, 20, 13, 13);
    const QPointF middle = frame.center();
    struct Case {
        ForkShape::Direction pointing;
        QPointF apex;
        QList<QPointF> tips;
    };
    for (const Case &each :
         {Case{ForkShape::Direction::vertical, {middle.x(), 33}, {{10, 20}, {middle.x(), 20}, {23, 20}}},
          Case{ForkShape::Direction::horizontal, {23, middle.y()}, {{10, 20}, {10, middle.y()}, {10, 33}}}}) {
        const auto list = strokes(ForkShape{each.pointing}.path(frame));
        ASSERT_EQ(list.size(), 3);
        for (int i = 0; i < 3; ++i) {
            // Every stroke starts at the apex, and the tips are compared in order, so the order of
            // drawing counts as well.
            EXPECT_EQ(list.at(i).first, each.apex);
            EXPECT_EQ(list.at(i).second, each.tips.at(i));
        }
    }
}

TEST(RelationshipLineGeometry, LabelsAndStrokesFollowTheKind)
{
    EXPECT_EQ(Geometry::label(named(Relationship::Kind::oneToMany, QStringLiteral("Orders"), QStringLiteral("Customer"))),
              QStringLiteral("Orders / Customer"));
    EXPECT_EQ(Geometry::label(named(Relationship::Kind::manyToMany, QStringLiteral("Tags"), QStringLiteral("Articles"))),
              QStringLiteral("Tags \u21C4 Articles"));

    struct Case {
        Relationship::Kind kind;
        bool emphasised;
        Geometry::Stroke stroke;
    };
    // Dashes of 7 and 5 points, in pen widths; flat caps keep the gaps open.
    for (const Case &each : {
             Case{Relationship::Kind::oneToMany, false, {2.5, {}, Qt::RoundCap}},
             Case{Relationship::Kind::oneToMany, true, {3.5, {}, Qt::RoundCap}},
             Case{Relationship::Kind::manyToMany, false, {2.5, {2.8, 2.0}, Qt::FlatCap}},
             Case{Relationship::Kind::manyToMany, true, {3.5, {2.0, 5.0 / 3.5}, Qt::FlatCap}},
         }) {
        const Geometry::Stroke stroke = Geometry::lineStroke(each.kind, each.emphasised);
        EXPECT_DOUBLE_EQ(stroke.width, each.stroke.width);
        EXPECT_EQ(stroke.cap, each.stroke.cap);
        // The sizes must match before both lists are read by one index. A solid line has no
        // dashes, and the loop is skipped.
        ASSERT_EQ(stroke.dashes.size(), each.stroke.dashes.size());
        for (qsizetype i = 0; i < stroke.dashes.size(); ++i) {
            EXPECT_DOUBLE_EQ(stroke.dashes.at(i), each.stroke.dashes.at(i));
            // Qt measures dashes in pen widths, so a wider pen needs smaller numbers for the same
            // length: 2.8 × 2.5 and 2.0 × 3.5 both make 7.
            EXPECT_DOUBLE_EQ(stroke.dashes.at(i) * stroke.width, i == 0 ? 7 : 5) << "points on the canvas";
        }
    }
    const Geometry::Stroke live = Geometry::liveStroke();
    EXPECT_EQ(live.width, 2);
    // At a width of 2 these come to 5 and 4 points on the canvas.
    EXPECT_EQ(live.dashes, (QList<qreal>{2.5, 2.0}));
    EXPECT_EQ(live.cap, Qt::FlatCap);
}

TEST(LinkDragModel, TheDropTargetIsTheFirstGrownFrameInDataModelOrder)
{
    Schema schema;
    // Orders lies at (400, 100), 250 wide; its full card is 26 × 1 + 68 high.
    schema.tables = {designTable(QStringLiteral("Customers"), {QStringLiteral("name")}, CanvasPoint{100, 100}),
                     designTable(QStringLiteral("Orders"), {QStringLiteral("number")}, CanvasPoint{400, 100}),
                     designTable(QStringLiteral("Notes"), {QStringLiteral("text")}, CanvasPoint{450, 120})};
    // Captures the schema by reference, so the link table appended further down is seen by the
    // same lambda.
    const auto target = [&](QPointF at, bool compact = false) {
        const std::optional<Table> table = LinkDragModel::tableAt(schema, at, compact);
        // A null QString equals an empty one, so an empty name in the cases means no target.
        return table ? table->name : QString();
    };
    // Orders covers x 400 to 650, and Notes x 450 to 700 and y 120 to 214. So x 657 is too far
    // from Orders but inside Notes, x 707 is 7 points past Notes, and y 219 is 5 points below it.
    struct Case {
        QPointF at;
        QString table;
    };
    // 5 points out still reaches Orders; 7 points out reaches nothing.
    for (const Case &each : {Case{{395, 150}, "Orders"}, Case{{393, 150}, ""}, Case{{400, 95}, "Orders"},
                             Case{{400, 93}, ""}, Case{{655, 150}, "Orders"}, Case{{657, 150}, "Notes"},
                             Case{{707, 150}, ""},
                             Case{{700, 219}, "Notes"}, Case{{380, 150}, ""}, Case{{100, 100}, "Customers"}})
        EXPECT_EQ(target(each.at), each.table) << each.at.x() << ", " << each.at.y();
    // Where Orders and Notes overlap, Orders comes first, although Notes is drawn on top.
    EXPECT_EQ(target({500, 150}), QStringLiteral("Orders"));
    // Compact cards are 36 high: below the header there is nothing.
    EXPECT_EQ(target({420, 160}, true), QString());
    // The compact card ends at y 136, so 140 is within reach of the grown frame while 160 is well
    // outside.
    EXPECT_EQ(target({420, 140}, true), QStringLiteral("Orders"));
    // Link tables have no card and take no drop.
    Table link = designTable(QStringLiteral("link"), {}, CanvasPoint{1000, 1000});
    // The point tested below would lie inside a card placed at (1000, 1000), so it is this mark
    // that keeps the table out.
    link.managedByRelationship = QStringLiteral("Orders.tags");
    schema.tables.append(link);
    EXPECT_EQ(target({1010, 1010}), QString());
}

TEST(LinkDragModel, ADropOnAnotherTableLeavesAPendingLinkAndEveryDropEndsTheDrag)
{
    ProjectWorkspace workspace(memoryProject());
    Schema schema;
    schema.tables = {designTable(QStringLiteral("Customers"), {QStringLiteral("name")}, CanvasPoint{100, 100}),
                     designTable(QStringLiteral("Orders"), {QStringLiteral("number")}, CanvasPoint{500, 100}),
                     designTable(QStringLiteral("Hidden"), {QStringLiteral("text")}, CanvasPoint{100, 400})};
    schema.tables[2].colorLabel = QStringLiteral("red");
    workspace.setSchema(schema);
    LinkDragModel model(workspace);
    QSignalSpy dragChanges(&model, &LinkDragModel::linkDragChanged);
    const Table customers = schema.tables.at(0);
    const QRectF frame = SchemaCanvasModel::cardFrame(customers, false);

    model.updateLinkDrag({380, 160}, customers, frame);
    ASSERT_TRUE(model.linkDrag());
    // The line starts in the middle of the card's right edge: x is 100 + 250 = 350, y is 100 + 47
    // = 147.
    EXPECT_EQ(*model.linkDrag(), (LinkDrag{customers.id, {350, 100 + 94.0 / 2}, {380, 160}}));
    model.updateLinkDrag({380, 160}, customers, frame);
    EXPECT_EQ(dragChanges.count(), 1) << "an unchanged drag announces nothing";

    // On its own card and on empty canvas, the drag only ends.
    model.finishLinkDrag({200, 150}, customers);
    EXPECT_FALSE(model.linkDrag());
    EXPECT_FALSE(model.pendingRelationship());
    model.updateLinkDrag({380, 160}, customers, frame);
    model.finishLinkDrag({2000, 2000}, customers);
    EXPECT_FALSE(model.linkDrag());
    EXPECT_FALSE(model.pendingRelationship());

    model.updateLinkDrag({500, 160}, customers, frame);
    model.finishLinkDrag({505, 160}, customers);
    EXPECT_FALSE(model.linkDrag());
    ASSERT_TRUE(model.pendingRelationship());
    EXPECT_EQ(model.pendingRelationship()->sourceTable, QStringLiteral("Customers"));
    EXPECT_EQ(model.pendingRelationship()->targetTable, QStringLiteral("Orders"));
    // Copied before clearing, which empties the pending link it is read from.
    const QString first = model.pendingRelationship()->id;
    model.clearPendingRelationship();
    EXPECT_FALSE(model.pendingRelationship());

    // A card the colour filter hides (the model knows no filter) still takes the drop, and
    // every drop is a new pending link.
    model.finishLinkDrag({120, 410}, customers);
    // No update came before this drop. The result rests on the drop point and the source table
    // passed in, not on a drag being under way.
    ASSERT_TRUE(model.pendingRelationship());
    EXPECT_EQ(model.pendingRelationship()->targetTable, QStringLiteral("Hidden"));
    EXPECT_NE(model.pendingRelationship()->id, first);
    EXPECT_EQ(workspace.schema(), schema) << "a drop changes nothing in the data model";
}
