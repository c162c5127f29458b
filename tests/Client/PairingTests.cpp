/*
 * Runs both ends of pairing in one process and checks what each learns. The client commits to its
 * short-lived offer, the server answers with its own, the client reveals its offer with its
 * long-lived key sealed, and the server seals its long-lived key in return. Both ends derive the
 * same eight-digit code and matching sessions from the two offers. The order matters: the
 * commitment must reach the server before its offer leaves. Other tests take codes, frame layouts
 * and refusals one at a time, and the last one carries stored pairings on into the channel.
 */
#include "Wire/ChannelLabels.h"
#include "Client/ClientIdentityStore.h"
#include "Wire/PairingStore.h"
#include "Wire/SecureChannel.h"
#include "Wire/WireMessage.h"
#include "TestSupport.h"
#include "../Server/WireTestSupport.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using namespace brevastol;
using brevastol::test::hex;
using brevastol::test::refusal;
using Curve25519::PrivateKey;
using Curve25519::PublicKey;
using SecureChannel::Pairing;
namespace Frames = SecureChannel::PairingFrames;

namespace {

// The answer to pieces of the wrong length and to a reveal that does not match its commitment.
const QString handshake = QStringLiteral("The connection did not complete the handshake.");
// The answer when a sealed part does not open under the session's key.
const QString notAuthentic = QStringLiteral("The connection sent a frame that does not authenticate.");

// Thirty-two equal bytes give the same key on each run, which the fixed expected values below
// need. The result is dereferenced unchecked, so the input must stay a length that fromRaw
// accepts.
PrivateKey repeated(char byte)
{
    return *PrivateKey::fromRaw(QByteArray(32, byte));
}

// What the server operator sees and what the client shows.
struct Outcome {
    // The two codes are what people compare; pairEnds records them without comparing, so each test
    // decides what to expect.
    QString serverCode;
    QString clientCode;
    // Each end's view of the other's long-lived key, as read from a sealed frame and not copied
    // from the input.
    std::optional<PublicKey> clientKeyAtServer;
    std::optional<PublicKey> serverKeyAtClient;
};

// The whole pairing road between two in-process ends, frame by frame, as the transport and
// the wire client carry it. `meddle` may change any frame on its way (index 1 to 4).
Outcome pairEnds(const PrivateKey &clientStatic, const PrivateKey &serverStatic, const QString &deviceName,
                 const std::function<void(int, QByteArray &)> &meddle = {})
{
    // Takes the frame by value, so a change made by `meddle` reaches the receiver while the
    // sender's state stays as it was.
    const auto carry = [&](int index, QByteArray frame) {
        if (meddle)
            meddle(index, frame);
        return frame;
    };
    Outcome outcome;
    // Client: frame 1.
    const Pairing clientPairing;
    const QByteArray frame1 = carry(1, Frames::request(clientPairing, deviceName));
    // Server: reads the marker, then the rest; answers with its offer.
    EXPECT_EQ(quint8(frame1[0]), ChannelLabels::pairingMarker);
    // The marker is already consumed here, and readRequest expects what follows it: commitment,
    // then name.
    const Frames::Request request = Frames::readRequest(QByteArrayView(frame1).sliced(1));
    // Checked on each run, so a `meddle` that alters the name in frame 1 would fail the test here
    // even if a later step refuses the pairing.
    EXPECT_EQ(request.deviceName, deviceName);
    const Pairing serverPairing;
    const QByteArray frame2 = carry(2, Frames::offer(serverPairing));
    // Client: agrees, shows the code, reveals its offer with its key.
    const Pairing::Agreed clientAgreed = clientPairing.agree(Frames::readOffer(frame2));
    // The client knows its code after frame 2, the server only after frame 3.
    outcome.clientCode = clientAgreed.code;
    // The offer goes in the open, because the server needs it to derive the session; the
    // long-lived key behind it is sealed with that session.
    const QByteArray frame3 = carry(3, Frames::reveal(clientPairing, *clientAgreed.session, clientStatic.publicKey()));
    // Server: checks the reveal against the commitment, and only now knows the code.
    const Frames::Revealed revealed = Frames::readReveal(serverPairing, frame3, request.commitment);
    outcome.serverCode = revealed.agreed.code;
    outcome.clientKeyAtServer = revealed.client;
    // Reached only when readReveal accepted frame 3, so the server's long-lived key is not sent to
    // a client whose reveal failed.
    const QByteArray frame4 = carry(4, Frames::identity(*revealed.agreed.session, serverStatic.publicKey()));
    outcome.serverKeyAtClient = Frames::readIdentity(*clientAgreed.session, frame4);
    return outcome;
}

} // namespace

TEST(PairingTest, DigitsOfKnownKeys)
{
    const struct {
        const char *firstBytes;
        const char *code;
    } cases[] = {
        {"0000000000000000", "00000000"},
        {"0000000005f5e100", "00000000"}, // exactly 100,000,000
        {"ffffffffffffffff", "09551615"}, // 18,446,744,073,709,551,615 mod 100,000,000
        {"0000000000000001", "00000001"},
        {"000000000098967f", "09999999"},
        {"0000000005f5e0ff", "99999999"},
    };
    for (const auto &c : cases) {
        // The code is the first eight bytes as a big-endian number, modulo 100,000,000, padded
        // with zeros to eight digits. 0x98967f is 9,999,999 and gives "09999999". The 24 bytes
        // after them are filler that must not change the result.
        const QByteArray key = hex(c.firstBytes) + QByteArray(24, '\x5a');
        EXPECT_EQ(Pairing::digits(key), QLatin1String(c.code)) << c.firstBytes;
    }
    EXPECT_EQ(Pairing::grouped(QStringLiteral("00000000")), QStringLiteral("0000 0000"));
    EXPECT_EQ(Pairing::grouped(QStringLiteral("09551615")), QStringLiteral("0955 1615"));
    // Random keys check the form only: eight digits, leading zeros kept, and nine characters once
    // grouped.
    for (int i = 0; i < 20; ++i) {
        const QString code = Pairing::digits(Curve25519::randomBytes(32));
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9]{8}$")).match(code).hasMatch()) << code.toStdString();
        const QString grouped = Pairing::grouped(code);
        EXPECT_EQ(grouped.size(), 9);
        EXPECT_EQ(grouped[4], QLatin1Char(' '));
    }
}

// Against values computed independently (Python's cryptography package) for two fixed keys.
TEST(PairingTest, AgreementMatchesKnownAnswers)
{
    const Pairing a(repeated(5));
    const Pairing b(repeated(6));
    EXPECT_EQ(a.offer().toHex(), "50a61409b1ddd0325e9b16b700e719e9772c07000b1bd7786e907c653d20495d");
    EXPECT_EQ(a.commitment().toHex(), "41a45041ad2505a57c47f2146390c71d1ad99c9bea71772836ca7dfa7089e128");
    const Pairing::Agreed atA = a.agree(b.offer());
    const Pairing::Agreed atB = b.agree(a.offer());
    EXPECT_EQ(atA.code, QStringLiteral("62440832"));
    EXPECT_EQ(atB.code, QStringLiteral("62440832"));
    // a's offer is the smaller, so a sends under the first label.
    const QByteArray firstKey = hex("0a099cb83596fde7a0c53a2a2f3266f21cbad96108be9714eb96b4a9b4377236");
    // This end only opens, so the second key is the one that counts here. Opening a's first
    // message with it shows which key a sends under, which a round trip between a and b would not.
    auto reader = SecureChannel::SessionMaker::make(QByteArray(32, '\0'), firstKey);
    EXPECT_EQ(reader->open(atA.session->seal("from a")), "from a");
}

// Frames 3 and 4 built by the independent implementation for the same two keys, the
// client's long-lived key 24… and the server's 42…. The same bytes seed the fuzz target.
TEST(PairingTest, FramesBuiltElsewhereAreUnderstood)
{
    const Pairing client(repeated(5));
    const Pairing server(repeated(6));
    // The first 32 bytes are the client's offer in the open, the same as in the known answers
    // above. The 48 behind it are the sealed key: 32 bytes and 16 that authenticate it.
    const QByteArray reveal = hex("50a61409b1ddd0325e9b16b700e719e9772c07000b1bd7786e907c653d20495dbfdb07a3df7d8b197a25a1"
                                  "6da98f6da88e5e4548adf36fc3dcf6b60dccea8d8cf5686490e3b1fa6db61d0502f59f08bb");
    // The server's session is derived inside, from its own pair and the offer in the frame, after
    // the offer was checked against the commitment.
    const auto revealed = Frames::readReveal(server, reveal, client.commitment());
    EXPECT_EQ(revealed.client, repeated(0x24).publicKey());
    EXPECT_EQ(revealed.agreed.code, QStringLiteral("62440832"));
    // This frame has no open part: its 48 bytes are the sealed key alone.
    const QByteArray identity = hex("28907842b21731d3233ba42161aff3becc7603f992507b1ff6884def674b8839e25d79a6c5c3222ea1fe39"
                                    "d02760913b");
    // A fresh agreement gives a session that has opened nothing yet, as it must be for the
    // server's first sealed frame.
    const auto agreed = client.agree(server.offer());
    EXPECT_EQ(Frames::readIdentity(*agreed.session, identity), repeated(0x42).publicKey());
}

TEST(PairingTest, BothEndsAgreeOnTheCodeAndCrossTheirKeysWhicheverOfferIsSmaller)
{
    // The order of the two offers decides which label each end sends under. Both orders have to
    // occur, or a mistake in one of them would go unseen.
    bool sawSmallerFirst = false;
    bool sawLargerFirst = false;
    // Stops once both orders were seen. Each is equally likely, so missing one in 64 attempts has
    // a chance of about 1 in 2^63.
    for (int attempt = 0; attempt < 64 && !(sawSmallerFirst && sawLargerFirst); ++attempt) {
        const Pairing client;
        const Pairing server;
        (client.offer() < server.offer() ? sawSmallerFirst : sawLargerFirst) = true;
        const Pairing::Agreed atClient = client.agree(server.offer());
        const Pairing::Agreed atServer = server.agree(client.offer());
        EXPECT_EQ(atClient.code, atServer.code);
        EXPECT_EQ(atClient.code.size(), 8);
        EXPECT_EQ(atClient.session->sendCounter(), 0u);
        // Each direction is tried, since each has its own key; ends that took the same label would
        // fail to open each other's messages.
        EXPECT_EQ(atServer.session->open(atClient.session->seal("client key")), "client key");
        EXPECT_EQ(atClient.session->open(atServer.session->seal("server key")), "server key");
    }
    EXPECT_TRUE(sawSmallerFirst && sawLargerFirst);
}

TEST(PairingTest, OffersOfAnyOtherLengthAreRefused)
{
    const Pairing pairing;
    const QByteArray offer = Pairing().offer();
    // Lengths 0 and 31 cut the offer short, while 33 and 64 fill it up with 'x'. The start is a
    // real offer, so the length is what gets refused.
    for (qsizetype size : {0, 31, 33, 64})
        EXPECT_EQ(refusal([&] { pairing.agree(offer.left(size).leftJustified(size, 'x')); }), handshake) << size;
    // This one has the right length and passes that check; the agreement itself fails, with a
    // different sentence.
    EXPECT_EQ(refusal([&] { pairing.agree(QByteArray(32, '\0')); }),
              QStringLiteral("The connection's keys could not be agreed."));
}

// The commitment mend: the client binds itself to its offer before it sees the server's.
// A man in the middle who changes the offer afterwards, to steer the code, is refused.
TEST(PairingTest, AnOfferThatDoesNotMatchItsCommitmentIsRefused)
{
    const Pairing client;
    const Pairing server;
    const QByteArray commitment = client.commitment();
    EXPECT_EQ(commitment.size(), 32);
    EXPECT_EQ(commitment, Pairing::commitment(client.offer()));
    // The server passes the commitment as a second argument. The client calls agree without one,
    // because the server's offer is never committed to. The check must not influence the code.
    EXPECT_EQ(server.agree(client.offer(), commitment).code, client.agree(server.offer()).code);

    // A grinder tries other keys for the offer it reveals; none matches the commitment.
    for (int attempt = 0; attempt < 16; ++attempt)
        EXPECT_EQ(refusal([&] { server.agree(Pairing().offer(), commitment); }), handshake);
    // A single changed bit in an offer of the right length is enough for a mismatch.
    QByteArray flipped = client.offer();
    flipped[31] = char(flipped[31] ^ 1);
    EXPECT_EQ(refusal([&] { server.agree(flipped, commitment); }), handshake);
    // A commitment one byte short is refused, and so is an empty one: it does not count as having
    // none to check.
    EXPECT_EQ(refusal([&] { server.agree(client.offer(), commitment.chopped(1)); }), handshake);
    EXPECT_EQ(refusal([&] { server.agree(client.offer(), QByteArray()); }), handshake);

    // The same through the frames: a reveal of another offer than the one committed to.
    const QByteArray frame1 = Frames::request(client, QStringLiteral("Laptop"));
    const auto request = Frames::readRequest(QByteArrayView(frame1).sliced(1));
    const Pairing impostor;
    // The impostor agrees with the server's real offer, so its sealed key would open. Only the
    // commitment from frame 1 stands in its way.
    const auto agreed = impostor.agree(Frames::readOffer(Frames::offer(server)));
    const QByteArray grinding = Frames::reveal(impostor, *agreed.session, PrivateKey::generate().publicKey());
    EXPECT_EQ(refusal([&] { Frames::readReveal(server, grinding, request.commitment); }), handshake);
}

TEST(PairingTest, TheWholeRoadPairsTwoEnds)
{
    const PrivateKey clientStatic = PrivateKey::generate();
    const PrivateKey serverStatic = PrivateKey::generate();
    // The umlaut takes two bytes in UTF-8, so the name also tests counting by bytes on the whole
    // road.
    const Outcome outcome = pairEnds(clientStatic, serverStatic, QStringLiteral("Büro-Rechner"));
    EXPECT_EQ(outcome.serverCode, outcome.clientCode);
    EXPECT_EQ(outcome.clientKeyAtServer, clientStatic.publicKey());
    EXPECT_EQ(outcome.serverKeyAtClient, serverStatic.publicKey()) << "the long-lived key, not the ephemeral one";
}

TEST(PairingTest, FramesHaveTheirLayout)
{
    const Pairing client;
    const QString name = QStringLiteral("Café");
    const QByteArray frame1 = Frames::request(client, name);
    // The marker, 32 bytes of commitment, one byte of length and the name: 1 + 32 + 1 + 5 = 39
    // bytes for "Café", whose é takes two.
    QByteArray expected;
    expected.append(char(2));
    expected.append(client.commitment());
    expected.append(char(5)); // UTF-8 bytes of the name, not its characters
    expected.append(name.toUtf8());
    EXPECT_EQ(frame1, expected);
    EXPECT_EQ(Frames::readRequest(QByteArrayView(frame1).sliced(1)),
              (Frames::Request{client.commitment(), name}));

    const Pairing server;
    EXPECT_EQ(Frames::offer(server), QByteArray(1, char(2)) + server.offer());
    const auto agreed = client.agree(server.offer());
    // Frame 3 has no marker: 32 bytes of offer, 32 of sealed key and 16 that authenticate it make
    // 80.
    EXPECT_EQ(Frames::reveal(client, *agreed.session, PrivateKey::generate().publicKey()).size(), 80);
}

TEST(PairingTest, BrokenFramesAreRefusedWithTheirSentences)
{
    // Frame 1: a commitment cut short, a name whose count runs past the end.
    EXPECT_EQ(refusal([&] { Frames::readRequest(QByteArray(31, 'c')); }), handshake);
    // The count promises 20 bytes and only 5 follow: 32 + 1 + 5 = 38.
    QByteArray cut = QByteArray(32, 'c');
    cut.append(char(20));
    cut.append("short");
    EXPECT_EQ(cut.size(), 38);
    // "(accepted)" is what refusal() gives when nothing was thrown, so this asks for a refusal
    // without fixing its sentence.
    EXPECT_NE(refusal([&] { Frames::readRequest(cut); }), QStringLiteral("(accepted)"));
    EXPECT_NE(refusal([&] { Frames::readRequest(QByteArray(32, 'c')); }), QStringLiteral("(accepted)"))
        << "a request without a name";
    // Bytes behind the name are ignored, not refused.
    QByteArray trailing = QByteArray(32, 'c');
    WireMessage::appendText(QStringLiteral("Desk"), trailing);
    trailing.append("extra");
    EXPECT_EQ(Frames::readRequest(trailing).deviceName, QStringLiteral("Desk"));

    // Frame 2: anything that does not begin with the marker.
    const QString noOffer = QStringLiteral("The server did not offer to pair.");
    EXPECT_EQ(refusal([&] { Frames::readOffer(QByteArray()); }), noOffer);
    EXPECT_EQ(refusal([&] { Frames::readOffer(QByteArray(1, char(3))); }), noOffer);
    EXPECT_EQ(refusal([&] { Frames::readOffer(QByteArray(1, char(1)) + Pairing().offer()); }), noOffer);
    // readOffer looks at the marker alone and returns whatever follows, here nothing. The length
    // is left to agree(), which refuses an empty offer.
    EXPECT_EQ(Frames::readOffer(QByteArray(1, char(2))), QByteArray());

    // Frame 3 and 4, tampered or holding no key.
    const auto breakFrame = [](int which, int at) {
        // A negative `at` counts from the end: -1 in an 80-byte frame is byte 79. Both values are
        // captured by copy, because the returned function outlives this call.
        return [which, at](int index, QByteArray &frame) {
            if (index == which)
                frame[at < 0 ? frame.size() + at : at] = char(frame[at < 0 ? frame.size() + at : at] ^ 4);
        };
    };
    const PrivateKey clientStatic = PrivateKey::generate();
    const PrivateKey serverStatic = PrivateKey::generate();
    const QString name = QStringLiteral("Desk");
    const auto pairing = [&](const std::function<void(int, QByteArray &)> &meddle) {
        return refusal([&] { pairEnds(clientStatic, serverStatic, name, meddle); });
    };
    // Byte 5 of frame 1 lies in the commitment. The server cannot notice yet; it still sends its
    // offer and refuses at frame 3.
    EXPECT_EQ(pairing(breakFrame(1, 5)), handshake) << "a changed commitment";
    // The client's reveal still matches its commitment, but it was sealed for the changed offer,
    // so the server's session cannot open it.
    EXPECT_EQ(pairing(breakFrame(2, 5)), notAuthentic) << "a changed server offer gives other codes and keys";
    EXPECT_EQ(pairing(breakFrame(3, 5)), handshake) << "a changed reveal";
    EXPECT_EQ(pairing(breakFrame(3, -1)), notAuthentic) << "a changed sealed client key";
    EXPECT_EQ(pairing(breakFrame(4, 0)), notAuthentic);
    // Cut to 32 bytes, the offer is whole and matches its commitment, so the refusal comes from
    // the empty sealed part.
    EXPECT_EQ(pairing([](int index, QByteArray &frame) {
                  if (index == 3)
                      frame.truncate(32);
              }),
              QStringLiteral("The connection sent an encrypted frame that is too short."));
    // One byte less and the offer itself is incomplete, which is noticed before anything is
    // opened.
    EXPECT_EQ(pairing([](int index, QByteArray &frame) {
                  if (index == 3)
                      frame.truncate(31);
              }),
              handshake);

    // Sealed parts that open but hold no key.
    const Pairing client;
    const Pairing server;
    const auto atClient = client.agree(server.offer());
    const auto atServer = server.agree(client.offer(), client.commitment());
    // Sealed with the right session, so it authenticates; only the length of the content, 31 bytes
    // instead of 32, is wrong.
    const QByteArray shortKey = client.offer() + atClient.session->seal(QByteArray(31, 'k'));
    EXPECT_EQ(refusal([&] { Frames::readReveal(server, shortKey, client.commitment()); }), handshake);
    EXPECT_EQ(refusal([&] { Frames::readIdentity(*atClient.session, atServer.session->seal(QByteArray(33, 'k'))); }),
              QStringLiteral("The server's identity did not arrive whole."));
}

// Pairing followed by the channel, with the two stores on disk as the server and the
// client keep them.
TEST(PairingTest, APairedClientOpensTheChannelAndAnUnpairedOneIsRefused)
{
    const test::TemporaryFolder folder;
    PairingStore serverStore(folder.filePath(QStringLiteral("Server")));
    ClientIdentityStore clientStore(folder.filePath(QStringLiteral("Client")));

    const Outcome outcome = pairEnds(clientStore.identity(), serverStore.identity(), QStringLiteral("Reception"));
    ASSERT_EQ(outcome.serverCode, outcome.clientCode);
    // Each side has to record the other: the server the client's key with its name, the client the
    // server's key. The channel below relies on both.
    serverStore.allow(*outcome.clientKeyAtServer, QStringLiteral("Reception"));
    clientStore.pin(*outcome.serverKeyAtClient);

    // Both stores as a restart finds them.
    PairingStore serverAgain(folder.filePath(QStringLiteral("Server")));
    ClientIdentityStore clientAgain(folder.filePath(QStringLiteral("Client")));
    ASSERT_TRUE(clientAgain.pinnedServer());
    // Besides the hello, this returns a short-lived key that the client has to keep until
    // clientFinish.
    const auto begun = SecureChannel::clientBegin(clientAgain.identity(), *clientAgain.pinnedServer());
    // The callback decides whether the client's key may connect; here it asks the store read back
    // from disk.
    const auto accepted = SecureChannel::serverAccept(begun.hello, serverAgain.identity(),
                                                      [&](const PublicKey &key) { return serverAgain.isAllowed(key); });
    EXPECT_EQ(serverAgain.name(accepted.client), QStringLiteral("Reception"));
    const auto session = SecureChannel::clientFinish(accepted.answer, begun.ephemeral, clientAgain.identity(),
                                                     *clientAgain.pinnedServer());
    EXPECT_EQ(accepted.session->open(session->seal("hello")), "hello");

    // A device the server has forgotten is told so, and keeps its pin.
    serverAgain.remove(accepted.client.base64());
    const auto again = SecureChannel::clientBegin(clientAgain.identity(), *clientAgain.pinnedServer());
    // The type of the exception is what counts here: a client can tell an unknown device from
    // other failures, so no sentence is compared.
    bool unknown = false;
    try {
        SecureChannel::serverAccept(again.hello, serverAgain.identity(),
                                    [&](const PublicKey &key) { return serverAgain.isAllowed(key); });
    } catch (const SecureChannel::UnknownDevice &) {
        unknown = true;
    }
    EXPECT_TRUE(unknown);
}
