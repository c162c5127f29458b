// The reconnecting client of a running client application against the real transport on
// loopback: a server restarted between two requests, a loss noticed twice, a server gone
// for good, a request that arrives while another one is finding the server again, and a
// device the server has forgotten. The reconnect window is shortened where a test waits
// it out.

#include "ClientTestSupport.h"
#include "Client/ReconnectingWireClient.h"
#include "Support/BrevastolError.h"

#include <QTimer>

using namespace brevastol;
using namespace brevastol::test;
using WireMessage::Command;

namespace {

const QString lostLine = QStringLiteral("The connection to the server was lost — reconnecting.");
const QString backLine = QStringLiteral("The connection to the server is back.");
const QString gaveUpLine =
    QStringLiteral("The server could not be reached again — a minute of trying did not bring the connection back.");
const QString forgottenLine = QStringLiteral("The server no longer knows this device — it was removed there.");

// One paired device of a loopback server, its reconnecting wire and what the wire told.
class ReconnectingFixture {
public:
    explicit ReconnectingFixture(ReconnectingWireClient::Options options = {})
    {
        wire = ReconnectingWireClient::make(
            QCoreApplication::instance(),
            [this] {
                ++attempts;
                return TCPWireClient::connect(server.endpoint(), device, server.pairing().publicKey(),
                                              QStringLiteral("Till"), QCoreApplication::instance(), std::nullopt,
                                              quickWire());
            },
            options);
        wire->setConnectionStateChanged([this](bool up) { states.append(up); });
        wire->setWasUnpaired([this] { ++unpaired; });
    }

    // The sentence a request ends with, or none when it is answered.
    std::optional<QString> pingRefusal()
    {
        try {
            wire->roundtrip(Command::ping, {});
        } catch (const BrevastolError &error) {
            return error.message();
        } catch (const Wire::TransportFailure &failure) {
            return QStringLiteral("(transport) ") + failure.message;
        }
        return std::nullopt;
    }

    // Lets the announcements still queued for the main thread arrive.
    static void settle() { processUntil([] { return false; }, 200); }

    LoopbackServer server;
    Curve25519::PrivateKey device = server.pairedDevice();
    int attempts = 0;
    QList<bool> states;
    int unpaired = 0;
    std::shared_ptr<ReconnectingWireClient> wire;
};

ReconnectingWireClient::Options shortWindow(double seconds)
{
    ReconnectingWireClient::Options options;
    options.reconnectWindow = seconds;
    options.firstPause = 0.1;
    options.longestPause = 0.4;
    return options;
}

} // namespace

TEST(ReconnectingWireClient, ARestartedServerIsFoundAgainByTheNextRequest)
{
    LogCollector log;
    ReconnectingFixture fixture;
    EXPECT_EQ(fixture.pingRefusal(), std::nullopt);
    EXPECT_EQ(fixture.attempts, 1);

    // The connection tells of its end by itself; nothing is attempted until a request comes.
    fixture.server.stop();
    ASSERT_TRUE(processUntil([&] { return fixture.states.size() == 1; }));
    EXPECT_TRUE(fixture.wire->isDown());
    fixture.server.start();
    ReconnectingFixture::settle();
    EXPECT_EQ(fixture.attempts, 1);

    EXPECT_EQ(fixture.pingRefusal(), std::nullopt);
    EXPECT_EQ(fixture.attempts, 2);
    EXPECT_FALSE(fixture.wire->isDown());
    ASSERT_TRUE(processUntil([&] { return fixture.states.size() == 2; }));
    ReconnectingFixture::settle();
    EXPECT_EQ(fixture.states, QList<bool>({false, true}));
    EXPECT_EQ(log.count(lostLine), 1);
    EXPECT_EQ(log.count(backLine), 1);
}

// The request fails on the dead connection before the connection's own report of its end
// has been delivered: both notice the loss, and it is told once.
TEST(ReconnectingWireClient, ALossNoticedTwiceIsToldOnce)
{
    LogCollector log;
    ReconnectingFixture fixture;
    EXPECT_EQ(fixture.pingRefusal(), std::nullopt);
    fixture.server.stop();
    fixture.server.start();

    EXPECT_EQ(fixture.pingRefusal(), std::nullopt);
    ASSERT_TRUE(processUntil([&] { return fixture.states.size() == 2; }));
    ReconnectingFixture::settle();
    EXPECT_EQ(fixture.states, QList<bool>({false, true}));
    EXPECT_EQ(log.count(lostLine), 1);
    EXPECT_EQ(fixture.attempts, 2);
}

TEST(ReconnectingWireClient, AServerGoneForGoodEndsWithItsSentenceOnceTheWindowHasPassed)
{
    LogCollector log;
    ReconnectingFixture fixture(shortWindow(1.0));
    fixture.server.stop();

    EXPECT_EQ(fixture.pingRefusal(), QStringLiteral("The server could not be reached again — the connection was "
                                                    "lost and a minute of trying did not bring it back."));
    // Attempts are made again and again within the window, with pauses between them.
    EXPECT_GE(fixture.attempts, 3);
    ReconnectingFixture::settle();
    EXPECT_EQ(fixture.states, QList<bool>({false}));
    EXPECT_EQ(log.count(lostLine), 1);
    EXPECT_EQ(log.count(gaveUpLine), 1);

    // Giving up leaves nothing running; the next request starts a new search of its own.
    const int before = fixture.attempts;
    fixture.server.start();
    EXPECT_EQ(fixture.pingRefusal(), std::nullopt);
    EXPECT_EQ(fixture.attempts, before + 1);
}

// While a request on the main thread pauses between its attempts, the event loop runs on,
// and a request made from it meanwhile is skipped instead of starting a second search.
TEST(ReconnectingWireClient, ARequestMadeWhileAnotherSearchesIsSkipped)
{
    ReconnectingFixture fixture(shortWindow(20));
    fixture.server.stop();
    std::optional<QString> second;
    QTimer::singleShot(50, [&] {
        second = fixture.pingRefusal();
        fixture.server.start();
    });

    EXPECT_EQ(fixture.pingRefusal(), std::nullopt);
    EXPECT_EQ(second, QStringLiteral("The connection to the server is just coming back — this call was skipped."));
    ASSERT_TRUE(processUntil([&] { return fixture.states.size() == 2; }));
    EXPECT_EQ(fixture.states, QList<bool>({false, true}));
}

// The device is removed at the server: the search stops at the refusal instead of waiting
// out the minute, and the unpairing is told once however often it is met.
TEST(ReconnectingWireClient, AForgottenDeviceIsToldOnceAndEndsTheSearchAtOnce)
{
    LogCollector log;
    ReconnectingFixture fixture;
    const QString key = fixture.server.pairing().devices().first().key;
    fixture.server.transport().removeDevice(key);
    ASSERT_TRUE(processUntil([&] { return fixture.states.size() == 1; }));

    const QString unpaired = QStringLiteral("This computer is no longer paired with the server.");
    EXPECT_EQ(fixture.pingRefusal(), unpaired);
    EXPECT_EQ(fixture.attempts, 2);
    EXPECT_EQ(fixture.pingRefusal(), unpaired);
    EXPECT_EQ(fixture.attempts, 3);

    ASSERT_TRUE(processUntil([&] { return fixture.unpaired == 1; }));
    ReconnectingFixture::settle();
    EXPECT_EQ(fixture.unpaired, 1);
    EXPECT_EQ(log.count(forgottenLine), 1);
    EXPECT_EQ(fixture.states, QList<bool>({false}));
}
