/*
 * Draws the open menu's rows and turns mouse and key input on them into calls on the shared
 * MenuBarEditing. refresh() copies the displayed items, lays out a rectangle for each, places the
 * two add buttons and the rename field, and asks for a repaint; hit tests, tooltips and painting
 * then work from those cached lists. It has to run again after the items or the rename change, or
 * the rows no longer match the model. A press on a row waits in m_press for the release, which
 * selects the row or ends the drag the press grew into.
 */
#include "menueditor/MenuPanel.h"

#include "FormModel/Look/LookFont.h"
#include "Kit/LookColors.h"
#include "Kit/Views/SymbolImage.h"
#include "menueditor/MenuBarEditing.h"
#include "Menus/MenuKeySequence.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace brevastol {

namespace {

constexpr int inset = 5;
constexpr int rowPadding = 14;
constexpr int partSpacing = 6;
// Titles start at rowPadding + checkColumn + partSpacing = 14 + 12 + 6 = 32. refresh() forms that
// sum for the rename field and paintRow() for the text, so the two must change together.
constexpr int checkColumn = 12;
constexpr int separatorRowHeight = 9;
constexpr int separatorSide = 10;
constexpr int addBarPadding = 4;
constexpr int addBarSpacing = 14;
constexpr int addSymbol = 10;
constexpr int lockSide = 11;
constexpr int minimumGap = 8;

QFont rowFont()
{
    return LookFont::standard().qfont();
}

// lockRect() and paintRow() both measure the shortcut in this font; with two different fonts the
// lock would be placed against a width that is not the drawn one.
QFont shortcutFont()
{
    return LookFont::monospaced(12).qfont();
}

QFont captionFont()
{
    return LookFont::style(LookFont::TextStyle::caption).qfont();
}

QString lockHelp()
{
    return QStringLiteral("Brevastol supplies this item — it cannot be removed");
}

} // namespace

MenuPanel::MenuPanel(MenuBarEditing &editing, QWidget *parent) : QWidget(parent), m_editing(editing)
{
    setFixedWidth(panelWidth);
    setMouseTracking(false);
    // A click on the panel takes the focus from the rename field, which finishes its editing. The
    // panel must also be able to hold the focus itself for FocusOut to reach event() during a
    // drag.
    setFocusPolicy(Qt::ClickFocus);
    m_field = new QLineEdit(this);
    m_field->setFrame(false);
    m_field->setFont(rowFont());
    m_field->hide();
    m_field->installEventFilter(this);
    // textEdited comes from the user's editing and not from setText(), so refresh() can write the
    // draft into the field without it coming back here.
    connect(m_field, &QLineEdit::textEdited, &m_editing, &MenuBarEditing::setDraft);
    // The signal comes on Return and on losing the focus, so one rename can raise it twice.
    // Without an active rename or a visible field there is nothing to commit.
    connect(m_field, &QLineEdit::editingFinished, this, [this] {
        if (m_editing.renaming() && m_field->isVisible())
            m_editing.commitRename();
    });
    refresh();
}

void MenuPanel::refresh()
{
    // m_items and m_rows are filled together and share their indices, which is why an index from
    // rowAt() may be used in either.
    m_items = m_editing.displayedItems();
    m_rows.clear();
    int y = inset;
    for (const MenuItem &item : std::as_const(m_items)) {
        const bool separator = item.kind.isSeparator();
        const int height = separator ? separatorRowHeight : int(MenuBarEditing::rowHeight);
        m_rows.append({QRect(0, y, panelWidth, height), separator});
        y += height;
    }
    y += 4 + 1 + 4; // the divider above the add bar
    const QFontMetrics metrics(captionFont());
    const int barHeight = metrics.height() + 2 * addBarPadding;
    const int itemWidth = addSymbol + 4 + metrics.horizontalAdvance(QStringLiteral("Item"));
    const int separatorWidth = addSymbol + 4 + metrics.horizontalAdvance(QStringLiteral("Separator"));
    m_addItem = QRect(rowPadding, y, itemWidth, barHeight);
    // right() is the last pixel inside a QRect, hence the + 1. An "Item" button 40 wide covers 14
    // to 53, and this one then starts at 68.
    m_addSeparator = QRect(m_addItem.right() + 1 + addBarSpacing, y, separatorWidth, barHeight);
    m_height = y + barHeight + inset;
    setFixedHeight(m_height);

    const std::optional<QString> &renaming = m_editing.renaming();
    int renamed = -1;
    for (int index = 0; index < m_items.size(); ++index) {
        // An empty renaming() equals no id. It can also hold the id of a menu, which MenuStrip
        // edits in its own field; no row matches then and this field stays hidden.
        if (renaming == m_items.at(index).id && !m_items.at(index).kind.isSeparator())
            renamed = index;
    }
    if (renamed >= 0) {
        const QRect row = m_rows.at(renamed).rect;
        const int left = rowPadding + checkColumn + partSpacing;
        m_field->setGeometry(left, row.top() + 1, row.width() - left - rowPadding, row.height() - 2);
        // setText() moves the cursor to the end, so it is called only when the draft really
        // differs from what the field shows.
        if (m_field->text() != m_editing.draft())
            m_field->setText(m_editing.draft());
        // Focus and selection are set as the field appears. Repeated on a refresh while it is
        // visible, selectAll() would let the next key replace all that was typed.
        if (!m_field->isVisible()) {
            m_field->show();
            m_field->setFocus();
            m_field->selectAll();
        }
    } else if (m_field->isVisible()) {
        m_field->hide();
    }
    update();
}

QSize MenuPanel::sizeHint() const
{
    return {panelWidth, m_height};
}

// An index outside the rows gives a null rectangle rather than failing.
QRect MenuPanel::rowRect(int displayedIndex) const
{
    return displayedIndex >= 0 && displayedIndex < m_rows.size() ? m_rows.at(displayedIndex).rect : QRect();
}

// Rows span the full panel width and adjoin without overlap, so at most one matches. The margins
// and the add bar give -1.
int MenuPanel::rowAt(const QPoint &point) const
{
    for (int index = 0; index < m_rows.size(); ++index) {
        if (m_rows.at(index).rect.contains(point))
            return index;
    }
    return -1;
}

// Works out the lock's place for both painting and the tooltip. The index must be a valid one,
// since m_items.at() does not tolerate others.
QRect MenuPanel::lockRect(int displayedIndex) const
{
    const MenuItem &item = m_items.at(displayedIndex);
    const QRect row = rowRect(displayedIndex);
    // The first row edge is 289 - 14 = 275. Without a shortcut the lock starts at 264; a shortcut
    // 30 wide moves the edge to 239 and the lock to 228.
    int right = row.right() - rowPadding;
    if (item.shortcut)
        right -= QFontMetrics(shortcutFont()).horizontalAdvance(shortcutText(*item.shortcut)) + partSpacing;
    return QRect(right - lockSide, row.center().y() - lockSide / 2, lockSide, lockSide);
}

void MenuPanel::paintEvent(QPaintEvent *)
{
    const LookColors colors = LookColors::from(palette());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The inset of 0.25 is half the width of the 0.5 outline, so the stroke stays inside the
    // widget.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), 8, 8);
    painter.fillPath(shape, colors.windowBackground);
    painter.save();
    // The first row begins 5 pixels down while the corners have a radius of 8, so a selected row's
    // fill would show outside the rounded shape without the clip. The outline is drawn after
    // restore(), unclipped.
    painter.setClipPath(shape);
    for (int index = 0; index < m_items.size(); ++index)
        paintRow(painter, index, m_items.at(index));
    painter.restore();
    painter.setPen(QPen(colors.separator, 0.5));
    painter.drawPath(shape);

    // Undoes part of the 4 + 1 + 4 that refresh() put between the last row and the add bar: up
    // over the lower gap of 4 and the line of 1.
    const int dividerY = m_addItem.top() - 4 - 1;
    painter.fillRect(QRectF(0, dividerY, width(), 1), colors.separator);
    painter.setFont(captionFont());
    painter.setPen(colors.accent);
    const auto addButton = [&](const QRect &area, const QString &symbol, const QString &title) {
        SymbolImage::paint(painter, QRectF(area.left(), area.center().y() - addSymbol / 2.0 + 0.5, addSymbol, addSymbol),
                           symbol, colors.accent, FontWeight::semibold);
        painter.drawText(area.adjusted(addSymbol + 4, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, title);
    };
    addButton(m_addItem, QStringLiteral("plus"), QStringLiteral("Item"));
    addButton(m_addSeparator, QStringLiteral("minus"), QStringLiteral("Separator"));
}

// Paints from the right edge inwards: shortcut, then lock, then the title in what is left.
// Selection, drag and rename are read from m_editing at paint time, not from the cached rows.
void MenuPanel::paintRow(QPainter &painter, int index, const MenuItem &item)
{
    const LookColors colors = LookColors::from(palette());
    const QRect row = m_rows.at(index).rect;
    const bool selected = m_editing.selectedItemID() == item.id;
    painter.save();
    if (m_editing.dragging() && m_editing.dragging()->itemID == item.id)
        painter.setOpacity(0.4);
    if (item.kind.isSeparator()) {
        const qreal middle = row.top() + 4.5;
        painter.fillRect(QRectF(separatorSide, middle - 0.5, row.width() - 2 * separatorSide, 1), colors.separator);
        if (selected) {
            QPainterPath outline;
            outline.addRoundedRect(QRectF(row).adjusted(0.75, 0.75, -0.75, -0.75), 3, 3);
            painter.setPen(QPen(colors.accent, 1.5));
            painter.drawPath(outline);
        }
        // The early return needs its own restore(), or the dragged row's opacity would carry over
        // to the rows after it.
        painter.restore();
        return;
    }
    if (selected)
        painter.fillRect(row, colors.accent);
    const QColor text = selected ? colors.onAccent : item.isEnabled ? colors.label : colors.tertiaryLabel;
    int x = rowPadding;
    if (item.isChecked)
        SymbolImage::paint(painter, QRectF(x + 1, row.center().y() - 4.5, 10, 10), QStringLiteral("checkmark"), text,
                           FontWeight::semibold);
    x += checkColumn + partSpacing;
    int right = row.right() - rowPadding;
    if (item.shortcut) {
        QColor shortcutColor = selected ? colors.onAccent : colors.secondaryLabel;
        if (selected)
            shortcutColor.setAlphaF(0.85);
        const QString shown = shortcutText(*item.shortcut);
        painter.setFont(shortcutFont());
        painter.setPen(shortcutColor);
        const int shortcutWidth = QFontMetrics(shortcutFont()).horizontalAdvance(shown);
        painter.drawText(QRect(right - shortcutWidth + 1, row.top(), shortcutWidth, row.height()),
                         Qt::AlignVCenter | Qt::AlignRight, shown);
        right -= shortcutWidth + partSpacing;
    }
    if (MenuBarEditing::isSupplied(item)) {
        QColor lockColor = selected ? colors.onAccent : colors.tertiaryLabel;
        if (selected)
            lockColor.setAlphaF(0.7);
        SymbolImage::paint(painter, QRectF(lockRect(index)), QStringLiteral("lock"), lockColor);
        // Must take off the same width that lockRect() gives the lock, as the title's room is
        // counted from here.
        right -= lockSide + partSpacing;
    }
    // The title is left out under the open rename field, so the old text does not show around it.
    if (!(m_field->isVisible() && m_editing.renaming() == item.id)) {
        painter.setFont(rowFont());
        painter.setPen(text);
        // With a shortcut 30 wide and a lock, right is 275 - 36 - 17 = 222 and the title gets 222
        // - 8 - 32 = 182 pixels. max() keeps the width from going negative when a long shortcut
        // uses up the row.
        const QRect titleRect(x, row.top(), std::max(0, right - minimumGap - x), row.height());
        painter.drawText(titleRect, Qt::AlignVCenter | Qt::AlignLeft,
                         QFontMetrics(rowFont()).elidedText(item.title, Qt::ElideRight, titleRect.width()));
    }
    painter.restore();
}

// The add buttons act on the press itself, while a row only records it, because whether it is a
// click or a drag is not known yet.
void MenuPanel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    const QPoint point = event->position().toPoint();
    if (m_addItem.contains(point)) {
        m_editing.addItem();
        return;
    }
    if (m_addSeparator.contains(point)) {
        m_editing.addSeparator();
        return;
    }
    const int index = rowAt(point);
    if (index < 0)
        return;
    m_press = Press{event->position(), index, m_items.at(index).id, false};
}

void MenuPanel::mouseMoveEvent(QMouseEvent *event)
{
    // value() gives a default Row when a refresh has shortened the list since the press. A
    // separator never starts a drag, so its release counts as a click.
    if (!m_press || !(event->buttons() & Qt::LeftButton) || m_rows.value(m_press->index).isSeparator)
        return;
    const QPointF travelled = event->position() - m_press->at;
    // The threshold applies only until the drag begins; moving back near the start afterwards does
    // not turn it into a click again.
    if (!m_press->dragging && !MenuBarEditing::dragBegins(travelled))
        return;
    m_press->dragging = true;
    // The distance is measured from the press point, not from the previous move, so the calls do
    // not add up.
    m_editing.dragChanged(m_press->itemID, m_press->index, travelled.y());
}

void MenuPanel::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        endPress(true);
}

void MenuPanel::endPress(bool released)
{
    // The press is cleared before m_editing is called, so a focus or hide event raised by that
    // call finds nothing left to end.
    const std::optional<Press> press = std::exchange(m_press, std::nullopt);
    if (!press)
        return;
    if (press->dragging) {
        if (released)
            m_editing.dragEnded();
        else
            m_editing.dragCancelled();
    } else if (released) {
        m_editing.selectItem(press->itemID);
    }
}

// Qt sends this in place of the second press. The base handler, which would call
// mousePressEvent(), is not used, so no press is recorded and the following release selects
// nothing.
void MenuPanel::mouseDoubleClickEvent(QMouseEvent *event)
{
    const int index = rowAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || index < 0)
        return;
    const MenuItem &item = m_items.at(index);
    if (!item.kind.isSeparator())
        m_editing.startRename(item.id, item.title);
}

void MenuPanel::contextMenuEvent(QContextMenuEvent *event)
{
    const int index = rowAt(event->pos());
    const std::optional<ApplicationMenu> open = m_editing.openMenu();
    if (index < 0 || !open)
        return;
    // A copy, because exec() runs an event loop in which refresh() can replace m_items. The
    // actions capture ids and items by value for the same reason.
    const MenuItem item = m_items.at(index);
    const QString menuID = open->id;
    const qsizetype count = m_items.size();
    QMenu context(this);
    if (!item.kind.isSeparator())
        context.addAction(QStringLiteral("Rename…"), this, [this, item] { m_editing.startRename(item.id, item.title); });
    // The ends of the list switch the moves off: of three rows, index 0 cannot go up and index 2
    // cannot go down.
    context.addAction(QStringLiteral("Move Up"), this, [this, item, menuID] { m_editing.moveItem(item.id, menuID, -1); })
        ->setEnabled(index > 0);
    context.addAction(QStringLiteral("Move Down"), this, [this, item, menuID] { m_editing.moveItem(item.id, menuID, +1); })
        ->setEnabled(index < count - 1);
    const QList<ApplicationMenu> &menus = m_editing.menuBar().menus;
    if (menus.size() >= 2) {
        QMenu *moveTo = context.addMenu(QStringLiteral("Move to Menu"));
        for (const ApplicationMenu &other : menus) {
            if (other.id == menuID)
                continue;
            const QString target = other.id;
            moveTo->addAction(other.title, this, [this, item, menuID, target] {
                m_editing.moveItemToMenu(item.id, menuID, target);
            });
        }
    }
    context.addSeparator();
    const bool supplied = MenuBarEditing::isSupplied(item);
    context.addAction(QStringLiteral("Delete"), this, [this, item, menuID] { m_editing.deleteItem(item.id, menuID); })
        ->setEnabled(!supplied);
    if (supplied)
        context.addAction(QStringLiteral("Brevastol supplies this item"))->setEnabled(false);
    context.exec(event->globalPos());
}

bool MenuPanel::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::ToolTip: {
        const auto *help = static_cast<QHelpEvent *>(event);
        const int index = rowAt(help->pos());
        // The index is tested first because lockRect() needs a valid one. The margin of 2 makes
        // the 11 pixel lock a 15 pixel target.
        if (index >= 0 && MenuBarEditing::isSupplied(m_items.at(index)) && lockRect(index).adjusted(-2, -2, 2, 2).contains(help->pos()))
            QToolTip::showText(help->globalPos(), lockHelp(), this);
        else
            QToolTip::hideText();
        return true;
    }
    // A drag the system takes away (the pointer grabbed elsewhere, the window left)
    // ends without moving anything.
    case QEvent::FocusOut:
    case QEvent::UngrabMouse:
    // After the cancel the event still goes on to QWidget::event(), which does the ordinary
    // handling.
    case QEvent::WindowDeactivate: endPress(false); break;
    default: break;
    }
    return QWidget::event(event);
}

// A hidden panel may not get the release, so the press is dropped here and cannot continue when
// the panel is shown again.
void MenuPanel::hideEvent(QHideEvent *event)
{
    endPress(false);
    QWidget::hideEvent(event);
}

bool MenuPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        // Returning true keeps Escape from the field and from the widgets above it.
        m_editing.cancelRename();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace brevastol

#include "moc_MenuPanel.cpp"
