// The stored menu bar as this desktop's programs lay out theirs, and the access keys of
// menu and item titles.

#include "Menus/DesktopMenuLayout.h"
#include "MenuPrinting.h"

#include <gtest/gtest.h>

using namespace brevastol;

namespace {

using A = SystemMenuAction;

// A menu as "id|title: item, item, …" with "—" for separators.
QStringList layoutOutline(const MenuBar &bar)
{
    // Only ids, titles and the order of entries go into the outline, so item ids, shortcuts and
    // flags can differ without failing a comparison. An empty menu would still show up, as its id
    // and title followed by nothing.
    QStringList menus;
    for (const ApplicationMenu &menu : bar.menus) {
        QStringList items;
        for (const MenuItem &item : menu.items)
            items << (item.kind.isSeparator() ? QStringLiteral("—") : item.title);
        menus << menu.id + QLatin1Char('|') + menu.title + QStringLiteral(": ") + items.join(QStringLiteral(", "));
    }
    return menus;
}

QStringList lines(std::initializer_list<const char *> texts)
{
    // The texts hold characters beyond ASCII, such as the ellipsis and the dash, so they are
    // decoded as UTF-8 explicitly.
    QStringList list;
    for (const char *text : texts)
        list << QString::fromUtf8(text);
    return list;
}

MenuItem own(const QString &title)
{
    // Takes a fresh id on each call, so two items of the same title are still different items. The
    // script kind marks it as the developer's own rather than a system action.
    return MenuItem{MenuItem::freshId(), title, MenuItemKind::script(QStringLiteral("own.onSelect.js")), std::nullopt,
                    true, false};
}

ApplicationMenu menu(const QString &id, const QString &title, QList<MenuItem> items)
{
    return ApplicationMenu{id, title, std::move(items)};
}

} // namespace

TEST(DesktopMenuLayout, TheStandardBarAsThisDesktopShowsIt)
{
    // Reading the outline from left to right shows where the application menu went: Quit closes
    // File after a separator, About sits under Help, and no menu of its own remains.
    EXPECT_EQ(layoutOutline(DesktopMenuLayout::arranged(MenuBar::standard())),
              lines({
                  "menu.file|File: Close, —, Backups…, —, Page Setup…, Print…, —, Quit",
                  "menu.edit|Edit: Undo, Redo, —, Cut, Copy, Paste, Delete, Select All",
                  "menu.window|Window: Minimise, Maximize, —, Bring All to Front",
                  "menu.help|Help: About",
              }));
}

TEST(DesktopMenuLayout, EachItemOfTheApplicationMenuFindsItsPlace)
{
    // The name is printed when a case fails, which is how a failure inside the shared loop can be
    // traced to its row.
    struct Case {
        const char *name;
        MenuBar bar;
        QStringList shown;
    };
    const MenuItem about = MenuItem::system(A::about);
    const MenuItem settings = MenuItem::system(A::settings);
    const MenuItem quit = MenuItem::system(A::quit);
    const MenuItem hide = MenuItem::system(A::hide);
    const MenuItem sep = MenuItem::separator();
    const ApplicationMenu edit = menu(MenuBar::WellKnown::edit(), QStringLiteral("Edit"), {MenuItem::system(A::undo)});
    // The separator at the end is deliberate. About is expected after "Guide" with exactly one
    // separator between them, so the arrangement must not add a second one.
    const ApplicationMenu help =
        menu(MenuBar::WellKnown::help(), QStringLiteral("Help"), {own(QStringLiteral("Guide")), sep});
    // In the first case the application menu is split three ways: Settings goes to the end of
    // Edit, "Licence…" lands between "New Note" and Quit in File, and About goes to the end of
    // Help. Hide disappears, and the separators that stood around it leave no doubled or dangling
    // ones behind. The third case leaves "Extra" with nothing but a separator, which is not enough
    // to keep a menu.
    const Case cases[] = {
        {"Settings under Edit, the developer's own items above Quit, About below Help's own",
         MenuBar{{menu(QStringLiteral("menu.application"), QStringLiteral("App"),
                       {about, sep, settings, own(QStringLiteral("Licence…")), sep, hide, sep, quit}),
                  menu(MenuBar::WellKnown::file(), QStringLiteral("File"), {own(QStringLiteral("New Note"))}), edit,
                  help}},
         lines({"menu.file|File: New Note, —, Licence…, —, Quit", "menu.edit|Edit: Undo, —, Settings…",
                "menu.help|Help: Guide, —, About"})},
        {"without File and Help menus both are made, File first and Help last",
         MenuBar{{menu(QStringLiteral("menu.application"), QStringLiteral("App"), {about, settings, quit}),
                  menu(QStringLiteral("own"), QStringLiteral("Tools"), {own(QStringLiteral("Tidy"))})}},
         lines({"menu.file|File: Settings…, —, Quit", "own|Tools: Tidy", "menu.help|Help: About"})},
        {"Hide, Hide Others and Show All go from every menu, and a menu left empty goes too",
         MenuBar{{menu(QStringLiteral("menu.application"), QStringLiteral("App"), {quit}),
                  menu(QStringLiteral("own"), QStringLiteral("Extra"),
                       {MenuItem::system(A::hideOthers), sep, MenuItem::system(A::showAll)}),
                  menu(MenuBar::WellKnown::help(), QStringLiteral("Help"), {})}},
         lines({"menu.file|File: Quit"})},
        {"a renamed Zoom keeps its name; the first menu is the application menu whatever its id",
         MenuBar{{menu(QStringLiteral("anything"), QStringLiteral("App"), {quit}),
                  menu(MenuBar::WellKnown::window(), QStringLiteral("Window"),
                       {MenuItem{MenuItem::freshId(), QStringLiteral("Fill the Screen"), MenuItemKind::system(A::zoom),
                                 std::nullopt, true, false}})}},
         lines({"menu.file|File: Quit", "menu.window|Window: Fill the Screen"})},
        {"an empty bar stays empty", MenuBar{}, QStringList()},
    };
    // EXPECT rather than ASSERT lets the remaining cases run after one has failed.
    for (const Case &c : cases)
        EXPECT_EQ(layoutOutline(DesktopMenuLayout::arranged(c.bar)), c.shown) << c.name;
}

TEST(DesktopMenuLayout, TheArrangedItemsAreTheStoredOnes)
{
    MenuBar bar = MenuBar::standard();
    // Changing a flag makes the first stored item differ from a newly made one. If the arrangement
    // built its own About item instead of moving the stored one, the comparison of whole items
    // below would notice.
    bar.menus[0].items[0].isEnabled = false;
    const MenuItem about = bar.menus[0].items[0];
    const MenuBar shown = DesktopMenuLayout::arranged(bar);
    // About is the last item of the last menu once the standard bar is arranged.
    EXPECT_EQ(shown.menus.last().items.last(), about);
}

TEST(DesktopMenuLayout, OnlyTheHidingItemsAreNeverShownHere)
{
    QStringList leftOut;
    // Going through the full list of actions means that a newly added one which is hidden here
    // makes this test fail until the expected list is extended.
    for (const SystemMenuAction action : allSystemMenuActions()) {
        if (!DesktopMenuLayout::isShownHere(MenuItem::system(action)))
            leftOut << rawValue(action);
    }
    EXPECT_EQ(leftOut, (QStringList{"hide", "hideOthers", "showAll"}));
    EXPECT_TRUE(DesktopMenuLayout::isShownHere(MenuItem::separator()));
    // The kind decides, not the title: a script item that happens to be called "Hide" stays
    // visible.
    EXPECT_TRUE(DesktopMenuLayout::isShownHere(own(QStringLiteral("Hide"))));
}

TEST(DesktopMenuLayout, AccessKeys)
{
    struct Case {
        const char *name;
        QStringList titles;
        QStringList keyed;
    };
    // In the second case "Copy" takes C, so "Cut" has no further word and falls back to its letter
    // u, while "close all" moves on to the a of its second word. "CC" has no free letter left and
    // comes back unchanged. In the third, P is reserved by the later "&Page Setup…" before
    // "Print…" chooses, so that one gets r. In the fourth, "Save && Close" takes S and "Search"
    // moves to e.
    const Case cases[] = {
        {"initials first", {QStringLiteral("File"), QStringLiteral("Edit"), QStringLiteral("Window"), QStringLiteral("Help")},
         {QStringLiteral("&File"), QStringLiteral("&Edit"), QStringLiteral("&Window"), QStringLiteral("&Help")}},
        {"a taken initial moves to the next word, then to any letter, compared without case",
         {QStringLiteral("Copy"), QStringLiteral("Cut"), QStringLiteral("close all"), QStringLiteral("CC")},
         {QStringLiteral("&Copy"), QStringLiteral("C&ut"), QStringLiteral("close &all"), QStringLiteral("CC")}},
        {"a key already given is kept and taken before the others choose",
         {QStringLiteral("Print…"), QStringLiteral("&Page Setup…")},
         {QStringLiteral("P&rint…"), QStringLiteral("&Page Setup…")}},
        {"a doubled ampersand is text and never a key",
         {QStringLiteral("&&"), QStringLiteral("Save && Close"), QStringLiteral("Search")},
         {QStringLiteral("&&"), QStringLiteral("&Save && Close"), QStringLiteral("S&earch")}},
        {"other scripts and digits", {QStringLiteral("Überblick"), QStringLiteral("2024"), QStringLiteral("")},
         {QStringLiteral("&Überblick"), QStringLiteral("&2024"), QStringLiteral("")}},
    };
    // The whole list is passed at once because the keys depend on each other: a title's key is
    // chosen against those its neighbours hold.
    for (const Case &c : cases)
        EXPECT_EQ(DesktopMenuLayout::withAccessKeys(c.titles), c.keyed) << c.name;
}
