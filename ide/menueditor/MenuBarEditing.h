#pragma once

#include "Menus/MenuBar.h"

#include <QObject>
#include <QPointF>
#include <QString>
#include <optional>

namespace brevastol {

class FormScriptsDocument;
class FormsDocument;
class MenuBarDocument;
class UndoHistory;

// What the menu bar editor does, without its widgets: which menu is open, which item is
// chosen, the title being typed in place, the row being dragged, and the commands that
// change the bar. Every command records its undo step first and then sets the menu bar
// document once; the view state is the editor's own and never saved. Main thread only.
class MenuBarEditing : public QObject {
    Q_OBJECT
public:
    // The row being dragged: where it started and the row it would land on.
    struct DraggedItem {
        QString itemID;
        int fromIndex = 0;
        int toIndex = 0;
        bool operator==(const DraggedItem &) const = default;
    };

    // The height of one item row: a drag moves by whole rows.
    static constexpr double rowHeight = 21;
    // How far the pointer travels before a press on a row becomes a drag.
    static constexpr double dragThreshold = 4;

    MenuBarEditing(MenuBarDocument &menuBar, FormsDocument &forms, FormScriptsDocument &scripts, UndoHistory &undo,
                   QObject *parent = nullptr);

    const MenuBar &menuBar() const;

    // --- View state
    const std::optional<QString> &openMenuID() const { return m_openMenuID; }
    const std::optional<QString> &selectedItemID() const { return m_selectedItemID; }
    const std::optional<QString> &renaming() const { return m_renaming; }
    const QString &draft() const { return m_draft; }
    void setDraft(const QString &draft);
    const std::optional<DraggedItem> &dragging() const { return m_dragging; }

    // The menu named by openMenuID, else the first menu; none when the bar has none.
    std::optional<ApplicationMenu> openMenu() const;
    bool isApplicationMenu(const QString &menuID) const;
    // Neither the application menu nor one the desktop places itself.
    bool canRenameMenu(const QString &menuID) const;
    // Items the runtime supplies and keeps working: they may be renamed and moved, never removed.
    static bool isSupplied(const MenuItem &item);
    static bool holdsSuppliedItems(const ApplicationMenu &menu);
    // The note at the end of a title's context menu; empty when it has none.
    static QString menuNote(const ApplicationMenu &menu);
    // The items of a menu that a running application here has, in their order: Hide, Hide
    // Others and Show All stay in the stored bar (files rely on them) but are not offered,
    // and a separator that only they kept from its neighbour is not shown either. Every
    // row position the editor hands out or takes counts these rows.
    static QList<MenuItem> shownItems(const ApplicationMenu &menu);
    // What this desktop makes of a menu, in a sentence or two: where the items of the
    // application menu go, and which items are left out. Empty when there is nothing to say.
    QString desktopNote(const QString &menuID) const;

    // --- Clicks that only change the view
    void openFirstMenuIfNone();
    // A click on a title: opens the menu and clears the selection.
    void openMenuWithID(const QString &menuID);
    void selectItem(const QString &itemID);

    // --- Commands
    QString newMenuTitle() const;
    void addMenu();
    void startRename(const QString &id, const QString &title);
    void commitRename();
    void cancelRename();
    void deleteMenu(const QString &menuID);
    void addItem();
    void addSeparator();
    void moveItem(const QString &itemID, const QString &menuID, int by);
    void moveItemToMenu(const QString &itemID, const QString &fromMenuID, const QString &toMenuID);
    void deleteItem(const QString &itemID, const QString &menuID);

    // --- Dragging a row of the open menu
    static bool dragBegins(QPointF travelled);
    // Whole rows moved for a vertical travel, halves away from zero.
    static int rowsMoved(double travelled);
    void dragChanged(const QString &itemID, int index, double travelled);
    void dragEnded();
    // A drag that ended without a release (the pointer grabbed away, the window left):
    // nothing moves.
    void dragCancelled();
    // The open menu's shown items: the dragged one where it would land.
    QList<MenuItem> displayedItems() const;

signals:
    // The view state changed (the bar itself is announced by its document).
    void stateChanged();

private:
    // Records the undo step, lets the change work on a copy and sets it once.
    template <typename Change>
    void change(const QString &undoLabel, Change &&change);

    MenuBarDocument &m_menuBar;
    FormsDocument &m_forms;
    FormScriptsDocument &m_scripts;
    UndoHistory &m_undo;
    std::optional<QString> m_openMenuID;
    std::optional<QString> m_selectedItemID;
    std::optional<QString> m_renaming;
    QString m_draft;
    std::optional<DraggedItem> m_dragging;
};

} // namespace brevastol
