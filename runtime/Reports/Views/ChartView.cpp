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
    path.addRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), cardRadius, cardRadius);
    return path;
}

} // namespace

ChartView::ChartView(QWidget *parent) : QWidget(parent) {}

ChartView::ChartView(ChartData chart, double fontSize, ChartRenderer::Style style, QWidget *parent)
    : QWidget(parent), m_chart(std::move(chart)), m_fontSize(fontSize)
{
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
    setMouseTracking(style == ChartRenderer::Style::screen);
    if (style != ChartRenderer::Style::screen)
        QToolTip::hideText();
    update();
}

QRectF ChartView::chartRect() const
{
    const QRectF bounds = rect();
    return m_style == ChartRenderer::Style::screen ? bounds.adjusted(10, 8, -10, -8) : bounds.adjusted(2, 2, -2, -2);
}

ChartRenderer::Inks ChartView::inks() const
{
    if (m_style == ChartRenderer::Style::paper)
        return ChartRenderer::Inks::paper();
    const LookColors colors = LookColors::from(palette());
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
    m_hitAreas.clear();
    if (!m_chart)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF bounds = rect();
    if (m_style == ChartRenderer::Style::screen) {
        const LookColors colors = LookColors::from(palette());
        QColor stroke = colors.separator;
        stroke.setAlphaF(stroke.alphaF() * 0.6f);
        painter.fillPath(card(bounds), colors.textBackground);
        painter.setPen(QPen(stroke, 1));
        painter.drawPath(card(bounds));
    } else {
        painter.fillRect(bounds, Qt::white);
    }
    painter.save();
    if (m_style == ChartRenderer::Style::screen)
        painter.setClipPath(card(bounds));
    m_hitAreas = ChartRenderer::draw(painter, *m_chart, chartRect(), m_fontSize, m_style, inks());
    painter.restore();
}

QString ChartView::toolTip(const ChartData &chart, const ChartData::Slice &slice)
{
    const qint64 decimals = chart.valueType == FieldType::integer ? 0 : 2;
    QString text = slice.label + QLatin1Char('\n') + RecordValueReader::formatted(slice.value, decimals);
    const double total = chart.total();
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
    for (const ChartRenderer::HitArea &area : m_hitAreas) {
        if (area.rect.contains(point))
            return toolTip(*m_chart, area.slice);
    }
    return std::nullopt;
}

void ChartView::mouseMoveEvent(QMouseEvent *event)
{
    QWidget::mouseMoveEvent(event);
    if (const std::optional<QString> tip = toolTipAt(event->position()))
        QToolTip::showText(event->globalPosition().toPoint(), *tip, this);
    else
        QToolTip::hideText();
}

void ChartView::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    QToolTip::hideText();
}

} // namespace brevastol

#include "moc_ChartView.cpp"
