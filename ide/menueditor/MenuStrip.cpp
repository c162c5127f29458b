/*
 * Lays out the menu titles in a row, paints them and passes clicks, renames and menu commands on
 * to the shared MenuBarEditing. refresh() rebuilds the titles from the menu bar, records their
 * frames by menu id, places the add button and the rename field, and announces moved frames last.
 * Painting and hit tests use the titles of that last refresh, and some handlers use a title's
 * stored index to reach into the live menu list. So refresh() has to follow a change to the menus,
 * the application's name or the rename before further input arrives.
 */
#include "menueditor/MenuStrip.h"

#include "FormModel/Look/LookFont.h"
#include "Kit/LookColors.h"
#include "Kit/Views/SymbolImage.h"
#include "menueditor/MenuBarEditing.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

namespace brevastol {

namespace {

constexpr int sidePadding = 12;
constexpr int titlePadding = 9;
constexpr int titleHeight = 22;
// Used both for the field's fixed width and for the title's width while it is renamed, so that the
// following titles make room for the field.
constexpr int fieldWidth = 90;
constexpr int addGap = 10;
constexpr int addSymbol = 10;
constexpr int addSpacing = 4;

QFont titleFont(bool semibold)
{
    return LookFont::system(13, semibold ? FontWeight::semibold : FontWeight::regular).qfont();
}

QFont addFont()
{
    return LookFont::style(LookFont::TextStyle::caption).qfont();
}

} // namespace

MenuStrip::MenuStrip(MenuBarEditing &editing, std::function<QString()> applicationName, QWidget *parent)
    : QWidget(parent), m_editing(editing), m_applicationName(std::move(applicationName))
{
    setFixedHeight(stripHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_field = new QLineEdit(this);
    m_field->setFrame(false);
    m_field->setFont(titleFont(false));
    m_field->setFixedWidth(fieldWidth);
    m_field->hide();
    m_field->installEventFilter(this);
    // Only the user's editing reaches the draft this way; the setText() in refresh() does not
    // raise textEdited.
    connect(m_field, &QLineEdit::textEdited, &m_editing, &MenuBarEditing::setDraft);
    // Losing the focus raises this as well as Return, so the guard drops a signal that comes when
    // no rename is active or the field is already hidden.
    connect(m_field, &QLineEdit::editingFinished, this, [this] {
        if (m_editing.renaming() && m_field->isVisible())
            m_editing.commitRename();
    });
    refresh();
}

// The first menu shows the application's name in place of its stored title. The function is called
// anew for each layout, so it must be callable whenever there is a menu.
QString MenuStrip::shownTitle(int index) const
{
    const ApplicationMenu &menu = m_editing.menuBar().menus.at(index);
    return index == 0 ? m_applicationName() : menu.title;
}

QList<MenuStrip::Title> MenuStrip::layoutTitles() const
{
    QList<Title> titles;
    int x = sidePadding;
    const std::optional<QString> &renaming = m_editing.renaming();
    const QList<ApplicationMenu> &menus = m_editing.menuBar().menus;
    for (int index = 0; index < menus.size(); ++index) {
        Title title{menus.at(index).id, shownTitle(index), {}, index == 0, index};
        // The first menu is never laid out for editing, even if its id were the one being renamed.
        const bool editing = renaming == title.menuID && !title.isApplication;
        const int textWidth = editing ? fieldWidth : QFontMetrics(titleFont(title.isApplication)).horizontalAdvance(title.text);
        // A text 40 wide gives a rectangle of 40 + 2 * 9 = 58 from x = 12 to 69, and the next
        // title starts at 70. The top is (30 - 22) / 2 = 4.
        title.rect = QRect(x, (stripHeight - titleHeight) / 2, textWidth + 2 * titlePadding, titleHeight);
        x = title.rect.right() + 1;
        titles.append(title);
    }
    return titles;
}

void MenuStrip::refresh()
{
    m_titles = layoutTitles();
    bool moved = false;
    for (const Title &title : std::as_const(m_titles)) {
        // A new id has no entry, and value() then gives an empty rectangle, which differs from any
        // laid-out title and counts as moved. Entries of menus that are gone are neither removed
        // nor reported.
        if (m_titleFrames.value(title.menuID) != QRectF(title.rect)) {
            m_titleFrames.insert(title.menuID, QRectF(title.rect));
            moved = true;
        }
    }
    // An empty menu bar puts the add button where the first title would have been.
    const int left = m_titles.isEmpty() ? sidePadding : m_titles.last().rect.right() + 1 + addGap;
    const QFontMetrics metrics(addFont());
    m_addRect = QRect(left, (stripHeight - titleHeight) / 2,
                      addSymbol + addSpacing + metrics.horizontalAdvance(QStringLiteral("Menu")), titleHeight);

    const std::optional<QString> &renaming = m_editing.renaming();
    const auto renamed = std::find_if(m_titles.cbegin(), m_titles.cend(), [&](const Title &title) {
        // The rename may belong to an item in MenuPanel, as both widgets read the same renaming();
        // its id then matches no title and the field here is hidden.
        return renaming == title.menuID && !title.isApplication;
    });
    if (renamed != m_titles.cend()) {
        // Rewriting equal text would send the cursor to the end while the user types in the
        // middle.
        if (m_field->text() != m_editing.draft())
            m_field->setText(m_editing.draft());
        // Takes the padding off again: a title laid out at 90 + 18 = 108 leaves exactly the
        // field's 90.
        m_field->setGeometry(renamed->rect.adjusted(titlePadding, 0, -titlePadding, 0));
        // Selecting only as the field appears keeps later refreshes from marking the typed text,
        // which the next key would replace.
        if (!m_field->isVisible()) {
            m_field->show();
            m_field->setFocus();
            m_field->selectAll();
        }
    } else if (m_field->isVisible()) {
        m_field->hide();
    }
    // sizeHint() depends on where the add button ended up, so the layout has to ask for it again.
    updateGeometry();
    update();
    // Comes last, so a slot that reads titleFrames() or addMenuRect() sees the finished layout.
    if (moved)
        emit titleFramesChanged();
}

QSize MenuStrip::sizeHint() const
{
    return {m_addRect.right() + sidePadding, stripHeight};
}

void MenuStrip::paintEvent(QPaintEvent *)
{
    const LookColors colors = LookColors::from(palette());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The bar's material: a shade off the window, as a toolbar's background.
    painter.fillRect(rect(), colors.isDark ? colors.windowBackground.lighter(118) : colors.windowBackground.darker(104));

    const std::optional<ApplicationMenu> open = m_editing.openMenu();
    for (const Title &title : std::as_const(m_titles)) {
        const bool isOpen = open && open->id == title.menuID;
        if (isOpen) {
            QPainterPath plate;
            plate.addRoundedRect(QRectF(title.rect), 4, 4);
            painter.fillPath(plate, colors.accent);
        }
        // The accent plate is already drawn at this point; only the text is skipped, because the
        // rename field lies over it.
        if (m_field->isVisible() && m_editing.renaming() == title.menuID)
            continue;
        painter.setFont(titleFont(title.isApplication));
        painter.setPen(isOpen ? colors.onAccent : colors.label);
        painter.drawText(title.rect.adjusted(titlePadding, 0, -titlePadding, 0), Qt::AlignVCenter | Qt::AlignLeft,
                         title.text);
    }

    // center() names a whole pixel, and the 0.5 moves to that pixel's middle before half the
    // symbol is taken off.
    const QRectF symbol(m_addRect.left(), m_addRect.center().y() - addSymbol / 2.0 + 0.5, addSymbol, addSymbol);
    SymbolImage::paint(painter, symbol, QStringLiteral("plus"), colors.accent, FontWeight::semibold);
    painter.setFont(addFont());
    painter.setPen(colors.accent);
    painter.drawText(m_addRect.adjusted(addSymbol + addSpacing, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                     QStringLiteral("Menu"));
}

// The pointer leads into m_titles and holds only until the next refresh() replaces the list.
const MenuStrip::Title *MenuStrip::titleAt(const QPoint &point) const
{
    for (const Title &title : m_titles) {
        if (title.rect.contains(point))
            return &title;
    }
    return nullptr;
}

void MenuStrip::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    if (const Title *title = titleAt(event->position().toPoint()))
        m_editing.openMenuWithID(title->menuID);
    else if (m_addRect.contains(event->position().toPoint()))
        m_editing.addMenu();
}

// The first click of the pair has already opened the menu through mousePressEvent().
void MenuStrip::mouseDoubleClickEvent(QMouseEvent *event)
{
    const Title *title = titleAt(event->position().toPoint());
    if (!title || event->button() != Qt::LeftButton)
        return;
    // Starts from the menu's stored title, not from the text laid out in the strip.
    if (m_editing.canRenameMenu(title->menuID))
        m_editing.startRename(title->menuID, m_editing.menuBar().menus.at(title->index).title);
}

void MenuStrip::contextMenuEvent(QContextMenuEvent *event)
{
    const Title *title = titleAt(event->pos());
    if (!title)
        return;
    // The id and the menu are copied because the title pointer may not outlive a refresh() that
    // happens while exec() runs.
    const QString menuID = title->menuID;
    const ApplicationMenu menu = m_editing.menuBar().menus.at(title->index);
    QMenu context(this);
    if (m_editing.canRenameMenu(menuID)) {
        context.addAction(QStringLiteral("Rename…"), this, [this, menuID, menu] { m_editing.startRename(menuID, menu.title); });
        QAction *remove = context.addAction(QStringLiteral("Delete Menu"), this, [this, menuID] { m_editing.deleteMenu(menuID); });
        // Delete stays visible but disabled for a menu with supplied items, while a menu that
        // cannot be renamed offers neither command.
        remove->setEnabled(!MenuBarEditing::holdsSuppliedItems(menu));
    }
    if (const QString note = MenuBarEditing::menuNote(menu); !note.isEmpty()) {
        if (!context.isEmpty())
            context.addSeparator();
        context.addAction(note)->setEnabled(false);
    }
    // A menu with no commands and no note opens nothing, rather than an empty popup.
    if (!context.isEmpty())
        context.exec(event->globalPos());
}

bool MenuStrip::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        // Escape ends the rename here and is swallowed, so it does not also act on a parent
        // widget.
        m_editing.cancelRename();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace brevastol

#include "moc_MenuStrip.cpp"
