#include "menueditor/MenuBarEditing.h"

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
    return character == u'\t' || character.category() == QChar::Separator_Space;
}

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

qsizetype indexOfItem(const ApplicationMenu &menu, const QString &itemID)
{
    for (qsizetype index = 0; index < menu.items.size(); ++index) {
        if (menu.items.at(index).id == itemID)
            return index;
    }
    return -1;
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
    return action && *action != SystemMenuAction::settings;
}

bool MenuBarEditing::holdsSuppliedItems(const ApplicationMenu &menu)
{
    return std::any_of(menu.items.cbegin(), menu.items.cend(), &MenuBarEditing::isSupplied);
}

QString MenuBarEditing::menuNote(const ApplicationMenu &menu)
{
    if (menu.isFixedByTheSystem())
        return QStringLiteral("The system keeps this menu at the end and names it. Its entries are yours to change.");
    if (holdsSuppliedItems(menu))
        return QStringLiteral("Brevastol supplies this menu");
    return {};
}

void MenuBarEditing::openFirstMenuIfNone()
{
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
    for (int number = 2; taken(title); ++number)
        title = QStringLiteral("New Menu ") + QString::number(number);
    return title;
}

void MenuBarEditing::addMenu()
{
    const QString title = newMenuTitle();
    const QString id = MenuItem::freshId();
    change(QStringLiteral("Add ") + title, [&](MenuBar &bar) {
        bar.menus.insert(bar.indexForNewMenu(), ApplicationMenu{id, title, {}});
    });
    m_openMenuID = id;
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
    const QString id = *std::exchange(m_renaming, std::nullopt);
    const QString title = trimmedTitle(m_draft);
    if (!title.isEmpty()) {
        change(QStringLiteral("Rename ") + title, [&](MenuBar &bar) {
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
    if (!menu || holdsSuppliedItems(*menu))
        return;
    change(QStringLiteral("Delete ") + menu->title, [&](MenuBar &bar) {
        bar.menus.removeIf([&](const ApplicationMenu &each) { return each.id == menuID; });
    });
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
    m_undo.record(QStringLiteral("Add menu item"));
    if (!m_forms.value().isEmpty()) {
        // QMap keeps its keys in code-unit order: capitals before small letters.
        item.kind = MenuItemKind::openForm(m_forms.value().firstKey());
    } else {
        // Each new item gets a script of its own, written now: items that only named one
        // file would all share whatever was written there first.
        const QString file = MenuScriptNames::freeFileName(item.title, m_scripts.value());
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
    change(QStringLiteral("Add separator"), [&](MenuBar &bar) {
        if (ApplicationMenu *menu = menuWithID(bar, open->id))
            menu->items.append(MenuItem::separator());
    });
}

void MenuBarEditing::moveItem(const QString &itemID, const QString &menuID, int by)
{
    const ApplicationMenu *menu = menuWithID(menuBar(), menuID);
    const qsizetype index = menu ? indexOfItem(*menu, itemID) : -1;
    if (index < 0)
        return;
    change(QStringLiteral("Move ") + menu->items.at(index).title, [&](MenuBar &bar) {
        ApplicationMenu &target = *menuWithID(bar, menuID);
        const qsizetype to = std::clamp<qsizetype>(index + by, 0, target.items.size() - 1);
        target.items.move(index, to);
    });
}

void MenuBarEditing::moveItemToMenu(const QString &itemID, const QString &fromMenuID, const QString &toMenuID)
{
    const ApplicationMenu *from = menuWithID(menuBar(), fromMenuID);
    const qsizetype index = from ? indexOfItem(*from, itemID) : -1;
    if (index < 0 || !menuWithID(menuBar(), toMenuID))
        return;
    const MenuItem item = from->items.at(index);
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
    const qsizetype index = menu ? indexOfItem(*menu, itemID) : -1;
    if (index < 0 || isSupplied(menu->items.at(index)))
        return;
    change(QStringLiteral("Delete ") + menu->items.at(index).title, [&](MenuBar &bar) {
        menuWithID(bar, menuID)->items.removeIf([&](const MenuItem &each) { return each.id == itemID; });
    });
    if (m_selectedItemID == itemID) {
        m_selectedItemID.reset();
        emit stateChanged();
    }
}

bool MenuBarEditing::dragBegins(QPointF travelled)
{
    return QLineF(QPointF(), travelled).length() >= dragThreshold;
}

int MenuBarEditing::rowsMoved(double travelled)
{
    return int(std::round(travelled / rowHeight));
}

void MenuBarEditing::dragChanged(const QString &itemID, int index, double travelled)
{
    const std::optional<ApplicationMenu> open = openMenu();
    if (!open || open->items.isEmpty())
        return;
    bool changed = false;
    if (!m_dragging) {
        m_dragging = DraggedItem{itemID, index, index};
        m_selectedItemID = itemID;
        changed = true;
    }
    const int last = int(open->items.size()) - 1;
    const DraggedItem moved{m_dragging->itemID, m_dragging->fromIndex,
                            std::clamp(m_dragging->fromIndex + rowsMoved(travelled), 0, last)};
    if (moved != *m_dragging) {
        m_dragging = moved;
        changed = true;
    }
    if (changed)
        emit stateChanged();
}

void MenuBarEditing::dragEnded()
{
    const std::optional<DraggedItem> dragged = std::exchange(m_dragging, std::nullopt);
    const std::optional<ApplicationMenu> open = openMenu();
    if (dragged && open && dragged->fromIndex != dragged->toIndex && dragged->fromIndex >= 0
        && dragged->fromIndex < open->items.size()) {
        const QString menuID = open->id;
        change(QStringLiteral("Move ") + open->items.at(dragged->fromIndex).title, [&](MenuBar &bar) {
            ApplicationMenu &menu = *menuWithID(bar, menuID);
            const MenuItem item = menu.items.takeAt(dragged->fromIndex);
            menu.items.insert(std::min<qsizetype>(dragged->toIndex, menu.items.size()), item);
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
    QList<MenuItem> items = open->items;
    const qsizetype count = items.size();
    if (m_dragging && m_dragging->fromIndex != m_dragging->toIndex && m_dragging->fromIndex >= 0
        && m_dragging->fromIndex < count && m_dragging->toIndex >= 0 && m_dragging->toIndex < count)
        items.move(m_dragging->fromIndex, m_dragging->toIndex);
    return items;
}

} // namespace brevastol

#include "moc_MenuBarEditing.cpp"
