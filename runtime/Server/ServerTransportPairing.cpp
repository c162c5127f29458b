#include "Wire/ChannelLabels.h"
#include "Wire/PairingStore.h"
#include "Server/ServerLane.h"
#include "Server/ServerTransportImpl.h"
#include "Support/Logbook.h"

#include <QDateTime>

namespace brevastol {

namespace {

const QString subsystem = QStringLiteral("server");

} // namespace

// The road of a device that pairs, on the lane:
//   frame 1  its commitment and its name: the server answers with its own offer (frame 2);
//   frame 3  its offer and its key sealed with the pairing session, checked against the
//            commitment: only now is there a code, and only now is the operator asked;
//   answer   the operator allows it: the device is stored and the server's key goes back
//            sealed (frame 4), after which the connection ends; or refuses, and it ends at once.

void ServerTransport::Impl::beginPairing(const Live &live, QByteArray body)
{
    if (stopped || !connections.contains(live->id))
        return;
    bool canAsk = false;
    {
        std::lock_guard guard(callbackLock);
        canAsk = bool(approvePairing);
    }
    if (!canAsk || !mayBeginPairing(live)) {
        statistics.refused();
        cancel(live);
        return;
    }
    SecureChannel::PairingFrames::Request request;
    try {
        request = SecureChannel::PairingFrames::readRequest(body);
    } catch (const std::exception &) {
        statistics.refused();
        cancel(live);
        return;
    }
    live->pairing.emplace();
    live->pairingCommitment = request.commitment;
    live->pairingName = request.deviceName;
    live->waitsForReveal = true;
    const QByteArray offer = Wire::frame(SecureChannel::PairingFrames::offer(*live->pairing));
    const std::shared_ptr<Impl> self = shared_from_this();
    live->loop.post([self, live, offer] { self->send(live, offer); });
}

bool ServerTransport::Impl::mayBeginPairing(const Live &live)
{
    const QString host = live->host();
    int pending = 0;
    int pendingFromHost = 0;
    for (const auto &[id, other] : connections) {
        if (other == live || !(other->pairing || other->isBeingAskedAbout))
            continue;
        ++pending;
        if (other->host() == host)
            ++pendingFromHost;
    }
    // Requests the address began in the last minute; older ones are forgotten.
    const QDateTime moment = now();
    std::deque<QDateTime> &begun = pairingsBegun[host];
    while (!begun.empty() && begun.front().msecsTo(moment) > 60'000)
        begun.pop_front();
    if (pending >= options.maxPendingPairings || pendingFromHost >= options.maxPendingPairingsPerAddress
        || int(begun.size()) >= options.pairingsPerAddressPerMinute) {
        Logbook::shared().warning(QStringLiteral("Too many pairing requests from ") + host
                                      + QStringLiteral(" — refused one."),
                                  subsystem);
        return false;
    }
    begun.push_back(moment);
    if (pairingsBegun.size() > 4096) {
        // Addresses that asked long ago only take room.
        std::erase_if(pairingsBegun, [&](const auto &entry) {
            return entry.second.empty() || entry.second.back().msecsTo(moment) > 60'000;
        });
    }
    return true;
}

void ServerTransport::Impl::takePairingFrame(const Live &live, QByteArray body)
{
    if (stopped || !connections.contains(live->id))
        return;
    // Only one frame is taken after the request; anything further ends the connection.
    if (!live->waitsForReveal || !live->pairing) {
        statistics.refused();
        cancel(live);
        return;
    }
    live->waitsForReveal = false;
    std::optional<SecureChannel::PairingFrames::Revealed> revealed;
    try {
        revealed.emplace(SecureChannel::PairingFrames::readReveal(*live->pairing, body, live->pairingCommitment));
    } catch (const std::exception &) {
        statistics.refused();
        cancel(live);
        return;
    }
    live->pairing.reset();
    live->pairingSession = revealed->agreed.session;
    live->pairingClientStatic = revealed->client;
    ApprovePairing approve;
    {
        std::lock_guard guard(callbackLock);
        approve = approvePairing;
    }
    if (!approve) {
        statistics.refused();
        cancel(live);
        return;
    }
    live->isBeingAskedAbout = true;
    admission.keepWhilePairing(live->id);
    const std::weak_ptr<Impl> weakSelf = weak_from_this();
    const std::weak_ptr<ServerTransportLive> weakLive = live;
    approve(live->id, live->pairingName, revealed->agreed.code, [weakSelf, weakLive](bool allowed) {
        const std::shared_ptr<Impl> self = weakSelf.lock();
        const Live live = weakLive.lock();
        if (!self || !live)
            return;
        self->lane.post([self, live, allowed] { self->decidePairing(live, allowed); });
    });
}

void ServerTransport::Impl::decidePairing(const Live &live, bool allowed)
{
    // A second answer, or one for a connection that went meanwhile, changes nothing.
    if (stopped || !live->isBeingAskedAbout || !connections.contains(live->id))
        return;
    live->isBeingAskedAbout = false;
    settlePairing(live, allowed);
}

void ServerTransport::Impl::settlePairing(const Live &live, bool allowed)
{
    if (!allowed || !live->pairingClientStatic || !live->pairingSession) {
        statistics.refused();
        cancel(live);
        return;
    }
    pairing->allow(*live->pairingClientStatic, live->pairingName);
    QByteArray identity;
    try {
        identity = Wire::frame(SecureChannel::PairingFrames::identity(*live->pairingSession, pairing->publicKey()));
    } catch (const std::exception &) {
        cancel(live);
        return;
    }
    live->pairingSession.reset();
    const std::shared_ptr<Impl> self = shared_from_this();
    live->loop.post([self, live, identity] {
        live->closeWhenSent = true;
        self->send(live, identity);
    });
}

} // namespace brevastol
