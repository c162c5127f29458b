#pragma once

#include <QString>
#include <optional>

namespace brevastol {

// The backup password a user of an application chose for its backups: one keyring item
// per application, under the service "‹identifier›.backupPassword" and the account
// "backup", holding the password's UTF-8 bytes. It is never kept anywhere else.
namespace BackupPassword {

QString serviceName(const QString &applicationIdentifier);
inline const QString account = QStringLiteral("backup");

// The stored password; nothing when there is none or the keyring cannot be read, so
// a backup then falls back to the application's own key.
std::optional<QString> read(const QString &applicationIdentifier);
// Replaces the stored password in one step (a refused store keeps the old one); an
// empty password removes it. Throws a BrevastolError when the keyring refuses.
void store(const QString &password, const QString &applicationIdentifier);
// Throws a BrevastolError when the keyring refuses; a missing item is no error.
void remove(const QString &applicationIdentifier);

} // namespace BackupPassword

} // namespace brevastol
