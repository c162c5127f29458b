/*
 * Drives the script editor inside a whole project window, mostly through key presses and mouse
 * events, and compares the text shown with the text the workspace stores. ScriptWindow registers
 * the editor, opens tabs and types; each test that needs a window builds its own. An edit travels
 * from the CodeEditor through the ScriptEditorView into the workspace's script maps, while undo
 * and outside changes travel the other way. The later tests add the find bar, jumps to other tabs,
 * completion, help cards and saving to disk, and two of them can write pictures of the window.
 */
#include "../shell/ShellTestSupport.h"

#include "Kit/LookColors.h"
#include "scripteditor/CodeEditor.h"
#include "scripteditor/CodeFindBar.h"
#include "scripteditor/CompletionPanel.h"
#include "scripteditor/HelpPanel.h"
#include "scripteditor/ScriptEditorView.h"
#include "scripteditor/ScriptEditors.h"
#include "shell/EditorRegistry.h"
#include "workspace/EditorTabs.h"
#include "workspace/WindowRequests.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace brevastol::test {
namespace {

// One tab for each place a script can belong to: the application, a table and a form. The
// workspace returns the first from applicationScripts under its bare name, the second from
// formScripts under a path such as tables/Customers/table.onSave.js.
const EditorTab startScript = EditorTab::script(QStringLiteral("app.onStart.js"));
const EditorTab saveScript = EditorTab::tableScript(QStringLiteral("Customers"), QStringLiteral("table.onSave.js"));
const EditorTab headerClick = EditorTab::formScript(QStringLiteral("Start"), QStringLiteral("header.onClick.js"));

// The shop project's window with the script editor registered.
struct ScriptWindow : ShopWindow {
    ScriptWindow()
    {
        // The registry is shared by the whole process, not owned by this window, which is why the
        // destructor has to take the entries out again.
        registerScriptEditors(EditorRegistry::shared());
        window->resize(1100, 700);
    }
    // Runs before the ShopWindow base is destroyed, so the registry is already emptied when the
    // window itself goes. Otherwise a later test in the same process would start with this editor
    // still registered.
    ~ScriptWindow()
    {
        EditorRegistry::shared().setEditor(EditorRegistry::Editor::script, {});
        EditorRegistry::shared().statePane = {};
    }

    // Returns the view found in the window after the tab switch, or null if there is none. Opening
    // another script tab can hand back the same view, so a pointer from an earlier call may now
    // show a different script.
    ScriptEditorView *open(const EditorTab &tab)
    {
        workspace().openTab(tab);
        QCoreApplication::processEvents();
        // A view that is only scheduled for deletion would still be a child of the window, and
        // findChild could return it instead of the current one.
        flushDeferredDeletes();
        return window->findChild<ScriptEditorView *>();
    }
    // Sends one key click per character, so completion and storing react as they do to real
    // typing. Texts must stay within Latin-1, because toLatin1 gives 0 for anything else; line
    // breaks are sent by the tests as Key_Return.
    static void type(CodeEditor *editor, const QString &text)
    {
        for (const QChar character : text)
            QTest::keyClick(editor, character.toLatin1());
        QCoreApplication::processEvents();
    }
    // The window and the floating panels over it, as the developer sees them; saved when
    // BREVASTOL_GRAB_DIR names a folder.
    void grab(const QString &name, const QList<QWidget *> &panels)
    {
        const QString folder = qEnvironmentVariable("BREVASTOL_GRAB_DIR");
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        QCoreApplication::processEvents();
        QPixmap picture = window->grab();
        QPainter painter(&picture);
        for (QWidget *panel : panels) {
            // A panel that has not been created yet arrives as null and is skipped, like a hidden
            // one. The position is treated as a screen position and mapped into the window, so the
            // panel lands in the picture where it floats.
            if (panel && panel->isVisible())
                painter.drawPixmap(window->mapFromGlobal(panel->geometry().topLeft()), panel->grab());
        }
        // The painter has to let go of the pixmap before it is saved.
        painter.end();
        picture.save(QDir(folder).filePath(name + QStringLiteral(".png")));
    }
};

TEST(ScriptEditorView, SubtitleNamesTheFormObjectAndEvent)
{
    struct Case {
        EditorTab tab;
        QString subtitle;
    };
    const QString invoices = QStringLiteral("Invoices");
    const QList<Case> cases = {
        {EditorTab::formScript(invoices, QStringLiteral("saveButton.onClick.js")),
         QStringLiteral("Invoices · saveButton · onClick")},
        {EditorTab::formScript(invoices, QStringLiteral("form.onOpen.js")), QStringLiteral("Invoices · form · onOpen")},
        {EditorTab::formScript(invoices, QStringLiteral("helpers.js")), invoices},
        {EditorTab::formScript(invoices, QStringLiteral("a.b.c.js")), invoices},
        {EditorTab::formScript(invoices, QStringLiteral("a..b.js")), QStringLiteral("Invoices · a · b")},
        {startScript, QString()},
        {saveScript, QString()},
        {EditorTab::menuScript(QStringLiteral("report.onSelect.js")), QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ScriptEditorView::subtitle(c.tab), c.subtitle) << qPrintable(c.tab.id());
}

// Loading puts text into the editor, which must not be mistaken for an edit; a typed character
// must be one. Both halves are checked on the same view.
TEST(ScriptEditorView, LoadsWithoutMarkingTheProjectEditedAndStoresEveryEdit)
{
    ScriptWindow shop;
    ScriptEditorView *view = shop.open(startScript);
    ASSERT_TRUE(view);
    const QString original = shop.workspace().applicationScripts().value(QStringLiteral("app.onStart.js"));
    EXPECT_EQ(view->editor()->toPlainText(), original);
    EXPECT_FALSE(shop.workspace().hasUnsavedChanges());
    EXPECT_EQ(view->titleLabel()->text(), QStringLiteral("app.onStart.js"));
    // isHidden asks whether the widget itself was hidden, so the answer does not depend on whether
    // its parents are on screen.
    EXPECT_TRUE(view->subtitleLabel()->isHidden());
    EXPECT_TRUE(view->backToFormButton()->isHidden());

    // With the caret at the end, the typed text is appended, and the expected result is simply the
    // original plus " x".
    QTextCursor cursor = view->editor()->textCursor();
    cursor.movePosition(QTextCursor::End);
    view->editor()->setTextCursor(cursor);
    ScriptWindow::type(view->editor(), QStringLiteral(" x"));
    EXPECT_EQ(shop.workspace().applicationScripts().value(QStringLiteral("app.onStart.js")), original + QStringLiteral(" x"));
    EXPECT_TRUE(shop.workspace().hasUnsavedChanges());
}

TEST(ScriptEditorView, SwitchingTabsNeverWritesOneScriptIntoAnother)
{
    ScriptWindow shop;
    // Taken before any tab is opened, so that a change made by opening or switching would show up
    // against it.
    const QMap<QString, QString> before = shop.workspace().formScripts();
    const QString saveText = before.value(QStringLiteral("tables/Customers/table.onSave.js"));
    ScriptEditorView *view = shop.open(startScript);
    ScriptWindow::type(view->editor(), QStringLiteral("a"));
    // Read back rather than computed, since the test does not fix where the caret stood when the
    // "a" was typed.
    const QString startText = shop.workspace().applicationScripts().value(QStringLiteral("app.onStart.js"));

    // The same editor is handed the next script tab.
    EXPECT_EQ(shop.open(saveScript), view);
    EXPECT_EQ(view->editor()->toPlainText(), saveText);
    // Both stored scripts are checked, because a mistake in the switch could go either way: the
    // old text saved under the new name, or the new text under the old one.
    EXPECT_EQ(shop.workspace().formScripts().value(QStringLiteral("tables/Customers/table.onSave.js")), saveText);
    EXPECT_EQ(shop.workspace().applicationScripts().value(QStringLiteral("app.onStart.js")), startText);

    // Typing there changes only that script.
    view->editor()->moveCursor(QTextCursor::Start);
    ScriptWindow::type(view->editor(), QStringLiteral("b"));
    EXPECT_EQ(shop.workspace().formScripts().value(QStringLiteral("tables/Customers/table.onSave.js")),
              QStringLiteral("b") + saveText);
    EXPECT_EQ(shop.workspace().applicationScripts().value(QStringLiteral("app.onStart.js")), startText);

    // And back: the first script as it was left.
    shop.open(startScript);
    EXPECT_EQ(view->editor()->toPlainText(), startText);
}

// The caret is put behind the last typed character on purpose: when undo shortens the text, that
// position no longer exists and the caret has to move to the new end.
TEST(ScriptEditorView, FollowsChangesFromOutside)
{
    ScriptWindow shop;
    ScriptEditorView *view = shop.open(saveScript);
    QTextCursor cursor = view->editor()->textCursor();
    cursor.movePosition(QTextCursor::End);
    view->editor()->setTextCursor(cursor);
    ScriptWindow::type(view->editor(), QStringLiteral("zzz"));
    const QString typed = view->editor()->toPlainText();

    // The workspace's undo puts the older text back; the caret stays where it can.
    shop.workspace().undo();
    QCoreApplication::processEvents();
    // The expected text comes from the workspace, not from a copy made before typing. The test
    // thus holds whether undo takes back one letter or all three.
    const QString restored = shop.workspace().formScripts().value(QStringLiteral("tables/Customers/table.onSave.js"));
    EXPECT_NE(restored, typed);
    EXPECT_EQ(view->editor()->toPlainText(), restored);
    EXPECT_EQ(view->editor()->textCursor().position(), restored.size());

    // Another script's change leaves the editor alone.
    QMap<QString, QString> scripts = shop.workspace().formScripts();
    scripts.insert(QStringLiteral("menus/report.onSelect.js"), QStringLiteral("other();"));
    // The whole map is replaced, though just the menu script in it is new. The view has to notice
    // that its own entry is unchanged.
    shop.workspace().setFormScripts(scripts);
    EXPECT_EQ(view->editor()->toPlainText(), restored);
}

TEST(ScriptEditorView, CtrlFFindsInTheScriptAndReplacingStoresIt)
{
    ScriptWindow shop;
    ScriptEditorView *view = shop.open(saveScript);
    view->editor()->setFocus();
    QCoreApplication::processEvents();
    const QString before = view->editor()->toPlainText();
    ASSERT_FALSE(view->findBar()->isVisible());

    QTest::keyClick(view->editor(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(view->findBar()->isVisible());
    EXPECT_TRUE(view->findBar()->findField()->hasFocus());
    const QString word = QStringLiteral("saved");
    // The test depends on the sample project's script containing this word; without it the later
    // checks would say nothing.
    ASSERT_TRUE(before.contains(word));
    view->findBar()->findField()->setText(word);
    ASSERT_FALSE(view->findBar()->matches().isEmpty());

    // F3 steps on from the field as from the text.
    QTest::keyClick(view->findBar()->findField(), Qt::Key_F3);
    // A found place becomes the editor's selection, so the selected text shows that the step
    // reached a match.
    EXPECT_EQ(view->editor()->textCursor().selectedText(), word);

    // Ctrl+H shows the replace field; replacing is an edit of the script like typing.
    QTest::keyClick(view->findBar()->findField(), Qt::Key_H, Qt::ControlModifier);
    ASSERT_TRUE(view->findBar()->isReplacing());
    view->findBar()->replaceField()->setText(QStringLiteral("REPLACED"));
    // The returned number is compared with the occurrences of REPLACED in the stored text, which
    // works because the script does not contain that word beforehand. Upper case also keeps it
    // apart from the word searched for.
    const int count = view->findBar()->replaceAll();
    EXPECT_GE(count, 1);
    const QString stored = shop.workspace().formScripts().value(QStringLiteral("tables/Customers/table.onSave.js"));
    EXPECT_EQ(stored, view->editor()->toPlainText());
    EXPECT_EQ(stored.count(QStringLiteral("REPLACED")), count);

    QTest::keyClick(view->findBar()->findField(), Qt::Key_Escape);
    EXPECT_FALSE(view->findBar()->isVisible());
    // Closing the bar must give the keyboard back to the text, so that typing can go on at once.
    EXPECT_TRUE(view->editor()->hasFocus());
}

// Covers three ways out of a form script: the button, a jump asked for directly, and a Ctrl+click
// on a name in the text.
TEST(ScriptEditorView, BackToTheFormAndJumpsOpenTheirTabs)
{
    ScriptWindow shop;
    ScriptEditorView *view = shop.open(headerClick);
    EXPECT_EQ(view->subtitleLabel()->text(), QStringLiteral("Start · header · onClick"));
    ASSERT_FALSE(view->backToFormButton()->isHidden());
    view->backToFormButton()->click();
    EXPECT_EQ(shop.workspace().editorTabs().activeTab(), EditorTab::form(QStringLiteral("Start")));

    // The form's tab took the place of the script, so the view is looked up again instead of using
    // the old pointer.
    view = shop.open(headerClick);
    view->editor()->setScript(QStringLiteral("form.introLabel.value = 1;"));
    // Calls the editor's jump callback directly, without a mouse. A jump to a form object does two
    // things: it opens the form's tab and asks the window to reveal the object by name.
    view->editor()->onJump(ScriptHelp::Target::formObject(QStringLiteral("Start"), QStringLiteral("introLabel")));
    EXPECT_EQ(shop.workspace().editorTabs().activeTab(), EditorTab::form(QStringLiteral("Start")));
    EXPECT_EQ(shop.workspace().windowRequests().revealFormObject(), QStringLiteral("introLabel"));
    EXPECT_FALSE(shop.workspace().hasUnsavedChanges()) << "a text set from outside is no edit";

    view = shop.open(headerClick);
    view->editor()->setScript(QStringLiteral("database.Customers.all();"));
    // Offset 10 is the "u" of Customers: "database." fills 0 to 8 and the "C" stands at 9. Aiming
    // inside the word avoids the border between two names.
    const QPoint onTable = view->editor()->rect({10, 1}).center();
    // The click goes to the viewport, since that is the widget of a text edit that receives mouse
    // events, and onTable is in its coordinates.
    QTest::mouseClick(view->editor()->viewport(), Qt::LeftButton, Qt::ControlModifier, onTable);
    EXPECT_EQ(shop.workspace().editorTabs().activeTab(), EditorTab::data(QStringLiteral("Customers")));
}

// A developer opens a form's script, completes a table name, looks at the card of a field,
// comments the line out, saves, and finds the script in the project folder.
TEST(ScriptEditorView, WritesAFormScriptFromTheKeyboard)
{
    ScriptWindow shop;
    ScriptEditorView *view = shop.open(headerClick);
    ASSERT_TRUE(view);
    CodeEditor *editor = view->editor();
    editor->setFocus();
    // The script starts out empty, so the full texts compared below consist of nothing but what
    // this test enters.
    EXPECT_EQ(editor->toPlainText(), QString());

    ScriptWindow::type(editor, QStringLiteral("const c = database.Cu"));
    ASSERT_TRUE(editor->isCompletionVisible());
    const CompletionPanel *panel = editor->completionPanel();
    EXPECT_EQ(panel->suggestions().value(panel->selectedRow()).text, QStringLiteral("Customers"));
    // While the completion panel is open, Return accepts the selected row and adds no line break.
    // The text after it shows that "Cu" was completed, not followed by a second "Customers".
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("const c = database.Customers"));
    ScriptWindow::type(editor, QStringLiteral(".first();"));
    // No completion is open behind the semicolon, so the same key now breaks the line.
    QTest::keyClick(editor, Qt::Key_Return);
    ScriptWindow::type(editor, QStringLiteral("log(c.name);"));
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("const c = database.Customers.first();\nlog(c.name);"));

    // The card of the field under the resting pointer.
    const qsizetype field = editor->toPlainText().indexOf(QStringLiteral("name"));
    // One past the start is the "a" of name, so the pointer rests inside the word and not on its
    // edge.
    const QPoint onField = editor->rect({field + 1, 1}).center();
    // The move is built by hand and sent straight to the viewport, so the real pointer of the
    // machine plays no part.
    QMouseEvent move(QEvent::MouseMove, QPointF(onField), editor->viewport()->mapToGlobal(QPointF(onField)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(editor->viewport(), &move);
    QElapsedTimer waited;
    waited.start();
    // The card appears some time after the pointer comes to rest. Polling every 20 ms for at most
    // 3 seconds ends as soon as it shows, and the null check is needed because the panel may not
    // exist before that.
    while (waited.elapsed() < 3000 && !(editor->helpPanel() && editor->helpPanel()->isVisible()))
        QTest::qWait(20);
    ASSERT_TRUE(editor->helpPanel() && editor->helpPanel()->isVisible());
    EXPECT_EQ(editor->helpPanel()->help().kind, ScriptHelp::Help::Kind::field);
    EXPECT_EQ(editor->helpPanel()->help().title, QStringLiteral("name"));

    // The caret is still on the second line, where typing ended, so that line alone gets the
    // comment marks.
    QTest::keyClick(editor, Qt::Key_Slash, Qt::ControlModifier);
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("const c = database.Customers.first();\n// log(c.name);"));
    EXPECT_TRUE(shop.workspace().hasUnsavedChanges());

    shop.workspace().save();
    EXPECT_FALSE(shop.workspace().hasUnsavedChanges());
    // Reads the file itself rather than asking the workspace, which would return the right text
    // even if nothing had been written.
    QFile file(QDir(shop.folder).filePath(QStringLiteral("forms/Start/header.onClick.js")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), QStringLiteral("const c = database.Customers.first();\n// log(c.name);"));
}

TEST(ScriptEditorView, LooksRightWithBothPanelsOpen)
{
    // The palette belongs to the application, so it is kept here for the light round and put back
    // after the loop for the tests that follow.
    const QPalette light = QApplication::palette();
    for (const bool dark : {false, true}) {
        QApplication::setPalette(dark ? LookColors::dark().palette() : light);
        // Built after the palette is set and separately for each round, so the window is created
        // in the colours it is pictured in.
        ScriptWindow shop;
        ScriptEditorView *view = shop.open(headerClick);
        CodeEditor *editor = view->editor();
        editor->setFocus();
        editor->setScript(QStringLiteral("// Greets the first customer.\n"
                                         "const customer = database.Customers.first();\n"
                                         "if (customer) {\n"
                                         "    log(customer.name);\n"
                                         "}\n"));
        editor->moveCursor(QTextCursor::End);
        // The unfinished call at the end keeps completion open while the card is requested for a
        // word further up.
        ScriptWindow::type(editor, QStringLiteral("database.Customers.where("));
        ASSERT_TRUE(editor->isCompletionVisible());
        const qsizetype word = editor->toPlainText().indexOf(QStringLiteral("customer.name"));
        // Offset 10 from the start of "customer.name" is the "a" of name, as "customer." takes 0
        // to 8. Asking for the card directly spares the wait for a resting pointer.
        editor->showHelp(editor->rect({word + 10, 1}).center());
        ASSERT_TRUE(editor->helpPanel() && editor->helpPanel()->isVisible());
        EXPECT_EQ(editor->helpPanel()->help().kind, ScriptHelp::Help::Kind::field);
        // Showing the card must not close the completion panel, or the picture would lack one of
        // the two.
        EXPECT_TRUE(editor->isCompletionVisible());
        shop.grab(dark ? QStringLiteral("script-editor-panels-dark") : QStringLiteral("script-editor-panels"),
                  {editor->completionPanel(), editor->helpPanel()});
    }
    QApplication::setPalette(light);
}

TEST(ScriptEditorView, LooksRightWithTheFindBarOpen)
{
    const QPalette light = QApplication::palette();
    for (const bool dark : {false, true}) {
        QApplication::setPalette(dark ? LookColors::dark().palette() : light);
        ScriptWindow shop;
        ScriptEditorView *view = shop.open(headerClick);
        view->editor()->setScript(QStringLiteral("const customer = database.Customers.first();\n"
                                                 "if (customer) {\n"
                                                 "    log(customer.name);\n"
                                                 "}\n"));
        view->findBar()->open(true);
        view->findBar()->findField()->setText(QStringLiteral("customer"));
        view->findBar()->findNext();
        view->findBar()->replaceField()->setText(QStringLiteral("client"));
        // The four are the declared name, Customers in the database path, the condition and the
        // log argument. Customers counts because the search ignores case and accepts part of a
        // word.
        EXPECT_EQ(view->findBar()->matches().size(), 4);
        shop.grab(dark ? QStringLiteral("script-editor-find-dark") : QStringLiteral("script-editor-find"), {});
    }
    QApplication::setPalette(light);
}

} // namespace
} // namespace brevastol::test
