/*
 * Converts between form values and the text users see or type, following the default locale at the
 * time of each call. Money and dates are written by ICU formatters kept per thread, while other
 * numbers go to the shared record and field helpers. A field's format is worked out first from the
 * object and its bound field, and the same format then serves both writing and parsing. When ICU
 * cannot supply a formatter, money falls back to a plain number and dates to Qt's short format, so
 * drawing still yields text.
 */
#include "Forms/FormWindows/ValueDisplay.h"

#include "Data/FieldCodec.h"
#include "Data/RecordValueReader.h"
#include "Forms/FormWindows/FormValue.h"
#include "FormModel/FormDefinition.h"
#include "Schema/Schema.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>
#include <algorithm>
#include <map>
#include <memory>
#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/numberformatter.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

namespace brevastol {

namespace {

QString qtText(const icu::UnicodeString &text)
{
    // Both libraries hold UTF-16, so the units are copied as they are. The length is passed
    // because ICU's buffer need not end in a null.
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

icu::UnicodeString icuText(const QString &text)
{
    return icu::UnicodeString(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
}

std::string userLocaleTag()
{
    return QLocale().bcp47Name().toStdString();
}

icu::Locale icuLocale(const std::string &tag)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale = icu::Locale::forLanguageTag(tag, status);
    // A tag ICU cannot read gives US English instead of an error, so callers get a usable locale
    // in either case.
    return U_FAILURE(status) ? icu::Locale("en_US") : locale;
}

// Formatters are costly to make and a form draws many values: each thread keeps those
// it made, by locale and what else sets them apart.
const icu::number::LocalizedNumberFormatter *moneyFormatter(const QString &currency, int digits)
{
    // The pointer handed out stays valid because map entries do not move when others are added and
    // none is removed here. It belongs to the calling thread and must not be passed to another.
    thread_local std::map<std::string, icu::number::LocalizedNumberFormatter> formatters;
    const std::string key = userLocaleTag() + '|' + currency.toStdString() + '|' + std::to_string(digits);
    auto found = formatters.find(key);
    if (found == formatters.end()) {
        UErrorCode status = U_ZERO_ERROR;
        const icu::CurrencyUnit unit(icuText(currency).getTerminatedBuffer(), status);
        // A failure is not stored, so the next call tries again.
        if (U_FAILURE(status))
            return nullptr;
        // The fraction is padded or rounded to exactly the given digits, ties going to the even
        // digit: with two digits, 5 is written as 5.00 and 0.125 as 0.12.
        const auto formatter = icu::number::NumberFormatter::withLocale(icuLocale(userLocaleTag()))
                                   .unit(unit)
                                   .precision(icu::number::Precision::fixedFraction(digits))
                                   .roundingMode(UNUM_ROUND_HALFEVEN);
        found = formatters.emplace(key, formatter).first;
    }
    return &found->second;
}

const icu::SimpleDateFormat *abbreviatedFormat(bool inUtc)
{
    thread_local std::map<std::string, std::unique_ptr<icu::SimpleDateFormat>> formats;
    // The shared GMT zone is cloned because the formatter will own and delete its zone.
    std::unique_ptr<icu::TimeZone> zone(inUtc ? icu::TimeZone::getGMT()->clone() : icu::TimeZone::createDefault());
    icu::UnicodeString zoneId;
    zone->getID(zoneId);
    std::string key = userLocaleTag() + '|';
    // Appends the zone to the locale already in the key, so a change of the default time zone
    // selects another formatter instead of one still set to the old zone.
    zoneId.toUTF8String(key);
    if (const auto found = formats.find(key); found != formats.end())
        return found->second.get();
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = icuLocale(userLocaleTag());
    std::unique_ptr<icu::DateTimePatternGenerator> generator(icu::DateTimePatternGenerator::createInstance(locale, status));
    // The skeleton names the wanted parts, not their order; the locale decides that, as in "Mar 5,
    // 2024" for US English.
    const icu::UnicodeString pattern =
        U_SUCCESS(status) ? generator->getBestPattern(icu::UnicodeString("yMMMd", -1, US_INV), status)
                          : icu::UnicodeString();
    auto format = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
    // One check covers all the steps above, since ICU calls given a failed status leave it failed.
    if (U_FAILURE(status))
        return nullptr;
    format->adoptTimeZone(zone.release());
    return formats.emplace(key, std::move(format)).first->second.get();
}

// Everything of a money text that is not the number: currency signs and codes, and the
// blanks (ordinary or not breaking) around them.
QString withoutCurrency(QString typed)
{
    // The two no-break spaces are listed because \s does not match them here. Locales that group
    // digits with them lose the grouping too: "1 234,50 €" becomes "1234,50", which still parses.
    static const QRegularExpression currency(QStringLiteral("[\\p{Sc}\\p{L}\\s\\x{00A0}\\x{202F}]"));
    return typed.remove(currency);
}

} // namespace

std::optional<Field> ValueDisplay::boundField(const FormObject &object, const FormDefinition &form,
                                              const Schema &schema)
{
    if (!object.binding || object.binding->isEmpty() || !form.boundTable)
        return std::nullopt;
    return schema.field(*object.binding, *form.boundTable);
}

bool ValueDisplay::isMoney(const FormObject &object, const std::optional<Field> &boundField)
{
    return object.settings.showsMoney(boundField);
}

std::optional<qint64> ValueDisplay::boundFieldScale(const std::optional<Field> &boundField)
{
    if (boundField && (boundField->type == FieldType::decimal || boundField->type == FieldType::amount))
        return boundField->scale;
    return std::nullopt;
}

ValueDisplay::NumberFormat ValueDisplay::numberFieldFormat(const FormObject &object,
                                                           const std::optional<Field> &boundField)
{
    const ObjectSettings &settings = object.settings;
    const bool money = settings.showsMoney(boundField);
    const qint64 digits = money ? settings.moneyFractionDigits(boundField)
                                : settings.numberFractionDigits(boundField).value_or(0);
    // Limited while still 64 bits wide, so a huge scale becomes 20 before it is narrowed to int.
    return {money, int(std::clamp<qint64>(digits, 0, 20))};
}

QString ValueDisplay::text(double number, const NumberFormat &format)
{
    return format.isMoney ? money(number, format.fractionDigits)
                          : RecordValueReader::formatted(number, format.fractionDigits);
}

std::optional<double> ValueDisplay::parse(const QString &typed, const NumberFormat &format)
{
    QString number = typed.trimmed();
    if (format.isMoney)
        number = withoutCurrency(number);
    // Checked after the currency is stripped, so a lone "€" in a money field counts as nothing
    // typed.
    if (number.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double read = QLocale().toDouble(number, &ok);
    // QLocale also accepts words such as "inf" and "nan", which must not become a field's value.
    if (!ok || !std::isfinite(read))
        return std::nullopt;
    return read;
}

QString ValueDisplay::money(double number, int fractionDigits)
{
    // Limited again here because displayedText passes the object's digits without going through
    // numberFieldFormat.
    const int digits = std::clamp(fractionDigits, 0, 20);
    const icu::number::LocalizedNumberFormatter *formatter =
        moneyFormatter(ObjectSettings::localCurrencyCode(), digits);
    if (formatter) {
        UErrorCode status = U_ZERO_ERROR;
        const icu::UnicodeString written = formatter->formatDouble(number, status).toString(status);
        if (U_SUCCESS(status) && !written.isEmpty())
            return qtText(written);
    }
    return RecordValueReader::formatted(number, digits);
}

QString ValueDisplay::abbreviatedDate(const QDateTime &moment, bool inUtc)
{
    if (!moment.isValid())
        return QString();
    const icu::SimpleDateFormat *format = abbreviatedFormat(inUtc);
    // The fallback picks the day in the same zone the formatter would have used, so the date shown
    // does not shift.
    if (!format)
        return QLocale().toString(inUtc ? moment.toUTC().date() : moment.toLocalTime().date(), QLocale::ShortFormat);
    icu::UnicodeString written;
    // Only the instant is passed on; the formatter's own zone decides which day it falls on.
    format->format(UDate(moment.toMSecsSinceEpoch()), written);
    return qtText(written);
}

QString ValueDisplay::displayedText(const FormValue &value, const FormObject &object,
                                    const std::optional<Field> &boundField)
{
    switch (value.kind()) {
    case FormValue::text: return value.asText();
    case FormValue::number:
    case FormValue::boolean: {
        // A yes/no goes through the number path, so yes shows as 1, or as an amount of 1 in a
        // money object.
        const double number = value.toNumber();
        if (isMoney(object, boundField))
            return money(number, int(object.settings.moneyFractionDigits(boundField)));
        if (const std::optional<qint64> digits = object.settings.numberFractionDigits(boundField))
            return RecordValueReader::formatted(number, *digits);
        return FieldCodec::describeNumber(number);
    }
    case FormValue::date:
        // Midnight UTC on 5 March is still 4 March in New York, so showing a date field in local
        // time would give the wrong day there.
        return abbreviatedDate(value.asDate(), boundField && boundField->type == FieldType::date);
    default: return QString();
    }
}

std::optional<QString> ValueDisplay::displayedTextOrNil(const FormValue &value)
{
    QString description;
    switch (value.kind()) {
    case FormValue::text: description = value.asText(); break;
    case FormValue::number: description = FieldCodec::describeNumber(value.asNumber()); break;
    // Unlike displayedText, which shows 1 or 0, the description uses words.
    case FormValue::boolean: description = value.asBoolean() ? QStringLiteral("true") : QStringLiteral("false"); break;
    case FormValue::date:
        // Converted to UTC first, which is what makes the fixed "+0000" true for a moment held in
        // another zone.
        description = value.asDate().toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000");
        break;
    default: break;
    }
    if (description.isEmpty())
        return std::nullopt;
    return description;
}

QString ValueDisplay::formattedNumber(const FormValue &value, const std::optional<qint64> &decimals)
{
    return RecordValueReader::formatted(value.toNumber(), decimals.value_or(0));
}

} // namespace brevastol
