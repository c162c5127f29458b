#include "Wire/ChannelLabels.h"
#include "Wire/PairingStore.h"
#include "Server/ServerLane.h"
#include "Server/ServerTransportImpl.h"
#include "Support/Logbook.h"

namespace brevastol {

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
    if (!canAsk) {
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
