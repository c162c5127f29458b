#pragma once

#include "Data/Backups/BackupService.h"
#include "Data/Backups/DatabaseBackup.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace brevastol {

// What the backup window shows and does, without widgets: its state, the headline
// worked out from it, the texts of its rows, and the user's operations. A view draws it
// and answers its questions (Prompts); the running application's backup window and the
// server's backups pane are two such views over the same content. Main thread only.
class BackupWindowContent {
public:
    using RestoreAction = std::function<void(const QString &package, const std::optional<QString> &password)>;

    enum class Tint { orange, green };

    // What the headline shows.
    struct Headline {
        // The name of a system symbol.
        QString symbol;
        Tint tint = Tint::green;
        QString headline;
        QString detail;

        bool operator==(const Headline &) const = default;
    };

    // The questions the content asks its user. A view answers them with its dialogs;
    // a missing answer is a cancelled question.
    struct Prompts {
        // A protected backup's password, possibly empty; nothing when cancelled.
        std::function<std::optional<QString>()> askForPassword;
        // "Replace everything with this backup?"
        std::function<bool(const DatabaseBackup::Info &backup)> confirmRestore;
        // The folder chosen in an open panel; nothing when cancelled.
        std::function<std::optional<QString>()> chooseFolder;
        // The password typed twice; nothing when cancelled.
        std::function<std::optional<std::pair<QString, QString>>()> askNewPassword;
        // Runs the work after the current event, so a working state is on screen first.
        std::function<void(std::function<void()> work)> later;
    };

    BackupWindowContent(std::shared_ptr<BackupService> service, RestoreAction restore);
    ~BackupWindowContent();
    BackupWindowContent(const BackupWindowContent &) = delete;
    BackupWindowContent &operator=(const BackupWindowContent &) = delete;

    BackupService &service() const { return *m_service; }

    // --- The view state

    bool hasOwnPassword = false;
    // Newest first.
    QList<DatabaseBackup::Info> backups;
    // The selected row's package.
    std::optional<QString> selection;
    // The window's copy; a change of either control stores it whole.
    BackupService::Settings settings;
    std::optional<QString> message;
    // A problem hides a message that is still set.
    std::optional<QString> problem;
    bool isWorking = false;

    Prompts prompts;
    // Told after every change of the state above that an operation made.
    std::function<void()> changed;

    // --- What is shown

    std::optional<DatabaseBackup::Info> newest() const;
    // At the service's present time.
    Headline state() const;
    static Headline state(const BackupService::Settings &settings, const std::optional<DatabaseBackup::Info> &newest,
                          const QDateTime &now, const QTimeZone &zone);
    // A number of seconds as an age: "just now", "%@ minutes ago", "%@ hours ago", "%@ days ago".
    static QString ago(double seconds);
    // The newest backup under the headline: date and time, " · ", "protected" or the records.
    static QString summary(const DatabaseBackup::Info &backup, const QTimeZone &zone);
    // A row's first line: the date, abbreviated, and the time.
    static QString rowTitle(const DatabaseBackup::Info &backup, const QTimeZone &zone);
    // A row's second line, piece by piece: protection or records, size, and the version when known.
    static QStringList rowFacts(const DatabaseBackup::Info &backup);
    // The status line: the problem, else the message; and whether it is a problem.
    std::optional<std::pair<QString, bool>> status() const;
    QString folderName() const;
    QString folderParent() const;

    // --- What the user does

    void reload();
    void backUpNow();
    void restoreSelected();
    void chooseFolder();
    void showFolder();
    void setOwnPassword();
    void removeOwnPassword();
    void setAutomatic(bool isAutomatic);
    // Text typed into the number field: a whole number in the user's notation, raised to
    // 1 when below; anything else changes nothing. Answers whether it was taken.
    bool commitKeep(const QString &text);

    // The date formats of the window, in the user's locale and the given zone.
    static QString dateText(const QDateTime &moment, bool longDate, const QTimeZone &zone);

private:
    void notify();
    void finishBackUp();
    static QString errorText(const std::exception &error);

    std::shared_ptr<BackupService> m_service;
    RestoreAction m_restore;
    std::shared_ptr<const void> m_lifetime = std::make_shared<int>(0);
};

} // namespace brevastol
