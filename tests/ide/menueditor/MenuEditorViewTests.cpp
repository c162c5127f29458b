/*
 * Drives the menu editors with mouse and key events in a shop window and checks what reaches the
 * screen, the menu bar and the undo stack. Clicks and keys go to the strip, the panel or the
 * inspector, whose changes show up in the view's MenuBarEditing and in the workspace. The first
 * test follows one item the whole way, from its creation through the overview to the menu built
 * from the saved project. Tests that use a window make their own, and pages are fetched through
 * open(), which lets the event loop settle first.
 */
#include "../shell/ShellTestSupport.h"

#include "Kit/LookColors.h"
#include "Kit/Views/EmptyStateView.h"
#include "Menus/Views/MenuBuilder.h"
#include "menueditor/MenuBarEditing.h"
#include "menueditor/MenuEditorView.h"
#include "menueditor/MenuEditors.h"
#include "menueditor/MenuItemInspector.h"
#include "menueditor/MenuPanel.h"
#include "menueditor/MenuStrip.h"
#include "menueditor/ShortcutCapture.h"
#include "menueditor/ShortcutOverview.h"
#include "menueditor/ShortcutRecorder.h"
#include "shell/EditorRegistry.h"
#include "workspace/MenuBarDocument.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace brevastol::test {
namespace {

// The shop project's window with the menu editors registered.
struct MenuEditorWindow : ShopWindow {
    // The base has already built the window when this body runs. The registry is shared by the
    // whole process, so the editors registered here stay until the destructor takes them out.
    MenuEditorWindow()
    {
        registerMenuEditors(EditorRegistry::shared());
        window->resize(1180, 720);
    }
    ~MenuEditorWindow()
    {
        // An empty editor replaces each registration while the base, and with it the window, still
        // exists, so the next test starts without them.
        EditorRegistry::shared().setEditor(EditorRegistry::Editor::menu, {});
        EditorRegistry::shared().setEditor(EditorRegistry::Editor::shortcuts, {});
    }
    // Opens the tab and returns the page of the given type in the window, or null if there is
    // none, which callers check with ASSERT_TRUE before they rely on it.
    template <typename Page>
    Page *open(const EditorTab &tab)
    {
        workspace().openTab(tab);
        QCoreApplication::processEvents();
        // Pages of closed tabs may still wait for deletion. They are flushed first, or findChild
        // could return the old page instead of the new one.
        flushDeferredDeletes();
        return window->findChild<Page *>();
    }
    // Saved as a picture when BREVASTOL_GRAB_DIR names a folder, to be looked at.
    void grab(const QString &name)
    {
        const QString folder = qEnvironmentVariable("BREVASTOL_GRAB_DIR");
        // An unset variable reads as an empty string, so an ordinary run writes no pictures.
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        // Pending layout and paint events are handled before the grab, so the picture shows the
        // current state.
        QCoreApplication::processEvents();
        window->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
    }
};

// Finds the row as it is displayed, so during a drag the answer is the place the item would land.
// The first of several equal titles wins, and -1 means no such title.
int rowOf(const MenuBarEditing &editing, const QString &title)
{
    const QList<MenuItem> items = editing.displayedItems();
    for (int index = 0; index < items.size(); ++index) {
        if (items.at(index).title == title)
            return index;
    }
    return -1;
}

TEST(MenuEditorView, ADeveloperAddsAToolsMenuWithAShortcutThatTheApplicationShows)
{
    MenuEditorWindow shop;
    auto *editor = shop.open<MenuEditorView>(EditorTab::menu());
    ASSERT_TRUE(editor);
    MenuBarEditing &editing = editor->editing();
    EXPECT_EQ(editing.openMenuID(), MenuBar::WellKnown::application());

    // "Menu" adds a menu with its title field focused; typing names it.
    QTest::mouseClick(editor->strip(), Qt::LeftButton, {}, editor->strip()->addMenuRect().center());
    // The strip keeps one rename field, which is shown for the menu being named and hidden
    // afterwards.
    QLineEdit *menuField = editor->strip()->renameField();
    ASSERT_TRUE(menuField->isVisible());
    // Selecting everything makes the typed text replace the title the new menu starts with.
    menuField->selectAll();
    // The spaces around the name are deliberate: the stored title below is expected without them.
    QTest::keyClicks(menuField, QStringLiteral("  Tools "));
    QTest::keyClick(menuField, Qt::Key_Return);
    EXPECT_FALSE(menuField->isVisible());
    // A copy, because its id is needed again after this editor has been closed and a new one
    // opened.
    const ApplicationMenu tools = *editing.openMenu();
    EXPECT_EQ(tools.title, QStringLiteral("Tools"));

    // "Item" adds an item that opens the project's form, renamed in place.
    QTest::mouseClick(editor->panel(), Qt::LeftButton, {}, editor->panel()->addItemRect().center());
    QLineEdit *itemField = editor->panel()->renameField();
    ASSERT_TRUE(itemField->isVisible());
    itemField->selectAll();
    QTest::keyClicks(itemField, QStringLiteral("Customers"));
    QTest::keyClick(itemField, Qt::Key_Return);
    // Copied for the same reason: the id selects this item in the second editor.
    const MenuItem item = editing.openMenu()->items.first();
    EXPECT_EQ(item.title, QStringLiteral("Customers"));
    // Nothing was chosen for the item, so opening the form "Start" is what a new item does here.
    EXPECT_EQ(item.kind, MenuItemKind::openForm(QStringLiteral("Start")));

    // The inspector shows it; the recorder takes Ctrl+Shift+K.
    MenuItemInspector *inspector = editor->inspector();
    ASSERT_EQ(inspector->showing(), MenuItemInspector::Showing::item);
    EXPECT_EQ(inspector->titleField()->text(), QStringLiteral("Customers"));
    EXPECT_EQ(inspector->formPicker()->currentText(), QStringLiteral("Start"));
    ShortcutRecorder *recorder = inspector->recorder();
    QTest::mouseClick(recorder->recorderButton(), Qt::LeftButton);
    ASSERT_TRUE(recorder->isRecording());
    // The key is sent to the window, not to the recorder, so this also checks that a recording
    // catches keys that arrive there.
    QTest::keyClick(shop.window, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(recorder->isRecording());
    // The key is stored as a lower-case k even though Shift was held; Shift has a flag of its own.
    const MenuShortcut recorded{QStringLiteral("k"), true, true, false, false};
    EXPECT_EQ(editing.openMenu()->items.first().shortcut, recorded);
    EXPECT_EQ(recorder->labelText(), QStringLiteral("Ctrl+Shift+K"));
    // isVisibleTo asks whether the label would show if the inspector did, so the answer doesn't
    // depend on the window being on screen.
    EXPECT_FALSE(inspector->clashLabel()->isVisibleTo(inspector));
    shop.grab(QStringLiteral("menu-editor"));

    // A second item on the same keys clashes, and the overview marks both.
    editing.addItem();
    // Ending the rename without typing leaves the title "New Item", which the overview lists
    // below. The new item is now the selected one, so the recorder writes to it.
    editing.commitRename();
    QTest::mouseClick(recorder->recorderButton(), Qt::LeftButton);
    QTest::keyClick(shop.window, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(inspector->clashLabel()->isVisibleTo(inspector));
    // The clash names the other item and its menu, not the item being edited.
    EXPECT_EQ(inspector->clashLabel()->text(), QStringLiteral("Already Customers in Tools"));
    shop.grab(QStringLiteral("menu-editor-clash"));
    {
        // The editor made afresh under the dark appearance.
        const QPalette light = QApplication::palette();
        QApplication::setPalette(LookColors::dark().palette());
        // The shortcuts tab is opened before the menu tab closes, so the window isn't left without
        // that tab in between.
        shop.workspace().openTab(EditorTab::shortcuts());
        shop.workspace().closeTab(EditorTab::menu());
        // From here the earlier editor, editing, inspector and recorder belong to a closed view
        // that may be deleted, so the rest of the test must not touch them.
        auto *dark = shop.open<MenuEditorView>(EditorTab::menu());
        // The new view doesn't rely on the old one's state: the menu is opened first, then the
        // item within it is selected.
        dark->editing().openMenuWithID(tools.id);
        dark->editing().selectItem(item.id);
        shop.grab(QStringLiteral("menu-editor-dark"));
        // The palette belongs to the whole application, so it must be put back or the following
        // tests would run dark.
        QApplication::setPalette(light);
        shop.workspace().closeTab(EditorTab::menu());
        shop.workspace().closeTab(EditorTab::shortcuts());
    }

    auto *overview = shop.open<ShortcutOverview>(EditorTab::shortcuts());
    ASSERT_TRUE(overview);
    const QList<ShortcutOverviewModel::Row> rows = overview->model().rows();
    QStringList clashing;
    for (const ShortcutOverviewModel::Row &row : rows) {
        if (row.isClashing)
            clashing.append(row.title);
    }
    // Both sides of the clash are marked, and no other row is: two rows, but one shortcut, which
    // is how the footer counts it.
    EXPECT_EQ(clashing, (QStringList{"Customers", "New Item"}));
    EXPECT_EQ(overview->footerLabel()->text(), QStringLiteral("One shortcut is used twice."));
    EXPECT_EQ(overview->rowWidgets().size(), rows.size());
    // Each shortcut, written out as this desktop writes it, fits its column.
    QCoreApplication::processEvents();
    // Widths are only meaningful after the events above have laid the rows out.
    for (QWidget *row : overview->rowWidgets()) {
        // findChild returns the first label it meets in the row, so the shortcut's label has to be
        // the one found first.
        const QLabel *shortcut = row->findChild<QLabel *>();
        ASSERT_TRUE(shortcut);
        // The character is the Command sign ⌘, which must not appear where shortcuts are written
        // with Ctrl.
        EXPECT_FALSE(shortcut->text().contains(QChar(0x2318))) << shortcut->text().toStdString();
        // The label must be at least as wide as its text in its own font, otherwise the shortcut
        // would be cut off.
        EXPECT_GE(shortcut->width(), shortcut->fontMetrics().horizontalAdvance(shortcut->text()))
            << shortcut->text().toStdString();
    }
    shop.grab(QStringLiteral("shortcut-overview"));

    // Saved, the running application's menu shows the item with Ctrl+Shift+K.
    shop.workspace().save();
    ASSERT_FALSE(shop.workspace().lastError());
    // The project is read again from its folder, so what follows tests the saved files and not the
    // state in memory.
    const BrevastolProject saved = BrevastolProject::open(shop.folder);
    // Neither callback does anything, as the menu is only built and inspected here and no entry is
    // triggered.
    MenuBuilder builder([](const MenuItem &) {}, [] {});
    QWidget application;
    // The bar is declared after the widget it is built for and so is deleted first. The other way
    // round, a parent would delete its child and the pointer would then delete it again.
    std::unique_ptr<QMenuBar> bar(builder.build(saved.menuBar, saved.settings.name, &application));
    QAction *shown = nullptr;
    for (QAction *menu : bar->actions()) {
        // Qt marks access keys with & in action texts, so the sign is removed before comparing.
        // The text is a copy, and the action keeps its own.
        if (menu->text().remove(QLatin1Char('&')) != QStringLiteral("Tools"))
            continue;
        for (QAction *entry : menu->menu()->actions()) {
            if (entry->text().remove(QLatin1Char('&')) == QStringLiteral("Customers"))
                shown = entry;
        }
    }
    ASSERT_TRUE(shown);
    // The stored command flag has become Ctrl in the key sequence.
    EXPECT_EQ(shown->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K));
}

TEST(MenuEditorView, TheApplicationMenuShowsWhatThisDesktopKeeps)
{
    MenuEditorWindow shop;
    // The same checks run in both appearances. Each round opens a new editor after the palette is
    // set, and closes it before the palette is put back.
    for (const bool dark : {false, true}) {
        const QPalette light = QApplication::palette();
        if (dark)
            QApplication::setPalette(LookColors::dark().palette());
        auto *editor = shop.open<MenuEditorView>(EditorTab::menu());
        ASSERT_TRUE(editor);
        editor->editing().openMenuWithID(MenuBar::WellKnown::application());
        QCoreApplication::processEvents();
        QStringList rows;
        for (const MenuItem &item : editor->editing().displayedItems())
            rows.append(item.title);
        // The empty title is the separator. These three rows are what is displayed here of the
        // application menu.
        EXPECT_EQ(rows, (QStringList{"About", "", "Quit"}));
        // Rows count from 0, so 3 is one past the last row and has an empty rectangle.
        EXPECT_EQ(editor->panel()->rowRect(3), QRect());
        QLabel *note = editor->desktopNote();
        EXPECT_TRUE(note->isVisibleTo(editor));
        EXPECT_TRUE(note->text().startsWith(QStringLiteral("This desktop has no application menu")));
        // heightForWidth gives the height the wrapped text needs at the label's present width, so
        // a lower label would cut lines off.
        EXPECT_GE(note->height(), note->heightForWidth(note->width()));
        // QRect::bottom() is the last row of pixels inside the rectangle: a panel at 10 with
        // height 100 ends at 109, so a note at 110 just clears it.
        EXPECT_GT(note->y(), editor->panel()->geometry().bottom());

        // Every line of the inspector's notes is there in full.
        ASSERT_EQ(editor->inspector()->showing(), MenuItemInspector::Showing::emptyNote);
        int notes = 0;
        for (const QLabel *label : editor->inspector()->findChildren<QLabel *>()) {
            // Hidden labels have no settled size and single-line labels don't wrap, so neither is
            // measured.
            if (!label->isVisibleTo(editor->inspector()) || !label->wordWrap())
                continue;
            ++notes;
            EXPECT_GE(label->height(), label->heightForWidth(label->width())) << label->text().toStdString();
        }
        // The count keeps the loop from passing without having measured anything.
        EXPECT_EQ(notes, 2);
        shop.grab(dark ? QStringLiteral("menu-editor-application-dark") : QStringLiteral("menu-editor-application"));
        if (dark) {
            shop.workspace().openTab(EditorTab::shortcuts());
            shop.grab(QStringLiteral("shortcut-overview-dark"));
            shop.workspace().closeTab(EditorTab::shortcuts());
        }
        shop.workspace().closeTab(EditorTab::menu());
        // Restored at the end of each round; in the light round this changes nothing.
        QApplication::setPalette(light);
    }
}

TEST(MenuEditorView, RowsAreChosenAndDraggedByWholeRows)
{
    MenuEditorWindow shop;
    auto *editor = shop.open<MenuEditorView>(EditorTab::menu());
    ASSERT_TRUE(editor);
    MenuBarEditing &editing = editor->editing();
    QTest::mouseClick(editor->strip(), Qt::LeftButton, {},
                      editor->strip()->titleFrames().value(MenuBar::WellKnown::edit()).center().toPoint());
    ASSERT_EQ(editing.openMenu()->title, QStringLiteral("Edit"));
    MenuPanel *panel = editor->panel();

    const int cut = rowOf(editing, QStringLiteral("Cut"));
    // The point is taken before the drag and kept: both moves are measured from where the press
    // happened, not from where the row is shown later.
    const QPoint start = panel->rowRect(cut).center();
    QTest::mouseClick(panel, Qt::LeftButton, {}, start);
    EXPECT_EQ(editing.selectedItemID(), editing.displayedItems().at(cut).id);
    EXPECT_EQ(editor->inspector()->showing(), MenuItemInspector::Showing::item);
    // Cut is a supplied item, so its shortcut can't be recorded.
    EXPECT_TRUE(editor->inspector()->recorder()->isLocked());

    // 10 points moves nothing, 11 one row; the release stores it.
    QTest::mousePress(panel, Qt::LeftButton, {}, start);
    QTest::mouseMove(panel, start + QPoint(0, 10));
    // toIndex is the row where the item would land, and it still equals the starting row.
    EXPECT_EQ(editing.dragging()->toIndex, cut);
    QTest::mouseMove(panel, start + QPoint(0, 11));
    EXPECT_EQ(editing.dragging()->toIndex, cut + 1);
    // The displayed order follows the drag at once, before the release stores it in the menu bar.
    EXPECT_EQ(rowOf(editing, QStringLiteral("Cut")), cut + 1);
    QTest::mouseRelease(panel, Qt::LeftButton, {}, start + QPoint(0, 11));
    EXPECT_FALSE(editing.dragging());
    EXPECT_EQ(shop.workspace().undoHistory().undoStack().last().label, QStringLiteral("Move Cut"));
    // Menu 2 of the standard bar is Edit. The workspace is read here, not the editing state, to
    // show that the move arrived there.
    EXPECT_EQ(shop.workspace().menuBar().menus.at(2).items.at(cut + 1).title, QStringLiteral("Cut"));

    // A drag the window loses moves nothing.
    QTest::mousePress(panel, Qt::LeftButton, {}, panel->rowRect(0).center());
    QTest::mouseMove(panel, panel->rowRect(0).center() + QPoint(0, 30));
    ASSERT_TRUE(editing.dragging());
    QFocusEvent focusOut(QEvent::FocusOut);
    // Only the loss of focus is sent and no release follows, so the drag has to be dropped by this
    // event alone.
    QCoreApplication::sendEvent(panel, &focusOut);
    EXPECT_FALSE(editing.dragging());
    EXPECT_EQ(shop.workspace().menuBar().menus.at(2).items.first().title, QStringLiteral("Undo"));
}

TEST(MenuEditorView, ARecordingEndsWhenTheInspectorShowsAnotherItem)
{
    MenuEditorWindow shop;
    auto *editor = shop.open<MenuEditorView>(EditorTab::menu());
    ASSERT_TRUE(editor);
    MenuBarEditing &editing = editor->editing();
    editing.openMenuWithID(MenuBar::WellKnown::file());
    editing.addItem();
    editing.commitRename();
    // The id is copied out, since the selection it comes from changes below.
    const QString mine = *editing.selectedItemID();
    ShortcutRecorder *recorder = editor->inspector()->recorder();
    QTest::mouseClick(recorder->recorderButton(), Qt::LeftButton);
    ASSERT_TRUE(recorder->isRecording());

    // Choosing Close, which Brevastol supplies, ends the recording: the key that follows
    // writes no shortcut anywhere.
    const MenuBar before = shop.workspace().menuBar();
    // Menu 1 is File, and its first item is Close.
    editing.selectItem(shop.workspace().menuBar().menus.at(1).items.first().id);
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_TRUE(recorder->isLocked());
    // Had the recording gone on, this key would have been written as a shortcut. The whole menu
    // bar is compared, so a write to either item would show.
    QTest::keyClick(shop.window, Qt::Key_J, Qt::ControlModifier);
    EXPECT_EQ(shop.workspace().menuBar(), before);

    // The lock follows the selected item, so going back to the developer's own item lifts it on
    // the same recorder.
    editing.selectItem(mine);
    EXPECT_FALSE(recorder->isLocked());
}

TEST(MenuEditorView, TheInspectorShowsWhatTheChosenEntryIs)
{
    MenuEditorWindow shop;
    auto *editor = shop.open<MenuEditorView>(EditorTab::menu());
    ASSERT_TRUE(editor);
    MenuBarEditing &editing = editor->editing();
    MenuItemInspector *inspector = editor->inspector();
    EXPECT_EQ(inspector->showing(), MenuItemInspector::Showing::emptyNote);

    editing.openMenuWithID(MenuBar::WellKnown::edit());
    // Copied because titles change later. Entry 2 is a separator and entry 4 is Copy.
    const QList<MenuItem> edit = editing.openMenu()->items;
    editing.selectItem(edit.at(2).id);
    EXPECT_EQ(inspector->showing(), MenuItemInspector::Showing::separatorNote);

    // Copy: supplied, described, its shortcut locked; its title still the developer's.
    editing.selectItem(edit.at(4).id);
    ASSERT_EQ(inspector->showing(), MenuItemInspector::Showing::item);
    // What a supplied item does is fixed, so the picker for it is hidden.
    EXPECT_FALSE(inspector->doesPicker()->isVisibleTo(inspector));
    EXPECT_TRUE(inspector->findChild<QLabel *>()); // the pane is built
    QStringList texts;
    for (const QLabel *label : inspector->findChildren<QLabel *>()) {
        // Only visible labels count, since findChildren also returns those the inspector keeps
        // hidden.
        if (label->isVisibleTo(inspector))
            texts.append(label->text());
    }
    EXPECT_TRUE(texts.contains(QStringLiteral("Works on whatever has the cursor")));
    EXPECT_TRUE(inspector->recorder()->isLocked());
    EXPECT_FALSE(inspector->recorder()->removeButton()->isVisibleTo(inspector));
    EXPECT_EQ(inspector->recorder()->labelText(), QStringLiteral("Ctrl+C"));

    // Three letters typed into the title are three undo steps, each named after the title before it.
    QLineEdit *title = inspector->titleField();
    title->setFocus();
    title->selectAll();
    QTest::keyClick(title, Qt::Key_Backspace);
    QTest::keyClicks(title, QStringLiteral("Dup"));
    EXPECT_EQ(editing.openMenu()->items.at(4).title, QStringLiteral("Dup"));
    QStringList labels;
    for (const Snapshot &step : shop.workspace().undoHistory().undoStack())
        labels.append(step.label);
    // Clearing the field is a step too, which makes four. It is named after "Copy"; D is typed
    // over an empty title, hence "Change " with nothing after it, then u over "D" and p over "Du".
    EXPECT_EQ(labels, (QStringList{"Change Copy", "Change ", "Change D", "Change Du"}));
    // Each change of the menu bar may refresh the inspector, and that must not disturb the text
    // being typed.
    EXPECT_EQ(title->text(), QStringLiteral("Dup"));
}

TEST(MenuEditorView, InPlaceRenamingEndsByReturnEscapeOrLeaving)
{
    MenuEditorWindow shop;
    auto *editor = shop.open<MenuEditorView>(EditorTab::menu());
    ASSERT_TRUE(editor);
    MenuBarEditing &editing = editor->editing();
    editing.openMenuWithID(MenuBar::WellKnown::file());
    MenuPanel *panel = editor->panel();
    QLineEdit *field = panel->renameField();

    // A separator starts no rename.
    QTest::mouseDClick(panel, Qt::LeftButton, {}, panel->rowRect(1).center());
    // Row 1 of the File menu is the separator.
    EXPECT_FALSE(editing.renaming());

    QTest::mouseDClick(panel, Qt::LeftButton, {}, panel->rowRect(0).center());
    ASSERT_TRUE(field->isVisible());
    EXPECT_EQ(field->text(), QStringLiteral("Close"));
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("Shut"));
    // Escape drops the typed text: the stored title stays, and no undo step appears.
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_FALSE(field->isVisible());
    EXPECT_EQ(shop.workspace().menuBar().menus.at(1).items.first().title, QStringLiteral("Close"));
    EXPECT_TRUE(shop.workspace().undoHistory().undoStack().isEmpty());

    // The focus leaving the field keeps what was typed.
    QTest::mouseDClick(panel, Qt::LeftButton, {}, panel->rowRect(0).center());
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("Shut"));
    // Giving another field the focus ends the rename like Return does, so the text is stored
    // instead of dropped.
    editor->inspector()->titleField()->setFocus();
    QCoreApplication::processEvents();
    EXPECT_FALSE(editing.renaming());
    EXPECT_EQ(shop.workspace().menuBar().menus.at(1).items.first().title, QStringLiteral("Shut"));

    // The application and window menus are not renamed in place.
    for (const QString &menu : {MenuBar::WellKnown::application(), MenuBar::WellKnown::window()}) {
        QTest::mouseDClick(editor->strip(), Qt::LeftButton, {}, editor->strip()->titleFrames().value(menu).center().toPoint());
        EXPECT_FALSE(editing.renaming());
        // Both the editing state and the field are checked, as either could start a rename without
        // the other.
        EXPECT_FALSE(editor->strip()->renameField()->isVisible());
    }
}

TEST(MenuEditorView, ACaptureThatArrivesWhileLockedWritesNothing)
{
    ShortcutRecorder recorder;
    int writes = 0;
    recorder.onChange = [&writes](const std::optional<MenuShortcut> &) { ++writes; };
    // Locking comes before the capture, as when the selection moves to a supplied item while a key
    // is on its way.
    recorder.setLocked(true);
    // The signal is emitted by hand, which passes by whatever would keep the capture from
    // starting, so the recorder itself must refuse it.
    emit recorder.findChild<ShortcutCapture *>()->captured(MenuShortcut{QStringLiteral("j"), true, false, false, false});
    EXPECT_EQ(writes, 0);
    // The label must stay as it was too, not only the callback.
    EXPECT_EQ(recorder.labelText(), QStringLiteral("None"));
}

TEST(MenuEditorView, TheOverviewFollowsTheMenuBarAndKeepsItsFilter)
{
    MenuEditorWindow shop;
    auto *overview = shop.open<ShortcutOverview>(EditorTab::shortcuts());
    ASSERT_TRUE(overview);
    EXPECT_EQ(overview->footerLabel()->text(), QStringLiteral("11 shortcuts, none of them clashing."));
    QTest::keyClicks(overview->filterField(), QStringLiteral("xyz"));
    EXPECT_EQ(overview->emptyState()->title(), QStringLiteral("Nothing matches"));
    EXPECT_EQ(overview->emptyState()->description(), QStringLiteral("No shortcut or command matches “xyz”."));
    // The footer counts the rows the filter leaves, not all the shortcuts.
    EXPECT_EQ(overview->footerLabel()->text(), QStringLiteral("0 shortcuts, none of them clashing."));
    shop.grab(QStringLiteral("shortcut-overview-empty"));

    overview->filterField()->setText(QStringLiteral("q"));
    MenuBar bar = shop.workspace().menuBar();
    MenuItem leave;
    leave.id = MenuItem::freshId();
    leave.title = QStringLiteral("Leave");
    leave.kind = MenuItemKind::script(QStringLiteral("leave.js"));
    // A capital Q against the lower-case q of Quit: the two still count as the same shortcut.
    leave.shortcut = MenuShortcut{QStringLiteral("Q"), true, false, false, false};
    bar.menus[1].items.append(leave);
    // The bar is changed as a copy and set as a whole, while the overview is open, so the overview
    // has to refresh itself.
    shop.workspace().setMenuBar(bar);
    EXPECT_EQ(overview->filterField()->text(), QStringLiteral("q"));
    // With "q" still filtering, the two rows are Leave and Quit. Had the refresh lost the filter,
    // the other shortcuts would be listed as well.
    EXPECT_EQ(overview->rowWidgets().size(), 2);
    EXPECT_EQ(overview->footerLabel()->text(), QStringLiteral("One shortcut is used twice."));
}

} // namespace
} // namespace brevastol::test
