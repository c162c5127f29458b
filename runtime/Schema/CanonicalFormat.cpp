/*
 * Writes moments as fixed UTC text such as 2024-01-05T03:04:05.678Z and reads that text back. Both
 * timestampText overloads split the moment into a UTC date and clock fields and pass them to
 * compose(), so they share one layout. Years outside 0 to 9999 are written too, but the reader's
 * four-digit pattern refuses them.
 */
#include "Schema/CanonicalFormat.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>

namespace brevastol {

namespace {

// Days from the Julian day number to 1970-01-01.
constexpr qint64 unixEpochJulianDay = 2440588;

QString pad(qint64 number, int width) { return QStringLiteral("%1").arg(number, width, 10, QLatin1Char('0')); }

// Every save writes one of these, so the usual four-digit years are written digit by digit.
QString compose(const QDate &day, int hour, int minute, int second, qint64 milliseconds)
{
    if (day.year() >= 0 && day.year() <= 9999) {
        // 17 digits and 7 marks make 24 characters. The buffer starts uninitialised, so the calls
        // below must fill every position.
        QString text(24, Qt::Uninitialized);
        QChar *out = text.data();
        const auto put = [&out](qint64 number, int width) {
            // Fills from the right, which gives leading zeros: 5 in width 2 becomes "05".
            for (int i = width - 1; i >= 0; --i) {
                out[i] = QChar(u'0' + int(number % 10));
                number /= 10;
            }
            out += width;
        };
        const auto mark = [&out](char16_t c) { *out++ = QChar(c); };
        put(day.year(), 4);
        mark(u'-');
        put(day.month(), 2);
        mark(u'-');
        put(day.day(), 2);
        mark(u'T');
        put(hour, 2);
        mark(u':');
        put(minute, 2);
        mark(u':');
        put(second, 2);
        mark(u'.');
        put(milliseconds, 3);
        mark(u'Z');
        return text;
    }
    // Other years may need more than four characters, which the fixed buffer has no room for.
    return pad(day.year(), 4) + QLatin1Char('-') + pad(day.month(), 2) + QLatin1Char('-') + pad(day.day(), 2)
        + QLatin1Char('T') + pad(hour, 2) + QLatin1Char(':') + pad(minute, 2) + QLatin1Char(':') + pad(second, 2)
        + QLatin1Char('.') + pad(milliseconds, 3) + QLatin1Char('Z');
}

} // namespace

const CanonicalFormat::UtcCalendar &CanonicalFormat::utcCalendar()
{
    static const UtcCalendar calendar{QCalendar(QCalendar::System::Gregorian), QTimeZone::utc()};
    return calendar;
}

QString CanonicalFormat::timestampText(const QDateTime &moment)
{
    const QDateTime utc = moment.toUTC();
    const QTime clock = utc.time();
    return compose(utc.date(), clock.hour(), clock.minute(), clock.second(), clock.msec());
}

QString CanonicalFormat::timestampText(std::chrono::sys_time<std::chrono::nanoseconds> moment)
{
    using namespace std::chrono;
    // floor, not truncation, keeps the time within the day non-negative before 1970: one second
    // before the epoch is day -1 plus 86399 seconds, or 23:59:59.
    const auto day = floor<days>(moment);
    const nanoseconds intoDay = moment - day;
    const qint64 seconds = duration_cast<std::chrono::seconds>(intoDay).count();
    // The part below a whole second: 1'500'000 gives 2 milliseconds, and 999'700'000 would round
    // to 1000 but is held at 999.
    const qint64 nanosecond = intoDay.count() - seconds * 1'000'000'000;
    // Half a millisecond rounds up, but never carries into the next second.
    const qint64 milliseconds = std::min<qint64>((nanosecond + 500'000) / 1'000'000, 999);
    const QDate date = QDate::fromJulianDay(day.time_since_epoch().count() + unixEpochJulianDay);
    return compose(date, int(seconds / 3600), int(seconds / 60 % 60), int(seconds % 60), milliseconds);
}

std::optional<QDateTime> CanonicalFormat::dateFromTimestampText(const QString &text)
{
    static const QRegularExpression form(
        QStringLiteral(R"(^([0-9]{4})-([0-9]{2})-([0-9]{2})T([0-9]{2}):([0-9]{2}):([0-9]{2})\.([0-9]{3})Z$)"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const auto number = [&](int group) { return match.captured(group).toInt(); };
    const QDate date(number(1), number(2), number(3));
    const QTime time(number(4), number(5), number(6), number(7));
    // The pattern only counts digits, so 2023-02-30 or an hour of 24 gets this far and is refused
    // here.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, QTimeZone::utc());
}

} // namespace brevastol
