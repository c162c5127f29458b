/*
 * Drives the server's status view and its panes over a fake source filled with fixed figures at a
 * fixed time, and checks the texts, choices and colours that come out. Data flows one way: a test
 * changes the source's fields and calls tick(), and the widget then reads them again; a changed
 * field without a tick is not expected to show. What an operator does flows back as entries in the
 * source's decisions, which the tests compare word for word. Where no method tells what was
 * painted, a pixel of the grabbed picture is compared with the expected colour.
 */
#include "../FakeServerStatusSource.h"
#include "FakeApplicationDialogs.h"
#include "FakeSoundOutput.h"
#include "Data/Backups/BackupService.h"
#include "Data/DatabaseSession.h"
#include "Kit/EditorTint.h"
#include "Kit/LookColors.h"
#include "Data/Views/BackupWindowContentView.h"
#include "Kit/Views/EmptyStateView.h"
#include "Server/Views/ActivityPane.h"
#include "Server/Views/BackupsPane.h"
#include "Server/Views/ClientsPane.h"
#include "Server/Views/ClientsPicture.h"
#include "Server/Views/DatabasePane.h"
#include "Server/Views/DevicesPane.h"
#include "Server/Views/InsetGroup.h"
#include "Server/Views/LocksPane.h"
#include "Server/Views/OverviewPane.h"
#include "Server/Views/PairingPane.h"
#include "Server/Views/RequestRowsView.h"
#include "Server/Views/ServerStatusView.h"
#include "Server/Views/StatusCards.h"
#include "TestSupport.h"
#include "UsEnglishLocale.h"

#include <QApplication>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace brevastol;
using namespace brevastol::test;
using Pane = ServerStatusFigures::Pane;

namespace {

// The one moment from which the ages in this file are counted. The source's clock is set to it as
// well, so a text such as "12 sec" is the same on each run.
const QDateTime now(QDate(2026, 1, 5), QTime(15, 4, 5), Qt::UTC);

// Asks the condition before looking at the deadline, so a condition that already holds returns
// without handling an event, and one that comes true during the last turn still counts. Each turn
// handles pending events for at most 20 ms.
template <typename Condition>
bool waitFor(Condition &&condition, int milliseconds = 5000)
{
    QDeadlineTimer deadline(milliseconds);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Saved for a person to look at when BREVASTOL_GRAB_DIR names a folder.
QImage grabbed(QWidget &widget, const QString &name)
{
    // A change of size travels up one layout per turn of the event loop.
    for (int turn = 0; turn < 4; ++turn)
        QApplication::processEvents();
    // The picture has device pixels, more than the widget's own size on a dense screen, which is
    // why pixel() scales its points. It is returned whether or not a folder is named.
    const QImage image = widget.grab().toImage();
    const QString folder = qEnvironmentVariable("BREVASTOL_GRAB_DIR");
    if (!folder.isEmpty())
        image.save(QDir(folder).filePath(name + QStringLiteral(".png")));
    return image;
}

// The colour of the image at a point of the widget, measured in the widget's coordinates.
QColor pixel(const QImage &image, const QWidget &widget, const QWidget &inside, QPointF point)
{
    // The widget has to be an ancestor of the inner one, or the same widget, for the mapping to
    // work. The point is rounded before it is scaled: an x of 7.6 becomes 8, and at a ratio of 2
    // it reads column 16.
    const QPoint at = inside.mapTo(&widget, point.toPoint());
    return image.pixelColor(int(at.x() * image.devicePixelRatio()), int(at.y() * image.devicePixelRatio()));
}

// Close to the colour, each channel within the tolerance.
bool near(const QColor &a, const QColor &b, int tolerance = 24)
{
    // Each channel is judged alone and opacity is ignored. With a tolerance of 24, a red of 100 is
    // near 124 but not 125. Where a test expects false, a larger tolerance makes the check
    // stricter.
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

ServerStatistics::ConnectionLoad desk(std::uint64_t id, const QString &name, double secondsSinceActive)
{
    ServerStatistics::ConnectionLoad load;
    load.id = id;
    load.name = name;
    load.address = QStringLiteral("192.168.1.") + QString::number(10 + id) + QStringLiteral(":50312");
    load.since = now.addSecs(-754);
    load.lastActivity = now.addMSecs(-qint64(secondsSinceActive * 1000));
    load.requests = 1200 + qint64(id);
    load.bytes = 123456;
    load.slowestMilliseconds = 18.3;
    return load;
}

ServerStatistics::RequestSample request(std::uint64_t connection, double secondsAgo, const QString &command,
                                        double milliseconds, qint64 bytes = 2048)
{
    // The sample takes the bytes before the milliseconds, the other way round from the parameters
    // above.
    return {connection, command, bytes, milliseconds, now.addMSecs(-qint64(secondsAgo * 1000))};
}

// A busy afternoon: three clients, a minute of requests, half an hour of history.
void fillBusy(FakeServerStatusSource &source)
{
    source.clock = now;
    source.addressList = {{QStringLiteral("Ethernet"), QStringLiteral("192.168.1.20"), QStringLiteral("eth0"), false}};
    source.statistics.connections = {desk(1, QStringLiteral("Front desk"), 0.5), desk(2, QStringLiteral("Back office"), 40),
                                     desk(3, QStringLiteral("Warehouse"), 1)};
    const QStringList commands{QStringLiteral("records"), QStringLiteral("count"), QStringLiteral("save"),
                               QStringLiteral("lock")};
    // The requests lie 1.1 seconds apart, with i = 0 at now and i = 149 163.9 seconds back.
    // Prepending leaves the oldest first in the list. The row counts expected in the activity and
    // clients tests follow from this spacing, so changing it changes them.
    for (int i = 0; i < 150; ++i) {
        // Shares the requests out in turn: i = 0, 3, 6 go to connection 1, i = 1, 4, 7 to
        // connection 2 and the rest to connection 3.
        const std::uint64_t connection = std::uint64_t(1 + i % 3);
        // Every seventeenth request is slow at 62.5 ms, starting with the newest; the others take
        // between 0.4 and 8.2 ms.
        source.statistics.recentRequests.prepend(
            request(connection, i * 1.1, commands[i % 4], i % 17 == 0 ? 62.5 : 0.4 + (i % 7) * 1.3, 512 + i * 40));
    }
    // Stands by itself and is not the sum of the samples above, just as the slowest queries below
    // are not drawn from them.
    source.statistics.totalRequests = 48213;
    source.statistics.refusedConnections = 2;
    source.statistics.slowestQueries = {{QStringLiteral("Invoice"), QStringLiteral("records"), 12345, 84.2, now},
                                        {QStringLiteral("Customer"), QStringLiteral("count"), 1, 12.5, now}};
    // Sixty samples each of one, two and three connections, ending at the three that are connected
    // now.
    for (int i = 0; i < 180; ++i)
        source.connections.append(i < 60 ? 1 : i < 120 ? 2 : 3);
    // Thirty-one values: thirty full minutes and, last, the minute still running.
    for (int i = 0; i < 31; ++i) {
        source.requestsPerMinute.append(200 + (i * 37) % 180);
        source.laneAverage.append(10 + (i * 7) % 30);
        source.lanePeak.append(25 + (i * 11) % 60);
        // Climbs by one megabyte a minute from 180 to 210, and the present figure of 211 below
        // carries on from there.
        source.memoryPerMinute.append(qint64(180 + i) * 1'048'576);
    }
    source.memory = 211 * 1'048'576;
    source.trend = {false, QStringLiteral("steady over the last half hour")};
}

// Starts each test from the busy afternoon. A test that needs other figures overwrites them,
// either before it builds the view or afterwards with a tick(). Views are local to the test body,
// so they are gone before the source they were built on.
class StatusViewTest : public ::testing::Test {
protected:
    StatusViewTest() { fillBusy(source); }

    // Kept for the whole test, as the expected texts are written the US way, for example "48,213"
    // and "120.6 kB".
    UsEnglishLocale english;
    FakeServerStatusSource source;
    std::shared_ptr<FakeApplicationDialogs> dialogs = std::make_shared<FakeApplicationDialogs>();
    std::shared_ptr<FakeSoundOutput> sounds = [] {
        auto output = std::make_shared<FakeSoundOutput>();
        // The only system sound on offer; the knock test counts how often it is played by this
        // name.
        output->systemSounds = {QStringLiteral("Funk")};
        return output;
    }();
};

} // namespace

// MARK: The frame

TEST_F(StatusViewTest, TheHeadShowsTheServerAndItsFigures)
{
    // One connection instead of three, to get the singular label first; the second one appended
    // below turns it into the plural.
    source.statistics.connections = {desk(1, QStringLiteral("Front desk"), 0.5)};
    ServerStatusView view(source, dialogs, sounds);
    view.resize(760, 520);
    view.show();
    EXPECT_EQ(view.addressShown(), QStringLiteral("192.168.1.20:52000"));
    EXPECT_EQ(view.headFigure(0), QStringLiteral("1"));
    EXPECT_EQ(view.headLabel(0), QStringLiteral("connection"));
    EXPECT_EQ(view.headLabel(1), QStringLiteral("requests/s"));
    EXPECT_EQ(view.pane(), Pane::overview);

    source.statistics.connections.append(desk(2, QStringLiteral("Back office"), 9));
    source.tick();
    EXPECT_EQ(view.headFigure(0), QStringLiteral("2"));
    EXPECT_EQ(view.headLabel(0), QStringLiteral("connections"));

    const QImage image = grabbed(view, QStringLiteral("status-overview"));
    // The head band is tinted; the window ground below it is not.
    EXPECT_TRUE(near(image.pixelColor(int(380 * image.devicePixelRatio()), 6), EditorTint::server(), 40));
}

TEST_F(StatusViewTest, WithoutANetworkThereIsNothingToCopy)
{
    source.addressList.clear();
    ServerStatusView view(source, dialogs, sounds);
    EXPECT_EQ(view.addressShown(), QStringLiteral("no network"));
    // The view was never shown, so visibility is asked relative to it; isVisible() would be false
    // for any child here.
    EXPECT_FALSE(view.copyButton()->isVisibleTo(&view));
}

TEST_F(StatusViewTest, OneAddressIsCopiedWithItsPortAndMarked)
{
    source.addressList = {{QStringLiteral("Wi-Fi"), QStringLiteral("fd00::5"), QStringLiteral("wlan0"), false}};
    ServerStatusView view(source, dialogs, sounds);
    view.show();
    // With a single address there is no menu, and a click copies at once.
    EXPECT_FALSE(view.copyButton()->menu());
    EXPECT_EQ(view.copyButton()->toolTip(), QStringLiteral("Copy this address for a client to connect to"));
    view.copyButton()->click();
    // An IPv6 address is put in brackets, since the colon before the port could otherwise be read
    // as part of the address.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("[fd00::5]:52000"));
    EXPECT_TRUE(view.copiedRecently());
    // The mark has to go by itself while events are handled, without a tick from the source.
    EXPECT_TRUE(waitFor([&] { return !view.copiedRecently(); }, 5000));
}

TEST_F(StatusViewTest, SeveralAddressesAreOfferedInAMenu)
{
    source.addressList = {{QStringLiteral("Ethernet"), QStringLiteral("192.168.1.20"), QStringLiteral("eth0"), false},
                          {QStringLiteral("Wi-Fi"), QStringLiteral("192.168.1.21"), QStringLiteral("wlan0"), false},
                          {QStringLiteral("VPN"), QStringLiteral("100.64.0.7"), QStringLiteral("wg0"), true}};
    ServerStatusView view(source, dialogs, sounds);
    QMenu *menu = view.copyButton()->menu();
    ASSERT_TRUE(menu);
    QStringList titles;
    for (const QAction *action : menu->actions())
        titles.append(action->text());
    // The menu keeps the order of the source's list, and the head shows its first address.
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Ethernet — 192.168.1.20:52000"), QStringLiteral("Wi-Fi — 192.168.1.21:52000"),
                                   QStringLiteral("VPN — 100.64.0.7:52000")}));
    EXPECT_EQ(view.addressShown(), QStringLiteral("192.168.1.20:52000"));
    EXPECT_EQ(view.copyButton()->toolTip(), QStringLiteral("Copy an address for a client to connect to"));
    menu->actions().at(2)->trigger();
    // Only the address and port are copied, not the network name that leads the menu title.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("100.64.0.7:52000"));
}

TEST_F(StatusViewTest, KnocksBringThePairingPaneForwardAndSound)
{
    ServerStatusView view(source, dialogs, sounds);
    // Starts on another pane so that the switch can be seen.
    view.setPane(Pane::locks);
    // The view acts on the growing knock count, while the badge shows how many requests are
    // waiting. Both are set here, as a real knock changes both.
    source.knockCount = 1;
    source.requests = {{7, QStringLiteral("Till"), QStringLiteral("04127759"), now, {}}};
    source.tick();
    EXPECT_EQ(view.pane(), Pane::pairing);
    EXPECT_EQ(sounds->calls.count(QStringLiteral("play Funk")), 1);
    EXPECT_EQ(view.pairingBadge(), 1);

    source.knockCount = 2;
    source.requests.append({8, QStringLiteral("Office"), QStringLiteral("11112222"), now, {}});
    // The pane is already in front, so the second knock shows only in the sound and the badge.
    source.tick();
    EXPECT_EQ(view.pane(), Pane::pairing);
    EXPECT_EQ(sounds->calls.count(QStringLiteral("play Funk")), 2);
    EXPECT_EQ(view.pairingBadge(), 2);

    // A refresh without a new knock changes nothing; the operator may leave the pane.
    view.setPane(Pane::devices);
    source.tick();
    EXPECT_EQ(view.pane(), Pane::devices);
    source.requests.clear();
    source.tick();
    // The badge falls to 0 although the knock count is still 2, because it follows the open
    // requests.
    EXPECT_EQ(view.pairingBadge(), 0);
}

TEST_F(StatusViewTest, AViewMadeAfterKnocksWaitsForTheNextOne)
{
    // These knocks came before the view existed. It takes the count it finds as already shown, so
    // the first tick is silent and only the step from 3 to 4 brings the pane forward.
    source.knockCount = 3;
    ServerStatusView view(source, dialogs, sounds);
    source.tick();
    EXPECT_EQ(view.pane(), Pane::overview);
    EXPECT_TRUE(sounds->calls.isEmpty());
    source.knockCount = 4;
    source.tick();
    EXPECT_EQ(view.pane(), Pane::pairing);
    EXPECT_EQ(view.shownKnocks(), 4);
}

TEST_F(StatusViewTest, TheSidebarChoosesAndEachPaneIsMadeAfresh)
{
    ServerStatusView view(source, dialogs, sounds);
    auto *sidebar = view.findChild<QListWidget *>();
    ASSERT_TRUE(sidebar);
    ASSERT_EQ(sidebar->count(), 8);
    EXPECT_EQ(sidebar->item(4)->text(), QStringLiteral("Pairing"));
    // Rows are found by position: 2 is the clients pane and 4 is pairing, so a pane put in before
    // them shifts these numbers.
    sidebar->setCurrentRow(2);
    EXPECT_EQ(view.pane(), Pane::clients);
    auto *clients = qobject_cast<ClientsPane *>(view.currentPane());
    ASSERT_TRUE(clients);
    clients->picture()->setChosen(1);
    view.setPane(Pane::activity);
    view.setPane(Pane::clients);
    // The pane has to be fetched again, since the earlier pointer belongs to a pane that was left.
    // The choice made in that one being gone shows that this is a new pane.
    clients = qobject_cast<ClientsPane *>(view.currentPane());
    ASSERT_TRUE(clients);
    EXPECT_EQ(clients->picture()->chosen(), std::nullopt);
}

TEST_F(StatusViewTest, TheHostsMessageIsShownUnderTheHead)
{
    ServerStatusView view(source, dialogs, sounds);
    EXPECT_TRUE(view.messageShown().isEmpty());
    source.notice = QStringLiteral("Nothing was restored. That backup is damaged, so nothing was changed.");
    source.tick();
    // The message is empty while the source has no notice, and a tick takes the new one over
    // unchanged.
    EXPECT_EQ(view.messageShown(), *source.notice);
}

// MARK: Overview

TEST_F(StatusViewTest, OverviewCardsFactsAndSlowQueries)
{
    OverviewPane pane(source);
    pane.resize(600, 1100);
    pane.show();
    EXPECT_EQ(pane.requestsCard()->title(), QStringLiteral("REQUESTS / S"));
    EXPECT_EQ(pane.connectionsCard()->figure(), QStringLiteral("3"));
    EXPECT_EQ(pane.minutesCard()->title(), QStringLiteral("REQUESTS — LAST 30 MINUTES"));
    EXPECT_EQ(pane.memoryCard()->figure(), QStringLiteral("211 MB"));
    const QStringList facts = pane.factTexts();
    // The facts are one flat list of label and value in turn, so these four entries are two facts.
    EXPECT_EQ(facts.mid(0, 4), (QStringList{QStringLiteral("RUNNING SINCE"), QStringLiteral("1 h 2 min"),
                                           QStringLiteral("REQUESTS"), QStringLiteral("48,213")}));
    // Taking everything from entry 8 on also proves that the list ends after the sixth fact.
    EXPECT_EQ(facts.mid(8), (QStringList{QStringLiteral("LAST BACKUP"), QStringLiteral("none yet"),
                                        QStringLiteral("REFUSED CONNECTIONS"), QStringLiteral("2")}));
    const QList<QStringList> slow = pane.slowQueryTexts();
    ASSERT_EQ(slow.size(), 2);
    // The row count has no thousands separator here, unlike the request total above.
    EXPECT_EQ(slow.first(), (QStringList{QStringLiteral("Invoice"), QStringLiteral("records"), QStringLiteral("12345 rows"),
                                         QStringLiteral("84.2 ms")}));

    const QImage image = grabbed(pane, QStringLiteral("pane-overview"));
    // The lane gauge below 50 % is green from its leading edge.
    LaneCard &lane = *pane.laneCard();
    const QRectF gauge = lane.bodyRect();
    // The green is taken from the pane's own palette, so the expected colour belongs to the look
    // the pane was painted in.
    EXPECT_TRUE(near(pixel(image, pane, lane, gauge.topLeft() + QPointF(2, 5)),
                     LookColors::from(pane.palette()).hue(LookColors::Hue::green)));
    // Full bars in the tint, the running minute fainter.
    MinuteBarsCard &minutes = *pane.minutesCard();
    const QRectF chart = minutes.bodyRect();
    // Both samples lie at one height, which both bars have to reach: the first stands for 200
    // requests and the running minute for 230.
    const QColor first = pixel(image, pane, minutes, QPointF(chart.left() + 2, chart.top() + 88));
    const QColor last = pixel(image, pane, minutes, QPointF(chart.right() - 2, chart.top() + 88));
    EXPECT_TRUE(near(first, EditorTint::server(), 16));
    // The fainter bar lets the light ground through and so comes out lighter than the full tint.
    EXPECT_GT(last.lightness(), first.lightness() + 40);

    source.statistics.slowestQueries.clear();
    source.tick();
    EXPECT_TRUE(pane.slowQueryTexts().isEmpty());
}

TEST_F(StatusViewTest, CardsWithoutData)
{
    MemoryCard memory;
    // No present figure is given, which leaves a dash and no note, even though the total is known.
    memory.setValues({}, std::nullopt, {false, QStringLiteral("watching")}, 1'073'741'824);
    EXPECT_EQ(memory.figure(), QStringLiteral("—"));
    EXPECT_EQ(memory.note(), std::nullopt);
    memory.setValues({1}, 268'435'456, {true, QStringLiteral("rising over the last half hour")}, 1'073'741'824);
    // 268,435,456 of 1,073,741,824 bytes is a quarter, and the total is exactly 1.00 GB when
    // counted by 1024.
    EXPECT_EQ(memory.note(), QStringLiteral("25 % of this computer's 1.00 GB"));

    MinuteBarsCard bars;
    bars.setValues(QStringLiteral("Requests — last 30 minutes"), {0, 0, 0});
    // Minutes that are all zero count as quiet; the lane history below says the same for no values
    // at all.
    EXPECT_EQ(bars.figure(), QStringLiteral("quiet"));
    LaneHistoryCard history;
    history.setValues({}, {});
    EXPECT_EQ(history.figure(), QStringLiteral("quiet"));
}

// MARK: Activity

TEST_F(StatusViewTest, ActivityListsTheNewestFirstWithATintedBadge)
{
    ActivityPane pane(source);
    pane.resize(640, 480);
    pane.show();
    EXPECT_FALSE(pane.showsPlaceholder());
    const QList<RequestRowsView::Row> &rows = pane.rows()->rows();
    // At 1.1 seconds apart, 120 seconds hold i = 0 to 109, the last being 119.9 seconds old. The
    // forty older samples are left out.
    ASSERT_EQ(rows.size(), 110);
    // A request holds only the connection's id; the name comes from the connection with that id,
    // here 1.
    EXPECT_EQ(rows.first().name, QStringLiteral("Front desk"));
    EXPECT_EQ(rows.first().at, now);
    EXPECT_TRUE(pane.summary().startsWith(QStringLiteral("110 requests · ")));

    const QImage image = grabbed(pane, QStringLiteral("pane-activity"));
    // The first row starts 4 below the top, and half a row height further down is its middle. The
    // second sample lies exactly one row height lower.
    const double middle = 4 + pane.rows()->rowHeight() / 2;
    // The newest badge on the tint, the next one not.
    EXPECT_TRUE(near(pixel(image, pane, *pane.rows(), QPointF(16 + 12, middle - 5)), EditorTint::server(), 16));
    // This request is only 1.1 seconds older, so the tint has to be gone by then. The wide
    // tolerance demands a clear difference.
    EXPECT_FALSE(near(pixel(image, pane, *pane.rows(), QPointF(16 + 12, middle - 5 + pane.rows()->rowHeight())),
                      EditorTint::server(), 40));

    source.statistics.recentRequests.clear();
    source.tick();
    EXPECT_TRUE(pane.showsPlaceholder());
    EXPECT_EQ(pane.placeholder(), QStringLiteral("Nothing in the last two minutes."));
    EXPECT_EQ(pane.summary(), QStringLiteral("0 requests · 0 bytes"));
}

// MARK: Clients

TEST_F(StatusViewTest, ClientsPictureGlowsForActiveDesksAndChoosesOnClick)
{
    ClientsPane pane(source);
    pane.resize(640, 520);
    pane.show();
    // The picture moves only while it is on screen, so the window has to be exposed before the
    // animation is checked.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    ClientsPicture &picture = *pane.picture();
    EXPECT_EQ(pane.placeholder(), QStringLiteral("Click a desk to see its last minute."));

    const ServerStatusFigures::ClientsPicture shape = picture.picture();
    ASSERT_EQ(shape.desks.size(), 3);
    // The desks stand in a column 90 from the right edge; the first is at 45 and the third at 195,
    // so they are 75 apart. The width is read from the picture because the layout decides it.
    EXPECT_EQ(shape.desks[0].point, QPointF(picture.width() - 90, 45));
    EXPECT_EQ(shape.desks[2].point, QPointF(picture.width() - 90, 195));
    // The first desk was active half a second ago and the second 40 seconds ago.
    EXPECT_TRUE(shape.desks[0].active);
    EXPECT_FALSE(shape.desks[1].active);

    const QImage image = grabbed(pane, QStringLiteral("pane-clients"));
    // A point inside the desk's frame, right of its middle, where the glow shows without the
    // drawing over it: the idle desk has plain window ground there.
    const auto glowPoint = [&](const ServerStatusFigures::Desk &desk) {
        const QRectF frame = ServerStatusFigures::deskFrame(desk.point);
        return QPointF(desk.point.x() + 20, frame.top() + 38);
    };
    const QColor active = pixel(image, pane, picture, glowPoint(shape.desks[0]));
    const QColor idle = pixel(image, pane, picture, glowPoint(shape.desks[1]));
    EXPECT_TRUE(near(idle, pane.palette().color(QPalette::Window), 8));
    // The glow is checked by its effect and not by an exact colour: less red than the ground and
    // more blue than red.
    EXPECT_LT(active.red(), idle.red() - 30);
    EXPECT_GT(active.blue(), active.red());

    // Active desks keep the picture moving while it is on screen, and only then.
    EXPECT_TRUE(waitFor([&] { return picture.isAnimating(); }));
    const qint64 before = picture.framesPainted();
    // Three more frames prove that the picture is really painted again and again, and not just
    // reported as animating.
    EXPECT_TRUE(waitFor([&] { return picture.framesPainted() >= before + 3; }));
    pane.hide();
    // Hiding has to stop the animation at once, as no event is handled in between.
    EXPECT_FALSE(picture.isAnimating());
    pane.show();

    QTest::mouseClick(&picture, Qt::LeftButton, {}, shape.desks[1].point.toPoint());
    // What is chosen is the connection's id and not the desk's index: the desk at index 1 has id
    // 2.
    EXPECT_EQ(picture.chosen(), 2u);
    EXPECT_EQ(pane.placeholder(), std::nullopt);
    // Figure and label follow each other. Here 1200 + 2 gives 1,202, 123,456 bytes divided by 1024
    // gives 120.6 kB, and 754 seconds are shown as 12 whole minutes.
    EXPECT_EQ(pane.detailTexts(),
              (QStringList{QStringLiteral("Back office"), QStringLiteral("192.168.1.12:50312"), QStringLiteral("1,202"),
                           QStringLiteral("requests"), QStringLiteral("120.6 kB"), QStringLiteral("data"),
                           QStringLiteral("18.3 ms"), QStringLiteral("slowest"), QStringLiteral("12 min"),
                           QStringLiteral("connected")}));
    const QList<RequestRowsView::Row> &rows = pane.detailRows()->rows();
    // The last 60 seconds reach back to i = 54, and connection 2 has i = 1, 4 and so on up to 52,
    // which makes 18. The newest of them is i = 1, 1.1 seconds before now.
    ASSERT_EQ(rows.size(), 18);
    EXPECT_EQ(rows.first().at, now.addMSecs(-1100));
    grabbed(pane, QStringLiteral("pane-clients-chosen"));

    // Clicking again lets go; a chosen desk that leaves gives way to the placeholder.
    QTest::mouseClick(&picture, Qt::LeftButton, {}, shape.desks[1].point.toPoint());
    EXPECT_EQ(picture.chosen(), std::nullopt);
    picture.setChosen(3);
    // The last connection is the chosen one with id 3. The others stay, so the text asks for a
    // click and does not say that nobody is connected.
    source.statistics.connections.removeLast();
    source.tick();
    EXPECT_EQ(pane.placeholder(), QStringLiteral("Click a desk to see its last minute."));
    source.statistics.connections.clear();
    source.tick();
    EXPECT_EQ(pane.placeholder(), QStringLiteral("Nobody is connected."));
    // Gives the picture a turn of the event loop to find that no active desk is left.
    QApplication::processEvents();
    EXPECT_FALSE(picture.isAnimating());
}

TEST_F(StatusViewTest, AChosenDeskWithoutRecentRequests)
{
    source.statistics.recentRequests.clear();
    ClientsPane pane(source);
    pane.resize(640, 520);
    pane.show();
    pane.picture()->setChosen(1);
    EXPECT_TRUE(pane.showsNothingInTheLastMinute());
    // The name comes from the connection, so the details stay although there is no request to
    // list.
    EXPECT_EQ(pane.detailTexts().first(), QStringLiteral("Front desk"));
}

// MARK: Devices and pairing

TEST_F(StatusViewTest, DevicesListsConnectionsAndPairedDevices)
{
    DevicesPane pane(source);
    pane.resize(600, 480);
    pane.show();
    EXPECT_TRUE(pane.showsConnectedSection());
    EXPECT_EQ(pane.connectedRows()->rowCount(), 3);
    // With no paired device there is still one row, and it has no button because it stands for no
    // device.
    ASSERT_EQ(pane.deviceRows()->rowCount(), 1);
    EXPECT_TRUE(pane.deviceRows()->row(0)->findChildren<QToolButton *>().isEmpty());

    source.deviceList = {{QStringLiteral("a2V5"), QStringLiteral("Till"), now.addDays(-2), std::nullopt},
                         {QStringLiteral("b2V5"), QStringLiteral("Office"), now.addDays(-9), now.addSecs(-300)}};
    source.tick();
    QApplication::processEvents();
    ASSERT_EQ(pane.deviceRows()->rowCount(), 2);
    grabbed(pane, QStringLiteral("pane-devices"));
    auto *remove = pane.deviceRows()->row(1)->findChild<QToolButton *>();
    ASSERT_TRUE(remove);
    EXPECT_EQ(remove->toolTip(),
              QStringLiteral("Remove “Office” — its connection ends now, and connecting again needs a new pairing"));
    remove->click();
    // The request to the source names the device by its id and not by the name shown. Comparing
    // the whole list also proves that nothing else was asked for.
    EXPECT_EQ(source.decisions, QStringList{QStringLiteral("remove b2V5")});

    source.statistics.connections.clear();
    source.tick();
    EXPECT_FALSE(pane.showsConnectedSection());
}

TEST_F(StatusViewTest, PairingShowsCodesAndTheOperatorsAnswers)
{
    PairingPane pane(source);
    pane.resize(600, 480);
    pane.show();
    EXPECT_TRUE(pane.showsEmptyState());
    EXPECT_EQ(pane.emptyState()->title(), QStringLiteral("Nobody is asking to pair right now."));
    grabbed(pane, QStringLiteral("pane-pairing-empty"));

    source.requests = {{7, QStringLiteral("Till"), QStringLiteral("04127759"), now.addSecs(-12), {}}};
    source.tick();
    EXPECT_FALSE(pane.showsEmptyState());
    // Refusing all is offered only from two requests on; a single one has its own card for that.
    EXPECT_FALSE(pane.refuseAllButton()->isVisibleTo(&pane));
    EXPECT_EQ(pane.footer(), QStringLiteral("The name is what the device claims — allow only a code you compared. "
                                            "A request nobody answers is refused after three minutes."));
    source.requests.append({8, QStringLiteral("Office"), QStringLiteral("11112222"), now.addSecs(-125), {}});
    source.tick();
    EXPECT_TRUE(pane.refuseAllButton()->isVisibleTo(&pane));
    // The cards follow the order of the requests. The pointers are kept because the last card has
    // to be this very widget after the first request is answered.
    const QList<QWidget *> cards = pane.cards();
    ASSERT_EQ(cards.size(), 2);
    QStringList texts;
    for (const QLabel *label : cards.first()->findChildren<QLabel *>())
        texts.append(label->text());
    EXPECT_TRUE(texts.contains(QStringLiteral("0412 7759")));
    EXPECT_TRUE(texts.contains(QStringLiteral("12 sec")));
    grabbed(pane, QStringLiteral("pane-pairing"));

    // The button is found by its text. The loop may go on to further buttons after the click, so
    // the card has to outlive the handling of its own button.
    for (QPushButton *button : cards.first()->findChildren<QPushButton *>()) {
        if (button->text() == QStringLiteral("Allow"))
            button->click();
    }
    EXPECT_EQ(source.decisions, QStringList{QStringLiteral("allow 7")});
    // The test sends no tick after the click: the answer itself has to bring the pane up to date,
    // within a turn of the event loop.
    QApplication::processEvents();
    // The card of the request that still waits is the same one, not made again.
    EXPECT_EQ(pane.cards(), QList<QWidget *>{cards.last()});
    EXPECT_FALSE(pane.refuseAllButton()->isVisibleTo(&pane));
    // Brings the number back to two, without which the button to refuse all would be hidden.
    source.requests.append({9, QStringLiteral("Lab"), QStringLiteral("99990000"), now, {}});
    source.tick();
    pane.refuseAllButton()->click();
    EXPECT_EQ(source.decisions.last(), QStringLiteral("refuse all"));
    EXPECT_TRUE(pane.showsEmptyState());
}

// MARK: Locks

TEST_F(StatusViewTest, LocksAreReleasedOnlyAfterTheOperatorConfirms)
{
    LocksPane pane(source, dialogs);
    pane.resize(600, 400);
    pane.show();
    // With no locks the list holds one row with a message, so a count of 1 needs the text below to
    // tell it from a lock.
    ASSERT_EQ(pane.rows()->rowCount(), 1);
    EXPECT_EQ(pane.rows()->row(0)->property("text").toString(), QStringLiteral("Nobody is editing anything right now."));

    const ServerTransport::HeldLock miller{QStringLiteral("Invoice"), QStringLiteral("Miller"), QStringLiteral("Front desk"),
                                           now.addSecs(-65), QStringLiteral("Invoice/AAAA"), 1};
    const ServerTransport::HeldLock fischer{QStringLiteral("Customer"), QStringLiteral("Fischer"), QStringLiteral("Back office"),
                                            now.addSecs(-5), QStringLiteral("Customer/BBBB"), 2};
    source.lockList = {miller, fischer};
    source.tick();
    QApplication::processEvents();
    ASSERT_EQ(pane.rows()->rowCount(), 2);
    grabbed(pane, QStringLiteral("pane-locks"));

    // The answer has to be set before the question is asked. Buttons count from 0 in the order
    // shown, so 1 is Cancel and 0 is Release.
    dialogs->answerWithButton(1);
    pane.confirmRelease(miller);
    ASSERT_EQ(dialogs->requests.size(), 1);
    EXPECT_EQ(dialogs->requests.first().message, QStringLiteral("Release this lock?"));
    // Names the desk that holds the lock, since the unsaved changes are there.
    EXPECT_EQ(dialogs->requests.first().informativeText,
              QStringLiteral("Front desk’s unsaved changes to this record will be refused when they save."));
    EXPECT_EQ(dialogs->requests.first().buttons, (QStringList{QStringLiteral("Release"), QStringLiteral("Cancel")}));
    EXPECT_TRUE(source.decisions.isEmpty());

    dialogs->answerWithButton(0);
    pane.confirmRelease(miller);
    // The lock is released by its key, and the list holding just this entry confirms that the
    // cancelled attempt asked for nothing.
    EXPECT_EQ(source.decisions, QStringList{QStringLiteral("release Invoice/AAAA")});
    EXPECT_EQ(pane.notice(), std::nullopt);

    // Here the source refuses, because the record has another holder by now. The pane compares
    // nothing itself: the new holder comes from this answer and the former one from the lock
    // handed to confirmRelease().
    source.releaseAnswer = {ServerTransport::ReleaseOutcome::Kind::holderChanged, QStringLiteral("Warehouse")};
    dialogs->answerWithButton(0);
    pane.confirmRelease(fischer);
    EXPECT_EQ(pane.notice(), QStringLiteral("“Fischer” changed hands before you confirmed: Warehouse is editing it now, "
                                            "not Back office. Nothing was released."));
    grabbed(pane, QStringLiteral("pane-locks-notice"));
}

// MARK: Database and backups

TEST_F(StatusViewTest, DatabaseCountsItsRowsWhenShown)
{
    TemporaryFolder folder;
    // Not a database, just 3072 bytes, which read as 3.0 kB. The tables and rows come from the
    // counted rows below.
    folder.writeFile(QStringLiteral("served.sqlite"), QByteArray(3072, 'x'));
    source.database = folder.filePath(QStringLiteral("served.sqlite"));
    source.logFolder = folder.filePath(QStringLiteral("logs"));
    source.countedRows = {{QStringLiteral("Customer"), 120}, {QStringLiteral("Invoice"), 480}, {QStringLiteral("Label"), 0}};
    DatabasePane pane(source);
    pane.resize(640, 480);
    // Making the pane counts nothing. The count starts when it is shown, and the single entry in
    // the decisions proves that it ran once.
    EXPECT_FALSE(pane.showsTableChart());
    pane.show();
    EXPECT_EQ(source.decisions, QStringList{QStringLiteral("count rows")});
    EXPECT_TRUE(pane.showsTableChart());
    // The 600 rows are the sum of 120, 480 and 0; the empty table still counts among the three.
    EXPECT_EQ(pane.factTexts(), (QStringList{QStringLiteral("3.0 kB"), QStringLiteral("on disk"), QStringLiteral("3"),
                                             QStringLiteral("tables"), QStringLiteral("600"), QStringLiteral("rows"),
                                             QStringLiteral("Plain"), QStringLiteral("schema v3")}));
    const QList<ServerStatusFigures::FileRow> files = pane.fileRows();
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(files[1].label, QStringLiteral("Log"));

    const QImage image = grabbed(pane, QStringLiteral("pane-database"));
    TableBarsView &bars = *pane.tableBars();
    const QList<ServerStatusFigures::TableBar> shown = bars.bars();
    ASSERT_EQ(shown.size(), 3);
    // The bars are sorted by rows and not by the source's order, in which Customer comes first.
    EXPECT_EQ(shown.first().table, QStringLiteral("Invoice"));
    EXPECT_DOUBLE_EQ(shown.first().width, bars.barAreaWidth());
    // The largest table fills its track with the tint; the empty one shows a stub.
    const double rowMiddle = bars.height() / 3.0 / 2;
    // The tracks begin 140 from the left. A point 6 short of the track's end has the tint only if
    // the bar fills it. With three rows of equal height, the middle of the first is a sixth of the
    // way down.
    EXPECT_TRUE(near(pixel(image, pane, bars, QPointF(140 + bars.barAreaWidth() - 6, rowMiddle)), EditorTint::server(), 16));
}

TEST_F(StatusViewTest, BackupsShowTheBackupWindowsContent)
{
    TemporaryFolder folder;
    // This pane works on a real backup service, so it gets a real database session in the
    // temporary folder, with an empty schema.
    const std::shared_ptr<DatabaseSession> session =
        DatabaseSession::open(folder.filePath(QStringLiteral("served.sqlite")), Schema());
    source.backups = std::make_shared<BackupService>(session, QStringLiteral("com.example.shop.server"), QStringLiteral("1.4"));
    BackupsPane pane(source);
    pane.resize(640, 480);
    pane.show();
    ASSERT_TRUE(pane.content());
    // Compares addresses: the content has to use the very service the source holds and not one of
    // its own.
    EXPECT_EQ(&pane.content()->content().service(), source.backups.get());
    grabbed(pane, QStringLiteral("pane-backups"));
}
