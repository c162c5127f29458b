// The state inspector over a headless running application: the application's and the
// windows' variables as the preludes keep them, read and changed through the real context.

#include "Data/DatabaseSession.h"
#include "Forms/Application/ApplicationRuntime.h"
#include "Forms/FormWindows/FormInstance.h"
#include "Forms/Application/StateInspector.h"
#include "SchemaFixtures.h"
#include "Scripting/Engine/NativeCall.h"
#include "Scripting/Engine/ScriptContext.h"
#include "Support/BrevastolError.h"
#include "FakeWindowSystem.h"
#include "TestSupport.h"
#include "QtPrinting.h"

#include <gtest/gtest.h>

namespace brevastol::test {
namespace {

using Variable = ScriptDebugger::Variable;
using Kind = Variable::Kind;

// Each declaration gets its own id, so two may share a name. All are declared as text although the
// tests store numbers under them; the kind a row shows comes from the value it holds.
VariableDeclaration declared(const QString &name, std::optional<QString> note = std::nullopt)
{
    return VariableDeclaration(QUuid::createUuid(), name, VariableKind::text, std::nullopt, std::move(note));
}

// Builds a prepared runtime with two forms and gives the tests two script stores to fill:
// __applicationVariables for the application and __formVariables, keyed by window id, for the
// windows. Tests write there with evaluate() or open() and then compare what StateInspector reads
// or changes.
class StateInspectorTest : public ::testing::Test {
protected:
    StateInspectorTest()
    {
        FormDefinition invoice(QStringLiteral("Invoice"), std::nullopt, WindowType::document, 400, 300, true);
        // total is declared twice with different notes, so that a test can show the first one
        // winning.
        invoice.variables = QList<VariableDeclaration>{declared(QStringLiteral("total"), QStringLiteral("Before tax")),
                                                       declared(QStringLiteral("total"), QStringLiteral("ignored"))};
        // Has no declarations, for the case where rows have nothing to take a note from.
        FormDefinition blank(QStringLiteral("Blank"), QString(), WindowType::document, 400, 300, true);
        runtime = std::make_unique<ApplicationRuntime>(
            DatabaseSession::open(folder.filePath(QStringLiteral("app.sqlite")), Schema{}),
            QMap<QString, FormDefinition>{{QStringLiteral("Invoice"), invoice}, {QStringLiteral("Blank"), blank}},
            QMap<QString, QString>{}, QMap<QString, QByteArray>{}, QMap<QString, ReportDefinition>{},
            QMap<QString, SavedSearch>{}, MenuBar{}, StyleSheet::empty(), std::nullopt, std::nullopt,
            QStringLiteral("com.example.InspectorTests"), QStringLiteral("1.0"),
            QList<VariableDeclaration>{declared(QStringLiteral("customer"), QStringLiteral("Who is served")),
                                       declared(QStringLiteral("count"))});
        runtime->setWindowSystem(fakes.windowSystem());
        // An empty handler swallows the runtime's log lines.
        runtime->logHandler = [](const QString &) {};
        // The stores are reset after this call, not before, so that the reset has the last word
        // over what the declarations filled in.
        runtime->prepare();
        // The transfer prelude keeps the application's variables, filled from the declarations;
        // the tests start from none. Each window's are kept by its id.
        evaluate(QStringLiteral("application.variable = {};\n"
                                "globalThis.__formVariables = {};"));
    }

    // Runs source straight in the script context, past the runtime's own evaluateScript. The test
    // of a running script needs the latter.
    ScriptValue evaluate(const QString &source)
    {
        return runtime->script().evaluate(source, QStringLiteral("setup.js"));
    }
    // Gives a value as plain text. Strings come without quotes here, whereas the value of an
    // inspector row has them.
    QString described(const QString &source) { return ScriptContext::describe(evaluate(source)); }

    // Opens a window of the form; it remembers the given object literal, or nothing.
    std::shared_ptr<FormInstance> open(const QString &form, const QString &remembers = {})
    {
        // The new window is picked up as the last of openForms(), so nothing else may open a form
        // between the two calls.
        runtime->openForm(form);
        const std::shared_ptr<FormInstance> opened = runtime->openForms().last();
        // remembers is pasted in as source and must be a valid object literal. Both parts go
        // through one arg call, which replaces them in a single pass, so a percent sign inside the
        // literal is not taken for a placeholder. Without a literal the window still gets an
        // entry, an empty one.
        if (!remembers.isEmpty())
            evaluate(QStringLiteral("__formVariables[\"%1\"] = %2;").arg(opened->idText(), remembers));
        else
            evaluate(QStringLiteral("__formVariables[\"%1\"] = {};").arg(opened->idText()));
        return opened;
    }

    TemporaryFolder folder;
    FakeWindowSystem fakes;
    // Declared last and so destroyed first, while the folder with its database file and the window
    // system still exist.
    std::unique_ptr<ApplicationRuntime> runtime;
};

TEST_F(StateInspectorTest, AnEmptySessionShowsNothingUnlessAsked)
{
    // The second argument asks for the application's scope even when it has no rows. With false, a
    // scope that holds nothing is left out.
    EXPECT_TRUE(StateInspector::scopes(*runtime, false).isEmpty());
    const QList<StateInspector::Scope> scopes = StateInspector::scopes(*runtime, true);
    ASSERT_EQ(scopes.size(), 1);
    EXPECT_EQ(scopes[0].id, QStringLiteral("application"));
    EXPECT_EQ(scopes[0].title, QStringLiteral("This application"));
    EXPECT_EQ(scopes[0].subtitle, QStringLiteral("application.variable"));
    // The subtitle is the name script authors use; the path is the expression the inspector
    // evaluates and builds its row paths on.
    EXPECT_EQ(scopes[0].path, QStringLiteral("__applicationVariables"));
    EXPECT_TRUE(scopes[0].rows.isEmpty());

    // A context whose window store is missing altogether reads as empty too.
    evaluate(QStringLiteral("delete globalThis.__formVariables;"));
    // The window opens after the store is deleted, so there is an id to look up but no object to
    // look in.
    runtime->openForm(QStringLiteral("Invoice"));
    EXPECT_TRUE(StateInspector::scopes(*runtime, false).isEmpty());
}

TEST_F(StateInspectorTest, TheRowsOfEachKindOfVariable)
{
    // The record is a plain object carrying the marks the inspector looks for. defineProperty
    // makes properties non-enumerable unless told otherwise, so only status and customer count as
    // members. The getter of customer leaves a trace in queried, which shows later whether
    // anything read it.
    evaluate(QStringLiteral(
        "const record = {};\n"
        "Object.defineProperty(record, '__isRecord', {value: true});\n"
        "Object.defineProperty(record, '__tableName', {value: 'Orders'});\n"
        "Object.defineProperty(record, '__fieldNames', {value: ['status']});\n"
        "Object.defineProperty(record, '__relationshipNames', {value: ['customer']});\n"
        "Object.defineProperty(record, 'brevastolDescription', {value: () => 'order 1'});\n"
        "Object.defineProperty(record, 'status', {value: 'open', enumerable: true});\n"
        "Object.defineProperty(record, 'customer',\n"
        "    {get() { globalThis.queried = true; return null; }, enumerable: true});\n"
        "Object.assign(__applicationVariables, {customer: 'Ann', count: 3, ok: true, when: new Date(0),\n"
        "    items: [1, 2], none: [], nothing: null, nested: {a: 1}, order: record, helper: function helper() {}});"));

    const QList<StateInspector::Scope> scopes = StateInspector::scopes(*runtime, false);
    ASSERT_EQ(scopes.size(), 1);
    const QList<Variable> &rows = scopes[0].rows;
    // In the order the variables were assigned, which the rows must keep. A null value skips the
    // comparison of the text, as for the date and the function. A date counts as text and may be
    // changed, a null may be given a value, and an empty list has nothing to expand while [1, 2]
    // does.
    const struct {
        const char *name;
        Kind kind;
        const char *value;
        bool isExpandable;
        bool canChange;
    } expected[] = {
        {"customer", Kind::text, "\"Ann\"", false, true},
        {"count", Kind::number, "3", false, true},
        {"ok", Kind::boolean, "true", false, true},
        {"when", Kind::text, nullptr, false, true},
        {"items", Kind::collection, "[\n  1,\n  2\n]", true, false},
        {"none", Kind::collection, "[]", false, false},
        {"nothing", Kind::empty, "null", false, true},
        {"nested", Kind::object, "{\n  \"a\": 1\n}", true, false},
        {"order", Kind::record, "Orders · order 1", true, false},
        {"helper", Kind::function, nullptr, false, false},
    };
    // Must stop the test on a mismatch, because the loop uses the row's index to reach into
    // expected.
    ASSERT_EQ(rows.size(), std::size(expected));
    for (qsizetype index = 0; index < rows.size(); ++index) {
        const auto &each = expected[index];
        SCOPED_TRACE(each.name);
        const Variable &row = rows[index];
        EXPECT_EQ(row.name, QString::fromUtf8(each.name));
        // These names are plain identifiers, so the path joins them with a dot. Other names take a
        // quoted bracket, as the windows' test shows.
        EXPECT_EQ(row.path, QStringLiteral("__applicationVariables.") + row.name);
        EXPECT_EQ(Variable::rawValue(row.kind), Variable::rawValue(each.kind));
        if (each.value) {
            EXPECT_EQ(row.value, QString::fromUtf8(each.value));
        }
        EXPECT_EQ(row.isExpandable, each.isExpandable);
        // Only declarations with a note give notes; a row without a declaration has none.
        EXPECT_EQ(row.note, row.name == QLatin1String("customer") ? std::optional(QStringLiteral("Who is served"))
                                                                  : std::nullopt);
        // Only simple values can be typed anew; lists, objects, records and functions cannot.
        EXPECT_EQ(StateInspector::canChange(row), each.canChange);
    }

    // The path of a row is what children takes to go one level deeper.
    const QList<Variable> members = StateInspector::children(QStringLiteral("__applicationVariables.order"), *runtime);
    ASSERT_EQ(members.size(), 2);
    EXPECT_EQ(members[0].name, QStringLiteral("status"));
    EXPECT_EQ(members[0].value, QStringLiteral("\"open\""));
    // A relationship is listed as unread instead of being fetched, since merely looking must not
    // set off a query.
    EXPECT_TRUE(members[1].isUnread);
    // The getter never ran, neither while the scopes were listed nor when the record was opened.
    EXPECT_EQ(described(QStringLiteral("typeof queried")), QStringLiteral("undefined"));
    const QList<Variable> items = StateInspector::children(QStringLiteral("__applicationVariables.items"), *runtime);
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[1].path, QStringLiteral("__applicationVariables.items[1]"));
    EXPECT_EQ(items[1].value, QStringLiteral("2"));
}

TEST_F(StateInspectorTest, WindowsAreNumberedByTitleAndThoseRememberingNothingLeftOut)
{
    const auto first = open(QStringLiteral("Invoice"), QStringLiteral("{total: 5}"));
    const auto second = open(QStringLiteral("Invoice"), QStringLiteral("{total: 6, 'odd key': 1}"));
    // Remembers nothing, so it gets no scope and uses up no number: the fourth window becomes
    // Invoice 3.
    open(QStringLiteral("Invoice"));
    const auto fourth = open(QStringLiteral("Invoice"), QStringLiteral("{total: 7}"));
    const auto blank = open(QStringLiteral("Blank"), QStringLiteral("{seen: true}"));
    // One variable is enough to bring the application's scope in, which then stands before the
    // windows.
    evaluate(QStringLiteral("__applicationVariables.count = 1;"));

    const QList<StateInspector::Scope> scopes = StateInspector::scopes(*runtime, false);
    QStringList titles;
    for (const StateInspector::Scope &scope : scopes)
        titles.append(scope.title);
    EXPECT_EQ(titles, (QStringList{QStringLiteral("This application"), QStringLiteral("Invoice"),
                                   QStringLiteral("Invoice 2"), QStringLiteral("Invoice 3"), QStringLiteral("Blank")}));
    ASSERT_EQ(scopes.size(), 5);
    EXPECT_EQ(scopes[1].id, first->idText());
    // Only the title carries a number; the subtitle stays the same for every window of the form.
    EXPECT_EQ(scopes[1].subtitle, QStringLiteral("Invoice"));
    EXPECT_EQ(scopes[1].path, QStringLiteral("__formVariables[\"") + first->idText() + QStringLiteral("\"]"));
    EXPECT_EQ(scopes[3].id, fourth->idText());
    EXPECT_EQ(scopes[4].id, blank->idText());
    EXPECT_EQ(scopes[4].subtitle, QStringLiteral("Blank"));

    // The first declaration with a note names the row; a row no declaration names has none.
    ASSERT_EQ(scopes[2].rows.size(), 2);
    EXPECT_EQ(scopes[2].rows[0].note, QStringLiteral("Before tax"));
    EXPECT_EQ(scopes[2].rows[1].name, QStringLiteral("odd key"));
    // A name with a space cannot follow a dot, so the path quotes it in brackets.
    EXPECT_EQ(scopes[2].rows[1].path, scopes[2].path + QStringLiteral("[\"odd key\"]"));
    EXPECT_EQ(scopes[2].rows[1].value, QStringLiteral("1"));
    EXPECT_FALSE(scopes[2].rows[1].note);
    // A form without declarations leaves the rows as they came.
    EXPECT_FALSE(scopes[4].rows[0].note);

    // A window that closed is gone at the next reading.
    evaluate(QStringLiteral("delete __formVariables[\"%1\"];").arg(second->idText()));
    // Only the second window's entry was deleted, and that alone removes its scope: the
    // application, two invoices and Blank remain of the five.
    EXPECT_EQ(StateInspector::scopes(*runtime, false).size(), 4);
}

TEST_F(StateInspectorTest, AHostileKeyIsShownAndNeverRun)
{
    // The first key would end a dotted path and the second a quoted one. Pasted in unescaped, the
    // second would read __applicationVariables["a"];globalThis.ran=true;//"] and run as three
    // pieces. Paths must therefore escape the key they carry.
    evaluate(QStringLiteral("__applicationVariables['x;globalThis.ran=true'] = 1;\n"
                            "__applicationVariables['a\"];globalThis.ran=true;//'] = 2;"));
    const QList<StateInspector::Scope> scopes = StateInspector::scopes(*runtime, false);
    ASSERT_EQ(scopes.size(), 1);
    ASSERT_EQ(scopes[0].rows.size(), 2);
    EXPECT_EQ(scopes[0].rows[0].name, QStringLiteral("x;globalThis.ran=true"));
    EXPECT_EQ(scopes[0].rows[0].value, QStringLiteral("1"));
    EXPECT_EQ(scopes[0].rows[1].value, QStringLiteral("2"));
    // Uses the path exactly as the row gave it. No sentence back means success, and reading the
    // key from a script afterwards shows that the same property was written, not a new one.
    EXPECT_EQ(StateInspector::change(scopes[0].rows[1].path, QStringLiteral("5"), Kind::number, *runtime, false),
              std::nullopt);
    EXPECT_EQ(described(QStringLiteral("__applicationVariables['a\"];globalThis.ran=true;//']")), QStringLiteral("5"));
    // typeof answers "undefined" for a name that was never set, where reading the name itself
    // would throw.
    EXPECT_EQ(described(QStringLiteral("typeof ran")), QStringLiteral("undefined"));
}

TEST_F(StateInspectorTest, ChangingASimpleValue)
{
    evaluate(QStringLiteral("Object.assign(__applicationVariables, {amount: 0, flag: false, name: '', gone: null});"));
    const QString path = QStringLiteral("__applicationVariables.");
    // The cases share their variables and run in order, so moving one can change what a later one
    // expects. Blanks around a number are trimmed but a newline is refused, while a boolean
    // accepts a tab. 123456789012345678 exceeds what a double holds exactly and comes back as
    // 123456789012345680; 1e999 overflows and is refused. 0x10 is refused although a script would
    // read it as 16.
    const struct {
        const char *variable;
        const char *typed;
        Kind kind;
        // No sentence means the change was made. A kind that cannot be typed at all, such as an
        // object, gets the sentence for booleans.
        std::optional<QString> sentence;
        // What the variable holds afterwards. For a refusal this is the value an earlier case
        // left, which shows that nothing was written: abc leaves 123456789012345680 in place.
        const char *stored;
    } cases[] = {
        {"amount", " 42 ", Kind::number, std::nullopt, "42"},
        {"amount", "3.50", Kind::number, std::nullopt, "3.5"},
        {"amount", "1e3", Kind::number, std::nullopt, "1000"},
        {"amount", "-0.25", Kind::number, std::nullopt, "-0.25"},
        {"amount", "123456789012345678", Kind::number, std::nullopt, "123456789012345680"},
        {"amount", "abc", Kind::number, QStringLiteral("“abc” is not a number."), "123456789012345680"},
        {"amount", "42\n", Kind::number, QStringLiteral("“42\n” is not a number."), "123456789012345680"},
        {"amount", "1e999", Kind::number, QStringLiteral("“1e999” is not a number."), "123456789012345680"},
        {"amount", "0x10", Kind::number, QStringLiteral("“0x10” is not a number."), "123456789012345680"},
        {"flag", "Yes", Kind::boolean, std::nullopt, "true"},
        {"flag", "0", Kind::boolean, std::nullopt, "false"},
        {"flag", " TRUE\t", Kind::boolean, std::nullopt, "true"},
        {"flag", "maybe", Kind::boolean, QStringLiteral("“maybe” is not true or false."), "true"},
        {"name", "say \"hi\" \\ / \u2028 done", Kind::text, std::nullopt, "say \"hi\" \\ / \u2028 done"},
        {"gone", "now a text", Kind::empty, std::nullopt, "now a text"},
        {"name", "anything", Kind::object, QStringLiteral("“anything” is not true or false."),
         "say \"hi\" \\ / \u2028 done"},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(std::string(each.variable) + " ← " + each.typed);
        const QString target = path + QString::fromUtf8(each.variable);
        EXPECT_EQ(StateInspector::change(target, QString::fromUtf8(each.typed), each.kind, *runtime, false),
                  each.sentence);
        // Read back after refusals as well. The text with quotes, a backslash and U+2028 must
        // return unaltered, so its literal has to escape whatever would end or alter the string.
        EXPECT_EQ(described(target), QString::fromUtf8(each.stored));
    }

    // An assignment the engine refuses reports the engine's sentence.
    const std::optional<QString> refused = StateInspector::change(QStringLiteral("nosuchobject.value"),
                                                                  QStringLiteral("1"), Kind::number, *runtime, false);
    // The wording belongs to the engine, so only its presence is checked.
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->isEmpty());
}

TEST_F(StateInspectorTest, NothingChangesUnderARunningScript)
{
    evaluate(QStringLiteral("__applicationVariables.amount = 1;"));
    // The first argument says that a script is running, the second that it is held. Looking is
    // refused only for a script that runs and is not held.
    EXPECT_TRUE(StateInspector::mayLook(false, false));
    EXPECT_FALSE(StateInspector::mayLook(true, false));
    EXPECT_TRUE(StateInspector::mayLook(true, true));
    // This form takes the running state from the runtime itself.
    EXPECT_TRUE(StateInspector::mayLook(*runtime, false));

    ApplicationRuntime *raw = runtime.get();
    QList<std::optional<QString>> answers;
    // Starts as true, so the check below fails if changeNow was never called.
    bool couldLook = true;
    // A native function is called from inside a script, which lets the test question the inspector
    // while one is running. It refers to locals of this test and must not be called after the test
    // has ended.
    runtime->script().defineFunction(QStringLiteral("changeNow"), [&, raw](NativeCall &call) {
        couldLook = StateInspector::mayLook(*raw, false);
        // amount starts at 1. The first change, to 2, is refused; the second says the script is
        // held, goes through and leaves 3.
        answers.append(StateInspector::change(QStringLiteral("__applicationVariables.amount"), QStringLiteral("2"),
                                              Kind::number, *raw, false));
        answers.append(StateInspector::change(QStringLiteral("__applicationVariables.amount"), QStringLiteral("3"),
                                              Kind::number, *raw, true));
        return call.undefined();
    });
    // Goes through the runtime, so that it knows a script is running when changeNow asks.
    runtime->evaluateScript(QStringLiteral("changeNow();"), QStringLiteral("app/running.js"), true);
    EXPECT_FALSE(couldLook);
    ASSERT_EQ(answers.size(), 2);
    EXPECT_EQ(answers[0], QStringLiteral("A script is running. Changing a value now would move it under the line being "
                                         "executed — try again when it has finished."));
    EXPECT_EQ(answers[1], std::nullopt) << "a script held at a breakpoint may be changed under";
    EXPECT_EQ(described(QStringLiteral("__applicationVariables.amount")), QStringLiteral("3"));
}

// literal turns typed text into script source, or into nothing when the text does not fit the
// kind; change writes only what comes out of it.
TEST(StateInspectorLiterals, TypedTextsBecomeLiteralsOfTheirKind)
{
    EXPECT_EQ(StateInspector::literal(QStringLiteral("a/b"), Kind::text), QStringLiteral("\"a/b\""));
    EXPECT_EQ(StateInspector::literal(QStringLiteral("2.5"), Kind::number), QStringLiteral("2.5"));
    // Numbers are written anew from their value, not copied: a large one gets an exponent, while
    // the fifteen digits below stay in full and -7. loses its dot.
    EXPECT_EQ(StateInspector::literal(QStringLiteral("1e20"), Kind::number), QStringLiteral("1e+20"));
    EXPECT_EQ(StateInspector::literal(QStringLiteral("999999999999999"), Kind::number),
              QStringLiteral("999999999999999"));
    EXPECT_EQ(StateInspector::literal(QStringLiteral("-7."), Kind::number), QStringLiteral("-7"));
    EXPECT_EQ(StateInspector::literal(QStringLiteral(".5"), Kind::number), QStringLiteral("0.5"));
    // Number parsers often accept nan and inf, but neither is a finite value to store, so both are
    // refused like the empty text.
    EXPECT_EQ(StateInspector::literal(QStringLiteral("nan"), Kind::number), std::nullopt);
    EXPECT_EQ(StateInspector::literal(QStringLiteral("inf"), Kind::number), std::nullopt);
    EXPECT_EQ(StateInspector::literal(QStringLiteral(""), Kind::number), std::nullopt);
    EXPECT_EQ(StateInspector::literal(QStringLiteral("no"), Kind::boolean), QStringLiteral("false"));
    // The text would do as a number, so the refusal comes from the kind alone. Kind::empty is not
    // in this list because a null may be replaced by typed text.
    for (const Kind kind : {Kind::record, Kind::collection, Kind::object, Kind::function, Kind::unknown})
        EXPECT_EQ(StateInspector::literal(QStringLiteral("1"), kind), std::nullopt);
}

} // namespace
} // namespace brevastol::test
