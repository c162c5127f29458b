#pragma once

#include "Client/WireClient.h"

#include <QByteArray>
#include <functional>
#include <memory>
#include <mutex>

class QObject;

namespace brevastol {

class TCPWireClient;

// Seconds, kept apart so that tests can shorten them.
struct ReconnectingWireClientOptions {
    double reconnectWindow = 60;
    // The pause after the first failed attempt; each next one doubles, up to longestPause.
    double firstPause = 0.5;
    double longestPause = 5;
};

// The wire client of a running client application: it holds one connection at a time,
// notices when it is lost, and on the next request finds the server again and retries for
// up to a minute before giving up. Reconnecting is driven by requests only. It also
// notices, once, that the server no longer knows this device.
//
// Its callbacks go to the thread of the announcement context (the main thread in a
// client application). A request made on the main thread keeps the main event loop
// running while it pauses between attempts; a request that arrives meanwhile is skipped
// with a sentence rather than starting a second reconnect.
class ReconnectingWireClient final : public WireClient, public std::enable_shared_from_this<ReconnectingWireClient> {
public:
    // Makes a new, connected connection to the server; throws when it cannot.
    using Find = std::function<std::shared_ptr<TCPWireClient>()>;

    using Options = ReconnectingWireClientOptions;

    // Calls find once and adopts its connection; its error is thrown.
    static std::shared_ptr<ReconnectingWireClient> make(QObject *announcementContext, Find find, Options options = {});
    ~ReconnectingWireClient() override;

    // A transport failure never reaches the caller: it leads to reconnecting, and the
    // caller gets the answer through the new connection or one of this client's sentences.
    QByteArray roundtrip(WireMessage::Command command, const QByteArray &payload) override;

    // Passed on to every connection adopted from now on.
    void setPushed(PushReceiver receiver) override;
    PushReceiver pushed() const override;
    // False when the connection went down, true when a new one has been adopted.
    void setConnectionStateChanged(std::function<void(bool up)> receiver);
    // Once in the client's life, when the server refuses this device.
    void setWasUnpaired(std::function<void()> receiver);

    // Drops the connection without announcing anything; the next request reconnects.
    void close();

    bool isDown() const;
    std::shared_ptr<TCPWireClient> current() const;

private:
    ReconnectingWireClient(QObject *announcementContext, Find find, Options options);

    void adopt(const std::shared_ptr<TCPWireClient> &connection);
    void wentDown();
    void announceUnpairing();
    void announce(std::function<void(ReconnectingWireClient &)> call);
    QByteArray roundtripAfterReconnect(WireMessage::Command command, const QByteArray &payload);
    [[noreturn]] void throwUnpaired();
    void pause(double seconds);

    QObject *m_announcementContext;
    Find m_find;
    Options m_options;

    mutable std::mutex m_lock;
    std::shared_ptr<TCPWireClient> m_current;
    bool m_isDown = false;
    bool m_announcedUnpairing = false;
    bool m_reconnecting = false;
    PushReceiver m_pushed;
    std::function<void(bool)> m_connectionStateChanged;
    std::function<void()> m_wasUnpaired;
};

} // namespace brevastol
