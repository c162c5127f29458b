#pragma once

#include <QMap>
#include <QPointF>
#include <QString>

namespace brevastol {

struct Schema;
struct Table;

// Where "Arrange Automatically" puts the cards: rows by relationship depth, parents above
// their children, each row in name order. A pure computation over the data model.
namespace CanvasLayout {

// The height a full card of the table takes: 26 points per visible field (at least one),
// the 36-point header, the 30-point add button and two 1-point dividers.
double cardHeightEstimate(const Table &table);

// The top-left corner of every visible table's card, by table id; link tables get none.
QMap<QString, QPointF> automaticPositions(const Schema &schema);

} // namespace CanvasLayout
} // namespace brevastol
