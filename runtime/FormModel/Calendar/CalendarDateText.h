#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>

namespace brevastol {

// Dates as the user's locale writes them for a template of date fields ("yMMMM",
// "EEEEdMMMMy", "Hmm"…): the locale picks the order, separators and words, the time
// zone the day and hour shown.
namespace CalendarDateText {

QString text(const QDateTime &date, const QString &skeleton, const QTimeZone &timeZone);

} // namespace CalendarDateText

} // namespace brevastol
