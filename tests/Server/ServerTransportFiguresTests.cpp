// What the transport records in its statistics while it answers real connections on
// loopback, read back as the host reads it (the snapshot) and as a client reads it (the
// status command): each request with its name and size, the loads of greeted connections,
// the lane's busy time, the slowest queries and the refusals.

#include "ClientTestSupport.h"
#include "TransportTestClient.h"

using namespace brevastol;
using namespace brevastol::test;
using WireMessage::Command;

namespace {

// The request figures are posted to the lane after each answer has gone out: a snapshot
// taken right after an answer may not hold them yet.
ServerStatistics::Snapshot figuresAfter(ServerTransport &transport, qint64 requests)
{
    ServerStatistics::Snapshot snapshot;
    processUntil([&] {
        snapshot = transport.statisticsSnapshot();
        return snapshot.totalRequests >= requests;
    });
    return snapshot;
}

std::unique_ptr<TransportTestClient> figuresClient(LoopbackServer &server, const QString &name, bool greeted = true)
{
    auto client = std::make_unique<TransportTestClient>(server.port());
    EXPECT_TRUE(client->openChannel(server.pairedDevice(name), server.pairing().publicKey()));
    if (greeted)
        EXPECT_TRUE(client->hello(name));
    return client;
}

WireMessage::ServerStatus statusSeenBy(TransportTestClient &client)
{
    const std::optional<WireMessage::Opened> answer = client.request(Command::serverStatus);
    EXPECT_TRUE(answer && answer->kind == WireMessage::Kind::response);
    return answer ? WireMessage::ServerStatus::decode(answer->payload) : WireMessage::ServerStatus{};
}

} // namespace

TEST(ServerTransportFigures, EveryRequestIsRecordedWithItsNameAndSize)
{
    LoopbackServer server;
    auto desk = figuresClient(server, QStringLiteral("Desk"));

    // The hello is recorded after it has made the connection's load, so the load counts it.
    ServerStatistics::Snapshot snapshot = figuresAfter(server.transport(), 1);
    ASSERT_EQ(snapshot.connections.size(), 1);
    EXPECT_EQ(snapshot.connections.first().name, QStringLiteral("Desk"));
    EXPECT_EQ(snapshot.connections.first().requests, 1);
    EXPECT_EQ(snapshot.recentRequests.last().command, QStringLiteral("hello"));

    // A ping with identifier 2 is the three bytes 00 02 0C, and its answer carries nothing.
    const std::optional<WireMessage::Opened> pong = desk->request(Command::ping);
    ASSERT_TRUE(pong && pong->kind == WireMessage::Kind::response);
    snapshot = figuresAfter(server.transport(), 2);
    EXPECT_EQ(snapshot.recentRequests.last().command, QStringLiteral("ping"));
    EXPECT_EQ(snapshot.recentRequests.last().bytes, 3);
    EXPECT_EQ(snapshot.recentRequests.last().connection, snapshot.connections.first().id);

    // A sealed message that is not a request is answered with identifier 0 and counted as "?".
    desk->sendMessage(WireMessage::response(9, {}));
    const std::optional<WireMessage::Opened> refused = desk->readMessage();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->kind, WireMessage::Kind::error);
    EXPECT_EQ(refused->id, 0u);
    EXPECT_EQ(QString::fromUtf8(refused->payload), QStringLiteral("The connection sent something that is not a request."));
    snapshot = figuresAfter(server.transport(), 3);
    EXPECT_EQ(snapshot.recentRequests.last().command, QStringLiteral("?"));
    EXPECT_EQ(snapshot.connections.first().requests, 3);

    // A connection that goes takes its load with it; the totals stay.
    desk.reset();
    ASSERT_TRUE(processUntil([&] { return server.transport().statisticsSnapshot().connections.isEmpty(); }));
    EXPECT_EQ(server.transport().statisticsSnapshot().totalRequests, 3);
}

// Only the data commands count as the lane's busy time, refused ones included; the
// transport's own commands do not.
TEST(ServerTransportFigures, TheLaneIsBusyOnlyWithDataCommands)
{
    LoopbackServer server;
    auto desk = figuresClient(server, QStringLiteral("Desk"));
    const std::uint64_t afterHello = figuresAfter(server.transport(), 1).laneNanos;

    ASSERT_TRUE(desk->request(Command::ping));
    EXPECT_EQ(figuresAfter(server.transport(), 2).laneNanos, afterHello);

    EXPECT_EQ(desk->refusalOf(Command::beginTransaction), QStringLiteral("This server does not speak this command yet."));
    const std::uint64_t afterRefusal = figuresAfter(server.transport(), 3).laneNanos;
    EXPECT_GT(afterRefusal, afterHello);

    EXPECT_EQ(desk->count(QStringLiteral("Customer")), 0);
    EXPECT_GT(figuresAfter(server.transport(), 4).laneNanos, afterRefusal);
}

TEST(ServerTransportFigures, TheSessionsQueriesKeepTheTenSlowest)
{
    LoopbackServer server;
    auto desk = figuresClient(server, QStringLiteral("Desk"));
    for (int i = 0; i < 12; ++i)
        ASSERT_EQ(desk->count(QStringLiteral("Customer")), 0);

    const ServerStatistics::Snapshot snapshot = figuresAfter(server.transport(), 13);
    ASSERT_EQ(snapshot.slowestQueries.size(), ServerStatistics::slowestLimit);
    for (qsizetype i = 0; i < snapshot.slowestQueries.size(); ++i) {
        const ServerStatistics::SlowQuery &query = snapshot.slowestQueries.at(i);
        EXPECT_EQ(query.table, QStringLiteral("Customer"));
        EXPECT_EQ(query.kind, QStringLiteral("count"));
        if (i > 0)
            EXPECT_GE(snapshot.slowestQueries.at(i - 1).milliseconds, query.milliseconds);
    }
}

// The status command counts the connections that have loads, that is the greeted ones,
// and the refusals since the start.
TEST(ServerTransportFigures, TheStatusCountsGreetedConnectionsAndRefusals)
{
    LoopbackServer server;
    auto desk = figuresClient(server, QStringLiteral("Desk"));
    auto quiet = figuresClient(server, QStringLiteral("Quiet"), false);

    WireMessage::ServerStatus status = statusSeenBy(*desk);
    EXPECT_EQ(status.connections, 1);
    EXPECT_EQ(status.refusedConnections, 0);
    EXPECT_GE(status.laneBusyPercent, 0);
    EXPECT_LE(status.laneBusyPercent, 100);
    EXPECT_GT(status.requestsPerSecond, 0);

    ASSERT_TRUE(quiet->hello(QStringLiteral("Quiet")));
    // A device the server does not know hears the one "not paired" byte and is counted.
    TransportTestClient stranger(server.port());
    EXPECT_FALSE(stranger.openChannel(Curve25519::PrivateKey::generate(), server.pairing().publicKey()));
    ASSERT_TRUE(processUntil([&] { return server.transport().statisticsSnapshot().refusedConnections == 1; }));

    status = statusSeenBy(*desk);
    EXPECT_EQ(status.connections, 2);
    EXPECT_EQ(status.refusedConnections, 1);
}
