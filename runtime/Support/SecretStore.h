#pragma once

#include <QString>
#include <optional>

namespace brevastol {

// Small named texts a built application's scripts keep in the user's keyring
// (the Secret Service of the desktop session) instead of in a table, where every
// script and every backup would see them. Each application has its own
// namespace of names: the service is its identifier followed by ".secrets", the
// name is the account, compared exactly.
//
// The keyring answers asynchronously; these calls wait for it, at most
// `timeLimitMilliseconds`, while only non-input events are processed. When no
// keyring is reachable they fail with a BrevastolError: secrets are never kept
// anywhere else.
namespace SecretStore {

inline constexpr int timeLimitMilliseconds = 30000;

// The keyring service under which an application's secrets live.
QString serviceName(const QString &applicationIdentifier);

// Replaces the secret of that name in one step, so a failure leaves the old
// value in place. Storing an empty text removes the secret.
void store(const QString &value, const QString &name, const QString &applicationIdentifier);

// The stored text, or none when there is no such secret or its bytes are not UTF-8.
std::optional<QString> load(const QString &name, const QString &applicationIdentifier);

// Deletes the secret if there is one; a missing secret is no error.
void remove(const QString &name, const QString &applicationIdentifier);

// The same three for a keyring item the system itself keeps under a service and an
// account of its own choosing (the backup password, say). The account names the item
// in error sentences.
void storeItem(const QString &value, const QString &service, const QString &account);
std::optional<QString> loadItem(const QString &service, const QString &account);
void removeItem(const QString &service, const QString &account);

} // namespace SecretStore

} // namespace brevastol
