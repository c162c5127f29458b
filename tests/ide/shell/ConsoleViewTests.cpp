/*
 * Shows that the console view and the pane around it follow the workspace's console. Messages are
 * put into the workspace, the view is shown and events are processed, then rows, links, scroll
 * position and clipboard are read back. Input goes the other way: a click on a link sets the
 * active tab and a jump location, and the clear button empties the workspace's console. The pane
 * tests also cover the optional state page and the running marker.
 */
#include "ShellTestSupport.h"
#include "Forms/Application/ApplicationRuntime.h"
#include "shell/BottomPane.h"
#include "shell/ConsoleView.h"

#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

using namespace brevastol;
using namespace brevastol::test;

namespace {

// Gives each message a fresh id, so two with the same text stay distinct. The defaults make a
// plain line without a place, counted once.
ConsoleMessage message(ConsoleMessage::Kind kind, const QString &text, std::optional<ConsoleMessage::Place> place = {},
                       bool chatter = false, int repeats = 1)
{
    return {QUuid::createUuid(), kind, text, place, chatter, repeats};
}

} // namespace

TEST(ConsoleView, AMessageWithAPlaceOpensTheScriptThere)
{
    Workbench bench;
    ProjectWorkspace &workspace = *bench.workspace;
    workspace.setConsole({message(ConsoleMessage::Kind::output, QStringLiteral("plain")),
                          message(ConsoleMessage::Kind::error, QStringLiteral("TypeError: nothing here"),
                                  ConsoleMessage::Place{QStringLiteral("app/app.onStart.js"), 2})});
    ConsoleView view(workspace);
    view.resize(600, 200);
    view.show();
    QCoreApplication::processEvents();
    // A message without a place has an empty link rectangle, which is how the view says that there
    // is nothing to click.
    EXPECT_TRUE(view.linkRect(0).isEmpty());
    const QRect link = view.linkRect(1);
    ASSERT_FALSE(link.isEmpty());
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, link.center());
    // The tab is named by the file alone, app.onStart.js, while the jump location is stored under
    // the full path from the message, app/app.onStart.js.
    EXPECT_EQ(workspace.activeTab(), EditorTab::script(QStringLiteral("app.onStart.js")));
    EXPECT_EQ(workspace.jumpLocations().value(QStringLiteral("app/app.onStart.js")), 2);

    // Beside the link nothing opens.
    workspace.setActiveTab(std::nullopt);
    // Forty pixels to the right but at the same height, so the click hits the same row and only
    // misses the link.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(link.right() + 40, link.center().y()));
    EXPECT_FALSE(workspace.activeTab());
}

TEST(ConsoleView, FollowsTheConsoleAndCopiesTheSelectedRows)
{
    Workbench bench;
    ProjectWorkspace &workspace = *bench.workspace;
    QList<ConsoleMessage> lines;
    for (int i = 0; i < 200; ++i)
        lines.append(message(ConsoleMessage::Kind::output, QStringLiteral("line %1").arg(i)));
    workspace.setConsole(lines);
    ConsoleView view(workspace);
    view.resize(400, 150);
    view.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(view.consoleModel()->rowCount(), 200);

    // A new line scrolls to the bottom.
    workspace.appendConsole(ConsoleMessage::Kind::warning, QStringLiteral("newest"));
    QCoreApplication::processEvents();
    EXPECT_EQ(view.consoleModel()->rowCount(), 201);
    EXPECT_EQ(view.verticalScrollBar()->value(), view.verticalScrollBar()->maximum());
    EXPECT_GT(view.verticalScrollBar()->maximum(), 0);

    // A repeat counted up changes a row and does not scroll.
    view.verticalScrollBar()->setValue(0);
    // Only the count changes: the id stays and the rows remain 201. The view has to treat this as
    // an update to a row, unlike the append above, or a reader who had scrolled up would be thrown
    // to the bottom.
    QList<ConsoleMessage> counted = workspace.console();
    counted.last().repeats = 4;
    workspace.setConsole(counted);
    QCoreApplication::processEvents();
    EXPECT_EQ(view.verticalScrollBar()->value(), 0);

    // Row 200 is "newest", since the numbered lines fill rows 0 to 199. It is selected before row
    // 1, yet the copied text follows row order, and the repeat count of 4 is not part of it.
    view.selectionModel()->select(view.consoleModel()->index(200), QItemSelectionModel::Select);
    view.selectionModel()->select(view.consoleModel()->index(1), QItemSelectionModel::Select);
    QTest::keySequence(&view, QKeySequence::Copy);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("line 1\nnewest"));
}

TEST(BottomPane, ShowsTheConsoleAndClearsIt)
{
    Workbench bench;
    ProjectWorkspace &workspace = *bench.workspace;
    workspace.appendConsole(ConsoleMessage::Kind::information, QStringLiteral("one"));
    BottomPane pane(workspace, {});
    pane.resize(500, 120);
    pane.show();
    EXPECT_EQ(pane.tab(), BottomPane::Tab::console);
    ASSERT_TRUE(pane.console());
    // The empty second constructor argument means there is no state page, so the pane builds no
    // switch.
    EXPECT_FALSE(pane.segments()) << "no state page in this build: nothing to switch to";
    EXPECT_FALSE(pane.showsRunningMarker());
    pane.clearButton()->click();
    EXPECT_TRUE(workspace.console().isEmpty());
    EXPECT_EQ(pane.console()->consoleModel()->rowCount(), 0);
}

TEST(BottomPane, SwitchesToTheStatePageWhereThereIsOne)
{
    Workbench bench;
    ProjectWorkspace &workspace = *bench.workspace;
    BottomPane pane(workspace, [] { return new QWidget; });
    ASSERT_TRUE(pane.segments());
    workspace.setDebugRuntime(workspace.makeRuntime());
    EXPECT_TRUE(pane.showsRunningMarker());
    pane.setTab(BottomPane::Tab::state);
    // console() is null while the state page is in front, and the running marker and clear button
    // go with it. All three return with the console tab, the marker only while a debug runtime is
    // set.
    EXPECT_FALSE(pane.console());
    EXPECT_FALSE(pane.showsRunningMarker());
    EXPECT_TRUE(pane.clearButton()->isHidden());
    pane.setTab(BottomPane::Tab::console);
    EXPECT_TRUE(pane.console());
    EXPECT_FALSE(pane.clearButton()->isHidden());
    workspace.stopDebugging();
    EXPECT_FALSE(pane.showsRunningMarker());
}
