/*
 * Turns text typed into a cell into the value its field stores, or throws an error with an example
 * of accepted input. TypedText::value trims the text, then picks a parser by field type. Dates go
 * through the locale's own ICU patterns first, then DateParsing, then a bare day and month;
 * timestamps try patterns with a time and fall back on the date path. The ICU patterns live in
 * LocalStyle objects, cached per thread, which both read input and write the examples.
 */
#include "Data/Queries/TypedText.h"

#include "Data/RecordValueReader.h"

#include "Schema/CanonicalFormat.h"
#include "Schema/Field.h"
#include "Support/BrevastolError.h"
#include "Support/DateParsing.h"
#include "Support/NumberParsing.h"

#include <QDate>
#include <QLocale>
#include <algorithm>
#include <map>
#include <memory>
#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

namespace brevastol {

namespace {

// The date lengths the user's locale writes, and the two time lengths.
constexpr const char *numericDate = "yMd";
constexpr const char *abbreviatedDate = "yMMMd";
constexpr const char *longDate = "yMMMMd";
// The j asks ICU for the locale's preferred hour cycle, so one skeleton covers both 14:30 and 2:30
// PM.
constexpr const char *shortTime = "jmm";
constexpr const char *standardTime = "jmmss";

icu::UnicodeString unicode(const QString &text)
{
    // Both types hold UTF-16 code units, so the cast needs no conversion. The constructor copies
    // the characters, so the result may outlive the QString.
    return icu::UnicodeString(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
}

QString qtText(const icu::UnicodeString &text)
{
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

icu::Locale icuLocale(const QByteArray &tag)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale = icu::Locale::forLanguageTag(tag.constData(), status);
    // A tag ICU cannot read still has to yield a usable locale, so US English stands in.
    if (U_FAILURE(status))
        return icu::Locale("en_US");
    return locale;
}

// The user's own way of writing a date of one length (and a time of one length): the
// locale's best pattern for that combination of fields.
class LocalStyle {
public:
    // Each ICU failure returns early and leaves m_format null. Such a style writes an empty string
    // and reads nothing, so callers simply move on to their next way of parsing.
    LocalStyle(const char *skeleton, bool inUserTimeZone, const QByteArray &localeTag)
    {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Locale locale = icuLocale(localeTag);
        std::unique_ptr<icu::DateTimePatternGenerator> generator(
            icu::DateTimePatternGenerator::createInstance(locale, status));
        if (U_FAILURE(status))
            return;
        const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString(skeleton, -1, US_INV), status);
        if (U_FAILURE(status))
            return;
        auto format = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
        if (U_FAILURE(status))
            return;
        // adoptTimeZone takes ownership of the zone createDefault allocates, while setTimeZone
        // copies the shared GMT zone, which must not be deleted.
        if (inUserTimeZone)
            format->adoptTimeZone(icu::TimeZone::createDefault());
        else
            format->setTimeZone(*icu::TimeZone::getGMT());
        // Lenient parsing would roll 32 January over into February.
        format->setLenient(false);
        m_format = std::move(format);
    }

    QString write(const QDateTime &moment) const
    {
        if (!m_format)
            return QString();
        icu::UnicodeString result;
        m_format->format(UDate(moment.toMSecsSinceEpoch()), result);
        return qtText(result);
    }

    // Only text the style would write itself, character for character.
    std::optional<QDateTime> read(const QString &text) const
    {
        if (!m_format || text.isEmpty())
            return std::nullopt;
        const icu::UnicodeString source = unicode(text);
        icu::ParsePosition position(0);
        const UDate date = m_format->parse(source, position);
        // ICU stops at the first character it cannot use and still reports success, so trailing
        // text shows only in an index short of the end.
        if (position.getErrorIndex() >= 0 || position.getIndex() != source.length())
            return std::nullopt;
        // The bounds are 100 million days either side of 1970 in milliseconds. The negated form
        // also refuses NaN, and the check must precede the cast to qint64.
        if (!(date > -8.64e15 && date < 8.64e15))
            return std::nullopt;
        const QDateTime moment = QDateTime::fromMSecsSinceEpoch(qint64(date), QTimeZone::utc());
        // ICU accepts more than the pattern writes. With M/d/y, 01/02/2024 parses but is written
        // back as 1/2/2024, so it is refused here and left to the later parsers.
        if (write(moment) != text)
            return std::nullopt;
        return moment;
    }

private:
    std::unique_ptr<icu::SimpleDateFormat> m_format;
};

// A pattern generator loads the locale's calendar data, far more work than reading one
// cell: each style is made once per thread and locale and then reused. ICU's formats are
// not for sharing between threads.
const LocalStyle &localStyle(const QByteArray &skeleton, bool inUserTimeZone)
{
    // Entries are never removed and each style is held by pointer, so a returned reference stays
    // valid until its thread ends.
    thread_local std::map<QByteArray, std::unique_ptr<LocalStyle>> styles;
    const QByteArray tag = QLocale().bcp47Name().toUtf8();
    // A UTC style's key ends in the space, as in "en yMd ", and a zoned one goes on with the zone
    // id, so the two cannot collide. The tag is read on each call, so a changed default locale
    // takes effect at once.
    QByteArray key = tag + ' ' + skeleton + ' ';
    if (inUserTimeZone) {
        // Keyed by the zone too, so a changed default zone gets styles of its own.
        const std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
        icu::UnicodeString id;
        key += qtText(zone->getID(id)).toUtf8();
    }
    auto found = styles.find(key);
    if (found == styles.end())
        found = styles.emplace(key, std::make_unique<LocalStyle>(skeleton.constData(), inUserTimeZone, tag)).first;
    return *found->second;
}

// A day and month of the current year (UTC): 24.12, 24/12, 24-12.
std::optional<QDateTime> dateWithinThisYear(const QString &text)
{
    const QList<uint> characters = text.toUcs4();
    std::optional<uint> separator;
    // Everything that is not a number must be one and the same character: 24.12. passes with its
    // closing dot, while "24. 12" mixes dot and space and is refused.
    for (const uint character : characters) {
        if (QChar::isNumber(character))
            continue;
        if (separator && *separator != character)
            return std::nullopt;
        separator = character;
    }
    if (!separator)
        return std::nullopt;
    const QStringList pieces =
        text.split(QString::fromUcs4(reinterpret_cast<const char32_t *>(&*separator), 1), Qt::SkipEmptyParts);
    if (pieces.size() != 2)
        return std::nullopt;
    bool dayRead = false;
    bool monthRead = false;
    const int day = pieces.at(0).toInt(&dayRead);
    const int month = pieces.at(1).toInt(&monthRead);
    if (!dayRead || !monthRead)
        return std::nullopt;
    // Only a real day of a real month: 12/24 is no date, and 31.02 does not roll into March.
    const CanonicalFormat::UtcCalendar &utc = CanonicalFormat::utcCalendar();
    // The year also decides the length of February, so 29.02 is accepted only in a leap year.
    const int year = QDateTime::currentDateTimeUtc().date().year(utc.calendar);
    if (month < 1 || month > 12 || day < 1 || day > utc.calendar.daysInMonth(month, year))
        return std::nullopt;
    const QDate composed = utc.calendar.dateFromParts(year, month, day);
    if (!composed.isValid())
        return std::nullopt;
    return QDateTime(composed, QTime(0, 0), utc.timeZone);
}

std::optional<bool> boolean(const QString &text)
{
    static const QStringList yes{QStringLiteral("✓"), QStringLiteral("✔"), QStringLiteral("x"), QStringLiteral("1"),
                                 QStringLiteral("yes"), QStringLiteral("y"), QStringLiteral("true"),
                                 QStringLiteral("ja"), QStringLiteral("j"), QStringLiteral("wahr")};
    static const QStringList no{QStringLiteral("—"),     QStringLiteral("-"), QString(),
                                QStringLiteral("0"),     QStringLiteral("no"), QStringLiteral("n"),
                                QStringLiteral("false"), QStringLiteral("nein"), QStringLiteral("falsch")};
    // The lists are in lower case, so "Ja" and "X" match too.
    const QString word = text.toLower();
    if (yes.contains(word))
        return true;
    if (no.contains(word))
        return false;
    // An unknown word gives no answer, which value() turns into a refusal instead of storing
    // false.
    return std::nullopt;
}

QString trimmedOfWhiteSpace(const QString &text)
{
    const QList<uint> characters = text.toUcs4();
    qsizetype start = 0;
    qsizetype end = characters.size();
    while (start < end && QChar::isSpace(characters.at(start)))
        ++start;
    while (end > start && QChar::isSpace(characters.at(end - 1)))
        --end;
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(characters.constData() + start), end - start);
}

} // namespace

std::optional<QDateTime> TypedText::date(const QString &text)
{
    // The order settles ambiguous input: 03/04/2024 is read the locale's way if that pattern
    // matches exactly. The styles run in UTC, so a day stays the same day whatever the user's
    // zone.
    for (const char *skeleton : {numericDate, abbreviatedDate, longDate}) {
        if (auto moment = localStyle(skeleton, false).read(text))
            return moment;
    }
    if (auto moment = DateParsing::parse(text))
        return moment;
    return dateWithinThisYear(text);
}

std::optional<QDateTime> TypedText::timestamp(const QString &text)
{
    // These styles run in the user's zone, so the typed clock time is local: 14:30 in Berlin in
    // winter becomes 13:30 UTC.
    for (const char *dateSkeleton : {numericDate, abbreviatedDate}) {
        for (const char *timeSkeleton : {shortTime, standardTime}) {
            const QByteArray skeleton = QByteArray(dateSkeleton) + timeSkeleton;
            if (auto moment = localStyle(skeleton, true).read(text))
                return moment;
        }
    }
    if (auto moment = DateParsing::parse(text))
        return moment;
    return date(text);
}

QVariant TypedText::value(const QString &text, const Field &field, const QString &tableName)
{
    // Trimming comes first because LocalStyle::read compares character for character, and one
    // stray space would fail it. Blank text clears a field of any type, since this precedes the
    // switch.
    const QString trimmed = trimmedOfWhiteSpace(text);
    if (trimmed.isEmpty())
        return QVariant();

    const QString typeName = field.type.displayName().toLower();
    // Builds the error without throwing it; the throw at each call site ends that case. The
    // arguments fill the placeholders in order.
    const auto refuse = [&](const QString &kind, const QString &example) {
        return BrevastolError(QStringLiteral("“%@” is not %@. “%@.%@” holds %@ — type it like %@."),
                              {trimmed, kind, tableName, field.name, typeName, example});
    };

    switch (field.type) {
    case FieldType::integer:
    case FieldType::decimal:
    case FieldType::amount: {
        if (const auto number = NumberParsing::parse(trimmed))
            return *number;
        if (field.type == FieldType::integer)
            throw refuse(QStringLiteral("a number"), QStringLiteral("12"));
        // At least one decimal, so the example shows the user's decimal mark.
        const int decimals = int(std::clamp<qint64>(field.scale, 1, 6));
        throw refuse(QStringLiteral("a number"), RecordValueReader::formatted(1234.5, decimals));
    }
    case FieldType::date:
        if (const auto moment = date(trimmed))
            return *moment;
        // The example uses the user's zone, unlike the parsing, so it shows the user's current day
        // even when UTC is already on another.
        throw refuse(QStringLiteral("a date"), localStyle(numericDate, true).write(QDateTime::currentDateTimeUtc()));
    case FieldType::timestamp:
        if (const auto moment = timestamp(trimmed))
            return *moment;
        throw refuse(QStringLiteral("a date and a time"),
                     localStyle(QByteArray(numericDate) + shortTime, true)
                         .write(QDateTime::currentDateTimeUtc()));
    case FieldType::boolean:
        if (const auto answer = boolean(trimmed))
            return *answer;
        throw refuse(QStringLiteral("yes or no"), QStringLiteral("✓, yes, 1 — or —, no, 0"));
    case FieldType::image:
    case FieldType::file:
    {
        // A finished sentence without arguments.
        const QString sentence = QStringLiteral("“") + tableName + QStringLiteral(".") + field.name
            + QStringLiteral("” holds a ") + typeName + QStringLiteral(". ")
            + QStringLiteral("Use the cell's own menu to put one in — it cannot be typed.");
        throw BrevastolError(sentence);
    }
    case FieldType::text:
    // Times and UUIDs pass on as trimmed text; their form is not checked here.
    case FieldType::time:
    case FieldType::uuid:
        return trimmed;
    }
    return trimmed;
}

} // namespace brevastol
