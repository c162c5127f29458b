#pragma once

#include <QString>
#include <cstdint>

namespace brevastol {

// File operations on backup packages: folders holding "data.sqlite",
// "files.sqlite" and a note, or a bare database file read as a package.
namespace BackupPackage {

// The data database of a package: "data.sqlite" inside it when it is a folder,
// otherwise the file itself.
QString database(const QString &path);
// Removes whatever is at the destination, then makes a copy-on-write clone where
// the file system can, a full copy otherwise. Throws when neither works.
void cloneOrCopy(const QString &from, const QString &to);
// A folder: the sizes of its direct entries added up; a file: its size; 0 when unreadable.
std::int64_t byteSize(const QString &path);

} // namespace BackupPackage

} // namespace brevastol
