/*
 * Answers the status interface from plain public fields: a test assigns a field and the matching
 * getter hands it back, with nothing computed in between. An assignment sends no signal, so a
 * listener learns of it only when something announces a change, for which tick() is there. The
 * operator's actions add a line to the decisions, and those that announce a change do so after the
 * record and the fields are updated, so a listener reads the finished state.
 */
#pragma once

// A status source whose every figure, and whose clock, a test sets itself; it records the
// operator's decisions instead of carrying them out.

#include "Server/ServerStatusSource.h"

#include <QStringList>

namespace brevastol::test {

class FakeServerStatusSource : public ServerStatusSource {
public:
    // Stands still until a test moves it. It has to be declared ahead of `statistics`, whose
    // initializer reads it, because members are initialized in declaration order.
    QDateTime clock = QDateTime(QDate(2026, 1, 5), QTime(15, 4, 5), Qt::UTC);
    QString name = QStringLiteral("Shop on Office");
    QString subtitleText = QStringLiteral("Version 1.4");
    QList<Reachability::Address> addressList;
    quint16 listeningPort = 52000;
    std::optional<QString> notice;
    qint64 knockCount = 0;
    QList<PairingRequest> requests;
    // The moment passed is 3725 seconds, or 1 hour 2 minutes 5 seconds, before the clock: 15:04:05
    // gives 14:02:00. It is worked out once, at construction, so moving the clock later leaves it
    // where it was.
    ServerStatistics::Snapshot statistics = ServerStatistics::Snapshot::blank(clock.addSecs(-3725));
    QList<PairingStore::Device> deviceList;
    QList<ServerTransport::HeldLock> lockList;
    QList<double> connections;
    QList<qint64> requestsPerMinute;
    QList<double> laneAverage;
    QList<double> lanePeak;
    QList<qint64> memoryPerMinute;
    std::optional<qint64> memory;
    MemoryTrend trend{false, QStringLiteral("watching")};
    QString database;
    qint64 modelVersion = 3;
    qint64 tables = 3;
    bool encrypted = false;
    QList<ServerTransport::TableRows> rows;
    // What refreshTableRows publishes.
    QList<ServerTransport::TableRows> countedRows;
    std::optional<QString> logFolder;
    QString lastBackup = QStringLiteral("none yet");
    std::shared_ptr<BackupService> backups;
    // What release() returns whatever lock it is given; a test sets it before the call to play
    // another outcome.
    ServerTransport::ReleaseOutcome releaseAnswer{ServerTransport::ReleaseOutcome::Kind::released, {}};

    // The decisions, in order: "allow 7", "refuse 7", "refuse all", "remove ‹key›",
    // "release ‹id›", "count rows", "restore ‹package›".
    QStringList decisions;

    // Announces a change, as the host does once a second.
    void tick() { emit changed(); }

    QDateTime now() const override { return clock; }
    const QString &displayName() const override { return name; }
    QString subtitle() const override { return subtitleText; }
    const QList<Reachability::Address> &addresses() const override { return addressList; }
    quint16 port() const override { return listeningPort; }
    const std::optional<QString> &message() const override { return notice; }
    qint64 knocks() const override { return knockCount; }
    const QList<PairingRequest> &pairingRequests() const override { return requests; }
    const ServerStatistics::Snapshot &snapshot() const override { return statistics; }
    const QList<PairingStore::Device> &devices() const override { return deviceList; }
    const QList<ServerTransport::HeldLock> &locks() const override { return lockList; }
    QList<double> connectionsCurve() const override { return connections; }
    QList<qint64> requestsPerMinuteLive() const override { return requestsPerMinute; }
    QList<double> laneBusyPerMinuteLive() const override { return laneAverage; }
    QList<double> laneBusyPeakPerMinuteLive() const override { return lanePeak; }
    QList<qint64> memoryPerMinuteLive() const override { return memoryPerMinute; }
    std::optional<qint64> memoryNow() const override { return memory; }
    MemoryTrend memoryTrend() const override { return trend; }
    const QString &databasePath() const override { return database; }
    qint64 schemaVersion() const override { return modelVersion; }
    qint64 tableCount() const override { return tables; }
    bool isEncrypted() const override { return encrypted; }
    const QList<ServerTransport::TableRows> &tableRows() const override { return rows; }
    std::optional<QString> logFolderPath() const override { return logFolder; }
    QString lastBackupText() const override { return lastBackup; }
    std::shared_ptr<BackupService> sharedBackups() const override { return backups; }

    void answerPairing(const PairingRequest &request, bool allowed) override
    {
        decisions.append((allowed ? QStringLiteral("allow ") : QStringLiteral("refuse "))
                         + QString::number(request.connection));
        // Matches by connection number: with 7 and 8 pending, allowing 7 records "allow 7" and
        // leaves 8. A number that is not pending removes nothing, yet the decision is still
        // recorded.
        requests.removeIf([&](const PairingRequest &pending) { return pending.connection == request.connection; });
        emit changed();
    }
    void refuseAllPairings() override
    {
        decisions.append(QStringLiteral("refuse all"));
        requests.clear();
        emit changed();
    }
    // The device stays in `deviceList`; a test that wants it gone takes it out itself and then
    // calls tick().
    void remove(const PairingStore::Device &device) override
    {
        decisions.append(QStringLiteral("remove ") + device.key);
        emit changed();
    }
    // The lock stays in `lockList` whatever the answer says. Directly connected listeners run
    // before the caller has the outcome.
    ServerTransport::ReleaseOutcome release(const ServerTransport::HeldLock &lock) override
    {
        decisions.append(QStringLiteral("release ") + lock.id);
        emit changed();
        return releaseAnswer;
    }
    void refreshTableRows() override
    {
        decisions.append(QStringLiteral("count rows"));
        // Replaces the shown rows as a whole, so a test that prepared no counted rows ends up with
        // an empty list.
        rows = countedRows;
        emit changed();
    }
    // Records the package and drops the second argument. Unlike the other decisions it sends no
    // signal, so a test reads `decisions` directly.
    void requestRestore(const QString &package, const std::optional<QString> &) override
    {
        decisions.append(QStringLiteral("restore ") + package);
    }
};

} // namespace brevastol::test
