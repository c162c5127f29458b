#include "scripteditor/ScriptEditors.h"

#include "scripteditor/ScriptEditorView.h"
#include "shell/EditorRegistry.h"

namespace brevastol {

void registerScriptEditors(EditorRegistry &registry)
{
    registry.setEditor(EditorRegistry::Editor::script, [](const EditorRegistry::Context &context, const EditorTab &tab) {
        auto *view = new ScriptEditorView(context);
        view->showTab(tab);
        return view;
    });
}

} // namespace brevastol
