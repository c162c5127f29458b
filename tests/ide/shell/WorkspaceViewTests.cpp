/*
 * Drives a project window through its toolbar actions, menu commands, synthetic mouse and key
 * events and direct workspace calls, then checks what the workspace, the editor area and the
 * console report. State flows from the workspace to the view: opening a tab or setting a flag
 * there decides which editor, inspector or panel exists, so the tests ask the view for its widgets
 * again after such a change. Editors and inspectors come from factories in a registry shared by
 * the whole process, so a test that registers one also clears it at its end. Where layout,
 * deferred deletion or log delivery is involved, events are processed before the result is read.
 */
#include "ShellTestSupport.h"
#include "inspector/InspectorColumn.h"
#include "shell/BottomPane.h"
#include "shell/EditorArea.h"
#include "shell/EditorRegistry.h"
#include "shell/NothingOpenView.h"
#include "shell/ProjectWindow.h"
#include "shell/QuickOpenView.h"
#include "shell/WelcomeWindow.h"
#include "shell/WorkspaceView.h"

#include <QAction>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSplitter>
#include <QTest>

using namespace brevastol;
using namespace brevastol::test;

namespace {

// A part or an editor registered for one test only.
struct Registered {
    // Points to the factory field of the registry to clear at the end. Null means that the test
    // registered no part.
    EditorRegistry::PartFactory EditorRegistry::*part = nullptr;
    std::optional<EditorRegistry::Editor> editor;
    // Clears the entry instead of restoring an earlier one, so a test must not use this for a kind
    // whose factory has to survive it.
    ~Registered()
    {
        if (part)
            EditorRegistry::shared().*part = nullptr;
        if (editor)
            EditorRegistry::shared().setEditor(*editor, nullptr);
    }
};

// An editor that counts the tabs it was handed.
class CountingEditor : public EditorPage {
public:
    // The tab given at construction is recorded as well, so the list starts with the tab the
    // editor was made for and then grows by one title for each call of showTab.
    explicit CountingEditor(const EditorTab &tab) { shown.append(tab.title()); }
    void showTab(const EditorTab &tab) override { shown.append(tab.title()); }
    QStringList shown;
};

} // namespace

TEST(WorkspaceView, AProjectWindowOpensOnTheSchemaTabWithItsConsole)
{
    ShopWindow shop;
    WorkspaceView &view = shop.view();
    // The whole list is compared, so Schema is the only tab open. The test for an empty workspace
    // builds on this by closing just that one tab.
    EXPECT_EQ(shop.workspace().openTabs(), QList<EditorTab>{EditorTab::schema()});
    EXPECT_EQ(view.editorArea()->editor(), EditorRegistry::Editor::schema);
    ASSERT_TRUE(view.bottomPane());
    EXPECT_EQ(view.bottomPane()->tab(), BottomPane::Tab::console);
    EXPECT_GE(view.bottomPane()->height(), WorkspaceView::consoleMinimumHeight);
    EXPECT_LE(view.bottomPane()->height(), WorkspaceView::consoleMaximumHeight);
    EXPECT_GE(view.editorArea()->height(), WorkspaceView::editorMinimumHeight);
    EXPECT_FALSE(view.inspectorColumn());
    EXPECT_TRUE(shop.window->findChild<QToolBar *>());
}

TEST(WorkspaceView, TheConsoleButtonHidesAndShowsANewConsole)
{
    ShopWindow shop;
    WorkspaceView &view = shop.view();
    QAction *console = view.toolbarAction(QStringLiteral("Console"));
    ASSERT_TRUE(console);
    EXPECT_TRUE(console->isChecked());
    // Hiding takes the pane away altogether: bottomPane() is null until the button is pressed
    // again, so the pointer has to be fetched anew after the second press.
    console->trigger();
    EXPECT_FALSE(view.showsConsole());
    EXPECT_FALSE(view.bottomPane());
    EXPECT_FALSE(console->isChecked());
    console->trigger();
    ASSERT_TRUE(view.bottomPane());
    EXPECT_EQ(view.bottomPane()->tab(), BottomPane::Tab::console);
}

TEST(WorkspaceView, SaveIsEnabledWhileThereIsSomethingToSave)
{
    ShopWindow shop;
    QAction *save = shop.view().toolbarAction(QStringLiteral("Save"));
    ASSERT_TRUE(save);
    // File ▸ Save says the same as the button at every step.
    QAction *menuSave = shop.window->action(BrevastolCommands::ID::save);
    ASSERT_TRUE(menuSave);
    EXPECT_FALSE(save->isEnabled());
    EXPECT_FALSE(menuSave->isEnabled());
    shop.workspace().addTable(shop.workspace().freeCanvasPosition());
    EXPECT_TRUE(save->isEnabled());
    EXPECT_TRUE(menuSave->isEnabled());
    save->trigger();
    EXPECT_FALSE(shop.workspace().hasUnsavedChanges());
    EXPECT_FALSE(save->isEnabled());
    EXPECT_FALSE(menuSave->isEnabled());
    // The button has already saved the first table, so a second change is needed to give the menu
    // command something to save.
    shop.workspace().addTable(shop.workspace().freeCanvasPosition());
    menuSave->trigger();
    EXPECT_FALSE(shop.workspace().hasUnsavedChanges());
    EXPECT_FALSE(save->isEnabled());
}

TEST(WorkspaceView, TheInspectorKeepsItsWidthForTheDeveloper)
{
    // Declared before the window, and so destroyed after it: the factory stays registered for as
    // long as the window can ask for an inspector.
    Registered registered{&EditorRegistry::schemaInspector};
    EditorRegistry::shared().schemaInspector = [](const EditorRegistry::Context &) { return new QWidget; };
    ShopWindow shop;
    // Measures the content and not the whole column, since the width under test is that of the
    // content. The argument must be a live InspectorColumn, because the result of the cast is used
    // unchecked.
    const auto contentWidth = [](QWidget *column) { return qobject_cast<InspectorColumn *>(column)->content()->width(); };
    {
        // This reference and the column below are confined to the block, because the window they
        // belong to is closed after it.
        WorkspaceView &view = shop.view();
        shop.workspace().setShowsInspector(false);
        EXPECT_FALSE(view.inspectorColumn());
        shop.workspace().setShowsInspector(true);
        ASSERT_TRUE(view.inspectorColumn());
        // The new column gets its width from the layout, which needs a turn of the event loop
        // before it can be measured.
        QCoreApplication::processEvents();
        EXPECT_EQ(contentWidth(view.inspectorColumn()), WorkspaceView::defaultInspectorWidth);

        // Dragged wider by its line; gone on a data tab, back at the dragged width on the
        // Schema tab.
        auto *column = qobject_cast<InspectorColumn *>(view.inspectorColumn());
        ASSERT_TRUE(column);
        QWidget *grab = column->grabArea();
        const QPointF from = grab->rect().center();
        const QPointF globalFrom = grab->mapToGlobal(from);
        QMouseEvent press(QEvent::MouseButtonPress, from, globalFrom, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(grab, &press);
        // The local position stays the same and only the global one moves, so the drag has to be
        // measured in global coordinates. Going 80 to the left widens the column by 80, as the
        // line is on its left side.
        QMouseEvent move(QEvent::MouseMove, from, globalFrom - QPointF(80, 0), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(grab, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, from, globalFrom - QPointF(80, 0), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(grab, &release);
        QCoreApplication::processEvents();
        EXPECT_EQ(contentWidth(view.inspectorColumn()), WorkspaceView::defaultInspectorWidth + 80);
        shop.workspace().openTab(EditorTab::data(QStringLiteral("Customers")));
        // The workspace still asks for the inspector here. The data tab alone takes the column
        // away, so the width must be remembered outside the column widget.
        EXPECT_FALSE(view.inspectorColumn());
        shop.workspace().openTab(EditorTab::schema());
        ASSERT_TRUE(view.inspectorColumn());
        QCoreApplication::processEvents();
        EXPECT_EQ(contentWidth(view.inspectorColumn()), WorkspaceView::defaultInspectorWidth + 80);
    }
    // The project's window closed and opened again: the same width.
    shop.window->close();
    // Carries out pending deletions, so that the reopened project is tested with a new window and
    // not with the old one still waiting to be deleted.
    flushDeferredDeletes();
    shop.program->welcomeWindow()->openProjectWindow(shop.folder);
    ProjectWindow *again = shop.program->projectWindow(shop.folder);
    ASSERT_TRUE(again);
    again->show();
    // Asked for explicitly, so that the check below depends only on the remembered width and not
    // on whether the inspector was showing at closing.
    again->workspace()->setShowsInspector(true);
    QCoreApplication::processEvents();
    ASSERT_TRUE(again->workspaceView()->inspectorColumn());
    EXPECT_EQ(contentWidth(again->workspaceView()->inspectorColumn()), WorkspaceView::defaultInspectorWidth + 80);
}

TEST(WorkspaceView, AnEditorStaysForTabsOfItsKind)
{
    // No part is named, so only the script editor is cleared at the end.
    Registered registered{nullptr, EditorRegistry::Editor::script};
    // Notes the editors without owning them. It is declared before the window so that it outlives
    // the window whose editor area calls the factory.
    QList<CountingEditor *> made;
    EditorRegistry::shared().setEditor(EditorRegistry::Editor::script,
                                       [&made](const EditorRegistry::Context &, const EditorTab &tab) {
                                           made.append(new CountingEditor(tab));
                                           return made.last();
                                       });
    ShopWindow shop;
    ProjectWorkspace &workspace = shop.workspace();
    workspace.openTab(EditorTab::script(QStringLiteral("app.onStart.js")));
    workspace.openTab(EditorTab::formScript(QStringLiteral("Start"), QStringLiteral("form.onOpen.js")));
    ASSERT_EQ(made.size(), 1);
    // The first title comes from the constructor and the second from showTab. An extra showTab
    // call right after creation would make three entries and fail here.
    EXPECT_EQ(made.first()->shown, (QStringList{QStringLiteral("app.onStart.js"), QStringLiteral("form.onOpen.js")}));
    EXPECT_EQ(shop.view().editorArea()->current(), made.first());

    // Another kind replaces it; a kind without an editor shows the placeholder.
    workspace.openTab(EditorTab::form(QStringLiteral("Start")));
    auto *placeholder = qobject_cast<PlaceholderEditor *>(shop.view().editorArea()->current());
    ASSERT_TRUE(placeholder);
    EXPECT_EQ(placeholder->tab(), EditorTab::form(QStringLiteral("Start")));
    workspace.openTab(EditorTab::script(QStringLiteral("app.onStart.js")));
    // The form tab replaced the first editor, so returning to a script calls the factory again and
    // the count goes from 1 to 2. Only the count is read, as the first pointer may no longer be
    // valid.
    EXPECT_EQ(made.size(), 2);
}

TEST(WorkspaceView, NothingOpenLeadsIntoTheProject)
{
    ShopWindow shop;
    ProjectWorkspace &workspace = shop.workspace();
    workspace.closeTab(EditorTab::schema());
    auto *nothing = qobject_cast<NothingOpenView *>(shop.view().editorArea()->current());
    ASSERT_TRUE(nothing);
    // One is written in the singular, while zero and two or more take the plural.
    EXPECT_EQ(nothing->summaryText(), QStringLiteral("1 table · 1 form · 0 reports"));
    EXPECT_EQ(nothing->tiles().size(), 3);

    workspace.withProject([](BrevastolProject &project) {
        project.addReport(QStringLiteral("One"), QStringLiteral("Customers"));
        project.addReport(QStringLiteral("Two"), QStringLiteral("Customers"));
    });
    // The same view is read again with no events processed in between, so the summary must follow
    // a project change at once.
    EXPECT_EQ(nothing->summaryText(), QStringLiteral("1 table · 1 form · 2 reports"));

    nothing->addTable();
    EXPECT_EQ(workspace.activeTab(), EditorTab::schema());
    EXPECT_EQ(workspace.console().last().text, QStringLiteral("Added “table1”."));
    EXPECT_EQ(workspace.undoCommandTitle(), QStringLiteral("Undo Add Table"));

    workspace.closeTab(EditorTab::schema());
    // Adding the table opened the Schema tab and so replaced the earlier view. Closing that tab
    // brings up the view again, and the pointer has to be fetched anew.
    nothing = qobject_cast<NothingOpenView *>(shop.view().editorArea()->current());
    ASSERT_TRUE(nothing);
    nothing->browseData();
    EXPECT_EQ(workspace.activeTab(), EditorTab::data(QStringLiteral("Customers")));

    EXPECT_EQ(NothingOpenView::summary(0, 0, 0), QStringLiteral("0 tables · 0 forms · 0 reports"));
}

TEST(WorkspaceView, LogWarningsAndErrorsReachTheConsole)
{
    ShopWindow shop;
    ProjectWorkspace &workspace = shop.workspace();
    workspace.setConsole({});
    struct Case {
        QVariantMap userInfo;
        std::optional<ConsoleMessage::Kind> kind;
    };
    // Level 1 gives a warning and level 0 an error. An entry is ignored when its level is the text
    // "0" instead of a number, when it has no line, or when its line is the number 3: the types
    // must match and are not converted.
    const Case cases[] = {
        {{{QStringLiteral("line"), QStringLiteral("warned")}, {QStringLiteral("level"), 1}}, ConsoleMessage::Kind::warning},
        {{{QStringLiteral("line"), QStringLiteral("failed")}, {QStringLiteral("level"), 0}}, ConsoleMessage::Kind::error},
        {{{QStringLiteral("line"), QStringLiteral("odd")}, {QStringLiteral("level"), QStringLiteral("0")}}, std::nullopt},
        {{{QStringLiteral("level"), 0}}, std::nullopt},
        {{{QStringLiteral("line"), 3}, {QStringLiteral("level"), 0}}, std::nullopt},
    };
    for (const Case &c : cases) {
        // Counting from the size before each entry shows both that an accepted entry adds exactly
        // one message and that an ignored one adds none.
        const qsizetype before = workspace.console().size();
        shop.view().receiveLogEntry(c.userInfo);
        if (!c.kind) {
            EXPECT_EQ(workspace.console().size(), before);
            continue;
        }
        ASSERT_EQ(workspace.console().size(), before + 1);
        EXPECT_EQ(workspace.console().last().kind, *c.kind);
        EXPECT_EQ(workspace.console().last().text, c.userInfo.value(QStringLiteral("line")).toString());
    }

    // From the log book itself, after the current event.
    Logbook::shared().warning(QStringLiteral("disk nearly full"), QStringLiteral("ide"));
    Logbook::shared().error(QStringLiteral("a script failed"), QStringLiteral("script"));
    QCoreApplication::processEvents();
    // The warning is expected to be last although the error was logged after it, so the entry
    // logged under "script" must not add a line behind it.
    EXPECT_TRUE(workspace.console().last().text.contains(QStringLiteral("disk nearly full")));
}

TEST(WorkspaceView, QuickOpenIsASheetWhileTheWorkspaceAsksForIt)
{
    ShopWindow shop;
    ProjectWorkspace &workspace = shop.workspace();
    shop.window->action(BrevastolCommands::ID::openQuickly)->trigger();
    EXPECT_TRUE(workspace.isQuickOpening());
    QuickOpenView *panel = shop.view().quickOpenView();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->size(), QuickOpenView::panelSize);
    EXPECT_TRUE(panel->searchField()->text().isEmpty());
    QTest::keyClicks(panel->searchField(), QStringLiteral("cust"));
    // The lower-case letters find Customers, so the search ignores case, and the single row is
    // what Return then opens.
    EXPECT_EQ(panel->rows().size(), 1);
    QTest::keyClick(panel->searchField(), Qt::Key_Return);
    EXPECT_FALSE(workspace.isQuickOpening());
    EXPECT_EQ(workspace.activeTab(), EditorTab::data(QStringLiteral("Customers")));

    // Escape closes without opening; nothing matching shows the two lines.
    workspace.setIsQuickOpening(true);
    panel = shop.view().quickOpenView();
    ASSERT_TRUE(panel);
    QTest::keyClicks(panel->searchField(), QStringLiteral("zzz"));
    EXPECT_TRUE(panel->rows().isEmpty());
    // Uses isHidden because it tells whether the widget itself was hidden, whatever the state of
    // its parents.
    EXPECT_FALSE(panel->noMatch()->isHidden());
    // With no row to open, Return must leave the panel up and the workspace flag set.
    QTest::keyClick(panel->searchField(), Qt::Key_Return);
    EXPECT_TRUE(workspace.isQuickOpening());
    QTest::keyClick(panel->searchField(), Qt::Key_Escape);
    EXPECT_FALSE(workspace.isQuickOpening());
    EXPECT_EQ(workspace.activeTab(), EditorTab::data(QStringLiteral("Customers")));
}
