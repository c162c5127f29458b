#pragma once

#include "Server/ServerStatistics.h"
#include "Server/ServerStatusSource.h"
#include "Server/ServerTransport.h"

#include <QDateTime>
#include <QHash>
#include <QLineF>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <optional>

namespace brevastol {

// Everything the server's status window shows, worked out from plain values and the
// current time: texts, the choice of colours, and the geometry of its charts and of the
// clients picture. The views only draw what these answer.
namespace ServerStatusFigures {

// MARK: Panes and the frame

enum class Pane { overview, activity, clients, devices, pairing, locks, database, backups };

// In the sidebar's order.
QList<Pane> allPanes();
// The English title, the pane's identity and the key of its interface text.
QString rawValue(Pane pane);
std::optional<Pane> paneNamed(const QString &rawValue);
QString title(Pane pane);
QString symbol(Pane pane);

// What the window does when the count of pairing knocks changes: it brings the pairing
// pane forward and sounds once for each count it has not reacted to yet.
struct KnockReaction {
    qint64 shownKnocks = 0;
    Pane pane = Pane::overview;
    bool playsSound = false;

    bool operator==(const KnockReaction &) const = default;
};
KnockReaction reactToKnocks(qint64 shownKnocks, qint64 knocks, Pane pane);

// An integer in the locale's grouping: 12,345.
QString integerText(qint64 value);
// "connection" for exactly one, else "connections".
QString connectionsLabel(qint64 count);
// The host's address with its port; none without an address.
std::optional<QString> addressText(const QList<Reachability::Address> &addresses, quint16 port);
// One address in the copy menu: its label, " — " and the address with the port.
QString addressMenuTitle(const Reachability::Address &address, quint16 port);
// The copy control's help; none without an address.
std::optional<QString> addressHelp(qsizetype addressCount);
QString requestsPerSecondText(const ServerStatistics::Snapshot &snapshot, const QDateTime &now);

// MARK: Overview

// Requests (or the slowest answer) in each 5-second slice of the last 180 seconds.
QList<double> requestRateCurve(const ServerStatistics::Snapshot &snapshot, const QDateTime &now);
QList<double> answerTimeCurve(const ServerStatistics::Snapshot &snapshot, const QDateTime &now);
// "median / 95th percentile ms", or "—" without requests.
QString answerTimeText(const ServerStatistics::Snapshot &snapshot);
double laneBusyPercent(const ServerStatistics::Snapshot &snapshot, const QDateTime &now);
QString laneBusyText(double percent);
QString laneBusyMood(double percent);
QString uptimeText(qint64 seconds);
QString uptimeText(const ServerStatistics::Snapshot &snapshot, const QDateTime &now);

// A file's size in the 1000-based style of file sizes, "—" when it cannot be read.
QString fileSizeText(const QString &path);
// A count of bytes in the 1024-based style of memory and traffic.
QString byteCountText(qint64 bytes);
// "3.1 ms".
QString millisecondsText(double milliseconds);
// Slower than 50 ms: shown in orange.
bool isSlow(double milliseconds);

struct Fact {
    QString label;
    QString value;

    bool operator==(const Fact &) const = default;
};
// The six facts under the cards, row by row, left cell first.
QList<Fact> overviewFacts(const ServerStatusSource &source);
// "%@ rows" with the count in plain digits.
QString slowQueryRowsText(qint64 rows);

// MARK: Cards

enum class GaugeHue { green, yellow, orange, red };
GaugeHue laneGaugeHue(double percent);
double laneGaugeWidth(double percent, double width);

// The bars of a per-minute chart in an area of the given size, oldest first; the last
// one is the running minute.
QList<QRectF> minuteBars(const QList<qint64> &values, const QSizeF &area);
// "quiet", or "peak 1,234/min".
QString minuteBarsFigure(const QList<qint64> &values);
// A share of the machine's memory: "<1 %" or "25 %".
QString memoryShareText(qint64 bytes, qint64 physical);
// "3 % of this computer's 16.00 GB"; none without a reading or a machine figure.
std::optional<QString> memoryNote(std::optional<qint64> now, qint64 physical);
// "quiet", or "peak 37 %".
QString laneHistoryFigure(const QList<double> &peak);

struct LaneHistoryShape {
    // Closed along the bottom; empty with fewer than two averages.
    QPolygonF averageArea;
    // Empty with fewer than two averages or no peaks.
    QPolygonF peakLine;
    // The height of the 90 % mark.
    double ninetyPercentY = 0;
};
LaneHistoryShape laneHistory(const QList<double> &average, const QList<double> &peak, const QSizeF &area);

struct SparklineShape {
    // The points of the line; empty when only the baseline is drawn.
    QPolygonF line;
    // The line continued down to the bottom corners and closed.
    QPolygonF fill;
    // The faint baseline, drawn when there is no line.
    QLineF baseline;
};
SparklineShape sparkline(const QList<double> &values, const QSizeF &area);

// MARK: Activity

struct ActivityRow {
    // The sample's position among the kept samples, oldest 0.
    qint64 id = 0;
    QString name;
    QDateTime at;
    QString command;
    qint64 bytes = 0;
    double milliseconds = 0;

    bool operator==(const ActivityRow &) const = default;
};

constexpr double activityWindow = 120;
constexpr qsizetype activityLimit = 400;

// The requests of the last two minutes, newest first, at most 400.
QList<ActivityRow> activityRows(const ServerStatistics::Snapshot &snapshot, const QDateTime &now);
// "now", "12 s" or "3 min" since the date.
QString ago(const QDateTime &at, const QDateTime &now);
// "400 requests · 1.2 MB" of the rows listed.
QString activitySummary(const QList<ActivityRow> &rows);

// MARK: Clients

constexpr double pictureHeight = 240;
constexpr double serverX = 70;
constexpr double deskColumnFromRight = 90;
constexpr double deskMargin = 45;
constexpr double activeSeconds = 2;
constexpr double ringWindow = 60;
constexpr double deskSquare = 76;
constexpr double deskIconSize = 44;
constexpr double deskNameWidth = 90;
// The height of a desk's name line, for the node's frame.
constexpr double deskNameHeight = 14;
constexpr double wireDash = 5;
constexpr double wireGap = 6;
constexpr double wireSpeed = 26;

QPointF serverPoint(const QSizeF &size);
// Where the desk at this place of the list sits: spread from 45 points below the top to
// 45 above the bottom, the earliest connection at the top.
QPointF deskPosition(qsizetype index, qsizetype count, const QSizeF &size);
bool isActive(const QDateTime &lastActivity, const QDateTime &now);
// Ring diameters for the requests of the last minute: none, 56, 56 and 66, or all three.
QList<double> ringSizes(qint64 requests);
// The breathing of an active desk's icon at t seconds.
double pulseScale(bool active, double seconds);
double dashPhase(bool active, double seconds);
// The wire from the server to a desk, sagging a little below its lower end.
QPainterPath wirePath(const QPointF &from, const QPointF &to);
// "89 s", "89 min" or "72 h" since the connection began.
QString connectedSince(const QDateTime &since, const QDateTime &now);
QString clientsPlaceholder(qsizetype connections);

struct Desk {
    quint64 id = 0;
    QString name;
    QPointF point;
    bool active = false;
    // Requests in the last minute.
    qint64 recent = 0;
    bool chosen = false;

    bool operator==(const Desk &) const = default;
};

// The clients picture at one moment. Where desks lie closer together than a device
// pixel, they draw the same pixels: each pixel row of desks keeps the desks that can be
// seen there (the last one, drawn on top) and one wire per kind (idle, active), so the
// picture of 1500 desks costs what a few hundred cost.
struct ClientsPicture {
    QSizeF size;
    QPointF server;
    // Every desk in the list's order.
    QList<Desk> desks;
    // Indexes into desks of the wires to draw, idle ones then active ones.
    QList<qsizetype> idleWires;
    QList<qsizetype> activeWires;
    // Indexes into desks of the nodes to draw, in drawing order.
    QList<qsizetype> nodes;

    // The desk whose node is on top at the point; none on empty ground.
    std::optional<quint64> deskAt(const QPointF &point) const;
};
ClientsPicture clientsPicture(const ServerStatistics::Snapshot &snapshot, const QSizeF &size, const QDateTime &now,
                              std::optional<quint64> chosen, double devicePixelRatio = 1);
// The rectangle a desk's node takes, centred on its point: its rings' square over its name.
QRectF deskFrame(const QPointF &point);

// The four figures of a chosen desk: value, label.
QList<Fact> clientDetailFacts(const ServerStatistics::ConnectionLoad &load, const QDateTime &now);

// MARK: Devices and pairing

// "since 9:41 · 128 requests".
QString connectedLine(const ServerStatistics::ConnectionLoad &load);
// "slowest 3.1 ms".
QString slowestText(double milliseconds);
// "paired Jan 5, 2026", with " · last seen …" once it has connected again.
QString deviceLine(const PairingStore::Device &device);
QString removeDeviceHelp(const QString &name);
// How long ago a request arrived, counting on: "12 sec", "2 min, 5 sec".
QString relativeAge(const QDateTime &at, const QDateTime &now);
bool offersRefuseAll(qsizetype pendingRequests);
QString pairingFooter();

// MARK: Locks

// "Invoices · Front desk · since 3:04:05 PM".
QString lockLine(const ServerTransport::HeldLock &lock);
// The question's message: "Front desk’s unsaved changes to this record will be refused when they save."
QString releaseMessage(const ServerTransport::HeldLock &lock);
// What the pane says after a confirmed release that did not happen; none when it did.
std::optional<QString> releaseNotice(const ServerTransport::HeldLock &lock, const ServerTransport::ReleaseOutcome &outcome);
// The time of day with seconds, in the locale's style.
QString timeWithSeconds(const QDateTime &at);

// MARK: Database

struct FileRow {
    QString label;
    QString path;
    // None for the log folder.
    std::optional<qint64> size;

    bool operator==(const FileRow &) const = default;
};

// The size of a file in bytes; 0 when it cannot be read.
qint64 fileSize(const QString &path);
// Size on disk, tables, rows and encryption: value, caption.
QList<Fact> databaseFacts(qint64 bytesOnDisk, qint64 tables, qint64 rows, bool encrypted, qint64 schemaVersion);
QList<FileRow> databaseFiles(const QString &databasePath, const std::optional<QString> &logFolder);

struct TableBar {
    QString table;
    qint64 rows = 0;
    double width = 0;

    bool operator==(const TableBar &) const = default;
};
// Most rows first (equal counts in the data model's order), each bar in proportion to
// the largest, never narrower than 3 points.
QList<TableBar> tableBars(const QList<ServerTransport::TableRows> &rows, double width);
qint64 totalRows(const QList<ServerTransport::TableRows> &rows);

} // namespace ServerStatusFigures

} // namespace brevastol
