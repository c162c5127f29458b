#pragma once

#include "projecteditors/VariableRowsLogic.h"

#include <QHash>
#include <QUuid>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace brevastol {

class VariableRowView;

// The declared-variable rows: one row per variable with its name, kind, starting value and
// note, and a bar that adds (and, in the full form, removes the selected one). The full form
// is a list with a selection, a context menu and rows that can be dragged into another
// order; the compact form, for a narrow object panel, stacks each row on two lines with its
// own remove button. Row widgets are kept by the variable's id, so what is being typed and
// the focus survive every refresh; the host calls refresh() whenever its list changed.
class VariableRows : public QWidget {
    Q_OBJECT
public:
    explicit VariableRows(bool isCompact, QWidget *parent = nullptr);
    ~VariableRows() override;

    // The host sets its functions before the first refresh.
    VariableRowsLogic &logic() { return m_logic; }
    bool isCompact() const { return m_isCompact; }

    void refresh();

    // What tests and the host's layout look at.
    QToolButton *addButton() const { return m_add; }
    QToolButton *removeButton() const { return m_remove; }
    QWidget *emptyLines() const { return m_empty; }
    QWidget *list() const { return m_list; }
    QList<QUuid> shownIds() const { return m_order; }
    QLineEdit *nameField(const QUuid &id) const;
    QComboBox *kindPicker(const QUuid &id) const;
    QLineEdit *defaultField(const QUuid &id) const;
    QLineEdit *noteField(const QUuid &id) const;
    QToolButton *rowRemoveButton(const QUuid &id) const;
    QWidget *row(const QUuid &id) const;
    void select(const std::optional<QUuid> &id);
    // Commits the name field of a row, as Return or the loss of focus does.
    void commitName(const QUuid &id);
    // Drops the rows at the offsets before the row at the destination, as a drag does.
    void dropRows(const QList<qsizetype> &offsets, qsizetype destination);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    friend class VariableRowView;
    VariableRowView *makeRow(const QUuid &id);
    void showSelection();
    qsizetype dropOffset(const QPoint &at) const;

    VariableRowsLogic m_logic;
    bool m_isCompact = false;
    // A commit that writes makes the host refresh, and a refresh that hides a row takes the
    // focus from its field: a commit that would start inside either is ignored.
    bool m_busy = false;
    QHash<QUuid, VariableRowView *> m_rows;
    QList<QUuid> m_order;
    QWidget *m_empty = nullptr;
    QLabel *m_emptyTitle = nullptr;
    QWidget *m_list = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_filler = nullptr;
    QVBoxLayout *m_rowsLayout = nullptr;
    QToolButton *m_add = nullptr;
    QToolButton *m_remove = nullptr;
};

} // namespace brevastol
