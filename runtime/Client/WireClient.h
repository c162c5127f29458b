#pragma once

#include "Wire/WireMessage.h"

#include <QByteArray>
#include <functional>

namespace brevastol {

// The only view of a server connection that a client session has: one request in, its
// answer out, and a receiver for what the server pushes unasked. TCPWireClient is one
// connection; ReconnectingWireClient finds the server again when a connection is lost.
class WireClient {
public:
    using PushReceiver = std::function<void(WireMessage::Push kind, const QByteArray &payload)>;

    virtual ~WireClient() = default;

    // Sends one request and waits for its answer's payload. Throws the server's refusal as
    // a BrevastolError with its sentence, and Wire::TransportFailure or Wire::NotPaired
    // when the connection itself fails.
    virtual QByteArray roundtrip(WireMessage::Command command, const QByteArray &payload) = 0;

    // Where pushes go; a push that arrives while none is set is dropped.
    virtual void setPushed(PushReceiver receiver) = 0;
    virtual PushReceiver pushed() const = 0;

protected:
    WireClient() = default;
    WireClient(const WireClient &) = delete;
    WireClient &operator=(const WireClient &) = delete;
};

} // namespace brevastol
