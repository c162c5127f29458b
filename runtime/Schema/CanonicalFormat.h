#pragma once

#include <QCalendar>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QTimeZone>
#include <chrono>
#include <optional>

namespace brevastol {

// The text forms in which dates and times are stored. Every point in time the
// system writes as text goes through timestampText, so stored values sort and
// compare as texts.
namespace CanonicalFormat {

inline constexpr QStringView date = u"yyyy-MM-dd";
inline constexpr QStringView time = u"HH:mm:ss";
inline constexpr QStringView timestamp = u"yyyy-MM-dd'T'HH:mm:ss.SSS'Z'";

// The Gregorian calendar read in UTC; Qt keeps the zone apart from the calendar.
struct UtcCalendar {
    QCalendar calendar;
    QTimeZone timeZone;
};
const UtcCalendar &utcCalendar();

QString timestampText(const QDateTime &moment);
// For points in time finer than a millisecond: rounds half a millisecond up, but
// never into the next second. (Nanosecond time points reach about 292 years either
// side of 1970.)
QString timestampText(std::chrono::sys_time<std::chrono::nanoseconds> moment);
// None unless the text has exactly the form timestampText writes.
std::optional<QDateTime> dateFromTimestampText(const QString &text);

} // namespace CanonicalFormat

} // namespace brevastol
