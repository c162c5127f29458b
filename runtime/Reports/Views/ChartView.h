#pragma once

#include "Reports/Charts/ChartData.h"
#include "Reports/Charts/ChartRenderer.h"

#include <QWidget>
#include <optional>

namespace brevastol {

struct LookColors;

// One chart on screen: running forms show their chart objects in the screen style, on a
// rounded card, with a tool tip naming the slice under the pointer; the report designer
// shows its sample charts in the paper style, on white, without tool tips.
class ChartView : public QWidget {
    Q_OBJECT
public:
    explicit ChartView(QWidget *parent = nullptr);
    ChartView(ChartData chart, double fontSize, ChartRenderer::Style style, QWidget *parent = nullptr);

    // None: the view paints nothing, not even its background.
    const std::optional<ChartData> &chart() const { return m_chart; }
    void setChart(const std::optional<ChartData> &chart);
    double fontSize() const { return m_fontSize; }
    void setFontSize(double fontSize);
    ChartRenderer::Style style() const { return m_style; }
    // Only screen charts follow the pointer.
    void setStyle(ChartRenderer::Style style);

    // The areas of the last painting; empty for charts without columns or bars.
    const QList<ChartRenderer::HitArea> &hitAreas() const { return m_hitAreas; }
    // Where the chart is drawn inside the view.
    QRectF chartRect() const;
    // The tool tip over a point, none where no column or bar lies.
    std::optional<QString> toolTipAt(const QPointF &point) const;
    // The slice's label, then its value and, when the values add up to more than 0, its
    // share of the total: "North\n42 · 42% of 100".
    static QString toolTip(const ChartData &chart, const ChartData::Slice &slice);

    ChartRenderer::Inks inks() const;
    static ChartRenderer::Inks inks(ChartRenderer::Style style, const LookColors &colors);
    static QRectF chartRect(const QRectF &bounds, ChartRenderer::Style style);
    // The chart on its ground as the view draws it (a rounded card on screen, white paper
    // otherwise), in the bounds; the areas of its columns or bars. The form designer
    // draws its chart objects so too.
    static QList<ChartRenderer::HitArea> paint(QPainter &painter, const ChartData &chart, const QRectF &bounds,
                                               double fontSize, ChartRenderer::Style style, const LookColors &colors);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    std::optional<ChartData> m_chart;
    double m_fontSize = 8;
    ChartRenderer::Style m_style = ChartRenderer::Style::paper;
    QList<ChartRenderer::HitArea> m_hitAreas;
};

} // namespace brevastol
