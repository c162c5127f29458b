#pragma once

// The inside of ServerTransport, shared by the files that carry its parts: start-up and
// the life of a connection, the first frame and the commands, answering and pushes, and
// pairing.

#include "Wire/Curve25519.h"
#include "Server/LockRegistry.h"
#include "Server/ServerAdmission.h"
#include "Wire/SecureChannel.h"
#include "Server/ServerPushes.h"
#include "Server/ServerStatistics.h"
#include "Server/ServerTransport.h"
#include "Server/SocketLoop.h"
#include "Wire/Wire.h"
#include "Wire/WireMessage.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

class QTimer;

namespace brevastol {

class PairingStore;
class ServerAdvertiser;
class ServerLane;

// One accepted connection. Its socket, framer, channel and outgoing bytes belong to its
// loop; its pairing steps to the lane; the fields under fieldLock are read by both.
struct ServerTransportLive {
    ServerTransportLive(quint64 id, int socket, SocketLoop &loop, QString address, QDateTime now)
        : id(id), socket(socket), loop(loop), address(std::move(address)), lastHeard(std::move(now))
    {
    }

    const quint64 id;
    const int socket;
    SocketLoop &loop;
    // Host and port of the remote end.
    const QString address;
    // The host alone.
    QString host() const { return address.left(address.lastIndexOf(QLatin1Char(':'))); }

    // On the loop.
    std::uint64_t watch = 0;
    Wire::Framer framer;
    std::shared_ptr<SecureChannel::Session> channel;
    bool isPairing = false;
    // A request sealed with the channel has been opened: the peer holds a paired key.
    bool proved = false;
    bool closed = false;
    // A request is with the lane; later frames wait in `pending`.
    bool busy = false;
    std::deque<QByteArray> pending;
    QByteArray unsent;
    qsizetype unsentStart = 0;
    bool closeWhenSent = false;
    qint64 unsentBytes() const { return unsent.size() - unsentStart; }

    // Read by every loop: the unsent bytes as the server's budget last counted them, and
    // whether the budget has chosen this connection to be cut.
    std::atomic<qint64> countedUnsent = 0;
    std::atomic<bool> condemned = false;

    // On the lane.
    std::optional<SecureChannel::Pairing> pairing;
    QByteArray pairingCommitment;
    QString pairingName;
    bool waitsForReveal = false;
    bool isBeingAskedAbout = false;
    std::shared_ptr<SecureChannel::Session> pairingSession;
    std::optional<Curve25519::PublicKey> pairingClientStatic;

    // Under fieldLock, held only for one read or write.
    mutable std::mutex fieldLock;
    std::optional<QString> name;
    QDateTime lastHeard;
    bool hasChannel = false;
    std::optional<Curve25519::PublicKey> deviceKey;
    bool isOnPairingRoad = false;

    std::optional<QString> greetedName() const
    {
        std::lock_guard guard(fieldLock);
        return name;
    }
};

using Live = std::shared_ptr<ServerTransportLive>;

struct ServerTransport::Impl : std::enable_shared_from_this<ServerTransport::Impl> {
    Impl(ServerLane &lane, std::shared_ptr<PairingStore> pairing, ServerTransport::Options options);

    ServerLane &lane;
    const std::shared_ptr<PairingStore> pairing;
    const Options options;

    // On the lane.
    ServerStatistics statistics;
    LockRegistry locks;
    ServerPushes pushes;
    std::map<quint64, Live> connections;
    QTimer *sweepTimer = nullptr;
    bool stopped = false;

    // Read by the listener's loop, changed on the lane when connections go.
    std::atomic<int> heldConnections = 0;
    ServerAdmission admission;
    // On the lane: when each address began its recent pairing requests.
    std::map<QString, std::deque<QDateTime>> pairingsBegun;
    // On the lane: connections chosen to make room before the lane knew them.
    std::set<quint64> displacedEarly;
    quint64 nextConnectionID = 1;
    quint16 port = 0;
    int listener = -1;
    // Held in reserve for taking and closing a connection when descriptors run out.
    int spareDescriptor = -1;
    std::uint64_t listenerWatch = 0;

    // The unsent bytes of all connections together, and the connections that hold some,
    // for the budget (from any loop).
    std::atomic<qint64> unsentInAll = 0;
    std::mutex holdersLock;
    std::map<quint64, Live> holders;

    // On the lane: the recipients of the push being delivered, gathered by loop so that
    // each loop is handed the push once.
    QByteArray gatheredPush;
    std::map<SocketLoop *, std::vector<Live>> gatheredRecipients;

    std::unique_ptr<SocketLoop> acceptLoop;
    std::vector<std::unique_ptr<SocketLoop>> connectionLoops;
    size_t nextLoop = 0;
    std::unique_ptr<ServerAdvertiser> advertiser;

    mutable std::mutex callbackLock;
    ApprovePairing approvePairing;
    PairingEnded pairingEnded;
    ClientArchive clientArchive;

    QDateTime now() const;

    // Start-up and the life of a connection (ServerTransport.cpp).
    void listen();
    void acceptWaiting();
    void adopt(int socket, const QString &address);
    void receive(const Live &live);
    void handleFrame(const Live &live, QByteArray frame);
    // After a request has been answered: the frames that waited, then the socket again.
    void resume(const Live &live);
    // What the socket takes now, without waiting; -1 when the connection failed and was cut.
    qsizetype writeNow(const Live &live, QByteArrayView bytes);
    void send(const Live &live, QByteArrayView bytes);
    void flush(const Live &live);
    // On the connection's loop, after its unsent bytes changed: counts them into the
    // budget and, when that is spent, cuts the connections that hold the most.
    void countUnsent(const Live &live);
    void keepToBudget();
    // Ends the connection on its loop, once; the lane then forgets it.
    void cut(const Live &live);
    // From any thread.
    void cancel(const Live &live);
    void dropOnLane(quint64 id);
    void countRefusal();
    void sweep();
    void stopOnLane();

    // The first frame and the commands (ServerTransportDispatch.cpp).
    void answer(const Live &live, QByteArray frame);
    void acceptChannelHello(const Live &live, QByteArrayView hello);
    // On the loop, once the first sealed request has been opened; false when it was cut.
    bool proveConnection(const Live &live);
    // Whether another pairing request from the connection's address may begin (lane).
    bool mayBeginPairing(const Live &live);
    QByteArray answerHello(QByteArrayView payload, const Live &live);
    QByteArray answerLock(QByteArrayView payload, const Live &live);
    QByteArray answerUnlock(QByteArrayView payload, const Live &live);
    QByteArray answerData(WireMessage::Command command, QByteArrayView payload, const Live &live);

    // Answering and pushes (ServerTransportAnswering.cpp).
    struct Answered {
        std::optional<QByteArray> payload;
        QString refusal;
    };
    void answerRequest(const Live &live, const QByteArray &plain);
    // Runs the work on the lane and finishes the request on the connection's loop.
    void answerOnLane(const Live &live, std::uint64_t id, WireMessage::Command command, QByteArray payload,
                      std::uint64_t started, qint64 requestBytes);
    void finishRequest(const Live &live, std::uint64_t id, const QString &commandName, const Answered &answered,
                       std::uint64_t started, qint64 requestBytes);
    void sendSealed(const Live &live, const QByteArray &message);
    // The message sealed with the connection's channel and framed; none without a channel
    // or when it cannot be sealed.
    std::optional<QByteArray> sealedFrame(const Live &live, const QByteArray &message);
    // On the loop: seals and sends a push.
    void sendPush(const Live &live, const QByteArray &message);
    void subscribe(const Live &live);
    // On the lane, once a push has been gathered for every recipient: hands it to each
    // loop once, with that loop's recipients.
    void sendGatheredPush();
    QString displayText(const QString &table, const QUuid &id);
    std::optional<QByteArray> archive() const;

    // Pairing (ServerTransportPairing.cpp).
    void beginPairing(const Live &live, QByteArray body);
    void takePairingFrame(const Live &live, QByteArray body);
    void decidePairing(const Live &live, bool allowed);
    void settlePairing(const Live &live, bool allowed);
};

// Monotonic nanoseconds, for the answer times and the lane's busy time.
std::uint64_t uptimeNanoseconds();

} // namespace brevastol
