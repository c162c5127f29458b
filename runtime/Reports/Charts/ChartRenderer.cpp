/*
 * Draws a chart in two stages: layout turns the data and a rectangle into positions and texts, and
 * paint puts these on a QPainter without seeing the data again. layout picks the problem box or
 * one of four arrangements; columns, bars and lines place their values through scale, while the
 * pie uses shares of the total. Text sizes and bands are multiples of fontSize, so both stages
 * need the same one. Painting returns hit areas for columns and bars; lines and pies have none.
 */
#include "Reports/Charts/ChartRenderer.h"

#include "Data/RecordValueReader.h"
#include "Reports/Layout/ReportPainting.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <limits>

namespace brevastol {

namespace {

// Band heights in multiples of the font size: at size 10, 14 for a value label and 15 for a
// category label.
constexpr double valueBandFactor = 1.4;
constexpr double categoryBandFactor = 1.5;
// 24 columns still get value labels, 25 do not.
constexpr qsizetype valueLabelLimit = 25;

QString valueText(const ChartData &chart, double value)
{
    return ChartRenderer::text(value, chart.valueType, 2);
}

ChartRenderer::Text line(const QString &text, const QRectF &rect, Qt::Alignment horizontal, double size = 1,
                         bool isValue = false)
{
    return {text, rect, horizontal | Qt::AlignVCenter, size, false, isValue};
}

} // namespace

ChartRenderer::Inks ChartRenderer::Inks::paper()
{
    // The braces fill Inks by position, so reordering its fields would swap colours without a
    // compile error.
    const auto black = [](double opacity) { return QColor::fromRgbF(0, 0, 0, float(opacity)); };
    return {black(0.85), black(0.55), black(0.06), black(0.35), QColor(Qt::transparent)};
}

QList<ChartRenderer::HitArea> ChartRenderer::Layout::hitAreas() const
{
    switch (kind) {
    case Kind::columns: return columns.hitAreas;
    case Kind::bars: return bars.hitAreas;
    default: return {};
    }
}

const QList<QColor> &ChartRenderer::palette()
{
    // Built at the first call and kept, so the returned reference stays valid.
    static const QList<QColor> colors = [] {
        const double components[8][3] = {{0.29, 0.31, 0.64}, {0.60, 0.72, 0.85}, {0.16, 0.44, 0.44},
                                         {0.82, 0.62, 0.35}, {0.40, 0.24, 0.42}, {0.73, 0.78, 0.62},
                                         {0.24, 0.26, 0.30}, {0.88, 0.84, 0.72}};
        QList<QColor> result;
        for (const auto &rgb : components)
            result.append(QColor::fromRgbF(float(rgb[0]), float(rgb[1]), float(rgb[2])));
        return result;
    }();
    return colors;
}

QColor ChartRenderer::color(qsizetype index)
{
    const qsizetype count = palette().size();
    // The remainder takes the sign of the index, so count is added before the second %. With eight
    // colours, 8 gives 0 and -1 gives 7.
    return palette().at(((index % count) + count) % count);
}

QString ChartRenderer::text(double value, FieldType type, qint64 decimals)
{
    // A chart of integer type shows no decimals, whatever number the caller asks for.
    return RecordValueReader::formatted(value, type == FieldType::integer ? 0 : decimals);
}

std::optional<qint64> ChartRenderer::share(double value, double total)
{
    // Percentages are rounded one by one, so they need not add up to 100: three equal slices give
    // 33 each. A total of 0 leads to infinity or NaN, which the check below refuses.
    const double percent = std::round(value / total * 100);
    // Beyond 2^63 a double no longer converts to a whole number that fits.
    if (!std::isfinite(percent) || std::fabs(percent) >= 9.2e18)
        return std::nullopt;
    return qint64(percent);
}

// Gives a value range that includes zero and has some width even for equal values, because the
// layouts divide by upper - lower.
ChartRenderer::ValueScale ChartRenderer::scale(const ChartData &chart)
{
    const double largest = chart.largest();
    double lower = std::min(chart.smallest(), 0.0);
    // Leaves 12% of the range free above the highest value: slices from 11 to 42 give 0 to 42 +
    // 0.12 * 42 = 47.04.
    if (largest >= 0 && largest > lower)
        return {lower, largest + 0.12 * (largest - lower)};
    // With negative values alone, -50 to -10 gives a range of -50 to 6, so the zero line lies a
    // little below the top of the plot.
    if (largest < 0)
        return {lower, 0.12 * (0 - lower)};
    // Reached when every value is 0 or there are no slices; a width of 1 keeps the divisor from
    // being zero.
    return {0, 1};
}

ChartRenderer::ProblemLayout ChartRenderer::problemLayout(const QString &sentence, const QRectF &rect, double fontSize)
{
    // Centres a strip three font sizes high: a box 100 high at size 10 gets a margin of 35 above
    // and below. A lower box gets no margin instead of a negative one.
    const double vertical = std::max(0.0, (rect.height() - 3 * fontSize) / 2);
    return {rect, line(sentence, rect.adjusted(8, vertical, -8, -vertical), Qt::AlignHCenter, 1, true)};
}

ChartRenderer::ColumnLayout ChartRenderer::columnLayout(const ChartData &chart, const QRectF &rect, double fontSize,
                                                        Style style)
{
    ColumnLayout result;
    const qsizetype n = chart.slices.size();
    const bool hasValueLabels = n < valueLabelLimit;
    const double categoryBand = categoryBandFactor * fontSize;
    // Without value labels the plot takes over their band at the top.
    const double valueBand = hasValueLabels ? valueBandFactor * fontSize : 0;
    result.plot = QRectF(rect.left(), rect.top() + valueBand, rect.width(), rect.height() - valueBand - categoryBand);
    const QRectF &plot = result.plot;
    if (style == Style::screen) {
        // The lines lie at a quarter, half, three quarters and the full height of the plot. They
        // divide the height and do not stand for round values.
        for (int k = 1; k <= 4; ++k)
            result.gridYs.append(plot.bottom() - k * 0.25 * plot.height());
    }
    const ValueScale values = scale(chart);
    result.zeroY = plot.bottom() - values.offset(0, plot.height());
    // Leaves before the division by n; the plot and the zero line are already set.
    if (n == 0)
        return result;

    const double slot = rect.width() / double(n);
    // At 400 wide, four slices have slots of 100 and columns capped at 54 instead of 68; ten
    // slices have slots of 40 and columns of 27.2.
    const double columnWidth = std::min(0.68 * slot, 54.0);
    const double valueLabelWidth = std::max(1.5 * slot, 5 * fontSize);
    const double unit = plot.height() / (values.upper - values.lower);
    for (qsizetype i = 0; i < n; ++i) {
        const ChartData::Slice &slice = chart.slices.at(i);
        const double center = rect.left() + slot * (double(i) + 0.5);
        // The sign is kept until the rectangle is built. A negative value starts at the zero line
        // and grows downwards by -height, so the rectangle never gets a negative height.
        const double height = unit * slice.value;
        Column column;
        column.slice = i;
        column.rect = height >= 0 ? QRectF(center - columnWidth / 2, result.zeroY - height, columnWidth, height)
                                  : QRectF(center - columnWidth / 2, result.zeroY, columnWidth, -height);
        // A shape half a unit thin or less is not drawn, but its labels and its hit area remain.
        column.isDrawn = column.rect.width() > 0.5 && column.rect.height() > 0.5;
        column.roundedEnd = height >= 0 ? RoundedEnd::top : RoundedEnd::bottom;
        column.label = line(slice.label, QRectF(center - slot / 2, rect.bottom() - categoryBand, slot, categoryBand),
                            Qt::AlignHCenter);
        if (hasValueLabels) {
            const double labelHeight = valueBandFactor * fontSize;
            // Above a column that grows upwards, below one that hangs down.
            const double top = height >= 0 ? column.rect.top() - 1 - labelHeight : column.rect.bottom() - 1;
            column.valueLabel = line(valueText(chart, slice.value),
                                     QRectF(center - valueLabelWidth / 2, top, valueLabelWidth, labelHeight),
                                     Qt::AlignHCenter, 0.9, true);
        }
        result.columns.append(column);
        // The hit area covers the whole slot from top to bottom, so a tiny column is as easy to
        // hit as a tall one.
        result.hitAreas.append({QRectF(center - slot / 2, rect.top(), slot, rect.height()), slice});
    }
    return result;
}

ChartRenderer::BarLayout ChartRenderer::barLayout(const ChartData &chart, const QRectF &rect, double fontSize)
{
    BarLayout result;
    // Takes 34% of the width up to 120: a width of 200 gives 68, a width of 400 gives 120 rather
    // than 136.
    const double labelColumn = std::min(0.34 * rect.width(), 120.0);
    result.plot = QRectF(rect.left() + labelColumn, rect.top(), rect.width() - labelColumn, rect.height());
    const ValueScale values = scale(chart);
    result.zeroX = result.plot.left() + values.offset(0, result.plot.width());
    const qsizetype n = chart.slices.size();
    if (n == 0)
        return result;

    const double row = rect.height() / double(n);
    const double thickness = std::min(0.66 * row, 26.0);
    const double unit = result.plot.width() / (values.upper - values.lower);
    for (qsizetype i = 0; i < n; ++i) {
        const ChartData::Slice &slice = chart.slices.at(i);
        const double center = rect.top() + row * (double(i) + 0.5);
        const double length = unit * slice.value;
        Column bar;
        bar.slice = i;
        // A negative bar begins left of the zero line and ends on it, which keeps the width of the
        // rectangle positive.
        bar.rect = length >= 0 ? QRectF(result.zeroX, center - thickness / 2, length, thickness)
                               : QRectF(result.zeroX + length, center - thickness / 2, -length, thickness);
        bar.isDrawn = bar.rect.width() > 0.5 && bar.rect.height() > 0.5;
        bar.roundedEnd = length >= 0 ? RoundedEnd::right : RoundedEnd::left;
        bar.label = line(slice.label,
                         QRectF(rect.left(), center - 0.75 * fontSize, labelColumn - 4, categoryBandFactor * fontSize),
                         Qt::AlignRight);
        // The right edge is the far end of a positive bar but the zero line for a negative one,
        // whose value therefore stands on the empty side.
        bar.valueLabel = line(valueText(chart, slice.value),
                              QRectF(bar.rect.right() + 3, center - 0.75 * fontSize, 70, categoryBandFactor * fontSize),
                              Qt::AlignLeft, 0.9, true);
        result.bars.append(bar);
        result.hitAreas.append({QRectF(rect.left(), center - row / 2, rect.width(), row), slice});
    }
    return result;
}

ChartRenderer::LineLayout ChartRenderer::lineLayout(const ChartData &chart, const QRectF &rect, double fontSize)
{
    LineLayout result;
    const double categoryBand = categoryBandFactor * fontSize;
    // Leaves room on both sides for labels centred on the first and last points: 300 wide at size
    // 10 gives min(35, 30) = 30.
    const double inset = std::min(3.5 * fontSize, 0.1 * rect.width());
    result.plot = QRectF(rect.left() + inset, rect.top(), rect.width() - 2 * inset, rect.height() - categoryBand);
    const QRectF &plot = result.plot;
    const ValueScale values = scale(chart);
    const double zeroY = plot.bottom() - values.offset(0, plot.height());
    result.zeroLine = QLineF(rect.left(), zeroY, rect.right(), zeroY);

    const qsizetype n = chart.slices.size();
    // n points have n - 1 gaps: a plot 240 wide with four points has steps of 80. A single point
    // has no gap and goes to the middle.
    const double step = n > 1 ? plot.width() / double(n - 1) : 0;
    const double labelWidth = n > 1 ? std::max(step, 5 * fontSize) : 5 * fontSize;
    for (qsizetype i = 0; i < n; ++i) {
        const ChartData::Slice &slice = chart.slices.at(i);
        const double x = n == 1 ? plot.center().x() : plot.left() + step * double(i);
        result.points.append(QPointF(x, plot.bottom() - values.offset(slice.value, plot.height())));
        // Centres the label on its point, then moves it inwards where it would cross the left or
        // right edge.
        const double left = std::min(std::max(rect.left(), x - labelWidth / 2), rect.right() - labelWidth);
        result.labels.append(
            line(slice.label, QRectF(left, rect.bottom() - categoryBand, labelWidth, categoryBand), Qt::AlignHCenter));
    }
    return result;
}

ChartRenderer::PieLayout ChartRenderer::pieLayout(const ChartData &chart, const QRectF &rect, double fontSize)
{
    PieLayout result;
    const double total = chart.total();
    // Written as a negated test so that NaN is refused as well. layout still reports a pie, so
    // paint then draws just the caption.
    if (!(total > 0))
        return result;
    const double legendWidth = std::min(0.38 * rect.width(), 150.0);
    const QRectF area(rect.left(), rect.top(), rect.width() - legendWidth, rect.height());
    const double radius = std::min(area.width(), area.height()) / 2 - 2;
    // A circle this small is given up together with its legend, as neither has been added yet.
    if (radius <= 6)
        return result;
    result.center = area.center();
    result.radius = radius;
    if (chart.kind == ChartKind::donut)
        result.holeRadius = 0.55 * radius;

    const qsizetype n = chart.slices.size();
    const double rowHeight = 1.7 * fontSize;
    const double swatchSide = 0.8 * fontSize;
    // At size 10 and a legend width of 150, the name gets 150 - 6 - 8 - 24 - 10 = 102. The lower
    // limit of 10 keeps the width positive in a narrow legend.
    const double labelWidth = std::max(legendWidth - 6 - swatchSide - 2.4 * fontSize - 10, 10.0);
    // Qt counts angles counterclockwise from three o'clock, so 90 is twelve o'clock and the
    // negative sweeps run clockwise. With a total of 100, a value of 42 sweeps -151.2 and the next
    // wedge starts at -61.2.
    double start = 90;
    for (qsizetype i = 0; i < n; ++i) {
        const ChartData::Slice &slice = chart.slices.at(i);
        const double sweep = -slice.value / total * 360;
        result.wedges.append({i, start, sweep});
        start += sweep;

        // Rows stacked from the top, the block centred on the pie's centre.
        const double rowTop = result.center.y() - rowHeight * (double(n) / 2 - double(i));
        const double rowBottom = rowTop + rowHeight;
        LegendRow row;
        row.slice = i;
        row.swatch = QRectF(area.right() + 6, rowBottom - 0.25 * fontSize - swatchSide, swatchSide, swatchSide);
        row.label = line(slice.label, QRectF(row.swatch.right() + 4, rowTop, labelWidth, rowHeight), Qt::AlignLeft);
        // When share gives no number, the row keeps its swatch and name without a percentage.
        if (const std::optional<qint64> percent = share(slice.value, total)) {
            row.percentage = line(QString::number(*percent) + QLatin1Char('%'),
                                  QRectF(row.label.rect.right() + 2, rowTop, 2.4 * fontSize, rowHeight),
                                  Qt::AlignRight, 1, true);
        }
        result.legend.append(row);
    }
    return result;
}

ChartRenderer::Layout ChartRenderer::layout(const ChartData &chart, const QRectF &rect, double fontSize, Style style)
{
    Layout result;
    // A rectangle of 20 or less in either direction gets nothing, not even a problem sentence.
    if (rect.width() <= 20 || rect.height() <= 20)
        return result;
    // A stated problem wins over an empty chart, and that over unusable values. The arrangements
    // below are reached with at least one slice and finite values, which their scales need.
    if (chart.problem || chart.slices.isEmpty() || !chart.hasFiniteValues()) {
        QString sentence = QStringLiteral("No records to chart.");
        if (chart.problem)
            sentence = *chart.problem;
        else if (!chart.slices.isEmpty())
            sentence = ChartData::unusableValuesProblem();
        result.kind = Layout::Kind::problem;
        result.problem = problemLayout(sentence, rect, fontSize);
        return result;
    }
    result.body = rect;
    if (!chart.caption.isEmpty()) {
        // At size 10 the caption takes 16 and a gap of 2, so the body starts 18 lower. Without a
        // caption the body keeps the whole rectangle.
        const double band = 1.6 * fontSize;
        result.caption = Text{chart.caption, QRectF(rect.left(), rect.top(), rect.width(), band), Qt::AlignCenter,
                              1, true, false};
        result.body.setTop(rect.top() + band + 2);
    }
    switch (chart.kind) {
    case ChartKind::column:
        result.kind = Layout::Kind::columns;
        result.columns = columnLayout(chart, result.body, fontSize, style);
        break;
    case ChartKind::bar:
        result.kind = Layout::Kind::bars;
        result.bars = barLayout(chart, result.body, fontSize);
        break;
    case ChartKind::line:
        result.kind = Layout::Kind::line;
        result.line = lineLayout(chart, result.body, fontSize);
        break;
    case ChartKind::pie:
    case ChartKind::donut:
        result.kind = Layout::Kind::pie;
        result.pie = pieLayout(chart, result.body, fontSize);
        break;
    }
    return result;
}

QPainterPath ChartRenderer::barPath(const QRectF &rect, double radius, RoundedEnd rounded)
{
    // At most half of the shorter side, so the two corner arcs cannot overlap: a shape 6 by 20
    // with radius 5 gets 3. A negative radius becomes 0.
    const double r = std::max(0.0, std::min({radius, rect.width() / 2, rect.height() / 2}));
    const double d = 2 * r;
    const double l = rect.left(), t = rect.top(), rt = rect.right(), b = rect.bottom();
    QPainterPath path;
    // Each case walks clockwise round the outline, which is why the arcs sweep by -90. The two
    // corners at the far end are rounded and the two at the zero line stay square, so the shape
    // sits flat on the axis.
    switch (rounded) {
    case RoundedEnd::top:
        path.moveTo(l, b);
        path.lineTo(l, t + r);
        path.arcTo(QRectF(l, t, d, d), 180, -90);
        path.lineTo(rt - r, t);
        path.arcTo(QRectF(rt - d, t, d, d), 90, -90);
        path.lineTo(rt, b);
        break;
    case RoundedEnd::bottom:
        path.moveTo(l, t);
        path.lineTo(rt, t);
        path.lineTo(rt, b - r);
        path.arcTo(QRectF(rt - d, b - d, d, d), 0, -90);
        path.lineTo(l + r, b);
        path.arcTo(QRectF(l, b - d, d, d), 270, -90);
        break;
    case RoundedEnd::right:
        path.moveTo(l, t);
        path.lineTo(rt - r, t);
        path.arcTo(QRectF(rt - d, t, d, d), 90, -90);
        path.lineTo(rt, b - r);
        path.arcTo(QRectF(rt - d, b - d, d, d), 0, -90);
        path.lineTo(l, b);
        break;
    case RoundedEnd::left:
        path.moveTo(rt, t);
        path.lineTo(rt, b);
        path.lineTo(l + r, b);
        path.arcTo(QRectF(l, b - d, d, d), 270, -90);
        path.lineTo(l, t + r);
        path.arcTo(QRectF(l, t, d, d), 180, -90);
        break;
    }
    path.closeSubpath();
    return path;
}

QColor ChartRenderer::lighten(const QColor &color, double fraction)
{
    if (!color.isValid())
        return color;
    const QColor rgb = color.toRgb();
    // Moves a channel part of the way to 1: 0.29 with a fraction of 0.26 becomes 0.29 + 0.26 *
    // 0.71 = 0.4746. The alpha channel is passed on unchanged.
    const auto toward = [fraction](float c) { return float(std::min(1.0, c + fraction * (1.0 - c))); };
    return QColor::fromRgbF(toward(rgb.redF()), toward(rgb.greenF()), toward(rgb.blueF()), rgb.alphaF());
}

namespace {

void drawText(QPainter &painter, const ChartRenderer::Text &text, double fontSize, const ChartRenderer::Inks &inks)
{
    ReportPainting::drawLine(painter, text.text, text.rect, text.alignment,
                             ReportPainting::font(painter, text.size * fontSize, text.bold),
                             text.isValue ? inks.value : inks.label);
}

void drawAxis(QPainter &painter, const QLineF &line, const QColor &color)
{
    painter.setPen(QPen(color, 0.5));
    painter.drawLine(line);
}

void fillColumn(QPainter &painter, const ChartRenderer::Column &column, ChartRenderer::Style style)
{
    if (!column.isDrawn)
        return;
    const QColor color = ChartRenderer::color(column.slice);
    painter.setPen(Qt::NoPen);
    // Paper gets a flat colour with all four corners rounded, without shadow or gradient.
    if (style == ChartRenderer::Style::paper) {
        painter.setBrush(color);
        painter.drawRoundedRect(column.rect, 1.5, 1.5);
        return;
    }
    const double radius = std::min({column.rect.width() / 2, column.rect.height() / 2, 5.0});
    const QPainterPath shape = ChartRenderer::barPath(column.rect, radius, column.roundedEnd);
    // A soft shadow under the shape: a few widening, fading copies below it.
    painter.save();
    // Pens from 4 down to 1 wide, each copy with an alpha of int(14.025) = 14. All four overlap in
    // the middle and fewer reach the outer edge, which makes the shadow fade outwards.
    for (int step = 4; step >= 1; --step) {
        QColor shade(0, 0, 0, int(255 * 0.22 / 4));
        painter.setPen(QPen(shade, step, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(shade);
        painter.drawPath(shape.translated(0, 1.5));
    }
    painter.restore();
    // The colour at the zero line, lighter towards the far end.
    QLinearGradient gradient;
    // The far end of a negative value lies below or to the left, hence four directions.
    switch (column.roundedEnd) {
    case ChartRenderer::RoundedEnd::top:
        gradient = QLinearGradient(column.rect.bottomLeft(), column.rect.topLeft());
        break;
    case ChartRenderer::RoundedEnd::bottom:
        gradient = QLinearGradient(column.rect.topLeft(), column.rect.bottomLeft());
        break;
    case ChartRenderer::RoundedEnd::right:
        gradient = QLinearGradient(column.rect.topLeft(), column.rect.topRight());
        break;
    case ChartRenderer::RoundedEnd::left:
        gradient = QLinearGradient(column.rect.topRight(), column.rect.topLeft());
        break;
    }
    gradient.setColorAt(0, color);
    gradient.setColorAt(1, ChartRenderer::lighten(color, 0.26));
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawPath(shape);
}

// A column or bar with its labels.
void paintColumn(QPainter &painter, const ChartRenderer::Column &column, double fontSize, ChartRenderer::Style style,
                 const ChartRenderer::Inks &inks)
{
    fillColumn(painter, column, style);
    drawText(painter, column.label, fontSize, inks);
    if (column.valueLabel)
        drawText(painter, *column.valueLabel, fontSize, inks);
}

} // namespace

QList<ChartRenderer::HitArea> ChartRenderer::paint(QPainter &painter, const Layout &layout, double fontSize,
                                                   Style style, const Inks &inks)
{
    // Leaves before save(), so there is nothing to restore.
    if (layout.kind == Layout::Kind::nothing)
        return {};
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (layout.kind == Layout::Kind::problem) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(inks.boxFill);
        painter.drawRoundedRect(layout.problem.box, 3, 3);
        drawText(painter, layout.problem.sentence, fontSize, inks);
        // This early exit has to undo the save() itself, or the caller's painter would keep the
        // changed pen and brush.
        painter.restore();
        return {};
    }
    if (layout.caption)
        drawText(painter, *layout.caption, fontSize, inks);

    const QRectF &body = layout.body;
    switch (layout.kind) {
    case Layout::Kind::columns: {
        const ColumnLayout &columns = layout.columns;
        // Grid, axis and columns are painted in this order so that the columns cover the lines. In
        // paper style gridYs is empty.
        for (const double y : columns.gridYs)
            drawAxis(painter, QLineF(body.left(), y, body.right(), y), inks.grid);
        drawAxis(painter, QLineF(body.left(), columns.zeroY, body.right(), columns.zeroY), inks.axis);
        for (const Column &column : columns.columns)
            paintColumn(painter, column, fontSize, style, inks);
        break;
    }
    case Layout::Kind::bars: {
        const BarLayout &bars = layout.bars;
        drawAxis(painter, QLineF(bars.zeroX, body.bottom(), bars.zeroX, body.top()), inks.axis);
        for (const Column &bar : bars.bars)
            paintColumn(painter, bar, fontSize, style, inks);
        break;
    }
    case Layout::Kind::line: {
        const LineLayout &chartLine = layout.line;
        drawAxis(painter, chartLine.zeroLine, inks.axis);
        const QColor color = ChartRenderer::color(0);
        if (!chartLine.points.isEmpty()) {
            // A single slice gives a path without segments; the dot below is then what shows.
            QPainterPath path(chartLine.points.front());
            for (qsizetype i = 1; i < chartLine.points.size(); ++i)
                path.lineTo(chartLine.points.at(i));
            painter.setPen(QPen(color, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            // Without this, drawPath would also fill the area under the open curve with the
            // current brush.
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(path);
            painter.setPen(Qt::NoPen);
            painter.setBrush(color);
            for (const QPointF &point : chartLine.points)
                painter.drawEllipse(point, 2, 2);
        }
        for (const Text &label : chartLine.labels)
            drawText(painter, label, fontSize, inks);
        break;
    }
    case Layout::Kind::pie: {
        const PieLayout &pie = layout.pie;
        const QRectF circle(pie.center.x() - pie.radius, pie.center.y() - pie.radius, 2 * pie.radius, 2 * pie.radius);
        for (const Wedge &wedge : pie.wedges) {
            // The path starts at the centre: arcTo adds the straight line out to the arc, and
            // closing the path adds the way back.
            QPainterPath path(pie.center);
            path.arcTo(circle, wedge.startAngle, wedge.sweep);
            path.closeSubpath();
            painter.setPen(QPen(Qt::white, 0.7));
            painter.setBrush(ChartRenderer::color(wedge.slice));
            painter.drawPath(path);
        }
        // A donut is a full pie with a white disc on top, so the wedges need no ring shape.
        if (pie.holeRadius > 0) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::white);
            painter.drawEllipse(pie.center, pie.holeRadius, pie.holeRadius);
        }
        for (const LegendRow &row : pie.legend) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(ChartRenderer::color(row.slice));
            painter.drawRect(row.swatch);
            drawText(painter, row.label, fontSize, inks);
            if (row.percentage)
                drawText(painter, *row.percentage, fontSize, inks);
        }
        break;
    }
    case Layout::Kind::nothing:
    case Layout::Kind::problem: break;
    }
    painter.restore();
    return layout.hitAreas();
}

QList<ChartRenderer::HitArea> ChartRenderer::draw(QPainter &painter, const ChartData &chart, const QRectF &rect,
                                                  double fontSize, Style style, const Inks &inks)
{
    return paint(painter, layout(chart, rect, fontSize, style), fontSize, style, inks);
}

QList<ChartRenderer::HitArea> ChartRenderer::draw(QPainter &painter, const ChartData &chart, const QRectF &rect,
                                                  double fontSize)
{
    // Paper style means no grid lines, shadows or gradients.
    return draw(painter, chart, rect, fontSize, Style::paper, Inks::paper());
}

} // namespace brevastol
