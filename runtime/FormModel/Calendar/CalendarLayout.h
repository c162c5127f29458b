#pragma once

#include "FormModel/Calendar/DateInterval.h"

#include <QDateTime>
#include <QList>
#include <QTimeZone>
#include <QUuid>

namespace brevastol {

// The layout rules of the calendar object, free of records and drawing: how
// overlapping timed appointments share a column of a time grid, how appointments
// over whole days stack in bars, where free time is left, and where a time snaps to.
// Nothing is kept between calls.
namespace CalendarLayout {

// An appointment reduced to what the layout needs. In time layouts the end is
// exclusive: 9:00–10:00 does not overlap 10:00–11:00.
struct Item {
    QUuid id;
    QDateTime from;
    QDateTime to;
    bool isAllDay = false;

    bool operator==(const Item &other) const = default;
};

// Where a timed item goes in its cluster of overlapping items: its column, how many
// columns it may span to the right, and how many columns the cluster has; the times
// are clipped to the interval laid out.
struct Placement {
    QUuid id;
    qint64 column = 0;
    qint64 span = 1;
    qint64 columns = 1;
    QDateTime from;
    QDateTime to;

    bool operator==(const Placement &other) const = default;
};

// A bar over visible days: its stacking row and its first and last day, both
// inclusive and counted from the first visible day.
struct Bar {
    QUuid id;
    qint64 row = 0;
    qint64 firstDay = 0;
    qint64 lastDay = 0;

    bool operator==(const Bar &other) const = default;
};

// The nearest multiple of the step, counted from 2001-01-01 00:00:00 UTC (not from
// local midnight); halves go away from that instant. A step below 1 changes nothing.
QDateTime snap(const QDateTime &date, qint64 toMinutes);

// The timed items that fall into the interval (all-day ones never do), cluster by
// cluster, each cluster in order of start, longer first, then id.
QList<Placement> place(const QList<Item> &items, const DateInterval &in);

// One bar per item that reaches the visible days, whatever its all-day flag; days
// are counted in the time zone's calendar days, an end at midnight stays in the day
// before. In order of first day, longer first, then id; each in the lowest free row.
QList<Bar> bars(const QList<Item> &items, const QDateTime &from, qint64 days, const QTimeZone &timeZone);

// The gaps of at least the given minutes that the timed items leave in the interval,
// in time order.
QList<DateInterval> freeSlots(const QList<Item> &items, const DateInterval &in, qint64 minutes);

// The last local day an item covers: the day of its end, or the day before when it
// ends exactly at midnight after its start, and never a day before its first. The
// screen and the iCalendar file both end whole-day items by this rule.
QDate lastDay(const QDateTime &from, const QDateTime &to, const QTimeZone &timeZone);

// Ids in the order of their canonical upper-case text, which is the order of their bytes.
bool idPrecedes(const QUuid &left, const QUuid &right);

} // namespace CalendarLayout

} // namespace brevastol
