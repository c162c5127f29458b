/*
 * Turns a folder into a list of entries, the list into a zip file, and a zip's bytes back into
 * files. entriesOf() reads the files whole and sorts by path; write() hands the list to libarchive
 * in the order given, so identical bytes depend on that sort as well as on the fixed date.
 * unpack() leaves the reading and checking to SafeUnpacking and supplies the errors for it to
 * raise.
 */
#include "assistant/ExampleLibraryArchive.h"

#include "Support/BrevastolError.h"
#include "Support/SafeUnpacking.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace brevastol::ExampleLibraryArchive {

namespace {

using Writer = std::unique_ptr<struct archive, decltype(&archive_write_free)>;
using EntryHandle = std::unique_ptr<archive_entry, decltype(&archive_entry_free)>;

// 2026-01-01 00:00 UTC: archives written twice from the same files are the same bytes.
constexpr time_t fixedMoment = 1767225600;

BrevastolError unpackFailure(const QString &detail)
{
    return BrevastolError(QStringLiteral("The example could not be unpacked."), {}, detail);
}

BrevastolError leadsOutside(const QString &path)
{
    return unpackFailure(QStringLiteral("the entry \"%1\" leads outside the example's folder").arg(path));
}

// Copies the reason out of the libarchive handle, so it must be called while the handle is still
// alive. libarchive may have no reason to give, and the detail is then empty.
BrevastolError writeFailure(const QString &path, struct archive *archive)
{
    const char *why = archive_error_string(archive);
    return BrevastolError(QStringLiteral("The example archive “%@” could not be written."), {path},
                          why ? QString::fromUtf8(why) : QString());
}

} // namespace

void unpack(const QByteArray &archive, const QString &folder)
{
    SafeUnpacking::unpack(archive, folder,
                          {[](const QString &reason) {
                               return unpackFailure(reason.isEmpty() ? QStringLiteral("libarchive gave no reason") : reason);
                           },
                           &leadsOutside,
                           [](const QString &path) {
                               return unpackFailure(
                                   QStringLiteral("the entry \"%1\" is neither a file, a folder nor a link").arg(path));
                           }});
}

void write(const QString &path, const QList<Entry> &entries)
{
    const Writer writer(archive_write_new(), archive_write_free);
    if (!writer)
        throw BrevastolError(QStringLiteral("The example archive “%@” could not be written."), {path});
    archive_write_set_format_zip(writer.get());
    if (archive_write_open_filename(writer.get(), QFile::encodeName(path).constData()) != ARCHIVE_OK)
        throw writeFailure(path, writer.get());
    for (const Entry &item : entries) {
        const EntryHandle entry(archive_entry_new(), archive_entry_free);
        archive_entry_set_pathname_utf8(entry.get(), item.path.toUtf8().constData());
        archive_entry_set_mtime(entry.get(), fixedMoment, 0);
        // The target is tested first: an entry that has one is a link, even if its path ends in
        // "/". Modes are fixed per kind, so the build machine's permissions never reach the
        // archive.
        if (!item.linkTarget.isEmpty()) {
            archive_entry_set_filetype(entry.get(), AE_IFLNK);
            archive_entry_set_perm(entry.get(), 0755);
            archive_entry_set_symlink_utf8(entry.get(), item.linkTarget.toUtf8().constData());
        } else if (item.path.endsWith(QLatin1Char('/'))) {
            archive_entry_set_filetype(entry.get(), AE_IFDIR);
            archive_entry_set_perm(entry.get(), 0755);
        } else {
            archive_entry_set_filetype(entry.get(), AE_IFREG);
            archive_entry_set_perm(entry.get(), 0644);
            archive_entry_set_size(entry.get(), item.data.size());
        }
        // A warning (-20) still leaves a usable entry; ARCHIVE_FAILED (-25) and ARCHIVE_FATAL
        // (-30) lie below it and end the writing.
        if (archive_write_header(writer.get(), entry.get()) < ARCHIVE_WARN)
            throw writeFailure(path, writer.get());
        if (!item.data.isEmpty() && archive_write_data(writer.get(), item.data.constData(), size_t(item.data.size())) < 0)
            throw writeFailure(path, writer.get());
    }
    // Closing writes the zip's central directory, so it can still fail. Left to the handle's
    // deleter, that failure would go unnoticed.
    if (archive_write_close(writer.get()) != ARCHIVE_OK)
        throw writeFailure(path, writer.get());
}

QList<Entry> entriesOf(const QString &folder)
{
    const QDir root = QFileInfo(folder).absoluteDir();
    QList<Entry> entries{{root.relativeFilePath(QFileInfo(folder).absoluteFilePath()) + QLatin1Char('/'), {}, {}}};
    // Hidden and System bring in dot files and dangling links. Linked folders are not entered, as
    // FollowSymlinks is not set.
    QDirIterator walk(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                      QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QFileInfo info(walk.next());
        const QString relative = root.relativeFilePath(info.absoluteFilePath());
        // Must come before isDir(), which follows links. Qt answers the target as an absolute
        // path, so it is made relative to the link's own folder: Notes/a/link to
        // /build/Notes/b/file becomes "../b/file".
        if (info.isSymLink()) {
            entries.append({relative, {}, info.dir().relativeFilePath(info.symLinkTarget())});
        } else if (info.isDir()) {
            entries.append({relative + QLatin1Char('/'), {}, {}});
        } else {
            QFile file(info.filePath());
            if (!file.open(QIODevice::ReadOnly))
                throw BrevastolError(QStringLiteral("The example archive “%@” could not be written."), {folder},
                                     file.errorString());
            entries.append({relative, file.readAll(), {}});
        }
    }
    // Directory order differs between file systems. A folder's path is a prefix of the paths below
    // it, so it sorts ahead of its contents.
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) { return a.path < b.path; });
    return entries;
}

} // namespace brevastol::ExampleLibraryArchive
