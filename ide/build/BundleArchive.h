#pragma once

#include <QString>
#include <QStringList>

namespace brevastol {

// Archives of built applications, written without any outside tool.
namespace BundleArchive {

enum class Format { zip, tarGz };

// Writes the folder as a zip archive whose one top entry is the folder itself (its last
// name), keeping every file's mode and every link as a link. The archive is written beside
// its final name and only takes that name once it is whole. Throws BrevastolError.
void writeZip(const QString &folder, const QString &archive);

// The same for several folders in either format: with `top` empty each folder is a top
// entry of its own; otherwise they all lie in one folder of that name, which the archive
// holds as its one top entry. An earlier file of the archive's name stays until the new one
// is whole.
void write(const QStringList &folders, const QString &archive, Format format, const QString &top = {});

} // namespace BundleArchive

} // namespace brevastol
