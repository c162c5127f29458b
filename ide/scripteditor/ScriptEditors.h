#pragma once

namespace brevastol {

class EditorRegistry;

// Makes the script editor the editor of script tabs (application, form, table and menu
// scripts), and the state pane the bottom pane shows during a debug run.
void registerScriptEditors(EditorRegistry &registry);

} // namespace brevastol
