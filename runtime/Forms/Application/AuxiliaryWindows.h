#pragma once

#include <QDateTime>
#include <QImage>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace brevastol {

class BackupService;

// The windows of a running application that show no form.
enum class AuxiliaryWindow { about, backups };

// What the about window shows.
struct AboutDetails {
    QString name;
    QString version;
    qint64 build = 0;
    std::optional<QDateTime> builtAt;
    QString copyright;
    QString aboutText;
    qint64 dataModelVersion = 0;
    // A null image: the program's own icon.
    QImage icon;

    bool operator==(const AboutDetails &) const = default;
};

// The about and backup windows. The running application decides when one opens, comes
// forward or closes; the host builds and shows them. Main thread only.
class AuxiliaryWindows {
public:
    // Asks for a restore of the backup at that location, with the password the user gave.
    using RestoreRequest = std::function<void(const QString &backupLocation, const std::optional<QString> &password)>;

    virtual ~AuxiliaryWindows() = default;

    // Until the user or close() closes it.
    virtual bool isOpen(AuxiliaryWindow window) const = 0;
    virtual void bringToFront(AuxiliaryWindow window) = 0;
    virtual void close(AuxiliaryWindow window) = 0;
    // A new about window: titled and closable, without a visible title, movable by its
    // background, centred, active and in front.
    virtual void openAbout(const AboutDetails &details) = 0;
    // A new window titled "Backups" (660 × 540 points, centred, active and in front) over
    // the application's backups. Choosing a backup to restore calls `restore`.
    virtual void openBackups(std::shared_ptr<BackupService> service, RestoreRequest restore) = 0;
};

} // namespace brevastol
