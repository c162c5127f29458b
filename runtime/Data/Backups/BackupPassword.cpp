/*
 * Keeps one password per application in the keyring, under a service name built from the
 * application's identifier, so that reading, storing and removing all reach the same item.
 */
#include "Data/Backups/BackupPassword.h"

#include "Support/BrevastolError.h"
#include "Support/Logbook.h"
#include "Support/SecretStore.h"

namespace brevastol {

QString BackupPassword::serviceName(const QString &applicationIdentifier)
{
    return applicationIdentifier + QStringLiteral(".backupPassword");
}

std::optional<QString> BackupPassword::read(const QString &applicationIdentifier)
{
    try {
        // Only a BrevastolError ends in an empty result; another exception would pass through to
        // the caller.
        return SecretStore::loadItem(serviceName(applicationIdentifier), account);
    } catch (const BrevastolError &error) {
        // Backups go on under the application's own key; the log says why a password
        // the user set was not used.
        Logbook::shared().warning(QStringLiteral("The backup password could not be read: ") + error.englishMessage(),
                                  QStringLiteral("backup"));
        return std::nullopt;
    }
}

void BackupPassword::store(const QString &password, const QString &applicationIdentifier)
{
    // The keyring's message fills the %@ placeholder and its technical detail is passed on, so the
    // cause survives the rewording.
    try {
        SecretStore::storeItem(password, serviceName(applicationIdentifier), account);
    } catch (const BrevastolError &error) {
        throw BrevastolError(QStringLiteral("The backup password could not be stored in the keyring: %@"),
                             {error.message()}, error.technicalDetail());
    }
}

void BackupPassword::remove(const QString &applicationIdentifier)
{
    // Unlike a failed read, a failed removal is thrown, since the password may still be stored.
    try {
        SecretStore::removeItem(serviceName(applicationIdentifier), account);
    } catch (const BrevastolError &error) {
        throw BrevastolError(QStringLiteral("The backup password could not be removed from the keyring: %@"),
                             {error.message()}, error.technicalDetail());
    }
}

} // namespace brevastol
