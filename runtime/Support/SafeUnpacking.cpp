/*
 * Turns a zip held in memory into files on disk in two passes over the same bytes. The first pass
 * reads entry headers only and puts each through checkEntry, so a refused name or link target
 * stops the work before the folder is even made. The second opens a new reader and feeds each
 * entry to libarchive's disk writer. Once that writer is closed, checkLinks resolves the links on
 * the real file system. Every failure leaves as an exception built by the caller's Sentences; one
 * thrown after the first pass leaves the entries written so far in place.
 */
#include "Support/SafeUnpacking.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <archive.h>
#include <archive_entry.h>
#include <memory>
#include <optional>

namespace brevastol {

namespace {

using Reader = std::unique_ptr<struct archive, decltype(&archive_read_free)>;
using Writer = std::unique_ptr<struct archive, decltype(&archive_write_free)>;

// The text belongs to the archive handle, which is freed while the exception unwinds, so it is
// copied into a QString first.
QString reasonOf(struct archive *archive)
{
    const char *why = archive ? archive_error_string(archive) : nullptr;
    return why ? QString::fromUtf8(why) : QString();
}

// The reader works on the caller's bytes without copying them, so `archive` must outlive it. Zip
// is the one format enabled; other data ends in `damaged`.
Reader openReader(const QByteArray &archive, const SafeUnpacking::Sentences &sentences)
{
    Reader reader(archive_read_new(), archive_read_free);
    if (!reader)
        throw sentences.damaged(QStringLiteral("libarchive could not start"));
    archive_read_support_format_zip(reader.get());
    if (archive_read_open_memory(reader.get(), archive.constData(), size_t(archive.size())) != ARCHIVE_OK)
        throw sentences.damaged(reasonOf(reader.get()));
    return reader;
}

// Both passes take names from here, so the name written is the name checked. An entry with no
// readable name gives an empty path, which checkEntry refuses.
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
    // From a/b, "../../c" gives c, while "../../../c" meets an empty list at its third ".." and is
    // refused.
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
void checkEntry(archive_entry *entry, const SafeUnpacking::Sentences &sentences)
{
    const QString path = pathOf(entry);
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')))
        throw sentences.leadsOutside(path);
    const QStringList components = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // Whole components are compared: "a..b" passes, but "a/../b" is refused although it would stay
    // inside.
    if (components.contains(QStringLiteral("..")) || archive_entry_hardlink(entry))
        throw sentences.leadsOutside(path);
    switch (archive_entry_filetype(entry)) {
    case AE_IFREG:
    case AE_IFDIR:
        return;
    case AE_IFLNK: {
        const char *utf8 = archive_entry_symlink_utf8(entry);
        const char *plain = archive_entry_symlink(entry);
        const QString target = utf8 ? QString::fromUtf8(utf8) : (plain ? QFile::decodeName(plain) : QString());
        // A link's target counts from the folder holding the link, so its own name is dropped:
        // a/b/link starts at a/b. This works on text alone and cannot follow a target that passes
        // through another link; checkLinks covers that.
        if (target.isEmpty() || target.startsWith(QLatin1Char('/'))
            || !resolved(components.mid(0, components.size() - 1), target))
            throw sentences.leadsOutside(path);
        return;
    }
    default:
        throw sentences.unsupported(path);
    }
}

void copyData(struct archive *reader, struct archive *writer, const SafeUnpacking::Sentences &sentences)
{
    for (;;) {
        const void *block = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        const int read = archive_read_data_block(reader, &block, &size, &offset);
        if (read == ARCHIVE_EOF)
            return;
        if (read != ARCHIVE_OK)
            throw sentences.damaged(reasonOf(reader));
        // libarchive's failure codes lie below ARCHIVE_WARN, so a mere warning while writing is
        // tolerated; while reading, anything but ARCHIVE_OK or the end throws.
        if (archive_write_data_block(writer, block, size, offset) < ARCHIVE_WARN)
            throw sentences.damaged(reasonOf(writer));
    }
}

// Links once more as the file system resolves them, chains of links included: each must
// lead to something that exists inside the folder.
void checkLinks(const QString &folder, const SafeUnpacking::Sentences &sentences)
{
    // The closing slash keeps /out from matching /out-old. It also refuses a link to the folder
    // itself, which checkEntry lets through.
    const QString root = QFileInfo(folder).canonicalFilePath() + QLatin1Char('/');
    // QDir::System is needed for broken links to be listed. Linked folders are not entered, and
    // links that were in the folder beforehand are checked too.
    QDirIterator entries(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QFileInfo entry(entries.next());
        if (!entry.isSymLink())
            continue;
        // Empty when the target does not exist.
        const QString target = entry.canonicalFilePath();
        if (target.isEmpty() || !target.startsWith(root))
            throw sentences.leadsOutside(QDir(folder).relativeFilePath(entry.filePath()));
    }
}

} // namespace

void SafeUnpacking::unpack(const QByteArray &archive, const QString &folder, const Sentences &sentences)
{
    {
        const Reader reader = openReader(archive, sentences);
        archive_entry *entry = nullptr;
        int status = ARCHIVE_OK;
        while ((status = archive_read_next_header(reader.get(), &entry)) == ARCHIVE_OK)
            checkEntry(entry, sentences);
        // A warning on a header also ends the loop, so it refuses the archive here.
        if (status != ARCHIVE_EOF)
            throw sentences.damaged(reasonOf(reader.get()));
    }
    if (!QDir().mkpath(folder))
        throw sentences.damaged(QStringLiteral("the folder could not be made"));

    // A reader only moves forward, so the second pass needs a new one.
    const Reader reader = openReader(archive, sentences);
    const Writer writer(archive_write_disk_new(), archive_write_free);
    // The names are checked above; libarchive's own guards stay on as a second line.
    archive_write_disk_set_options(writer.get(), ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_PERM
                                                     | ARCHIVE_EXTRACT_SECURE_SYMLINKS
                                                     | ARCHIVE_EXTRACT_SECURE_NODOTDOT);
    // Names become absolute here, so libarchive's option to refuse absolute paths cannot be among
    // those set above.
    const QString prefix = QDir(folder).absolutePath() + QLatin1Char('/');
    archive_entry *entry = nullptr;
    int status = ARCHIVE_OK;
    while ((status = archive_read_next_header(reader.get(), &entry)) == ARCHIVE_OK) {
        archive_entry_set_pathname_utf8(entry, (prefix + pathOf(entry)).toUtf8().constData());
        // Never set-user-id, set-group-id or sticky from a file that came from outside.
        archive_entry_set_perm(entry, archive_entry_perm(entry) & 0777);
        if (archive_write_header(writer.get(), entry) < ARCHIVE_WARN)
            throw sentences.damaged(reasonOf(writer.get()));
        if (archive_entry_filetype(entry) == AE_IFREG && archive_entry_size(entry) > 0)
            copyData(reader.get(), writer.get(), sentences);
        if (archive_write_finish_entry(writer.get()) < ARCHIVE_WARN)
            throw sentences.damaged(reasonOf(writer.get()));
    }
    if (status != ARCHIVE_EOF)
        throw sentences.damaged(reasonOf(reader.get()));
    // Closing applies folder permissions and times that libarchive held back, so it has to come
    // before the links are checked.
    if (archive_write_close(writer.get()) < ARCHIVE_WARN)
        throw sentences.damaged(reasonOf(writer.get()));
    checkLinks(folder, sentences);
}

} // namespace brevastol
