#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace brevastol {

// The client application a server hands out for clients of another build to update
// themselves ("Client.zip" in the server's resources), and the Ed25519 signature that
// travels with it. The key is made when Brevastol itself is built (a build setting): the
// server program signs with its private half, every client carries the public half and
// installs nothing it cannot verify, so a file swapped on the server's disk or a server
// that is not what it claims cannot make a client run foreign code.
//
// The answer to the clientArchive command is the 64-byte detached signature followed by
// the archive's bytes.
namespace ClientArchive {

inline constexpr qsizetype signatureSize = 64;
inline const QString fileName = QStringLiteral("Client.zip");

struct Signed {
    QByteArray archive;
    QByteArray signature;
};

// The signature of the archive under the build's key, then the archive. Throws
// BrevastolError when the signature cannot be made. Only the server program links it.
QByteArray signedAnswer(QByteArrayView archive);
QByteArray sign(QByteArrayView archive);

// Splits an answer; one too short to hold a signature throws "The new version could not
// be fetched.".
Signed read(QByteArrayView answer);
// Whether the signature is the build key's over exactly these bytes.
bool verify(QByteArrayView archive, QByteArrayView signature);
// The raw 32 bytes of the public key this program carries.
QByteArray publicKey();

} // namespace ClientArchive

} // namespace brevastol
