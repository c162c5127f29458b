#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

namespace brevastol {

// Facts about the computer the application runs on and the person at it, as scripts
// read them from `system`. Each is worked out at the moment it is asked for, so a
// change of language or appearance while the application runs shows at the next read.
namespace SystemInformation {

// The nine facts under the keys "language", "languages", "region", "locale",
// "timeZone", "appearance", "userName", "computerName" and "isSandboxed".
QVariantMap facts();

// The language code of the current locale; "en" when the locale names no language.
QString language();
// The language codes of the user's preferred languages, in the user's order.
QStringList languages();
// Language codes of preferred-language entries ("de-CH", "de", "en_GB"), each once in
// order of first appearance; entries that name no language are skipped; "en" alone
// when nothing is left.
QStringList languageCodes(const QStringList &preferredLanguages);
// The region code of the current locale, or the empty text.
QString region();
QString localeIdentifier();
QString timeZone();
// "dark" when the application's colours are light text on a dark window, otherwise
// "light"; also "light" without a windowed application or off its thread.
QString appearance();
// The full name from the user's account entry, else the login name.
QString userName();
// The computer's pretty name when the system keeps one, else its host name.
QString computerName();
// Whether the process runs inside an application sandbox.
bool isSandboxed();

// The name of the language with that code, in the language of the current locale
// ("de" is "German" on an English system and "Deutsch" on a German one); none for the
// empty text and for a code the system does not know.
std::optional<QString> languageName(const QString &code);

} // namespace SystemInformation
} // namespace brevastol
