#include "ShellTestSupport.h"
#include "Kit/Views/EditorShell.h"
#include "schemadesigner/FieldEditorModel.h"
#include "schemadesigner/FieldEditorView.h"
#include "shell/ProjectWindow.h"
#include "shell/WelcomeWindow.h"
#include "shell/WorkspaceView.h"
#include "workspace/FieldEditorRequest.h"

#include <QPushButton>
#include <gtest/gtest.h>

using namespace brevastol;
using namespace brevastol::test;

TEST(FieldEditorSheet, TheProjectWindowShowsItWhileAskedAndItsClosingClearsTheRequest)
{
    ShellProgram shell;
    const QString shop = shell.shop();
    shell.program->launch();
    shell.program->welcomeWindow()->openProjectWindow(shop);
    ProjectWindow *window = shell.program->projectWindow(shop);
    ASSERT_TRUE(window);
    ProjectWorkspace &workspace = *window->workspace();
    WorkspaceView &view = *window->workspaceView();
    const Table table = workspace.schema().tables.first();

    const FieldEditorRequest request{table.id, table.fields.first().id, false};
    workspace.setFieldEditorRequest(request);
    auto *sheet = qobject_cast<FieldEditorView *>(view.fieldEditorSheet());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->request(), request);
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->model().title(), table.fields.first().name);

    ASSERT_TRUE(sheet->shell()->doneButton());
    sheet->shell()->doneButton()->click();
    EXPECT_FALSE(workspace.fieldEditorRequest());
    EXPECT_FALSE(view.fieldEditorSheet());
}
