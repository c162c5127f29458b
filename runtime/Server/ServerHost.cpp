/*
 * Samples a running transport into figures a status window can read, and passes the operator's
 * choices back to it. The constructor reads fixed facts on the lane, takes over the pairing
 * callbacks and runs the first tick(); after that the timer, or an action that ends in tick(),
 * renews the snapshot, devices and locks together and emits changed(). Pairing callbacks start on
 * the lane and are queued to the main thread, where the pending list lives. Per-minute values
 * gather in running totals that move into the histories on every sixtieth tick.
 */
#include "Server/ServerHost.h"

#include "Data/Backups/BackupService.h"
#include "Data/Backups/DatabaseBackup.h"
#include "Data/DatabaseSession.h"
#include "Forms/Application/ApplicationDialogs.h"
#include "Server/ServerLane.h"
#include "Support/BrevastolError.h"
#include "Support/Check.h"
#include "Support/Logbook.h"
#include "Support/MemoryFootprint.h"
#include "Support/RuntimeText.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace brevastol {

namespace {

// Drops from the front, where the oldest entries are, because new ones are appended: 181 entries
// with a limit of 180 lose the first.
template <typename List>
void keepNewest(List &list, qsizetype most)
{
    if (list.size() > most)
        list.remove(0, list.size() - most);
}

} // namespace

ServerHost::ServerHost(QString displayName, ServerTransport &transport, QString applicationIdentifier,
                       QString applicationVersion, Environment environment)
    : m_displayName(std::move(displayName)), m_transport(transport),
      m_applicationIdentifier(std::move(applicationIdentifier)), m_applicationVersion(std::move(applicationVersion)),
      m_environment(std::move(environment))
{
    // tick() calls addresses, memory and keepAwake without testing them, so gaps are filled here
    // before the first tick. The clock may stay empty, since now() has its own fallback.
    if (!m_environment.addresses)
        m_environment.addresses = [] { return Reachability::current(); };
    if (!m_environment.memory)
        m_environment.memory = [] { return MemoryFootprint::current(); };
    if (!m_environment.keepAwake)
        m_environment.keepAwake = KeepAwake::system();
    m_snapshot = ServerStatistics::Snapshot::blank(now());
    m_addresses = m_environment.addresses();

    // The session belongs to the lane, so its schema is read there. The results are used right
    // below, so the constructor needs run() to have finished.
    ServerLane &lane = m_transport.lane();
    const std::shared_ptr<DatabaseSession> session = lane.run([&] {
        DatabaseSession &served = lane.session();
        m_schemaVersion = served.schema().version;
        m_tableCount = served.schema().visibleTables().size();
        return lane.sharedSession();
    });
    m_backups = m_environment.makeBackups
        ? m_environment.makeBackups(session)
        : std::make_unique<BackupService>(session, m_applicationIdentifier, m_applicationVersion);
    m_databasePath = m_backups->liveDatabasePath();
    // Kept for requestRestore(), which passes it along when it opens a package.
    m_liveKey = m_backups->liveKey();
    m_isEncrypted = m_liveKey.has_value();

    // The transport calls these on its lane; they move to the main thread before they
    // touch the host, which may be gone by then.
    const QPointer<ServerHost> self(this);
    m_transport.setApprovePairing(
        [self](quint64 connection, const QString &name, const QString &code, std::function<void(bool)> answer) {
            // Queued on the application object rather than on the host, so the step still runs,
            // and can still refuse, when the host has been destroyed in the meantime.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, connection, name, code, answer = std::move(answer)]() mutable {
                    if (!self) {
                        answer(false);
                        return;
                    }
                    self->pairingAsked(connection, name, code, std::move(answer));
                },
                Qt::QueuedConnection);
        });
    m_transport.setPairingEnded([self](quint64 connection) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, connection] {
                if (self)
                    self->pairingWentAway(connection);
            },
            Qt::QueuedConnection);
    });

    // Fills the fields before the first second has passed. The last request total is still zero
    // here, so requests the transport has already counted go into the first minute.
    tick();
    if (m_environment.ticksByItself) {
        m_ticker = new QTimer(this);
        // The minute arithmetic in tick() counts sixty ticks, so this interval decides how long a
        // minute in the histories lasts.
        m_ticker->setInterval(1000);
        m_ticker->setTimerType(Qt::CoarseTimer);
        connect(m_ticker, &QTimer::timeout, this, &ServerHost::tick);
        m_ticker->start();
    }
}

ServerHost::~ServerHost()
{
    // Answers that arrive later find no host and refuse.
    m_transport.setApprovePairing({});
    m_transport.setPairingEnded({});
}

QDateTime ServerHost::now() const
{
    return m_environment.clock ? m_environment.clock() : QDateTime::currentDateTimeUtc();
}

void ServerHost::stop()
{
    if (m_ticker)
        m_ticker->stop();
    m_transport.stop();
}

// Each call advances the running minute by one step, whether it comes from the timer or follows an
// operator's action. changed() comes last, so listeners see figures from one and the same step.
void ServerHost::tick()
{
    BREVASTOL_CHECK_MAIN_THREAD();
    const QDateTime moment = now();
    const QList<Reachability::Address> addresses = m_environment.addresses();
    if (addresses != m_addresses)
        m_addresses = addresses;
    expirePairingRequests(moment);
    m_snapshot = m_transport.statisticsSnapshot();
    m_devices = pairing().devices();
    m_locks = m_transport.locksSnapshot();

    const qint64 connections = m_snapshot.connections.size();
    m_connectionsHistory.append(connections);
    keepNewest(m_connectionsHistory, historyLength);

    // The transport reports a running total, so the minute gets the difference: 120 then 135 adds
    // 15. Should the total fall, zero is added and counting goes on from the lower figure.
    m_currentMinuteCount += std::max<qint64>(0, m_snapshot.totalRequests - m_lastTotalRequests);
    m_lastTotalRequests = m_snapshot.totalRequests;

    const double busy = m_snapshot.laneBusyPercent(10, moment);
    m_laneBusySum += busy;
    m_laneBusyPeak = std::max(m_laneBusyPeak, busy);
    m_connectionsPeakThisMinute = std::max(m_connectionsPeakThisMinute, connections);

    if (const std::optional<qint64> footprint = m_environment.memory()) {
        m_memoryPeakThisMinute = std::max(m_memoryPeakThisMinute, *footprint);
        // The shown figure moves only when a reading is more than 262144 away from it, which hides
        // small jitter: from 1000000, a reading of 1200000 is passed over and 1300000 is taken.
        // The minute's peak above uses every reading.
        if (!m_memoryNow || std::abs(*m_memoryNow - *footprint) > 262'144)
            m_memoryNow = footprint;
    }

    // The sum holds exactly sixty samples at this point, so dividing by 60 gives the mean: thirty
    // at 100 and thirty at 0 give 50.
    if (++m_ticksIntoMinute >= 60) {
        m_requestsPerMinute.append(m_currentMinuteCount);
        m_laneBusyPerMinute.append(m_laneBusySum / 60.0);
        m_laneBusyPeakPerMinute.append(m_laneBusyPeak);
        m_connectionsPerMinute.append(m_connectionsPeakThisMinute);
        m_memoryPerMinute.append(m_memoryPeakThisMinute);
        trimToHalfHour();
        // Only the minute's own totals start again. The last request total must stay, or the next
        // difference would count old requests twice.
        m_currentMinuteCount = 0;
        m_ticksIntoMinute = 0;
        m_laneBusySum = 0;
        m_laneBusyPeak = 0;
        m_connectionsPeakThisMinute = 0;
        m_memoryPeakThisMinute = 0;
    }
    keepAwake(connections > 0);
    emit changed();
}

// The five series grow by one entry in the same tick and are cut to the same length, so equal
// positions mean the same minute.
void ServerHost::trimToHalfHour()
{
    keepNewest(m_requestsPerMinute, minutesKept);
    keepNewest(m_laneBusyPerMinute, minutesKept);
    keepNewest(m_laneBusyPeakPerMinute, minutesKept);
    keepNewest(m_connectionsPerMinute, minutesKept);
    keepNewest(m_memoryPerMinute, minutesKept);
}

// Called on every tick, so it acts only when the wish and the held token disagree; dropping the
// token ends the hold.
void ServerHost::keepAwake(bool wanted)
{
    if (wanted && !m_wakeAssertion)
        m_wakeAssertion = m_environment.keepAwake->hold(QStringLiteral("Brevastol server has connected clients"));
    else if (!wanted && m_wakeAssertion)
        m_wakeAssertion.reset();
}

// Row counts are not part of tick(); they stay as they were until this is called again.
void ServerHost::refreshTableRows()
{
    m_tableRows = m_transport.tableRowCounts();
    emit changed();
}

QList<qint64> ServerHost::requestsPerMinuteLive() const
{
    return m_requestsPerMinute + QList<qint64>{m_currentMinuteCount};
}

// Right after a minute closes its peak is zero, so the current reading stands in and the curve
// does not dip. Without any reading yet the last entry is 0.
QList<qint64> ServerHost::memoryPerMinuteLive() const
{
    return m_memoryPerMinute + QList<qint64>{std::max(m_memoryPeakThisMinute, m_memoryNow.value_or(0))};
}

// The running minute is averaged over the ticks so far: a sum of 300 after 15 ticks gives 20. Just
// after a minute closes there are none, and the early return avoids dividing by zero.
QList<double> ServerHost::laneBusyPerMinuteLive() const
{
    if (m_ticksIntoMinute < 1)
        return m_laneBusyPerMinute;
    return m_laneBusyPerMinute + QList<double>{m_laneBusySum / m_ticksIntoMinute};
}

QList<double> ServerHost::laneBusyPeakPerMinuteLive() const
{
    if (m_ticksIntoMinute < 1)
        return m_laneBusyPeakPerMinute;
    return m_laneBusyPeakPerMinute + QList<double>{m_laneBusyPeak};
}

QList<qint64> ServerHost::connectionsPerMinuteLive() const
{
    if (m_ticksIntoMinute < 1)
        return m_connectionsPerMinute;
    return m_connectionsPerMinute + QList<qint64>{m_connectionsPeakThisMinute};
}

// MARK: Pairing requests

void ServerHost::pairingAsked(quint64 connection, const QString &name, const QString &code,
                              std::function<void(bool)> answer)
{
    // The lifetime counts from this moment on the main thread. The knock counter only rises, even
    // when the request is later answered or dropped.
    m_pairingRequests.append(PairingRequest{connection, name, code, now(), std::move(answer)});
    ++m_knocks;
    emit changed();
}

// Requests of an ended connection are dropped without calling their answer.
void ServerHost::pairingWentAway(quint64 connection)
{
    const qsizetype removed = m_pairingRequests.removeIf(
        [&](const PairingRequest &request) { return request.connection == connection; });
    if (removed > 0)
        emit changed();
}

void ServerHost::expirePairingRequests(const QDateTime &moment)
{
    // The lifetime is in seconds, so 180 becomes 180000 milliseconds. A request exactly that old
    // stays; only an older one is refused and dropped. Nothing is emitted here, as tick() does
    // that at its end.
    const QDateTime cutoff = moment.addMSecs(-qint64(pairingRequestLifetime * 1000));
    QList<PairingRequest> kept;
    bool expired = false;
    for (const PairingRequest &request : std::as_const(m_pairingRequests)) {
        if (request.arrivedAt < cutoff) {
            expired = true;
            if (request.answer)
                request.answer(false);
        } else {
            kept.append(request);
        }
    }
    if (expired)
        m_pairingRequests = kept;
}

void ServerHost::answerPairing(const PairingRequest &request, bool allowed)
{
    // Callers hold a copy, so the pending entry is found by its connection. If it has expired or
    // gone away meanwhile, the decision is ignored and no answer is given twice.
    const auto found = std::find_if(m_pairingRequests.begin(), m_pairingRequests.end(),
                                    [&](const PairingRequest &pending) { return pending.connection == request.connection; });
    if (found == m_pairingRequests.end())
        return;
    // Copied first because erasing invalidates the iterator, and the answer is called only once
    // the entry has left the list.
    const PairingRequest pending = *found;
    m_pairingRequests.erase(found);
    if (pending.answer)
        pending.answer(allowed);
    tick();
}

void ServerHost::refuseAllPairings()
{
    // The list is emptied before the first refusal goes out, so no request can be answered a
    // second time from it.
    const QList<PairingRequest> pending = std::exchange(m_pairingRequests, {});
    for (const PairingRequest &request : pending) {
        if (request.answer)
            request.answer(false);
    }
    tick();
}

void ServerHost::remove(const PairingStore::Device &device)
{
    m_transport.removeDevice(device.key);
    tick();
}

ServerTransport::ReleaseOutcome ServerHost::release(const ServerTransport::HeldLock &lock)
{
    // The tick afterwards renews the lock list; the outcome is the transport's own and goes to the
    // caller unchanged.
    const ServerTransport::ReleaseOutcome outcome = m_transport.releaseLock(lock);
    tick();
    return outcome;
}

void ServerHost::report(const QString &text)
{
    // Repeating the current message emits nothing.
    if (m_message == text)
        return;
    m_message = text;
    emit changed();
}

// MARK: Restore

QString ServerHost::restoreQuestionText(qint64 connections, qint64 locks)
{
    // With 1 connection and 2 locks the text begins "1 connection is active, 2 records are being
    // edited right now"; with no locks that part is left out.
    QString text = connections == 1 ? QStringLiteral("1 connection is active")
                                    : QString::number(connections) + QStringLiteral(" connections are active");
    if (locks == 1)
        text += QStringLiteral(", 1 record is being edited right now");
    else if (locks > 1)
        text += QStringLiteral(", ") + QString::number(locks) + QStringLiteral(" records are being edited right now");
    return text + QStringLiteral(". Every client is told, disconnected cleanly, and reconnects by itself once the server "
                                 "is back. A copy of the data as it is now is taken first.");
}

// Checks the package, asks the operator and only then hands over. An unreadable or foreign package
// ends in report() before any question, and a declined question leaves everything as it was.
void ServerHost::requestRestore(const QString &package, const std::optional<QString> &password)
{
    DatabaseBackup::Info info;
    try {
        info = DatabaseBackup::read(package, password, m_liveKey);
    } catch (const BrevastolError &error) {
        report(error.message());
        return;
    } catch (const std::exception &error) {
        report(QString::fromUtf8(error.what()));
        return;
    }
    // A backup carrying "x" fits a host named "x" or "x.server". The reverse does not hold: one
    // carrying "x.server" is refused by the host "x".
    if (info.applicationIdentifier != m_applicationIdentifier
        && info.applicationIdentifier + QStringLiteral(".server") != m_applicationIdentifier) {
        report(QStringLiteral("That backup belongs to a different application (") + info.applicationIdentifier
               + QStringLiteral("), so restoring it would replace this one's data with somebody else's."));
        return;
    }
    // This and the lock count come from the latest tick, so the question shows the same figures as
    // the window.
    const qint64 connections = m_snapshot.connections.size();
    if (!m_environment.dialogs)
        return;
    AlertRequest question;
    question.style = AlertRequest::Style::warning;
    question.message = T(QStringLiteral("Restore this backup over the live data?"));
    question.informativeText = restoreQuestionText(connections, m_locks.size());
    // The order matters: the escape and destructive settings and the test of the answer all refer
    // to these positions, 0 to restore and 1 to cancel.
    question.buttons = {T(QStringLiteral("Disconnect Everybody and Restore")), T(QStringLiteral("Cancel"))};
    question.escapeButton = 1;
    question.destructiveButton = 0;
    const AlertAnswer answer = m_environment.dialogs->runAlert(question);
    if (answer.button != 0)
        return;
    Logbook::shared().warning(QStringLiteral("Restore begins — ") + QString::number(connections)
                                  + QStringLiteral(" connection(s) drained."),
                              QStringLiteral("server"));
    // The replacement itself is left to whoever set this callback. It receives the package's
    // identifier, which may lack the ".server" ending of the host's own.
    if (restorePerformer)
        restorePerformer(package, password, info.applicationIdentifier);
}

} // namespace brevastol

#include "moc_ServerHost.cpp"
