#pragma once

#include "FormModel/Calendar/CalendarViewKind.h"
#include "FormModel/Calendar/DateInterval.h"
#include "FormModel/Calendar/UserCalendar.h"

#include <QDateTime>
#include <QPointF>
#include <QSizeF>
#include <optional>

namespace brevastol {

// Where days, hours, lanes and appointments sit on the calendar's grid, for one view
// and one size: the arithmetic that drawing and the mouse share, free of widgets. The
// grid is flipped (y grows downwards) and measured in points.
//
// Month: a row of weekday names and six weeks of seven cells. Week, day and lanes: a
// band of day or lane names, the all-day band, then the hours from the first to the
// last hour, one column per day or lane right of the column of hour labels. Agenda: a
// list, which has no times under the pointer.
struct CalendarGridGeometry {
    static constexpr double hourHeight = 44;
    static constexpr double gutter = 52;
    static constexpr double dayHeaderHeight = 26;
    static constexpr double handleHeight = 6;
    static constexpr double weekdayRowHeight = 30;
    static constexpr double minimumColumnWidth = 24;

    CalendarViewKind view = CalendarViewKind::week;
    QSizeF size;
    double allDayHeight = 0;
    // First hour shown and the hour at which the grid ends (first + 1 to 24).
    qint64 firstHour = 0;
    qint64 lastHour = 24;
    // The first visible day and the day the calendar is anchored on.
    QDateTime visibleStart;
    QDateTime anchor;
    UserCalendar calendar;
    // Lanes of the board; one empty column when there are none.
    qint64 laneCount = 0;
    // Step of the snapped times under the pointer, at least a minute.
    qint64 snapMinutes = 15;

    // 42, 7, 1, 14, or the number of lanes (at least 1).
    qint64 columnCount() const;
    // A column of the timed views: the width right of the gutter shared out, never
    // narrower than 24 points.
    double dayWidth() const;
    double columnLeft(qint64 column) const { return gutter + dayWidth() * double(column); }
    // Where the hours start: below the day names and the all-day band.
    double gridTop() const { return allDayHeight + dayHeaderHeight; }
    double gridBottom() const { return gridTop() + double(lastHour - firstHour) * hourHeight; }
    // The day i days after the first visible one.
    QDateTime dayStart(qint64 index) const;
    // The day a column shows: in the board every lane shows the anchor's day.
    DateInterval columnInterval(qint64 column) const;
    // The height of the clock time of a date, whatever its day; above the grid top for a
    // time before the first hour.
    double y(const QDateTime &date) const;
    // Whole days from the first visible day to the day of the date; may lie outside
    // the visible days.
    qint64 dayIndex(const QDateTime &date) const;
    // The month cell (0 to 41) under a point, clamped to the cells.
    qint64 monthIndex(const QPointF &point) const;
    // The month cell's rectangle and how many rows of bars it shows.
    double monthColumnWidth() const { return size.width() / 7; }
    double monthRowHeight() const;
    qint64 monthBarRows() const;
    // The time under a point: in the month view 9:00 of the day under it, in the timed
    // views snapped to the step counted from 2001-01-01 00:00 UTC; nothing in the agenda.
    std::optional<QDateTime> time(const QPointF &point) const;
    // The same without snapping, in the timed views only.
    std::optional<QDateTime> rawTime(const QPointF &point) const;
    // The lane column under a point of the board; nothing elsewhere or outside the lanes.
    std::optional<qint64> laneIndex(const QPointF &point) const;
    // How tall the grid has to be; the agenda needs a row per appointment.
    double wantedHeight(qint64 appointmentCount) const;
};

} // namespace brevastol
