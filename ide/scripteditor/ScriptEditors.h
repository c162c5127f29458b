#pragma once

namespace brevastol {

class EditorRegistry;

// Makes the script editor the editor of script tabs (application, form, table and menu
// scripts).
void registerScriptEditors(EditorRegistry &registry);

} // namespace brevastol
