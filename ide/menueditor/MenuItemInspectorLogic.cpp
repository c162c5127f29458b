/*
 * Looks up and changes menu items in the workspace documents on behalf of the inspector. Lookups
 * go by id and return copies, so a change does not touch the item it is given: update finds the
 * item with the same id in a copy of the menu bar, alters it and sets the whole bar back. The
 * setters, chooseOpenForm and makeScript all end in update, which also records the undo step.
 * Switching between a form and a script relies on the files remembered in RunControl as well.
 */
#include "menueditor/MenuItemInspectorLogic.h"

#include "Menus/DesktopMenuLayout.h"
#include "workspace/EditorTabs.h"
#include "workspace/FormsDocument.h"
#include "workspace/MenuBarDocument.h"
#include "workspace/MenuScriptNames.h"
#include "workspace/RunControl.h"
#include "workspace/ScriptsDocument.h"
#include "workspace/UndoHistory.h"

#include <QVariant>

namespace brevastol {

MenuItemInspectorLogic::MenuItemInspectorLogic(MenuBarDocument &menuBar, FormsDocument &forms,
                                               FormScriptsDocument &scripts, UndoHistory &undo, RunControl &run,
                                               EditorTabs &tabs)
    : m_menuBar(menuBar), m_forms(forms), m_scripts(scripts), m_undo(undo), m_run(run), m_tabs(tabs)
{
}

std::optional<ApplicationMenu> MenuItemInspectorLogic::selectedMenu(const std::optional<QString> &menuID) const
{
    if (!menuID)
        return std::nullopt;
    for (const ApplicationMenu &menu : m_menuBar.value().menus) {
        if (menu.id == *menuID)
            return menu;
    }
    return std::nullopt;
}

// Searches the given menu only, so an item id left over from another menu gives nothing.
std::optional<MenuItem> MenuItemInspectorLogic::selectedItem(const std::optional<QString> &menuID,
                                                             const std::optional<QString> &itemID) const
{
    const std::optional<ApplicationMenu> menu = selectedMenu(menuID);
    if (!menu || !itemID)
        return std::nullopt;
    for (const MenuItem &item : menu->items) {
        if (item.id == *itemID)
            return item;
    }
    return std::nullopt;
}

QStringList MenuItemInspectorLogic::formNames() const
{
    return m_forms.value().keys();
}

QString MenuItemInspectorLogic::actionDescription(SystemMenuAction action)
{
    // There is no default, so a compiler that warns about unhandled enumerators points out an
    // action added later. Settings gives an empty text on purpose of its own case, and the
    // description row is then blank.
    switch (action) {
    case SystemMenuAction::about: return QStringLiteral("Shows the About panel");
    case SystemMenuAction::settings: return {};
    case SystemMenuAction::hide:
    case SystemMenuAction::hideOthers:
    case SystemMenuAction::showAll: return QStringLiteral("Hides and shows applications");
    case SystemMenuAction::quit: return QStringLiteral("Quits the application");
    case SystemMenuAction::close: return QStringLiteral("Closes the front window");
    case SystemMenuAction::pageSetup:
    case SystemMenuAction::print: return QStringLiteral("Printing");
    case SystemMenuAction::backups:
        return QStringLiteral("Shows the backups this computer has, and puts one back. Automatic backups happen "
                              "whether or not this item is here — removing it hides the window, not the protection.");
    case SystemMenuAction::undo:
    case SystemMenuAction::redo:
    case SystemMenuAction::cut:
    case SystemMenuAction::copy:
    case SystemMenuAction::paste:
    case SystemMenuAction::delete_:
    case SystemMenuAction::selectAll: return QStringLiteral("Works on whatever has the cursor");
    case SystemMenuAction::minimise:
    case SystemMenuAction::zoom:
    case SystemMenuAction::bringAllToFront: return QStringLiteral("Manages the windows");
    }
    return {};
}

// With a script name of save, the hint ends in menu.save.enabled = false, menu.save.checked =
// true.
QString MenuItemInspectorLogic::startHint(const QString &title)
{
    const QString name = MenuScriptNames::scriptName(title);
    return QStringLiteral("Both are only how it starts, and code may change either: menu.") + name
        + QStringLiteral(".enabled = false, menu.") + name + QStringLiteral(".checked = true");
}

std::optional<QString> MenuItemInspectorLogic::clash(const MenuItem &item) const
{
    if (!item.shortcut)
        return std::nullopt;
    // Shortcuts are compared as the text the user sees, so two that read alike count as the same.
    const QString text = item.shortcut->displayText();
    for (const ApplicationMenu &menu : m_menuBar.value().menus) {
        for (const MenuItem &other : menu.items) {
            // An item the running application leaves out takes no key from anyone.
            if (other.id == item.id || !other.shortcut || !DesktopMenuLayout::isShownHere(other))
                continue;
            // Stops at the first match in menu order. If Save in the File menu has the same
            // shortcut, the result is "Save in File", which the inspector shows as "Already Save
            // in File".
            if (other.shortcut->displayText() == text)
                return other.title + QStringLiteral(" in ") + menu.title;
        }
    }
    return std::nullopt;
}

// Applies one change to the item as it stands in the document now, so fields that differ from the
// caller's copy are kept. The undo step is recorded before the bar is set and is named after the
// title the caller passed, the one before the change.
template <typename Change>
void MenuItemInspectorLogic::update(const MenuItem &item, Change &&change)
{
    m_undo.record(QStringLiteral("Change ") + item.title);
    MenuBar bar = m_menuBar.value();
    for (ApplicationMenu &menu : bar.menus) {
        for (MenuItem &each : menu.items) {
            if (each.id == item.id) {
                change(each);
                // Setting the bar can refresh the inspector, whose m_item is often the very object
                // item refers to, so nothing may read item after this. The return also ends the
                // loops, which run over a bar that has just been moved from.
                m_menuBar.set(std::move(bar));
                return;
            }
        }
    }
}

// The value must convert to the type of the field: text for the title, a bool for the other two.
void MenuItemInspectorLogic::change(const MenuItem &item, Field field, const QVariant &value)
{
    update(item, [&](MenuItem &each) {
        switch (field) {
        case Field::title: each.title = value.toString(); break;
        case Field::isEnabled: each.isEnabled = value.toBool(); break;
        case Field::isChecked: each.isChecked = value.toBool(); break;
        }
    });
}

void MenuItemInspectorLogic::setTitle(const MenuItem &item, const QString &title)
{
    change(item, Field::title, title);
}

void MenuItemInspectorLogic::setKind(const MenuItem &item, const MenuItemKind &kind)
{
    update(item, [&](MenuItem &each) { each.kind = kind; });
}

void MenuItemInspectorLogic::setShortcut(const MenuItem &item, const std::optional<MenuShortcut> &shortcut)
{
    update(item, [&](MenuItem &each) { each.shortcut = shortcut; });
}

void MenuItemInspectorLogic::chooseOpenForm(const MenuItem &item)
{
    const QStringList forms = formNames();
    // Without a form there is nothing to open, so the item keeps the kind it has.
    if (forms.isEmpty())
        return;
    // The new kind no longer holds the script's file name. It is kept under the item's id, where
    // makeScript can find it when the user switches back; a later entry for the same id replaces
    // the earlier one.
    if (const std::optional<QString> file = item.kind.scriptFile()) {
        QMap<QString, QString> previous = m_run.previousScriptFiles();
        previous.insert(item.id, *file);
        m_run.setPreviousScriptFiles(std::move(previous));
    }
    setKind(item, MenuItemKind::openForm(forms.first()));
}

void MenuItemInspectorLogic::makeScript(const MenuItem &item, const std::optional<QString> &openingForm)
{
    // A file already found for this item is used again with its text untouched, and openingForm
    // then plays no part.
    if (const std::optional<QString> file =
            MenuScriptNames::fileOfItem(item.id, m_menuBar.value(), m_run.previousScriptFiles())) {
        setKind(item, MenuItemKind::script(*file));
        return;
    }
    const QString file = MenuScriptNames::freeFileName(item.title, m_scripts.value());
    // For an item titled Show Orders that opened the form Orders, the script is the line // Show
    // Orders followed by forms.open("Orders"); without a form, only the first line is written.
    QString text = QStringLiteral("// ") + item.title + QStringLiteral("\n");
    if (openingForm)
        text += QStringLiteral("forms.open(\"") + *openingForm + QStringLiteral("\");\n");
    // The document stores the script under the menus/ prefix, while the item holds the bare file
    // name. The script is stored first, so it exists by the time the item refers to it.
    m_scripts.setPart(QStringLiteral("menus/") + file, text);
    setKind(item, MenuItemKind::script(file));
}

void MenuItemInspectorLogic::openScript(const MenuItem &item)
{
    // An item of another kind has no script file, and no tab is opened for it.
    if (const std::optional<QString> file = item.kind.scriptFile())
        m_tabs.openTab(EditorTab::menuScript(*file));
}

} // namespace brevastol
