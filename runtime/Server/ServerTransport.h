#pragma once

#include "Wire/Discovery/ServerDiscovery.h"
#include "Server/ServerStatistics.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace brevastol {

class PairingStore;
class ServerLane;

// The network side of the database server: one TCP listener on a port the system
// chooses, announced on the local network, up to 1500 client connections at once, the
// channel hello and pairing of each, the transport's own commands, the data commands
// answered on the lane, the notices pushed to every greeted client and the sweep of
// silent connections.
//
// Threads: the listener has a loop of its own and the connections share a few more
// (SocketLoop), where their bytes are framed, opened, sealed and sent; all database work,
// the registry of connections, the record locks, the statistics, the pairing steps and
// the sweep run on the lane. A connection's requests are answered one at a time and in
// order; while one waits for the lane, the connection's loop serves the others.
class ServerTransport {
public:
    // A record lock that a client holds, as the status window lists it.
    struct HeldLock {
        QString table;
        // A short text naming the record: its first filled text field, else "a ‹Table›".
        QString recordText;
        QString holderName;
        QDateTime since;
        // The table, "/" and the record's id in upper case: the key of releaseLock.
        QString id;
        // The number of the connection that holds it.
        quint64 holder = 0;

        bool operator==(const HeldLock &other) const = default;
    };

    // What became of a release the operator confirmed.
    struct ReleaseOutcome {
        enum class Kind { released, holderChanged, notHeld };
        Kind kind = Kind::notHeld;
        // Who holds the record now, when it changed hands.
        QString holderName;

        bool operator==(const ReleaseOutcome &other) const = default;
    };

    struct TableRows {
        QString table;
        qint64 rows = 0;

        bool operator==(const TableRows &other) const = default;
    };

    // Limits and times, kept apart so that tests can shorten them.
    struct Options {
        // 0: the system chooses.
        quint16 port = 0;
        // Connections of paired devices held at once.
        int maxConnections = 1500;
        // Connections that have not yet proved a paired device's key (a request sealed
        // with it), in all and from one address; see ServerAdmission.
        int maxStrangers = 64;
        int maxStrangersPerAddress = 16;
        // The most a frame may hold after the channel hello and before the first sealed
        // request has been opened: a hello with a device name of 1,024 characters.
        qint64 largestFrameBeforeProof = 8 * 1024;
        // Locks one connection may hold at once.
        int maxLocksPerConnection = 1000;
        // Pairing requests waiting for the operator, in all and from one address, and how
        // many one address may begin in a minute.
        int maxPendingPairings = 8;
        int maxPendingPairingsPerAddress = 2;
        int pairingsPerAddressPerMinute = 10;
        // Silence, in seconds, after which a greeted connection loses its locks.
        double heartbeatTimeout = 30;
        // Silence, in seconds, after which a connection that has not finished its
        // handshake (or its pairing before the operator is asked) is cut.
        double halfOpenGrace = 8;
        double sweepInterval = 5;
        // False: only sweepSilentConnections() sweeps.
        bool sweepsByItself = true;
        // The most a frame may hold before the connection has a channel: a channel hello,
        // or a pairing request with a device name of up to 1 KiB.
        qint64 largestFrameBeforeChannel = 1059;
        // Bytes that may wait unsent on all connections together, answers and pushes
        // alike. When more wait, the connection that holds the most is cut (it is not
        // reading what it is sent), and the next, until the rest fit again.
        qint64 unsentBudget = 256 * 1024 * 1024;
        // While more than this waits unsent, the connection's further requests wait.
        qint64 unsentBeforeReadingStops = 1024 * 1024;
        int connectionLoops = 2;
        // The time of silences and of the statistics; the system's clock when empty.
        std::function<QDateTime()> clock;
    };

    // Called on the lane when a device asks to pair: the connection's number, the name
    // the device gave, the code both ends show, and the answer, which may be called once,
    // from any thread. Must not wait for the lane.
    using ApprovePairing =
        std::function<void(quint64 connection, const QString &name, const QString &code, std::function<void(bool)> answer)>;
    // Called on the lane when a connection goes whose pairing request is unanswered.
    using PairingEnded = std::function<void(quint64 connection)>;
    // The zipped client application, read afresh for every request; on a connection's loop.
    using ClientArchive = std::function<std::optional<QByteArray>()>;

    // Starts listening (and, with an advertisement, announcing the service on the local
    // network from the calling thread, which must run an event loop). Throws "The server
    // could not open a port to listen on." when no port can be had.
    ServerTransport(ServerLane &lane, std::shared_ptr<PairingStore> pairing,
                    const std::optional<ServerDiscovery::Advertisement> &advertisement, Options options);
    ServerTransport(ServerLane &lane, std::shared_ptr<PairingStore> pairing,
                    const std::optional<ServerDiscovery::Advertisement> &advertisement);
    // Stops, then waits for the work its loops and the lane still hold for it.
    ~ServerTransport();
    ServerTransport(const ServerTransport &) = delete;
    ServerTransport &operator=(const ServerTransport &) = delete;

    quint16 port() const;
    PairingStore &pairing() const;
    ServerLane &lane() const;

    void setApprovePairing(ApprovePairing approve);
    void setPairingEnded(PairingEnded ended);
    void setClientArchive(ClientArchive archive);

    // Ends all networking for good: the sweep, every connection and the listener. No
    // disconnection is logged and nothing is pushed for the connections it cuts.
    void stop();

    // The host's questions and actions. The first four wait for the lane.
    void announce(const QString &text);
    ServerStatistics::Snapshot statisticsSnapshot();
    // Oldest first.
    QList<HeldLock> locksSnapshot();
    // The visible tables of the data model in its order, each with its record count (0
    // when the count fails).
    QList<TableRows> tableRowCounts();
    // These two return at once; the lane does the work.
    void releaseLock(const QString &id);
    void removeDevice(const QString &key);
    // Releases the record's lock only while the connection it names still holds it, from
    // the same moment on: a lock let go and taken again, by anybody, is left alone.
    // Waits for the lane.
    ReleaseOutcome releaseLock(const HeldLock &confirmed);

    // One pass of the sweep of silent connections, waiting for it; the transport's own
    // timer runs it every sweepInterval seconds.
    void sweepSilentConnections();
    // The connections held now, waiting for the lane.
    qsizetype connectionCount();

    // Text that a peer chose, made safe for one log line: control characters, line and
    // paragraph separators and backslashes are written as escapes.
    static QString loggable(const QString &text);

    struct Impl;

private:
    std::shared_ptr<Impl> d;
};

} // namespace brevastol
