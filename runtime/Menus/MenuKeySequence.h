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

} // namespace brevastol
