#pragma once

#include "FormModel/Lists/RowActionBarLayout.h"
#include "FormModel/Lists/RowActionEdge.h"

#include <QRectF>
#include <functional>

namespace brevastol {

// Where the parts of a list go inside its frame: the bar of row actions along one edge
// (a rail of 40-point lanes down a side, or a bar of one or more rows across the top or
// bottom), the 22-point footer of column summaries right under the table, the table,
// and the empty text over the table's rows below its header. Frames are in the list's
// own coordinates, y growing downwards.
struct ListContainerLayout {
    QRectF bar;
    QRectF footer;
    QRectF table;
    QRectF emptyText;

    struct Input {
        QSizeF size;
        bool showsActionBar = false;
        RowActionEdge edge;
        // The bar has buttons (a rail without any takes no width).
        bool hasButtons = false;
        bool showsFooter = false;
        double headerHeight = 0;
        // The rail's lanes for a height, and a horizontal bar's style for a width.
        std::function<qsizetype(double)> railLanes;
        std::function<RowActionBarLayout::Style(double)> barStyle;
    };

    static constexpr double footerHeight = 22;

    static ListContainerLayout make(const Input &input);

    bool operator==(const ListContainerLayout &) const = default;
};

} // namespace brevastol
