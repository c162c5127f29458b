/*
 * Checks what ScriptNameCheck reports about scripts: returns outside a function, record or form
 * where they do not exist, impossible choice values, undeclared or wrongly shaped variables, and
 * reads of whole large tables. A check takes the script, masked or raw, and returns Problems with
 * a location, length, name, message and severity. Small helpers mask the text and reduce the
 * results to names or locations. The single checks are tested by themselves first; the last test
 * sends one script through the full pass and fixes the order of the results.
 */
#include "ScriptToolingFixtures.h"
#include "../Scripting/ScriptingTestSupport.h"

#include "ScriptTooling/ScriptNameCheck.h"

#include <QLocale>

using namespace brevastol;
using namespace brevastol::test;
using namespace brevastol::test::tooling;
using Problem = ScriptNameCheck::Problem;

namespace {

QList<qsizetype> locations(const QList<Problem> &problems)
{
    QList<qsizetype> result;
    for (const Problem &problem : problems)
        result.append(problem.location);
    return result;
}

QStringList names(const QList<Problem> &problems)
{
    QStringList result;
    for (const Problem &problem : problems)
        result.append(problem.name);
    return result;
}

// Masks the script before the check sees it. The tests compare the locations with places in the
// unmasked text, so masking has to keep every unit where it was.
QList<Problem> check(const QString &text, const std::function<QList<Problem>(const QString &masked)> &checker)
{
    return checker(ScriptNameCheck::masked(text));
}

// Empty is a field with no choices at all; comparing it with a text must give no report.
const ScriptNameCheck::ObjectChoices statusChoices{{QStringLiteral("Status"), {QStringLiteral("open"), QStringLiteral("closed")}},
                                                   {QStringLiteral("Empty"), {}}};

// The check gets the raw script beside the masked one, since a report names the very word in the
// quotes and where it stands.
QList<Problem> choiceProblems(const QString &text)
{
    return ScriptNameCheck::impossibleChoiceComparisons(ScriptNameCheck::masked(text), text, statusChoices);
}

} // namespace

TEST(ScriptPitfallChecksTest, ReturnAtTheTopLevel)
{
    // Two of these count: the one after the unbraced if, at 9, and the last. The others stand in
    // braces, a comment or quotes, or belong to another name: returnValue goes on, obj.return
    // follows a dot and $return a dollar sign.
    const QString text = QStringLiteral("if (bad) return;\n"            // depth 0 (unbraced if)
                                        "function f() { return 1; }\n"  // inside braces
                                        "g(x, function () {\n  return 2;\n});\n"
                                        "// return\n"
                                        "let s = \"return\";\n"
                                        "returnValue = obj.return + $return;\n"
                                        "return;");
    const auto problems = check(text, ScriptNameCheck::topLevelReturnProblems);
    ASSERT_EQ(problems.size(), 2);
    EXPECT_EQ(problems[0], (Problem{9, 6, QStringLiteral("return"),
                                    QStringLiteral("“return” needs a function around it. A table event or a menu script "
                                                   "is not wrapped in one — refuse with “throw” instead, and the sentence "
                                                   "you throw is what the person reads."),
                                    false}));
    EXPECT_EQ(problems[1].location, text.lastIndexOf(QStringLiteral("return")));

    EXPECT_TRUE(check(QStringLiteral("f(\nreturn"), ScriptNameCheck::topLevelReturnProblems).isEmpty())
        << "an unclosed parenthesis leaves it at depth 1";
    // Surplus closing parentheses must not hide a return: the depth may not sink to a level that
    // no longer counts as the top.
    EXPECT_EQ(check(QStringLiteral(")) return"), ScriptNameCheck::topLevelReturnProblems).size(), 1);

    // The last argument says that the text runs at the top level. Only with it does the analysis
    // report the return; the call below leaves it at its default.
    const auto analysis = ScriptNameCheck::analyse(QStringLiteral("return;"), Schema(), std::nullopt, std::nullopt, {}, true);
    EXPECT_EQ(analysis.problems.size(), 1);
    EXPECT_TRUE(ScriptNameCheck::analyse(QStringLiteral("return;"), Schema()).problems.isEmpty()) << "not top level";
}

TEST(ScriptPitfallChecksTest, RecordInAFormScript)
{
    // The first and third lines use record bare, the third with a space before its dot.
    // form.record is a member and is passed over.
    const QString text = QStringLiteral("record.total = 1;\nform.record.total = 2;\nrecord .name;");
    const auto problems = check(text, ScriptNameCheck::bareRecordProblems);
    EXPECT_EQ(locations(problems), (QList<qsizetype>{0, text.lastIndexOf(QStringLiteral("record"))}));
    EXPECT_EQ(problems[0].length, 6);
    EXPECT_EQ(problems[0].message,
              QStringLiteral("“record” is only there in a table event. The record this window shows is “form.record”."));
    EXPECT_FALSE(problems[0].isWarning);

    // Declaring the name, as a parameter or a constant, silences the check for the whole text: the
    // uses above stand before the declaration and are still no longer reported.
    EXPECT_TRUE(check(text + QStringLiteral("\nfunction show(a, record) {}"), ScriptNameCheck::bareRecordProblems).isEmpty());
    EXPECT_TRUE(check(text + QStringLiteral("\nconst record = form.record;"), ScriptNameCheck::bareRecordProblems).isEmpty());
}

TEST(ScriptPitfallChecksTest, FormInAScriptWithoutAWindow)
{
    // forms is a name of its own although it begins with form, so only the first line is reported.
    const QString text = QStringLiteral("form.close();\nlet f = forms.window(\"Main\");");
    const auto problems = check(text, ScriptNameCheck::bareFormProblems);
    ASSERT_EQ(problems.size(), 1);
    EXPECT_EQ(problems[0].range(), (TextRange{0, 4}));
    EXPECT_TRUE(problems[0].isWarning);
    EXPECT_TRUE(problems[0].message.endsWith(QStringLiteral("Reach a window by name instead: forms.window(\"Name\").")));
    EXPECT_TRUE(check(text + QStringLiteral("\nvar form = forms.window(\"Main\");"), ScriptNameCheck::bareFormProblems).isEmpty());

    const auto tableEvent = ScriptNameCheck::analyse(text, shopSchema(), std::nullopt, std::nullopt, {}, true);
    EXPECT_EQ(names(tableEvent.problems), QStringList{QStringLiteral("form")});
}

TEST(ScriptPitfallChecksTest, ComparisonsWithTextsAChoiceNeverHolds)
{
    const QString message =
        QStringLiteral("“Status” can never hold “Open”. Its choices are “open”, “closed”. A script always compares the "
                       "value, never the translated label — so this text has to be one of those, exactly.");
    // found holds the names to be reported. Open differs from the choice open only by its capital;
    // the text may stand on either side of the operator; s and t are followed back to the field
    // they were read from.
    struct Case {
        const char *text;
        QStringList found;
    } cases[] = {
        {"if (form.Status.value == \"Open\") {}", {QStringLiteral("Open")}},
        {"if (\"closed\" === form.Status.value) {}", {}},
        {"const s = form.Status.value;\nif (s != \"Done\") {}", {QStringLiteral("Done")}},
        {"if (form.Status.value == 'Open' || form.Status.value == `Open`) {}", {}},
        {"if (form.Status.value !== \"\") {}", {QString()}},
        {"if (form.Empty.value == \"x\" || form.Other.value == \"y\") {}", {}},
        {"let t = form.Status.value;\nlet t2 = form.Other.value;\nif (\"nope\" == t) {}", {QStringLiteral("nope")}},
    };
    // The fourth script gives nothing because comparisons are read in double quotes only, while
    // case labels, tested further down, are read in single quotes too. The sixth gives nothing
    // because Empty has no choices and Other is not in the table.
    for (const Case &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(names(choiceProblems(text)), c.found) << c.text;
    }
    const QString first = QString::fromUtf8(cases[0].text);
    const auto problems = choiceProblems(first);
    ASSERT_EQ(problems.size(), 1);
    // Open starts at 26, just inside the quote at 25, so the mark covers the word without its
    // quotes.
    EXPECT_EQ(problems[0], (Problem{first.indexOf(QStringLiteral("Open")), 4, QStringLiteral("Open"), message, true}));
    const auto empty = choiceProblems(QString::fromUtf8(cases[4].text));
    // With no word to cover, the mark has length 0 and sits between the two quotes.
    EXPECT_EQ(empty[0].length, 0);
    EXPECT_EQ(empty[0].location, QString::fromUtf8(cases[4].text).indexOf(QStringLiteral("\"\"")) + 1);

    EXPECT_TRUE(ScriptNameCheck::impossibleChoiceComparisons(first, first, {}).isEmpty());
}

TEST(ScriptPitfallChecksTest, SwitchCasesAChoiceNeverHolds)
{
    // Closed and the empty label are impossible for the outer switch, and gone for the one on v,
    // which holds the field's value. “inner” belongs to the nested switch on y, and w is not known
    // to hold a choice, so neither is reported.
    const QString text = QStringLiteral("switch (form.Status.value) {\n"
                                        "  case \"open\": break;\n"
                                        "  case 'Closed': break;\n"
                                        "  case \"\": break;\n"
                                        "  default: { const x = \"case\"; switch (y) { case \"inner\": break; } }\n"
                                        "}\n"
                                        "const v = form.Status.value;\n"
                                        "switch (v) { case \"gone\": break; }\n"
                                        "switch (w) { case \"unknown variable\": break; }\n");
    const auto problems = choiceProblems(text);
    ASSERT_EQ(names(problems), (QStringList{QStringLiteral("Closed"), QString(), QStringLiteral("gone")}));
    EXPECT_EQ(problems[0].location, text.indexOf(QStringLiteral("Closed")));
    EXPECT_EQ(problems[0].length, 6);
    // The mark begins after the opening quote and so covers the closing one, unlike an empty
    // comparison, whose mark has length 0.
    EXPECT_EQ(problems[1].length, 1) << "an empty label is marked one unit long";
    EXPECT_EQ(problems[1].location, text.indexOf(QStringLiteral("\"\"")) + 1);

    // “x” would be an impossible choice by itself, but the label before it never closes on its
    // line and nothing after that is read.
    EXPECT_TRUE(choiceProblems(QStringLiteral("switch (form.Status.value) {\n case \"unclosed\n case \"x\": }")).isEmpty())
        << "an unclosed quote ends the reading of that switch";
}

TEST(ScriptPitfallChecksTest, QuotedTextsAndCaseLabels)
{
    // The reading starts at the opening quote, at 2. The range counts both quotes and the escape,
    // six units, while the text drops them: the backslash goes together with the quote it escapes,
    // which leaves ab.
    const auto quoted = ScriptNameCheck::readQuoted(QStringLiteral("x \"a\\\"b\" y"), 2, u'"');
    ASSERT_TRUE(quoted);
    EXPECT_EQ(quoted->range, (TextRange{2, 6}));
    EXPECT_EQ(quoted->text, QStringLiteral("ab")) << "escapes are skipped whole";
    EXPECT_FALSE(ScriptNameCheck::readQuoted(QStringLiteral("\"open\n\""), 0, u'"'));
    EXPECT_FALSE(ScriptNameCheck::readQuoted(QStringLiteral("'never"), 0, u'\''));

    // The number is the place of the label's quote; from there the check looks back over spaces
    // and tabs for the word case. A line break is not skipped, so the third call fails.
    EXPECT_TRUE(ScriptNameCheck::isCaseLabel(QStringLiteral("case \t\"a\""), 6));
    EXPECT_TRUE(ScriptNameCheck::isCaseLabel(QStringLiteral("showcase\"a\""), 8)) << "no word boundary is asked for";
    EXPECT_FALSE(ScriptNameCheck::isCaseLabel(QStringLiteral("case\n\"a\""), 5));
    EXPECT_FALSE(ScriptNameCheck::isCaseLabel(QStringLiteral("ase \"a\""), 4));
    EXPECT_FALSE(ScriptNameCheck::isCaseLabel(QStringLiteral("\"a\""), 0));
}

TEST(ScriptPitfallChecksTest, VariablesThatWereNeverDeclared)
{
    // Only totl should be found for the window: count is declared, x.form.variable is a member of
    // x, and the last line belongs to the application's path.
    const QString text = QStringLiteral("form.variable.totl = 1;\nform.variable.count += 1;\nx.form.variable.nope;\n"
                                        "application.variable.user = 2;\n");
    const auto two = check(text, [](const QString &masked) {
        return ScriptNameCheck::undeclaredVariables(masked, QStringLiteral("form.variable"),
                                                    QStringList{QStringLiteral("total"), QStringLiteral("count")},
                                                    QStringLiteral("This window"));
    });
    ASSERT_EQ(two.size(), 1);
    // 14 is the length of “form.variable.”, so the mark covers just the name. The message sorts
    // the declared names: total and count went in that way round and come out as count, total.
    EXPECT_EQ(two[0], (Problem{14, 4, QStringLiteral("totl"),
                               QStringLiteral("This window declares 2 variables — count, total — and “totl” is not one "
                                              "of them. It will still work."),
                               true}));

    const auto one = ScriptNameCheck::undeclaredVariables(ScriptNameCheck::masked(text), QStringLiteral("application.variable"),
                                                          QStringList{QStringLiteral("name")}, QStringLiteral("This application"));
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(one[0].message, QStringLiteral("This application declares 1 variable — name — and “user” is not one of "
                                             "them. It will still work."));

    const QStringList many{"e", "b", "a", "d", "c"};
    // After sorting, only the first four of the five names are written out and an ellipsis stands
    // for e, while the number stays 5. This list lacks count, so its use is reported as well.
    const auto five = ScriptNameCheck::undeclaredVariables(ScriptNameCheck::masked(text), QStringLiteral("form.variable"),
                                                           many, QStringLiteral("This window"));
    ASSERT_EQ(five.size(), 2);
    EXPECT_EQ(five[0].message, QStringLiteral("This window declares 5 variables — a, b, c, d, … — and “totl” is not one "
                                              "of them. It will still work."));

    // An empty list and a missing one both switch the check off; otherwise each variable used
    // would be reported.
    EXPECT_TRUE(ScriptNameCheck::undeclaredVariables(text, QStringLiteral("form.variable"), QStringList(),
                                                     QStringLiteral("This window")).isEmpty());
    EXPECT_TRUE(ScriptNameCheck::undeclaredVariables(text, QStringLiteral("form.variable"), std::nullopt,
                                                     QStringLiteral("This window")).isEmpty());
}

TEST(ScriptPitfallChecksTest, ValuesOfTheWrongShape)
{
    // count is declared twice, first as a number and last as text, and the first declaration
    // decides: the quoted “5” is reported and -5.5 is not. Under the later one it would be the
    // other way round.
    const QList<VariableDeclaration> declared{variable(QStringLiteral("count"), VariableKind::number),
                                              variable(QStringLiteral("label"), VariableKind::text),
                                              variable(QStringLiteral("items"), VariableKind::list),
                                              variable(QStringLiteral("settings"), VariableKind::object),
                                              variable(QStringLiteral("day"), VariableKind::date),
                                              variable(QStringLiteral("count"), VariableKind::text)};
    struct Case {
        const char *text;
        QStringList found;
    } cases[] = {
        {"form.variable.count = \"5\";", {QStringLiteral("count")}},
        {"form.variable.count = -5.5;", {}},
        {"form.variable.label = true;", {QStringLiteral("label")}},
        {"form.variable.items = [ ];\nform.variable.settings = {};", {}},
        {"form.variable.items = {};", {QStringLiteral("items")}},
        {"form.variable.day = 'today';\nform.variable.day = 3;", {QStringLiteral("day"), QStringLiteral("day")}},
        {"form.variable.count == 5;", {}},
        {"form.variable.unknown = 5;", {}},
        {"application.variable.count = \"x\";", {}},
    };
    // Only assignments to declared names under the given path count, so ==, unknown and the
    // application's count give nothing. {} fits an object but not the list items. day is reported
    // for each assignment, since neither a quoted text nor a number passes as a date.
    for (const Case &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(names(ScriptNameCheck::wrongShapedValues(ScriptNameCheck::masked(text), QStringLiteral("form.variable"),
                                                           declared)),
                  c.found)
            << c.text;
    }
    const auto label = ScriptNameCheck::wrongShapedValues(QStringLiteral("form.variable.label = true;"),
                                                          QStringLiteral("form.variable"), declared);
    ASSERT_EQ(label.size(), 1);
    EXPECT_EQ(label[0].message, QStringLiteral("“label” is declared as Text and this is yes/no. It will still work — "
                                               "JavaScript has no types — but one of the two is probably not what you meant."));
    EXPECT_EQ(label[0].range(), (TextRange{14, 5}));
    EXPECT_TRUE(ScriptNameCheck::wrongShapedValues(QStringLiteral("form.variable.count = \"5\";"),
                                                   QStringLiteral("form.variable"), {}).isEmpty());
}

TEST(ScriptPitfallChecksTest, ReadingALargeTableWhole)
{
    // The message groups the digits of 12345 by the default locale, so that has to be US English
    // for “12,345” to come out.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QString text = QStringLiteral("database.Orders.all();\ndatabase.Orders.where(\"a\", \"=\", 1).all();\n"
                                        "database.Customers.all( );\ndatabase.Tags.all();");
    // 12,345 rows are enough for a report and 5,000 are not; Tags has no count and is passed over.
    // The second read of Orders is narrowed by where, so it is not a read of the whole table.
    const ScriptNameCheck::RowCounts counts{{QStringLiteral("Orders"), 12345}, {QStringLiteral("Customers"), 5000}};
    const auto problems = ScriptNameCheck::wholeTableReads(ScriptNameCheck::masked(text), counts);
    // Done before the assertions, because a failing ASSERT leaves the test at once and would carry
    // the US locale into the tests after it.
    QLocale::setDefault(QLocale::c());
    ASSERT_EQ(problems.size(), 1);
    EXPECT_EQ(problems[0], (Problem{9, 6, QStringLiteral("Orders"),
                                    QStringLiteral("“Orders” holds 12,345 rows in the development database, and `.all()` "
                                                   "reads every one of them into memory. Narrow it with `.where(…)`, ask "
                                                   "for `.count()` or `.sum(…)` if that is what you want, or take them in "
                                                   "pieces with `.limit(…)`."),
                                    true}));
    EXPECT_TRUE(ScriptNameCheck::wholeTableReads(text, {}).isEmpty());
}

TEST(ScriptPitfallChecksTest, TheFullPassRunsEveryCheckInItsPlace)
{
    const FormDefinition form = orderForm();
    QStringList objects;
    for (const FormObject &object : form.objects)
        objects.append(object.name);
    const QString text = QStringLiteral("record.total = 1;\n"
                                        "form.variable.totl = \"x\";\n"
                                        "form.variable.count = \"3\";\n"
                                        "if (form.Status.value == \"Open\") {}\n"
                                        "application.variable.who = 1;\n");
    // Variable names and declared shapes are separate arguments, and for the application they
    // differ here: who is missing from the names but declared as text, so its one assignment sets
    // off both checks.
    const auto problems = ScriptNameCheck::problems(
        text, shopSchema(), objects, QStringLiteral("Orders"), statusChoices, false, {},
        QStringList{QStringLiteral("count"), QStringLiteral("total")}, QStringList{QStringLiteral("user")},
        *form.variables, {variable(QStringLiteral("who"), VariableKind::text)});
    // The results follow the order of the text; for who, the undeclared name comes before the
    // wrong shape. count is in the list of names, so its report comes from the shape alone.
    EXPECT_EQ(names(problems), (QStringList{QStringLiteral("record"), QStringLiteral("totl"), QStringLiteral("count"),
                                            QStringLiteral("Open"), QStringLiteral("who"), QStringLiteral("who")}));
    EXPECT_FALSE(problems[0].isWarning);
    EXPECT_TRUE(problems[4].message.startsWith(QStringLiteral("This application declares 1 variable")));
    EXPECT_TRUE(problems[5].message.startsWith(QStringLiteral("“who” is declared as Text")));
}
