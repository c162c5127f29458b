/*
 * Checks how a stored shortcut becomes a Qt key sequence and how it reads as text on this desktop.
 * Both go through tables of stored shortcut and expected text: keySequence is compared in Qt's
 * portable form, shortcutText directly. The two differ in that the stored control key is Meta in
 * portable text and Super for the reader, and in that a key without a sequence still gives text.
 * The default shortcuts of the system commands then go through both.
 */
#include "Menus/MenuKeySequence.h"
#include "Menus/MenuShortcut.h"
#include "Menus/SystemMenuAction.h"

#include <gtest/gtest.h>

using namespace brevastol;

namespace {

MenuShortcut shortcut(const QString &key, bool command, bool shift = false, bool option = false, bool control = false)
{
    return MenuShortcut{key, command, shift, option, control};
}

QString portable(const MenuShortcut &given)
{
    // Portable text is the same on each platform and in each language; native text would make the
    // expected strings depend on where the test runs.
    return keySequence(given).toString(QKeySequence::PortableText);
}

} // namespace

TEST(MenuKeySequence, CommandIsControlControlIsMetaOptionIsAlt)
{
    // Each flag maps on its own: "f" with command and control gives Meta for control and Ctrl for
    // command. Single private code points stand for keys without a character, with F1 at 0xF704
    // and F12 eleven further on at 0xF70F.
    const struct {
        MenuShortcut shortcut;
        const char *expected;
    } table[] = {
        {shortcut(QStringLiteral("q"), true), "Ctrl+Q"},
        {shortcut(QStringLiteral("z"), true, true), "Ctrl+Shift+Z"},
        {shortcut(QStringLiteral("h"), true, false, true), "Ctrl+Alt+H"},
        {shortcut(QStringLiteral("f"), true, false, false, true), "Meta+Ctrl+F"},
        {shortcut(QStringLiteral("k"), true, true, true, true), "Meta+Ctrl+Alt+Shift+K"},
        // No modifier at all: the bare key.
        {shortcut(QStringLiteral("k"), false), "K"},
        {shortcut(QStringLiteral(","), true), "Ctrl+,"},
        {shortcut(QStringLiteral("+"), true), "Ctrl++"},
        {shortcut(QStringLiteral("1"), true), "Ctrl+1"},
        // A letter stored in upper case is the same key.
        {shortcut(QStringLiteral("S"), true), "Ctrl+S"},
        {shortcut(QStringLiteral("ö"), true), "Ctrl+Ö"},
        // The keys that type nothing, as the recorder stores them.
        {shortcut(QStringLiteral("\r"), true), "Ctrl+Return"},
        {shortcut(QStringLiteral("\t"), false), "Tab"},
        {shortcut(QStringLiteral(" "), true), "Ctrl+Space"},
        {shortcut(QString(QChar(0x7F)), true), "Ctrl+Backspace"},
        {shortcut(QString(QChar(0xF728)), false), "Del"},
        {shortcut(QString(QChar(0xF700)), true), "Ctrl+Up"},
        {shortcut(QString(QChar(0xF703)), false, true), "Shift+Right"},
        {shortcut(QString(QChar(0xF704)), false), "F1"},
        {shortcut(QString(QChar(0xF70F)), false), "F12"},
        {shortcut(QString(QChar(0xF72C)), false), "PgUp"},
    };
    for (const auto &row : table)
        EXPECT_EQ(portable(row.shortcut), QString::fromUtf8(row.expected)) << row.shortcut.key.toStdString();
}

TEST(MenuKeySequence, KeysThatAreNoKeyGiveNoShortcut)
{
    // A key must be one known character. "F5" spelled out is two, and the emoji is two UTF-16
    // units in a QString. Command is set each time, which shows that a modifier alone gives no
    // sequence.
    for (const QString &key : {QString(), QStringLiteral("ab"), QStringLiteral("F5"), QString(QChar(0x01)),
                               QString(QChar(0xE000)), QStringLiteral("😀")})
        EXPECT_TRUE(keySequence(shortcut(key, true)).isEmpty()) << key.toStdString();
}

TEST(MenuKeySequence, EveryStandardShortcutHasAKey)
{
    for (const SystemMenuAction action : allSystemMenuActions()) {
        // Commands without a default are passed over. A count of 1 means one key press with its
        // modifiers, not a series of presses.
        if (const std::optional<MenuShortcut> standard = defaultShortcut(action))
            EXPECT_EQ(keySequence(*standard).count(), 1) << rawValue(action).toStdString();
    }
}

TEST(MenuKeySequence, ShortcutsReadAsThisDesktopWritesThem)
{
    const struct {
        MenuShortcut shortcut;
        const char *expected;
    } table[] = {
        {shortcut(QStringLiteral("q"), true), "Ctrl+Q"},
        {shortcut(QStringLiteral("p"), true, true), "Ctrl+Shift+P"},
        {shortcut(QStringLiteral("h"), true, false, true), "Ctrl+Alt+H"},
        // The stored control key is the one this desktop calls Super.
        {shortcut(QStringLiteral("f"), true, false, false, true), "Super+Ctrl+F"},
        {shortcut(QStringLiteral("k"), true, true, true, true), "Super+Ctrl+Alt+Shift+K"},
        {shortcut(QStringLiteral("k"), false), "K"},
        {shortcut(QStringLiteral(","), true), "Ctrl+,"},
        {shortcut(QStringLiteral("\r"), true), "Ctrl+Return"},
        {shortcut(QString(QChar(0xF700)), true, true), "Ctrl+Shift+Up"},
        {shortcut(QString(QChar(0xF704)), false), "F1"},
        {shortcut(QString(QChar(0x7F)), true), "Ctrl+Backspace"},
        // Keys that give no key sequence still read, after the modifiers.
        {shortcut(QStringLiteral("ab"), true), "Ctrl+AB"},
        {shortcut(QString(), true, true), "Ctrl+Shift+"},
        {shortcut(QStringLiteral("ab"), false, false, false, true), "Super+AB"},
    };
    for (const auto &row : table)
        EXPECT_EQ(shortcutText(row.shortcut), QString::fromUtf8(row.expected)) << row.expected;
    // No symbol of another desktop in any standard shortcut.
    for (const SystemMenuAction action : allSystemMenuActions()) {
        if (const std::optional<MenuShortcut> standard = defaultShortcut(action)) {
            const QString text = shortcutText(*standard);
            // Holds as long as each default uses command and none uses control, which would put
            // Super+ in front.
            EXPECT_TRUE(text.startsWith(QStringLiteral("Ctrl+"))) << text.toStdString();
            for (const QChar symbol : {QChar(0x2318), QChar(0x2325), QChar(0x2303), QChar(0x21E7)})
                EXPECT_FALSE(text.contains(symbol)) << text.toStdString();
        }
    }
}
