/*
 * Runs one TCP connection to the server on a thread of its own and lets a calling thread wait for
 * each answer. A caller registers a waiter, posts its frame to the connection's thread and blocks
 * on a semaphore; there, incoming bytes are cut into frames, opened and matched to the waiter by
 * id. connect first exchanges bare hello frames, then installs the encrypted channel, then greets
 * the server; ordinary requests are refused until the channel exists. Pairing never installs the
 * channel. Losing the connection fails the waiter at once and is announced a single time.
 */
#include "Client/TCPWireClient.h"

#include "Wire/ChannelLabels.h"
#include "Wire/SecureChannel.h"
#include "Wire/Wire.h"
#include "Support/BrevastolError.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <mutex>

namespace brevastol {

namespace {

// These are thrown as Wire::TransportFailure, whereas a sentence sent by the server arrives as a
// BrevastolError, so callers can tell a broken connection from a refusal.
const QString lostSentence = QStringLiteral("The connection to the server was lost.");
const QString noAnswerSentence = QStringLiteral("The server did not answer.");
const QString notEstablishedSentence = QStringLiteral("The connection is not established.");

int milliseconds(double seconds)
{
    // 0.5 becomes 500 and a negative wait becomes 0. The upper bound keeps the cast within an int:
    // 3,000,000 seconds would be 3,000,000,000 ms and is cut to 2,000,000,000.
    return int(std::clamp(seconds * 1000.0, 0.0, 2'000'000'000.0));
}

} // namespace

// Shared ownership lets work queued on other threads hold a weak pointer and do nothing once the
// connection has gone. Where both mutexes are needed, requestLock is taken first and lock second.
struct TCPWireClient::Impl : std::enable_shared_from_this<Impl> {
    // One request's answer, filled under `lock` by the connection's thread.
    struct Pending {
        // Held by shared pointer from both sides, so the answering thread can still release the
        // semaphore when the caller has stopped waiting.
        QSemaphore arrived;
        std::optional<QByteArray> data;
        std::exception_ptr error;
    };
    struct Waiter {
        std::uint64_t id = 0;
        std::shared_ptr<Pending> pending;
    };

    Options options;
    int protocolVersion = Wire::protocolVersion;
    QObject *pushContext = nullptr;

    QThread thread;
    // Live on the connection's thread and are touched only there.
    QObject *anchor = nullptr;
    QTcpSocket *socket = nullptr;
    QTimer *pingTimer = nullptr;
    Wire::Framer framer;
    // Touched on the connection's thread alone, so it needs no lock. It keeps the loss from being
    // announced again when both an error and a disconnect report it.
    bool toldLost = false;

    // Held for a whole round trip, so that only one request is outstanding.
    std::mutex requestLock;
    // Guards everything below it.
    mutable std::mutex lock;
    // Starts at 1 because bareRoundtrip uses 0 for its waiter.
    std::uint64_t nextID = 1;
    std::optional<Waiter> waiter;
    std::shared_ptr<SecureChannel::Session> channel;
    bool greeted = false;
    bool lost = false;
    bool stopped = false;
    PushReceiver pushed;
    std::function<void()> connectionLost;

    ~Impl() { shutdown(); }

    // MARK: The connection's thread

    void post(std::function<void()> work)
    {
        // The lock covers both the test and the queueing. shutdown sets stopped under the same
        // lock, so no work can be queued behind its back once it has begun; work posted after that
        // is dropped.
        std::lock_guard guard(lock);
        if (!stopped && anchor)
            QMetaObject::invokeMethod(anchor, std::move(work), Qt::QueuedConnection);
    }

    void start(const NetworkEndpoint &endpoint)
    {
        thread.setObjectName(QStringLiteral("brevastol.client.wire"));
        thread.start();
        anchor = new QObject;
        anchor->moveToThread(&thread);
        // Shared with the signal handlers, which may release it long after start has returned.
        const auto ready = std::make_shared<QSemaphore>(0);
        const std::weak_ptr<Impl> weak = weak_from_this();
        QMetaObject::invokeMethod(
            anchor,
            [this, weak, ready, endpoint] {
                // Created inside this call so that the socket and timer belong to the connection's
                // thread, as Qt requires of objects used there. As children of the anchor they are
                // deleted with it.
                socket = new QTcpSocket(anchor);
                pingTimer = new QTimer(anchor);
                pingTimer->setSingleShot(true);
                // The interval is at most 10 seconds: an option of 30 gives 10, an option of 4
                // stays 4.
                pingTimer->setInterval(milliseconds(std::min(options.pingInterval, 10.0)));
                QObject::connect(pingTimer, &QTimer::timeout, anchor, [weak] {
                    if (const auto self = weak.lock())
                        self->ping();
                });
                // Connecting, failing and disconnecting all release the semaphore, so a refused
                // connection ends the wait in start early instead of using up readyWait.
                QObject::connect(socket, &QTcpSocket::connected, anchor, [ready] { ready->release(); });
                QObject::connect(socket, &QTcpSocket::errorOccurred, anchor, [weak, ready] {
                    ready->release();
                    if (const auto self = weak.lock())
                        self->ended();
                });
                QObject::connect(socket, &QTcpSocket::disconnected, anchor, [weak, ready] {
                    ready->release();
                    if (const auto self = weak.lock())
                        self->ended();
                });
                QObject::connect(socket, &QTcpSocket::readyRead, anchor, [weak] {
                    if (const auto self = weak.lock())
                        self->pump();
                });
                // A service found on the network carries its addresses; a typed address is resolved here.
                if (!endpoint.addresses.isEmpty())
                    socket->connectToHost(endpoint.addresses.first(), endpoint.port);
                else
                    socket->connectToHost(endpoint.host, endpoint.port);
            },
            Qt::BlockingQueuedConnection);
        // Set-up goes on either way: a server that cannot be reached shows in the hello's wait.
        ready->tryAcquire(1, milliseconds(options.readyWait));
    }

    void pump()
    {
        const QByteArray bytes = socket->readAll();
        if (bytes.isEmpty())
            return;
        try {
            // One read may hold several frames or part of one; the framer is a member so that an
            // unfinished frame can carry over to the next read.
            framer.consume(bytes, [this](const QByteArray &body) { arrived(body); });
        } catch (const std::exception &) {
            // A header announcing more than a frame may hold: nothing after it can be
            // trusted to line up, so the connection ends rather than stalling every
            // later request until its wait runs out.
            socket->abort();
            ended();
        }
    }

    void arrived(const QByteArray &body)
    {
        std::shared_ptr<SecureChannel::Session> session;
        {
            std::lock_guard guard(lock);
            // connect installs the channel after the hello's answer has been read, so that answer
            // still takes the bare path below and later frames are opened.
            session = channel;
        }
        if (!session) {
            // Without the channel the next frame is the answer to whatever waits, as it is.
            answer(0, body, {}, true);
            return;
        }
        QByteArray plain;
        try {
            plain = session->open(body);
        } catch (const std::exception &) {
            // A frame that cannot be opened ends the connection, unlike an opened one that does
            // not parse, which is merely dropped below.
            socket->abort();
            ended();
            return;
        }
        WireMessage::Opened message;
        try {
            message = WireMessage::open(plain);
        } catch (const std::exception &) {
            return;
        }
        switch (message.kind) {
        case WireMessage::Kind::response:
            answer(message.id, message.payload, {}, false);
            return;
        case WireMessage::Kind::error: {
            const QString sentence = QString::fromUtf8(message.payload);
            // The server's refusal is thrown in the thread that made the request, by await; the
            // connection itself stays up.
            answer(message.id, {}, std::make_exception_ptr(BrevastolError(sentence)), false);
            return;
        }
        case WireMessage::Kind::push:
            if (message.pushKind)
                deliver(*message.pushKind, message.payload);
            return;
        case WireMessage::Kind::request:
            return;
        }
    }

    // Hands the answer to the request that waits for that id; an answer nobody waits for is dropped.
    void answer(std::uint64_t id, const QByteArray &data, std::exception_ptr error, bool anyWaiter)
    {
        std::shared_ptr<Pending> pending;
        {
            std::lock_guard guard(lock);
            // The id is compared so that a late answer to request 5, whose wait ran out, cannot be
            // taken for the answer to request 6.
            if (!waiter || (!anyWaiter && waiter->id != id))
                return;
            pending = waiter->pending;
            waiter.reset();
            if (error)
                pending->error = error;
            else
                pending->data = data;
        }
        // Released after the lock is given up and the result is filled in, so the woken caller
        // finds the result complete and the lock free.
        pending->arrived.release();
    }

    void failWaiter(const QString &sentence)
    {
        std::shared_ptr<Pending> pending;
        {
            std::lock_guard guard(lock);
            if (!waiter)
                return;
            pending = waiter->pending;
            waiter.reset();
            // The error is set under the same lock that clears the waiter, so a request is
            // completed either by an answer or by a failure, not by both.
            pending->error = std::make_exception_ptr(Wire::TransportFailure(sentence));
        }
        pending->arrived.release();
    }

    void deliver(WireMessage::Push kind, const QByteArray &payload)
    {
        const std::weak_ptr<Impl> weak = weak_from_this();
        const auto call = [weak, kind, payload] {
            const auto self = weak.lock();
            if (!self)
                return;
            // The receiver is looked up when the push runs, not when it arrives, so one replaced
            // in the meantime gets it. It is copied and called outside the lock, which lets it
            // call setPushed itself.
            PushReceiver receiver;
            {
                std::lock_guard guard(self->lock);
                receiver = self->pushed;
            }
            if (receiver)
                receiver(kind, payload);
        };
        // Queueing hands the push to the context's thread in the order of arrival. Without a
        // context the receiver runs right here, on the connection's thread.
        if (pushContext)
            QMetaObject::invokeMethod(pushContext, call, Qt::QueuedConnection);
        else
            call();
    }

    // The connection failed, was cancelled or the server ended it.
    void ended()
    {
        bool quiet = false;
        {
            std::lock_guard guard(lock);
            // Set before the waiter is failed. expect tests this flag and registers its waiter
            // under the same lock, so a request either sees the loss or has its waiter failed
            // below; none slips between the two.
            lost = true;
            quiet = stopped;
        }
        if (pingTimer)
            pingTimer->stop();
        failWaiter(lostSentence);
        // A connection that is being shut down by its owner still fails its waiter but announces
        // nothing.
        if (toldLost || quiet)
            return;
        toldLost = true;
        QCoreApplication *application = QCoreApplication::instance();
        // Without an application object there is no main thread to announce on; isLost still tells
        // the loss.
        if (!application)
            return;
        const std::weak_ptr<Impl> weak = weak_from_this();
        QMetaObject::invokeMethod(
            application,
            [weak] {
                const auto self = weak.lock();
                if (!self)
                    return;
                std::function<void()> receiver;
                {
                    std::lock_guard guard(self->lock);
                    // Tested again because the client may have been shut down between queueing
                    // this call and running it.
                    if (self->stopped)
                        return;
                    receiver = self->connectionLost;
                }
                if (receiver)
                    receiver();
            },
            Qt::QueuedConnection);
    }

    void write(const QByteArray &frame)
    {
        // While still connecting the socket keeps what is written until it is connected.
        if (socket->state() == QAbstractSocket::UnconnectedState)
            return;
        socket->write(frame);
        // Each write after the greeting restarts the single-shot timer, so a ping goes out after a
        // pause in sending. The ping is itself a write and thereby sets up the next one.
        bool established = false;
        {
            std::lock_guard guard(lock);
            established = greeted && !lost;
        }
        if (established)
            pingTimer->start();
    }

    // Seals and sends a message; sealing and sending happen together here so that the
    // frames leave in the order of the channel's counter.
    bool sendSealed(const QByteArray &message)
    {
        std::shared_ptr<SecureChannel::Session> session;
        {
            std::lock_guard guard(lock);
            session = channel;
        }
        if (!session)
            return false;
        QByteArray sealed;
        try {
            // The session seals on this thread alone, for requests and pings alike, and each frame
            // is written before the next is sealed. A failure returns false, and roundtrip then
            // fails its waiter instead of letting it wait.
            sealed = session->seal(message);
        } catch (const std::exception &) {
            return false;
        }
        write(Wire::frame(sealed));
        return true;
    }

    void ping()
    {
        std::uint64_t id = 0;
        {
            std::lock_guard guard(lock);
            // The timer may fire after the loss or before the greeting is complete; neither state
            // takes a ping.
            if (!greeted || lost || !channel)
                return;
            id = nextID++;
        }
        // Its answer matches no waiter and is dropped.
        sendSealed(WireMessage::request(id, WireMessage::Command::ping, {}));
    }

    void shutdown()
    {
        {
            // The first call does the work and later ones return here, so both destructors may
            // call it. The lock is released before the abort below, because the abort can lead to
            // ended, which takes it again.
            std::lock_guard guard(lock);
            if (stopped)
                return;
            stopped = true;
        }
        if (!thread.isRunning())
            return;
        // On the connection's own thread a blocking call to itself would never return, and neither
        // would waiting for the thread to finish, hence the same test twice.
        if (anchor && QThread::currentThread() != &thread) {
            QMetaObject::invokeMethod(
                anchor,
                [this] {
                    if (socket)
                        socket->abort();
                    anchor->deleteLater();
                },
                Qt::BlockingQueuedConnection);
        }
        // Ends the event loop. The wait that follows makes sure that the thread no longer runs
        // when the members it uses are destroyed.
        thread.quit();
        if (QThread::currentThread() != &thread)
            thread.wait();
    }

    // MARK: The caller's thread

    QByteArray await(const std::shared_ptr<Pending> &pending, double seconds)
    {
        if (!pending->arrived.tryAcquire(1, milliseconds(seconds))) {
            // The wait can run out while the answer is being handed over. If the waiter is still
            // this request's, nothing came and it is withdrawn; if it is gone, answer or
            // failWaiter filled in the result under this lock.
            std::lock_guard guard(lock);
            if (waiter && waiter->pending == pending) {
                // A later answer with this id finds nobody waiting and is dropped.
                waiter.reset();
                throw Wire::TransportFailure(noAnswerSentence);
            }
            // The answer came just as the wait ran out: it is filled in already.
        }
        if (pending->error)
            std::rethrow_exception(pending->error);
        if (pending->data)
            return *pending->data;
        throw Wire::TransportFailure(noAnswerSentence);
    }

    std::shared_ptr<Pending> expect(std::uint64_t id)
    {
        auto pending = std::make_shared<Pending>();
        std::lock_guard guard(lock);
        // A request on a connection that has ended would only wait out its time.
        if (lost)
            throw Wire::TransportFailure(lostSentence);
        // Must happen before the frame is posted: an answer that found no waiter would be dropped.
        // There is room for one waiter, which is why callers hold requestLock.
        waiter = Waiter{id, pending};
        return pending;
    }

    QByteArray roundtrip(WireMessage::Command command, const QByteArray &payload)
    {
        // Requests from several threads queue up here, and each one's wait starts after the one
        // before it has finished.
        std::lock_guard whole(requestLock);
        std::uint64_t id = 0;
        {
            std::lock_guard guard(lock);
            if (!channel)
                throw Wire::TransportFailure(notEstablishedSentence);
            id = nextID++;
        }
        const std::shared_ptr<Pending> pending = expect(id);
        const std::weak_ptr<Impl> weak = weak_from_this();
        // The message is encoded on the caller's thread and sealed on the connection's thread,
        // where the frames get their order.
        post([weak, message = WireMessage::request(id, command, payload)] {
            if (const auto self = weak.lock(); self && !self->sendSealed(message))
                self->failWaiter(notEstablishedSentence);
        });
        return await(pending, options.requestWait);
    }

    QByteArray bareRoundtrip(const QByteArray &body, double seconds)
    {
        std::lock_guard whole(requestLock);
        // The id plays no part here: a bare frame carries none, so arrived hands it to whichever
        // request waits.
        const std::shared_ptr<Pending> pending = expect(0);
        const std::weak_ptr<Impl> weak = weak_from_this();
        post([weak, frame = Wire::frame(body)] {
            if (const auto self = weak.lock())
                self->write(frame);
        });
        return await(pending, seconds);
    }
};

TCPWireClient::TCPWireClient(std::shared_ptr<Impl> impl) : d(std::move(impl)) {}

TCPWireClient::~TCPWireClient()
{
    // Called here and not left to Impl's destructor, because queued work may briefly hold the Impl
    // and outlive this object. The thread is then ended before the client is gone.
    d->shutdown();
}

quint16 TCPWireClient::checkedPort(int port)
{
    // 1 and 65535 pass, 0 and 65536 do not; without the test the cast would turn 65536 into 0.
    if (port < 1 || port > 65535)
        throw BrevastolError(QStringLiteral("%@ is not a port."), {QString::number(port)});
    return quint16(port);
}

std::shared_ptr<TCPWireClient> TCPWireClient::raw(const NetworkEndpoint &endpoint, const Options &options)
{
    auto impl = std::make_shared<Impl>();
    impl->options = options;
    impl->pushContext = QCoreApplication::instance();
    std::shared_ptr<TCPWireClient> client(new TCPWireClient(impl));
    impl->start(endpoint);
    return client;
}

std::shared_ptr<TCPWireClient> TCPWireClient::connect(const NetworkEndpoint &endpoint,
                                                      const Curve25519::PrivateKey &identity,
                                                      const Curve25519::PublicKey &pinnedServer,
                                                      const QString &displayName, QObject *pushContext,
                                                      std::optional<int> protocolVersion, const Options &options)
{
    auto impl = std::make_shared<Impl>();
    impl->options = options;
    impl->pushContext = pushContext;
    impl->protocolVersion = protocolVersion.value_or(Wire::protocolVersion);
    // The client owns the connection before it starts, so an error thrown by any later step
    // destroys the client and with it ends the thread.
    std::shared_ptr<TCPWireClient> client(new TCPWireClient(impl));
    impl->start(endpoint);

    // The ephemeral part of the result stays here until clientFinish combines it with the server's
    // answer.
    const SecureChannel::Begun begun = SecureChannel::clientBegin(identity, pinnedServer);
    QByteArray hello(1, char(ChannelLabels::channelHelloMarker));
    hello.append(begun.hello);
    const QByteArray answer = impl->bareRoundtrip(hello, options.helloWait);
    // A server that does not know this device answers the hello with a single marker byte.
    // Whatever else comes back is left to clientFinish to read.
    if (answer.size() == 1 && quint8(answer.at(0)) == ChannelLabels::notPairedMarker)
        throw Wire::NotPaired();
    std::shared_ptr<SecureChannel::Session> session =
        SecureChannel::clientFinish(answer, begun.ephemeral, identity, pinnedServer);
    {
        std::lock_guard guard(impl->lock);
        // From here on roundtrip is allowed and incoming frames are opened, so the greeting below
        // is the first sealed message.
        impl->channel = std::move(session);
    }
    const QJsonObject greeting{{QStringLiteral("protocol"), impl->protocolVersion},
                               {QStringLiteral("name"), displayName}};
    // The answer's content is not used. A server that refuses the greeting answers with an error,
    // which is thrown here and leaves greeted false.
    impl->roundtrip(WireMessage::Command::hello, QJsonDocument(greeting).toJson(QJsonDocument::Compact));
    {
        std::lock_guard guard(impl->lock);
        impl->greeted = true;
    }
    // Started by hand because the greeting was written before greeted was set and so did not start
    // the timer. It goes through post since a QTimer may be started only on its own thread.
    impl->post([weak = std::weak_ptr<Impl>(impl)] {
        if (const auto self = weak.lock(); self && self->pingTimer)
            self->pingTimer->start();
    });
    return client;
}

std::shared_ptr<TCPWireClient> TCPWireClient::connect(const QString &host, int port,
                                                      const Curve25519::PrivateKey &identity,
                                                      const Curve25519::PublicKey &pinnedServer,
                                                      const QString &displayName, QObject *pushContext,
                                                      std::optional<int> protocolVersion, const Options &options)
{
    return connect(NetworkEndpoint::hostAndPort(host, checkedPort(port)), identity, pinnedServer, displayName,
                   pushContext, protocolVersion, options);
}

Curve25519::PublicKey TCPWireClient::pair(const NetworkEndpoint &endpoint, const QString &deviceName,
                                          const Curve25519::PrivateKey &identity,
                                          const std::function<bool(const QString &code)> &showCode,
                                          const ProbeReceiver &onProbe, const Options &options)
{
    const std::shared_ptr<TCPWireClient> probe = raw(endpoint, options);
    // Closes the probe on every way out, errors included. onProbe may have kept a reference, so
    // letting go of this one need not end the connection.
    const auto closing = qScopeGuard([&probe] { probe->close(); });
    if (onProbe)
        onProbe(probe);

    const SecureChannel::Pairing pairing;
    const QByteArray offer =
        probe->d->bareRoundtrip(SecureChannel::PairingFrames::request(pairing, deviceName), options.pairingOfferWait);
    const SecureChannel::Pairing::Agreed agreed = pairing.agree(SecureChannel::PairingFrames::readOffer(offer));
    // The device's public key is sent after this point, so a refused code ends the pairing without
    // revealing it. A missing showCode counts as a refusal.
    if (!showCode || !showCode(agreed.code))
        throw BrevastolError(QStringLiteral("The pairing was not confirmed."));
    const QByteArray server = probe->d->bareRoundtrip(
        SecureChannel::PairingFrames::reveal(pairing, *agreed.session, identity.publicKey()), options.pairingDecisionWait);
    return SecureChannel::PairingFrames::readIdentity(*agreed.session, server);
}

Curve25519::PublicKey TCPWireClient::pair(const QString &host, int port, const QString &deviceName,
                                          const Curve25519::PrivateKey &identity,
                                          const std::function<bool(const QString &code)> &showCode,
                                          const Options &options)
{
    return pair(NetworkEndpoint::hostAndPort(host, checkedPort(port)), deviceName, identity, showCode, {}, options);
}

QByteArray TCPWireClient::roundtrip(WireMessage::Command command, const QByteArray &payload)
{
    return d->roundtrip(command, payload);
}

WireMessage::ServerStatus TCPWireClient::serverStatus()
{
    return WireMessage::ServerStatus::decode(roundtrip(WireMessage::Command::serverStatus, {}));
}

void TCPWireClient::close()
{
    // The abort has to run on the socket's thread, so close returns before it has happened. ended
    // is called directly as well, since aborting a socket that is not connected emits no signal.
    // This counts as a loss and is announced like any other.
    d->post([weak = std::weak_ptr<Impl>(d)] {
        if (const auto self = weak.lock()) {
            if (self->socket)
                self->socket->abort();
            self->ended();
        }
    });
}

void TCPWireClient::setPushed(PushReceiver receiver)
{
    std::lock_guard guard(d->lock);
    d->pushed = std::move(receiver);
}

WireClient::PushReceiver TCPWireClient::pushed() const
{
    std::lock_guard guard(d->lock);
    return d->pushed;
}

void TCPWireClient::setConnectionLost(std::function<void()> receiver)
{
    std::lock_guard guard(d->lock);
    // A receiver set after the loss has been announced is not called for it, so a caller that sets
    // one late should also ask isLost.
    d->connectionLost = std::move(receiver);
}

bool TCPWireClient::isLost() const
{
    std::lock_guard guard(d->lock);
    return d->lost;
}

} // namespace brevastol
