#pragma once

#include <QList>

namespace brevastol {

// The arithmetic of a row action bar, apart from its buttons: packing buttons into rows
// and choosing between titled buttons in one or two rows and bare symbols.
namespace RowActionBarLayout {

struct Style {
    enum class Kind : unsigned char { oneRow, twoRows, symbols };
    Kind kind = Kind::oneRow;
    // Rows of bare symbols; 1 and 2 for the titled kinds.
    qint64 rows = 1;

    static Style symbols(qint64 rows) { return {Kind::symbols, rows}; }
    bool showsTitles() const { return kind != Kind::symbols; }
    bool operator==(const Style &) const = default;
};

// Item indexes packed greedily into rows of the available length; an item too long for
// any row takes one of its own. No widths give one empty row.
QList<QList<qsizetype>> rows(const QList<double> &widths, double available, double gap);
// Titles in one or two rows when they fit so, else symbols in as many rows as they need.
Style style(const QList<double> &widths, const QList<double> &symbolWidths, double available, double gap);
// The height a bar at the bottom of a list or calendar needs for a style.
double barHeight(const Style &style);

// --- The rail down a side of a list: square symbol buttons in columns, grouped by kind.

// Item heights packed into columns of the available height, as rows() packs widths.
QList<QList<qsizetype>> columns(const QList<double> &heights, double available, double gap);
// The height each button takes on the rail: its own, plus the group gap when its group
// differs from the one before.
QList<double> railHeights(const QList<int> &groups, double button, double groupGap);
// The action indexes of each column of a rail of that height, for the actions' groups.
QList<QList<qsizetype>> railLanes(const QList<int> &groups, double height);

constexpr double railButton = 28;
constexpr double railGap = 6;
constexpr double railGroupGap = 12;
constexpr double railLaneWidth = 40;

} // namespace RowActionBarLayout

} // namespace brevastol
