#pragma once

#include "Support/Logbook.h"

#include <QObject>
#include <QVariantMap>

namespace brevastol {

// Where the log book's warnings and errors reach the project windows: the notification
// `brevastolLogEntry`, whose user information holds "line" (the entry's log line) and
// "level" (0 for an error, 1 for a warning). Every project window listens and appends the
// line to its own console. Lives on the main thread.
class LogEntryCenter : public QObject {
    Q_OBJECT
public:
    static inline const QString lineKey = QStringLiteral("line");
    static inline const QString levelKey = QStringLiteral("level");

    static LogEntryCenter &shared();

    // Posts the notification at once; main thread only.
    void post(const QVariantMap &userInfo);
    // The log book's observer, called on whichever thread wrote the entry: keeps errors
    // and warnings of every subsystem but "script" and posts them on the main thread
    // after the current event, in the order they were written.
    static void forward(const Logbook::Entry &entry);

signals:
    void brevastolLogEntry(const QVariantMap &userInfo);

private:
    LogEntryCenter() = default;
};

} // namespace brevastol
