/*
 * Converts between dates and points using only the struct's fields, so nothing has to be called
 * beforehand and equal fields give equal answers. From a date, dayIndex and y find the day and the
 * height; from a point, monthIndex and rawTime find the cell or the clock time, and time then
 * picks nine o'clock or snaps. Both directions share the same column width, grid top and hour
 * height, so a change to one of these moves drawing and hit testing together.
 */
#include "FormModel/Calendar/CalendarGridGeometry.h"

#include "FormModel/Calendar/CalendarLayout.h"

#include <algorithm>
#include <cmath>

namespace brevastol {

qint64 CalendarGridGeometry::columnCount() const
{
    switch (view) {
    case CalendarViewKind::month: return 42;
    case CalendarViewKind::week: return 7;
    case CalendarViewKind::day: return 1;
    case CalendarViewKind::agenda: return 14;
    case CalendarViewKind::lanes: return std::max<qint64>(laneCount, 1);
    }
    return 1;
}

double CalendarGridGeometry::dayWidth() const
{
    // At the minimum the columns together run past the width: 192 points leave 140 for seven days,
    // 20 each, so 24 is used. The minimum also keeps the divisor in rawTime and laneIndex above
    // zero.
    return std::max((size.width() - gutter) / double(columnCount()), minimumColumnWidth);
}

QDateTime CalendarGridGeometry::dayStart(qint64 index) const
{
    return calendar.addDays(visibleStart, index);
}

DateInterval CalendarGridGeometry::columnInterval(qint64 column) const
{
    const QDateTime start = view == CalendarViewKind::lanes ? calendar.startOfDay(anchor) : dayStart(column);
    return {start, std::max(start, calendar.addDays(start, 1))};
}

// The hour rows are labelled with clock times, so a time sits at its clock time also on
// the days the clocks change: 10:00 lies on the 10:00 row whether 9 or 10 hours have
// passed since midnight.
double CalendarGridGeometry::y(const QDateTime &date) const
{
    const double minutes = double(date.toTimeZone(calendar.timeZone).time().msecsSinceStartOfDay()) / 60000.0;
    // With a first hour of 8, 9:30 is minute 570, 90 minutes past the first row, and lies 66
    // points below the grid top.
    return gridTop() + (minutes - double(firstHour) * 60) / 60 * hourHeight;
}

qint64 CalendarGridGeometry::dayIndex(const QDateTime &date) const
{
    return calendar.daysBetween(visibleStart, date);
}

double CalendarGridGeometry::monthRowHeight() const
{
    return std::max((size.height() - weekdayRowHeight) / 6, 1.0);
}

qint64 CalendarGridGeometry::monthBarRows() const
{
    // A height of 630 gives rows of 100 points; 74 remain, and 74 / 17 cuts down to four bars.
    return std::max<qint64>(0, qint64((monthRowHeight() - 22 - 4) / 17));
}

qint64 CalendarGridGeometry::monthIndex(const QPointF &point) const
{
    const double width = monthColumnWidth();
    // Converting a non-finite number to an integer is undefined, so such a coordinate becomes 0
    // before the clamp can see it.
    const qint64 column = width > 0 && std::isfinite(point.x()) ? std::clamp<qint64>(qint64(point.x() / width), 0, 6) : 0;
    const qint64 row = std::isfinite(point.y())
        ? std::clamp<qint64>(qint64((point.y() - weekdayRowHeight) / monthRowHeight()), 0, 5)
        : 0;
    return column + row * 7;
}

std::optional<QDateTime> CalendarGridGeometry::rawTime(const QPointF &point) const
{
    if (view == CalendarViewKind::month || view == CalendarViewKind::agenda)
        return std::nullopt;
    const qint64 lastColumn = view == CalendarViewKind::week ? 6
        : view == CalendarViewKind::day                      ? 0
                                                             : std::max<qint64>(laneCount - 1, 0);
    const double offset = (point.x() - gutter) / dayWidth();
    const qint64 column = std::isfinite(offset) ? std::clamp<qint64>(qint64(offset), 0, lastColumn) : 0;
    const double minutes = (point.y() - gridTop()) / hourHeight * 60 + double(firstHour) * 60;
    if (!std::isfinite(minutes))
        return std::nullopt;
    // The clock time on the row, counted from the column's midnight; above the first
    // row of a grid starting at 0:00 that is the evening before.
    constexpr qint64 day = 24 * 3600 * 1000;
    const qint64 msecs = std::llround(minutes * 60000.0);
    // Integer division cuts toward zero, so negative values are rounded down by hand. Half an hour
    // above midnight is -1800000, which gives day -1 and a remainder of 84600000, or 23:30; the
    // remainder is never negative.
    const qint64 days = msecs >= 0 ? msecs / day : -((-msecs + day - 1) / day);
    const QDate date = calendar.day(columnInterval(column).start).addDays(days);
    // Date and clock time are joined, not added to midnight as elapsed time, to stay the inverse
    // of y when the clocks change.
    return calendar.at(date, QTime::fromMSecsSinceStartOfDay(int(msecs - days * day)));
}

std::optional<QDateTime> CalendarGridGeometry::time(const QPointF &point) const
{
    if (view == CalendarViewKind::month) {
        const QDateTime day = dayStart(monthIndex(point));
        const QDateTime nine = calendar.at(calendar.day(day), QTime(9, 0));
        if (!nine.isValid())
            return std::nullopt;
        return nine;
    }
    const auto raw = rawTime(point);
    if (!raw)
        return std::nullopt;
    // A step of 0 would make snap return the time unchanged, hence the minimum of 1.
    return CalendarLayout::snap(*raw, std::max<qint64>(snapMinutes, 1));
}

std::optional<qint64> CalendarGridGeometry::laneIndex(const QPointF &point) const
{
    if (view != CalendarViewKind::lanes)
        return std::nullopt;
    const double offset = (point.x() - gutter) / dayWidth();
    if (!std::isfinite(offset))
        return std::nullopt;
    // Toward zero, so the half-lane left of the gutter's edge still counts as lane 0.
    const qint64 column = qint64(offset);
    // Tests laneCount itself, not columnCount, so the one empty column of a board without lanes
    // yields nothing.
    if (column < 0 || column >= laneCount)
        return std::nullopt;
    return column;
}

double CalendarGridGeometry::wantedHeight(qint64 appointmentCount) const
{
    switch (view) {
    case CalendarViewKind::month: return 602;
    // Up to four appointments stay at 200 points; the fifth makes it 210.
    case CalendarViewKind::agenda: return std::max(30.0 * double(appointmentCount) + 60, 200.0);
    default: return gridTop() + double(lastHour - firstHour) * hourHeight + 8;
    }
}

} // namespace brevastol
