#include "Data/Backups/DiskSpace.h"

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

void ensureRoom(std::int64_t neededBytes, const QString &path, std::optional<std::int64_t> freeBytes)
{
    if (!freeBytes) {
        const QStorageInfo volume(QFileInfo(path).absolutePath());
        if (!volume.isValid() || !volume.isReady())
            return;
        freeBytes = volume.bytesAvailable();
        if (*freeBytes < 0)
            return;
    }
    const std::int64_t wanted = neededBytes + safetyMargin;
    if (*freeBytes >= wanted)
        return;
    throw BrevastolError(QStringLiteral("There is not enough free space on this disk: this copy needs about %@ and only %@ is free. Nothing was written — free some space and try again."),
                         {byteCountText(wanted), byteCountText(*freeBytes)});
}

QString byteCountText(std::int64_t bytes)
{
    // File sizes are counted in powers of 1000, as file managers show them.
    return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}

} // namespace brevastol::DiskSpace
