#pragma once

#include "Menus/MenuItem.h"
#include "menueditor/MenuItemInspectorLogic.h"

#include <QHash>
#include <QWidget>
#include <optional>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace brevastol {

class MenuBarEditing;
class ShortcutRecorder;

// The right pane of the menu bar editor: the item chosen in the open menu, its title, what
// it does, how it starts and its shortcut. It reads the menu bar and the editor's choice
// every time either changes and writes each change back at once; its widgets are made once
// and refilled, so typing in the title keeps its place.
class MenuItemInspector : public QWidget {
    Q_OBJECT
public:
    MenuItemInspector(MenuItemInspectorLogic logic, MenuBarEditing &editing, QWidget *parent = nullptr);

    // Reads the menu bar and the choice again.
    void refresh();

    enum class Showing { emptyNote, separatorNote, item };
    Showing showing() const { return m_showing; }
    QLineEdit *titleField() const { return m_title; }
    QComboBox *doesPicker() const { return m_does; }
    QComboBox *formPicker() const { return m_form; }
    QLabel *clashLabel() const { return m_clash; }
    ShortcutRecorder *recorder() const { return m_recorder; }

private:
    void build();

    MenuItemInspectorLogic m_logic;
    MenuBarEditing &m_editing;
    Showing m_showing = Showing::emptyNote;
    // The item as last shown: changes are labelled with its title.
    std::optional<MenuItem> m_item;

    QWidget *m_emptyNote = nullptr;
    QWidget *m_separatorNote = nullptr;
    QWidget *m_itemEditor = nullptr;
    QLabel *m_itemTitle = nullptr;
    QLabel *m_lock = nullptr;
    QLabel *m_menuTitle = nullptr;
    QGridLayout *m_grid = nullptr;
    // The label beside each field of the grid, hidden with it.
    QHash<QWidget *, QWidget *> m_rowLabels;
    QLineEdit *m_title = nullptr;
    QComboBox *m_does = nullptr;
    QLabel *m_doesText = nullptr;
    QComboBox *m_form = nullptr;
    QPushButton *m_convert = nullptr;
    QPushButton *m_script = nullptr;
    ShortcutRecorder *m_recorder = nullptr;
    QWidget *m_clashRow = nullptr;
    QLabel *m_clash = nullptr;
    QWidget *m_ownPart = nullptr;
    QCheckBox *m_enabled = nullptr;
    QCheckBox *m_checked = nullptr;
    QLabel *m_hint = nullptr;
    QWidget *m_suppliedPart = nullptr;
};

} // namespace brevastol
