#include "Support/MemoryFootprint.h"

#include <QFile>
#include <QHash>
#include <unistd.h>

namespace brevastol {

namespace {

// The "Name:   1234 kB" lines of a /proc file, in bytes.
QHash<QByteArray, qint64> kilobyteFields(const QString &path)
{
    QHash<QByteArray, qint64> fields;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fields;
    // /proc files report a size of 0, so atEnd() cannot be trusted; readAll reads to the real end.
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray &line : lines) {
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QList<QByteArray> parts = line.mid(colon + 1).simplified().split(' ');
        if (parts.size() != 2 || parts[1] != "kB")
            continue;
        bool ok = false;
        const qint64 kilobytes = parts[0].toLongLong(&ok);
        if (ok)
            fields.insert(line.left(colon), kilobytes * 1024);
    }
    return fields;
}

} // namespace

std::optional<qint64> MemoryFootprint::footprintFromProcFile(const QString &path)
{
    const auto fields = kilobyteFields(path);
    // smaps_rollup: anonymous pages in memory plus those swapped out, the nearest
    // thing Linux has to a task's own physical footprint.
    if (fields.contains("Anonymous") && fields.contains("Swap"))
        return fields.value("Anonymous") + fields.value("Swap");
    // status: the same figures as older kernels give them.
    if (fields.contains("RssAnon"))
        return fields.value("RssAnon") + fields.value("VmSwap");
    return std::nullopt;
}

std::optional<qint64> MemoryFootprint::current()
{
    if (auto bytes = footprintFromProcFile(QStringLiteral("/proc/self/smaps_rollup")))
        return bytes;
    return footprintFromProcFile(QStringLiteral("/proc/self/status"));
}

qint64 MemoryFootprint::machine()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages > 0 && pageSize > 0)
        return qint64(pages) * qint64(pageSize);
    return kilobyteFields(QStringLiteral("/proc/meminfo")).value("MemTotal", 0);
}

MemoryFootprint::Trend MemoryFootprint::trend(const QList<qint64> &samples, double thresholdPercent)
{
    if (samples.size() < 6)
        return Trend::watching;
    const qsizetype third = samples.size() / 3;
    qint64 firstSum = 0;
    qint64 lastSum = 0;
    for (qsizetype i = 0; i < third; ++i) {
        firstSum += samples[i];
        lastSum += samples[samples.size() - third + i];
    }
    const qint64 firstMean = firstSum / third;
    const qint64 lastMean = lastSum / third;
    if (firstMean <= 0)
        return Trend::watching;
    const double change = double(lastMean - firstMean) / double(firstMean) * 100.0;
    if (change > thresholdPercent)
        return Trend::rising;
    if (change < -thresholdPercent)
        return Trend::falling;
    return Trend::steady;
}

QString MemoryFootprint::readable(std::optional<qint64> bytes)
{
    if (!bytes || *bytes <= 0)
        return QStringLiteral("—");
    const double mebibytes = double(*bytes) / 1048576.0;
    // asprintf formats in the C locale, so the decimal separator is always a point.
    if (mebibytes < 1024)
        return QString::asprintf("%.0f MB", mebibytes);
    return QString::asprintf("%.2f GB", mebibytes / 1024.0);
}

} // namespace brevastol
