/*
 * Checks the arithmetic of dragging an object: the position follows origin plus translation, held
 * at 0 or above, and the grid applies only when the drag finishes. The first position() call
 * stores the origin and starts the drag; finish() or cancel() drops it, so the next call starts
 * anew. The table covers clamping and snapping, and the single tests cover the state kept between
 * calls.
 */
#include "Reports/Design/CanvasSpace.h"
#include "Reports/Design/DirectManipulation.h"
#include "Reports/Design/DragTracker.h"
#include "TestSupport.h"

#include <limits>

using namespace brevastol;

namespace {

struct DragCase {
    // Also the suffix of the generated test name, so GoogleTest needs it unique and made of
    // letters and digits.
    const char *name;
    // Zero or a negative step turns snapping off.
    double gridStep;
    QPointF start;
    QSizeF translation;
    QPointF during;
    QPointF finished;
};

// GoogleTest finds this by argument lookup and prints the name in place of the raw bytes.
void PrintTo(const DragCase &c, std::ostream *out) { *out << c.name; }

class DragTrackerCases : public ::testing::TestWithParam<DragCase> {};

} // namespace

TEST_P(DragTrackerCases, FollowsThePointerAndSnapsAtTheEnd)
{
    const DragCase c = GetParam();
    DragTracker tracker(c.gridStep);
    EXPECT_FALSE(tracker.isDragging());
    const QPointF position = tracker.position(c.start, c.translation);
    EXPECT_EQ(position, c.during);
    EXPECT_TRUE(tracker.isDragging());
    EXPECT_EQ(tracker.origin, c.start);
    // finish() takes the position already reached, not a translation.
    EXPECT_EQ(tracker.finish(position), c.finished);
    EXPECT_FALSE(tracker.isDragging());
}

INSTANTIATE_TEST_SUITE_P(
    DragTracker, DragTrackerCases,
    ::testing::Values(
        DragCase{"clampedAtTheLeftEdgeThenSnapped", 10, {12, 7}, {-20, 4}, {0, 11}, {0, 10}},
        DragCase{"halvesSnapAwayFromZero", 10, {10, 20}, {5, 5}, {15, 25}, {20, 30}},
        DragCase{"noGridKeepsThePoint", 0, {10, 20}, {5, 5}, {15, 25}, {15, 25}},
        DragCase{"negativeGridKeepsThePoint", -8, {10, 20}, {5.5, 5.25}, {15.5, 25.25}, {15.5, 25.25}},
        DragCase{"belowHalfSnapsDown", 8, {0, 0}, {11.9, 3.9}, {11.9, 3.9}, {8, 0}},
        DragCase{"fractionalGrid", 2.5, {1, 1}, {2.8, 5}, {3.8, 6}, {5, 5}},
        DragCase{"bothCoordinatesClamped", 10, {3, 3}, {-50, -50}, {0, 0}, {0, 0}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DragTracker, KeepsTheFirstOriginForTheWholeDrag)
{
    DragTracker tracker(10);
    EXPECT_EQ(tracker.position({100, 100}, {5, 5}), QPointF(105, 105));
    // The canvas passes the object's moved position; the first origin still counts.
    EXPECT_EQ(tracker.position({105, 105}, {10, -10}), QPointF(110, 90));
    // Counting from the second argument would have given 115, 95 instead of 110, 90.
    EXPECT_EQ(tracker.origin, QPointF(100, 100));
    EXPECT_EQ(tracker.finish({110, 90}), QPointF(110, 90));
    // After the end a new drag starts from the new position.
    EXPECT_EQ(tracker.position({110, 90}, {1, 1}), QPointF(111, 91));
}

TEST(DragTracker, CancelForgetsTheOrigin)
{
    DragTracker tracker;
    tracker.position({50, 50}, {1, 1});
    tracker.cancel();
    EXPECT_FALSE(tracker.isDragging());
    // With the old origin still held, this would be 51, 51.
    EXPECT_EQ(tracker.position({7, 8}, {1, 1}), QPointF(8, 9));
}

TEST(DragTracker, ANonNumberBecomesZeroDuringTheDrag)
{
    DragTracker tracker(10);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Only the bad coordinate is replaced; y is still 10 + 5.
    EXPECT_EQ(tracker.position({10, 10}, {nan, 5}), QPointF(0, 15));
}

TEST(DragTracker, GridStepCanChangeBeforeTheEnd)
{
    DragTracker tracker;
    tracker.position({0, 0}, {13, 13});
    tracker.gridStep = 5;
    // The step is read at the end: 13 / 5 = 2.6 rounds to 3 steps, so 15.
    EXPECT_EQ(tracker.finish({13, 13}), QPointF(15, 15));
}

TEST(CanvasSpace, NamesTheThreeCanvases)
{
    EXPECT_EQ(CanvasSpace::schema(), QStringLiteral("schemaCanvas"));
    EXPECT_EQ(CanvasSpace::form(), QStringLiteral("formSurface"));
    EXPECT_EQ(CanvasSpace::report(), QStringLiteral("reportSurface"));
}
