#pragma once

#include "Menus/MenuBar.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace brevastol {

class EditorTabs;
class FormScriptsDocument;
class FormsDocument;
class MenuBarDocument;
class RunControl;
class UndoHistory;

// What the menu item inspector reads and writes, without its widgets. It keeps nothing of
// its own: the item is looked up in the menu bar document on every call, and every change
// records "Change ‹title›" (the title as the inspector showed it, before the change) and
// sets the whole bar again. Main thread only.
class MenuItemInspectorLogic {
public:
    enum class Field { title, isEnabled, isChecked };

    MenuItemInspectorLogic(MenuBarDocument &menuBar, FormsDocument &forms, FormScriptsDocument &scripts,
                           UndoHistory &undo, RunControl &run, EditorTabs &tabs);

    // The open menu, and the chosen item in it (an item of another menu is not looked up).
    std::optional<ApplicationMenu> selectedMenu(const std::optional<QString> &menuID) const;
    std::optional<MenuItem> selectedItem(const std::optional<QString> &menuID,
                                         const std::optional<QString> &itemID) const;

    // The form names in code-point order, capitals first.
    QStringList formNames() const;
    // What a supplied item does, in a sentence.
    static QString actionDescription(SystemMenuAction action);
    // "Both are only how it starts …": how scripts change the item's starting state.
    static QString startHint(const QString &title);
    // The title and menu of the first other item with the same shortcut ("New in File").
    std::optional<QString> clash(const MenuItem &item) const;

    void change(const MenuItem &item, Field field, const QVariant &value);
    void setTitle(const MenuItem &item, const QString &title);
    void setKind(const MenuItem &item, const MenuItemKind &kind);
    void setShortcut(const MenuItem &item, const std::optional<MenuShortcut> &shortcut);
    // "Open a form": the first form, remembering the script the item ran. Nothing in a
    // project without forms.
    void chooseOpenForm(const MenuItem &item);
    // "Run a script" and "Convert to a Script": the script the item ran before, or a new
    // one (opening the form when one is named) written before the item is switched.
    void makeScript(const MenuItem &item, const std::optional<QString> &openingForm);
    // Opens the item's menu script in the script editor.
    void openScript(const MenuItem &item);

private:
    template <typename Change>
    void update(const MenuItem &item, Change &&change);

    MenuBarDocument &m_menuBar;
    FormsDocument &m_forms;
    FormScriptsDocument &m_scripts;
    UndoHistory &m_undo;
    RunControl &m_run;
    EditorTabs &m_tabs;
};

} // namespace brevastol
