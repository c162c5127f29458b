/*
 * Checks the server's load figures without running a server. Calls to ServerStatistics record
 * requests, greetings, lane time and slow queries into running totals and bounded lists, and
 * takeSnapshot copies these into a Snapshot that works out rates, percentiles and lane load.
 * Taking a snapshot may also add a lane mark, so it changes the statistics it reads. Some tests
 * fill a Snapshot by hand to reach exact edge cases. The snapshot's calculations take the present
 * moment as an argument, and the clock stands still between explicit moves, so times can be
 * compared for equality.
 */
#include "Server/ServerStatistics.h"

#include <QTimeZone>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace brevastol;
using Sample = ServerStatistics::RequestSample;

namespace {

// A clock the test moves by hand.
struct ManualClock {
    QDateTime now = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, QTimeZone::utc());

    // The returned function reads the time at each call, so moving this clock also moves it for
    // statistics already built on it. It captures this object's address: the clock must outlive
    // the statistics and stay where it is, which is why the tests declare it first.
    ServerStatistics::Clock clock()
    {
        return [this] { return now; };
    }
    // Seconds are rounded to whole milliseconds, the resolution of QDateTime, so 0.05 becomes 50.
    void advance(double seconds) { now = now.addMSecs(qint64(std::llround(seconds * 1000))); }
    // Answers an earlier moment and leaves the clock where it is.
    QDateTime ago(double seconds) const { return now.addMSecs(-qint64(std::llround(seconds * 1000))); }
};

// Builds a snapshot with nothing but recent requests, in the order given. All of them share one
// connection, command and size, so just time and duration vary.
ServerStatistics::Snapshot withSamples(const QList<std::pair<QDateTime, double>> &samples, std::uint64_t connection = 1)
{
    ServerStatistics::Snapshot snapshot;
    for (const auto &[at, milliseconds] : samples)
        snapshot.recentRequests.append(Sample{connection, QStringLiteral("ping"), 0, milliseconds, at});
    return snapshot;
}

} // namespace

TEST(ServerStatisticsTest, StartsEmptyAtTheClocksMoment)
{
    ManualClock clock;
    ServerStatistics statistics(clock.clock());
    EXPECT_EQ(statistics.started, clock.now);
    EXPECT_EQ(statistics.totalRequests, 0);
    EXPECT_EQ(statistics.laneNanos, 0u);
    EXPECT_TRUE(statistics.recent.isEmpty());
    EXPECT_TRUE(statistics.perConnection.isEmpty());

    const ServerStatistics withoutClock;
    // Without a clock the system's time is used, so the check allows a minute of difference in
    // either direction.
    EXPECT_LE(std::abs(withoutClock.started.msecsTo(QDateTime::currentDateTimeUtc())), 60'000);
    EXPECT_EQ(withoutClock.started.timeSpec(), Qt::UTC);
}

TEST(ServerStatisticsTest, KeepsTheNewest2000Requests)
{
    ManualClock clock;
    ServerStatistics statistics(clock.clock());
    // The size doubles as a serial number: with one request more than the limit of 2000, size 1
    // must be the one that is gone. The total goes on counting past the limit.
    for (int i = 1; i <= 2001; ++i)
        statistics.request(1, QStringLiteral("records"), i, 1.0);
    EXPECT_EQ(statistics.totalRequests, 2001);
    ASSERT_EQ(statistics.recent.size(), ServerStatistics::recentLimit);
    EXPECT_EQ(statistics.recent.first().bytes, 2) << "the first kept sample is the second recorded";
    EXPECT_EQ(statistics.recent.last().bytes, 2001);
    EXPECT_EQ(statistics.recent.last().at, clock.now);
}

TEST(ServerStatisticsTest, RequestsCountOnTheLoadOfTheirGreetedConnection)
{
    ManualClock clock;
    ServerStatistics statistics(clock.clock());
    statistics.greeted(4, QStringLiteral("Front desk"), QStringLiteral("127.0.0.1:50000"));
    // Kept aside because the clock moves on, while the load must go on showing the moment of its
    // hello.
    const QDateTime greetedAt = clock.now;
    // The hello itself is recorded after its load was made, so it counts.
    statistics.request(4, QStringLiteral("hello"), 20, 3.0);
    EXPECT_EQ(statistics.perConnection.value(4).requests, 1);

    clock.advance(2);
    statistics.request(4, QStringLiteral("records"), 100, 12.5);
    clock.advance(1);
    statistics.request(4, QStringLiteral("count"), 30, 7.0);
    const ServerStatistics::ConnectionLoad load = statistics.perConnection.value(4);
    // The three requests add up to 20 + 100 + 30 = 150 bytes, and 12.5 is the longest of 3.0, 12.5
    // and 7.0 milliseconds. The two times are the hello and the latest request.
    EXPECT_EQ(load, (ServerStatistics::ConnectionLoad{4, QStringLiteral("Front desk"), QStringLiteral("127.0.0.1:50000"),
                                                      greetedAt, clock.now, 3, 12.5, 150}));

    // A request of a connection never greeted, or dropped meanwhile, counts only in the totals.
    statistics.dropped(4);
    statistics.request(4, QStringLiteral("ping"), 5, 1.0);
    statistics.request(9, QStringLiteral("?"), 5, 1.0);
    // Three requests before the drop and two after it make five, and none of the late ones brings
    // a load back.
    EXPECT_EQ(statistics.totalRequests, 5);
    EXPECT_EQ(statistics.recent.size(), 5);
    EXPECT_TRUE(statistics.perConnection.isEmpty());

    // A second hello starts the load afresh.
    statistics.greeted(5, QStringLiteral("A"), QStringLiteral("h:1"));
    statistics.request(5, QStringLiteral("hello"), 10, 2.0);
    // The same connection greets again, which replaces its load: the one request counted under the
    // first name is gone.
    statistics.greeted(5, QStringLiteral("B"), QStringLiteral("h:1"));
    EXPECT_EQ(statistics.perConnection.value(5).requests, 0);
    EXPECT_EQ(statistics.perConnection.value(5).name, QStringLiteral("B"));
}

// A mark pairs a moment with the lane time reached by then, and the busy percentage is later
// measured from such marks. Spacing them out keeps frequent snapshots from filling the bounded
// list with marks of almost the same moment.
TEST(ServerStatisticsTest, SnapshotsMarkTheLaneAtMostAboutOnceASecond)
{
    ManualClock clock;
    ServerStatistics statistics(clock.clock());
    statistics.laneRan(1000);
    statistics.takeSnapshot();
    clock.advance(0.5);
    statistics.laneRan(500);
    const ServerStatistics::Snapshot second = statistics.takeSnapshot();
    ASSERT_EQ(second.laneMarks.size(), 1) << "two snapshots 0.5 seconds apart add one mark";
    // The mark still holds the 1000 of the first snapshot, while the running total already
    // includes the 500 that followed.
    EXPECT_EQ(second.laneMarks.first().nanos, 1000u);
    EXPECT_EQ(second.laneNanos, 1500u);
    clock.advance(0.4);
    // The clock is now 0.5 + 0.4 = 0.9 seconds past the first mark, which is enough for a second
    // one although a full second has not passed. It records 1500.
    EXPECT_EQ(statistics.takeSnapshot().laneMarks.size(), 2) << "0.9 seconds after the last mark";

    // Two marks exist already, so 119 more make 121, one above the limit. The oldest, with 1000,
    // drops out and the one with 1500 becomes the first.
    for (int i = 0; i < 119; ++i) {
        clock.advance(1);
        statistics.laneRan(1);
        statistics.takeSnapshot();
    }
    ASSERT_EQ(statistics.laneMarks.size(), ServerStatistics::laneMarkLimit);
    EXPECT_EQ(statistics.laneMarks.first().nanos, 1500u) << "the 121st mark pushed out the oldest";
    EXPECT_EQ(statistics.laneMarks.last().at, clock.now);
}

// The total is an unsigned 64-bit number, so the largest value plus 3 wraps round to 2 and does
// not stop at the top.
TEST(ServerStatisticsTest, LaneTimeGrowsByWrappingAddition)
{
    ServerStatistics statistics;
    statistics.laneRan(std::numeric_limits<std::uint64_t>::max());
    statistics.laneRan(3);
    EXPECT_EQ(statistics.laneNanos, 2u);
}

TEST(ServerStatisticsTest, KeepsTheTenSlowestQueriesInArrivalOrderAmongEquals)
{
    ManualClock clock;
    ServerStatistics statistics(clock.clock());
    // Durations are reported in seconds and kept in milliseconds, so 0.009 is stored as 9.0. The
    // queries b and c tie on purpose, to show that the earlier one stays ahead.
    statistics.queryReported(QStringLiteral("a"), QStringLiteral("records"), 10, 0.005);
    statistics.queryReported(QStringLiteral("b"), QStringLiteral("count"), 1, 0.009);
    statistics.queryReported(QStringLiteral("c"), QStringLiteral("find"), 1, 0.009);
    statistics.queryReported(QStringLiteral("d"), QStringLiteral("records"), 3, 0.002);
    QStringList tables;
    for (const auto &query : statistics.slowest)
        tables.append(query.table);
    EXPECT_EQ(tables, (QStringList{"b", "c", "a", "d"}));
    EXPECT_EQ(statistics.slowest.first(),
              (ServerStatistics::SlowQuery{QStringLiteral("b"), QStringLiteral("count"), 1, 9.0, clock.now}));

    // Four queries and six fillers fill the list to its limit of ten. At 3 milliseconds the
    // fillers sort between a with 5 and d with 2, so d remains last.
    for (int i = 0; i < 6; ++i)
        statistics.queryReported(QStringLiteral("filler"), QStringLiteral("records"), 0, 0.003);
    ASSERT_EQ(statistics.slowest.size(), ServerStatistics::slowestLimit);
    statistics.queryReported(QStringLiteral("fastest"), QStringLiteral("records"), 0, 0.001);
    EXPECT_EQ(statistics.slowest.size(), 10);
    EXPECT_EQ(statistics.slowest.last().table, QStringLiteral("d")) << "a query faster than all ten is dropped";
    // One second goes straight to the front and pushes out d, the fastest of the ten, which leaves
    // a filler at the end.
    statistics.queryReported(QStringLiteral("slowest"), QStringLiteral("records"), 0, 1.0);
    EXPECT_EQ(statistics.slowest.first().table, QStringLiteral("slowest"));
    EXPECT_EQ(statistics.slowest.last().table, QStringLiteral("filler")) << "a slower one pushes out the last";
}

TEST(ServerStatisticsTest, SnapshotsCopyTheFiguresAndOrderConnectionsByTheirHello)
{
    ManualClock clock;
    ServerStatistics statistics(clock.clock());
    // The ids are greeted as 3, 1, 2, so neither ascending nor descending id order could pass for
    // the order of the hellos.
    statistics.greeted(3, QStringLiteral("third"), QStringLiteral("h:3"));
    clock.advance(1);
    statistics.greeted(1, QStringLiteral("first"), QStringLiteral("h:1"));
    clock.advance(1);
    statistics.greeted(2, QStringLiteral("second"), QStringLiteral("h:2"));
    statistics.refused();
    statistics.refused();
    statistics.request(1, QStringLiteral("ping"), 2, 0.5);
    statistics.queryReported(QStringLiteral("T"), QStringLiteral("count"), 4, 0.25);

    const ServerStatistics::Snapshot snapshot = statistics.takeSnapshot();
    QList<std::uint64_t> order;
    for (const auto &load : snapshot.connections)
        order.append(load.id);
    EXPECT_EQ(order, (QList<std::uint64_t>{3, 1, 2}));
    EXPECT_EQ(snapshot.started, statistics.started);
    EXPECT_EQ(snapshot.totalRequests, 1);
    EXPECT_EQ(snapshot.refusedConnections, 2);
    EXPECT_EQ(snapshot.recentRequests, statistics.recent);
    EXPECT_EQ(snapshot.slowestQueries, statistics.slowest);
    // Taking the snapshot adds a mark first and copies the marks afterwards, so both lists are
    // equal here.
    EXPECT_EQ(snapshot.laneMarks, statistics.laneMarks) << "with this snapshot's own mark";

    // A snapshot never changes after it is taken.
    statistics.request(2, QStringLiteral("ping"), 2, 0.5);
    statistics.dropped(3);
    EXPECT_EQ(snapshot.totalRequests, 1);
    EXPECT_EQ(snapshot.connections.size(), 3);

    const auto blank = ServerStatistics::Snapshot::blank(clock.now);
    EXPECT_EQ(blank.started, clock.now);
    EXPECT_EQ(blank.laneNanos, 0u);
    EXPECT_TRUE(blank.laneMarks.isEmpty() && blank.recentRequests.isEmpty() && blank.connections.isEmpty());
    // Without any request there is no percentile, and the answer is empty rather than 0, which
    // would read as a measured time.
    EXPECT_EQ(blank.percentileMilliseconds(0.5), std::nullopt);
}

TEST(ServerStatisticsTest, LaneBusyPercentMeasuresFromTheMarkBeforeTheWindow)
{
    ManualClock clock;
    ServerStatistics::Snapshot snapshot;
    snapshot.started = clock.ago(60);
    snapshot.laneMarks = {{clock.ago(12), 1'000'000'000}, {clock.ago(9), 2'000'000'000}};
    snapshot.laneNanos = 5'000'000'000;
    // The window starts 10 seconds ago, and the last mark before that is the one 12 seconds ago.
    // From there the lane ran 5 - 1 = 4 seconds out of 12, about 33.3 percent.
    EXPECT_NEAR(snapshot.laneBusyPercent(10, clock.now), 4.0 / 12.0 * 100.0, 1e-9);
    // A window of zero, a negative one and one that is not a number all answer 0 instead of
    // dividing by them.
    EXPECT_EQ(snapshot.laneBusyPercent(0, clock.now), 0);
    EXPECT_EQ(snapshot.laneBusyPercent(-10, clock.now), 0);
    EXPECT_EQ(snapshot.laneBusyPercent(std::nan(""), clock.now), 0);

    // Younger than the window: the earliest mark well before now, else the start.
    EXPECT_NEAR(snapshot.laneBusyPercent(20, clock.now), 4.0 / 12.0 * 100.0, 1e-9);
    ServerStatistics::Snapshot fresh;
    fresh.started = clock.ago(3);
    // The only mark was made at this very moment and leaves no time to measure over, so the start
    // serves as the base with a lane time of 0: 0.6 of 3 seconds is 20 percent.
    fresh.laneMarks = {{clock.now, 600'000'000}};
    fresh.laneNanos = 600'000'000;
    EXPECT_NEAR(fresh.laneBusyPercent(10, clock.now), 0.6 / 3.0 * 100.0, 1e-9);
    // A base too close to now measures nothing.
    fresh.started = clock.ago(0.05);
    EXPECT_EQ(fresh.laneBusyPercent(10, clock.now), 0);

    // Never above 100, also when the lane time grew faster than the clock or wrapped.
    ServerStatistics::Snapshot busy;
    busy.started = clock.ago(1);
    busy.laneNanos = 3'000'000'000;
    // Three seconds of lane time within one second of clock would be 300 percent.
    EXPECT_EQ(busy.laneBusyPercent(10, clock.now), 100);
    // The mark lies above the present total, as after a wrap. The unsigned difference of 3 and 4
    // billion becomes a huge number, which the limit brings down to 100.
    busy.laneMarks = {{clock.ago(0.5), 4'000'000'000}};
    EXPECT_EQ(busy.laneBusyPercent(10, clock.now), 100);
}

TEST(ServerStatisticsTest, TheLaneBusyPercentOfALiveServerFollowsItsClock)
{
    ManualClock clock;
    ServerStatistics statistics(clock.clock());
    clock.advance(3);
    statistics.laneRan(1'500'000'000);
    const auto first = statistics.takeSnapshot();
    // The snapshot's own mark is at the present moment, so the start is the base: 1.5 of 3
    // seconds, or 50 percent.
    EXPECT_NEAR(first.laneBusyPercent(10, clock.now), 1.5 / 3.0 * 100.0, 1e-9);
    clock.advance(10);
    statistics.laneRan(1'000'000'000);
    // The mark of the first snapshot is now exactly 10 seconds old and still serves as the base at
    // the edge of the window. Since then the lane ran 1 second of 10, which is 10 percent;
    // measured from the start it would be 2.5 of 13.
    EXPECT_NEAR(statistics.takeSnapshot().laneBusyPercent(10, clock.now), 10.0, 1e-9);
}

TEST(ServerStatisticsTest, RequestsPerSecondCountsTheSamplesWithinTheWindow)
{
    ManualClock clock;
    EXPECT_EQ(withSamples({}).requestsPerSecond(clock.now, 60), 0);
    EXPECT_EQ(withSamples({{clock.ago(61), 1}}).requestsPerSecond(clock.now, 60), 0);
    EXPECT_EQ(withSamples({{clock.ago(60), 1}}).requestsPerSecond(clock.now, 60), 0) << "strictly within";
    // A single sample is spread over the whole window, giving 1/60 and not one request in the 5
    // seconds since it came.
    EXPECT_DOUBLE_EQ(withSamples({{clock.ago(5), 1}}).requestsPerSecond(clock.now, 60), 1.0 / 60.0);

    QList<std::pair<QDateTime, double>> quick;
    // The ten samples lie within 0.45 seconds. Dividing by that span would report over 22 requests
    // a second, so one full second is used.
    for (int i = 0; i < 10; ++i)
        quick.append({clock.ago(0.05 * i), 1});
    EXPECT_DOUBLE_EQ(withSamples(quick).requestsPerSecond(clock.now, 60), 10.0) << "the span is floored at one second";

    QList<std::pair<QDateTime, double>> spread;
    for (int i = 0; i < 120; ++i)
        spread.append({clock.ago(30.0 - i * 0.25), 1});
    // The oldest sample is 30 seconds old, and the rate is taken over the time since then: 120 /
    // 30 = 4, although the window is 60 seconds long.
    EXPECT_DOUBLE_EQ(withSamples(spread).requestsPerSecond(clock.now, 60), 4.0);
    EXPECT_EQ(withSamples(spread).requestsPerSecond(clock.now, 0), 0);
}

TEST(ServerStatisticsTest, PercentilesPickFromTheSortedAnswerTimes)
{
    ManualClock clock;
    // Sorted, the times are 1, 2, 3 and 5. The result is one of these values and no average, so a
    // fraction of 0.5 gives 3, the upper of the two middle ones, and not 2.5. Fractions below 0 or
    // above 1 take the nearest end, and one that is not a number takes the smallest time.
    const auto snapshot = withSamples({{clock.now, 5}, {clock.now, 1}, {clock.now, 3}, {clock.now, 2}});
    const struct {
        double fraction;
        double expected;
    } cases[] = {{0.5, 3}, {0.95, 5}, {1, 5}, {7, 5}, {0, 1}, {0.25, 2}, {-1, 1},
                 {std::nan(""), 1}, {std::numeric_limits<double>::infinity(), 5}};
    for (const auto &c : cases)
        EXPECT_EQ(snapshot.percentileMilliseconds(c.fraction), c.expected) << c.fraction;
    EXPECT_EQ(withSamples({}).percentileMilliseconds(0.5), std::nullopt);
}

TEST(ServerStatisticsTest, ActionsListOneConnectionsRecentRequestsNewestFirst)
{
    ManualClock clock;
    ServerStatistics::Snapshot snapshot;
    // The samples are added out of time order, so the expected list comes from sorting and not
    // from reversing the input.
    const auto sample = [&](std::uint64_t connection, double ago, const char *command) {
        snapshot.recentRequests.append(Sample{connection, QString::fromLatin1(command), 0, 1, clock.ago(ago)});
    };
    sample(7, 90, "too old");
    sample(7, 30, "older");
    sample(3, 10, "other connection");
    sample(7, 10, "same moment, first");
    sample(7, 10, "same moment, second");
    // A request exactly as old as the window is kept here, whereas requestsPerSecond leaves such a
    // one out.
    sample(7, 60, "at the cutoff");
    sample(7, 1, "newest");
    QStringList commands;
    for (const Sample &kept : snapshot.actions(7, 60, clock.now))
        commands.append(kept.command);
    // The two requests of the same moment stay in the order they were recorded, even though the
    // list as a whole runs from newest to oldest.
    EXPECT_EQ(commands, (QStringList{"newest", "same moment, first", "same moment, second", "older", "at the cutoff"}));
    EXPECT_TRUE(snapshot.actions(8, 60, clock.now).isEmpty());
}
