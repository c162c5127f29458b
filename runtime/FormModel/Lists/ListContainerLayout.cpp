/*
 * Divides a list's frame between action bar, table, footer and empty text. The side rail is
 * measured first, because the width it leaves is what a horizontal bar is styled for, and the
 * bar's height in turn decides what remains for the table. Rail and horizontal bar exclude each
 * other, so at least one of them is 0.
 */
#include "FormModel/Lists/ListContainerLayout.h"

#include <algorithm>

namespace brevastol {

ListContainerLayout ListContainerLayout::make(const Input &input)
{
    const double width = input.size.width();
    const double height = input.size.height();
    const bool vertical = input.edge.isVertical();

    double rail = 0;
    if (input.showsActionBar && vertical && input.hasButtons && input.railLanes)
        rail = double(input.railLanes(height)) * RowActionBarLayout::railLaneWidth;
    // Two lanes of 40 in a width of 300 leave 220; a rail wider than the list leaves 0, never a
    // negative width.
    const double contentWidth = std::max(width - rail, 0.0);
    double bar = 0;
    if (input.showsActionBar && !vertical)
        bar = RowActionBarLayout::barHeight(input.barStyle ? input.barStyle(contentWidth) : RowActionBarLayout::Style{});
    const double footer = input.showsFooter ? footerHeight : 0;
    const double x = input.edge == RowActionEdge::leading ? rail : 0;

    ListContainerLayout result;
    if (input.showsActionBar) {
        switch (input.edge) {
        case RowActionEdge::bottom: result.bar = {0, height - bar, contentWidth, bar}; break;
        case RowActionEdge::top: result.bar = {0, 0, contentWidth, bar}; break;
        case RowActionEdge::leading: result.bar = {0, 0, rail, height}; break;
        case RowActionEdge::trailing: result.bar = {width - rail, 0, rail, height}; break;
        }
    }
    const double tableTop = input.edge == RowActionEdge::top ? bar : 0;
    // With a height of 200, a bottom bar of 30 and a footer of 22, the table gets 148, the footer
    // starts at 148 and the bar at 170.
    const double tableHeight = std::max(height - footer - bar, 0.0);
    result.table = {x, tableTop, contentWidth, tableHeight};
    // Right under the table, so above a bottom bar.
    result.footer = {x, tableTop + tableHeight, contentWidth, footer};
    result.emptyText = {x + 8, tableTop + input.headerHeight, std::max(contentWidth - 16, 0.0),
                        std::max(height - footer - bar - input.headerHeight, 0.0)};
    return result;
}

} // namespace brevastol
