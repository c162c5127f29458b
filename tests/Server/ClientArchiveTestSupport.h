/*
 * Turns a list of entries into the bytes of a zip without touching the disk. application()
 * supplies the entries of a minimal application folder, and zipOf() writes any such list in the
 * given order, taking paths and link targets as they are, without checking them.
 */
#pragma once

// Zip archives for the tests of the client's self-update, made with libarchive: whole
// applications, and entries that no honest archive holds.

#include <QByteArray>
#include <QList>
#include <QString>

#include <archive.h>
#include <archive_entry.h>

namespace brevastol::test {

// A folder ignores both content and mode.
struct Entry {
    enum class Kind { file, folder, link };
    QString path;
    Kind kind = Kind::file;
    // A file's bytes, or a link's target.
    QByteArray content;
    int mode = 0644;
};

inline QByteArray zipOf(const QList<Entry> &entries)
{
    // libarchive writes into this fixed block and does not enlarge it, so a finished archive has
    // to fit into 8 MiB.
    QByteArray buffer(8 * 1024 * 1024, '\0');
    size_t used = 0;
    archive *writer = archive_write_new();
    archive_write_set_format_zip(writer);
    archive_write_open_memory(writer, buffer.data(), size_t(buffer.size()), &used);
    for (const Entry &entry : entries) {
        archive_entry *header = archive_entry_new();
        archive_entry_set_pathname_utf8(header, entry.path.toUtf8().constData());
        switch (entry.kind) {
        case Entry::Kind::file:
            archive_entry_set_filetype(header, AE_IFREG);
            // The size has to be in the header before the bytes are written.
            archive_entry_set_size(header, entry.content.size());
            break;
        case Entry::Kind::folder:
            archive_entry_set_filetype(header, AE_IFDIR);
            break;
        case Entry::Kind::link:
            archive_entry_set_filetype(header, AE_IFLNK);
            archive_entry_set_symlink_utf8(header, entry.content.constData());
            break;
        }
        archive_entry_set_perm(header, entry.kind == Entry::Kind::folder ? 0755 : entry.mode);
        archive_write_header(writer, header);
        if (entry.kind == Entry::Kind::file && !entry.content.isEmpty())
            archive_write_data(writer, entry.content.constData(), size_t(entry.content.size()));
        archive_entry_free(header);
    }
    // Closing writes the zip's directory at the end, so the used length is final only now and the
    // buffer may be cut to it.
    archive_write_close(writer);
    archive_write_free(writer);
    buffer.resize(qsizetype(used));
    return buffer;
}

inline QList<Entry> application(const QString &name, const QByteArray &program)
{
    // The program is marked executable with 0755; the property list keeps the default 0644.
    return {{name + QStringLiteral("/Contents/MacOS/Shop"), Entry::Kind::file, program, 0755},
            {name + QStringLiteral("/Contents/Info.plist"), Entry::Kind::file, "<plist/>"},
            {name + QStringLiteral("/Contents/Resources/Payload"), Entry::Kind::folder, {}}};
}

} // namespace brevastol::test
