#include "ShellTestSupport.h"
#include "shell/ProjectWindow.h"
#include "shell/WelcomeWindow.h"
#include "shell/WorkspaceView.h"
#include "shell/EditorTabBar.h"
#include "assistant/NewProjectSheet.h"
#include "shell/QuickOpenView.h"
#include "Kit/LookColors.h"

#include <QApplication>
#include <QToolBar>
#include <QToolButton>

#include <QImage>
#include <QPainter>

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

namespace {

// Whether something in the picture stands out from its own background (the first
// pixel): a drawing in the wrong colour for the palette would not.
bool showsSomethingAgainst(const QImage &picture, int difference)
{
    const QColor ground = picture.pixelColor(0, 0);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (std::abs(picture.pixelColor(x, y).lightness() - ground.lightness()) > difference)
                return true;
        }
    }
    return false;
}

} // namespace

TEST(WindowLook, InADarkPaletteEveryTabAndToolbarSymbolStillShows)
{
    const QPalette before = QApplication::palette();
    QApplication::setPalette(LookColors::dark().palette());
    {
        ShopWindow shop;
        shop.workspace().openTab(EditorTab::data(QStringLiteral("Customers")));
        shop.workspace().openTab(EditorTab::script(QStringLiteral("app.onStart.js")));
        const QImage window = grab(*shop.window, QStringLiteral("project-dark"));
        EXPECT_TRUE(LookColors::isDarkPalette(shop.window->palette()));
        // Above the editor's own words, which are light on the dark ground.
        EXPECT_LT(window.pixelColor(window.width() / 2, window.height() / 3).lightness(), 128);

        auto *toolbar = shop.window->findChild<QToolBar *>();
        ASSERT_TRUE(toolbar);
        for (QAction *action : toolbar->actions()) {
            if (action->isSeparator() || action->icon().isNull())
                continue;
            // The symbol alone, as the button draws it when it can be pressed, against the
            // toolbar's own ground. A button that cannot be pressed (Stop while nothing runs)
            // is drawn at the faint strength of disabled text on purpose; a filled symbol at
            // that strength stays below this contrast, while a symbol drawn in the wrong
            // colour for the palette fails in either state.
            QImage symbol(16, 16, QImage::Format_ARGB32);
            symbol.fill(toolbar->palette().color(QPalette::Window));
            QPainter painter(&symbol);
            action->icon().paint(&painter, symbol.rect(), Qt::AlignCenter, QIcon::Normal);
            painter.end();
            EXPECT_TRUE(showsSomethingAgainst(symbol, 60)) << action->text().toStdString();
        }
        auto *bar = shop.window->findChild<EditorTabBar *>();
        ASSERT_TRUE(bar);
        const QList<EditorTabBar::TabButton *> tabs = bar->buttons();
        ASSERT_GE(tabs.size(), 3);
        for (EditorTabBar::TabButton *tab : tabs) {
            const QImage drawn = tab->grab().toImage();
            // The symbol stands at the start of the tab.
            EXPECT_TRUE(showsSomethingAgainst(drawn.copy(0, 0, drawn.height(), drawn.height()), 60));
        }
    }
    QApplication::setPalette(before);
}

// Quick Open, New Project, Import and Export are small tool windows over their window:
// dialogs, with no buttons to minimise or maximise them.
TEST(WindowLook, TheSmallToolWindowsAreDialogs)
{
    const auto isDialog = [](QWidget *window) {
        return window && window->isWindow() && window->windowType() == Qt::Dialog
            && !(window->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    };
    {
        ShopWindow shop;
        WorkspaceView &view = shop.view();
        shop.workspace().setIsQuickOpening(true);
        EXPECT_TRUE(isDialog(view.quickOpenView()));
        shop.workspace().setIsQuickOpening(false);
        shop.workspace().setIsImporting(true);
        EXPECT_TRUE(isDialog(view.importSheet()));
        shop.workspace().setIsImporting(false);
        shop.workspace().setIsExporting(true);
        EXPECT_TRUE(isDialog(view.exportSheet()));
        shop.workspace().setIsExporting(false);
    }
    ShellProgram shell;
    shell.program->launch();
    shell.controller().setNewProjectRequest(NewProjectRequest::standard());
    QCoreApplication::processEvents();
    EXPECT_TRUE(isDialog(shell.program->welcomeWindow()->newProjectSheet()));
}
