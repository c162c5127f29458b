/*
 * Turns the state a server host holds into the strings, percentages and curves that a display
 * shows. The load figures are worked out by ServerStatusFigures from one stored snapshot, mostly
 * read against the current time, so asking for them does not take a new snapshot. The attachments
 * path is derived from the database path, and both the existence check and the size text go
 * through it. The backup text instead searches the backup folders at each call.
 */
#include "Data/AttachmentStore.h"
#include "Data/Backups/BackupService.h"
#include "Data/Backups/DatabaseBackup.h"
#include "Forms/FormWindows/ValueDisplay.h"
#include "Server/ServerHost.h"
#include "Server/ServerStatusFigures.h"
#include "Support/Logbook.h"
#include "Support/MemoryFootprint.h"
#include "Support/RuntimeText.h"

#include <QFileInfo>
#include <QLocale>

#include <cmath>

namespace brevastol {

QString ServerHost::subtitle() const
{
    QStringList parts{QStringLiteral("Version ") + m_applicationVersion};
    // With version 2.1 and the computer kept awake this reads "Version 2.1 · keeping this computer
    // awake"; with a single part the join adds no separator.
    if (isKeepingAwake())
        parts.append(QStringLiteral("keeping this computer awake"));
    return parts.join(QStringLiteral(" · "));
}

QString ServerHost::uptimeText(qint64 seconds)
{
    return ServerStatusFigures::uptimeText(seconds);
}

QString ServerHost::uptimeText() const
{
    return ServerStatusFigures::uptimeText(m_snapshot, now());
}

QString ServerHost::requestsPerSecondText() const
{
    return ServerStatusFigures::requestsPerSecondText(m_snapshot, now());
}

QString ServerHost::answerTimeText() const
{
    return ServerStatusFigures::answerTimeText(m_snapshot);
}

double ServerHost::laneBusyPercent() const
{
    return ServerStatusFigures::laneBusyPercent(m_snapshot, now());
}

QString ServerHost::laneBusyText() const
{
    return ServerStatusFigures::laneBusyText(laneBusyPercent());
}

QString ServerHost::laneBusyMood(double percent)
{
    return ServerStatusFigures::laneBusyMood(percent);
}

QString ServerHost::laneBusyMood() const
{
    return laneBusyMood(laneBusyPercent());
}

ServerHost::MemoryTrend ServerHost::memoryTrend() const
{
    switch (MemoryFootprint::trend(m_memoryPerMinute, 5)) {
    // This is the one case that sets the flag to true; the other trends differ from each other in
    // their text alone.
    case MemoryFootprint::Trend::rising:
        return {true, T(QStringLiteral("rising over the last half hour"))};
    case MemoryFootprint::Trend::steady:
        return {false, T(QStringLiteral("steady over the last half hour"))};
    case MemoryFootprint::Trend::falling:
        return {false, T(QStringLiteral("falling over the last half hour"))};
    case MemoryFootprint::Trend::watching:
        // Leaves the switch for the return below it, so the function still has a value if no case
        // matches.
        break;
    }
    return {false, T(QStringLiteral("watching"))};
}

QList<double> ServerHost::requestRateCurve() const
{
    return ServerStatusFigures::requestRateCurve(m_snapshot, now());
}

QList<double> ServerHost::answerTimeCurve() const
{
    return ServerStatusFigures::answerTimeCurve(m_snapshot, now());
}

QList<double> ServerHost::connectionsCurve() const
{
    QList<double> curve;
    curve.reserve(m_connectionsHistory.size());
    // The counts are widened to double to give this curve the element type of the other two; their
    // order is kept, and an empty history gives an empty curve.
    for (const qint64 count : m_connectionsHistory)
        curve.append(double(count));
    return curve;
}

std::optional<QString> ServerHost::addressText() const
{
    return ServerStatusFigures::addressText(m_addresses, port());
}

QString ServerHost::attachmentsPath() const
{
    return AttachmentStore::path(m_databasePath);
}

bool ServerHost::hasAttachmentsFile() const
{
    // Asks the disk at each call, so a file that appears or vanishes shows the next time.
    return QFileInfo::exists(attachmentsPath());
}

QString ServerHost::byteText(const QString &path)
{
    return ServerStatusFigures::fileSizeText(path);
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
    return ServerStatusFigures::totalRows(m_tableRows);
}

QString ServerHost::lastBackupText() const
{
    // The chosen folder may be the standard one, and it must not be searched twice. The comparison
    // is by exact text, so two spellings of one folder count as two.
    QStringList folders{m_backups->chosenFolder()};
    if (!folders.contains(m_backups->standardFolder()))
        folders.append(m_backups->standardFolder());
    const QList<DatabaseBackup::Info> backups = DatabaseBackup::list(folders, m_liveKey);
    if (backups.isEmpty())
        return QStringLiteral("none yet");
    // Takes the first entry as the latest backup, which relies on the list coming newest first.
    const QDateTime created = backups.first().created;
    return ValueDisplay::abbreviatedDate(created, false) + QStringLiteral(", ")
        + QLocale().toString(created.toLocalTime().time(), QLocale::ShortFormat);
}

} // namespace brevastol
