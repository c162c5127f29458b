#pragma once

// A minimal client of the server's transport for tests: a blocking socket on loopback
// that speaks frames, the channel handshake, pairing and sealed requests. Every wait is
// bounded.

#include "Data/Queries/Query.h"
#include "Wire/ChannelLabels.h"
#include "Wire/Curve25519.h"
#include "Wire/PairingStore.h"
#include "Wire/SecureChannel.h"
#include "Server/ServerTransport.h"
#include "Wire/Wire.h"
#include "Wire/WireMessage.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QThread>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <memory>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace brevastol::test {

class TransportTestClient {
public:
    // From another loopback address (127.0.0.2, …) when `from` names one, so that a test
    // can be several hosts.
    explicit TransportTestClient(quint16 port, int receiveBuffer = 0, const char *from = nullptr)
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (receiveBuffer > 0)
            setsockopt(m_socket, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        const int one = 1;
        setsockopt(m_socket, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        if (from) {
            sockaddr_in local{};
            local.sin_family = AF_INET;
            inet_pton(AF_INET, from, &local.sin_addr);
            ::bind(m_socket, reinterpret_cast<const sockaddr *>(&local), sizeof local);
        }
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_connected = ::connect(m_socket, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    }
    ~TransportTestClient() { close(); }
    TransportTestClient(const TransportTestClient &) = delete;
    TransportTestClient &operator=(const TransportTestClient &) = delete;

    bool isConnected() const { return m_connected; }
    void close()
    {
        if (m_socket >= 0)
            ::close(m_socket);
        m_socket = -1;
    }

    void sendRaw(QByteArrayView bytes)
    {
        qsizetype sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = ::send(m_socket, bytes.data() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
            if (n <= 0)
                return;
            sent += n;
        }
    }
    void sendFrame(QByteArrayView body) { sendRaw(Wire::frame(body)); }

    // The next frame body; none when the server closed the connection or nothing came in time.
    std::optional<QByteArray> readFrame(int milliseconds = 5000)
    {
        QDeadlineTimer deadline(milliseconds);
        while (m_early.isEmpty()) {
            if (!receiveSome(deadline))
                return std::nullopt;
        }
        return m_early.takeFirst();
    }

    // True once the server has ended the connection, waiting at most that long.
    bool isClosedByServer(int milliseconds = 5000)
    {
        QDeadlineTimer deadline(milliseconds);
        for (;;) {
            pollfd watched{m_socket, POLLIN, 0};
            const int ready = ::poll(&watched, 1, int(std::max<qint64>(0, deadline.remainingTime())));
            if (ready <= 0)
                return false;
            char buffer[4096];
            const ssize_t n = ::recv(m_socket, buffer, sizeof buffer, 0);
            if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN))
                return true;
            if (n > 0)
                m_received.append(buffer, n);
        }
    }

    // MARK: The channel

    // Sends the hello and reads the server's answer; false when the server refused.
    bool openChannel(const Curve25519::PrivateKey &identity, const Curve25519::PublicKey &server)
    {
        sendChannelHello(identity, server);
        return finishChannel();
    }
    // The two halves of openChannel, for many clients that all send before any reads.
    void sendChannelHello(const Curve25519::PrivateKey &identity, const Curve25519::PublicKey &server)
    {
        const SecureChannel::Begun begun = SecureChannel::clientBegin(identity, server);
        m_opening.emplace(Opening{begun, identity, server});
        QByteArray hello(1, char(ChannelLabels::channelHelloMarker));
        hello.append(begun.hello);
        sendFrame(hello);
    }
    bool finishChannel(int milliseconds = 5000)
    {
        if (!m_opening)
            return false;
        const Opening opening = *std::exchange(m_opening, std::nullopt);
        const std::optional<QByteArray> answer = readFrame(milliseconds);
        if (!answer || answer->size() != SecureChannel::answerSize)
            return false;
        m_session = SecureChannel::clientFinish(*answer, opening.begun.ephemeral, opening.identity, opening.server);
        return true;
    }

    void sendRequest(std::uint64_t id, WireMessage::Command command, QByteArrayView payload)
    {
        sendMessage(WireMessage::request(id, command, payload));
    }
    void sendMessage(QByteArrayView message) { sendFrame(m_session->seal(message)); }

    // The next sealed message, opened.
    std::optional<WireMessage::Opened> readMessage(int milliseconds = 5000)
    {
        const std::optional<QByteArray> frame = readFrame(milliseconds);
        if (!frame)
            return std::nullopt;
        return WireMessage::open(m_session->open(*frame));
    }

    // Sends a request and reads until its response or error; pushes that come first are kept.
    std::optional<WireMessage::Opened> request(WireMessage::Command command, QByteArrayView payload = {})
    {
        const std::uint64_t id = m_nextID++;
        sendRequest(id, command, payload);
        for (int i = 0; i < 10000; ++i) {
            std::optional<WireMessage::Opened> message = readMessage();
            if (!message)
                return std::nullopt;
            if (message->kind == WireMessage::Kind::push) {
                pushes.append(*message);
                continue;
            }
            return message;
        }
        return std::nullopt;
    }

    // The error sentence of a refused request, or "(answered)".
    QString refusalOf(WireMessage::Command command, QByteArrayView payload = {})
    {
        const std::optional<WireMessage::Opened> answer = request(command, payload);
        if (!answer)
            return QStringLiteral("(no answer)");
        if (answer->kind == WireMessage::Kind::error)
            return QString::fromUtf8(answer->payload);
        return QStringLiteral("(answered)");
    }

    bool hello(const QString &name)
    {
        const std::optional<WireMessage::Opened> answer = request(WireMessage::Command::hello, helloPayload(name));
        return answer && answer->kind == WireMessage::Kind::response;
    }
    static QByteArray helloPayload(const QString &name)
    {
        const QJsonObject object{{QStringLiteral("protocol"), Wire::protocolVersion}, {QStringLiteral("name"), name}};
        return QJsonDocument(object).toJson(QJsonDocument::Compact);
    }

    // The records of a table as the server counts them; -1 when it refuses.
    qint64 count(const QString &table)
    {
        QByteArray query;
        WireMessage::appendQuery(Query(table), query);
        const std::optional<WireMessage::Opened> answer = request(WireMessage::Command::count, query);
        if (!answer || answer->kind != WireMessage::Kind::response)
            return -1;
        qsizetype position = 0;
        return qint64(Wire::readVarint(answer->payload, position));
    }

    // A push that arrives within the time, taking those already kept first.
    std::optional<WireMessage::Opened> nextPush(int milliseconds = 5000)
    {
        if (!pushes.isEmpty())
            return pushes.takeFirst();
        std::optional<WireMessage::Opened> message = readMessage(milliseconds);
        if (message && message->kind == WireMessage::Kind::push)
            return message;
        return std::nullopt;
    }

    QList<WireMessage::Opened> pushes;

    // For clients that many at once are served by one poll: the socket, and the messages
    // that have come in, read without waiting. False when the server closed the connection.
    int descriptor() const { return m_socket; }
    bool readAvailable(QList<WireMessage::Opened> &messages)
    {
        for (;;) {
            char buffer[64 * 1024];
            const ssize_t n = ::recv(m_socket, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n > 0) {
                m_framer.consume(QByteArrayView(buffer, n), [&](const QByteArray &body) { m_early.append(body); });
                continue;
            }
            const bool open = n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR);
            for (const QByteArray &frame : std::exchange(m_early, {}))
                messages.append(WireMessage::open(m_session->open(frame)));
            return open;
        }
    }

    // MARK: Pairing

    // Frames 1 to 3; the code the client shows. The server asks its operator afterwards.
    std::optional<QString> beginPairing(const Curve25519::PrivateKey &identity, const QString &deviceName)
    {
        sendFrame(SecureChannel::PairingFrames::request(m_pairing, deviceName));
        const std::optional<QByteArray> offer = readFrame();
        if (!offer)
            return std::nullopt;
        const SecureChannel::Pairing::Agreed agreed = m_pairing.agree(SecureChannel::PairingFrames::readOffer(*offer));
        m_pairingSession = agreed.session;
        sendFrame(SecureChannel::PairingFrames::reveal(m_pairing, *agreed.session, identity.publicKey()));
        return agreed.code;
    }

    // Frame 4: the server's key, once the operator has allowed the pairing.
    std::optional<Curve25519::PublicKey> finishPairing(int milliseconds = 5000)
    {
        const std::optional<QByteArray> identity = readFrame(milliseconds);
        if (!identity || !m_pairingSession)
            return std::nullopt;
        return SecureChannel::PairingFrames::readIdentity(*m_pairingSession, *identity);
    }

private:
    bool receiveSome(const QDeadlineTimer &deadline)
    {
        if (!m_received.isEmpty()) {
            const QByteArray bytes = std::exchange(m_received, {});
            m_framer.consume(bytes, [&](const QByteArray &body) { m_early.append(body); });
            return true;
        }
        pollfd watched{m_socket, POLLIN, 0};
        const int ready = ::poll(&watched, 1, int(std::max<qint64>(0, deadline.remainingTime())));
        if (ready <= 0)
            return false;
        char buffer[64 * 1024];
        const ssize_t n = ::recv(m_socket, buffer, sizeof buffer, 0);
        if (n <= 0)
            return false;
        m_framer.consume(QByteArrayView(buffer, n), [&](const QByteArray &body) { m_early.append(body); });
        return true;
    }

    struct Opening {
        SecureChannel::Begun begun;
        Curve25519::PrivateKey identity;
        Curve25519::PublicKey server;
    };

    int m_socket = -1;
    bool m_connected = false;
    std::optional<Opening> m_opening;
    Wire::Framer m_framer;
    QList<QByteArray> m_early;
    QByteArray m_received;
    std::shared_ptr<SecureChannel::Session> m_session;
    std::uint64_t m_nextID = 1;
    SecureChannel::Pairing m_pairing;
    std::shared_ptr<SecureChannel::Session> m_pairingSession;
};

// A device the store has paired, with its channel to the transport open, greeted under
// the name when one is given.
inline std::unique_ptr<TransportTestClient> pairedClient(ServerTransport &transport, PairingStore &pairing,
                                                         const std::optional<QString> &name)
{
    const Curve25519::PrivateKey device = Curve25519::PrivateKey::generate();
    pairing.allow(device.publicKey(), name.value_or(QStringLiteral("device")));
    auto connection = std::make_unique<TransportTestClient>(transport.port());
    EXPECT_TRUE(connection->openChannel(device, pairing.publicKey()));
    if (name) {
        EXPECT_TRUE(connection->hello(*name));
    }
    return connection;
}

} // namespace brevastol::test
