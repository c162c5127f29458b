/*
 * Drives the script debugger through its real widgets: margin clicks, the condition sheet, the
 * debug bar, the variable trees and the state pane. A test opens a script in a DebugWindow, starts
 * a run, and the window's debug() answers each stop with the step that goes on, from within the
 * debugger's own wait. What the callbacks see at a stop is mostly collected in locals and compared
 * after the run has ended, because the bar and the pause are gone by then. Workspace, RunControl
 * and the widgets are read side by side, so that a test shows the stored state and its display
 * agree. Screenshots are written when BREVASTOL_GRAB_DIR names a folder.
 */
#include "../shell/ShellTestSupport.h"

#include "FakeDesktopHost.h"

#include "Forms/Application/ApplicationRuntime.h"
#include "Kit/LookColors.h"
#include "Kit/SoftControl.h"
#include "Kit/Views/SoftSegments.h"
#include "scripteditor/BreakpointConditionSheet.h"
#include "scripteditor/BreakpointGutter.h"
#include "scripteditor/CodeEditor.h"
#include "scripteditor/DebugBar.h"
#include "scripteditor/DebugBarText.h"
#include "scripteditor/ScriptEditorView.h"
#include "scripteditor/ScriptEditors.h"
#include "scripteditor/StatePane.h"
#include "scripteditor/VariableTree.h"
#include "shell/BottomPane.h"
#include "shell/EditorRegistry.h"
#include "workspace/RunControl.h"
#include "workspace/ScriptsDocument.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QDeadlineTimer>
#include <QDir>
#include <QLineEdit>
#include <QPainter>
#include <QScopeGuard>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolTip>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace brevastol::test {
namespace {

using Step = ScriptDebugger::Step;

// Pumps the event loop until the condition holds or the time is up, sleeping 2 ms between rounds
// so the wait does not spin. A condition that can never hold turns it into a plain timed wait,
// which is how grab() uses it.
bool serve(const std::function<bool()> &done, int milliseconds = 5000)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    // Asked once more after the loop, so a condition that came true during the last round counts
    // as met even though the deadline has passed.
    return done();
}

// The script editors and the state pane are registered before the window is made, so that
// its bottom pane has the state page.
struct Registered {
    Registered() { registerScriptEditors(EditorRegistry::shared()); }
    // The registry is shared by the whole process, so both entries are emptied again; otherwise
    // tests that run later would still find the script editor and the state pane in it.
    ~Registered()
    {
        EditorRegistry::shared().setEditor(EditorRegistry::Editor::script, {});
        EditorRegistry::shared().statePane = {};
    }
};

// The order of the bases matters: Registered is built before ShopWindow and destroyed after it, so
// the registry is filled for the window's whole life.
struct DebugWindow : Registered, ShopWindow {
    DebugWindow() { window->resize(1100, 760); }

    RunControl &run() { return EditorRegistry::Context::of(workspace(), controller()).run; }

    // Stores the text as a part of the scripts document, opens its tab and returns the view found
    // in the window, or null when there is none. Callers assert on the result before they use it.
    ScriptEditorView *open(const QString &name, const QString &text)
    {
        workspace().documents().find<ApplicationScriptsDocument>()->setPart(name, text);
        workspace().openTab(EditorTab::script(name));
        QCoreApplication::processEvents();
        // Views waiting for deletion are still children of the window; they are flushed first so
        // that findChild does not return one of them.
        flushDeferredDeletes();
        return window->findChild<ScriptEditorView *>();
    }
    // The count reads of Customers in the debug run's log.
    qsizetype counts()
    {
        // Reports still waiting in the event queue are delivered first, so the number covers the
        // queries made up to this call.
        QCoreApplication::processEvents();
        qsizetype result = 0;
        for (const auto &report : workspace().debugQueries())
            result += report.table == QStringLiteral("Customers") && report.kind == QStringLiteral("count");
        return result;
    }
    // Clicks the middle of a line's rectangle in the margin. The assertion ends this helper and
    // not the calling test, so a line without a rectangle is recorded as a failure and the test
    // goes on without the click.
    void clickGutter(ScriptEditorView *view, int line, Qt::MouseButton button = Qt::LeftButton)
    {
        const std::optional<QRect> rect = view->gutter()->lineRect(line);
        ASSERT_TRUE(rect) << line;
        QTest::mouseClick(view->gutter(), button, Qt::NoModifier, rect->center());
    }
    // Runs `atPause` for every stop of the debug run started by `start`, inside the
    // debugger's wait as a click would arrive; it answers the step that goes on.
    void debug(const std::function<void()> &start, const std::function<std::optional<Step>(int stop)> &atPause)
    {
        // Counts the stops of this run from 0; the number tells the callback which step of its
        // scenario it is at.
        int stops = 0;
        // The handler holds references to the locals and parameters of this call, so it is
        // disconnected below before they go out of scope.
        const QMetaObject::Connection connection =
            QObject::connect(&run(), &RunControl::debugPauseChanged, window, [&] {
                const std::optional<ScriptDebugger::Pause> &pause = run().debugPause();
                // The signal also comes when a pause ends, with no pause set. The pause after a
                // failure is passed over too, because that script cannot be stepped any further; a
                // test about failures therefore starts its run by hand.
                if (!pause || pause->isPostMortem)
                    return;
                const int stop = stops++;
                // Put off to the next turn of the event loop, so that the other receivers of the
                // signal have built or updated the bar before the callback looks at it. The stop
                // number is captured by value because the counter moves on with the next stop.
                QTimer::singleShot(0, window, [&, stop] {
                    QCoreApplication::processEvents();
                    ScriptEditorView *view = window->findChild<ScriptEditorView *>();
                    const std::optional<Step> step = atPause(stop);
                    // The bar's own button is preferred, so the click path is tested as well;
                    // without a bar the debugger is resumed directly, or the run would stay
                    // paused. A callback that returns no step leaves the run paused unless it
                    // resumed it itself.
                    if (step && view && view->debugBar())
                        view->debugBar()->stepButton(*step)->click();
                    else if (step)
                        workspace().debugger()->resume(*step);
                });
            });
        start();
        // The run starts from the program's main loop, and stops inside it.
        fakes.mainLoop->runPending();
        // Waits up to 20 seconds for the run to be over, which takes both: no debug runtime left
        // and the debugger out of its pause. The result is not checked here, so a run that hangs
        // shows in the expectations of the test.
        serve([&] { return !workspace().debugRuntime() && !workspace().debugger()->isPaused(); }, 20000);
        QObject::disconnect(connection);
    }
    void grab(const QString &name)
    {
        // Without the variable nothing is saved and the wait below is skipped, so an ordinary test
        // run loses no time here.
        const QString folder = qEnvironmentVariable("BREVASTOL_GRAB_DIR");
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        // Let the pickers' pills finish sliding to the segment just chosen.
        serve([] { return false; }, SoftControl::segmentMilliseconds * 2);
        window->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
    }
};

// The row of a name in a tree; -1 when it has none.
qsizetype rowOf(const VariableTree &tree, const QString &name)
{
    // The first match wins. The index is the one that beginEditingRow() and copyValue() take.
    for (qsizetype at = 0; at < tree.rows().size(); ++at) {
        if (tree.rows()[at].variable.name == name)
            return at;
    }
    return -1;
}

// The line numbers matter to the tests: 2 and 3 are the body of add, 4 is its closing brace and
// takes no breakpoint, 5 reads the database, 6 calls add, 7 and 8 follow the call, and 9 must
// never run when the run is stopped on 8.
const QString stepping = QStringLiteral("function add(a) {\n"
                                        "  const b = a + 1;\n"
                                        "  return b;\n"
                                        "}\n"
                                        "const n = database.Customers.count();\n"
                                        "let total = add(n);\n"
                                        "total = total + 1;\n"
                                        "log(total);\n"
                                        "log(\"not reached\");\n");

TEST(Debugging, TheMarginNumbersLinesAndFindsTheLineOfAClick)
{
    CodeEditor editor;
    editor.resize(400, 300);
    // The editor is the parent and so the owner of the margin; the test must not delete it.
    auto *gutter = new BreakpointGutter(&editor);
    editor.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(gutter->width(), BreakpointGutter::gutterWidth);
    // The text area starts exactly where the margin ends, so the two neither overlap nor leave a
    // gap.
    EXPECT_EQ(editor.viewport()->x(), gutter->x() + BreakpointGutter::gutterWidth);
    EXPECT_EQ(gutter->lineAt(150), 1) << "an empty text has line 1";

    editor.setScript(QStringLiteral("a\nb\n"));
    QCoreApplication::processEvents();
    ASSERT_TRUE(gutter->lineRect(3)) << "the empty last line is numbered";
    EXPECT_EQ(gutter->lineAt(gutter->lineRect(2)->center().y()), 2);
    EXPECT_EQ(gutter->lineAt(280), 2) << "below the text: the line of its last character";

    // Clicks reach the owner's callbacks by the rules; a refused line beeps first.
    const auto desktop = std::make_shared<FakeDesktopHost>();
    installDesktopHost(desktop);
    // The host is installed for the whole process, so it is taken out again on every way out of
    // the test, a failed assertion included.
    const auto uninstall = qScopeGuard([] { installDesktopHost(nullptr); });
    QList<std::pair<QString, int>> calls;
    gutter->onToggle = [&](int line) { calls.append({QStringLiteral("toggle"), line}); };
    gutter->onRefuse = [&](int line) { calls.append({QStringLiteral("refuse"), line}); };
    gutter->onCondition = [&](int line) { calls.append({QStringLiteral("condition"), line}); };
    BreakpointGutterRules rules;
    rules.breakableLines = {1};
    gutter->setRules(rules);
    const QPoint first = gutter->lineRect(1)->center();
    const QPoint second = gutter->lineRect(2)->center();
    QTest::mouseClick(gutter, Qt::LeftButton, Qt::NoModifier, first);
    QTest::mouseClick(gutter, Qt::LeftButton, Qt::AltModifier, first);
    QTest::mouseClick(gutter, Qt::RightButton, Qt::NoModifier, first);
    QTest::mouseClick(gutter, Qt::LeftButton, Qt::NoModifier, second);
    QTest::mouseClick(gutter, Qt::RightButton, Qt::NoModifier, second);
    EXPECT_EQ(calls, (QList<std::pair<QString, int>>{
                         {"toggle", 1}, {"condition", 1}, {"condition", 1}, {"refuse", 2}}));
    EXPECT_EQ(desktop->beeps, 1) << "only the refused left click beeps";

    // The right button's menu request that follows the press stays in the margin: the
    // text's own menu does not open over the condition sheet.
    struct MenuWatch : QObject {
        int requests = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() != QEvent::ContextMenu)
                return false;
            ++requests;
            return true;
        }
    } watch;
    editor.installEventFilter(&watch);
    QContextMenuEvent request(QContextMenuEvent::Mouse, first, gutter->mapToGlobal(first));
    QApplication::sendEvent(gutter, &request);
    EXPECT_EQ(watch.requests, 0);
    // The counterpart: a request made to the editor itself must arrive, which also shows that the
    // filter works and that the 0 above means something.
    QContextMenuEvent inText(QContextMenuEvent::Mouse, QPoint(20, 10), editor.viewport()->mapToGlobal(QPoint(20, 10)));
    QApplication::sendEvent(&editor, &inText);
    EXPECT_EQ(watch.requests, 1) << "the text keeps its menu";
}

// The edit button says what it does; a painted value is copied from the row's menu.
TEST(Debugging, TheTreesEditButtonSaysWhatItDoesAndItsValuesCanBeCopied)
{
    ScriptDebugger::Variable count;
    count.name = count.path = QStringLiteral("count");
    count.value = QStringLiteral("5");
    count.kind = ScriptDebugger::Variable::Kind::number;
    // Starts as a copy of the number, so only the fields that differ are set. It stands for a
    // record that has not been read yet, whose painted text may differ from its stored value.
    ScriptDebugger::Variable order = count;
    order.name = order.path = QStringLiteral("order");
    order.value = QStringLiteral("Order 12");
    order.kind = ScriptDebugger::Variable::Kind::record;
    order.isUnread = true;
    VariableTree tree;
    tree.state().change = [](const ScriptDebugger::Variable &, const QString &) { return std::nullopt; };
    tree.resize(500, 200);
    tree.setVariables({count, order}, 1);
    tree.show();
    QCoreApplication::processEvents();

    QWidget *viewport = tree.view()->viewport();
    const QRect first = tree.view()->visualRect(tree.view()->model()->index(0, 0));
    // The parts of a row are measured from the row's own corner, so the corner is added to get a
    // point in the viewport, where the mouse and tooltip events are placed.
    const QPoint onButton = first.topLeft() + tree.parts(0).editButton.center();
    EXPECT_TRUE(tree.isOverEditButton(onButton));
    EXPECT_FALSE(tree.isOverEditButton(first.topLeft() + QPoint(30, first.height() / 2)));
    // The help event is sent straight to the viewport, so the tip appears without a hovering mouse
    // or the usual delay.
    QHelpEvent help(QEvent::ToolTip, onButton, viewport->mapToGlobal(onButton));
    QApplication::sendEvent(viewport, &help);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Change this value in the running application"));
    QToolTip::hideText();
    EXPECT_TRUE(tree.parts(1).editButton.isNull()) << "a record is never typed over";

    tree.copyValue(0);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("5"));
    tree.copyValue(1);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Order 12")) << "the stored text, not the …";
}

TEST(Debugging, TheMarginSetsBreakpointsRefusesOtherLinesAndOpensTheConditionSheet)
{
    DebugWindow w;
    ScriptEditorView *view = w.open(QStringLiteral("stepping.js"), stepping);
    ASSERT_TRUE(view);
    const EditorTab tab = EditorTab::script(QStringLiteral("stepping.js"));
    // Both buttons are dereferenced or clicked by the tests of this file, so they have to exist
    // before anything else is worth checking.
    ASSERT_TRUE(view->runButton() && view->debugButton());
    EXPECT_TRUE(view->debugButton()->isVisibleTo(view));
    EXPECT_FALSE(view->gutter()->rules().breakableLines.isEmpty());
    EXPECT_FALSE(view->gutter()->rules().breakableLines.contains(4));

    // A click is checked in two places: the workspace, which keeps the breakpoint, and the
    // margin's rules, which paint it.
    w.clickGutter(view, 6);
    EXPECT_EQ(w.workspace().breakpointLines(tab), QSet<int>{6});
    EXPECT_EQ(view->gutter()->rules().breakpoints, QSet<int>{6});
    w.clickGutter(view, 4);
    EXPECT_EQ(w.workspace().breakpointLines(tab), QSet<int>{6});
    EXPECT_TRUE(w.workspace().console().last().text.startsWith(QStringLiteral("No breakpoint on line 4 of stepping.js")))
        << w.workspace().console().last().text.toStdString();
    w.clickGutter(view, 4, Qt::RightButton);
    EXPECT_FALSE(view->conditionSheet()) << "a right click beside a line that takes no breakpoint does nothing";

    // A bare line: the sheet opens empty, and Remove is not offered.
    w.clickGutter(view, 7, Qt::RightButton);
    BreakpointConditionSheet *sheet = view->conditionSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->width(), BreakpointConditionSheet::sheetWidth);
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_TRUE(sheet->conditionField()->text().isEmpty());
    EXPECT_EQ(sheet->skipField()->text(), QStringLiteral("0"));
    EXPECT_FALSE(sheet->removeButton()->isEnabled());
    if (const QString folder = qEnvironmentVariable("BREVASTOL_GRAB_DIR"); !folder.isEmpty()) {
        QDir().mkpath(folder);
        sheet->grab().save(QDir(folder).filePath(QStringLiteral("condition-sheet.png")));
    }
    sheet->conditionField()->setText(QStringLiteral("  total > 1\t"));
    sheet->skipField()->setText(QStringLiteral("-3"));
    QTest::keyClick(sheet->conditionField(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(w.workspace().breakpoint(7, tab), ScriptDebugger::Breakpoint(7, QStringLiteral("total > 1"), 0));
    // A breakpoint with a condition is listed apart from the plain ones, so the margin can tell
    // them from each other.
    EXPECT_EQ(view->gutter()->rules().conditionalBreakpoints, QSet<int>{7});

    // Again on that line: its condition, then a skip count read in the user's locale.
    const QLocale before;
    // German writes the thousands separator as a point, so \"1.200\" is 1200 there; read by the
    // rules of the C locale the same text would be 1.2. The default locale holds for the whole
    // process and is put back below.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    view->openConditionSheet(7);
    // Fetched anew, because the sheet from before was closed when Return accepted it.
    sheet = view->conditionSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->conditionField()->text(), QStringLiteral("total > 1"));
    EXPECT_TRUE(sheet->removeButton()->isEnabled());
    sheet->skipField()->setText(QStringLiteral("1.200"));
    sheet->doneButton()->click();
    EXPECT_EQ(w.workspace().breakpoint(7, tab)->skip, 1200);
    QLocale::setDefault(before);

    // Escape stores nothing; Remove takes the breakpoint away.
    view->openConditionSheet(7);
    view->conditionSheet()->conditionField()->setText(QStringLiteral("never"));
    QTest::keyClick(view->conditionSheet()->conditionField(), Qt::Key_Escape);
    // The field already held another text when Escape was pressed, so the old condition here
    // proves the edit was thrown away and not stored on closing.
    EXPECT_EQ(w.workspace().breakpoint(7, tab)->condition, QStringLiteral("total > 1"));
    view->openConditionSheet(7);
    view->conditionSheet()->removeButton()->click();
    EXPECT_FALSE(w.workspace().breakpoint(7, tab));
    EXPECT_EQ(w.workspace().breakpointLines(tab), QSet<int>{6});
}

TEST(Debugging, StopsAtTheBreakpointStepsShowsWatchesAndQueriesAndStops)
{
    DebugWindow w;
    ScriptEditorView *view = w.open(QStringLiteral("stepping.js"), stepping);
    ASSERT_TRUE(view);
    w.clickGutter(view, 6);
    const QString file = QStringLiteral("app/stepping.js");
    const QString watch = QStringLiteral("database.Customers.count()");
    QList<int> lines;
    QList<qsizetype> countsAtStops;
    w.debug([&] { view->debugButton()->click(); },
            [&](int stop) -> std::optional<Step> {
                DebugBar *bar = view->debugBar();
                EXPECT_TRUE(bar) << stop;
                // A missing bar is recorded as a failure and the run is stopped, as going on would
                // dereference null inside the debugger's wait.
                if (!bar)
                    return Step::stop;
                lines.append(bar->pause().line);
                EXPECT_EQ(view->gutter()->rules().pausedLine, bar->pause().line);
                EXPECT_EQ(bar->headlineLabel()->text(), DebugBarText::headline(bar->pause()));
                if (stop == 0) {
                    EXPECT_EQ(bar->stackList()->topLevelItem(0)->text(1), file + QStringLiteral(":6"));
                    QStringList names;
                    for (const auto &row : bar->variables()->rows())
                        names.append(row.variable.name);
                    EXPECT_TRUE(names.contains(QStringLiteral("n"))) << names.join(u',').toStdString();
                    // The report of the query may arrive after the stop, so the list gets up to
                    // two seconds to fill before the labels are read.
                    serve([&] { return !w.workspace().debugQueries().isEmpty(); }, 2000);
                    EXPECT_EQ(bar->picker()->labels()[2], QStringLiteral("Queries (1)"));
                    EXPECT_EQ(bar->queryList()->topLevelItemCount(), 1);
                    EXPECT_EQ(bar->queryList()->topLevelItem(0)->text(1), QStringLiteral("Customers"));

                    // The watch is read once when added, then painted from the debugger's list.
                    w.run().setDebugPane(DebugPane::watch);
                    EXPECT_EQ(bar->panes()->currentIndex(), 1);
                    // The blanks in front have to be trimmed: the expression is compared below
                    // exactly as it stands in the list of watches.
                    bar->watchField()->setText(QStringLiteral("  ") + watch);
                    QTest::keyClick(bar->watchField(), Qt::Key_Return);
                    EXPECT_TRUE(bar->watchField()->text().isEmpty());
                    EXPECT_EQ(w.workspace().watchExpressions(), QStringList{watch});
                    // The count is 0, so the script's n is 0 as well and add(n) gives 1.
                    EXPECT_EQ(bar->watchRows(), (QList<std::pair<QString, QString>>{{watch, QStringLiteral("0")}}));
                    w.grab(QStringLiteral("debugging-paused"));
                }
                // The query made for the watch redraws the bar; the watch is not read again.
                for (int redraw = 0; redraw < 3; ++redraw) {
                    bar->repaint();
                    w.counts();
                }
                countsAtStops.append(w.counts());
                switch (stop) {
                case 0: return Step::into;
                case 1: return Step::out;
                case 2: return Step::over;
                // Also answers a stop that the scenario does not expect, so a wrong step ends the
                // run instead of leaving it to the timeout.
                default: return Step::stop;
                }
            });
    EXPECT_EQ(lines, (QList<int>{6, 2, 7, 8}));
    // One count by the script, then one for the watch at each stop from the first on.
    EXPECT_EQ(countsAtStops, (QList<qsizetype>{2, 3, 4, 5}));
    EXPECT_FALSE(view->debugBar());
    EXPECT_FALSE(w.workspace().debugPause());
    QStringList console;
    for (const ConsoleMessage &message : w.workspace().console())
        console.append(message.text);
    // Stop leaves the wait at once; the script ends at the next line it reaches.
    EXPECT_EQ(console.filter(QStringLiteral("Stopped by the developer.")).size(), 1) << console.join(u'|').toStdString();
    EXPECT_TRUE(console.filter(QStringLiteral("not reached")).isEmpty()) << console.join(u'|').toStdString();
}

// A breakpoint in the application's start script, and Debug from the Run menu: the
// application stops there, shows its locals and call stack, a watch shows its value, the
// state pane lists what the application remembers and changes it, Step Over moves one
// line, and Stop ends the run. In both appearances, as the grabs show the paused editor
// with its bar and the state pane.
class TheDoneWhenRun : public ::testing::TestWithParam<bool> {};

// The parameter chooses the appearance: false is light and true is dark. The scenario and its
// expectations are the same for both; the palette and the names of the pictures differ.
TEST_P(TheDoneWhenRun, TheApplicationStopsAtABreakpointOfItsStartScriptAndStopEndsTheRun)
{
    const bool dark = GetParam();
    const QPalette before = QApplication::palette();
    if (dark)
        QApplication::setPalette(LookColors::dark().palette());
    // Declared before the window, so it runs after the window is destroyed, and the palette does
    // not change under a living window.
    const auto restore = qScopeGuard([&] { QApplication::setPalette(before); });
    DebugWindow w;
    ScriptEditorView *view = w.open(QStringLiteral("app.onStart.js"),
                                    QStringLiteral("application.variable.greeting = \"hello\";\n"
                                                   "let opened = 1;\n"
                                                   "forms.open(\"Start\");\n"
                                                   "log(\"started \" + application.variable.greeting);\n"
                                                   "log(\"not reached\");\n"));
    ASSERT_TRUE(view);
    w.clickGutter(view, 2);
    // The state tab is opened before the run starts, so its page exists and can be refreshed while
    // the application is paused.
    w.view().bottomPane()->setTab(BottomPane::Tab::state);
    auto *pane = qobject_cast<StatePane *>(w.view().bottomPane()->page());
    ASSERT_TRUE(pane);
    const QString watch = QStringLiteral("application.variable.greeting.length");
    QList<int> lines;
    QStringList remembered;
    QList<std::pair<QString, QString>> watched;
    QString greetingAfterChange;
    // Started by the menu's action and not the editor's button: this debugs the application, which
    // reaches the breakpoint by running its start script.
    w.debug([&] { w.window->action(BrevastolCommands::ID::debug)->trigger(); },
            [&](int stop) -> std::optional<Step> {
                DebugBar *bar = view->debugBar();
                EXPECT_TRUE(bar);
                if (!bar)
                    return Step::stop;
                EXPECT_EQ(bar->pause().file, QStringLiteral("app/app.onStart.js"));
                lines.append(bar->pause().line);
                if (stop == 0) {
                    EXPECT_FALSE(bar->variables()->rows().isEmpty());
                    EXPECT_GE(bar->stackList()->topLevelItemCount(), 1);
                    EXPECT_EQ(bar->stackList()->topLevelItem(0)->text(1), QStringLiteral("app/app.onStart.js:2"));
                    w.run().setDebugPane(DebugPane::watch);
                    bar->watchField()->setText(watch);
                    bar->watchButton()->click();
                    // Taken before the greeting is changed, so the length expected below is that
                    // of \"hello\", which is 5, and not the 3 of \"bye\".
                    watched = bar->watchRows();
                    // Refreshed by hand, so that the tree is up to date now and the test need not
                    // wait for the pane's timer.
                    pane->refresh();
                    VariableTree *tree = pane->tree(QStringLiteral("application"));
                    EXPECT_TRUE(tree);
                    if (!tree)
                        return Step::stop;
                    for (const auto &row : tree->rows())
                        remembered.append(row.variable.name + QStringLiteral("=") + row.variable.value);
                    // The edit goes through the tree's own field: open it on the row, type,
                    // commit. The text is typed without quotes, and the string stays a string.
                    tree->beginEditingRow(rowOf(*tree, QStringLiteral("greeting")));
                    if (tree->editField())
                        tree->editField()->setText(QStringLiteral("bye"));
                    tree->commitEdit();
                    // Asked of the paused script and not of the tree, so it shows that the new
                    // value reached the running application.
                    greetingAfterChange = bar->pause().evaluate(QStringLiteral("application.variable.greeting"));
                    // The watch list is the one to look at in the grab, the variables after it.
                    w.grab(dark ? QStringLiteral("debugging-paused-state-dark") : QStringLiteral("debugging-paused-state"));
                    w.run().setDebugPane(DebugPane::variables);
                    w.grab(dark ? QStringLiteral("debugging-paused-variables-dark")
                                : QStringLiteral("debugging-paused-variables"));
                    return Step::over;
                }
                return Step::stop;
            });
    EXPECT_EQ(lines, (QList<int>{2, 3}));
    EXPECT_TRUE(remembered.contains(QStringLiteral("greeting=\"hello\""))) << remembered.join(u',').toStdString();
    EXPECT_EQ(watched, (QList<std::pair<QString, QString>>{{watch, QStringLiteral("5")}}));
    EXPECT_EQ(greetingAfterChange, QStringLiteral("\"bye\""));
    EXPECT_FALSE(w.workspace().debugRuntime());
    EXPECT_FALSE(w.workspace().debugPause());
    EXPECT_FALSE(view->debugBar());
    QStringList console;
    for (const ConsoleMessage &message : w.workspace().console())
        console.append(message.text);
    EXPECT_TRUE(console.filter(QStringLiteral("started")).isEmpty()) << console.join(u'|').toStdString();
    EXPECT_TRUE(console.filter(QStringLiteral("not reached")).isEmpty()) << console.join(u'|').toStdString();
}

// The name generator makes the two runs end in Light and Dark instead of 0 and 1, so a failure
// tells which appearance it belongs to.
INSTANTIATE_TEST_SUITE_P(Debugging, TheDoneWhenRun, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) { return info.param ? "Dark" : "Light"; });

TEST(Debugging, AfterAFailureBreakHerePutsABreakpointOnTheFailingLine)
{
    // Seen in the dark appearance, as the grab shows it.
    const QPalette before = QApplication::palette();
    QApplication::setPalette(LookColors::dark().palette());
    const auto restore = qScopeGuard([&] { QApplication::setPalette(before); });
    DebugWindow w;
    ScriptEditorView *view =
        w.open(QStringLiteral("fails.js"), QStringLiteral("const a = 1;\nconst b = a + 1;\nnoSuch(b);\n"));
    ASSERT_TRUE(view);
    view->debugButton()->click();
    w.fakes.mainLoop->runPending();
    QCoreApplication::processEvents();
    DebugBar *bar = view->debugBar();
    ASSERT_TRUE(bar);
    EXPECT_TRUE(bar->pause().isPostMortem);
    EXPECT_TRUE(bar->breakHereButton()->isVisibleTo(bar));
    // The script is over, so there is nothing to step through; the bar offers the breakpoint for
    // the next run in place of the steps.
    EXPECT_FALSE(bar->stepButton(Step::over)->isVisibleTo(bar));
    EXPECT_EQ(bar->breakHereButton()->toolTip(),
              QStringLiteral("Put a breakpoint on line 3 so the next run stops there before it fails"));
    w.grab(QStringLiteral("debugging-failed"));
    // Return closes the failure's bar; the next failure brings it back.
    w.window->activateWindow();
    bar->closeButton()->setFocus();
    QTest::keyClick(bar->closeButton(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_FALSE(w.workspace().debugPause());
    flushDeferredDeletes();
    EXPECT_FALSE(view->debugBar());
    view->debugButton()->click();
    w.fakes.mainLoop->runPending();
    QCoreApplication::processEvents();
    // The first bar was deleted with its pause, so the old pointer must not be used again.
    bar = view->debugBar();
    ASSERT_TRUE(bar);
    ASSERT_TRUE(bar->pause().isPostMortem);
    bar->breakHereButton()->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(w.workspace().breakpointLines(EditorTab::script(QStringLiteral("fails.js"))), QSet<int>{3});
    EXPECT_FALSE(w.workspace().debugPause());
    EXPECT_FALSE(view->debugBar());
}

TEST(Debugging, TheStatePaneListsAndChangesWhatTheApplicationRemembersWithoutRunningKeys)
{
    DebugWindow w;
    // The debugger statement stops the run without a breakpoint. The second key is written like
    // code: if the pane listed names by pasting them into a script, globalThis.hit would be set,
    // and that is what the test looks for.
    ScriptEditorView *view = w.open(QStringLiteral("remember.js"),
                                    QStringLiteral("application.variable.count = 5;\n"
                                                   "application.variable[\"x;globalThis.hit=1\"] = 1;\n"
                                                   "debugger;\n"
                                                   "log(application.variable.count);\n"));
    ASSERT_TRUE(view);
    BottomPane *bottom = w.view().bottomPane();
    ASSERT_TRUE(bottom && bottom->segments()) << "the state page is registered";
    bottom->setTab(BottomPane::Tab::state);
    QCoreApplication::processEvents();
    auto *pane = qobject_cast<StatePane *>(bottom->page());
    ASSERT_TRUE(pane);
    // The pane refreshes itself on this timer. The test calls refresh() where it needs fresh rows,
    // so it does not depend on the beat.
    EXPECT_TRUE(pane->beat().isActive());
    EXPECT_EQ(pane->beat().interval(), 500);
    EXPECT_EQ(pane->placeholderTitle()->text(), QStringLiteral("Start Debug to watch what your windows remember."));

    QStringList names;
    std::optional<QString> refusalAfterChange;
    QString countAfterChange;
    QString hit;
    // The script stops once, so the callback ignores the stop number and lets the run go on to its
    // end.
    w.debug([&] { view->debugButton()->click(); },
            [&](int) -> std::optional<Step> {
                pane->refresh();
                VariableTree *tree = pane->tree(QStringLiteral("application"));
                EXPECT_TRUE(tree);
                if (!tree)
                    return Step::go;
                for (const auto &row : tree->rows())
                    names.append(row.variable.name);
                w.grab(QStringLiteral("debugging-state"));
                tree->beginEditingRow(rowOf(*tree, QStringLiteral("count")));
                // The pane reports editing from the opening of the field to the commit; both ends
                // are checked.
                EXPECT_TRUE(pane->isEditing());
                EXPECT_TRUE(tree->editField());
                if (tree->editField())
                    tree->editField()->setText(QStringLiteral("7"));
                tree->commitEdit();
                // Holds the reason when a change is turned down, so no value means that the 7 was
                // accepted.
                refusalAfterChange = tree->state().refused();
                EXPECT_FALSE(pane->isEditing());
                const ScriptDebugger::Pause pause = *w.run().debugPause();
                countAfterChange = pause.evaluate(QStringLiteral("application.variable.count"));
                // The value comes back as a script literal with its quotes, so the result compared
                // below is \"undefined\" within quotes: the variable was never created.
                hit = pause.evaluate(QStringLiteral("typeof globalThis.hit"));
                return Step::go;
            });
    EXPECT_TRUE(names.contains(QStringLiteral("count"))) << names.join(u',').toStdString();
    EXPECT_TRUE(names.contains(QStringLiteral("x;globalThis.hit=1"))) << names.join(u',').toStdString();
    EXPECT_FALSE(refusalAfterChange) << refusalAfterChange.value_or(QString()).toStdString();
    EXPECT_EQ(countAfterChange, QStringLiteral("7"));
    EXPECT_EQ(hit, QStringLiteral("\"undefined\""));
    // The run has ended: the first placeholder again.
    pane->refresh();
    EXPECT_EQ(pane->placeholderTitle()->text(), QStringLiteral("Start Debug to watch what your windows remember."));
}

} // namespace
} // namespace brevastol::test
