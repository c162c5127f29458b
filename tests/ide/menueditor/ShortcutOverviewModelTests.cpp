/*
 * Checks the list of shortcuts drawn from a menu bar: which entries get a row, in what order,
 * which rows clash and what a search keeps. Each test builds a MenuBar, or starts from the
 * standard one, and passes it to rows() with a search text, where an empty text keeps everything.
 * The rows then go to footer() or clashCount(), which work from the rows alone. Nothing is kept
 * between calls, so a changed bar needs a new call to rows().
 */
#include "menueditor/ShortcutOverviewModel.h"

#include <gtest/gtest.h>

namespace brevastol::test {
namespace {

// Makes a script entry, so its row does not count as a standard one. With the flags left out the
// shortcut is Command plus the key.
MenuItem overviewItem(const QString &title, const QString &key, bool command = true, bool shift = false,
                      bool option = false, bool control = false)
{
    MenuItem item;
    item.id = MenuItem::freshId();
    item.title = title;
    item.kind = MenuItemKind::script(QStringLiteral("x.js"));
    // A null key gives an entry without a shortcut. The test is for null, not for empty, so an
    // empty literal would still produce a shortcut with an empty key.
    if (!key.isNull())
        item.shortcut = MenuShortcut{key, command, shift, option, control};
    return item;
}

// "shortcut title, menu" per row.
QStringList listed(const QList<ShortcutOverviewModel::Row> &rows)
{
    // Puts the two flags of a row into its line as [standard] and [clash], so that one list
    // comparison covers text, order and flags together.
    QStringList lines;
    for (const ShortcutOverviewModel::Row &row : rows)
        lines.append(row.shortcut + QLatin1Char(' ') + row.title + QStringLiteral(", ") + row.menu
                     + (row.isSystem ? QStringLiteral(" [standard]") : QString())
                     + (row.isClashing ? QStringLiteral(" [clash]") : QString()));
    return lines;
}

TEST(ShortcutOverviewModel, TheStandardBarInKeyOrder)
{
    // Hide and Hide Others stay in the stored bar, but a running application here has
    // neither, so their keys are not listed.
    const QList<ShortcutOverviewModel::Row> rows = ShortcutOverviewModel::rows(MenuBar::standard(), {});
    // Rows go by key first and then by modifier symbols. ⇧⌘P stands before ⌘P because ⇧ is U+21E7
    // and ⌘ is U+2318, and for the same reason Redo stands before Undo.
    EXPECT_EQ(listed(rows), (QStringList{
                                "⌘A Select All, Edit [standard]", "⌘C Copy, Edit [standard]",
                                "⌘M Minimise, Window [standard]", "⇧⌘P Page Setup…, File [standard]",
                                "⌘P Print…, File [standard]", "⌘Q Quit, Application [standard]",
                                "⌘V Paste, Edit [standard]", "⌘W Close, File [standard]", "⌘X Cut, Edit [standard]",
                                "⇧⌘Z Redo, Edit [standard]", "⌘Z Undo, Edit [standard]"}));
    EXPECT_EQ(ShortcutOverviewModel::footer(rows), QStringLiteral("11 shortcuts, none of them clashing."));
    // The sort key is the upper-case key followed by the shortcut as displayed. With the key in
    // front, the variants of one letter stay together whatever their modifiers.
    EXPECT_EQ(rows.first().sortKey, QStringLiteral("A⌘A"));
    // Every derivation gives new identities.
    EXPECT_NE(ShortcutOverviewModel::rows(MenuBar::standard(), {}).first().id, rows.first().id);
}

TEST(ShortcutOverviewModel, RowsShowAndFindShortcutsAsThisDesktopWritesThem)
{
    MenuBar bar;
    // Hide is put into the bar on purpose, to show that it yields neither a row nor a search
    // result.
    bar.menus = {ApplicationMenu{QStringLiteral("f"), QStringLiteral("File"),
                                 {overviewItem(QStringLiteral("Export"), QStringLiteral("e"), true, true),
                                  overviewItem(QStringLiteral("Find"), QStringLiteral("f"), true, false, false, true),
                                  MenuItem::system(SystemMenuAction::hide)}}};
    QList<ShortcutOverviewModel::Row> rows = ShortcutOverviewModel::rows(bar, {});
    QStringList shown;
    for (const ShortcutOverviewModel::Row &row : rows)
        shown.append(row.shownShortcut + QLatin1Char(' ') + row.title);
    // shownShortcut writes Command as Ctrl and Control as Super, so Command with Control on F
    // reads Super+Ctrl+F. The field named shortcut keeps the symbols.
    EXPECT_EQ(shown, (QStringList{"Ctrl+Shift+E Export", "Super+Ctrl+F Find"}));

    // A search is tried against both spellings of a shortcut. "super" finds Find through its
    // written form and "⌃" finds the same entry through its symbols.
    const struct {
        const char *search;
        QStringList titles;
    } searches[] = {
        {"ctrl+shift", {"Export"}},
        {"super", {"Find"}},
        {"⌃", {"Find"}}, // the stored symbols still find
        {"ctrl+h", {}},  // Hide is not there to be found
    };
    for (const auto &search : searches) {
        QStringList titles;
        for (const ShortcutOverviewModel::Row &row : ShortcutOverviewModel::rows(bar, QString::fromUtf8(search.search)))
            titles.append(row.title);
        EXPECT_EQ(titles, search.titles) << search.search;
    }
}

TEST(ShortcutOverviewModel, ClashesAreMarkedOverTheWholeBarAndCounted)
{
    MenuBar bar;
    bar.menus = {ApplicationMenu{QStringLiteral("f"), QStringLiteral("File"),
                                 {overviewItem(QStringLiteral("Save"), QStringLiteral("s")),
                                  overviewItem(QStringLiteral("Plain"), QString())}},
                 ApplicationMenu{QStringLiteral("d"), QStringLiteral("Document"),
                                 {overviewItem(QStringLiteral("Store"), QStringLiteral("S"))}}};
    QList<ShortcutOverviewModel::Row> rows = ShortcutOverviewModel::rows(bar, {});
    // Store has the key "S" without Shift and Save has "s", yet both are ⌘S and clash, so letter
    // case does not set keys apart. Store comes first although Save is earlier in the bar and by
    // title, which fits an order by menu title, Document before File. Plain has no shortcut and
    // gets no row.
    EXPECT_EQ(listed(rows), (QStringList{"⌘S Store, Document [clash]", "⌘S Save, File [clash]"}));
    EXPECT_EQ(ShortcutOverviewModel::footer(rows), QStringLiteral("One shortcut is used twice."));

    bar.menus[1].items.append(overviewItem(QStringLiteral("Keep"), QStringLiteral("s")));
    rows = ShortcutOverviewModel::rows(bar, {});
    // The count is of shortcuts, not of rows: three entries now share ⌘S and still make one clash.
    EXPECT_EQ(ShortcutOverviewModel::clashCount(rows), 1);
    EXPECT_EQ(ShortcutOverviewModel::footer(rows), QStringLiteral("One shortcut is used twice."));

    bar.menus[0].items.append(overviewItem(QStringLiteral("Quit"), QStringLiteral("q")));
    bar.menus[1].items.append(overviewItem(QStringLiteral("Leave"), QStringLiteral("q")));
    rows = ShortcutOverviewModel::rows(bar, {});
    // ⌘S and ⌘Q are now both shared, which brings the count to two and changes the sentence to its
    // plural form.
    EXPECT_EQ(ShortcutOverviewModel::footer(rows), QStringLiteral("2 shortcuts are used more than once."));

    // A filter that leaves one of two still counts their shortcut.
    rows = ShortcutOverviewModel::rows(bar, QStringLiteral("leave"));
    // Leave keeps its clash mark although Quit is filtered out, so the marks must be set over the
    // whole bar before the search is applied. Marking afterwards would find a single ⌘Q and no
    // clash.
    EXPECT_EQ(listed(rows), QStringList{"⌘Q Leave, Document [clash]"});
    EXPECT_EQ(ShortcutOverviewModel::footer(rows), QStringLiteral("One shortcut is used twice."));
}

TEST(ShortcutOverviewModel, KeysStandInCodePointOrderAndModifiersByTheirSymbols)
{
    MenuBar bar;
    bar.menus = {ApplicationMenu{QStringLiteral("m"), QStringLiteral("Menu"),
                                 {overviewItem(QStringLiteral("Option"), QStringLiteral("p"), true, false, true),
                                  overviewItem(QStringLiteral("Command"), QStringLiteral("p")),
                                  overviewItem(QStringLiteral("Control"), QStringLiteral("p"), true, false, false, true),
                                  overviewItem(QStringLiteral("Shift"), QStringLiteral("p"), true, true),
                                  overviewItem(QStringLiteral("Letter"), QStringLiteral("a")),
                                  overviewItem(QStringLiteral("Digit"), QStringLiteral("1")),
                                  overviewItem(QStringLiteral("Settings…"), QStringLiteral(",")),
                                  // Decomposed and composed é are one key.
                                  overviewItem(QStringLiteral("Composed"), QStringLiteral("\u00E9")),
                                  overviewItem(QStringLiteral("Decomposed"), QStringLiteral("e\u0301")),
                                  overviewItem(QStringLiteral("Greek"), QStringLiteral("α"))}}};
    // Index 6 is the Settings… entry in the list above. Adding or moving entries before it means
    // changing this number too.
    bar.menus[0].items[6].kind = MenuItemKind::system(SystemMenuAction::settings);
    QStringList titles;
    for (const ShortcutOverviewModel::Row &row : ShortcutOverviewModel::rows(bar, {}))
        titles.append(row.title);
    // The keys run "," (U+002C), "1" (U+0031), "A" (U+0041), "P" (U+0050), "É" (U+00C9) and "Α"
    // (U+0391). Within P the symbols decide: ⇧ U+21E7, ⌃ U+2303, ⌘ U+2318, ⌥ U+2325. The
    // decomposed é has to be composed first, or it would sort under E, ahead of P.
    EXPECT_EQ(titles, (QStringList{"Settings…", "Digit", "Letter", "Shift", "Control", "Command", "Option",
                                   "Composed", "Decomposed", "Greek"}));
    EXPECT_TRUE(ShortcutOverviewModel::rows(bar, QStringLiteral("settings")).first().isSystem);
}

TEST(ShortcutOverviewModel, TheFilterLowerCasesButNeitherTrimsNorFoldsAccents)
{
    MenuBar bar = MenuBar::standard();
    bar.menus[1].items.append(overviewItem(QStringLiteral("Café"), QStringLiteral("k")));
    bar.menus[1].items.append(overviewItem(QStringLiteral("Two Words"), QStringLiteral("j")));
    bar.menus[1].items.append(overviewItem(QStringLiteral("Off"), QStringLiteral("o")));
    // A disabled entry still holds its shortcut, so it must stay in the list; the search for "off"
    // below relies on it.
    bar.menus[1].items.last().isEnabled = false;
    bar.menus[1].items.append(overviewItem(QStringLiteral("Spell"), QStringLiteral("l"), true, false, true));
    struct Case {
        QString search;
        QStringList titles;
    };
    // "edit" finds six entries through their menu's title, not their own. A single space is
    // searched as it stands and finds the titles that contain one; trimmed, it would be an empty
    // search and list everything. "caf" finds Café but "cafe" does not, because é is not treated
    // as e.
    const QList<Case> cases{
        {QStringLiteral("QUIT"), {"Quit"}},
        {QStringLiteral("edit"), {"Select All", "Copy", "Paste", "Cut", "Redo", "Undo"}},
        {QStringLiteral("⌥"), {"Spell"}},
        {QStringLiteral("ctrl+alt"), {"Spell"}},
        {QStringLiteral("q"), {"Quit"}},
        {QStringLiteral("caf"), {"Café"}},
        {QStringLiteral("cafe"), {}},
        {QStringLiteral(" "), {"Select All", "Two Words", "Page Setup…"}},
        {QStringLiteral("off"), {"Off"}},
        {QStringLiteral("xyz"), {}},
    };
    for (const Case &test : cases) {
        QStringList titles;
        for (const ShortcutOverviewModel::Row &row : ShortcutOverviewModel::rows(bar, test.search))
            titles.append(row.title);
        EXPECT_EQ(titles, test.titles) << test.search.toStdString();
    }
    // The standard bar gives 11 rows and the four entries added above make 15. All of them use
    // Command, so the symbol and the written form, in either case, match the full list.
    EXPECT_EQ(ShortcutOverviewModel::rows(bar, QStringLiteral("⌘")).size(), 15);
    EXPECT_EQ(ShortcutOverviewModel::rows(bar, QStringLiteral("CTRL+")).size(), 15);
}

TEST(ShortcutOverviewModel, EmptyStatesAndTheFooterCount)
{
    // The texts for an empty list depend on the search alone: without one the list has nothing to
    // show yet, with one nothing matched, and the description quotes the search as typed.
    EXPECT_EQ(ShortcutOverviewModel::emptyTitle({}), QStringLiteral("No shortcuts yet"));
    EXPECT_EQ(ShortcutOverviewModel::emptyDescription({}), QStringLiteral("Give a menu entry a shortcut and it appears here."));
    EXPECT_EQ(ShortcutOverviewModel::emptyTitle(QStringLiteral("xyz")), QStringLiteral("Nothing matches"));
    EXPECT_EQ(ShortcutOverviewModel::emptyDescription(QStringLiteral("xyz")), QStringLiteral("No shortcut or command matches “xyz”."));
    // Zero takes the plural, and a single row further down takes the singular "1 shortcut".
    EXPECT_EQ(ShortcutOverviewModel::footer({}), QStringLiteral("0 shortcuts, none of them clashing."));
    MenuBar bar;
    bar.menus = {ApplicationMenu{QStringLiteral("m"), QStringLiteral("Menu"), {overviewItem(QStringLiteral("One"), QStringLiteral("o"))}}};
    EXPECT_EQ(ShortcutOverviewModel::footer(ShortcutOverviewModel::rows(bar, {})), QStringLiteral("1 shortcut, none of them clashing."));
    EXPECT_TRUE(ShortcutOverviewModel::rows(MenuBar(), {}).isEmpty());
}

} // namespace
} // namespace brevastol::test
