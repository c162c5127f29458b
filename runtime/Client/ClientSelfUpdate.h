#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace brevastol {

// Replaces the running client application with the one a server hands out: checks the
// archive's signature before anything is written, unpacks it beside the running
// application, requires exactly one application in it, moves the running one aside, moves
// the new one into its folder and the old one to the trash. Then the new version starts
// and this one ends. Main thread only.
namespace ClientSelfUpdate {

// Installs the application of the archive over the bundle at `over` and answers the path
// of the installed application. Refuses, with nothing touched, an archive whose signature
// does not verify (when asked to check it), one that does not unpack, one with an entry
// that is an absolute path, climbs out with "..", or is a link leading outside the
// unpacked folder, and one that does not hold exactly one application. When the new
// application cannot be moved into place, the running one is moved back.
QString install(const QByteArray &archive, const QByteArray &signature, const QString &over, bool verifySignature);

// Starts the application at the path (the running program itself when the path is empty)
// as a new process, then ends this one whether or not the start succeeded.
void relaunch(const QString &application);

// The program file of an application bundle: its Info.plist's CFBundleExecutable, else
// the running program's own file name, in Contents/MacOS.
QString executableOf(const QString &application);

// The bundle the running program belongs to; none when it does not run from one.
std::optional<QString> runningBundle(const QString &executableFolder);

// The folder an archive is unpacked into holds nothing that leads outside it: every entry
// is checked before anything is written, and every link afterwards. Throws BrevastolError.
void unpack(const QByteArray &archive, const QString &folder);

} // namespace ClientSelfUpdate

} // namespace brevastol
