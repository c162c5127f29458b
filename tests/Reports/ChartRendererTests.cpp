/*
 * Checks the geometry of charts as plain numbers, without painting anything. Hand-made ChartData
 * goes through ChartRenderer::layout, which picks a kind of layout or a problem box, or straight
 * into the layout function of one kind. Rectangles, angles and label texts are then compared with
 * values worked out from the given rectangle and one fixed size. The value scale is checked on its
 * own first, since the zero lines of columns and bars and the points of lines all rest on it. The
 * last tests cover colours and the outline of a single bar.
 */
#include "Reports/Charts/ChartRenderer.h"

#include "UsEnglishLocale.h"

#include <QLocale>
#include <QPainterPath>
#include <limits>
#include <gtest/gtest.h>

using namespace brevastol;
using Layout = ChartRenderer::Layout;

namespace {

// The layouts below take this one size, and their bands grow with it. At 10, category labels take
// 15, value labels 14, the caption 16 and a legend row 17.
constexpr double F = 10;

// Slices are labelled s0, s1 and so on, so a label tells its place in the list. The integer type
// makes value labels come out without decimals, and no problem is set.
ChartData chart(ChartKind kind, const QList<double> &values, const QString &caption = QString())
{
    ChartData data;
    data.kind = kind;
    data.caption = caption;
    data.valueType = FieldType::integer;
    for (qsizetype i = 0; i < values.size(); ++i)
        data.slices.append({QStringLiteral("s") + QString::number(i), values.at(i)});
    return data;
}

class ChartRendererTest : public ::testing::Test {
protected:
    // Held for the length of each test, because expected texts such as 0.00 are written with a
    // decimal point.
    brevastol::test::UsEnglishLocale locale;
};

} // namespace

TEST_F(ChartRendererTest, SmallRectanglesDrawNothingAndProblemsOnlyTheirBox)
{
    // A side of exactly 20 is still too small, whichever side it is, and 21 is enough.
    const ChartData columns = chart(ChartKind::column, {1, 2}, QStringLiteral("Caption"));
    EXPECT_EQ(ChartRenderer::layout(columns, QRectF(0, 0, 20, 100), F, ChartRenderer::Style::paper).kind,
              Layout::Kind::nothing);
    EXPECT_EQ(ChartRenderer::layout(columns, QRectF(0, 0, 100, 20), F, ChartRenderer::Style::paper).kind,
              Layout::Kind::nothing);
    EXPECT_EQ(ChartRenderer::layout(columns, QRectF(0, 0, 21, 100), F, ChartRenderer::Style::paper).kind,
              Layout::Kind::columns);

    struct Case {
        ChartData data;
        QString sentence;
    };
    // The three charts are copies that keep a caption, so the missing caption in the result is a
    // decision of the layout. The first one also keeps its slices, which shows that a problem wins
    // over data that could be drawn.
    ChartData withProblem = columns;
    withProblem.problem = QStringLiteral("This chart has no grouping field.");
    ChartData empty = columns;
    empty.slices.clear();
    ChartData infinite = columns;
    infinite.slices[1].value = std::numeric_limits<double>::infinity();
    for (const Case &test : {Case{withProblem, QStringLiteral("This chart has no grouping field.")},
                             Case{empty, QStringLiteral("No records to chart.")},
                             Case{infinite, QStringLiteral("These values are too large to chart.")}}) {
        const Layout layout = ChartRenderer::layout(test.data, QRectF(0, 0, 200, 100), F, ChartRenderer::Style::paper);
        EXPECT_EQ(layout.kind, Layout::Kind::problem);
        EXPECT_FALSE(layout.caption.has_value()) << "never the caption";
        EXPECT_EQ(layout.problem.box, QRectF(0, 0, 200, 100));
        EXPECT_EQ(layout.problem.sentence.text, test.sentence);
        // Inset 8 across and (100 − 3 × 10) / 2 = 35 down.
        EXPECT_EQ(layout.problem.sentence.rect, QRectF(8, 35, 184, 30));
        EXPECT_TRUE(layout.problem.sentence.isValue);
        EXPECT_TRUE(layout.hitAreas().isEmpty());
    }
}

TEST_F(ChartRendererTest, TheCaptionTakesItsBandWhetherOrNotItFits)
{
    const Layout layout = ChartRenderer::layout(chart(ChartKind::column, {1}, QStringLiteral("By region")),
                                                QRectF(10, 20, 300, 200), F, ChartRenderer::Style::paper);
    ASSERT_TRUE(layout.caption.has_value());
    EXPECT_EQ(layout.caption->rect, QRectF(10, 20, 300, 16));
    EXPECT_TRUE(layout.caption->bold);
    // The body starts 2 below the caption band, at 20 + 16 + 2 = 38, and loses those 18 from its
    // height.
    EXPECT_EQ(layout.body, QRectF(10, 38, 300, 182));
}

TEST_F(ChartRendererTest, ValueScaleLeavesHeadroomAboveTheLargestValue)
{
    struct Case {
        QList<double> values;
        ChartRenderer::ValueScale scale;
    };
    // The range always includes zero, and 12 percent of its span is added on top. For 10 and -5
    // the span is 15, so the upper end is 10 + 1.8 = 11.8. With only negative values the headroom
    // lies above zero: 0.12 × 4 = 0.48. A span of zero would leave nothing to divide by, so it
    // becomes 0 to 1.
    const QList<Case> cases{
        {{10, -5}, {-5, 11.8}},
        {{-4, -2}, {-4, 0.48}},
        {{0, 0}, {0, 1}},
        {{50}, {0, 56}},
        {{}, {0, 1}},
    };
    for (const Case &test : cases) {
        const ChartRenderer::ValueScale scale = ChartRenderer::scale(chart(ChartKind::column, test.values));
        EXPECT_DOUBLE_EQ(scale.lower, test.scale.lower);
        EXPECT_DOUBLE_EQ(scale.upper, test.scale.upper);
    }
}

TEST_F(ChartRendererTest, ColumnsStandOnTheZeroLineAndHangBelowIt)
{
    const QRectF rect(0, 0, 200, 184);
    ChartRenderer::ColumnLayout layout =
        ChartRenderer::columnLayout(chart(ChartKind::column, {10, -5}), rect, F, ChartRenderer::Style::paper);
    // Value labels take 14 at the top, category labels 15 at the bottom.
    EXPECT_EQ(layout.plot, QRectF(0, 14, 200, 155));
    // The scale runs from -5 to 11.8, which is 16.8 in all, so zero lies 5 / 16.8 of the plot's
    // height above its bottom.
    EXPECT_NEAR(layout.plot.bottom() - layout.zeroY, 155 * 5 / 16.8, 1e-9);
    EXPECT_TRUE(layout.gridYs.isEmpty()) << "paper has no grid";
    ASSERT_EQ(layout.columns.size(), 2);
    const ChartRenderer::Column &up = layout.columns.at(0);
    const ChartRenderer::Column &down = layout.columns.at(1);
    EXPECT_NEAR(up.rect.bottom(), layout.zeroY, 1e-9);
    // The rounded end is the one away from the zero line, so it changes sides with the sign.
    EXPECT_EQ(up.roundedEnd, ChartRenderer::RoundedEnd::top);
    EXPECT_NEAR(down.rect.top(), layout.zeroY, 1e-9);
    EXPECT_NEAR(down.rect.bottom(), layout.plot.bottom(), 1e-9) << "the -5 column reaches the plot's bottom";
    EXPECT_EQ(down.roundedEnd, ChartRenderer::RoundedEnd::bottom);
    // slot 100: columns min(68, 54) wide, centred at 50 and 150.
    EXPECT_DOUBLE_EQ(up.rect.left(), 50 - 27);
    EXPECT_DOUBLE_EQ(up.rect.width(), 54);
    EXPECT_EQ(up.label.rect, QRectF(0, 184 - 15, 100, 15));
    // Value labels 150 wide: 1 above a column, overlapping the bottom of one that hangs.
    ASSERT_TRUE(up.valueLabel && down.valueLabel);
    EXPECT_NEAR(up.valueLabel->rect.bottom(), up.rect.top() - 1, 1e-9);
    EXPECT_NEAR(down.valueLabel->rect.top(), down.rect.bottom() - 1, 1e-9);
    EXPECT_DOUBLE_EQ(up.valueLabel->rect.width(), 150);
    EXPECT_EQ(up.valueLabel->text, QStringLiteral("10"));
    EXPECT_EQ(down.valueLabel->text, QStringLiteral("-5"));
    EXPECT_EQ(up.valueLabel->size, 0.9);
    // Hit areas: whole slots over the rectangle's full height.
    EXPECT_EQ(layout.hitAreas.at(0).rect, QRectF(0, 0, 100, 184));
    EXPECT_EQ(layout.hitAreas.at(1).rect, QRectF(100, 0, 100, 184));
    EXPECT_EQ(layout.hitAreas.at(1).slice.label, QStringLiteral("s1"));

    layout = ChartRenderer::columnLayout(chart(ChartKind::column, {-4, -2}), rect, F, ChartRenderer::Style::screen);
    // Zero is near the top now, 4 / 4.48 of the height up, and the small rest above it is the
    // headroom.
    EXPECT_NEAR(layout.plot.bottom() - layout.zeroY, 155 * 4 / 4.48, 1e-9);
    for (const ChartRenderer::Column &column : layout.columns)
        EXPECT_NEAR(column.rect.top(), layout.zeroY, 1e-9) << "both hang below the zero line";
    // Four grid lines on screen, the last on the plot's top edge, none at its bottom.
    EXPECT_EQ(layout.gridYs.size(), 4);
    EXPECT_DOUBLE_EQ(layout.gridYs.last(), layout.plot.top());
    EXPECT_DOUBLE_EQ(layout.gridYs.first(), layout.plot.bottom() - 0.25 * layout.plot.height());
}

TEST_F(ChartRendererTest, ZeroColumnsAreNotDrawnButLabelled)
{
    ChartData zeros = chart(ChartKind::column, {0, 0});
    ChartRenderer::ColumnLayout layout =
        ChartRenderer::columnLayout(zeros, QRectF(0, 0, 200, 100), F, ChartRenderer::Style::paper);
    // All-zero data uses the scale from 0 to 1, so the zero line coincides with the bottom of the
    // plot.
    EXPECT_DOUBLE_EQ(layout.zeroY, layout.plot.bottom());
    for (const ChartRenderer::Column &column : layout.columns) {
        EXPECT_FALSE(column.isDrawn);
        EXPECT_EQ(column.valueLabel->text, QStringLiteral("0"));
    }
    EXPECT_EQ(layout.hitAreas.size(), 2) << "also for columns too small to draw";
    // The value type alone decides how a number is written: the same zero gains two decimals.
    zeros.valueType = FieldType::decimal;
    layout = ChartRenderer::columnLayout(zeros, QRectF(0, 0, 200, 100), F, ChartRenderer::Style::paper);
    EXPECT_EQ(layout.columns.front().valueLabel->text, QStringLiteral("0.00"));
}

TEST_F(ChartRendererTest, FromTwentyFiveColumnsOnThereAreNoValueLabels)
{
    const QRectF rect(0, 0, 500, 200);
    ChartRenderer::ColumnLayout layout =
        ChartRenderer::columnLayout(chart(ChartKind::column, QList<double>(24, 3)), rect, F, ChartRenderer::Style::paper);
    // With 24 columns the labels are still there; one more column removes them all at once.
    EXPECT_TRUE(layout.columns.last().valueLabel.has_value());
    EXPECT_DOUBLE_EQ(layout.plot.height(), 200 - 14 - 15);
    layout = ChartRenderer::columnLayout(chart(ChartKind::column, QList<double>(25, 3)), rect, F, ChartRenderer::Style::paper);
    EXPECT_FALSE(layout.columns.last().valueLabel.has_value());
    EXPECT_DOUBLE_EQ(layout.plot.height(), 200 - 15) << "the plot gains the value band";
}

TEST_F(ChartRendererTest, BarsRunFromALabelColumnWithTheirValuesBehind)
{
    const QRectF rect(0, 0, 300, 100);
    const ChartRenderer::BarLayout layout = ChartRenderer::barLayout(chart(ChartKind::bar, {10, -5}), rect, F);
    // Labels take min(0.34 × 300, 120) = 102.
    EXPECT_EQ(layout.plot, QRectF(102, 0, 198, 100));
    // As with columns, zero lies 5 / 16.8 into the plot, but measured from its left edge.
    EXPECT_NEAR(layout.zeroX, 102 + 198 * 5 / 16.8, 1e-9);
    ASSERT_EQ(layout.bars.size(), 2);
    const ChartRenderer::Column &first = layout.bars.at(0);
    const ChartRenderer::Column &second = layout.bars.at(1);
    // Rows of 50 from the top, bars min(33, 26) thick.
    EXPECT_DOUBLE_EQ(first.rect.center().y(), 25);
    EXPECT_DOUBLE_EQ(first.rect.height(), 26);
    EXPECT_DOUBLE_EQ(first.rect.left(), layout.zeroX);
    EXPECT_EQ(first.roundedEnd, ChartRenderer::RoundedEnd::right);
    EXPECT_NEAR(second.rect.right(), layout.zeroX, 1e-9);
    EXPECT_EQ(second.roundedEnd, ChartRenderer::RoundedEnd::left);
    // The label ends 4 before the plot, at 98, and its height of 15 is centred on the middle of
    // the row.
    EXPECT_EQ(first.label.rect, QRectF(0, 25 - 7.5, 98, 15));
    EXPECT_TRUE(first.label.alignment & Qt::AlignRight);
    // A negative bar's value starts 3 right of the zero line.
    EXPECT_NEAR(second.valueLabel->rect.left(), layout.zeroX + 3, 1e-9);
    EXPECT_EQ(second.valueLabel->rect.width(), 70);
    EXPECT_EQ(layout.hitAreas.at(1).rect, QRectF(0, 50, 300, 50));
}

TEST_F(ChartRendererTest, ALineJoinsItsPointsAndASinglePointSitsInTheMiddle)
{
    const QRectF rect(0, 0, 400, 115);
    {
        const ChartRenderer::LineLayout layout = ChartRenderer::lineLayout(chart(ChartKind::line, {0, 10, 5}), rect, F);
        // Inset min(35, 40) at each side, 15 for labels at the bottom.
        EXPECT_EQ(layout.plot, QRectF(35, 0, 330, 100));
        EXPECT_EQ(layout.points.size(), 3);
        // A value of 0 sits on the bottom of the plot, and the first point on its left edge. Three
        // points leave two steps of 165, so the second is at 35 + 165 = 200.
        EXPECT_EQ(layout.points.at(0), QPointF(35, 100));
        EXPECT_DOUBLE_EQ(layout.points.at(1).x(), 200);
        // The scale reaches 10 + 1.2 = 11.2, so a height of 100 gives 100 / 11.2 for each unit.
        EXPECT_NEAR(layout.points.at(1).y(), 100 - 100 / 11.2 * 10, 1e-9);
        // The zero line runs across the full width, past the inset of the points.
        EXPECT_EQ(layout.zeroLine, QLineF(0, 100, 400, 100));
        // Labels as wide as a step, clamped inside the rectangle.
        EXPECT_EQ(layout.labels.at(0).rect, QRectF(0, 100, 165, 15));
        EXPECT_EQ(layout.labels.at(2).rect, QRectF(400 - 165, 100, 165, 15));
    }
    const ChartRenderer::LineLayout single = ChartRenderer::lineLayout(chart(ChartKind::line, {7}), rect, F);
    // One point has no step to its neighbour, so it takes the middle of the width, and its label
    // gets a width of 50 instead. Its scale ends at 7 × 1.12 = 7.84.
    EXPECT_EQ(single.points, QList<QPointF>({QPointF(200, 100 - 100 / 7.84 * 7)}));
    EXPECT_EQ(single.labels.front().rect, QRectF(175, 100, 50, 15));
    EXPECT_TRUE(ChartRenderer::layout(chart(ChartKind::line, {1, 2}), rect, F, ChartRenderer::Style::screen)
                    .hitAreas().isEmpty());
}

TEST_F(ChartRendererTest, PiesRunClockwiseFromTwelveWithALegend)
{
    struct Case {
        QRectF rect;
        double radius;
    };
    // In a wide rectangle 31 high the radius is 13.5; 16 high gives 6, and nothing at all.
    for (const Case &test : {Case{QRectF(0, 0, 400, 31), 13.5}, Case{QRectF(0, 0, 400, 16), 0}}) {
        const ChartRenderer::PieLayout pie = ChartRenderer::pieLayout(chart(ChartKind::pie, {1, 2}), test.rect, F);
        // The radius is half the height less 2: 31 / 2 - 2 = 13.5. When the pie would be too small
        // the radius is reported as 0, so nobody can draw from it.
        EXPECT_EQ(pie.radius, test.radius);
        EXPECT_EQ(pie.wedges.isEmpty(), test.radius == 0);
        EXPECT_EQ(pie.legend.isEmpty(), test.radius == 0) << "legend included";
    }

    const QRectF rect(0, 0, 300, 200);
    ChartRenderer::PieLayout pie = ChartRenderer::pieLayout(chart(ChartKind::pie, {1, 1, 1}), rect, F);
    // Legend min(114, 150) = 114 wide at the right; the pie fills the rest.
    EXPECT_EQ(pie.center, QPointF(93, 100));
    EXPECT_EQ(pie.radius, 91);
    EXPECT_EQ(pie.holeRadius, 0);
    ASSERT_EQ(pie.wedges.size(), 3);
    // Angles count anticlockwise from three o'clock, so twelve is 90 and a clockwise sweep is
    // negative. The second wedge starts where the first one ends, at 90 - 120 = -30.
    EXPECT_DOUBLE_EQ(pie.wedges.at(0).startAngle, 90);
    EXPECT_DOUBLE_EQ(pie.wedges.at(0).sweep, -120);
    EXPECT_DOUBLE_EQ(pie.wedges.at(1).startAngle, -30);
    // Each share is rounded on its own, so the three rows add up to 99 and not to 100.
    for (const ChartRenderer::LegendRow &row : pie.legend)
        EXPECT_EQ(row.percentage->text, QStringLiteral("33%"));
    // Rows of 17 centred on the pie: the block spans 74.5 to 125.5.
    EXPECT_DOUBLE_EQ(pie.legend.at(0).label.rect.top(), 100 - 25.5);
    EXPECT_DOUBLE_EQ(pie.legend.at(2).label.rect.bottom(), 100 + 25.5);
    EXPECT_EQ(pie.legend.at(0).swatch, QRectF(186 + 6, 74.5 + 17 - 2.5 - 8, 8, 8));
    EXPECT_DOUBLE_EQ(pie.legend.at(0).label.rect.left(), 186 + 6 + 8 + 4);
    EXPECT_DOUBLE_EQ(pie.legend.at(0).label.rect.width(), 114 - 6 - 8 - 24 - 10);
    // The label is 66 wide from 204 on, and 2 behind it the percentage runs from 272 to 296, which
    // leaves 4 free before the right edge.
    EXPECT_EQ(pie.legend.at(0).percentage->rect, QRectF(186 + 6 + 8 + 4 + 66 + 2, 74.5, 24, 17));

    pie = ChartRenderer::pieLayout(chart(ChartKind::donut, {1, 2}), rect, F);
    EXPECT_EQ(pie.legend.at(0).percentage->text, QStringLiteral("33%"));
    EXPECT_EQ(pie.legend.at(1).percentage->text, QStringLiteral("67%"));
    EXPECT_DOUBLE_EQ(pie.holeRadius, 0.55 * 91) << "a ring differs only by its hole";

    // The layout has to cope with a total of zero itself, because dividing by it would give no
    // usable angles.
    EXPECT_TRUE(ChartRenderer::pieLayout(chart(ChartKind::pie, {0, 0}), rect, F).wedges.isEmpty());
    // A share beyond any whole number is left out, not shown wrong.
    EXPECT_FALSE(ChartRenderer::share(1e300, 1e-300).has_value());
    // The division gives -12.5 percent, a tie that goes to -13 and not up to -12.
    EXPECT_EQ(ChartRenderer::share(-1, 8), std::optional<qint64>(-13)) << "halves away from zero";
}

TEST_F(ChartRendererTest, PaletteRepeatsEveryEightSlices)
{
    EXPECT_EQ(ChartRenderer::palette().size(), 8);
    // The index wraps round at eight, so a ninth slice takes the first colour again instead of
    // reading past the palette.
    EXPECT_EQ(ChartRenderer::color(8), ChartRenderer::color(0));
    EXPECT_EQ(ChartRenderer::color(0), QColor::fromRgbF(0.29f, 0.31f, 0.64f));
    EXPECT_EQ(ChartRenderer::color(15), ChartRenderer::color(7));
    const QColor lighter = ChartRenderer::lighten(QColor::fromRgbF(0.5f, 0, 1, 0.5f), 0.5);
    // Each channel moves halfway to white: 0.5 becomes 0.75, 0 becomes 0.5, and 1 cannot rise. The
    // alpha of 0.5 is left as it was. A small tolerance is needed because QColor stores its
    // channels as integers.
    EXPECT_NEAR(lighter.redF(), 0.75, 1e-3);
    EXPECT_NEAR(lighter.greenF(), 0.5, 1e-3);
    EXPECT_NEAR(lighter.blueF(), 1, 1e-3);
    EXPECT_NEAR(lighter.alphaF(), 0.5, 1e-3);
}

TEST_F(ChartRendererTest, BarPathsRoundOnlyTheChosenEnd)
{
    const QRectF rect(0, 0, 20, 40);
    const QPainterPath top = ChartRenderer::barPath(rect, 5, ChartRenderer::RoundedEnd::top);
    // Rounding only cuts into the corners; the bar keeps its full length and width, so its end
    // still marks the value.
    EXPECT_EQ(top.boundingRect(), rect);
    // The corner's arc has its centre at (5, 5). This point is about 6.4 away from it, beyond the
    // radius of 5, and so outside the path.
    EXPECT_FALSE(top.contains(QPointF(0.5, 0.5))) << "the top-left corner is rounded";
    EXPECT_TRUE(top.contains(QPointF(0.5, 39.5))) << "the bottom-left corner is square";
    const QPainterPath left = ChartRenderer::barPath(rect, 5, ChartRenderer::RoundedEnd::left);
    // With the left end chosen, the bottom-left corner that was square above is now cut, while the
    // top-right one is kept.
    EXPECT_FALSE(left.contains(QPointF(0.5, 39.5)));
    EXPECT_TRUE(left.contains(QPointF(19.5, 0.5)));
}
