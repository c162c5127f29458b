/*
 * Turns date texts into UTC instants through ICU, and times of day into a fixed form by hand.
 * parse trims the text, tries the timestamp patterns and then the date patterns, and returns the
 * first success, so the order of the lists settles ambiguous dates. Its readers come from the
 * per-thread cache in sharedReader, while reader makes a separate one for the caller. Unreadable
 * text gives no value instead of an exception.
 */
#include "Support/DateParsing.h"

#include <QHash>
#include <QTimeZone>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

namespace brevastol {

namespace {

icu::UnicodeString unicode(const QString &text)
{
    // QString and ICU both hold UTF-16, so the code units are copied without conversion. The
    // length counts code units, not characters.
    return icu::UnicodeString(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
}

bool isBlank(char32_t character)
{
    // The space category includes the no-break space. Line breaks belong to other categories and
    // so are not blanks.
    return character == U'\t' || QChar::category(character) == QChar::Separator_Space;
}

} // namespace

// Keeps one reader per pattern for each thread: a reader is not safe to share.
const DateParsing::Reader &DateParsing::sharedReader(const QString &pattern)
{
    // The returned reference points into this cache. When 64 patterns are held, asking for a new
    // one empties it, so a caller must not keep a reference across another call.
    thread_local QHash<QString, std::shared_ptr<DateParsing::Reader>> readers;
    auto found = readers.constFind(pattern);
    if (found == readers.constEnd()) {
        // Patterns a user gives come and go; the cache stays small.
        if (readers.size() >= 64)
            readers.clear();
        found = readers.insert(pattern, std::make_shared<DateParsing::Reader>(pattern));
    }
    return **found;
}

// Wrapping the ICU type here keeps its headers out of the class's header.
struct DateParsing::Reader::Format {
    std::unique_ptr<icu::SimpleDateFormat> icu;
};

DateParsing::Reader::Reader(const QString &pattern) : m_format(std::make_unique<Format>())
{
    UErrorCode status = U_ZERO_ERROR;
    auto format = std::make_unique<icu::SimpleDateFormat>(unicode(pattern), icu::Locale("en_US_POSIX"), status);
    // A bad pattern leaves the formatter null; isUsable then answers false, read gives none and
    // write an empty text.
    if (U_FAILURE(status))
        return;
    format->setTimeZone(*icu::TimeZone::getGMT());
    // Strict reading refuses 31.02.2024, which a lenient reader would roll over to 2 March.
    format->setLenient(false);
    m_format->icu = std::move(format);
}

// Defaulted here and not in the header, because unique_ptr needs the complete Format to delete it.
DateParsing::Reader::~Reader() = default;
DateParsing::Reader::Reader(Reader &&) noexcept = default;
DateParsing::Reader &DateParsing::Reader::operator=(Reader &&) noexcept = default;

bool DateParsing::Reader::isUsable() const
{
    // A reader that has been moved from has no Format at all, hence the first test.
    return m_format && m_format->icu;
}

std::optional<QDateTime> DateParsing::Reader::read(const QString &text) const
{
    if (!isUsable() || text.isEmpty())
        return std::nullopt;
    const icu::UnicodeString source = unicode(text);
    icu::ParsePosition position(0);
    const UDate date = m_format->icu->parse(source, position);
    // ICU also succeeds on a mere beginning of the text. "yyyy-MM-dd" stops at index 10 of the 19
    // characters in "2024-05-01 10:00:00", so the end position has to be compared as well.
    if (position.getErrorIndex() >= 0 || position.getIndex() != source.length())
        return std::nullopt;
    // Keeps the milliseconds within 100 million days of 1970, well inside qint64. Written as a
    // negated range so that NaN is refused too.
    if (!(date > -8.64e15 && date < 8.64e15))
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(qint64(date), QTimeZone::utc());
}

QString DateParsing::Reader::write(const QDateTime &moment) const
{
    if (!isUsable() || !moment.isValid())
        return QString();
    icu::UnicodeString result;
    m_format->icu->format(UDate(moment.toMSecsSinceEpoch()), result);
    return QString(reinterpret_cast<const QChar *>(result.getBuffer()), result.length());
}

DateParsing::Reader DateParsing::reader(const QString &pattern)
{
    return Reader(pattern);
}

const QStringList &DateParsing::timestampPatterns()
{
    static const QStringList patterns{
        QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.SSSZ"),
        QStringLiteral("yyyy-MM-dd'T'HH:mm:ssZ"),
        QStringLiteral("yyyy-MM-dd HH:mm:ss"),
        QStringLiteral("dd.MM.yyyy HH:mm:ss"),
    };
    return patterns;
}

const QStringList &DateParsing::datePatterns()
{
    static const QStringList patterns{
        QStringLiteral("yyyy-MM-dd"), QStringLiteral("yyyy/MM/dd"), QStringLiteral("dd.MM.yyyy"),
        QStringLiteral("dd/MM/yyyy"), QStringLiteral("dd-MM-yyyy"), QStringLiteral("MM/dd/yyyy"),
        QStringLiteral("MM-dd-yyyy"),
    };
    return patterns;
}

QString DateParsing::trimmedOfBlanks(const QString &text)
{
    // Works on whole code points, so a surrogate pair is neither split nor tested by halves.
    const QList<uint> characters = text.toUcs4();
    qsizetype start = 0;
    qsizetype end = characters.size();
    while (start < end && isBlank(characters.at(start)))
        ++start;
    while (end > start && isBlank(characters.at(end - 1)))
        --end;
    if (start == 0 && end == characters.size())
        return text;
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(characters.constData() + start), end - start);
}

QList<char32_t> DateParsing::separators(const QString &text)
{
    QList<char32_t> result;
    for (const uint character : text.toUcs4()) {
        if (!QChar::isLetterOrNumber(character))
            result.append(character);
    }
    return result;
}

QList<char32_t> DateParsing::patternSeparators(const QString &pattern)
{
    QList<char32_t> result;
    bool quoted = false;
    for (const uint character : pattern.toUcs4()) {
        if (character == U'\'') {
            // A doubled quote switches twice and adds nothing. For "yyyy-MM-dd'T'HH:mm:ss" the
            // result is two hyphens and two colons.
            quoted = !quoted;
            continue;
        }
        if (quoted || QChar::isLetterOrNumber(character))
            continue;
        result.append(character);
    }
    return result;
}

std::optional<QDateTime> DateParsing::parse(const QString &text)
{
    const QString trimmed = trimmedOfBlanks(text);
    for (const QString &pattern : timestampPatterns()) {
        if (auto date = sharedReader(pattern).read(trimmed))
            return date;
    }
    const QList<char32_t> textSeparators = separators(trimmed);
    // "03/04/2024" has two slashes, so three patterns qualify. "yyyy/MM/dd" fails because 2024 is
    // no day, then "dd/MM/yyyy" reads 3 April. "03/25/2024" fails there too, as 25 is no month,
    // and "MM/dd/yyyy" reads 25 March.
    for (const QString &pattern : datePatterns()) {
        if (patternSeparators(pattern) != textSeparators)
            continue;
        if (auto date = sharedReader(pattern).read(trimmed))
            return date;
    }
    return std::nullopt;
}

std::optional<QDateTime> DateParsing::parse(const QString &text, const QString &pattern)
{
    const QString trimmed = trimmedOfBlanks(text);
    // Patterns outside the date list skip this test and go straight to the reader. With
    // "yyyy-MM-dd", the text "2024/05/01" is refused here.
    if (datePatterns().contains(pattern) && patternSeparators(pattern) != separators(trimmed))
        return std::nullopt;
    return sharedReader(pattern).read(trimmed);
}

} // namespace brevastol

namespace brevastol {

std::optional<QString> DateParsing::timeOfDay(const QString &text)
{
    const QStringList pieces = trimmedOfBlanks(text).split(u':');
    if (pieces.size() != 2 && pieces.size() != 3)
        return std::nullopt;
    // Seconds stay 0 when the text has two pieces: "9:05" becomes 9, 5, 0 and so "09:05:00".
    int numbers[3] = {0, 0, 0};
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const QString &piece = pieces.at(i);
        const qsizetype longest = 2;
        // Only the hour may have a single digit, so "9:05" passes and "9:5" does not.
        const qsizetype shortest = i == 0 ? 1 : 2;
        if (piece.size() < shortest || piece.size() > longest)
            return std::nullopt;
        for (const QChar c : piece) {
            // toInt would accept a sign, as in "+5". Allowing just the ASCII digits rules that out
            // and means the conversion below cannot fail.
            if (c < u'0' || c > u'9')
                return std::nullopt;
        }
        numbers[i] = piece.toInt();
    }
    if (numbers[0] > 23 || numbers[1] > 59 || numbers[2] > 59)
        return std::nullopt;
    return QStringLiteral("%1:%2:%3")
        .arg(numbers[0], 2, 10, QLatin1Char('0'))
        .arg(numbers[1], 2, 10, QLatin1Char('0'))
        .arg(numbers[2], 2, 10, QLatin1Char('0'));
}

} // namespace brevastol
