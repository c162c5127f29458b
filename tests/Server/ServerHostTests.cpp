/*
 * Runs a ServerHost against a working ServerTransport and a served test database, with test
 * clients that connect to the transport's port. Each fixture test gets a fresh database, lane,
 * transport and host, and the host sees its surroundings through a replaced environment: clock,
 * addresses, memory figure, dialogs, keep-awake and backup folder. Nothing ticks or sweeps by
 * itself, so a test acts through a client, moves the clock with laterBy, calls tick and then reads
 * the host's figures. What comes from the transport arrives later, so tests wait for it with
 * processUntil before they check or move the clock.
 */
#include "Data/Backups/BackupService.h"
#include "Data/Backups/DatabaseBackup.h"
#include "Data/DatabaseSession.h"
#include "FakeApplicationDialogs.h"
#include "SQLite/SQLiteConnection.h"
#include "Wire/PairingStore.h"
#include "Server/ServerHost.h"
#include "Server/ServerLane.h"
#include "Server/ServerTransport.h"
#include "ServerTestSupport.h"
#include "Support/Logbook.h"
#include "TransportTestClient.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>

#include <atomic>
#include <functional>
#include <utility>

using namespace brevastol;
using namespace brevastol::test;
using Curve25519::PrivateKey;
using WireMessage::Command;

namespace {

// Counts the tokens it hands out and how many are still held.
class CountingKeepAwake : public KeepAwake {
public:
    // The token is a shared pointer whose deleter lowers the count, so held falls when the last
    // copy is dropped, without a release call. The deleter keeps a bare pointer to this object,
    // which therefore has to outlive its tokens.
    Token hold(const QString &reason) override
    {
        lastReason = reason;
        ++held;
        ++handedOut;
        return std::shared_ptr<int>(new int(0), [this](int *token) {
            --held;
            delete token;
        });
    }
    int held = 0;
    // Does not go down again, so it tells one long hold from a hold taken anew at each tick, which
    // held alone cannot.
    int handedOut = 0;
    QString lastReason;
};

// Members are destroyed in reverse order of declaration: the host goes first, then what its
// callbacks read, then the transport it refers to, then the lane and the database. Keep that order
// when adding a member, since the host and the transport hold references and lambdas into this
// fixture.
class ServerHostTest : public ::testing::Test {
protected:
    ServerDatabase database;
    std::unique_ptr<ServerLane> lane = std::make_unique<ServerLane>(database.session());
    std::shared_ptr<PairingStore> pairing = std::make_shared<PairingStore>(std::nullopt);
    // The transport and the host read one clock, which stands still until the tests move it.
    const QDateTime start = QDateTime::currentDateTimeUtc();
    // Milliseconds since start. Atomic because the transport is given the same clock and may read
    // it on another thread while the test moves it.
    std::atomic<qint64> clockOffset = 0;
    std::function<QDateTime()> clock = [this] { return start.addMSecs(clockOffset.load()); };
    std::unique_ptr<ServerTransport> transport;
    std::shared_ptr<FakeApplicationDialogs> dialogs = std::make_shared<FakeApplicationDialogs>();
    std::shared_ptr<CountingKeepAwake> keepAwake = std::make_shared<CountingKeepAwake>();
    // Readings still to be handed out, one for each time the host asks. An empty list stands for a
    // figure that cannot be read, which is also what the constructor's own tick meets.
    QList<std::optional<qint64>> memory;
    std::unique_ptr<ServerHost> host;

    void SetUp() override
    {
        ServerTransport::Options options;
        // With its own sweeps off, the transport does no timed work between two steps of a test.
        options.sweepsByItself = false;
        options.clock = clock;
        transport = std::make_unique<ServerTransport>(*lane, pairing, std::nullopt, options);
        host = makeHost(QStringLiteral("com.example.shop.server"));
    }

    // The environment has to be complete before the host is constructed, because the constructor
    // already ticks once and uses it.
    std::unique_ptr<ServerHost> makeHost(const QString &identifier)
    {
        ServerHost::Environment environment;
        environment.clock = clock;
        // One fixed interface, so the address text does not depend on the machine that runs the
        // test.
        environment.addresses = [] {
            return QList<Reachability::Address>{{QStringLiteral("Ethernet"), QStringLiteral("192.168.1.20"),
                                                 QStringLiteral("eth0"), false}};
        };
        environment.memory = [this]() -> std::optional<qint64> {
            return memory.isEmpty() ? std::nullopt : memory.takeFirst();
        };
        environment.keepAwake = keepAwake;
        environment.dialogs = dialogs;
        // The identifier is captured by value because the host keeps this function and may call it
        // after makeHost has returned.
        environment.makeBackups = [this, identifier](std::shared_ptr<DatabaseSession> session) {
            BackupService::Environment places = BackupService::standardEnvironment(identifier);
            // Points the standard folder into the test database's own folder, so the host finds
            // the backups a test writes there and not those of the user running it.
            places.standardFolder = database.folder().filePath(QStringLiteral("Backups"));
            return std::make_unique<BackupService>(session, identifier, QStringLiteral("1.4"), places);
        };
        environment.ticksByItself = false;
        return std::make_unique<ServerHost>(QStringLiteral("Shop on Office"), *transport, identifier,
                                            QStringLiteral("1.4"), environment);
    }

    // Moves time for the transport and the host together but triggers nothing: an expiry shows
    // only after a tick or a direct call. Fractions of a millisecond are cut off.
    void laterBy(double seconds) { clockOffset += qint64(seconds * 1000); }

    // Each call makes a new key and so a new paired device, even under a name used before. The key
    // has to be allowed before the channel is opened, or the server would meet an unknown device.
    // A failed step is reported, yet the client is still returned.
    std::unique_ptr<TransportTestClient> greeted(const QString &name)
    {
        const PrivateKey device = PrivateKey::generate();
        pairing->allow(device.publicKey(), name);
        auto client = std::make_unique<TransportTestClient>(transport->port());
        EXPECT_TRUE(client->openChannel(device, pairing->publicKey()));
        EXPECT_TRUE(client->hello(name));
        return client;
    }

    // A backup package of the served database under an application identifier.
    QString backupOf(const QString &identifier, const QString &name)
    {
        const QString package = database.folder().filePath(name);
        // The session belongs to the lane, so the backup is written there and not on the test's
        // thread.
        lane->run([&] {
            DatabaseSession &session = lane->session();
            DatabaseBackup::write(session.connection(), package, std::nullopt, identifier, QStringLiteral("1.4"),
                                  session.schema().version, session.connection().key());
        });
        return package;
    }
};

} // namespace

// MARK: Histories

TEST_F(ServerHostTest, TheFirstTickIsTheConstructorsAndEveryHistoryIsBounded)
{
    EXPECT_EQ(host->connectionsHistory().size(), 1);
    EXPECT_EQ(host->ticksIntoMinute(), 1);
    EXPECT_EQ(host->addressText(), QStringLiteral("192.168.1.20:") + QString::number(transport->port()));
    // The constructor's tick and these 58 make 59, one short of a full minute. The clock stands
    // still throughout, so a minute here is closed by 60 ticks and not by time passed.
    for (int i = 0; i < 58; ++i)
        host->tick();
    EXPECT_TRUE(host->requestsPerMinute().isEmpty());
    host->tick();
    EXPECT_EQ(host->requestsPerMinute().size(), 1);
    EXPECT_EQ(host->ticksIntoMinute(), 0);
    // Right after a minute closed, the live series of the running minute add nothing but
    // the requests and the memory.
    EXPECT_EQ(host->laneBusyPerMinuteLive(), host->laneBusyPerMinute());
    EXPECT_EQ(host->connectionsPerMinuteLive(), host->connectionsPerMinute());
    EXPECT_EQ(host->requestsPerMinuteLive().last(), 0);
    // One entry for the closed minute and one for the minute that has just begun.
    EXPECT_EQ(host->memoryPerMinuteLive().size(), 2);

    // 60 ticks and these 121 make 181, enough to fill the per-tick history and show that it stops
    // growing.
    for (int i = 0; i < 121; ++i)
        host->tick();
    EXPECT_EQ(host->connectionsHistory().size(), ServerHost::historyLength);
    // 181 ticks and these 1740 make 1921, which is 32 closed minutes and one tick over, so the
    // series per minute have reached their limit too.
    for (int i = 0; i < 29 * 60; ++i)
        host->tick();
    EXPECT_EQ(host->requestsPerMinute().size(), ServerHost::minutesKept);
    EXPECT_EQ(host->laneBusyPerMinute().size(), ServerHost::minutesKept);
    EXPECT_EQ(host->memoryPerMinute().size(), ServerHost::minutesKept);
    EXPECT_EQ(host->connectionsPerMinute().size(), ServerHost::minutesKept);
    EXPECT_EQ(host->laneBusyPeakPerMinute().size(), ServerHost::minutesKept);
}

TEST_F(ServerHostTest, MemoryMovesOnlyBeyondAQuarterMebibyte)
{
    const qint64 base = 100'000'000;
    // The step is measured from the figure shown, not from the last reading. 262,144 bytes above
    // base is exactly a quarter mebibyte and is ignored; one byte more is taken over. The fourth
    // reading lies only 5 bytes below that new figure, so it is ignored as well.
    memory = {base, base + 262'144, base + 262'145, base + 262'140};
    host->tick();
    EXPECT_EQ(host->memoryNow(), base);
    host->tick();
    EXPECT_EQ(host->memoryNow(), base);
    host->tick();
    EXPECT_EQ(host->memoryNow(), base + 262'145);
    host->tick();
    // Unavailable: the figures stay.
    host->tick();
    EXPECT_EQ(host->memoryNow(), base + 262'145);
    EXPECT_EQ(host->memoryPerMinuteLive().last(), base + 262'145);
}

TEST_F(ServerHostTest, RequestsAreCountedPerMinuteAndCurvesBucketedByTheirTime)
{
    // Each request's figures reach the statistics after its answer; the clock moves only then.
    qint64 answered = 0;
    // Waits until the transport has counted one more request than at the last call, so it has to
    // follow each request exactly once. The assertion leaves only this lambda when it fails; the
    // test itself goes on.
    const auto settle = [&] {
        ++answered;
        ASSERT_TRUE(processUntil([&] { return transport->statisticsSnapshot().totalRequests >= answered; }));
    };
    auto till = greeted(QStringLiteral("Till"));
    // Accounts for the hello, which counts as a request like the pings.
    settle();
    host->tick();
    till->request(Command::ping);
    settle();
    laterBy(5);
    till->request(Command::ping);
    settle();
    laterBy(175);
    till->request(Command::ping);
    settle();
    host->tick();
    // The hello and three pings.
    EXPECT_EQ(host->requestsPerMinuteLive().last(), 4);
    // 36 buckets over 180 seconds are 5 seconds each, oldest first. An age of 180 gives (180 -
    // 180) / 5 = 0, an age of 175 gives 1, and an age of 0 would give 36, so it belongs to the
    // last bucket, 35.
    const QList<double> rate = host->requestRateCurve();
    ASSERT_EQ(rate.size(), 36);
    // The hello and the first ping 180 seconds ago, the second 175, the last just now.
    EXPECT_EQ(rate.at(0), 2);
    EXPECT_EQ(rate.at(1), 1);
    EXPECT_EQ(rate.at(35), 1);
    // A second later the first two are older than the curve; the 175-second one is now 179.
    laterBy(1);
    // The second ping is now 176 seconds old, and (180 - 176) / 5 is below 1, so it has moved from
    // bucket 1 into bucket 0.
    host->tick();
    EXPECT_EQ(host->requestRateCurve().at(0), 1);
    EXPECT_EQ(host->requestRateCurve().at(1), 0);
    EXPECT_EQ(host->answerTimeCurve().size(), 36);
    EXPECT_EQ(host->connectionsCurve().last(), 1);
}

TEST_F(ServerHostTest, ConnectedClientsKeepTheComputerAwake)
{
    EXPECT_FALSE(host->isKeepingAwake());
    EXPECT_EQ(host->subtitle(), QStringLiteral("Version 1.4"));
    auto till = greeted(QStringLiteral("Till"));
    host->tick();
    // The second tick must keep the token it has: handedOut stays 1.
    host->tick();
    EXPECT_TRUE(host->isKeepingAwake());
    EXPECT_EQ(keepAwake->handedOut, 1);
    EXPECT_EQ(keepAwake->lastReason, QStringLiteral("Brevastol server has connected clients"));
    EXPECT_EQ(host->subtitle(), QStringLiteral("Version 1.4 · keeping this computer awake"));
    till->close();
    // The server notices the closed connection on its own time. A tick before that would still
    // count the client and keep the token.
    ASSERT_TRUE(processUntil([&] { return transport->statisticsSnapshot().connections.isEmpty(); }));
    host->tick();
    EXPECT_FALSE(host->isKeepingAwake());
    EXPECT_EQ(keepAwake->held, 0);
}

// MARK: Texts

TEST(ServerHostTexts, UptimeAndLaneLoadInWords)
{
    // Hours run on past a full day: 176,399 seconds are still 48 h 59 min, and days begin at 49
    // hours, 176,400 seconds. From there the remaining hours are dropped, so 10 days and 5 hours
    // read as 10 days.
    const struct {
        qint64 seconds;
        const char *text;
    } uptimes[] = {{59, "0 min"}, {3599, "59 min"}, {3600, "1 h 0 min"}, {176'399, "48 h 59 min"},
                   {176'400, "2 days"}, {10 * 86'400 + 5 * 3600, "10 days"}};
    for (const auto &u : uptimes)
        EXPECT_EQ(ServerHost::uptimeText(u.seconds), QString::fromUtf8(u.text));
    // Each limit belongs to the higher mood: 50, 80 and 98 already change the words, while 49.9
    // and 97.9 do not.
    const struct {
        double percent;
        const char *mood;
    } moods[] = {{49.9, "plenty of headroom"},
                 {50, "working steadily"},
                 {80, "busy — near the lane's limit"},
                 {97.9, "busy — near the lane's limit"},
                 {98, "saturated — clients are queuing"}};
    for (const auto &m : moods)
        EXPECT_EQ(ServerHost::laneBusyMood(m.percent), QString::fromUtf8(m.mood)) << m.percent;
    EXPECT_EQ(ServerHost::byteText(QStringLiteral("/no/such/file")), QStringLiteral("—"));
}

TEST_F(ServerHostTest, DatabaseFiguresAndBackups)
{
    EXPECT_EQ(host->databasePath(), database.path());
    EXPECT_FALSE(host->isEncrypted());
    EXPECT_EQ(host->tableCount(), 3);
    EXPECT_NE(host->databaseSizeText(), QStringLiteral("—"));
    EXPECT_EQ(host->totalRows(), 0);
    EXPECT_EQ(host->lastBackupText(), QStringLiteral("none yet"));
    EXPECT_EQ(host->answerTimeText(), QStringLiteral("—"));
    EXPECT_EQ(host->memoryTrend().text, QStringLiteral("watching"));
    EXPECT_FALSE(host->memoryTrend().isRising);

    auto till = greeted(QStringLiteral("Till"));
    till->request(Command::save, recordChange(QStringLiteral("Customer"), QUuid::createUuid(), true, 0,
                                              {{QStringLiteral("name"), text(QStringLiteral("Ann"))}}));
    // The row count is read when asked for, so the saved customer shows after this call.
    host->refreshTableRows();
    EXPECT_EQ(host->totalRows(), 1);
    // Lands in the folder that makeHost gave the backup service. The identifier lacks the host's
    // .server ending, and the backup counts all the same.
    backupOf(QStringLiteral("com.example.shop"), QStringLiteral("Backups/2024-01-01-000000.brevastolbackup"));
    EXPECT_NE(host->lastBackupText(), QStringLiteral("none yet"));
}

// MARK: Pairing requests

TEST_F(ServerHostTest, PairingRequestsArriveOnTheMainThreadAndExpire)
{
    TransportTestClient first(transport->port());
    ASSERT_TRUE(first.beginPairing(PrivateKey::generate(), QStringLiteral("First")));
    // The request reaches the host through the event loop, which processUntil keeps turning;
    // without it the list would stay empty.
    ASSERT_TRUE(processUntil([&] { return host->pairingRequests().size() == 1; }));
    laterBy(100);
    TransportTestClient second(transport->port());
    ASSERT_TRUE(second.beginPairing(PrivateKey::generate(), QStringLiteral("Second")));
    ASSERT_TRUE(processUntil([&] { return host->pairingRequests().size() == 2; }));
    EXPECT_EQ(host->knocks(), 2);

    // The first is exactly 180 seconds old: still pending.
    laterBy(80);
    // Passes the moment in directly, so the age is exactly 180 seconds and the limit itself is
    // tested.
    host->expirePairingRequests(host->pairingRequests().first().arrivedAt.addSecs(180));
    EXPECT_EQ(host->pairingRequests().size(), 2);
    // Now 200 seconds after the first request and 100 after the second, so the tick drops the
    // first alone.
    laterBy(20);
    host->tick();
    ASSERT_EQ(host->pairingRequests().size(), 1);
    EXPECT_EQ(host->pairingRequests().first().name, QStringLiteral("Second"));
    EXPECT_TRUE(first.isClosedByServer());

    // A request whose device left goes away without an answer; answering it later does nothing.
    const ServerHost::PairingRequest gone = host->pairingRequests().first();
    second.close();
    ASSERT_TRUE(processUntil([&] { return host->pairingRequests().isEmpty(); }));
    host->answerPairing(gone, true);
    // Knocks count the requests that arrived, not those still pending, so neither expiry nor
    // leaving lowers the number.
    EXPECT_EQ(host->knocks(), 2);
    EXPECT_TRUE(pairing->devices().isEmpty());
}

TEST_F(ServerHostTest, AHostThatIsGoneRefusesTheDeviceAtOnce)
{
    TransportTestClient newcomer(transport->port());
    ASSERT_TRUE(newcomer.beginPairing(PrivateKey::generate(), QStringLiteral("Late")));
    // The request is on its way to the main thread while the host goes: the host goes the
    // moment the first call from the transport's lane is delivered there.
    class GoesFirst : public QObject {
    public:
        std::function<void()> go;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            // A MetaCall event carries a queued call. The function is emptied before it runs, so
            // events handled while the host is destroyed cannot start it again.
            if (go && watched == QCoreApplication::instance() && event->type() == QEvent::MetaCall)
                std::exchange(go, {})();
            // Lets the event go on to its receiver, so the call is still delivered, now with no
            // host left.
            return false;
        }
    } goesFirst;
    goesFirst.go = [this] { host.reset(); };
    QCoreApplication::instance()->installEventFilter(&goesFirst);
    const bool gone = processUntil([&] { return !host; });
    // Taken out before the assertion, which may leave the test early.
    QCoreApplication::instance()->removeEventFilter(&goesFirst);
    ASSERT_TRUE(gone);
    // Gives calls that are still queued their turn before the connection is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(newcomer.isClosedByServer());
}

TEST_F(ServerHostTest, RefusingAllAndTheCodesLook)
{
    TransportTestClient newcomer(transport->port());
    ASSERT_TRUE(newcomer.beginPairing(PrivateKey::generate(), QStringLiteral("Any")));
    ASSERT_TRUE(processUntil([&] { return host->pairingRequests().size() == 1; }));
    host->refuseAllPairings();
    EXPECT_TRUE(host->pairingRequests().isEmpty());
    EXPECT_TRUE(newcomer.isClosedByServer());

    ServerHost::PairingRequest request;
    request.code = QStringLiteral("12345678");
    EXPECT_EQ(request.formattedCode(), QStringLiteral("1234 5678"));
    // With seven digits the last four stay together and the front group is the shorter one.
    request.code = QStringLiteral("1234567");
    EXPECT_EQ(request.formattedCode(), QStringLiteral("123 4567"));
}

TEST_F(ServerHostTest, RemovingADeviceAndReleasingALockGoThroughTheTransport)
{
    auto till = greeted(QStringLiteral("Till"));
    QByteArray lock;
    WireMessage::appendText(QStringLiteral("Customer"), lock);
    // A lock request names the table first and then the record's tagged id; the order matters to
    // the reader at the other end.
    lock.append(taggedId(QUuid::createUuid()));
    lock.append(char(0));
    till->request(Command::lock, lock);
    // The host's lists of locks and devices are brought up to date by a tick, hence one after each
    // change before the list is read.
    host->tick();
    ASSERT_EQ(host->locks().size(), 1);
    host->release(host->locks().first());
    host->tick();
    EXPECT_TRUE(host->locks().isEmpty());
    ASSERT_EQ(host->devices().size(), 1);
    host->remove(host->devices().first());
    // The connection is closed by the removal itself, before the next tick.
    EXPECT_TRUE(till->isClosedByServer());
    host->tick();
    EXPECT_TRUE(host->devices().isEmpty());
}

// MARK: Restore requests

TEST(ServerHostRestoreText, TheQuestionCountsConnectionsAndEdits)
{
    // Zero connections are still stated, in the plural, while zero edits drop their part of the
    // sentence. Each count picks singular or plural for itself.
    EXPECT_EQ(ServerHost::restoreQuestionText(0, 0),
              QStringLiteral("0 connections are active. Every client is told, disconnected cleanly, and reconnects by "
                             "itself once the server is back. A copy of the data as it is now is taken first."));
    EXPECT_TRUE(ServerHost::restoreQuestionText(1, 3).startsWith(
        QStringLiteral("1 connection is active, 3 records are being edited right now. Every client is told")));
    EXPECT_TRUE(ServerHost::restoreQuestionText(2, 1).startsWith(
        QStringLiteral("2 connections are active, 1 record is being edited right now.")));
}

TEST_F(ServerHostTest, ARestoreIsCheckedAskedAndHandedOn)
{
    QStringList performed;
    // Stands in for the actual restore and records what was handed over, so the served database
    // stays as it is.
    host->restorePerformer = [&](const QString &package, const std::optional<QString> &, const QString &identifier) {
        performed.append(package + QLatin1Char('|') + identifier);
    };

    host->requestRestore(database.folder().filePath(QStringLiteral("missing.brevastolbackup")), std::nullopt);
    ASSERT_TRUE(host->message());
    EXPECT_TRUE(host->message()->startsWith(QStringLiteral("There is no backup at")));

    const QString foreign = backupOf(QStringLiteral("org.other.app"), QStringLiteral("foreign.brevastolbackup"));
    host->requestRestore(foreign, std::nullopt);
    EXPECT_EQ(host->message(), QStringLiteral("That backup belongs to a different application (org.other.app), so "
                                              "restoring it would replace this one's data with somebody else's."));
    // Both refusals above came before the question, so no dialog was shown for either.
    EXPECT_TRUE(dialogs->requests.isEmpty());

    // Backups of either identifier of the application are its own.
    const QString plain = backupOf(QStringLiteral("com.example.shop"), QStringLiteral("plain.brevastolbackup"));
    // The answer is set before the request because the dialog is answered during requestRestore.
    // Button 1 is also the one Escape picks, and it leaves the performer uncalled; button 0 goes
    // ahead.
    dialogs->answerWithButton(1);
    host->requestRestore(plain, std::nullopt);
    ASSERT_EQ(dialogs->requests.size(), 1);
    EXPECT_EQ(dialogs->requests.first().escapeButton, 1);
    EXPECT_TRUE(performed.isEmpty());
    dialogs->answerWithButton(0);
    host->requestRestore(plain, std::nullopt);
    // The performer gets com.example.shop although the host was made with com.example.shop.server.
    EXPECT_EQ(performed, QStringList{plain + QStringLiteral("|com.example.shop")});
    const QString own = backupOf(QStringLiteral("com.example.shop.server"), QStringLiteral("own.brevastolbackup"));
    dialogs->answerWithButton(0);
    host->requestRestore(own, std::nullopt);
    EXPECT_EQ(performed.size(), 2);
}
