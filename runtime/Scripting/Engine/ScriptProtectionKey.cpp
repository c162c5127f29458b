#include "Scripting/Engine/ScriptProtectionKey.h"

#include "SQLite/DatabaseKey.h"

#ifndef BREVASTOL_SCRIPT_PROTECTION_KEY
#error "BREVASTOL_SCRIPT_PROTECTION_KEY must be given by the build"
#endif

namespace brevastol::ScriptProtectionKey {

namespace {

// Distinct from the database keys' info, so the same salt and bundle identifier never
// give a container key that also opens a database.
const QByteArray infoPrefix = QByteArrayLiteral("brevastol.payload.");
static_assert(sizeof("brevastol.payload.") - 1 == 18);
static_assert(sizeof(BREVASTOL_SCRIPT_PROTECTION_KEY) - 1 == 32);

} // namespace

const QByteArray &runtimeSecret()
{
    // Comes from the build, so the sources carry no copy of it; the writer in the
    // development environment and the readers in the player and server share it
    // because they are built from the same runtime.
    static const QByteArray secret = QByteArrayLiteral(BREVASTOL_SCRIPT_PROTECTION_KEY);
    return secret;
}

QByteArray derive(const QString &bundleIdentifier, const QByteArray &salt)
{
    return hkdfSha256(runtimeSecret(), salt, infoPrefix + bundleIdentifier.toUtf8(), 32);
}

} // namespace brevastol::ScriptProtectionKey
