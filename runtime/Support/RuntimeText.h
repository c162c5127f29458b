#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <concepts>
#include <optional>

namespace brevastol {

// The runtime's interface texts, looked up by their English wording in the
// table of the current language; a text the table lacks shows in English.
namespace RuntimeText {

enum class Language { english, german, french, spanish, italian, portuguese, dutch, polish, turkish };

QList<Language> allCases();
QString rawValue(Language language);
QString ownName(Language language);
QString flag(Language language);
// Exact, case-sensitive match of the nine two-letter codes.
std::optional<Language> languageFromRawValue(const QString &code);
// A language is written in JSON as its code; any other value is refused with a BrevastolError.
QJsonValue languageToJson(Language language);
Language languageFromJson(const QJsonValue &value);

Language language();
// Makes a language current and loads its table; a missing or malformed table leaves every text in English.
void use(Language language);
// The same with the table read from a given file instead of the runtime's own.
void use(Language language, const QString &tableFile);
// Where a language's table lies: inside a built application's resources, else compiled into the runtime.
std::optional<QString> localizationURL(Language language);
// The first of the user's preferred languages that the runtime supports, else english.
Language systemLanguage();
Language systemLanguage(const QStringList &preferredLanguages);

QString text(const QString &english);
QString text(const QString &englishFormat, const QStringList &arguments);

// The plural category of a whole number in a language, as the Unicode plural rules name
// them: "one", "few", "many" or "other".
QString pluralCategory(Language language, qint64 count);
// A count with its words in the form the current language uses for it: `englishOne` for
// one and `englishOther` for every other count, each holding the number as "%lld". A
// table gives the forms under the English `englishOther`, either as an object of plural
// categories ({"one": …, "few": …, "many": …, "other": …}; a missing category takes
// "other") or as plain entries for each English text.
// `shownNumber` is the number as it is to be shown (grouped, say); its plain digits by default.
QString counted(qint64 count, const QString &englishOne, const QString &englishOther,
                const QString &shownNumber = QString());

// printf-style filling: "%@" (and the other conversions the runtime's formats may use)
// takes the next argument, "%n$@" the n-th, "%%" is a percent sign.
QString format(const QString &format, const QStringList &arguments);

} // namespace RuntimeText

namespace detail {
inline QString argumentText(const QString &value) { return value; }
inline QString argumentText(const char *value) { return QString::fromUtf8(value); }
inline QString argumentText(const char16_t *value) { return QString::fromUtf16(value); }
template <std::integral Number>
QString argumentText(Number value) { return QString::number(value); }
inline QString argumentText(double value) { return QString::number(value); }
} // namespace detail

inline QString T(const QString &english) { return RuntimeText::text(english); }

template <typename... Args>
    requires(sizeof...(Args) > 0)
QString T(const QString &englishFormat, const Args &...arguments)
{
    return RuntimeText::text(englishFormat, QStringList{detail::argumentText(arguments)...});
}

} // namespace brevastol
