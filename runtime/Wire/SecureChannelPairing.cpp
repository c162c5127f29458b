/*
 * Lets two ends agree on session keys and exchange their static public keys. The client first
 * sends only a hash of its ephemeral key, the server answers with its own ephemeral key, and the
 * client then reveals the key behind the hash. Both ends derive the same eight digits and a
 * session with one key per direction; the two static keys travel sealed in that session, the
 * client's with the reveal and the server's in the last frame.
 */
#include "Wire/SecureChannel.h"

#include "SQLite/DatabaseKey.h"
#include "Wire/ChannelLabels.h"
#include "Wire/WireMessage.h"
#include "Support/BrevastolError.h"

#include <QCryptographicHash>

#include <openssl/crypto.h>

namespace brevastol::SecureChannel {

namespace {

using Curve25519::PublicKey;

[[noreturn]] void throwHandshake()
{
    throw BrevastolError(QStringLiteral("The connection did not complete the handshake."));
}

// The end whose offer is the smaller, byte by byte as unsigned values, sends under the
// first label; the offers always have the same length.
bool precedes(QByteArrayView mine, QByteArrayView theirs)
{
    for (qsizetype i = 0; i < mine.size() && i < theirs.size(); ++i) {
        // Plain char is signed on some platforms, where 0x80 would rank below 0x7f. The two ends
        // must reach opposite answers, or both would send under the same label.
        const auto a = static_cast<unsigned char>(mine[i]);
        const auto b = static_cast<unsigned char>(theirs[i]);
        if (a != b)
            return a < b;
    }
    return mine.size() < theirs.size();
}

} // namespace

Pairing::Pairing() : m_ephemeral(Curve25519::PrivateKey::generate()) {}

QByteArray Pairing::offer() const
{
    return m_ephemeral.publicKey().rawRepresentation();
}

QByteArray Pairing::commitment() const
{
    return commitment(offer());
}

QByteArray Pairing::commitment(QByteArrayView offer)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // With the label hashed first, the result is not the plain SHA-256 of the offer. Its 32 bytes
    // are what readRequest() takes off the front.
    hash.addData(ChannelLabels::pairingCommitment);
    hash.addData(offer);
    return hash.result();
}

Pairing::Agreed Pairing::agree(QByteArrayView peerOffer) const
{
    const auto peer = PublicKey::fromRaw(peerOffer);
    if (!peer)
        throwHandshake();
    QByteArray secret = m_ephemeral.sharedSecret(*peer);
    // The digits and both directional keys come from this one key, so it is wiped only after the
    // last of them is made.
    QByteArray pairingKey = hkdfSha256(secret, ChannelLabels::pairingSalt.toByteArray(), QByteArray(), 32);
    Curve25519::wipe(secret);
    const bool first = precedes(offer(), peerOffer);
    const QByteArray sendLabel = (first ? ChannelLabels::firstPairing : ChannelLabels::secondPairing).toByteArray();
    const QByteArray receiveLabel = (first ? ChannelLabels::secondPairing : ChannelLabels::firstPairing).toByteArray();
    QByteArray sendKey = hkdfSha256(pairingKey, QByteArray(), sendLabel, 32);
    QByteArray receiveKey = hkdfSha256(pairingKey, QByteArray(), receiveLabel, 32);
    Agreed agreed{digits(pairingKey), SessionMaker::make(std::move(sendKey), std::move(receiveKey))};
    Curve25519::wipe(pairingKey);
    return agreed;
}

Pairing::Agreed Pairing::agree(QByteArrayView peerOffer, QByteArrayView peerCommitment) const
{
    // The revealed offer is checked before any key is derived from it. The sizes are compared
    // first because CRYPTO_memcmp reads expected.size() bytes on both sides.
    const QByteArray expected = commitment(peerOffer);
    if (peerCommitment.size() != expected.size()
        || CRYPTO_memcmp(expected.constData(), peerCommitment.data(), size_t(expected.size())) != 0)
        throwHandshake();
    return agree(peerOffer);
}

QString Pairing::digits(QByteArrayView key)
{
    // The first 8 bytes form a big-endian number, of which the last eight decimal digits are kept:
    // 00 00 00 00 00 00 01 02 gives 258 and so "00000258".
    std::uint64_t value = 0;
    for (qsizetype i = 0; i < 8 && i < key.size(); ++i)
        value = (value << 8) | static_cast<unsigned char>(key[i]);
    return QStringLiteral("%1").arg(value % 100'000'000ULL, 8, 10, QLatin1Char('0'));
}

QString Pairing::grouped(const QString &code)
{
    const qsizetype half = code.size() / 2;
    return code.left(half) + QLatin1Char(' ') + code.mid(half);
}

namespace PairingFrames {

QByteArray request(const Pairing &pairing, const QString &deviceName)
{
    QByteArray body;
    body.append(char(ChannelLabels::pairingMarker));
    body.append(pairing.commitment());
    WireMessage::appendText(deviceName, body);
    return body;
}

// Expects the body without the marker that request() writes first. A name must follow the
// commitment: exactly 32 bytes throw in readText(), while one further zero byte gives an empty
// name.
Request readRequest(QByteArrayView body)
{
    constexpr qsizetype commitmentSize = 32;
    if (body.size() < commitmentSize)
        throwHandshake();
    qsizetype position = commitmentSize;
    QString name = WireMessage::readText(body, position);
    return Request{body.first(commitmentSize).toByteArray(), std::move(name)};
}

QByteArray offer(const Pairing &pairing)
{
    QByteArray body;
    body.append(char(ChannelLabels::pairingMarker));
    body.append(pairing.offer());
    return body;
}

QByteArray readOffer(QByteArrayView body)
{
    if (body.isEmpty() || static_cast<unsigned char>(body[0]) != ChannelLabels::pairingMarker)
        throw BrevastolError(QStringLiteral("The server did not offer to pair."));
    return body.sliced(1).toByteArray();
}

// The offer stays unsealed because the reader needs it to derive the keys that open the rest. This
// must be the session's first seal, as readReveal() opens it with a new session.
QByteArray reveal(const Pairing &pairing, Session &session, const PublicKey &clientStatic)
{
    return pairing.offer() + session.seal(clientStatic.rawRepresentation());
}

Revealed readReveal(const Pairing &pairing, QByteArrayView body, QByteArrayView commitment)
{
    if (body.size() < Curve25519::keySize)
        throwHandshake();
    Pairing::Agreed agreed = pairing.agree(body.first(Curve25519::keySize), commitment);
    // This advances the receive counter, so the caller has to go on with the returned session and
    // not derive another.
    const QByteArray opened = agreed.session->open(body.sliced(Curve25519::keySize));
    const auto client = PublicKey::fromRaw(opened);
    if (!client)
        throwHandshake();
    return Revealed{std::move(agreed), *client};
}

QByteArray identity(Session &session, const PublicKey &serverStatic)
{
    return session.seal(serverStatic.rawRepresentation());
}

PublicKey readIdentity(Session &session, QByteArrayView body)
{
    const auto server = PublicKey::fromRaw(session.open(body));
    if (!server)
        throw BrevastolError(QStringLiteral("The server's identity did not arrive whole."));
    return *server;
}

} // namespace PairingFrames

} // namespace brevastol::SecureChannel
