/*
 * Draws the status window's cards as one shared frame with interchangeable bodies. A subclass's
 * setValues stores its data, rewrites the head and calls update(); the later paintEvent draws
 * ground and head, then hands the area from bodyRect to the subclass's paintBody. Shapes, gauge
 * hues and most head figures are worked out by ServerStatusFigures, so the code here mainly places
 * and colours them. Each bodyHeight repeats the sizes that the matching paintBody uses, and the
 * two must change together, because the widget's height is taken from it.
 */
#include "Server/Views/StatusCards.h"

#include "Kit/LookColors.h"
#include "Server/ServerStatusFigures.h"
#include "Server/Views/StatusViewKit.h"
#include "Support/MemoryFootprint.h"
#include "Support/RuntimeText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace brevastol {

namespace {

QFont styleFont(LookFont::TextStyle style) { return StatusViewKit::font(style); }
using Style = LookFont::TextStyle;
namespace Figures = ServerStatusFigures;

QColor gaugeColor(Figures::GaugeHue hue, const LookColors &colors)
{
    switch (hue) {
    case Figures::GaugeHue::green: return colors.hue(LookColors::Hue::green);
    case Figures::GaugeHue::yellow: return colors.hue(LookColors::Hue::yellow);
    case Figures::GaugeHue::orange: return colors.hue(LookColors::Hue::orange);
    case Figures::GaugeHue::red: return colors.hue(LookColors::Hue::red);
    }
    // The switch has no default, so a compiler can warn when a new hue lacks a case; a value
    // outside the enum ends here as red.
    return colors.hue(LookColors::Hue::red);
}

void paintCapsule(QPainter &painter, const QRectF &rect, const QColor &color)
{
    // A radius of half the height makes the ends semicircles: the lane's 10 high track gets a
    // radius of 5.
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawRoundedRect(rect, rect.height() / 2, rect.height() / 2);
}

// The per-minute bars in the area; the last (running) minute fainter.
void paintBars(QPainter &painter, const QRectF &area, const QList<qint64> &values)
{
    // The bars are laid out for the area's size with their origin at zero, so each is moved by the
    // area's top left corner before it is drawn.
    const QList<QRectF> bars = Figures::minuteBars(values, area.size());
    painter.setPen(Qt::NoPen);
    for (qsizetype i = 0; i < bars.size(); ++i) {
        painter.setBrush(StatusViewKit::tint(i == bars.size() - 1 ? 0.45 : 1));
        // Half the bar's own sides cap the radius, so a bar 10 wide and 1 high is rounded by 0.5
        // instead of 2.
        const double radius = std::min({2.0, bars[i].width() / 2, bars[i].height() / 2});
        painter.drawRoundedRect(bars[i].translated(area.topLeft()), radius, radius);
    }
}

} // namespace

// MARK: The common frame

StatusCard::StatusCard(QWidget *parent) : QWidget(parent)
{
    // Cards stretch sideways, but their height is held to sizeHint; a card whose body height
    // changes must therefore call updateGeometry.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Only stores the texts. The setValues methods call update() after it, without which the old head
// would stay on the screen.
void StatusCard::setHead(const QString &title, const QString &figure)
{
    m_title = title;
    m_figure = figure;
}

double StatusCard::lineHeight(const QFont &font)
{
    // Rounded up so that a fractional font height still gets a whole line: 13.2 becomes 14.
    return std::ceil(QFontMetricsF(font).height());
}

double StatusCard::footerHeight()
{
    return lineHeight(styleFont(Style::caption2));
}

// Title and figure share one row in different fonts, so the taller of the two sets its height.
double StatusCard::headHeight()
{
    return std::max(lineHeight(StatusViewKit::headingFont()), lineHeight(styleFont(Style::caption)));
}

// Sums the same padding, head and spacing as sizeHint. A card 240 wide has a body 216 wide that
// starts at x 12.
QRectF StatusCard::bodyRect() const
{
    return QRectF(padding, padding + headHeight() + spacing, width() - 2 * padding, bodyHeight());
}

QSize StatusCard::sizeHint() const
{
    // Rounded up so the body is not cut at the bottom. A sparkline card needs 24 of padding, the
    // head, 6 of spacing and 44 of chart: the head's height plus 74.
    return QSize(240, int(std::ceil(padding * 2 + headHeight() + spacing + bodyHeight())));
}

QSize StatusCard::minimumSizeHint() const
{
    // The minimum height equals the preferred one, so a tight layout can narrow a card down to 160
    // but not flatten it.
    return QSize(160, sizeHint().height());
}

void StatusCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const LookColors colors = StatusViewKit::colors(this);
    StatusViewKit::paintCardGround(painter, QRectF(rect()), colors);

    const QRectF content = QRectF(rect()).adjusted(padding, padding, -padding, -padding);
    const QFont titleFont = StatusViewKit::headingFont();
    const QFont figureFont = styleFont(Style::caption);
    const QRectF headRect(content.left(), content.top(), content.width(), headHeight());
    painter.setFont(figureFont);
    painter.setPen(colors.secondaryLabel);
    // The figure is measured first because it is drawn whole and the title yields to it. With 216
    // of content and a figure 40 wide, the title is elided to 168, which keeps a gap of 8.
    const double figureWidth = QFontMetricsF(figureFont).horizontalAdvance(m_figure);
    painter.drawText(headRect, Qt::AlignRight | Qt::AlignVCenter, m_figure);
    painter.setFont(titleFont);
    painter.setPen(colors.tertiaryLabel);
    const QRectF titleRect = headRect.adjusted(0, 0, -(figureWidth + 8), 0);
    painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(titleFont).elidedText(m_title, Qt::ElideRight, titleRect.width()));

    // The painter still carries the title's font and pen here, so each body sets what it needs
    // before drawing.
    paintBody(painter, bodyRect(), colors);
}

void StatusCard::paintFooter(QPainter &painter, const QRectF &line, const QString &middle, const QColor &middleColor,
                             const LookColors &colors)
{
    painter.setFont(styleFont(Style::caption2));
    painter.setPen(colors.tertiaryLabel);
    painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("30 min ago"));
    painter.drawText(line, Qt::AlignRight | Qt::AlignVCenter, T(QStringLiteral("now")));
    // With an empty middle its colour is not read, so MinuteBarsCard can pass a default QColor.
    if (!middle.isEmpty()) {
        painter.setPen(middleColor);
        painter.drawText(line, Qt::AlignHCenter | Qt::AlignVCenter, middle);
    }
}

// MARK: Lane

LaneCard::LaneCard(QWidget *parent) : StatusCard(parent)
{
    setHead(T(QStringLiteral("LANE BUSY")), QString());
}

// The percentage drives only the gauge; the head shows the text as the caller formatted it. The
// height stays the same, so a repaint is enough.
void LaneCard::setValues(double percent, const QString &text, const QString &mood)
{
    m_percent = percent;
    m_mood = mood;
    setHead(T(QStringLiteral("LANE BUSY")), text);
    update();
}

double LaneCard::bodyHeight() const
{
    return 10 + spacing + lineHeight(styleFont(Style::caption2));
}

void LaneCard::paintBody(QPainter &painter, const QRectF &body, const LookColors &colors)
{
    const QRectF track(body.left(), body.top(), body.width(), 10);
    paintCapsule(painter, track, colors.quaternaryLabel);
    // The fill lies over the full track, and its width and hue both come from the same percentage.
    const QRectF fill(track.left(), track.top(), Figures::laneGaugeWidth(m_percent, track.width()), track.height());
    paintCapsule(painter, fill, gaugeColor(Figures::laneGaugeHue(m_percent), colors));
    painter.setFont(styleFont(Style::caption2));
    painter.setPen(colors.secondaryLabel);
    painter.drawText(QRectF(body.left(), track.bottom() + spacing, body.width(), lineHeight(styleFont(Style::caption2))),
                     Qt::AlignLeft | Qt::AlignVCenter, m_mood);
}

// MARK: Requests per minute

MinuteBarsCard::MinuteBarsCard(QWidget *parent) : StatusCard(parent) {}

void MinuteBarsCard::setValues(const QString &title, const QList<qint64> &values)
{
    m_values = values;
    setHead(title.toUpper(), Figures::minuteBarsFigure(values));
    update();
}

double MinuteBarsCard::bodyHeight() const
{
    // The 90 is the height of the bars and is written again in paintBody.
    return 90 + spacing + footerHeight();
}

void MinuteBarsCard::paintBody(QPainter &painter, const QRectF &body, const LookColors &colors)
{
    paintBars(painter, QRectF(body.left(), body.top(), body.width(), 90), m_values);
    paintFooter(painter, QRectF(body.left(), body.top() + 90 + spacing, body.width(), footerHeight()), QString(),
                QColor(), colors);
}

// MARK: Memory

MemoryCard::MemoryCard(QWidget *parent) : StatusCard(parent)
{
    setHead(T(QStringLiteral("Memory")).toUpper(), QStringLiteral("—"));
}

void MemoryCard::setValues(const QList<qint64> &values, std::optional<qint64> now,
                           const ServerStatusSource::MemoryTrend &trend, std::optional<qint64> physicalMemory)
{
    m_values = values;
    m_trend = trend;
    const std::optional<QString> note = Figures::memoryNote(now, physicalMemory.value_or(MemoryFootprint::machine()));
    // Only the appearing or vanishing of the note changes the height, by one footer line and one
    // spacing; another wording does not. With a footer of 14 the card grows or shrinks by 20.
    const bool heightChanges = note.has_value() != m_note.has_value();
    m_note = note;
    setHead(T(QStringLiteral("Memory")).toUpper(), MemoryFootprint::readable(now));
    // Makes the layout ask for sizeHint again. Without it the card would keep its old height and a
    // new note would fall below the edge.
    if (heightChanges)
        updateGeometry();
    update();
}

double MemoryCard::bodyHeight() const
{
    return 70 + spacing + footerHeight() + (m_note ? spacing + footerHeight() : 0);
}

void MemoryCard::paintBody(QPainter &painter, const QRectF &body, const LookColors &colors)
{
    paintBars(painter, QRectF(body.left(), body.top(), body.width(), 70), m_values);
    const QRectF footer(body.left(), body.top() + 70 + spacing, body.width(), footerHeight());
    paintFooter(painter, footer, m_trend.text,
                m_trend.isRising ? StatusViewKit::orange(colors) : colors.tertiaryLabel, colors);
    if (m_note) {
        painter.setFont(styleFont(Style::caption2));
        painter.setPen(colors.tertiaryLabel);
        // The note takes the line under the footer, at the distance bodyHeight adds for it.
        painter.drawText(footer.translated(0, footerHeight() + spacing), Qt::AlignLeft | Qt::AlignVCenter, *m_note);
    }
}

// MARK: Lane history

LaneHistoryCard::LaneHistoryCard(QWidget *parent) : StatusCard(parent)
{
    setHead(QStringLiteral("Lane — last 30 minutes").toUpper(), QStringLiteral("quiet"));
}

void LaneHistoryCard::setValues(const QList<double> &average, const QList<double> &peak)
{
    m_average = average;
    m_peak = peak;
    // The head's figure is taken from the peaks alone; the averages appear only in the chart.
    setHead(QStringLiteral("Lane — last 30 minutes").toUpper(), Figures::laneHistoryFigure(peak));
    update();
}

double LaneHistoryCard::bodyHeight() const
{
    return 90 + spacing + footerHeight();
}

void LaneHistoryCard::paintBody(QPainter &painter, const QRectF &body, const LookColors &colors)
{
    const QRectF chart(body.left(), body.top(), body.width(), 90);
    // The shape is computed for a chart at the origin, so the painter is moved there and restored
    // before the footer, which is placed in the card's own coordinates.
    const Figures::LaneHistoryShape shape = Figures::laneHistory(m_average, m_peak, chart.size());
    painter.save();
    painter.translate(chart.topLeft());
    // The area goes first so that the peak line and the dashed mark stay visible on top of it.
    if (!shape.averageArea.isEmpty()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(StatusViewKit::tint(0.28));
        painter.drawPolygon(shape.averageArea);
    }
    if (!shape.peakLine.isEmpty()) {
        QPen line(StatusViewKit::tint(), 1.5, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
        painter.setPen(line);
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(shape.peakLine);
    }
    QColor mark = StatusViewKit::orange(colors);
    mark.setAlphaF(0.5f);
    QPen dashed(mark, 1);
    // Dash lengths count in pen widths; at width 1 this gives 3 drawn and 3 left out. The mark is
    // drawn even when there is no history yet.
    dashed.setDashPattern({3, 3});
    painter.setPen(dashed);
    painter.drawLine(QPointF(0, shape.ninetyPercentY), QPointF(chart.width(), shape.ninetyPercentY));
    painter.restore();
    // QRectF's bottom is exactly top plus height, so the footer starts at 90 plus spacing, as
    // bodyHeight reckons.
    paintFooter(painter, QRectF(body.left(), chart.bottom() + spacing, body.width(), footerHeight()),
                QStringLiteral("average · peak per minute · 90 % marked"), colors.tertiaryLabel, colors);
}

// MARK: Sparkline

SparklineCard::SparklineCard(QWidget *parent) : StatusCard(parent) {}

void SparklineCard::setValues(const QString &title, const QList<double> &values, const QString &legend)
{
    m_values = values;
    setHead(title.toUpper(), legend);
    update();
}

double SparklineCard::bodyHeight() const
{
    return 44;
}

void SparklineCard::paintBody(QPainter &painter, const QRectF &body, const LookColors &colors)
{
    Sparkline::paint(painter, body, m_values, colors);
}

// Needs no card, only a painter and an area, and leaves the painter's state as it found it.
void Sparkline::paint(QPainter &painter, const QRectF &area, const QList<double> &values, const LookColors &colors)
{
    const Figures::SparklineShape shape = Figures::sparkline(values, area.size());
    painter.save();
    painter.translate(area.topLeft());
    painter.setBrush(Qt::NoBrush);
    if (shape.line.isEmpty()) {
        QColor faint = colors.secondaryLabel;
        // Scales the colour's own alpha instead of replacing it: 0.6 becomes 0.24. This faint
        // baseline stands in when the values yield no line.
        faint.setAlphaF(faint.alphaF() * 0.4f);
        painter.setPen(QPen(faint, 1));
        painter.drawLine(shape.baseline);
    } else {
        painter.setPen(QPen(StatusViewKit::tint(), 1.5));
        painter.drawPolyline(shape.line);
        painter.setPen(Qt::NoPen);
        painter.setBrush(StatusViewKit::tint(0.12));
        painter.drawPolygon(shape.fill);
    }
    painter.restore();
}

} // namespace brevastol

#include "moc_StatusCards.cpp"
