#include "Client/ClientSelfUpdate.h"

#include "Player/ApplicationStartup.h"
#include "Wire/ClientArchive.h"
#include "Support/BrevastolError.h"
#include "Support/BrevastolVersion.h"
#include "Support/Logbook.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <archive.h>
#include <archive_entry.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>

namespace brevastol::ClientSelfUpdate {

namespace {

using Reader = std::unique_ptr<struct archive, decltype(&archive_read_free)>;
using Writer = std::unique_ptr<struct archive, decltype(&archive_write_free)>;

BrevastolError damaged(struct archive *archive)
{
    const char *why = archive_error_string(archive);
    return BrevastolError(QStringLiteral("The update from the server could not be unpacked — nothing was touched."), {},
                          why ? QString::fromUtf8(why) : QString());
}

BrevastolError leadsOutside(const QString &path)
{
    return BrevastolError(QStringLiteral("The update from the server holds “%@”, which leads outside the application — nothing was touched."),
                          {path});
}

Reader openReader(const QByteArray &archive)
{
    Reader reader(archive_read_new(), archive_read_free);
    if (!reader)
        throw BrevastolError(QStringLiteral("The update from the server could not be unpacked — nothing was touched."));
    archive_read_support_format_zip(reader.get());
    if (archive_read_open_memory(reader.get(), archive.constData(), size_t(archive.size())) != ARCHIVE_OK)
        throw damaged(reader.get());
    return reader;
}

QString pathOf(archive_entry *entry)
{
    if (const char *utf8 = archive_entry_pathname_utf8(entry))
        return QString::fromUtf8(utf8);
    const char *name = archive_entry_pathname(entry);
    return name ? QFile::decodeName(name) : QString();
}

// The components of a relative path with "." and ".." worked out; none when it climbs
// above where it starts.
std::optional<QStringList> resolved(const QStringList &start, const QString &relative)
{
    QStringList components = start;
    for (const QString &part : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            if (components.isEmpty())
                return std::nullopt;
            components.removeLast();
            continue;
        }
        components.append(part);
    }
    return components;
}

// Everything the archive would write, looked at before anything is written.
void checkEntry(archive_entry *entry)
{
    const QString path = pathOf(entry);
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')))
        throw leadsOutside(path);
    const QStringList components = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (components.contains(QStringLiteral("..")))
        throw leadsOutside(path);
    if (archive_entry_hardlink(entry))
        throw leadsOutside(path);
    switch (archive_entry_filetype(entry)) {
    case AE_IFREG:
    case AE_IFDIR:
        return;
    case AE_IFLNK: {
        const char *utf8 = archive_entry_symlink_utf8(entry);
        const QString target = utf8 ? QString::fromUtf8(utf8) : QFile::decodeName(archive_entry_symlink(entry));
        if (target.isEmpty() || target.startsWith(QLatin1Char('/'))
            || !resolved(components.mid(0, components.size() - 1), target))
            throw leadsOutside(path);
        return;
    }
    default:
        throw BrevastolError(QStringLiteral("The update from the server holds “%@”, which is neither a file, a folder nor a link — nothing was touched."),
                             {path});
    }
}

void copyData(struct archive *reader, struct archive *writer)
{
    for (;;) {
        const void *block = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        const int read = archive_read_data_block(reader, &block, &size, &offset);
        if (read == ARCHIVE_EOF)
            return;
        if (read != ARCHIVE_OK)
            throw damaged(reader);
        if (archive_write_data_block(writer, block, size, offset) < ARCHIVE_WARN)
            throw damaged(writer);
    }
}

// Links are checked once more as the file system resolves them, chains of links included:
// each must lead to something that exists inside the folder.
void checkLinks(const QString &folder)
{
    const QString root = QFileInfo(folder).canonicalFilePath() + QLatin1Char('/');
    QDirIterator entries(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QFileInfo entry(entries.next());
        if (!entry.isSymLink())
            continue;
        const QString target = entry.canonicalFilePath();
        if (target.isEmpty() || !target.startsWith(root))
            throw leadsOutside(QDir(folder).relativeFilePath(entry.filePath()));
    }
}

// Renames without ever replacing what is at the target.
bool moveIfFree(const QString &from, const QString &to, QString &reason)
{
    if (renameat2(AT_FDCWD, QFile::encodeName(from).constData(), AT_FDCWD, QFile::encodeName(to).constData(),
                  RENAME_NOREPLACE)
        == 0)
        return true;
    reason = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

QString asideName(const QFileInfo &running)
{
    const QDir home = running.absoluteDir();
    const QString base = running.completeBaseName();
    QString name = base + QStringLiteral(" (previous).app");
    for (int number = 2; QFileInfo::exists(home.filePath(name)) || QFileInfo(home.filePath(name)).isSymLink(); ++number)
        name = base + QStringLiteral(" (previous ") + QString::number(number) + QStringLiteral(").app");
    return home.filePath(name);
}

} // namespace

void unpack(const QByteArray &archive, const QString &folder)
{
    {
        const Reader reader = openReader(archive);
        archive_entry *entry = nullptr;
        int status = ARCHIVE_OK;
        while ((status = archive_read_next_header(reader.get(), &entry)) == ARCHIVE_OK)
            checkEntry(entry);
        if (status != ARCHIVE_EOF)
            throw damaged(reader.get());
    }
    if (!QDir().mkpath(folder))
        throw BrevastolError(QStringLiteral("The update from the server could not be unpacked — nothing was touched."));

    const Reader reader = openReader(archive);
    const Writer writer(archive_write_disk_new(), archive_write_free);
    // The names are checked above; libarchive's own guards stay on as a second line.
    archive_write_disk_set_options(writer.get(), ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_PERM
                                                     | ARCHIVE_EXTRACT_SECURE_SYMLINKS
                                                     | ARCHIVE_EXTRACT_SECURE_NODOTDOT);
    const QString prefix = QDir(folder).absolutePath() + QLatin1Char('/');
    archive_entry *entry = nullptr;
    int status = ARCHIVE_OK;
    while ((status = archive_read_next_header(reader.get(), &entry)) == ARCHIVE_OK) {
        archive_entry_set_pathname_utf8(entry, (prefix + pathOf(entry)).toUtf8().constData());
        // Never set-user-id, set-group-id or sticky from a file that came over the network.
        archive_entry_set_perm(entry, archive_entry_perm(entry) & 0777);
        if (archive_write_header(writer.get(), entry) < ARCHIVE_WARN)
            throw damaged(writer.get());
        if (archive_entry_filetype(entry) == AE_IFREG && archive_entry_size(entry) > 0)
            copyData(reader.get(), writer.get());
        if (archive_write_finish_entry(writer.get()) < ARCHIVE_WARN)
            throw damaged(writer.get());
    }
    if (status != ARCHIVE_EOF)
        throw damaged(reader.get());
    if (archive_write_close(writer.get()) < ARCHIVE_WARN)
        throw damaged(writer.get());
    checkLinks(folder);
}

QString install(const QByteArray &archive, const QByteArray &signature, const QString &over, bool verifySignature)
{
    // Checked before a single byte of it is written anywhere.
    if (verifySignature && !ClientArchive::verify(archive, signature))
        throw BrevastolError(QStringLiteral("The update's signature did not verify — nothing was touched."));

    const QFileInfo running(over);
    const QDir home = running.absoluteDir();
    // Beside the running application, so that moving the new one in is a rename on one
    // file system; removed with whatever it still holds.
    QTemporaryDir update(home.filePath(QStringLiteral(".BrevastolUpdate-XXXXXX")));
    if (!update.isValid())
        throw BrevastolError(QStringLiteral("The update could not be unpacked beside the application — nothing was touched."),
                             {}, update.errorString());
    const QString unpacked = update.filePath(QStringLiteral("unpacked"));
    unpack(archive, unpacked);

    QStringList applications;
    const QStringList names = QDir(unpacked).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        if (name.endsWith(QStringLiteral(".app")))
            applications.append(name);
    }
    const QFileInfo fresh(QDir(unpacked).filePath(applications.value(0)));
    if (applications.size() != 1 || !fresh.isDir() || fresh.isSymLink())
        throw BrevastolError(QStringLiteral("The update from the server did not unpack to one application — nothing was touched."));

    const QString aside = asideName(running);
    QString reason;
    if (!moveIfFree(running.absoluteFilePath(), aside, reason))
        throw BrevastolError(QStringLiteral("The running application could not be moved aside — nothing was touched."), {},
                             reason);
    const QString installed = home.filePath(applications.first());
    if (!moveIfFree(fresh.absoluteFilePath(), installed, reason)) {
        QString ignored;
        moveIfFree(aside, running.absoluteFilePath(), ignored);
        throw BrevastolError(QStringLiteral("The new version could not be moved into place — the old one is back where it was. %@"),
                             {reason});
    }
    const bool trashed = QFile::moveToTrash(aside);
    Logbook::shared().info(QStringLiteral("Updated from the server: ") + applications.first() + QStringLiteral("; ")
                               + (trashed ? QStringLiteral("the previous version was moved to the Trash.")
                                          : QStringLiteral("the previous version stays beside it as “")
                                                + QFileInfo(aside).fileName() + QStringLiteral("”.")),
                           QStringLiteral("connection"));
    return installed;
}

QString executableOf(const QString &application)
{
    const QString programs = QDir(application).filePath(QStringLiteral("Contents/MacOS"));
    const QString name = ApplicationStartup::infoValue(programs, QStringLiteral("CFBundleExecutable"))
                             .value_or(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    return QDir(programs).filePath(name);
}

void relaunch(const QString &application)
{
    QProcess::startDetached(application.isEmpty() ? QCoreApplication::applicationFilePath() : executableOf(application), {});
    // The running application ends even when the new one did not start.
    if (QCoreApplication *running = QCoreApplication::instance())
        QMetaObject::invokeMethod(running, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
}

std::optional<QString> runningBundle(const QString &executableFolder)
{
    return enclosingBundle(executableFolder);
}

} // namespace brevastol::ClientSelfUpdate
