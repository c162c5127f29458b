// The backup and encryption functions of `database`: native hooks over the
// application's backup service and the requests the running application places on
// the bridge, with their two preludes.

#include "Scripting/DatabaseBridge.h"

#include "Data/Backups/BackupService.h"
#include "Data/Backups/DatabaseBackup.h"
#include "Scripting/Engine/NativeCall.h"
#include "Scripting/Engine/ScriptContext.h"
#include "Scripting/Engine/ScriptConversion.h"
#include "Support/BrevastolError.h"

#include <JavaScriptCore/JavaScript.h>

#include <QFile>
#include <QFileInfo>
#include <QVariantList>

#include <cmath>

namespace brevastol {

namespace {

// A resource that cannot be opened reads as a null string, so the installers below then evaluate
// an empty source instead of failing here.
QString readResource(const QString &name)
{
    QFile file(QStringLiteral(":/Scripting/") + name);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The "password" of an options object when it is text.
std::optional<QString> passwordOption(NativeCall &call, size_t index)
{
    // Without an options object there is no property to read, so the call simply carries no
    // password.
    if (!call.isObject(index))
        return std::nullopt;
    const JSValueRef password = ScriptConversion::property(call.context(), call.argument(index), QStringLiteral("password"));
    // Nothing is converted: { password: 1234 } gives no password rather than the text "1234". An
    // empty text still counts as a given password.
    if (!JSValueIsString(call.context(), password))
        return std::nullopt;
    return ScriptConversion::toText(call.context(), password);
}

// A path as the file system takes it: relative ones from the working folder.
QString absolutePath(const QString &path)
{
    // Works on the path alone, so the file need not exist yet. From the working folder /data,
    // "old/a" becomes "/data/old/a".
    return QFileInfo(path).absoluteFilePath();
}

// The variant holding nullptr is a valid one, unlike a default QVariant, so a missing date stays
// an explicit null entry in the map.
QVariant dateOrNull(const std::optional<QDateTime> &date)
{
    return date ? QVariant(*date) : QVariant::fromValue(nullptr);
}

// Only a missing text becomes null; an empty one stays a text.
QVariant textOrNull(const std::optional<QString> &text)
{
    return text ? QVariant(*text) : QVariant::fromValue(nullptr);
}

} // namespace

// Size and record count travel as double, the number type of JavaScript, which is exact for whole
// numbers up to 2^53.
QVariantMap DatabaseBridge::javaScriptObject(const DatabaseBackup::Info &backup)
{
    return {
        {QStringLiteral("name"), backup.name()},
        {QStringLiteral("path"), backup.url},
        {QStringLiteral("created"), backup.created},
        {QStringLiteral("size"), double(backup.byteSize)},
        {QStringLiteral("version"), backup.applicationVersion},
        {QStringLiteral("records"), double(backup.recordCount)},
        {QStringLiteral("needsPassword"), backup.needsPassword},
    };
}

// Defines the hooks first and evaluates the prelude last, so that the prelude can rely on them.
// The hooks capture `this` and are tied to m_lifetime: once that is gone they answer their neutral
// value without running. Service and requests are looked up at each call, so one set after
// installation is still found.
void DatabaseBridge::installBackupAPI()
{
    using Neutral = NativeFunction::Neutral;
    ScriptContext &context = *m_script;

    context.defineFunction(QStringLiteral("__showBackups"), m_lifetime, [this](NativeCall &call) {
        if (showBackupsRequest)
            showBackupsRequest();
        return call.undefined();
    });

    context.defineFunction(QStringLiteral("__backupTo"), m_lifetime, [this](NativeCall &call) {
        // The local copy keeps the service alive to the end of the call, even if the member is
        // replaced while reading the arguments runs script.
        const std::shared_ptr<BackupService> service = backupService;
        if (!service)
            return call.null();
        const std::optional<QString> password = passwordOption(call, 1);
        // Anything but a text as first argument leaves the destination empty, and backUp() is
        // called without one.
        const std::optional<QString> destination =
            call.isString(0) ? std::optional(absolutePath(call.text(0))) : std::nullopt;
        return call.make(QVariant(javaScriptObject(service->backUp(destination, password))));
    }, Neutral::nullValue);

    context.defineFunction(QStringLiteral("__listBackups"), m_lifetime, [this](NativeCall &call) {
        QVariantList backups;
        // Without a service the answer is an empty array, the same as the neutral value, so a
        // script can loop over the result in either case.
        if (const std::shared_ptr<BackupService> service = backupService) {
            for (const DatabaseBackup::Info &info : service->list())
                backups.append(javaScriptObject(info));
        }
        return call.make(QVariant(backups));
    }, Neutral::emptyArray);

    context.defineFunction(QStringLiteral("__restoreFrom"), m_lifetime, [this](NativeCall &call) {
        const std::optional<QString> password = passwordOption(call, 1);
        if (!restoreRequest)
            throw BrevastolError(QStringLiteral("Restoring is only possible in a running application — the whole of it has to be closed and opened again around the change."));
        // The request answers nothing when it accepts and a sentence when it refuses; that
        // sentence becomes the script's exception.
        if (const std::optional<QString> refusal = restoreRequest(absolutePath(call.text(0)), password))
            throw BrevastolError(*refusal);
        return call.null();
    }, Neutral::nullValue);

    context.defineFunction(QStringLiteral("__backupSettings"), m_lifetime, [this](NativeCall &call) {
        const std::shared_ptr<BackupService> service = backupService;
        if (!service)
            return call.null();
        // The folder below comes from the service's chosenFolder(), not from this settings value.
        const BackupService::Settings settings = service->settings();
        return call.make(QVariant(QVariantMap{
            {QStringLiteral("isAutomatic"), settings.isAutomatic},
            {QStringLiteral("keep"), double(settings.keep)},
            {QStringLiteral("folder"), service->chosenFolder()},
            {QStringLiteral("lastAutomaticBackup"), dateOrNull(settings.lastAutomaticBackup)},
            {QStringLiteral("lastFallbackReason"), textOrNull(settings.lastFallbackReason)},
        }));
    }, Neutral::nullValue);

    // Applies a partial change: a key that is missing or of the wrong type leaves its setting
    // alone. With { keep: 5, isAutomatic: "yes" } only keep changes.
    context.defineFunction(QStringLiteral("__setBackupSettings"), m_lifetime, [this](NativeCall &call) {
        const std::shared_ptr<BackupService> service = backupService;
        if (!service)
            return call.null();
        JSContextRef engine = call.context();
        const bool hasChanges = call.isObject(0);
        // Without an options object every key reads as undefined, which fails each type test
        // below, so the settings are written back as they were.
        const auto change = [&](const char *name) {
            return hasChanges ? ScriptConversion::property(engine, call.argument(0), QString::fromLatin1(name))
                              : JSValueMakeUndefined(engine);
        };
        // A refused folder ends the call before anything else of it is applied.
        const JSValueRef folder = change("folder");
        if (JSValueIsString(engine, folder))
            service->useFolder(absolutePath(ScriptConversion::toText(engine, folder)));

        // Read only after the folder has been applied, so that writing the whole value back below
        // does not undo what useFolder() may have changed in it.
        BackupService::Settings settings = service->settings();
        const JSValueRef isAutomatic = change("isAutomatic");
        if (JSValueIsBoolean(engine, isAutomatic))
            settings.isAutomatic = JSValueToBoolean(engine, isAutomatic);
        const JSValueRef keep = change("keep");
        if (JSValueIsNumber(engine, keep)) {
            // The value is already a number, so this conversion runs no script and needs no
            // exception slot. Then 7 is kept as 7, 0 and -3 become 1, and 2.5, NaN and infinity
            // change nothing. The bound 9.2e18 lies just under 2^63, about 9.22e18, so the cast to
            // a 64-bit integer cannot overflow.
            const double count = JSValueToNumber(engine, keep, nullptr);
            // Whole numbers only; one too large for a count is no count either.
            if (std::isfinite(count) && count == std::trunc(count) && count < 9.2e18)
                settings.keep = count < 1 ? 1 : std::int64_t(count);
        }
        service->setSettings(settings);
        return call.null();
    }, Neutral::nullValue);

    try {
        context.evaluate(readResource(QStringLiteral("brevastolBackup.js")), QStringLiteral("brevastolBackup.js"));
    } catch (const BrevastolError &) {
        // Scripts of such a context find no backup functions on `database`.
    }
}

// Follows the same order as installBackupAPI(): hooks first, prelude last, all tied to m_lifetime.
void DatabaseBridge::installEncryptionAPI()
{
    using Neutral = NativeFunction::Neutral;
    ScriptContext &context = *m_script;

    // Null, which a script can tell apart from false, means that the application has supplied no
    // way to ask for the state.
    context.defineFunction(QStringLiteral("__isEncrypted"), m_lifetime, [this](NativeCall &call) {
        return encryptionState ? call.make(encryptionState()) : call.null();
    }, Neutral::nullValue);

    context.defineFunction(QStringLiteral("__setEncrypted"), m_lifetime, [this](NativeCall &call) {
        // Follows JavaScript truthiness: a missing argument, 0 and "" mean false, while any
        // non-empty text, even "false", means true.
        const bool wanted = call.boolean(0);
        if (!encryptionRequest)
            throw BrevastolError(QStringLiteral("Encrypting is only possible in a running application — the whole of it has to be closed and opened again around the change."));
        // As with restoring, an empty answer means the request was accepted.
        if (const std::optional<QString> refusal = encryptionRequest(wanted))
            throw BrevastolError(*refusal);
        return call.null();
    }, Neutral::nullValue);

    try {
        context.evaluate(readResource(QStringLiteral("brevastolEncryption.js")), QStringLiteral("brevastolEncryption.js"));
    } catch (const BrevastolError &) {
        // Scripts of such a context find no encryption functions on `database`.
    }
}

} // namespace brevastol
