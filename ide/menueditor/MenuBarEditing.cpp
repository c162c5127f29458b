/*
 * Carries out the menu bar editor's commands on the stored bar, finding menus and items by id and
 * replacing the bar with a changed copy. Some stored items are not shown, so a row number is not a
 * stored position; shownPositions translates between them, and the row lookups, moves and drags
 * all rest on it. Moves and deletions check that the menu and the item exist before an undo step
 * is recorded. Adding a menu or an item leaves it under rename with its title as the draft, so
 * commitRename finishes the addition. A drag changes only view state until dragEnded stores the
 * move.
 */
#include "menueditor/MenuBarEditing.h"

#include "Menus/DesktopMenuLayout.h"
#include "workspace/FormsDocument.h"
#include "workspace/MenuBarDocument.h"
#include "workspace/MenuScriptNames.h"
#include "workspace/ScriptsDocument.h"
#include "workspace/UndoHistory.h"

#include <QLineF>
#include <algorithm>
#include <cmath>

namespace brevastol {

namespace {

// Space separators and tabs only: a line break typed into a title is the developer's own.
bool isTrimmed(QChar character)
{
    // A tab is a control character in Unicode, not a space separator, so it is named separately.
    // The category also takes in the no-break space.
    return character == u'\t' || character.category() == QChar::Separator_Space;
}

// Two spaces, "Open" and a tab make 7 characters: start stops at 2, end at 6, and the 4 between
// remain. Text of nothing but spaces comes out empty, which commitRename takes as no new title.
QString trimmedTitle(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isTrimmed(text.at(start)))
        ++start;
    while (end > start && isTrimmed(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

// The result points into the bar's own list, so it holds only until that list changes. An unknown
// id gives null.
ApplicationMenu *menuWithID(MenuBar &bar, const QString &id)
{
    const auto found = std::find_if(bar.menus.begin(), bar.menus.end(),
                                    [&](const ApplicationMenu &menu) { return menu.id == id; });
    return found == bar.menus.end() ? nullptr : &*found;
}

const ApplicationMenu *menuWithID(const MenuBar &bar, const QString &id)
{
    return menuWithID(const_cast<MenuBar &>(bar), id);
}

// The stored positions of the rows the editor shows, in order.
QList<qsizetype> shownPositions(const QList<MenuItem> &items)
{
    QList<qsizetype> positions;
    bool afterSeparator = false;
    bool skippedSince = false;
    for (qsizetype index = 0; index < items.size(); ++index) {
        const MenuItem &item = items.at(index);
        const bool separator = item.kind.isSeparator();
        // With Settings, separator, Hide, separator, Quit and Hide not shown, the positions are 0,
        // 1 and 4: the second separator would otherwise stand right below the first. Two
        // separators that are neighbours in the stored bar both stay, since nothing was skipped
        // between them.
        if (!DesktopMenuLayout::isShownHere(item) || (separator && afterSeparator && skippedSince)) {
            skippedSince = true;
            continue;
        }
        positions.append(index);
        // Updated for shown rows only, so a longer run of hidden items and separators still
        // collapses into the one separator already shown.
        afterSeparator = separator;
        skippedSince = false;
    }
    return positions;
}

// The shown row of an item, or -1.
int rowOfItem(const ApplicationMenu &menu, const QString &itemID)
{
    // An item that is stored but not shown also gives -1, which is how the commands come to refuse
    // it.
    const QList<qsizetype> positions = shownPositions(menu.items);
    for (int row = 0; row < positions.size(); ++row) {
        if (menu.items.at(positions.at(row)).id == itemID)
            return row;
    }
    return -1;
}

// Moves the item of one shown row so that it is shown at another: it goes just before the
// shown item that is to follow it, or to the very end, so the items the editor does not
// show keep their places among the others.
void moveRow(QList<MenuItem> &items, int from, int to)
{
    const QList<qsizetype> positions = shownPositions(items);
    if (from < 0 || from >= positions.size() || to < 0 || to >= positions.size() || from == to)
        return;
    QList<qsizetype> others = positions;
    // The positions left in others still count the taken item; the insertion below allows for
    // that.
    const qsizetype stored = others.takeAt(from);
    const MenuItem item = items.takeAt(stored);
    // The last row means the very end of the stored list, behind any hidden items there.
    if (to >= others.size()) {
        items.append(item);
        return;
    }
    const qsizetype before = others.at(to);
    // Taking the item out shifts all later positions down by one. With A, hidden B, C, D and row 0
    // moved to row 1, the item to follow is D at 3, so A goes in at 2: B, C, A, D.
    items.insert(before > stored ? before - 1 : before, item);
}

} // namespace

MenuBarEditing::MenuBarEditing(MenuBarDocument &menuBar, FormsDocument &forms, FormScriptsDocument &scripts,
                               UndoHistory &undo, QObject *parent)
    : QObject(parent), m_menuBar(menuBar), m_forms(forms), m_scripts(scripts), m_undo(undo)
{
}

const MenuBar &MenuBarEditing::menuBar() const
{
    return m_menuBar.value();
}

template <typename Change>
void MenuBarEditing::change(const QString &undoLabel, Change &&change)
{
    m_undo.record(undoLabel);
    // The change works on this copy, so it must find its menus again by id: a pointer found in the
    // stored bar does not lead into the copy.
    MenuBar bar = m_menuBar.value();
    change(bar);
    m_menuBar.set(std::move(bar));
}

void MenuBarEditing::setDraft(const QString &draft)
{
    if (m_draft == draft)
        return;
    m_draft = draft;
    emit stateChanged();
}

std::optional<ApplicationMenu> MenuBarEditing::openMenu() const
{
    const MenuBar &bar = menuBar();
    // An id whose menu is gone falls through to the first menu but stays stored, so it counts
    // again if the menu returns. The result is a copy and survives later changes to the bar.
    if (m_openMenuID) {
        if (const ApplicationMenu *menu = menuWithID(bar, *m_openMenuID))
            return *menu;
    }
    if (bar.menus.isEmpty())
        return std::nullopt;
    return bar.menus.first();
}

bool MenuBarEditing::isApplicationMenu(const QString &menuID) const
{
    // The place decides, not the title: whichever menu stands first is the application menu.
    return !menuBar().menus.isEmpty() && menuBar().menus.first().id == menuID;
}

bool MenuBarEditing::canRenameMenu(const QString &menuID) const
{
    const ApplicationMenu *menu = menuWithID(menuBar(), menuID);
    return menu && !isApplicationMenu(menuID) && !menu->isFixedByTheSystem();
}

bool MenuBarEditing::isSupplied(const MenuItem &item)
{
    const std::optional<SystemMenuAction> action = item.kind.systemAction();
    // Settings is a system action too but does not count as supplied, so it can be deleted and
    // does not keep its menu from being deleted.
    return action && *action != SystemMenuAction::settings;
}

bool MenuBarEditing::holdsSuppliedItems(const ApplicationMenu &menu)
{
    return std::any_of(menu.items.cbegin(), menu.items.cend(), &MenuBarEditing::isSupplied);
}

QString MenuBarEditing::menuNote(const ApplicationMenu &menu)
{
    // Asked first, so a menu that is both fixed and holds supplied items gets the system's note.
    if (menu.isFixedByTheSystem())
        return QStringLiteral("The system keeps this menu at the end and names it. Its entries are yours to change.");
    if (holdsSuppliedItems(menu))
        return QStringLiteral("Brevastol supplies this menu");
    return {};
}

QList<MenuItem> MenuBarEditing::shownItems(const ApplicationMenu &menu)
{
    QList<MenuItem> shown;
    for (const qsizetype position : shownPositions(menu.items))
        shown.append(menu.items.at(position));
    return shown;
}

QString MenuBarEditing::desktopNote(const QString &menuID) const
{
    const ApplicationMenu *menu = menuWithID(menuBar(), menuID);
    if (!menu)
        return {};
    // Needs at least one title, which each caller checks first. One title stands alone; three
    // become "A, B and C".
    const auto listed = [](const QStringList &titles) {
        return titles.size() == 1 ? titles.first()
                                  : titles.mid(0, titles.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ")
                + titles.last();
    };
    QStringList sentences;
    if (isApplicationMenu(menuID)) {
        // Where the running application puts each item, read off its own layout, grouped
        // by the menu that takes them, in the order those menus stand in the bar.
        QStringList places;
        for (const ApplicationMenu &target : DesktopMenuLayout::arranged(menuBar()).menus) {
            QStringList titles;
            for (const MenuItem &item : shownItems(*menu)) {
                // Items are matched by id between the stored menu and the arranged one, so two
                // items with the same title are not confused.
                const bool there = std::any_of(target.items.cbegin(), target.items.cend(),
                                               [&](const MenuItem &each) { return each.id == item.id; });
                if (there && !item.kind.isSeparator())
                    titles.append(item.title);
            }
            if (!titles.isEmpty())
                places.append(listed(titles) + QStringLiteral(" to the ") + target.title + QStringLiteral(" menu"));
        }
        if (!places.isEmpty())
            sentences.append(QStringLiteral("This desktop has no application menu: its items go elsewhere, ")
                             + listed(places) + QLatin1Char('.'));
    }
    QStringList leftOut;
    // Walks the stored items, because shownItems has already dropped the ones to be named here.
    for (const MenuItem &item : menu->items) {
        if (!DesktopMenuLayout::isShownHere(item))
            leftOut.append(item.title);
    }
    if (!leftOut.isEmpty())
        sentences.append(listed(leftOut) + (leftOut.size() == 1 ? QStringLiteral(" is") : QStringLiteral(" are"))
                         + QStringLiteral(" left out, as nothing here hides an application."));
    return sentences.join(QLatin1Char(' '));
}

void MenuBarEditing::openFirstMenuIfNone()
{
    // An id whose menu no longer exists still counts as open here; openMenu deals with that case.
    if (m_openMenuID || menuBar().menus.isEmpty())
        return;
    m_openMenuID = menuBar().menus.first().id;
    emit stateChanged();
}

void MenuBarEditing::openMenuWithID(const QString &menuID)
{
    m_openMenuID = menuID;
    m_selectedItemID.reset();
    emit stateChanged();
}

void MenuBarEditing::selectItem(const QString &itemID)
{
    if (m_selectedItemID == itemID)
        return;
    m_selectedItemID = itemID;
    emit stateChanged();
}

QString MenuBarEditing::newMenuTitle() const
{
    const auto taken = [this](const QString &title) {
        return std::any_of(menuBar().menus.cbegin(), menuBar().menus.cend(),
                           [&](const ApplicationMenu &menu) { return menu.title == title; });
    };
    QString title = QStringLiteral("New Menu");
    // With "New Menu" and "New Menu 2" taken, the loop tries 2, then settles on "New Menu 3". The
    // comparison is exact, so "new menu" does not count as taken.
    for (int number = 2; taken(title); ++number)
        title = QStringLiteral("New Menu ") + QString::number(number);
    return title;
}

void MenuBarEditing::addMenu()
{
    const QString title = newMenuTitle();
    // Made outside the change because the same id is needed afterwards to open the menu and start
    // its rename.
    const QString id = MenuItem::freshId();
    change(QStringLiteral("Add ") + title, [&](MenuBar &bar) {
        bar.menus.insert(bar.indexForNewMenu(), ApplicationMenu{id, title, {}});
    });
    m_openMenuID = id;
    // The title is already stored, so cancelling the rename keeps the menu under this name.
    m_draft = title;
    m_renaming = id;
    emit stateChanged();
}

void MenuBarEditing::startRename(const QString &id, const QString &title)
{
    m_draft = title;
    m_renaming = id;
    emit stateChanged();
}

void MenuBarEditing::commitRename()
{
    if (!m_renaming)
        return;
    // The rename ends before the bar changes, so listeners no longer see it running, and a second
    // commit finds nothing to do.
    const QString id = *std::exchange(m_renaming, std::nullopt);
    const QString title = trimmedTitle(m_draft);
    // A blank title keeps the old one and records no undo step, yet the rename still ends.
    if (!title.isEmpty()) {
        change(QStringLiteral("Rename ") + title, [&](MenuBar &bar) {
            // The id alone does not tell a menu from an item, so the menus are searched first and
            // then the items of each.
            if (ApplicationMenu *menu = menuWithID(bar, id)) {
                menu->title = title;
                return;
            }
            for (ApplicationMenu &menu : bar.menus) {
                for (MenuItem &item : menu.items) {
                    if (item.id == id) {
                        item.title = title;
                        return;
                    }
                }
            }
        });
    }
    emit stateChanged();
}

void MenuBarEditing::cancelRename()
{
    if (!m_renaming)
        return;
    m_renaming.reset();
    emit stateChanged();
}

void MenuBarEditing::deleteMenu(const QString &menuID)
{
    const ApplicationMenu *menu = menuWithID(menuBar(), menuID);
    // Deleting the menu would take its supplied items along, and those may not be removed.
    if (!menu || holdsSuppliedItems(*menu))
        return;
    change(QStringLiteral("Delete ") + menu->title, [&](MenuBar &bar) {
        bar.menus.removeIf([&](const ApplicationMenu &each) { return each.id == menuID; });
    });
    // The first menu opens whichever one was open before, and a bar left empty has no open menu.
    m_openMenuID = menuBar().menus.isEmpty() ? std::nullopt : std::optional(menuBar().menus.first().id);
    emit stateChanged();
}

void MenuBarEditing::addItem()
{
    const std::optional<ApplicationMenu> open = openMenu();
    if (!open)
        return;
    MenuItem item;
    item.id = MenuItem::freshId();
    item.title = QStringLiteral("New Item");
    // Recorded here instead of through change(), because a script may be written as well: the one
    // step has to come before both documents are set.
    m_undo.record(QStringLiteral("Add menu item"));
    if (!m_forms.value().isEmpty()) {
        // QMap keeps its keys in code-unit order: capitals before small letters.
        item.kind = MenuItemKind::openForm(m_forms.value().firstKey());
    } else {
        // Each new item gets a script of its own, written now: items that only named one
        // file would all share whatever was written there first.
        const QString file = MenuScriptNames::freeFileName(item.title, m_scripts.value());
        // The scripts document keeps the file under the menus/ prefix, while the item stores the
        // bare file name.
        m_scripts.setPart(QStringLiteral("menus/") + file, QStringLiteral("// ") + item.title + QStringLiteral("\n"));
        item.kind = MenuItemKind::script(file);
    }
    MenuBar bar = menuBar();
    if (ApplicationMenu *menu = menuWithID(bar, open->id))
        menu->items.append(item);
    m_menuBar.set(std::move(bar));
    m_selectedItemID = item.id;
    m_draft = item.title;
    m_renaming = item.id;
    emit stateChanged();
}

void MenuBarEditing::addSeparator()
{
    const std::optional<ApplicationMenu> open = openMenu();
    if (!open)
        return;
    // No view state changes here, so the document's own announcement is enough and stateChanged is
    // not emitted.
    change(QStringLiteral("Add separator"), [&](MenuBar &bar) {
        if (ApplicationMenu *menu = menuWithID(bar, open->id))
            menu->items.append(MenuItem::separator());
    });
}

void MenuBarEditing::moveItem(const QString &itemID, const QString &menuID, int by)
{
    const ApplicationMenu *menu = menuWithID(menuBar(), menuID);
    const int row = menu ? rowOfItem(*menu, itemID) : -1;
    if (row < 0)
        return;
    const QList<MenuItem> shown = shownItems(*menu);
    change(QStringLiteral("Move ") + shown.at(row).title, [&](MenuBar &bar) {
        ApplicationMenu &target = *menuWithID(bar, menuID);
        // Steps past either end stop there: row 1 of 3 moved by 5 would be 6 and becomes 2.
        moveRow(target.items, row, std::clamp(row + by, 0, int(shown.size()) - 1));
    });
}

void MenuBarEditing::moveItemToMenu(const QString &itemID, const QString &fromMenuID, const QString &toMenuID)
{
    const ApplicationMenu *from = menuWithID(menuBar(), fromMenuID);
    const int row = from ? rowOfItem(*from, itemID) : -1;
    if (row < 0 || !menuWithID(menuBar(), toMenuID))
        return;
    // Copied before the change, which removes the original and appends this copy behind all stored
    // items of the target, hidden ones included.
    const MenuItem item = shownItems(*from).at(row);
    change(QStringLiteral("Move ") + item.title, [&](MenuBar &bar) {
        menuWithID(bar, fromMenuID)->items.removeIf([&](const MenuItem &each) { return each.id == itemID; });
        menuWithID(bar, toMenuID)->items.append(item);
    });
    m_openMenuID = toMenuID;
    emit stateChanged();
}

void MenuBarEditing::deleteItem(const QString &itemID, const QString &menuID)
{
    const ApplicationMenu *menu = menuWithID(menuBar(), menuID);
    const int row = menu ? rowOfItem(*menu, itemID) : -1;
    if (row < 0)
        return;
    const MenuItem item = shownItems(*menu).at(row);
    if (isSupplied(item))
        return;
    change(QStringLiteral("Delete ") + item.title, [&](MenuBar &bar) {
        menuWithID(bar, menuID)->items.removeIf([&](const MenuItem &each) { return each.id == itemID; });
    });
    // Only a lost selection touches the view state; the removal itself is announced by the
    // document.
    if (m_selectedItemID == itemID) {
        m_selectedItemID.reset();
        emit stateChanged();
    }
}

bool MenuBarEditing::dragBegins(QPointF travelled)
{
    // Measures the straight distance in any direction: 3 across and 3 down make about 4.24 and
    // begin a drag, 3 down alone does not.
    return QLineF(QPointF(), travelled).length() >= dragThreshold;
}

int MenuBarEditing::rowsMoved(double travelled)
{
    // With rows 21 high, 10 rounds to no row, 10.5 to one row down and -10.5 to one row up.
    return int(std::round(travelled / rowHeight));
}

void MenuBarEditing::dragChanged(const QString &itemID, int index, double travelled)
{
    const std::optional<ApplicationMenu> open = openMenu();
    const qsizetype rows = open ? shownItems(*open).size() : 0;
    if (rows == 0)
        return;
    bool changed = false;
    if (!m_dragging) {
        // The first call fixes the item and its starting row; later calls of the same drag ignore
        // the id and index they pass.
        m_dragging = DraggedItem{itemID, index, index};
        m_selectedItemID = itemID;
        changed = true;
    }
    const int last = int(rows) - 1;
    // The travel counts from the start of the drag, not from the last call, so it is added to
    // fromIndex. From row 1, a travel of 50 is 2 rows and gives row 3, or row 2 when there are
    // only three rows.
    const DraggedItem moved{m_dragging->itemID, m_dragging->fromIndex,
                            std::clamp(m_dragging->fromIndex + rowsMoved(travelled), 0, last)};
    // Pointer moves that stay within one row emit nothing.
    if (moved != *m_dragging) {
        m_dragging = moved;
        changed = true;
    }
    if (changed)
        emit stateChanged();
}

void MenuBarEditing::dragEnded()
{
    // Cleared before the bar changes: otherwise displayedItems would apply the move again to items
    // already moved.
    const std::optional<DraggedItem> dragged = std::exchange(m_dragging, std::nullopt);
    const std::optional<ApplicationMenu> open = openMenu();
    const QList<MenuItem> shown = open ? shownItems(*open) : QList<MenuItem>();
    if (dragged && open && dragged->fromIndex != dragged->toIndex && dragged->fromIndex >= 0
        && dragged->fromIndex < shown.size()) {
        const QString menuID = open->id;
        // The menu may have fewer rows than when the drag last moved, so the target is limited
        // once more.
        const int to = std::min(dragged->toIndex, int(shown.size()) - 1);
        change(QStringLiteral("Move ") + shown.at(dragged->fromIndex).title, [&](MenuBar &bar) {
            moveRow(menuWithID(bar, menuID)->items, dragged->fromIndex, to);
        });
    }
    if (dragged)
        emit stateChanged();
}

void MenuBarEditing::dragCancelled()
{
    if (!m_dragging)
        return;
    m_dragging.reset();
    emit stateChanged();
}

QList<MenuItem> MenuBarEditing::displayedItems() const
{
    const std::optional<ApplicationMenu> open = openMenu();
    if (!open)
        return {};
    QList<MenuItem> items = shownItems(*open);
    const qsizetype count = items.size();
    // The indexes are checked against the present rows, since the menu can change during a drag.
    // QList::move takes the final index, as moveRow does: row 0 moved to 2 turns A, B, C into B,
    // C, A.
    if (m_dragging && m_dragging->fromIndex != m_dragging->toIndex && m_dragging->fromIndex >= 0
        && m_dragging->fromIndex < count && m_dragging->toIndex >= 0 && m_dragging->toIndex < count)
        items.move(m_dragging->fromIndex, m_dragging->toIndex);
    return items;
}

} // namespace brevastol

#include "moc_MenuBarEditing.cpp"
