/*
 * Pins how action widths are packed into rows, which style a given bar width leads to, and how
 * high the bar is for each style.
 */
#include "FormModel/Lists/RowActionBarLayout.h"

#include <gtest/gtest.h>

using namespace brevastol;
using Style = RowActionBarLayout::Style;

TEST(RowActionBarLayout, PacksRowsGreedily)
{
    using Rows = QList<QList<qsizetype>>;
    EXPECT_EQ(RowActionBarLayout::rows({50, 50, 50}, 100, 8), (Rows{{0}, {1}, {2}}));
    // Two buttons and the gap between them need 50 + 8 + 50 = 108, so an exact fit shares a row;
    // 100 does not.
    EXPECT_EQ(RowActionBarLayout::rows({50, 50, 50}, 108, 8), (Rows{{0, 1}, {2}}));
    EXPECT_EQ(RowActionBarLayout::rows({}, 100, 8), (Rows{{}}));
    EXPECT_EQ(RowActionBarLayout::rows({150}, 100, 8), (Rows{{0}}));
}

TEST(RowActionBarLayout, StylesAndHeights)
{
    const QList<double> widths{70, 90, 70};
    const QList<double> symbols{38, 38, 38};
    EXPECT_EQ(RowActionBarLayout::style({}, {}, 10, 8), Style{});
    EXPECT_EQ(RowActionBarLayout::style(widths, symbols, 284, 8), Style{});
    EXPECT_EQ(RowActionBarLayout::style(widths, symbols, 200, 8), (Style{Style::Kind::twoRows, 2}));
    // At 104 the symbols fit in pairs: 38 + 8 + 38 = 84, while a third needs 130.
    EXPECT_EQ(RowActionBarLayout::style(widths, symbols, 104, 8), Style::symbols(2));
    EXPECT_EQ(RowActionBarLayout::barHeight(Style{}), 36);
    EXPECT_EQ(RowActionBarLayout::barHeight(Style{Style::Kind::twoRows, 2}), 64);
    EXPECT_EQ(RowActionBarLayout::barHeight(Style::symbols(3)), 92);
}
