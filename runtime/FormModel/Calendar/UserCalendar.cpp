/*
 * Converts between moments and the local days and clock times of one zone, so that date arithmetic
 * follows the calendar instead of elapsed seconds. The methods that return a moment build it
 * through at, which alone settles clock changes, from a local date read in timeZone, whatever zone
 * the argument carries.
 */
#include "FormModel/Calendar/UserCalendar.h"

#include <QLocale>
#include <QSet>

namespace brevastol {

UserCalendar UserCalendar::current()
{
    return {QTimeZone::systemTimeZone(), QLocale().firstDayOfWeek()};
}

QDate UserCalendar::day(const QDateTime &date) const
{
    return date.toTimeZone(timeZone).date();
}

QDateTime UserCalendar::at(const QDate &day, const QTime &time) const
{
    if (!day.isValid())
        return {};
    // The local time read as if it were UTC; the moments that show it locally are this
    // less one of the offsets the zone uses around it.
    const QDateTime naive(day, time, Qt::UTC);
    // Sampling 36 hours either side catches the offsets before and after a nearby change. In
    // Berlin, 02:30 on the autumn change day gives the candidates 00:30 and 01:30 UTC; both show
    // 02:30, and the earlier wins.
    QSet<int> offsets;
    for (const qint64 hours : {-36, 0, 36})
        offsets.insert(timeZone.offsetFromUtc(naive.addSecs(hours * 3600)));
    QDateTime first;
    int largest = 0;
    for (const int offset : std::as_const(offsets)) {
        largest = std::max(largest, offset);
        const QDateTime candidate = naive.addSecs(-offset);
        if (timeZone.offsetFromUtc(candidate) == offset && (!first.isValid() || candidate < first))
            first = candidate;
    }
    if (first.isValid())
        return first.toTimeZone(timeZone);
    // Skipped by the clocks: the first moment after the gap.
    const QTimeZone::OffsetData change = timeZone.nextTransition(naive.addSecs(-largest - 3600));
    if (change.atUtc.isValid())
        return change.atUtc.toTimeZone(timeZone);
    // Reached when the zone reports no later transition.
    return naive.addSecs(-timeZone.offsetFromUtc(naive)).toTimeZone(timeZone);
}

QDateTime UserCalendar::startOfDay(const QDateTime &date) const
{
    return at(day(date), QTime(0, 0));
}

QDateTime UserCalendar::addDays(const QDateTime &date, qint64 days) const
{
    const QDateTime local = date.toTimeZone(timeZone);
    // A date out of range makes at return an invalid value; the argument then comes back
    // unchanged.
    const QDateTime result = at(local.date().addDays(days), local.time());
    return result.isValid() ? result : date;
}

QDateTime UserCalendar::addMonths(const QDateTime &date, int months) const
{
    const QDateTime local = date.toTimeZone(timeZone);
    const QDateTime result = at(local.date().addMonths(months), local.time());
    return result.isValid() ? result : date;
}

qint64 UserCalendar::daysBetween(const QDateTime &from, const QDateTime &to) const
{
    return day(from).daysTo(day(to));
}

QDateTime UserCalendar::startOfWeek(const QDateTime &date) const
{
    const QDate today = day(date);
    // Adding 7 keeps the remainder non-negative: Monday with a Sunday start gives (1 - 7 + 7) % 7
    // = 1 day back.
    const int back = (today.dayOfWeek() - int(firstWeekday) + 7) % 7;
    const QDateTime result = at(today.addDays(-back), QTime(0, 0));
    return result.isValid() ? result : startOfDay(date);
}

bool UserCalendar::isWeekend(const QDateTime &date) const
{
    const int weekday = day(date).dayOfWeek();
    return weekday == Qt::Saturday || weekday == Qt::Sunday;
}

} // namespace brevastol
