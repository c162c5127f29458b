/*
 * Turns the default text of a declared variable into the value scripts start with, and converts
 * declarations to and from JSON. startingValues asks each named declaration for javaScriptDefault,
 * which trims the text, picks a reader by kind and falls back to the kind's empty value when
 * reading fails. defaultIsReadable goes through the same kinds and readers but answers only
 * whether the text was understood, so a change to one switch usually needs the same change in the
 * other.
 */
#include "FormModel/Variables/VariableDeclaration.h"

#include "FormModel/FormReading.h"
#include "Schema/OptionalText.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariantList>
#include <QVariantMap>

#include <clocale>
#include <cstdlib>
#include <memory>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

namespace brevastol {

namespace {

// The trimmed default, or nothing when there is no default or only blanks.
std::optional<QString> trimmedDefault(const std::optional<QString> &defaultText)
{
    if (!defaultText)
        return std::nullopt;
    QString trimmed = defaultText->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

// The whole text read as a C number in the POSIX locale, whatever locale the process
// runs in: decimal forms with sign, fraction and exponent, and the hexadecimal,
// infinity and not-a-number forms.
std::optional<double> posixNumber(const QString &text)
{
    // Made on the first call and kept for the life of the process. Should newlocale fail, the null
    // handle makes every text read as nothing.
    static const locale_t posix = newlocale(LC_NUMERIC_MASK, "C", locale_t(nullptr));
    const QByteArray bytes = text.toUtf8();
    if (bytes.isEmpty() || !posix)
        return std::nullopt;
    char *end = nullptr;
    const double value = strtod_l(bytes.constData(), &end, posix);
    // strtod_l stops at the first byte it cannot use, so the end pointer must have reached the end
    // of the text: "1,5" stops after one byte of three and gives nothing, where "1.5" is read
    // whole.
    if (end != bytes.constData() + bytes.size())
        return std::nullopt;
    return value;
}

// A JSON text whose top level is an array or an object.
std::optional<QJsonDocument> jsonDocument(const QString &text)
{
    QJsonParseError error{};
    QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    return document;
}

bool isTrue(const QString &text)
{
    return text.toLower() == QLatin1String("true");
}

} // namespace

std::optional<QDateTime> VariableDeclaration::day(const QString &text)
{
    const QString word = text.trimmed().toLower();
    if (word == QLatin1String("today"))
        return QDate::currentDate().startOfDay();

    // The day is read by ICU with the fixed pattern in the POSIX locale, strictly and
    // over the whole text; its midnight is then taken in local time like "today".
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat format(icu::UnicodeString(u"yyyy-MM-dd"), icu::Locale("en_US_POSIX"), status);
    if (U_FAILURE(status))
        return std::nullopt;
    // Strictness is set on the format and again on the calendar below, because parsing fills the
    // calendar passed in, not the format's own.
    format.setLenient(false);
    // The fields are read in GMT, where every midnight exists; the local midnight comes after.
    auto calendar = std::make_unique<icu::GregorianCalendar>(*icu::TimeZone::getGMT(), status);
    if (U_FAILURE(status))
        return std::nullopt;
    calendar->setLenient(false);
    // A new calendar holds the current time; clearing it leaves only the fields the text supplies.
    calendar->clear();
    const icu::UnicodeString input(reinterpret_cast<const char16_t *>(word.utf16()), int32_t(word.size()));
    icu::ParsePosition position(0);
    format.parse(input, *calendar, position);
    // Both tests are needed: the error index shows a failed parse, the end position a partial one.
    // "2024-03-05x" parses, but stops at 10 of 11 and is refused.
    if (position.getErrorIndex() >= 0 || position.getIndex() != input.length())
        return std::nullopt;
    const int32_t year = calendar->get(UCAL_EXTENDED_YEAR, status);
    // ICU counts months from 0 and QDate from 1, so March comes back as 2 and becomes 3.
    const int32_t month = calendar->get(UCAL_MONTH, status) + 1;
    const int32_t dayOfMonth = calendar->get(UCAL_DATE, status);
    // The calendar resolves its fields on the first get, so an impossible day such as 30 February
    // shows up in the status here. Later calls with a failed status do nothing, which lets one
    // check cover all three.
    if (U_FAILURE(status))
        return std::nullopt;
    const QDate date(year, month, dayOfMonth);
    if (!date.isValid())
        return std::nullopt;
    // Where the clocks skip midnight, startOfDay gives the first moment that exists on that day.
    const QDateTime midnight = date.startOfDay();
    if (!midnight.isValid())
        return std::nullopt;
    return midnight;
}

QVariant VariableDeclaration::javaScriptDefault() const
{
    const std::optional<QString> trimmed = trimmedDefault(defaultText);
    if (!trimmed)
        return kind.emptyDefault();
    switch (kind) {
    case Kind::text:
        // The untrimmed text is returned, so blanks around a word are kept; a text of blanks alone
        // has already become the empty text above.
        return *defaultText;
    case Kind::number:
        return posixNumber(*trimmed).value_or(0.0);
    case Kind::yesNo:
        // Every word but "true" gives false, including "yes", which defaultIsReadable reports as
        // unreadable.
        return isTrue(*trimmed);
    case Kind::date:
        if (const auto date = day(*trimmed))
            return *date;
        return kind.emptyDefault();
    case Kind::list:
        // jsonDocument accepts both top-level forms, so the form is tested here: "{}" as the
        // default of a list gives an empty list.
        if (const auto document = jsonDocument(*trimmed); document && document->isArray())
            return document->array().toVariantList();
        return kind.emptyDefault();
    case Kind::object:
        if (const auto document = jsonDocument(*trimmed); document && document->isObject())
            return document->object().toVariantMap();
        return kind.emptyDefault();
    }
    return kind.emptyDefault();
}

bool VariableDeclaration::defaultIsReadable() const
{
    const std::optional<QString> trimmed = trimmedDefault(defaultText);
    if (!trimmed)
        return true;
    switch (kind) {
    case Kind::text:
        return true;
    case Kind::number:
        return posixNumber(*trimmed).has_value();
    case Kind::yesNo: {
        const QString word = trimmed->toLower();
        return word == QLatin1String("true") || word == QLatin1String("false");
    }
    case Kind::date:
        return day(*trimmed).has_value();
    case Kind::list: {
        const auto document = jsonDocument(*trimmed);
        return document && document->isArray();
    }
    case Kind::object: {
        const auto document = jsonDocument(*trimmed);
        return document && document->isObject();
    }
    }
    return false;
}

QVariantMap VariableDeclaration::startingValues(const QList<VariableDeclaration> &declarations)
{
    QVariantMap values;
    for (const VariableDeclaration &declaration : declarations) {
        if (declaration.name.isEmpty())
            continue;
        // A named variable gets an entry even when its default is missing or unreadable, so
        // scripts find the name in any case.
        values.insert(declaration.name, declaration.javaScriptDefault());
    }
    return values;
}

QJsonObject VariableDeclaration::toJson() const
{
    // read looks up these same keys; renaming one means changing both methods.
    QJsonObject object{
        {QStringLiteral("id"), FormCoding::uuidToJson(id)},
        {QStringLiteral("name"), name},
        {QStringLiteral("kind"), kind.toJson()},
    };
    insertIfPresent(object, QStringLiteral("defaultText"), defaultText);
    insertIfPresent(object, QStringLiteral("note"), note);
    return object;
}

VariableDeclaration VariableDeclaration::read(const JsonReader &reader)
{
    VariableDeclaration declaration;
    declaration.id = FormCoding::readUuid(reader.member(QStringLiteral("id")));
    declaration.name = reader.string(QStringLiteral("name"));
    declaration.kind = Kind::read(reader.member(QStringLiteral("kind")));
    declaration.defaultText = reader.optionalString(QStringLiteral("defaultText"));
    declaration.note = reader.optionalString(QStringLiteral("note"));
    return declaration;
}

VariableDeclaration VariableDeclaration::fromJson(const QJsonValue &json)
{
    return readFormPart([&] { return read(JsonReader(json)); });
}

} // namespace brevastol
