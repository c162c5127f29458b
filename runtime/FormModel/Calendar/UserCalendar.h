#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QTimeZone>
#include <Qt>

namespace brevastol {

// The calendar in which the calendar object counts days: a time zone and the weekday
// that starts a week, the user's own unless a caller fixes them. Days and months are
// added as calendar days and months, never as multiples of 24 hours, so that a day
// with a daylight-saving change is one day all the same.
//
// A local time that a change of the clocks skips becomes the next time that exists
// (the end of the gap); one that the clocks run through twice is taken the first time.
struct UserCalendar {
    QTimeZone timeZone = QTimeZone::systemTimeZone();
    Qt::DayOfWeek firstWeekday = Qt::Monday;

    // The user's time zone and the first weekday of the user's locale.
    static UserCalendar current();

    // The local calendar day of a moment.
    QDate day(const QDateTime &date) const;
    // The moment of a local date and time, by the rule above; invalid only for an
    // invalid date.
    QDateTime at(const QDate &day, const QTime &time) const;
    QDateTime startOfDay(const QDateTime &date) const;
    // The same clock time n days or months later (earlier for negative n); a month
    // shorter than the day keeps its last day.
    QDateTime addDays(const QDateTime &date, qint64 days) const;
    QDateTime addMonths(const QDateTime &date, int months) const;
    // Whole calendar days from the day of one moment to the day of the other.
    qint64 daysBetween(const QDateTime &from, const QDateTime &to) const;
    // Midnight of the first day of the week that holds the date.
    QDateTime startOfWeek(const QDateTime &date) const;
    bool isWeekend(const QDateTime &date) const;

    bool operator==(const UserCalendar &other) const
    {
        return timeZone == other.timeZone && firstWeekday == other.firstWeekday;
    }
};

} // namespace brevastol
