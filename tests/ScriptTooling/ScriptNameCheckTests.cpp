/*
 * Runs short script texts through the name checker and compares what comes back with exact
 * expected values: positions, lengths, names, messages and order. Most tests go through the local
 * analyse wrapper, which fixes the shop schema, and then read two lists from the result, the
 * problems and the known names. The rest call the checker's static helpers for hint wording,
 * comment and string spans, masking and script paths directly. Positions are offsets in QString's
 * UTF-16 units, so the expected ones are mostly searched for in the script text itself and stay
 * right when a script is edited.
 */
#include "ScriptToolingFixtures.h"
#include "../Scripting/ScriptingTestSupport.h"

#include "ScriptTooling/ScriptNameCheck.h"
#include "ScriptTooling/ScriptPattern.h"

using namespace brevastol;
using namespace brevastol::test;
using namespace brevastol::test::tooling;
using Problem = ScriptNameCheck::Problem;
using Known = ScriptNameCheck::Known;

namespace {

// Only tests that pass this list act as a form script. Button1 has to stay in it, as the hint for
// the misspelled Buton1 depends on it.
const QStringList formObjects{QStringLiteral("Button1"), QStringLiteral("Status"), QStringLiteral("Caption")};

// The optional arguments carry meaning by their absence: no object list stands for a script
// outside any form, and an empty row count map leaves loops over all() without a size warning. The
// two fixed arguments are the same in every test that uses the wrapper.
ScriptNameCheck::Analysis analyse(const QString &text, std::optional<QStringList> objects = std::nullopt,
                                  std::optional<QString> formTable = std::nullopt,
                                  const ScriptNameCheck::RowCounts &rowCounts = {})
{
    return ScriptNameCheck::analyse(text, shopSchema(), objects, formTable, {}, false, rowCounts);
}

// Gives the offset of the word, counting occurrences from 0, or -1 if there is none. The match is
// case sensitive, so "Customers" skips an earlier "customers".
qsizetype at(const QString &text, const char *word, int occurrence = 0)
{
    // Starting at -1 makes the first search begin at offset 0. Each further round resumes one past
    // the last hit; asking for more occurrences than exist would yield -1 and then start over from
    // the beginning.
    qsizetype position = -1;
    for (int i = 0; i <= occurrence; ++i)
        position = text.indexOf(QString::fromUtf8(word), position + 1);
    return position;
}

} // namespace

TEST(ScriptNameCheckTest, TablesAfterDatabaseAreKnownOrGetAHint)
{
    // Besides the misspelled tables, the script holds places that must stay silent: methods of
    // database itself, the name inside a comment or a string, and a database that is a member of
    // something else, as in x.database.
    const QString text = QStringLiteral("let all = database.Custmers.all();\n"
                                        "const n = database.customers.count();\n"
                                        "database.Customers.first();\n"
                                        "database.transaction(() => {});\n"
                                        "database.backupTo(path);\n"
                                        "// database.Nope\n"
                                        "let s = \"database.Nope\";\n"
                                        "database.OrdersTags.all();\n"
                                        "x.database.Nope;\n");
    const auto analysis = analyse(text);
    const QString hint = QStringLiteral("There is no table called “Custmers”. Did you mean “Customers”?");
    // An assertion rather than an expectation, because the lines below index into the list and
    // must not run when it is shorter.
    ASSERT_EQ(analysis.problems.size(), 3);
    // The 8 is the length of the name as typed, "Custmers", not of the suggested "Customers".
    EXPECT_EQ(analysis.problems[0], (Problem{at(text, "Custmers"), 8, QStringLiteral("Custmers"), hint, false}));
    EXPECT_EQ(analysis.problems[1].name, QStringLiteral("customers"));
    EXPECT_EQ(analysis.problems[1].message,
              QStringLiteral("There is no table called “customers”. Did you mean “Customers”?"));
    EXPECT_EQ(analysis.problems[2].name, QStringLiteral("OrdersTags")) << "a link table is not reachable";
    // Only the correctly spelled table is listed. A wrong name does not become known through its
    // hint, and transaction and backupTo are accepted without being listed.
    EXPECT_EQ(analysis.known, (QList<Known>{{at(text, "Customers"), 9, Known::Kind::table}}));
}

TEST(ScriptNameCheckTest, TheHintNeedsANearEnoughName)
{
    // Both candidates are offered for each name, so the edit distance decides. "ax" is one edit
    // from "ab" and gets a hint, while "zz" is two away and gets none.
    const QStringList known{QStringLiteral("ab"), QStringLiteral("abcdefghi")};
    EXPECT_EQ(ScriptNameCheck::message(QStringLiteral("zz"), QStringLiteral("table"), known),
              QStringLiteral("There is no table called “zz”."));
    EXPECT_EQ(ScriptNameCheck::message(QStringLiteral("ax"), QStringLiteral("table"), known),
              QStringLiteral("There is no table called “ax”. Did you mean “ab”?"));
    // At nine characters three edits are still near enough: xyz against ghi. The next case
    // replaces four, defg by wxyz, and loses the hint.
    EXPECT_EQ(ScriptNameCheck::message(QStringLiteral("abcdefxyz"), QStringLiteral("field of X"), known),
              QStringLiteral("There is no field of X called “abcdefxyz”. Did you mean “abcdefghi”?"));
    EXPECT_EQ(ScriptNameCheck::message(QStringLiteral("abcwxyzhi"), QStringLiteral("field of X"), known),
              QStringLiteral("There is no field of X called “abcwxyzhi”."));
    // 3 to 5 characters allow one edit, 6 to 8 two.
    EXPECT_EQ(ScriptNameCheck::message(QStringLiteral("abd"), QStringLiteral("t"), {QStringLiteral("abc")}),
              QStringLiteral("There is no t called “abd”. Did you mean “abc”?"));
    // Two edits, x for b and d for c, are too many for three characters, whereas the six-character
    // case below may differ in two places.
    EXPECT_EQ(ScriptNameCheck::message(QStringLiteral("axd"), QStringLiteral("t"), {QStringLiteral("abc")}),
              QStringLiteral("There is no t called “axd”."));
    EXPECT_EQ(ScriptNameCheck::message(QStringLiteral("abxdxf"), QStringLiteral("t"), {QStringLiteral("abcdef")}),
              QStringLiteral("There is no t called “abxdxf”. Did you mean “abcdef”?"));
}

TEST(ScriptNameCheckTest, ObjectsAfterFormAreCheckedOnlyInAFormScript)
{
    // record, close and missingFields belong to the form itself, so they are neither reported as
    // missing objects nor listed as known ones.
    const QString text = QStringLiteral("form.record.total;\nform.close();\nform.missingFields();\n"
                                        "form.Button1.enabled = false;\nform.Buton1.visible = true;\n");
    const auto analysis = analyse(text, formObjects);
    ASSERT_EQ(analysis.problems.size(), 1);
    EXPECT_EQ(analysis.problems[0],
              (Problem{at(text, "Buton1"), 6, QStringLiteral("Buton1"),
                       QStringLiteral("There is no object on this form called “Buton1”. Did you mean “Button1”?"),
                       false}));
    EXPECT_EQ(analysis.known, (QList<Known>{{at(text, "Button1"), 7, Known::Kind::formObject}}));

    EXPECT_TRUE(analyse(text).problems.isEmpty()) << "a script of no form";
}

TEST(ScriptNameCheckTest, MembersOfRecordsAreCheckedAgainstTheirTable)
{
    // A variable gets its table from the chain assigned to it, here ending in first() or find(),
    // or from a for loop over all(). The last line has no such source for order, so its members go
    // unchecked.
    const QString text = QStringLiteral("let o = database.Orders.where(\"status\", \"=\", \"open\").first();\n"
                                        "o.totl = 3;\n"
                                        "o.save(); o.id; o.customer; o.tags; o.total;\n"
                                        "o.customerId;\n"
                                        "const c = database.Customers.find(id);\n"
                                        "c.orders.length; c.nmae;\n"
                                        "for (const row of database.Customers.where(\"a\", \">\", 1).orderBy(\"name\").all()) {\n"
                                        "  row.emial;\n"
                                        "}\n"
                                        "order.customer.nothing;\n");
    const auto analysis = analyse(text);
    QStringList messages;
    for (const Problem &problem : analysis.problems)
        messages.append(problem.message);
    // "nmae" and "emial" each have two neighbouring letters swapped. At four and five characters
    // only one edit is allowed, so a swap has to count as one edit for these hints to appear.
    EXPECT_EQ(messages, (QStringList{
                            QStringLiteral("There is no field of Orders called “totl”. Did you mean “total”?"),
                            QStringLiteral("There is no field of Orders called “customerId”. Did you mean “customer”?"),
                            QStringLiteral("There is no field of Customers called “nmae”. Did you mean “name”?"),
                            QStringLiteral("There is no field of Customers called “emial”. Did you mean “email”?"),
                        }));
    EXPECT_EQ(analysis.problems[0].location, at(text, "totl"));
    // Known also holds the table names, so the fields are counted by kind. A record method such as
    // save counts as a field too, while length after c.orders is not counted.
    int fields = 0;
    for (const Known &known : analysis.known)
        fields += known.kind == Known::Kind::field ? 1 : 0;
    EXPECT_EQ(fields, 6) << "save, id, customer, tags, total and orders";
}

TEST(ScriptNameCheckTest, AReceiverThatMayHoldSomethingElseIsNotExamined)
{
    // The second o lives in another function, yet it is enough to stop the check: a variable given
    // anything else anywhere in the script is left alone, which avoids false reports at the cost
    // of missing some real ones.
    const QString redeclared = QStringLiteral("let o = database.Orders.first();\no.nothing;\nfunction f() { let o = 5; }\n");
    EXPECT_TRUE(analyse(redeclared).problems.isEmpty());
    // Both assignments are records, but of different tables, so there is no single field list to
    // check against.
    const QString twoTables = QStringLiteral("let r = database.Orders.first();\nr = database.Customers.first();\nr.nothing;\n");
    EXPECT_TRUE(analyse(twoTables).problems.isEmpty());
    // With the table unknown there are no fields to compare, and r.nothing must not add a second
    // report for the same mistake.
    const QString unknownTable = QStringLiteral("let r = database.Nothing.first();\nr.nothing;\n");
    EXPECT_EQ(analyse(unknownTable).problems.size(), 1) << "only the unknown table";
}

TEST(ScriptNameCheckTest, ASingleRecordReceiverIsFoundHoweverTheAssignmentIsSpaced)
{
    struct Case {
        const char *script;
        const char *receiver;
    };
    // The variations are no declaration keyword, a line break after the equals sign, a digit or a
    // leading underscore in the name, and an earlier use of database on the same line that must
    // not be taken for the assignment.
    const Case cases[] = {
        {"x=database.Orders.first();\nx.totl;\n", "x"},
        {"const   o =\n    database.Orders.find(1);\no.totl;\n", "o"},
        {"let order2 = database.Orders.where(\"a\", 1).limit(3).first();\norder2.totl;\n", "order2"},
        {"let _o = database.Orders.create();\n_o.totl;\n", "_o"},
        {"f(database.Customers.first().name); let o = database.Orders.first();\no.totl;\n", "o"},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf8(c.script);
        const auto problems = analyse(text).problems;
        ASSERT_EQ(problems.size(), 1) << c.script;
        EXPECT_EQ(problems[0].message, QStringLiteral("There is no field of Orders called “totl”. Did you mean “total”?"))
            << c.script;
        // The reported position is that of the member, not of the receiver before it.
        EXPECT_EQ(problems[0].location, text.lastIndexOf(QStringLiteral("totl"))) << c.receiver;
    }
    // Not a name of its own: the letters before a digit-led name, or a name glued to a word before it.
    EXPECT_TRUE(analyse(QStringLiteral("9o = database.Orders.first();\no.totl;\n")).problems.isEmpty());
}

TEST(ScriptNameCheckTest, TheFormRecordHoldsTheWindowsTable)
{
    // form.record needs no assignment in the script: its table comes from the form table argument.
    // The correct total on the second line shows that only the misspelling is reported.
    const QString text = QStringLiteral("form.record.totl;\nlet x = form.record.total;\n");
    const auto analysis = analyse(text, formObjects, QStringLiteral("Orders"));
    ASSERT_EQ(analysis.problems.size(), 1);
    EXPECT_EQ(analysis.problems[0].name, QStringLiteral("totl"));
    // A form table that is not in the schema switches the field check off instead of making every
    // field wrong.
    EXPECT_TRUE(analyse(text, formObjects, QStringLiteral("Nowhere")).problems.isEmpty());
}

TEST(ScriptNameCheckTest, ProblemsComeSortedAndKnownNamesUnderAProblemAreDropped)
{
    // The row count turns the loop over Orders.all() into a warning, which puts a problem of
    // another kind between two wrong names.
    ScriptNameCheck::RowCounts counts{{QStringLiteral("Orders"), 5001}};
    const QString text = QStringLiteral("let o = database.Orders.first();\no.bad;\n"
                                        "for (const x of database.Orders.all()) {}\ndatabase.Nope;\n");
    const auto analysis = analyse(text, std::nullopt, std::nullopt, counts);
    ASSERT_EQ(analysis.problems.size(), 3);
    EXPECT_EQ(analysis.problems[0].name, QStringLiteral("bad"));
    EXPECT_EQ(analysis.problems[1].name, QStringLiteral("Orders"));
    EXPECT_TRUE(analysis.problems[1].isWarning);
    EXPECT_EQ(analysis.problems[2].name, QStringLiteral("Nope"));
    for (qsizetype i = 1; i < analysis.problems.size(); ++i)
        EXPECT_LE(analysis.problems[i - 1].location, analysis.problems[i].location);
    // Orders is a valid table in both places, but the second occurrence is already marked by the
    // warning. The search returns the first occurrence, which is the one that must remain.
    EXPECT_EQ(analysis.known, (QList<Known>{{at(text, "Orders"), 6, Known::Kind::table}}))
        << "the Orders under the warning is dropped";
}

TEST(ScriptNameCheckTest, LongChainsOfCallsFinish)
{
    // A chain that does not end the way the loop pattern wants makes it backtrack
    // exponentially; the step limit gives up that one place and the search goes on.
    QString chain = QStringLiteral("database.Orders");
    // Each where(...) can be matched on its own or swallowed by the argument part of the call
    // before it, so every added call about doubles the ways to split the chain. Thirty calls make
    // trying them all hopeless.
    for (int i = 0; i < 30; ++i)
        chain += QStringLiteral(".where(\"total\", \">\", %1)").arg(i);
    // The two long chains come first and the two misspellings after them, so finding both proves
    // that the search went on past the costly places.
    const QString text = QStringLiteral("for (const a of ") + chain + QStringLiteral(".first()) {}\n")
        + QStringLiteral("let n = ") + chain + QStringLiteral(".count();\n")
        + QStringLiteral("for (const b of database.Customers.all()) { b.nmae; }\n")
        + QStringLiteral("let o = database.Orders.first();\no.totl;\n");
    const auto analysis = analyse(text);
    QStringList names;
    for (const Problem &problem : analysis.problems)
        names.append(problem.name);
    EXPECT_EQ(names, (QStringList{QStringLiteral("nmae"), QStringLiteral("totl")}));

    // Group 1 takes the loop variable and group 2 the table. The argument part excludes semicolons
    // and line breaks, which keeps a match from running into the next statement.
    const ScriptPattern loops(QStringLiteral(
        "\\bfor\\s*\\(\\s*(?:let|const|var)\\s+([A-Za-z_][A-Za-z0-9_]*)\\s+of\\s+database\\.([A-Za-z_][A-Za-z0-9_]*)"
        "(?:\\s*\\.\\s*(?:where|whereAny|orderBy|limit|search)\\s*\\([^;\\n]*?\\))*\\s*\\.\\s*all\\s*\\("));
    const auto matches = loops.matches(text);
    ASSERT_EQ(matches.size(), 1);
    EXPECT_EQ(matches[0].captured(text, 1), QStringLiteral("b"));
}

TEST(ScriptNameCheckTest, SpansOfCommentsAndStrings)
{
    using Span = ScriptNameCheck::Span;
    // Packs the awkward cases into one text: escaped quotes, a template string across two lines, a
    // string left open at the end of its line, and a lone slash that must not start a comment.
    const QString text = QStringLiteral("/*/ still */ \"ab\\\"c\" 'it\\'s' `two\nlines` \"open\nx // end\n/ 2");
    const QList<Span> spans = ScriptNameCheck::spans(text);
    ASSERT_EQ(spans.size(), 6);
    EXPECT_EQ(spans[0], (Span{{0, 12}, true}));
    EXPECT_EQ(text.mid(spans[1].range.location, spans[1].range.length), QStringLiteral("\"ab\\\"c\""));
    EXPECT_EQ(text.mid(spans[2].range.location, spans[2].range.length), QStringLiteral("'it\\'s'"));
    EXPECT_EQ(text.mid(spans[3].range.location, spans[3].range.length), QStringLiteral("`two\nlines`"));
    // An unclosed quote ends before the line break, so the comment on the next line is still
    // recognised.
    EXPECT_EQ(text.mid(spans[4].range.location, spans[4].range.length), QStringLiteral("\"open"));
    EXPECT_FALSE(spans[4].isComment);
    // A line comment stops before its line break, hence 6 characters for "// end".
    EXPECT_EQ(spans[5], (Span{{at(text, "// end"), 6}, true}));

    EXPECT_EQ(ScriptNameCheck::spans(QStringLiteral("/* never closed")), (QList<Span>{{{0, 15}, true}}));
    // The escape at the very end has no character to skip. The span must still stop at the end of
    // the text, 4 + 6 = 10, and not one beyond it.
    EXPECT_EQ(ScriptNameCheck::spans(QStringLiteral("x = \"ends\\")), (QList<Span>{{{4, 6}, false}}));
}

TEST(ScriptNameCheckTest, MaskingKeepsOffsetsLinesAndQuotes)
{
    // Strings keep their quotes and lose only their contents, while comments are blanked along
    // with their marks. Line breaks survive in both, so an offset or line found in the masked text
    // also holds in the script.
    EXPECT_EQ(ScriptNameCheck::masked(QStringLiteral("a = \"hi\";")), QStringLiteral("a = \"  \";"));
    EXPECT_EQ(ScriptNameCheck::masked(QStringLiteral("x // note\ny /* a\r\nb */ z")),
              QStringLiteral("x        \ny     \r\n     z"));
    EXPECT_EQ(ScriptNameCheck::masked(QStringLiteral("`a\nb` + \"")), QStringLiteral("` \n ` + \""));
    // The emoji takes two UTF-16 units and so must become two spaces; one space per visible
    // character would shift every later offset.
    const QString astral = QStringLiteral("s = '\U0001F600'; // \U0001F600");
    EXPECT_EQ(ScriptNameCheck::masked(astral).size(), astral.size());
    EXPECT_EQ(ScriptNameCheck::masked(astral), QStringLiteral("s = '  ';      "));
}

TEST(ScriptNameCheckTest, WhichScriptsRunAtTheTopLevel)
{
    // The file name alone does not decide: app.onStart.js counts under app or with no folder, even
    // with a trailing slash, but not under forms. An empty path is simply not top level.
    struct Case {
        const char *path;
        bool topLevel;
    } cases[] = {
        {"tables/Orders/onSaving.js", true}, {"app/app.onStart.js", true}, {"menus/File/Export.js", true},
        {"app/app.onQuit.js", false},        {"forms/Main/form.onOpen.js", false}, {"app.onStart.js", true},
        {"app/app.onStart.js/", true},        {"", false},                   {"forms/app.onStart.js", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ScriptNameCheck::isTopLevelScript(QString::fromUtf8(c.path)), c.topLevel) << c.path;
}
