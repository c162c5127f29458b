/*
 * Registers a factory for each of two editor kinds, the menu bar and the shortcut overview; each
 * call builds a new widget from the context and ignores the tab.
 */
#include "menueditor/MenuEditors.h"

#include "menueditor/MenuEditorView.h"
#include "menueditor/ShortcutOverview.h"
#include "shell/EditorRegistry.h"

namespace brevastol {

void registerMenuEditors(EditorRegistry &registry)
{
    registry.setEditor(EditorRegistry::Editor::menu, [](const EditorRegistry::Context &context, const EditorTab &) {
        return new MenuEditorView(context);
    });
    registry.setEditor(EditorRegistry::Editor::shortcuts, [](const EditorRegistry::Context &context, const EditorTab &) {
        return new ShortcutOverview(context);
    });
}

} // namespace brevastol
