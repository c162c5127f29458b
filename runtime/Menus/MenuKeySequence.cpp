#include "Menus/MenuKeySequence.h"

#include "Menus/MenuShortcut.h"

#include <optional>

namespace brevastol {

namespace {

// The private-use characters the recorder stores for keys that type nothing.
std::optional<Qt::Key> functionKey(char16_t character)
{
    constexpr char16_t firstFunctionKey = 0xF704; // F1, up to F35
    constexpr char16_t lastFunctionKey = 0xF726;
    if (character >= firstFunctionKey && character <= lastFunctionKey)
        return Qt::Key(Qt::Key_F1 + (character - firstFunctionKey));
    switch (character) {
    case 0xF700: return Qt::Key_Up;
    case 0xF701: return Qt::Key_Down;
    case 0xF702: return Qt::Key_Left;
    case 0xF703: return Qt::Key_Right;
    case 0xF727: return Qt::Key_Insert;
    case 0xF728: return Qt::Key_Delete;
    case 0xF729: return Qt::Key_Home;
    case 0xF72B: return Qt::Key_End;
    case 0xF72C: return Qt::Key_PageUp;
    case 0xF72D: return Qt::Key_PageDown;
    case 0xF739: return Qt::Key_Clear;
    case 0xF746: return Qt::Key_Help;
    default: return std::nullopt;
    }
}

std::optional<Qt::Key> keyOf(const QString &text)
{
    if (text.size() != 1)
        return std::nullopt;
    const QChar character = text.front();
    if (const std::optional<Qt::Key> special = functionKey(character.unicode()))
        return special;
    switch (character.unicode()) {
    case u'\r':
    case u'\n': return Qt::Key_Return;
    case 0x03: return Qt::Key_Enter;
    case u'\t': return Qt::Key_Tab;
    case 0x19: return Qt::Key_Backtab;
    case 0x1B: return Qt::Key_Escape;
    case 0x08:
    case 0x7F: return Qt::Key_Backspace;
    default: break;
    }
    if (character.isSurrogate() || character.category() == QChar::Other_Control
        || character.category() == QChar::Other_PrivateUse)
        return std::nullopt;
    // The key codes of letters are their upper-case characters; of everything else that
    // types a character, the character itself.
    return Qt::Key(character.toUpper().unicode());
}

Qt::KeyboardModifiers modifiersOf(const MenuShortcut &shortcut)
{
    Qt::KeyboardModifiers modifiers;
    if (shortcut.command)
        modifiers |= Qt::ControlModifier;
    if (shortcut.control)
        modifiers |= Qt::MetaModifier;
    if (shortcut.option)
        modifiers |= Qt::AltModifier;
    if (shortcut.shift)
        modifiers |= Qt::ShiftModifier;
    return modifiers;
}

} // namespace

QKeySequence keySequence(const MenuShortcut &shortcut)
{
    const std::optional<Qt::Key> key = keyOf(shortcut.key);
    if (!key)
        return {};
    return QKeySequence(QKeyCombination(modifiersOf(shortcut), *key));
}

QString shortcutText(const MenuShortcut &shortcut)
{
    // Qt has no word for the Meta key that matches this desktop's keyboards: it goes in front,
    // where Qt puts Meta, and Qt writes the rest.
    MenuShortcut withoutSuper = shortcut;
    withoutSuper.control = false;
    QString text;
    if (const QKeySequence sequence = keySequence(withoutSuper); !sequence.isEmpty()) {
        text = sequence.toString(QKeySequence::NativeText);
    } else {
        text = QKeySequence(QKeyCombination(modifiersOf(withoutSuper), Qt::Key_A)).toString(QKeySequence::NativeText);
        text.chop(1);
        text += shortcut.key.toUpper();
    }
    if (shortcut.control)
        text.prepend(QStringLiteral("Super+"));
    return text;
}

} // namespace brevastol
