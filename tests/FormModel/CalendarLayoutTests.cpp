/*
 * Checks the calendar geometry: snapping a time to a grid, placing timed items side by side in a
 * day column, laying bars over a row of days, and finding free gaps. The helpers build items with
 * predictable ids and Berlin times, and the tests hand them as literals to snap, place, bars and
 * freeSlots. Whole result lists are compared, so the order of the results is part of what is
 * checked. The days on which the clocks change get cases of their own, because a day is then 23 or
 * 25 hours long.
 */
#include "FormModel/Calendar/CalendarLayout.h"

#include <gtest/gtest.h>
#include <limits>

using namespace brevastol;
using namespace brevastol::CalendarLayout;

namespace {

// Serves as the default zone of at(), so it has to be declared before it. The tests of clock
// changes rely on this zone having summer time.
const QTimeZone berlin("Europe/Berlin");

// Pads n to twelve digits in the last group, so id(7) ends in 000000000007. A smaller n gives a
// smaller id, which the tie-break cases depend on.
QUuid id(int n)
{
    return QUuid(QStringLiteral("00000000-0000-0000-0000-%1").arg(n, 12, 10, QLatin1Char('0')));
}

QDateTime at(int year, int month, int day, int hour, int minute = 0, int second = 0, const QTimeZone &zone = berlin)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), zone);
}

// Times of Monday 6 May 2024 in Berlin.
QDateTime may6(int hour, int minute = 0)
{
    return at(2024, 5, 6, hour, minute);
}

// The last member of Item is the all-day flag. It is false here; tests that need an all-day item
// spell out Item{...} themselves.
Item timed(int n, QDateTime from, QDateTime to)
{
    return Item{id(n), std::move(from), std::move(to), false};
}

// Ends at the start of the next calendar day in Berlin instead of adding 24 hours, so the interval
// follows the real length of the day when the clocks change.
DateInterval dayOf(const QDate &date)
{
    return {date.startOfDay(berlin), date.addDays(1).startOfDay(berlin)};
}

} // namespace

TEST(CalendarLayout, Snapping)
{
    const QTimeZone utc = QTimeZone::utc();
    const QTimeZone kolkata("Asia/Kolkata");
    // At 15 minutes the half step is 450 seconds: 7:29 is 449 and goes down to 10:00, 7:30 is 450
    // and goes up to 10:15. A step of zero or less returns the date unchanged. In Kolkata 10:10 is
    // 04:40 UTC, whose nearest hour 05:00 UTC is 10:30 local. The moment 23:52:30 lies 450 seconds
    // before 2001, again exactly a half, and moves away from 2001, while 23:52:31 lies 449 seconds
    // before and moves to it.
    const struct {
        QDateTime date;
        qint64 minutes;
        QDateTime snapped;
    } cases[] = {
        {at(2024, 5, 6, 10, 7, 29, utc), 15, at(2024, 5, 6, 10, 0, 0, utc)},
        {at(2024, 5, 6, 10, 7, 30, utc), 15, at(2024, 5, 6, 10, 15, 0, utc)},
        {may6(10, 7), 15, may6(10, 0)},
        {may6(10, 8), 15, may6(10, 15)},
        {at(2024, 5, 6, 10, 7, 29, utc), 0, at(2024, 5, 6, 10, 7, 29, utc)},
        {at(2024, 5, 6, 10, 7, 29, utc), -15, at(2024, 5, 6, 10, 7, 29, utc)},
        // The grid is anchored in absolute time: whole hours fall on local half hours here.
        {at(2024, 5, 6, 10, 10, 0, kolkata), 60, at(2024, 5, 6, 10, 30, 0, kolkata)},
        // Before 2001 a half goes earlier.
        {at(2000, 12, 31, 23, 52, 30, utc), 15, at(2000, 12, 31, 23, 45, 0, utc)},
        {at(2000, 12, 31, 23, 52, 31, utc), 15, at(2001, 1, 1, 0, 0, 0, utc)},
    };
    // QDateTime compares instants, so this does not check in which zone the snapped date is
    // expressed.
    for (const auto &each : cases)
        EXPECT_EQ(snap(each.date, each.minutes), each.snapped) << each.date.toString(Qt::ISODate).toStdString();
}

TEST(CalendarLayout, PlacementOfOverlappingItems)
{
    const DateInterval day = dayOf(QDate(2024, 5, 6));
    const struct {
        const char *what;
        QList<Item> items;
        // The three numbers after the id read as column, columns spanned and columns in the
        // cluster. In the second case items 1, 2 and 3 take columns 0, 1 and 2 at 9:00. Item 4
        // starts at 10:00, when item 2 has just left column 1 and item 3 left column 2 at 9:30, so
        // it gets column 1 and spans 2 of 3.
        QList<Placement> placements;
    } cases[] = {
        {"touching items form two clusters",
         {timed(1, may6(9), may6(10)), timed(2, may6(10), may6(11))},
         {{id(1), 0, 1, 1, may6(9), may6(10)}, {id(2), 0, 1, 1, may6(10), may6(11)}}},
        {"a column freed early lets a later item span",
         {timed(4, may6(10), may6(11)), timed(3, may6(9), may6(9, 30)), timed(1, may6(9), may6(12)),
          timed(2, may6(9), may6(10))},
         {{id(1), 0, 1, 3, may6(9), may6(12)},
          {id(2), 1, 1, 3, may6(9), may6(10)},
          {id(3), 2, 1, 3, may6(9), may6(9, 30)},
          {id(4), 1, 2, 3, may6(10), may6(11)}}},
        {"the longer of two with the same start comes first",
         {timed(1, may6(9), may6(10)), timed(2, may6(9), may6(11))},
         {{id(2), 0, 1, 2, may6(9), may6(11)}, {id(1), 1, 1, 2, may6(9), may6(10)}}},
        {"same start and end: the smaller id first",
         {timed(7, may6(9), may6(10)), timed(5, may6(9), may6(10))},
         {{id(5), 0, 1, 2, may6(9), may6(10)}, {id(7), 1, 1, 2, may6(9), may6(10)}}},
        {"all-day and reversed items take no part",
         {Item{id(1), may6(0), may6(23), true}, timed(2, may6(12), may6(11))},
         {}},
        {"an item from the evening before is clipped to midnight",
         {timed(1, at(2024, 5, 5, 22, 0), may6(2)), timed(2, may6(23), at(2024, 5, 7, 1, 0))},
         {{id(1), 0, 1, 1, may6(0), may6(2)}, {id(2), 0, 1, 1, may6(23), at(2024, 5, 7, 0, 0)}}},
    };
    for (const auto &each : cases)
        EXPECT_EQ(place(each.items, day), each.placements) << each.what;
}

TEST(CalendarLayout, PlacementClipsToTheInterval)
{
    // An item that merely touches an edge is dropped, as items 2 and 6 are, but an item without
    // length exactly on an edge is kept, as items 3 and 4 are. Item 5 has no length either but
    // lies before 9:00.
    const DateInterval office{may6(9), may6(17)};
    const QList<Item> items{
        timed(1, may6(8), may6(9, 30)),
        timed(2, may6(17), may6(18)),
        timed(3, may6(17), may6(17)),
        timed(4, may6(9), may6(9)),
        timed(5, may6(8), may6(8)),
        timed(6, may6(7), may6(9)),
        Item{id(7), may6(10), may6(11), true},
    };
    // Items 1 and 4 both start at 9:00 after clipping, and the longer comes first. Item 4 finds
    // column 0 taken until 9:30 and gets column 1, yet having no length it does not stop item 1
    // from spanning both columns.
    const QList<Placement> expected{
        {id(1), 0, 2, 2, may6(9), may6(9, 30)},
        {id(4), 1, 1, 2, may6(9), may6(9)},
        {id(3), 0, 1, 1, may6(17), may6(17)},
    };
    EXPECT_EQ(place(items, office), expected);
}

// On the day clocks go forward the column is 23 hours long, and items are placed by
// their instants, not their clock times.
TEST(CalendarLayout, PlacementOnTheDayOfTheChangeToSummerTime)
{
    const DateInterval day = dayOf(QDate(2024, 3, 31));
    EXPECT_EQ(day.duration(), 23 * 3600 * 1000);
    // 01:30 CET to 03:30 CEST is one real hour; 03:00 CEST is 02:00 CET, inside it.
    const QList<Item> items{timed(1, at(2024, 3, 31, 1, 30), at(2024, 3, 31, 3, 30)),
                            timed(2, at(2024, 3, 31, 3, 0), at(2024, 3, 31, 4, 0)),
                            timed(3, at(2024, 3, 31, 3, 30), at(2024, 3, 31, 5, 0))};
    // In UTC the items run 00:30 to 01:30, 01:00 to 02:00 and 01:30 to 03:00. Item 3 takes over
    // column 0 the moment item 1 ends, and item 2 is still running then, so the three form one
    // cluster of two columns.
    const QList<Placement> expected{
        {id(1), 0, 1, 2, at(2024, 3, 31, 1, 30), at(2024, 3, 31, 3, 30)},
        {id(2), 1, 1, 2, at(2024, 3, 31, 3, 0), at(2024, 3, 31, 4, 0)},
        {id(3), 0, 1, 2, at(2024, 3, 31, 3, 30), at(2024, 3, 31, 5, 0)},
    };
    EXPECT_EQ(place(items, day), expected);
}

TEST(CalendarLayout, BarsOverAWeek)
{
    // The week of Monday 25 March 2024 in Berlin; clocks go forward on Sunday, day 6.
    const QDateTime monday = at(2024, 3, 25, 15, 0);
    // The start handed to bars is 15:00, yet Monday counts from its midnight: the time of day of
    // the start does not shift the days.
    const struct {
        const char *what;
        Item item;
        // First and last day, counted from 0 and both inclusive; nullopt means no bar. An end at
        // midnight does not touch the new day, so Monday 0:00 to Tuesday 0:00 is {0, 0}, but an
        // instant at midnight belongs to the day it opens. An item that ends before it starts
        // stays on its start day: Wednesday gives {2, 2}.
        std::optional<std::pair<qint64, qint64>> days;
    } cases[] = {
        {"Monday, ending at midnight", Item{id(1), at(2024, 3, 25, 0, 0), at(2024, 3, 26, 0, 0), true}, {{0, 0}}},
        {"an instant at Monday's midnight", Item{id(1), at(2024, 3, 25, 0, 0), at(2024, 3, 25, 0, 0), false}, {{0, 0}}},
        {"from the Sunday before into Wednesday", Item{id(1), at(2024, 3, 24, 10, 0), at(2024, 3, 27, 10, 0), false},
         {{0, 2}}},
        {"Sunday before, ending at Monday's midnight", Item{id(1), at(2024, 3, 24, 9, 0), at(2024, 3, 25, 0, 0), true},
         std::nullopt},
        {"the Monday after", Item{id(1), at(2024, 4, 1, 0, 0), at(2024, 4, 1, 10, 0), true}, std::nullopt},
        {"over midnight", Item{id(1), at(2024, 3, 25, 22, 0), at(2024, 3, 26, 2, 0), false}, {{0, 1}}},
        {"over the change to summer time", Item{id(1), at(2024, 3, 30, 12, 0), at(2024, 3, 31, 12, 0), true}, {{5, 6}}},
        {"the short Sunday, ending at midnight", Item{id(1), at(2024, 3, 31, 0, 0), at(2024, 4, 1, 0, 0), true}, {{6, 6}}},
        {"into the next week", Item{id(1), at(2024, 3, 29, 8, 0), at(2024, 4, 3, 8, 0), true}, {{4, 6}}},
        {"ending before it starts", Item{id(1), at(2024, 3, 27, 10, 0), at(2024, 3, 26, 10, 0), false}, {{2, 2}}},
    };
    for (const auto &each : cases) {
        const QList<Bar> result = bars({each.item}, monday, 7, berlin);
        if (!each.days) {
            EXPECT_TRUE(result.isEmpty()) << each.what;
            continue;
        }
        // An assertion that stops the test, since first() needs a non-empty list.
        ASSERT_EQ(result.size(), 1) << each.what;
        EXPECT_EQ(result.first(), (Bar{id(1), 0, each.days->first, each.days->second})) << each.what;
    }

    // The days are counted in the zone's calendar: the same instants give other days in UTC.
    const Item lateSunday{id(1), at(2024, 3, 31, 0, 30), at(2024, 3, 31, 1, 0), false};
    // 00:30 on Sunday in Berlin is 23:30 on Saturday in UTC, so the day drops from 6 to 5 while
    // Monday stays Monday in both zones.
    EXPECT_EQ(bars({lateSunday}, monday, 7, berlin), (QList<Bar>{{id(1), 0, 6, 6}}));
    EXPECT_EQ(bars({lateSunday}, monday, 7, QTimeZone::utc()), (QList<Bar>{{id(1), 0, 5, 5}}));

    EXPECT_TRUE(bars({lateSunday}, monday, 0, berlin).isEmpty());
}

TEST(CalendarLayout, BarsStackInRows)
{
    const QTimeZone utc = QTimeZone::utc();
    // Days are counted from 0 at 1 January, and the item runs from 9:00 on the first to 17:00 on
    // the last.
    auto span = [&](int n, int first, int last) {
        return Item{id(n), at(2024, 1, 1 + first, 9, 0, 0, utc), at(2024, 1, 1 + last, 17, 0, 0, utc), true};
    };
    // A takes row 0 up to day 2 and B row 1 on day 1. D starts on day 2, where row 0 is still
    // taken, and reuses row 1; C finds row 0 free again on day 3. The result is ordered by first
    // day, so D comes before C.
    const QDateTime start = at(2024, 1, 1, 0, 0, 0, utc);
    // A 0–2, B 1–1, C 3–3, D 2–4.
    EXPECT_EQ(bars({span(1, 0, 2), span(2, 1, 1), span(3, 3, 3), span(4, 2, 4)}, start, 7, utc),
              (QList<Bar>{{id(1), 0, 0, 2}, {id(2), 1, 1, 1}, {id(4), 1, 2, 4}, {id(3), 0, 3, 3}}));
    // Same first day: the longer first, then the smaller id; bars cut at the last day.
    EXPECT_EQ(bars({span(9, 1, 1), span(8, 1, 1), span(7, 1, 9)}, start, 3, utc),
              (QList<Bar>{{id(7), 0, 1, 2}, {id(8), 1, 1, 1}, {id(9), 2, 1, 1}}));
}

TEST(CalendarLayout, FreeSlots)
{
    const DateInterval office{may6(9), may6(17)};
    // Overlapping and touching items merge into 9:00 to 11:00, 11:20 to 12:30 and 13:00 to 16:30,
    // leaving gaps of 20, 30 and 30 minutes. All-day item 6 covers the office hours but blocks
    // nothing. Items 7 and 8 lie within item 5.
    const QList<Item> busy{
        timed(1, may6(9), may6(10)),        timed(2, may6(9, 30), may6(11)), timed(3, may6(11, 20), may6(12)),
        timed(4, may6(12), may6(12, 30)),   timed(5, may6(13), may6(16, 30)),
        Item{id(6), may6(0), may6(23), true}, timed(7, may6(14), may6(14)),  timed(8, may6(15), may6(14)),
    };
    EXPECT_EQ(freeSlots(busy, office, 30),
              (QList<DateInterval>{{may6(12, 30), may6(13)}, {may6(16, 30), may6(17)}}));
    EXPECT_EQ(freeSlots(busy, office, 20),
              (QList<DateInterval>{{may6(11), may6(11, 20)}, {may6(12, 30), may6(13)}, {may6(16, 30), may6(17)}}));

    EXPECT_EQ(freeSlots({}, office, 30), QList<DateInterval>{office});
    // The minimum is inclusive: 480 minutes fit the eight hours exactly, and 481 do not.
    EXPECT_EQ(freeSlots({}, office, 8 * 60), QList<DateInterval>{office});
    EXPECT_TRUE(freeSlots({}, office, 8 * 60 + 1).isEmpty());
    EXPECT_TRUE(freeSlots({}, office, 0).isEmpty());
    // So many minutes would overflow if turned into milliseconds; the answer still has to be an
    // empty list.
    EXPECT_TRUE(freeSlots({}, office, std::numeric_limits<qint64>::max()).isEmpty());
    EXPECT_TRUE(freeSlots({}, DateInterval{may6(9), may6(9)}, 1).isEmpty());
    EXPECT_TRUE(freeSlots({}, DateInterval{may6(9), may6(8)}, 1).isEmpty());

    // Outside items and ones reaching over the edges.
    EXPECT_EQ(freeSlots({timed(1, may6(7), may6(9, 30)), timed(2, may6(16), may6(19)), timed(3, may6(18), may6(19))},
                        office, 60),
              (QList<DateInterval>{{may6(9, 30), may6(16)}}));
}

// Slots are measured in real time: on the day clocks go forward, 01:00 to 03:00 on
// the clock is one hour.
TEST(CalendarLayout, FreeSlotsOverChangesOfClockTime)
{
    const DateInterval spring = dayOf(QDate(2024, 3, 31));
    const QList<Item> items{timed(1, at(2024, 3, 31, 0, 0), at(2024, 3, 31, 1, 0)),
                            timed(2, at(2024, 3, 31, 3, 0), at(2024, 3, 31, 23, 0))};
    EXPECT_EQ(freeSlots(items, spring, 60),
              (QList<DateInterval>{{at(2024, 3, 31, 1, 0), at(2024, 3, 31, 3, 0)},
                                   {at(2024, 3, 31, 23, 0), spring.end}}));
    // Both gaps last exactly 60 minutes, so asking for one minute more leaves nothing.
    EXPECT_EQ(freeSlots(items, spring, 61), QList<DateInterval>{});

    const DateInterval autumn = dayOf(QDate(2024, 10, 27));
    EXPECT_EQ(autumn.duration(), 25 * 3600 * 1000);
    EXPECT_EQ(freeSlots({}, autumn, 25 * 60), QList<DateInterval>{autumn});
}
