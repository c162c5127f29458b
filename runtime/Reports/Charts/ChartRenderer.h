#pragma once

#include "Reports/Charts/ChartData.h"
#include "Schema/FieldType.h"

#include <QColor>
#include <QList>
#include <QLineF>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <Qt>
#include <optional>

class QPainter;
class QPainterPath;

namespace brevastol {

// Draws one chart into a rectangle: columns, bars, a line, a pie or a ring with its
// caption and labels, or a faint box with a sentence when the chart has a problem or
// nothing to show. Stateless: every call works from the chart data alone.
//
// The drawing is worked out first as plain geometry (the layouts below, in the
// painter's coordinates with y growing downwards, the chart standing upright), then
// painted. Tests and hover handling read the geometry; only paint() needs a painter.
namespace ChartRenderer {

enum class Style { paper, screen };

// The part of the drawing that belongs to one slice; columns and bars have them.
struct HitArea {
    QRectF rect;
    ChartData::Slice slice;

    bool operator==(const HitArea &) const = default;
};

enum class RoundedEnd { top, bottom, left, right };

// What each text and line is drawn in. Paper has fixed inks; on screen the caller
// hands the desktop's colours in, so that charts follow light and dark appearance.
struct Inks {
    // Caption, category and legend labels.
    QColor label;
    // Value labels, legend percentages, the problem sentence.
    QColor value;
    // The problem box.
    QColor boxFill;
    // The zero line.
    QColor axis;
    // Grid lines of columns on screen.
    QColor grid;

    static Inks paper();

    bool operator==(const Inks &) const = default;
};

// One line of text in its rectangle; drawn only when not empty and wider than 2 points,
// cut with an ellipsis when too long.
struct Text {
    QString text;
    QRectF rect;
    Qt::Alignment alignment = Qt::AlignCenter;
    // A multiple of the font size handed in (1 or 0.9).
    double size = 1;
    bool bold = false;
    // Value colour instead of label colour.
    bool isValue = false;

    bool operator==(const Text &) const = default;
};

// Where values lie along a plot's extent: lower at its start, upper at its end.
struct ValueScale {
    double lower = 0;
    double upper = 1;

    // Distance from the start of an extent of that length.
    double offset(double value, double extent) const { return extent / (upper - lower) * (value - lower); }
    bool operator==(const ValueScale &) const = default;
};

struct Column {
    qsizetype slice = 0;
    QRectF rect;
    bool isDrawn = false;
    // The end away from the zero line.
    RoundedEnd roundedEnd = RoundedEnd::top;
    Text label;
    std::optional<Text> valueLabel;

    bool operator==(const Column &) const = default;
};

struct ColumnLayout {
    QRectF plot;
    double zeroY = 0;
    // Screen only: four lines across, the last on the plot's top edge.
    QList<double> gridYs;
    QList<Column> columns;
    QList<HitArea> hitAreas;

    bool operator==(const ColumnLayout &) const = default;
};

struct BarLayout {
    QRectF plot;
    // The zero line runs from the rectangle's bottom to its top here.
    double zeroX = 0;
    // Bars use the Column record: the rounded end is the right or left one.
    QList<Column> bars;
    QList<HitArea> hitAreas;

    bool operator==(const BarLayout &) const = default;
};

struct LineLayout {
    QRectF plot;
    QLineF zeroLine;
    QList<QPointF> points;
    QList<Text> labels;

    bool operator==(const LineLayout &) const = default;
};

struct Wedge {
    qsizetype slice = 0;
    // Degrees counter-clockwise from three o'clock, as QPainterPath takes them; the
    // sweep is negative because slices run clockwise from twelve o'clock.
    double startAngle = 0;
    double sweep = 0;

    bool operator==(const Wedge &) const = default;
};

struct LegendRow {
    qsizetype slice = 0;
    QRectF swatch;
    Text label;
    // None when the share is no finite whole number.
    std::optional<Text> percentage;

    bool operator==(const LegendRow &) const = default;
};

struct PieLayout {
    QPointF center;
    double radius = 0;
    // Ring only: the white hole's radius.
    double holeRadius = 0;
    QList<Wedge> wedges;
    QList<LegendRow> legend;

    bool operator==(const PieLayout &) const = default;
};

struct ProblemLayout {
    QRectF box;
    Text sentence;

    bool operator==(const ProblemLayout &) const = default;
};

// The whole drawing of a chart in a rectangle.
struct Layout {
    enum class Kind { nothing, problem, columns, bars, line, pie };
    Kind kind = Kind::nothing;
    std::optional<Text> caption;
    // What is left for the plot once the caption took its band.
    QRectF body;
    ProblemLayout problem;
    ColumnLayout columns;
    BarLayout bars;
    LineLayout line;
    // Empty wedges: the pie draws nothing at all.
    PieLayout pie;

    QList<HitArea> hitAreas() const;
    bool operator==(const Layout &) const = default;
};

// The eight colours of slices, in order; slice i takes colour i modulo 8.
const QList<QColor> &palette();
QColor color(qsizetype index);

// The number as value labels and tool tips show it: whole for integer values,
// otherwise with that many decimals, in the user's locale.
QString text(double value, FieldType type, qint64 decimals);
// A percentage rounded half away from zero, none when it is not a finite whole number
// that fits 64 bits.
std::optional<qint64> share(double value, double total);

ValueScale scale(const ChartData &chart);
Layout layout(const ChartData &chart, const QRectF &rect, double fontSize, Style style);
ProblemLayout problemLayout(const QString &sentence, const QRectF &rect, double fontSize);
ColumnLayout columnLayout(const ChartData &chart, const QRectF &rect, double fontSize, Style style);
BarLayout barLayout(const ChartData &chart, const QRectF &rect, double fontSize);
LineLayout lineLayout(const ChartData &chart, const QRectF &rect, double fontSize);
PieLayout pieLayout(const ChartData &chart, const QRectF &rect, double fontSize);

// A rectangle whose two corners at one end are rounded.
QPainterPath barPath(const QRectF &rect, double radius, RoundedEnd rounded);
// Each of red, green and blue moved towards 1 by the fraction; opacity kept.
QColor lighten(const QColor &color, double fraction);

// Paints the layout; the hit areas of columns and bars come back.
QList<HitArea> paint(QPainter &painter, const Layout &layout, double fontSize, Style style, const Inks &inks);
// layout() and paint() in one.
QList<HitArea> draw(QPainter &painter, const ChartData &chart, const QRectF &rect, double fontSize, Style style,
                    const Inks &inks);
// A paper chart, as reports print it.
QList<HitArea> draw(QPainter &painter, const ChartData &chart, const QRectF &rect, double fontSize);

} // namespace ChartRenderer

} // namespace brevastol
