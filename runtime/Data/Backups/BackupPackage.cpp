/*
 * Finds the database inside a backup package, measures a package, and copies a file by asking the
 * file system for a shared-block clone before falling back to a plain copy. The clone step reports
 * failure only as false, so that the copy step can take over; an error reaches the caller only
 * when both have failed.
 */
#include "Data/Backups/BackupPackage.h"

#include "Support/BrevastolError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brevastol::BackupPackage {

namespace {

// A clone shares the source's blocks until either is written, so copying the
// attached files of an unchanged database costs neither time nor room.
bool cloneFile(const QString &from, const QString &to)
{
    const int source = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
    if (source < 0)
        return false;
    struct stat status {};
    if (::fstat(source, &status) != 0) {
        ::close(source);
        return false;
    }
    // O_EXCL refuses an existing target, which is why the caller deletes it first. The mask drops
    // the file type and keeps the permissions: 0100600 becomes 0600, before the umask.
    const int target = ::open(QFile::encodeName(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                              status.st_mode & 07777);
    if (target < 0) {
        ::close(source);
        return false;
    }
    const bool cloned = ::ioctl(target, FICLONE, source) == 0;
    ::close(target);
    ::close(source);
    return cloned;
}

} // namespace

QString database(const QString &path)
{
    if (QFileInfo(path).isDir())
        return QDir(path).filePath(QStringLiteral("data.sqlite"));
    return path;
}

void cloneOrCopy(const QString &from, const QString &to)
{
    QFile::remove(to);
    if (cloneFile(from, to))
        return;
    // A refused clone leaves an empty target behind, and QFile::copy() never overwrites.
    QFile::remove(to);
    QFile source(from);
    if (!source.copy(to))
        throw BrevastolError(QStringLiteral("“%@” could not be copied to “%@”."), {from, to}, source.errorString());
}

std::int64_t byteSize(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isDir())
        return info.exists() ? info.size() : 0;
    std::int64_t total = 0;
    const QFileInfoList entries = QDir(path).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo &entry : entries)
        total += entry.exists() ? entry.size() : 0;
    return total;
}

} // namespace brevastol::BackupPackage
