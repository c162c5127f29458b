/*
 * Computes the new row order by splitting the unmoved rows at the drop row and putting the moved
 * ones between the halves.
 */
#include "FormModel/Lists/ListReorder.h"

#include <QSet>
#include <algorithm>

namespace brevastol {

QList<qsizetype> ListReorder::order(qsizetype count, const QList<qsizetype> &moved, qsizetype dropRow)
{
    QSet<qsizetype> set;
    for (const qsizetype index : moved) {
        if (index >= 0 && index < count)
            set.insert(index);
    }
    QList<qsizetype> result;
    result.reserve(count);
    if (set.isEmpty()) {
        for (qsizetype i = 0; i < count; ++i)
            result.append(i);
        return result;
    }
    QList<qsizetype> after;
    // The drop row counts in former indexes, moved rows included. With 5 rows, moved 3 and 1, and
    // drop row 4, the result is 0, 2, 1, 3, 4.
    const qsizetype boundary = std::min(count, dropRow);
    for (qsizetype i = 0; i < count; ++i) {
        if (set.contains(i))
            continue;
        (i < boundary ? result : after).append(i);
    }
    QList<qsizetype> movedInOrder(set.begin(), set.end());
    std::sort(movedInOrder.begin(), movedInOrder.end());
    result += movedInOrder;
    result += after;
    return result;
}

} // namespace brevastol
