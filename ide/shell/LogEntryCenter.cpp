#include "shell/LogEntryCenter.h"

#include <QCoreApplication>

namespace brevastol {

LogEntryCenter &LogEntryCenter::shared()
{
    // The first caller may be a thread that logs: the centre belongs to the main thread all the same.
    static LogEntryCenter *const center = [] {
        auto *made = new LogEntryCenter;
        if (QCoreApplication *application = QCoreApplication::instance())
            made->moveToThread(application->thread());
        return made;
    }();
    return *center;
}

void LogEntryCenter::post(const QVariantMap &userInfo)
{
    emit brevastolLogEntry(userInfo);
}

void LogEntryCenter::forward(const Logbook::Entry &entry)
{
    if (entry.level != LogLevel::error && entry.level != LogLevel::warning)
        return;
    if (entry.subsystem == QLatin1String("script"))
        return;
    const QVariantMap userInfo{{lineKey, entry.line()}, {levelKey, int(entry.level)}};
    LogEntryCenter &center = shared();
    QMetaObject::invokeMethod(&center, [&center, userInfo] { center.post(userInfo); }, Qt::QueuedConnection);
}

} // namespace brevastol

#include "moc_LogEntryCenter.cpp"
