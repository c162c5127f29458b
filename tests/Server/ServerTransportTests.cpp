/*
 * Runs a real ServerTransport on loopback and talks to it through test clients, checking the
 * answers and pushes they read, the log and the transport's snapshots; one plain test covers the
 * escaping of log text. The fixture owns the lane, the pairing store and a clock that tests move
 * forward, and start() rebuilds the transport over the same lane and store when a test needs other
 * options. A client opens a channel with a paired key, says hello and only then may use the data
 * commands. Effects that can land after an answer or a close are polled for with processUntil.
 */
#include "Data/DatabaseSession.h"
#include "Server/ServerLane.h"
#include "Server/ServerPushes.h"
#include "Server/ServerTransport.h"
#include "ServerLoad.h"
#include "ServerTestSupport.h"
#include "Support/Logbook.h"
#include "TransportTestClient.h"
#include "Wire/KeyFile.h"
#include "Wire/PairingStore.h"
#include "WireTestSupport.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <atomic>
#include <mutex>
#include <sys/resource.h>
#include <thread>

using namespace brevastol;
using namespace brevastol::test;
using Curve25519::PrivateKey;
using WireMessage::Command;

namespace {

// Has to be a table the test database really has, since a lock on an unknown table is refused.
const QString transportCustomer = QStringLiteral("Customer");


// The members are destroyed in reverse order, so the transport goes first, while the lane, the
// store, the clock offset and the log it works with still exist. A new member that the transport
// uses belongs above it.
class TransportTest : public ::testing::Test {
protected:
    LogCollector log;
    ServerDatabase database;
    std::unique_ptr<ServerLane> lane = std::make_unique<ServerLane>(database.session());
    // Without a directory the store is given no place for a file. It is shared with the transport,
    // so a device a test allows here can connect at once.
    std::shared_ptr<PairingStore> pairing = std::make_shared<PairingStore>(std::nullopt);
    // Milliseconds added to the real time in the transport's clock. Atomic, so that the clock may
    // be read on another thread while a test moves it.
    std::atomic<qint64> clockOffset = 0;
    std::unique_ptr<ServerTransport> transport;

    void SetUp() override { start(); }

    // Replaces the transport and with it the connections, locks and statistics; the database, the
    // paired devices, the log and the clock offset carry over. Tests that count refusals therefore
    // take their starting figure after this call.
    void start(ServerTransport::Options options = {})
    {
        // The old transport must be gone before the new one is built. The assignment below would
        // otherwise construct the second while the first was still running on the same lane.
        transport.reset();
        // Overrides what the caller passed. With sweeps left to the test, moving the clock forward
        // cuts nothing until sweepSilentConnections() is called.
        options.sweepsByItself = false;
        // The real time keeps running under the offset, so a test's waits count towards silence as
        // well as its laterBy() calls.
        options.clock = [this] { return QDateTime::currentDateTimeUtc().addMSecs(clockOffset.load()); };
        transport = std::make_unique<ServerTransport>(*lane, pairing, std::nullopt, options);
    }

    // Calls add up: laterBy(7) and then laterBy(2) put the clock 9000 ms ahead. It never goes back
    // within a test.
    void laterBy(double seconds) { clockOffset += qint64(seconds * 1000); }

    // A running total of the current transport, so tests compare it with a figure taken
    // beforehand.
    qint64 refused() { return transport->statisticsSnapshot().refusedConnections; }

    // A paired device with its channel open, greeted under the name when one is given.
    std::unique_ptr<TransportTestClient> client(const std::optional<QString> &name = QStringLiteral("Desk"))
    {
        return pairedClient(*transport, *pairing, name);
    }

    // The payload of a save that sets a single field, name. Passing a known id lets a test lock
    // the same record afterwards.
    QByteArray saveCustomer(const QUuid &id, const QString &name)
    {
        return recordChange(transportCustomer, id, true, 0, {{QStringLiteral("name"), text(name)}});
    }
};

} // namespace

// MARK: Handshake and commands

TEST_F(TransportTest, APairedDeviceSpeaksAfterItsHello)
{
    // The channel is open but no hello has been said, which is the state the next four commands
    // are tried in.
    auto desk = client(std::nullopt);
    // refusalOf gives the text of the refusal, or "(answered)" when the command went through. Ping
    // and unlock are answered before the hello, lock and count are not.
    EXPECT_EQ(desk->refusalOf(Command::ping), QStringLiteral("(answered)"));
    EXPECT_EQ(desk->refusalOf(Command::lock, lockPayload(transportCustomer, QUuid::createUuid(), 0)), QStringLiteral("Say hello first."));
    EXPECT_EQ(desk->refusalOf(Command::unlock, unlockPayload(transportCustomer, QUuid::createUuid())), QStringLiteral("(answered)"));
    EXPECT_EQ(desk->refusalOf(Command::count, WireMessage::encode(Query(transportCustomer))), QStringLiteral("Say hello first."));
    // Before the hello the log shows the connection as "?", although its key is already known.
    EXPECT_TRUE(log.contains(QStringLiteral("? · lock refused: Say hello first.")));

    // The log names the device as it was paired ("device"), not as its hello says.
    EXPECT_TRUE(desk->hello(QStringLiteral("Desk")));
    EXPECT_TRUE(log.contains(QStringLiteral("device connected.")));
    const auto saved = desk->request(Command::save, saveCustomer(QUuid::createUuid(), QStringLiteral("Ann")));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->kind, WireMessage::Kind::response);
    const auto counted = desk->request(Command::count, WireMessage::encode(Query(transportCustomer)));
    ASSERT_TRUE(counted);
    // The payload is the count itself: one record saved, so the single byte 01.
    EXPECT_EQ(counted->payload, hex("01"));
    // A refusal answers the request and keeps the connection.
    EXPECT_EQ(desk->refusalOf(Command::beginTransaction), QStringLiteral("This server does not speak this command yet."));
    EXPECT_EQ(desk->refusalOf(Command::ping), QStringLiteral("(answered)"));
    // A large frame is fine once the channel is up.
    const auto large = desk->request(Command::save, recordChange(transportCustomer, QUuid::createUuid(), true, 0,
                                                                 {{QStringLiteral("name"), text(QString(100'000, u'x'))}}));
    ASSERT_TRUE(large);
    EXPECT_EQ(large->kind, WireMessage::Kind::response);
    const ServerStatistics::Snapshot snapshot = transport->statisticsSnapshot();
    EXPECT_EQ(snapshot.connections.size(), 1);
    // Ten requests have been sent by now, refused ones included. Each is recorded only after its
    // answer has gone out, so the last may still be missing; eight leaves room for two.
    EXPECT_GE(snapshot.totalRequests, 8);
}

// The cases share one connection: a refused hello leaves it open, so the next can be tried and a
// valid one still succeeds at the end.
TEST_F(TransportTest, HelloRefusalsTable)
{
    const struct {
        QByteArray payload;
        QString sentence;
    } cases[] = {
        {"{\"protocol\":1,\"name\":\"Old\"}",
         QStringLiteral("This application speaks protocol 1, the server speaks 2 — please update the application.")},
        {"{\"protocol\":3,\"name\":\"New\"}",
         QStringLiteral("This application speaks protocol 3, the server speaks 2 — please update the server.")},
        {"{\"protocol\":2}", QStringLiteral("The connection's hello was not one.")},
        {"{\"protocol\":2,\"name\":4}", QStringLiteral("The connection's hello was not one.")},
        {"{\"protocol\":2.5,\"name\":\"x\"}", QStringLiteral("The connection's hello was not one.")},
        {"[2]", QStringLiteral("The connection's hello was not one.")},
        {"not json", QStringLiteral("The connection's hello was not one.")},
    };
    auto desk = client(std::nullopt);
    const qint64 before = refused();
    for (const auto &c : cases)
        EXPECT_EQ(desk->refusalOf(Command::hello, c.payload), c.sentence) << c.payload.constData();
    // Each refused hello counts as a refused connection, even though the connection itself stays:
    // seven cases raise the figure by seven.
    EXPECT_EQ(refused(), before + qint64(std::size(cases)));
    // An empty name is accepted, whereas a missing one or a number in its place is refused above.
    EXPECT_EQ(desk->refusalOf(Command::hello, "{\"protocol\":2,\"name\":\"\"}"), QStringLiteral("(answered)"));
    EXPECT_TRUE(log.contains(QStringLiteral("device connected.")));
}

TEST_F(TransportTest, SomethingThatIsNotARequestIsAnsweredWithIdentifierZero)
{
    auto desk = client();
    // Properly sealed and well formed, but a response where the server expects a request. The 7
    // must not come back, because it is not the identifier of a request; the error carries 0
    // instead.
    desk->sendMessage(WireMessage::response(7, {}));
    const auto answer = desk->readMessage();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->kind, WireMessage::Kind::error);
    EXPECT_EQ(answer->id, 0u);
    EXPECT_EQ(answer->payload, QByteArray("The connection sent something that is not a request."));
    EXPECT_TRUE(log.contains(QStringLiteral("Desk · ? refused: The connection sent something that is not a request.")));

    // A frame the channel cannot open ends the connection without a word.
    desk->sendFrame(QByteArray(40, 'x'));
    // Unlike the message above, which could be opened and was answered, this one costs the client
    // its connection.
    EXPECT_TRUE(desk->isClosedByServer());
}

TEST_F(TransportTest, AnUnpairedDeviceHearsTheSingleNotPairedByte)
{
    const qint64 before = refused();
    TransportTestClient stranger(transport->port());
    const SecureChannel::Begun begun =
        SecureChannel::clientBegin(PrivateKey::generate(), pairing->publicKey());
    // The first frame is a marker byte naming the handshake, followed by the hello. The key was
    // generated on the spot and never allowed in the store.
    stranger.sendFrame(QByteArray(1, char(ChannelLabels::channelHelloMarker)) + begun.hello);
    // The byte comes as a bare frame, since no channel exists with an unpaired device.
    EXPECT_EQ(stranger.readFrame(), hex("03"));
    EXPECT_TRUE(stranger.isClosedByServer());
    // Read without polling: the refusal has to be counted by the time the client sees the close.
    EXPECT_EQ(refused(), before + 1);
}

TEST_F(TransportTest, AFirstFrameOfNoKnownHandshakeIsCut)
{
    // One frame starts with an unknown marker, the other has no first byte to look at; both must
    // end the same way.
    for (const QByteArray &first : {hex("05"), QByteArray()}) {
        TransportTestClient stranger(transport->port());
        stranger.sendFrame(first);
        EXPECT_FALSE(stranger.readFrame(2000));
    }
    // Both strangers are closed on the client's side already, but their log lines may come later,
    // so the count is polled for.
    EXPECT_TRUE(processUntil([&] { return log.count(QStringLiteral("A connection spoke no known handshake and was cut.")) == 2; }));
}

TEST_F(TransportTest, FramesBeforeTheChannelAreSmall)
{
    // A header announcing more than a pairing request can hold: cut before a byte of it arrives.
    TransportTestClient stranger(transport->port());
    // The header is a four-byte length, highest byte first: 00 00 04 24 is 4 × 256 + 36 = 1060
    // bytes. No body follows, so the close shows that the length alone was judged.
    stranger.sendRaw(hex("00 00 04 24"));
    EXPECT_TRUE(stranger.isClosedByServer());

    // A pairing request with a name of more than 1 KiB, likewise.
    pairing = std::make_shared<PairingStore>(std::nullopt);
    // With an operator set, the cut below can only come from the long name; without one, a pairing
    // is cut whatever its name.
    transport->setApprovePairing([](quint64, const QString &, const QString &, std::function<void(bool)>) {});
    TransportTestClient longName(transport->port());
    EXPECT_FALSE(longName.beginPairing(PrivateKey::generate(), QString(1100, u'n')));
    EXPECT_TRUE(longName.isClosedByServer());
}

// MARK: Strangers and greedy clients

// Idle sockets that never prove a key, from several hosts and reopened as they go, never
// keep a paired device out: each host gets a few, and the pool makes room for newcomers.
TEST_F(TransportTest, IdleStrangersNeverLockOutAPairedDevice)
{
    ServerTransport::Options options;
    // Sixteen sockets arrive against these limits: four from each of four hosts, of which three
    // are admitted. That makes twelve for eight places.
    options.maxStrangers = 8;
    options.maxStrangersPerAddress = 3;
    start(options);
    // Keeps the sockets open for the whole test, as a destroyed client would free its place by
    // itself.
    std::vector<std::unique_ptr<TransportTestClient>> idle;
    const qint64 before = refused();
    for (const char *host : {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5"}) {
        for (int i = 0; i < 4; ++i)
            idle.push_back(std::make_unique<TransportTestClient>(transport->port(), 0, host));
    }
    // The fourth from each host is refused: four in all.
    EXPECT_TRUE(processUntil([&] { return refused() == before + 4; }));
    EXPECT_TRUE(processUntil([&] {
        return log.contains(QStringLiteral("Too many unfinished connections from 127.0.0.2 — refused a new one."));
    }));
    // Twelve were admitted into a pool of eight: the four that waited longest made room.
    EXPECT_TRUE(processUntil([&] { return transport->connectionCount() == 8; }));
    // The eight idle sockets are still connected when the first desk arrives, so it gets in only
    // if the pool makes room for it. Each desk leaves at the end of its round.
    for (int round = 0; round < 3; ++round) {
        auto desk = client(QStringLiteral("Desk %1").arg(round));
        EXPECT_EQ(desk->refusalOf(Command::ping), QStringLiteral("(answered)"));
    }
}

// A channel hello seen on the wire can be sent again by anyone. It gets an answer, but the
// connection's frames stay small and the device is not marked as seen until a request
// sealed with the paired key has been opened.
TEST_F(TransportTest, AReplayedChannelHelloProvesNothing)
{
    const PrivateKey device = PrivateKey::generate();
    pairing->allow(device.publicKey(), QStringLiteral("Desk"));
    // Made once and sent on two connections, so the second replayer repeats the very bytes of the
    // first.
    const SecureChannel::Begun begun = SecureChannel::clientBegin(device, pairing->publicKey());
    const QByteArray hello = QByteArray(1, char(ChannelLabels::channelHelloMarker)) + begun.hello;
    for (int replay = 0; replay < 2; ++replay) {
        TransportTestClient replayer(transport->port());
        replayer.sendFrame(hello);
        const std::optional<QByteArray> answer = replayer.readFrame();
        ASSERT_TRUE(answer);
        // A full channel answer, not the single byte an unpaired device gets: the server cannot
        // tell a replay from the device at this point.
        EXPECT_EQ(answer->size(), SecureChannel::answerSize);
        // A header announcing 60 MB: cut before a byte of it arrives.
        replayer.sendRaw(hex("03 93 87 00"));
        EXPECT_TRUE(replayer.isClosedByServer());
    }
    // That something does not happen cannot be polled for. The pause gives a mark set by mistake
    // time to show before the check.
    QThread::msleep(PairingStore::lastSeenInterval.count() / 4);
    ASSERT_EQ(pairing->devices().size(), 1);
    EXPECT_FALSE(pairing->devices().first().lastSeen);

    // The device itself proves its key with its hello and is seen.
    TransportTestClient desk(transport->port());
    ASSERT_TRUE(desk.openChannel(device, pairing->publicKey()));
    ASSERT_TRUE(desk.hello(QStringLiteral("Desk")));
    // The mark may be set after the hello has been answered, hence the wait.
    EXPECT_TRUE(processUntil([&] { return pairing->devices().first().lastSeen.has_value(); }));
    // 64 KiB, far over what was allowed before the channel was proven, shows that the hello lifted
    // the small frame limit for this connection.
    EXPECT_EQ(desk.refusalOf(Command::ping, QByteArray(64 * 1024, 'p')), QStringLiteral("(answered)"));
}

// Others see the name a device was paired under, whatever its hello claims, and a hello
// with a name longer than any device may pair under is refused.
TEST_F(TransportTest, ALockShowsTheNameTheDeviceWasPairedUnder)
{
    const PrivateKey device = PrivateKey::generate();
    pairing->allow(device.publicKey(), QStringLiteral("Bo's laptop"));
    TransportTestClient bo(transport->port());
    ASSERT_TRUE(bo.openChannel(device, pairing->publicKey()));
    // 1025 characters of one byte each are one more than 1 KiB. The refusal leaves the connection
    // open for the hello that follows.
    EXPECT_EQ(bo.refusalOf(Command::hello, TransportTestClient::helloPayload(QString(1025, u'n'))),
              QStringLiteral("The connection's hello was not one."));
    ASSERT_TRUE(bo.hello(QStringLiteral("Alice")));
    const QUuid record = QUuid::createUuid();
    const auto taken = bo.request(Command::lock, lockPayload(transportCustomer, record, 0));
    ASSERT_TRUE(taken);
    // 01 says the lock is Bo's, 0b is the length of the name, eleven bytes, and the name follows.
    // It is the paired one, not "Alice".
    EXPECT_EQ(taken->payload, hex("01 0b") + "Bo's laptop");
    ASSERT_EQ(transport->locksSnapshot().size(), 1);
    EXPECT_EQ(transport->locksSnapshot().first().holderName, QStringLiteral("Bo's laptop"));
}

TEST_F(TransportTest, LocksOnUnknownTablesAndBeyondTheCapAreRefused)
{
    ServerTransport::Options options;
    // A small cap, so that three locks fill it and the fourth is refused.
    options.maxLocksPerConnection = 3;
    start(options);
    auto ann = client(QStringLiteral("Ann"));
    auto bo = client(QStringLiteral("Bo"));
    // Refused before it takes up any of the cap: three real locks still fit afterwards.
    EXPECT_EQ(ann->refusalOf(Command::lock, lockPayload(QStringLiteral("Nowhere"), QUuid::createUuid(), 0)),
              QStringLiteral("There is no table called “Nowhere”."));
    std::vector<QUuid> records;
    for (int i = 0; i < 3; ++i) {
        records.push_back(QUuid::createUuid());
        EXPECT_EQ(ann->request(Command::lock, lockPayload(transportCustomer, records.back(), 0))->payload,
                  hex("01 03") + "Ann");
    }
    EXPECT_EQ(ann->refusalOf(Command::lock, lockPayload(transportCustomer, QUuid::createUuid(), 0)),
              QStringLiteral("This connection holds 3 locks already; release some before taking more."));
    // Confirming a lock it holds is not a new one; after a release there is room again.
    EXPECT_EQ(ann->request(Command::lock, lockPayload(transportCustomer, records.front(), 0))->payload,
              hex("01 03") + "Ann");
    ASSERT_TRUE(ann->request(Command::unlock, unlockPayload(transportCustomer, records.front())));
    EXPECT_EQ(ann->request(Command::lock, lockPayload(transportCustomer, QUuid::createUuid(), 0))->payload,
              hex("01 03") + "Ann");
    // Nothing for unknown tables reached anyone else.
    EXPECT_EQ(transport->locksSnapshot().size(), 3);
    (void)bo;
}

// A flood of pairing requests from one address is refused beyond a few at a time, and
// only a few ever wait for the operator.
TEST_F(TransportTest, PairingRequestsAreThrottled)
{
    ServerTransport::Options options;
    // Set well above the twelve clients, so that it is the limit on pairing requests that refuses
    // them and not the one on unfinished connections.
    options.maxStrangers = 64;
    options.maxStrangersPerAddress = 64;
    start(options);
    std::atomic<int> asked = 0;
    // The decision is never called, so the requests that are let through keep waiting and go on
    // taking up their address's share.
    transport->setApprovePairing([&](quint64, const QString &, const QString &, std::function<void(bool)>) { ++asked; });
    // Keeps the clients connected; a request whose client leaves goes away and would make room for
    // the next.
    std::vector<std::unique_ptr<TransportTestClient>> flood;
    int offered = 0;
    for (int i = 0; i < 12; ++i) {
        flood.push_back(std::make_unique<TransportTestClient>(transport->port()));
        // beginPairing fails for a client that is cut, so this counts those that were let through.
        // Two here and ten log lines below account for the twelve.
        offered += flood.back()->beginPairing(PrivateKey::generate(), QStringLiteral("Flood %1").arg(i)) ? 1 : 0;
    }
    // Two may wait at once from one address.
    EXPECT_EQ(offered, 2);
    EXPECT_TRUE(processUntil([&] {
        return log.count(QStringLiteral("Too many pairing requests from 127.0.0.1 — refused one.")) == 10;
    }));
    // Another address still gets its turn.
    TransportTestClient other(transport->port(), 0, "127.0.0.9");
    EXPECT_TRUE(other.beginPairing(PrivateKey::generate(), QStringLiteral("Other")));
}

// MARK: Pushes and locks

TEST_F(TransportTest, AWriteIsPushedToEveryGreetedConnectionAfterTheWritersAnswer)
{
    auto writer = client(QStringLiteral("Writer"));
    auto reader = client(QStringLiteral("Reader"));
    // Has a channel but said no hello, so pushes must pass it by.
    auto silent = client(std::nullopt);
    // A number of its own choosing, so the answer can be recognised by it below.
    writer->sendRequest(40, Command::save, saveCustomer(QUuid::createUuid(), QStringLiteral("Ann")));
    // Takes whatever arrives first. Were the push sent ahead of the answer, it would turn up here
    // and the kind would be wrong.
    const auto first = writer->readMessage();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->kind, WireMessage::Kind::response);
    EXPECT_EQ(first->id, 40u);
    // The writer is told of its own change too, just like the reader.
    const auto own = writer->nextPush();
    ASSERT_TRUE(own);
    EXPECT_EQ(own->pushKind, WireMessage::Push::tableChanged);
    EXPECT_EQ(own->payload, transportCustomer.toUtf8());
    const auto other = reader->nextPush();
    ASSERT_TRUE(other);
    EXPECT_EQ(other->payload, transportCustomer.toUtf8());
    // Waits 300 ms for a push that must not come; a connection without a hello learns nothing
    // about the tables.
    EXPECT_FALSE(silent->nextPush(300));

    // An announcement comes from the host rather than from a write, and is pushed with a kind of
    // its own.
    transport->announce(QString());
    const auto announced = reader->nextPush();
    ASSERT_TRUE(announced);
    EXPECT_EQ(announced->pushKind, WireMessage::Push::announcement);
    EXPECT_TRUE(announced->payload.isEmpty());
}

TEST_F(TransportTest, LocksAreTakenAskedAboutAndFreedWhenTheHolderGoes)
{
    auto ann = client(QStringLiteral("Ann"));
    auto bo = client(QStringLiteral("Bo"));
    const QUuid record = QUuid::createUuid();
    // The last argument chooses between taking (0) and only asking (1). Taking answers 01 when the
    // caller now has the lock and 00 when another does; asking answers 01 when somebody holds it.
    // The holder's name follows, with its length in front.
    const auto taken = ann->request(Command::lock, lockPayload(transportCustomer, record, 0));
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->payload, hex("01 03") + "Ann");
    const auto again = ann->request(Command::lock, lockPayload(transportCustomer, record, 0));
    EXPECT_EQ(again->payload, hex("01 03") + "Ann");
    // Bo tries to take Ann's record and gets 00 with her name. When he only asks, the next line,
    // the same name comes with 01, meaning held.
    EXPECT_EQ(bo->request(Command::lock, lockPayload(transportCustomer, record, 0))->payload, hex("00 03") + "Ann");
    EXPECT_EQ(bo->request(Command::lock, lockPayload(transportCustomer, record, 1))->payload, hex("01 03") + "Ann");
    // Nobody holds this record: 00 for free and 00 for a name of no bytes. Asking takes no lock,
    // as the single entry in the snapshot below confirms.
    EXPECT_EQ(bo->request(Command::lock, lockPayload(transportCustomer, QUuid::createUuid(), 1))->payload, hex("00 00"));
    // The payload announces a record identifier of 0f, fifteen bytes, where a UUID has sixteen.
    EXPECT_EQ(bo->refusalOf(Command::lock, hex("01 54 04 0f") + QByteArray(15, 'x') + hex("00")),
              QStringLiteral("The connection asked to lock something that is not a record."));
    // An unlock names the table and the record but lacks the final part of a lock, so reading it
    // as a lock runs out of bytes.
    EXPECT_EQ(bo->refusalOf(Command::lock, unlockPayload(transportCustomer, record)),
              QStringLiteral("The connection sent a message that ends too early."));
    // Two lock pushes reached Bo, one for each time Ann took it.
    for (int i = 0; i < 2; ++i) {
        const auto push = bo->nextPush();
        ASSERT_TRUE(push);
        EXPECT_EQ(push->payload, ServerPushes::lockChangedPayload(transportCustomer, record, QStringLiteral("Ann")));
    }
    const QList<ServerTransport::HeldLock> held = transport->locksSnapshot();
    ASSERT_EQ(held.size(), 1);
    EXPECT_EQ(held.first().holderName, QStringLiteral("Ann"));
    // No record was saved under this identifier, so the lock is shown by its table's name.
    EXPECT_EQ(held.first().recordText, QStringLiteral("a Customer"));

    ann->close();
    const auto released = bo->nextPush();
    ASSERT_TRUE(released);
    // A lock that becomes free is pushed as the same message with an empty holder.
    EXPECT_EQ(released->payload, ServerPushes::lockChangedPayload(transportCustomer, record, QString()));
    // The release may reach Bo before the departure is logged, so the line is polled for.
    EXPECT_TRUE(processUntil([&] { return log.count(QStringLiteral("Ann disconnected.")) == 1; }));
    EXPECT_TRUE(transport->locksSnapshot().isEmpty());
}

TEST_F(TransportTest, TheHostReleasesLocksAndForgetsDevices)
{
    auto ann = client(QStringLiteral("Ann"));
    const QUuid record = QUuid::createUuid();
    // Saved before it is locked, so that the snapshot can show the record by its name instead of
    // "a Customer".
    ann->request(Command::save, saveCustomer(record, QStringLiteral("Miller")));
    ann->request(Command::lock, lockPayload(transportCustomer, record, 0));
    const QList<ServerTransport::HeldLock> held = transport->locksSnapshot();
    ASSERT_EQ(held.size(), 1);
    EXPECT_EQ(held.first().recordText, QStringLiteral("Miller"));
    // The identifier is the table, a slash and the UUID in capitals without braces. releaseLock
    // takes it back in this form.
    EXPECT_EQ(held.first().id, transportCustomer + QLatin1Char('/') + record.toString(QUuid::WithoutBraces).toUpper());
    // No slash, no valid UUID, and no table in front of the slash: each is ignored and leaves the
    // one lock in place.
    for (const QString &malformed : {QStringLiteral("Customer"), QStringLiteral("Customer/not-a-uuid"), QStringLiteral("/x")})
        transport->releaseLock(malformed);
    EXPECT_EQ(transport->locksSnapshot().size(), 1);
    transport->releaseLock(held.first().id);
    EXPECT_TRUE(transport->locksSnapshot().isEmpty());

    const QList<ServerTransport::TableRows> rows = transport->tableRowCounts();
    QStringList tables;
    for (const auto &row : rows)
        tables.append(row.table);
    // Tables are listed whether or not this test wrote to them; it saved to the first one only.
    EXPECT_EQ(tables, (QStringList{transportCustomer, QStringLiteral("Invoice"), QStringLiteral("Label")}));
    EXPECT_EQ(rows.first().rows, 1);

    auto bo = client(QStringLiteral("Bo"));
    // Ann was paired before Bo, and the test takes the first entry to be hers.
    const QString annKey = pairing->devices().first().key;
    // Forgetting a device also closes the connection it has open, and leaves the others alone.
    transport->removeDevice(annKey);
    EXPECT_TRUE(ann->isClosedByServer());
    EXPECT_EQ(bo->refusalOf(Command::ping), QStringLiteral("(answered)"));
    EXPECT_EQ(pairing->devices().size(), 1);
}

TEST_F(TransportTest, AConfirmedReleaseLeavesALockThatChangedHands)
{
    using Kind = ServerTransport::ReleaseOutcome::Kind;
    auto ann = client(QStringLiteral("Ann"));
    auto bo = client(QStringLiteral("Bo"));
    const QUuid record = QUuid::createUuid();
    ann->request(Command::save, saveCustomer(record, QStringLiteral("Miller")));
    ann->request(Command::lock, lockPayload(transportCustomer, record, 0));
    // value(0) gives an empty lock if the list has none, so a failure shows in the check below
    // rather than as an access outside the list.
    const ServerTransport::HeldLock seen = transport->locksSnapshot().value(0);
    ASSERT_EQ(seen.holderName, QStringLiteral("Ann"));

    // Ann lets go and Bo takes the record before the operator confirms.
    ann->request(Command::unlock, unlockPayload(transportCustomer, record));
    bo->request(Command::lock, lockPayload(transportCustomer, record, 0));
    // Releasing by the lock as it was seen, not by its identifier alone, lets the transport notice
    // the change. The outcome names the present holder, so the operator can be told.
    EXPECT_EQ(transport->releaseLock(seen), (ServerTransport::ReleaseOutcome{Kind::holderChanged, QStringLiteral("Bo")}));
    ASSERT_EQ(transport->locksSnapshot().size(), 1);
    EXPECT_EQ(transport->locksSnapshot().first().holderName, QStringLiteral("Bo"));

    // The same holder taking the record again is a new edit the operator has not seen.
    const ServerTransport::HeldLock bos = transport->locksSnapshot().first();
    bo->request(Command::unlock, unlockPayload(transportCustomer, record));
    // The clock counts whole milliseconds. Without the pause both takings could fall into the same
    // one and look alike.
    QThread::msleep(2);
    bo->request(Command::lock, lockPayload(transportCustomer, record, 0));
    EXPECT_EQ(transport->releaseLock(bos).kind, Kind::holderChanged);

    // A fresh look at the lock matches what is held, so this release goes through. A second one
    // with the same lock finds nothing.
    const ServerTransport::HeldLock current = transport->locksSnapshot().first();
    EXPECT_EQ(transport->releaseLock(current), (ServerTransport::ReleaseOutcome{Kind::released, {}}));
    EXPECT_TRUE(transport->locksSnapshot().isEmpty());
    EXPECT_EQ(transport->releaseLock(current).kind, Kind::notHeld);
    ServerTransport::HeldLock malformed = current;
    malformed.id = QStringLiteral("Customer/not-a-uuid");
    // An identifier that cannot be read is reported like a lock nobody holds.
    EXPECT_EQ(transport->releaseLock(malformed).kind, Kind::notHeld);
}

// MARK: Silence, limits and stopping

TEST_F(TransportTest, TheSweepCutsHalfOpenConnectionsAndFreesTheLocksOfSilentOnes)
{
    auto ann = client(QStringLiteral("Ann"));
    for (int i = 0; i < 2; ++i)
        ann->request(Command::lock, lockPayload(transportCustomer, QUuid::createUuid(), 0));
    // Drops the pushes collected while the locks were taken, ahead of the two expected for their
    // release.
    ann->pushes.clear();
    // Two kinds of unfinished connection: this one is a bare socket, the next has its channel but
    // no hello. Both are to be reaped.
    TransportTestClient halfOpen(transport->port());
    auto channelOnly = client(std::nullopt);
    // The socket may be connected on this side before the transport has counted it.
    ASSERT_TRUE(processUntil([&] { return transport->connectionCount() == 3; }));

    // The clock goes 7, then 9, then 31 seconds ahead. At 7 nothing is cut, at 9 the two
    // unfinished connections go, and at 31 Ann, silent since her locks, loses them.
    laterBy(7);
    transport->sweepSilentConnections();
    EXPECT_EQ(transport->connectionCount(), 3);
    laterBy(2);
    transport->sweepSilentConnections();
    EXPECT_TRUE(halfOpen.isClosedByServer());
    EXPECT_TRUE(channelOnly->isClosedByServer());
    EXPECT_EQ(log.count(QStringLiteral("Reaped a half-open connection (never said hello).")), 2);
    // Ann has been silent for the same 9 seconds, but she was greeted, so her locks last longer.
    EXPECT_EQ(transport->locksSnapshot().size(), 2);

    laterBy(22);
    transport->sweepSilentConnections();
    EXPECT_TRUE(transport->locksSnapshot().isEmpty());
    for (int i = 0; i < 2; ++i) {
        const auto push = ann->nextPush();
        ASSERT_TRUE(push);
        EXPECT_EQ(push->pushKind, WireMessage::Push::lockChanged);
    }
    // The silent one stays and may speak again.
    EXPECT_EQ(ann->refusalOf(Command::ping), QStringLiteral("(answered)"));
}

// The budget for unsent bytes is the whole server's, answers and pushes together: a client
// that never reads what it is sent holds the most once it is spent, and only it is cut.
TEST_F(TransportTest, AClientThatNeverReadsIsCut)
{
    const QString large(64 * 1024, u'a');
    struct Case {
        const char *what;
        // Makes the sleeper owe more, while the transport holds both clients.
        std::function<void(TransportTestClient &sleeper, TransportTestClient &reader)> owe;
    };
    const std::vector<Case> cases = {
        {"pushes it never reads",
         [&](TransportTestClient &, TransportTestClient &reader) {
             // The reader takes each push before the next is made, so only the sleeper's debt
             // grows.
             transport->announce(large);
             ASSERT_TRUE(reader.nextPush());
         }},
        {"answers it never reads",
         [&](TransportTestClient &sleeper, TransportTestClient &) {
             // Static, so that it counts on across calls. The sleeper reads none of the answers,
             // and each request gets an identifier of its own.
             static std::uint64_t id = 1000;
             // The answer holds the six saved records of 64 KiB, at least 384 KiB against a budget
             // of 256.
             sleeper.sendRequest(id++, Command::records, WireMessage::encode(Query(transportCustomer)));
             // Leaves the server a moment to answer before the next request is sent.
             QThread::msleep(5);
         }},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.what);
        ServerTransport::Options options;
        options.unsentBudget = 256 * 1024;
        options.unsentBeforeReadingStops = 64 * 1024;
        // Each case gets a new transport, but the database, the pairing store and the log go on
        // from the case before.
        start(options);
        auto reader = client(QStringLiteral("Reader"));
        // Records whose answer alone is more than the budget.
        for (int i = 0; i < 6; ++i)
            ASSERT_EQ(reader->refusalOf(Command::save, saveCustomer(QUuid::createUuid(), large)), QStringLiteral("(answered)"));
        // The reader's own saves were pushed to it as well. They are dropped so that the
        // nextPush() in a case sees the announcement and not an old change.
        reader->pushes.clear();
        // A receive window too small for what follows; this client never reads again.
        const PrivateKey device = PrivateKey::generate();
        pairing->allow(device.publicKey(), QStringLiteral("Sleeper"));
        TransportTestClient sleeper(transport->port(), 4096);
        ASSERT_TRUE(sleeper.openChannel(device, pairing->publicKey()));
        ASSERT_TRUE(sleeper.hello(QStringLiteral("Sleeper")));

        // The first case has left one such line in the log, so the second must look for one more
        // than it found.
        const qsizetype logged = log.count(QStringLiteral("Sleeper did not read what the server sent and was cut."));
        // Ends as soon as the sleeper is cut, and otherwise after 400 rounds. For announcements
        // that is 25 MiB, a hundred times the budget, so a miss is not for want of data.
        for (int i = 0; i < 400 && transport->connectionCount() == 2; ++i)
            each.owe(sleeper, *reader);
        EXPECT_TRUE(processUntil([&] { return transport->connectionCount() == 1; }));
        EXPECT_TRUE(processUntil([&] {
            return log.count(QStringLiteral("Sleeper did not read what the server sent and was cut.")) == logged + 1;
        }));
        // Waits longer than usual: what was already under way to the sleeper has to be read before
        // the close can be seen.
        EXPECT_TRUE(sleeper.isClosedByServer(10000));
        EXPECT_EQ(reader->refusalOf(Command::ping), QStringLiteral("(answered)"));
        EXPECT_EQ(log.count(QStringLiteral("Reader did not read what the server sent and was cut.")), 0);
    }
}

TEST_F(TransportTest, TheLimitRefusesOnePairedDeviceTooMany)
{
    ServerTransport::Options options;
    options.maxConnections = 3;
    start(options);
    std::vector<std::unique_ptr<TransportTestClient>> held;
    for (int i = 0; i < 3; ++i)
        held.push_back(client(QStringLiteral("Desk %1").arg(i)));
    ASSERT_TRUE(processUntil([&] { return transport->connectionCount() == 3; }));
    const qint64 before = refused();
    TransportTestClient extra(transport->port());
    // The extra client has sent nothing yet: the limit is applied on arrival, before any key is
    // known, and no frame explains it.
    EXPECT_TRUE(extra.isClosedByServer());
    EXPECT_FALSE(extra.readFrame(100));
    EXPECT_TRUE(processUntil([&] { return refused() == before + 1; }));
    EXPECT_TRUE(processUntil([&] { return log.contains(QStringLiteral("At 3 connections — refused a new one.")); }));

    // The transport must have noticed the departure before the next client tries, or it would be
    // refused as well.
    held.front()->close();
    ASSERT_TRUE(processUntil([&] { return transport->connectionCount() == 2; }));
    auto next = client(QStringLiteral("Next"));
    EXPECT_EQ(next->refusalOf(Command::ping), QStringLiteral("(answered)"));
}

TEST_F(TransportTest, FifteenHundredPairedDevicesAreHeldAtOnce)
{
    // Two files for each connection make 3000, and 200 are added for the rest of the process.
    // Where the system does not grant 3200, the test is skipped.
    constexpr int clients = 1500;
    // Both ends of every connection live in this process.
    if (!allowOpenFiles(2 * clients + 200))
        GTEST_SKIP() << "This system allows too few open files.";
    // They all arrive at once from one address: the strangers' pool takes them all.
    ServerTransport::Options options;
    options.maxStrangers = clients;
    options.maxStrangersPerAddress = clients;
    start(options);
    std::vector<PrivateKey> devices;
    // One device more than there are clients. The last is kept for the connection that comes in
    // once a place is free.
    for (int i = 0; i <= clients; ++i) {
        devices.push_back(PrivateKey::generate());
        pairing->allow(devices.back().publicKey(), QStringLiteral("Desk %1").arg(i));
    }
    std::vector<std::unique_ptr<TransportTestClient>> held;
    // The hellos go out before any answer is read, so that the handshakes overlap instead of
    // running one after another.
    for (int i = 0; i < clients; ++i) {
        held.push_back(std::make_unique<TransportTestClient>(transport->port()));
        held.back()->sendChannelHello(devices[size_t(i)], pairing->publicKey());
    }
    int opened = 0;
    for (auto &each : held)
        opened += each->finishChannel(20000) ? 1 : 0;
    ASSERT_EQ(opened, clients);
    for (int i = 0; i < clients; ++i)
        held[size_t(i)]->sendRequest(1, Command::hello, TransportTestClient::helloPayload(QStringLiteral("Desk")));
    int greeted = 0;
    for (auto &each : held) {
        const std::optional<WireMessage::Opened> answer = each->readMessage(20000);
        greeted += answer && answer->kind == WireMessage::Kind::response ? 1 : 0;
    }
    ASSERT_EQ(greeted, clients);
    EXPECT_EQ(transport->connectionCount(), clients);

    const qint64 before = refused();
    // maxConnections was left at its default, and the test relies on that being exactly 1500:
    // these are held and one more is refused.
    TransportTestClient extra(transport->port());
    EXPECT_TRUE(extra.isClosedByServer());
    EXPECT_TRUE(processUntil([&] { return refused() == before + 1; }));
    // Destroys the last client, which closes its connection and leaves 1499.
    held.resize(clients - 1);
    ASSERT_TRUE(processUntil([&] { return transport->connectionCount() == clients - 1; }, 20000));
    TransportTestClient last(transport->port());
    ASSERT_TRUE(last.openChannel(devices.back(), pairing->publicKey()));
    EXPECT_TRUE(last.hello(QStringLiteral("Last")));
}

// A restart of the server makes every client reconnect at once. Each handshake marks its
// device as seen in the pairing file; all of them are greeted all the same, and the file
// learns every last-seen time soon after.
TEST_F(TransportTest, ABurstOfReconnectingClientsIsAllGreeted)
{
    constexpr int clients = 500;
    // Both ends of every connection live in this process.
    if (!allowOpenFiles(2 * clients + 200))
        GTEST_SKIP() << "This system allows too few open files.";
    test::TemporaryFolder folder;
    const QString directory = folder.filePath(QStringLiteral("Server"));
    std::vector<PrivateKey> devices;
    {
        // Creating the store makes its file. It lives only in this block, so that the edited file
        // is not under the hands of a second store when the fixture opens the directory.
        const PairingStore made(directory);
        QJsonArray listed;
        for (int i = 0; i < clients; ++i) {
            devices.push_back(PrivateKey::generate());
            // The last part, the last-seen time, is left out. The check at the end counts the
            // devices whose entry has gained one.
            listed.append(PairingStore::Device{devices.back().publicKey().base64(), QStringLiteral("Desk %1").arg(i),
                                               QDateTime::currentDateTimeUtc(), std::nullopt}
                              .toJson());
        }
        // Only the list of devices is replaced. The rest of the object, as the store wrote it, has
        // to stay for the file to be usable.
        QJsonObject object = *KeyFile::readObject(*made.file());
        object.insert(QStringLiteral("devices"), listed);
        KeyFile::write(*made.file(), object);
    }
    // Has to come after the file is written and before start(), which hands this store to the
    // transport.
    pairing = std::make_shared<PairingStore>(directory);
    // They all arrive at once from one address: the strangers' pool takes them all.
    ServerTransport::Options options;
    options.maxStrangers = clients;
    options.maxStrangersPerAddress = clients;
    start(options);

    // Measures real time, not the fixture's clock, because the burst itself is what is being
    // timed.
    QElapsedTimer clock;
    clock.start();
    std::vector<std::unique_ptr<TransportTestClient>> burst;
    for (int i = 0; i < clients; ++i) {
        burst.push_back(std::make_unique<TransportTestClient>(transport->port()));
        burst.back()->sendChannelHello(devices[size_t(i)], pairing->publicKey());
    }
    int opened = 0;
    for (auto &each : burst)
        opened += each->finishChannel(10000) ? 1 : 0;
    ASSERT_EQ(opened, clients);
    for (int i = 0; i < clients; ++i)
        burst[size_t(i)]->sendRequest(1, Command::hello, TransportTestClient::helloPayload(QStringLiteral("Desk %1").arg(i)));
    int greeted = 0;
    for (auto &each : burst) {
        const std::optional<WireMessage::Opened> answer = each->readMessage(10000);
        greeted += answer && answer->kind == WireMessage::Kind::response ? 1 : 0;
    }
    EXPECT_EQ(greeted, clients);
    // Well within the time after which a connection that has not said hello is reaped.
    EXPECT_LT(clock.elapsed(), 8000);
    EXPECT_EQ(transport->connectionCount(), clients);

    // Reads the file anew at each call. A file that cannot be read counts as nobody seen, so the
    // poll simply tries again.
    const auto seen = [&] {
        const std::optional<QJsonObject> written = KeyFile::readObject(*pairing->file());
        const QJsonArray listed = written ? written->value(QStringLiteral("devices")).toArray() : QJsonArray();
        return std::count_if(listed.begin(), listed.end(), [](const QJsonValue &device) {
            return device.toObject().contains(QStringLiteral("lastSeen"));
        });
    };
    EXPECT_TRUE(processUntil([&] { return seen() == clients; }, 10000));
}

TEST_F(TransportTest, StoppingUnderLoadCutsEveryoneQuietly)
{
    std::vector<std::unique_ptr<TransportTestClient>> clients;
    for (int i = 0; i < 8; ++i)
        clients.push_back(client(QStringLiteral("Busy ") + QString::number(i)));
    std::atomic<bool> running = true;
    std::vector<std::thread> workers;
    for (auto &each : clients) {
        // Each worker has a client to itself. The pointer is copied, because the loop variable it
        // comes from changes with the next turn.
        workers.emplace_back([&, connection = each.get()] {
            for (int i = 0; i < 100000 && running; ++i) {
                // A request without an answer means the connection is gone, which is how the
                // workers normally end.
                if (!connection->request(Command::count, WireMessage::encode(Query(transportCustomer))))
                    return;
            }
        });
    }
    // Gives the workers time to have requests under way when the stop comes.
    QThread::msleep(200);
    transport->stop();
    running = false;
    // The workers must be done before the clients are used from this thread again.
    for (std::thread &worker : workers)
        worker.join();
    for (auto &each : clients)
        EXPECT_TRUE(each->isClosedByServer());
    // Eight connections end here without the line a departing client leaves: being stopped by the
    // host is not reported as a disconnect.
    EXPECT_FALSE(log.contains(QStringLiteral(" disconnected.")));
    EXPECT_EQ(transport->connectionCount(), 0);
}

// MARK: Pairing

TEST_F(TransportTest, ADevicePairsWhenTheOperatorAllowsIt)
{
    // Guards the code and the decision, which the callback may set on another thread while the
    // test polls for them.
    std::mutex lock;
    std::optional<QString> shownCode;
    std::function<void(bool)> answer;
    transport->setApprovePairing([&](quint64, const QString &name, const QString &code, std::function<void(bool)> decide) {
        std::lock_guard guard(lock);
        EXPECT_EQ(name, QStringLiteral("Front Desk"));
        shownCode = code;
        // The decision is kept and called later, as when an operator takes time to answer.
        answer = std::move(decide);
    });
    const PrivateKey device = PrivateKey::generate();
    TransportTestClient newcomer(transport->port());
    const std::optional<QString> code = newcomer.beginPairing(device, QStringLiteral("Front Desk"));
    ASSERT_TRUE(code);
    // The newcomer can have its code before the callback has run, so the decision is waited for.
    ASSERT_TRUE(processUntil([&] {
        std::lock_guard guard(lock);
        return bool(answer);
    }));
    EXPECT_EQ(shownCode, code);
    // Waiting for the operator is not silence.
    laterBy(60);
    // Sixty seconds would have cut an ordinary unfinished connection long before.
    transport->sweepSilentConnections();
    answer(true);
    // A second answer must do no harm: the device is still paired once.
    answer(true);
    const std::optional<Curve25519::PublicKey> server = newcomer.finishPairing();
    ASSERT_TRUE(server);
    EXPECT_EQ(*server, pairing->publicKey());
    // The connection used for pairing ends with it. To speak, the device connects anew and opens a
    // channel with its key.
    EXPECT_TRUE(newcomer.isClosedByServer());
    EXPECT_TRUE(pairing->isAllowed(device.publicKey()));
    EXPECT_EQ(pairing->name(device.publicKey()), QStringLiteral("Front Desk"));

    // The device now opens a channel.
    TransportTestClient paired(transport->port());
    EXPECT_TRUE(paired.openChannel(device, pairing->publicKey()));
}

TEST_F(TransportTest, ARefusedOrAbandonedPairingLeavesNoDevice)
{
    std::mutex lock;
    QList<std::function<void(bool)>> answers;
    // Counts the requests whose end the host is told about. It must be one at the end, although
    // two requests were made.
    std::atomic<int> ended = 0;
    transport->setApprovePairing([&](quint64, const QString &, const QString &, std::function<void(bool)> decide) {
        std::lock_guard guard(lock);
        answers.append(std::move(decide));
    });
    transport->setPairingEnded([&](quint64) { ++ended; });
    const qint64 before = refused();

    const PrivateKey refusedDevice = PrivateKey::generate();
    TransportTestClient refusedClient(transport->port());
    ASSERT_TRUE(refusedClient.beginPairing(refusedDevice, QStringLiteral("Refused")));
    ASSERT_TRUE(processUntil([&] {
        std::lock_guard guard(lock);
        return answers.size() == 1;
    }));
    answers.first()(false);
    EXPECT_TRUE(refusedClient.isClosedByServer());
    EXPECT_FALSE(pairing->isAllowed(refusedDevice.publicKey()));

    TransportTestClient leaving(transport->port());
    ASSERT_TRUE(leaving.beginPairing(PrivateKey::generate(), QStringLiteral("Leaving")));
    ASSERT_TRUE(processUntil([&] {
        std::lock_guard guard(lock);
        return answers.size() == 2;
    }));
    leaving.close();
    EXPECT_TRUE(processUntil([&] { return ended == 1; }));
    EXPECT_EQ(log.count(QStringLiteral("A pairing request went away unanswered.")), 1);
    // The yes comes after the client has left, and must not pair a device that is no longer there.
    answers.last()(true);
    EXPECT_TRUE(pairing->devices().isEmpty());
    // Of the two requests so far, one counts as refused.
    EXPECT_TRUE(processUntil([&] { return refused() == before + 1; }));

    // A request that never shows its key is cut like any half-open connection.
    TransportTestClient stalled(transport->port());
    // Sends the opening frame by hand and then stops, so the server has answered but the client's
    // key has not been shown. Only a request that got further is spared by the sweep.
    stalled.sendFrame(SecureChannel::PairingFrames::request(SecureChannel::Pairing(), QStringLiteral("Stalled")));
    ASSERT_TRUE(stalled.readFrame());
    // Nine seconds are past the limit for unfinished connections, which lies between seven and
    // nine.
    laterBy(9);
    transport->sweepSilentConnections();
    EXPECT_TRUE(stalled.isClosedByServer());
}

TEST_F(TransportTest, WithoutAnOperatorEveryPairingIsCut)
{
    const qint64 before = refused();
    TransportTestClient newcomer(transport->port());
    // No callback was set in this test, so there is nobody to ask and no code is ever shown.
    EXPECT_FALSE(newcomer.beginPairing(PrivateKey::generate(), QStringLiteral("Nobody asks")));
    EXPECT_TRUE(newcomer.isClosedByServer());
    EXPECT_TRUE(processUntil([&] { return refused() == before + 1; }));
}

// MARK: The rest of the transport's own commands

TEST_F(TransportTest, StatusAndClientArchive)
{
    auto desk = client(QStringLiteral("Desk"));
    auto other = client(std::nullopt);
    const auto status = desk->request(Command::serverStatus);
    ASSERT_TRUE(status);
    // Two connections are open, but only the greeted one is counted.
    EXPECT_EQ(WireMessage::ServerStatus::decode(status->payload).connections, 1);
    // Asked before an archive is provided. The source can then be set while the client stays
    // connected, and the next request finds it.
    EXPECT_EQ(desk->refusalOf(Command::clientArchive), QStringLiteral("This server carries no client application."));
    transport->setClientArchive([] { return std::optional<QByteArray>(QByteArray(1'048'575, 'z')); });
    const auto archive = desk->request(Command::clientArchive);
    ASSERT_TRUE(archive);
    EXPECT_EQ(archive->payload.size(), 1'048'575);
    // The size is logged in whole megabytes, rounded down: 1,048,575 bytes are one short of
    // 1,048,576, hence 0.
    EXPECT_TRUE(log.contains(QStringLiteral("Desk fetched the client application (0 MB).")));
    EXPECT_EQ(other->refusalOf(Command::serverStatus), QStringLiteral("Say hello first."));
}

TEST(ServerTransportLog, PeerTextIsEscapedForOneLine)
{
    const struct {
        QString text;
        QString expected;
    } cases[] = {
        {QStringLiteral("Desk"), QStringLiteral("Desk")},
        {QStringLiteral("Evil\nINFO forged"), QStringLiteral("Evil\\nINFO forged")},
        {QStringLiteral("tab\there\r"), QStringLiteral("tab\\there\\r")},
        {QStringLiteral("back\\slash"), QStringLiteral("back\\\\slash")},
        {QString(QChar(0x1b)) + QStringLiteral("[31m"), QStringLiteral("\\u001b[31m")},
        {QString(QChar(0x2028)), QStringLiteral("\\u2028")},
        {QStringLiteral("Zoë 🙂"), QStringLiteral("Zoë 🙂")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ServerTransport::loggable(c.text), c.expected);
}

TEST_F(TransportTest, ADevicesNameReachesTheLogOnOneLine)
{
    // The client is dropped at the end of this statement. That does not matter, because the line
    // about its greeting stays in the log.
    client(QStringLiteral("Evil\nERROR server: forged"));
    EXPECT_TRUE(processUntil([&] { return log.contains(QStringLiteral("Evil\\nERROR server: forged connected.")); }));
}
