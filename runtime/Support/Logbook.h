#pragma once

#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QFile;

namespace brevastol {

// A lower raw value is more severe.
enum class LogLevel { error = 0, warning = 1, info = 2, debug = 3 };

QList<LogLevel> allLogLevels();
QString logLevelName(LogLevel level);
// The name in capitals, padded to seven characters.
QString logLevelLabel(LogLevel level);
// "error", "info" and "debug" give those levels; anything else, and nothing, gives warning.
LogLevel logLevelFromName(const std::optional<QString> &name);
std::optional<LogLevel> logLevelFromRawValue(int rawValue);
QJsonValue logLevelToJson(LogLevel level);
// Refuses anything but the integers 0 to 3 with a BrevastolError.
LogLevel logLevelFromJson(const QJsonValue &value);

// The process-wide log: keeps the last 500 entries, tells one observer, and
// appends every recorded entry to a daily file once installed.
class Logbook {
public:
    struct Entry {
        QDateTime date;
        LogLevel level = LogLevel::info;
        QString subsystem;
        QString message;

        // "yyyy-MM-dd HH:mm:ss.SSS  LEVEL    subsystem: message" in local time.
        QString line() const;
        bool operator==(const Entry &) const = default;
    };
    using Observer = std::function<void(const Entry &)>;

    static constexpr int recentLimit = 500;
    static constexpr int keptFiles = 14;

    Logbook();
    ~Logbook();
    Logbook(const Logbook &) = delete;
    Logbook &operator=(const Logbook &) = delete;

    static Logbook &shared();

    // Sets the folder and process name of the log files. Without a folder the
    // user's log folder for the bundle identifier is used.
    void install(const QString &bundleIdentifier, const QString &name,
                 const std::optional<QString> &folder = std::nullopt);

    void error(const QString &message, const QString &subsystem);
    void warning(const QString &message, const QString &subsystem);
    void info(const QString &message, const QString &subsystem);
    void debug(const QString &message, const QString &subsystem);
    void write(const Entry &entry);

    LogLevel level() const;
    void setLevel(LogLevel level);
    Observer observer() const;
    void setObserver(Observer observer);
    QList<Entry> tail() const;
    std::optional<QString> folder() const;
    QString fileName() const;

    // Where a process logs by default: the XDG state folder followed by the bundle identifier.
    static std::optional<QString> defaultFolder(const QString &bundleIdentifier);

private:
    void appendToFile(const Entry &entry);
    void prune(const QString &folder);

    mutable std::mutex m_lock;
    LogLevel m_level = LogLevel::warning;
    Observer m_observer;
    QList<Entry> m_recent;
    std::optional<QString> m_folder;
    QString m_fileName = QStringLiteral("brevastol");
    QString m_openedDay;
    std::unique_ptr<QFile> m_handle;
};

} // namespace brevastol
