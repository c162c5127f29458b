/*
 * Writes appointments as an iCalendar document. The text is collected as logical lines, with user
 * text escaped on the way in, and each line is folded to the length limit when they are joined.
 * Timed entries are written in UTC, while all-day entries become plain dates in the given time
 * zone. The byte form is the same text in UTF-8, the encoding in which folding measures its lines.
 */
#include "FormModel/Calendar/CalendarFile.h"

#include "FormModel/Calendar/CalendarLayout.h"
#include "Support/TextPieces.h"

#include <QDate>
#include <QStringList>
#include <algorithm>

namespace brevastol::CalendarFile {

namespace {

const QString lineBreak = QStringLiteral("\r\n");
// Fixed, so that an appointment exported twice keeps its identifier.
const QString uidDomain = QStringLiteral("brevastol");
// Counted in UTF-8 bytes, without the line break.
constexpr qsizetype lineLimit = 75;

QString utc(const QDateTime &date)
{
    const QDateTime inUTC = date.toUTC();
    const QDate day = inUTC.date();
    const QTime time = inUTC.time();
    // The trailing Z marks UTC: 14:30 on 5 March 2024 at two hours ahead of UTC gives
    // 20240305T123000Z.
    return QString::asprintf("%04d%02d%02dT%02d%02d%02dZ", day.year(), day.month(), day.day(), time.hour(),
                             time.minute(), time.second());
}

// Gregorian year, month and day, whatever calendar the user prefers.
QString day(const QDate &date)
{
    return QString::asprintf("%04d%02d%02d", date.year(), date.month(), date.day());
}

QDate localDay(const QDateTime &date, const QTimeZone &timeZone)
{
    return date.toTimeZone(timeZone).date();
}

QDate nextDay(const QDate &date)
{
    // At the end of the range QDate can hold, the day itself is returned instead of an invalid
    // date.
    const QDate next = date.addDays(1);
    return next.isValid() ? next : date;
}

} // namespace

QString fileName()
{
    return QStringLiteral("appointments.ics");
}

QString escaped(const QString &value)
{
    QString result = value;
    // Backslashes go first, or those added by the later steps would be doubled.
    result.replace(QStringLiteral("\\"), QStringLiteral("\\\\"));
    // The pair is replaced before its single characters, so one Windows line break gives one \n
    // and not two.
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\\n"));
    result.replace(QStringLiteral("\n"), QStringLiteral("\\n"));
    result.replace(QStringLiteral("\r"), QStringLiteral("\\n"));
    result.replace(QStringLiteral(";"), QStringLiteral("\\;"));
    result.replace(QStringLiteral(","), QStringLiteral("\\,"));
    return result;
}

QString folded(const QString &line)
{
    if (line.toUtf8().size() <= lineLimit)
        return line;
    QStringList pieces;
    QString piece;
    qsizetype count = 0;
    // Going by grapheme keeps a multi-byte character or a combined sequence from being split
    // between two lines.
    for (const QString &character : graphemes(line)) {
        const qsizetype size = character.toUtf8().size();
        // A character too long for any line still stays whole, on a line of its own.
        if (count + size > lineLimit && !piece.isEmpty()) {
            pieces.append(piece);
            piece.clear();
            // The space that opens a continuation line takes one byte of its limit. A line of 160
            // ASCII characters is therefore cut into pieces of 75, 74 and 11.
            count = 1;
        }
        piece += character;
        count += size;
    }
    if (!piece.isEmpty())
        pieces.append(piece);
    return pieces.join(lineBreak + QLatin1Char(' '));
}

QString text(const QList<Entry> &entries, const QDateTime &stamp, const QString &productName,
             const QTimeZone &timeZone)
{
    QStringList lines{
        QStringLiteral("BEGIN:VCALENDAR"),
        QStringLiteral("VERSION:2.0"),
        QStringLiteral("PRODID:-//") + productName + QStringLiteral("//EN"),
        QStringLiteral("CALSCALE:GREGORIAN"),
        QStringLiteral("METHOD:PUBLISH"),
    };
    const QString stampText = utc(stamp);
    for (const Entry &entry : entries) {
        // An entry that ends before it starts is given its start as its end, so the end written is
        // not before the start.
        const QDateTime end = std::max(entry.from, entry.to);
        lines.append(QStringLiteral("BEGIN:VEVENT"));
        lines.append(QStringLiteral("UID:") + entry.id.toString(QUuid::WithoutBraces).toUpper() + QLatin1Char('@')
                     + uidDomain);
        lines.append(QStringLiteral("DTSTAMP:") + stampText);
        if (entry.isAllDay) {
            lines.append(QStringLiteral("DTSTART;VALUE=DATE:") + day(localDay(entry.from, timeZone)));
            // DTEND is exclusive in iCalendar, so it names the day after the last one covered. An
            // entry from 5 March 2024 whose last day is 6 March gets 20240305 and 20240307.
            lines.append(QStringLiteral("DTEND;VALUE=DATE:")
                         + day(nextDay(CalendarLayout::lastDay(entry.from, end, timeZone))));
        } else {
            lines.append(QStringLiteral("DTSTART:") + utc(entry.from));
            lines.append(QStringLiteral("DTEND:") + utc(end));
        }
        lines.append(QStringLiteral("SUMMARY:") + escaped(entry.title));
        // Empty notes and locations leave out their line, while the summary is written even when
        // empty.
        if (!entry.notes.isEmpty())
            lines.append(QStringLiteral("DESCRIPTION:") + escaped(entry.notes));
        if (!entry.location.isEmpty())
            lines.append(QStringLiteral("LOCATION:") + escaped(entry.location));
        lines.append(QStringLiteral("END:VEVENT"));
    }
    lines.append(QStringLiteral("END:VCALENDAR"));

    QString result;
    // Folding comes after escaping, so the added backslashes count towards the limit. The last
    // line ends in a line break too.
    for (const QString &line : std::as_const(lines))
        result += folded(line) + lineBreak;
    return result;
}

QByteArray data(const QList<Entry> &entries, const QDateTime &stamp, const QString &productName,
                const QTimeZone &timeZone)
{
    return text(entries, stamp, productName, timeZone).toUtf8();
}

} // namespace brevastol::CalendarFile
