/*
 * Lays out items like wrapped text. Two functions without state, one for the total size and one
 * for the corners, walk the items by the same wrapping rule; change them together, or the height
 * promised to the parent no longer fits the lines that are set. The size hint and the height for a
 * width come from measure, the final positions from place. Both work on the sizes of the items
 * that are not empty.
 */
#include "schemadesigner/FlowRow.h"

#include <QWidget>
#include <algorithm>
#include <cmath>
#include <limits>

namespace brevastol {

QSizeF FlowRow::measure(const QList<QSizeF> &items, std::optional<double> width, double spacing, double lineSpacing)
{
    const double limit = width.value_or(std::numeric_limits<double>::infinity());
    double x = 0;
    double y = 0;
    double lineHeight = 0;
    double widest = 0;
    for (const QSizeF &item : items) {
        // The test on x keeps an over-wide first item from leaving an empty line above itself.
        // With limit 100, spacing 5 and widths 40, 50 and 30, the second item ends at 95 and
        // stays, the third would end at 130 and wraps.
        if (x > 0 && x + item.width() > limit) {
            widest = std::max(widest, x - spacing);
            y += lineHeight + lineSpacing;
            x = 0;
            lineHeight = 0;
        }
        x += item.width() + spacing;
        lineHeight = std::max(lineHeight, item.height());
    }
    // x carries one gap too many after the last item, taken off here; with no items the max keeps
    // the width at 0.
    return {std::max(widest, x - spacing), y + lineHeight};
}

QList<QPointF> FlowRow::place(const QList<QSizeF> &items, const QRectF &bounds, double spacing, double lineSpacing)
{
    QList<QPointF> corners;
    double x = bounds.left();
    double y = bounds.top();
    double lineHeight = 0;
    for (const QSizeF &item : items) {
        if (x > bounds.left() && x + item.width() > bounds.right()) {
            x = bounds.left();
            y += lineHeight + lineSpacing;
            lineHeight = 0;
        }
        // Items already placed are not moved when a taller one follows: heights 20 then 10 put the
        // second 5 lower, heights 10 then 20 leave both at the top.
        corners.append({x, y + (std::max(lineHeight, item.height()) - item.height()) * 0.5});
        x += item.width() + spacing;
        lineHeight = std::max(lineHeight, item.height());
    }
    return corners;
}

FlowRow::FlowRow(double spacing, double lineSpacing, QWidget *parent)
    : QLayout(parent), m_spacing(spacing), m_lineSpacing(lineSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowRow::~FlowRow()
{
    // The layout owns its items; takeAt removes each from the list before it is deleted, which
    // also ends the loop.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowRow::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

int FlowRow::count() const
{
    return int(m_items.size());
}

QLayoutItem *FlowRow::itemAt(int index) const
{
    // Gives null past the end, which is how Qt's walks over a layout know to stop.
    return m_items.value(index);
}

QLayoutItem *FlowRow::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.takeAt(index);
}

QList<QSizeF> FlowRow::itemSizes() const
{
    QList<QSizeF> sizes;
    for (QLayoutItem *item : m_items) {
        if (!item->isEmpty())
            sizes.append(QSizeF(item->sizeHint()));
    }
    return sizes;
}

int FlowRow::heightForWidth(int width) const
{
    return int(std::ceil(measure(itemSizes(), double(width), m_spacing, m_lineSpacing).height()));
}

QSize FlowRow::sizeHint() const
{
    const QSizeF size = measure(itemSizes(), std::nullopt, m_spacing, m_lineSpacing);
    return {int(std::ceil(size.width())), int(std::ceil(size.height()))};
}

QSize FlowRow::minimumSize() const
{
    // Each item keeps its own size, so the row can never be narrower than its widest item.
    QSize least;
    for (const QSizeF &size : itemSizes())
        least = least.expandedTo(QSize(int(std::ceil(size.width())), int(std::ceil(size.height()))));
    return least;
}

void FlowRow::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    // Must skip the same items as itemSizes, since sizes, corners and shown are matched by index
    // below.
    QList<QLayoutItem *> shown;
    for (QLayoutItem *item : m_items) {
        if (!item->isEmpty())
            shown.append(item);
    }
    const QList<QSizeF> sizes = itemSizes();
    const QList<QPointF> corners = place(sizes, QRectF(rect), m_spacing, m_lineSpacing);
    for (qsizetype i = 0; i < shown.size(); ++i)
        shown.at(i)->setGeometry(QRect(corners.at(i).toPoint(), sizes.at(i).toSize()));
}

} // namespace brevastol

#include "moc_FlowRow.cpp"
