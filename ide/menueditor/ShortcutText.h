#pragma once

#include <QString>

namespace brevastol {

struct MenuShortcut;

// A shortcut as the menu editors show it. Keys stored as private-use or control characters
// (arrows, function and editing keys, Return, Tab) have no glyph in any font and would
// show as empty boxes, so they are named here; the stored key and displayText() stay as
// they are for comparing and sorting.
namespace ShortcutText {

// The modifier symbols of displayText(), then the key's name.
QString shown(const MenuShortcut &shortcut);
// The stored key's name: ↑ ↓ ← →, F1 …, ↩, ⇥, ⌫, Space …, else the key upper-cased.
QString keyName(const QString &key);

} // namespace ShortcutText

} // namespace brevastol
