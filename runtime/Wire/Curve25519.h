#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <memory>
#include <optional>

struct evp_pkey_st;

namespace brevastol {

// X25519 key agreement keys (RFC 7748), as the secure channel, pairing and the two key
// files use them: 32 raw bytes each, written as standard base64 with padding (44
// characters) wherever they are stored or shown.
namespace Curve25519 {

inline constexpr qsizetype keySize = 32;

class PublicKey {
public:
    // Any 32 bytes are a public key (the top bit of the last byte is ignored in the
    // agreement, as RFC 7748 asks); any other length is none.
    static std::optional<PublicKey> fromRaw(QByteArrayView raw);
    // Strict standard base64 of exactly 32 bytes; anything else is none.
    static std::optional<PublicKey> fromBase64(const QString &text);

    const QByteArray &rawRepresentation() const { return m_raw; }
    // The text by which a paired device or server is known everywhere.
    QString base64() const;

    bool operator==(const PublicKey &other) const { return m_raw == other.m_raw; }

private:
    explicit PublicKey(QByteArray raw) : m_raw(std::move(raw)) {}

    QByteArray m_raw;
};

// A private key. Copies share one immutable key; its bytes are wiped when the last copy goes.
class PrivateKey {
public:
    // A fresh key from the system's cryptographically secure generator. Throws
    // BrevastolError when the generator refuses.
    static PrivateKey generate();
    // Any 32 bytes are a private key; any other length is none.
    static std::optional<PrivateKey> fromRaw(QByteArrayView raw);
    static std::optional<PrivateKey> fromBase64(const QString &text);

    // The secret itself, for the key file only.
    QByteArray rawRepresentation() const;
    QString base64() const;
    const PublicKey &publicKey() const { return m_public; }

    // The 32-byte shared secret with the peer's key. Throws BrevastolError "The
    // connection's keys could not be agreed." when the agreement fails, as it does for
    // a peer key of small order, whose secret would be all zeros.
    QByteArray sharedSecret(const PublicKey &peer) const;

private:
    PrivateKey(std::shared_ptr<evp_pkey_st> key, PublicKey publicKey);

    std::shared_ptr<evp_pkey_st> m_key;
    PublicKey m_public;
};

// Strict standard base64 with padding; none for anything that is not.
std::optional<QByteArray> decodeBase64(const QString &text);

// Fills a buffer from the system's cryptographically secure generator; throws
// BrevastolError when the generator refuses.
QByteArray randomBytes(qsizetype count);

// Overwrites the bytes of a buffer that held a secret.
void wipe(QByteArray &secret);

} // namespace Curve25519

} // namespace brevastol
