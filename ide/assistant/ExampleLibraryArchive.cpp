#include "assistant/ExampleLibraryArchive.h"

#include "Support/BrevastolError.h"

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

using Reader = std::unique_ptr<struct archive, decltype(&archive_read_free)>;
using Writer = std::unique_ptr<struct archive, decltype(&archive_write_free)>;
using EntryHandle = std::unique_ptr<archive_entry, decltype(&archive_entry_free)>;

// 2026-01-01 00:00 UTC: archives written twice from the same files are the same bytes.
constexpr time_t fixedMoment = 1767225600;

BrevastolError unpackFailure(const QString &detail)
{
    return BrevastolError(QStringLiteral("The example could not be unpacked."), {}, detail);
}

BrevastolError unpackFailure(struct archive *archive)
{
    const char *why = archive_error_string(archive);
    return unpackFailure(why ? QString::fromUtf8(why) : QStringLiteral("libarchive gave no reason"));
}

BrevastolError leadsOutside(const QString &path)
{
    return unpackFailure(QStringLiteral("the entry \"%1\" leads outside the example's folder").arg(path));
}

Reader openReader(const QByteArray &archive)
{
    Reader reader(archive_read_new(), archive_read_free);
    if (!reader)
        throw unpackFailure(QStringLiteral("libarchive could not start"));
    archive_read_support_format_zip(reader.get());
    if (archive_read_open_memory(reader.get(), archive.constData(), size_t(archive.size())) != ARCHIVE_OK)
        throw unpackFailure(reader.get());
    return reader;
}

QString pathOf(archive_entry *entry)
{
    if (const char *utf8 = archive_entry_pathname_utf8(entry))
        return QString::fromUtf8(utf8);
    const char *name = archive_entry_pathname(entry);
    return name ? QFile::decodeName(name) : QString();
}

// Where a relative link target leads from the folder `start`; none when it climbs above
// the unpacked folder.
std::optional<QStringList> resolved(QStringList components, const QString &relative)
{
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

void checkEntry(archive_entry *entry)
{
    const QString path = pathOf(entry);
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')))
        throw leadsOutside(path);
    const QStringList components = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (components.contains(QStringLiteral("..")) || archive_entry_hardlink(entry))
        throw leadsOutside(path);
    switch (archive_entry_filetype(entry)) {
    case AE_IFREG:
    case AE_IFDIR:
        return;
    case AE_IFLNK: {
        const char *utf8 = archive_entry_symlink_utf8(entry);
        const char *plain = archive_entry_symlink(entry);
        const QString target = utf8 ? QString::fromUtf8(utf8) : (plain ? QFile::decodeName(plain) : QString());
        if (target.isEmpty() || target.startsWith(QLatin1Char('/'))
            || !resolved(components.mid(0, components.size() - 1), target))
            throw leadsOutside(path);
        return;
    }
    default:
        throw unpackFailure(QStringLiteral("the entry \"%1\" is neither a file, a folder nor a link").arg(path));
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
            throw unpackFailure(reader);
        if (archive_write_data_block(writer, block, size, offset) < ARCHIVE_WARN)
            throw unpackFailure(writer);
    }
}

// Links once more as the file system resolves them, chains included.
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

BrevastolError writeFailure(const QString &path, struct archive *archive)
{
    const char *why = archive_error_string(archive);
    return BrevastolError(QStringLiteral("The example archive “%@” could not be written."), {path},
                          why ? QString::fromUtf8(why) : QString());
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
            throw unpackFailure(reader.get());
    }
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
        archive_entry_set_perm(entry, archive_entry_perm(entry) & 0777);
        if (archive_write_header(writer.get(), entry) < ARCHIVE_WARN)
            throw unpackFailure(writer.get());
        if (archive_entry_filetype(entry) == AE_IFREG && archive_entry_size(entry) > 0)
            copyData(reader.get(), writer.get());
        if (archive_write_finish_entry(writer.get()) < ARCHIVE_WARN)
            throw unpackFailure(writer.get());
    }
    if (status != ARCHIVE_EOF)
        throw unpackFailure(reader.get());
    if (archive_write_close(writer.get()) < ARCHIVE_WARN)
        throw unpackFailure(writer.get());
    checkLinks(folder);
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
        if (archive_write_header(writer.get(), entry.get()) < ARCHIVE_WARN)
            throw writeFailure(path, writer.get());
        if (!item.data.isEmpty() && archive_write_data(writer.get(), item.data.constData(), size_t(item.data.size())) < 0)
            throw writeFailure(path, writer.get());
    }
    if (archive_write_close(writer.get()) != ARCHIVE_OK)
        throw writeFailure(path, writer.get());
}

QList<Entry> entriesOf(const QString &folder)
{
    const QDir root = QFileInfo(folder).absoluteDir();
    QList<Entry> entries{{root.relativeFilePath(QFileInfo(folder).absoluteFilePath()) + QLatin1Char('/'), {}, {}}};
    QDirIterator walk(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                      QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QFileInfo info(walk.next());
        const QString relative = root.relativeFilePath(info.absoluteFilePath());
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
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) { return a.path < b.path; });
    return entries;
}

} // namespace brevastol::ExampleLibraryArchive
