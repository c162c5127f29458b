#pragma once

namespace brevastol {

class EditorRegistry;

// Makes the menu bar editor and the shortcut overview the editors of their tabs.
void registerMenuEditors(EditorRegistry &registry);

} // namespace brevastol
