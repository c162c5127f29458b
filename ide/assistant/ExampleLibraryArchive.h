#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace brevastol {

// The zip archives the example projects ship in: written when Brevastol is built, read
// when a developer copies an example. Unpacking refuses what a server's client update is
// refused for: an absolute path, a path that climbs out with "..", a hard link, and a
// link that leads outside the folder.
namespace ExampleLibraryArchive {

// One entry to write: a file (its bytes), a folder (a path ending in "/") or, with a
// target, a symbolic link.
struct Entry {
    QString path;
    QByteArray data;
    QString linkTarget;

    bool operator==(const Entry &other) const = default;
};

// Unpacks the zip archive's bytes into the folder, which must exist. Every entry is
// checked before anything is written, and every link once more afterwards. Throws a
// BrevastolError whose technical detail is libarchive's reason, or names the entry
// refused.
void unpack(const QByteArray &archive, const QString &folder);

// Writes the entries as a zip archive, in the given order, every entry dated the same
// fixed moment so the same entries always give the same bytes. Throws a BrevastolError.
void write(const QString &path, const QList<Entry> &entries);

// Every file and folder below `folder` (the folder's own name as the top level), sorted
// by path. Links are kept as links.
QList<Entry> entriesOf(const QString &folder);

} // namespace ExampleLibraryArchive

} // namespace brevastol
