/*
 * Gathers counters and bounded lists about a server's load and derives rates, percentiles and busy
 * shares from copies of them. The recording methods change the live figures, and takeSnapshot()
 * marks the lane's busy time before copying everything into a Snapshot. The Snapshot's methods
 * then work on that copy alone, with the current time passed in by the caller. Busy time is a
 * running total, so a share of it comes from the difference between the total and an earlier mark.
 */
#include "Server/ServerStatistics.h"

#include <algorithm>
#include <cmath>

namespace brevastol {

namespace {

QDateTime currentDate(const ServerStatistics::Clock &clock)
{
    return clock ? clock() : QDateTime::currentDateTimeUtc();
}

double milliseconds(const QDateTime &date)
{
    return double(date.toMSecsSinceEpoch());
}

// Snapshots mark the lane at most this often, however often they are taken.
constexpr double markSpacingMs = 900;
// A base mark closer to now than this measures too short a time to mean anything.
constexpr double shortestElapsedMs = 50;

} // namespace

// The start time is declared before the clock member and so is set first, while the parameter
// still holds its function; the reverse order would read a moved-from clock.
ServerStatistics::ServerStatistics(Clock clock) : started(currentDate(clock)), m_clock(std::move(clock)) {}

QDateTime ServerStatistics::now() const
{
    return currentDate(m_clock);
}

void ServerStatistics::request(std::uint64_t connection, const QString &command, qint64 bytes, double ms)
{
    const QDateTime at = now();
    ++totalRequests;
    // Makes room for exactly one more: with 2000 samples kept, 2000 - 2000 + 1 = 1 is removed.
    if (recent.size() >= recentLimit)
        recent.remove(0, recent.size() - recentLimit + 1);
    recent.append(RequestSample{connection, command, bytes, ms, at});
    const auto load = perConnection.find(connection);
    // A request from a connection not greeted, or already dropped, still counts in the totals but
    // has no load to update.
    if (load == perConnection.end())
        return;
    load->requests += 1;
    load->lastActivity = at;
    load->slowestMilliseconds = std::max(load->slowestMilliseconds, ms);
    load->bytes += bytes;
}

void ServerStatistics::markLane(const QDateTime &at)
{
    // After a mark at 0 ms one at 800 ms is skipped and one at 900 ms is kept. A full list of 120
    // marks thus reaches back at least 107 seconds.
    if (!laneMarks.isEmpty() && milliseconds(at) - milliseconds(laneMarks.last().at) < markSpacingMs)
        return;
    if (laneMarks.size() >= laneMarkLimit)
        laneMarks.remove(0, laneMarks.size() - laneMarkLimit + 1);
    laneMarks.append(LaneMark{at, laneNanos});
}

ServerStatistics::Snapshot ServerStatistics::takeSnapshot()
{
    // Marked before copying, so the snapshot's own marks include this moment unless the last one
    // is too recent.
    markLane(now());
    Snapshot snapshot;
    snapshot.started = started;
    snapshot.totalRequests = totalRequests;
    snapshot.recentRequests = recent;
    snapshot.slowestQueries = slowest;
    snapshot.refusedConnections = refusedConnections;
    snapshot.laneNanos = laneNanos;
    snapshot.laneMarks = laneMarks;
    // The hash yields its values in no fixed order, hence the sort.
    snapshot.connections = perConnection.values();
    // Ties in `since` fall back on the connection number, so equal snapshots list alike.
    std::sort(snapshot.connections.begin(), snapshot.connections.end(),
              [](const ConnectionLoad &a, const ConnectionLoad &b) {
                  const qint64 left = a.since.toMSecsSinceEpoch(), right = b.since.toMSecsSinceEpoch();
                  return left != right ? left < right : a.id < b.id;
              });
    return snapshot;
}

void ServerStatistics::laneRan(std::uint64_t nanoseconds)
{
    laneNanos += nanoseconds; // wraps by design of unsigned arithmetic
}

void ServerStatistics::greeted(std::uint64_t connection, const QString &name, const QString &address)
{
    const QDateTime at = now();
    perConnection.insert(connection, ConnectionLoad{connection, name, address, at, at, 0, 0, 0});
}

void ServerStatistics::dropped(std::uint64_t connection)
{
    perConnection.remove(connection);
}

void ServerStatistics::refused()
{
    ++refusedConnections;
}

void ServerStatistics::queryReported(const QString &table, const QString &kind, qint64 rows, double seconds)
{
    SlowQuery query{table, kind, rows, seconds * 1000.0, now()};
    // The list is kept sorted, so the new query goes before the first strictly faster
    // one: equal durations keep the order they arrived in.
    const auto place = std::find_if(slowest.begin(), slowest.end(),
                                    [&](const SlowQuery &kept) { return kept.milliseconds < query.milliseconds; });
    slowest.insert(place, std::move(query));
    // With ten kept, the insertion makes eleven and the last is cut, which is the new query itself
    // if it was no slower than the others.
    if (slowest.size() > slowestLimit)
        slowest.resize(slowestLimit);
}

ServerStatistics::Snapshot ServerStatistics::Snapshot::blank(const QDateTime &started)
{
    Snapshot snapshot;
    snapshot.started = started;
    return snapshot;
}

double ServerStatistics::Snapshot::laneBusyPercent(double window, const QDateTime &now) const
{
    // Written as a negation so that a NaN window also gives 0.
    if (!(window > 0))
        return 0;
    const double nowMs = milliseconds(now);
    const double cutoffMs = nowMs - window * 1000.0;
    const LaneMark *base = nullptr;
    // Looks for the latest mark at or before the window's start. With now at 100 s, a window of 10
    // and marks at 88, 89.5 and 95 s, the base is 89.5 s; if the lane ran 2.1 s since then, the
    // result is 2.1 / 10.5, or 20 percent.
    for (const LaneMark &mark : laneMarks) {
        if (milliseconds(mark.at) <= cutoffMs && (!base || milliseconds(mark.at) >= milliseconds(base->at)))
            base = &mark;
    }
    // No mark is old enough, so the earliest one more than 50 ms old gives the longest span
    // available; failing that, the start serves with zero busy time.
    if (!base) {
        for (const LaneMark &mark : laneMarks) {
            if (nowMs - milliseconds(mark.at) > shortestElapsedMs
                && (!base || milliseconds(mark.at) < milliseconds(base->at)))
                base = &mark;
        }
    }
    const double baseMs = base ? milliseconds(base->at) : milliseconds(started);
    const std::uint64_t baseNanos = base ? base->nanos : 0;
    const double elapsedMs = nowMs - baseMs;
    if (!(elapsedMs > shortestElapsedMs))
        return 0;
    // Unsigned subtraction gives the right difference even if the total wrapped after the base
    // mark.
    const double busySeconds = double(laneNanos - baseNanos) / 1e9;
    const double busy = busySeconds / (elapsedMs / 1000.0) * 100.0;
    // A run is added to the total in one piece, so one that began before the base mark can push
    // the share above 100.
    return std::min(busy, 100.0);
}

double ServerStatistics::Snapshot::requestsPerSecond(const QDateTime &now, double window) const
{
    if (!(window > 0))
        return 0;
    const double nowMs = milliseconds(now);
    const double cutoffMs = nowMs - window * 1000.0;
    qint64 count = 0;
    double earliestMs = nowMs;
    for (const RequestSample &sample : recentRequests) {
        const double atMs = milliseconds(sample.at);
        if (atMs > cutoffMs) {
            ++count;
            earliestMs = std::min(earliestMs, atMs);
        }
    }
    // A single sample is spread over the whole window; dividing by its age would make one recent
    // request look like a steady rate.
    if (count <= 1)
        return double(count) / window;
    // The span runs from the earliest counted sample, which matters once old samples have been
    // discarded: 2000 requests kept from the last 20 s of a 60 s window give 100 per second, not
    // 33. The floor of one second keeps a short burst from being scaled up.
    double span = (nowMs - earliestMs) / 1000.0;
    span = std::min(span, window);
    span = std::max(span, 1.0);
    return double(count) / span;
}

std::optional<double> ServerStatistics::Snapshot::percentileMilliseconds(double fraction) const
{
    if (recentRequests.isEmpty())
        return std::nullopt;
    std::vector<double> times;
    times.reserve(size_t(recentRequests.size()));
    for (const RequestSample &sample : recentRequests)
        times.push_back(sample.milliseconds);
    // A NaN would break the ordering the sort relies on; it sorts as the slowest.
    std::sort(times.begin(), times.end(), [](double a, double b) {
        if (std::isnan(a))
            return false;
        return std::isnan(b) || a < b;
    });
    const size_t count = times.size();
    size_t index = 0;
    // A NaN fraction fails this test too and leaves the index at the fastest. For 0.5 and ten
    // samples the index is 5, the sixth fastest.
    if (fraction > 0) {
        const double scaled = std::trunc(fraction * double(count));
        // Compared as doubles before the cast, because converting a value too large for size_t is
        // undefined.
        index = scaled >= double(count - 1) ? count - 1 : size_t(scaled);
    }
    return times[index];
}

QList<ServerStatistics::RequestSample> ServerStatistics::Snapshot::actions(std::uint64_t connection, double within,
                                                                           const QDateTime &now) const
{
    const double cutoffMs = milliseconds(now) - within * 1000.0;
    QList<RequestSample> result;
    for (const RequestSample &sample : recentRequests) {
        if (sample.connection == connection && milliseconds(sample.at) >= cutoffMs)
            result.append(sample);
    }
    // Being stable, the sort leaves requests of the same millisecond in the order they were
    // recorded.
    std::stable_sort(result.begin(), result.end(), [](const RequestSample &a, const RequestSample &b) {
        return a.at.toMSecsSinceEpoch() > b.at.toMSecsSinceEpoch();
    });
    return result;
}

QList<ServerStatistics::RequestSample> ServerStatistics::Snapshot::actions(std::uint64_t connection, double within) const
{
    // Measures from the system clock, even if the statistics were built with another; callers with
    // their own clock pass the time themselves.
    return actions(connection, within, QDateTime::currentDateTimeUtc());
}

} // namespace brevastol
