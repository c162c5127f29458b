// The "To do" button of a real project window opens the review tab.
#include "../shell/ShellTestSupport.h"

#include "assistant/ProjectReviewView.h"

#include <QAction>
#include <QDir>
#include <QLabel>

using namespace brevastol;
using namespace brevastol::test;

TEST(ProjectReviewWindow, ToDoOpensTheReviewOfTheProject)
{
    // The shared registry has to know the review view before the window exists, so that the tab
    // has an editor to show.
    ProjectReviewView::registerIn(EditorRegistry::shared());
    ShopWindow shop;
    QAction *toDo = shop.view().toolbarAction(QStringLiteral("To do"));
    ASSERT_TRUE(toDo);
    shop.window->resize(1180, 720);
    toDo->trigger();
    // Gives the window a turn of the event loop to build and show the tab; the view looks only
    // once it is shown.
    QCoreApplication::processEvents();
    EXPECT_EQ(shop.workspace().activeTab(), EditorTab::review());
    auto *review = shop.window->findChild<ProjectReviewView *>();
    ASSERT_TRUE(review);
    EXPECT_TRUE(review->hasLooked());
    // Which findings the shop has is left open.
    EXPECT_NE(review->summaryLabel()->text(), QStringLiteral("Looking…"));
    const QString folder = qEnvironmentVariable("BREVASTOL_GRAB_DIR");
    if (!folder.isEmpty())
        shop.window->grab().save(QDir(folder).filePath(QStringLiteral("review-tab-window.png")));
}
