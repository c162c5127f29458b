/*
 * Follows a build request from a menu or toolbar action to the modal sheet that shows it and back
 * to an empty request. The workspace's buildRequest() drives the view: setting it opens a sheet,
 * clearing it closes the sheet, and rejecting the sheet clears the request. The two tests differ
 * in the start: from the menu the sheet waits, from the toolbar it starts the build once events
 * run.
 */
#include "ShellTestSupport.h"
#include "build/BuildSheetModel.h"
#include "build/BuildSheetView.h"
#include "shell/ProjectWindow.h"
#include "shell/WorkspaceView.h"
#include "workspace/BuildRequest.h"

#include <QAction>
#include <QDeadlineTimer>
#include <QDialog>

using namespace brevastol;
using namespace brevastol::test;

// The menu's Test Build… opens the sheet on its choices; closing it clears the request.
TEST(BuildSheetWindow, TheMenuCommandOpensTheSheetWhichClearsTheRequestWhenItCloses)
{
    ShopWindow shop;
    ProjectWorkspace &workspace = shop.workspace();
    WorkspaceView &view = shop.view();

    QAction *testBuild = shop.window->action(BrevastolCommands::ID::testBuild);
    ASSERT_TRUE(testBuild);
    ASSERT_TRUE(testBuild->isEnabled());
    testBuild->trigger();
    ASSERT_TRUE(workspace.buildRequest());
    auto *sheet = qobject_cast<BuildSheetView *>(view.buildSheet());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->model().kind(), BuildPipeline::Kind::test);
    // Opened from the menu, it waits for the developer.
    QCoreApplication::processEvents();
    EXPECT_FALSE(sheet->model().hasStarted());

    sheet->reject();
    EXPECT_FALSE(workspace.buildRequest());
    // A closed sheet is removed by a deferred delete. Sending those events by hand removes it now,
    // so that buildSheet() can be checked for null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(view.buildSheet());

    workspace.setBuildRequest(BuildRequest::make(BuildPipeline::Kind::release, false));
    sheet = qobject_cast<BuildSheetView *>(view.buildSheet());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->model().kind(), BuildPipeline::Kind::release);
    workspace.setBuildRequest(std::nullopt);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(view.buildSheet());
}

// The toolbar's build buttons start the build as soon as the sheet is up.
TEST(BuildSheetWindow, TheToolbarsTestBuildStartsAtOnce)
{
    ShopWindow shop;
    WorkspaceView &view = shop.view();
    QAction *testBuild = view.toolbarAction(QStringLiteral("Test Build"));
    ASSERT_TRUE(testBuild);
    testBuild->trigger();
    auto *sheet = qobject_cast<BuildSheetView *>(view.buildSheet());
    ASSERT_TRUE(sheet);
    // The start comes with the events that follow and not inside trigger(), so the loop below has
    // to process them.
    EXPECT_FALSE(sheet->model().hasStarted());
    // Waits up to 120000 ms, two minutes. Testing isBuilding() alone would end the loop at once,
    // before the build has started.
    const QDeadlineTimer deadline(120000);
    while (!(sheet->model().hasStarted() && !sheet->model().isBuilding()) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // A result and a problem both pass: the test is about starting and finishing, not about a
    // successful build.
    EXPECT_TRUE(sheet->model().result() || sheet->model().problem());
    EXPECT_TRUE(sheet->showsProgress());
    sheet->reject();
    EXPECT_FALSE(shop.workspace().buildRequest());
}
