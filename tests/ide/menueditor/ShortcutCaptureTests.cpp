/*
 * Checks how a pressed key and its modifiers become a menu shortcut, and how that shortcut becomes
 * a key sequence again. decide() gets a Qt key with the modifiers held and answers with an
 * outcome, which for a capture carries a MenuShortcut. The first three tests go one way, from key
 * to stored character: ordinary characters, keys that must not be stored, and special keys. The
 * last goes round: a stored shortcut passes through keySequence(), and pressing the result must
 * give the same shortcut back. Three of the four tests run over the same sixteen modifier
 * combinations.
 */
#include "Menus/MenuKeySequence.h"
#include "menueditor/ShortcutCapture.h"

#include <gtest/gtest.h>

namespace brevastol::test {
namespace {

using Outcome = ShortcutCapture::Outcome;

// Every combination of the four modifiers a shortcut stores, with the flags it gives.
struct ModifierCombination {
    Qt::KeyboardModifiers qt;
    bool command, shift, option, control;
};

// Counts from 0 to 15 and reads one modifier from each bit. For bits = 9, which is 1 + 8, command
// and control are set, so qt becomes ControlModifier | MetaModifier.
QList<ModifierCombination> everyModifierCombination()
{
    QList<ModifierCombination> combinations;
    for (int bits = 0; bits < 16; ++bits) {
        ModifierCombination combination{{}, bool(bits & 1), bool(bits & 2), bool(bits & 4), bool(bits & 8)};
        // Command goes with Qt's Control modifier and control with Qt's Meta. The pairs must not
        // be swapped: the tests press the keys in qt and expect the flags.
        if (combination.command)
            combination.qt |= Qt::ControlModifier;
        if (combination.shift)
            combination.qt |= Qt::ShiftModifier;
        if (combination.option)
            combination.qt |= Qt::AltModifier;
        if (combination.control)
            combination.qt |= Qt::MetaModifier;
        combinations.append(combination);
    }
    return combinations;
}

TEST(ShortcutCapture, CharactersAreCapturedInLowerCaseUnderEveryModifierCombination)
{
    // Qt's codes for letters are the upper-case code points, so Greek alpha goes in as 0x0391 and
    // must be stored as 0x03B1. Capital sigma has two lower-case forms, and the table settles on
    // the one that is not final.
    struct Case {
        const char *name;
        int key;
        QString stored;
    };
    const QList<Case> cases{
        {"Latin letter", Qt::Key_K, QStringLiteral("k")},
        {"digit", Qt::Key_1, QStringLiteral("1")},
        {"shifted digit", Qt::Key_Exclam, QStringLiteral("!")},
        {"comma", Qt::Key_Comma, QStringLiteral(",")},
        {"Latin letter with accent", Qt::Key_Eacute, QStringLiteral("é")},
        {"Greek alpha", 0x0391, QStringLiteral("α")},
        {"Greek final sigma's capital", 0x03A3, QStringLiteral("σ")},
        {"Cyrillic", 0x0416, QStringLiteral("ж")},
        {"CJK ideograph", 0x6F22, QStringLiteral("漢")},
        {"Hiragana", 0x3042, QStringLiteral("あ")},
        {"space", Qt::Key_Space, QStringLiteral(" ")},
    };
    for (const Case &test : cases) {
        for (const ModifierCombination &combination : everyModifierCombination()) {
            MenuShortcut expected;
            expected.key = test.stored;
            expected.command = combination.command;
            expected.shift = combination.shift;
            expected.option = combination.option;
            expected.control = combination.control;
            // The keypad flag is added to each press but has no place in a MenuShortcut, so it
            // must not change the decision. "!" is also tried without Shift: the shift flag
            // follows the modifiers held, not the character.
            EXPECT_EQ(ShortcutCapture::decide(test.key, combination.qt | Qt::KeypadModifier),
                      (ShortcutCapture::Decision{Outcome::capture, expected}))
                << test.name << " with modifiers " << int(combination.qt);
        }
    }
}

TEST(ShortcutCapture, EscapeAlwaysCancelsAndKeysThatTypeNothingPassOn)
{
    for (const ModifierCombination &combination : everyModifierCombination()) {
        EXPECT_EQ(ShortcutCapture::decide(Qt::Key_Escape, combination.qt).outcome, Outcome::cancel);
        // A number in the character range is not enough for a capture: 0x1F is a control character
        // and 0xE000 a private-use code point. The whole decision is compared with an empty one,
        // so no shortcut may come along with it either.
        for (const int key : {int(Qt::Key_Shift), int(Qt::Key_Control), int(Qt::Key_Meta), int(Qt::Key_Alt),
                              int(Qt::Key_AltGr), int(Qt::Key_CapsLock), int(Qt::Key_NumLock), int(Qt::Key_Super_L),
                              int(Qt::Key_Hyper_R), int(Qt::Key_Mode_switch), int(Qt::Key_Dead_Acute),
                              int(Qt::Key_Dead_Circumflex), int(Qt::Key_Dead_Diaeresis), int(Qt::Key_unknown),
                              int(Qt::Key_Print), int(Qt::Key_VolumeUp), 0, 0x1F, 0xE000}) {
            EXPECT_EQ(ShortcutCapture::decide(key, combination.qt), ShortcutCapture::Decision{}) << std::hex << key;
        }
    }
}

TEST(ShortcutCapture, SpecialKeysAreStoredAsTheCharactersKeySequenceReadsBack)
{
    // Function keys count up from 0xF704: F12 is 0xF704 + 11 = 0xF70F and F35 is 0xF704 + 34 =
    // 0xF726. Return and Enter keep separate characters, so they stay two different shortcuts.
    struct Case {
        int key;
        char16_t stored;
        const char *shown;
    };
    const QList<Case> cases{
        {Qt::Key_Up, 0xF700, "Up"},         {Qt::Key_Down, 0xF701, "Down"},     {Qt::Key_Left, 0xF702, "Left"},
        {Qt::Key_Right, 0xF703, "Right"},   {Qt::Key_F1, 0xF704, "F1"},         {Qt::Key_F12, 0xF70F, "F12"},
        {Qt::Key_F35, 0xF726, "F35"},       {Qt::Key_Insert, 0xF727, "Ins"},    {Qt::Key_Delete, 0xF728, "Del"},
        {Qt::Key_Home, 0xF729, "Home"},     {Qt::Key_End, 0xF72B, "End"},       {Qt::Key_PageUp, 0xF72C, "PgUp"},
        {Qt::Key_PageDown, 0xF72D, "PgDown"}, {Qt::Key_Clear, 0xF739, "Clear"}, {Qt::Key_Help, 0xF746, "Help"},
        {Qt::Key_Return, u'\r', "Return"},  {Qt::Key_Enter, 0x03, "Enter"},     {Qt::Key_Tab, u'\t', "Tab"},
        {Qt::Key_Backtab, 0x19, "Backtab"}, {Qt::Key_Backspace, 0x7F, "Backspace"},
    };
    for (const Case &test : cases) {
        const ShortcutCapture::Decision decision = ShortcutCapture::decide(test.key, Qt::ControlModifier | Qt::ShiftModifier);
        // Stops the test when nothing was captured, because the lines below dereference the
        // optional shortcut.
        ASSERT_EQ(decision.outcome, Outcome::capture) << test.shown;
        EXPECT_EQ(decision.shortcut->key, QString(QChar(test.stored))) << test.shown;
        EXPECT_EQ(shortcutText(*decision.shortcut), QStringLiteral("Ctrl+Shift+") + QString::fromUtf8(test.shown));
        // The stored and compared text stays exact.
        EXPECT_EQ(decision.shortcut->displayText(), QStringLiteral("⇧⌘") + QString(QChar(test.stored)).toUpper());
    }
}

TEST(ShortcutCapture, StoredKeysGoToKeySequencesAndBack)
{
    QStringList keys{QStringLiteral("k"), QStringLiteral("1"), QStringLiteral(","), QStringLiteral("é"),
                     QStringLiteral("α"), QStringLiteral("漢"), QStringLiteral(" "), QStringLiteral("\r"),
                     QStringLiteral("\t"), QString(QChar(0x19)), QString(QChar(0x7F)), QString(QChar(0x03))};
    // Takes the 46 characters of this range except 0xF72A. With the twelve keys above and the two
    // below that makes 59 keys, each tried under sixteen combinations.
    for (char16_t special = 0xF700; special <= 0xF72D; ++special) {
        if (special != 0xF72A)
            keys.append(QString(QChar(special)));
    }
    keys.append(QString(QChar(0xF739)));
    keys.append(QString(QChar(0xF746)));
    for (const QString &key : std::as_const(keys)) {
        for (const ModifierCombination &combination : everyModifierCombination()) {
            MenuShortcut stored;
            stored.key = key;
            stored.command = combination.command;
            stored.shift = combination.shift;
            stored.option = combination.option;
            stored.control = combination.control;
            const QKeySequence sequence = keySequence(stored);
            // sequence[0] below needs an entry, and decide() judges a single press, so a shortcut
            // must turn into exactly one combination.
            ASSERT_EQ(sequence.count(), 1) << int(key.front().unicode());
            const QKeyCombination pressed = sequence[0];
            EXPECT_EQ(ShortcutCapture::decide(pressed.key(), pressed.keyboardModifiers()),
                      (ShortcutCapture::Decision{Outcome::capture, stored}))
                << std::hex << int(key.front().unicode()) << " with " << int(combination.qt);
        }
    }
}

} // namespace
} // namespace brevastol::test
