#include "SQLite/SQLiteConnection.h"
#include "ServerLoad.h"

#include <QHash>

using namespace brevastol;
using namespace brevastol::test;
using WireMessage::Command;

namespace {

// The real program serving a fresh application, with one device paired beforehand.
class ServerLoadTest : public ::testing::Test {
protected:
    ServerBundle bundle;
    ServerProgram program{bundle};
    Curve25519::PrivateKey device = Curve25519::PrivateKey::generate();
    Curve25519::PublicKey serverKey = device.publicKey();

    void SetUp() override
    {
        ASSERT_TRUE(allowOpenFiles(4096)) << "This system allows too few open files.";
        ASSERT_TRUE(program.install(QStringLiteral(BREVASTOL_SERVER_PROGRAM)));
        std::tie(device, serverKey) = program.pairDevice(QStringLiteral("Till"));
    }

    // Starts the program; its port once it listens (the n-th start counts its earlier lines).
    std::optional<quint16> start(QProcess &process, int earlierStarts = 0)
    {
        program.start(process);
        return program.port(earlierStarts);
    }

    // Every save of this round whose answer said it was stored.
    static void keepSaved(const ClientFleet::Round &round, const std::vector<QUuid> &ids, QList<QUuid> &saved)
    {
        for (size_t i = 0; i < ids.size(); ++i) {
            if (!ids[i].isNull() && round.answers[i] && round.answers[i]->kind == WireMessage::Kind::response)
                saved.append(ids[i]);
        }
    }

    // Opens the database the stopped server left, checks it through and answers the saved
    // customers it does not hold.
    QList<QUuid> missingFromTheDatabase(const QList<QUuid> &saved)
    {
        const std::optional<DatabaseKey> key = shopPayload(std::nullopt).settings.databaseKey();
        {
            SQLiteConnection connection(program.databasePath(), key);
            EXPECT_TRUE(connection.integrityCheckPassed());
        }
        const std::shared_ptr<DatabaseSession> session =
            DatabaseSession::open(program.databasePath(), serverSchema(), std::nullopt, key);
        QList<QUuid> missing;
        for (const QUuid &id : saved) {
            if (!session->find(QStringLiteral("Customer"), id))
                missing.append(id);
        }
        return missing;
    }
};

QByteArray customersQuery()
{
    return WireMessage::encode(Query(QStringLiteral("Customer")));
}

} // namespace

// A few hundred clients work at once while others die mid-request, read nothing, or send
// what no client sends: every healthy request is answered, and every save the server
// reported is in the database it leaves, which passes its integrity check.
TEST_F(ServerLoadTest, HealthyClientsAreAnsweredWhileOthersDieStallAndAttack)
{
    QProcess server;
    const std::optional<quint16> port = start(server);
    ASSERT_TRUE(port) << server.readAllStandardError().constData();
    ClientFleet fleet(*port, device, serverKey);
    ASSERT_EQ(fleet.connect(300), 300);

    // Readers that ask for every customer again and again and never read an answer.
    std::vector<std::unique_ptr<TransportTestClient>> stalled;
    for (int i = 0; i < 3; ++i) {
        auto sleeper = greetedClient(*port, device, serverKey, QStringLiteral("Sleeper"), 4096);
        ASSERT_TRUE(sleeper);
        for (int request = 0; request < 200; ++request)
            sleeper->sendRequest(std::uint64_t(100 + request), Command::records, customersQuery());
        stalled.push_back(std::move(sleeper));
    }

    // Strangers whose first bytes are no handshake: each is cut->
    const QByteArray hostileFirsts[] = {
        QByteArray::fromHex("ffffffff"),                         // a header announcing 4 GiB
        Wire::frame(QByteArray(2000, '\x01')),                   // more than any handshake holds
        Wire::frame(QByteArray::fromHex("7f") + QByteArray(40, 'x')), // no known marker
        Wire::frame(QByteArray(1, char(ChannelLabels::channelHelloMarker)) + QByteArray(5, 'x')), // a hello cut short
        Wire::frame(QByteArray()),
    };
    for (const QByteArray &first : hostileFirsts) {
        TransportTestClient stranger(*port);
        stranger.sendRaw(first);
        EXPECT_TRUE(stranger.isClosedByServer(10000)) << first.left(8).toHex().constData();
    }

    QList<QUuid> saved;
    int roundsDone = 0;
    const auto workRound = [&] {
        // One client in six saves a new customer; the others count.
        std::vector<QUuid> ids(size_t(fleet.size()));
        const ClientFleet::Round round = fleet.round([&](qsizetype client) {
            if ((client + roundsDone) % 6 == 0) {
                ids[size_t(client)] = QUuid::createUuid();
                return std::optional<ClientFleet::Sent>(
                    {fleet.nextID(), Command::save, newCustomer(ids[size_t(client)], QStringLiteral("Load"))});
            }
            return std::optional<ClientFleet::Sent>({fleet.nextID(), Command::count, customersQuery()});
        });
        ++roundsDone;
        qsizetype answered = 0;
        for (const auto &answer : round.answers)
            answered += answer && answer->kind == WireMessage::Kind::response ? 1 : 0;
        EXPECT_EQ(answered, fleet.size()) << "round " << roundsDone;
        keepSaved(round, ids, saved);
    };

    workRound();
    // Clients that go mid-request: after a whole save, and halfway through one.
    for (int i = 0; i < 20; ++i) {
        const auto leaving = greetedClient(*port, device, serverKey, QStringLiteral("Leaving"));
        ASSERT_TRUE(leaving);
        leaving->sendRequest(9, Command::save, newCustomer(QUuid::createUuid(), QStringLiteral("Maybe")));
        leaving->close();
        const auto cut = greetedClient(*port, device, serverKey, QStringLiteral("Cut"));
        ASSERT_TRUE(cut);
        const QByteArray frame = Wire::frame(QByteArray(300, 'x'));
        cut->sendRaw(frame.left(150));
    }
    workRound();

    // Greeted clients that then send what no client sends.
    {
        const auto unreadable = greetedClient(*port, device, serverKey, QStringLiteral("Unreadable"));
        ASSERT_TRUE(unreadable);
        unreadable->sendFrame(QByteArray(64, 'x'));
        EXPECT_TRUE(unreadable->isClosedByServer(10000));

        const auto huge = greetedClient(*port, device, serverKey, QStringLiteral("Huge"));
        ASSERT_TRUE(huge);
        huge->sendRaw(QByteArray::fromHex("7fffffff"));
        EXPECT_TRUE(huge->isClosedByServer(10000));

        const auto garbled = greetedClient(*port, device, serverKey, QStringLiteral("Garbled"));
        ASSERT_TRUE(garbled);
        // A request the channel opens but whose payload is no record change: refused, and
        // the connection goes on.
        const QString refusal = garbled->refusalOf(Command::save, QByteArray::fromHex("ff01020304"));
        EXPECT_NE(refusal, QStringLiteral("(answered)"));
        EXPECT_NE(refusal, QStringLiteral("(no answer)"));
        EXPECT_EQ(garbled->refusalOf(Command::ping), QStringLiteral("(answered)"));
    }
    for (int i = 0; i < 4; ++i)
        workRound();

    EXPECT_EQ(server.state(), QProcess::Running);
    EXPECT_EQ(saved.size(), 300);
    // A newcomer sees at least the starting customer and every save reported.
    {
        const auto newcomer = greetedClient(*port, device, serverKey, QStringLiteral("Newcomer"));
        ASSERT_TRUE(newcomer);
        EXPECT_GE(newcomer->count(QStringLiteral("Customer")), 1 + saved.size());
    }
    stalled.clear();
    EXPECT_EQ(ServerProgram::terminate(server), 0);
    EXPECT_EQ(missingFromTheDatabase(saved), QList<QUuid>());
}

// The server killed outright while saves are on their way: started again, it holds every
// save it had answered, and its database passes the integrity check.
TEST_F(ServerLoadTest, AServerKilledMidSaveKeepsEverySaveItReported)
{
    QProcess server;
    const std::optional<quint16> port = start(server);
    ASSERT_TRUE(port) << server.readAllStandardError().constData();
    ClientFleet fleet(*port, device, serverKey);
    ASSERT_EQ(fleet.connect(40), 40);

    QList<QUuid> saved;
    const auto saveRound = [&] {
        std::vector<QUuid> ids(size_t(fleet.size()));
        for (QUuid &id : ids)
            id = QUuid::createUuid();
        return std::pair(ids, fleet.round([&](qsizetype client) {
            return std::optional<ClientFleet::Sent>(
                {fleet.nextID(), Command::save, newCustomer(ids[size_t(client)], QStringLiteral("Before"))});
        }));
    };
    for (int i = 0; i < 3; ++i) {
        const auto [ids, round] = saveRound();
        keepSaved(round, ids, saved);
    }
    ASSERT_EQ(saved.size(), 120);

    // Five saves from each client at once; the server dies while answering them. Whatever
    // answer arrived before the connection ended counts as reported.
    constexpr int burst = 5;
    std::vector<std::pair<std::uint64_t, QUuid>> sent;
    for (int k = 0; k < burst; ++k) {
        for (qsizetype i = 0; i < fleet.size(); ++i) {
            sent.emplace_back(fleet.nextID(), QUuid::createUuid());
            fleet[i].sendRequest(sent.back().first, Command::save, newCustomer(sent.back().second, QStringLiteral("During")));
        }
    }
    QHash<std::uint64_t, QUuid> inFlight(sent.begin(), sent.end());
    const auto collect = [&](qsizetype client, int answers, int milliseconds) {
        for (int answered = 0; answered < answers;) {
            const auto message = fleet[client].readMessage(milliseconds);
            if (!message)
                return;
            if (message->kind == WireMessage::Kind::push)
                continue;
            ++answered;
            if (message->kind == WireMessage::Kind::response && inFlight.contains(message->id))
                saved.append(inFlight.take(message->id));
        }
    };
    collect(0, burst, 5000);
    ServerProgram::killHard(server);
    for (qsizetype i = 1; i < fleet.size(); ++i)
        collect(i, burst, 500);
    // Some saves were answered, and the kill came before all were.
    EXPECT_GT(saved.size(), 120);
    QProcess restarted;
    const std::optional<quint16> again = start(restarted, 1);
    ASSERT_TRUE(again) << restarted.readAllStandardError().constData();
    {
        const auto till = greetedClient(*again, device, serverKey, QStringLiteral("Till"));
        ASSERT_TRUE(till);
        EXPECT_GE(till->count(QStringLiteral("Customer")), 1 + saved.size());
    }
    EXPECT_EQ(ServerProgram::terminate(restarted), 0);
    EXPECT_EQ(missingFromTheDatabase(saved), QList<QUuid>());
}
