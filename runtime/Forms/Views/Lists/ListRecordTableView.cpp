/*
 * Adapts a Qt table to a list whose controller is both its model and the source of its selection
 * model. Keys, menu choices and drops arrive as Qt events, are turned here into text or row
 * numbers, and go to the controller, which does the work. The view itself keeps only the text
 * typed so far, the time of the last keystroke and the row of the drop line. Drag moves and drops
 * pass the same test and the same row calculation, so a drop lands where the line was drawn.
 */
#include "Forms/Views/Lists/ListRecordTableView.h"

#include "Forms/Lists/ListController.h"
#include "Kit/LookColors.h"
#include "FormModel/Lists/ListKeyboard.h"
#include "FormModel/Look/LookFont.h"
#include "Forms/Views/Lists/ListCellDelegate.h"
#include "Kit/Views/SymbolImage.h"
#include "Support/DesktopHost.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDrag>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>

namespace brevastol {

ListRecordTableView::ListRecordTableView(ListController &controller, QWidget *parent)
    : QTableView(parent), m_controller(&controller), m_delegate(new ListCellDelegate(controller, this))
{
    setModel(&controller);
    // This must follow setModel(), which installs a selection model of its own and would replace
    // the controller's.
    setSelectionModel(&controller.selectionModel());
    setItemDelegate(m_delegate);
    setFont(LookFont::system(12).qfont());
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAlternatingRowColors(true);
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDragDropOverwriteMode(false);
    // Qt's indicator is off because paintEvent() draws the line between rows from m_dropRow.
    setDropIndicatorShown(false);
    setDefaultDropAction(Qt::MoveAction);

    // Every row is as high as every other, so the view never measures one: a list of a
    // million rows costs what the rows on screen cost.
    QHeaderView *rows = verticalHeader();
    rows->hide();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setMinimumSectionSize(fixedRowHeight);
    // dropRow() and paintEvent() calculate with this same constant, so rows of another height
    // would put drops and the line in the wrong place.
    rows->setDefaultSectionSize(fixedRowHeight);

    QHeaderView *header = horizontalHeader();
    header->setSectionsMovable(true);
    header->setHighlightSections(false);
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setMinimumSectionSize(40);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setSortIndicatorShown(false);
    header->setSectionsClickable(true);
    header->setFont(LookFont::system(12, FontWeight::medium).qfont());
    // The arrow is read back from the controller after the click, so it shows the order the
    // controller holds and not one the header assumed.
    connect(header, &QHeaderView::sectionClicked, this, [this](int logical) {
        if (m_controller)
            m_controller->headerClicked(logical);
        showSortIndicator();
    });
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (m_controller && index.isValid())
            m_controller->rowDoubleClicked(index.row());
    });
}

// Marks the first sort descriptor only, as later ones merely break ties. Its key is matched
// against the column paths, and a list sorted by a field that has no column shows no arrow.
void ListRecordTableView::showSortIndicator()
{
    QHeaderView *header = horizontalHeader();
    if (!m_controller || m_controller->sortDescriptors().isEmpty()) {
        header->setSortIndicatorShown(false);
        return;
    }
    const ListController::SortDescriptor &first = m_controller->sortDescriptors().first();
    for (int column = 0; column < m_controller->columns().size(); ++column) {
        if (m_controller->columns().at(column).path == first.key) {
            header->setSortIndicatorShown(true);
            header->setSortIndicator(column, first.ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
            return;
        }
    }
    header->setSortIndicatorShown(false);
}

// MARK: Keys

void ListRecordTableView::copySelection()
{
    const QString text = m_controller ? m_controller->tabSeparatedText(m_controller->selectedRows()) : QString();
    // A missing controller and a selection that yields no text both end here, and the clipboard
    // keeps what it had.
    if (text.isEmpty()) {
        QApplication::beep();
        return;
    }
    QApplication::clipboard()->setText(text);
}

// Adds the key to the text typed so far: ListKeyboard::typing() works out the prefix to look for
// and the row to search after, and the controller finds the row. The new text is stored before the
// search, so a miss does not undo it.
bool ListRecordTableView::typeToSelect(const QString &key, qint64 timestamp)
{
    // Event times are in milliseconds, so the pause is multiplied to match: a pause of 0.5 would
    // clear the text after a gap of more than 500.
    if (timestamp - m_lastKeystroke > qint64(ListKeyboard::typingPause * 1000))
        m_typed.clear();
    m_lastKeystroke = timestamp;
    // The row the user last chose, when it is selected; else the first selected one.
    qint64 selected = -1;
    if (m_controller) {
        const QList<qint64> rows = m_controller->selectedRows();
        const QModelIndex current = currentIndex();
        // With rows 3, 4 and 5 selected and 5 current, the search is based on 5; with an
        // unselected row 9 current, it is based on the first selected row. Without a selection it
        // stays -1.
        if (!rows.isEmpty())
            selected = current.isValid() && rows.contains(current.row()) ? current.row() : rows.first();
    }
    const ListKeyboard::Typing typing = ListKeyboard::typing(key, m_typed, selected);
    m_typed = typing.typed;
    const std::optional<qint64> found = m_controller ? m_controller->row(typing.prefix, typing.after) : std::nullopt;
    if (!found) {
        QApplication::beep();
        return false;
    }
    // A found row implies a controller, since only the controller can supply one, so it is used
    // below without another test.
    const QModelIndex index = model()->index(int(*found), 0);
    // The current cell moves without changing the selection, which the controller sets next; the
    // following keystroke then finds the current row among the selected ones.
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    m_controller->selectRows({*found});
    scrollTo(index);
    return true;
}

// The order matters: Copy is taken first, then printable text goes to type-to-select, and the
// rest, such as arrow keys, reaches Qt. Shift is not among the modifiers that block typing, so
// capitals work, and while a cell is being edited no key is taken as typing.
void ListRecordTableView::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Copy)) {
        copySelection();
        return;
    }
    const Qt::KeyboardModifiers held = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const QString text = event->text();
    bool typesText = !text.isEmpty() && held == Qt::NoModifier && state() != QAbstractItemView::EditingState;
    // Keys such as Escape and Return carry control characters as their text; a single one sends
    // the whole event on to Qt.
    for (const QChar character : text) {
        const QChar::Category category = character.category();
        if (category == QChar::Other_Control || category == QChar::Other_Format)
            typesText = false;
    }
    if (typesText) {
        typeToSelect(text, qint64(event->timestamp()));
        return;
    }
    QTableView::keyPressEvent(event);
}

// MARK: The row menu

void ListRecordTableView::contextMenuEvent(QContextMenuEvent *event)
{
    if (!m_controller)
        return;
    const QModelIndex under = indexAt(event->pos());
    if (!under.isValid())
        return;
    // A right click inside the selection keeps it, so the menu can act on several rows, while one
    // outside selects just the row under the pointer. This is settled before the menu's
    // description is fetched.
    if (!m_controller->selectedRows().contains(under.row())) {
        selectionModel()->setCurrentIndex(under, QItemSelectionModel::NoUpdate);
        m_controller->selectRows({under.row()});
    }
    const ListController::ContextMenu description = m_controller->contextMenu();
    QMenu menu(this);
    QAction *copy = menu.addAction(description.copyTitle);
    copy->setShortcut(QKeySequence::Copy);
    connect(copy, &QAction::triggered, this, &ListRecordTableView::copySelection);
    if (description.offersOpen) {
        menu.addSeparator();
        QAction *open = menu.addAction(QStringLiteral("Open"));
        // The controller is tested again because the menu runs its own event loop, during which
        // the controller may go away.
        connect(open, &QAction::triggered, this, [this] {
            if (m_controller)
                m_controller->openFromMenu();
        });
    }
    if (!description.actions.isEmpty()) {
        menu.addSeparator();
        for (qsizetype i = 0; i < description.actions.size(); ++i) {
            const ListController::ContextMenu::Item &item = description.actions.at(i);
            QAction *action = menu.addAction(SymbolImage::icon(item.symbol), item.title);
            action->setEnabled(item.isEnabled);
            // The index is captured by value, as the loop is over by the time an item is chosen;
            // it is the item's place in the description.
            connect(action, &QAction::triggered, this, [this, i] {
                if (m_controller)
                    m_controller->rowActionFromMenu(i);
            });
        }
    }
    menu.exec(event->globalPos());
}

// MARK: Dragging and dropping

void ListRecordTableView::startDrag(Qt::DropActions supportedActions)
{
    // Qt's own drag would, after a move, clear the cells of the dragged rows: here a
    // move only ever reorders, and the list writes that itself when the drop lands.
    if (!m_controller)
        return;
    QMimeData *data = m_controller->dragData(m_controller->selectedRows());
    if (!data)
        return;
    // The drag takes ownership of the data, and Qt deletes the drag object itself once it is
    // finished.
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    drag->exec(supportedActions, Qt::MoveAction);
}

bool ListRecordTableView::acceptsDrag(const QDropEvent *event) const
{
    // Only rows dragged inside this very list reorder it: text dragged in from elsewhere
    // would otherwise rewrite the order of whatever rows happen to be selected.
    return m_controller && event->source() == this && m_controller->validateDrop(*event->mimeData(), true);
}

// Answers an insertion position from 0 to the row count, not the row hit. With row 3 starting at y
// 60, y 69 is 9 below its top, less than half of 20, and gives 3, while y 70 gives 4. Where no row
// lies, a point above the viewport gives 0 and any other the row count.
qint64 ListRecordTableView::dropRow(const QPoint &point) const
{
    const int row = rowAt(point.y());
    if (row < 0)
        return point.y() < 0 ? 0 : model()->rowCount();
    const int top = rowViewportPosition(row);
    return point.y() - top < fixedRowHeight / 2 ? row : row + 1;
}

void ListRecordTableView::setDropRow(const std::optional<qint64> &row)
{
    // Moves arrive in quick succession, so the table is repainted only when the line changes
    // place.
    if (row == m_dropRow)
        return;
    m_dropRow = row;
    viewport()->update();
}

void ListRecordTableView::dragEnterEvent(QDragEnterEvent *event)
{
    // In Qt an enter event is also a move event, and it has to be accepted for moves to follow, so
    // both share one test.
    dragMoveEvent(event);
}

void ListRecordTableView::dragMoveEvent(QDragMoveEvent *event)
{
    if (!acceptsDrag(event)) {
        setDropRow(std::nullopt);
        event->ignore();
        return;
    }
    setDropRow(dropRow(event->position().toPoint()));
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void ListRecordTableView::dragLeaveEvent(QDragLeaveEvent *event)
{
    setDropRow(std::nullopt);
    event->accept();
}

void ListRecordTableView::dropEvent(QDropEvent *event)
{
    // The line is cleared first, so it vanishes whether or not the drop is taken.
    setDropRow(std::nullopt);
    // The drag is tested again because the list may have changed since the last move; passing the
    // test also means the controller exists for acceptDrop().
    if (!acceptsDrag(event) || !m_controller->acceptDrop(dropRow(event->position().toPoint()))) {
        event->ignore();
        return;
    }
    // Reported as a copy: the rows stay where the list put them, nothing is taken away.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void ListRecordTableView::paintEvent(QPaintEvent *event)
{
    QTableView::paintEvent(event);
    if (!m_dropRow)
        return;
    QPainter painter(viewport());
    const int count = model()->rowCount();
    int y = 0;
    // A position equal to the count has no row of its own, so the line goes under the last one:
    // with five rows, unscrolled, at 80 + 20 = 100. An empty list gets it at the top.
    if (count > 0)
        y = *m_dropRow < count ? rowViewportPosition(int(*m_dropRow))
                               : rowViewportPosition(count - 1) + fixedRowHeight;
    painter.setPen(QPen(LookColors::from(palette()).accent, 2));
    painter.drawLine(QPointF(0, y), QPointF(viewport()->width(), y));
}

} // namespace brevastol

#include "moc_ListRecordTableView.cpp"
