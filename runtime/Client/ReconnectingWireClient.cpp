/*
 * Keeps one logical connection alive over a series of TCP connections, each obtained from the find
 * function. A roundtrip uses the current connection; when the transport fails it marks the
 * connection down, searches with growing pauses and sends the command again on the new one.
 * Losses, returns and a removed pairing are announced through the context object, if there is one.
 * m_lock guards the shared state and is released before connections or receivers are called, since
 * those may call back into this object.
 */
#include "Client/ReconnectingWireClient.h"

#include "Client/TCPWireClient.h"
#include "Wire/Wire.h"
#include "Support/BrevastolError.h"
#include "Support/Logbook.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <algorithm>

namespace brevastol {

namespace {

const QString subsystem = QStringLiteral("connection");

// Also false when there is no application object, in which case pause() simply sleeps.
bool isMainThread()
{
    const QCoreApplication *application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

} // namespace

ReconnectingWireClient::ReconnectingWireClient(QObject *announcementContext, Find find, Options options)
    : m_announcementContext(announcementContext), m_find(std::move(find)), m_options(options)
{
}

std::shared_ptr<ReconnectingWireClient> ReconnectingWireClient::make(QObject *announcementContext, Find find,
                                                                     Options options)
{
    std::shared_ptr<ReconnectingWireClient> client(
        new ReconnectingWireClient(announcementContext, std::move(find), options));
    // Adopting needs weak_from_this(), which works only once a shared_ptr owns the object, so it
    // cannot move into the constructor. If finding fails here, the exception goes to the caller
    // and no client is made.
    client->adopt(client->m_find());
    return client;
}

ReconnectingWireClient::~ReconnectingWireClient()
{
    close();
}

// Makes the connection the current one. Its receivers are set before it is published under the
// lock, so a call that picks it up finds them in place.
void ReconnectingWireClient::adopt(const std::shared_ptr<TCPWireClient> &connection)
{
    connection->setPushed(pushed());
    // Both captures are weak: a strong one would let the connection's own handler keep the client
    // or the connection alive forever.
    const std::weak_ptr<ReconnectingWireClient> weak = weak_from_this();
    const std::weak_ptr<TCPWireClient> adopted = connection;
    connection->setConnectionLost([weak, adopted] {
        const auto self = weak.lock();
        if (!self)
            return;
        // A connection that has been replaced meanwhile reports an end nobody needs to hear of.
        if (self->current() == adopted.lock())
            self->wentDown();
    });
    std::shared_ptr<TCPWireClient> old;
    {
        std::lock_guard guard(m_lock);
        old = std::exchange(m_current, connection);
        m_isDown = false;
    }
    // Closed only after it was replaced, so a loss it reports now no longer matches current() and
    // is ignored. Adopting the same connection twice must not close it.
    if (old && old != connection)
        old->close();
}

// With a context the call is queued to that object's thread; without one it runs at once on the
// calling thread. A queued call that outlives the client does nothing.
void ReconnectingWireClient::announce(std::function<void(ReconnectingWireClient &)> call)
{
    const std::weak_ptr<ReconnectingWireClient> weak = weak_from_this();
    const auto run = [weak, call = std::move(call)] {
        if (const auto self = weak.lock())
            call(*self);
    };
    if (m_announcementContext)
        QMetaObject::invokeMethod(m_announcementContext, run, Qt::QueuedConnection);
    else
        run();
}

// Both a failed roundtrip and the connection's own loss report can lead here for the same loss;
// m_isDown lets only the first one log and announce it.
void ReconnectingWireClient::wentDown()
{
    {
        std::lock_guard guard(m_lock);
        const bool wasDown = m_isDown;
        m_isDown = true;
        m_current.reset();
        if (wasDown)
            return;
    }
    Logbook::shared().warning(QStringLiteral("The connection to the server was lost — reconnecting."), subsystem);
    // The receiver is looked up when the announcement is delivered, not when it is queued, and is
    // called outside the lock so that it may use this client.
    announce([](ReconnectingWireClient &self) {
        std::function<void(bool)> receiver;
        {
            std::lock_guard guard(self.m_lock);
            receiver = self.m_connectionStateChanged;
        }
        if (receiver)
            receiver(false);
    });
}

void ReconnectingWireClient::announceUnpairing()
{
    {
        std::lock_guard guard(m_lock);
        // Test and set are one step under the lock, so several calls refused at the same time lead
        // to a single announcement.
        if (std::exchange(m_announcedUnpairing, true))
            return;
    }
    Logbook::shared().warning(QStringLiteral("The server no longer knows this device — it was removed there."), subsystem);
    announce([](ReconnectingWireClient &self) {
        std::function<void()> receiver;
        {
            std::lock_guard guard(self.m_lock);
            receiver = self.m_wasUnpaired;
        }
        if (receiver)
            receiver();
    });
}

void ReconnectingWireClient::throwUnpaired()
{
    // Announced before the throw, so the receiver hears of it even when the caller swallows the
    // error.
    announceUnpairing();
    throw BrevastolError(QStringLiteral("This computer is no longer paired with the server."));
}

QByteArray ReconnectingWireClient::roundtrip(WireMessage::Command command, const QByteArray &payload)
{
    // The local shared_ptr keeps the connection alive during the call, even if another thread
    // replaces it meanwhile.
    if (const std::shared_ptr<TCPWireClient> connection = current()) {
        try {
            return connection->roundtrip(command, payload);
        } catch (const Wire::NotPaired &) {
            throwUnpaired();
        } catch (const Wire::TransportFailure &) {
            // Lost, not answered in time or never established: a connection to find again.
            wentDown();
        }
    }
    return roundtripAfterReconnect(command, payload);
}

QByteArray ReconnectingWireClient::roundtripAfterReconnect(WireMessage::Command command, const QByteArray &payload)
{
    {
        std::lock_guard guard(m_lock);
        // One search at a time. While pause() runs an event loop on the main thread, a timer or
        // slot may call roundtrip() again; such a call fails here at once instead of nesting a
        // second search.
        if (std::exchange(m_reconnecting, true))
            throw BrevastolError(QStringLiteral("The connection to the server is just coming back — this call was skipped."));
    }
    // Clears the flag on every way out, exceptions included. It is created after the check above,
    // so a skipped call cannot clear the flag of the search that is running.
    struct Reconnecting {
        ReconnectingWireClient &client;
        ~Reconnecting()
        {
            std::lock_guard guard(client.m_lock);
            client.m_reconnecting = false;
        }
    } reconnecting{*this};

    QDeadlineTimer deadline(qint64(m_options.reconnectWindow * 1000));
    double pause = m_options.firstPause;
    // The deadline is checked only between attempts: the first starts without a pause, and one
    // under way is not cut short.
    while (!deadline.hasExpired()) {
        try {
            const std::shared_ptr<TCPWireClient> connection = m_find();
            adopt(connection);
            Logbook::shared().info(QStringLiteral("The connection to the server is back."), subsystem);
            // Announced before the command is answered. If the new connection fails in the
            // roundtrip below, wentDown() announces the loss again.
            announce([](ReconnectingWireClient &self) {
                std::function<void(bool)> receiver;
                {
                    std::lock_guard guard(self.m_lock);
                    receiver = self.m_connectionStateChanged;
                }
                if (receiver)
                    receiver(true);
            });
            return connection->roundtrip(command, payload);
        } catch (const Wire::NotPaired &) {
            throwUnpaired();
        } catch (const BrevastolError &) {
            // Ends the search at once, whether finding or the roundtrip threw it; only transport
            // failures and other standard exceptions lead to another attempt.
            throw;
        } catch (const Wire::TransportFailure &) {
            // The adopted connection may have been lost again before it answered.
            wentDown();
        } catch (const std::exception &) {
        }
        // The local variable hides the method, hence this->. The wait is cut to the time left:
        // with a pause of 4 seconds and 1.5 left it lasts 1.5.
        this->pause(std::min(pause, double(std::max<qint64>(0, deadline.remainingTime())) / 1000.0));
        // Doubles up to the limit: a first pause of 1 and a longest of 5 would give 1, 2, 4, 5, 5.
        pause = std::min(pause * 2, m_options.longestPause);
    }
    Logbook::shared().error(
        QStringLiteral("The server could not be reached again — a minute of trying did not bring the connection back."),
        subsystem);
    throw BrevastolError(QStringLiteral(
        "The server could not be reached again — the connection was lost and a minute of trying did not bring it back."));
}

void ReconnectingWireClient::pause(double seconds)
{
    const int milliseconds = int(std::max(0.0, seconds) * 1000);
    // Waits below a millisecond are dropped: 0.0004 seconds becomes 0.
    if (milliseconds <= 0)
        return;
    if (!isMainThread()) {
        QThread::msleep(milliseconds);
        return;
    }
    // The interface, timers and the announced callbacks keep running meanwhile.
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// Stored for connections adopted later and also handed to the current one, if there is one.
void ReconnectingWireClient::setPushed(PushReceiver receiver)
{
    std::shared_ptr<TCPWireClient> connection;
    {
        std::lock_guard guard(m_lock);
        m_pushed = receiver;
        connection = m_current;
    }
    if (connection)
        connection->setPushed(std::move(receiver));
}

WireClient::PushReceiver ReconnectingWireClient::pushed() const
{
    std::lock_guard guard(m_lock);
    return m_pushed;
}

// Also takes effect for announcements already queued, as they read the receiver on delivery.
void ReconnectingWireClient::setConnectionStateChanged(std::function<void(bool up)> receiver)
{
    std::lock_guard guard(m_lock);
    m_connectionStateChanged = std::move(receiver);
}

void ReconnectingWireClient::setWasUnpaired(std::function<void()> receiver)
{
    std::lock_guard guard(m_lock);
    m_wasUnpaired = std::move(receiver);
}

void ReconnectingWireClient::close()
{
    std::shared_ptr<TCPWireClient> connection;
    {
        std::lock_guard guard(m_lock);
        // Emptied before the connection is closed, so a loss reported during the close does not
        // match current() and is not announced.
        connection = std::exchange(m_current, nullptr);
    }
    if (connection)
        connection->close();
}

bool ReconnectingWireClient::isDown() const
{
    std::lock_guard guard(m_lock);
    return m_isDown;
}

// Hands out shared ownership, so callers can use the connection without holding the lock. Null
// while the connection is down or after close().
std::shared_ptr<TCPWireClient> ReconnectingWireClient::current() const
{
    std::lock_guard guard(m_lock);
    return m_current;
}

} // namespace brevastol
