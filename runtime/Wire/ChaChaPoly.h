#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

namespace brevastol {

// ChaCha20-Poly1305 (RFC 8439) with a 32-byte key, a 12-byte nonce, a 16-byte tag and
// no associated data: the one cipher of the secure channel and of pairing.
namespace ChaChaPoly {

inline constexpr qsizetype keySize = 32;
inline constexpr qsizetype nonceSize = 12;
inline constexpr qsizetype tagSize = 16;

// The ciphertext followed by the tag. Throws BrevastolError "The connection could not
// seal a frame." in the unlikely case that the cipher fails.
QByteArray seal(QByteArrayView key, QByteArrayView nonce, QByteArrayView plaintext);
// The plaintext of a ciphertext followed by its tag; nothing when it is shorter than the
// tag or does not authenticate.
std::optional<QByteArray> open(QByteArrayView key, QByteArrayView nonce, QByteArrayView sealed);

} // namespace ChaChaPoly

} // namespace brevastol
