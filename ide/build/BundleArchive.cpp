/*
 * Packs one or more folders into a zip or a gzip-compressed tar with libarchive. write() checks
 * the folders, sets up the writer and hands each folder to addFolder(), which walks the tree and
 * calls add() for every entry found. libarchive passes its output to writeToFile(), which puts it
 * into a QSaveFile, so the target path changes only at the final commit. Errors leave as a
 * BrevastolError that names the archive.
 */
#include "build/BundleArchive.h"

#include "Support/BrevastolError.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <archive.h>
#include <archive_entry.h>
#include <climits>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace brevastol::BundleArchive {

namespace {

using Writer = std::unique_ptr<struct archive, decltype(&archive_write_free)>;
using Entry = std::unique_ptr<archive_entry, decltype(&archive_entry_free)>;

BrevastolError failure(const QString &archive, const QString &why)
{
    return BrevastolError(QStringLiteral("The archive “%@” could not be written."), {archive}, why);
}

// Takes the reason from the writer, so it must be called while the writer still exists. libarchive
// may have no message, which gives an empty reason.
BrevastolError failure(const QString &archive, struct archive *writer)
{
    const char *why = archive_error_string(writer);
    return failure(archive, why ? QString::fromUtf8(why) : QString());
}

// libarchive's write callback: a negative result reports failure, and a short count makes
// libarchive call again with the rest.
la_ssize_t writeToFile(struct archive *, void *file, const void *buffer, size_t length)
{
    const qint64 written = static_cast<QSaveFile *>(file)->write(static_cast<const char *>(buffer), qint64(length));
    return written < 0 ? -1 : la_ssize_t(written);
}

void add(struct archive *writer, const QString &archive, const QFileInfo &info, const QString &name)
{
    struct stat status {};
    const QByteArray path = QFile::encodeName(info.absoluteFilePath());
    // lstat describes a link itself; stat would describe its target, and the link branch below
    // would never be taken.
    if (::lstat(path.constData(), &status) != 0)
        throw failure(archive, QStringLiteral("“") + info.absoluteFilePath() + QStringLiteral("” cannot be read."));
    const Entry entry(archive_entry_new(), archive_entry_free);
    archive_entry_set_pathname_utf8(entry.get(), name.toUtf8().constData());
    archive_entry_set_mode(entry.get(), status.st_mode);
    archive_entry_set_mtime(entry.get(), status.st_mtim.tv_sec, status.st_mtim.tv_nsec);
    QByteArray contents;
    if (S_ISLNK(status.st_mode)) {
        QByteArray target(PATH_MAX, Qt::Uninitialized);
        const ssize_t length = ::readlink(path.constData(), target.data(), size_t(target.size()));
        if (length < 0)
            throw failure(archive, QStringLiteral("“") + info.absoluteFilePath() + QStringLiteral("” cannot be read."));
        // readlink adds no terminating zero. Truncating to the returned length supplies one, which
        // the C string call below needs.
        target.truncate(length);
        archive_entry_set_symlink(entry.get(), target.constData());
        archive_entry_set_size(entry.get(), 0);
    } else if (S_ISREG(status.st_mode)) {
        QFile file(info.absoluteFilePath());
        if (!file.open(QIODevice::ReadOnly))
            throw failure(archive, file.errorString());
        // The whole file is held in memory, and the size comes from the bytes read, not from
        // lstat, so header and data agree even if the file has just changed.
        contents = file.readAll();
        archive_entry_set_size(entry.get(), contents.size());
    } else {
        archive_entry_set_size(entry.get(), 0);
    }
    // Warnings pass; only results below ARCHIVE_WARN, failed or fatal, stop the archive.
    if (archive_write_header(writer, entry.get()) < ARCHIVE_WARN)
        throw failure(archive, writer);
    if (!contents.isEmpty() && archive_write_data(writer, contents.constData(), size_t(contents.size())) < 0)
        throw failure(archive, writer);
}

// Entry names start at the folder's own name: with folder "/out/App" and prefix "Set/", the file
// "/out/App/bin/run" becomes "Set/App/bin/run". The path must not end in a slash, since QFileInfo
// would then give an empty file name.
void addFolder(struct archive *writer, const QString &archive, const QString &folder, const QString &prefix)
{
    const QFileInfo top(folder);
    const QString root = prefix + top.fileName();
    add(writer, archive, top, root + QLatin1Char('/'));
    // Links are entries of their own and never followed, so the archive holds the bundle
    // exactly as it lies and nothing outside it.
    QDirIterator found(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                       QDirIterator::Subdirectories);
    QStringList paths;
    while (found.hasNext())
        paths.append(found.next());
    // The iterator promises no order. Sorting makes it repeatable and puts a folder before its
    // contents, as its path is a prefix of theirs.
    paths.sort();
    const QDir base(folder);
    for (const QString &path : paths) {
        const QFileInfo info(path);
        QString name = root + QLatin1Char('/') + base.relativeFilePath(path);
        // isDir() follows links, so a link to a folder has to be excluded here to keep its name
        // without the slash.
        if (info.isDir() && !info.isSymLink())
            name += QLatin1Char('/');
        add(writer, archive, info, name);
    }
}

} // namespace

void writeZip(const QString &folder, const QString &archive)
{
    write({folder}, archive, Format::zip);
}

void write(const QStringList &folders, const QString &archive, Format format, const QString &top)
{
    // Checked before the file is opened, so a wrong path fails before anything is written.
    for (const QString &folder : folders) {
        if (!QFileInfo(folder).isDir())
            throw failure(archive, QStringLiteral("“") + folder + QStringLiteral("” is not a folder."));
    }
    QSaveFile file(archive);
    if (!file.open(QIODevice::WriteOnly))
        throw failure(archive, file.errorString());

    // Declared after the file so that it is destroyed first: freeing an unfinished writer can
    // still call writeToFile().
    const Writer writer(archive_write_new(), archive_write_free);
    const bool ready = writer
                       && (format == Format::zip
                               ? archive_write_set_format_zip(writer.get()) == ARCHIVE_OK
                               : archive_write_set_format_pax_restricted(writer.get()) == ARCHIVE_OK
                                     && archive_write_add_filter_gzip(writer.get()) == ARCHIVE_OK);
    if (!ready)
        throw failure(archive, format == Format::zip ? QStringLiteral("The zip format is not available.")
                                                     : QStringLiteral("The tar.gz format is not available."));
    if (archive_write_open2(writer.get(), &file, nullptr, writeToFile, nullptr, nullptr) != ARCHIVE_OK)
        throw failure(archive, writer.get());

    QString prefix;
    if (!top.isEmpty()) {
        // The shared folder exists only in the archive: it gets the mode a new folder has.
        const Entry entry(archive_entry_new(), archive_entry_free);
        archive_entry_set_pathname_utf8(entry.get(), (top + QLatin1Char('/')).toUtf8().constData());
        archive_entry_set_mode(entry.get(), S_IFDIR | 0755);
        archive_entry_set_mtime(entry.get(), ::time(nullptr), 0);
        archive_entry_set_size(entry.get(), 0);
        if (archive_write_header(writer.get(), entry.get()) < ARCHIVE_WARN)
            throw failure(archive, writer.get());
        prefix = top + QLatin1Char('/');
    }
    for (const QString &folder : folders)
        addFolder(writer.get(), archive, folder, prefix);
    // Closing writes the format's ending through writeToFile(), so it has to come before the
    // commit. An exception before the commit leaves an existing archive as it was.
    if (archive_write_close(writer.get()) != ARCHIVE_OK)
        throw failure(archive, writer.get());
    if (!file.commit())
        throw failure(archive, file.errorString());
}

} // namespace brevastol::BundleArchive
