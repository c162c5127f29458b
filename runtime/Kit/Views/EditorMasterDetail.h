#pragma once

#include <QString>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <optional>

class QListWidget;
class QListWidgetItem;
class QMenu;
class QToolButton;

namespace brevastol {

// The usual content of an editor sheet over a list of named things: a master column of
// fixed width (the list, with a small add / remove / more bar under it) beside the
// detail pane, which takes every bit of room left.
//
// The rows are the list's items, each standing for the identifier kept in its
// Qt::UserRole data; the chosen row is the caller's, read and written as that identifier.
class EditorMasterDetail : public QWidget {
    Q_OBJECT
public:
    static constexpr int toolbarHeight = 30;
    static constexpr int toolbarSpacing = 10;
    static constexpr int toolbarPadding = 10;
    // The room inside each row around what it shows, a widget set on the row included.
    static constexpr int rowPaddingX = 4;
    static constexpr int rowPaddingY = 3;

    // Without `add`, the plus opens a menu titled `addTitle` whose items the caller puts
    // into addingMenu(); without `remove`, the minus is dimmed. `moreTitle` brings the
    // gear menu, whose items go into moreMenu().
    EditorMasterDetail(const QString &addTitle, const QString &removeHelp, double width, std::function<void()> add,
                       std::function<void()> remove, const std::optional<QString> &moreTitle, QWidget *detail,
                       QWidget *parent = nullptr);

    QListWidget *list() const { return m_list; }
    // Adds a row standing for `id`.
    QListWidgetItem *addRow(const QString &title, const QVariant &id, const QString &symbol = QString());
    // The identifier of the chosen row; invalid while none is chosen.
    QVariant selection() const;
    // Chooses the row of that identifier; an invalid one clears the choice. Announces nothing.
    void setSelection(const QVariant &id);

    // Lets the user drag rows to a new place. `moved` gets the row's old place and its new
    // one (counted after taking it out), once the drop is over: the caller stores the new
    // order and fills the list again.
    void setMovingRows(std::function<void(int from, int to)> moved);

    // Filled by the caller; only shown when there is such a menu.
    QMenu *addingMenu() const { return m_adding; }
    QMenu *moreMenu() const { return m_more; }
    QToolButton *addButton() const { return m_addButton; }
    QToolButton *removeButton() const { return m_removeButton; }
    // None without a more title.
    QToolButton *moreButton() const { return m_moreButton; }
    QWidget *masterColumn() const { return m_master; }

signals:
    // The user chose a row (the identifier) or cleared the choice (invalid).
    void selectionChanged(const QVariant &id);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_master = nullptr;
    QListWidget *m_list = nullptr;
    QMenu *m_adding = nullptr;
    QMenu *m_more = nullptr;
    QToolButton *m_addButton = nullptr;
    QToolButton *m_removeButton = nullptr;
    QToolButton *m_moreButton = nullptr;
    std::function<void(int, int)> m_moved;
};

} // namespace brevastol
