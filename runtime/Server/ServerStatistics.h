#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

namespace brevastol {

// The running figures of a server's load since it started: the requests it answered
// (the newest of them with their size and duration), the slowest database queries, the
// load of every greeted connection, what it refused, and how long its lane was busy.
// Changed only on the lane, with no lock of its own; readers take a Snapshot there and
// compute their figures from that copy on their own thread.
class ServerStatistics {
public:
    // The current date; tests hand in a clock they move themselves.
    using Clock = std::function<QDateTime()>;

    static constexpr qsizetype recentLimit = 2000;
    static constexpr qsizetype slowestLimit = 10;
    static constexpr qsizetype laneMarkLimit = 120;

    struct RequestSample {
        std::uint64_t connection = 0;
        // The command's name, or "?" for a message that was not a request.
        QString command;
        // The request's bytes plus the answer payload's.
        qint64 bytes = 0;
        double milliseconds = 0;
        QDateTime at;

        bool operator==(const RequestSample &other) const = default;
    };

    struct SlowQuery {
        QString table;
        // As the session names it: "records", "count", "find", …
        QString kind;
        qint64 rows = 0;
        double milliseconds = 0;
        QDateTime at;

        bool operator==(const SlowQuery &other) const = default;
    };

    struct ConnectionLoad {
        std::uint64_t id = 0;
        // The device name the hello gave.
        QString name;
        // Host and port of the remote end, joined by ":".
        QString address;
        QDateTime since;
        QDateTime lastActivity;
        qint64 requests = 0;
        double slowestMilliseconds = 0;
        qint64 bytes = 0;

        bool operator==(const ConnectionLoad &other) const = default;
    };

    // A reading of the lane's busy time, taken with a snapshot.
    struct LaneMark {
        QDateTime at;
        std::uint64_t nanos = 0;

        bool operator==(const LaneMark &other) const = default;
    };

    // The figures at one moment; a value any thread may keep and read.
    struct Snapshot {
        QDateTime started;
        qint64 totalRequests = 0;
        QList<RequestSample> recentRequests;
        QList<SlowQuery> slowestQueries;
        // Earliest greeted first.
        QList<ConnectionLoad> connections;
        qint64 refusedConnections = 0;
        std::uint64_t laneNanos = 0;
        QList<LaneMark> laneMarks;

        // What a host shows before its first reading: nothing counted since `started`.
        static Snapshot blank(const QDateTime &started);

        // The share of the last `window` seconds in which the lane was busy, 0 to 100,
        // measured from the last mark before the window began (or the earliest usable
        // one, or the start).
        double laneBusyPercent(double window, const QDateTime &now) const;
        // Requests per second over the last `window` seconds, the span floored at one second.
        double requestsPerSecond(const QDateTime &now, double window) const;
        // The answer time below which the given fraction of the kept requests lie;
        // nothing without requests. A fraction below 0 (or not a number) gives the
        // fastest, one of 1 or more the slowest.
        std::optional<double> percentileMilliseconds(double fraction) const;
        // One connection's requests of the last `within` seconds, newest first.
        QList<RequestSample> actions(std::uint64_t connection, double within, const QDateTime &now) const;
        QList<RequestSample> actions(std::uint64_t connection, double within) const;

        bool operator==(const Snapshot &other) const = default;
    };

    explicit ServerStatistics(Clock clock = {});

    // One answered request, success or failure, recorded after its answer went out.
    void request(std::uint64_t connection, const QString &command, qint64 bytes, double milliseconds);
    // Marks the lane (at most about once in 0.9 seconds), then copies the figures.
    Snapshot takeSnapshot();

    // The events the transport records as they happen, each on the lane.
    // A data command ran for this many nanoseconds of uptime, whether it succeeded or not.
    void laneRan(std::uint64_t nanoseconds);
    // A hello was accepted: the connection's load starts afresh.
    void greeted(std::uint64_t connection, const QString &name, const QString &address);
    void dropped(std::uint64_t connection);
    // A connection, handshake, hello or pairing was refused.
    void refused();
    // The database session reported a query; the ten slowest since the start are kept.
    void queryReported(const QString &table, const QString &kind, qint64 rows, double seconds);

    QDateTime now() const;

    // The figures themselves, read by the snapshot and by tests.
    const QDateTime started;
    // Grows by wrapping addition.
    std::uint64_t laneNanos = 0;
    // Oldest first.
    QList<LaneMark> laneMarks;
    qint64 totalRequests = 0;
    qint64 refusedConnections = 0;
    // Oldest first.
    QList<RequestSample> recent;
    // Slowest first; equal durations in the order they arrived.
    QList<SlowQuery> slowest;
    QHash<std::uint64_t, ConnectionLoad> perConnection;

private:
    void markLane(const QDateTime &now);

    Clock m_clock;
};

} // namespace brevastol
