#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>
#include <QUuid>

namespace brevastol {

// Appointments as the text of an iCalendar file: one calendar holding one event per
// appointment, lines folded at 75 bytes and ended with CR LF.
namespace CalendarFile {

// One appointment to write. A "to" before "from" counts as ending at "from".
struct Entry {
    QUuid id;
    QDateTime from;
    QDateTime to;
    bool isAllDay = false;
    QString title;
    // Empty notes or location: the event has none.
    QString notes;
    QString location;
};

// The name the file is handed out under.
QString fileName();

// The whole file. Timed events are written in UTC; all-day events as dates of the
// given time zone (the user's own by default), ending on the day after the last day
// they cover on screen (CalendarLayout::lastDay).
QString text(const QList<Entry> &entries, const QDateTime &stamp, const QString &productName,
             const QTimeZone &timeZone = QTimeZone::systemTimeZone());
// The same as the UTF-8 bytes of the file.
QByteArray data(const QList<Entry> &entries, const QDateTime &stamp, const QString &productName,
                const QTimeZone &timeZone = QTimeZone::systemTimeZone());

// A text value with iCalendar's escapes: backslash, line breaks, ";" and ",".
QString escaped(const QString &value);
// A content line broken into lines of at most 75 bytes (continuations start with a
// blank), never inside a user-perceived character.
QString folded(const QString &line);

} // namespace CalendarFile

} // namespace brevastol
