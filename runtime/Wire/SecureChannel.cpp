/*
 * Carries out both ends of a handshake that turns three key agreements into a session with one key
 * per direction. The client begins by sending a fresh ephemeral key and its static key sealed to
 * the server; the server opens that, asks whether the client is allowed, and answers with its own
 * ephemeral key and a sealed confirmation. The client then finishes with the ephemeral key from
 * its first step, deriving the same keys and checking the confirmation. Intermediate secrets are
 * wiped once used.
 */
#include "Wire/SecureChannel.h"

#include "SQLite/DatabaseKey.h"
#include "Wire/ChaChaPoly.h"
#include "Wire/ChannelLabels.h"
#include "Support/BrevastolError.h"

namespace brevastol::SecureChannel {

namespace {

using Curve25519::PrivateKey;
using Curve25519::PublicKey;

[[noreturn]] void throwHandshake()
{
    throw BrevastolError(QStringLiteral("The connection did not complete the handshake."));
}

QByteArray label(QByteArrayView text)
{
    return text.toByteArray();
}

// The hello key: the one agreement the client can make before it has heard the server.
QByteArray helloKey(QByteArray secret)
{
    QByteArray key = hkdfSha256(secret, label(ChannelLabels::helloSalt), QByteArray(), 32);
    // Both callers pass a temporary, so no other copy is left with them; a caller that kept the
    // secret would have to wipe its own.
    Curve25519::wipe(secret);
    return key;
}

// A ChaCha20-Poly1305 message in combined form (nonce, ciphertext, tag) with a random
// nonce: how the client's static key travels in the hello.
QByteArray sealCombined(const QByteArray &key, QByteArrayView plaintext)
{
    const QByteArray iv = Curve25519::randomBytes(nonceSize);
    return iv + ChaChaPoly::seal(key, iv, plaintext);
}

std::optional<QByteArray> openCombined(const QByteArray &key, QByteArrayView sealed)
{
    // Has to come before the slicing below, which requires that many bytes: 12 for the nonce and
    // 16 for the tag.
    if (sealed.size() < nonceSize + tagSize)
        return std::nullopt;
    return ChaChaPoly::open(key, sealed.first(nonceSize), sealed.sliced(nonceSize));
}

// Turns any error of a step that the peer's bytes decide into the handshake sentence.
template <typename Step>
auto orHandshake(Step &&step)
{
    try {
        return step();
    } catch (const BrevastolError &) {
        throwHandshake();
    }
}

} // namespace

Keys mix(QByteArrayView first, QByteArrayView second, QByteArrayView third)
{
    QByteArray material;
    // Room for everything at once, so that appending does not reallocate and leave unwiped secrets
    // in freed memory.
    material.reserve(first.size() + second.size() + third.size());
    material.append(first).append(second).append(third);
    QByteArray root = hkdfSha256(material, label(ChannelLabels::sessionSalt), QByteArray(), 32);
    Curve25519::wipe(material);
    // Different labels give each direction its own key. Both counters start at 0, so with a shared
    // key the first frames of the two ends would use the same key and nonce.
    Keys keys{hkdfSha256(root, QByteArray(), label(ChannelLabels::clientToServer), 32),
              hkdfSha256(root, QByteArray(), label(ChannelLabels::serverToClient), 32)};
    Curve25519::wipe(root);
    return keys;
}

Begun clientBegin(const PrivateKey &clientStatic, const PublicKey &pinnedServer)
{
    PrivateKey ephemeral = PrivateKey::generate();
    QByteArray key = helloKey(ephemeral.sharedSecret(pinnedServer));
    const QByteArray sealed = sealCombined(key, clientStatic.publicKey().rawRepresentation());
    Curve25519::wipe(key);
    // 32 bytes of ephemeral key, then 12 of nonce, 32 of sealed key and 16 of tag make the 92 of
    // helloSize.
    return Begun{ephemeral.publicKey().rawRepresentation() + sealed, ephemeral};
}

Accepted serverAccept(QByteArrayView hello, const PrivateKey &serverStatic,
                      const std::function<bool(const PublicKey &)> &isAllowed)
{
    if (hello.size() <= Curve25519::keySize)
        throwHandshake();
    const auto clientEphemeral = PublicKey::fromRaw(hello.first(Curve25519::keySize));
    if (!clientEphemeral)
        throwHandshake();
    const QByteArrayView sealed = hello.sliced(Curve25519::keySize);
    if (sealed.size() < nonceSize + tagSize)
        throwHandshake();
    // The same agreement the client made from its ephemeral key and the pinned server key, so a
    // client that pinned another key fails at the tag below.
    QByteArray key = orHandshake([&] { return helloKey(serverStatic.sharedSecret(*clientEphemeral)); });
    auto opened = openCombined(key, sealed);
    Curve25519::wipe(key);
    if (!opened)
        throwHandshake();
    const auto client = PublicKey::fromRaw(*opened);
    if (!client)
        throwHandshake();
    // An empty function refuses every client. The hello has shown only the client's public key;
    // that it holds the private half shows once a frame it sealed opens, because the session keys
    // depend on se.
    if (!isAllowed || !isAllowed(*client))
        throw UnknownDevice();

    const PrivateKey ephemeral = PrivateKey::generate();
    QByteArray es = serverStatic.sharedSecret(*clientEphemeral);
    QByteArray ee = ephemeral.sharedSecret(*clientEphemeral);
    QByteArray se = ephemeral.sharedSecret(*client);
    // es, ee and se must go in the same order as in clientFinish, or the two ends derive different
    // keys.
    Keys keys = mix(es, ee, se);
    Curve25519::wipe(es);
    Curve25519::wipe(ee);
    Curve25519::wipe(se);
    // The server sends with the server-to-client key; clientFinish passes the two the other way
    // round.
    auto session = SessionMaker::make(std::move(keys.serverToClient), std::move(keys.clientToServer));
    // Uses up send counter 0, so the server's next frame is number 1, where the client's receive
    // counter stands after opening this one.
    const QByteArray confirmation = session->seal(ChannelLabels::confirmation);
    return Accepted{ephemeral.publicKey().rawRepresentation() + confirmation, std::move(session), *client};
}

std::shared_ptr<Session> clientFinish(QByteArrayView answer, const PrivateKey &ephemeral,
                                      const PrivateKey &clientStatic, const PublicKey &pinnedServer)
{
    if (answer.size() <= Curve25519::keySize)
        throwHandshake();
    const auto serverEphemeral = PublicKey::fromRaw(answer.first(Curve25519::keySize));
    if (!serverEphemeral)
        throwHandshake();
    QByteArray es = ephemeral.sharedSecret(pinnedServer);
    QByteArray ee = ephemeral.sharedSecret(*serverEphemeral);
    QByteArray se = clientStatic.sharedSecret(*serverEphemeral);
    Keys keys = mix(es, ee, se);
    Curve25519::wipe(es);
    Curve25519::wipe(ee);
    Curve25519::wipe(se);
    auto session = SessionMaker::make(std::move(keys.clientToServer), std::move(keys.serverToClient));
    // Opens only if the server derived the same keys, which takes the private half of the pinned
    // key for es. A frame that does not authenticate is refused by open itself, before the
    // comparison.
    const QByteArray confirmation = session->open(answer.sliced(Curve25519::keySize));
    if (confirmation != ChannelLabels::confirmation)
        throwHandshake();
    return session;
}

} // namespace brevastol::SecureChannel
