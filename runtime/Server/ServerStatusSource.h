#pragma once

#include "Wire/PairingStore.h"
#include "Wire/Discovery/Reachability.h"
#include "Server/ServerStatistics.h"
#include "Server/ServerTransport.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace brevastol {

class BackupService;

// What the server's status window reads and asks for: the running server's identity,
// figures, histories, pairing requests, devices and locks, and the operator's decisions.
// The server's host model is the one real source; tests hand the window a source whose
// figures and clock they set themselves, so that every pane can be drawn exactly.
//
// Main thread only. changed() is announced after every refresh and every decision.
class ServerStatusSource : public QObject {
    Q_OBJECT

public:
    struct PairingRequest {
        // The transport's number of the connection that asks; also the request's id.
        quint64 connection = 0;
        QString name;
        QString code;
        QDateTime arrivedAt;
        // The transport's continuation: true allows the pairing, false refuses it.
        std::function<void(bool)> answer;

        quint64 id() const { return connection; }
        // The code split in its middle by one blank: "1234 5678".
        QString formattedCode() const;
    };

    struct MemoryTrend {
        bool isRising = false;
        QString text;
        bool operator==(const MemoryTrend &) const = default;
    };

    using QObject::QObject;

    // The clock every pane measures elapsed times and windows against.
    virtual QDateTime now() const = 0;

    virtual const QString &displayName() const = 0;
    virtual QString subtitle() const = 0;
    virtual const QList<Reachability::Address> &addresses() const = 0;
    virtual quint16 port() const = 0;
    // The last notice for the operator, such as why a restore did not happen.
    virtual const std::optional<QString> &message() const = 0;
    virtual qint64 knocks() const = 0;
    virtual const QList<PairingRequest> &pairingRequests() const = 0;
    virtual const ServerStatistics::Snapshot &snapshot() const = 0;
    virtual const QList<PairingStore::Device> &devices() const = 0;
    virtual const QList<ServerTransport::HeldLock> &locks() const = 0;

    // The histories, oldest first; the per-minute ones end with the running minute.
    virtual QList<double> connectionsCurve() const = 0;
    virtual QList<qint64> requestsPerMinuteLive() const = 0;
    virtual QList<double> laneBusyPerMinuteLive() const = 0;
    virtual QList<double> laneBusyPeakPerMinuteLive() const = 0;
    virtual QList<qint64> memoryPerMinuteLive() const = 0;
    virtual std::optional<qint64> memoryNow() const = 0;
    virtual MemoryTrend memoryTrend() const = 0;

    virtual const QString &databasePath() const = 0;
    virtual qint64 schemaVersion() const = 0;
    // The visible tables of the data model.
    virtual qint64 tableCount() const = 0;
    virtual bool isEncrypted() const = 0;
    // Empty until refreshTableRows() has run.
    virtual const QList<ServerTransport::TableRows> &tableRows() const = 0;
    virtual std::optional<QString> logFolderPath() const = 0;
    // The newest backup's date and time, or "none yet".
    virtual QString lastBackupText() const = 0;
    virtual std::shared_ptr<BackupService> sharedBackups() const = 0;

    // The operator's decisions.
    virtual void answerPairing(const PairingRequest &request, bool allowed) = 0;
    virtual void refuseAllPairings() = 0;
    virtual void remove(const PairingStore::Device &device) = 0;
    // Releases the lock only while the holder the operator was shown still holds it.
    virtual ServerTransport::ReleaseOutcome release(const ServerTransport::HeldLock &lock) = 0;
    virtual void refreshTableRows() = 0;
    virtual void requestRestore(const QString &package, const std::optional<QString> &password) = 0;

signals:
    void changed();
};

} // namespace brevastol
