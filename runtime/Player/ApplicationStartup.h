#pragma once

#include "Data/DatabaseSession.h"
#include "SQLite/DatabaseKey.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace brevastol {

class ApplicationRuntime;
struct ApplicationPayload;
class ProjectSettings;

// The steps a built application takes at start-up before it becomes a player or a server:
// finding its bundle's resources, loading its payload, placing the starting data,
// bringing the database to its encryption and opening it with its migration. Both
// programs take the same steps; what each then builds on the session is its own.
namespace ApplicationStartup {

// Contents/Resources of the bundle whose Contents/MacOS folder is the executable's folder;
// the current folder "." when the program does not run from a bundle.
QString resourcesFolder(const QString &executableFolder);
// "Payload" in the resources folder.
QString payloadFolder(const QString &executableFolder);
// A text of the bundle's Info.plist; none outside a bundle or for a key it lacks.
std::optional<QString> infoValue(const QString &executableFolder, const QString &key);
// "BrevastolBuildDate" of the bundle read as an ISO 8601 date; none when absent or unreadable.
std::optional<QDateTime> buildDate(const QString &executableFolder);

// Loads the payload of the bundle around the executable's folder.
ApplicationPayload loadPayload(const QString &executableFolder);

// Puts the starting data in place when there is starting data and no file at the path.
// The bytes go to a temporary file in the same folder, are written through to the disk and
// only then renamed to the path, never over a file that appeared meanwhile; a failed write
// leaves no database behind. Answers whether it placed the data; throws the file system's
// sentence when it could not.
bool placeStartingData(const std::optional<QByteArray> &startingData, const QString &databasePath);

// The session of the database file, with what bringing it to its encryption said.
struct OpenedDatabase {
    std::shared_ptr<DatabaseSession> session;
    // A sentence for people when the file was encrypted or decrypted on the way.
    std::optional<QString> conversion;
};

// Brings the file (and its files database) to the wanted encryption with the settings'
// derived key, opens it, migrates it to the payload's data model (safety copies in the
// backup directory, asking the consent function when it is given) and sets the largest
// attachment the settings allow. Throws the encryption's, the connection's or the
// migration's error, or MigrationDeclined.
// `converted`, when given, hears what bringing the file to its encryption said as soon as
// it is done, before the file is opened: the conversion stands even when opening fails.
OpenedDatabase openDatabase(const ApplicationPayload &payload, const QString &databasePath,
                            const QString &backupDirectory, bool encrypted,
                            const DatabaseSession::MigrationConsent &consent = {},
                            const DatabaseSession::MigrationProgress &progress = {},
                            const std::function<void(const QString &sentence)> &converted = {});

// Makes the interface language of the settings current: the one the application was built
// in, else the system's.
void useInterfaceLanguage(const ProjectSettings &settings);

// Makes the program show itself as the built application, never as the player: the name
// in window titles, dialogs and the window class, the desktop file name (the bundle
// identifier given) and the window icon from the payload's icon picture. Does nothing
// outside a program with a display.
void presentAs(const ApplicationPayload &payload, const QString &bundleIdentifier);

// The running application of a built application over its session, not yet started and
// without a window system: the payload's forms, menu bar and reports translated into the
// interface language now in use, with the script texts of that language, and the
// application's name, version, build, copyright, about text and icon (the settings' icon
// asset; none when there is no such asset or it is no picture).
std::shared_ptr<ApplicationRuntime> makeRuntime(std::shared_ptr<DatabaseSession> session,
                                                const ApplicationPayload &payload,
                                                const std::optional<QString> &userReportsFolder,
                                                const QString &applicationIdentifier);

} // namespace ApplicationStartup

} // namespace brevastol
