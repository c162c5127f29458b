/*
 * Turns the folder of a running executable into an opened database session and an application
 * runtime. The folder leads to the enclosing bundle, the bundle to its payload, and the payload's
 * settings then steer the later steps. Those steps are separate functions that share no object of
 * their own, so the caller keeps the order: choose the interface language, place the starting
 * data, open the database, then build the runtime on the session. The language and the
 * application's name are the exceptions, being kept for the whole process by RuntimeText and Qt.
 * Failures to place the data leave as exceptions, while a missing bundle or key gives an empty
 * optional.
 */
#include "Player/ApplicationStartup.h"

#include "Scripting/Engine/ScriptContext.h"
#include "Data/Backups/DatabaseEncryption.h"
#include "Forms/Application/ApplicationRuntime.h"
#include "Player/ApplicationPayload.h"
#include "Project/ProjectSettings.h"
#include "Support/BrevastolError.h"
#include "Support/BrevastolVersion.h"
#include "Support/RuntimeText.h"
#include "Translations/TranslationApplication.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QImage>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace brevastol::ApplicationStartup {

namespace {

BrevastolError fileError(const QString &path, const QString &reason)
{
    return BrevastolError(QStringLiteral("The starting data could not be written to “%@”."), {path}, reason);
}

// Renames without replacing: a file that appeared at the path meanwhile stays as it was.
bool renameIfFree(const QString &from, const QString &to, QString &reason)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    // RENAME_NOREPLACE makes the check for an existing name and the rename one step in the kernel,
    // so no other program can slip a file in between.
    if (renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    // EINVAL and ENOSYS mean that the file system or the kernel does not offer this kind of
    // rename, so the link below is tried. Another error, such as EEXIST for a taken name, is
    // final.
    if (errno != EINVAL && errno != ENOSYS) {
        reason = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // A file system without that rename: a new hard link refuses an existing name too.
    if (::link(source.constData(), target.constData()) != 0) {
        reason = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    ::unlink(source.constData());
    return true;
}

} // namespace

QString resourcesFolder(const QString &executableFolder)
{
    if (const std::optional<QString> bundle = enclosingBundle(executableFolder))
        return QDir(*bundle).filePath(QStringLiteral("Contents/Resources"));
    return QStringLiteral(".");
}

QString payloadFolder(const QString &executableFolder)
{
    return QDir(resourcesFolder(executableFolder)).filePath(ApplicationPayload::folderName());
}

std::optional<QString> infoValue(const QString &executableFolder, const QString &key)
{
    const std::optional<QString> bundle = enclosingBundle(executableFolder);
    if (!bundle)
        return std::nullopt;
    const QHash<QString, QString> values = propertyListStrings(QDir(*bundle).filePath(QStringLiteral("Contents/Info.plist")));
    const auto found = values.constFind(key);
    // A key that is there with an empty text still counts as found; only a key the file lacks
    // gives nothing.
    if (found == values.constEnd())
        return std::nullopt;
    return *found;
}

std::optional<QDateTime> buildDate(const QString &executableFolder)
{
    const std::optional<QString> text = infoValue(executableFolder, QStringLiteral("BrevastolBuildDate"));
    if (!text)
        return std::nullopt;
    const QDateTime date = QDateTime::fromString(*text, Qt::ISODateWithMs);
    if (!date.isValid())
        return std::nullopt;
    // The offset in the text is respected before the conversion: a time of 12:00 at +02:00 comes
    // out as 10:00 UTC. A text without an offset is read as local time.
    return date.toUTC();
}

ApplicationPayload loadPayload(const QString &executableFolder)
{
    return ApplicationPayload::load(payloadFolder(executableFolder));
}

bool placeStartingData(const std::optional<QByteArray> &startingData, const QString &databasePath)
{
    // exists() follows a symbolic link and answers no for one whose target is missing. The second
    // test catches that case, so a link somebody placed at the path is left alone too.
    if (!startingData || QFileInfo(databasePath).exists() || QFileInfo(databasePath).isSymLink())
        return false;
    const QFileInfo target(databasePath);
    // The temporary file lies in the database's own folder because neither a rename nor a hard
    // link works across file systems.
    QTemporaryFile temporary(target.absoluteDir().filePath(QStringLiteral(".") + target.fileName()
                                                           + QStringLiteral(".XXXXXX")));
    if (!temporary.open())
        throw fileError(databasePath, temporary.errorString());
    // The bytes must be on the disk before the name appears. Renamed earlier, a power cut could
    // leave a database file with missing content, and the next start would take it for the user's
    // data and not replace it.
    if (temporary.write(*startingData) != startingData->size() || !temporary.flush()
        || ::fsync(temporary.handle()) != 0)
        throw fileError(databasePath, temporary.errorString());
    QString reason;
    if (!renameIfFree(temporary.fileName(), databasePath, reason)) {
        // Somebody else's database that appeared meanwhile is theirs to keep.
        if (QFileInfo(databasePath).exists())
            return false;
        throw fileError(databasePath, reason);
    }
    // The bytes now live under the database's name, so the temporary file gives up its automatic
    // removal. On the failing paths above that removal still clears the leftover.
    temporary.setAutoRemove(false);
    return true;
}

OpenedDatabase openDatabase(const ApplicationPayload &payload, const QString &databasePath,
                            const QString &backupDirectory, bool encrypted,
                            const DatabaseSession::MigrationConsent &consent,
                            const DatabaseSession::MigrationProgress &progress,
                            const std::function<void(const QString &sentence)> &converted)
{
    const ProjectSettings &settings = payload.settings;
    const std::optional<DatabaseKey> key = encrypted ? settings.saltedDatabaseKey() : std::nullopt;
    OpenedDatabase opened;
    // The derived key is handed over a second time whatever is wanted: with encrypted false the
    // wanted key is absent, yet a file that is still encrypted can be read only with its key.
    opened.conversion =
        DatabaseEncryption::bring(databasePath, key, settings.saltedDatabaseKey(), backupDirectory);
    // When the open below throws, the caller never receives the result, so this call is the one
    // way the sentence still reaches it.
    if (opened.conversion && converted)
        converted(*opened.conversion);
    opened.session = DatabaseSession::open(databasePath, payload.schema, backupDirectory, key, consent, progress);
    // Reached only when opening and migrating did not throw.
    DatabaseEncryption::databaseWasOpened(databasePath, backupDirectory);
    opened.session->largestAttachment = settings.largestAttachment();
    return opened;
}

void useInterfaceLanguage(const ProjectSettings &settings)
{
    // makeRuntime asks RuntimeText for the language in use, so this has to run before it, and
    // before the first translated text is shown.
    RuntimeText::use(settings.language().value_or(RuntimeText::systemLanguage()));
}

void presentAs(const ApplicationPayload &payload, const QString &bundleIdentifier)
{
    // The cast gives null both without an application object and with one that has no display,
    // such as a plain QCoreApplication.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    const ProjectSettings &settings = payload.settings;
    // The window class is made from the application name when the first window appears.
    QCoreApplication::setApplicationName(settings.name);
    QGuiApplication::setApplicationDisplayName(settings.name);
    QGuiApplication::setDesktopFileName(bundleIdentifier);
    if (!settings.iconFile)
        return;
    // An icon name without an asset gives empty bytes and thus a null image, and the window icon
    // is then left as it was.
    const QImage icon = QImage::fromData(payload.assets.value(*settings.iconFile));
    if (!icon.isNull())
        QGuiApplication::setWindowIcon(QIcon(QPixmap::fromImage(icon)));
}

std::shared_ptr<ApplicationRuntime> makeRuntime(std::shared_ptr<DatabaseSession> session,
                                                const ApplicationPayload &payload,
                                                const std::optional<QString> &userReportsFolder,
                                                const QString &applicationIdentifier)
{
    const ProjectSettings &settings = payload.settings;
    const RuntimeText::Language language = RuntimeText::language();
    const TranslationApplication::Applied shown =
        TranslationApplication::applied(payload.forms, payload.menuBar, payload.reports, payload.translations, language,
                                        settings.baseLanguage());
    // Forms, reports and the menu bar come from the translated copies; scripts, assets, searches
    // and styles go in as the payload holds them.
    auto runtime = std::make_shared<ApplicationRuntime>(
        std::move(session), shown.forms, payload.scripts, payload.assets, shown.reports, payload.searches,
        shown.menuBar, payload.styles, userReportsFolder, std::nullopt, applicationIdentifier, settings.version,
        settings.variables());
    runtime->setScriptTexts(payload.translations.scriptTexts(language, settings.baseLanguage()));
    // Set while nothing has been started yet, so the limit already holds for the first script.
    runtime->script().setTimeLimit(settings.scriptTimeLimit());
    runtime->setApplicationName(settings.name);
    runtime->setApplicationVersion(settings.version);
    runtime->setApplicationBuild(settings.buildNumber);
    runtime->setApplicationCopyright(settings.copyright);
    runtime->applicationAboutText = settings.aboutText();
    if (settings.iconFile) {
        if (const auto found = payload.assets.constFind(*settings.iconFile); found != payload.assets.constEnd())
            runtime->iconImage = QImage::fromData(*found);
    }
    return runtime;
}

} // namespace brevastol::ApplicationStartup
