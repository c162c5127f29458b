#include "ShellTestSupport.h"
#include "shell/ProjectWindow.h"
#include "shell/WelcomeWindow.h"
#include "shell/WorkspaceView.h"

#include <QImage>

using namespace brevastol;
using namespace brevastol::test;

namespace {

// Grabs a window as it would be on screen; kept as a picture in the folder named by
// BREVASTOL_GRAB_DIR when that is set, for a person to look at.
QImage grab(QWidget &window, const QString &name)
{
    window.show();
    QCoreApplication::processEvents();
    const QImage picture = window.grab().toImage();
    if (const QString folder = qEnvironmentVariable("BREVASTOL_GRAB_DIR"); !folder.isEmpty())
        picture.save(QDir(folder).filePath(name + QStringLiteral(".png")));
    return picture;
}

// Whether the picture holds more than one colour: something was drawn.
bool hasContent(const QImage &picture)
{
    const QRgb first = picture.pixel(0, 0);
    for (int y = 0; y < picture.height(); y += 7) {
        for (int x = 0; x < picture.width(); x += 7) {
            if (picture.pixel(x, y) != first)
                return true;
        }
    }
    return false;
}

} // namespace

TEST(WindowLook, TheWelcomeAndProjectWindowsDrawAtTheirSizes)
{
    ShellProgram shell;
    const QString shop = shell.shop();
    shell.controller().addRecentProject(shop);
    shell.controller().addRecentProject(shell.shop(QStringLiteral("Inventory of the Warehouse.brevastol")));
    shell.program->launch();
    const QImage welcome = grab(*shell.program->welcomeWindow(), QStringLiteral("welcome"));
    EXPECT_EQ(welcome.size() / welcome.devicePixelRatio(), WelcomeWindow::defaultSize);
    EXPECT_TRUE(hasContent(welcome));

    shell.program->welcomeWindow()->openProjectWindow(shop);
    ProjectWindow *window = shell.program->projectWindow(shop);
    ASSERT_TRUE(window);
    ProjectWorkspace &workspace = *window->workspace();
    workspace.appendConsole(ConsoleMessage::Kind::information, QStringLiteral("Saved. The development database follows the data model."));
    workspace.appendConsole(ConsoleMessage::Kind::warning, QStringLiteral("The field “email” of Customers is never filled in."));
    workspace.appendConsole(ConsoleMessage::Kind::error, QStringLiteral("TypeError: form.total is undefined"),
                            ConsoleMessage::Place{QStringLiteral("app/app.onStart.js"), 2});
    workspace.setActiveTab(std::nullopt);
    const QImage empty = grab(*window, QStringLiteral("project-nothing-open"));
    EXPECT_TRUE(hasContent(empty));

    workspace.openTab(EditorTab::data(QStringLiteral("Customers")));
    workspace.openTab(EditorTab::script(QStringLiteral("app.onStart.js")));
    const QImage tabs = grab(*window, QStringLiteral("project-tabs"));
    EXPECT_EQ(tabs.size() / tabs.devicePixelRatio(), ProjectWindow::defaultSize);

    workspace.setIsQuickOpening(true);
    ASSERT_TRUE(window->workspaceView()->quickOpenView());
    grab(*window->workspaceView()->quickOpenView(), QStringLiteral("quick-open"));
    workspace.setIsQuickOpening(false);
}
