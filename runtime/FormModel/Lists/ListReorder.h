#pragma once

#include <QList>

namespace brevastol {

// Where rows end up when some of them are dropped elsewhere in a list.
namespace ListReorder {

// The rows' former indexes in their new order: the rows before the drop row that were
// not moved, then the moved rows in ascending order, then the rest. Moved indexes
// outside 0…count−1 and repeats are ignored; a drop row beyond the end moves the rows
// to the end, a negative one to the start.
QList<qsizetype> order(qsizetype count, const QList<qsizetype> &moved, qsizetype dropRow);

} // namespace ListReorder

} // namespace brevastol
