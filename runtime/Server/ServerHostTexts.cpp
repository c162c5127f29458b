#include "Data/AttachmentStore.h"
#include "Data/BackupService.h"
#include "Data/DatabaseBackup.h"
#include "Server/ServerHost.h"
#include "Support/Logbook.h"
#include "Support/MemoryFootprint.h"
#include "Support/RuntimeText.h"

#include <QFileInfo>
#include <QLocale>

#include <cmath>

namespace brevastol {

namespace {

// The 180 seconds before now in 36 buckets of 5 seconds, oldest first; each sample is
// placed by its time and folded in.
template <typename Fold>
QList<double> bucketed(const QList<ServerStatistics::RequestSample> &samples, const QDateTime &now, Fold &&fold)
{
    QList<double> buckets(36, 0.0);
    const QDateTime start = now.addSecs(-180);
    for (const ServerStatistics::RequestSample &sample : samples) {
        const double t = double(start.msecsTo(sample.at)) / 1000.0;
        if (t < 0)
            continue;
        const auto index = qsizetype(std::min(35.0, std::floor(t / 5.0)));
        fold(buckets[index], sample);
    }
    return buckets;
}

} // namespace

QString ServerHost::subtitle() const
{
    QStringList parts{QStringLiteral("Version ") + m_applicationVersion};
    if (isKeepingAwake())
        parts.append(QStringLiteral("keeping this computer awake"));
    return parts.join(QStringLiteral(" · "));
}

QString ServerHost::uptimeText(qint64 seconds)
{
    const qint64 minutes = (seconds % 3600) / 60;
    const qint64 hours = seconds / 3600;
    if (seconds < 3600)
        return QString::number(minutes) + QStringLiteral(" min");
    if (seconds < 176'400)
        return QString::number(hours) + QStringLiteral(" h ") + QString::number(minutes) + QStringLiteral(" min");
    return QString::number(hours / 24) + QStringLiteral(" days");
}

QString ServerHost::uptimeText() const
{
    return uptimeText(std::max<qint64>(0, m_snapshot.started.msecsTo(now()) / 1000));
}

QString ServerHost::requestsPerSecondText() const
{
    return QString::asprintf("%.1f", m_snapshot.requestsPerSecond(now(), 60));
}

QString ServerHost::answerTimeText() const
{
    const std::optional<double> median = m_snapshot.percentileMilliseconds(0.5);
    const std::optional<double> slow = m_snapshot.percentileMilliseconds(0.95);
    if (!median || !slow)
        return QStringLiteral("—");
    return QString::asprintf("%.1f / %.1f ms", *median, *slow);
}

double ServerHost::laneBusyPercent() const
{
    return m_snapshot.laneBusyPercent(10, now());
}

QString ServerHost::laneBusyText() const
{
    return QString::asprintf("%.0f %%", laneBusyPercent());
}

QString ServerHost::laneBusyMood(double percent)
{
    if (percent < 50)
        return QStringLiteral("plenty of headroom");
    if (percent < 80)
        return QStringLiteral("working steadily");
    if (percent < 98)
        return QStringLiteral("busy — near the lane's limit");
    return QStringLiteral("saturated — clients are queuing");
}

QString ServerHost::laneBusyMood() const
{
    return laneBusyMood(laneBusyPercent());
}

ServerHost::MemoryTrend ServerHost::memoryTrend() const
{
    switch (MemoryFootprint::trend(m_memoryPerMinute, 5)) {
    case MemoryFootprint::Trend::rising:
        return {true, T(QStringLiteral("rising over the last half hour"))};
    case MemoryFootprint::Trend::steady:
        return {false, T(QStringLiteral("steady over the last half hour"))};
    case MemoryFootprint::Trend::falling:
        return {false, T(QStringLiteral("falling over the last half hour"))};
    case MemoryFootprint::Trend::watching:
        break;
    }
    return {false, T(QStringLiteral("watching"))};
}

QList<double> ServerHost::requestRateCurve() const
{
    return bucketed(m_snapshot.recentRequests, now(), [](double &bucket, const ServerStatistics::RequestSample &) {
        bucket += 1;
    });
}

QList<double> ServerHost::answerTimeCurve() const
{
    return bucketed(m_snapshot.recentRequests, now(), [](double &bucket, const ServerStatistics::RequestSample &sample) {
        bucket = std::max(bucket, sample.milliseconds);
    });
}

QList<double> ServerHost::connectionsCurve() const
{
    QList<double> curve;
    curve.reserve(m_connectionsHistory.size());
    for (const qint64 count : m_connectionsHistory)
        curve.append(double(count));
    return curve;
}

std::optional<QString> ServerHost::addressText() const
{
    if (m_addresses.isEmpty())
        return std::nullopt;
    return m_addresses.first().withPort(port());
}

QString ServerHost::attachmentsPath() const
{
    return AttachmentStore::path(m_databasePath);
}

bool ServerHost::hasAttachmentsFile() const
{
    return QFileInfo::exists(attachmentsPath());
}

QString ServerHost::byteText(const QString &path)
{
    const QFileInfo file(path);
    if (!file.exists())
        return QStringLiteral("—");
    return QLocale::system().formattedDataSize(file.size(), 1, QLocale::DataSizeSIFormat);
}

QString ServerHost::databaseSizeText() const
{
    return byteText(m_databasePath);
}

QString ServerHost::attachmentsSizeText() const
{
    return byteText(attachmentsPath());
}

std::optional<QString> ServerHost::logFolderPath() const
{
    return Logbook::shared().folder();
}

qint64 ServerHost::totalRows() const
{
    qint64 total = 0;
    for (const ServerTransport::TableRows &row : m_tableRows)
        total += row.rows;
    return total;
}

QString ServerHost::lastBackupText() const
{
    QStringList folders{m_backups->chosenFolder()};
    if (!folders.contains(m_backups->standardFolder()))
        folders.append(m_backups->standardFolder());
    const QList<DatabaseBackup::Info> backups = DatabaseBackup::list(folders, m_liveKey);
    if (backups.isEmpty())
        return QStringLiteral("none yet");
    return QLocale::system().toString(backups.first().created.toLocalTime(), QLocale::ShortFormat);
}

} // namespace brevastol
