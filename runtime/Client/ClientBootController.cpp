/*
 * Takes a client from no connection to one reconnecting wire, and can fetch and install another
 * build of the client. Network work runs on detached threads holding copies of what they need;
 * results return through onMain or onMainWaiting, which drop them once the controller is gone. The
 * usual path is beginSearch, offer or choose, connectTo, pairOffMain if the device must pair, then
 * makeReconnectingWire, which uses find to reach the server. The counters m_search and m_attempt
 * are compared when a result arrives, so a late one does not replace the state of a newer try.
 */
#include "Client/ClientBootController.h"

#include "Wire/ClientArchive.h"
#include "Client/ClientIdentityStore.h"
#include "Client/ClientSelfUpdate.h"
#include "Wire/Wire.h"
#include "Support/BrevastolError.h"
#include "Support/RuntimeText.h"

#include <QCoreApplication>
#include <QPointer>
#include <QRegularExpression>
#include <QSemaphore>
#include <QTimer>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace brevastol {

namespace {

using Guard = QPointer<ClientBootController>;

// Work for the controller on the main thread, done only while it still exists.
void onMain(const Guard &controller, std::function<void(ClientBootController &)> work)
{
    // Without an application object there is no event loop to post to, and the work is dropped.
    if (QCoreApplication *application = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            application,
            [controller, work = std::move(work)] {
                // Tested inside the queued call, on the main thread where the controller lives, so
                // it cannot vanish between the test and the work.
                if (controller)
                    work(*controller);
            },
            Qt::QueuedConnection);
}

// The same, waiting for it; false when the controller is gone. What the work throws is
// thrown here, on the waiting thread.
bool onMainWaiting(const Guard &controller, const std::function<void(ClientBootController &)> &work)
{
    // Must not be called on the main thread: the blocking call below would wait for an event loop
    // that is itself waiting here, and neither would go on.
    QCoreApplication *application = QCoreApplication::instance();
    if (!application)
        return false;
    // The queued call may use these locals by reference because this thread stays blocked until
    // that call has ended.
    bool ran = false;
    std::exception_ptr failure;
    QMetaObject::invokeMethod(
        application,
        [&] {
            if (!controller)
                return;
            try {
                work(*controller);
            } catch (...) {
                // An exception must not escape into the event loop, so it is carried over to the
                // waiting thread.
                failure = std::current_exception();
            }
            ran = true;
        },
        Qt::BlockingQueuedConnection);
    // Looked at before the result, because ran is also true when the work threw.
    if (failure)
        std::rethrow_exception(failure);
    return ran;
}

// Rethrows the stored exception to regain its type; a thrown object that is no std::exception gets
// the general sentence.
QString sentenceOf(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        return ClientBootController::sentence(error);
    } catch (...) {
        return QStringLiteral("Something went wrong.");
    }
}

const QString addressSentence =
    QStringLiteral("An address looks like “192.168.1.20:53000” — the server's window shows it.");

} // namespace

// The meeting point of the main thread and one pairing thread. Both hold it by shared pointer, so
// it outlives the controller if the thread ends later. The lock guards decision and probe.
struct ClientBootController::Pairing {
    // Confirming only moves on from waiting, while cancelling overrides either other value, so a
    // cancelled pairing stays cancelled.
    enum class Decision { waiting, confirmed, cancelled };

    std::mutex lock;
    std::condition_variable decided;
    Decision decision = Decision::waiting;
    std::shared_ptr<TCPWireClient> probe;

    void cancel()
    {
        // The probe is copied out under the lock and closed after it is released, so closing never
        // holds up the pairing thread. Without a probe only the decision is set, and the probe is
        // closed when it is handed over.
        std::shared_ptr<TCPWireClient> closing;
        {
            std::lock_guard guard(lock);
            decision = Decision::cancelled;
            closing = probe;
        }
        decided.notify_all();
        if (closing)
            closing->close();
    }
};

ClientBootController::ClientBootController(std::shared_ptr<ClientIdentityStore> identity, QString bundleIdentifier,
                                           QString fingerprint, QString deviceName, Connected connected,
                                           ReportFailure reportFailure, Environment environment, QObject *parent)
    : QObject(parent), m_identity(std::move(identity)), m_bundleIdentifier(std::move(bundleIdentifier)),
      m_fingerprint(std::move(fingerprint)), m_deviceName(std::move(deviceName)), m_connected(std::move(connected)),
      m_reportFailure(std::move(reportFailure)), m_environment(std::move(environment))
{
}

ClientBootController::~ClientBootController()
{
    // A pairing thread waiting for the user's word is let go.
    if (m_pairing)
        m_pairing->cancel();
    // The worker threads are not joined; whatever they still post finds its guard empty and does
    // nothing.
    if (m_finder)
        m_finder->stop();
}

bool ClientBootController::canUpdate() const
{
    return m_identity->isPaired();
}

void ClientBootController::setState(State state)
{
    // An equal state is not announced again, so listeners hear of real changes only.
    if (m_state == state)
        return;
    m_state = std::move(state);
    emit stateChanged();
}

QString ClientBootController::sentence(const std::exception &error)
{
    // Errors that carry their own message come first; what() is the fallback and is read as UTF-8.
    if (const auto *brevastol = dynamic_cast<const BrevastolError *>(&error))
        return brevastol->message();
    if (const auto *failure = dynamic_cast<const Wire::TransportFailure *>(&error))
        return failure->message;
    return QString::fromUtf8(error.what());
}

std::optional<std::pair<QString, quint16>> ClientBootController::address(const QString &text)
{
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    QStringList parts;
    for (const QString &part : colon < 0 ? QStringList{text} : QStringList{text.left(colon), text.mid(colon + 1)}) {
        if (!part.isEmpty())
            parts.append(part);
    }
    if (parts.size() != 2)
        return std::nullopt;
    // Digits with an optional plus sign. The number conversion alone would put up with spaces
    // around the port, so “53000 ” is turned away here.
    static const QRegularExpression digits(QStringLiteral("^\\+?[0-9]+$"));
    if (!digits.match(parts.at(1)).hasMatch())
        return std::nullopt;
    bool read = false;
    const qulonglong port = parts.at(1).toULongLong(&read);
    // The range is checked before narrowing to 16 bits, where 65536 would turn into 0. A number
    // too long for the conversion leaves read false.
    if (!read || port == 0 || port > 65535)
        return std::nullopt;
    return std::pair(parts.at(0), quint16(port));
}

// MARK: Quiet start, search and offer

bool ClientBootController::tryQuietStart()
{
    if (!m_identity->isPaired())
        return false;
    std::shared_ptr<ReconnectingWireClient> wire;
    try {
        // No endpoint is preferred here, so find relies on discovery and the remembered address.
        wire = makeReconnectingWire(copies(std::nullopt), m_environment);
    } catch (const Wire::NotPaired &) {
        // Only the user pairs again; the search then offers the choice instead of connecting.
        m_identity->refusedAsNotPaired();
        return false;
    } catch (const std::exception &) {
        // Any other failure leaves the pairing as it is; the caller can go on to the search.
        return false;
    }
    // Called directly, so the receiver has finished with the wire before this method returns true.
    m_connected(wire);
    return true;
}

void ClientBootController::beginSearch()
{
    setState(State::searching());
    // Makes the callback of the previous finder and its pending timer stale: both compare their
    // own number with this one.
    const quint64 search = ++m_search;
    auto finder = std::make_unique<ServerDiscovery::Finder>(m_bundleIdentifier, this, m_environment.browsers);
    finder->found = [this, search](const QList<ServerDiscovery::Found> &servers) {
        if (search != m_search)
            return;
        m_seen = servers;
        // While a connection, a code or a failure is shown, a report only refreshes m_seen, so it
        // does not push that state aside. cancelPairing later offers this list.
        if (m_state.kind == State::Kind::searching || m_state.kind == State::Kind::choosing)
            offer();
    };
    finder->start();
    if (m_finder)
        m_finder->stop();
    m_finder = std::move(finder);
    // Ends the searching state even if nothing was found, then with an empty choice. The delay is
    // in seconds, so 2.5 becomes 2500 milliseconds.
    QTimer::singleShot(int(m_environment.offerDelay * 1000), this, [this, search] {
        if (search == m_search && m_state.kind == State::Kind::searching)
            offer();
    });
}

void ClientBootController::offer()
{
    QList<ServerDiscovery::Found> matches;
    for (const ServerDiscovery::Found &server : std::as_const(m_seen)) {
        if (server.matches(m_fingerprint))
            matches.append(server);
    }
    // Connects unasked only when nothing is left to decide: the device is paired, needs no new
    // pairing, and exactly one server has the right build. Two matching servers lead to the
    // choice. Once the choice is on screen, a later report updates the list but never connects by
    // itself.
    if (m_identity->isPaired() && !m_identity->needsPairing() && matches.size() == 1
        && m_state.kind == State::Kind::searching) {
        connectTo(matches.first().endpoint, matches.first().displayName);
        return;
    }
    // Offers all servers seen, not just the matches, so that one of another build can still be
    // picked for updateFromServer.
    setState(State::choosing(m_seen));
}

void ClientBootController::choose(const ServerDiscovery::Found &server)
{
    // A server of another build is ignored without a change of state; this client cannot work with
    // it.
    if (server.matches(m_fingerprint))
        connectTo(server.endpoint, server.displayName);
}

void ClientBootController::connectManually(const QString &text)
{
    const std::optional<std::pair<QString, quint16>> parsed = address(text);
    if (!parsed) {
        setState(State::failed(T(addressSentence)));
        return;
    }
    // Only text that parses is remembered, and before the attempt, so it is kept even if the
    // connection then fails.
    m_identity->remember(text);
    connectTo(NetworkEndpoint::hostAndPort(parsed->first, parsed->second), text);
}

// MARK: Connecting

ClientBootController::Copies ClientBootController::copies(const std::optional<NetworkEndpoint> &preferred) const
{
    // Without a pinned key there is nothing to hold a server against, so no wire may be made. In
    // connectTo this is why pinning comes before copying.
    if (!m_identity->pinnedServer())
        throw BrevastolError(QStringLiteral("This device is not paired yet."));
    // The last member, reached, is left to its default: each call makes a new one, which all
    // copies of this result then share.
    return Copies{preferred,
                  m_bundleIdentifier,
                  m_fingerprint,
                  m_identity->lastAddress(),
                  *m_identity->pinnedServer(),
                  m_identity->identity(),
                  m_deviceName};
}

void ClientBootController::connectTo(const NetworkEndpoint &endpoint, const QString &description)
{
    setState(State::connecting(description));
    // From here on, results of earlier attempts no longer change the state.
    const quint64 attempt = ++m_attempt;
    // Wakes the thread of an earlier pairing, which would otherwise wait for a word that can no
    // longer come.
    if (m_pairing)
        m_pairing->cancel();
    // A null pairing tells the thread to skip the exchange and use the key already pinned.
    m_pairing = m_identity->needsPairing() ? std::make_shared<Pairing>() : nullptr;

    // Everything the thread needs is copied now, because members belong to the main thread and the
    // controller may be destroyed while the thread runs.
    const Guard guard(this);
    const std::shared_ptr<Pairing> pairing = m_pairing;
    const QString name = m_deviceName;
    const Curve25519::PrivateKey key = m_identity->identity();
    const Environment environment = m_environment;
    std::thread([guard, pairing, name, key, environment, endpoint, attempt] {
        try {
            if (pairing) {
                const Curve25519::PublicKey server =
                    pairOffMain(guard, endpoint, name, key, environment.wire, pairing, attempt);
                // Waits for the pin to be stored, because the copies taken next must contain the
                // new key.
                if (!onMainWaiting(guard, [&](ClientBootController &self) {
                        // A newer pairing may have taken this place and must stay.
                        if (self.m_pairing == pairing)
                            self.m_pairing.reset();
                        // The key is pinned even if a newer attempt has begun; only the state
                        // shown depends on the number.
                        self.m_identity->pin(server);
                        if (self.m_attempt == attempt)
                            self.setState(State::connecting(QStringLiteral("the server")));
                    }))
                    return;
            }
            std::optional<Copies> copied;
            // If copies throws, onMainWaiting rethrows it on this thread, so it ends in the
            // handlers below like a network failure.
            if (!onMainWaiting(guard, [&](ClientBootController &self) { copied = self.copies(endpoint); }))
                return;
            // Runs here because finding and connecting block, which would freeze the interface on
            // the main thread.
            const std::shared_ptr<ReconnectingWireClient> wire = makeReconnectingWire(*copied, environment);
            onMain(guard, [wire, attempt](ClientBootController &self) {
                // A superseded attempt lets go of its wire without handing it on, so the host does
                // not receive two.
                if (self.m_attempt != attempt)
                    return;
                if (self.m_finder)
                    self.m_finder->stop();
                self.m_connected(wire);
            });
        } catch (const Wire::NotPaired &) {
            onMain(guard, [attempt](ClientBootController &self) {
                // The refusal is recorded even for a superseded attempt, since it concerns the
                // device and not the attempt.
                self.m_identity->refusedAsNotPaired();
                if (self.m_attempt == attempt)
                    self.setState(State::failed(T(QStringLiteral(
                        "The server does not know this computer any more. Look again and choose it to pair anew."))));
            });
        } catch (...) {
            onMain(guard, [failure = std::current_exception(), attempt](ClientBootController &self) {
                if (self.m_attempt == attempt)
                    self.setState(State::failed(sentenceOf(failure)));
            });
        }
    }).detach();
}

Curve25519::PublicKey ClientBootController::pairOffMain(const Guard &controller, const NetworkEndpoint &endpoint,
                                                        const QString &deviceName, const Curve25519::PrivateKey &key,
                                                        const TCPWireClient::Options &options,
                                                        const std::shared_ptr<Pairing> &pairing, quint64 attempt)
{
    // Blocks until the exchange with the server has ended. That covers the operator's side; the
    // user's decision is awaited separately, and the two may come in either order.
    const Curve25519::PublicKey server = TCPWireClient::pair(
        endpoint, deviceName, key,
        [controller, pairing, attempt](const QString &code) {
            onMain(controller, [pairing, attempt, code](ClientBootController &self) {
                // Both tests are needed: a new attempt changes the number, while cancelPairing
                // leaves it alone and only drops the pairing.
                if (self.m_attempt != attempt || self.m_pairing != pairing)
                    return;
                std::lock_guard guard(pairing->lock);
                // Reads the decision so that a code shown again keeps the user's confirmation.
                self.setState(State::showingCode(code, pairing->decision == Pairing::Decision::confirmed));
            });
            // The operator at the server decides meanwhile; the user's word is awaited below.
            return true;
        },
        [pairing](const std::shared_ptr<TCPWireClient> &probe) {
            bool cancelled = false;
            {
                // Storing the probe and reading the decision under one lock leaves no gap: either
                // cancel finds the probe and closes it, or this sees the cancellation and does so.
                std::lock_guard guard(pairing->lock);
                pairing->probe = probe;
                cancelled = pairing->decision == Pairing::Decision::cancelled;
            }
            if (cancelled)
                probe->close();
        },
        options);
    std::unique_lock guard(pairing->lock);
    // The condition is tested before sleeping, so a confirmation given while the exchange was
    // still running is not missed, and a wake-up without a decision goes back to waiting.
    pairing->decided.wait(guard, [&] { return pairing->decision != Pairing::Decision::waiting; });
    if (pairing->decision == Pairing::Decision::cancelled)
        throw BrevastolError(QStringLiteral("The pairing was not confirmed."));
    return server;
}

void ClientBootController::confirmCode()
{
    // A confirmation counts only while a code is on screen for the user to compare.
    if (!m_pairing || m_state.kind != State::Kind::showingCode)
        return;
    {
        std::lock_guard guard(m_pairing->lock);
        // A cancellation that came first is not overturned.
        if (m_pairing->decision == Pairing::Decision::waiting)
            m_pairing->decision = Pairing::Decision::confirmed;
    }
    m_pairing->decided.notify_all();
    // Shows the confirmation at once, though the operator at the server may still have to answer.
    setState(State::showingCode(m_state.text, true));
}

void ClientBootController::cancelPairing()
{
    if (m_pairing)
        m_pairing->cancel();
    // A code still on its way to the main thread then fails the pairing comparison and is not
    // shown.
    m_pairing.reset();
    // The attempt number is unchanged, so when the cancelled thread gives up, its failure replaces
    // this choice.
    setState(State::choosing(m_seen));
}

// MARK: The reconnecting wire

std::shared_ptr<ReconnectingWireClient> ClientBootController::makeReconnectingWire(const Copies &copies,
                                                                                   const Environment &environment)
{
    // The connecting function owns its copies and never refers to the controller, so the wire can
    // outlive it. The shared reached carries an address from one connection to the next.
    return ReconnectingWireClient::make(
        QCoreApplication::instance(), [copies, environment] { return find(copies, environment); },
        environment.reconnecting);
}

std::shared_ptr<TCPWireClient> ClientBootController::find(const Copies &copies, const Environment &environment)
{
    // Tried in this order: the chosen endpoint, servers discovered now, the typed address, and the
    // address last reached.
    QList<NetworkEndpoint> candidates;
    if (copies.preferred)
        candidates.append(*copies.preferred);
    const QList<ServerDiscovery::Found> found = lookAround(copies.bundleIdentifier, copies.fingerprint, environment);
    const QByteArray pinned = copies.pinnedServer.rawRepresentation();
    // Gives up only if every server found is known to be another one; a server that cannot tell
    // counts as possible. With answers “no” and “unknown” the search goes on, with “no” twice it
    // ends here, before even the preferred endpoint is tried.
    if (!found.isEmpty() && std::none_of(found.cbegin(), found.cend(), [&](const ServerDiscovery::Found &server) {
            return server.isProbably(pinned).value_or(true);
        }))
        throw BrevastolError(QStringLiteral("This computer is paired with a different server. Pair with this one to use it."));
    for (const ServerDiscovery::Found &server : found)
        candidates.append(server.endpoint);
    if (copies.lastAddress) {
        if (const auto typed = address(*copies.lastAddress))
            candidates.append(NetworkEndpoint::hostAndPort(typed->first, typed->second));
    }
    {
        // Locked because every copy of these Copies shares the same reached.
        std::lock_guard guard(copies.reached->lock);
        if (copies.reached->endpoint && !candidates.contains(*copies.reached->endpoint))
            candidates.append(*copies.reached->endpoint);
    }
    // Also guarantees that the loop below runs at least once, so there is an exception to rethrow
    // at its end.
    if (candidates.isEmpty())
        throw Wire::TransportFailure(QStringLiteral("No server was found."));

    // Keeps the first BrevastolError apart from the latest other failure, because its message says
    // more to the user. If three candidates fail with a transport failure, a BrevastolError and
    // another transport failure, the second is reported.
    std::exception_ptr worded;
    std::exception_ptr last;
    for (const NetworkEndpoint &candidate : std::as_const(candidates)) {
        try {
            auto connection = TCPWireClient::connect(candidate, copies.identity, copies.pinnedServer, copies.deviceName,
                                                     QCoreApplication::instance(), std::nullopt, environment.wire);
            // A service is remembered by the address it resolved to, which needs no
            // discovery to be reached again.
            const NetworkEndpoint reached = candidate.isService() && !candidate.addresses.isEmpty()
                ? NetworkEndpoint::hostAndPort(candidate.addresses.first().toString(), candidate.port)
                : candidate;
            // Taken only after connecting, so the lock is not held during network waits.
            std::lock_guard guard(copies.reached->lock);
            copies.reached->endpoint = reached;
            return connection;
        } catch (const BrevastolError &) {
            if (!worded)
                worded = std::current_exception();
        } catch (...) {
            last = std::current_exception();
        }
    }
    std::rethrow_exception(worded ? worded : last);
}

QList<ServerDiscovery::Found> ClientBootController::lookAround(const QString &bundle, const QString &fingerprint,
                                                               const Environment &environment)
{
    std::mutex lock;
    QList<ServerDiscovery::Found> collected;
    QSemaphore seen;
    // Declared after the lock, the list and the semaphore, so it is destroyed before the things
    // its callback refers to.
    ServerDiscovery::Finder finder(bundle, nullptr, environment.browsers);
    finder.found = [&](const QList<ServerDiscovery::Found> &servers) {
        QList<ServerDiscovery::Found> compatible;
        for (const ServerDiscovery::Found &server : servers) {
            if (server.matches(fingerprint))
                compatible.append(server);
        }
        // A report without a compatible server does not end the wait; a later one may still bring
        // it.
        if (compatible.isEmpty())
            return;
        {
            std::lock_guard guard(lock);
            collected.append(compatible);
        }
        // Released after the list is filled, so the waiting thread finds the servers there.
        seen.release();
    };
    finder.start();
    // Returns at the first compatible report, or after the full wait, 3000 milliseconds for 3.0
    // seconds. A timeout is no error: the empty list leaves find its other candidates.
    seen.tryAcquire(1, int(environment.discoveryWait * 1000));
    finder.stop();
    std::lock_guard guard(lock);
    return collected;
}

// MARK: Updating

void ClientBootController::updateFromServer(const ServerDiscovery::Found &server)
{
    if (!canUpdate()) {
        if (m_reportFailure)
            m_reportFailure(BrevastolError(QStringLiteral("Pair with the server first — updating travels the paired connection.")));
        return;
    }
    // The endpoint goes in as preferred, which is why the thread may dereference it unchecked. The
    // build is not compared as in choose, since another build is what an update is for.
    const Copies copied = copies(server.endpoint);
    setState(State::connecting(QStringLiteral("the new version")));
    // Also makes a connection attempt still under way stale, so its wire is not handed over during
    // the update.
    const quint64 attempt = ++m_attempt;
    const Guard guard(this);
    const TCPWireClient::Options options = m_environment.wire;
    std::thread([guard, copied, options, attempt] {
        QByteArray answer;
        try {
            // A connection of its own; nobody listens to its pushes.
            const std::shared_ptr<TCPWireClient> connection = TCPWireClient::connect(
                *copied.preferred, copied.identity, copied.pinnedServer, copied.deviceName, nullptr, std::nullopt, options);
            answer = connection->roundtrip(WireMessage::Command::clientArchive, {});
            connection->close();
        } catch (const BrevastolError &error) {
            onMain(guard, [error, attempt](ClientBootController &self) {
                if (self.m_attempt == attempt)
                    self.setState(State::failed(error.message()));
            });
            // The catch-all below gives one general sentence; only a BrevastolError is shown in
            // its own words.
            return;
        } catch (...) {
            onMain(guard, [attempt](ClientBootController &self) {
                if (self.m_attempt == attempt)
                    self.setState(State::failed(T(QStringLiteral("The new version could not be fetched."))));
            });
            return;
        }
        // Installing happens on the main thread, and only if nothing newer was started during the
        // download.
        onMain(guard, [answer, attempt](ClientBootController &self) {
            if (self.m_attempt == attempt)
                self.installUpdate(answer);
        });
    }).detach();
}

void ClientBootController::installUpdate(const QByteArray &answer)
{
    try {
        const ClientArchive::Signed archive = ClientArchive::read(answer);
        const std::optional<QString> bundle =
            m_environment.runningBundle ? m_environment.runningBundle
                                        : ClientSelfUpdate::runningBundle(QCoreApplication::applicationDirPath());
        if (!bundle)
            throw BrevastolError(QStringLiteral("This application does not run from its own bundle, so it cannot replace itself."));
        // If this throws, the relaunch is not reached and the running program stays up, showing
        // the failure.
        const QString installed = ClientSelfUpdate::install(archive.archive, archive.signature, *bundle, true);
        if (m_environment.relaunch)
            m_environment.relaunch(installed);
        else
            ClientSelfUpdate::relaunch(installed);
    } catch (const std::exception &error) {
        setState(State::failed(sentence(error)));
    }
}

} // namespace brevastol

#include "moc_ClientBootController.cpp"
