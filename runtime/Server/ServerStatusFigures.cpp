/*
 * Turns a statistics snapshot, a status source or plain values into the strings, colour choices
 * and chart geometry of the server's status window. The functions keep no state between calls: the
 * current time comes in as an argument, and only the default locale and the file sizes read from
 * disk are taken from outside. Samples are first grouped by time, by connection or by pixel row,
 * and the result is then shaped as text, points or rectangles. Small helpers such as integerText,
 * byteCountText and secondsBetween are shared by several panes, so changing one changes the
 * wording or rounding in each of them. Geometry uses Qt's downward y axis, so a larger value is
 * drawn at a smaller y.
 */
#include "Server/ServerStatusFigures.h"

#include "Data/AttachmentStore.h"
#include "Forms/FormWindows/ValueDisplay.h"
#include "Support/MemoryFootprint.h"
#include "Support/RuntimeText.h"

#include <QFileInfo>
#include <QHash>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

namespace brevastol {

namespace {

// Plain pointers to string literals let the table below be constexpr; callers turn them into
// QString when they need one.
struct PaneFacts {
    ServerStatusFigures::Pane pane;
    const char *rawValue;
    const char *symbol;
};

// The rows must stand in the order of the Pane enumerators, because factsOf uses the enumerator's
// number as the index. A pane added in the middle of the enum needs its row at the same place
// here. The same order is what allPanes returns.
constexpr PaneFacts paneFacts[] = {
    {ServerStatusFigures::Pane::overview, "Overview", "gauge.with.dots.needle.50percent"},
    {ServerStatusFigures::Pane::activity, "Activity", "waveform.path.ecg"},
    {ServerStatusFigures::Pane::clients, "Clients", "point.3.connected.trianglepath.dotted"},
    {ServerStatusFigures::Pane::devices, "Devices", "macbook.and.iphone"},
    {ServerStatusFigures::Pane::pairing, "Pairing", "link.badge.plus"},
    {ServerStatusFigures::Pane::locks, "Locks", "lock.fill"},
    {ServerStatusFigures::Pane::database, "Database", "cylinder.split.1x2"},
    {ServerStatusFigures::Pane::backups, "Backups", "clock.arrow.circlepath"},
};

const PaneFacts &factsOf(ServerStatusFigures::Pane pane)
{
    // There is no range check, so the pane must be a real enumerator with a row in the table. Text
    // from outside has to go through paneNamed first.
    return paneFacts[int(pane)];
}

// Negative when to lies before from. Callers rely on the sign: sliced drops such samples, while
// ago and isActive treat a date slightly ahead of now as just now.
double secondsBetween(const QDateTime &from, const QDateTime &to)
{
    return double(from.msecsTo(to)) / 1000.0;
}

// The 180 seconds before now in 36 slices of 5 seconds, oldest first; each sample is
// placed by its time and folded in.
template <typename Fold>
QList<double> sliced(const QList<ServerStatistics::RequestSample> &samples, const QDateTime &now, Fold &&fold)
{
    QList<double> slices(36, 0.0);
    const QDateTime start = now.addSecs(-180);
    for (const ServerStatistics::RequestSample &sample : samples) {
        const double t = secondsBetween(start, sample.at);
        // Older than the 180 seconds, so it belongs to no slice.
        if (t < 0)
            continue;
        // A sample 7 s after the start gives floor(1.4) = 1, the second slice. A sample taken
        // exactly now gives 180 / 5 = 36, one past the end, so the cap at 35 puts it in the last
        // slice, together with samples stamped later than now.
        const auto index = qsizetype(std::min(35.0, std::floor(t / 5.0)));
        fold(slices[index], sample);
    }
    return slices;
}

// The locale's time of day with seconds, without a zone.
QString timeFormatWithSeconds()
{
    // The long format is the one that carries seconds, but it also carries a zone, written with
    // the letter t. The loop below copies the format without it.
    const QString withZone = QLocale().timeFormat(QLocale::LongFormat);
    QString format;
    bool quoted = false;
    for (const QChar c : withZone) {
        // Text between apostrophes is literal, so a t inside it must stay. The apostrophes
        // themselves are copied too, or the literal letters would be read as format codes. A
        // doubled apostrophe flips the flag twice and leaves it as it was.
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (quoted || c != QLatin1Char('t'))
            format.append(c);
    }
    // Dropping the zone can leave a space at the end or two in a row: "h:mm:ss AP t" becomes
    // "h:mm:ss AP " and is trimmed here.
    return format.simplified();
}

} // namespace

// MARK: Panes and the frame

QList<ServerStatusFigures::Pane> ServerStatusFigures::allPanes()
{
    QList<Pane> panes;
    for (const PaneFacts &facts : paneFacts)
        panes.append(facts.pane);
    return panes;
}

QString ServerStatusFigures::rawValue(Pane pane)
{
    return QString::fromLatin1(factsOf(pane).rawValue);
}

std::optional<ServerStatusFigures::Pane> ServerStatusFigures::paneNamed(const QString &raw)
{
    // The comparison is exact, including case, and uses the untranslated name, so a name from
    // title() in another language is not found.
    for (const PaneFacts &facts : paneFacts) {
        if (raw == QLatin1String(facts.rawValue))
            return facts.pane;
    }
    return std::nullopt;
}

QString ServerStatusFigures::title(Pane pane)
{
    // The raw value doubles as the lookup key, so renaming it in the table also changes which
    // translation is found.
    return T(rawValue(pane));
}

QString ServerStatusFigures::symbol(Pane pane)
{
    return QString::fromLatin1(factsOf(pane).symbol);
}

ServerStatusFigures::KnockReaction ServerStatusFigures::reactToKnocks(qint64 shownKnocks, qint64 knocks, Pane pane)
{
    // The caller must pass the returned shownKnocks back next time. With 2 shown and 5 counted,
    // the result is 5, the pairing pane and one sound for all three new knocks; the next call with
    // 5 and 5 leaves the pane alone. A count that falls keeps the higher shown value.
    if (shownKnocks >= knocks)
        return {shownKnocks, pane, false};
    return {knocks, Pane::pairing, true};
}

QString ServerStatusFigures::integerText(qint64 value)
{
    return QLocale().toString(value);
}

QString ServerStatusFigures::connectionsLabel(qint64 count)
{
    return count == 1 ? QStringLiteral("connection") : QStringLiteral("connections");
}

std::optional<QString> ServerStatusFigures::addressText(const QList<Reachability::Address> &addresses, quint16 port)
{
    if (addresses.isEmpty())
        return std::nullopt;
    return addresses.first().withPort(port);
}

QString ServerStatusFigures::addressMenuTitle(const Reachability::Address &address, quint16 port)
{
    return address.label + QStringLiteral(" — ") + address.withPort(port);
}

std::optional<QString> ServerStatusFigures::addressHelp(qsizetype addressCount)
{
    if (addressCount == 0)
        return std::nullopt;
    return addressCount < 2 ? QStringLiteral("Copy this address for a client to connect to")
                            : QStringLiteral("Copy an address for a client to connect to");
}

QString ServerStatusFigures::requestsPerSecondText(const ServerStatistics::Snapshot &snapshot, const QDateTime &now)
{
    // asprintf writes a decimal point whatever the locale, unlike integerText, which follows the
    // locale.
    return QString::asprintf("%.1f", snapshot.requestsPerSecond(now, 60));
}

// MARK: Overview

QList<double> ServerStatusFigures::requestRateCurve(const ServerStatistics::Snapshot &snapshot, const QDateTime &now)
{
    return sliced(snapshot.recentRequests, now, [](double &slice, const ServerStatistics::RequestSample &) { slice += 1; });
}

QList<double> ServerStatusFigures::answerTimeCurve(const ServerStatistics::Snapshot &snapshot, const QDateTime &now)
{
    // Each slice keeps its slowest answer rather than a sum or mean, so one slow request stays
    // visible among many quick ones. A slice without requests stays 0.
    return sliced(snapshot.recentRequests, now, [](double &slice, const ServerStatistics::RequestSample &sample) {
        slice = std::max(slice, sample.milliseconds);
    });
}

QString ServerStatusFigures::answerTimeText(const ServerStatistics::Snapshot &snapshot)
{
    const std::optional<double> median = snapshot.percentileMilliseconds(0.5);
    const std::optional<double> slow = snapshot.percentileMilliseconds(0.95);
    // Both percentiles are needed for the pair, so one missing value replaces the whole text with
    // a dash.
    if (!median || !slow)
        return QStringLiteral("—");
    return QString::asprintf("%.1f / %.1f ms", *median, *slow);
}

double ServerStatusFigures::laneBusyPercent(const ServerStatistics::Snapshot &snapshot, const QDateTime &now)
{
    return snapshot.laneBusyPercent(10, now);
}

QString ServerStatusFigures::laneBusyText(double percent)
{
    return QString::asprintf("%.0f %%", percent);
}

QString ServerStatusFigures::laneBusyMood(double percent)
{
    // The mood is chosen from the unrounded percentage while laneBusyText rounds: 49.6 is shown as
    // "50 %" and still reads as plenty of headroom. laneGaugeHue uses the same limits of 50, 80
    // and 98, so the two must change together or colour and words will disagree.
    if (percent < 50)
        return QStringLiteral("plenty of headroom");
    if (percent < 80)
        return QStringLiteral("working steadily");
    if (percent < 98)
        return QStringLiteral("busy — near the lane's limit");
    return QStringLiteral("saturated — clients are queuing");
}

QString ServerStatusFigures::uptimeText(qint64 seconds)
{
    const qint64 minutes = (seconds % 3600) / 60;
    const qint64 hours = seconds / 3600;
    if (seconds < 3600)
        return QString::number(minutes) + QStringLiteral(" min");
    // 176,400 seconds are 49 hours. One second earlier the text is "48 h 59 min"; from here on
    // only whole days are given, starting at 49 / 24 = 2 days, so "1 days" cannot occur.
    if (seconds < 176'400)
        return QString::number(hours) + QStringLiteral(" h ") + QString::number(minutes) + QStringLiteral(" min");
    return QString::number(hours / 24) + QStringLiteral(" days");
}

QString ServerStatusFigures::uptimeText(const ServerStatistics::Snapshot &snapshot, const QDateTime &now)
{
    // A start later than now, as after a clock change, counts as zero instead of giving negative
    // minutes.
    return uptimeText(std::max<qint64>(0, snapshot.started.msecsTo(now) / 1000));
}

QString ServerStatusFigures::fileSizeText(const QString &path)
{
    const QFileInfo file(path);
    if (!file.exists())
        return QStringLiteral("—");
    return QLocale().formattedDataSize(file.size(), 1, QLocale::DataSizeSIFormat);
}

QString ServerStatusFigures::byteCountText(qint64 bytes)
{
    return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

QString ServerStatusFigures::millisecondsText(double milliseconds)
{
    return QString::asprintf("%.1f ms", milliseconds);
}

bool ServerStatusFigures::isSlow(double milliseconds)
{
    // Exactly 50 ms does not count as slow.
    return milliseconds > 50;
}

QList<ServerStatusFigures::Fact> ServerStatusFigures::overviewFacts(const ServerStatusSource &source)
{
    const ServerStatistics::Snapshot &snapshot = source.snapshot();
    return {
        {QStringLiteral("Running since"), uptimeText(snapshot, source.now())},
        {QStringLiteral("Requests"), integerText(snapshot.totalRequests)},
        {QStringLiteral("Database"), fileSizeText(source.databasePath())},
        {QStringLiteral("Attachments"), fileSizeText(AttachmentStore::path(source.databasePath()))},
        {QStringLiteral("Last backup"), source.lastBackupText()},
        {QStringLiteral("Refused connections"), integerText(snapshot.refusedConnections)},
    };
}

QString ServerStatusFigures::slowQueryRowsText(qint64 rows)
{
    return RuntimeText::counted(rows, QStringLiteral("%lld row"), QStringLiteral("%lld rows"));
}

// MARK: Cards

ServerStatusFigures::GaugeHue ServerStatusFigures::laneGaugeHue(double percent)
{
    if (percent < 50)
        return GaugeHue::green;
    if (percent < 80)
        return GaugeHue::yellow;
    if (percent < 98)
        return GaugeHue::orange;
    return GaugeHue::red;
}

double ServerStatusFigures::laneGaugeWidth(double percent, double width)
{
    // A NaN would pass through clamp unchanged, because its comparisons are false, and end up as a
    // width; it gets the minimum instead.
    if (!std::isfinite(percent))
        return std::min(3.0, width);
    // On a 200 wide gauge, 25 % gives 50, 1 % gives 2 and is raised to 3, and 130 % is cut to 200.
    // The inner max keeps the upper bound from falling below the lower one, which clamp requires.
    return std::clamp(percent * width / 100.0, 3.0, std::max(3.0, width));
}

QList<QRectF> ServerStatusFigures::minuteBars(const QList<qint64> &values, const QSizeF &area)
{
    const qint64 peak = values.isEmpty() ? 0 : *std::max_element(values.begin(), values.end());
    // At least 1, so an empty list does not divide by zero below.
    const double n = double(std::max<qsizetype>(values.size(), 1));
    // The bars share what is left after gaps of 2 between them. Five values in a width of 108 give
    // (108 - 8) / 5 = 20, so the bars start at 0, 22, 44, 66 and 88 and the last ends at 108.
    const double width = std::max((area.width() - (n - 1) * 2) / n, 1.0);
    QList<QRectF> bars;
    bars.reserve(values.size());
    for (qsizetype i = 0; i < values.size(); ++i) {
        // Heights are relative to the busiest minute: in an area 50 high with a peak of 40, a
        // value of 10 gives 12.5. Empty minutes keep a stub of 2, and with no requests at all
        // every bar is that stub, which also avoids dividing by a zero peak.
        const double height = peak >= 1 ? std::max(area.height() * double(values[i]) / double(peak), 2.0) : 2.0;
        bars.append(QRectF(double(i) * (width + 2), area.height() - height, width, height));
    }
    return bars;
}

QString ServerStatusFigures::minuteBarsFigure(const QList<qint64> &values)
{
    const qint64 peak = values.isEmpty() ? 0 : *std::max_element(values.begin(), values.end());
    if (peak < 1)
        return QStringLiteral("quiet");
    return QStringLiteral("peak ") + integerText(peak) + QStringLiteral("/min");
}

QString ServerStatusFigures::memoryShareText(qint64 bytes, qint64 physical)
{
    // physical must be above zero; memoryNote checks that before calling.
    const double share = double(bytes) / double(physical) * 100.0;
    if (share < 1)
        return QStringLiteral("<1 %");
    return QString::asprintf("%.0f %%", share);
}

std::optional<QString> ServerStatusFigures::memoryNote(std::optional<qint64> now, qint64 physical)
{
    if (!now || physical <= 0)
        return std::nullopt;
    return T(QStringLiteral("%@ of this computer's %@"), memoryShareText(*now, physical),
             MemoryFootprint::readable(physical));
}

QString ServerStatusFigures::laneHistoryFigure(const QList<double> &peak)
{
    // The figure is cut, not rounded, so a top of 37.9 reads "peak 37 %".
    const double top = peak.isEmpty() ? 0 : *std::max_element(peak.begin(), peak.end());
    if (!(top > 0))
        return QStringLiteral("quiet");
    return QStringLiteral("peak ") + QString::number(qint64(std::trunc(top))) + QStringLiteral(" %");
}

ServerStatusFigures::LaneHistoryShape ServerStatusFigures::laneHistory(const QList<double> &average,
                                                                       const QList<double> &peak, const QSizeF &area)
{
    const double w = area.width();
    const double h = area.height();
    const qsizetype n = average.size();
    // Both curves use the spacing of the averages, so peak should have as many entries as average
    // for its last point to reach the right edge.
    const double step = w / double(std::max<qsizetype>(n - 1, 1));
    // 0 % lies on the bottom edge and 100 % on the top one; values above 100 are held at the top
    // instead of leaving the area.
    const auto y = [h](double value) { return h * (1 - std::min(value, 100.0) / 100.0); };
    LaneHistoryShape shape;
    // Set before the early return, so the 90 % mark has its place even when there are too few
    // averages for a curve.
    shape.ninetyPercentY = 0.1 * h;
    if (n < 2)
        return shape;
    // The polygon starts in the bottom left corner, follows the averages and drops to the bottom
    // edge at the end. Averages 0, 50 and 100 in an area of 100 by 50 give (0, 50), (50, 25) and
    // (100, 0) between the two corners.
    shape.averageArea.append(QPointF(0, h));
    for (qsizetype i = 0; i < n; ++i)
        shape.averageArea.append(QPointF(step * double(i), y(average[i])));
    shape.averageArea.append(QPointF(step * double(n - 1), h));
    for (qsizetype i = 0; i < peak.size(); ++i)
        shape.peakLine.append(QPointF(step * double(i), y(peak[i])));
    return shape;
}

ServerStatusFigures::SparklineShape ServerStatusFigures::sparkline(const QList<double> &values, const QSizeF &area)
{
    const double w = area.width();
    const double h = area.height();
    SparklineShape shape;
    const double top = values.isEmpty() ? 0 : *std::max_element(values.begin(), values.end());
    // One value would make the step below divide by zero, and a top of zero would do the same to
    // the heights, so both cases get the flat baseline. The negated test also catches a top that
    // is NaN.
    if (values.size() < 2 || !(top > 0)) {
        shape.baseline = QLineF(0, h - 1, w, h - 1);
        return shape;
    }
    const double step = w / double(values.size() - 1);
    // The formula leaves a margin of 2 above and below so the stroke is not cut off. With a height
    // of 24 and values 0, 5 and 10, y becomes 22, 12 and 2.
    for (qsizetype i = 0; i < values.size(); ++i)
        shape.line.append(QPointF(step * double(i), h - (h - 4) * values[i] / top - 2));
    // The corners are added to a copy, so line stays open and its stroke does not run along the
    // sides and bottom.
    shape.fill = shape.line;
    shape.fill.append(QPointF(w, h));
    shape.fill.append(QPointF(0, h));
    return shape;
}

// MARK: Activity

QList<ServerStatusFigures::ActivityRow> ServerStatusFigures::activityRows(const ServerStatistics::Snapshot &snapshot,
                                                                          const QDateTime &now)
{
    // Samples carry only the connection's id. The names come from the connections in the snapshot;
    // a sample whose connection is not among them falls back to "desk #" and the id.
    QHash<std::uint64_t, QString> names;
    for (const ServerStatistics::ConnectionLoad &load : snapshot.connections)
        names.insert(load.id, load.name);
    const QDateTime cutoff = now.addMSecs(-qint64(activityWindow * 1000));
    QList<ActivityRow> rows;
    // Walking backwards puts the newest first and means that the limit drops the oldest rows. It
    // counts rows taken, not samples looked at.
    for (qsizetype i = snapshot.recentRequests.size() - 1; i >= 0 && rows.size() < activityLimit; --i) {
        const ServerStatistics::RequestSample &sample = snapshot.recentRequests[i];
        // Skips rather than stops, so the result does not depend on the samples being strictly in
        // time order.
        if (sample.at < cutoff)
            continue;
        const auto name = names.constFind(sample.connection);
        rows.append(ActivityRow{qint64(i),
                                name != names.cend() ? *name
                                                     : QStringLiteral("desk #") + QString::number(sample.connection),
                                sample.at, sample.command, sample.bytes, sample.milliseconds});
    }
    return rows;
}

QString ServerStatusFigures::ago(const QDateTime &at, const QDateTime &now)
{
    const double elapsed = secondsBetween(at, now);
    // Also true for a date ahead of now, whose elapsed time is negative. Later steps cut down:
    // 59.9 gives "59 s" and 119 gives "1 min".
    if (elapsed < 1)
        return QStringLiteral("now");
    if (elapsed < 60)
        return QString::number(qint64(elapsed)) + QStringLiteral(" s");
    return QString::number(qint64(elapsed / 60)) + QStringLiteral(" min");
}

QString ServerStatusFigures::activitySummary(const QList<ActivityRow> &rows)
{
    qint64 bytes = 0;
    for (const ActivityRow &row : rows)
        bytes += row.bytes;
    return QString::number(rows.size()) + QStringLiteral(" requests · ") + byteCountText(bytes);
}

// MARK: Clients

QPointF ServerStatusFigures::serverPoint(const QSizeF &size)
{
    return QPointF(serverX, size.height() / 2);
}

QPointF ServerStatusFigures::deskPosition(qsizetype index, qsizetype count, const QSizeF &size)
{
    const double x = size.width() - deskColumnFromRight;
    // A single desk sits level with the server, and the division by count - 1 below never sees
    // zero.
    if (count <= 1)
        return QPointF(x, size.height() / 2);
    // With a height of 240 and four desks, 150 is split into three steps of 50: y is 45, 95, 145
    // and 195.
    return QPointF(x, deskMargin + double(index) * (size.height() - 2 * deskMargin) / double(count - 1));
}

bool ServerStatusFigures::isActive(const QDateTime &lastActivity, const QDateTime &now)
{
    return secondsBetween(lastActivity, now) < activeSeconds;
}

QList<double> ServerStatusFigures::ringSizes(qint64 requests)
{
    if (requests <= 0)
        return {};
    // The limits belong to the smaller set: 20 requests give one ring, 21 give two and 101 give
    // three. The largest ring equals deskSquare, so deskFrame encloses all of them; a larger ring
    // would reach beyond the clickable area.
    if (requests <= 20)
        return {56};
    if (requests <= 100)
        return {56, 66};
    return {56, 66, 76};
}

double ServerStatusFigures::pulseScale(bool active, double seconds)
{
    // Swings between 0.94 and 1.06, a little less than once a second. An idle desk stays at
    // exactly 1.
    return active ? 1 + 0.06 * std::sin(6 * seconds) : 1;
}

double ServerStatusFigures::dashPhase(bool active, double seconds)
{
    // Wrapping at the length of one dash and gap, 5 + 6 = 11, moves the pattern without a visible
    // jump: after one second 26 has become 4.
    return active ? std::fmod(seconds * wireSpeed, wireDash + wireGap) : 0;
}

QPainterPath ServerStatusFigures::wirePath(const QPointF &from, const QPointF &to)
{
    QPainterPath path(from);
    // A quadratic curve goes only halfway towards its control point. With both ends at y = 120 the
    // control point is at 134 and the wire's lowest point at 127.
    path.quadTo(QPointF((from.x() + to.x()) / 2, std::max(from.y(), to.y()) + 14), to);
    return path;
}

QString ServerStatusFigures::connectedSince(const QDateTime &since, const QDateTime &now)
{
    const double elapsed = secondsBetween(since, now);
    // Each unit is kept up to 90 of it, so 89 s is still in seconds and 90 s reads "1 min"; 5400
    // s, which is 90 minutes, reads "1 h".
    if (elapsed < 90)
        return QString::number(qint64(elapsed)) + QStringLiteral(" s");
    if (elapsed < 5400)
        return QString::number(qint64(elapsed / 60)) + QStringLiteral(" min");
    return QString::number(qint64(elapsed / 3600)) + QStringLiteral(" h");
}

QString ServerStatusFigures::clientsPlaceholder(qsizetype connections)
{
    return connections > 0 ? QStringLiteral("Click a desk to see its last minute.")
                           : QStringLiteral("Nobody is connected.");
}

QRectF ServerStatusFigures::deskFrame(const QPointF &point)
{
    // 76 for the rings, 5 between them and the name, and 14 for the name make 95. The whole node
    // is centred, so the middle of the rings lies above the point.
    const double height = deskSquare + 5 + deskNameHeight;
    return QRectF(point.x() - deskSquare / 2, point.y() - height / 2, deskSquare, height);
}

std::optional<quint64> ServerStatusFigures::ClientsPicture::deskAt(const QPointF &point) const
{
    // Nodes drawn later cover earlier ones, so the search runs backwards and the first hit is the
    // one on top. Only drawn nodes are searched; a desk hidden in its pixel row cannot be hit.
    for (auto it = nodes.crbegin(); it != nodes.crend(); ++it) {
        const Desk &desk = desks[*it];
        if (deskFrame(desk.point).contains(point))
            return desk.id;
    }
    return std::nullopt;
}

ServerStatusFigures::ClientsPicture ServerStatusFigures::clientsPicture(const ServerStatistics::Snapshot &snapshot,
                                                                        const QSizeF &size, const QDateTime &now,
                                                                        std::optional<quint64> chosen,
                                                                        double devicePixelRatio)
{
    ClientsPicture picture;
    picture.size = size;
    picture.server = serverPoint(size);

    // One pass over the kept samples instead of one per desk.
    QHash<std::uint64_t, qint64> recent;
    const QDateTime ringStart = now.addMSecs(-qint64(ringWindow * 1000));
    for (const ServerStatistics::RequestSample &sample : snapshot.recentRequests) {
        if (sample.at >= ringStart)
            ++recent[sample.connection];
    }

    const qsizetype count = snapshot.connections.size();
    picture.desks.reserve(count);
    // A ratio of zero or less would put all desks in one pixel row or turn the rows around, so it
    // counts as 1.
    const double ratio = devicePixelRatio > 0 ? devicePixelRatio : 1;
    // The last desk seen in the current pixel row, and the last of each kind of wire.
    qint64 row = std::numeric_limits<qint64>::min();
    qsizetype lastNode = -1;
    qsizetype lastIdle = -1;
    qsizetype lastActive = -1;
    // Writes down what the finished pixel row leaves to draw, at most one node and one wire of
    // each kind, and resets the three markers. Before the first desk they are all -1, so that call
    // adds nothing.
    const auto closeRow = [&] {
        if (lastIdle >= 0)
            picture.idleWires.append(lastIdle);
        if (lastActive >= 0)
            picture.activeWires.append(lastActive);
        if (lastNode >= 0)
            picture.nodes.append(lastNode);
        lastNode = lastIdle = lastActive = -1;
    };
    // Desk positions run in one direction down the list, so desks of one pixel row are neighbours
    // and comparing with the previous row is enough. With 1500 desks in a height of 240 at ratio
    // 1, y runs from 45 to 195: 151 rows of about ten desks, hence 151 nodes and at most 302
    // wires.
    for (qsizetype i = 0; i < count; ++i) {
        const ServerStatistics::ConnectionLoad &load = snapshot.connections[i];
        // A connection without recent samples gets 0 from the hash, and an empty chosen matches no
        // desk.
        Desk desk{load.id, load.name, deskPosition(i, count, size), isActive(load.lastActivity, now),
                  recent.value(load.id), chosen == load.id};
        const qint64 deskRow = qint64(std::llround(desk.point.y() * ratio));
        if (deskRow != row) {
            closeRow();
            row = deskRow;
        }
        (desk.active ? lastActive : lastIdle) = i;
        lastNode = i;
        // The desk is moved from here, so its point and active flag have to be read above.
        picture.desks.append(std::move(desk));
    }
    // The loop closes a row only when the next one begins, so the last row needs this call or its
    // node and wires would be missing.
    closeRow();
    return picture;
}

QList<ServerStatusFigures::Fact> ServerStatusFigures::clientDetailFacts(const ServerStatistics::ConnectionLoad &load,
                                                                        const QDateTime &now)
{
    return {
        {QStringLiteral("requests"), integerText(load.requests)},
        {QStringLiteral("data"), byteCountText(load.bytes)},
        {QStringLiteral("slowest"), millisecondsText(load.slowestMilliseconds)},
        {QStringLiteral("connected"), connectedSince(load.since, now)},
    };
}

// MARK: Devices and pairing

QString ServerStatusFigures::connectedLine(const ServerStatistics::ConnectionLoad &load)
{
    return QStringLiteral("since ") + QLocale().toString(load.since.toLocalTime().time(), QLocale::ShortFormat)
        + QStringLiteral(" · ") + (load.requests == 1 ? QStringLiteral("1 request") : QString::number(load.requests) + QStringLiteral(" requests"));
}

QString ServerStatusFigures::slowestText(double milliseconds)
{
    return QString::asprintf("slowest %.1f ms", milliseconds);
}

QString ServerStatusFigures::deviceLine(const PairingStore::Device &device)
{
    QString line = QStringLiteral("paired ") + ValueDisplay::abbreviatedDate(device.pairedAt, false);
    if (device.lastSeen)
        line += QStringLiteral(" · last seen ") + ValueDisplay::abbreviatedDate(*device.lastSeen, false)
            + QStringLiteral(" at ") + QLocale().toString(device.lastSeen->toLocalTime().time(), QLocale::ShortFormat);
    return line;
}

QString ServerStatusFigures::removeDeviceHelp(const QString &name)
{
    return QStringLiteral("Remove “") + name
        + QStringLiteral("” — its connection ends now, and connecting again needs a new pairing");
}

QString ServerStatusFigures::relativeAge(const QDateTime &at, const QDateTime &now)
{
    // An arrival time ahead of now counts as zero seconds.
    const qint64 seconds = std::max<qint64>(0, at.msecsTo(now) / 1000);
    if (seconds < 60)
        return QString::number(seconds) + QStringLiteral(" sec");
    if (seconds < 3600) {
        const qint64 rest = seconds % 60;
        return QString::number(seconds / 60) + QStringLiteral(" min")
            + (rest > 0 ? QStringLiteral(", ") + QString::number(rest) + QStringLiteral(" sec") : QString());
    }
    // From an hour on, the seconds are dropped: 3725 s reads "1 hr, 2 min", and 3600 s just "1
    // hr".
    const qint64 minutes = (seconds % 3600) / 60;
    return QString::number(seconds / 3600) + QStringLiteral(" hr")
        + (minutes > 0 ? QStringLiteral(", ") + QString::number(minutes) + QStringLiteral(" min") : QString());
}

bool ServerStatusFigures::offersRefuseAll(qsizetype pendingRequests)
{
    return pendingRequests >= 2;
}

QString ServerStatusFigures::pairingFooter()
{
    // The two sentences are looked up separately, so each is its own key. The three minutes are
    // fixed words here, not taken from a setting.
    return T(QStringLiteral("The name is what the device claims — allow only a code you compared.")) + QLatin1Char(' ')
        + T(QStringLiteral("A request nobody answers is refused after three minutes."));
}

// MARK: Locks

QString ServerStatusFigures::timeWithSeconds(const QDateTime &at)
{
    return QLocale().toString(at.toLocalTime().time(), timeFormatWithSeconds());
}

QString ServerStatusFigures::lockLine(const ServerTransport::HeldLock &lock)
{
    return lock.table + QStringLiteral(" · ") + lock.holderName + QStringLiteral(" · since ") + timeWithSeconds(lock.since);
}

QString ServerStatusFigures::releaseMessage(const ServerTransport::HeldLock &lock)
{
    return lock.holderName + QStringLiteral("’s unsaved changes to this record will be refused when they save.");
}

std::optional<QString> ServerStatusFigures::releaseNotice(const ServerTransport::HeldLock &lock,
                                                          const ServerTransport::ReleaseOutcome &outcome)
{
    // Only a change of holder has a notice; each other kind of outcome returns none.
    if (outcome.kind != ServerTransport::ReleaseOutcome::Kind::holderChanged)
        return std::nullopt;
    // The placeholders are filled in order: the record, the holder found at the release, then the
    // holder shown when the question was asked.
    return T(QStringLiteral("“%@” changed hands before you confirmed: %@ is editing it now, not %@. Nothing was released."),
             lock.recordText, outcome.holderName, lock.holderName);
}

// MARK: Database

qint64 ServerStatusFigures::fileSize(const QString &path)
{
    const QFileInfo file(path);
    return file.exists() ? file.size() : 0;
}

QList<ServerStatusFigures::Fact> ServerStatusFigures::databaseFacts(qint64 bytesOnDisk, qint64 tables, qint64 rows,
                                                                    bool encrypted, qint64 schemaVersion)
{
    // The last fact carries its number in the label: the schema version is the caption and the
    // encryption state the value.
    return {
        {QStringLiteral("on disk"), byteCountText(bytesOnDisk)},
        {tables == 1 ? QStringLiteral("table") : QStringLiteral("tables"), integerText(tables)},
        {QStringLiteral("rows"), integerText(rows)},
        {QStringLiteral("schema v") + QString::number(schemaVersion),
         encrypted ? QStringLiteral("Encrypted") : QStringLiteral("Plain")},
    };
}

QList<ServerStatusFigures::FileRow> ServerStatusFigures::databaseFiles(const QString &databasePath,
                                                                       const std::optional<QString> &logFolder)
{
    // The database is listed even when its file is missing, then with a size of 0. The attachments
    // appear only if their file exists, and the log only if a folder is given.
    QList<FileRow> rows{{QStringLiteral("Database"), databasePath, fileSize(databasePath)}};
    const QString attachments = AttachmentStore::path(databasePath);
    if (QFileInfo::exists(attachments))
        rows.append({QStringLiteral("Attachments"), attachments, fileSize(attachments)});
    if (logFolder)
        rows.append({QStringLiteral("Log"), *logFolder, std::nullopt});
    return rows;
}

QList<ServerStatusFigures::TableBar> ServerStatusFigures::tableBars(const QList<ServerTransport::TableRows> &rows,
                                                                    double width)
{
    qint64 largest = 0;
    for (const ServerTransport::TableRows &row : rows)
        largest = std::max(largest, row.rows);
    QList<TableBar> bars;
    for (const ServerTransport::TableRows &row : rows) {
        // With a width of 200 and 1000, 250 and 0 rows, the bars are 200, 50 and 3 wide. If all
        // tables are empty the fraction is 0, which avoids dividing by zero, and each bar gets the
        // minimum.
        const double fraction = largest >= 1 ? double(row.rows) / double(largest) : 0;
        bars.append(TableBar{row.table, row.rows, std::max(width * fraction, 3.0)});
    }
    // The sort has to be stable, or tables with equal counts could change places.
    std::stable_sort(bars.begin(), bars.end(), [](const TableBar &a, const TableBar &b) { return a.rows > b.rows; });
    return bars;
}

qint64 ServerStatusFigures::totalRows(const QList<ServerTransport::TableRows> &rows)
{
    qint64 total = 0;
    for (const ServerTransport::TableRows &row : rows)
        total += row.rows;
    return total;
}

} // namespace brevastol
