// The first frames of a channel connection as both ends read them: the server's reading
// of a client hello, the client's reading of the server's answer, and a session opening a
// run of sealed frames. The first byte picks which; the keys are fixed, so the seeds hold
// a hello, an answer and frames that are accepted whole.
#include "FuzzSupport.h"

#include "Wire/SecureChannel.h"

using namespace brevastol;
using Curve25519::PrivateKey;
using Curve25519::PublicKey;

namespace {

PrivateKey repeated(char byte)
{
    return *PrivateKey::fromRaw(QByteArray(32, byte));
}

const PrivateKey &clientStatic()
{
    static const PrivateKey key = repeated(0x24);
    return key;
}

const PrivateKey &serverStatic()
{
    static const PrivateKey key = repeated(0x42);
    return key;
}

void readHello(const QByteArray &hello)
{
    fuzz::run([&] {
        try {
            const auto accepted = SecureChannel::serverAccept(hello, serverStatic(), [](const PublicKey &key) {
                return key == clientStatic().publicKey();
            });
            fuzz::expect(hello.size() == SecureChannel::helloSize, "only a hello of 92 bytes passes");
            fuzz::expect(accepted.client == clientStatic().publicKey(), "only the allowed device passes");
            fuzz::expect(accepted.answer.size() == SecureChannel::answerSize, "the answer has 50 bytes");
            fuzz::expect(accepted.session->sendCounter() == 1 && accepted.session->receiveCounter() == 0,
                         "the server's session starts after its confirmation");
        } catch (const SecureChannel::UnknownDevice &) {
            fuzz::expect(hello.size() == SecureChannel::helloSize, "only a whole hello names a device");
        }
    });
}

void readAnswer(const QByteArray &answer)
{
    static const PrivateKey ephemeral = repeated(0x33);
    fuzz::run([&] {
        const auto session = SecureChannel::clientFinish(answer, ephemeral, clientStatic(), serverStatic().publicKey());
        fuzz::expect(answer.size() == SecureChannel::answerSize, "only an answer of 50 bytes passes");
        fuzz::expect(session->sendCounter() == 0 && session->receiveCounter() == 1,
                     "the client's session starts after the confirmation");
    });
}

// Frames, each behind a length byte, opened in order until one is refused. A twin of the
// sender seals what was opened and must give the same frames back.
void readFrames(const QByteArray &stream)
{
    const QByteArray sendKey(32, 's');
    const QByteArray receiveKey(32, 'r');
    const auto receiver = SecureChannel::SessionMaker::make(sendKey, receiveKey);
    const auto twin = SecureChannel::SessionMaker::make(receiveKey, sendKey);
    qsizetype at = 0;
    bool refused = false;
    while (at < stream.size() && !refused) {
        const qsizetype length = std::min<qsizetype>(quint8(stream[at]), stream.size() - at - 1);
        const QByteArray frame = stream.mid(at + 1, length);
        at += 1 + length;
        refused = true;
        fuzz::run([&] {
            const std::uint64_t before = receiver->receiveCounter();
            const QByteArray plaintext = receiver->open(frame);
            fuzz::expect(plaintext.size() == frame.size() - SecureChannel::tagSize, "a frame is its plaintext and a tag");
            fuzz::expect(receiver->receiveCounter() == before + 1, "an opened frame moves the counter by one");
            fuzz::expect(twin->seal(plaintext) == frame, "the sender's twin seals the same frame");
            refused = false;
        });
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input input(data, size);
    const size_t mode = input.choice(3);
    const QByteArray body = input.rest();
    switch (mode) {
    case 0:
        readHello(body);
        break;
    case 1:
        readAnswer(body);
        break;
    default:
        readFrames(body);
        break;
    }
    return 0;
}
