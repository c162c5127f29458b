#pragma once

#include <QStyledItemDelegate>

namespace brevastol {

class FormGeneratorState;

// Draws a form generator row as the list shows it, with the field's detail at the right in
// the tertiary colour, and gives a heading row its remove button, which leaves the fields
// under the heading where they are.
class FormGeneratorRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    FormGeneratorRowDelegate(FormGeneratorState &state, QObject *parent = nullptr);

    // Where a heading row's remove button sits in a row's rectangle.
    static QRect removeButtonRect(const QRect &row);
    static QString removeHelp();

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // A heading's caption reaches the sheet at every keystroke, so the summary and the
    // preview follow the typing rather than the end of it.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    // The remove button of a heading row says what it leaves behind.
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

private:
    FormGeneratorState &m_state;
};

} // namespace brevastol
