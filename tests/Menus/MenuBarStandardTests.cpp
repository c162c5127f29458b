/*
 * Checks four things about a menu bar: its standard content, the repair that puts missing required
 * commands back, the search for shared shortcuts and the reading of stored data. Bars are mostly
 * built from MenuBar::standard(), altered by index or by without, then passed to the call under
 * test. Item ids are fresh on each standard() call, so two standard bars are compared through
 * outline, which turns them into text lines without item ids. Where the ids themselves must
 * survive, the tests compare MenuBar or item values directly.
 */
#include "Menus/MenuBar.h"
#include "MenuPrinting.h"

#include <gtest/gtest.h>

using namespace brevastol;

namespace {

// A menu as "id|title: item, item, …" with "—" for separators and the shortcut after a "/".
QString outline(const ApplicationMenu &menu)
{
    QStringList items;
    for (const MenuItem &item : menu.items) {
        QString text = item.kind.isSeparator() ? QStringLiteral("—") : item.title;
        if (item.shortcut)
            text += QLatin1Char('/') + item.shortcut->displayText();
        items << text;
    }
    // A menu without items still gives its heading, as in "menu.help|Help: ", and the space at its
    // end is part of the text compared.
    return menu.id + QLatin1Char('|') + menu.title + QStringLiteral(": ") + items.join(QStringLiteral(", "));
}

QStringList outline(const MenuBar &bar)
{
    QStringList menus;
    for (const ApplicationMenu &menu : bar.menus)
        menus << outline(menu);
    return menus;
}

QStringList expected(std::initializer_list<const char *> lines)
{
    QStringList list;
    for (const char *line : lines)
        list << QString::fromUtf8(line);
    return list;
}

// Works on its own copy, so the caller's bar stays whole. Items left behind keep their ids, which
// lets the tests tell an untouched item from a new one.
MenuBar without(MenuBar bar, SystemMenuAction action)
{
    // Each menu is searched and every match goes. A separator has no system action, and an empty
    // optional never equals an action, so the separators around a removed item remain: taking
    // Close out leaves File starting with one.
    for (ApplicationMenu &menu : bar.menus)
        menu.items.removeIf([&](const MenuItem &item) { return item.kind.systemAction() == action; });
    return bar;
}

MenuItem own(const QString &title, MenuShortcut shortcut)
{
    return MenuItem{MenuItem::freshId(), title, MenuItemKind::script(QStringLiteral("own.onSelect.js")), shortcut, true, false};
}

} // namespace

TEST(MenuBar, StandardMenus)
{
    const MenuBar bar = MenuBar::standard();
    EXPECT_EQ(outline(bar), expected({
        "menu.application|Application: About, —, Hide/⌘H, Hide Others/⌥⌘H, Show All, —, Quit/⌘Q",
        "menu.file|File: Close/⌘W, —, Backups…, —, Page Setup…/⇧⌘P, Print…/⌘P",
        "menu.edit|Edit: Undo/⌘Z, Redo/⇧⌘Z, —, Cut/⌘X, Copy/⌘C, Paste/⌘V, Delete, Select All/⌘A",
        "menu.window|Window: Minimise/⌘M, Zoom, —, Bring All to Front",
        "menu.help|Help: ",
    }));
    for (const ApplicationMenu &menu : bar.menus) {
        for (const MenuItem &item : menu.items) {
            EXPECT_TRUE(item.isEnabled);
            EXPECT_FALSE(item.isChecked);
            if (const auto action = item.kind.systemAction()) {
                EXPECT_NE(*action, SystemMenuAction::settings);
                EXPECT_EQ(item.title, defaultTitle(*action));
                EXPECT_EQ(item.shortcut, defaultShortcut(*action));
            }
        }
    }
    EXPECT_NE(MenuBar::standard(), MenuBar::standard()) << "every call makes fresh ids";
    // The twelve are quit, hide, close, undo, redo, cut, copy, paste, selectAll, minimise, zoom
    // and bringAllToFront, as the repair of an empty bar shows further down.
    EXPECT_EQ(MenuBar::requiredSystemActions().size(), 12);
}

TEST(MenuBar, EnsuringSystemItemsLeavesCompleteBarsAlone)
{
    const MenuBar standard = MenuBar::standard();
    // Equality covers ids, so the repair may neither add an item nor renew the id of an existing
    // one.
    EXPECT_EQ(standard.ensuringSystemItems(), standard);

    // The twelve required commands anywhere, in one own menu, some twice.
    MenuBar scattered{{ApplicationMenu{QStringLiteral("own"), QStringLiteral("Everything"), {}}}};
    for (SystemMenuAction action : MenuBar::requiredSystemActions())
        scattered.menus[0].items.append(MenuItem::system(action));
    // A second Quit makes thirteen items. The repair adds what is absent and must not remove
    // repeats.
    scattered.menus[0].items.append(MenuItem::system(SystemMenuAction::quit));
    EXPECT_EQ(scattered.ensuringSystemItems(), scattered);

    // The optional eight may go for good.
    MenuBar trimmed = standard;
    // Seven are taken out here. Settings, the eighth optional command, is not in the standard bar.
    for (SystemMenuAction action : {SystemMenuAction::about, SystemMenuAction::hideOthers, SystemMenuAction::showAll,
                                    SystemMenuAction::pageSetup, SystemMenuAction::print, SystemMenuAction::backups,
                                    SystemMenuAction::delete_})
        trimmed = without(trimmed, action);
    EXPECT_EQ(trimmed.ensuringSystemItems(), trimmed);
}

TEST(MenuBar, EnsuringSystemItemsPutsMissingCommandsBack)
{
    const MenuBar standard = MenuBar::standard();

    MenuBar noEdit = standard;
    // Standard positions are 0 application, 1 file, 2 edit, 3 window and 4 help. The edits by
    // index below rely on that order.
    noEdit.menus.removeAt(2);
    MenuBar quitInFile = without(standard, SystemMenuAction::quit);
    quitInFile.menus[1].items.append(MenuItem::system(SystemMenuAction::quit));
    MenuBar renamedEdit = without(without(standard, SystemMenuAction::cut), SystemMenuAction::paste);
    // Only the title changes; the id stays menu.edit, so Cut and Paste must come back to this
    // menu.
    renamedEdit.menus[2].title = QStringLiteral("Bearbeiten");
    MenuBar editTitledOnly = noEdit;
    // The reverse case: the title is Edit but the id is not menu.edit, so it must stay empty and a
    // real menu.edit be added at the end.
    editTitledOnly.menus.insert(2, ApplicationMenu{QStringLiteral("own.edit"), QStringLiteral("Edit"), {}});
    MenuBar renamedQuit = standard;
    renamedQuit.menus[0].items.last().title = QStringLiteral("Beenden");

    // A missing command goes to the end of the menu with its usual id, and a missing menu goes to
    // the end of the bar. So a removed Close comes back after Print…, not in first place, and a
    // deleted Edit menu comes back after Help. Rebuilt menus hold required commands only, without
    // separators; Help has none, so an empty bar gets four menus.
    const struct {
        const char *name;
        MenuBar bar;
        QStringList result;
    } cases[] = {
        {"no menus", MenuBar{},
         expected({"menu.application|Application: Quit/⌘Q, Hide/⌘H",
                   "menu.file|File: Close/⌘W",
                   "menu.edit|Edit: Undo/⌘Z, Redo/⇧⌘Z, Cut/⌘X, Copy/⌘C, Paste/⌘V, Select All/⌘A",
                   "menu.window|Window: Minimise/⌘M, Zoom, Bring All to Front"})},
        {"Edit menu deleted", noEdit,
         expected({"menu.application|Application: About, —, Hide/⌘H, Hide Others/⌥⌘H, Show All, —, Quit/⌘Q",
                   "menu.file|File: Close/⌘W, —, Backups…, —, Page Setup…/⇧⌘P, Print…/⌘P",
                   "menu.window|Window: Minimise/⌘M, Zoom, —, Bring All to Front",
                   "menu.help|Help: ",
                   "menu.edit|Edit: Undo/⌘Z, Redo/⇧⌘Z, Cut/⌘X, Copy/⌘C, Paste/⌘V, Select All/⌘A"})},
        {"Close removed", without(standard, SystemMenuAction::close),
         expected({"menu.application|Application: About, —, Hide/⌘H, Hide Others/⌥⌘H, Show All, —, Quit/⌘Q",
                   "menu.file|File: —, Backups…, —, Page Setup…/⇧⌘P, Print…/⌘P, Close/⌘W",
                   "menu.edit|Edit: Undo/⌘Z, Redo/⇧⌘Z, —, Cut/⌘X, Copy/⌘C, Paste/⌘V, Delete, Select All/⌘A",
                   "menu.window|Window: Minimise/⌘M, Zoom, —, Bring All to Front",
                   "menu.help|Help: "})},
        {"Quit moved to File", quitInFile, outline(quitInFile)},
        {"Quit renamed", renamedQuit, outline(renamedQuit)},
        {"Edit renamed keeps its id", renamedEdit,
         expected({"menu.application|Application: About, —, Hide/⌘H, Hide Others/⌥⌘H, Show All, —, Quit/⌘Q",
                   "menu.file|File: Close/⌘W, —, Backups…, —, Page Setup…/⇧⌘P, Print…/⌘P",
                   "menu.edit|Bearbeiten: Undo/⌘Z, Redo/⇧⌘Z, —, Copy/⌘C, Delete, Select All/⌘A, Cut/⌘X, Paste/⌘V",
                   "menu.window|Window: Minimise/⌘M, Zoom, —, Bring All to Front",
                   "menu.help|Help: "})},
        {"a menu titled Edit with another id", editTitledOnly,
         expected({"menu.application|Application: About, —, Hide/⌘H, Hide Others/⌥⌘H, Show All, —, Quit/⌘Q",
                   "menu.file|File: Close/⌘W, —, Backups…, —, Page Setup…/⇧⌘P, Print…/⌘P",
                   "own.edit|Edit: ",
                   "menu.window|Window: Minimise/⌘M, Zoom, —, Bring All to Front",
                   "menu.help|Help: ",
                   "menu.edit|Edit: Undo/⌘Z, Redo/⇧⌘Z, Cut/⌘X, Copy/⌘C, Paste/⌘V, Select All/⌘A"})},
    };
    for (const auto &c : cases) {
        // Taken before the repair, so that a change made through data shared with the receiver
        // would show.
        const MenuBar before = c.bar;
        const MenuBar repaired = c.bar.ensuringSystemItems();
        EXPECT_EQ(outline(repaired), c.result) << c.name;
        EXPECT_EQ(c.bar, before) << c.name << ": the receiver is not changed";
        // What was there keeps its ids and order; what was added is fresh and plain.
        for (qsizetype m = 0; m < before.menus.size(); ++m) {
            // Guards the at(m) below. A failed ASSERT ends the whole test, so later cases do not
            // run.
            ASSERT_LT(m, repaired.menus.size());
            const QList<MenuItem> &old = before.menus.at(m).items;
            // Compares whole items, ids included, over the old length only. For the bar without
            // Close, File's five old items must match and the sixth is free.
            EXPECT_EQ(repaired.menus.at(m).items.mid(0, old.size()), old) << c.name;
        }
        for (const ApplicationMenu &menu : repaired.menus) {
            for (const MenuItem &item : menu.items)
                EXPECT_EQ(item.id.size(), 36) << c.name;
        }
        // A repaired bar is complete, so a second repair must find nothing to add.
        EXPECT_EQ(repaired.ensuringSystemItems(), repaired) << c.name;
    }
}

TEST(MenuBar, DuplicateShortcuts)
{
    EXPECT_TRUE(MenuBar::standard().duplicateShortcuts().isEmpty());
    EXPECT_TRUE(MenuBar{}.duplicateShortcuts().isEmpty());

    // The flags after the key are command, shift, option and control, in that order.
    const MenuShortcut commandQ{QStringLiteral("q"), true, false, false, false};
    MenuBar clash = MenuBar::standard();
    clash.menus[1].items.append(own(QStringLiteral("Query"), commandQ));
    auto found = clash.duplicateShortcuts();
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].shortcut, commandQ);
    EXPECT_EQ(found[0].items, (QStringList{QStringLiteral("Application ▸ Quit"), QStringLiteral("File ▸ Query")}));

    // Keys clash regardless of case; the first item's shortcut is reported as stored.
    // Disabled items and items of every kind count; groups sort by display text.
    MenuBar mixed{{
        ApplicationMenu{QStringLiteral("a"), QStringLiteral("One"),
                        {own(QStringLiteral("x1"), {QStringLiteral("x"), true, false, false, false}),
                         own(QStringLiteral("A1"), {QStringLiteral("A"), true, true, false, false}),
                         own(QStringLiteral("plain b"), {QStringLiteral("b"), false, false, false, false}),
                         own(QStringLiteral("ctrl"), {QStringLiteral("c"), false, false, false, true}),
                         own(QStringLiteral("opt"), {QStringLiteral("c"), false, false, true, false}),
                         own(QStringLiteral("single"), {QStringLiteral("s"), true, false, false, false})}},
        ApplicationMenu{QStringLiteral("b"), QStringLiteral("Two"),
                        {own(QStringLiteral("x2"), {QStringLiteral("X"), true, false, false, false}),
                         own(QStringLiteral("a2"), {QStringLiteral("a"), true, true, false, false}),
                         own(QStringLiteral("ctrl2"), {QStringLiteral("c"), false, false, false, true}),
                         own(QStringLiteral("opt2"), {QStringLiteral("c"), false, false, true, false}),
                         own(QStringLiteral("B"), {QStringLiteral("B"), false, false, false, false}),
                         MenuItem::system(SystemMenuAction::cut)}},
    }};
    mixed.menus[1].items[0].isEnabled = false;
    // Modifiers are part of the match: ⌃C and ⌥C form two groups. ⌘S occurs once and is not
    // reported. In the A group the key reads [A] because A1 comes first, though a2 stores a lower
    // case letter.
    found = mixed.duplicateShortcuts();
    QStringList summary;
    for (const auto &pair : found)
        summary << pair.shortcut.displayText() + QStringLiteral(" [") + pair.shortcut.key + QStringLiteral("] ")
                       + pair.items.join(QStringLiteral("; "));
    // Order follows the code points of the first character: B comes before ⇧, then ⌃, ⌘ and ⌥.
    EXPECT_EQ(summary, expected({
        "B [b] One ▸ plain b; Two ▸ B",
        "⇧⌘A [A] One ▸ A1; Two ▸ a2",
        "⌃C [c] One ▸ ctrl; Two ▸ ctrl2",
        "⌘X [x] One ▸ x1; Two ▸ x2; Two ▸ Cut",
        "⌥C [c] One ▸ opt; Two ▸ opt2",
    }));
}

TEST(MenuBar, StoredFilesNeverStopTheReader)
{
    const QStringList standardOutline = outline(MenuBar::standard());
    EXPECT_EQ(outline(MenuBar::fromStoredFile(std::nullopt)), standardOutline);
    EXPECT_EQ(outline(MenuBar::fromStoredFile(QByteArray("{broken"))), standardOutline);
    // A command this version does not know makes the file unreadable as a whole.
    EXPECT_EQ(outline(MenuBar::fromStoredFile(QByteArray(
                  R"({"menus":[{"id":"m","title":"M","items":[{"id":"i","title":"T","isEnabled":true,)"
                  R"("isChecked":false,"kind":{"system":{"_0":"share"}}}]}]})"))),
              standardOutline);

    MenuBar stored = without(MenuBar::standard(), SystemMenuAction::zoom);
    // Loading also repairs: the stored Window menu has three items, Minimise, a separator and
    // Bring All to Front, and Zoom is appended as the fourth.
    const MenuBar loaded = MenuBar::fromStoredFile(stored.jsonData());
    EXPECT_EQ(loaded.menus[3].items.mid(0, 3), stored.menus[3].items);
    ASSERT_EQ(loaded.menus[3].items.size(), 4);
    EXPECT_EQ(loaded.menus[3].items[3].kind, MenuItemKind::system(SystemMenuAction::zoom));
    const MenuBar complete = MenuBar::standard();
    EXPECT_EQ(MenuBar::fromStoredFile(complete.jsonData()), complete);
}
