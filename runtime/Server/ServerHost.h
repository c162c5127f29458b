#pragma once

#include "SQLite/DatabaseKey.h"
#include "Server/KeepAwake.h"
#include "Wire/PairingStore.h"
#include "Wire/Discovery/Reachability.h"
#include "Server/ServerStatistics.h"
#include "Server/ServerStatusSource.h"
#include "Server/ServerTransport.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QTimer;

namespace brevastol {

class ApplicationDialogs;
class BackupService;
class DatabaseSession;
class ServerLane;

// The running database server as its status window sees it. Once a second it samples the
// transport's figures, the held record locks, the paired devices, the process's memory and
// the computer's addresses, and keeps short histories of them: a connection count per
// second for three minutes and five series per minute for half an hour. It keeps the
// computer awake while a client is connected, carries the pending pairing requests and
// hands the operator's decisions (pairing, removing a device, breaking a lock, restoring a
// backup) to the transport or to the application host.
//
// Main thread only. Every change is announced with changed(), once per tick or action.
class ServerHost : public ServerStatusSource {
    Q_OBJECT

public:
    // Why a restore is wanted: the package, its password and the identifier it carries.
    using RestorePerformer =
        std::function<void(const QString &package, const std::optional<QString> &password, const QString &identifier)>;

    // What the host takes from the computer; tests replace each part.
    struct Environment {
        std::function<QDateTime()> clock;
        std::function<QList<Reachability::Address>()> addresses;
        std::function<std::optional<qint64>()> memory;
        std::shared_ptr<KeepAwake> keepAwake;
        // The question before a restore; without dialogs a restore is never confirmed.
        std::shared_ptr<ApplicationDialogs> dialogs;
        // Where backups are looked for; the application identifier's standard places when empty.
        std::function<std::unique_ptr<BackupService>(std::shared_ptr<DatabaseSession>)> makeBackups;
        // False: only tick() samples.
        bool ticksByItself = true;
    };

    static constexpr int historyLength = 180;
    static constexpr int minutesKept = 30;
    static constexpr double pairingRequestLifetime = 180;

    // Takes over the transport's pairing callbacks, ticks once and starts the timer.
    ServerHost(QString displayName, ServerTransport &transport, QString applicationIdentifier,
               QString applicationVersion, Environment environment);
    ~ServerHost() override;

    // Stops the timer and the transport (waiting for the lane). Nothing else changes.
    void stop();
    // One sampling step: run by the timer, once by the constructor and after each action.
    void tick();

    // MARK: Fields

    QDateTime now() const override;
    const QString &displayName() const override { return m_displayName; }
    ServerTransport &transport() const { return m_transport; }
    PairingStore &pairing() const { return m_transport.pairing(); }
    BackupService &backups() const { return *m_backups; }
    std::shared_ptr<BackupService> sharedBackups() const override { return m_backups; }
    const QString &applicationVersion() const { return m_applicationVersion; }
    const QString &applicationIdentifier() const { return m_applicationIdentifier; }
    const ServerStatistics::Snapshot &snapshot() const override { return m_snapshot; }
    const QList<PairingStore::Device> &devices() const override { return m_devices; }
    const QList<ServerTransport::HeldLock> &locks() const override { return m_locks; }
    const std::optional<QString> &message() const override { return m_message; }
    const QList<PairingRequest> &pairingRequests() const override { return m_pairingRequests; }
    qint64 knocks() const override { return m_knocks; }
    RestorePerformer restorePerformer;
    const QList<qint64> &connectionsHistory() const { return m_connectionsHistory; }
    const QList<qint64> &requestsPerMinute() const { return m_requestsPerMinute; }
    const QList<double> &laneBusyPerMinute() const { return m_laneBusyPerMinute; }
    const QList<double> &laneBusyPeakPerMinute() const { return m_laneBusyPeakPerMinute; }
    const QList<qint64> &connectionsPerMinute() const { return m_connectionsPerMinute; }
    const QList<qint64> &memoryPerMinute() const { return m_memoryPerMinute; }
    std::optional<qint64> memoryNow() const override { return m_memoryNow; }
    int ticksIntoMinute() const { return m_ticksIntoMinute; }
    const QList<Reachability::Address> &addresses() const override { return m_addresses; }
    const QList<ServerTransport::TableRows> &tableRows() const override { return m_tableRows; }
    bool isKeepingAwake() const { return bool(m_wakeAssertion); }
    quint16 port() const override { return m_transport.port(); }

    // The per-minute series followed by the running minute.
    QList<qint64> requestsPerMinuteLive() const override;
    QList<qint64> memoryPerMinuteLive() const override;
    QList<double> laneBusyPerMinuteLive() const override;
    QList<double> laneBusyPeakPerMinuteLive() const override;
    QList<qint64> connectionsPerMinuteLive() const;

    // MARK: Texts and curves for the status window

    QString subtitle() const override;
    QString uptimeText() const;
    QString requestsPerSecondText() const;
    QString answerTimeText() const;
    double laneBusyPercent() const;
    QString laneBusyText() const;
    QString laneBusyMood() const;
    MemoryTrend memoryTrend() const override;
    QList<double> requestRateCurve() const;
    QList<double> answerTimeCurve() const;
    QList<double> connectionsCurve() const override;
    std::optional<QString> addressText() const;
    const QString &databasePath() const override { return m_databasePath; }
    QString attachmentsPath() const;
    bool hasAttachmentsFile() const;
    QString databaseSizeText() const;
    QString attachmentsSizeText() const;
    std::optional<QString> logFolderPath() const override;
    qint64 schemaVersion() const override { return m_schemaVersion; }
    qint64 tableCount() const override { return m_tableCount; }
    bool isEncrypted() const override { return m_isEncrypted; }
    qint64 totalRows() const;
    QString lastBackupText() const override;

    // The texts of the lane's load, the uptime and a file's size, as the window shows them.
    static QString uptimeText(qint64 seconds);
    static QString laneBusyMood(double percent);
    static QString byteText(const QString &path);

    // MARK: The operator's decisions

    void expirePairingRequests(const QDateTime &now);
    void answerPairing(const PairingRequest &request, bool allowed) override;
    void refuseAllPairings() override;
    void remove(const PairingStore::Device &device) override;
    ServerTransport::ReleaseOutcome release(const ServerTransport::HeldLock &lock) override;
    void refreshTableRows() override;
    void requestRestore(const QString &package, const std::optional<QString> &password) override;
    void report(const QString &text);

    // The informative text of the restore question for c connections and n held locks.
    static QString restoreQuestionText(qint64 connections, qint64 locks);

private:
    void trimToHalfHour();
    void keepAwake(bool wanted);
    void pairingAsked(quint64 connection, const QString &name, const QString &code, std::function<void(bool)> answer);
    void pairingWentAway(quint64 connection);

    QString m_displayName;
    ServerTransport &m_transport;
    QString m_applicationIdentifier;
    QString m_applicationVersion;
    Environment m_environment;
    std::shared_ptr<BackupService> m_backups;

    ServerStatistics::Snapshot m_snapshot;
    QList<PairingStore::Device> m_devices;
    QList<ServerTransport::HeldLock> m_locks;
    std::optional<QString> m_message;
    QList<PairingRequest> m_pairingRequests;
    QTimer *m_ticker = nullptr;
    KeepAwake::Token m_wakeAssertion;
    qint64 m_knocks = 0;
    QList<qint64> m_connectionsHistory;
    QList<qint64> m_requestsPerMinute;
    QList<double> m_laneBusyPerMinute;
    QList<double> m_laneBusyPeakPerMinute;
    QList<qint64> m_connectionsPerMinute;
    QList<qint64> m_memoryPerMinute;
    std::optional<qint64> m_memoryNow;
    qint64 m_lastTotalRequests = 0;
    qint64 m_currentMinuteCount = 0;
    int m_ticksIntoMinute = 0;
    double m_laneBusySum = 0;
    double m_laneBusyPeak = 0;
    qint64 m_connectionsPeakThisMinute = 0;
    qint64 m_memoryPeakThisMinute = 0;
    QList<Reachability::Address> m_addresses;
    QList<ServerTransport::TableRows> m_tableRows;

    // Fixed while the session is open; read once on the lane.
    QString m_databasePath;
    qint64 m_schemaVersion = 0;
    qint64 m_tableCount = 0;
    bool m_isEncrypted = false;
    std::optional<DatabaseKey> m_liveKey;
};

} // namespace brevastol
