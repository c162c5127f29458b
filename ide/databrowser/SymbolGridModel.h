#pragma once

#include <QAbstractListModel>
#include <QStringList>
#include <QStyledItemDelegate>
#include <optional>

namespace brevastol {

// The symbol picker's results as a list model: one row per symbol name, its tooltip the
// name. The chosen name is drawn highlighted.
class SymbolGridModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    static constexpr int nameRole = Qt::UserRole + 1;
    static constexpr int chosenRole = Qt::UserRole + 2;

    void setNames(QStringList names);
    const QStringList &names() const { return m_names; }
    void setChosen(const std::optional<QString> &chosen);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QStringList m_names;
    std::optional<QString> m_chosen;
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
