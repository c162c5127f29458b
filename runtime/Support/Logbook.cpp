/*
 * Filters log entries by level, keeps the newest in memory, appends them to a file per day and
 * then passes them to an observer. The four level methods build an entry with the current time and
 * hand it to write(), where all of this happens. One mutex guards the level, observer, recent
 * entries and file state. Until install() has set a folder, entries reach only memory and the
 * observer.
 */
#include "Support/Logbook.h"

#include "Support/BrevastolError.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <algorithm>

namespace brevastol {

namespace {

struct LevelInfo {
    const char *name;
    const char *label;
};

// Indexed by the raw value of LogLevel, so the order here must match the enum.
const LevelInfo kLevels[] = {
    {"error", "ERROR  "},
    {"warning", "WARNING"},
    {"info", "INFO   "},
    {"debug", "DEBUG  "},
};

QString dayText(const QDateTime &date)
{
    return date.toLocalTime().toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

QList<LogLevel> allLogLevels() { return {LogLevel::error, LogLevel::warning, LogLevel::info, LogLevel::debug}; }
QString logLevelName(LogLevel level) { return QString::fromLatin1(kLevels[int(level)].name); }
QString logLevelLabel(LogLevel level) { return QString::fromLatin1(kLevels[int(level)].label); }

LogLevel logLevelFromName(const std::optional<QString> &name)
{
    if (name) {
        // Warning is left out because the fallback below returns it anyway.
        for (LogLevel level : {LogLevel::error, LogLevel::info, LogLevel::debug}) {
            if (*name == logLevelName(level))
                return level;
        }
    }
    return LogLevel::warning;
}

std::optional<LogLevel> logLevelFromRawValue(int rawValue)
{
    if (rawValue < 0 || rawValue > 3)
        return std::nullopt;
    return static_cast<LogLevel>(rawValue);
}

QJsonValue logLevelToJson(LogLevel level) { return int(level); }

LogLevel logLevelFromJson(const QJsonValue &value)
{
    const double number = value.toDouble(-1);
    // The round trip through int refuses fractions: 2.5 becomes 2 and no longer matches. A whole
    // number such as 7 passes here but has no level, so it ends in the throw as well.
    if (value.isDouble() && number == double(int(number))) {
        if (auto level = logLevelFromRawValue(int(number)))
            return *level;
    }
    throw BrevastolError(QStringLiteral("“%@” is not a log level."), {value.toVariant().toString()});
}

QString Logbook::Entry::line() const
{
    return date.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + QStringLiteral("  ")
        + logLevelLabel(level) + QStringLiteral("  ") + subsystem + QStringLiteral(": ") + message;
}

Logbook::Logbook() = default;
Logbook::~Logbook() = default;

Logbook &Logbook::shared()
{
    static Logbook instance;
    return instance;
}

std::optional<QString> Logbook::defaultFolder(const QString &bundleIdentifier)
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    // A relative path is ignored as if the variable were unset, since the log's place would
    // otherwise depend on the working directory.
    if (state.isEmpty() || !QDir::isAbsolutePath(state)) {
        const QString home = QDir::homePath();
        // QDir::homePath() falls back to the root folder when no home is known; no folder is then
        // chosen rather than one under the root.
        if (home.isEmpty() || home == QDir::rootPath())
            return std::nullopt;
        state = home + QStringLiteral("/.local/state");
    }
    return QDir(state).filePath(bundleIdentifier);
}

void Logbook::install(const QString &bundleIdentifier, const QString &name, const std::optional<QString> &folder)
{
    const std::optional<QString> chosen = folder ? folder : defaultFolder(bundleIdentifier);
    if (!chosen)
        return;
    {
        // Dropping the open handle together with the old names makes the next entry open a file in
        // the new folder. The lock keeps a concurrent write() from seeing a mix of old and new.
        std::lock_guard guard(m_lock);
        m_handle.reset();
        m_openedDay.clear();
        m_fileName = name;
        m_folder = chosen;
    }
    if (QDir().mkpath(*chosen))
        QFile::setPermissions(*chosen, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    prune(*chosen);
}

void Logbook::prune(const QString &folder)
{
    QDir dir(folder);
    if (!dir.exists())
        return;
    // The limit covers all .log files in the folder, whatever name they start with.
    QStringList logs = dir.entryList({QStringLiteral("*.log")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    if (logs.size() <= keptFiles)
        return;
    std::sort(logs.begin(), logs.end()); // code-unit order, so the oldest days of a name come first
    // With 16 logs and 14 kept, the first two in sorted order are removed.
    for (qsizetype i = 0; i < logs.size() - keptFiles; ++i)
        dir.remove(logs.at(i));
}

void Logbook::error(const QString &message, const QString &subsystem)
{
    write({QDateTime::currentDateTime(), LogLevel::error, subsystem, message});
}

void Logbook::warning(const QString &message, const QString &subsystem)
{
    write({QDateTime::currentDateTime(), LogLevel::warning, subsystem, message});
}

void Logbook::info(const QString &message, const QString &subsystem)
{
    write({QDateTime::currentDateTime(), LogLevel::info, subsystem, message});
}

void Logbook::debug(const QString &message, const QString &subsystem)
{
    write({QDateTime::currentDateTime(), LogLevel::debug, subsystem, message});
}

void Logbook::write(const Entry &entry)
{
    Observer observer;
    {
        // Because a lower value is more severe, level info drops debug (3 > 2), while level error
        // still lets warnings through.
        std::lock_guard guard(m_lock);
        // Errors and warnings are always recorded; info and debug only when the level asks for them.
        if (entry.level > LogLevel::warning && entry.level > m_level)
            return;
        m_recent.append(entry);
        if (m_recent.size() > recentLimit)
            m_recent.remove(0, m_recent.size() - recentLimit);
        // The copy keeps the callback alive for the call below even if another thread replaces it
        // meanwhile.
        observer = m_observer;
        appendToFile(entry);
    }
    // Outside the lock, so an observer may log or read the tail itself.
    if (observer)
        observer(entry);
}

// Expects the caller to hold m_lock and must not take it again, since std::mutex is not recursive.
void Logbook::appendToFile(const Entry &entry)
{
    if (!m_folder)
        return;
    const QString day = dayText(entry.date);
    // The day comes from the entry's date, so the first entry after local midnight opens a new
    // file. A failed open leaves the handle null, and the next entry tries again.
    if (day != m_openedDay || !m_handle) {
        m_handle.reset();
        auto file = std::make_unique<QFile>(
            QDir(*m_folder).filePath(m_fileName + QLatin1Char('-') + day + QStringLiteral(".log")));
        if (file->open(QIODevice::WriteOnly | QIODevice::Append))
            m_handle = std::move(file);
        m_openedDay = day;
    }
    if (m_handle) {
        m_handle->write((entry.line() + QLatin1Char('\n')).toUtf8());
        // Flushing after each entry hands the line to the system at once, so it is not lost in the
        // buffer if the process crashes.
        m_handle->flush();
    }
}

LogLevel Logbook::level() const
{
    std::lock_guard guard(m_lock);
    return m_level;
}

void Logbook::setLevel(LogLevel level)
{
    std::lock_guard guard(m_lock);
    m_level = level;
}

Logbook::Observer Logbook::observer() const
{
    std::lock_guard guard(m_lock);
    return m_observer;
}

void Logbook::setObserver(Observer observer)
{
    std::lock_guard guard(m_lock);
    m_observer = std::move(observer);
}

QList<Logbook::Entry> Logbook::tail() const
{
    std::lock_guard guard(m_lock);
    return m_recent;
}

std::optional<QString> Logbook::folder() const
{
    std::lock_guard guard(m_lock);
    return m_folder;
}

QString Logbook::fileName() const
{
    std::lock_guard guard(m_lock);
    return m_fileName;
}

} // namespace brevastol
