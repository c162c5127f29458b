/*
 * Shows the model's field order as a flat two-column tree and turns ticks, drags and menu choices
 * into calls on the model. Each row carries its field's name under Qt::UserRole, and that name,
 * not the row number, ties a tick or a menu action to a field. The list never reorders its own
 * rows: refresh reads order and ticks back from the model, and it either updates the rows in place
 * or builds them anew.
 */
#include "Transfer/Views/TransferFieldList.h"

#include "Kit/LookColors.h"
#include "Kit/Views/SymbolImage.h"
#include "Kit/Views/TransferViewStyle.h"
#include "Support/RuntimeText.h"
#include "Transfer/ExportDialogModel.h"

#include <QContextMenuEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QMenu>
#include <QSignalBlocker>

namespace brevastol {

TransferFieldList::TransferFieldList(ExportDialogModel &model, QWidget *parent) : QTreeWidget(parent), m_model(model)
{
    setColumnCount(2);
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setAlternatingRowColors(true);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragDropMode(QAbstractItemView::InternalMove);
    setDefaultDropAction(Qt::MoveAction);
    setFixedHeight(260);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::Stretch);
    header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    // itemChanged also fires for changes made by code, so refresh blocks the list's signals while
    // it writes. Only column 0 holds a tick; column 1 is the type's name.
    connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int column) {
        if (column == 0)
            m_model.setChosen(item->data(0, Qt::UserRole).toString(), item->checkState(0) == Qt::Checked);
    });
}

void TransferFieldList::refresh()
{
    // Without the blocker, setting a check state below would report itself as a user's tick and
    // call back into the model. It lasts until the method returns, by either path.
    const QSignalBlocker blocker(this);
    const LookColors colors = LookColors::from(palette());
    const QFont caption = TransferViewStyle::captionFont(font());
    // A tick changes only its row: the rows stay, so the item that reported the tick is
    // never deleted under it.
    const QStringList order = m_model.fieldOrder();
    // Comparing the counts first keeps order.at(row) in range, and the loop stops at the first
    // difference. Rows a, b, c against the order a, c, b fail at row 1 and lead to a rebuild.
    bool sameOrder = topLevelItemCount() == order.size();
    for (int row = 0; sameOrder && row < topLevelItemCount(); ++row)
        sameOrder = topLevelItem(row)->data(0, Qt::UserRole).toString() == order.at(row);
    if (sameOrder) {
        for (int row = 0; row < topLevelItemCount(); ++row) {
            QTreeWidgetItem *item = topLevelItem(row);
            item->setCheckState(0, m_model.isChosen(order.at(row)) ? Qt::Checked : Qt::Unchecked);
        }
        return;
    }
    clear();
    for (const QString &name : order) {
        // A name the model has no field for still gets a row, with a general text symbol and an
        // empty type.
        const std::optional<Field> field = m_model.field(name);
        auto *item = new QTreeWidgetItem(this);
        item->setData(0, Qt::UserRole, name);
        item->setText(0, name);
        item->setIcon(0, SymbolImage::icon(field ? field->type.symbol() : QStringLiteral("textformat"), colors.secondaryLabel));
        // ItemIsDropEnabled is left out, so a dragged row lands between rows and never inside
        // another one.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled);
        item->setCheckState(0, m_model.isChosen(name) ? Qt::Checked : Qt::Unchecked);
        item->setText(1, field ? field->type.displayName() : QString());
        item->setFont(1, caption);
        item->setForeground(1, colors.tertiaryLabel);
    }
}

void TransferFieldList::dropEvent(QDropEvent *event)
{
    QList<qsizetype> rows;
    for (const QModelIndex &index : selectionModel()->selectedRows())
        rows.append(index.row());
    const QModelIndex target = indexAt(event->position().toPoint());
    // `drop` is a gap between rows, counted before anything moves. With four rows, above row 1
    // gives 1, below row 1 gives 2, and the empty space under the list gives 4.
    qsizetype drop = topLevelItemCount();
    if (target.isValid()) {
        drop = target.row();
        if (dropIndicatorPosition() == QAbstractItemView::BelowItem)
            ++drop;
    }
    // The model reorders; the list is drawn again from it rather than moved by the view.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    m_model.moveRows(rows, drop);
}

void TransferFieldList::contextMenuEvent(QContextMenuEvent *event)
{
    QTreeWidgetItem *item = itemAt(event->pos());
    if (!item)
        return;
    const QString name = item->data(0, Qt::UserRole).toString();
    // A name without a position is treated as the first. With a single field both `first` and
    // `last` hold, so all four moves are disabled and only the tick entry can be used.
    const qsizetype position = m_model.position(name).value_or(0);
    const bool first = position == 0;
    const bool last = position + 1 == m_model.fieldOrder().size();
    const bool chosen = m_model.isChosen(name);
    QMenu menu(this);
    // The actions capture the name by value and not the item, because a move can lead to a refresh
    // that deletes the items.
    const auto add = [&](const QString &text, const QString &symbol, bool enabled, std::function<void()> action) {
        QAction *entry = menu.addAction(SymbolImage::icon(symbol), text);
        entry->setEnabled(enabled);
        connect(entry, &QAction::triggered, this, std::move(action));
    };
    add(T(QStringLiteral("Move up")), QStringLiteral("chevron.up"), !first, [this, name] { m_model.move(name, -1); });
    add(T(QStringLiteral("Move down")), QStringLiteral("chevron.down"), !last, [this, name] { m_model.move(name, +1); });
    menu.addSeparator();
    add(T(QStringLiteral("Move to the front")), QStringLiteral("arrow.up.to.line"), !first,
        [this, name] { m_model.moveToEdge(name, true); });
    add(T(QStringLiteral("Move to the end")), QStringLiteral("arrow.down.to.line"), !last,
        [this, name] { m_model.moveToEdge(name, false); });
    menu.addSeparator();
    // `chosen` is the state at the time the menu opened; the entry's text and the value it sets
    // both follow from it.
    add(chosen ? QStringLiteral("Leave this column out") : QStringLiteral("Write this column"),
        chosen ? QStringLiteral("minus.circle") : QStringLiteral("checkmark.circle"), true,
        [this, name, chosen] { m_model.setChosen(name, !chosen); });
    menu.exec(event->globalPos());
}

} // namespace brevastol

#include "moc_TransferFieldList.cpp"
