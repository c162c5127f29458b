/*
 * Registers two factories, so that a script editor or a state pane is built only when one is asked
 * for, and then with the context given in that very call.
 */
#include "scripteditor/ScriptEditors.h"

#include "scripteditor/ScriptEditorView.h"
#include "scripteditor/StatePane.h"
#include "shell/EditorRegistry.h"

namespace brevastol {

void registerScriptEditors(EditorRegistry &registry)
{
    registry.setEditor(EditorRegistry::Editor::script, [](const EditorRegistry::Context &context, const EditorTab &tab) {
        auto *view = new ScriptEditorView(context);
        view->showTab(tab);
        return view;
    });
    registry.statePane = [](const EditorRegistry::Context &context) -> QWidget * {
        return new StatePane(context.workspace, context.run);
    };
}

} // namespace brevastol
