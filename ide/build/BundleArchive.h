#pragma once

#include <QString>

namespace brevastol {

// Archives of built applications, written without any outside tool.
namespace BundleArchive {

// Writes the folder as a zip archive whose one top entry is the folder itself (its last
// name), keeping every file's mode and every link as a link. The archive is written beside
// its final name and only takes that name once it is whole. Throws BrevastolError.
void writeZip(const QString &folder, const QString &archive);

} // namespace BundleArchive

} // namespace brevastol
