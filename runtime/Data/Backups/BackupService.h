#pragma once

#include "Data/Backups/DatabaseBackup.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QTimeZone>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace brevastol {

class CancelToken;
class DatabaseSession;

// One running application's backups: where they go on this computer, when the
// automatic one at quit is due, which packages rotation keeps, and the backup password
// of the user's own. Writing and reading a package is DatabaseBackup's work.
//
// Nothing is cached: the settings are read from "backup-settings.json" at every access,
// so the backup window, scripts and the automatic backup see each other's last write.
// Used from one thread at a time.
class BackupService {
public:
    // The per-installation settings, kept in "backup-settings.json" beside the standard folder.
    struct Settings {
        bool isAutomatic = true;
        // Rotation treats any value below 1 as 1.
        std::int64_t keep = 10;
        // None: the standard folder.
        std::optional<QString> folderPath;
        // Stamped by the automatic backup, also when it had to fall back.
        std::optional<QDateTime> lastAutomaticBackup;
        // Why the last automatic backup went to the standard folder instead of the chosen one.
        std::optional<QString> lastFallbackReason;

        Settings() = default;
        Settings(bool isAutomatic, std::int64_t keep, std::optional<QString> folderPath)
            : isAutomatic(isAutomatic), keep(keep), folderPath(std::move(folderPath))
        {
        }

        bool operator==(const Settings &) const = default;

        // The file's bytes: sorted keys, pretty-printed, dates as seconds since
        // 2001-01-01 UTC, "/" written as "\/", absent fields left out.
        QByteArray encoded() const;
        // Nothing when the bytes are not such an object or a key has the wrong type.
        static std::optional<Settings> decoded(const QByteArray &bytes);
    };

    // The keyring item of the user's backup password; tests put a keyring of their own here.
    struct PasswordKeeper {
        std::function<std::optional<QString>()> read;
        // Both throw a BrevastolError when the keyring refuses.
        std::function<void(const QString &password)> store;
        std::function<void()> remove;
    };

    // What the service takes from the computer it runs on.
    struct Environment {
        // "Backups" in the application's data folder; its parent holds the settings file.
        QString standardFolder;
        // The running application's own folder, where no backup may go.
        QString applicationBundle;
        // The time that dated package names are made of.
        std::function<QDateTime()> now;
        // The zone of dated names and of "the same day".
        QTimeZone timeZone;
        PasswordKeeper passwords;
    };

    // The user's data folder, the identifier and "Backups"; the folder of the running
    // program (of its bundle when it lies in one); the system clock and time zone; the
    // application's keyring item.
    static Environment standardEnvironment(const QString &applicationIdentifier);

    BackupService(std::shared_ptr<DatabaseSession> session, QString applicationIdentifier, QString applicationVersion);
    BackupService(std::shared_ptr<DatabaseSession> session, QString applicationIdentifier, QString applicationVersion,
                  Environment environment);

    const QString &applicationIdentifier() const { return m_applicationIdentifier; }
    const QString &applicationVersion() const { return m_applicationVersion; }
    DatabaseSession &session() const { return *m_session; }
    const Environment &environment() const { return m_environment; }
    void setEnvironment(Environment environment) { m_environment = std::move(environment); }
    QString applicationName;

    // One backup: at the destination (the package itself), else in the chosen folder
    // under a dated name, which is then rotated. Without a password the stored one is
    // used, if any. Throws the write's error or the token's cancellation; nothing else
    // happens then.
    DatabaseBackup::Info backUp(const std::optional<QString> &destination = std::nullopt,
                                const std::optional<QString> &password = std::nullopt,
                                const std::shared_ptr<CancelToken> &cancelToken = {});
    // Every package in the chosen and the standard folder, newest first.
    QList<DatabaseBackup::Info> list(const std::shared_ptr<CancelToken> &cancelToken = {}) const;

    // The defaults when the file is missing or unreadable.
    Settings settings() const;
    // Never fails: a file that cannot be written leaves the previous one.
    void setSettings(const Settings &settings);
    QString settingsFilePath() const;

    QString chosenFolder() const;
    const QString &standardFolder() const { return m_environment.standardFolder; }
    // Checks the folder (not the application's own, not the database's own, writable)
    // and makes it the chosen one; throws the check's BrevastolError.
    void useFolder(const QString &folder);
    // Removes the packages beyond `keep` in the folder, newest kept; removals that fail are skipped.
    void rotate(const QString &folder);

    // The automatic backup at quit: only when automatic backups are on, something changed
    // in this run and none was made on the day of `now`. A chosen folder that fails falls
    // back to the standard folder and records why. Never throws.
    std::optional<DatabaseBackup::Info> backUpAutomaticallyIfDue(const QDateTime &now);

    void noteChange() { m_hasUnsavedHistory = true; }
    bool hasChangesSinceLastBackup() const { return m_hasUnsavedHistory; }

    // Whether the package opens with that password.
    bool opens(const QString &package, const QString &password) const;

    std::optional<QString> ownPassword() const;
    // Both throw a BrevastolError when the keyring refuses; an empty password removes it.
    void setOwnPassword(const QString &password);
    void removeOwnPassword();

    // "yyyy-MM-dd-HHmmss.brevastolbackup" of the moment in the service's time zone.
    QString datedName(const QDateTime &moment) const;

    // The live database file and its key (none: plain), for whoever serves or restores it
    // without reaching into the data layer's connection.
    QString liveDatabasePath() const;
    std::optional<DatabaseKey> liveKey() const;

private:
    DatabaseBackup::Info write(const QString &package, const std::optional<QString> &password,
                               const std::shared_ptr<CancelToken> &cancelToken = {});

    std::shared_ptr<DatabaseSession> m_session;
    QString m_applicationIdentifier;
    QString m_applicationVersion;
    Environment m_environment;
    bool m_hasUnsavedHistory = false;
};

} // namespace brevastol
