/*
 * Measures files and volumes and combines the two into one check made before a large copy is
 * written. A missing file counts as zero bytes, while free room that cannot be measured stays
 * unknown and stops nothing.
 */
#include "Data/Backups/DiskSpace.h"

#include "Data/AttachmentStore.h"
#include "Support/BrevastolError.h"

#include <QFileInfo>
#include <QLocale>
#include <QStorageInfo>

namespace brevastol::DiskSpace {

std::int64_t fileSize(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return 0;
    return info.size();
}

std::optional<std::int64_t> freeBytes(const QString &path)
{
    // The volume is looked up by the folder, so the path may name a copy that does not exist yet.
    const QStorageInfo volume(QFileInfo(path).absolutePath());
    if (!volume.isValid() || !volume.isReady())
        return std::nullopt;
    const std::int64_t available = volume.bytesAvailable();
    if (available < 0)
        return std::nullopt;
    return available;
}

std::int64_t databaseFootprint(const QString &databasePath)
{
    return fileSize(databasePath) + fileSize(AttachmentStore::path(databasePath));
}

void ensureRoom(std::int64_t neededBytes, const QString &path, std::optional<std::int64_t> knownFreeBytes)
{
    const std::optional<std::int64_t> free = knownFreeBytes ? knownFreeBytes : freeBytes(path);
    if (!free)
        return;
    // The margin counts in both the test and the message: 1,000,000,000 bytes needed become
    // 1,209,715,200, reported as about 1.2 GB, and exactly that much free still passes.
    const std::int64_t wanted = neededBytes + safetyMargin;
    if (*free >= wanted)
        return;
    throw BrevastolError(QStringLiteral("There is not enough free space on this disk: this copy needs about %@ and only %@ is free. Nothing was written — free some space and try again."),
                         {byteCountText(wanted), byteCountText(*free)});
}

QString byteCountText(std::int64_t bytes)
{
    // File sizes are counted in powers of 1000, as file managers show them.
    return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}

} // namespace brevastol::DiskSpace
