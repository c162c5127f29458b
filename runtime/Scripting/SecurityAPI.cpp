#include "Scripting/SecurityAPI.h"

#include "Data/Backups/PasswordHash.h"
#include "Scripting/Engine/NativeCall.h"
#include "Scripting/Engine/ScriptContext.h"
#include "Support/BrevastolError.h"
#include "Support/SecretStore.h"

#include <QFile>

namespace brevastol::SecurityAPI {

namespace {

QString readPrelude()
{
    QFile file(preludeResource());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

QString preludeSourceName()
{
    return QStringLiteral("brevastolSecurity.js");
}

QString preludeResource()
{
    return QStringLiteral(":/Scripting/brevastolSecurity.js");
}

void install(ScriptContext &context, std::weak_ptr<const void> owner, ApplicationIdentifier applicationIdentifier)
{
    using Neutral = NativeFunction::Neutral;
    const auto identifier = [applicationIdentifier] {
        return applicationIdentifier ? applicationIdentifier() : QString();
    };

    context.defineFunction(QStringLiteral("__hashPassword"), owner, [](NativeCall &call) {
        return call.make(PasswordHash::hash(call.text(0), PasswordHash::iterations));
    }, Neutral::nullValue);

    // A damaged stored hash is a failed sign-in, never an exception.
    context.defineFunction(QStringLiteral("__verifyPassword"), [](NativeCall &call) {
        return call.make(PasswordHash::verify(call.text(0), call.text(1)));
    }, Neutral::falseValue);

    context.defineFunction(QStringLiteral("__passwordNeedsRehashing"), [](NativeCall &call) {
        return call.make(PasswordHash::needsRehashing(call.text(0)));
    }, Neutral::falseValue);

    // The keyring replaces the old value in one step, so a refused store leaves the old
    // secret in place, and the refusal reaches the script as an error instead of passing
    // for success.
    context.defineFunction(QStringLiteral("__storeSecret"), owner, [identifier](NativeCall &call) {
        const QString name = call.text(0);
        const QString value = call.text(1);
        SecretStore::store(value, name, identifier());
        return call.undefined();
    });

    // A secret that cannot be read counts as absent: the script asks for it again or
    // asks the user, and nothing stored is touched.
    context.defineFunction(QStringLiteral("__loadSecret"), owner, [identifier](NativeCall &call) {
        const QString name = call.text(0);
        std::optional<QString> value;
        try {
            value = SecretStore::load(name, identifier());
        } catch (const BrevastolError &) {
            return call.null();
        }
        return value ? call.make(*value) : call.null();
    }, Neutral::nullValue);

    // A secret that stays in the keyring after the script removed it must not pass unnoticed.
    context.defineFunction(QStringLiteral("__removeSecret"), owner, [identifier](NativeCall &call) {
        SecretStore::remove(call.text(0), identifier());
        return call.undefined();
    });

    try {
        context.evaluate(readPrelude(), preludeSourceName());
    } catch (const BrevastolError &) {
        // A context without `security` still works; its scripts learn of it when they use it.
    }
}

} // namespace brevastol::SecurityAPI
