/*
 * Drives MenuBarEditing through the steps a user takes in a menu bar editor and checks what is
 * stored, what is shown and what can be undone. MenuDesk holds the menu bar, the scripts and the
 * undo stack, and hands out an editor that works on them. The editor keeps its own state next to
 * that: the open menu, the selected item, the rename with its draft and the drag. That state can
 * change while the stored bar does not, so many tests check both sides. Changes reach the bar on a
 * commit, on a release or through a direct command.
 */
#include "MenuEditorTestSupport.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace brevastol::test {
namespace {

// Menus are looked up by these ids and not by title, so a test can rename File and still find it.
const QString fileMenu = MenuBar::WellKnown::file();
const QString editMenu = MenuBar::WellKnown::edit();

TEST(MenuBarEditing, NewMenusGoBeforeWindowAndHelpWithTheFirstFreeTitle)
{
    MenuDesk desk;
    MenuBarEditing editing = desk.editing();
    editing.addMenu();
    EXPECT_EQ(desk.menuTitles(), (QStringList{"Application", "File", "Edit", "New Menu", "Window", "Help"}));
    // Position 3 is the place between Edit and Window. The id is generated, so only its form is
    // checked: 36 characters without capitals.
    const QString id = desk.menuBar.value().menus.at(3).id;
    EXPECT_EQ(id.size(), 36);
    EXPECT_EQ(id, id.toLower());
    EXPECT_EQ(editing.openMenuID(), id);
    // A new menu is opened and put straight into renaming, with its stored title as the draft, so
    // the user can type over it.
    EXPECT_EQ(editing.renaming(), id);
    EXPECT_EQ(editing.draft(), QStringLiteral("New Menu"));
    EXPECT_EQ(desk.undoLabels(), QStringList{"Add New Menu"});
    EXPECT_TRUE(desk.menuBar.isEdited());

    // The title "New Menu" is already stored although its rename is still open, so the next menu
    // has to take a number. Each new menu also lands after the earlier ones, at positions 4 and 5.
    editing.addMenu();
    EXPECT_EQ(desk.menuBar.value().menus.at(4).title, QStringLiteral("New Menu 2"));
    editing.addMenu();
    EXPECT_EQ(desk.menuBar.value().menus.at(5).title, QStringLiteral("New Menu 3"));

    // Only "New Menu 2" present: the plain title is free again.
    MenuDesk other;
    MenuBar bar;
    bar.menus = {ApplicationMenu{QStringLiteral("m"), QStringLiteral("New Menu 2"), {}}};
    other.menuBar.set(bar);
    EXPECT_EQ(other.editing().newMenuTitle(), QStringLiteral("New Menu"));
}

TEST(MenuBarEditing, ANewMenuInAnEmptyBarIsTheApplicationMenu)
{
    MenuDesk desk;
    desk.menuBar.set(MenuBar());
    MenuBarEditing editing = desk.editing();
    // With no menus there is nothing to open, so the open menu stays unset and openMenu gives
    // nothing.
    editing.openFirstMenuIfNone();
    EXPECT_FALSE(editing.openMenuID());
    EXPECT_FALSE(editing.openMenu());
    editing.addMenu();
    // Stops the test here if the menu is missing, because first() must not be called on an empty
    // list.
    ASSERT_EQ(desk.menuBar.value().menus.size(), 1);
    const QString id = desk.menuBar.value().menus.first().id;
    // The only menu in the bar takes the application role even though the user added it, and with
    // that role its title can no longer be changed.
    EXPECT_TRUE(editing.isApplicationMenu(id));
    EXPECT_FALSE(editing.canRenameMenu(id));
}

TEST(MenuBarEditing, RenamingTrimsSpaceSeparatorsAndTabsOnly)
{
    struct Case {
        const char *name;
        QString draft;
        QString stored;   // empty: the title stays as it was
        QStringList undo; // labels recorded
    };
    // A draft that is blank after trimming ends the rename without storing or recording anything.
    // The unchanged title "File" does record a step, yet the bar does not count as edited because
    // its value is the same as before.
    const QList<Case> cases{
        {"two spaces on each side", QStringLiteral("  Tools  "), QStringLiteral("Tools"), {"Rename Tools"}},
        {"tabs and no-break spaces", QStringLiteral("\t\u00A0Tools\u2003"), QStringLiteral("Tools"), {"Rename Tools"}},
        {"only spaces", QStringLiteral("   "), QString(), {}},
        {"empty", QString(), QString(), {}},
        {"a line break is kept", QStringLiteral("Tools\n"), QStringLiteral("Tools\n"), {"Rename Tools\n"}},
        {"the same title again", QStringLiteral("File"), QStringLiteral("File"), {"Rename File"}},
    };
    for (const Case &test : cases) {
        // Each case gets a new desk, so the undo labels and the edited state come from this one
        // rename.
        MenuDesk desk;
        MenuBarEditing editing = desk.editing();
        editing.startRename(fileMenu, QStringLiteral("File"));
        editing.setDraft(test.draft);
        editing.commitRename();
        EXPECT_FALSE(editing.renaming()) << test.name;
        EXPECT_EQ(desk.menu(fileMenu).title, test.stored.isEmpty() ? QStringLiteral("File") : test.stored) << test.name;
        EXPECT_EQ(desk.undoLabels(), test.undo) << test.name;
        // Edited is expected only where the stored title differs from "File": true for "Tools",
        // false for the blank drafts and for "File" itself.
        EXPECT_EQ(desk.menuBar.isEdited(), test.stored != QStringLiteral("File") && !test.stored.isEmpty()) << test.name;
    }
}

TEST(MenuBarEditing, RenamingAnItemAndCancelling)
{
    MenuDesk desk;
    MenuBarEditing editing = desk.editing();
    const MenuItem close = desk.menu(fileMenu).items.first();
    editing.startRename(close.id, close.title);
    editing.setDraft(QStringLiteral("Shut"));
    editing.cancelRename();
    EXPECT_EQ(desk.menu(fileMenu).items.first().title, QStringLiteral("Close"));
    // Cancelling ends the rename but does not reset the draft, so the draft means nothing unless
    // renaming() is set.
    EXPECT_EQ(editing.draft(), QStringLiteral("Shut"));
    EXPECT_TRUE(desk.undoLabels().isEmpty());

    // A supplied item may be renamed.
    editing.startRename(close.id, close.title);
    editing.setDraft(QStringLiteral("Shut"));
    editing.commitRename();
    EXPECT_EQ(desk.menu(fileMenu).items.first().title, QStringLiteral("Shut"));
    // A commit with nothing being renamed does nothing.
    editing.commitRename();
    EXPECT_EQ(desk.undoLabels(), QStringList{"Rename Shut"});
}

TEST(MenuBarEditing, MenusWhoseItemsBrevastolSuppliesStay)
{
    MenuDesk desk;
    MenuBarEditing editing = desk.editing();
    // The request is ignored without an undo step, since File holds items that are supplied.
    editing.deleteMenu(fileMenu);
    EXPECT_EQ(desk.menuBar.value().menus.size(), 5);
    EXPECT_TRUE(desk.undoLabels().isEmpty());
    EXPECT_EQ(MenuBarEditing::menuNote(desk.menu(fileMenu)), QStringLiteral("Brevastol supplies this menu"));
    EXPECT_EQ(MenuBarEditing::menuNote(desk.menu(MenuBar::WellKnown::help())),
              QStringLiteral("The system keeps this menu at the end and names it. Its entries are yours to change."));
    EXPECT_FALSE(editing.canRenameMenu(MenuBar::WellKnown::window()));
    EXPECT_FALSE(editing.canRenameMenu(MenuBar::WellKnown::application()));
    EXPECT_TRUE(editing.canRenameMenu(fileMenu));

    // A menu whose only standard command is Settings is the developer's.
    MenuBar bar = desk.menuBar.value();
    bar.menus.insert(3, ApplicationMenu{QStringLiteral("prefs"), QStringLiteral("Prefs"),
                                        {MenuItem::system(SystemMenuAction::settings)}});
    desk.menuBar.set(bar);
    EXPECT_FALSE(MenuBarEditing::holdsSuppliedItems(desk.menu(QStringLiteral("prefs"))));
    EXPECT_TRUE(MenuBarEditing::menuNote(desk.menu(QStringLiteral("prefs"))).isEmpty());
    // The selected item lies in Edit, so deleting another menu must not clear the selection.
    editing.selectItem(desk.menu(editMenu).items.first().id);
    editing.deleteMenu(QStringLiteral("prefs"));
    EXPECT_EQ(desk.menuTitles(), (QStringList{"Application", "File", "Edit", "Window", "Help"}));
    // Setting the bar directly records nothing, so the deletion is the only step here.
    EXPECT_EQ(desk.undoLabels(), QStringList{"Delete Prefs"});
    // No menu was opened in this test. The deletion itself leaves the first menu open.
    EXPECT_EQ(editing.openMenuID(), MenuBar::WellKnown::application());
    EXPECT_EQ(editing.selectedItemID(), desk.menu(editMenu).items.first().id);
}

TEST(MenuBarEditing, NewItemsOpenTheFirstFormInCodePointOrder)
{
    // The forms are listed with "orders" first to show that the listing order does not count.
    // Capital C is U+0043 and small o is U+006F, so Customers comes first.
    MenuDesk desk({QStringLiteral("orders"), QStringLiteral("Customers")});
    MenuBarEditing editing = desk.editing();
    editing.openMenuWithID(fileMenu);
    editing.addItem();
    const MenuItem item = desk.menu(fileMenu).items.last();
    EXPECT_EQ(item.title, QStringLiteral("New Item"));
    EXPECT_EQ(item.kind, MenuItemKind::openForm(QStringLiteral("Customers")));
    EXPECT_FALSE(item.shortcut);
    EXPECT_TRUE(item.isEnabled);
    EXPECT_FALSE(item.isChecked);
    EXPECT_EQ(editing.selectedItemID(), item.id);
    EXPECT_EQ(editing.renaming(), item.id);
    // The item opens a form, so no script is created for it.
    EXPECT_TRUE(desk.scripts.value().isEmpty());
    EXPECT_EQ(desk.undoLabels(), QStringList{"Add menu item"});
}

TEST(MenuBarEditing, WithoutFormsEveryNewItemGetsAScriptOfItsOwn)
{
    MenuDesk desk;
    MenuBarEditing editing = desk.editing();
    editing.openMenuWithID(fileMenu);
    editing.addItem();
    editing.addItem();
    const QList<MenuItem> items = desk.menu(fileMenu).items;
    // Both items are titled "New Item", so the second script name gets a 2. The item stores the
    // bare file name, while the script map stores it under "menus/".
    EXPECT_EQ(items.at(items.size() - 2).kind, MenuItemKind::script(QStringLiteral("newItem.onSelect.js")));
    EXPECT_EQ(items.last().kind, MenuItemKind::script(QStringLiteral("newItem2.onSelect.js")));
    EXPECT_EQ(desk.scripts.value(),
              (QMap<QString, QString>{{QStringLiteral("menus/newItem.onSelect.js"), QStringLiteral("// New Item\n")},
                                      {QStringLiteral("menus/newItem2.onSelect.js"), QStringLiteral("// New Item\n")}}));
    // Both adds are one step under one label, and undoing it takes the scripts back too.
    EXPECT_EQ(desk.undoLabels(), QStringList{"Add menu item"});
    desk.undo.undo();
    EXPECT_TRUE(desk.scripts.value().isEmpty());
    // Six is the number of items File starts with, so a single undo has removed both new ones.
    EXPECT_EQ(desk.menu(fileMenu).items.size(), 6);
}

TEST(MenuBarEditing, SeparatorsAreAddedWithoutChangingTheSelection)
{
    MenuDesk desk;
    MenuBarEditing editing = desk.editing();
    editing.openMenuWithID(editMenu);
    editing.selectItem(desk.menu(editMenu).items.first().id);
    // A separator goes to the end of the open menu, like a new item, but does not become the
    // selected one.
    editing.addSeparator();
    EXPECT_TRUE(desk.menu(editMenu).items.last().kind.isSeparator());
    EXPECT_EQ(editing.selectedItemID(), desk.menu(editMenu).items.first().id);
    EXPECT_EQ(desk.undoLabels(), QStringList{"Add separator"});
}

TEST(MenuBarEditing, MovesInARowAreOneUndoStep)
{
    MenuDesk desk;
    MenuBarEditing editing = desk.editing();
    const QString undoID = desk.menu(editMenu).items.first().id;
    // Three single steps take Undo from row 0 to row 3, past Redo, the separator and Cut. A
    // separator counts as a row. The steps share the label "Move Undo" and are merged, so one undo
    // brings the item back to the top.
    for (int click = 0; click < 3; ++click)
        editing.moveItem(undoID, editMenu, +1);
    EXPECT_EQ(desk.titles(editMenu), (QStringList{"Redo", "", "Cut", "Undo", "Copy", "Paste", "Delete", "Select All"}));
    EXPECT_EQ(desk.undoLabels(), QStringList{"Move Undo"});
    desk.undo.undo();
    EXPECT_EQ(desk.titles(editMenu).first(), QStringLiteral("Undo"));

    // Held at the ends.
    editing.moveItem(undoID, editMenu, -1);
    EXPECT_EQ(desk.titles(editMenu).first(), QStringLiteral("Undo"));
    const QString selectAll = desk.menu(editMenu).items.last().id;
    editing.moveItem(selectAll, editMenu, +1);
    EXPECT_EQ(desk.titles(editMenu).last(), QStringLiteral("Select All"));
}

TEST(MenuBarEditing, MovingToAnotherMenuOpensIt)
{
    MenuDesk desk;
    MenuBarEditing editing = desk.editing();
    // Row 4 is Copy, after Undo, Redo, the separator and Cut.
    const MenuItem copy = desk.menu(editMenu).items.at(4);
    editing.openMenuWithID(editMenu);
    editing.selectItem(copy.id);
    editing.moveItemToMenu(copy.id, editMenu, fileMenu);
    // The whole item is compared, so its id and its other values survive the move. It is placed at
    // the end of the target menu, and the editor follows it there with the selection kept.
    EXPECT_EQ(desk.menu(fileMenu).items.last(), copy);
    EXPECT_FALSE(desk.titles(editMenu).contains(QStringLiteral("Copy")));
    EXPECT_EQ(editing.openMenuID(), fileMenu);
    EXPECT_EQ(editing.selectedItemID(), copy.id);
    EXPECT_EQ(desk.undoLabels(), QStringList{"Move Copy"});
    // A menu that is not there changes nothing.
    editing.moveItemToMenu(copy.id, fileMenu, QStringLiteral("gone"));
    EXPECT_EQ(desk.menu(fileMenu).items.last(), copy);
}

TEST(MenuBarEditing, DeletingItems)
{
    MenuDesk desk;
    MenuBarEditing editing = desk.editing();
    editing.openMenuWithID(fileMenu);
    editing.addItem();
    const QString mine = *editing.selectedItemID();
    // Ends the rename that addItem started. The title is unchanged, but the commit still records
    // "Rename New Item", which also appears in the labels below.
    editing.commitRename();

    // A supplied item stays.
    const MenuItem close = desk.menu(fileMenu).items.first();
    editing.deleteItem(close.id, fileMenu);
    EXPECT_EQ(desk.menu(fileMenu).items.first(), close);

    // Another item goes and the selection stays; the selected one goes and clears it.
    const QString separator = desk.menu(fileMenu).items.at(1).id;
    // A separator has an empty title, so its undo label is "Delete " with a space at the end.
    editing.deleteItem(separator, fileMenu);
    EXPECT_EQ(editing.selectedItemID(), mine);
    editing.deleteItem(mine, fileMenu);
    EXPECT_FALSE(editing.selectedItemID());
    EXPECT_EQ(desk.titles(fileMenu), (QStringList{"Close", "Backups…", "", "Page Setup…", "Print…"}));
    EXPECT_EQ(desk.undoLabels(), (QStringList{"Add menu item", "Rename New Item", "Delete ", "Delete New Item"}));
}

TEST(MenuBarEditing, DragsMoveByWholeRowsHalvesAwayFromZero)
{
    struct Case {
        double travelled;
        int rows;
    };
    // The cases fit rows of 21: 10.5 is exactly half a row and counts as 1, 31.4 is just under one
    // and a half and stays 1, and 200 is about 9.5 rows and gives 10. Halves go away from zero, so
    // -10.5 gives -1.
    for (const Case &test : {Case{0, 0}, Case{10, 0}, Case{10.5, 1}, Case{11, 1}, Case{-10.5, -1}, Case{-10, 0},
                             Case{31.4, 1}, Case{31.5, 2}, Case{200, 10}}) {
        EXPECT_EQ(MenuBarEditing::rowsMoved(test.travelled), test.rows) << test.travelled;
    }
    EXPECT_FALSE(MenuBarEditing::dragBegins(QPointF(0, 3.9)));
    // The straight distance counts, not the sum of both directions: 2 and 3 add up to 5, but the
    // distance is about 3.6 and stays below the limit. Exactly 4 is enough, in either direction.
    EXPECT_FALSE(MenuBarEditing::dragBegins(QPointF(2, 3)));
    EXPECT_TRUE(MenuBarEditing::dragBegins(QPointF(0, 4)));
    EXPECT_TRUE(MenuBarEditing::dragBegins(QPointF(-4, 0)));
}

TEST(MenuBarEditing, ADragShowsTheRowWhereItWouldLandAndMovesItOnRelease)
{
    MenuDesk desk;
    MenuBarEditing editing = desk.editing();
    editing.openMenuWithID(fileMenu); // Close, -, Backups…, -, Page Setup…, Print…
    const QString backups = desk.menu(fileMenu).items.at(2).id;
    QSignalSpy state(&editing, &MenuBarEditing::stateChanged);

    // The arguments are the item, the row it started on and the total distance travelled. A
    // distance of 10 is less than half a row, so the target is still row 2, but the item is
    // already selected.
    editing.dragChanged(backups, 2, 10);
    EXPECT_EQ(editing.dragging(), (MenuBarEditing::DraggedItem{backups, 2, 2}));
    EXPECT_EQ(editing.selectedItemID(), backups);
    // A distance of 200 means 10 rows, which would be row 12. The target is held at the last row,
    // 5.
    editing.dragChanged(backups, 2, 200);
    EXPECT_EQ(editing.dragging(), (MenuBarEditing::DraggedItem{backups, 2, 5}));
    QStringList shown;
    for (const MenuItem &item : editing.displayedItems())
        shown.append(item.title);
    // The displayed items already show the new order while the stored menu still has the old one.
    // This is the preview of the drop.
    EXPECT_EQ(shown, (QStringList{"Close", "", "", "Page Setup…", "Print…", "Backups…"}));
    EXPECT_EQ(desk.titles(fileMenu).at(2), QStringLiteral("Backups…")); // nothing stored yet
    // The underscore is needed because Qt defines "signals" as a macro.
    const qsizetype signals_ = state.size();
    editing.dragChanged(backups, 2, 210); // still the last row: nothing new to show
    EXPECT_EQ(state.size(), signals_);

    editing.dragEnded();
    EXPECT_FALSE(editing.dragging());
    EXPECT_EQ(desk.titles(fileMenu), (QStringList{"Close", "", "", "Page Setup…", "Print…", "Backups…"}));
    EXPECT_EQ(desk.undoLabels(), QStringList{"Move Backups…"});
}

TEST(MenuBarEditing, ADragBackToItsRowOrCancelledChangesNothing)
{
    MenuDesk desk;
    MenuBarEditing editing = desk.editing();
    editing.openMenuWithID(fileMenu);
    const QString close = desk.menu(fileMenu).items.first().id;
    // 40 is about 1.9 rows and points at row 2. The distance is measured from the start of the
    // drag, so 3 puts the item back on row 0 and the release has nothing to store.
    editing.dragChanged(close, 0, 40);
    editing.dragChanged(close, 0, 3);
    editing.dragEnded();
    editing.dragChanged(close, 0, 60);
    // 60 would have moved the item three rows. Cancelling drops the drag state before anything is
    // stored.
    editing.dragCancelled();
    EXPECT_FALSE(editing.dragging());
    EXPECT_EQ(desk.titles(fileMenu).first(), QStringLiteral("Close"));
    EXPECT_TRUE(desk.undoLabels().isEmpty());
    EXPECT_FALSE(desk.menuBar.isEdited());
}

// The titles of the rows the editor shows, "—" for a separator.
QStringList shownTitles(const MenuBarEditing &editing)
{
    QStringList titles;
    // Reads the displayed items and not the stored ones, so left-out items are missing and a
    // running drag is already applied.
    for (const MenuItem &item : editing.displayedItems())
        titles.append(item.kind.isSeparator() ? QStringLiteral("—") : item.title);
    return titles;
}

TEST(MenuBarEditing, ItemsThisDesktopLeavesOutAreKeptButNotOffered)
{
    MenuDesk desk;
    MenuBarEditing editing = desk.editing();
    const QString application = MenuBar::WellKnown::application();
    editing.openMenuWithID(application);
    // Stored: About, —, Hide, Hide Others, Show All, —, Quit. The second line would only
    // double the first once the hiding items are gone.
    EXPECT_EQ(shownTitles(editing), (QStringList{"About", "—", "Quit"}));

    // Rows count as shown: Quit goes up one row, above the line, and the hiding items
    // stay where they were among the others.
    const QString quit = desk.menu(application).items.last().id;
    // Quit is on shown row 2 but stored at position 6. One shown row up has to carry it past the
    // separator at stored position 1 and the hiding items as well, or the user would see no
    // change.
    editing.moveItem(quit, application, -1);
    EXPECT_EQ(shownTitles(editing), (QStringList{"About", "Quit", "—"}));
    EXPECT_EQ(desk.titles(application), (QStringList{"About", "Quit", "", "Hide", "Hide Others", "Show All", ""}));
    // Moving down again restores the stored order exactly, so the hidden items are not shuffled by
    // a move there and back.
    editing.moveItem(quit, application, +1);
    EXPECT_EQ(shownTitles(editing), (QStringList{"About", "—", "Quit"}));
    EXPECT_EQ(desk.titles(application), (QStringList{"About", "", "Hide", "Hide Others", "Show All", "", "Quit"}));
    // Held at the last shown row.
    editing.moveItem(quit, application, +1);
    EXPECT_EQ(desk.titles(application).last(), QStringLiteral("Quit"));

    // A drag lands on the shown row it points at.
    const QString about = desk.menu(application).items.first().id;
    // The limit is the last shown row, 2, and not the last stored position, 6. On release that row
    // is translated back, and About is stored after Quit.
    editing.dragChanged(about, 0, 200);
    EXPECT_EQ(editing.dragging(), (MenuBarEditing::DraggedItem{about, 0, 2}));
    EXPECT_EQ(shownTitles(editing), (QStringList{"—", "Quit", "About"}));
    editing.dragEnded();
    EXPECT_EQ(shownTitles(editing), (QStringList{"—", "Quit", "About"}));
    EXPECT_EQ(desk.titles(application), (QStringList{"", "Hide", "Hide Others", "Show All", "", "Quit", "About"}));

    // Stored as they were: the file keeps every item.
    for (const SystemMenuAction action : {SystemMenuAction::hide, SystemMenuAction::hideOthers, SystemMenuAction::showAll}) {
        const QList<MenuItem> &items = desk.menu(application).items;
        // Exactly one of each must remain: the moves above may neither drop a hidden item nor copy
        // it.
        EXPECT_EQ(std::count_if(items.cbegin(), items.cend(),
                                [&](const MenuItem &item) { return item.kind.systemAction() == action; }),
                  1);
    }
}

TEST(MenuBarEditing, TheNoteSaysWhatThisDesktopMakesOfAMenu)
{
    MenuDesk desk;
    MenuBarEditing editing = desk.editing();
    const QString application = MenuBar::WellKnown::application();
    EXPECT_EQ(editing.desktopNote(application),
              QStringLiteral("This desktop has no application menu: its items go elsewhere, Quit to the File menu and "
                             "About to the Help menu. Hide, Hide Others and Show All are left out, as nothing here "
                             "hides an application."));
    EXPECT_TRUE(editing.desktopNote(fileMenu).isEmpty());
    EXPECT_TRUE(editing.desktopNote(QStringLiteral("gone")).isEmpty());

    // Settings goes to the Edit menu, the developer's own items to File, under their own titles.
    MenuBar bar = desk.menuBar.value();
    // After both inserts the menu reads About, Settings, Licence, separator, Hide, Hide Others,
    // Show All, separator, Quit. Position 5, taken out below, is therefore Hide Others.
    bar.menus[0].items.insert(1, MenuItem::system(SystemMenuAction::settings));
    MenuItem licence;
    licence.id = MenuItem::freshId();
    licence.title = QStringLiteral("Licence");
    licence.kind = MenuItemKind::script(QStringLiteral("licence.onSelect.js"));
    bar.menus[0].items.insert(2, licence);
    // The note has to use the menu's current title, so Quit is now said to go to "Archive" and not
    // to "File".
    bar.menus[1].title = QStringLiteral("Archive");
    // A hiding item moved to another menu is left out there too.
    bar.menus[1].items.append(bar.menus[0].items.takeAt(5));
    // The edits so far were made on a copy. The editor sees them only once the bar is set.
    desk.menuBar.set(bar);
    EXPECT_EQ(editing.desktopNote(application),
              QStringLiteral("This desktop has no application menu: its items go elsewhere, Licence and Quit to the "
                             "Archive menu, Settings… to the Edit menu and About to the Help menu. Hide and Show All "
                             "are left out, as nothing here hides an application."));
    // One left-out item takes "is" where several take "are". File's own items stay where they are,
    // so no sentence about moving appears.
    EXPECT_EQ(editing.desktopNote(fileMenu), QStringLiteral("Hide Others is left out, as nothing here hides an application."));

    // With only a hiding item and a separator left, nothing goes elsewhere. The first sentence
    // drops out, and the separator is not mentioned.
    bar.menus[0].items = {MenuItem::system(SystemMenuAction::hide), MenuItem::separator()};
    desk.menuBar.set(bar);
    EXPECT_EQ(editing.desktopNote(application), QStringLiteral("Hide is left out, as nothing here hides an application."));
}

TEST(MenuBarEditing, AnOpenMenuThatWentShowsTheFirst)
{
    MenuDesk desk;
    MenuBarEditing editing = desk.editing();
    editing.addMenu();
    const QString added = *editing.openMenuID();
    desk.undo.undo();
    // Undo takes the menu out of the bar but leaves the editor's open id as it was. The id may
    // therefore name a menu that no longer exists, and openMenu() is the one to ask for the menu
    // to show, as it falls back to the first.
    EXPECT_EQ(editing.openMenuID(), added);
    ASSERT_TRUE(editing.openMenu());
    EXPECT_EQ(editing.openMenu()->id, MenuBar::WellKnown::application());
}

} // namespace
} // namespace brevastol::test
