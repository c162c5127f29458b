/*
 * Checks how typed text becomes HTML for display: it is split into paragraphs at blank lines,
 * inline Markdown turns into tags, and markup typed by hand is escaped. Links survive only with an
 * address that may be followed, a rule that is also tested by itself. Most tests are tables of
 * input and exact output, with the current row named in any failure; one test feeds in very long
 * and deeply nested input instead.
 */
#include "Player/AboutText.h"

#include <gtest/gtest.h>

using namespace brevastol;

namespace {

// Converts to std::string so that GoogleTest prints the paragraphs legibly when a comparison
// fails. Comparing whole vectors checks their number and order as well.
std::vector<std::string> shown(const QString &text)
{
    std::vector<std::string> paragraphs;
    for (const QString &paragraph : AboutText::paragraphs(text))
        paragraphs.push_back(paragraph.toStdString());
    return paragraphs;
}

} // namespace

TEST(AboutText, ParagraphsAreSplitAtBlankLines)
{
    // A line of spaces or tabs counts as blank, and text with nothing else in it gives no
    // paragraphs, not a single empty one. The paragraphs come back as HTML already, which is why a
    // single line break appears as a br tag.
    const struct {
        const char *name;
        const char *text;
        std::vector<std::string> paragraphs;
    } table[] = {
        {"empty", "", {}},
        {"only white space", "  \n\n \t \r\n\r\n  ", {}},
        {"one paragraph", "Keeps notes.", {"Keeps notes."}},
        {"carriage returns and line feeds", "First.\r\n\r\nSecond.", {"First.", "Second."}},
        {"a single line break stays", "Line one\nline two", {"Line one<br>line two"}},
        {"runs of blank lines make no empty paragraphs", "A\n\n\n\n\nB", {"A", "B"}},
        {"pieces are trimmed", "  A  \n\n\tB\n", {"A", "B"}},
    };
    for (const auto &row : table) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(shown(QString::fromUtf8(row.text)), row.paragraphs);
    }
}

TEST(AboutText, InlineMarkdownIsRenderedAndBlockSyntaxStaysAsTyped)
{
    // Some rows depend on the surroundings of a mark: underscores inside a word and asterisks
    // between spaces are plain characters. Two backticks as the fence allow a single one inside
    // the code. A link's title is dropped, an ampersand in an address is escaped in the href too,
    // and a bare mail address gains the mailto scheme.
    const struct {
        const char *markdown;
        const char *html;
    } table[] = {
        {"*short*", "<i>short</i>"},
        {"_short_", "<i>short</i>"},
        {"**strong**", "<b>strong</b>"},
        {"***both***", "<b><i>both</i></b>"},
        {"~~gone~~", "<s>gone</s>"},
        {"`a < b`", "<code>a &lt; b</code>"},
        {"``one ` tick``", "<code>one ` tick</code>"},
        {"[Example](https://example.com)", "<a href=\"https://example.com\">Example</a>"},
        {"[*Mail* us](mailto:notes@example.com)", "<a href=\"mailto:notes@example.com\"><i>Mail</i> us</a>"},
        {"[Home](https://example.com \"Title\")", "<a href=\"https://example.com\">Home</a>"},
        {"<https://example.com/a?b=1&c=2>", "<a href=\"https://example.com/a?b=1&amp;c=2\">https://example.com/a?b=1&amp;c=2</a>"},
        {"<notes@example.com>", "<a href=\"mailto:notes@example.com\">notes@example.com</a>"},
        // Block syntax is not read.
        {"# Heading", "# Heading"},
        {"- item", "- item"},
        {"1. first", "1. first"},
        {"> quoted", "&gt; quoted"},
        // What matches nothing is the characters typed.
        {"2 * 3 * 4", "2 * 3 * 4"},
        {"snake_case_name", "snake_case_name"},
        {"*open", "*open"},
        {"[label] (not a link)", "[label] (not a link)"},
        {"\\*not emphasis\\*", "*not emphasis*"},
    };
    for (const auto &row : table) {
        SCOPED_TRACE(row.markdown);
        EXPECT_EQ(AboutText::inlineHtml(QString::fromUtf8(row.markdown)).toStdString(), row.html);
    }
}

TEST(AboutText, TheTextCannotBringMarkupOrUnsafeLinks)
{
    // A link with a refused address keeps its label and loses the rest, including the address's
    // own inner parentheses. In angle brackets the address itself remains, as plain text. A double
    // quote makes an address unacceptable, since it could end the href attribute early.
    const struct {
        const char *markdown;
        const char *html;
    } table[] = {
        {"<b>bold</b>", "&lt;b&gt;bold&lt;/b&gt;"},
        {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
        {"[click](javascript:alert(1))", "click"},
        {"[open](file:///etc/passwd)", "open"},
        {"<javascript:alert(1)>", "javascript:alert(1)"},
        {"[quote](https://example.com/\"onmouseover=\"x)", "quote"},
        {"Tom & Jerry", "Tom &amp; Jerry"},
    };
    for (const auto &row : table) {
        SCOPED_TRACE(row.markdown);
        EXPECT_EQ(AboutText::inlineHtml(QString::fromUtf8(row.markdown)).toStdString(), row.html);
    }
}

TEST(AboutText, DeepNestingAndLongDelimiterRunsEndQuickly)
{
    // Nothing closes these runs, so they must come back unchanged, with or without a letter after
    // them. Searching the rest of the text anew for each of the 100000 characters would take
    // billions of steps.
    for (const char *delimiter : {"*", "_", "~", "`"}) {
        const QString run = QString::fromLatin1(delimiter).repeated(100000);
        EXPECT_EQ(AboutText::inlineHtml(run), run);
        EXPECT_EQ(AboutText::inlineHtml(run + QStringLiteral("a")), run + QStringLiteral("a"));
    }
    // Two thousand link labels and emphases open inside one another and none is closed. A parser
    // that calls itself for each level needs a bound here to keep within its stack.
    QString nested;
    for (int level = 0; level < 2000; ++level)
        nested += QStringLiteral("[*");
    // The exact output is left open; the call has to return, and with some text.
    EXPECT_FALSE(AboutText::inlineHtml(nested).isEmpty());
    // Openers that nothing closes.
    EXPECT_EQ(AboutText::inlineHtml(QStringLiteral("*a _b ").repeated(3000)), QStringLiteral("*a _b ").repeated(3000));
}

TEST(AboutText, OnlyWebAndMailAddressesAreFollowed)
{
    EXPECT_TRUE(AboutText::isFollowable(QStringLiteral("https://example.com")));
    EXPECT_TRUE(AboutText::isFollowable(QStringLiteral("http://example.com/page")));
    EXPECT_TRUE(AboutText::isFollowable(QStringLiteral("mailto:notes@example.com")));
    EXPECT_FALSE(AboutText::isFollowable(QStringLiteral("javascript:alert(1)")));
    EXPECT_FALSE(AboutText::isFollowable(QStringLiteral("file:///etc/passwd")));
    // A permitted scheme is not enough: without a host there is nothing to open.
    EXPECT_FALSE(AboutText::isFollowable(QStringLiteral("https://")));
    EXPECT_FALSE(AboutText::isFollowable(QString()));
}
