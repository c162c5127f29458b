#pragma once

#include "Menus/MenuItem.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

Q_DECLARE_METATYPE(brevastol::MenuItem)

namespace brevastol {

struct ApplicationMenu;
struct MenuBar;

// The one receiver of every menu action that goes to the running application: the items
// that open a form or run a script, and About and Backups. Each such action carries a
// copy of its menu item.
class MenuActionTarget : public QObject {
    Q_OBJECT
public:
    std::function<void(const MenuItem &item)> handler;

    // Hands the item the action carries to the handler; an action that carries no menu
    // item, or a target without handler, does nothing.
    void choose(QAction *sender) const;
};

// Turns a menu bar into the menu bar of one window, laid out as this desktop's programs
// lay out theirs (DesktopMenuLayout: Quit at the end of File, About in Help, Settings
// under Edit, no Hide, Zoom reading Maximize) and with an access key on every menu and
// item. About gets the application's name appended. Every item is enabled and checked
// exactly as stored, with its shortcut in this desktop's keys. The application's own
// items go to the handler; the standard commands do what they do in any program here,
// on the window the menu belongs to:
// - Undo, Redo, Cut, Copy, Paste, Select All and Delete go to the widget with the
//   keyboard focus, or the nearest widget above it that answers them;
// - Close, Minimise and Maximize act on the window, Bring All to Front raises every
//   window of the application;
// - Quit asks the application to quit through `quit`;
// - Settings, Page Setup and Print go to the focus widget's chain like the editing
//   commands and do nothing where none answers.
// The menu with the window menu's id lists the application's open windows at its end.
//
// The menus hold the builder's target without owning it: the builder must outlive them.
// Main thread only.
class MenuBuilder {
public:
    MenuBuilder(std::function<void(const MenuItem &item)> handler, std::function<void()> quit);
    ~MenuBuilder();
    MenuBuilder(const MenuBuilder &) = delete;
    MenuBuilder &operator=(const MenuBuilder &) = delete;

    // A new menu bar for the window, not yet placed in it.
    QMenuBar *build(const MenuBar &menuBar, const QString &applicationName, QWidget *window);

    MenuActionTarget &target() const { return *m_target; }

    // Carries out a standard command for the window; false when nothing answered it.
    bool perform(SystemMenuAction action, QWidget *window) const;
    // The method name that a widget answers a standard command with: the command's
    // action message without its colon.
    static QByteArray responderMethod(SystemMenuAction action);
    // The title an item shows, before its access key: the stored title, with the
    // application's name after it for About; "&" doubled so that it shows as itself.
    static QString shownTitle(const MenuItem &item, const QString &applicationName);

private:
    QMenu *buildMenu(const ApplicationMenu &menu, const QString &title, const QString &applicationName, QWidget *window,
                     QMenuBar *bar);
    QAction *buildItem(const MenuItem &item, const QString &title, QMenu *menu, QWidget *window);
    static void listWindows(QMenu *menu);

    std::unique_ptr<MenuActionTarget> m_target;
    std::function<void()> m_quit;
};

} // namespace brevastol
