/*
 * Opens the sample data sheet by its menu command and cancels it, checking that the workspace flag
 * goes on and off with it. A table is left set on the workspace beforehand to stand for an earlier
 * request from the canvas.
 */
#include "ShellTestSupport.h"
#include "Kit/Views/EditorShell.h"
#include "schemadesigner/SampleDataSheet.h"
#include "schemadesigner/SampleDataSheetModel.h"
#include "shell/ProjectWindow.h"
#include "shell/WelcomeWindow.h"
#include "shell/WorkspaceView.h"

#include <QPushButton>
#include <gtest/gtest.h>

using namespace brevastol;
using namespace brevastol::test;

TEST(SampleDataCommand, TheMenuCommandShowsTheSheetUntilItsCancel)
{
    ShellProgram shell;
    const QString shop = shell.shop();
    shell.program->launch();
    shell.program->welcomeWindow()->openProjectWindow(shop);
    ProjectWindow *window = shell.program->projectWindow(shop);
    ASSERT_TRUE(window);
    ProjectWorkspace &workspace = *window->workspace();
    WorkspaceView &view = *window->workspaceView();

    workspace.setSampleDataTable(QStringLiteral("Customers"));
    window->action(BrevastolCommands::ID::fillWithSampleData)->trigger();
    ASSERT_TRUE(workspace.isFillingWithSampleData());
    auto *sheet = qobject_cast<SampleDataSheet *>(view.sampleDataSheet());
    ASSERT_TRUE(sheet);
    // The menu command starts on the first table, whatever the canvas asked for last.
    EXPECT_EQ(sheet->model().chosen(), sheet->model().tables().value(0).name);
    // Window modality blocks the sheet's own project window and leaves other project windows
    // usable.
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);

    // Goes through the sheet's button and not the flag, so the sheet itself has to report its end
    // to the workspace.
    sheet->shell()->cancelButton()->click();
    EXPECT_FALSE(workspace.isFillingWithSampleData());
}
