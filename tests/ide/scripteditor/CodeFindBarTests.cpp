/*
 * Drives a real find bar over a real editor with key clicks, then reads the results back through
 * the editor's selection, its marked ranges, the bar's count label and the text itself. Editor and
 * bar share one document, so a test first sets text and caret, then opens the bar, then types. The
 * caret at opening decides which place is found first. An edit counter tells finding, which must
 * leave the script alone, from replacing, which must not.
 */
#include "QtPrinting.h"
#include "scripteditor/CodeEditor.h"
#include "scripteditor/CodeFindBar.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace brevastol::test {
namespace {

// A shown editor with its find bar above it, as the script tab lays them out.
struct FindFixture : ::testing::Test {
    // The window owns the editor and the bar once the layout has taken them in, so neither is
    // deleted by hand. The editor stands before the bar because the bar's initialiser dereferences
    // it.
    QWidget window;
    CodeEditor *editor = new CodeEditor;
    CodeFindBar *bar = new CodeFindBar(*editor);
    // Counts scriptEdited signals. The first test expects 0 after setText, so setScript must not
    // count as an edit.
    int edits = 0;

    FindFixture()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(bar);
        layout->addWidget(editor, 1);
        bar->hide();
        window.resize(640, 420);
        window.show();
        editor->setFocus();
        QObject::connect(editor, &CodeEditor::scriptEdited, editor, [this] { ++edits; });
        // Lets the pending show and focus events run before a test asks about visibility or focus.
        QCoreApplication::processEvents();
    }

    // Sets the caret after the text, since its position refers to the new document. textCursor()
    // returns a copy, so the moved cursor has to be handed back.
    void setText(const QString &text, int caret = 0)
    {
        editor->setScript(text);
        QTextCursor cursor = editor->textCursor();
        cursor.setPosition(caret);
        editor->setTextCursor(cursor);
    }
    // Gives start and length, not start and end: a selection from 43 to 48 reads {43, 5}.
    TextRange selection() const
    {
        const QTextCursor cursor = editor->textCursor();
        return {cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()};
    }
    // Sends one key click per character so that the bar searches after every letter, as with a
    // person typing. toLatin1 gives 0 for characters outside Latin-1, so keep the text within it.
    void typeInto(QWidget *field, const QString &text)
    {
        for (const QChar character : text)
            QTest::keyClick(field, character.toLatin1());
    }
};

TEST_F(FindFixture, FindsAsTheDeveloperTypesAndStepsAroundTheEnd)
{
    const QString script = QStringLiteral("let total = 0;\nfor (const o of orders)\n    total += o.Total;\nlog(total);\n");
    // Position 20 lies in the second line, past the "total" at 4, so the first hit is the one at
    // 43, second of the four.
    setText(script, 20);
    bar->open();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(bar->findField()->hasFocus());

    // Each letter finds again from where the search began, the first place at or after it.
    typeInto(bar->findField(), QStringLiteral("to"));
    EXPECT_EQ(bar->matches().size(), 4);
    EXPECT_EQ(selection(), (TextRange{43, 2})) << "the first place after the caret";
    typeInto(bar->findField(), QStringLiteral("tal"));
    EXPECT_EQ(selection(), (TextRange{43, 5}));
    EXPECT_EQ(bar->countLabel()->text(), QStringLiteral("2 of 4"));
    EXPECT_EQ(editor->foundRanges(), (QList<TextRange>{{4, 5}, {43, 5}, {54, 5}, {65, 5}}));

    QTest::keyClick(bar->findField(), Qt::Key_Return);
    EXPECT_EQ(selection(), (TextRange{54, 5})) << "case is ignored";
    QTest::keyClick(bar->findField(), Qt::Key_Return);
    QTest::keyClick(bar->findField(), Qt::Key_Return);
    EXPECT_EQ(selection(), (TextRange{4, 5})) << "around the end to the first";
    EXPECT_EQ(bar->countLabel()->text(), QStringLiteral("1 of 4"));
    QTest::keyClick(bar->findField(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(selection(), (TextRange{65, 5})) << "backwards around the start to the last";

    typeInto(bar->findField(), QStringLiteral("x"));
    EXPECT_EQ(bar->countLabel()->text(), QStringLiteral("Not found"));
    EXPECT_TRUE(editor->foundRanges().isEmpty());

    // Escape hands the text back with the last place found still selected.
    QTest::keyClick(bar->findField(), Qt::Key_Backspace);
    QTest::keyClick(bar->findField(), Qt::Key_Escape);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_TRUE(editor->hasFocus());
    EXPECT_TRUE(editor->foundRanges().isEmpty());
    EXPECT_EQ(editor->toPlainText(), script) << "finding changes nothing";
    EXPECT_EQ(edits, 0);
}

TEST_F(FindFixture, ASelectionOnOneLineIsWhatIsFound)
{
    // The second line starts at 10, so 10 to 14 selects its "form". The other one is at 0, hence
    // "2 of 2".
    setText(QStringLiteral("form.name\nform.Status.value\n"));
    QTextCursor cursor = editor->textCursor();
    cursor.setPosition(10);
    cursor.setPosition(14, QTextCursor::KeepAnchor);
    editor->setTextCursor(cursor);
    bar->open();
    EXPECT_EQ(bar->findField()->text(), QStringLiteral("form"));
    EXPECT_EQ(bar->countLabel()->text(), QStringLiteral("2 of 2"));
    bar->close();

    // A selection over two lines is not: the field keeps what it held.
    cursor.setPosition(0);
    cursor.setPosition(14, QTextCursor::KeepAnchor);
    editor->setTextCursor(cursor);
    bar->open();
    EXPECT_EQ(bar->findField()->text(), QStringLiteral("form"));
}

TEST_F(FindFixture, ReplacingGoesThroughTheEditorsUndo)
{
    const QString script = QStringLiteral("log(a); log(A); log(b);\n");
    setText(script);
    bar->open(true);
    EXPECT_TRUE(bar->isReplacing());
    typeInto(bar->findField(), QStringLiteral("log"));
    bar->replaceField()->setText(QStringLiteral("print"));

    // One place: the selected one, then on to the next.
    EXPECT_EQ(selection(), (TextRange{0, 3}));
    QTest::keyClick(bar->replaceField(), Qt::Key_Return);
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("print(a); log(A); log(b);\n"));
    EXPECT_EQ(selection(), (TextRange{10, 3}));
    EXPECT_EQ(bar->matches().size(), 2) << "the places move with the text";
    EXPECT_GT(edits, 0) << "the editor hands the change on as an edit";

    // All: one step of undo puts every place back.
    EXPECT_EQ(bar->replaceAll(), 2);
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("print(a); print(A); print(b);\n"));
    EXPECT_EQ(bar->countLabel()->text(), QStringLiteral("Replaced 2"));
    editor->undo();
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("print(a); log(A); log(b);\n"));
    editor->undo();
    EXPECT_EQ(editor->toPlainText(), script);

    // With nothing found there is nothing to replace.
    bar->findField()->setText(QStringLiteral("nothing"));
    bar->findNext();
    EXPECT_EQ(bar->replaceAll(), 0);
    EXPECT_EQ(editor->toPlainText(), script);
}

TEST_F(FindFixture, ALongScriptIsCountedWholeAndMarkedInPart)
{
    QString script;
    for (int line = 0; line < CodeFindBar::mostMarked + 500; ++line)
        script += QStringLiteral("x = 1;\n");
    setText(script);
    bar->open();
    typeInto(bar->findField(), QStringLiteral("x"));
    EXPECT_EQ(bar->matches().size(), CodeFindBar::mostMarked + 500);
    EXPECT_EQ(editor->foundRanges().size(), CodeFindBar::mostMarked);
    // The literal 2500 ties this test to a mostMarked of 2000; changing that constant means
    // changing this label too.
    EXPECT_EQ(bar->countLabel()->text(), QStringLiteral("1 of 2500"));
}

} // namespace
} // namespace brevastol::test
