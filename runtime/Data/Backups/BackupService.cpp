/*
 * Writes backups of the session's live database, on request or automatically once per calendar
 * day, and limits how many packages a folder keeps. A backup takes its folder from the settings
 * and its password from the caller or the environment, goes through write(), then clears the flag
 * for unsaved history; the folder is rotated unless the caller named the destination. The
 * automatic path falls back from a chosen folder to the standard one. Settings are read from disk
 * at each use, so changing them means reading, editing and writing the whole set.
 */
#include "Data/Backups/BackupService.h"

#include "Data/Backups/BackupPassword.h"
#include "Data/DatabaseSession.h"
#include "Data/Presets/PresetFolder.h"
#include "SQLite/SQLiteConnection.h"
#include "Support/BrevastolError.h"
#include "Support/JsonWriter.h"
#include "Support/Logbook.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonValue>
#include <QLocale>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

namespace brevastol {

namespace {

const QString logSubsystem = QStringLiteral("backup");
const QString settingsFileName = QStringLiteral("backup-settings.json");
const QString probeFileName = QStringLiteral(".brevastol-write-test");
// 2001-01-01 00:00:00 UTC, the origin of the dates in the settings file.
constexpr qint64 referenceMilliseconds = 978307200000;
// Dates further out than this cannot be a moment of any backup.
constexpr double furthestSeconds = 1.0e11;

// Makes paths comparable as text: absolute, without "." and ".." parts or doubled slashes. An
// empty path stays empty, which useFolder() takes as having no bundle to guard.
QString standardized(const QString &path)
{
    if (path.isEmpty())
        return path;
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// The added slash makes only whole folder names match: "/opt/App/x" is inside "/opt/App",
// "/opt/App2" is not. Both paths must already be standardized.
bool isInside(const QString &path, const QString &folder)
{
    return path == folder || path.startsWith(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
}

QString messageOf(const std::exception &error)
{
    if (const auto *brevastolError = dynamic_cast<const BrevastolError *>(&error))
        return brevastolError->message();
    return QString::fromUtf8(error.what());
}

void removePackage(const QString &path)
{
    const QFileInfo info(path);
    // A link to a folder is deleted as a link; removing recursively through it would empty the
    // folder it points to.
    if (info.isDir() && !info.isSymLink())
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
}

QString bundleOfThisProgram()
{
    const QString executableFolder = QCoreApplication::applicationDirPath();
    if (executableFolder.isEmpty())
        return QString();
    // A built application keeps its executable in ‹Name›.app/Contents/MacOS/.
    QDir folder(executableFolder);
    // The folder moves up as the tests succeed, so "/x/Name.app/Contents/MacOS" ends at
    // "/x/Name.app". A test that fails halfway may leave it moved, hence the untouched
    // executableFolder is returned below.
    if (folder.dirName() == QLatin1String("MacOS") && folder.cdUp() && folder.dirName() == QLatin1String("Contents")
        && folder.cdUp())
        return folder.path();
    return executableFolder;
}

} // namespace

// MARK: Settings

QByteArray BackupService::Settings::encoded() const
{
    QJsonObject object{{QStringLiteral("isAutomatic"), isAutomatic}, {QStringLiteral("keep"), qint64(keep)}};
    if (folderPath)
        object.insert(QStringLiteral("folderPath"), *folderPath);
    if (lastAutomaticBackup) {
        // Seconds since the reference moment, with milliseconds as the fraction: 86400500 ms after
        // it is written as 86400.5.
        const qint64 milliseconds = lastAutomaticBackup->toMSecsSinceEpoch() - referenceMilliseconds;
        object.insert(QStringLiteral("lastAutomaticBackup"), double(milliseconds) / 1000.0);
    }
    if (lastFallbackReason)
        object.insert(QStringLiteral("lastFallbackReason"), *lastFallbackReason);
    // The file's form escapes the slash; outside texts JSON has no slash to escape.
    QByteArray bytes = JsonWriter::encode(object);
    bytes.replace("/", "\\/");
    return bytes;
}

// One member of the wrong type or out of range rejects the whole file, and settings() then uses
// the defaults throughout. A missing member keeps the default that Settings starts with; unknown
// members are ignored.
std::optional<BackupService::Settings> BackupService::Settings::decoded(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    // A member that is missing or null counts as absent.
    const auto member = [&object](const char *key) -> std::optional<QJsonValue> {
        const QJsonValue value = object.value(QLatin1String(key));
        if (value.isUndefined() || value.isNull())
            return std::nullopt;
        return value;
    };

    Settings settings;
    if (const auto value = member("isAutomatic")) {
        if (!value->isBool())
            return std::nullopt;
        settings.isAutomatic = value->toBool();
    }
    if (const auto value = member("keep")) {
        if (!value->isDouble())
            return std::nullopt;
        const QVariant number = value->toVariant();
        if (number.typeId() == QMetaType::LongLong || number.typeId() == QMetaType::Int) {
            settings.keep = number.toLongLong();
        } else {
            // A number held as a double passes only when whole: 3.0 gives 3, 2.5 is refused. The
            // limit lies just under 2^63, from where on the cast would be undefined.
            const double whole = value->toDouble();
            if (!std::isfinite(whole) || whole != std::trunc(whole) || std::fabs(whole) >= 9.2e18)
                return std::nullopt;
            settings.keep = std::int64_t(whole);
        }
    }
    if (const auto value = member("folderPath")) {
        if (!value->isString())
            return std::nullopt;
        settings.folderPath = value->toString();
    }
    if (const auto value = member("lastAutomaticBackup")) {
        if (!value->isDouble() || !std::isfinite(value->toDouble()) || std::fabs(value->toDouble()) > furthestSeconds)
            return std::nullopt;
        // 86400.5 becomes 978307200000 + 86400500 = 978393600500 ms. The range check above keeps
        // the sum far inside 64 bits, and rounding absorbs the small error of a decimal fraction
        // held in binary.
        settings.lastAutomaticBackup = QDateTime::fromMSecsSinceEpoch(
            referenceMilliseconds + std::llround(value->toDouble() * 1000.0), QTimeZone::utc());
    }
    if (const auto value = member("lastFallbackReason")) {
        if (!value->isString())
            return std::nullopt;
        settings.lastFallbackReason = value->toString();
    }
    return settings;
}

// MARK: Creation

BackupService::Environment BackupService::standardEnvironment(const QString &applicationIdentifier)
{
    Environment environment;
    environment.standardFolder = PresetFolder::userFolder(applicationIdentifier, QStringLiteral("Backups"));
    environment.applicationBundle = bundleOfThisProgram();
    environment.now = [] { return QDateTime::currentDateTimeUtc(); };
    environment.timeZone = QTimeZone::systemTimeZone();
    // These functions outlive the call, so each holds its own copy of the identifier.
    environment.passwords.read = [applicationIdentifier] { return BackupPassword::read(applicationIdentifier); };
    environment.passwords.store = [applicationIdentifier](const QString &password) {
        BackupPassword::store(password, applicationIdentifier);
    };
    environment.passwords.remove = [applicationIdentifier] { BackupPassword::remove(applicationIdentifier); };
    return environment;
}

// The identifier is copied, not moved, into the first argument: standardEnvironment() reads it
// too, and the order in which arguments are evaluated is not fixed.
BackupService::BackupService(std::shared_ptr<DatabaseSession> session, QString applicationIdentifier,
                             QString applicationVersion)
    : BackupService(std::move(session), applicationIdentifier, std::move(applicationVersion),
                    standardEnvironment(applicationIdentifier))
{
}

BackupService::BackupService(std::shared_ptr<DatabaseSession> session, QString applicationIdentifier,
                             QString applicationVersion, Environment environment)
    : m_session(std::move(session))
    , m_applicationIdentifier(std::move(applicationIdentifier))
    , m_applicationVersion(std::move(applicationVersion))
    , m_environment(std::move(environment))
{
}

// MARK: Writing and listing

QString BackupService::liveDatabasePath() const
{
    return m_session->connection().path();
}

std::optional<DatabaseKey> BackupService::liveKey() const
{
    return m_session->connection().key();
}

// The C locale keeps digits and layout independent of the user's language. The time is that of the
// environment's zone: two hours ahead of UTC, 22:15:30 UTC gives the next day's date and 001530.
QString BackupService::datedName(const QDateTime &moment) const
{
    return QLocale::c().toString(moment.toTimeZone(m_environment.timeZone), QStringLiteral("yyyy-MM-dd-HHmmss"))
        + DatabaseBackup::fileExtension;
}

// The step shared by requested and automatic backups. It neither clears m_hasUnsavedHistory nor
// rotates; callers do so after it returns, so a failed write leaves the flag set and older
// packages in place.
DatabaseBackup::Info BackupService::write(const QString &package, const std::optional<QString> &password,
                                          const std::shared_ptr<CancelToken> &cancelToken)
{
    return DatabaseBackup::write(m_session->connection(), package, password, m_applicationIdentifier,
                                 m_applicationVersion, m_session->schema().version, liveKey(), cancelToken);
}

DatabaseBackup::Info BackupService::backUp(const std::optional<QString> &destination,
                                           const std::optional<QString> &password,
                                           const std::shared_ptr<CancelToken> &cancelToken)
{
    const QString package = destination ? *destination : QDir(chosenFolder()).filePath(datedName(m_environment.now()));
    const std::optional<QString> protection = password ? password : ownPassword();
    DatabaseBackup::Info info = write(package, protection, cancelToken);
    m_hasUnsavedHistory = false;
    // Only the folder from the settings is pruned; a destination named by the caller keeps
    // whatever else is there.
    if (!destination)
        rotate(QFileInfo(package).absolutePath());
    return info;
}

QList<DatabaseBackup::Info> BackupService::list(const std::shared_ptr<CancelToken> &cancelToken) const
{
    QStringList folders{chosenFolder()};
    // Fallback backups land in the standard folder, so it is searched too. Comparing standardized
    // paths avoids listing it twice when it is also the chosen one.
    if (standardized(m_environment.standardFolder) != standardized(folders.first()))
        folders.append(m_environment.standardFolder);
    return DatabaseBackup::list(folders, liveKey(), cancelToken);
}

void BackupService::rotate(const QString &folder)
{
    // At least one package stays, even when the settings say 0 or less.
    const std::int64_t keep = std::max<std::int64_t>(1, settings().keep);
    QList<DatabaseBackup::Info> packages = DatabaseBackup::list({folder}, liveKey());
    // A folder may be shared with other applications; their packages are theirs to rotate.
    packages.removeIf([this](const DatabaseBackup::Info &info) {
        return !info.applicationIdentifier.isEmpty() && info.applicationIdentifier != m_applicationIdentifier;
    });
    // Relies on the order DatabaseBackup::list() returns: the first entries stay. With keep at 3
    // and five packages, those at index 3 and 4 are removed.
    for (qsizetype index = keep; index < packages.size(); ++index)
        removePackage(packages.at(index).url);
}

// MARK: Settings and folders

QString BackupService::settingsFilePath() const
{
    // Beside the standard folder, not in it: "/x/Backups" gives "/x/backup-settings.json". The
    // file therefore stays put when another folder is chosen.
    return QFileInfo(m_environment.standardFolder).absolutePath() + QLatin1Char('/') + settingsFileName;
}

// A file that is missing, unreadable or rejected by decoded() gives default settings, so callers
// need no error path.
BackupService::Settings BackupService::settings() const
{
    QFile file(settingsFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return Settings();
    return Settings::decoded(file.readAll()).value_or(Settings());
}

// The folder must exist before the atomic write. A BrevastolError is only logged, so a backup
// already written still counts when its settings cannot be saved.
void BackupService::setSettings(const Settings &settings)
{
    try {
        PresetFolder(QFileInfo(settingsFilePath()).absolutePath()).create();
        writeFileAtomically(settingsFilePath(), settings.encoded());
    } catch (const BrevastolError &error) {
        Logbook::shared().warning(QStringLiteral("The backup settings could not be written: ") + error.englishMessage(),
                                  logSubsystem);
    }
}

QString BackupService::chosenFolder() const
{
    const Settings current = settings();
    return current.folderPath ? *current.folderPath : m_environment.standardFolder;
}

// Refuses unsuitable folders before creating anything, then proves by writing that backups can
// arrive, and only then saves the choice; a refusal leaves the earlier settings in force.
void BackupService::useFolder(const QString &folder)
{
    const QString target = standardized(folder);
    const QString bundle = standardized(m_environment.applicationBundle);
    if (!bundle.isEmpty() && isInside(target, bundle))
        throw BrevastolError(QStringLiteral("That folder is inside the application itself, which is signed and read-only."));
    if (target == standardized(QFileInfo(m_session->connection().path()).absolutePath()))
        throw BrevastolError(QStringLiteral("That is the folder the database file itself is in. Anywhere else — a subfolder of it will do, and another disk is better."));

    std::error_code creation;
    std::filesystem::create_directories(std::filesystem::path(QFile::encodeName(target).toStdString()), creation);
    if (creation && !QFileInfo(target).isDir())
        throw BrevastolError(QStringLiteral("The folder “%@” could not be created."), {target},
                             QString::fromStdString(creation.message()));

    QFile probe(QDir(target).filePath(probeFileName));
    // QFile buffers what it writes, so a full disk may show only at the flush.
    const bool written = probe.open(QIODevice::WriteOnly | QIODevice::Truncate) && probe.write("ok", 2) == 2
                         && probe.flush();
    // Taken before close(), which clears the error text.
    const QString writeProblem = probe.errorString();
    probe.close();
    if (!written || !probe.remove())
        throw BrevastolError(QStringLiteral("Nothing can be written to that folder, so backups would not arrive there."),
                             {}, written ? probe.errorString() : writeProblem);

    Settings changed = settings();
    // The standard folder is stored as no path at all; backUpAutomaticallyIfDue() reads that
    // absence as having no other folder to fall back to.
    if (target == standardized(m_environment.standardFolder))
        changed.folderPath.reset();
    else
        changed.folderPath = target;
    changed.lastFallbackReason.reset();
    setSettings(changed);
}

// MARK: The automatic backup

std::optional<DatabaseBackup::Info> BackupService::backUpAutomaticallyIfDue(const QDateTime &now)
{
    const Settings before = settings();
    if (!before.isAutomatic || !m_hasUnsavedHistory)
        return std::nullopt;
    const QTimeZone &zone = m_environment.timeZone;
    // Compares calendar days in the environment's zone, not elapsed hours: after a backup at
    // 23:50, the next is due at 00:10, while one made at 00:10 holds off the next until midnight.
    if (before.lastAutomaticBackup && before.lastAutomaticBackup->toTimeZone(zone).date() == now.toTimeZone(zone).date())
        return std::nullopt;

    QString reason;
    try {
        DatabaseBackup::Info info = backUp();
        Settings after = settings();
        after.lastAutomaticBackup = now;
        after.lastFallbackReason.reset();
        setSettings(after);
        return info;
    } catch (const std::exception &error) {
        reason = messageOf(error);
    }

    if (!settings().folderPath) {
        // It already went to the standard folder: nothing is recorded, so the next quit tries again.
        Logbook::shared().warning(QStringLiteral("The automatic backup failed: ") + reason, logSubsystem);
        return std::nullopt;
    }
    std::optional<DatabaseBackup::Info> fallback;
    try {
        // Calls write() directly, because backUp() without a destination would go to the failed
        // folder again.
        fallback = write(QDir(m_environment.standardFolder).filePath(datedName(m_environment.now())), ownPassword());
    } catch (const std::exception &error) {
        Logbook::shared().warning(QStringLiteral("The automatic backup failed in both folders: ") + messageOf(error),
                                  logSubsystem);
    }
    Settings after = settings();
    after.lastAutomaticBackup = now;
    after.lastFallbackReason = reason;
    setSettings(after);
    if (!fallback)
        return std::nullopt;
    // write() leaves these steps to its caller, and the folder to prune here is the standard one,
    // not the chosen one.
    m_hasUnsavedHistory = false;
    rotate(m_environment.standardFolder);
    return fallback;
}

// MARK: Passwords

bool BackupService::opens(const QString &package, const QString &password) const
{
    // Tries a real read and drops the result. Every std::exception counts as a no, so the answer
    // does not tell a wrong password from an unreadable package.
    try {
        DatabaseBackup::read(package, password, liveKey());
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

std::optional<QString> BackupService::ownPassword() const
{
    // An environment may come without password functions; there is then no stored password, and
    // storing or removing one does nothing.
    if (!m_environment.passwords.read)
        return std::nullopt;
    return m_environment.passwords.read();
}

void BackupService::setOwnPassword(const QString &password)
{
    if (m_environment.passwords.store)
        m_environment.passwords.store(password);
}

void BackupService::removeOwnPassword()
{
    if (m_environment.passwords.remove)
        m_environment.passwords.remove();
}

} // namespace brevastol
