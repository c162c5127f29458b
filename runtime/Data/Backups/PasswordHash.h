#pragma once

#include <QString>
#include <QtGlobal>

namespace brevastol {

// Password hashes that applications keep in their own fields: PBKDF2 with
// HMAC-SHA-256 over the password's UTF-8 bytes, a fresh 16-byte salt and 32
// derived bytes, written as one text that carries everything needed to check it:
//
//   brevastol1$<rounds>$<salt in Base64>$<derived bytes in Base64>
//
// Checking uses the round count written in the text, so hashes made with an older
// count keep verifying; needsRehashing tells the application to replace them while
// it holds the typed password. Everything here may run on any thread.
namespace PasswordHash {

// The round count of new hashes.
inline constexpr qint64 iterations = 600000;

// A new hash text. Throws a BrevastolError when no random salt can be drawn or the
// round count is outside 1 to 4,294,967,295, the range of the standard's counter.
QString hash(const QString &password, qint64 rounds = iterations);

// Whether the password matches the stored text. A text that is not a valid hash text
// (empty, damaged, another scheme, a round count outside the counter's range) never
// matches; this never fails.
bool verify(const QString &password, const QString &storedHash);

// True for a text that is not a valid hash text and for one made with fewer rounds
// than `iterations`.
bool needsRehashing(const QString &storedHash);

} // namespace PasswordHash
} // namespace brevastol
