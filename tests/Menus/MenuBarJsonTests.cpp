/*
 * Pins the stored form of a menu bar in both directions: the exact text that jsonData() writes and
 * what fromJSON() accepts or refuses. One example bar and its text serve as the fixed reference,
 * and small helpers wrap a fragment of JSON in an otherwise complete bar so that a case can vary
 * one detail. Refusals are expected as a BrevastolError with one fixed sentence for the user and a
 * technical detail naming the place. The last test leaves JSON aside and checks which menus are
 * fixed and where a new one goes.
 */
#include "Menus/MenuBar.h"
#include "MenuPrinting.h"
#include "Support/BrevastolError.h"

#include <gtest/gtest.h>

using namespace brevastol;

namespace {

// Compared word for word with what the error carries, so a change to that sentence has to be made
// here too.
const QString unreadable = QStringLiteral(
    "The menu could not be read. It may have been edited by hand or written by a newer version of Brevastol.");

// Pads the number with zeros to twelve decimal digits, so 2 ends in 000000000002. Fixed ids are
// needed because fresh ones would make the written text differ from run to run.
QString patternedId(int n) { return QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')); }

MenuBar exampleBar()
{
    // Holds one item of each kind, one item with a shortcut and three without, and one whose two
    // flags are the reverse of the others. It has to stay in step with exampleText, since each is
    // checked against the other.
    return MenuBar{{
        ApplicationMenu{MenuBar::WellKnown::application(), QStringLiteral("Application"),
                        {MenuItem{patternedId(1), QStringLiteral("Quit"), MenuItemKind::system(SystemMenuAction::quit),
                                  MenuShortcut{QStringLiteral("q"), true, false, false, false}, true, false}}},
        ApplicationMenu{MenuBar::WellKnown::file(), QStringLiteral("File"),
                        {MenuItem{patternedId(2), QStringLiteral("Start"), MenuItemKind::openForm(QStringLiteral("Start")),
                                  std::nullopt, true, false},
                         MenuItem{patternedId(3), QString(), MenuItemKind::separator(), std::nullopt, true, false},
                         MenuItem{patternedId(4), QStringLiteral("Item"), MenuItemKind::script(QStringLiteral("item.onSelect.js")),
                                  std::nullopt, false, true}}},
    }};
}

// The comparison is exact, so layout counts: two spaces per level, a space on both sides of the
// colon, members in alphabetical order, an empty object as {} and no line break at the end. An
// item without a shortcut has no "shortcut" member at all, rather than a null.
const char *exampleText = R"({
  "menus" : [
    {
      "id" : "menu.application",
      "items" : [
        {
          "id" : "00000000-0000-4000-8000-000000000001",
          "isChecked" : false,
          "isEnabled" : true,
          "kind" : {
            "system" : {
              "_0" : "quit"
            }
          },
          "shortcut" : {
            "command" : true,
            "control" : false,
            "key" : "q",
            "option" : false,
            "shift" : false
          },
          "title" : "Quit"
        }
      ],
      "title" : "Application"
    },
    {
      "id" : "menu.file",
      "items" : [
        {
          "id" : "00000000-0000-4000-8000-000000000002",
          "isChecked" : false,
          "isEnabled" : true,
          "kind" : {
            "openForm" : {
              "_0" : "Start"
            }
          },
          "title" : "Start"
        },
        {
          "id" : "00000000-0000-4000-8000-000000000003",
          "isChecked" : false,
          "isEnabled" : true,
          "kind" : {
            "separator" : {}
          },
          "title" : ""
        },
        {
          "id" : "00000000-0000-4000-8000-000000000004",
          "isChecked" : true,
          "isEnabled" : false,
          "kind" : {
            "script" : {
              "file" : "item.onSelect.js"
            }
          },
          "title" : "Item"
        }
      ],
      "title" : "File"
    }
  ]
})";

// One menu holding one item whose JSON is `item`.
QByteArray barWithItem(const char *item)
{
    // The menu id and title are fixed so that a complaint can only concern the item, whose path is
    // then menus[0].items[0].
    return QByteArray(R"({"menus":[{"id":"m","title":"M","items":[)") + item + "]}]}";
}

QByteArray item(const char *kind, const char *extra = "")
{
    // `extra` is pasted in straight after the kind, so it must begin with its own comma, as in
    // ,"shortcut":null. `kind` is raw JSON as well, which lets a case pass something that is not
    // an object.
    return QByteArray(R"({"id":"i","title":"T","isEnabled":true,"isChecked":false,"kind":)") + kind + extra + "}";
}

} // namespace

TEST(MenuBar, WritesTheFileExactly)
{
    // Both sides become QString so that a mismatch is printed as readable text. The next line
    // reads the same text back, so writer and reader cannot drift apart together unnoticed.
    EXPECT_EQ(QString::fromUtf8(exampleBar().jsonData()), QString::fromUtf8(exampleText));
    EXPECT_EQ(MenuBar::fromJSON(exampleText), exampleBar());
}

TEST(MenuBar, RoundTrips)
{
    // The additions aim at what is easily lost: a slash, a quotation mark and a check mark in
    // titles, a shortcut with its modifiers set the opposite way from the example, reversed flags,
    // an empty title and a menu without items.
    MenuBar custom = MenuBar::standard();
    custom.menus.insert(custom.indexForNewMenu(),
                        ApplicationMenu{QStringLiteral("own"), QStringLiteral("Tools / Extras ✓"),
                                        {MenuItem{MenuItem::freshId(), QStringLiteral("Run \"it\""),
                                                  MenuItemKind::script(QStringLiteral("run/it.onSelect.js")),
                                                  MenuShortcut{QStringLiteral("R"), false, true, true, true}, false, true}}});
    custom.menus.append(ApplicationMenu{QStringLiteral("empty"), QString(), {}});
    for (const MenuBar &bar : {MenuBar{}, MenuBar::standard(), custom, exampleBar()}) {
        const QByteArray data = bar.jsonData();
        EXPECT_EQ(MenuBar::fromJSON(data), bar);
        // Equal bars alone would not show a change in formatting, so reading and writing again
        // must also give the same bytes.
        EXPECT_EQ(MenuBar::fromJSON(data).jsonData(), data);
    }
    EXPECT_EQ(MenuBar{}.jsonData(), QByteArray(R"({
  "menus" : []
})"));
    EXPECT_TRUE(custom.jsonData().contains("\"Tools / Extras ✓\"")) << "\"/\" is not escaped";
}

TEST(MenuBar, ReadsWhatTheFormAllows)
{
    const MenuItem plain{QStringLiteral("i"), QStringLiteral("T"), MenuItemKind::separator(), std::nullopt, true, false};
    // The two counts use EXPECT because ASSERT cannot be used in a function that returns a value.
    // value(0) goes with that: on an empty list it gives a default item, so the comparison fails
    // without an access out of range.
    const auto onlyItem = [](const QByteArray &data) {
        const MenuBar bar = MenuBar::fromJSON(data);
        EXPECT_EQ(bar.menus.size(), 1);
        EXPECT_EQ(bar.menus.value(0).items.size(), 1);
        return bar.menus.value(0).items.value(0);
    };
    // These five all read as the same item. An unknown member beside the kind, inside its value or
    // beside the item's own members is ignored, and a null shortcut counts as none.
    EXPECT_EQ(onlyItem(barWithItem(item(R"({"separator":{}})"))), plain);
    EXPECT_EQ(onlyItem(barWithItem(item(R"({"separator":{},"note":1})"))), plain);
    EXPECT_EQ(onlyItem(barWithItem(item(R"({"separator":{"ignored":true}})"))), plain);
    EXPECT_EQ(onlyItem(barWithItem(item(R"({"separator":{}})", R"(,"shortcut":null)"))), plain);
    EXPECT_EQ(onlyItem(barWithItem(item(R"({"separator":{}})", R"(,"comment":"x","more":[1,2])"))), plain);

    MenuItem withShortcut = plain;
    // The enumerator has a trailing underscore because delete is a C++ keyword, but the stored
    // name is plain "delete".
    withShortcut.kind = MenuItemKind::system(SystemMenuAction::delete_);
    withShortcut.shortcut = MenuShortcut{QStringLiteral("⌫"), false, false, false, true};
    EXPECT_EQ(onlyItem(barWithItem(item(R"({"system":{"_0":"delete","x":0}})",
                                        R"(,"shortcut":{"shift":false,"option":false,"key":"⌫","control":true,"command":false,"extra":1})"))),
              withShortcut);

    // White space around the object and an unknown member at the top are accepted as well,
    // whatever number "version" holds.
    EXPECT_EQ(MenuBar::fromJSON(" \n{ \"menus\" : [ ] , \"version\" : 9 }\n "), MenuBar{});
}

TEST(MenuBar, RefusesDamagedFilesWithOneSentence)
{
    // Grouped from the outside in: broken JSON, the top level, menus, items, kinds and shortcuts.
    // Where the path is part of the expected text, it shows how deep the reader had got. A kind
    // needs exactly one known key, so {}, an unknown name, two kinds at once and "Separator" with
    // a capital all end in the same complaint. Names of system actions are compared with case too,
    // which is why "Quit" is refused.
    const struct {
        QByteArray data;
        const char *detail; // part of the technical detail
    } cases[] = {
        {"", "not valid JSON"},
        {"{\"menus\":[", "not valid JSON"},
        {"{\"menus\":[]} x", "not valid JSON"},
        {"[]", "top level is not an object"},
        {"{}", "The required member \"menus\" is missing"},
        {R"({"menus":{}})", "menus: Expected an array but found an object"},
        {R"({"menus":[3]})", "menus[0]: Expected an object but found a number"},
        {R"({"menus":[{"title":"M","items":[]}]})", "menus[0]: The required member \"id\" is missing"},
        {R"({"menus":[{"id":"m","items":[]}]})", "The required member \"title\" is missing"},
        {R"({"menus":[{"id":"m","title":"M"}]})", "The required member \"items\" is missing"},
        {R"({"menus":[{"id":"m","title":7,"items":[]}]})", "menus[0].title: Expected a string but found a number"},
        {R"({"menus":[{"id":null,"title":"M","items":[]}]})", "menus[0]: The required member \"id\" is null"},
        {R"({"menus":[{"id":"m","title":"M","items":null}]})", "menus[0]: The required member \"items\" is null"},
        {barWithItem(R"({"id":"i","title":"T","isEnabled":true,"kind":{"separator":{}}})"),
         "menus[0].items[0]: The required member \"isChecked\" is missing"},
        {barWithItem(R"({"id":"i","title":"T","isEnabled":1,"isChecked":false,"kind":{"separator":{}}})"),
         "menus[0].items[0].isEnabled: Expected true or false but found a number"},
        {barWithItem(R"({"id":"i","title":"T","isEnabled":true,"isChecked":false})"), "The required member \"kind\" is missing"},
        {barWithItem(R"({"title":"T","isEnabled":true,"isChecked":false,"kind":{"separator":{}}})"), "The required member \"id\" is missing"},
        {barWithItem(R"({"id":"i","isEnabled":true,"isChecked":false,"kind":{"separator":{}}})"), "The required member \"title\" is missing"},
        {barWithItem(item(R"("separator")")), "menus[0].items[0].kind: Expected an object but found a string"},
        {barWithItem(item(R"({})")), "menus[0].items[0].kind: Invalid number of keys found, expected one."},
        {barWithItem(item(R"({"note":{}})")), "Invalid number of keys found, expected one."},
        {barWithItem(item(R"({"openForm":{"_0":"A"},"script":{"file":"b.js"}})")), "Invalid number of keys found, expected one."},
        {barWithItem(item(R"({"Separator":{}})")), "Invalid number of keys found, expected one."},
        {barWithItem(item(R"({"system":{"_0":"Quit"}})")), "kind.system._0: Cannot initialize SystemMenuAction from invalid String value Quit"},
        {barWithItem(item(R"({"system":{"_0":"newCommand"}})")), "invalid String value newCommand"},
        {barWithItem(item(R"({"system":{"_0":5}})")), "kind.system._0: Expected a string but found a number"},
        {barWithItem(item(R"({"system":"quit"})")), "kind.system: Expected an object but found a string"},
        {barWithItem(item(R"({"openForm":{}})")), "kind.openForm: The required member \"_0\" is missing"},
        {barWithItem(item(R"({"openForm":"A"})")), "Expected an object"},
        {barWithItem(item(R"({"script":{"_0":"a.js"}})")), "kind.script: The required member \"file\" is missing"},
        {barWithItem(item(R"({"separator":null})")), "kind: The required member \"separator\" is null"},
        {barWithItem(item(R"({"separator":{}})", R"(,"shortcut":"⌘Q")")), "shortcut: Expected an object but found a string"},
        {barWithItem(item(R"({"separator":{}})", R"(,"shortcut":{"key":"q","command":true,"shift":false,"option":false,"control":"no"})")),
         "shortcut.control: Expected true or false but found a string"},
        {barWithItem(item(R"({"separator":{}})", R"(,"shortcut":{"key":1,"command":true,"shift":false,"option":false,"control":false})")),
         "shortcut.key: Expected a string but found a number"},
    };
    for (const auto &c : cases) {
        try {
            const MenuBar bar = MenuBar::fromJSON(c.data);
            // Reached only if nothing was thrown. ADD_FAILURE records the problem and goes on, so
            // the other damaged texts are still tried.
            ADD_FAILURE() << "read without complaint: " << c.data.constData();
        } catch (const BrevastolError &error) {
            // The user's sentence is the same for each kind of damage and has no arguments, script
            // file or line. What sets the cases apart is the technical detail alone.
            EXPECT_EQ(error.englishMessage(), unreadable);
            EXPECT_EQ(error.englishFormat(), unreadable);
            EXPECT_TRUE(error.arguments().isEmpty());
            EXPECT_FALSE(error.scriptFile());
            EXPECT_FALSE(error.scriptLine());
            // Asserted rather than expected, because the next line dereferences it.
            ASSERT_TRUE(error.technicalDetail()) << c.data.constData();
            EXPECT_TRUE(error.technicalDetail()->contains(QString::fromUtf8(c.detail)))
                << c.data.constData() << "\n  detail: " << error.technicalDetail()->toStdString();
        }
    }
}

TEST(MenuBar, EveryShortcutKeyIsRequired)
{
    // The five members written for a shortcut. Each round takes one away and leaves the other four
    // valid, so the complaint can only be about that one.
    const QStringList keys{QStringLiteral("command"), QStringLiteral("control"), QStringLiteral("key"),
                           QStringLiteral("option"), QStringLiteral("shift")};
    for (const QString &missing : keys) {
        QJsonObject shortcut = MenuShortcut{QStringLiteral("q"), true, false, false, false}.toJson();
        shortcut.remove(missing);
        // The quit item is valid before the damaged shortcut goes in.
        QJsonObject itemJson = MenuItem::system(SystemMenuAction::quit).toJson();
        itemJson.insert(QStringLiteral("shortcut"), shortcut);
        MenuBar bar = MenuBar::standard();
        QJsonObject json = bar.toJson();
        // Qt's JSON containers are values, so menus, first and items are copies, and changing them
        // leaves json untouched. They are put back from the inside out: items into first, first
        // into menus, menus into json. Leaving out one of these steps would lose the added item,
        // and the text would then be read without complaint.
        QJsonArray menus = json.value(QStringLiteral("menus")).toArray();
        QJsonObject first = menus.at(0).toObject();
        QJsonArray items = first.value(QStringLiteral("items")).toArray();
        items.append(itemJson);
        first.insert(QStringLiteral("items"), items);
        menus.replace(0, first);
        json.insert(QStringLiteral("menus"), menus);
        try {
            MenuBar::fromJSON(QJsonDocument(json).toJson());
            ADD_FAILURE() << "a shortcut without " << missing.toStdString() << " was read";
        } catch (const BrevastolError &error) {
            EXPECT_EQ(error.englishMessage(), unreadable);
            // The standard application menu already has seven items, at 0 to 6, so the one
            // appended is items[7]. Adding or removing a standard item there shifts this number.
            EXPECT_TRUE(error.technicalDetail()->contains(QStringLiteral("menus[0].items[7].shortcut: The required member \"%1\" is missing").arg(missing)))
                << error.technicalDetail()->toStdString();
        }
    }
}

TEST(MenuBar, TheSentenceIsTranslated)
{
    try {
        MenuBar::fromJSON("nonsense");
        // Without it the test would pass silently if the text were accepted.
        FAIL();
    } catch (const BrevastolError &error) {
        EXPECT_EQ(error.message(), unreadable) << "English by default";
        // description() carries the technical detail too, whereas message() is exactly the
        // sentence for the user.
        EXPECT_TRUE(error.description().contains(QStringLiteral("not valid JSON")));
    }
}

TEST(MenuBar, MenuRolesAndPlaceForNewMenus)
{
    const MenuBar standard = MenuBar::standard();
    // The standard bar has five menus with Window at 3 and Help at 4, so a new one goes in just
    // before Window.
    EXPECT_EQ(standard.indexForNewMenu(), 3);
    MenuBar none = standard;
    // Takes out both Window and Help. With no fixed menu left the new one goes to the end, which
    // is again 3, and for an empty bar the end is 0.
    none.menus.remove(3, 2);
    EXPECT_EQ(none.indexForNewMenu(), 3);
    EXPECT_EQ(MenuBar{}.indexForNewMenu(), 0);
    MenuBar helpFirst = standard;
    // The swap puts Help at 3 and Window at 4, and the move then brings Help to 1. The new menu
    // goes before the first fixed one, whichever of the two that is, so 1 is expected and not the
    // place before Window.
    helpFirst.menus.swapItemsAt(3, 4);
    helpFirst.menus.move(3, 1);
    ASSERT_EQ(helpFirst.menus.at(1).id, MenuBar::WellKnown::help());
    EXPECT_EQ(helpFirst.indexForNewMenu(), 1);

    QStringList fixed;
    for (const ApplicationMenu &menu : standard.menus) {
        if (menu.isFixedByTheSystem())
            fixed << menu.id;
    }
    EXPECT_EQ(fixed, (QStringList{QStringLiteral("menu.window"), QStringLiteral("menu.help")}));
    // The id decides, not the title: a menu called "Window" with an id other than "menu.window"
    // belongs to the developer.
    EXPECT_FALSE((ApplicationMenu{QStringLiteral("Window"), QStringLiteral("Window"), {}}.isFixedByTheSystem()));
}
