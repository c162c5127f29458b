#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace brevastol {

// Files that hold keys or secrets, readable by their owner only from the moment they exist.
namespace PrivateFile {

// Creates the folder and any missing parents; the folders made here get mode 0700.
// Throws BrevastolError "The folder “%@” could not be created." when that fails.
void makeFolder(const QString &path);

// Replaces the file whole or leaves it as it was. The bytes go into a new file beside it,
// created with mode 0600 before anything is written, flushed to the disk and then renamed
// over the old one, so no reader ever sees a partial file and no other user ever sees
// the contents. Throws BrevastolError "The file “%@” could not be written.".
void write(const QString &path, const QByteArray &contents);

// Moves a file that could not be used out of the way, to "‹name›.damaged-‹date›" in the
// same folder (the date in UTC as yyyyMMdd-HHmmss, with "-2", "-3", … added if that name
// is taken), and returns the new path. Throws BrevastolError "“%@” could not be moved to
// “%@”." when it cannot be moved, so a caller never writes over a file it could not keep.
QString setAside(const QString &path, const QDateTime &now = QDateTime::currentDateTimeUtc());

} // namespace PrivateFile

} // namespace brevastol
