#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>
#include <optional>

namespace brevastol {

// How much memory this process uses, whether a series of such measurements is
// rising, and byte counts written for people (the server's status window).
namespace MemoryFootprint {

enum class Trend { watching, rising, steady, falling };

inline bool isRising(Trend trend) { return trend == Trend::rising; }

// The memory only this process holds: its anonymous pages, resident or swapped
// out, in bytes; none when the system does not tell.
std::optional<qint64> current();
// The same figure read from a given /proc file, in the formats of smaps_rollup
// and of status; none when the file is unreadable or lacks the figures.
std::optional<qint64> footprintFromProcFile(const QString &path);

// The machine's physical memory in bytes (0 when the system does not tell).
qint64 machine();

// Samples oldest first. Compares the mean of the first third with the mean of the
// last third; a change beyond ± thresholdPercent is rising or falling.
Trend trend(const QList<qint64> &samples, double thresholdPercent);

// "12 MB" below a gibibyte, "1.50 GB" from there on, "—" for nothing.
QString readable(std::optional<qint64> bytes);

} // namespace MemoryFootprint

} // namespace brevastol
