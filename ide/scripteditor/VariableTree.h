#pragma once

#include "scripteditor/VariableTreeState.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QStackedLayout;
class QStandardItemModel;
class QTreeView;

namespace brevastol {

// Inspected values as an indented list that opens one level at a time: a flat QTreeView
// over the rows its state flattens, each row drawn by a delegate (the disclosure, the
// kind's symbol, the name, the value, an edit button for simple values and the note).
// A click on a row's name part opens or closes it; children are fetched only when a row
// is first opened. With a change callback, simple values can be typed over; a refusal
// keeps the field open and shows below the list.
class VariableTree : public QWidget {
    Q_OBJECT
public:
    using Variable = ScriptDebugger::Variable;

    explicit VariableTree(QWidget *parent = nullptr);

    // New values; a new generation forgets the children fetched so far.
    void setVariables(QList<Variable> variables, qint64 generation);
    void setEmptyText(const QString &text);
    // The list as high as its rows, without a scroll bar of its own, for a tree that sits
    // in a scrolling column with others.
    void setFitsRows(bool fits);
    VariableTreeState &state() { return m_state; }
    const QList<VariableTreeState::Row> &rows() const { return m_rows; }
    QTreeView *view() const { return m_view; }
    QLabel *emptyLabel() const { return m_empty; }
    QLabel *refusalLabel() const { return m_refusal; }
    // The field of the open edit; none while no edit is open.
    QLineEdit *editField() const { return m_field; }

    static inline const QString editButtonTip = QStringLiteral("Change this value in the running application");

    // What the pointer does on a row, reachable for the tests.
    void toggleRow(qsizetype row);
    void beginEditingRow(qsizetype row);
    void commitEdit();
    void cancelEdit();
    // Puts the row's value on the clipboard (its stored text, also while it shows unread).
    void copyValue(qsizetype row) const;
    // The row at a point of the list's viewport, and whether the point is on its edit button.
    std::optional<qsizetype> rowAt(const QPoint &point) const;
    bool isOverEditButton(const QPoint &point) const;

    // Where the parts of a row lie, in the row's own coordinates.
    struct Parts {
        int nameEnd = 0;
        int valueStart = 0;
        QRect editButton;
    };
    Parts parts(qsizetype row) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuild();

    VariableTreeState m_state;
    QList<Variable> m_variables;
    QList<VariableTreeState::Row> m_rows;
    QStandardItemModel *m_model = nullptr;
    QTreeView *m_view = nullptr;
    QLabel *m_empty = nullptr;
    QLabel *m_refusal = nullptr;
    QLineEdit *m_field = nullptr;
    QStackedLayout *m_stack = nullptr;
    QWidget *m_list = nullptr;
    bool m_fitsRows = false;
};

} // namespace brevastol
