#pragma once

#include <QString>
#include <functional>
#include <memory>

namespace brevastol {

class ScriptContext;

// Installs the frozen global `security` into a script context: the native hooks
// `__hashPassword`, `__verifyPassword`, `__passwordNeedsRehashing`, `__storeSecret`,
// `__loadSecret` and `__removeSecret`, then the prelude that builds the object over them.
namespace SecurityAPI {

// The identifier of the running application, read at every secret operation; its
// secrets live in the keyring under that identifier followed by ".secrets".
using ApplicationIdentifier = std::function<QString()>;

// `owner` is the data bridge: hashing and the secret hooks hold it weakly and do
// nothing once it is gone (null, or undefined); checking a password needs nothing.
// Never fails: a prelude that cannot be evaluated leaves the context without `security`.
void install(ScriptContext &context, std::weak_ptr<const void> owner, ApplicationIdentifier applicationIdentifier);

QString preludeSourceName();
QString preludeResource();

} // namespace SecurityAPI
} // namespace brevastol
