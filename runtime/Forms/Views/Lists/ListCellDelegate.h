#pragma once

#include <QPointer>
#include <QStyledItemDelegate>

namespace brevastol {

class ListController;

// Draws and edits the cells of a list. Text cells are edited in a plain line edit that
// starts with the value's plain form (an amount as a number, not as money) and commits
// only a text that differs from what it last committed, so Return followed by the
// focus leaving writes the record once. File cells show a small picture, the file's name
// and an ellipsis button whose menu opens, saves, replaces or deletes the file.
class ListCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit ListCellDelegate(ListController &controller, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    // Where a file cell's ellipsis button is, within the cell; empty when it has none.
    QRect ellipsisRect(const QRect &cell, const QModelIndex &index) const;
    // Shows a file cell's menu under its button and runs what is chosen.
    void showFileMenu(const QModelIndex &index, const QPoint &globalPosition);

private:
    void paintFileCell(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    bool showsEllipsis(const QModelIndex &index) const;

    QPointer<ListController> m_controller;
};

} // namespace brevastol
