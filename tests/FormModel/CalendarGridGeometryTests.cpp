#include "FormModel/Calendar/CalendarGridGeometry.h"
#include "FormModel/Calendar/UserCalendar.h"

#include <gtest/gtest.h>

using namespace brevastol;

namespace {

// Berlin: summer time starts 31 March 2024 at 2:00 (clocks to 3:00) and ends 27 October
// 2024 at 3:00 (clocks back to 2:00).
const QTimeZone gridBerlin("Europe/Berlin");
const UserCalendar calendar{gridBerlin, Qt::Monday};

QDateTime localTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), gridBerlin);
}

QDateTime utcTime(int year, int month, int day, int hour, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::UTC);
}

CalendarGridGeometry grid(CalendarViewKind view, const QDateTime &start, double width = 752, double height = 1090)
{
    CalendarGridGeometry geometry;
    geometry.view = view;
    geometry.size = QSizeF(width, height);
    geometry.visibleStart = start;
    geometry.anchor = start;
    geometry.calendar = calendar;
    return geometry;
}

} // namespace

TEST(UserCalendar, SkippedAndRepeatedLocalTimes)
{
    // A time the clocks skip is the first moment after the gap; a repeated one is taken
    // the first time round.
    EXPECT_EQ(calendar.at(QDate(2024, 3, 31), QTime(2, 30)), utcTime(2024, 3, 31, 1, 0));
    EXPECT_EQ(calendar.at(QDate(2024, 10, 27), QTime(2, 30)), utcTime(2024, 10, 27, 0, 30));
    EXPECT_EQ(calendar.at(QDate(2024, 7, 1), QTime(9, 0)), utcTime(2024, 7, 1, 7, 0));
    // Calendar days, not 24 hours: the day of the change is 23 and 25 hours long.
    EXPECT_EQ(calendar.addDays(localTime(2024, 3, 30, 10), 1), localTime(2024, 3, 31, 10));
    EXPECT_EQ(localTime(2024, 3, 30, 10).secsTo(calendar.addDays(localTime(2024, 3, 30, 10), 1)), 23 * 3600);
    EXPECT_EQ(calendar.addDays(localTime(2024, 10, 27, 0), 1).toUTC(), utcTime(2024, 10, 27, 23, 0));
    EXPECT_EQ(calendar.addMonths(localTime(2024, 1, 31, 9), 1), localTime(2024, 2, 29, 9));
    // Weeks start on the first weekday: a Sunday belongs to the week of the Monday before.
    EXPECT_EQ(calendar.startOfWeek(localTime(2024, 3, 31, 23, 30)), localTime(2024, 3, 25));
    EXPECT_EQ((UserCalendar{gridBerlin, Qt::Sunday}.startOfWeek(localTime(2024, 3, 31, 23, 30))), localTime(2024, 3, 31));
    EXPECT_EQ(calendar.daysBetween(localTime(2024, 3, 25), localTime(2024, 3, 31, 23, 59)), 6);
}

TEST(CalendarGridGeometry, MonthCellsAreLocalDaysAcrossTheChanges)
{
    for (const auto &[first, cellOfChange, changeDay] :
         {std::tuple{localTime(2024, 2, 26), 34, QDate(2024, 3, 31)}, std::tuple{localTime(2024, 9, 30), 27, QDate(2024, 10, 27)}}) {
        const CalendarGridGeometry month = grid(CalendarViewKind::month, first, 700, 602);
        for (qint64 i = 0; i < 42; ++i) {
            const QDateTime day = month.dayStart(i);
            EXPECT_EQ(day.toTimeZone(gridBerlin).time(), QTime(0, 0)) << i;
            EXPECT_EQ(calendar.day(day), first.date().addDays(i)) << i;
            EXPECT_EQ(month.dayIndex(day), i);
        }
        EXPECT_EQ(calendar.day(month.dayStart(cellOfChange)), changeDay);
        EXPECT_EQ(month.dayIndex(month.dayStart(cellOfChange).addSecs(22 * 3600 + 59 * 60)), cellOfChange);
        // Pressing a cell means 9:00 of that day, also on the day the clocks change.
        const double cw = 100;
        const double rh = (602.0 - 30) / 6;
        const QPointF inCell(cw * double(cellOfChange % 7) + 50, 30 + rh * double(cellOfChange / 7) + 40);
        EXPECT_EQ(month.monthIndex(inCell), cellOfChange);
        EXPECT_EQ(*month.time(inCell), calendar.at(changeDay, QTime(9, 0)));
    }
    const CalendarGridGeometry month = grid(CalendarViewKind::month, localTime(2024, 2, 26), 700, 602);
    EXPECT_EQ(month.monthBarRows(), 4);
    EXPECT_EQ(month.monthIndex(QPointF(-5, -5)), 0);
    EXPECT_EQ(month.monthIndex(QPointF(5000, 5000)), 41);
    EXPECT_EQ(month.monthIndex(QPointF(250, 130)), 9);
    EXPECT_EQ(month.wantedHeight(0), 602);
}

TEST(CalendarGridGeometry, WeekColumnsFollowTheClocks)
{
    const CalendarGridGeometry spring = grid(CalendarViewKind::week, localTime(2024, 3, 25));
    EXPECT_EQ(spring.columnCount(), 7);
    EXPECT_EQ(spring.dayWidth(), 100);
    EXPECT_EQ(spring.columnInterval(6).start, localTime(2024, 3, 31));
    EXPECT_EQ(spring.columnInterval(6).duration(), 23 * 3600 * 1000LL);
    EXPECT_EQ(grid(CalendarViewKind::week, localTime(2024, 10, 21)).columnInterval(6).duration(), 25 * 3600 * 1000LL);
    EXPECT_EQ(spring.wantedHeight(0), 1090);

    // Times sit on the rows of their clock times, also on the day the clocks go forward;
    // a time the clocks skip means the first moment after the gap.
    EXPECT_EQ(spring.y(localTime(2024, 3, 31, 10)), spring.gridTop() + 10 * 44);
    EXPECT_EQ(*spring.rawTime(QPointF(spring.columnLeft(6) + 5, spring.gridTop() + 10 * 44)), localTime(2024, 3, 31, 10));
    EXPECT_EQ(*spring.rawTime(QPointF(spring.columnLeft(6) + 5, spring.gridTop() + 2.5 * 44)), localTime(2024, 3, 31, 3));
    const CalendarGridGeometry autumn = grid(CalendarViewKind::week, localTime(2024, 10, 21));
    EXPECT_EQ(autumn.y(localTime(2024, 10, 27, 10)), autumn.gridTop() + 10 * 44);

    // The time under a point and the height of a time agree on every day of the week.
    for (qint64 column = 0; column < 7; ++column) {
        for (const double y : {26.0 + 44 * 4 + 11, 26.0 + 44 * 12, 26.0 + 44 * 23 + 33}) {
            const QPointF point(spring.columnLeft(column) + 10, y);
            const QDateTime time = *spring.rawTime(point);
            EXPECT_EQ(spring.dayIndex(time), column);
            EXPECT_DOUBLE_EQ(spring.y(time), y) << column << ' ' << y;
        }
    }
    // Snapping in quarter hours counted from 2001, which Berlin's whole-hour offset keeps
    // on the local quarter hours.
    const CalendarGridGeometry week = grid(CalendarViewKind::week, localTime(2024, 7, 1));
    const double tenOClock = week.gridTop() + 10 * 44;
    EXPECT_EQ(*week.time(QPointF(60, tenOClock + 44.0 * (7 * 60 + 29) / 3600)), localTime(2024, 7, 1, 10, 0));
    EXPECT_EQ(*week.time(QPointF(60, tenOClock + 44.0 * (7 * 60 + 30) / 3600)), localTime(2024, 7, 1, 10, 15));
    // Left of the gutter still means the first day; above the hours, the evening before.
    EXPECT_EQ(calendar.day(*week.time(QPointF(5, tenOClock))), QDate(2024, 7, 1));
    EXPECT_LT(*week.time(QPointF(60, 3)), localTime(2024, 7, 1));
    EXPECT_FALSE(grid(CalendarViewKind::agenda, localTime(2024, 7, 1)).time(QPointF(60, 100)));
}

TEST(CalendarGridGeometry, HoursLanesAndSizes)
{
    CalendarGridGeometry week = grid(CalendarViewKind::week, localTime(2024, 7, 1));
    week.firstHour = 8;
    week.lastHour = 18;
    EXPECT_EQ(week.y(localTime(2024, 7, 3, 8)), 26);
    EXPECT_EQ(week.y(localTime(2024, 7, 3, 12, 30)), 26 + 198);
    EXPECT_EQ(week.wantedHeight(0), 26 + 10 * 44 + 8);

    CalendarGridGeometry board = grid(CalendarViewKind::lanes, localTime(2024, 7, 1), 352);
    board.laneCount = 3;
    EXPECT_EQ(board.dayWidth(), 100);
    EXPECT_EQ(board.laneIndex(QPointF(0, 100)), 0);
    EXPECT_EQ(board.laneIndex(QPointF(260, 100)), 2);
    EXPECT_FALSE(board.laneIndex(QPointF(-60, 100)));
    EXPECT_FALSE(board.laneIndex(QPointF(400, 100)));
    EXPECT_EQ(board.columnInterval(2).start, localTime(2024, 7, 1));
    board.laneCount = 0;
    EXPECT_EQ(board.columnCount(), 1);

    EXPECT_EQ(grid(CalendarViewKind::week, localTime(2024, 7, 1), 100).dayWidth(), 24);
    EXPECT_EQ(grid(CalendarViewKind::agenda, localTime(2024, 7, 1)).wantedHeight(0), 200);
    EXPECT_EQ(grid(CalendarViewKind::agenda, localTime(2024, 7, 1)).wantedHeight(10), 360);
}
