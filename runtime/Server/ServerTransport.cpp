/*
 * Accepts TCP connections, cuts their bytes into frames, sends answers back and drops peers that
 * stall or leave. One loop accepts and hands each admitted socket to one of several connection
 * loops, which does its reading, writing and closing. The lane keeps the map of connections, the
 * locks, statistics and pushes, so loops reach these by posting work to it. A cut therefore runs
 * in two steps: the loop closes the socket, then the lane forgets the connection. Stopping closes
 * the listener first, then empties the map and cuts what was in it.
 */
#include "Server/ServerTransport.h"

#include "Data/DatabaseSession.h"
#include "Wire/PairingStore.h"
#include "Server/ServerAdvertiser.h"
#include "Server/ServerCore.h"
#include "Server/ServerLane.h"
#include "Server/ServerTransportImpl.h"
#include "Support/BrevastolError.h"
#include "Support/Logbook.h"

#include <QHostAddress>
#include <QTimer>

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

namespace brevastol {

namespace {

const QString subsystem = QStringLiteral("server");

// The result of the call is dropped: where the system refuses an option, the socket keeps its
// default and the caller goes on.
void setOption(int socket, int level, int name, int value)
{
    setsockopt(socket, level, name, &value, sizeof value);
}

// Keep-alive finds a peer that vanished without a word: idle 10 s, then every 5 s, 3 tries.
void prepareConnection(int socket)
{
    // On an idle connection a dead peer is thus noticed after about 10 + 3 × 5 = 25 seconds, and
    // the next receive then reports an error, which cuts it.
    setOption(socket, SOL_SOCKET, SO_KEEPALIVE, 1);
    setOption(socket, IPPROTO_TCP, TCP_KEEPIDLE, 10);
    setOption(socket, IPPROTO_TCP, TCP_KEEPINTVL, 5);
    setOption(socket, IPPROTO_TCP, TCP_KEEPCNT, 3);
    // Requests and answers are small and wait for each other.
    setOption(socket, IPPROTO_TCP, TCP_NODELAY, 1);
}

// Gives "host:port" without brackets around an IPv6 host, so a reader must split at the last
// colon, as adopt() does.
QString addressText(const sockaddr_storage &address)
{
    QHostAddress host(reinterpret_cast<const sockaddr *>(&address));
    bool isMapped = false;
    // An IPv4 peer on the shared IPv6 listener arrives as a mapped IPv6 address. It is turned back
    // into plain IPv4, so one host has the same text whichever kind of listener took it.
    const quint32 ipv4 = host.toIPv4Address(&isMapped);
    if (isMapped)
        host = QHostAddress(ipv4);
    quint16 port = 0;
    if (address.ss_family == AF_INET6)
        port = ntohs(reinterpret_cast<const sockaddr_in6 *>(&address)->sin6_port);
    else if (address.ss_family == AF_INET)
        port = ntohs(reinterpret_cast<const sockaddr_in *>(&address)->sin_port);
    return host.toString() + QLatin1Char(':') + QString::number(port);
}

// A listening socket on every address, IPv6 and IPv4 together where the system allows.
int openListener(quint16 port)
{
    // Non-blocking, because acceptWaiting() calls accept until nothing waits; a blocking listener
    // would hold the accept loop there.
    int listener = ::socket(AF_INET6, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listener >= 0) {
        // Must come before bind. With the value 0 the one socket also takes IPv4 connections.
        setOption(listener, IPPROTO_IPV6, IPV6_V6ONLY, 0);
        // Lets a restarted server bind its port again while connections of the previous run still
        // linger in the TIME_WAIT state.
        setOption(listener, SOL_SOCKET, SO_REUSEADDR, 1);
        sockaddr_in6 address{};
        address.sin6_family = AF_INET6;
        address.sin6_addr = in6addr_any;
        address.sin6_port = htons(port);
        if (::bind(listener, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0
            && ::listen(listener, SOMAXCONN) == 0)
            return listener;
        ::close(listener);
    }
    // Reached when IPv6 is absent, or when binding or listening on it failed; the same port is
    // then tried with IPv4 alone.
    listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listener < 0)
        return -1;
    setOption(listener, SOL_SOCKET, SO_REUSEADDR, 1);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(port);
    if (::bind(listener, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0
        && ::listen(listener, SOMAXCONN) == 0)
        return listener;
    ::close(listener);
    return -1;
}

// Asks the system which port the socket really has. For a requested port 0 the system picks a free
// one, so the option's value would not do. A result of 0 means failure.
quint16 listeningPort(int listener)
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return 0;
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6 *>(&address)->sin6_port);
    if (address.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in *>(&address)->sin_port);
    return 0;
}

// Keeps the milliseconds as a fraction, so 1500 ms give 1.5. The result is negative when the
// second moment lies before the first, as after a clock set back.
double secondsBetween(const QDateTime &from, const QDateTime &to)
{
    return double(from.msecsTo(to)) / 1000.0;
}

} // namespace

// Counts on the monotonic clock, which setting the date does not move, so only differences between
// two readings mean anything. 2 s and 5 ns give 2,000,000,005.
std::uint64_t uptimeNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::uint64_t(now.tv_sec) * 1'000'000'000ULL + std::uint64_t(now.tv_nsec);
}

// MARK: Start-up

ServerTransport::Impl::Impl(ServerLane &lane, std::shared_ptr<PairingStore> pairing, Options options)
    : lane(lane), pairing(std::move(pairing)), options(std::move(options)),
      admission({this->options.maxConnections, this->options.maxStrangers, this->options.maxStrangersPerAddress}),
      statistics(this->options.clock), locks(this->options.clock)
{
}

// Uses the same clock option that the statistics and locks were built with, so silence in the
// sweep is measured on their time; without one it is the system's UTC time.
QDateTime ServerTransport::Impl::now() const
{
    return options.clock ? options.clock() : QDateTime::currentDateTimeUtc();
}

ServerTransport::ServerTransport(ServerLane &lane, std::shared_ptr<PairingStore> pairing,
                                 const std::optional<ServerDiscovery::Advertisement> &advertisement, Options options)
    : d(std::make_shared<Impl>(lane, std::move(pairing), std::move(options)))
{
    d->listener = openListener(d->options.port);
    d->port = d->listener >= 0 ? listeningPort(d->listener) : 0;
    // Covers both failures, no listener and a listener whose port cannot be read. The destructor
    // does not run for a constructor that throws, so the descriptor is closed here. No loop or
    // hook exists yet that would need undoing.
    if (d->port == 0) {
        if (d->listener >= 0)
            ::close(d->listener);
        throw BrevastolError(QStringLiteral("The server could not open a port to listen on."));
    }

    // At least one loop, whatever the option says: adopt() takes a remainder by the number of
    // loops, which must not be zero.
    const int loops = std::max(1, d->options.connectionLoops);
    for (int i = 0; i < loops; ++i)
        d->connectionLoops.push_back(std::make_unique<SocketLoop>(QStringLiteral("brevastol.conn.") + QString::number(i + 1)));

    const std::shared_ptr<Impl> self = d;
    // The hooks are set on the lane, where they are also cleared. They hold a bare pointer and do
    // not keep the Impl alive, so stopOnLane() must clear them before it goes.
    lane.run([self] {
        self->lane.core().wrote = [impl = self.get()](const QString &table) { impl->pushes.tableChanged(table); };
        self->pushes.delivered = [impl = self.get()] { impl->sendGatheredPush(); };
        self->lane.session().queryObserver = [impl = self.get()](const DatabaseSession::QueryReport &report) {
            impl->statistics.queryReported(report.table, report.kind, report.rows, report.seconds);
        };
        if (self->options.sweepsByItself) {
            // Created on the lane and owned by its context, so the timer fires there and sweep()
            // may walk the connections without a lock.
            self->sweepTimer = new QTimer(self->lane.context());
            // The option is in seconds and the timer wants milliseconds: 2.5 becomes 2500.
            self->sweepTimer->setInterval(int(self->options.sweepInterval * 1000));
            QObject::connect(self->sweepTimer, &QTimer::timeout, self->sweepTimer, [impl = self.get()] { impl->sweep(); });
            self->sweepTimer->start();
        }
    });

    // Accepting starts only after the hooks are in place, so the first connection already finds
    // writes, queries and pushes wired up.
    d->acceptLoop = std::make_unique<SocketLoop>(QStringLiteral("brevastol.accept"));
    d->acceptLoop->run([self] { self->listen(); });

    if (advertisement) {
        d->advertiser = std::make_unique<ServerAdvertiser>(*advertisement, d->port);
        // A failed announcement is only logged: the listener is open by now, and clients that know
        // the address can still connect.
        d->advertiser->failed = [](const BrevastolError &error) {
            Logbook::shared().warning(QStringLiteral("The server cannot be found on the local network: ") + error.message(),
                                      subsystem);
        };
        d->advertiser->start();
    }
}

ServerTransport::ServerTransport(ServerLane &lane, std::shared_ptr<PairingStore> pairing,
                                 const std::optional<ServerDiscovery::Advertisement> &advertisement)
    : ServerTransport(lane, std::move(pairing), advertisement, Options())
{
}

ServerTransport::~ServerTransport()
{
    // May follow an earlier stop() by the owner; the listener is then -1 and the lane's stopped
    // flag set, so the second call finds nothing left to do there.
    stop();
    // Work the loops still hold (cuts that tell the lane) runs before they end; then the
    // lane finishes what it was handed, which no longer reaches a loop.
    d->lane.run([] {});
    // The accept loop goes before the connection loops, since adopt() posts work to them.
    d->acceptLoop.reset();
    d->connectionLoops.clear();
    d->lane.run([] {});
}

void ServerTransport::Impl::listen()
{
    // Held in reserve for acceptWaiting(), which can give it up when the process has no descriptor
    // left.
    spareDescriptor = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const std::shared_ptr<Impl> self = shared_from_this();
    listenerWatch = acceptLoop->watch(listener, [self](SocketLoop::Events) { self->acceptWaiting(); }, SocketLoop::readable);
}

quint16 ServerTransport::port() const
{
    return d->port;
}

PairingStore &ServerTransport::pairing() const
{
    return *d->pairing;
}

ServerLane &ServerTransport::lane() const
{
    return d->lane;
}

void ServerTransport::setApprovePairing(ApprovePairing approve)
{
    // The setter may run on another thread than the code that uses the callback. dropOnLane()
    // shows the other half of the rule: copy under this lock, call after releasing it, so that a
    // callback may itself set callbacks.
    std::lock_guard guard(d->callbackLock);
    d->approvePairing = std::move(approve);
}

void ServerTransport::setPairingEnded(PairingEnded ended)
{
    std::lock_guard guard(d->callbackLock);
    d->pairingEnded = std::move(ended);
}

void ServerTransport::setClientArchive(ClientArchive archive)
{
    std::lock_guard guard(d->callbackLock);
    d->clientArchive = std::move(archive);
}

// MARK: Accepting

void ServerTransport::Impl::acceptWaiting()
{
    for (;;) {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        // On Linux an accepted socket does not inherit the listener's non-blocking mode, so it is
        // asked for here; receive() and writeNow() rely on it to return when they would wait.
        const int socket = ::accept4(listener, reinterpret_cast<sockaddr *>(&address), &length,
                                     SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (socket >= 0) {
            adopt(socket, addressText(address));
            continue;
        }
        // A signal, or a peer that gave up while it waited in the queue, says nothing about the
        // connections behind it.
        if (errno == EINTR || errno == ECONNABORTED)
            continue;
        if ((errno == EMFILE || errno == ENFILE) && spareDescriptor >= 0) {
            // Out of descriptors: the waiting connection would wake the loop again and
            // again. The spare descriptor is given up long enough to take it and close it.
            ::close(spareDescriptor);
            const int taken = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (taken >= 0)
                ::close(taken);
            // Taken back at once, so that the next shortage can be met the same way. If this open
            // fails, the value is negative and the branch above is skipped.
            spareDescriptor = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            countRefusal();
            Logbook::shared().warning(QStringLiteral("Out of file descriptors — refused a new connection."), subsystem);
            if (taken >= 0)
                continue;
        }
        // Usually the queue is empty. Other errors end the round too, and the next event on the
        // listener starts another.
        return;
    }
}

void ServerTransport::Impl::adopt(int socket, const QString &address)
{
    const quint64 id = nextConnectionID++;
    const QString host = address.left(address.lastIndexOf(QLatin1Char(':')));
    // Admission is settled before any memory or loop is spent on the connection. It may admit the
    // new one at the price of an older, unfinished one, named in displaced.
    const ServerAdmission::Admitted admitted = admission.admit(id, host);
    if (admitted.verdict != ServerAdmission::Verdict::admitted) {
        ::close(socket);
        countRefusal();
        if (admitted.verdict == ServerAdmission::Verdict::addressFull)
            Logbook::shared().warning(QStringLiteral("Too many unfinished connections from ") + host
                                          + QStringLiteral(" — refused a new one."),
                                      subsystem);
        else
            Logbook::shared().warning(QStringLiteral("At ") + QString::number(options.maxConnections)
                                          + QStringLiteral(" connections — refused a new one."),
                                      subsystem);
        return;
    }
    const std::shared_ptr<Impl> self = shared_from_this();
    if (admitted.displaced) {
        // The older connection was admitted here on the accept loop, but enters the map only once
        // its own loop has posted it to the lane. This message can overtake that one, so the id is
        // then remembered and the connection cut on its registration.
        lane.post([self, displaced = *admitted.displaced] {
            const auto found = self->connections.find(displaced);
            if (found == self->connections.end()) {
                // Not yet known here: its loop hands it over later.
                self->displacedEarly.insert(displaced);
                return;
            }
            Logbook::shared().info(QStringLiteral("Cut the longest-waiting unfinished connection to make room."), subsystem);
            self->cancel(found->second);
        });
    }
    ++heldConnections;
    prepareConnection(socket);
    // Loops are taken in turn: with three of them, connections go to 0, 1, 2, then 0 again. A
    // connection stays on its loop for life, which keeps its buffers and socket on one thread.
    SocketLoop &loop = *connectionLoops.at(nextLoop++ % connectionLoops.size());
    const Live live = std::make_shared<ServerTransportLive>(id, socket, loop, address, now());
    // A peer that has no channel yet gets this smaller allowance, which bounds what an unfinished
    // handshake can make the server buffer.
    live->framer.setLargest(options.largestFrameBeforeChannel);
    loop.post([self, live] {
        try {
            live->watch = live->loop.watch(live->socket, [self, live](SocketLoop::Events events) {
                if (events & SocketLoop::writable)
                    self->flush(live);
                if (events & (SocketLoop::readable | SocketLoop::hangUp))
                    self->receive(live);
            });
        } catch (const BrevastolError &error) {
            Logbook::shared().warning(error.message(), subsystem);
            ::close(live->socket);
            // cut() is not used here: there is no watch to forget, and the lane never heard of
            // this id. So the held count and the admission slot are given back by hand.
            live->closed = true;
            --self->heldConnections;
            self->admission.leave(live->id);
            return;
        }
        // Registered before any frame of the connection can reach the lane.
        self->lane.post([self, live] {
            // stopOnLane() may have run between the accept and this step. It could not see this
            // connection, so the cut is ordered here instead.
            if (self->stopped) {
                self->cancel(live);
                return;
            }
            self->connections.emplace(live->id, live);
            if (self->displacedEarly.erase(live->id) > 0)
                self->cancel(live);
        });
        // Bytes may have arrived before the watch was set. Reading comes after the post above, so
        // work from the first frame reaches the lane behind the registration.
        self->receive(live);
    });
}

// MARK: Receiving and sending

void ServerTransport::Impl::receive(const Live &live)
{
    char buffer[64 * 1024];
    // Reading pauses while a frame is being answered, while others queue, or while too many
    // answers lie unsent. The bytes then stay in the system's buffer, and TCP slows the peer down.
    // resume() takes up the reading again.
    while (!live->closed && !live->busy && live->pending.empty()
           && live->unsentBytes() <= options.unsentBeforeReadingStops) {
        const ssize_t received = ::recv(live->socket, buffer, sizeof buffer, 0);
        if (received > 0) {
            try {
                // One chunk can complete several frames. If the first makes the connection busy,
                // handleFrame() queues the rest, so that they are answered in order.
                live->framer.consume(QByteArrayView(buffer, received),
                                     [&](const QByteArray &frame) { handleFrame(live, frame); });
            } catch (const BrevastolError &) {
                // A frame larger than the connection may send: it is cut without a word.
                cut(live);
                return;
            }
            continue;
        }
        if (received < 0 && errno == EINTR)
            continue;
        if (received < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        // The end of the stream, or an error: the connection goes.
        cut(live);
        return;
    }
}

void ServerTransport::Impl::handleFrame(const Live &live, QByteArray frame)
{
    // An earlier frame of the same chunk may have cut the connection; the framer still hands over
    // the ones behind it.
    if (live->closed)
        return;
    // A non-empty queue also counts when the connection is idle: answering at once would let this
    // frame overtake the waiting ones.
    if (live->busy || !live->pending.empty()) {
        live->pending.push_back(std::move(frame));
        return;
    }
    answer(live, std::move(frame));
}

void ServerTransport::Impl::resume(const Live &live)
{
    // Stops as soon as an answer leaves the connection busy again; the remaining frames wait for
    // the next resume().
    while (!live->closed && !live->busy && !live->pending.empty()) {
        QByteArray frame = std::move(live->pending.front());
        live->pending.pop_front();
        answer(live, std::move(frame));
    }
    // Safe to call in each case the loop ends with, since receive() checks the same conditions
    // before it reads.
    receive(live);
}

// Returns how many bytes the system took, which is fewer than given when its buffer is full, or -1
// after an error. In that case the connection is already cut and the caller must not touch its
// buffers.
qsizetype ServerTransport::Impl::writeNow(const Live &live, QByteArrayView bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        // Without MSG_NOSIGNAL, writing to a peer that has closed would raise SIGPIPE and by
        // default end the whole process.
        const ssize_t sent = ::send(live->socket, bytes.data() + written, size_t(bytes.size() - written), MSG_NOSIGNAL);
        if (sent > 0) {
            written += sent;
            continue;
        }
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        cut(live);
        return -1;
    }
    return written;
}

void ServerTransport::Impl::send(const Live &live, QByteArrayView bytes)
{
    if (live->closed || bytes.isEmpty())
        return;
    // Behind bytes that wait, new ones wait too, so that the stream keeps its order.
    const qsizetype written = live->unsentBytes() == 0 ? writeNow(live, bytes) : 0;
    if (written < 0)
        return;
    if (written < bytes.size()) {
        // Only the rest is kept: of 10 bytes with 4 taken, the last 6 wait for flush().
        live->unsent.append(bytes.sliced(written));
        countUnsent(live);
        return;
    }
    // Everything is out, so a connection marked for closing can go now. With bytes left over,
    // flush() does this after the last of them.
    if (live->closeWhenSent)
        cut(live);
}

void ServerTransport::Impl::flush(const Live &live)
{
    if (live->closed || live->unsentBytes() == 0)
        return;
    // Noted before writing, because reading is resumed only when this flush brings the backlog
    // from above the limit down to it or below.
    const bool wasHoldingBack = live->unsentBytes() > options.unsentBeforeReadingStops;
    const qsizetype written = writeNow(live, QByteArrayView(live->unsent).sliced(live->unsentStart));
    if (written < 0)
        return;
    live->unsentStart += written;
    countUnsent(live);
    if (live->unsentBytes() == 0) {
        live->unsent.clear();
        live->unsentStart = 0;
        if (live->closeWhenSent) {
            cut(live);
            return;
        }
    } else if (live->unsentStart > live->unsent.size() / 2) {
        // Sent bytes are first skipped by moving the start, and removed once they are more than
        // half the buffer. With 60 of 100 sent, 40 are moved; so each removal moves fewer bytes
        // than it frees.
        live->unsent.remove(0, live->unsentStart);
        live->unsentStart = 0;
    }
    if (wasHoldingBack && live->unsentBytes() <= options.unsentBeforeReadingStops)
        resume(live);
}

// Must run on the connection's own loop, which owns the socket and buffers; other threads go
// through cancel(). A second call does nothing.
void ServerTransport::Impl::cut(const Live &live)
{
    if (live->closed)
        return;
    live->closed = true;
    // Forgotten before it is closed: the system may give the same descriptor number to the next
    // accepted socket, and the old watch would then stand for a stranger.
    live->loop.forget(live->watch, live->socket);
    ::close(live->socket);
    admission.leave(live->id);
    live->pending.clear();
    live->unsent.clear();
    live->unsentStart = 0;
    // With the buffer empty this takes the connection's share out of the total and removes it from
    // the holders.
    countUnsent(live);
    const std::shared_ptr<Impl> self = shared_from_this();
    lane.post([self, id = live->id] { self->dropOnLane(id); });
}

void ServerTransport::Impl::countUnsent(const Live &live)
{
    const qint64 held = live->unsentBytes();
    // Only the difference goes into the total: growing from 300 to 500 bytes adds 200, and a cut
    // from 500 adds -500.
    const qint64 before = live->countedUnsent.exchange(held);
    if (held == before)
        return;
    const qint64 total = unsentInAll += held - before;
    // The list of holders changes only on the way from or to zero, so the lock is not taken for
    // each partial write.
    if (before == 0 || held == 0) {
        std::lock_guard guard(holdersLock);
        if (held == 0)
            holders.erase(live->id);
        else
            holders.emplace(live->id, live);
    }
    // Checked only on growth, so a shrinking backlog, such as the one a cut leaves, does not start
    // another round.
    if (held > before && total > options.unsentBudget)
        keepToBudget();
}

void ServerTransport::Impl::keepToBudget()
{
    std::vector<Live> chosen;
    {
        std::lock_guard guard(holdersLock);
        // What the connections chosen before still hold goes once their loops cut them.
        qint64 excess = unsentInAll.load() - options.unsentBudget;
        // Leaving these out would condemn further connections for bytes that are already on their
        // way out.
        for (const auto &[id, holder] : holders) {
            if (holder->condemned)
                excess -= holder->countedUnsent;
        }
        // The largest backlog goes first. With a budget of 100 and holders of 60, 50 and 20, the
        // excess is 30; condemning the 60 leaves -30, and the other two stay.
        while (excess > 0) {
            Live largest;
            for (const auto &[id, holder] : holders) {
                if (!holder->condemned && (!largest || holder->countedUnsent > largest->countedUnsent))
                    largest = holder;
            }
            if (!largest)
                break;
            largest->condemned = true;
            excess -= largest->countedUnsent;
            chosen.push_back(largest);
        }
    }
    // Done after the lock is released, because cut() leads to countUnsent(), which takes the same
    // lock to remove the holder.
    for (const Live &live : chosen) {
        const QString name = live->greetedName().value_or(QStringLiteral("?"));
        Logbook::shared().warning(loggable(name) + QStringLiteral(" did not read what the server sent and was cut."),
                                  subsystem);
        // The connection that went over the budget need not be the one chosen. Only a connection
        // of the calling loop may be cut directly; others are cut by their own loops.
        if (live->loop.isCurrent())
            cut(live);
        else
            cancel(live);
    }
}

void ServerTransport::Impl::cancel(const Live &live)
{
    const std::shared_ptr<Impl> self = shared_from_this();
    // Returns before the cut has happened. The shared pointer keeps the connection alive until its
    // loop gets to it.
    live->loop.post([self, live] { self->cut(live); });
}

// MARK: Dropping, the sweep and stopping

void ServerTransport::Impl::dropOnLane(quint64 id)
{
    const auto found = connections.find(id);
    // After a stop the map is already empty, and the late drops of its cuts end here.
    if (found == connections.end())
        return;
    // A copy of the pointer, since erasing the entry could otherwise destroy the connection that
    // the lines below still read.
    const Live live = found->second;
    connections.erase(found);
    --heldConnections;
    if (live->isBeingAskedAbout) {
        live->isBeingAskedAbout = false;
        Logbook::shared().info(QStringLiteral("A pairing request went away unanswered."), subsystem);
        PairingEnded ended;
        {
            std::lock_guard guard(callbackLock);
            ended = pairingEnded;
        }
        if (ended)
            ended(id);
    }
    if (const std::optional<QString> name = live->greetedName())
        Logbook::shared().info(loggable(*name) + QStringLiteral(" disconnected."), subsystem);
    statistics.dropped(id);
    pushes.unsubscribe(id);
    // Locks do not outlive their connection; each one freed is announced, so that subscribers
    // learn of it.
    for (const LockRegistry::Held &held : locks.releaseAll(id))
        pushes.lockChanged(held.table, held.id, QString());
}

void ServerTransport::Impl::countRefusal()
{
    const std::shared_ptr<Impl> self = shared_from_this();
    // Refusals happen on the accept loop, while the statistics are kept on the lane.
    lane.post([self] { self->statistics.refused(); });
}

void ServerTransport::Impl::sweep()
{
    if (stopped)
        return;
    const QDateTime moment = now();
    // Cancelling inside this walk is sound: it only posts to the loop, and the entry is erased
    // later, by a separate piece of work on the lane.
    for (const auto &[id, live] : connections) {
        QDateTime lastHeard;
        bool hasChannel = false;
        bool greeted = false;
        bool onPairingRoad = false;
        {
            // These fields are shared with the connection's loop. They are copied together under
            // the lock, so the decisions below rest on one consistent state and hold no lock while
            // they log or cancel.
            std::lock_guard guard(live->fieldLock);
            lastHeard = live->lastHeard;
            hasChannel = live->hasChannel;
            greeted = live->name.has_value();
            onPairingRoad = live->isOnPairingRoad;
        }
        const double silence = secondsBetween(lastHeard, moment);
        if (onPairingRoad) {
            // A request before its operator waits as long as the operator takes (the host
            // refuses it after three minutes). One that never showed its key is cut like
            // any connection that never finished its handshake.
            if (live->isBeingAskedAbout || silence <= options.halfOpenGrace)
                continue;
            Logbook::shared().info(QStringLiteral("Reaped a pairing connection that went silent."), subsystem);
            cancel(live);
            continue;
        }
        if (!hasChannel || !greeted) {
            if (silence > options.halfOpenGrace) {
                Logbook::shared().info(QStringLiteral("Reaped a half-open connection (never said hello)."), subsystem);
                cancel(live);
            }
            continue;
        }
        // A greeted peer that falls silent loses its locks but not its connection. Others can go
        // on working, and a peer that is truly gone is found by keep-alive.
        if (silence > options.heartbeatTimeout) {
            for (const LockRegistry::Held &held : locks.releaseAll(id))
                pushes.lockChanged(held.table, held.id, QString());
        }
    }
}

void ServerTransport::sweepSilentConnections()
{
    d->lane.run([self = d] { self->sweep(); });
}

qsizetype ServerTransport::connectionCount()
{
    // Counted on the lane, so a connection just accepted but not yet registered there is not
    // included.
    return d->lane.run([self = d] { return qsizetype(self->connections.size()); });
}

void ServerTransport::Impl::stopOnLane()
{
    if (stopped)
        return;
    stopped = true;
    // Deleted on the lane, where it was created and fires, so no sweep can be running at this
    // moment.
    delete sweepTimer;
    sweepTimer = nullptr;
    // Emptied first, so the drops the cuts set off find nothing to report.
    const std::map<quint64, Live> held = std::exchange(connections, {});
    heldConnections = 0;
    for (const auto &[id, live] : held) {
        pushes.unsubscribe(id);
        cancel(live);
    }
    // These hooks carry the bare pointer to this Impl, while the core and session belong to the
    // lane and may live on.
    lane.core().wrote = nullptr;
    lane.session().queryObserver = nullptr;
    pushes.delivered = nullptr;
    gatheredRecipients.clear();
}

void ServerTransport::stop()
{
    if (d->acceptLoop && d->listener >= 0) {
        // Run on the accept loop itself, so acceptWaiting() cannot be halfway through when the
        // descriptors close. Once this returns, no further connection is adopted.
        d->acceptLoop->run([self = d] {
            self->acceptLoop->forget(self->listenerWatch, self->listener);
            ::close(self->listener);
            self->listener = -1;
            if (self->spareDescriptor >= 0)
                ::close(self->spareDescriptor);
            self->spareDescriptor = -1;
        });
    }
    d->advertiser.reset();
    // Last, because the map can only be emptied for good when nothing new is being accepted;
    // stragglers on their way to the lane meet the stopped flag.
    d->lane.run([self = d] { self->stopOnLane(); });
}

// Keeps a text that came from a peer on one line of the log. Without it, a name holding a line
// break could pass for an entry of its own.
QString ServerTransport::loggable(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        // The backslash is doubled, so a typed "\n" and a real line break remain distinguishable
        // in the log.
        if (unit == u'\\')
            escaped += QStringLiteral("\\\\");
        else if (unit == u'\n')
            escaped += QStringLiteral("\\n");
        else if (unit == u'\r')
            escaped += QStringLiteral("\\r");
        else if (unit == u'\t')
            escaped += QStringLiteral("\\t");
        else if (unit < 0x20 || (unit >= 0x7f && unit < 0xa0) || unit == 0x2028 || unit == 0x2029)
            escaped += QStringLiteral("\\u%1").arg(int(unit), 4, 16, QLatin1Char('0'));
        else
            escaped += c;
    }
    return escaped;
}

} // namespace brevastol
