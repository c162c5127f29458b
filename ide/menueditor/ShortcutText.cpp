/*
 * Words a shortcut for the menu editors: shown() takes the modifiers from displayText() and
 * appends the name keyName() gives the key.
 */
#include "menueditor/ShortcutText.h"

#include "Menus/MenuShortcut.h"

namespace brevastol::ShortcutText {

QString keyName(const QString &key)
{
    // Longer texts are upper-cased whole, and an empty key stays empty, which also keeps front()
    // below from being called on it.
    if (key.size() != 1)
        return key.toUpper();
    const char16_t character = key.front().unicode();
    // The range runs without gaps, so the number follows from the distance: 0xF704 gives F1,
    // 0xF70F gives F12 and 0xF726 gives F35.
    if (character >= 0xF704 && character <= 0xF726)
        return QStringLiteral("F") + QString::number(character - 0xF704 + 1);
    switch (character) {
    case 0xF700: return QStringLiteral("↑");
    case 0xF701: return QStringLiteral("↓");
    case 0xF702: return QStringLiteral("←");
    case 0xF703: return QStringLiteral("→");
    case 0xF727: return QStringLiteral("Ins");
    case 0xF728: return QStringLiteral("Del");
    case 0xF729: return QStringLiteral("Home");
    case 0xF72B: return QStringLiteral("End");
    case 0xF72C: return QStringLiteral("PgUp");
    case 0xF72D: return QStringLiteral("PgDn");
    case 0xF739: return QStringLiteral("Clear");
    case 0xF746: return QStringLiteral("Help");
    case u'\r':
    case u'\n': return QStringLiteral("↩");
    case 0x03: return QStringLiteral("Enter");
    case u'\t': return QStringLiteral("⇥");
    case 0x19: return QStringLiteral("⇤");
    case 0x1B: return QStringLiteral("Esc");
    case 0x08:
    case 0x7F: return QStringLiteral("⌫");
    case u' ': return QStringLiteral("Space");
    default: return key.toUpper();
    }
}

QString shown(const MenuShortcut &shortcut)
{
    // The key is cleared in a copy, so displayText() is left with the modifiers and the stored
    // shortcut stays as it is.
    MenuShortcut modifiersOnly = shortcut;
    modifiersOnly.key.clear();
    return modifiersOnly.displayText() + keyName(shortcut.key);
}

} // namespace brevastol::ShortcutText
