// The client's end of one connection against the real transport on loopback: the
// handshake and hello, requests and the server's refusals, pushes on the main thread, the
// end of a connection, the pings that keep a quiet client's locks, and pairing.

#include "ClientTestSupport.h"
#include "Wire/Wire.h"
#include "TransportTestClient.h"
#include "Support/BrevastolError.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <atomic>
#include <thread>

using namespace brevastol;
using namespace brevastol::test;
using WireMessage::Command;

namespace {

const QString wireCustomer = QStringLiteral("Customer");

// The same bytes as a count request's payload and as a refused one: the table name is not checked
// here, so a test can name a table the server does not have.
QByteArray countQuery(const QString &table)
{
    return WireMessage::encode(Query(table));
}

// Sends the count and blocks for the answer, whose payload is a single varint read from offset 0.
// A refusal or a lost connection leaves roundtrip as an exception, so callers that expect one wrap
// the call in failureOf.
qint64 countOf(WireClient &client, const QString &table)
{
    const QByteArray answer = client.roundtrip(Command::count, countQuery(table));
    qsizetype position = 0;
    return qint64(Wire::readVarint(answer, position));
}

// The order is fixed: table name as text, the tagged id, then one mode byte. The tests below send
// mode 0 for a client that is to hold the lock, and mode 1 to read the holder's name from the
// answer.
QByteArray wireLockPayload(const QUuid &id, quint8 mode)
{
    QByteArray payload;
    WireMessage::appendText(wireCustomer, payload);
    payload.append(taggedId(id));
    payload.append(char(mode));
    return payload;
}

// Turns the outcome of a call into one string to compare. Outcomes without a sentence of their own
// stand in parentheses, so they cannot be taken for a message. Any other exception passes through,
// and on a std::thread that would end the whole test program.
template <typename Work>
QString failureOf(Work &&work)
{
    try {
        work();
    } catch (const Wire::TransportFailure &failure) {
        return failure.message;
    } catch (const Wire::NotPaired &) {
        return QStringLiteral("(not paired)");
    } catch (const BrevastolError &error) {
        return error.message();
    }
    return QStringLiteral("(no failure)");
}

// A listener that answers the first frame it receives with the given body, and otherwise
// says nothing: a server that is not what the client expects.
class OddServer {
public:
    // No answer and an empty answer differ: std::nullopt makes a server that stays silent, while
    // an empty byte array is still sent, as a frame with an empty body.
    explicit OddServer(std::optional<QByteArray> answer) : m_answer(std::move(answer))
    {
        // The listener needs an event loop of its own, because the test thread is blocked inside
        // connect or pair while the server has to accept and read. The thread must be running
        // before the blocking call below, which would otherwise wait for good.
        m_thread.start();
        // Moved before it listens, so that the listener and the sockets it creates all live on
        // m_thread and their signals are handled there.
        m_server.moveToThread(&m_thread);
        QMetaObject::invokeMethod(
            &m_server,
            [this] {
                // No port is given, so the system picks a free one. It is read back into m_port
                // below, and the blocking call ensures that it is set before the constructor
                // returns.
                m_server.listen(QHostAddress::LocalHost);
                QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
                    QTcpSocket *socket = m_server.nextPendingConnection();
                    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                        socket->readAll();
                        // exchange returns the previous value, so only the first data to arrive
                        // finds false and gets the answer. The flag belongs to the server and not
                        // to a connection: a second client of the same OddServer gets nothing, so
                        // each case needs its own.
                        if (m_answer && !m_answered.exchange(true))
                            socket->write(Wire::frame(*m_answer));
                    });
                });
                m_port = m_server.serverPort();
            },
            Qt::BlockingQueuedConnection);
    }
    ~OddServer()
    {
        // The listener is closed on the thread it lives on, and the call waits for that. Only then
        // is the loop ended and the thread joined, so no handler can run while the members are
        // destroyed.
        QMetaObject::invokeMethod(&m_server, [this] { m_server.close(); }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    quint16 port() const { return m_port; }

private:
    std::optional<QByteArray> m_answer;
    std::atomic<bool> m_answered = false;
    QThread m_thread;
    QTcpServer m_server;
    quint16 m_port = 0;
};

} // namespace

TEST(TCPWireClient, SaysHelloAndAnswersRequestsOverTheChannel)
{
    LoopbackServer server;
    const Curve25519::PrivateKey device = server.pairedDevice();
    const auto client = TCPWireClient::connect(server.endpoint(), device, server.pairing().publicKey(),
                                               QStringLiteral("Till"), QCoreApplication::instance());
    EXPECT_EQ(countOf(*client, wireCustomer), 0);
    // The server's refusal arrives as its own sentence; the connection stays usable.
    EXPECT_TRUE(failureOf([&] { client->roundtrip(Command::count, countQuery(QStringLiteral("Nothing"))); })
                    .startsWith(QStringLiteral("There is no table called “Nothing”.")));
    EXPECT_EQ(countOf(*client, wireCustomer), 0);
    EXPECT_EQ(client->serverStatus().connections, 1);
    EXPECT_FALSE(client->isLost());
}

// A second client saves a record, and the first must hear of it without having asked. The callback
// fills a plain list without a lock, which is sound only because it runs on the main thread, as
// the test checks.
TEST(TCPWireClient, HandsPushesToTheMainThread)
{
    LoopbackServer server;
    const auto client = TCPWireClient::connect(server.endpoint(), server.pairedDevice(), server.pairing().publicKey(),
                                               QStringLiteral("Till"), QCoreApplication::instance());
    QList<std::pair<WireMessage::Push, QByteArray>> pushes;
    bool onMainThread = true;
    client->setPushed([&](WireMessage::Push kind, const QByteArray &payload) {
        // Once false it stays false, so a single push on another thread fails the test even if
        // later ones arrive correctly.
        onMainThread = onMainThread && QThread::currentThread() == QCoreApplication::instance()->thread();
        pushes.append({kind, payload});
    });
    TransportTestClient other(server.port());
    ASSERT_TRUE(other.openChannel(server.pairedDevice(QStringLiteral("Desk")), server.pairing().publicKey()));
    ASSERT_TRUE(other.hello(QStringLiteral("Desk")));
    ASSERT_TRUE(other.request(Command::save, recordChange(wireCustomer, QUuid::createUuid(), true, 0,
                                                          {{QStringLiteral("name"), text(QStringLiteral("Ann"))}})));
    ASSERT_TRUE(processUntil([&] { return !pushes.isEmpty(); }));
    EXPECT_TRUE(onMainThread);
    EXPECT_EQ(pushes.first().first, WireMessage::Push::tableChanged);
    EXPECT_EQ(pushes.first().second, QByteArray("Customer"));
}

TEST(TCPWireClient, RefusalOfAnUnknownDeviceIsNotPaired)
{
    LoopbackServer server;
    // The device key is generated on the spot and never given to the server's pairing store. The
    // expected string is failureOf's mark for NotPaired, not a sentence from the server.
    EXPECT_EQ(failureOf([&] {
                  TCPWireClient::connect(server.endpoint(), Curve25519::PrivateKey::generate(),
                                         server.pairing().publicKey(), QStringLiteral("Stranger"), nullptr);
              }),
              QStringLiteral("(not paired)"));
}

TEST(TCPWireClient, FailuresOfSetUpSayWhatHappened)
{
    const Curve25519::PrivateKey device = Curve25519::PrivateKey::generate();
    const Curve25519::PublicKey server = Curve25519::PrivateKey::generate().publicKey();
    // The probe listens just long enough to learn a free port. Its destructor closes it at the end
    // of the block, which leaves a number where nobody answers.
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        closedPort = probe.serverPort();
    }
    // Nobody listens: the refused connection ends set-up at once.
    EXPECT_EQ(failureOf([&] {
                  TCPWireClient::connect(QStringLiteral("127.0.0.1"), closedPort, device, server, QStringLiteral("Till"),
                                         nullptr, std::nullopt, quickWire());
              }),
              QStringLiteral("The connection to the server was lost."));
    // Somebody listens and never answers the channel hello.
    OddServer silent(std::nullopt);
    // OddServer accepts, reads and keeps the connection open, so only the client's own time limit
    // can end this attempt.
    EXPECT_EQ(failureOf([&] {
                  TCPWireClient::connect(QStringLiteral("127.0.0.1"), silent.port(), device, server,
                                         QStringLiteral("Till"), nullptr, std::nullopt, quickWire());
              }),
              QStringLiteral("The server did not answer."));
    // An answer whose confirmation does not open with the agreed keys.
    OddServer garbled(QByteArray(50, 'x'));
    EXPECT_EQ(failureOf([&] {
                  TCPWireClient::connect(QStringLiteral("127.0.0.1"), garbled.port(), device, server,
                                         QStringLiteral("Till"), nullptr, std::nullopt, quickWire());
              }),
              QStringLiteral("The connection sent a frame that does not authenticate."));
    // The values just outside 1 to 65535, and a negative one. They are held as int because a
    // 16-bit port would turn 65536 into 0 and -1 into 65535, and the sentence must name the number
    // as it was given.
    for (const int port : {0, 65536, -1})
        EXPECT_EQ(failureOf([&] {
                      TCPWireClient::connect(QStringLiteral("127.0.0.1"), port, device, server, QStringLiteral("Till"),
                                             nullptr);
                  }),
                  QString::number(port) + QStringLiteral(" is not a port."));
}

TEST(TCPWireClient, EndOfTheConnectionIsToldOnceAndFailsLaterRequestsAtOnce)
{
    LoopbackServer server;
    const auto client = TCPWireClient::connect(server.endpoint(), server.pairedDevice(), server.pairing().publicKey(),
                                               QStringLiteral("Till"), QCoreApplication::instance());
    int told = 0;
    client->setConnectionLost([&] { ++told; });
    server.stop();
    ASSERT_TRUE(processUntil([&] { return told > 0; }));
    EXPECT_TRUE(client->isLost());
    EXPECT_EQ(failureOf([&] { countOf(*client, wireCustomer); }), QStringLiteral("The connection to the server was lost."));
    // Closing a connection that is already lost must not tell the callback again. The condition
    // below is never true, so events run for the whole time allowed and a late second call would
    // still be counted.
    client->close();
    processUntil([] { return false; }, 200);
    EXPECT_EQ(told, 1);
}

// The server frees the locks of a client that has been silent for its timeout; a client
// that pings keeps them however long its user takes. Both sides' times are shortened.
TEST(TCPWireClient, PingsKeepTheLocksOfAQuietClient)
{
    ServerTransport::Options options;
    // With a timeout of 1 and a ping every 0.3, pings at 0.3, 0.6 and 0.9 fall within one timeout,
    // so a single late ping does not cost the keeper its lock. The sweep every 0.2 frees the
    // silent client's lock soon after its time is up.
    options.heartbeatTimeout = 1;
    options.sweepInterval = 0.2;
    LoopbackServer server(options);
    const QUuid pinging = QUuid::createUuid();
    const QUuid silent = QUuid::createUuid();

    TCPWireClient::Options quiet;
    quiet.pingInterval = 0.3;
    const auto keeper = TCPWireClient::connect(server.endpoint(), server.pairedDevice(QStringLiteral("Keeper")),
                                               server.pairing().publicKey(), QStringLiteral("Keeper"), nullptr,
                                               std::nullopt, quiet);
    EXPECT_EQ(keeper->roundtrip(Command::lock, wireLockPayload(pinging, 0)).at(0), char(1));
    // Pings every ten seconds at most: silent for longer than this server's timeout.
    const auto sleeper = TCPWireClient::connect(server.endpoint(), server.pairedDevice(QStringLiteral("Sleeper")),
                                                server.pairing().publicKey(), QStringLiteral("Sleeper"), nullptr);
    EXPECT_EQ(sleeper->roundtrip(Command::lock, wireLockPayload(silent, 0)).at(0), char(1));

    TransportTestClient observer(server.port());
    ASSERT_TRUE(observer.openChannel(server.pairedDevice(QStringLiteral("Observer")), server.pairing().publicKey()));
    ASSERT_TRUE(observer.hello(QStringLiteral("Observer")));
    // The name starts after the first byte of the answer, hence position 1. An empty string means
    // that no holder was named, but also that no answer came.
    const auto holder = [&](const QUuid &id) {
        const std::optional<WireMessage::Opened> answer = observer.request(Command::lock, wireLockPayload(id, 1));
        qsizetype position = 1;
        return answer && answer->payload.size() > 1 ? WireMessage::readText(answer->payload, position) : QString();
    };
    // The order matters: once the silent client's lock is gone, a full timeout has passed, and
    // only then does the keeper's lock prove anything. The name expected below also shows that the
    // observer's connection still answers.
    ASSERT_TRUE(processUntil([&] { return holder(silent).isEmpty(); }, 8000)) << "the silent client keeps its lock";
    EXPECT_EQ(holder(pinging), QStringLiteral("Keeper")) << "a pinging client loses its lock";
}

TEST(TCPWireClient, PairsWhenTheServersOperatorAllows)
{
    LoopbackServer server;
    server.approve = [](const QString &, const QString &, std::function<void(bool)> answer) { answer(true); };
    const Curve25519::PrivateKey device = Curve25519::PrivateKey::generate();
    QString shown;
    std::optional<Curve25519::PublicKey> key;
    // shown and key are written on the pairing thread and read only after join, so they need no
    // lock. This thread runs no events while it waits, so the operator's answer cannot depend on
    // its event loop.
    std::thread pairing([&] {
        key = TCPWireClient::pair(QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("Jörg's computer"), device,
                                  [&](const QString &code) {
                                      shown = code;
                                      return true;
                                  },
                                  quickWire());
    });
    pairing.join();
    ASSERT_TRUE(key);
    // The server's long-lived key, not the one it offered for the exchange.
    EXPECT_EQ(*key, server.pairing().publicKey());
    EXPECT_EQ(shown.size(), 8);
    // The operator was asked exactly once, with the very code the device showed; comparing the two
    // is what ties both ends to the same exchange.
    EXPECT_EQ(server.askedCodes(), QStringList{shown});
    EXPECT_TRUE(server.pairing().isAllowed(device.publicKey()));
}

TEST(TCPWireClient, PairingEndsWithASentenceWhenItCannotGoOn)
{
    LoopbackServer server;
    server.approve = [](const QString &, const QString &, std::function<void(bool)> answer) { answer(false); };
    const Curve25519::PrivateKey device = Curve25519::PrivateKey::generate();
    // Each attempt runs on a thread of its own that is joined before the lambda returns, so the
    // references to its locals stay valid and the attempts follow one another.
    const auto pair = [&](quint16 port, bool confirm) {
        QString failure;
        std::thread([&] {
            failure = failureOf([&] {
                TCPWireClient::pair(QStringLiteral("127.0.0.1"), port, QStringLiteral("Till"), device,
                                    [confirm](const QString &) { return confirm; }, quickWire());
            });
        }).join();
        return failure;
    };
    // The operator's refusal reaches the device only as the end of the connection, whereas a
    // device that declines the code itself gets its own sentence.
    EXPECT_EQ(pair(server.port(), true), QStringLiteral("The connection to the server was lost.")) << "refused";
    EXPECT_EQ(pair(server.port(), false), QStringLiteral("The pairing was not confirmed."));
    EXPECT_TRUE(server.askedCodes().size() == 1) << "a code the device did not confirm never reaches the operator";
    // The length covers the byte 5 and the five letters; the escape ends at the h, which is not a
    // hexadecimal digit.
    OddServer other(QByteArray("\x05hello", 6));
    EXPECT_EQ(pair(other.port(), true), QStringLiteral("The server did not offer to pair."));
    OddServer empty(QByteArray(""));
    EXPECT_EQ(pair(empty.port(), true), QStringLiteral("The server did not offer to pair."));
    EXPECT_FALSE(server.pairing().isAllowed(device.publicKey()));
}

TEST(TCPWireClient, ClosingTheProbeCancelsAPairingAtOnce)
{
    LoopbackServer server;
    std::shared_ptr<TCPWireClient> probe;
    std::atomic<bool> asked = false;
    // Notes the question and drops the answer function, so the pairing stays waiting for its
    // operator until something else ends it.
    server.approve = [&](const QString &, const QString &, std::function<void(bool)>) { asked = true; };
    QString failure;
    std::thread pairing([&] {
        failure = failureOf([&] {
            TCPWireClient::pair(server.endpoint(), QStringLiteral("Till"), Curve25519::PrivateKey::generate(),
                                [](const QString &) { return true; },
                                [&](const std::shared_ptr<TCPWireClient> &made) { probe = made; }, quickWire());
        });
    });
    // Once the operator has been asked, the device has confirmed its code and only the answer is
    // outstanding. Waiting for this also means that probe has been handed over before it is used.
    ASSERT_TRUE(processUntil([&] { return asked.load(); }));
    // Called from this thread while the other is blocked inside pair, which then fails as if the
    // connection had been lost. Without it, join would depend on some time limit running out.
    probe->close();
    pairing.join();
    EXPECT_EQ(failure, QStringLiteral("The connection to the server was lost."));
}
