#pragma once

#include "databrowser/NameGridModel.h"

#include <QStringList>
#include <QStyledItemDelegate>
#include <optional>

namespace brevastol {

// The symbol picker's results: one row per symbol name (NameGridModel's roles only).
class SymbolGridModel : public NameGridModel {
    Q_OBJECT
public:
    using NameGridModel::NameGridModel;
};

// Draws one 44 × 44 cell: the symbol at 20 points on a rounded tile, white on the accent
// colour when chosen. Each drawn cell is kept in the pixmap cache, so scrolling back
// draws nothing twice; only the cells in view are ever drawn.
class SymbolCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int side = 44;
    static constexpr int symbolSide = 20;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

} // namespace brevastol
