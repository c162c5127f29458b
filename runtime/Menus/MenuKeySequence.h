#pragma once

#include <QKeySequence>

namespace brevastol {

struct MenuShortcut;

// The key combination a menu shortcut stands for on this desktop. Shortcuts are written
// the way the menu bar editor records them, with the Command key as the main modifier;
// here Command becomes Control, Control the Meta key and Option Alt, so "⌘Q" is Ctrl+Q
// and "⌃⌘F" Meta+Ctrl+F. The key is one character as stored: a letter in either case,
// a digit, punctuation, or one of the private-use characters that stand for the arrow,
// function and editing keys. Anything else (an empty key, several characters) gives the
// empty sequence: the item then has no shortcut.
QKeySequence keySequence(const MenuShortcut &shortcut);

// The shortcut as this desktop writes it, the way the running application's menus show it:
// "Ctrl+Q", "Ctrl+Shift+P", "Alt+F4", with "Super+" for the stored control key (the Meta
// key, which desktops here call Super). A key that gives no key sequence is shown
// upper-cased after the modifiers, so something always reads.
QString shortcutText(const MenuShortcut &shortcut);

} // namespace brevastol
