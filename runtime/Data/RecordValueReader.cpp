/*
 * Follows a dotted path from a record through to-one relationships to a stored field, and gives
 * what it finds as a script value, a number or display text. value() does the walking; number()
 * and text() start from its result, and text() passes it to describe(), which chooses the form by
 * the value's type and the field's. Dates and fractions are formatted by ICU in the user's locale,
 * with formatters cached per thread; when ICU fails, a plainer text takes their place.
 */
#include "Data/RecordValueReader.h"

#include "Data/BrevastolRecord.h"
#include "Data/FieldCodec.h"
#include "Data/RecordSession.h"
#include "Data/StoredFile.h"
#include "Schema/Schema.h"
#include "Support/BrevastolError.h"
#include "Support/RuntimeText.h"
#include "Support/TextPieces.h"

#include <QDateTime>
#include <QLocale>
#include <cmath>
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
    // Both libraries hold text as UTF-16, so the buffer can be read as QChar. The length is passed
    // because the buffer need not end in a null, and QString copies the characters, so the result
    // outlives `text`.
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

QByteArray localeTag()
{
    return QLocale().bcp47Name().toUtf8();
}

icu::Locale userLocale(const QByteArray &tag)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale = icu::Locale::forLanguageTag(tag.constData(), status);
    if (U_FAILURE(status))
        return icu::Locale("en_US");
    return locale;
}

// Formatters are costly to make and lists describe thousands of values, so each
// thread keeps the ones it made, by locale, pattern and time zone.
const icu::SimpleDateFormat *dateFormat(const char *skeleton, bool inUtc)
{
    thread_local std::map<std::string, std::unique_ptr<icu::SimpleDateFormat>> formats;
    icu::UnicodeString zoneId;
    std::unique_ptr<icu::TimeZone> zone(inUtc ? icu::TimeZone::getGMT()->clone() : icu::TimeZone::createDefault());
    zone->getID(zoneId);
    // A key looks like "en-GB|yMd|GMT"; toUTF8String() appends the zone to it. Locale and zone are
    // read afresh on each call, so a change of either leads to another formatter instead of a
    // stale one.
    std::string key = localeTag().toStdString() + '|' + skeleton + '|';
    zoneId.toUTF8String(key);
    auto found = formats.find(key);
    if (found != formats.end())
        return found->second.get();

    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = userLocale(localeTag());
    std::unique_ptr<icu::DateTimePatternGenerator> generator(icu::DateTimePatternGenerator::createInstance(locale, status));
    if (U_FAILURE(status))
        return nullptr;
    // The skeleton says which parts to show, not their order: "yMd" puts the month first in
    // American English and the day first in British English. The "j" in "yMdjmm" asks for the
    // locale's own 12 or 24 hour clock.
    const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString(skeleton, -1, US_INV), status);
    if (U_FAILURE(status))
        return nullptr;
    auto format = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
    if (U_FAILURE(status))
        return nullptr;
    // The formatter takes ownership of the zone, hence release(). Failures return before this
    // point, so the cache never holds a null and a failed format is tried again next time.
    format->adoptTimeZone(zone.release());
    return formats.emplace(key, std::move(format)).first->second.get();
}

QString dateText(const QDateTime &moment, const std::optional<Field> &field)
{
    const bool withTime = field && field->type == FieldType::timestamp;
    // A date field holds a calendar day, kept as midnight UTC: shown in the user's own
    // time zone it would fall on the day before west of Greenwich.
    const bool inUtc = field && field->type == FieldType::date;
    const icu::SimpleDateFormat *format = dateFormat(withTime ? "yMdjmm" : "yMd", inUtc);
    if (!format)
        return moment.toString(Qt::ISODate);
    icu::UnicodeString result;
    format->format(UDate(moment.toMSecsSinceEpoch()), result);
    return qtText(result);
}

bool isNumber(const QVariant &value)
{
    // Booleans count as numbers here, so number() gives 1 or 0 for them and describe() can pass
    // them on to numberText().
    return value.metaType().id() == QMetaType::Bool || isNumericVariant(value);
}

QString numberText(double number, const std::optional<Field> &field)
{
    if (field && (field->type == FieldType::decimal || field->type == FieldType::amount))
        return RecordValueReader::formatted(number, field->scale);
    if (field && field->type == FieldType::boolean)
        return number != 0 ? T(QStringLiteral("Yes")) : T(QStringLiteral("No"));
    // Below 1e15 a double holds whole numbers exactly and the cast cannot overflow: 42.0 becomes
    // "42", ungrouped. A fraction such as 2.5 gets two digits ("2.50" in English), and infinities
    // and NaN also fail this test and go to formatted().
    if (number == std::round(number) && std::fabs(number) < 1e15)
        return QString::number(qint64(number));
    return RecordValueReader::formatted(number, 2);
}

} // namespace

QVariant RecordValueReader::value(const QString &path, BrevastolRecord &record, RecordSession &session)
{
    // Empty parts are dropped, so ".name" reads like "name", and a path of dots alone gives no
    // value.
    const QStringList parts = path.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return QVariant();
    const Schema &schema = session.schema();
    // Keeps the related record alive while `current` points to it; the starting record stays the
    // caller's.
    RecordPointer holder;
    BrevastolRecord *current = &record;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (!current)
            return QVariant();
        const QString &part = parts.at(i);
        // For "customer.city", "customer" is not the last part and is followed as a relationship,
        // then "city" is read as a field of the record reached. A last part that is no stored
        // field falls through to the relationship step, and no value comes back either way.
        if (i == parts.size() - 1) {
            if (const auto field = schema.storedField(current->tableName(), part))
                return FieldCodec::javaScriptValue(current->storedValue(part), *field);
        }
        const auto step = schema.relationshipStep(current->tableName(), part);
        if (!step || !step->isToOne)
            return QVariant();
        try {
            // The old holder is released only after the call returns, so `*current` stays valid
            // while its relationship is followed.
            holder = session.relatedRecord(*current, *step);
        } catch (const BrevastolError &) {
            // A related record that cannot be read shows as none, like an empty reference.
            holder.reset();
        }
        current = holder.get();
    }
    // The path ended on a relationship: that is a record, not a value.
    return QVariant();
}

std::optional<double> RecordValueReader::number(const QString &path, BrevastolRecord &record, RecordSession &session)
{
    const QVariant found = value(path, record, session);
    std::optional<double> result;
    if (isNumber(found))
        result = found.toDouble();
    else if (found.metaType().id() == QMetaType::QString)
        result = SQLiteValue::text(found.toString()).doubleValue();
    // "nan", "inf" and a text beyond the largest double read as numbers to the C
    // library, but no total or chart can use them.
    if (result && !std::isfinite(*result))
        return std::nullopt;
    return result;
}

QString RecordValueReader::text(const QString &path, BrevastolRecord &record, RecordSession &session)
{
    const QVariant found = value(path, record, session);
    // The field is looked up by the whole path from the starting table, separately from the walk
    // in value().
    return describe(found, session.schema().field(path, record.tableName()));
}

QString RecordValueReader::describe(const QVariant &value, const std::optional<Field> &field)
{
    if (!value.isValid() || FieldCodec::isNullObject(value))
        return QString();
    const int type = value.metaType().id();
    if (type == QMetaType::QString)
        return value.toString();
    if (type == QMetaType::QDateTime) {
        const QDateTime moment = value.toDateTime();
        return moment.isValid() ? dateText(moment, field) : QString();
    }
    if (isNumber(value))
        return numberText(value.toDouble(), field);
    if (type == qMetaTypeId<StoredFile>())
        return value.value<StoredFile>().name;
    return value.toString();
}

QString RecordValueReader::formatted(double number, qint64 decimals)
{
    // ICU takes at most 999 fraction digits; a negative count means none.
    const int digits = int(std::clamp<qint64>(decimals, 0, 999));
    thread_local std::map<std::pair<std::string, int>, icu::number::LocalizedNumberFormatter> formatters;
    const std::pair<std::string, int> key(localeTag().toStdString(), digits);
    auto found = formatters.find(key);
    if (found == formatters.end()) {
        // Half to even means that with two digits 0.125 gives 0.12 and 0.375 gives 0.38 in an
        // English locale.
        const auto formatter = icu::number::NumberFormatter::withLocale(userLocale(localeTag()))
                                   .precision(icu::number::Precision::fixedFraction(digits))
                                   .roundingMode(UNUM_ROUND_HALFEVEN);
        found = formatters.emplace(key, formatter).first;
    }
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString text = found->second.formatDouble(number, status).toString(status);
    if (U_FAILURE(status) || text.isEmpty())
        return FieldCodec::shortestText(number);
    return qtText(text);
}

} // namespace brevastol
