/*
 * Checks what the editor is told about the word under the caret: a card with a title, a summary
 * and facts, a jump target, or nothing. The card tests write a short script, find a word in it
 * through cardAt and compare what comes back, against the schema from shopSchema and at times the
 * form from orderForm. The later tests go below the cards, to the word found at a position, to the
 * split between prose and code, and to the building of problem cards and tooltips.
 */
#include "ScriptToolingFixtures.h"
#include "../Scripting/ScriptingTestSupport.h"

#include "ScriptTooling/ScriptHelp.h"

using namespace brevastol;
using namespace brevastol::test;
using namespace brevastol::test::tooling;
using Help = ScriptHelp::Help;
using Fact = ScriptHelp::Help::Fact;
using Target = ScriptHelp::Target;

namespace brevastol {
// GoogleTest finds this through argument-dependent lookup, so it has to stand in the namespace of
// ScriptHelp. Without it a failed comparison would print the card as raw bytes instead of its
// tooltip and kind.
inline void PrintTo(const ScriptHelp::Help &help, std::ostream *os)
{
    *os << help.asTooltip().toStdString() << " [" << ScriptHelp::Help::rawValue(help.kind).toStdString() << "]";
}
} // namespace brevastol

namespace {

// The card for the first occurrence of the marker's word; the marker is the word with a
// "|" where the caret stands.
std::optional<Help> cardAt(const QString &text, const QString &marked, const FormDefinition *form = nullptr,
                           const QList<VariableDeclaration> &applicationVariables = {})
{
    // A marker without a bar gives -1 here, which becomes 0 and puts the caret on the first
    // letter. For Cust|omers the caret is 4, so the card is asked for at the o in the middle of
    // the word.
    const qsizetype caret = std::max<qsizetype>(0, marked.indexOf(u'|'));
    const QString word = QString(marked).remove(u'|');
    // Only the first occurrence is tried, and letter case counts. A marker can carry neighbouring
    // characters to pick its place, as r.e|mail does to pass over the earlier c.email.
    const qsizetype start = text.indexOf(word);
    EXPECT_GE(start, 0) << word.toStdString();
    return ScriptHelp::help(text, start + caret, shopSchema(), form, applicationVariables);
}

} // namespace

TEST(ScriptHelpTest, TableCards)
{
    const QString text = QStringLiteral("database.Customers.all(); Log; database.Nothing; Customers");
    const Help customers{QStringLiteral("Customers"),
                         QStringLiteral("Table"),
                         {{QStringLiteral("3 fields"), QStringLiteral("number")},
                          {QStringLiteral("1 relationship"), QStringLiteral("arrow.triangle.branch")},
                          {QStringLiteral("full-text search is on"), QStringLiteral("magnifyingglass")},
                          {QStringLiteral("People who buy"), QStringLiteral("text.bubble")}},
                         Help::Kind::table};
    EXPECT_EQ(cardAt(text, QStringLiteral("Cust|omers")), customers);
    // The last character belongs to the bare Customers at the end, an occurrence that cardAt
    // cannot reach because it stops at the one after database.
    EXPECT_EQ(ScriptHelp::help(text, text.size() - 1, shopSchema(), nullptr, {}), customers) << "without database.";
    EXPECT_EQ(cardAt(text, QStringLiteral("Log|")),
              (Help{QStringLiteral("Log"), QStringLiteral("Table"), {{QStringLiteral("1 field"), QStringLiteral("number")}},
                    Help::Kind::table}));
    EXPECT_FALSE(cardAt(text, QStringLiteral("Noth|ing")));
    // This position follows the last letter directly, where in the middle of a text the word would
    // still be found; at text.size() nothing is.
    EXPECT_FALSE(ScriptHelp::help(text, text.size(), shopSchema(), nullptr, {})) << "the very end of the text";
}

TEST(ScriptHelpTest, FieldAndRelationshipCardsFollowTheVariable)
{
    // The variables c and o each get their table from the call they are set to, find or first. r
    // is set from Orders and then from Customers, so no single table can be named for it.
    const QString text = QStringLiteral("const c = database.Customers.find(id);\n"
                                        "c.balance; c.email; c.orders;\n"
                                        "const o = database.Orders.first();\n"
                                        "o.count; o.customer; o.tags; o.customerId; o.total;\n"
                                        "let r = database.Orders.first();\nr = database.Customers.first();\nr.email;\n");
    EXPECT_EQ(cardAt(text, QStringLiteral("balance|")),
              (Help{QStringLiteral("balance"),
                    QStringLiteral("Amount · field of Customers"),
                    {{QStringLiteral("indexed — searching on it is fast"), QStringLiteral("bolt.fill")},
                     {QStringLiteral("2 decimal places"), QStringLiteral("number")}},
                    Help::Kind::field}));
    EXPECT_EQ(cardAt(text, QStringLiteral("e|mail"))->facts,
              (QList<Fact>{{QStringLiteral("required"), QStringLiteral("asterisk")},
                           {QStringLiteral("must be unique"), QStringLiteral("checkmark.seal")}}));
    EXPECT_EQ(cardAt(text, QStringLiteral("|count"))->facts, QList<Fact>()) << "a whole number has no decimal places";
    EXPECT_EQ(cardAt(text, QStringLiteral("|total"))->facts,
              (QList<Fact>{{QStringLiteral("2 decimal places"), QStringLiteral("number")}}));
    EXPECT_EQ(cardAt(text, QStringLiteral("custom|er;")),
              (Help{QStringLiteral("customer"),
                    QStringLiteral("Relationship · one record from Customers"),
                    {{QStringLiteral("Deleting takes the linked records with it"), QStringLiteral("trash")}},
                    Help::Kind::relationship}));
    EXPECT_EQ(cardAt(text, QStringLiteral("tags|")),
              (Help{QStringLiteral("tags"),
                    QStringLiteral("Relationship · several records from Tags"),
                    {{QStringLiteral("Deleting leaves the linked records and empties the link"), QStringLiteral("trash")},
                     {QStringLiteral("A loop over this is one query, not a hundred — the result is remembered until "
                                     "something is written."),
                      QStringLiteral("arrow.triangle.2.circlepath")}},
                    Help::Kind::relationship}));
    EXPECT_EQ(cardAt(text, QStringLiteral("ord|ers;"))->summary, QStringLiteral("Relationship · several records from Orders"));
    EXPECT_FALSE(cardAt(text, QStringLiteral("customer|Id"))) << "a foreign key is not a field of scripts";
    EXPECT_FALSE(cardAt(text, QStringLiteral("r.e|mail"))) << "r holds records of two tables";

    const auto map = ScriptHelp::variableTables(text, shopSchema());
    EXPECT_EQ(map.value(QStringLiteral("c")), QStringLiteral("Customers"));
    // An empty string is also what value gives for an unknown key. The contains check below is
    // what shows that r is known but tied to no table.
    EXPECT_EQ(map.value(QStringLiteral("r")), QString());
    EXPECT_TRUE(map.contains(QStringLiteral("r")));
}

TEST(ScriptHelpTest, FormObjectCards)
{
    const FormDefinition form = orderForm();
    const QString text = QStringLiteral("form.Status.value; form.Button1.enabled; form.Frame.visible; form.Nope;");
    EXPECT_EQ(cardAt(text, QStringLiteral("Stat|us"), &form),
              (Help{QStringLiteral("Status"),
                    QStringLiteral("Popup Menu"),
                    {{QStringLiteral("shows status"), QStringLiteral("link")},
                     {QStringLiteral("form.Status.value reads and writes what is in it"), QStringLiteral("curlybraces")},
                     {QStringLiteral("Events: onValidate, onChanged"), QStringLiteral("bolt.horizontal")}},
                    Help::Kind::formObject}));
    EXPECT_EQ(cardAt(text, QStringLiteral("Button1|"), &form)->facts,
              (QList<Fact>{{QStringLiteral("has no value — only .visible and .enabled"), QStringLiteral("eye")},
                           {QStringLiteral("Events: onClick"), QStringLiteral("bolt.horizontal")}}));
    // The frame has no events to list, and the fact is left out rather than shown empty.
    EXPECT_EQ(cardAt(text, QStringLiteral("Frame"), &form)->facts,
              (QList<Fact>{{QStringLiteral("has no value — only .visible and .enabled"), QStringLiteral("eye")}}));
    EXPECT_FALSE(cardAt(text, QStringLiteral("Nope"), &form));
    EXPECT_FALSE(cardAt(text, QStringLiteral("Status"))) << "a script of no form";
}

TEST(ScriptHelpTest, VariableCards)
{
    const FormDefinition form = orderForm();
    const QList<VariableDeclaration> application{variable(QStringLiteral("user"), VariableKind::text)};
    const QString text = QStringLiteral("form.variable.count; form.variable.total; application.variable.user;"
                                        " application.variable.other; x.variable.count;");
    // The facts of a declared variable come in a fixed order: type, starting value, lifetime, then
    // the note if there is one. The check of total below reads facts[1] for that reason.
    EXPECT_EQ(cardAt(text, QStringLiteral("count"), &form),
              (Help{QStringLiteral("count"),
                    QStringLiteral("Variable of this window"),
                    {{QStringLiteral("Number"), QStringLiteral("tag")},
                     {QStringLiteral("starts as 3"), QStringLiteral("arrow.right.to.line")},
                     {QStringLiteral("gone when the window closes"), QStringLiteral("clock")},
                     {QStringLiteral("How many"), QStringLiteral("text.bubble")}},
                    Help::Kind::variable}));
    EXPECT_EQ(cardAt(text, QStringLiteral("total"), &form)->facts[1].text,
              QStringLiteral("starts as abc — what is typed there is not a number"));
    EXPECT_EQ(cardAt(text, QStringLiteral("user"), &form, application)->facts,
              (QList<Fact>{{QStringLiteral("Text"), QStringLiteral("tag")},
                           {QStringLiteral("starts empty"), QStringLiteral("arrow.right.to.line")},
                           {QStringLiteral("gone when the application quits"), QStringLiteral("clock")}}));
    EXPECT_EQ(cardAt(text, QStringLiteral("other"), &form, application),
              (Help{QStringLiteral("other"),
                    QStringLiteral("Variable of this application"),
                    {{QStringLiteral("not declared — it works, but nothing can help with it"),
                      QStringLiteral("questionmark.circle")},
                     {QStringLiteral("declare it under Application → Variables"), QStringLiteral("list.bullet.rectangle")}},
                    Help::Kind::variable}));
    // Without a form the declaration cannot be looked up, so the card is the one for an undeclared
    // variable, yet it still names the window as the place it lives in.
    const auto noForm = cardAt(text, QStringLiteral("count"));
    ASSERT_TRUE(noForm);
    EXPECT_EQ(noForm->summary, QStringLiteral("Variable of this window"));
    EXPECT_EQ(noForm->facts[1].text, QStringLiteral("declare it in the form's inspector, under Variables"));
    // The last count follows x.variable, so it needs its own position; cardAt would find the one
    // after form.variable.
    const qsizetype other = text.lastIndexOf(QStringLiteral("count"));
    EXPECT_FALSE(ScriptHelp::help(text, other, shopSchema(), &form, application)) << "x.variable is no store";
}

TEST(ScriptHelpTest, WordsAtAPosition)
{
    using Word = ScriptHelp::Word;
    // A word comes back with its start and its length, so _tmp is {4, 4}. The position just after
    // a word still counts as on it, which lets 8 find _tmp and the opening parenthesis find naïve.
    // The dollar sign and the digit 9 give no word.
    const QString text = QStringLiteral("let _tmp = $x + 9lives + naïve(b);");
    EXPECT_EQ(ScriptHelp::identifier(text, 4), (Word{QStringLiteral("_tmp"), {4, 4}}));
    EXPECT_EQ(ScriptHelp::identifier(text, 8), (Word{QStringLiteral("_tmp"), {4, 4}})) << "just after the word";
    EXPECT_FALSE(ScriptHelp::identifier(text, 1)) << "let is a keyword";
    EXPECT_FALSE(ScriptHelp::identifier(text, text.indexOf(u'$')));
    EXPECT_FALSE(ScriptHelp::identifier(text, text.indexOf(u'9')));
    EXPECT_EQ(ScriptHelp::identifier(text, text.indexOf(u'(')), (Word{QStringLiteral("naïve"), {text.indexOf(u'n'), 5}}));
    EXPECT_FALSE(ScriptHelp::identifier(text, text.size()));
    EXPECT_FALSE(ScriptHelp::identifier(text, -1));
    // The emoji takes two UTF-16 units, at 2 and 3, so the c of cd stands at 4. Positions count
    // units and not visible characters.
    const QString astral = QStringLiteral("ab\U0001F600cd");
    EXPECT_EQ(ScriptHelp::identifier(astral, 1)->text, QStringLiteral("ab"));
    EXPECT_EQ(ScriptHelp::identifier(astral, 4)->text, QStringLiteral("cd"));
    for (const char *keyword : {"this", "catch", "typeof", "undefined"})
        EXPECT_FALSE(ScriptHelp::identifier(QString::fromUtf8(keyword), 0)) << keyword;
    EXPECT_EQ(ScriptHelp::keywords().size(), 21);
}

TEST(ScriptHelpTest, ProseInCommentsAndStrings)
{
    const QString text = QStringLiteral("a = \"x // y\"; /* c */ b // d\ne");
    // The string gets one letter for each of the 30 positions. The quote at 4 up to y at 10 is p,
    // and the slashes at 7 and 8 open no comment because they lie inside the string. The real line
    // comment runs from 24 to 27.
    QString prose;
    for (qsizetype i = 0; i < text.size(); ++i)
        prose += ScriptHelp::isProse(text, i) ? u'p' : u'.';
    // The closing quote and the comment's closing pair count as code, the opening ones
    // as prose, and the line feed that ends a line comment as code.
    EXPECT_EQ(prose, QStringLiteral("....ppppppp...ppppp.....pppp.."));
    EXPECT_FALSE(ScriptHelp::isProse(text, text.size()));
    EXPECT_FALSE(ScriptHelp::isProse(text, -1));
    // Position 5 is the b inside the substitution, code to JavaScript but prose here.
    EXPECT_TRUE(ScriptHelp::isProse(QStringLiteral("`a ${b} c`"), 5)) << "a template counts whole";
    // Position 3 is the escaped quote, which must not end the string.
    EXPECT_TRUE(ScriptHelp::isProse(QStringLiteral("'a\\'b'"), 3));
}

TEST(ScriptHelpTest, JumpTargets)
{
    const FormDefinition form = orderForm();
    // Nothing is known about someone, yet the table name behind its dot is enough to jump to
    // Customers. A card is stricter: it wants database in front of the name, or no owner at all.
    const QString text = QStringLiteral("form.Status.value; someone.Customers; form.Nope; Orders; Nothing;");
    const auto target = [&](const char *word, const FormDefinition *within) {
        return ScriptHelp::target(text, text.indexOf(QString::fromUtf8(word)), shopSchema(), within);
    };
    EXPECT_EQ(target("Status", &form), Target::formObject(QStringLiteral("OrderEntry"), QStringLiteral("Status")));
    EXPECT_FALSE(target("Status", nullptr));
    EXPECT_FALSE(target("Nope", &form));
    EXPECT_EQ(target("Customers", &form), Target::table(QStringLiteral("Customers")));
    EXPECT_FALSE(cardAt(text, QStringLiteral("Customers"), &form)) << "no card, yet a jump target";
    EXPECT_EQ(target("Orders", nullptr), Target::table(QStringLiteral("Orders")));
    EXPECT_FALSE(target("Nothing", nullptr));
}

TEST(ScriptHelpTest, ProblemCardsKindsAndTooltips)
{
    // The last argument chooses between the two summaries: true gives the milder one, false gives
    // Unknown name.
    const Help warning = Help::problem(QStringLiteral("totl"), QStringLiteral("Check it."), true);
    EXPECT_EQ(warning, (Help{QStringLiteral("totl"), QStringLiteral("Worth a second look"),
                             {{QStringLiteral("Check it."), QStringLiteral("questionmark.circle")}}, Help::Kind::problem}));
    EXPECT_EQ(Help::problem(QStringLiteral("x"), QString(), false).summary, QStringLiteral("Unknown name"));
    EXPECT_EQ(warning.asTooltip(), QStringLiteral("totl\nWorth a second look\nCheck it."));
    // An empty message leaves no third line in the tooltip, not even a blank one.
    EXPECT_EQ(Help::problem(QStringLiteral("x"), QString(), false).asTooltip(), QStringLiteral("x\nUnknown name"));

    QStringList raw;
    QStringList symbols;
    // The collected lists are compared in order below, so allKinds has to keep its sequence as
    // well as its texts.
    for (const Help::Kind kind : Help::allKinds()) {
        raw.append(Help::rawValue(kind));
        symbols.append(Help::symbolName(kind));
        EXPECT_EQ(Help::kindFromRawValue(Help::rawValue(kind)), kind);
    }
    EXPECT_EQ(raw, (QStringList{"table", "field", "relationship", "formObject", "variable", "problem"}));
    EXPECT_EQ(symbols, (QStringList{"tablecells", "textformat.abc", "arrow.triangle.branch", "rectangle.on.rectangle",
                                    "v.square", "exclamationmark.triangle.fill"}));
    EXPECT_FALSE(Help::kindFromRawValue(QStringLiteral("Table")));
}
