/*
 * Checks the functions that turn server statistics, locks, devices and file sizes into the texts,
 * rows and shapes of a status window. Most tests pass plain values in and compare the returned
 * text or geometry, so no window is needed; two of them also write real files into a temporary
 * folder, because sizes are read from disk. Times are built backwards from one fixed noon, which
 * is then passed in as the current time. Tests that expect grouped numbers or English dates
 * construct a UsEnglishLocale before the first call.
 */
#include "FakeServerStatusSource.h"
#include "Server/ServerStatusFigures.h"
#include "TestSupport.h"
#include "UsEnglishLocale.h"

#include <QFile>
#include <cmath>

using namespace brevastol;
using namespace brevastol::test;
namespace Figures = brevastol::ServerStatusFigures;
using Pane = Figures::Pane;

namespace {

// The fixed "now" for every age, so that boundaries such as exactly 120 seconds can be hit to the
// millisecond whatever the real clock says.
const QDateTime noon(QDate(2026, 1, 5), QTime(12, 0, 0), Qt::UTC);

// Builds one request that ended the given number of seconds before noon. Lists of samples are
// written oldest first, and the activity rows take their ids from that order.
ServerStatistics::RequestSample sample(std::uint64_t connection, double secondsAgo, double milliseconds = 1,
                                       qint64 bytes = 100, const QString &command = QStringLiteral("records"))
{
    // Rounding matters here: 120.001 seconds must become 120001 ms. Plain truncation could lose
    // that last millisecond if the product fell just short, and the sample would slip inside the
    // two-minute limit.
    return {connection, command, bytes, milliseconds, noon.addMSecs(-qint64(std::llround(secondsAgo * 1000)))};
}

// Builds a connection that has been open for 600 seconds, which reads as "10 min". The default of
// 100 idle seconds is far past the two-second activity limit, so a desk counts as idle unless a
// test passes a smaller figure.
ServerStatistics::ConnectionLoad load(std::uint64_t id, const QString &name, double lastActiveSecondsAgo = 100)
{
    ServerStatistics::ConnectionLoad connection;
    connection.id = id;
    connection.name = name;
    connection.address = QStringLiteral("192.168.1.") + QString::number(id) + QStringLiteral(":50000");
    connection.since = noon.addSecs(-600);
    connection.lastActivity = noon.addMSecs(-qint64(lastActiveSecondsAgo * 1000));
    return connection;
}

} // namespace

// MARK: Frame

TEST(ServerStatusFigures, PanesKeepTheirOrderNamesAndSymbols)
{
    const QList<Pane> panes = Figures::allPanes();
    QStringList raw;
    for (const Pane pane : panes)
        raw.append(Figures::rawValue(pane));
    EXPECT_EQ(raw, (QStringList{"Overview", "Activity", "Clients", "Devices", "Pairing", "Locks", "Database", "Backups"}));
    EXPECT_EQ(Figures::paneNamed(QStringLiteral("Locks")), Pane::locks);
    // The lookup is case-sensitive and goes by the raw value, so the enumerator's own spelling
    // finds nothing.
    EXPECT_EQ(Figures::paneNamed(QStringLiteral("locks")), std::nullopt);
    EXPECT_EQ(Figures::symbol(Pane::backups), QStringLiteral("clock.arrow.circlepath"));
    EXPECT_EQ(Figures::title(Pane::overview), QStringLiteral("Overview"));
}

TEST(ServerStatusFigures, EachNewKnockBringsThePairingPaneOnceAndSounds)
{
    // shown is the knock count already reacted to, knocks the running total now. Only a higher
    // total switches to the pairing pane and sounds; an equal or lower one leaves the pane, the
    // sound and the stored count alone, so 5 followed by 3 stays at 5.
    struct Case {
        qint64 shown, knocks;
        Pane pane;
        Figures::KnockReaction expected;
    };
    const Case cases[] = {
        {0, 1, Pane::locks, {1, Pane::pairing, true}},
        {1, 2, Pane::pairing, {2, Pane::pairing, true}},
        {2, 2, Pane::overview, {2, Pane::overview, false}},
        // A view made after knocks reacts to the next one with the whole count.
        {0, 5, Pane::clients, {5, Pane::pairing, true}},
        {5, 3, Pane::clients, {5, Pane::clients, false}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Figures::reactToKnocks(c.shown, c.knocks, c.pane), c.expected) << c.shown << " " << c.knocks;
}

TEST(ServerStatusFigures, HeadTexts)
{
    const UsEnglishLocale english;
    // Zero takes the plural; only exactly one is singular.
    EXPECT_EQ(Figures::connectionsLabel(0), QStringLiteral("connections"));
    EXPECT_EQ(Figures::connectionsLabel(1), QStringLiteral("connection"));
    EXPECT_EQ(Figures::connectionsLabel(2), QStringLiteral("connections"));
    EXPECT_EQ(Figures::integerText(12345), QStringLiteral("12,345"));

    const Reachability::Address wired{QStringLiteral("Ethernet"), QStringLiteral("192.168.1.20"), QStringLiteral("eth0"), false};
    const Reachability::Address six{QStringLiteral("Wi-Fi"), QStringLiteral("fd00::5"), QStringLiteral("wlan0"), false};
    EXPECT_EQ(Figures::addressText({}, 4000), std::nullopt);
    // The first address in the list wins, not a preferred kind. An IPv6 address gets brackets,
    // since its own colons would otherwise run into the one before the port.
    EXPECT_EQ(Figures::addressText({six, wired}, 4000), QStringLiteral("[fd00::5]:4000"));
    EXPECT_EQ(Figures::addressMenuTitle(wired, 4000), QStringLiteral("Ethernet — 192.168.1.20:4000"));
    // The argument is the number of addresses: none gives no help text, one says "this address",
    // and several say "an address" because the user then picks one.
    EXPECT_EQ(Figures::addressHelp(0), std::nullopt);
    EXPECT_EQ(Figures::addressHelp(1), QStringLiteral("Copy this address for a client to connect to"));
    EXPECT_EQ(Figures::addressHelp(3), QStringLiteral("Copy an address for a client to connect to"));
}

// MARK: Cards

TEST(ServerStatusFigures, LaneGaugeHueAndWidth)
{
    using Hue = Figures::GaugeHue;
    // Each threshold belongs to the hue above it: 50 is already yellow, 80 orange and 98 red. NaN
    // is false in every ordered comparison, so its hue depends on how the checks are arranged;
    // this case pins it to red, and reordering them could turn it green.
    const std::pair<double, Hue> hues[] = {{0, Hue::green},     {49.9, Hue::green}, {50, Hue::yellow},
                                           {79.9, Hue::yellow}, {80, Hue::orange},  {97.9, Hue::orange},
                                           {98, Hue::red},      {std::nan(""), Hue::red}};
    for (const auto &[percent, hue] : hues)
        EXPECT_EQ(Figures::laneGaugeHue(percent), hue) << percent;
    // An idle lane still shows a stub of 3 points; otherwise the width is the plain share of 200.
    EXPECT_DOUBLE_EQ(Figures::laneGaugeWidth(0, 200), 3);
    EXPECT_DOUBLE_EQ(Figures::laneGaugeWidth(50, 200), 100);
    EXPECT_DOUBLE_EQ(Figures::laneGaugeWidth(100, 200), 200);
}

TEST(ServerStatusFigures, MinuteBarsStandSideBySideFromTheBottom)
{
    const UsEnglishLocale english;
    // Two bars and one gap of 2 points fill 202 points, so each bar is (202 - 2) / 2 = 100 wide.
    // The peak of 10 takes the full height of 90; 5 takes half of it and starts at y 45, because y
    // grows downwards.
    EXPECT_EQ(Figures::minuteBars({10, 5}, QSizeF(202, 90)),
              (QList<QRectF>{QRectF(0, 0, 100, 90), QRectF(102, 45, 100, 45)}));
    // With a peak of zero there is no ratio to scale by, yet each minute keeps a bar 2 points
    // high.
    EXPECT_EQ(Figures::minuteBars({0, 0, 0}, QSizeF(100, 90)).at(2).height(), 2);
    EXPECT_TRUE(Figures::minuteBars({}, QSizeF(100, 90)).isEmpty());
    // Many minutes on a narrow card: never thinner than a point.
    EXPECT_EQ(Figures::minuteBars(QList<qint64>(300, 1), QSizeF(100, 90)).at(1).left(), 3);

    EXPECT_EQ(Figures::minuteBarsFigure({0, 0, 0}), QStringLiteral("quiet"));
    EXPECT_EQ(Figures::minuteBarsFigure({}), QStringLiteral("quiet"));
    // The figure is the largest minute, neither the last nor the sum.
    EXPECT_EQ(Figures::minuteBarsFigure({3, 12345, 8}), QStringLiteral("peak 12,345/min"));
}

TEST(ServerStatusFigures, MemoryShareAndNote)
{
    const qint64 gigabyte = 1'073'741'824;
    // Half a percent would round to a misleading 0 or 1, so small shares get their own text.
    EXPECT_EQ(Figures::memoryShareText(gigabyte / 200, gigabyte), QStringLiteral("<1 %"));
    EXPECT_EQ(Figures::memoryShareText(qint64(double(gigabyte) * 0.254), gigabyte), QStringLiteral("25 %"));
    EXPECT_EQ(Figures::memoryNote(std::nullopt, gigabyte), std::nullopt);
    // A total of zero means the share can't be worked out, so the note is left out altogether.
    EXPECT_EQ(Figures::memoryNote(gigabyte / 4, 0), std::nullopt);
    EXPECT_EQ(Figures::memoryNote(gigabyte / 4, gigabyte), QStringLiteral("25 % of this computer's 1.00 GB"));
    // The integer division leaves slightly less than 5 percent, so the text must round to nearest;
    // truncating would give 4. The total counts in powers of 1024: 536,870,912 bytes read as 512
    // MB.
    EXPECT_EQ(Figures::memoryNote(gigabyte / 40, 536'870'912), QStringLiteral("5 % of this computer's 512 MB"));
}

TEST(ServerStatusFigures, LaneHistoryShapeAndFigure)
{
    EXPECT_EQ(Figures::laneHistoryFigure({}), QStringLiteral("quiet"));
    EXPECT_EQ(Figures::laneHistoryFigure({0, 0}), QStringLiteral("quiet"));
    // Any load above zero ends "quiet", even when the figure shown is 0. The peak is cut down to a
    // whole percent, so 37.9 gives 37, unlike the lane's busy text, which rounds.
    EXPECT_EQ(Figures::laneHistoryFigure({0.5}), QStringLiteral("peak 0 %"));
    EXPECT_EQ(Figures::laneHistoryFigure({12, 37.9, 3}), QStringLiteral("peak 37 %"));

    // One sample spans no width, so both shapes stay empty. The ninety percent line is still
    // placed, a tenth of the height from the top: 90 * 0.1 = 9.
    const Figures::LaneHistoryShape single = Figures::laneHistory({40}, {60}, QSizeF(100, 90));
    EXPECT_TRUE(single.averageArea.isEmpty());
    EXPECT_TRUE(single.peakLine.isEmpty());
    EXPECT_DOUBLE_EQ(single.ninetyPercentY, 9);

    // Three averages over 100 points stand 50 apart, and the two peaks use the same step, so they
    // end at x 50 instead of stretching to the edge. A value of 150 is held at the top, y 0. The
    // area begins and ends on the bottom edge, which is why (0, 90) appears twice when the first
    // average is 0.
    const Figures::LaneHistoryShape shape = Figures::laneHistory({0, 50, 150}, {10, 100}, QSizeF(100, 90));
    EXPECT_EQ(shape.averageArea,
              QPolygonF({QPointF(0, 90), QPointF(0, 90), QPointF(50, 45), QPointF(100, 0), QPointF(100, 90)}));
    EXPECT_EQ(shape.peakLine, QPolygonF({QPointF(0, 81), QPointF(50, 0)}));
}

TEST(ServerStatusFigures, SparklineLinesAndBaselines)
{
    // Nothing, a single value and all zeros have no curve to draw; each gives only a level line
    // one point above the bottom edge.
    for (const QList<double> &flat : {QList<double>{}, QList<double>{5}, QList<double>{0, 0}}) {
        const Figures::SparklineShape shape = Figures::sparkline(flat, QSizeF(100, 44));
        EXPECT_TRUE(shape.line.isEmpty());
        EXPECT_EQ(shape.baseline, QLineF(0, 43, 100, 43));
    }
    // The line keeps 2 points clear at the top and bottom: 0 lies at 44 - 2 = 42 and the largest
    // value at 2. The fill ignores that margin and reaches down to 44.
    const Figures::SparklineShape shape = Figures::sparkline({0, 10}, QSizeF(100, 44));
    EXPECT_EQ(shape.line, QPolygonF({QPointF(0, 42), QPointF(100, 2)}));
    EXPECT_EQ(shape.fill, QPolygonF({QPointF(0, 42), QPointF(100, 2), QPointF(100, 44), QPointF(0, 44)}));
}

// MARK: Overview

TEST(ServerStatusFigures, OverviewFactsAndSlowQueries)
{
    const UsEnglishLocale english;
    TemporaryFolder folder;
    FakeServerStatusSource source;
    source.database = folder.filePath(QStringLiteral("served.sqlite"));
    folder.writeFile(QStringLiteral("served.sqlite"), QByteArray(2500, 'x'));
    source.statistics.totalRequests = 12345;
    source.statistics.refusedConnections = 2;
    const QList<Figures::Fact> facts = Figures::overviewFacts(source);
    // The size must be asserted, not just expected, since the lines below index into the list.
    ASSERT_EQ(facts.size(), 6);
    // The test sets neither a running time nor a backup, so this fact and "none yet" rest on the
    // fake source as constructed. A change to its defaults shows up here.
    EXPECT_EQ(facts[0], (Figures::Fact{QStringLiteral("Running since"), QStringLiteral("1 h 2 min")}));
    EXPECT_EQ(facts[1], (Figures::Fact{QStringLiteral("Requests"), QStringLiteral("12,345")}));
    EXPECT_EQ(facts[2].label, QStringLiteral("Database"));
    // File sizes count in thousands, so 2500 bytes are 2.5 kB; steps of 1024 would give 2.4. The
    // memory note uses the other scale.
    EXPECT_EQ(facts[2].value, QStringLiteral("2.5 kB"));
    // No attachments file beside the database.
    EXPECT_EQ(facts[3], (Figures::Fact{QStringLiteral("Attachments"), QStringLiteral("—")}));
    EXPECT_EQ(facts[4], (Figures::Fact{QStringLiteral("Last backup"), QStringLiteral("none yet")}));
    EXPECT_EQ(facts[5], (Figures::Fact{QStringLiteral("Refused connections"), QStringLiteral("2")}));

    // Rows in plain digits, unlike the grouped request count.
    EXPECT_EQ(Figures::slowQueryRowsText(12345), QStringLiteral("12345 rows"));
    EXPECT_EQ(Figures::slowQueryRowsText(1), QStringLiteral("1 row"));
    // The limit itself isn't slow; a query has to take more than 50 ms.
    EXPECT_FALSE(Figures::isSlow(50.0));
    EXPECT_TRUE(Figures::isSlow(50.1));
    EXPECT_EQ(Figures::millisecondsText(3.14159), QStringLiteral("3.1 ms"));
}

TEST(ServerStatusFigures, UptimeAndLaneTexts)
{
    // Leftover seconds are dropped, so 3599 is 59 minutes. Hours run on past a full day until 49
    // hours, 176,400 seconds, where the text changes to whole days; "1 day" therefore doesn't
    // occur.
    const std::pair<qint64, const char *> uptimes[] = {
        {0, "0 min"}, {3599, "59 min"}, {3600, "1 h 0 min"}, {176'399, "48 h 59 min"}, {176'400, "2 days"}};
    for (const auto &[seconds, text] : uptimes)
        EXPECT_EQ(Figures::uptimeText(seconds), QString::fromUtf8(text)) << seconds;
    EXPECT_EQ(Figures::laneBusyText(37.6), QStringLiteral("38 %"));
    EXPECT_EQ(Figures::laneBusyMood(49.9), QStringLiteral("plenty of headroom"));
    EXPECT_EQ(Figures::laneBusyMood(98), QStringLiteral("saturated — clients are queuing"));
}

TEST(ServerStatusFigures, RequestCurvesCountAndTakeTheSlowestPerSlice)
{
    ServerStatistics::Snapshot snapshot = ServerStatistics::Snapshot::blank(noon.addSecs(-1000));
    // The samples fit 36 slices of 5 seconds, three minutes in all. The one 181 seconds old falls
    // outside, and its 99 ms must not show up. Those at 179 and 176 share the first slice, those
    // at 2 and 0 the last.
    snapshot.recentRequests = {sample(1, 181, 99), sample(1, 179, 4), sample(2, 176, 7), sample(1, 2, 30), sample(2, 0, 12)};
    const QList<double> rate = Figures::requestRateCurve(snapshot, noon);
    ASSERT_EQ(rate.size(), 36);
    // The rate is the number of requests in the slice, not divided by its seconds.
    EXPECT_EQ(rate.first(), 2);
    EXPECT_EQ(rate.last(), 2);
    const QList<double> answers = Figures::answerTimeCurve(snapshot, noon);
    // The slower of 4 and 7 ms stands for the slice; a slice without requests reads 0.
    EXPECT_EQ(answers.first(), 7);
    EXPECT_EQ(answers[1], 0);
    EXPECT_EQ(answers.last(), 30);
    EXPECT_EQ(Figures::answerTimeText(ServerStatistics::Snapshot::blank(noon)), QStringLiteral("—"));
}

// MARK: Activity

TEST(ServerStatusFigures, ActivityKeepsTheLastTwoMinutesNewestFirst)
{
    const UsEnglishLocale english;
    ServerStatistics::Snapshot snapshot = ServerStatistics::Snapshot::blank(noon.addSecs(-1000));
    snapshot.connections = {load(1, QStringLiteral("Front desk"))};
    // Exactly 120 seconds is still inside and one millisecond more is out. Connection 7 isn't
    // among the snapshot's connections, so its row falls back to a name made from the number.
    snapshot.recentRequests = {sample(1, 120.001), sample(1, 120, 1, 1000), sample(7, 3, 55, 24), sample(1, 0.5, 2, 1024)};
    const QList<Figures::ActivityRow> rows = Figures::activityRows(snapshot, noon);
    ASSERT_EQ(rows.size(), 3);
    // A row's id is the request's position in the snapshot's list, so the newest of four has id 3
    // and the oldest one kept has id 1.
    EXPECT_EQ(rows[0].id, 3);
    EXPECT_EQ(rows[0].name, QStringLiteral("Front desk"));
    EXPECT_EQ(rows[1].name, QStringLiteral("desk #7"));
    EXPECT_EQ(rows[2].id, 1);
    // The bytes add up over the kept rows only: 1000 + 24 + 1024 = 2048.
    EXPECT_EQ(Figures::activitySummary(rows), QStringLiteral("3 requests · 2.0 kB"));
    EXPECT_EQ(Figures::activitySummary({}), QStringLiteral("0 requests · 0 bytes"));

    // A thousand requests: exactly the newest 400, and only their bytes.
    snapshot.recentRequests.clear();
    // All thousand lie between 100 and 0.1 seconds back, inside the two minutes, so only the row
    // limit can cut them. The older 600 carry a million bytes each; a single one of them counted
    // by mistake would spoil the sum of 400.
    for (int i = 0; i < 1000; ++i)
        snapshot.recentRequests.append(sample(1, 100 - i * 0.1, 1, i < 600 ? 1'000'000 : 1));
    const QList<Figures::ActivityRow> many = Figures::activityRows(snapshot, noon);
    ASSERT_EQ(many.size(), 400);
    EXPECT_EQ(many.first().id, 999);
    EXPECT_EQ(many.last().id, 600);
    EXPECT_EQ(Figures::activitySummary(many), QStringLiteral("400 requests · 400 bytes"));
}

TEST(ServerStatusFigures, ElapsedTexts)
{
    // A time in the future, as clocks out of step can produce, reads "now" like anything under a
    // second. Larger ages are cut down, not rounded: 119 seconds is 1 min.
    const std::pair<double, const char *> agos[] = {
        {-2, "now"}, {0.99, "now"}, {1, "1 s"}, {59.9, "59 s"}, {60, "1 min"}, {119, "1 min"}, {600, "10 min"}};
    for (const auto &[seconds, text] : agos)
        EXPECT_EQ(Figures::ago(noon.addMSecs(-qint64(seconds * 1000)), noon), QString::fromUtf8(text)) << seconds;

    // Each unit is kept until 90 of it have passed: 89 s, then 1 min; 89 min, then 1 h. Hours
    // never turn into days here, unlike in the uptime text.
    const std::pair<qint64, const char *> connected[] = {
        {89, "89 s"}, {90, "1 min"}, {5399, "89 min"}, {5400, "1 h"}, {3 * 86400, "72 h"}};
    for (const auto &[seconds, text] : connected)
        EXPECT_EQ(Figures::connectedSince(noon.addSecs(-seconds), noon), QString::fromUtf8(text)) << seconds;

    // Up to two units are shown and a unit of zero is left out: 60 seconds is "1 min", without "0
    // sec".
    const std::pair<qint64, const char *> ages[] = {
        {0, "0 sec"}, {12, "12 sec"}, {60, "1 min"}, {125, "2 min, 5 sec"}, {3720, "1 hr, 2 min"}};
    for (const auto &[seconds, text] : ages)
        EXPECT_EQ(Figures::relativeAge(noon.addSecs(-seconds), noon), QString::fromUtf8(text)) << seconds;
}

// MARK: Clients

TEST(ServerStatusFigures, DesksSpreadDownTheColumnEarliestFirst)
{
    // At this size the column stands at x 510 and runs from y 45 to 195. Three desks split those
    // 150 points into steps of 75; a single desk has no step to divide by and sits in the middle.
    const QSizeF size(600, 240);
    EXPECT_EQ(Figures::deskPosition(0, 1, size), QPointF(510, 120));
    EXPECT_EQ(Figures::deskPosition(0, 3, size), QPointF(510, 45));
    EXPECT_EQ(Figures::deskPosition(1, 3, size), QPointF(510, 120));
    EXPECT_EQ(Figures::deskPosition(2, 3, size), QPointF(510, 195));
    EXPECT_EQ(Figures::serverPoint(size), QPointF(70, 120));
}

TEST(ServerStatusFigures, ActivityRingsPulseAndWires)
{
    // Activity lasts for less than two seconds; at exactly 2000 ms it is over.
    EXPECT_TRUE(Figures::isActive(noon.addMSecs(-1900), noon));
    EXPECT_FALSE(Figures::isActive(noon.addMSecs(-2000), noon));
    // The rings begin at 1, 21 and 101 requests, each 10 points wider than the one before.
    const std::pair<qint64, QList<double>> rings[] = {
        {0, {}}, {1, {56}}, {20, {56}}, {21, {56, 66}}, {100, {56, 66}}, {101, {56, 66, 76}}};
    for (const auto &[requests, diameters] : rings)
        EXPECT_EQ(Figures::ringSizes(requests), diameters) << requests;
    EXPECT_DOUBLE_EQ(Figures::pulseScale(false, 0.3), 1);
    // An active desk swells by at most 6 percent, with the sine taken of six times the second
    // argument: 0.25 * 6 = 1.5. An idle one stays at 1 whatever the time.
    EXPECT_DOUBLE_EQ(Figures::pulseScale(true, 0.25), 1 + 0.06 * std::sin(1.5));
    EXPECT_DOUBLE_EQ(Figures::dashPhase(false, 3), 0);
    EXPECT_NEAR(Figures::dashPhase(true, 1), 4, 1e-9);

    // The wire's control point lies 14 points below its lower end, halfway across (the
    // path keeps it as a cubic curve, whose first handle is two thirds of the way there).
    const QPainterPath wire = Figures::wirePath(QPointF(70, 120), QPointF(510, 45));
    ASSERT_EQ(wire.elementCount(), 4);
    // Halfway from 70 to 510 is 220 across, and the lower end is the one with the larger y, 120.
    // The first handle therefore lies near (216.7, 129.3). QPointF compares with a small
    // tolerance, so the thirds need not match to the last bit.
    EXPECT_EQ(QPointF(wire.elementAt(1)), QPointF(70 + 2.0 / 3 * 220, 120 + 2.0 / 3 * 14));
    EXPECT_EQ(QPointF(wire.elementAt(3)), QPointF(510, 45));
}

TEST(ServerStatusFigures, ThePictureOfAFewDesks)
{
    ServerStatistics::Snapshot snapshot = ServerStatistics::Snapshot::blank(noon.addSecs(-1000));
    // The three desks are active, idle and active, in list order: 1.9 seconds is just inside the
    // limit, the default of 100 is far outside.
    snapshot.connections = {load(1, QStringLiteral("Front"), 1.9), load(2, QStringLiteral("Back")),
                            load(3, QStringLiteral("Office"), 0)};
    for (int i = 0; i < 21; ++i)
        snapshot.recentRequests.append(sample(3, 30));
    snapshot.recentRequests.append(sample(2, 61));
    // The last argument chooses a desk by connection id, so 2 marks the desk at index 1.
    const Figures::ClientsPicture picture = Figures::clientsPicture(snapshot, QSizeF(600, 240), noon, 2);
    ASSERT_EQ(picture.desks.size(), 3);
    EXPECT_TRUE(picture.desks[0].active);
    EXPECT_FALSE(picture.desks[1].active);
    EXPECT_TRUE(picture.desks[1].chosen);
    // Its only request is 61 seconds old, just outside the minute counted per desk.
    EXPECT_EQ(picture.desks[1].recent, 0);
    EXPECT_EQ(picture.desks[2].recent, 21);
    // Wires and nodes hold positions in desks, not connection ids. With the desks 75 points apart
    // nothing shares a pixel row, so none is dropped.
    EXPECT_EQ(picture.idleWires, (QList<qsizetype>{1}));
    EXPECT_EQ(picture.activeWires, (QList<qsizetype>{0, 2}));
    EXPECT_EQ(picture.nodes, (QList<qsizetype>{0, 1, 2}));
    // Hit testing answers with the connection id instead, and with nothing over empty space, even
    // where a wire passes nearby.
    EXPECT_EQ(picture.deskAt(QPointF(510, 120)), 2u);
    EXPECT_EQ(picture.deskAt(QPointF(300, 120)), std::nullopt);
}

TEST(ServerStatusFigures, ThousandsOfDesksDrawOncePerPixelRow)
{
    ServerStatistics::Snapshot snapshot = ServerStatistics::Snapshot::blank(noon.addSecs(-1000));
    // Even ids are active and odd ones idle. About ten neighbours fall on one pixel row, so each
    // row holds both kinds.
    for (std::uint64_t id = 1; id <= 1500; ++id)
        snapshot.connections.append(load(id, QStringLiteral("Desk ") + QString::number(id), id % 2 == 0 ? 0 : 100));
    const Figures::ClientsPicture picture = Figures::clientsPicture(snapshot, QSizeF(600, 240), noon, std::nullopt);
    // Only the drawing lists are thinned; every desk stays in the picture.
    EXPECT_EQ(picture.desks.size(), 1500);
    // 150 points of column at one pixel a point: 151 rows, each with both kinds of wire.
    EXPECT_EQ(picture.nodes.size(), 151);
    EXPECT_EQ(picture.idleWires.size(), 151);
    EXPECT_EQ(picture.activeWires.size(), 151);
    // The last desk of each row is the one on top.
    EXPECT_EQ(picture.nodes.last(), 1499);
    // Two pixels to a point double the rows: 150 * 2 + 1 = 301.
    const Figures::ClientsPicture sharp = Figures::clientsPicture(snapshot, QSizeF(600, 240), noon, std::nullopt, 2);
    EXPECT_EQ(sharp.nodes.size(), 301);
}

TEST(ServerStatusFigures, ClientDetailFacts)
{
    const UsEnglishLocale english;
    ServerStatistics::ConnectionLoad connection = load(4, QStringLiteral("Till"));
    connection.requests = 1234;
    connection.bytes = 2048;
    connection.slowestMilliseconds = 12.34;
    // The request count is grouped here, whereas the connection line prints it in plain digits.
    // The 10 minutes come from the helper's 600 seconds.
    EXPECT_EQ(Figures::clientDetailFacts(connection, noon),
              (QList<Figures::Fact>{{QStringLiteral("requests"), QStringLiteral("1,234")},
                                    {QStringLiteral("data"), QStringLiteral("2.0 kB")},
                                    {QStringLiteral("slowest"), QStringLiteral("12.3 ms")},
                                    {QStringLiteral("connected"), QStringLiteral("10 min")}}));
    EXPECT_EQ(Figures::clientsPlaceholder(0), QStringLiteral("Nobody is connected."));
    EXPECT_EQ(Figures::clientsPlaceholder(2), QStringLiteral("Click a desk to see its last minute."));
}

// MARK: Devices, pairing, locks

TEST(ServerStatusFigures, DeviceAndConnectionLines)
{
    const UsEnglishLocale english;
    PairingStore::Device device{QStringLiteral("key"), QStringLiteral("Till"), QDateTime(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC),
                                std::nullopt};
    // A device never seen since pairing gets no "last seen" part at all, not even a separator.
    EXPECT_EQ(Figures::deviceLine(device), QStringLiteral("paired Jan 5, 2026"));
    device.lastSeen = QDateTime(QDate(2026, 1, 7), QTime(15, 4), Qt::UTC);
    EXPECT_EQ(Figures::deviceLine(device), QStringLiteral("paired Jan 5, 2026 · last seen Jan 7, 2026 at 3:04 PM"));

    ServerStatistics::ConnectionLoad connection = load(1, QStringLiteral("Till"));
    connection.since = QDateTime(QDate(2026, 1, 5), QTime(9, 41), Qt::UTC);
    connection.requests = 1280;
    EXPECT_EQ(Figures::connectedLine(connection), QStringLiteral("since 9:41 AM · 1280 requests"));
    EXPECT_EQ(Figures::slowestText(3.14159), QStringLiteral("slowest 3.1 ms"));
    EXPECT_EQ(Figures::removeDeviceHelp(QStringLiteral("Till")),
              QStringLiteral("Remove “Till” — its connection ends now, and connecting again needs a new pairing"));
    // With a single request waiting, refusing all would be the same as refusing that one, so the
    // offer starts at two.
    EXPECT_FALSE(Figures::offersRefuseAll(1));
    EXPECT_TRUE(Figures::offersRefuseAll(2));

    ServerStatusSource::PairingRequest odd;
    // An odd number of digits leaves the longer group at the end: three, then four.
    odd.code = QStringLiteral("1234567");
    EXPECT_EQ(odd.formattedCode(), QStringLiteral("123 4567"));
}

TEST(ServerStatusFigures, LockTexts)
{
    const UsEnglishLocale english;
    // The texts below quote "Miller" as the record and "Front desk" as its holder; the table's
    // name appears only in the lock line.
    const ServerTransport::HeldLock lock{QStringLiteral("Invoices"), QStringLiteral("Miller"), QStringLiteral("Front desk"),
                                         QDateTime(QDate(2026, 1, 5), QTime(15, 4, 5), Qt::UTC),
                                         QStringLiteral("Invoices/0000"), 7};
    EXPECT_EQ(Figures::lockLine(lock), QStringLiteral("Invoices · Front desk · since 3:04:05 PM"));
    EXPECT_EQ(Figures::releaseMessage(lock),
              QStringLiteral("Front desk’s unsaved changes to this record will be refused when they save."));
    using Kind = ServerTransport::ReleaseOutcome::Kind;
    // Whether the lock was released or had already gone, nobody holds it as before, so there is
    // nothing to tell the user.
    EXPECT_EQ(Figures::releaseNotice(lock, {Kind::released, {}}), std::nullopt);
    EXPECT_EQ(Figures::releaseNotice(lock, {Kind::notHeld, {}}), std::nullopt);
    // The new holder comes from the outcome and the former one from the lock as it was shown, so
    // the notice needs both.
    EXPECT_EQ(Figures::releaseNotice(lock, {Kind::holderChanged, QStringLiteral("Back office")}),
              QStringLiteral("“Miller” changed hands before you confirmed: Back office is editing it now, not Front desk. "
                             "Nothing was released."));
}

// MARK: Database

TEST(ServerStatusFigures, DatabaseFactsFilesAndBars)
{
    const UsEnglishLocale english;
    // The arguments are bytes, tables, rows, encryption and schema version. The last fact carries
    // two of them: the version in its label and the encryption in its value.
    EXPECT_EQ(Figures::databaseFacts(2048, 1, 12345, true, 7),
              (QList<Figures::Fact>{{QStringLiteral("on disk"), QStringLiteral("2.0 kB")},
                                    {QStringLiteral("table"), QStringLiteral("1")},
                                    {QStringLiteral("rows"), QStringLiteral("12,345")},
                                    {QStringLiteral("schema v7"), QStringLiteral("Encrypted")}}));
    EXPECT_EQ(Figures::databaseFacts(0, 0, 0, false, 1).at(1).label, QStringLiteral("tables"));
    EXPECT_EQ(Figures::databaseFacts(0, 0, 0, false, 1).at(3).value, QStringLiteral("Plain"));

    TemporaryFolder folder;
    const QString database = folder.filePath(QStringLiteral("served.sqlite"));
    folder.writeFile(QStringLiteral("served.sqlite"), QByteArray(10, 'x'));
    // Without an attachments file on disk and without a logs path, the list holds the database
    // alone.
    EXPECT_EQ(Figures::databaseFiles(database, std::nullopt),
              (QList<Figures::FileRow>{{QStringLiteral("Database"), database, 10}}));
    // The attachments file is found by name beside the database: served.sqlite leads to
    // served.files.sqlite.
    folder.writeFile(QStringLiteral("served.files.sqlite"), QByteArray(4, 'x'));
    // The logs path is listed because it was given, although the folder was never created; its row
    // has no size rather than 0.
    const QList<Figures::FileRow> files = Figures::databaseFiles(database, folder.filePath(QStringLiteral("logs")));
    ASSERT_EQ(files.size(), 3);
    EXPECT_EQ(files[1], (Figures::FileRow{QStringLiteral("Attachments"), folder.filePath(QStringLiteral("served.files.sqlite")), 4}));
    EXPECT_EQ(files[2].size, std::nullopt);
    // A missing file counts as 0 bytes instead of an error.
    EXPECT_EQ(Figures::fileSize(folder.filePath(QStringLiteral("missing"))), 0);

    // Bars go from most rows to fewest, scaled to the largest: 20 fills 200, so 5 gets 50, and 0
    // keeps a stub of 3. A and C tie and stay in the order given.
    const QList<Figures::TableBar> bars = Figures::tableBars(
        {{QStringLiteral("A"), 5}, {QStringLiteral("B"), 20}, {QStringLiteral("C"), 5}, {QStringLiteral("D"), 0}}, 200);
    EXPECT_EQ(bars, (QList<Figures::TableBar>{{QStringLiteral("B"), 20, 200},
                                              {QStringLiteral("A"), 5, 50},
                                              {QStringLiteral("C"), 5, 50},
                                              {QStringLiteral("D"), 0, 3}}));
    // When all tables are empty the largest count is 0 and no scale exists, so every bar falls
    // back to the stub.
    for (const Figures::TableBar &bar : Figures::tableBars({{QStringLiteral("A"), 0}, {QStringLiteral("B"), 0}}, 200))
        EXPECT_EQ(bar.width, 3);
    EXPECT_EQ(Figures::totalRows({{QStringLiteral("A"), 5}, {QStringLiteral("B"), 20}}), 25);
}
