/*
 * Wraps OpenSSL's X25519 keys in value types and supplies the strict base64, random bytes and
 * wiping they rely on. Key text goes through decodeBase64 into fromRaw, which checks the length
 * before OpenSSL sees the bytes. A PrivateKey derives its public half once, when it is built, and
 * sharedSecret combines it with a peer's PublicKey. Malformed input yields an empty optional,
 * while a refusing generator or a failed agreement throws BrevastolError.
 */
#include "Wire/Curve25519.h"

#include "Support/BrevastolError.h"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace brevastol::Curve25519 {

namespace {

using KeyContext = std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)>;
using OwnedKey = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

const auto *bytesOf(QByteArrayView view)
{
    return reinterpret_cast<const unsigned char *>(view.data());
}

[[noreturn]] void throwNotAgreed(const char *detail)
{
    // OpenSSL's error queue belongs to the thread and outlives the failed call, so it is emptied
    // here before a later, unrelated OpenSSL call on this thread could find the old entry.
    ERR_clear_error();
    throw BrevastolError(QStringLiteral("The connection's keys could not be agreed."), {},
                         QString::fromLatin1(detail));
}

} // namespace

std::optional<QByteArray> decodeBase64(const QString &text)
{
    // Characters outside Latin-1 are lost in this conversion, which is why the check below also
    // turns the result back and compares it with the text.
    const QByteArray encoded = text.toLatin1();
    auto decoded = QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
    // Only the one spelling that encoding gives back counts: no missing padding, no
    // line breaks, no letters outside the alphabet.
    if (!decoded || decoded.decoded.toBase64() != encoded || QString::fromLatin1(encoded) != text)
        return std::nullopt;
    return decoded.decoded;
}

QByteArray randomBytes(qsizetype count)
{
    QByteArray bytes(count, '\0');
    // RAND_bytes reports success only with 1. A count of zero skips it and gives an empty buffer.
    if (count > 0 && RAND_bytes(reinterpret_cast<unsigned char *>(bytes.data()), int(count)) != 1)
        throw BrevastolError(QStringLiteral("A new key could not be made: this computer's random number generator refused."),
                             {}, QStringLiteral("RAND_bytes failed"));
    return bytes;
}

void wipe(QByteArray &secret)
{
    // A buffer still shared with another holder is theirs to wipe; detaching here would
    // only wipe a fresh copy.
    if (!secret.isEmpty() && secret.isDetached())
        OPENSSL_cleanse(secret.data(), size_t(secret.size()));
    // Runs in both cases: a shared buffer is merely let go of here, and its bytes stay intact for
    // the other holder.
    secret.clear();
}

std::optional<PublicKey> PublicKey::fromRaw(QByteArrayView raw)
{
    if (raw.size() != keySize)
        return std::nullopt;
    return PublicKey(raw.toByteArray());
}

std::optional<PublicKey> PublicKey::fromBase64(const QString &text)
{
    const auto raw = decodeBase64(text);
    if (!raw)
        return std::nullopt;
    return fromRaw(*raw);
}

QString PublicKey::base64() const
{
    return QString::fromLatin1(m_raw.toBase64());
}

PrivateKey::PrivateKey(std::shared_ptr<evp_pkey_st> key, PublicKey publicKey)
    : m_key(std::move(key)), m_public(std::move(publicKey))
{
}

PrivateKey PrivateKey::generate()
{
    QByteArray raw = randomBytes(keySize);
    auto key = fromRaw(raw);
    // OpenSSL keeps its own copy of the key bytes, so this one can go. Wiping before the check
    // below covers the failure path too.
    wipe(raw);
    if (!key)
        throw BrevastolError(QStringLiteral("A new key could not be made: this computer's random number generator refused."),
                             {}, QStringLiteral("EVP_PKEY_new_raw_private_key failed"));
    return *key;
}

std::optional<PrivateKey> PrivateKey::fromRaw(QByteArrayView raw)
{
    if (raw.size() != keySize)
        return std::nullopt;
    // The shared pointer carries EVP_PKEY_free as its deleter, so the OpenSSL key is freed once,
    // when the last PrivateKey copy lets go of it.
    std::shared_ptr<EVP_PKEY> key(EVP_PKEY_new_raw_private_key(EVP_PKEY_X25519, nullptr, bytesOf(raw), size_t(keySize)),
                                  EVP_PKEY_free);
    if (!key) {
        ERR_clear_error();
        return std::nullopt;
    }
    QByteArray publicRaw(keySize, '\0');
    // Goes in as the room in the buffer and comes back as the number of bytes written, hence the
    // second comparison after the call.
    size_t length = size_t(keySize);
    if (EVP_PKEY_get_raw_public_key(key.get(), reinterpret_cast<unsigned char *>(publicRaw.data()), &length) != 1
        || length != size_t(keySize))
        return std::nullopt;
    // Dereferencing without a check holds because publicRaw was made with exactly keySize bytes,
    // the one condition PublicKey::fromRaw sets.
    return PrivateKey(std::move(key), *PublicKey::fromRaw(publicRaw));
}

std::optional<PrivateKey> PrivateKey::fromBase64(const QString &text)
{
    auto raw = decodeBase64(text);
    if (!raw)
        return std::nullopt;
    auto key = fromRaw(*raw);
    // Reached whether or not fromRaw accepted the bytes, so a decoded secret of the wrong length
    // is wiped as well.
    wipe(*raw);
    return key;
}

QByteArray PrivateKey::rawRepresentation() const
{
    QByteArray raw(keySize, '\0');
    size_t length = size_t(keySize);
    if (EVP_PKEY_get_raw_private_key(m_key.get(), reinterpret_cast<unsigned char *>(raw.data()), &length) != 1
        || length != size_t(keySize))
        throw BrevastolError(QStringLiteral("The connection's keys could not be agreed."), {},
                             QStringLiteral("EVP_PKEY_get_raw_private_key failed"));
    return raw;
}

QString PrivateKey::base64() const
{
    QByteArray raw = rawRepresentation();
    const QString text = QString::fromLatin1(raw.toBase64());
    // Only the raw copy is wiped; the returned text still holds the secret and is the caller's to
    // look after.
    wipe(raw);
    return text;
}

QByteArray PrivateKey::sharedSecret(const PublicKey &peer) const
{
    const QByteArray &peerRaw = peer.rawRepresentation();
    OwnedKey peerKey(EVP_PKEY_new_raw_public_key(EVP_PKEY_X25519, nullptr, bytesOf(peerRaw), size_t(peerRaw.size())),
                     EVP_PKEY_free);
    if (!peerKey)
        throwNotAgreed("EVP_PKEY_new_raw_public_key failed");
    KeyContext context(EVP_PKEY_CTX_new(m_key.get(), nullptr), EVP_PKEY_CTX_free);
    // The order matters: a context must be initialised for derivation before it takes a peer, and
    // the short-circuit stops at the first step that fails.
    if (!context || EVP_PKEY_derive_init(context.get()) != 1 || EVP_PKEY_derive_set_peer(context.get(), peerKey.get()) != 1)
        throwNotAgreed("EVP_PKEY_derive_set_peer failed");
    QByteArray secret(keySize, '\0');
    size_t length = size_t(keySize);
    // OpenSSL refuses a result of all zeros, which a peer key of small order gives.
    if (EVP_PKEY_derive(context.get(), reinterpret_cast<unsigned char *>(secret.data()), &length) != 1
        || length != size_t(keySize)) {
        // Must come before the throw, since throwNotAgreed does not return and the buffer may
        // already hold part of a result.
        wipe(secret);
        throwNotAgreed("EVP_PKEY_derive failed");
    }
    return secret;
}

} // namespace brevastol::Curve25519
