#include "Kit/LookColors.h"
#include "Reports/Views/ChartView.h"

#include "UsEnglishLocale.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace brevastol;

namespace {

ChartData regions(ChartKind kind = ChartKind::column)
{
    ChartData data = ChartData::example(kind, QStringLiteral("Sales"));
    return data;
}

class ChartViewTest : public ::testing::Test {
protected:
    brevastol::test::UsEnglishLocale locale;
};

// The view alone, without the window background a top-level widget would get.
QImage painted(QWidget &view)
{
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

TEST_F(ChartViewTest, ToolTipsNameTheSliceItsValueAndItsShare)
{
    const ChartData data = regions();
    EXPECT_EQ(ChartView::toolTip(data, data.slices.front()), QStringLiteral("North\n42 · 42% of 100"));
    ChartData balanced;
    balanced.valueType = FieldType::decimal;
    balanced.slices = {{QStringLiteral("up"), 5}, {QStringLiteral("down"), -5}};
    EXPECT_EQ(ChartView::toolTip(balanced, balanced.slices.front()), QStringLiteral("up\n5.00")) << "a total of 0";
}

TEST_F(ChartViewTest, ScreenChartsAnswerThePointerAnywhereInAColumnsSlot)
{
    ChartView view(regions(), 10, ChartRenderer::Style::screen);
    view.resize(400, 200);
    const QImage image = painted(view);
    ASSERT_EQ(view.hitAreas().size(), 4);
    EXPECT_EQ(view.chartRect(), QRectF(10, 8, 380, 184));
    // Anywhere in the first slot: above the column, on it, over its label.
    // The caption takes the top; below it the whole slot belongs to the column.
    for (const double y : {30.0, 100.0, 188.0})
        EXPECT_EQ(view.toolTipAt(QPointF(20, y)), QStringLiteral("North\n42 · 42% of 100")) << y;
    EXPECT_EQ(view.toolTipAt(QPointF(390, 100)), QStringLiteral("West\n11 · 11% of 100"));
    EXPECT_FALSE(view.toolTipAt(QPointF(5, 100)).has_value()) << "outside the chart";
    // The card: the corner lies outside it, the middle of an edge on the text background.
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);

    // Paper charts never show tool tips; lines, pies and problems have no hit areas.
    view.setStyle(ChartRenderer::Style::paper);
    painted(view);
    EXPECT_EQ(view.hitAreas().size(), 4);
    EXPECT_FALSE(view.toolTipAt(QPointF(20, 100)).has_value());
    view.setStyle(ChartRenderer::Style::screen);
    for (const ChartKind kind : {ChartKind::line, ChartKind::pie, ChartKind::donut}) {
        view.setChart(regions(kind));
        painted(view);
        EXPECT_TRUE(view.hitAreas().isEmpty()) << kind.rawValue().toStdString();
        EXPECT_FALSE(view.toolTipAt(QPointF(20, 100)).has_value());
    }
}

TEST_F(ChartViewTest, PaperIsWhiteAndNoChartPaintsNothing)
{
    ChartView view;
    view.resize(200, 120);
    QImage image = painted(view);
    EXPECT_EQ(image.pixelColor(1, 1).alpha(), 0) << "not even a background";
    view.setChart(regions(ChartKind::bar));
    image = painted(view);
    EXPECT_EQ(image.pixelColor(1, 1), QColor(Qt::white));
    EXPECT_EQ(view.chartRect(), QRectF(2, 2, 196, 116));
    EXPECT_EQ(view.hitAreas().size(), 4);
}
