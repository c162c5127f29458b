/*
 * Packs buttons greedily into rows and derives a bar's style, its height and a side rail's columns
 * from that packing. rows() does the work for both directions: columns() passes it heights instead
 * of widths, and railLanes() feeds it the heights from railHeights(). Results are indexes into the
 * input, in input order.
 */
#include "FormModel/Lists/RowActionBarLayout.h"

#include <algorithm>

namespace brevastol::RowActionBarLayout {

QList<QList<qsizetype>> rows(const QList<double> &widths, double available, double gap)
{
    QList<QList<qsizetype>> result{{}};
    double used = 0;
    for (qsizetype i = 0; i < widths.size(); ++i) {
        const double width = widths.at(i);
        // Widths 50, 60 and 40 with 120 available and a gap of 4 use 50, then 114; the third would
        // need 158 and starts a new row. The check for an empty row lets an overlong first item in
        // without leaving an empty row before it.
        if (!result.last().isEmpty() && used + gap + width > available) {
            result.append(QList<qsizetype>{i});
            used = width;
            continue;
        }
        used = result.last().isEmpty() ? width : used + gap + width;
        result.last().append(i);
    }
    return result;
}

Style style(const QList<double> &widths, const QList<double> &symbolWidths, double available, double gap)
{
    if (widths.isEmpty())
        return {};
    const qsizetype count = rows(widths, available, gap).size();
    if (count == 1)
        return {};
    if (count == 2)
        return {Style::Kind::twoRows, 2};
    return Style::symbols(rows(symbolWidths, available, gap).size());
}

double barHeight(const Style &style)
{
    const qint64 count = std::max<qint64>(style.rows, 1);
    // One row needs 24 + 12 = 36, two need 48 + 4 + 12 = 64.
    const double gap = count >= 2 ? 4.0 * double(count - 1) : 0.0;
    return std::max(double(count) * 24 + gap + 12, 36.0);
}

QList<QList<qsizetype>> columns(const QList<double> &heights, double available, double gap)
{
    return rows(heights, available, gap);
}

QList<double> railHeights(const QList<int> &groups, double button, double groupGap)
{
    QList<double> result;
    // Groups 0, 0, 1 with a button of 28 and a group gap of 12 give 28, 28, 40.
    for (qsizetype i = 0; i < groups.size(); ++i)
        result.append(i > 0 && groups.at(i) != groups.at(i - 1) ? button + groupGap : button);
    return result;
}

QList<QList<qsizetype>> railLanes(const QList<int> &groups, double height)
{
    return columns(railHeights(groups, railButton, railGroupGap), std::max(height - 12, 0.0), railGap);
}

} // namespace brevastol::RowActionBarLayout
