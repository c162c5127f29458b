// The frames of the pairing road as each end reads them: the request (frame 1, after its
// marker) at the server, the server's offer (frame 2) at the client, the client's reveal
// (frame 3) at the server against the commitment of a fixed client, and the server's
// identity (frame 4) at that client. The first byte picks which; the ephemeral keys are
// fixed, so the seeds hold frames that are accepted whole.
#include "FuzzSupport.h"

#include "Wire/SecureChannel.h"
#include "Wire/WireMessage.h"

using namespace brevastol;
using Curve25519::PrivateKey;
using SecureChannel::Pairing;
namespace Frames = SecureChannel::PairingFrames;

namespace {

PrivateKey repeated(char byte)
{
    return *PrivateKey::fromRaw(QByteArray(32, byte));
}

const Pairing &clientPairing()
{
    static const Pairing pairing(repeated(5));
    return pairing;
}

const Pairing &serverPairing()
{
    static const Pairing pairing(repeated(6));
    return pairing;
}

void readRequest(const QByteArray &body)
{
    fuzz::run([&] {
        const Frames::Request request = Frames::readRequest(body);
        fuzz::expect(request.commitment == body.first(32), "the commitment is the first 32 bytes");
        QByteArray rebuilt = request.commitment;
        WireMessage::appendText(request.deviceName, rebuilt);
        fuzz::expect(Frames::readRequest(rebuilt) == request, "a request reads back as written");
    });
}

void readOffer(const QByteArray &body)
{
    static const QString serverCode = serverPairing().agree(clientPairing().offer()).code;
    fuzz::run([&] {
        const QByteArray offer = Frames::readOffer(body);
        const Pairing::Agreed agreed = clientPairing().agree(offer);
        fuzz::expect(offer.size() == 32, "only an offer of 32 bytes is agreed with");
        fuzz::expect(agreed.code.size() == 8, "a code has 8 digits");
        if (offer == serverPairing().offer())
            fuzz::expect(agreed.code == serverCode, "both ends of one exchange show the same code");
    });
}

void readReveal(const QByteArray &body)
{
    fuzz::run([&] {
        const Frames::Revealed revealed =
            Frames::readReveal(serverPairing(), body, clientPairing().commitment());
        fuzz::expect(body.first(32) == clientPairing().offer(), "only the committed offer is taken");
        fuzz::expect(revealed.client.rawRepresentation().size() == 32, "the client's key has 32 bytes");
        fuzz::expect(revealed.agreed.session->receiveCounter() == 1, "one frame was opened");
    });
}

void readIdentity(const QByteArray &body)
{
    fuzz::run([&] {
        const Pairing::Agreed agreed = clientPairing().agree(serverPairing().offer());
        const auto server = Frames::readIdentity(*agreed.session, body);
        fuzz::expect(body.size() == 48, "a sealed key has 48 bytes");
        fuzz::expect(server.rawRepresentation().size() == 32, "the server's key has 32 bytes");
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input input(data, size);
    const size_t mode = input.choice(4);
    const QByteArray body = input.rest();
    switch (mode) {
    case 0:
        readRequest(body);
        break;
    case 1:
        readOffer(body);
        break;
    case 2:
        readReveal(body);
        break;
    default:
        readIdentity(body);
        break;
    }
    return 0;
}
