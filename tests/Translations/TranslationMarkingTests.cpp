/*
 * Checks the two halves of TranslationMarking: finds(), which lists string literals in a script
 * with their decoded text, kind and range, and marked(), which uses such a list to wrap sentences
 * in language.text(). Most cases go through expectFinds(), which compares the whole list in order.
 * The wrapping test feeds the result of one half into the other, then does so again on the output.
 */
#include "Translations/TranslationMarking.h"

#include <gtest/gtest.h>

using namespace brevastol;
using Find = TranslationMarking::Find;
using Kind = Find::Kind;

namespace {

QString markedText(const char *text)
{
    return QString::fromUtf8(text);
}

struct Expected {
    const char *text;
    Kind kind;
};

// Finds must come in the order given, with none left over. The size assertion returns from this
// helper on a mismatch, which keeps finds[i++] within the list; the calling test carries on with
// its next case.
void expectFinds(const char *script, std::initializer_list<Expected> expected)
{
    const QString source = markedText(script);
    const QList<Find> finds = TranslationMarking::finds(source);
    ASSERT_EQ(finds.size(), qsizetype(expected.size())) << script;
    qsizetype i = 0;
    for (const Expected &want : expected) {
        const Find &find = finds[i++];
        EXPECT_EQ(find.text, markedText(want.text)) << script;
        EXPECT_EQ(find.kind, want.kind) << script;
        // The range runs from the opening quote through the closing one.
        const QChar quote = source.at(find.range.location);
        EXPECT_TRUE(quote == u'\'' || quote == u'"') << script;
        // Positions count QChars, so an emoji such as 🎉 takes two. For messages.alert('Saved') the
        // opening quote is at 15 and the length is 7, which puts the closing quote at 15 + 7 - 1 =
        // 21.
        EXPECT_EQ(source.at(find.range.location + find.range.length - 1), quote) << script;
    }
}

} // namespace

TEST(TranslationMarking, FindsTheLiteralsThatReachTheUser)
{
    expectFinds("messages.alert('Saved')", {{"Saved", Kind::sentence}});
    expectFinds("messages.confirm('Delete the record?', 'Delete')",
                {{"Delete the record?", Kind::sentence}, {"Delete", Kind::sentence}});
    // The second argument is not expected here, whereas both arguments of messages.confirm above
    // are.
    expectFinds("field.markAsProblem('Too long', 'x')", {{"Too long", Kind::sentence}});
    expectFinds("form.title.value = flag ? 'Yes' : 'No'", {{"Yes", Kind::sentence}});
    // A literal with a + after it is a concatenation. In the next case the + comes before the
    // literal, and that one still counts as a sentence.
    expectFinds("form.title.value = 'Total: ' + total", {{"Total: ", Kind::concatenation}});
    expectFinds("form.title.value = total + ' items'", {{" items", Kind::sentence}});
    expectFinds("messages.alert('Hello ' + name, 'World')", {{"Hello ", Kind::concatenation}});
    // The + follows the second literal, yet both arguments are expected as concatenations.
    expectFinds("messages.alert('Hello', 'World ' + name)",
                {{"Hello", Kind::concatenation}, {"World ", Kind::concatenation}});
    expectFinds("messages.alert(format('Hello', x))", {{"Hello", Kind::sentence}});
    // A literal on the line after the opening parenthesis is not found.
    expectFinds("messages.alert(\n'Hello')", {});
    expectFinds("// messages.alert('Hello')\n/* messages.alert('Hi') */", {});
    expectFinds("messages.alert(`Hello ${name}`)", {});
    expectFinds("messages.alert('It\\'s here')", {{"It's here", Kind::sentence}});
    // The unclosed literal gives no find and must not swallow the rest: the call on the next line
    // is still picked up.
    expectFinds("messages.alert('not closed\n'); messages.alert('next')", {{"next", Kind::sentence}});
    expectFinds("messages.alert('Party 🎉 time') 🎉; messages.showError(\"😀\")",
                {{"Party 🎉 time", Kind::sentence}, {"😀", Kind::sentence}});
    // Spaces around the dot and parenthesis do not matter. 'Done' is absent because it already
    // stands inside language.text().
    expectFinds("messages . prompt ( 'Name?' ); messages.alert(language.text('Done'))", {{"Name?", Kind::sentence}});
    expectFinds("messages.alert({ title: 'A', text: 'B' }); x = 'C'", {{"A", Kind::sentence}, {"B", Kind::sentence}});
    expectFinds("messages.alert('One'); form.total.value = 'Two'; record.markAsProblem(\"Three\")",
                {{"One", Kind::sentence}, {"Two", Kind::sentence}, {"Three", Kind::sentence}});
}

TEST(TranslationMarking, EscapesGiveTheValueTheScriptHolds)
{
    expectFinds(R"(messages.alert('Line one\nLine two\tTabbed \u00e9 \x41 \\'))",
                {{"Line one\nLine two\tTabbed é A \\", Kind::sentence}});
}

TEST(TranslationMarking, WrappingChangesNothingButTheSentences)
{
    const struct {
        const char *script;
        const char *marked;
    } cases[] = {
        {"messages.alert('Saved')", "messages.alert(language.text('Saved'))"},
        {"messages.confirm(\"Sure?\", 'Yes') // 'note'\nform.x.value = 'a' + b;",
         "messages.confirm(language.text(\"Sure?\"), language.text('Yes')) // 'note'\nform.x.value = 'a' + b;"},
        {"messages.alert('It\\'s 😀')", "messages.alert(language.text('It\\'s 😀'))"},
        {"let x = 1;", "let x = 1;"},
    };
    for (const auto &testCase : cases) {
        const QString script = markedText(testCase.script);
        const QString marked = TranslationMarking::marked(script, TranslationMarking::finds(script));
        // Quotes and escapes must survive as written: 'It\'s 😀' is wrapped with its backslash, not
        // rebuilt from the decoded text. The concatenation 'a' + b stays bare.
        EXPECT_EQ(marked, markedText(testCase.marked)) << testCase.script;
        // Marking again finds nothing more to wrap.
        for (const Find &find : TranslationMarking::finds(marked))
            EXPECT_NE(find.kind, Kind::sentence) << testCase.script;
        // A second pass must be the identity even where finds remain, such as the concatenation in
        // the second case.
        EXPECT_EQ(TranslationMarking::marked(marked, TranslationMarking::finds(marked)), marked);
    }
    // Finds that do not fit the text are passed over rather than cutting it apart.
    EXPECT_EQ(TranslationMarking::marked(markedText("x"), {Find{{5, 3}, markedText("a"), Kind::sentence}}), markedText("x"));
}
