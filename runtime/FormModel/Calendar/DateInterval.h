#pragma once

#include <QDateTime>

namespace brevastol {

// A span of time from start to end; the end is never before the start.
struct DateInterval {
    QDateTime start;
    QDateTime end;

    DateInterval() = default;
    DateInterval(QDateTime start, QDateTime end) : start(std::move(start)), end(std::move(end)) {}

    // In milliseconds.
    qint64 duration() const { return start.msecsTo(end); }
    bool operator==(const DateInterval &other) const { return start == other.start && end == other.end; }
};

} // namespace brevastol
