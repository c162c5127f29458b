/*
 * Checks the text scanning behind the script tools: ScriptPattern, a regular expression whose
 * matches carry ranges in UTF-16 units, and the hand-written ScriptWordSet and ScriptScan. The
 * first tests pin down single answers, such as groups not taken, empty matches, limits and runaway
 * backtracking. The later ones reach the same result by two routes, over fixed and generated
 * texts, and compare the group ranges. A route may therefore change how it searches, but not what
 * it returns.
 */
#include "../Scripting/ScriptingTestSupport.h"

#include "ScriptTooling/ScriptPattern.h"
#include "ScriptTooling/ScriptScan.h"
#include "ScriptTooling/ScriptWordSet.h"

#include "RandomTexts.h"

using namespace brevastol;
using brevastol::test::randomTexts;

TEST(ScriptPatternTest, MatchesInTextOrderWithTheirGroupsInUtf16Units)
{
    const ScriptPattern pattern(QStringLiteral("(?<![\\w.])database\\.([A-Za-z_]\\w*)(?:\\s*\\((x)\\))?"));
    ASSERT_TRUE(pattern.isValid());
    // The emoji takes two UTF-16 units, so the first match starts at 2 and runs for 13, the length
    // of database.A(x). The look-behind refuses the database after “a.”, which leaves database.C
    // as the second match.
    const QString text = QStringLiteral("\U0001F600database.A(x) a.database.B database.C");
    const auto matches = pattern.matches(text);
    ASSERT_EQ(matches.size(), 2);
    EXPECT_EQ(matches[0].range(), (TextRange{2, 13}));
    EXPECT_EQ(matches[0].captured(text, 1), QStringLiteral("A"));
    EXPECT_EQ(matches[0].captured(text, 2), QStringLiteral("x"));
    EXPECT_EQ(matches[1].captured(text, 1), QStringLiteral("C"));
    // Group 2 is optional and database.C has no (x), so it reads as not taken, with the range {-1,
    // 0} and an empty text. A group number the pattern does not have, such as 7, is not taken
    // either.
    EXPECT_FALSE(matches[1].took(2));
    EXPECT_EQ(matches[1].range(2), (TextRange{-1, 0}));
    EXPECT_EQ(matches[1].captured(text, 2), QString());
    EXPECT_FALSE(matches[1].took(7));
}

TEST(ScriptPatternTest, EmptyMatchesAdvanceAndBadPatternsMatchNothing)
{
    const ScriptPattern empty(QStringLiteral("x*"));
    // x* matches emptily at 0, at 1 and at the end, 2. An empty match has to push the search on by
    // one place, or it would find the one at 0 forever.
    EXPECT_EQ(empty.matches(QStringLiteral("ab")).size(), 3);
    const ScriptPattern broken(QStringLiteral("(unclosed"));
    EXPECT_FALSE(broken.isValid());
    EXPECT_TRUE(broken.matches(QStringLiteral("(unclosed")).isEmpty());
    EXPECT_FALSE(broken.matchesAnywhere(QStringLiteral("(unclosed")));
}

TEST(ScriptPatternTest, EscapedTextsMatchThemselves)
{
    // Among the texts are the regex signs, a \E that would end \Q…\E quoting early, nothing at
    // all, and a trailing backslash, which unescaped would take the $ added behind it as a plain
    // character.
    for (const char *literal : {"form.record", "a+b*c?(d)[e]{f}|^$\\", "\\E\\Qx\\E", "", "naïve \\"}) {
        const QString text = QString::fromUtf8(literal);
        const ScriptPattern pattern(u'^' + ScriptPattern::escaped(text) + u'$');
        ASSERT_TRUE(pattern.isValid()) << literal;
        EXPECT_TRUE(pattern.matchesAnywhere(text)) << literal;
        EXPECT_FALSE(pattern.matchesAnywhere(text + u'!')) << literal;
    }
}

TEST(ScriptPatternTest, ASearchThatWouldBacktrackForeverGivesUpOnlyThatPlace)
{
    // Nested repetition: exponential on a run of a's that does not end in b.
    const ScriptPattern pattern(QStringLiteral("(?:a+)+b|c(\\d)"));
    const QString hostile = QString(30, u'a') + u'!';
    // c1, c2 and c3 stand before, between and after the two runs, so a search that ended at an
    // abandoned place would lose the later ones. aab shows that the costly alternative itself
    // still matches afterwards.
    const QString text = QStringLiteral("c1 ") + hostile + QStringLiteral(" c2 ") + hostile + QStringLiteral(" aab c3");
    const auto matches = pattern.matches(text);
    QStringList found;
    for (const auto &match : matches)
        found.append(match.captured(text, 0));
    // The first a of each hostile run is given up; the shorter runs after it still fail
    // honestly (or are given up too), and every match after them is found.
    EXPECT_EQ(found.first(), QStringLiteral("c1"));
    EXPECT_TRUE(found.contains(QStringLiteral("c2")));
    EXPECT_TRUE(found.contains(QStringLiteral("aab")));
    EXPECT_EQ(found.last(), QStringLiteral("c3"));
}

TEST(ScriptPatternTest, AMatchAtAPlaceBeginsThereAndReadsNoFurtherThanTheLimit)
{
    const ScriptPattern pattern(QStringLiteral("\\bfor\\s+(\\w+)"));
    const QString text = QStringLiteral("before for item; for x");
    // Begins exactly there: not at "for" inside "before", nor later.
    EXPECT_FALSE(pattern.matchAt(text, 3, text.size()));
    // Place 6 is the space in front of the for at 7. A search moving forward from here would find
    // that one; matchAt must not.
    EXPECT_FALSE(pattern.matchAt(text, 6, text.size()));
    const auto match = pattern.matchAt(text, 7, text.size());
    ASSERT_TRUE(match);
    EXPECT_EQ(match->captured(text, 1), QStringLiteral("item"));
    // The limit cuts what the pattern may read.
    const auto cut = pattern.matchAt(text, 7, 13);
    // The limit is exclusive: with 13 the pattern reads places 7 to 12, “for it”, and takes only
    // “it” out of “item”. With 11, below, just “for ” is left and \w+ has nothing to take.
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->captured(text, 1), QStringLiteral("it"));
    EXPECT_FALSE(pattern.matchAt(text, 7, 11));
    // The text in front of the place decides the word boundary.
    EXPECT_TRUE(ScriptPattern(QStringLiteral("\\bbefore")).matchAt(text, 0, text.size()));
    // “ore” does stand at 3, but the f before it is a word character, so there is no boundary.
    // Cutting the text off at the place first would turn this into a match.
    EXPECT_FALSE(ScriptPattern(QStringLiteral("\\bore")).matchAt(text, 3, text.size()));
    EXPECT_FALSE(pattern.matchAt(text, -1, text.size()));
    EXPECT_FALSE(pattern.matchAt(text, 30, 40));
}

TEST(ScriptPatternTest, TryingEveryPlaceFindsWhatASearchFinds)
{
    const char *patterns[] = {"(?<![A-Za-z0-9_])(?:let\\s+)?([a-z]+)\\s*=\\s*d\\.", "a*", "ab|b", "\\bfor\\b"};
    const char *texts[] = {"let xy = d. q=d.ab = d.", "baaab", "abbab", "for forx xfor for"};
    for (const char *source : patterns) {
        const ScriptPattern pattern(QString::fromUtf8(source));
        for (const char *sample : texts) {
            const QString text = QString::fromUtf8(sample);
            QList<qsizetype> everywhere;
            // The end of the text is a place too, because a* has an empty match there.
            for (qsizetype place = 0; place <= text.size(); ++place)
                everywhere.append(place);
            QList<QList<TextRange>> searched, tried;
            for (const ScriptPattern::Match &match : pattern.matches(text))
                searched.append(match.groups);
            // Places inside an earlier match are passed over, as a search does: in “baaab”, a*
            // takes three a's from 1, so 2 and 3 give nothing of their own.
            for (const ScriptPattern::Match &match : pattern.matchesBeginningAt(text, everywhere))
                tried.append(match.groups);
            EXPECT_EQ(tried, searched) << source << " in " << sample;
        }
    }
    // Each place tried by itself, as matchAt tries it, however the matches overlap.
    const ScriptPattern declaration(QStringLiteral("(?<![a-z])let ([a-z]+)"));
    const QString lets = QStringLiteral("let let ab xlet cd let");
    // 0 gives “let let” and 4 gives “let ab”, though the two overlap. Of the others, 1 and 16 do
    // not begin a let, 12 has an x before it, 19 has no name after it and 40 lies past the end.
    const QList<qsizetype> tries{0, 1, 4, 12, 16, 19, 40};
    QList<std::pair<qsizetype, QList<TextRange>>> each, one;
    for (const auto &[place, match] : declaration.matchesAtEach(lets, tries))
        each.append({place, match.groups});
    for (const qsizetype place : tries) {
        if (const auto match = declaration.matchAt(lets, place, lets.size()))
            one.append({place, match->groups});
    }
    EXPECT_EQ(each, one);
    EXPECT_EQ(each.size(), 2) << "\"let let\" and \"let ab\"; the let inside xlet fails its look-behind";
    // The places of literals: ascending, each once, overlapping occurrences included.
    EXPECT_EQ(ScriptPattern::placesOf(QStringLiteral("letlet aaa let"), {QStringLiteral("let"), QStringLiteral("aa"),
                                                                          QStringLiteral("tle"), QString()}),
              (QList<qsizetype>{0, 2, 3, 7, 8, 11}));
    // A literal that does not occur adds no place. The empty one in the list above adds none
    // either, or every index would have been listed.
    EXPECT_TRUE(ScriptPattern::placesOf(QStringLiteral("abc"), {QStringLiteral("x")}).isEmpty());
    // Only the places given are tried.
    const ScriptPattern word(QStringLiteral("[a-z]+"));
    // cd is taken from 3, so 4 falls inside it and is skipped, although “d” alone would match. ab
    // is missing because 0 is not among the places.
    const auto some = word.matchesBeginningAt(QStringLiteral("ab cd ef"), {3, 4, 6});
    ASSERT_EQ(some.size(), 2);
    EXPECT_EQ(some[0].range(), (TextRange{3, 2}));
    EXPECT_EQ(some[1].range(), (TextRange{6, 2}));
}

namespace {

// Short texts of pieces where letters, digits, dots, combining marks, format characters and
// characters beyond the BMP meet the words and names the scans look for.
QStringList randomScriptTexts(int count)
{
    const QStringList pieces{QStringLiteral("let"), QStringLiteral("if"), QStringLiteral("in"), QStringLiteral("true"),
                             QStringLiteral("this"), QStringLiteral("log"), QStringLiteral("application"),
                             QStringLiteral("x"), QStringLiteral("X"), QStringLiteral("7"), QStringLiteral("_"),
                             QStringLiteral(" "), QStringLiteral("."), QStringLiteral("."), QStringLiteral("$"),
                             QStringLiteral("\n"), QStringLiteral("é"), QStringLiteral("\u0301"),
                             QStringLiteral("\u200d"), QStringLiteral("\u00ad"), QStringLiteral("Ω"),
                             QStringLiteral("\u0663"), QString::fromUcs4(U"\U0001D465"),
                             QString::fromUcs4(U"\U0001F600"), QStringLiteral("\u2460")};
    return randomTexts(pieces, count, 8, 20261218);
}

// Group 0 is the whole match, so comparing these lists compares where each match stands as well as
// what its groups took.
QList<QList<TextRange>> groupsOf(const QList<ScriptPattern::Match> &matches)
{
    QList<QList<TextRange>> groups;
    for (const ScriptPattern::Match &match : matches)
        groups.append(match.groups);
    return groups;
}

} // namespace

// The hand-written scans must find exactly what the equivalent patterns find.
TEST(ScriptWordSetTest, FindsWhatTheEquivalentPatternFinds)
{
    // Each inner list stands for one capture group of the pattern below: “this”, from the second
    // list, has to come back as group 2. A word moved to another list must move in the pattern
    // too.
    const ScriptWordSet set({{QStringLiteral("let"), QStringLiteral("if"), QStringLiteral("in")},
                             {QStringLiteral("true"), QStringLiteral("this")},
                             {QStringLiteral("log"), QStringLiteral("application")}});
    const ScriptPattern pattern(QStringLiteral("\\b(?:(let|if|in)|(true|this)|(log|application))\\b"));
    for (const QString &text : randomScriptTexts(4000))
        ASSERT_EQ(groupsOf(set.matches(text)), groupsOf(pattern.matches(text))) << text.toStdString();
}

TEST(ScriptScanTest, MemberUsesAreWhatTheirPatternFinds)
{
    const ScriptPattern pattern(QStringLiteral("(?<![\\w.])([A-Za-z_][A-Za-z0-9_]*)\\.([A-Za-z_][A-Za-z0-9_]*)"));
    for (const QString &text : randomScriptTexts(4000))
        ASSERT_EQ(groupsOf(ScriptScan::memberUses(text)), groupsOf(pattern.matches(text))) << text.toStdString();
    // a.b.c counts once, as a.b, because b is used up and c follows a dot. é.x has no first name
    // beginning with an ASCII letter or underscore, and the z in .z.w follows a dot.
    const QString script = QStringLiteral("o.total = a.b.c + é.x + x1.y2 + .z.w");
    const auto uses = ScriptScan::memberUses(script);
    ASSERT_EQ(uses.size(), 3);
    EXPECT_EQ(uses[0].captured(script, 2), QStringLiteral("total"));
    EXPECT_EQ(uses[1].captured(script, 0), QStringLiteral("a.b"));
    EXPECT_EQ(uses[2].captured(script, 0), QStringLiteral("x1.y2"));
}

// A pattern tried only where its anchors stand finds what trying every position finds,
// with look-behinds, word boundaries and alternatives at its start, and anchors that
// overlap or stand inside other words.
TEST(ScriptPatternTest, AnAnchoredPatternFindsWhatTryingEverywhereFinds)
{
    // Wherever a match of the pattern begins, one of the anchors has to stand; a beginning they do
    // not cover would be lost to matches.
    struct Anchored {
        const char *pattern;
        QStringList anchors;
    };
    const Anchored patterns[] = {
        {"(?<![\\w.])database\\.([A-Za-z_][A-Za-z0-9_]*)", {QStringLiteral("database.")}},
        {"\\bfor\\s*\\(\\s*(?:let|const|var)\\s+([A-Za-z_]\\w*)", {QStringLiteral("for")}},
        {"(?:let|const|var)\\s+([A-Za-z_][A-Za-z0-9_]*)\\s*=", {"let", "const", "var"}},
        {"\"([^\"]*)\"\\s*[=!]==?\\s*x\\b", {QStringLiteral("\"")}},
        {"(?:(?:let|const|var)\\s+form\\b|function[^(]*\\([^)]*\\bform\\b)", {"let", "const", "var", "function"}},
        {"(?<![\\w.$])form\\s*\\.", {QStringLiteral("form")}},
    };
    const QStringList pieces{QStringLiteral("database"), QStringLiteral("."),    QStringLiteral("for"),
                             QStringLiteral("let"),      QStringLiteral("const"), QStringLiteral("var"),
                             QStringLiteral("function"), QStringLiteral("form"),  QStringLiteral("x"),
                             QStringLiteral("\""),       QStringLiteral(" "),     QStringLiteral("("),
                             QStringLiteral(")"),        QStringLiteral("="),     QStringLiteral("=="),
                             QStringLiteral("!"),        QStringLiteral("a"),     QStringLiteral("_1"),
                             QStringLiteral("é"),        QStringLiteral("\n"),    QStringLiteral("$")};
    // Hits stand beside near misses here: xfor fails its \b, x1 fails x\b, adatabase and .database
    // fail the look-behind. None of these four fits the third pattern, which needs an = after the
    // name, so its hit has to come from the generated texts.
    QStringList texts{QStringLiteral("for (let a of b) {}; xfor(const c"), QStringLiteral("\"a\" == x; \"b\"\"c\" !== x1 \"d\"!=x"),
                      QStringLiteral("function f(a, form) { form.x }"), QStringLiteral("adatabase.b database.c .database.d")};
    texts += randomTexts(pieces, 3000, 15, 20260521);
    for (const Anchored &anchored : patterns) {
        const ScriptPattern pattern(QString::fromUtf8(anchored.pattern), anchored.anchors);
        // Two empty results agree as well, so each pattern has to match at least one text for the
        // comparison to mean something.
        bool found = false;
        for (const QString &text : std::as_const(texts)) {
            const auto placed = pattern.matches(text);
            ASSERT_EQ(groupsOf(placed), groupsOf(pattern.matchesTryingEverywhere(text)))
                << anchored.pattern << " in " << text.toStdString();
            ASSERT_EQ(pattern.matchesAnywhere(text), !placed.isEmpty()) << anchored.pattern;
            found = found || !placed.isEmpty();
        }
        EXPECT_TRUE(found) << anchored.pattern << " matched none of the texts";
    }
}
