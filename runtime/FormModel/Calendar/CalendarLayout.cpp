/*
 * Arranges appointments by sorting them and then filling the first free place. place clips timed
 * items to the interval, cuts them into clusters that do not touch each other's time, and hands
 * each cluster to placeCluster for columns; bars does the like with whole days and rows, and
 * freeSlots walks a cursor over the busy times. The greedy steps depend on the sort before them,
 * and place and bars break ties by id so that items with equal times keep their places when the
 * input order changes.
 */
#include "FormModel/Calendar/CalendarLayout.h"

#include <QDate>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

namespace brevastol::CalendarLayout {

namespace {

const QDateTime &referenceDate()
{
    static const QDateTime date(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return date;
}

bool itemOrder(const Item &a, const Item &b)
{
    if (a.from != b.from)
        return a.from < b.from;
    // The longer of two items with the same start comes first and so gets the column further left.
    if (a.to != b.to)
        return a.to > b.to;
    return idPrecedes(a.id, b.id);
}

bool overlapsStrictly(const Item &a, const Item &b)
{
    return b.from < a.to && a.from < b.to;
}

// Needs the cluster in itemOrder: only the latest end of each column is kept, which is enough to
// tell whether a column is free as long as starts never go backwards. Columns are handed out in a
// first pass because spans can be measured only once all of them are known.
QList<Placement> placeCluster(const QList<Item> &cluster)
{
    QList<QDateTime> columnEnds;
    QList<qint64> columnOf;
    columnOf.reserve(cluster.size());
    for (const Item &item : cluster) {
        qint64 chosen = -1;
        for (qint64 column = 0; column < columnEnds.size(); ++column) {
            // An end equal to the start leaves the column free, so 10:00–11:00 may follow
            // 9:00–10:00 in it.
            if (columnEnds.at(column) <= item.from) {
                chosen = column;
                break;
            }
        }
        if (chosen < 0) {
            chosen = columnEnds.size();
            columnEnds.append(item.to);
        } else {
            columnEnds[chosen] = item.to;
        }
        columnOf.append(chosen);
    }
    const qint64 columns = columnEnds.size();

    QList<Placement> result;
    result.reserve(cluster.size());
    for (qsizetype index = 0; index < cluster.size(); ++index) {
        const Item &item = cluster.at(index);
        const qint64 column = columnOf.at(index);
        qint64 span = 1;
        // Widens the item until a column holds something that overlaps it. With 9:00–11:00,
        // 9:00–10:00 and 9:30–10:00 in columns 0, 1 and 2, an item at 10:00–11:00 reuses column 1
        // and spans 2, since column 2 is free by then.
        for (qint64 right = column + 1; right < columns; ++right) {
            bool blocks = false;
            for (qsizetype other = 0; other < cluster.size() && !blocks; ++other) {
                const Item &candidate = cluster.at(other);
                blocks = columnOf.at(other) == right && candidate.id != item.id && overlapsStrictly(item, candidate);
            }
            if (blocks)
                break;
            ++span;
        }
        result.append({item.id, column, span, columns, item.from, item.to});
    }
    return result;
}

} // namespace

bool idPrecedes(const QUuid &left, const QUuid &right)
{
    return left.toString(QUuid::WithoutBraces).toUpper() < right.toString(QUuid::WithoutBraces).toUpper();
}

QDate lastDay(const QDateTime &from, const QDateTime &to, const QTimeZone &timeZone)
{
    const QDate firstDate = from.toTimeZone(timeZone).date();
    QDate lastDate = to.toTimeZone(timeZone).date();
    // Compares with the zone's own start of day, as a day on which the clocks change may not begin
    // at 0:00. An item ending on 10 March at that instant last covers 9 March.
    if (to > from && to == lastDate.startOfDay(timeZone))
        lastDate = lastDate.addDays(-1);
    // An end before the start also comes down to the first day.
    return std::max(lastDate, firstDate);
}

QDateTime snap(const QDateTime &date, qint64 toMinutes)
{
    if (toMinutes < 1)
        return date;
    const double step = double(toMinutes) * 60.0;
    const double seconds = double(referenceDate().msecsTo(date)) / 1000.0;
    // std::round takes halves away from zero.
    const double steps = std::round(seconds / step);
    const qint64 target = referenceDate().toMSecsSinceEpoch() + qint64(steps * step * 1000.0);
    // Moving the given date by the difference keeps its time zone, where building a date from the
    // target would not.
    return date.addMSecs(target - date.toMSecsSinceEpoch());
}

QList<Placement> place(const QList<Item> &items, const DateInterval &in)
{
    QList<Item> clipped;
    for (const Item &item : items) {
        if (item.isAllDay)
            continue;
        const QDateTime start = std::max(item.from, in.start);
        const QDateTime end = std::min(item.to, in.end);
        // An item without length can't pass the test end > start, so it is let in here, also when
        // it sits exactly on either edge. An item that ends before it starts passes neither test.
        const bool instantInside = item.from == item.to && in.start <= item.from && item.from <= in.end;
        if (end > start || instantInside)
            clipped.append({item.id, start, end, false});
    }
    std::stable_sort(clipped.begin(), clipped.end(), itemOrder);

    QList<Placement> result;
    QList<Item> cluster;
    std::optional<QDateTime> latestEnd;
    for (const Item &item : std::as_const(clipped)) {
        // Starts only grow from here, so once one reaches the latest end, no later item can
        // overlap the cluster.
        if (!cluster.isEmpty() && latestEnd && item.from >= *latestEnd) {
            result.append(placeCluster(cluster));
            cluster.clear();
            latestEnd.reset();
        }
        cluster.append(item);
        // The latest end need not be the last item's: after 9:00–12:00 and 9:30–10:00, an item at
        // 11:00 still belongs to the cluster.
        if (!latestEnd || item.to > *latestEnd)
            latestEnd = item.to;
    }
    if (!cluster.isEmpty())
        result.append(placeCluster(cluster));
    return result;
}

QList<Bar> bars(const QList<Item> &items, const QDateTime &from, qint64 days, const QTimeZone &timeZone)
{
    QList<Bar> result;
    if (days < 1)
        return result;
    const QDate dayZero = from.toTimeZone(timeZone).date();
    for (const Item &item : items) {
        const qint64 first = dayZero.daysTo(item.from.toTimeZone(timeZone).date());
        const qint64 last = dayZero.daysTo(lastDay(item.from, item.to, timeZone));
        if (last < 0 || first >= days)
            continue;
        // Days are cut to the visible range before sorting, so an item begun earlier ranks as
        // starting on day 0. The row is a placeholder until the loop below.
        result.append({item.id, 0, std::max<qint64>(first, 0), std::min<qint64>(last, days - 1)});
    }
    std::stable_sort(result.begin(), result.end(), [](const Bar &a, const Bar &b) {
        if (a.firstDay != b.firstDay)
            return a.firstDay < b.firstDay;
        if (a.lastDay != b.lastDay)
            return a.lastDay > b.lastDay;
        return idPrecedes(a.id, b.id);
    });

    QList<QList<std::pair<qint64, qint64>>> rows;
    for (Bar &bar : result) {
        qsizetype chosen = 0;
        for (; chosen < rows.size(); ++chosen) {
            const auto &ranges = rows.at(chosen);
            const bool sharesDay = std::any_of(ranges.begin(), ranges.end(), [&bar](const auto &range) {
                // Both ends are inclusive, so bars meeting on one day need two rows. Days 0–3, 0–1
                // and 2–4 get rows 0, 1 and 1.
                return range.second >= bar.firstDay && bar.lastDay >= range.first;
            });
            if (!sharesDay)
                break;
        }
        if (chosen == rows.size())
            rows.append(QList<std::pair<qint64, qint64>>());
        rows[chosen].append(std::make_pair(bar.firstDay, bar.lastDay));
        bar.row = chosen;
    }
    return result;
}

QList<DateInterval> freeSlots(const QList<Item> &items, const DateInterval &in, qint64 minutes)
{
    QList<DateInterval> found;
    if (minutes < 1 || in.duration() <= 0)
        return found;
    QList<DateInterval> busy;
    for (const Item &item : items) {
        if (item.isAllDay)
            continue;
        const QDateTime start = std::max(item.from, in.start);
        const QDateTime end = std::min(item.to, in.end);
        // Items without length take up no time and don't split a gap.
        if (end > start)
            busy.append({start, end});
    }
    std::stable_sort(busy.begin(), busy.end(),
                     [](const DateInterval &a, const DateInterval &b) { return a.start < b.start; });
    // A script may ask for any number of minutes; more than fits is more than any gap.
    constexpr qint64 largest = std::numeric_limits<qint64>::max() / 60000;
    // The limit is tested before multiplying, which would otherwise overflow.
    const qint64 minimum = minutes > largest ? std::numeric_limits<qint64>::max() : minutes * 60000;
    QDateTime cursor = in.start;
    // The cursor is the latest busy end so far. For 8:00–12:00 with 9:00–10:00 and 9:30–11:00 busy
    // and 60 minutes wanted, this finds 8:00–9:00, and the check after the loop adds 11:00–12:00.
    for (const DateInterval &interval : std::as_const(busy)) {
        if (interval.start > cursor && cursor.msecsTo(interval.start) >= minimum)
            found.append({cursor, interval.start});
        // Moves forward only, since a long item can outlast those that start after it.
        if (interval.end > cursor)
            cursor = interval.end;
    }
    if (in.end > cursor && cursor.msecsTo(in.end) >= minimum)
        found.append({cursor, in.end});
    return found;
}

} // namespace brevastol::CalendarLayout
