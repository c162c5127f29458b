/*
 * Draws a chart in a widget, either as a rounded card on screen or on plain white paper, and shows
 * a tooltip for the part under the mouse. The setters store a value and schedule a repaint.
 * Painting hands the work to ChartRenderer and keeps the hit areas it returns, which mouse moves
 * then search, so tooltips depend on the last paint.
 */
#include "Reports/Views/ChartView.h"

#include "Data/RecordValueReader.h"
#include "Kit/LookColors.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace brevastol {

namespace {

constexpr double cardRadius = 14;

QPainterPath card(const QRectF &bounds)
{
    QPainterPath path;
    // Moves the edge in by half a pixel so that an outline one pixel wide, centred on it, fills
    // whole pixels and is not cut off at the border.
    path.addRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), cardRadius, cardRadius);
    return path;
}

} // namespace

ChartView::ChartView(QWidget *parent) : QWidget(parent) {}

ChartView::ChartView(ChartData chart, double fontSize, ChartRenderer::Style style, QWidget *parent)
    : QWidget(parent), m_chart(std::move(chart)), m_fontSize(fontSize)
{
    // Called instead of initialising the member, because it also switches mouse tracking.
    setStyle(style);
}

void ChartView::setChart(const std::optional<ChartData> &chart)
{
    m_chart = chart;
    update();
}

void ChartView::setFontSize(double fontSize)
{
    m_fontSize = fontSize;
    update();
}

void ChartView::setStyle(ChartRenderer::Style style)
{
    m_style = style;
    // Without tracking, Qt sends move events only while a button is held, and no tooltip would
    // follow a plain hover.
    setMouseTracking(style == ChartRenderer::Style::screen);
    if (style != ChartRenderer::Style::screen)
        QToolTip::hideText();
    update();
}

QRectF ChartView::chartRect() const
{
    return chartRect(QRectF(rect()), m_style);
}

QRectF ChartView::chartRect(const QRectF &bounds, ChartRenderer::Style style)
{
    // The margin around the drawing: bounds of 320 by 170 leave 300 by 154 on screen and 316 by
    // 166 on paper.
    return style == ChartRenderer::Style::screen ? bounds.adjusted(10, 8, -10, -8) : bounds.adjusted(2, 2, -2, -2);
}

ChartRenderer::Inks ChartView::inks() const
{
    return inks(m_style, LookColors::from(palette()));
}

ChartRenderer::Inks ChartView::inks(ChartRenderer::Style style, const LookColors &colors)
{
    // Paper ignores the palette, so a dark theme does not change these inks.
    if (style == ChartRenderer::Style::paper)
        return ChartRenderer::Inks::paper();
    QColor grid = colors.secondaryLabel;
    grid.setAlphaF(0.13f);
    return {colors.label, colors.secondaryLabel, colors.quaternaryLabel, colors.separator, grid};
}

QSize ChartView::sizeHint() const
{
    return {320, 170};
}

void ChartView::paintEvent(QPaintEvent *)
{
    // Cleared first, so a view without a chart keeps no areas from an earlier one.
    m_hitAreas.clear();
    if (!m_chart)
        return;
    QPainter painter(this);
    m_hitAreas = paint(painter, *m_chart, QRectF(rect()), m_fontSize, m_style, LookColors::from(palette()));
}

// Works from its arguments alone and reads no member. The returned areas share the coordinates of
// bounds.
QList<ChartRenderer::HitArea> ChartView::paint(QPainter &painter, const ChartData &chart, const QRectF &bounds,
                                               double fontSize, ChartRenderer::Style style, const LookColors &colors)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (style == ChartRenderer::Style::screen) {
        QColor stroke = colors.separator;
        // Scales the colour's own opacity instead of replacing it: 0.5 becomes 0.3.
        stroke.setAlphaF(stroke.alphaF() * 0.6f);
        painter.fillPath(card(bounds), colors.textBackground);
        painter.setPen(QPen(stroke, 1));
        painter.drawPath(card(bounds));
        // Set after the outline is drawn, so it limits only the chart to the rounded card.
        // Intersecting respects a clip the painter already had, and restore undoes it.
        painter.setClipPath(card(bounds), Qt::IntersectClip);
    } else {
        painter.fillRect(bounds, Qt::white);
    }
    const QList<ChartRenderer::HitArea> areas =
        ChartRenderer::draw(painter, chart, chartRect(bounds, style), fontSize, style, inks(style, colors));
    painter.restore();
    return areas;
}

QString ChartView::toolTip(const ChartData &chart, const ChartData::Slice &slice)
{
    const qint64 decimals = chart.valueType == FieldType::integer ? 0 : 2;
    QString text = slice.label + QLatin1Char('\n') + RecordValueReader::formatted(slice.value, decimals);
    const double total = chart.total();
    // A total of zero or less gives no meaningful percentage, so only label and value are shown.
    // For integers, 30 of 120 with a share of 25 adds "25% of 120".
    if (total > 0) {
        // A share too large to be a whole number is left out rather than shown wrong.
        if (const std::optional<qint64> share = ChartRenderer::share(slice.value, total)) {
            text += QStringLiteral(" · ") + QString::number(*share) + QStringLiteral("% of ")
                    + RecordValueReader::formatted(total, decimals);
        }
    }
    return text;
}

std::optional<QString> ChartView::toolTipAt(const QPointF &point) const
{
    if (!m_chart || m_style != ChartRenderer::Style::screen)
        return std::nullopt;
    // The first area containing the point wins where areas overlap.
    for (const ChartRenderer::HitArea &area : m_hitAreas) {
        if (area.rect.contains(point))
            return toolTip(*m_chart, area.slice);
    }
    return std::nullopt;
}

void ChartView::mouseMoveEvent(QMouseEvent *event)
{
    QWidget::mouseMoveEvent(event);
    // The hit test needs the position within the widget, the tooltip the one on the screen.
    if (const std::optional<QString> tip = toolTipAt(event->position()))
        QToolTip::showText(event->globalPosition().toPoint(), *tip, this);
    else
        QToolTip::hideText();
}

void ChartView::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    // Once the mouse has left, no further move event would hide the tip.
    QToolTip::hideText();
}

} // namespace brevastol

#include "moc_ChartView.cpp"
