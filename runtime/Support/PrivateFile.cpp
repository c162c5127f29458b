/*
 * Creates owner-only folders, replaces files by way of a temporary one, and renames unusable files
 * out of the way. Both write() and setAside() end with a rename followed by a sync of the folder,
 * and failures are thrown with the system's error text. That text comes from errno, so its value
 * is taken before any cleanup call can change it.
 */
#include "Support/PrivateFile.h"

#include "Support/BrevastolError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brevastol::PrivateFile {

namespace {

QString systemError(int number)
{
    return QString::fromLocal8Bit(std::strerror(number));
}

[[noreturn]] void throwNotWritten(const QString &path, int number)
{
    throw BrevastolError(QStringLiteral("The file “%@” could not be written."), {path}, systemError(number));
}

// One call may accept only part of the bytes, so the loop goes on from where it stopped and
// repeats calls interrupted by a signal. On false, errno still holds the reason.
bool writeAll(int descriptor, const QByteArray &contents)
{
    const char *at = contents.constData();
    qsizetype left = contents.size();
    while (left > 0) {
        const ssize_t written = ::write(descriptor, at, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        at += written;
        left -= written;
    }
    return true;
}

// The rename is only lasting once the folder's entry has reached the disk too.
void syncFolder(const QString &folder)
{
    const int descriptor = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        ::fsync(descriptor);
        ::close(descriptor);
    }
}

} // namespace

void makeFolder(const QString &path)
{
    QStringList missing;
    QString current = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // Climbs until a folder exists, putting each missing one in front so that parents are created
    // first. If only /a exists, /a/b/c yields /a/b, then /a/b/c.
    while (!QFileInfo::exists(current)) {
        missing.prepend(current);
        const QString parent = QFileInfo(current).absolutePath();
        if (parent == current)
            break;
        current = parent;
    }
    for (const QString &folder : missing) {
        // EEXIST is tolerated because another process may have created the folder since the check;
        // whether it really is a folder is tested afterwards.
        if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST) {
            throw BrevastolError(QStringLiteral("The folder “%@” could not be created."), {path}, systemError(errno));
        }
    }
    if (!QFileInfo(path).isDir())
        throw BrevastolError(QStringLiteral("The folder “%@” could not be created."), {path},
                             QStringLiteral("a file of that name is in the way"));
}

void write(const QString &path, const QByteArray &contents)
{
    const QFileInfo target(path);
    const QString folder = target.absolutePath();
    // mkstemp makes the file with mode 0600 and a name nobody could have guessed.
    QByteArray pattern = QFile::encodeName(QDir(folder).filePath(QLatin1Char('.') + target.fileName()))
                         + QByteArrayLiteral(".tmp-XXXXXX");
    // The call writes the chosen name into pattern, which the cleanup and the rename then use.
    // Lying in the target's folder, the file can be renamed without crossing file systems.
    const int descriptor = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (descriptor < 0)
        throwNotWritten(path, errno);
    const auto fail = [&](int number) {
        ::close(descriptor);
        ::unlink(pattern.constData());
        throwNotWritten(path, number);
    };
    // Sets the mode outright, as the umask may have removed owner bits at creation.
    if (::fchmod(descriptor, S_IRUSR | S_IWUSR) != 0)
        fail(errno);
    if (!writeAll(descriptor, contents))
        fail(errno);
    // The contents must reach the disk before the rename, or a crash could leave the final name on
    // incomplete data.
    if (::fsync(descriptor) != 0)
        fail(errno);
    // The fail helper is not used from here on, since it would close the descriptor a second time.
    if (::close(descriptor) != 0) {
        const int number = errno;
        ::unlink(pattern.constData());
        throwNotWritten(path, number);
    }
    if (::rename(pattern.constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0) {
        const int number = errno;
        ::unlink(pattern.constData());
        throwNotWritten(path, number);
    }
    syncFolder(folder);
}

QString setAside(const QString &path, const QDateTime &now)
{
    const QString stem = path + QStringLiteral(".damaged-") + now.toUTC().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QByteArray from = QFile::encodeName(path);
    // The first try uses the plain stem, later ones append -2, -3 and so on until a name is free.
    for (int number = 1;; ++number) {
        const QString aside = number == 1 ? stem : stem + QLatin1Char('-') + QString::number(number);
        const QByteArray to = QFile::encodeName(aside);
        // An earlier damaged file of the same second is never replaced.
        int result = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
        // EINVAL is the answer of a file system that does not support RENAME_NOREPLACE; the name
        // is then checked separately before a plain rename.
        if (result != 0 && errno == EINVAL) {
            // exists() follows links and is false for a dangling one, so links are tested as well.
            if (QFileInfo::exists(aside) || QFileInfo(aside).isSymLink())
                continue;
            result = ::rename(from.constData(), to.constData());
        }
        if (result == 0) {
            syncFolder(QFileInfo(path).absolutePath());
            return aside;
        }
        if (errno != EEXIST)
            throw BrevastolError(QStringLiteral("“%@” could not be moved to “%@”."), {path, aside}, systemError(errno));
    }
}

} // namespace brevastol::PrivateFile
