/*
 * Runs the channel's handshake and its sealed frames with both ends in one process. The client
 * begins with a hello, the server accepts it and returns an answer together with its session, and
 * the client finishes from that answer with the ephemeral key it kept from the start. After that,
 * what one end seals the other opens. Each direction has its own key and a counter that both ends
 * advance for themselves, so frames open only in the order they were sealed. Fixed keys pin exact
 * bytes, while generated keys test behaviour and the exact sentence of each refusal.
 */
#include "SQLite/DatabaseKey.h"
#include "Wire/ChaChaPoly.h"
#include "Wire/ChannelLabels.h"
#include "Wire/SecureChannel.h"
#include "Wire/Wire.h"
#include "../Server/WireTestSupport.h"

#include <gtest/gtest.h>

#include <QSet>
#include <atomic>
#include <limits>
#include <mutex>
#include <thread>

namespace brevastol::SecureChannel {

// Puts a session's counters where a test needs them, e.g. at the end of their range.
struct SessionTestAccess {
    // Sets both counters under the session's own lock. The peer is not touched: a test that moves
    // a sender's send counter has to move the other end's receive counter to the same value, or
    // the next frame will not open.
    static void setCounters(Session &session, std::uint64_t send, std::uint64_t receive)
    {
        std::lock_guard guard(session.m_lock);
        session.m_sendCounter = send;
        session.m_receiveCounter = receive;
    }
};

} // namespace brevastol::SecureChannel

using namespace brevastol;
using brevastol::test::hex;
using brevastol::test::refusal;
using Curve25519::PrivateKey;
using Curve25519::PublicKey;

namespace {

// Stands for a hello that is refused for its size, its seal or its contents, for an answer with
// nothing after its key, and for a confirmation that opens but holds another text.
const QString handshake = QStringLiteral("The connection did not complete the handshake.");
// Belongs to a frame shorter than the 16-byte tag. An answer of 47 bytes gets it too, because 47 -
// 32 leaves only 15 bytes for the frame inside.
const QString tooShort = QStringLiteral("The connection sent an encrypted frame that is too short.");
// A wrong key, a wrong counter and a changed byte share this sentence, since a tag that does not
// match cannot tell them apart.
const QString notAuthentic = QStringLiteral("The connection sent a frame that does not authenticate.");

// Gives fixed keys to the tests that compare exact bytes. The dereference relies on fromRaw
// accepting 32 bytes of one repeated value.
PrivateKey repeated(char byte)
{
    return *PrivateKey::fromRaw(QByteArray(32, byte));
}

// Two ends that know each other: the client has pinned the server, the server allows the client.
struct Ends {
    // Both keys are generated on construction, so every Ends is a new pair. All steps of one
    // handshake have to use the same object.
    PrivateKey client = PrivateKey::generate();
    PrivateKey server = PrivateKey::generate();

    // The returned function holds its own copy of the public key, so it does not depend on the
    // Ends it came from.
    std::function<bool(const PublicKey &)> allowsClient() const
    {
        return [key = client.publicKey()](const PublicKey &candidate) { return candidate == key; };
    }
};

// Holds what remains after a handshake. Tests pass a temporary Ends to connect and go on using the
// sessions when those key objects are gone.
struct Connected {
    std::shared_ptr<SecureChannel::Session> client;
    std::shared_ptr<SecureChannel::Session> server;
    PublicKey clientKeyAtServer;
};

// Runs the three steps in their required order. The ephemeral key from the first step must reach
// the last one, because the server derived its keys from the public half it found in the hello. A
// refusal in any step passes through to the caller.
Connected connect(const Ends &ends)
{
    const auto begun = SecureChannel::clientBegin(ends.client, ends.server.publicKey());
    const auto accepted = SecureChannel::serverAccept(begun.hello, ends.server, ends.allowsClient());
    auto client = SecureChannel::clientFinish(accepted.answer, begun.ephemeral, ends.client, ends.server.publicKey());
    return Connected{client, accepted.session, accepted.client};
}

} // namespace

TEST(SecureChannelTest, AHandshakeConnectsBothEndsWithCountersInStep)
{
    const Ends ends;
    const auto begun = SecureChannel::clientBegin(ends.client, ends.server.publicKey());
    // The 92 bytes are 32 for the ephemeral public key, 12 for the nonce, 32 for the sealed client
    // key and 16 for its tag.
    ASSERT_EQ(begun.hello.size(), SecureChannel::helloSize);
    // The ephemeral public key leads and is not encrypted, because the server needs it to derive
    // the key that opens the rest.
    EXPECT_EQ(begun.hello.first(32), begun.ephemeral.publicKey().rawRepresentation());
    const auto accepted = SecureChannel::serverAccept(begun.hello, ends.server, ends.allowsClient());
    // The 50 bytes are 32 for the server's ephemeral public key and 18 for a sealed frame, which
    // holds a confirmation of 2 bytes and its tag.
    ASSERT_EQ(accepted.answer.size(), SecureChannel::answerSize);
    EXPECT_EQ(accepted.client, ends.client.publicKey());
    const auto client = SecureChannel::clientFinish(accepted.answer, begun.ephemeral, ends.client, ends.server.publicKey());

    // The confirmation in the answer is the server's first frame and has used counter 0 of that
    // direction. So the server has sent one frame and the client has received one, while the other
    // direction still stands at zero.
    EXPECT_EQ(accepted.session->sendCounter(), 1u);
    EXPECT_EQ(accepted.session->receiveCounter(), 0u);
    EXPECT_EQ(client->sendCounter(), 0u);
    EXPECT_EQ(client->receiveCounter(), 1u);

    // The client's first request goes out under counter 0, the server's first reply under 1.
    const QByteArray request = client->seal("ping");
    // A frame is the ciphertext and the tag and nothing else. The counter is not sent along, which
    // is why both ends must stay in step.
    EXPECT_EQ(request.size(), 4 + SecureChannel::tagSize);
    EXPECT_EQ(accepted.session->open(request), "ping");
    EXPECT_EQ(client->open(accepted.session->seal("pong")), "pong");
    // The bodies grow from empty at i = 0 to 98 bytes at i = 49, where "49" is repeated 49 times.
    for (int i = 0; i < 50; ++i) {
        const QByteArray body = QByteArray::number(i).repeated(i);
        EXPECT_EQ(accepted.session->open(client->seal(body)), body);
        EXPECT_EQ(client->open(accepted.session->seal(body)), body);
    }
    // One ping and 50 bodies make 51 frames from the client.
    EXPECT_EQ(client->sendCounter(), 51u);
    EXPECT_EQ(accepted.session->receiveCounter(), 51u);
}

TEST(SecureChannelTest, TwoHandshakesOfTheSameKeysShareNothing)
{
    // The long-lived keys are the same in both handshakes, so any difference below comes from what
    // is drawn anew for each of them.
    const Ends ends;
    const auto first = SecureChannel::clientBegin(ends.client, ends.server.publicKey());
    const auto second = SecureChannel::clientBegin(ends.client, ends.server.publicKey());
    EXPECT_NE(first.hello.first(32), second.hello.first(32));
    EXPECT_NE(first.hello.sliced(32, 12), second.hello.sliced(32, 12)) << "fresh hello nonce";
    const auto a = SecureChannel::serverAccept(first.hello, ends.server, ends.allowsClient());
    const auto b = SecureChannel::serverAccept(second.hello, ends.server, ends.allowsClient());
    EXPECT_NE(a.answer, b.answer);
    const auto clientA = SecureChannel::clientFinish(a.answer, first.ephemeral, ends.client, ends.server.publicKey());
    // One session's frame means nothing to the other.
    EXPECT_EQ(refusal([&] { b.session->open(clientA->seal("x")); }), notAuthentic);
}

// The key schedule, the nonces and the frames against values computed independently
// (Python's cryptography package) for fixed keys: a change of a label, the order of the
// agreements or the nonce layout would cut installed clients off, so it must show here.
TEST(SecureChannelTest, KeyScheduleAndFramesMatchKnownAnswers)
{
    const PrivateKey clientStatic = repeated(1), serverStatic = repeated(2);
    const PrivateKey clientEphemeral = repeated(3), serverEphemeral = repeated(4);
    // Each agreement joins one key of the client with one of the server: es is the client's
    // ephemeral and the server's static key, ee is both ephemeral keys, and se is the client's
    // static and the server's ephemeral key.
    const QByteArray es = clientEphemeral.sharedSecret(serverStatic.publicKey());
    const QByteArray ee = clientEphemeral.sharedSecret(serverEphemeral.publicKey());
    const QByteArray se = clientStatic.sharedSecret(serverEphemeral.publicKey());
    // No end holds both private keys of an agreement, so the same secret has to come out of the
    // opposite halves.
    EXPECT_EQ(es, serverStatic.sharedSecret(clientEphemeral.publicKey()));
    EXPECT_EQ(se, serverEphemeral.sharedSecret(clientStatic.publicKey()));
    EXPECT_EQ(es.toHex(), "7c425a51f6a7f2e60012b0a34dd6511017807708b502ee66a2a247f171fda96c");

    // One call yields a key for each direction. That lets both ends count from zero without using
    // the same nonce twice under one key.
    const SecureChannel::Keys keys = SecureChannel::mix(es, ee, se);
    EXPECT_EQ(keys.clientToServer.toHex(), "f831e2c303989ca5e4097f8e4fac16b40445a925ac22b68d5a6cc87a2fefd664");
    EXPECT_EQ(keys.serverToClient.toHex(), "021f986d68ffca3edbb90e540a6efcd0c9f506dda6df27e2ac4d5781a23648b9");

    // The nonce is four zero bytes followed by the counter in eight bytes, highest byte first.
    EXPECT_EQ(SecureChannel::nonce(0).toHex(), "000000000000000000000000");
    // Eight different bytes make the byte order visible, which counter 0 cannot do.
    EXPECT_EQ(SecureChannel::nonce(0x0102030405060708ULL).toHex(), "000000000102030405060708");

    // The sending key comes first and the receiving key second, so the two ends pass the same pair
    // in opposite order.
    auto server = SecureChannel::SessionMaker::make(keys.serverToClient, keys.clientToServer);
    auto client = SecureChannel::SessionMaker::make(keys.clientToServer, keys.serverToClient);
    // The expected bytes depend on the order of these calls, because every seal advances the
    // counter: the confirmation is the server's frame 0, "ping" is the client's frame 0 and the
    // empty text its frame 1.
    EXPECT_EQ(server->seal(ChannelLabels::confirmation).toHex(), "a9a55dbca0587a0d383d3cc03d4ec266c0a7");
    EXPECT_EQ(client->seal("ping").toHex(), "3de3727e3ae45f23ab5c06d3d704f773176ddc9f");
    EXPECT_EQ(client->seal("").toHex(), "29109cf901f51a038b26c452c0932449");
}

// A hello and an answer built by an independent implementation (Python's cryptography
// package) for fixed keys: client static 24…, server static 42…, client ephemeral 33…,
// server ephemeral 44…, hello nonce 00 01 … 0B. The same bytes seed the fuzz target.
TEST(SecureChannelTest, AHandshakeBuiltElsewhereIsUnderstood)
{
    const PrivateKey clientStatic = repeated(0x24), serverStatic = repeated(0x42);
    const QByteArray hello = hex("7b0d47d93427f8311160781c7c733fd89f88970aef490d8aa0ee19a4cb8a1b14000102030405060708090a0b"
                                 "22d22a5da329c13bd5953e4e7606c5e91945ea32a9dae5de0fc832327c53f1ee223f48221bc127da797929fa"
                                 "d1156975");
    // Every client is let in here, so the check below shows which key was really read out of the
    // hello.
    const auto accepted = SecureChannel::serverAccept(hello, serverStatic, [](const PublicKey &) { return true; });
    EXPECT_EQ(accepted.client, clientStatic.publicKey());

    const QByteArray answer = hex("ff2ee45601ec1b67310c7790404585ae697331eee1c1f8cf2419731c1fff3e6b6c5617f7363ca5e7af976f"
                                  "51f8e879e18f88");
    const auto client = SecureChannel::clientFinish(answer, repeated(0x33), clientStatic, serverStatic.publicKey());
    EXPECT_EQ(client->receiveCounter(), 1u);
    // This frame is sealed under counter 0 although the client has already received one, since
    // sending and receiving are counted apart.
    EXPECT_EQ(client->seal("ping").toHex(), "f0d4b5cc995db72915c8385d5e39afbaab574291");
}

TEST(SecureChannelTest, OnlyAHelloOf92BytesCanPass)
{
    const Ends ends;
    const QByteArray hello = SecureChannel::clientBegin(ends.client, ends.server.publicKey()).hello;
    // The sizes lie around the borders of the parts: the key ends at 32, the nonce at 44, and 60
    // would add a tag with nothing sealed before it. 91 is one byte short of a whole hello.
    for (qsizetype size : {0, 1, 31, 32, 33, 43, 59, 60, 91}) {
        EXPECT_EQ(refusal([&] { SecureChannel::serverAccept(hello.first(size), ends.server, ends.allowsClient()); }),
                  handshake)
            << size;
    }
    EXPECT_EQ(refusal([&] { SecureChannel::serverAccept(hello + '\0', ends.server, ends.allowsClient()); }), handshake);
    // These are the first and last bytes of each part: 0 and 31 of the key, 32 and 43 of the
    // nonce, 44 and 75 of the sealed key, 76 and 91 of the tag.
    for (qsizetype at : {0, 31, 32, 43, 44, 75, 76, 91}) {
        QByteArray tampered = hello;
        // The bit matters at position 31. X25519 ignores the top bit of a public key's last byte,
        // so flipping 0x80 there would leave the agreement unchanged, while 0x40 alters it.
        tampered[at] = char(tampered[at] ^ 0x40);
        EXPECT_EQ(refusal([&] { SecureChannel::serverAccept(tampered, ends.server, ends.allowsClient()); }), handshake)
            << at;
    }
    // The untouched hello still passes, which shows that the refusals above came from the changes
    // and not from the keys.
    EXPECT_EQ(refusal([&] { SecureChannel::serverAccept(hello, ends.server, ends.allowsClient()); }),
              QStringLiteral("(accepted)"));
}

TEST(SecureChannelTest, ASealedKeyOfAnotherLengthIsNoHello)
{
    // Hellos sealed properly under the hello key, but holding 31 or 33 bytes: they open,
    // and are still refused, since what they hold is no key.
    const Ends ends;
    for (qsizetype length : {31, 33}) {
        const auto ephemeral = PrivateKey::generate();
        // Derives the hello key from the agreement of the ephemeral key with the server's
        // long-lived key, using the hello salt, no info and 32 bytes of output.
        const QByteArray helloKey = hkdfSha256(ephemeral.sharedSecret(ends.server.publicKey()),
                                               ChannelLabels::helloSalt.toByteArray(), QByteArray(), 32);
        const QByteArray iv = Curve25519::randomBytes(12);
        // Such a hello is 32 + 12 + length + 16 bytes long, which gives 91 or 93, so it misses the
        // size of 92 as well.
        const QByteArray hello = ephemeral.publicKey().rawRepresentation() + iv
                                 + ChaChaPoly::seal(helloKey, iv, QByteArray(length, 'k'));
        EXPECT_EQ(refusal([&] { SecureChannel::serverAccept(hello, ends.server, ends.allowsClient()); }), handshake)
            << length;
    }
    // The same built with 32 bytes passes: the construction above is the client's own.
    const auto ephemeral = PrivateKey::generate();
    const QByteArray helloKey = hkdfSha256(ephemeral.sharedSecret(ends.server.publicKey()),
                                           ChannelLabels::helloSalt.toByteArray(), QByteArray(), 32);
    const QByteArray iv = Curve25519::randomBytes(12);
    const QByteArray hello = ephemeral.publicKey().rawRepresentation() + iv
                             + ChaChaPoly::seal(helloKey, iv, ends.client.publicKey().rawRepresentation());
    EXPECT_EQ(SecureChannel::serverAccept(hello, ends.server, ends.allowsClient()).client, ends.client.publicKey());
}

TEST(SecureChannelTest, AClientTheServerDoesNotKnowIsAnUnknownDevice)
{
    const Ends ends;
    const auto begun = SecureChannel::clientBegin(ends.client, ends.server.publicKey());
    bool unknown = false;
    // Starts as a key that is not the client's, so the comparison below can only hold if the
    // function was called and given the right key.
    PublicKey asked = ends.server.publicKey();
    // Catches by type instead of comparing a sentence, because callers can tell this case from a
    // failed handshake only by its own exception type.
    try {
        SecureChannel::serverAccept(begun.hello, ends.server, [&](const PublicKey &key) {
            asked = key;
            return false;
        });
    } catch (const SecureChannel::UnknownDevice &) {
        unknown = true;
    }
    EXPECT_TRUE(unknown);
    EXPECT_EQ(asked, ends.client.publicKey()) << "the test is asked about the client's long-lived key";

    // A client that pinned another server sends a hello this server cannot open: that is
    // a failed handshake, not an unknown device.
    const auto elsewhere = SecureChannel::clientBegin(ends.client, PrivateKey::generate().publicKey());
    // The function passed here would allow this client, so the refusal has to come from the hello
    // itself.
    EXPECT_EQ(refusal([&] { SecureChannel::serverAccept(elsewhere.hello, ends.server, ends.allowsClient()); }),
              handshake);
}

TEST(SecureChannelTest, AnAnswerIsCheckedPartByPart)
{
    const Ends ends;
    const auto begun = SecureChannel::clientBegin(ends.client, ends.server.publicKey());
    const auto accepted = SecureChannel::serverAccept(begun.hello, ends.server, ends.allowsClient());
    // Each try reuses the same hello and ephemeral key, so a refused answer must not spoil them
    // for the good one at the end.
    const auto finish = [&](const QByteArray &answer) {
        return refusal([&] {
            SecureChannel::clientFinish(answer, begun.ephemeral, ends.client, ends.server.publicKey());
        });
    };
    // With no byte after the 32 of the key there is no frame at all, which counts as a failed
    // handshake and not as a short frame.
    for (qsizetype size : {0, 32})
        EXPECT_EQ(finish(accepted.answer.first(size)), handshake) << size;
    // These leave frames of 1, 8 and 15 bytes, all below the length of a tag.
    for (qsizetype size : {33, 40, 47})
        EXPECT_EQ(finish(accepted.answer.first(size)), tooShort) << size;
    // From 48 - 32 = 16 bytes on, the frame is long enough to be tried, and it fails because its
    // end is cut off.
    for (qsizetype size : {48, 49})
        EXPECT_EQ(finish(accepted.answer.first(size)), notAuthentic) << size;
    // Covers the whole frame: 32 and 33 are the confirmation, 34 to 49 its tag. The key before it
    // is exchanged as a whole further down.
    for (qsizetype at = 32; at < 50; ++at) {
        QByteArray tampered = accepted.answer;
        tampered[at] = char(tampered[at] ^ 1);
        EXPECT_EQ(finish(tampered), notAuthentic) << at;
    }
    // Another server's answer (its ephemeral key changed) derives other keys.
    QByteArray otherEphemeral = accepted.answer;
    otherEphemeral.replace(0, 32, PrivateKey::generate().publicKey().rawRepresentation());
    EXPECT_EQ(finish(otherEphemeral), notAuthentic);
    // A client whose own key is not the one in the hello derives other keys too.
    EXPECT_EQ(refusal([&] {
                  SecureChannel::clientFinish(accepted.answer, begun.ephemeral, PrivateKey::generate(),
                                              ends.server.publicKey());
              }),
              notAuthentic);

    // A confirmation that authenticates but is not the agreed text.
    const PrivateKey serverEphemeral = PrivateKey::generate();
    // Works out the server's side by hand from the client's private keys, which give the same
    // three secrets. The session keys are therefore right, and only the text will be wrong.
    const QByteArray es = begun.ephemeral.sharedSecret(ends.server.publicKey());
    const QByteArray ee = begun.ephemeral.sharedSecret(serverEphemeral.publicKey());
    const QByteArray se = ends.client.sharedSecret(serverEphemeral.publicKey());
    const auto keys = SecureChannel::mix(es, ee, se);
    // Seals with the server's sending key from counter 0, exactly where the client expects the
    // confirmation.
    const auto forger = SecureChannel::SessionMaker::make(keys.serverToClient, keys.clientToServer);
    // "no" has 2 bytes like the real confirmation, so it is the text and not the size that is
    // refused.
    EXPECT_EQ(finish(serverEphemeral.publicKey().rawRepresentation() + forger->seal("no")), handshake);
    EXPECT_EQ(finish(accepted.answer), QStringLiteral("(accepted)"));
}

TEST(SecureChannelTest, TamperedReplayedAndReorderedFramesAreRefused)
{
    const Ends ends;
    const Connected connected = connect(ends);
    const QByteArray first = connected.client->seal("first");
    const QByteArray second = connected.client->seal("second");

    // Reordered: the second frame cannot open where the first belongs.
    EXPECT_EQ(refusal([&] { connected.server->open(second); }), notAuthentic);
    EXPECT_EQ(connected.server->receiveCounter(), 0u) << "a refused frame leaves the counter";
    // Tampered anywhere, ciphertext or tag.
    for (qsizetype at = 0; at < first.size(); ++at) {
        // Positions 0 to 4 are the ciphertext of "first" and 5 to 20 its tag. None of these 21
        // refusals may advance the counter, or the untouched frame could not open afterwards.
        QByteArray tampered = first;
        tampered[at] = char(tampered[at] ^ 0x80);
        EXPECT_EQ(refusal([&] { connected.server->open(tampered); }), notAuthentic) << at;
    }
    // The 20 bytes left are still more than a tag, so this fails as not authentic and not as too
    // short.
    EXPECT_EQ(refusal([&] { connected.server->open(first.chopped(1)); }), notAuthentic);
    EXPECT_EQ(refusal([&] { connected.server->open(first + 'x'); }), notAuthentic);
    EXPECT_EQ(connected.server->open(first), "first");
    // Replayed: once opened, the same frame no longer fits the counter.
    EXPECT_EQ(refusal([&] { connected.server->open(first); }), notAuthentic);
    // The frame that was refused above opens now that the counter has reached 1: it was only
    // early, and the refusal did not use it up.
    EXPECT_EQ(connected.server->open(second), "second");
    // A frame the server itself sealed does not open as the client's.
    EXPECT_EQ(refusal([&] { connected.server->open(connected.server->seal("echo")); }), notAuthentic);
}

TEST(SecureChannelTest, EmptyAndShortFrames)
{
    const Connected connected = connect(Ends());
    const QByteArray empty = connected.client->seal(QByteArray());
    // Without text the frame is only its tag, so 16 bytes is the least that open can accept.
    EXPECT_EQ(empty.size(), 16);
    EXPECT_EQ(refusal([&] { connected.server->open(empty.first(15)); }), tooShort);
    EXPECT_EQ(refusal([&] { connected.server->open(QByteArray()); }), tooShort);
    EXPECT_EQ(connected.server->receiveCounter(), 0u);
    EXPECT_EQ(connected.server->open(empty), QByteArray());
    // An empty frame takes a counter like any other, so a receiver that skipped it would fall out
    // of step.
    EXPECT_EQ(connected.server->receiveCounter(), 1u);
}

TEST(SecureChannelTest, AFrameTooLargeForTheWireIsNeverSealed)
{
    const Connected connected = connect(Ends());
    // The wire's limit applies to the sealed frame, so the text has to leave room for the tag.
    const qsizetype largest = qsizetype(Wire::Framer::largestMessage) - SecureChannel::tagSize;
    const QByteArray tooLarge(largest + 1, 'x');
    try {
        connected.client->seal(tooLarge);
        ADD_FAILURE() << "sealed";
    } catch (const BrevastolError &error) {
        // Compares the sentence before the number is put in, so %@ still stands in the place of
        // the size.
        EXPECT_EQ(error.englishFormat(),
                  QStringLiteral("A message of %@ bytes is larger than any Brevastol message may be, so it was not sent."));
    }
    // Had the refused message taken counter 0, the next frame would be sealed under 1 while the
    // peer still waited for 0, and nothing after it would open.
    EXPECT_EQ(connected.client->sendCounter(), 0u) << "the peer's counter stays in step";
    const QByteArray sealed = connected.client->seal(QByteArrayView(tooLarge).first(largest));
    EXPECT_EQ(sealed.size(), Wire::Framer::largestMessage);
    EXPECT_EQ(connected.server->open(sealed).size(), largest);
}

TEST(SecureChannelTest, ACounterAtTheEndOfItsRangeRefusesRatherThanWraps)
{
    const auto keys = SecureChannel::mix(QByteArray(32, 'a'), QByteArray(32, 'b'), QByteArray(32, 'c'));
    auto sender = SecureChannel::SessionMaker::make(keys.clientToServer, keys.serverToClient);
    auto receiver = SecureChannel::SessionMaker::make(keys.serverToClient, keys.clientToServer);
    constexpr auto largest = std::numeric_limits<std::uint64_t>::max();
    // Both ends are moved to largest - 1, the last counter that may be used, since sender and
    // receiver must agree on it.
    SecureChannel::SessionTestAccess::setCounters(*sender, largest - 1, 0);
    SecureChannel::SessionTestAccess::setCounters(*receiver, 0, largest - 1);
    // This uses up largest - 1 and leaves both counters at largest, which only marks the end.
    EXPECT_EQ(receiver->open(sender->seal("last")), "last");
    EXPECT_EQ(refusal([&] { sender->seal("one more"); }),
              QStringLiteral("The connection has sent as many frames as its keys allow."));
    // The counter stays where it is. Going round to 0 would repeat the nonces of the first frames
    // under the same key.
    EXPECT_EQ(sender->sendCounter(), largest);
    // Nothing opens under the counter that is never sealed with, not even a frame sealed
    // under counter 0 that a wrapped counter would have reused.
    auto wrapped = SecureChannel::SessionMaker::make(keys.clientToServer, keys.serverToClient);
    // The new session has the sender's keys but starts at 0, so its first frame is the one a
    // wrapped counter would have produced again.
    EXPECT_EQ(refusal([&] { receiver->open(wrapped->seal("again")); }), notAuthentic);
}

TEST(SecureChannelTest, FramesSealedFromManyThreadsGetDistinctNonces)
{
    const Connected connected = connect(Ends());
    constexpr int threads = 4;
    constexpr int each = 200;
    // Guards only the set. Sealing happens before it is taken, so the threads really meet inside
    // the session.
    std::mutex lock;
    QSet<QByteArray> frames;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            for (int i = 0; i < each; ++i) {
                // The same plaintext under the same nonce would give the same frame.
                const QByteArray frame = connected.client->seal("same");
                std::lock_guard guard(lock);
                frames.insert(frame);
            }
        });
    }
    // The workers use the locals by reference, so they must have ended before the set is read and
    // before the function returns.
    for (auto &worker : workers)
        worker.join();
    // 4 threads with 200 frames each give 800 entries. A nonce used twice would make two frames
    // equal and the set smaller.
    EXPECT_EQ(frames.size(), threads * each);
    EXPECT_EQ(connected.client->sendCounter(), std::uint64_t(threads * each));
}

// The server's long-lived key is shared by every connection's handshake at once.
TEST(SecureChannelTest, HandshakesOnManyThreadsShareTheServerKey)
{
    // All workers read these two keys without a lock, so computing an agreement must not change
    // the key object.
    const Ends ends;
    constexpr int threads = 4;
    constexpr int each = 25;
    // Atomic because the workers add to it at the same time. It is compared once, after they have
    // been joined.
    std::atomic<int> connected{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            for (int i = 0; i < each; ++i) {
                const Connected pair = connect(ends);
                if (pair.server->open(pair.client->seal("hi")) == "hi")
                    ++connected;
            }
        });
    }
    for (auto &worker : workers)
        worker.join();
    EXPECT_EQ(connected.load(), threads * each);
}
