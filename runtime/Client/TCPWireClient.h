#pragma once

#include "Wire/Curve25519.h"
#include "Wire/Discovery/NetworkEndpoint.h"
#include "Client/WireClient.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QObject;

namespace brevastol {

// Waits in seconds, kept apart so that tests can shorten them.
struct TCPWireClientOptions {
    // For the connection to become ready; set-up goes on when it passes.
    double readyWait = 5;
    // For the answer to the channel hello.
    double helloWait = 10;
    // For the answer to every request.
    double requestWait = 30;
    // The longest an established connection stays silent; at most 10.
    double pingInterval = 10;
    // For the server's pairing offer, and for its operator's decision.
    double pairingOfferWait = 10;
    double pairingDecisionWait = 120;
};

// One TCP connection of a client to its server: the channel handshake against the server
// key the client pinned when it paired, the hello, then one request at a time inside the
// encrypted channel, each blocking its caller until the answer comes or the wait runs out.
// The connection runs on a thread of its own ("brevastol.client.wire"), where bytes are
// framed, opened and sealed; pushes go to the thread of a context object; the loss of the
// connection is told once, on the main thread. A lost client is never reused: the
// reconnecting client makes a new one.
//
// While established the client pings whenever it has sent nothing for pingInterval, so
// the server, which frees the record locks of a client silent for 30 seconds, keeps the
// locks of a client whose user is simply taking time over an edit.
class TCPWireClient final : public WireClient {
public:
    using Options = TCPWireClientOptions;
    using ProbeReceiver = std::function<void(const std::shared_ptr<TCPWireClient> &probe)>;

    // Connects, runs the handshake and says hello under the display name. Pushes are
    // delivered on the thread of pushContext, which must outlive the client (none: on the
    // connection's own thread). Throws Wire::NotPaired when the server does not know this
    // device, Wire::TransportFailure when the connection fails or the server does not
    // answer, and BrevastolError for a handshake that does not complete or a refused hello.
    static std::shared_ptr<TCPWireClient> connect(const NetworkEndpoint &endpoint, const Curve25519::PrivateKey &identity,
                                                  const Curve25519::PublicKey &pinnedServer, const QString &displayName,
                                                  QObject *pushContext, std::optional<int> protocolVersion = std::nullopt,
                                                  const Options &options = {});
    // The same with a typed host and port; a port outside 1 to 65535 throws "%@ is not a port.".
    static std::shared_ptr<TCPWireClient> connect(const QString &host, int port, const Curve25519::PrivateKey &identity,
                                                  const Curve25519::PublicKey &pinnedServer, const QString &displayName,
                                                  QObject *pushContext, std::optional<int> protocolVersion = std::nullopt,
                                                  const Options &options = {});

    // Pairs this device with the server at the endpoint over a connection without the
    // channel (the probe, handed to onProbe before anything is sent, so that a caller can
    // close it to cancel). showCode gets the 8-digit code both ends show; false abandons.
    // Answers the server's long-lived key. The probe is closed on every path. Blocks for
    // as long as the server's operator takes to decide; never call it on the main thread.
    static Curve25519::PublicKey pair(const NetworkEndpoint &endpoint, const QString &deviceName,
                                      const Curve25519::PrivateKey &identity,
                                      const std::function<bool(const QString &code)> &showCode,
                                      const ProbeReceiver &onProbe = {}, const Options &options = {});
    static Curve25519::PublicKey pair(const QString &host, int port, const QString &deviceName,
                                      const Curve25519::PrivateKey &identity,
                                      const std::function<bool(const QString &code)> &showCode,
                                      const Options &options = {});

    // Ends the connection and waits for its thread; no loss is told.
    ~TCPWireClient() override;

    // One request over the channel. Never call it on the connection's thread.
    QByteArray roundtrip(WireMessage::Command command, const QByteArray &payload) override;
    WireMessage::ServerStatus serverStatus();
    // Ends the connection: a request that waits fails at once with "The connection to the
    // server was lost.", and the loss is told as for any other end.
    void close();

    void setPushed(PushReceiver receiver) override;
    PushReceiver pushed() const override;
    // Called once, on the main thread, when the connection ends.
    void setConnectionLost(std::function<void()> receiver);

    // Whether the connection has ended.
    bool isLost() const;

    // A port as a typed address carries it; "%@ is not a port." outside 1 to 65535.
    static quint16 checkedPort(int port);

private:
    struct Impl;
    explicit TCPWireClient(std::shared_ptr<Impl> impl);
    static std::shared_ptr<TCPWireClient> raw(const NetworkEndpoint &endpoint, const Options &options);

    std::shared_ptr<Impl> d;
};

} // namespace brevastol
