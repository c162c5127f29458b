/*
 * Checks the decisions behind the menu item inspector without any widgets, on the documents of a
 * MenuDesk. A test puts an item into the File menu, passes it to the logic, and reads the result
 * back from the documents, the undo labels, the run state or the tabs. The logic takes items by
 * value as the caller last saw them, so tests look an item up again after a change whenever its
 * current state matters.
 */
#include "MenuEditorTestSupport.h"

#include "workspace/MenuScriptNames.h"

#include <gtest/gtest.h>

namespace brevastol::test {
namespace {

// The helper below adds to this menu, and the tests look their items up in it, so the two must
// agree.
const QString inspectedMenu = MenuBar::WellKnown::file();

// An item of the developer's own appended to the File menu.
MenuItem addInspectedItem(MenuDesk &desk, const QString &title, MenuItemKind kind,
                          std::optional<MenuShortcut> shortcut = std::nullopt)
{
    MenuItem item;
    // The id is what later lookups go by; titles may repeat or be empty.
    item.id = MenuItem::freshId();
    item.title = title;
    item.kind = std::move(kind);
    item.shortcut = std::move(shortcut);
    MenuBar bar = desk.menuBar.value();
    for (ApplicationMenu &menu : bar.menus) {
        if (menu.id == inspectedMenu)
            menu.items.append(item);
    }
    // Set straight on the document, not through the logic, so it leaves no undo step and the
    // expected labels hold only what the test itself does.
    desk.menuBar.set(bar);
    return item;
}

// Keeps the letter's case as given, which the clash test needs in order to compare n with N.
MenuShortcut commandKey(const QString &key, bool shift = false)
{
    MenuShortcut shortcut;
    shortcut.key = key;
    shortcut.command = true;
    shortcut.shift = shift;
    return shortcut;
}

TEST(MenuItemInspectorLogic, TheItemIsLookedUpInTheOpenMenuOnly)
{
    MenuDesk desk;
    MenuItemInspectorLogic inspector = desk.inspector();
    const MenuItem cut = desk.menu(MenuBar::WellKnown::edit()).items.at(3);
    // Without an open menu or without a selected item there is nothing to look up.
    EXPECT_FALSE(inspector.selectedItem(std::nullopt, cut.id));
    EXPECT_FALSE(inspector.selectedItem(MenuBar::WellKnown::edit(), std::nullopt));
    // Cut exists, but in Edit: the lookup doesn't go on to search the other menus.
    EXPECT_FALSE(inspector.selectedItem(inspectedMenu, cut.id));
    EXPECT_FALSE(inspector.selectedItem(QStringLiteral("gone"), cut.id));
    EXPECT_EQ(inspector.selectedItem(MenuBar::WellKnown::edit(), cut.id), cut);
}

TEST(MenuItemInspectorLogic, ScriptNamesAndHints)
{
    struct Case {
        QString title;
        QString name;
    };
    // Spaces and punctuation drop out and only the first character is lowered, so "Print Report…"
    // keeps its inner R while "Über uns" becomes "überuns". A title with nothing usable gives
    // "item". Combining accents stay, and the last case starts with a letter that takes two UTF-16
    // units, so lowering one QChar at a time would miss it.
    for (const Case &test : {Case{QStringLiteral("Print Report…"), QStringLiteral("printReport")},
                             Case{QStringLiteral("2 Columns"), QStringLiteral("2Columns")},
                             Case{QStringLiteral("…!?"), QStringLiteral("item")},
                             Case{QStringLiteral("Cafe\u0301 Menu"), QStringLiteral("cafe\u0301Menu")},
                             Case{QStringLiteral("Über uns"), QStringLiteral("überuns")},
                             Case{QStringLiteral("\U00010400bc"), QStringLiteral("\U00010428bc")}}) {
        EXPECT_EQ(MenuScriptNames::scriptName(test.title), test.name) << test.title.toStdString();
    }
    EXPECT_EQ(MenuItemInspectorLogic::startHint(QStringLiteral("Print Report…")),
              QStringLiteral("Both are only how it starts, and code may change either: menu.printReport.enabled = false, "
                             "menu.printReport.checked = true"));
    // "!" gives the name "item", whose file is already taken, so the number 2 is added. Taken
    // names are listed with their "menus/" folder, but the result comes without it.
    EXPECT_EQ(MenuScriptNames::freeFileName(QStringLiteral("!"), {{QStringLiteral("menus/item.onSelect.js"), {}}}),
              QStringLiteral("item2.onSelect.js"));
}

TEST(MenuItemInspectorLogic, EveryKeystrokeOfTheTitleIsItsOwnStepAndSwitchesInARowAreOne)
{
    MenuDesk desk;
    MenuItemInspectorLogic inspector = desk.inspector();
    MenuItem item = addInspectedItem(desk, QString(), MenuItemKind::script(QStringLiteral("x.js")));
    for (const QString &typed : {QStringLiteral("N"), QStringLiteral("Ne"), QStringLiteral("New")}) {
        inspector.setTitle(item, typed);
        // Read again after each letter, because the step is named after the title in the item
        // passed in: an old copy would repeat the first label.
        item = *inspector.selectedItem(inspectedMenu, item.id);
    }
    EXPECT_EQ(item.title, QStringLiteral("New"));
    inspector.change(item, MenuItemInspectorLogic::Field::isEnabled, false);
    item = *inspector.selectedItem(inspectedMenu, item.id);
    EXPECT_FALSE(item.isEnabled);
    inspector.change(item, MenuItemInspectorLogic::Field::isEnabled, true);
    // The item passed here still says it is disabled, yet it ends up enabled. A change writes its
    // one field to the stored item and doesn't put the caller's copy back.
    inspector.change(item, MenuItemInspectorLogic::Field::isChecked, true);
    item = *inspector.selectedItem(inspectedMenu, item.id);
    EXPECT_TRUE(item.isEnabled);
    EXPECT_TRUE(item.isChecked);
    // Three steps for the letters, then a single "Change New" for all three switches, though they
    // touch two different fields.
    EXPECT_EQ(desk.undoLabels(), (QStringList{"Change ", "Change N", "Change Ne", "Change New"}));
}

TEST(MenuItemInspectorLogic, AChangeOfAnItemThatWentRecordsAndChangesNothing)
{
    MenuDesk desk;
    MenuItemInspectorLogic inspector = desk.inspector();
    MenuItem ghost;
    ghost.id = QStringLiteral("gone");
    ghost.title = QStringLiteral("Ghost");
    const MenuBar before = desk.menuBar.value();
    // No menu holds this id, so the change finds nothing to write to.
    inspector.setShortcut(ghost, commandKey(QStringLiteral("g")));
    EXPECT_EQ(desk.menuBar.value(), before);
    // The step is still recorded, with its name taken from the item passed in, as the menu bar has
    // none to offer.
    EXPECT_EQ(desk.undoLabels(), QStringList{"Change Ghost"});
}

TEST(MenuItemInspectorLogic, SwitchingBetweenFormAndScriptKeepsTheScript)
{
    MenuDesk desk({QStringLiteral("customers"), QStringLiteral("Orders")});
    MenuItemInspectorLogic inspector = desk.inspector();
    // The scripts document keys the file with its "menus/" folder, while the item's kind names the
    // file alone.
    desk.scripts.setPart(QStringLiteral("menus/report.onSelect.js"), QStringLiteral("log(1);\n"));
    MenuItem item = addInspectedItem(desk, QStringLiteral("Report"), MenuItemKind::script(QStringLiteral("report.onSelect.js")));

    inspector.chooseOpenForm(item);
    item = *inspector.selectedItem(inspectedMenu, item.id);
    // The first form is chosen in the order of the map, which compares character codes: the
    // capital O of "Orders" comes before the small c of "customers".
    EXPECT_EQ(item.kind, MenuItemKind::openForm(QStringLiteral("Orders")));
    // The file is remembered under the item's id, since the item's kind now names a form and has
    // no place for it.
    EXPECT_EQ(desk.run.previousScriptFiles().value(item.id), QStringLiteral("report.onSelect.js"));

    // No form is given to convert, so the item goes back to its remembered script.
    inspector.makeScript(item, std::nullopt);
    item = *inspector.selectedItem(inspectedMenu, item.id);
    EXPECT_EQ(item.kind, MenuItemKind::script(QStringLiteral("report.onSelect.js")));
    EXPECT_EQ(desk.scripts.value().value(QStringLiteral("menus/report.onSelect.js")), QStringLiteral("log(1);\n"));
    // Still one script: switching back neither wrote a new file nor replaced the text of the old
    // one.
    EXPECT_EQ(desk.scripts.value().size(), 1);
}

TEST(MenuItemInspectorLogic, ConvertingAFormItemWritesAScriptThatOpensIt)
{
    MenuDesk desk({QStringLiteral("Customers")});
    MenuItemInspectorLogic inspector = desk.inspector();
    // Takes the name the item would get first, so the conversion has to move on to "customers2"
    // and leave this script alone.
    desk.scripts.setPart(QStringLiteral("menus/customers.onSelect.js"), QStringLiteral("// taken\n"));
    const MenuItem item = addInspectedItem(desk, QStringLiteral("Customers…"), MenuItemKind::openForm(QStringLiteral("Customers")));
    inspector.makeScript(item, QStringLiteral("Customers"));
    EXPECT_EQ(inspector.selectedItem(inspectedMenu, item.id)->kind, MenuItemKind::script(QStringLiteral("customers2.onSelect.js")));
    // The title stands as a comment above the call, with its ellipsis, although the file name
    // drops it.
    EXPECT_EQ(desk.scripts.value().value(QStringLiteral("menus/customers2.onSelect.js")),
              QStringLiteral("// Customers…\nforms.open(\"Customers\");\n"));
    // The new script and the item's new kind are one step, so a single undo covers both.
    EXPECT_EQ(desk.undoLabels(), QStringList{"Change Customers…"});

    // The item is looked up again because the copy above still opens a form and names no script.
    inspector.openScript(*inspector.selectedItem(inspectedMenu, item.id));
    EXPECT_EQ(desk.tabs.activeTab(), EditorTab::menuScript(QStringLiteral("customers2.onSelect.js")));
}

TEST(MenuItemInspectorLogic, OpenAFormWithoutFormsChangesNothing)
{
    MenuDesk desk;
    MenuItemInspectorLogic inspector = desk.inspector();
    const MenuItem item = addInspectedItem(desk, QStringLiteral("Run"), MenuItemKind::script(QStringLiteral("run.js")));
    // The desk has no forms, so there is none to choose. The item keeps its script, no step is
    // recorded and no file is remembered.
    inspector.chooseOpenForm(item);
    EXPECT_EQ(inspector.selectedItem(inspectedMenu, item.id), item);
    EXPECT_TRUE(desk.undoLabels().isEmpty());
    EXPECT_TRUE(desk.run.previousScriptFiles().isEmpty());
}

TEST(MenuItemInspectorLogic, ClashesIgnoreLetterCaseButNotModifiers)
{
    MenuDesk desk;
    MenuItemInspectorLogic inspector = desk.inspector();
    const MenuItem newItem = addInspectedItem(desk, QStringLiteral("New"), MenuItemKind::script(QStringLiteral("a.js")),
                                              commandKey(QStringLiteral("n")));
    // The same key as New but in capitals, which has to count as a clash.
    const MenuItem other = addInspectedItem(desk, QStringLiteral("Other"), MenuItemKind::script(QStringLiteral("b.js")),
                                            commandKey(QStringLiteral("N")));
    const MenuItem shifted = addInspectedItem(desk, QStringLiteral("Shifted"), MenuItemKind::script(QStringLiteral("c.js")),
                                              commandKey(QStringLiteral("n"), true));
    const MenuItem bare = addInspectedItem(desk, QStringLiteral("Bare"), MenuItemKind::script(QStringLiteral("d.js")));
    // Each of the two names the other: an item is never reported as clashing with itself.
    EXPECT_EQ(inspector.clash(other), QStringLiteral("New in File"));
    EXPECT_EQ(inspector.clash(newItem), QStringLiteral("Other in File"));
    // Same letter, but Shift makes it a different shortcut.
    EXPECT_FALSE(inspector.clash(shifted));
    // An item without a shortcut has nothing to clash with.
    EXPECT_FALSE(inspector.clash(bare));
    // Against a standard item: ⌘Q is Quit's.
    const MenuItem quitting = addInspectedItem(desk, QStringLiteral("Leave"), MenuItemKind::script(QStringLiteral("e.js")),
                                               commandKey(QStringLiteral("q")));
    // Supplied items take part as well, and so do other menus: the new item is in File, Quit in
    // the application menu.
    EXPECT_EQ(inspector.clash(quitting), QStringLiteral("Quit in Application"));
}

TEST(MenuItemInspectorLogic, SuppliedActionsAreDescribed)
{
    EXPECT_EQ(MenuItemInspectorLogic::actionDescription(SystemMenuAction::copy), QStringLiteral("Works on whatever has the cursor"));
    EXPECT_EQ(MenuItemInspectorLogic::actionDescription(SystemMenuAction::quit), QStringLiteral("Quits the application"));
    EXPECT_EQ(MenuItemInspectorLogic::actionDescription(SystemMenuAction::zoom), QStringLiteral("Manages the windows"));
    for (const SystemMenuAction action : allSystemMenuActions()) {
        // Compared both ways: settings must have no description, and every other action must have
        // one, so an action added without a text fails here.
        EXPECT_EQ(MenuItemInspectorLogic::actionDescription(action).isEmpty(), action == SystemMenuAction::settings)
            << rawValue(action).toStdString();
    }
}

} // namespace
} // namespace brevastol::test
