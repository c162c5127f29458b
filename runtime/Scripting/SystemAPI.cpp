/*
 * Defines the native hooks that the embedded script builds `system` from, then evaluates that
 * script, so the hooks have to exist first. The two fact hooks take no owner and ask
 * SystemInformation; the clipboard, alert and address hooks carry the owner and hand their work to
 * the desktop host. An address from a script passes through openableAddress, which either yields a
 * parsed QUrl or throws before the host is asked.
 */
#include "Scripting/SystemAPI.h"

#include "Scripting/Engine/NativeCall.h"
#include "Scripting/Engine/ScriptContext.h"
#include "Scripting/SystemInformation.h"
#include "Support/BrevastolError.h"
#include "Support/DesktopHost.h"

#include <QFile>

namespace brevastol::SystemAPI {

namespace {

QString readPrelude()
{
    // An unreadable resource gives the empty text, so install evaluates an empty script instead of
    // failing here.
    QFile file(preludeResource());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Narrows the half-open range [start, end) from both sides: for a space, a tab, "abc" and a space,
// start stops at 2 and end at 5. If the text is all blanks, start reaches end and the result is
// empty. Line breaks are kept.
QString trimmedOfSpacesAndTabs(const QString &text)
{
    const auto blank = [](QChar character) { return character == QLatin1Char(' ') || character == QLatin1Char('\t'); };
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && blank(text.at(start)))
        ++start;
    while (end > start && blank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

} // namespace

QUrl openableAddress(const QString &text)
{
    const QString address = trimmedOfSpacesAndTabs(text);
    const QUrl url(address);
    if (address.isEmpty() || !url.isValid() || url.scheme().isEmpty())
        throw BrevastolError(QStringLiteral("“%@” is not an address system.openURL can open."), {address});
    const QString scheme = url.scheme().toLower();
    static const QStringList accepted = {
        QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("mailto"),
        QStringLiteral("tel"),  QStringLiteral("facetime"), QStringLiteral("sms"),
    };
    if (!accepted.contains(scheme))
        throw BrevastolError(QStringLiteral("system.openURL opens web, mail and telephone addresses — not “%@:”. A file on this computer is files.open(path)."),
                             {scheme});
    return url;
}

QString preludeSourceName()
{
    return QStringLiteral("brevastolSystem.js");
}

QString preludeResource()
{
    return QStringLiteral(":/Scripting/brevastolSystem.js");
}

void install(ScriptContext &context, std::weak_ptr<const void> owner, Beep beep)
{
    using Neutral = NativeFunction::Neutral;

    context.defineFunction(QStringLiteral("__systemInformation"), [](NativeCall &call) {
        return call.make(QVariant(SystemInformation::facts()));
    }, Neutral::nullValue);

    context.defineFunction(QStringLiteral("__languageName"), [](NativeCall &call) {
        const std::optional<QString> name = SystemInformation::languageName(call.text(0));
        return name ? call.make(*name) : call.null();
    }, Neutral::nullValue);

    context.defineFunction(QStringLiteral("__copyToClipboard"), owner, [](NativeCall &call) {
        const QString text = call.text(0);
        // Only plain text goes on the clipboard; whatever was there before is replaced.
        desktopHost()->setClipboardText(text);
        return call.undefined();
    });

    context.defineFunction(QStringLiteral("__pasteFromClipboard"), owner, [](NativeCall &call) {
        return call.make(desktopHost()->clipboardText());
    }, Neutral::emptyText);

    // The hook keeps its own copy of `beep`, because scripts call it after install has returned.
    context.defineFunction(QStringLiteral("__beep"), owner, [beep](NativeCall &call) {
        if (beep)
            beep();
        else
            desktopHost()->beep();
        return call.undefined();
    });

    context.defineFunction(QStringLiteral("__openURL"), owner, [](NativeCall &call) {
        const QUrl url = openableAddress(call.text(0));
        return call.make(desktopHost()->openURL(url));
    }, Neutral::falseValue);

    try {
        context.evaluate(readPrelude(), preludeSourceName());
    } catch (const BrevastolError &) {
        // A context without `system` still works; its scripts learn of it when they use it.
    }
}

} // namespace brevastol::SystemAPI
