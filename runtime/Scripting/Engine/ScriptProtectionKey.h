#pragma once

#include <QByteArray>
#include <QString>

namespace brevastol {

// The key of a protected container: derived from key material built into the runtime,
// the container's own salt and the bundle identifier of the application it belongs to,
// so a container opens only in this runtime and only for that application.
namespace ScriptProtectionKey {

// The built-in key material: 32 ASCII bytes fixed when the runtime is built.
const QByteArray &runtimeSecret();
// HKDF-SHA256 of the built-in material with the salt, and the bundle identifier as
// part of the info; 32 bytes for AES-256.
QByteArray derive(const QString &bundleIdentifier, const QByteArray &salt);

} // namespace ScriptProtectionKey
} // namespace brevastol
