/*
 * Checks the text side of typing in the script editor: automatic pairs, line breaks, the range a
 * completion replaces and which typed texts ask for suggestions. The first two tests draw the
 * caret or selection into their texts; marked() splits such a text into plain text and range,
 * ScriptTyping answers with an Edit, and shown() draws the result after the edit was applied to a
 * copy. They therefore compare what the user ends up with, not how an edit is cut. Ranges count
 * UTF-16 units, as QString does, so 😀 is two long.
 */
#include "QtPrinting.h"
#include "scripteditor/ScriptTyping.h"

#include <gtest/gtest.h>

using namespace brevastol;

namespace {

// The text with the selection shown as [ and ], or the caret as |.
QString shown(const QString &text, TextRange selection)
{
    // An empty selection is drawn as a caret, because "[]" would look like a typed pair of
    // brackets in the result.
    if (selection.length == 0)
        return text.left(selection.location) + u'|' + text.mid(selection.location);
    return text.left(selection.location) + u'[' + text.mid(selection.location, selection.length) + u']' +
           text.mid(selection.end());
}

// Reads "ab[cd]e" or "ab|cd" back into a text and a selection.
std::pair<QString, TextRange> marked(const QString &shownText)
{
    // The caret mark wins: in a text that holds |, square brackets are ordinary characters.
    // Without a |, the text must hold a [ and a later ], as the indexes below are used unchecked.
    const qsizetype caret = shownText.indexOf(u'|');
    if (caret >= 0)
        return {QString(shownText).remove(caret, 1), {caret, 0}};
    const qsizetype open = shownText.indexOf(u'[');
    const qsizetype close = shownText.indexOf(u']', open);
    QString text = shownText;
    // The closer goes first. Taking out [ before it would move ] one place to the left and leave
    // close pointing past it.
    text.remove(close, 1).remove(open, 1);
    // With both marks gone the selection starts where [ stood: "ab[cd]e" has open 2 and close 5,
    // which gives "abcde" and {2, 2}.
    return {text, {open, close - open - 1}};
}

// Plays one typed text against a marked text. The word "pass" stands for no edit at all, which
// leaves the typing to the editor's usual way.
QString typed(const QString &before, const QString &typedText)
{
    const auto [text, selection] = marked(before);
    const std::optional<ScriptTyping::Edit> edit = ScriptTyping::paired(text, selection, typedText);
    if (!edit)
        return QStringLiteral("pass");
    QString after = text;
    // The replaced range counts in the text before the edit, while the edit's selection counts in
    // the text after it, so the selection may be drawn only once the replacement is done.
    after.replace(edit->replaced.location, edit->replaced.length, edit->text);
    return shown(after, edit->selection);
}

} // namespace

TEST(ScriptTyping, PairsBracketsAndQuotes)
{
    struct Case {
        QString before;
        QString typed;
        QString after;
    };
    // Wrapping moves the selection by the opener: in "x = [abc];" it is {4, 3} before and {5, 3}
    // after, still covering abc.
    const QList<Case> cases = {
        // A selection is wrapped and stays selected.
        {QStringLiteral("x = [abc];"), QStringLiteral("("), QStringLiteral("x = ([abc]);")},
        {QStringLiteral("[say]"), QStringLiteral("\""), QStringLiteral("\"[say]\"")},
        {QStringLiteral("[😀]"), QStringLiteral("("), QStringLiteral("([😀])")},
        // Anything else over a selection is typed as usual.
        {QStringLiteral("[abc]"), QStringLiteral("x"), QStringLiteral("pass")},
        {QStringLiteral("[abc]"), QStringLiteral(")"), QStringLiteral("pass")},
        // A typed closer steps over the same closer.
        {QStringLiteral("f(a|)"), QStringLiteral(")"), QStringLiteral("f(a)|")},
        {QStringLiteral("s = \"a|\""), QStringLiteral("\""), QStringLiteral("s = \"a\"|")},
        {QStringLiteral("f(a|)"), QStringLiteral("]"), QStringLiteral("pass")},
        // No closer in front of a word character.
        {QStringLiteral("|name"), QStringLiteral("("), QStringLiteral("pass")},
        {QStringLiteral("|1"), QStringLiteral("["), QStringLiteral("pass")},
        {QStringLiteral("|_x"), QStringLiteral("{"), QStringLiteral("pass")},
        {QStringLiteral("|$x"), QStringLiteral("'"), QStringLiteral("pass")},
        {QStringLiteral("f|"), QStringLiteral("("), QStringLiteral("f(|)")},
        {QStringLiteral("if (x) |"), QStringLiteral("{"), QStringLiteral("if (x) {|}")},
        {QStringLiteral("a|;"), QStringLiteral("["), QStringLiteral("a[|];")},
        // An apostrophe after a letter stays single; after a space the quotes pair.
        {QStringLiteral("don|"), QStringLiteral("'"), QStringLiteral("pass")},
        {QStringLiteral("log(|)"), QStringLiteral("'"), QStringLiteral("log('|')")},
        {QStringLiteral("x = |"), QStringLiteral("\""), QStringLiteral("x = \"|\"")},
        // Only a single character can match.
        {QStringLiteral("|"), QStringLiteral("()"), QStringLiteral("pass")},
        {QStringLiteral("|"), QStringLiteral("a"), QStringLiteral("pass")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(typed(c.before, c.typed), c.after) << qPrintable(c.before) << " + " << qPrintable(c.typed);
}

TEST(ScriptTyping, NewLineKeepsTheIndentation)
{
    struct Case {
        QString before;
        QString after;
    };
    // In the first case the line's four spaces and four more for the open brace make eight. In the
    // last, the spaces between the brace and the caret do not hide the brace, and those after the
    // caret move down with it.
    const QList<Case> cases = {
        {QStringLiteral("    if (x) {|"), QStringLiteral("    if (x) {\n        |")},
        {QStringLiteral("\tlog(1);|"), QStringLiteral("\tlog(1);\n\t|")},
        {QStringLiteral("a\n  [b c]\nd"), QStringLiteral("a\n  \n  |\nd")},
        // The line as a whole decides: before a closing brace there is no extra level.
        {QStringLiteral("  if (x) {|}"), QStringLiteral("  if (x) {\n  |}")},
        {QStringLiteral("|"), QStringLiteral("\n|")},
        {QStringLiteral("x = {  |  "), QStringLiteral("x = {  \n    |  ")},
    };
    for (const Case &c : cases) {
        const auto [text, selection] = marked(c.before);
        // Unlike paired(), this hands back an edit and not an optional, so there is no "pass"
        // here, not even for an empty text.
        const ScriptTyping::Edit edit = ScriptTyping::newline(text, selection);
        QString after = text;
        after.replace(edit.replaced.location, edit.replaced.length, edit.text);
        EXPECT_EQ(shown(after, edit.selection), c.after) << qPrintable(c.before);
    }
}

TEST(ScriptTyping, CompletionRangeIsTheIdentifierBeforeTheCaret)
{
    struct Case {
        QString text;
        TextRange selection;
        TextRange range;
    };
    // In "let a = foo.ba" the walk back from 14 stops at the dot in place 11, which leaves "ba" at
    // {12, 2}. Right after a dot the range is empty, and a selection is taken as it is, even
    // across a space.
    const QList<Case> cases = {
        {QStringLiteral("let a = foo.ba"), {14, 0}, {12, 2}},
        {QStringLiteral("$user_1"), {7, 0}, {0, 7}},
        {QStringLiteral("abc"), {0, 0}, {0, 0}},
        {QStringLiteral("x = 😀"), {6, 0}, {6, 0}},
        {QStringLiteral("café"), {4, 0}, {0, 4}},
        {QStringLiteral("database."), {9, 0}, {9, 0}},
        {QStringLiteral("abc def"), {1, 3}, {1, 3}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ScriptTyping::completionRange(c.text, c.selection), c.range) << qPrintable(c.text);
}

TEST(ScriptTyping, TypingThatAsksForSuggestions)
{
    // The last text is an e with a combining accent: two units, yet one letter, so it counts,
    // while "ab" below does not. Length alone cannot decide.
    for (const char *text : {"a", "Z", "7", "_", "$", ".", "(", ",", ")", "é", "e\u0301"})
        EXPECT_TRUE(ScriptTyping::refreshesCompletion(QString::fromUtf8(text))) << text;
    for (const char *text : {" ", ";", "ab", "", "\n", "=", "😀"})
        EXPECT_FALSE(ScriptTyping::refreshesCompletion(QString::fromUtf8(text))) << text;
}
