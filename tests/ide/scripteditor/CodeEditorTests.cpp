/*
 * Drives the code editor through key, mouse, clipboard and input method events sent to a shown
 * widget, and checks the text, the caret, the completion panel, the help card and the tool tip.
 * The editor posts its refreshes instead of running them at once, so the fixture's key helpers
 * process pending events before a test looks at the panel. The cases without the fixture check the
 * size, placement and title functions of the two panels on fixed values, without opening a window.
 */
#include "ScriptEditorFixtures.h"
#include "scripteditor/CodeEditor.h"
#include "scripteditor/CompletionPanel.h"
#include "scripteditor/HelpPanel.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QScreen>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

namespace brevastol::test {
namespace {

// A shown editor on the shop's data model, editing a script of the order form.
struct EditorFixture : ::testing::Test {
    QWidget window;
    // The window is the parent and deletes the editor, so the fixture must not. It is declared
    // first because the editor needs it on construction.
    CodeEditor *editor = new CodeEditor(&window);

    EditorFixture()
    {
        CodeEditor::Inputs inputs;
        inputs.colouring.schema = shopSchema();
        inputs.colouring.form = orderForm();
        editor->setInputs(inputs);
        window.resize(640, 420);
        editor->setGeometry(0, 0, 640, 420);
        window.show();
        editor->setFocus();
        // Lets the events of showing and focusing run before a test sends its first key.
        QCoreApplication::processEvents();
    }

    // Sets the script directly rather than typing it. A negative caret means the end of the text.
    void setText(const QString &text, int caret = -1)
    {
        editor->setScript(text);
        QTextCursor cursor = editor->textCursor();
        cursor.setPosition(caret < 0 ? int(text.size()) : caret);
        editor->setTextCursor(cursor);
    }
    void select(int start, int end)
    {
        // The anchor goes to start and the caret to end. Equal values give a bare caret without a
        // selection, which the pair cases use.
        QTextCursor cursor = editor->textCursor();
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        editor->setTextCursor(cursor);
    }
    // Types as the keyboard does, then lets the posted refreshes run.
    void type(const QString &text)
    {
        // Events are processed only after the last character, so refreshes posted by earlier keys
        // are still pending when later keys arrive. A character outside Latin-1 would become a
        // zero here, so such text has to come in another way.
        for (const QChar character : text)
            QTest::keyClick(editor, character.toLatin1());
        QCoreApplication::processEvents();
    }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(editor, key, modifiers);
        QCoreApplication::processEvents();
    }
    QString text() const { return editor->toPlainText(); }
    int caret() const { return editor->textCursor().position(); }
    bool panelShown() const { return editor->isCompletionVisible(); }
    QStringList rows() const { return texts(editor->completionPanel()->suggestions()); }
    QString selectedRow() const
    {
        const int row = editor->completionPanel()->selectedRow();
        // With no row selected the result is empty instead of an index out of range.
        return row < 0 ? QString() : rows()[row];
    }
    // The middle of the character's glyph, in viewport coordinates.
    QPoint pointAt(qsizetype position) const { return editor->rect({position, 1}).center(); }
    void moveMouse(const QPoint &point)
    {
        // The event goes to the viewport, where a text edit receives its mouse input. The real
        // pointer does not move.
        QMouseEvent move(QEvent::MouseMove, QPointF(point), editor->viewport()->mapToGlobal(QPointF(point)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(editor->viewport(), &move);
    }
    // Waits (bounded) until the help card comes up.
    bool waitForHelp()
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 3000) {
            // Waiting runs the event loop, so the editor's timers can fire. The card may not have
            // been created yet, hence the null check before asking whether it is visible.
            QTest::qWait(20);
            if (editor->helpPanel() && editor->helpPanel()->isVisible())
                return true;
        }
        return false;
    }
};

TEST_F(EditorFixture, ReturnAfterAnOpeningBraceIndentsFourMore)
{
    setText(QStringLiteral("    if (x) {"));
    key(Qt::Key_Return);
    // The line's own four spaces plus four for the brace make eight.
    EXPECT_EQ(text(), QStringLiteral("    if (x) {\n        "));
    EXPECT_EQ(caret(), text().size());
    // One undo takes the whole new line back.
    editor->undo();
    EXPECT_EQ(text(), QStringLiteral("    if (x) {"));

    // Without an opening brace the new line repeats the indentation as it is, so a tab stays a
    // tab.
    setText(QStringLiteral("\tlog(1);"));
    key(Qt::Key_Return);
    EXPECT_EQ(text(), QStringLiteral("\tlog(1);\n\t"));
}

TEST_F(EditorFixture, TypedPairsGoThroughTheCursorAndUndo)
{
    struct Case {
        QString text;
        int start;
        int end;
        char typed;
        QString after;
        int selectionStart;
        int selectionEnd;
    };
    // A selection is wrapped and stays selected one place further on: 4 to 7 becomes 5 to 8. A
    // closing bracket typed in front of the same bracket only moves the caret past it. No partner
    // is added in front of a word, as with "name", nor for a quote right after a letter, as with
    // "don".
    const QList<Case> cases = {
        {QStringLiteral("x = abc;"), 4, 7, '(', QStringLiteral("x = (abc);"), 5, 8},
        {QStringLiteral("f(a)"), 3, 3, ')', QStringLiteral("f(a)"), 4, 4},
        {QStringLiteral("name"), 0, 0, '(', QStringLiteral("(name"), 1, 1},
        {QStringLiteral("don"), 3, 3, '\'', QStringLiteral("don'"), 4, 4},
        {QStringLiteral("log"), 3, 3, '(', QStringLiteral("log()"), 4, 4},
        {QStringLiteral("x = "), 4, 4, '"', QStringLiteral("x = \"\""), 5, 5},
    };
    for (const Case &c : cases) {
        setText(c.text);
        select(c.start, c.end);
        type(QString(QLatin1Char(c.typed)));
        EXPECT_EQ(text(), c.after) << qPrintable(c.text) << " + " << c.typed;
        EXPECT_EQ(editor->textCursor().selectionStart(), c.selectionStart) << qPrintable(c.text);
        EXPECT_EQ(editor->textCursor().selectionEnd(), c.selectionEnd) << qPrintable(c.text);
        // Closes a panel the typed character may have opened, so that it does not reach into the
        // next case.
        key(Qt::Key_Escape);
    }
    // The pair the editor made is one step of the editor's undo.
    setText(QStringLiteral("log"));
    // Empties the history first, so the single undo below can only take back the typed pair.
    editor->document()->clearUndoRedoStacks();
    type(QStringLiteral("("));
    ASSERT_EQ(text(), QStringLiteral("log()"));
    editor->undo();
    EXPECT_EQ(text(), QStringLiteral("log"));
}

TEST_F(EditorFixture, APastedLineFeedIndentsAndAPastedTextDoesNotPair)
{
    setText(QStringLiteral("  if (x) {"));
    QGuiApplication::clipboard()->setText(QStringLiteral("\n"));
    editor->paste();
    // A line feed pasted alone acts like Return: two spaces of the line plus four for the brace
    // make six.
    EXPECT_EQ(text(), QStringLiteral("  if (x) {\n      "));

    setText(QStringLiteral("x = "));
    // The opening bracket arrives with other text, so it goes in as it stands and no closing one
    // is added.
    QGuiApplication::clipboard()->setText(QStringLiteral("(a"));
    editor->paste();
    EXPECT_EQ(text(), QStringLiteral("x = (a"));
}

TEST_F(EditorFixture, CommittedInputMethodTextPairsAsTypedKeysDo)
{
    setText(QStringLiteral("log"));
    // Committed text arrives without a key press, so pairing that hung on key events alone would
    // miss it.
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("("));
    QCoreApplication::sendEvent(editor, &commit);
    QCoreApplication::processEvents();
    EXPECT_EQ(text(), QStringLiteral("log()"));
    EXPECT_EQ(caret(), 4);

    QInputMethodEvent word;
    // The caret stands between the brackets, so the letter goes inside them and the closing one
    // stays.
    word.setCommitString(QStringLiteral("é"));
    QCoreApplication::sendEvent(editor, &word);
    QCoreApplication::processEvents();
    EXPECT_EQ(text(), QStringLiteral("log(é)"));
}

TEST_F(EditorFixture, ThePanelOpensAfterADotAndTheKeysSteerIt)
{
    setText(QString());
    type(QStringLiteral("database."));
    ASSERT_TRUE(panelShown());
    const QStringList tables = rows();
    // The steps below read the second row, so the list has to be long enough.
    ASSERT_GE(tables.size(), 3);
    EXPECT_TRUE(tables.contains(QStringLiteral("Customers")));
    EXPECT_EQ(selectedRow(), tables[0]);

    key(Qt::Key_Down);
    EXPECT_EQ(selectedRow(), tables[1]);
    key(Qt::Key_Up);
    // One Down and two Ups: the second Up starts on the first row and must not wrap round to the
    // last.
    key(Qt::Key_Up);
    EXPECT_EQ(selectedRow(), tables[0]) << "Up on the first row stays";
    EXPECT_EQ(text(), QStringLiteral("database.")) << "the steering keys never reach the text";

    key(Qt::Key_Escape);
    EXPECT_FALSE(panelShown());
    EXPECT_EQ(text(), QStringLiteral("database."));

    // Typing narrows; Return puts the chosen name in place of the typed part.
    type(QStringLiteral("Cu"));
    ASSERT_TRUE(panelShown());
    EXPECT_EQ(selectedRow(), QStringLiteral("Customers"));
    key(Qt::Key_Return);
    // The accepted name replaces the typed "Cu" instead of being added after it.
    EXPECT_EQ(text(), QStringLiteral("database.Customers"));
    EXPECT_FALSE(panelShown());

    // Tab accepts too; a space closes the panel and is typed.
    type(QStringLiteral("."));
    ASSERT_TRUE(panelShown());
    // Remembered before Tab, because accepting closes the panel.
    const QString first = selectedRow();
    key(Qt::Key_Tab);
    EXPECT_EQ(text(), QStringLiteral("database.Customers.") + first);
    // The character that closes the panel here is a semicolon, and the Backspace below takes it
    // away again.
    type(QStringLiteral(";"));
    EXPECT_FALSE(panelShown());

    // Deleting never opens the panel.
    key(Qt::Key_Backspace);
    EXPECT_FALSE(panelShown());

    // Keys faster than the refresh they post: the one that closes the panel has the last
    // word, and the next Return is a new line.
    setText(QString());
    // The dot and the letters ask for the panel, but their refreshes run only after the semicolon
    // has been typed. A stale refresh must not open the panel then.
    type(QStringLiteral("database.Cu;"));
    EXPECT_FALSE(panelShown());
    // With a panel left open, Return would accept a suggestion instead of breaking the line.
    key(Qt::Key_Return);
    EXPECT_EQ(text(), QStringLiteral("database.Cu;\n"));
    type(QStringLiteral("database.Cu"));
    EXPECT_TRUE(panelShown()) << "a later key that refreshes still opens it";
}

TEST_F(EditorFixture, TheSignatureShowsWhileACallIsTyped)
{
    setText(QStringLiteral("database.Orders.where"));
    type(QStringLiteral("("));
    ASSERT_TRUE(panelShown());
    EXPECT_TRUE(editor->completionPanel()->signatureLabel()->isVisible());
    EXPECT_TRUE(editor->completionPanel()->signatureLabel()->text().contains(QStringLiteral("where(")));
    // The closing bracket is added as usual while the signature is showing.
    EXPECT_EQ(text(), QStringLiteral("database.Orders.where()"));
}

TEST(CompletionPanel, HeightsFollowTheRowsShown)
{
    struct Case {
        qsizetype suggestions;
        bool signature;
        bool manualRow;
        int height;
    };
    // Each row takes 22 and the list 8 more, so three rows give 3 * 22 + 8 = 74. The list stops
    // growing at eight rows, 184, which is why twelve give the same. The signature adds 23 and the
    // manual row 24, making 207 and 231. A signature alone is 23, without the list's 8, and
    // nothing to show gives 0.
    const QList<Case> cases = {
        {1, false, false, 30},  {3, false, false, 74},  {8, false, false, 184}, {12, false, false, 184},
        {12, true, false, 207}, {12, true, true, 231},  {0, true, false, 23},   {0, false, false, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CompletionPanel::heightFor(c.suggestions, c.signature, c.manualRow), c.height) << c.suggestions;
}

TEST(CompletionPanel, OpensAboveTheCaretNearTheScreensBottom)
{
    const QRect screen(0, 0, 1440, 900);
    // The caret ends at 200 + 16 = 216, and the panel starts 4 below it, at 220.
    EXPECT_EQ(CompletionPanel::placement(QRect(100, 200, 2, 16), 74, screen), QRect(100, 220, 340, 74));
    // No room below: above the caret line, 4 away from it.
    EXPECT_EQ(CompletionPanel::placement(QRect(100, 860, 2, 16), 74, screen), QRect(100, 782, 340, 74));
    // No correction at the sides.
    EXPECT_EQ(CompletionPanel::placement(QRect(1300, 200, 2, 16), 30, screen).left(), 1300);
}

TEST(CompletionPanel, ShowsSnippetsByTheirFirstLine)
{
    CompletionEngine::Suggestion snippet{QStringLiteral("for (a) {\n    b\n}"), QString(),
                                         CompletionEngine::Suggestion::Kind::snippet, std::nullopt};
    EXPECT_EQ(CompletionPanel::title(snippet), QStringLiteral("for (a) { …"));
    // The same text as a keyword keeps its line breaks, so the kind decides on the shortening and
    // not the text.
    snippet.kind = CompletionEngine::Suggestion::Kind::keyword;
    EXPECT_EQ(CompletionPanel::title(snippet), snippet.text);
}

TEST(HelpPanel, StaysInsideTheScreen)
{
    const QRect screen(0, 0, 1440, 900);
    const QSize card(340, 90);
    struct Case {
        QRect word;
        QRect frame;
    };
    // The card starts 6 below the word: 100 + 16 + 6 = 122. At the right its left edge is held at
    // 1440 - 8 - 340 = 1092. At the bottom it would reach 872 + 90 = 962, past 900, so it moves up
    // to 850 - 6 - 90 = 754.
    const QList<Case> cases = {
        {QRect(200, 100, 40, 16), QRect(200, 122, 340, 90)},
        // Near the right edge: 8 inside the screen.
        {QRect(1300, 100, 40, 16), QRect(1092, 122, 340, 90)},
        // Near the left edge.
        {QRect(2, 100, 40, 16), QRect(8, 122, 340, 90)},
        // Near the bottom: above the word, 6 away.
        {QRect(200, 850, 40, 16), QRect(200, 754, 340, 90)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(HelpPanel::placement(c.word, card, screen), c.frame);
    // A screen narrower than the card: the left bound wins.
    EXPECT_EQ(HelpPanel::placement(QRect(100, 100, 40, 16), card, QRect(0, 0, 300, 900)).left(), 8);
}

TEST_F(EditorFixture, HoverShowsACardOnlyOverAGlyph)
{
    setText(QStringLiteral("let c = database.Customers;\nc.city = 1;"));
    const qsizetype field = text().indexOf(QStringLiteral("Customers"));
    // The point past the end of the first line snaps to its end, but explains nothing.
    const QRect lineEnd = editor->rect({text().indexOf(u'\n'), 0});
    // The point is 60 to the right of the line's end, where no glyph lies, so there must be no
    // index at all rather than the nearest one.
    EXPECT_FALSE(editor->characterIndex(QPoint(lineEnd.right() + 60, lineEnd.center().y())));
    EXPECT_EQ(editor->characterIndex(pointAt(field + 2)), field + 2);

    moveMouse(pointAt(field + 2));
    ASSERT_TRUE(waitForHelp());
    HelpPanel *card = editor->helpPanel();
    EXPECT_EQ(card->help().kind, ScriptHelp::Help::Kind::table);
    EXPECT_EQ(card->titleLabel()->text(), card->help().title);
    // The card lies on the screen's available area, under or above the word.
    EXPECT_TRUE(editor->screen()->availableGeometry().contains(card->geometry()));
    // Moving within the word keeps it; a key hides it.
    moveMouse(pointAt(field + 4));
    // Runs the event loop briefly, so that a hide caused by the move would have a chance to show.
    QTest::qWait(10);
    EXPECT_TRUE(card->isVisible());
    key(Qt::Key_Right);
    EXPECT_FALSE(card->isVisible());

    // A problem card, from the name check.
    setText(QStringLiteral("database.Custmers.all();"));
    const qsizetype wrong = text().indexOf(QStringLiteral("Custmers"));
    // Asks for the explanation directly, so this part does not depend on the hover delay.
    const std::optional<CodeEditor::Explained> explained = editor->help(wrong + 1);
    ASSERT_TRUE(explained);
    EXPECT_EQ(explained->help.kind, ScriptHelp::Help::Kind::problem);
}

TEST_F(EditorFixture, LiveValuesExplainWhilePaused)
{
    setText(QStringLiteral("let total = 3;"));
    // The callback gives a value's text, or a text beginning with the warning sign when it has
    // none to show. Position 5 lies inside "total", which starts at 4.
    editor->liveValue = [](const QString &name) -> std::optional<QString> {
        return name == u"total" ? std::optional<QString>(QStringLiteral("3")) : std::optional<QString>(QStringLiteral("⚠ no"));
    };
    std::optional<CodeEditor::Explained> explained = editor->help(5);
    ASSERT_TRUE(explained);
    EXPECT_EQ(explained->help.summary, QStringLiteral("right now"));
    EXPECT_EQ(explained->help.facts.value(0).text, QStringLiteral("3"));
    editor->liveValue = [](const QString &) -> std::optional<QString> { return QStringLiteral("⚠ failed"); };
    explained = editor->help(5);
    // A failed value must not be shown as a live one. Either no help or an ordinary explanation of
    // the name is accepted.
    EXPECT_TRUE(!explained || explained->help.summary != QStringLiteral("right now"));
}

TEST_F(EditorFixture, CtrlSlashTogglesTheLinesOfTheSelection)
{
    setText(QStringLiteral("a();\nb();\nc();\nd();"));
    // The lines start at 0, 5, 10 and 15, so 2 to 12 touches the first three, two of them only in
    // part, and leaves d() alone.
    select(2, 12);
    key(Qt::Key_Slash, Qt::ControlModifier);
    EXPECT_EQ(text(), QStringLiteral("// a();\n// b();\n// c();\nd();"));
    // The selection has grown to three whole lines, so the second press acts on the same ones.
    // Only sizes are compared, because selectedText() holds a paragraph separator where the text
    // has a line feed.
    EXPECT_EQ(editor->textCursor().selectedText().size(), QStringLiteral("// a();\n// b();\n// c();\n").size());
    key(Qt::Key_Slash, Qt::ControlModifier);
    EXPECT_EQ(text(), QStringLiteral("a();\nb();\nc();\nd();"));
}

TEST_F(EditorFixture, TheContextMenuBeginsWithTheScriptsEntries)
{
    setText(QStringLiteral("messages.alert('Saved');\nmessages.alert('Hello ' + name);"));
    // The test takes over the menu and deletes it when it ends.
    std::unique_ptr<QMenu> menu(editor->makeContextMenu(QPoint(10, 10)));
    const QList<QAction *> actions = menu->actions();
    ASSERT_GE(actions.size(), 4);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Toggle Comment"));
    EXPECT_EQ(actions[0]->shortcut(), QKeySequence(QStringLiteral("Ctrl+/")));
    EXPECT_EQ(actions[1]->text(), QStringLiteral("Mark Sentences for Translation"));
    EXPECT_TRUE(actions[2]->isSeparator());

    std::optional<std::pair<int, int>> counts;
    // The optional stays empty unless the callback runs. 'Saved' is the one sentence marked, and
    // 'Hello ' + name is the one counted as built with a plus.
    editor->onMarkedSentences = [&](int marked, int builtWithPlus) { counts = {marked, builtWithPlus}; };
    actions[1]->trigger();
    ASSERT_TRUE(counts);
    EXPECT_EQ(counts->first, 1);
    EXPECT_EQ(counts->second, 1);
    EXPECT_TRUE(text().contains(QStringLiteral("language.text('Saved')")));
}

TEST_F(EditorFixture, CtrlClickJumpsToWhatAWordNames)
{
    setText(QStringLiteral("database.Customers.all();"));
    std::optional<ScriptHelp::Target> target;
    editor->onJump = [&](const ScriptHelp::Target &to) { target = to; };
    const qsizetype table = text().indexOf(QStringLiteral("Customers"));
    // Clicks on the second letter of the name, away from the caret at the end of the text, so a
    // moved caret would show.
    QTest::mouseClick(editor->viewport(), Qt::LeftButton, Qt::ControlModifier, pointAt(table + 1));
    ASSERT_TRUE(target);
    EXPECT_EQ(*target, ScriptHelp::Target::table(QStringLiteral("Customers")));
    EXPECT_EQ(caret(), text().size()) << "a jump leaves the caret";
}

TEST_F(EditorFixture, TheErrorLinesMessageIsItsToolTip)
{
    setText(QStringLiteral("a();\nb();\n"));
    // Starts from the current inputs, because setInputs takes the whole set and the data model
    // should stay.
    CodeEditor::Inputs inputs = editor->inputs();
    inputs.colouring.errorLine = 2;
    inputs.errorMessage = QStringLiteral("b is not defined");
    editor->setInputs(inputs);
    // Lines count from 1. The second starts at 5 and is 5 long, its line feed included.
    ASSERT_EQ(editor->errorLineRange(), (TextRange{5, 5}));
    const QPoint onLine = pointAt(6);
    // Sent directly, so the test does not have to wait for a real tool tip to be triggered.
    QHelpEvent help(QEvent::ToolTip, onLine, editor->viewport()->mapToGlobal(onLine));
    QCoreApplication::sendEvent(editor->viewport(), &help);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("b is not defined"));
    // The tool tip is shared by the whole application, so it is hidden before the test goes on.
    QToolTip::hideText();

    // The text has no ninth line, so there is no range to mark.
    inputs.colouring.errorLine = 9;
    editor->setInputs(inputs);
    EXPECT_FALSE(editor->errorLineRange());
}

} // namespace
} // namespace brevastol::test
