#pragma once

#include <QStyledItemDelegate>

namespace brevastol {

// Draws and edits the translation cells of the translations grid: the state symbol with its
// help tag, the stored translation (or the base text as a faint placeholder), and the ✓ of
// a hand translation whose base text changed. The editor commits on Return and when it
// loses the focus; an editor the developer typed in keeps its text when the grid refreshes.
class TranslationCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // What the grid's model gives for a translation cell besides its text.
    enum Role { stateRole = Qt::UserRole + 1, baseTextRole, confirmRole };

    explicit TranslationCellDelegate(QObject *parent = nullptr);

    // Where the ✓ lies in a cell that offers it; the grid takes the clicks there.
    static QRect confirmRect(const QRect &cell);
    static bool offersConfirm(const QModelIndex &index);
    static QRect symbolRect(const QRect &cell);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;
};

} // namespace brevastol
