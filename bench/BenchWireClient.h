#pragma once

// The client end of the load benchmarks: a blocking socket that opens the channel of a
// paired device and says hello, then sends and reads frames itself.

#include "Wire/ChannelLabels.h"
#include "Wire/Curve25519.h"
#include "Wire/SecureChannel.h"
#include "Wire/Wire.h"
#include "Wire/WireMessage.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <arpa/inet.h>
#include <cerrno>
#include <memory>
#include <netinet/in.h>
#include <optional>
#include <sys/socket.h>
#include <thread>

namespace brevastol::bench {

inline bool sendAll(int socket, QByteArrayView bytes)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(socket, bytes.data() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n > 0)
            sent += n;
        else if (n < 0 && (errno == EAGAIN || errno == EINTR))
            std::this_thread::yield();
        else
            return false;
    }
    return true;
}

// The next whole frame; none when the socket ends or its receive time limit passes.
inline std::optional<QByteArray> readFrameBlocking(int socket, Wire::Framer &framer)
{
    std::optional<QByteArray> whole;
    char buffer[4096];
    while (!whole) {
        const ssize_t n = ::recv(socket, buffer, sizeof buffer, 0);
        if (n <= 0)
            return std::nullopt;
        framer.consume(QByteArrayView(buffer, n), [&](const QByteArray &body) { whole = body; });
    }
    return whole;
}

// Connects the client's socket to the port on loopback, opens the channel with the key and
// says hello under the name; false when any step fails. The client has `socket`, `framer`
// and `session`.
template <typename Client>
bool connectAndGreet(Client &client, quint16 port, const Curve25519::PrivateKey &key,
                     const Curve25519::PublicKey &server, const QString &name)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(client.socket, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
        return false;
    const SecureChannel::Begun begun = SecureChannel::clientBegin(key, server);
    if (!sendAll(client.socket, Wire::frame(QByteArray(1, char(ChannelLabels::channelHelloMarker)) + begun.hello)))
        return false;
    const std::optional<QByteArray> answer = readFrameBlocking(client.socket, client.framer);
    if (!answer || answer->size() != SecureChannel::answerSize)
        return false;
    client.session = SecureChannel::clientFinish(*answer, begun.ephemeral, key, server);
    const QByteArray hello =
        QJsonDocument(QJsonObject{{QStringLiteral("protocol"), Wire::protocolVersion}, {QStringLiteral("name"), name}})
            .toJson(QJsonDocument::Compact);
    if (!sendAll(client.socket,
                 Wire::frame(client.session->seal(WireMessage::request(0, WireMessage::Command::hello, hello)))))
        return false;
    const std::optional<QByteArray> greeted = readFrameBlocking(client.socket, client.framer);
    return greeted && WireMessage::open(client.session->open(*greeted)).kind == WireMessage::Kind::response;
}

} // namespace brevastol::bench
