/*
 * Pins the fixed table of system commands, the symbol text of shortcuts, and how items and their
 * kinds are made and compared. The table drives the first test: each row is matched by position
 * with allSystemMenuActions() and then run through the lookups for raw value, title, selector and
 * default shortcut. The item tests build on those commands, using the same list to count which
 * items are locked. Ids take part in item equality, so two calls of the same factory give unequal
 * items, while a copy is equal.
 */
#include "Menus/MenuItem.h"
#include "MenuPrinting.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace brevastol;

TEST(SystemMenuAction, TheTwentyCommands)
{
    using A = SystemMenuAction;
    // Rows must stand in the order of allSystemMenuActions(), since both are read with the same
    // index.
    const struct {
        A action;
        const char *raw;
        const char *title;
        const char *shortcut; // display text, or "" for none
        const char *selector;
    } table[] = {
        {A::about, "about", "About", "", "orderFrontStandardAboutPanel:"},
        {A::settings, "settings", "Settings…", "⌘,", "orderFrontPreferencesPanel:"},
        {A::hide, "hide", "Hide", "⌘H", "hide:"},
        {A::hideOthers, "hideOthers", "Hide Others", "⌥⌘H", "hideOtherApplications:"},
        {A::showAll, "showAll", "Show All", "", "unhideAllApplications:"},
        {A::quit, "quit", "Quit", "⌘Q", "terminate:"},
        {A::close, "close", "Close", "⌘W", "performClose:"},
        {A::pageSetup, "pageSetup", "Page Setup…", "⇧⌘P", "runPageLayout:"},
        {A::print, "print", "Print…", "⌘P", "printDocument:"},
        {A::backups, "backups", "Backups…", "", "brevastolShowBackups:"},
        {A::undo, "undo", "Undo", "⌘Z", "undo:"},
        {A::redo, "redo", "Redo", "⇧⌘Z", "redo:"},
        {A::cut, "cut", "Cut", "⌘X", "cut:"},
        {A::copy, "copy", "Copy", "⌘C", "copy:"},
        {A::paste, "paste", "Paste", "⌘V", "paste:"},
        {A::delete_, "delete", "Delete", "", "delete:"},
        {A::selectAll, "selectAll", "Select All", "⌘A", "selectAll:"},
        {A::minimise, "minimise", "Minimise", "⌘M", "performMiniaturize:"},
        {A::zoom, "zoom", "Zoom", "", "performZoom:"},
        {A::bringAllToFront, "bringAllToFront", "Bring All to Front", "", "arrangeInFront:"},
    };
    const QList<A> all = allSystemMenuActions();
    // Stops the test on a wrong count, as the loop below reads positions 0 to 19.
    ASSERT_EQ(all.size(), 20);
    int withoutShortcut = 0;
    for (int i = 0; i < 20; ++i) {
        const auto &row = table[i];
        EXPECT_EQ(all.at(i), row.action) << row.raw;
        EXPECT_EQ(rawValue(row.action), QString::fromUtf8(row.raw));
        // Reading the raw value back must give the same action. For delete_ the raw value is
        // "delete", a C++ keyword that cannot name an enumerator.
        EXPECT_EQ(systemMenuActionFromRawValue(QString::fromUtf8(row.raw)), row.action);
        EXPECT_EQ(defaultTitle(row.action), QString::fromUtf8(row.title));
        EXPECT_EQ(selectorName(row.action), QString::fromUtf8(row.selector));
        const auto shortcut = defaultShortcut(row.action);
        if (*row.shortcut == 0) {
            EXPECT_FALSE(shortcut) << row.raw;
            ++withoutShortcut;
        } else {
            // ASSERT, because the lines below dereference the optional.
            ASSERT_TRUE(shortcut) << row.raw;
            EXPECT_EQ(shortcut->displayText(), QString::fromUtf8(row.shortcut));
            EXPECT_FALSE(shortcut->control);
            // Shift is a flag of its own and not an upper case key: Redo is "z" with shift and
            // command.
            EXPECT_EQ(shortcut->key, shortcut->key.toLower()) << "stored keys are lower case";
        }
    }
    EXPECT_EQ(withoutShortcut, 6) << "about, showAll, backups, delete, zoom, bringAllToFront";
    // Eight letters and one ellipsis make nine; three dots would make eleven.
    EXPECT_EQ(defaultTitle(A::settings).size(), 9) << "the ellipsis is one character";
    // Lookup is exact in case, spaces and spelling, and takes the raw value rather than the
    // enumerator's name, so "delete_" is unknown.
    for (const char *bad : {"Quit", "QUIT", "", " quit", "delete_", "minimize"})
        EXPECT_EQ(systemMenuActionFromRawValue(QString::fromUtf8(bad)), std::nullopt) << bad;
    EXPECT_EQ(QSet<A>(all.begin(), all.end()).size(), 20);
}

TEST(MenuShortcut, DisplayText)
{
    // Modifiers are written in the order ⌃⌥⇧⌘, then the key in upper case, accented letters
    // included. An empty key leaves the modifiers alone.
    const struct {
        MenuShortcut shortcut;
        const char *text;
    } cases[] = {
        {{"z", true, true, false, false}, "⇧⌘Z"},
        {{"a", false, false, false, false}, "A"},
        {{"k", true, true, true, true}, "⌃⌥⇧⌘K"},
        {{",", true, false, false, false}, "⌘,"},
        {{"é", false, false, true, false}, "⌥É"},
        {{"", true, false, false, false}, "⌘"},
        {{"F1", false, false, false, true}, "⌃F1"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.shortcut.displayText(), QString::fromUtf8(c.text)) << c.text;
}

TEST(MenuItem, FactoriesAndDerivedProperties)
{
    const MenuItem quit = MenuItem::system(SystemMenuAction::quit);
    EXPECT_EQ(quit.title, QStringLiteral("Quit"));
    EXPECT_EQ(quit.kind, MenuItemKind::system(SystemMenuAction::quit));
    EXPECT_EQ(quit.shortcut, (MenuShortcut{QStringLiteral("q"), true, false, false, false}));
    EXPECT_TRUE(quit.isEnabled);
    EXPECT_FALSE(quit.isChecked);
    EXPECT_TRUE(quit.isSystem());
    ASSERT_EQ(quit.id.size(), 36);
    EXPECT_EQ(quit.id, quit.id.toLower());
    // With 36 characters, four hyphens leave room for the 32 hex digits of a UUID.
    EXPECT_EQ(quit.id.count(QLatin1Char('-')), 4);

    const MenuItem separator = MenuItem::separator();
    EXPECT_TRUE(separator.title.isEmpty());
    EXPECT_TRUE(separator.kind.isSeparator());
    EXPECT_FALSE(separator.shortcut);
    EXPECT_TRUE(separator.isEnabled);
    EXPECT_FALSE(separator.isChecked);
    EXPECT_FALSE(separator.isSystem());

    // Fresh ids make otherwise equal items unequal.
    EXPECT_NE(MenuItem::system(SystemMenuAction::quit), MenuItem::system(SystemMenuAction::quit));
    MenuItem copy = quit;
    EXPECT_EQ(copy, quit);
    // Only the id changes, so it alone makes the two unequal.
    copy.id = MenuItem::freshId();
    EXPECT_NE(copy, quit);

    // A system item that is not locked: Settings is the one exception among the twenty commands,
    // hence the 19 below.
    EXPECT_FALSE(MenuItem::system(SystemMenuAction::settings).isLockedByBrevastol());
    EXPECT_FALSE(separator.isLockedByBrevastol());
    EXPECT_FALSE((MenuItem{quit.id, QStringLiteral("A"), MenuItemKind::openForm(QStringLiteral("A"))}.isLockedByBrevastol()));
    EXPECT_FALSE((MenuItem{quit.id, QStringLiteral("S"), MenuItemKind::script(QStringLiteral("s.js"))}.isLockedByBrevastol()));
    int locked = 0;
    for (SystemMenuAction action : allSystemMenuActions())
        locked += MenuItem::system(action).isLockedByBrevastol() ? 1 : 0;
    EXPECT_EQ(locked, 19);
}

TEST(MenuItem, KindsCompareByCaseAndPayload)
{
    EXPECT_EQ(MenuItemKind::openForm(QStringLiteral("A")), MenuItemKind::openForm(QStringLiteral("A")));
    EXPECT_NE(MenuItemKind::openForm(QStringLiteral("A")), MenuItemKind::openForm(QStringLiteral("B")));
    // The same text in two kinds must not compare equal, so the case counts as well as the
    // payload.
    EXPECT_NE(MenuItemKind::openForm(QStringLiteral("a.js")), MenuItemKind::script(QStringLiteral("a.js")));
    EXPECT_NE(MenuItemKind::system(SystemMenuAction::cut), MenuItemKind::system(SystemMenuAction::copy));
    EXPECT_EQ(MenuItemKind::separator(), MenuItemKind::separator());
    EXPECT_EQ(MenuItemKind::script(QStringLiteral("x.js")).scriptFile(), QStringLiteral("x.js"));
    EXPECT_EQ(MenuItemKind::openForm(QStringLiteral("F")).formName(), QStringLiteral("F"));
    EXPECT_EQ(MenuItemKind::separator().systemAction(), std::nullopt);
}
