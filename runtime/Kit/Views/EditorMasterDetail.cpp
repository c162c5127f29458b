/*
 * Builds a list with a toolbar beside a detail pane and reports what the user does there to the
 * caller. A click travels from the list's own signal through selection() to selectionChanged,
 * while setSelection() makes the same change silently. A drag ends in eventFilter(), which works
 * out the old and new place and hands them to the stored callback without touching the rows. Rows
 * have to be added before setSelection() can find them.
 */
#include "Kit/Views/EditorMasterDetail.h"

#include "Kit/LookColors.h"
#include "Kit/Views/EditorDivider.h"
#include "Kit/Views/EditorShell.h"
#include "Kit/Views/SymbolImage.h"

#include <QHBoxLayout>
#include <QDataStream>
#include <QDropEvent>
#include <QMimeData>
#include <QListWidget>
#include <QTimer>
#include <QMenu>
#include <QPainter>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace brevastol {

namespace {

// The master column's material.
class Column : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), EditorShell::material(palette()));
    }
};

// Returns a button without a parent; the layout it is added to gives it one. It takes focus by Tab
// but not by a click, so clicking it leaves the focus where it was.
QToolButton *borderless(const QString &symbol, const QString &tip)
{
    auto *button = new QToolButton;
    button->setAutoRaise(true);
    button->setIcon(SymbolImage::icon(symbol));
    button->setIconSize(QSize(14, 14));
    button->setToolTip(tip);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

// A menu that a click on the button opens; the button shows no arrow for it.
QMenu *pullDown(QToolButton *button)
{
    // setMenu() does not take ownership, so making the button the parent is what deletes the menu
    // with it.
    auto *menu = new QMenu(button);
    button->setMenu(menu);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0px; }"));
    return menu;
}

} // namespace

EditorMasterDetail::EditorMasterDetail(const QString &addTitle, const QString &removeHelp, double width,
                                       std::function<void()> add, std::function<void()> remove,
                                       const std::optional<QString> &moreTitle, QWidget *detail, QWidget *parent)
    : QWidget(parent)
{
    m_list = new QListWidget;
    m_list->setFrameShape(QFrame::NoFrame);
    // The column's material shows through the list.
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setAutoFillBackground(false);
    // Sidebar rows: a little room around each, the chosen one on a rounded accent ground.
    const LookColors colors = LookColors::from(palette());
    // The first arg() call fills %1 and %2 together, and each later one fills the lowest marker
    // left. The order therefore matters: the vertical padding goes to %3 and the horizontal to %4,
    // giving "3px 4px".
    m_list->setStyleSheet(QStringLiteral("QListWidget { background: transparent; padding: 4px; }"
                                         "QListWidget::item { padding: %3px %4px; border-radius: 5px; }"
                                         "QListWidget::item:selected { background: %1; color: %2; }")
                              .arg(colors.accent.name(), colors.onAccent.name())
                              .arg(rowPaddingY)
                              .arg(rowPaddingX));
    m_list->setIconSize(QSize(16, 16));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] { emit selectionChanged(selection()); });

    auto *toolbar = new QWidget;
    toolbar->setFixedHeight(toolbarHeight);
    auto *tools = new QHBoxLayout(toolbar);
    tools->setContentsMargins(toolbarPadding, 0, toolbarPadding, 0);
    tools->setSpacing(toolbarSpacing);
    m_addButton = borderless(QStringLiteral("plus"), addTitle);
    // With a callback the button is a plain plus and no adding menu is made, so addingMenu() stays
    // null.
    if (add) {
        connect(m_addButton, &QToolButton::clicked, this, [add] { add(); });
    } else {
        // Adding offers a choice: the plus and its title open the caller's menu.
        m_addButton->setText(addTitle);
        m_addButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        m_adding = pullDown(m_addButton);
    }
    tools->addWidget(m_addButton, 0, Qt::AlignVCenter);
    m_removeButton = borderless(QStringLiteral("minus"), removeHelp);
    // An empty `remove` dims the button, and nothing is connected to it.
    m_removeButton->setEnabled(bool(remove));
    if (remove)
        connect(m_removeButton, &QToolButton::clicked, this, [remove] { remove(); });
    tools->addWidget(m_removeButton, 0, Qt::AlignVCenter);
    // Pushes the gear button, if there is one, to the far end of the bar.
    tools->addStretch(1);
    if (moreTitle) {
        m_moreButton = borderless(QStringLiteral("gearshape"), *moreTitle);
        m_more = pullDown(m_moreButton);
        tools->addWidget(m_moreButton, 0, Qt::AlignVCenter);
    }

    m_master = new Column;
    m_master->setFixedWidth(int(std::lround(width)));
    auto *column = new QVBoxLayout(m_master);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_list, 1);
    column->addWidget(new EditorDivider(Qt::Horizontal));
    column->addWidget(toolbar);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_master);
    row->addWidget(new EditorDivider(Qt::Vertical));
    // An empty pane stands in for a missing one, so the master column still has something beside
    // it to take up the room.
    if (!detail)
        detail = new QWidget;
    // Replaces whatever size policy the caller gave the pane.
    detail->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    row->addWidget(detail, 1);
}

// Switches dragging on with a callback and off with an empty one; it may be called repeatedly.
void EditorMasterDetail::setMovingRows(std::function<void(int from, int to)> moved)
{
    m_moved = std::move(moved);
    m_list->setDragDropMode(m_moved ? QAbstractItemView::InternalMove : QAbstractItemView::NoDragDrop);
    m_list->setDefaultDropAction(Qt::MoveAction);
    // Taken off first in either case, so an empty callback also ends the filtering.
    m_list->viewport()->removeEventFilter(this);
    if (m_moved)
        m_list->viewport()->installEventFilter(this);
}

bool EditorMasterDetail::eventFilter(QObject *watched, QEvent *event)
{
    // The drop is the caller's to carry out: the list only says which row went where. Left
    // to itself the list would copy the row (without the widget drawn in it) and remove the
    // original once the drag is over.
    if (watched == m_list->viewport() && event->type() == QEvent::Drop && m_moved) {
        auto *drop = static_cast<QDropEvent *>(event);
        // The dragged row, as the list wrote it into the drag.
        int from = -1;
        // The list's own drag format begins with the row, the column and the data by role of the
        // dragged item. If the data is missing or too short, the stream's status is no longer Ok
        // and `from` stays -1, so nothing is moved.
        const QByteArray encoded = drop->mimeData() ? drop->mimeData()->data(QStringLiteral("application/x-qabstractitemmodeldatalist")) : QByteArray();
        QDataStream stream(encoded);
        int row = -1;
        int column = -1;
        QMap<int, QVariant> roles;
        stream >> row >> column >> roles;
        if (stream.status() == QDataStream::Ok && row >= 0 && row < m_list->count())
            from = row;
        const QPoint at = drop->position().toPoint();
        const QModelIndex over = m_list->indexAt(at);
        // A drop below the last row goes to the end. Over a row, the upper half means before it
        // and the lower half after it.
        int before = m_list->count();
        if (over.isValid()) {
            const QRect rect = m_list->visualRect(over);
            before = at.y() >= rect.center().y() ? over.row() + 1 : over.row();
        }
        // Reporting IgnoreAction keeps the list from removing the source row as after a finished
        // move; accepting still marks the drop as handled.
        drop->setDropAction(Qt::IgnoreAction);
        drop->accept();
        // `before` counts with the dragged row still in place, so a move down loses one: from 1
        // with before 3 gives 2, while from 3 with before 1 stays 1. Dropping a row just before or
        // after itself gives `to` equal to `from`, and nothing is reported.
        const int to = before > from ? before - 1 : before;
        if (from >= 0 && to != from) {
            // Waits until control is back in the event loop, because the callback is expected to
            // refill the list and the drop is still being handled here. With `this` as context the
            // call is dropped if the widget is gone by then, and m_moved is tested again as it may
            // have been cleared.
            QTimer::singleShot(0, this, [this, from, to] {
                if (m_moved)
                    m_moved(from, to);
            });
        }
        // Keeps the drop from the list even when no row is moved.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

QListWidgetItem *EditorMasterDetail::addRow(const QString &title, const QVariant &id, const QString &symbol)
{
    // Giving the list as parent appends the item and makes the list its owner.
    auto *item = new QListWidgetItem(title, m_list);
    item->setData(Qt::UserRole, id);
    if (!symbol.isEmpty())
        item->setIcon(SymbolImage::icon(symbol));
    return item;
}

QVariant EditorMasterDetail::selection() const
{
    const QList<QListWidgetItem *> chosen = m_list->selectedItems();
    return chosen.isEmpty() ? QVariant() : chosen.first()->data(Qt::UserRole);
}

void EditorMasterDetail::setSelection(const QVariant &id)
{
    // Blocks only the list widget's signals, so selectionChanged is not emitted while its
    // selection model still updates the view.
    const QSignalBlocker quiet(m_list);
    // Cleared before the search, so an identifier that no row has leaves nothing chosen.
    m_list->clearSelection();
    if (!id.isValid())
        return;
    for (int row = 0; row < m_list->count(); ++row) {
        if (m_list->item(row)->data(Qt::UserRole) == id) {
            m_list->item(row)->setSelected(true);
            // Moves the keyboard's starting point to the row as well; NoUpdate keeps this from
            // altering the selection just made.
            m_list->setCurrentRow(row, QItemSelectionModel::NoUpdate);
            return;
        }
    }
}

} // namespace brevastol

#include "moc_EditorMasterDetail.cpp"
