/*
 * Drives DirectManipulation with made-up pointer positions and release times and checks which
 * callbacks fire. A gesture runs press, moves, release, and the release carries the time in
 * milliseconds. Recorder turns the callbacks into strings, so a test compares one ordered list and
 * catches a missing, extra or misplaced call alike. The object keeps state between gestures,
 * namely the last click time, so double click tests send several gestures to the same instance.
 */
#include "Reports/Design/CanvasSpace.h"
#include "Reports/Design/DirectManipulation.h"
#include "TestSupport.h"

using namespace brevastol;

namespace {

// Writes every callback down in the order it fires.
struct Recorder {
    QStringList events;

    // The callbacks capture this, so the Recorder must outlive the returned object and stay at its
    // address.
    DirectManipulation manipulation()
    {
        return DirectManipulation(
            CanvasSpace::form(), [this] { events << QStringLiteral("select"); },
            [this](QPointF p) { events << QStringLiteral("selectAt %1,%2").arg(p.x()).arg(p.y()); },
            [this] { events << QStringLiteral("doubleClick"); },
            [this](QSizeF s) { events << QStringLiteral("drag %1,%2").arg(s.width()).arg(s.height()); },
            [this] { events << QStringLiteral("dragEnded"); });
    }
};

QStringList list(std::initializer_list<const char *> items)
{
    QStringList result;
    for (const char *item : items)
        result << QString::fromUtf8(item);
    return result;
}

} // namespace

TEST(DirectManipulation, StartsIdleWithAThresholdOfThreePoints)
{
    const DirectManipulation manipulation(CanvasSpace::report(), {}, {}, {}, {}, {});
    EXPECT_EQ(manipulation.space, QStringLiteral("reportSurface"));
    EXPECT_EQ(manipulation.dragThreshold, 3);
    EXPECT_FALSE(manipulation.isDragging());
    EXPECT_FALSE(manipulation.lastClick());
}

TEST(DirectManipulation, ASmallMoveIsStillAClick)
{
    Recorder recorder;
    auto manipulation = recorder.manipulation();
    manipulation.pointerPressed({10, 10});
    manipulation.pointerMoved({12, 12});   // about 2.8 points
    manipulation.pointerMoved({13, 10});   // exactly 3 points is not yet a drag
    manipulation.pointerReleased(1000);
    // The reported point is where the press happened, 10,10, not 13,10 where the pointer was let
    // go.
    EXPECT_EQ(recorder.events, list({"select", "selectAt 10,10"}));
    EXPECT_EQ(manipulation.lastClick(), 1000);
}

TEST(DirectManipulation, ALongerMoveIsADragReportingTheWholeTranslation)
{
    Recorder recorder;
    auto manipulation = recorder.manipulation();
    manipulation.pointerPressed({10, 10});
    // Two points are under the threshold, so this move leaves no event.
    manipulation.pointerMoved({12, 10});
    manipulation.pointerMoved({14, 10});
    EXPECT_TRUE(manipulation.isDragging());
    manipulation.pointerMoved({20, 5});
    manipulation.pointerReleased(1000);
    // Translations count from the press, not from the previous move or from where the threshold
    // was passed: 14 − 10 = 4, then 20 − 10 = 10 and 5 − 10 = −5.
    EXPECT_EQ(recorder.events, list({"select", "selectAt 10,10", "drag 4,0", "drag 10,-5", "dragEnded"}));
    EXPECT_FALSE(manipulation.isDragging());
    EXPECT_FALSE(manipulation.lastClick()) << "a drag is not a click";
}

TEST(DirectManipulation, ClickTimingDecidesDoubleClicks)
{
    struct Case {
        const char *name;
        QList<qint64> releases;
        QStringList expected;
    };
    const QStringList single = list({"select", "selectAt 5,5"});
    // A second click counts as double when its release comes less than 400 ms after the last one:
    // 300 passes, 400 does not. It then replaces select and selectAt. A double click also forgets
    // the time, so a third release only 100 ms later is a single click again.
    const QList<Case> cases = {
        {"twoClicks0.3sApart", {1000, 1300}, single + list({"doubleClick"})},
        {"twoClicks0.5sApart", {1000, 1500}, single + single},
        {"exactly0.4sIsTooSlow", {1000, 1400}, single + single},
        {"aThirdQuickClickStartsAfresh", {1000, 1200, 1300}, single + list({"doubleClick"}) + single},
        {"fourQuickClicksAreTwoDoubleClicks", {1000, 1100, 1200, 1300},
         single + list({"doubleClick"}) + single + list({"doubleClick"})},
    };
    for (const Case &c : cases) {
        Recorder recorder;
        auto manipulation = recorder.manipulation();
        for (qint64 release : c.releases) {
            manipulation.pointerPressed({5, 5});
            manipulation.pointerReleased(release);
        }
        EXPECT_EQ(recorder.events, c.expected) << c.name;
    }
}

TEST(DirectManipulation, ADragBetweenClicksLeavesTheClickTimeAlone)
{
    Recorder recorder;
    auto manipulation = recorder.manipulation();
    manipulation.pointerPressed({0, 0});
    manipulation.pointerReleased(1000);
    manipulation.pointerPressed({0, 0});
    manipulation.pointerMoved({10, 0});
    manipulation.pointerReleased(1100);
    manipulation.pointerPressed({0, 0});
    manipulation.pointerReleased(1200);
    // The last click is 1200 − 1000 = 200 ms after the first, hence the double click. Had the drag
    // cleared the stored time, select and selectAt would stand here.
    EXPECT_EQ(recorder.events, list({"select", "selectAt 0,0", "select", "selectAt 0,0", "drag 10,0", "dragEnded",
                                     "doubleClick"}));
}

TEST(DirectManipulation, PointerEventsOutsideAGestureAreIgnored)
{
    Recorder recorder;
    auto manipulation = recorder.manipulation();
    manipulation.pointerMoved({50, 50});
    manipulation.pointerReleased(1000);
    EXPECT_TRUE(recorder.events.isEmpty());
}

TEST(DirectManipulation, MissingCallbacksDoNothing)
{
    // The three gestures are a drag, a click and a double click 1 ms later, so each kind of
    // callback comes due while none is set.
    DirectManipulation manipulation;
    manipulation.pointerPressed({0, 0});
    manipulation.pointerMoved({10, 10});
    manipulation.pointerReleased(1);
    manipulation.pointerPressed({0, 0});
    manipulation.pointerReleased(2);
    manipulation.pointerPressed({0, 0});
    manipulation.pointerReleased(3);
    EXPECT_FALSE(manipulation.isDragging());
}

TEST(DirectManipulation, PlacedObjectsTakeTheRectangleAroundItsCentre)
{
    const auto placement = DirectManipulation::placed(QRectF(100, 40, 80, 20));
    EXPECT_EQ(placement.size, QSizeF(80, 20));
    // The centre is 100 + 80 / 2 = 140 and 40 + 20 / 2 = 50; frame() must lead back to the same
    // rectangle.
    EXPECT_EQ(placement.center, QPointF(140, 50));
    EXPECT_EQ(placement.frame(), QRectF(100, 40, 80, 20));
}
