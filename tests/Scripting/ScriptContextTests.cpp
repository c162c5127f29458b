/*
 * Runs small scripts through ScriptContext and checks what comes back to native code: converted
 * values, BrevastolError for uncaught failures, or the raw thrown value from callCatching. Native
 * functions defined by the tests call back into the context, so failures and stops are also
 * followed through script, native code and script again. Contexts created with
 * SharingVirtualMachineWith share values and the time limit, while globals and log handlers stay
 * with each context. Several tests end with a plain evaluation, because a failure or stop must
 * leave the context usable for the next script.
 */
#include "ScriptingTestSupport.h"

#include "Scripting/Engine/NativeCall.h"
#include "Scripting/Engine/NativeFunction.h"
#include "Scripting/Engine/ScriptContext.h"
#include "Scripting/Engine/ScriptConversion.h"
#include "Support/CancelToken.h"
#include "Support/RuntimeText.h"

#include <stdexcept>
#include <thread>

using namespace brevastol;
using brevastol::RuntimeText::Language;
using brevastol::test::thrownError;

namespace {

// GoogleTest builds a new fixture for each test, so globals, log handlers and time limits set on
// `context` do not carry over to the next test.
class ScriptContextTest : public ::testing::Test {
protected:
    // The language is set outside the context and would outlive the fixture. Without this reset, a
    // test that switched to German would change the texts seen by the tests after it.
    void TearDown() override { RuntimeText::use(Language::english); }

    ScriptContext context;

    // The name given here is what errors later report as their script file. Scripts are decoded as
    // UTF-8, so they may contain characters outside ASCII.
    ScriptValue evaluate(const char *script, const QString &name = QStringLiteral("test.js"))
    {
        return context.evaluate(QString::fromUtf8(script), name);
    }
};

} // namespace

TEST_F(ScriptContextTest, ANewContextIsNamedAndOffersOnlyLog)
{
    EXPECT_EQ(context.name(), QStringLiteral("Brevastol"));
    EXPECT_EQ(evaluate("typeof log").toText(), QStringLiteral("function"));
    // `typeof` on an undeclared name answers "undefined" without throwing, so three absent globals
    // join to that word three times over.
    EXPECT_EQ(evaluate("typeof database + typeof event + typeof form").toText(), QStringLiteral("undefinedundefinedundefined"));
    EXPECT_EQ(context.timeLimit(), ScriptContext::defaultTimeLimit) << "an endless loop never blocks for good";
    EXPECT_GT(ScriptContext::defaultTimeLimit, 0);
}

TEST_F(ScriptContextTest, EvaluateAnswersTheLastValue)
{
    // Script numbers arrive as doubles, so the expected value is 3.0 and not an integer 3. The
    // same holds for the numbers compared in the tests below.
    EXPECT_EQ(evaluate("1 + 2").toVariant(), QVariant(3.0));
    EXPECT_EQ(evaluate("var greeting = 'hello'; greeting + ' world'").toText(), QStringLiteral("hello world"));
    // An empty statement leaves no last value, and neither does an empty script; both answer
    // undefined.
    EXPECT_TRUE(evaluate(";").isUndefined());
    EXPECT_TRUE(evaluate("").isUndefined());
    EXPECT_EQ(evaluate("greeting").toText(), QStringLiteral("hello")) << "evaluations share the global scope";
}

// The message comes from the thrown value's `message`, or from its string form when that is
// missing or empty: `new Error()` shows "Error". When neither gives text, or the conversion itself
// throws, "Unknown error" stands in.
TEST_F(ScriptContextTest, UncaughtExceptionsBecomeErrorsWithTheirSource)
{
    struct Case {
        const char *script;
        QString message;
        std::optional<QString> file;
        std::optional<int> line;
        const char *stackContains; // nullptr: no technical detail
    } cases[] = {
        {"var x = 1;\n\nthrow new Error('boom');", QStringLiteral("boom"), QStringLiteral("app/app.onStart.js"), 3,
         "app/app.onStart.js:3"},
        {"function inner() {\n  throw new TypeError('bad input');\n}\ninner();", QStringLiteral("bad input"),
         QStringLiteral("app/app.onStart.js"), 2, "inner@app/app.onStart.js:2"},
        {"null.x", QStringLiteral("null is not an object (evaluating 'null.x')"), QStringLiteral("app/app.onStart.js"), 1,
         "global code"},
        {"this is not javascript", QStringLiteral("Unexpected identifier 'is'"), QStringLiteral("app/app.onStart.js"), 1, nullptr},
        {"throw new Error();", QStringLiteral("Error"), QStringLiteral("app/app.onStart.js"), 1, "app/app.onStart.js:1"},
        {"throw {message: 'custom', line: 12, sourceURL: 'other.js', stack: 'here'};", QStringLiteral("custom"),
         QStringLiteral("other.js"), 12, "here"},
        // Values that are not errors carry no stack, file or line.
        {"throw 'plain text';", QStringLiteral("plain text"), std::nullopt, std::nullopt, nullptr},
        {"throw 42;", QStringLiteral("42"), std::nullopt, std::nullopt, nullptr},
        {"throw {code: 7};", QStringLiteral("[object Object]"), std::nullopt, std::nullopt, nullptr},
        {"throw {message: undefined, toString() { return 'from toString'; }};", QStringLiteral("from toString"),
         std::nullopt, std::nullopt, nullptr},
        // Nothing usable to show.
        {"throw undefined;", QStringLiteral("Unknown error"), std::nullopt, std::nullopt, nullptr},
        {"throw null;", QStringLiteral("Unknown error"), std::nullopt, std::nullopt, nullptr},
        {"throw Symbol('s');", QStringLiteral("Unknown error"), std::nullopt, std::nullopt, nullptr},
        {"throw {toString() { throw 1; }};", QStringLiteral("Unknown error"), std::nullopt, std::nullopt, nullptr},
        {"throw '';", QStringLiteral("Unknown error"), std::nullopt, std::nullopt, nullptr},
    };
    for (const auto &c : cases) {
        const BrevastolError error = thrownError([&] { evaluate(c.script, QStringLiteral("app/app.onStart.js")); });
        EXPECT_EQ(error.englishMessage(), c.message) << c.script;
        // The script's text is also the format, with no arguments beside it, so it is not an entry
        // to be filled in from placeholders.
        EXPECT_EQ(error.englishFormat(), c.message) << c.script;
        EXPECT_TRUE(error.arguments().isEmpty()) << c.script;
        EXPECT_EQ(error.scriptFile(), c.file) << c.script;
        EXPECT_EQ(error.scriptLine(), c.line) << c.script;
        if (c.stackContains)
            EXPECT_TRUE(error.technicalDetail().value_or(QString()).contains(QString::fromUtf8(c.stackContains)))
                << c.script << " stack: " << error.technicalDetail().value_or(QStringLiteral("none")).toStdString();
        else
            EXPECT_FALSE(error.technicalDetail().has_value()) << c.script;
    }
}

// An empty name becomes a missing file rather than an empty one, while the line is still known.
TEST_F(ScriptContextTest, AScriptWithoutANameHasNoFile)
{
    const BrevastolError error = thrownError([&] { evaluate("throw new Error('x')", QString()); });
    EXPECT_EQ(error.scriptFile(), std::nullopt);
    EXPECT_EQ(error.scriptLine(), 1);
}

// Failures come out in two ways here, as an exception from evaluate and as a value from
// callCatching. Neither may stay pending in the context, or the innocent calls that follow would
// report it.
TEST_F(ScriptContextTest, AnEarlierFailureNeverFailsALaterEvaluation)
{
    EXPECT_THROW(evaluate("throw new Error('first')"), BrevastolError);
    // The outer parentheses make this a function expression, so the evaluation answers the
    // function itself without running it.
    const ScriptValue thrower = evaluate("(function () { throw new Error('caught elsewhere'); })");
    EXPECT_TRUE(std::holds_alternative<ScriptContext::ThrownValue>(context.callCatching(thrower)));
    EXPECT_EQ(evaluate("'fine'").toText(), QStringLiteral("fine"));
    // Built-in globals such as `String` can be called by name just like functions a script has
    // declared.
    EXPECT_EQ(context.callFunction(QStringLiteral("String"), {5}).toText(), QStringLiteral("5"));
}

TEST_F(ScriptContextTest, CallFunctionCallsGlobalFunctionsByName)
{
    evaluate("function add(a, b) { return a + b; }\n"
             "const twice = x => x * 2;\n"
             "let nothing = function () {};\n"
             "var notAFunction = 5;\n"
             "var undefinedGlobal = undefined;\n"
             "function fails(reason) {\n  throw new Error(reason);\n}");
    EXPECT_EQ(context.callFunction(QStringLiteral("add"), {1, 2}).toVariant(), QVariant(3.0));
    // The native list arrives as a script array, and adding it to a text uses the array's string
    // form: 'a' + [1] gives "a1".
    EXPECT_EQ(context.callFunction(QStringLiteral("add"), {QStringLiteral("a"), QVariantList{1}}).toText(), QStringLiteral("a1"));
    EXPECT_EQ(context.callFunction(QStringLiteral("twice"), {21}).toVariant(), QVariant(42.0)) << "const globals are found";
    EXPECT_TRUE(context.callFunction(QStringLiteral("nothing")).isUndefined());

    // A global that exists but holds undefined is reported in the same way as one that was never
    // declared.
    for (const char *missing : {"missing", "undefinedGlobal"}) {
        const BrevastolError error = thrownError([&] { context.callFunction(QString::fromUtf8(missing)); });
        // The format and its argument are kept apart, which lets message() put the same name into
        // the German sentence at the end of this test.
        EXPECT_EQ(error.englishFormat(), QStringLiteral("There is no function called “%@”."));
        EXPECT_EQ(error.arguments(), QStringList{QString::fromUtf8(missing)});
        EXPECT_EQ(error.scriptFile(), std::nullopt);
    }
    // Only the function's name is checked here, not the whole sentence, so the test does not
    // depend on the exact wording.
    const BrevastolError notCallable = thrownError([&] { context.callFunction(QStringLiteral("notAFunction")); });
    EXPECT_TRUE(notCallable.englishMessage().contains(QStringLiteral("notAFunction"))) << notCallable.englishMessage().toStdString();

    const BrevastolError failed = thrownError([&] { context.callFunction(QStringLiteral("fails"), {QStringLiteral("refused")}); });
    EXPECT_EQ(failed.englishMessage(), QStringLiteral("refused"));
    // The error points to where the function was written, although the call came from native code
    // and gave no script name.
    EXPECT_EQ(failed.scriptFile(), QStringLiteral("test.js"));
    EXPECT_EQ(failed.scriptLine(), 7);

    RuntimeText::use(Language::german);
    EXPECT_EQ(thrownError([&] { context.callFunction(QStringLiteral("missing")); }).message(),
              QStringLiteral("Es gibt keine Funktion namens „missing“."));
}

TEST_F(ScriptContextTest, CallPassesThisAndArguments)
{
    const ScriptValue object = evaluate("({factor: 3, scale(x) { return this.factor * x; }})");
    // The third argument becomes `this` inside the function. `scale` reads its factor from it: 3 *
    // 2 gives 6.
    EXPECT_EQ(context.call(object.property(QStringLiteral("scale")), {2}, object).toVariant(), QVariant(6.0));
    // A plain object cannot be called, and call() reports that as an error instead of answering
    // undefined.
    EXPECT_THROW(context.call(object, {}), BrevastolError);
}

// Top-level `const`, `let` and `class` create global bindings that are not properties of
// `globalThis`, so reading properties of the global object would find only `plain`. Whatever else
// global() does to reach them, it must not execute the given name as code.
TEST_F(ScriptContextTest, GlobalsDeclaredWithConstLetOrClassAreReachable)
{
    evaluate("const limit = 10; let counter = 2; class Shape {}; var plain = 'p'; 0");
    EXPECT_EQ(context.global(QStringLiteral("limit")).toVariant(), QVariant(10.0));
    EXPECT_EQ(context.global(QStringLiteral("counter")).toVariant(), QVariant(2.0));
    EXPECT_TRUE(context.global(QStringLiteral("Shape")).isFunction());
    EXPECT_EQ(context.global(QStringLiteral("plain")).toText(), QStringLiteral("p"));
    EXPECT_TRUE(context.global(QStringLiteral("absent")).isUndefined());
    EXPECT_TRUE(context.global(QStringLiteral("ünïcode")).isUndefined());
    // A name is only ever looked up, never run.
    for (const char *hostile : {"globalThis.hacked = 1", "limit; hacked = 1", "(hacked = 1)", "limit\nhacked = 1", ""})
        EXPECT_TRUE(context.global(QString::fromUtf8(hostile)).isUndefined()) << hostile;
    // Had any of the names above been run as script, its assignment would have created this
    // global.
    EXPECT_EQ(evaluate("typeof hacked").toText(), QStringLiteral("undefined"));
}

TEST_F(ScriptContextTest, SetGlobalWithNoValueSetsUndefined)
{
    context.setGlobal(QVariant(), QStringLiteral("nothing"));
    context.setGlobal(ScriptValue(), QStringLiteral("alsoNothing"));
    // The `in` test tells a global that was set to undefined from one that was never created;
    // comparing with undefined alone would throw for a missing name.
    EXPECT_TRUE(evaluate("'nothing' in globalThis && nothing === undefined && alsoNothing === undefined").toBool());
}

// callCatching does not turn a script's exception into a BrevastolError. It answers a variant, and
// the caller has to look at which alternative it holds.
TEST_F(ScriptContextTest, CallCatchingAnswersTheResultOrTheRawThrownValue)
{
    const ScriptValue succeed = evaluate("(function (a, b) { return a * b; })");
    const auto success = context.callCatching(succeed, {6, 7});
    // This must be an ASSERT: going on with the wrong alternative would make std::get throw and
    // hide the real reason.
    ASSERT_TRUE(std::holds_alternative<ScriptValue>(success));
    EXPECT_EQ(std::get<ScriptValue>(success).toVariant(), QVariant(42.0));

    // The marker is kept as a global so that one function can throw it and the check can compare
    // identity, not just content.
    const ScriptValue marker = evaluate("var marker = {reason: 'why'}; marker");
    struct Case {
        const char *function;
        const char *check;
    } cases[] = {
        {"(function () { throw 42; })", "thrown === 42"},
        {"(function () { throw marker; })", "thrown === marker"},
        {"(function () { throw new RangeError('far'); })", "thrown instanceof RangeError && thrown.message === 'far'"},
        {"(function () { null.x; })", "thrown instanceof TypeError"},
        {"5", "thrown instanceof TypeError"},
    };
    for (const auto &c : cases) {
        // The last case calls the number 5. That is not refused up front but comes back as a
        // thrown TypeError, like a failure inside a function.
        const auto failure = context.callCatching(evaluate(c.function));
        ASSERT_TRUE(std::holds_alternative<ScriptContext::ThrownValue>(failure)) << c.function;
        // The raw value goes back into the script world under the name `thrown`, so the check can
        // use `===` and `instanceof`. `thrown === marker` holds only if the very same object came
        // through.
        context.setGlobal(std::get<ScriptContext::ThrownValue>(failure).value, QStringLiteral("thrown"));
        EXPECT_TRUE(evaluate(c.check).toBool()) << c.function;
    }
}

TEST_F(ScriptContextTest, CallCatchingInsideAnEvaluationLeavesNothingBehind)
{
    context.defineFunction(QStringLiteral("attempt"), [this](NativeCall &call) {
        // The script function runs while the outer evaluation is still active. Its exception has
        // to end here: the outer script receives the text "caught" and continues with the second
        // attempt.
        const auto outcome = context.callCatching(call.value(0));
        return call.make(std::holds_alternative<ScriptContext::ThrownValue>(outcome) ? QStringLiteral("caught")
                                                                                      : QStringLiteral("fine"));
    });
    EXPECT_EQ(evaluate("attempt(function () { throw new Error('contained'); }) + ' ' + attempt(function () {})").toText(),
              QStringLiteral("caught fine"));
    EXPECT_EQ(evaluate("'after'").toText(), QStringLiteral("after"));
}

TEST_F(ScriptContextTest, AScriptEvaluatedDuringCallCatchingReportsItsOwnFailure)
{
    // A save inside database.transaction runs table scripts this way: their refusal must
    // reach the code that ran them, and must not count as the transaction's failure
    // when the script handles it.
    context.defineFunction(QStringLiteral("runScript"), [this](NativeCall &call) {
        // A failing inner script makes evaluate throw through this native function, and the
        // calling script sees that as an exception whose `message` is the original text.
        return call.make(context.evaluate(call.text(0), QStringLiteral("tables/Person/onValidate.js")).toVariant());
    });
    const ScriptValue work = evaluate(
        "(function () {\n"
        "  try { runScript(\"throw new Error('Name is required.')\"); }\n"
        "  catch (e) { return 'handled: ' + e.message; }\n"
        "})");
    const auto outcome = context.callCatching(work);
    // The inner failure was caught by the script, so the outer call counts as a success and
    // answers what the `catch` block returned.
    ASSERT_TRUE(std::holds_alternative<ScriptValue>(outcome));
    EXPECT_EQ(std::get<ScriptValue>(outcome).toText(), QStringLiteral("handled: Name is required."));
}

// The handler given to installOnce decides whether the body runs, and its result is what
// `event.once` answers to the script.
TEST_F(ScriptContextTest, EventOnceLetsTheHostDecide)
{
    // The `event` object has to exist before installOnce is called, since `once` is added to it;
    // without one the call does nothing.
    context.setGlobal(QVariantMap{}, QStringLiteral("event"));
    QStringList applied;
    bool letErrorsThrough = true;
    // False means the body was skipped or its failure was kept back, true that it ran through. An
    // exception that leaves the handler reaches the script.
    context.installOnce([&](const QString &key, const std::function<void()> &body) {
        if (applied.contains(key))
            return false;
        try {
            // The body is the script's function. When it throws, the failure arrives here as a
            // BrevastolError.
            body();
        } catch (const BrevastolError &) {
            if (letErrorsThrough)
                throw;
            return false;
        }
        // The key is recorded only after the body has returned, so a body that failed does not
        // count as applied and may be tried again.
        applied.append(key);
        return true;
    });
    // `attempt` turns each outcome into text: the answer "true" or "false", or "threw: " with the
    // message.
    evaluate("var runs = 0; function attempt(key, body) {"
             "  try { return String(event.once(key, body)); } catch (e) { return 'threw: ' + e.message; } }");

    EXPECT_EQ(evaluate("attempt('add-index', () => { runs++; })").toText(), QStringLiteral("true"));
    EXPECT_EQ(evaluate("attempt('add-index', () => { runs++; }) + ' ' + runs").toText(), QStringLiteral("false 1"))
        << "a key already applied is skipped without running the body";
    // The message carries the string form of the thrown error, "Error: boom", not just its
    // `message`. A thrown text is passed on as it is, and undefined or null gives way to a general
    // sentence.
    EXPECT_EQ(evaluate("attempt('broken', () => { throw new Error('boom'); })").toText(), QStringLiteral("threw: Error: boom"));
    EXPECT_EQ(evaluate("attempt('silent', () => { throw undefined; })").toText(), QStringLiteral("threw: The update failed."));
    EXPECT_EQ(evaluate("attempt('text', () => { throw 'just text'; })").toText(), QStringLiteral("threw: just text"));
    // From here on the handler swallows the failure, so the script sees false and no exception.
    letErrorsThrough = false;
    EXPECT_EQ(evaluate("attempt('kept back', () => { throw new Error('boom'); })").toText(), QStringLiteral("false"));
    // Of the four English keys only the one that succeeded was recorded; a failure leaves no trace
    // in the list, whether passed on or kept back.
    EXPECT_EQ(applied, (QStringList{QStringLiteral("add-index")}));

    RuntimeText::use(Language::german);
    letErrorsThrough = true;
    EXPECT_EQ(evaluate("attempt('silent', () => { throw null; })").toText(),
              QStringLiteral("threw: Die Aktualisierung ist fehlgeschlagen."));
}

// Here the handler itself fails without running the body. Both a BrevastolError and an ordinary
// standard exception must become script exceptions that a `catch` can handle.
TEST_F(ScriptContextTest, EventOnceReportsHandlerFailuresToTheScript)
{
    context.setGlobal(QVariantMap{}, QStringLiteral("event"));
    context.installOnce([](const QString &key, const std::function<void()> &) -> bool {
        // The script receives the finished sentence, with the key already filled in for the
        // placeholder.
        if (key == QLatin1String("native"))
            throw BrevastolError(QStringLiteral("There is no function called “%@”."), {key});
        throw std::runtime_error("disk full");
    });
    EXPECT_EQ(evaluate("try { event.once('native', () => {}) } catch (e) { e.message }").toText(),
              QStringLiteral("There is no function called “native”."));
    EXPECT_EQ(evaluate("try { event.once('other', () => {}) } catch (e) { e.message }").toText(), QStringLiteral("disk full"));
}

// Installing without an `event` object is neither an error nor a reason to create one.
TEST_F(ScriptContextTest, InstallOnceWithoutAnEventObjectDoesNothing)
{
    EXPECT_NO_THROW(context.installOnce([](const QString &, const std::function<void()> &) { return true; }));
    EXPECT_TRUE(evaluate("typeof event === 'undefined'").toBool());
}

TEST_F(ScriptContextTest, DescribeShowsValuesTheWayLogDoes)
{
    // Texts are shown bare, functions as their source, and other objects as indented JSON. A
    // `brevastolDescription` method takes precedence, but if it throws, the JSON is used, and that
    // leaves out functions: only `a` remains. If it is not a function, it is an ordinary property.
    // The object that contains itself has no JSON and falls back to its string form.
    struct Case {
        const char *expression;
        const char *text;
    } cases[] = {
        {"undefined", "undefined"},
        {"null", "null"},
        {"'plain text'", "plain text"},
        {"3.5", "3.5"},
        {"true", "true"},
        {"({a: 1, b: [true]})", "{\n  \"a\": 1,\n  \"b\": [\n    true\n  ]\n}"},
        {"[1, 'two']", "[\n  1,\n  \"two\"\n]"},
        {"(function sum(a, b) { return a + b; })", "function sum(a, b) { return a + b; }"},
        {"({brevastolDescription() { return 'Person “Ada”'; }, a: 1})", "Person “Ada”"},
        {"({brevastolDescription() { throw new Error('no'); }, a: 1})", "{\n  \"a\": 1\n}"},
        {"({brevastolDescription: 'not a method', a: 1})", "{\n  \"brevastolDescription\": \"not a method\",\n  \"a\": 1\n}"},
        {"var loop = {}; loop.loop = loop; loop", "[object Object]"},
        {"new Date(0)", "\"1970-01-01T00:00:00.000Z\""},
        {"Symbol('s')", "undefined"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ScriptContext::describe(evaluate(c.expression)), QString::fromUtf8(c.text)) << c.expression;
    // A ScriptValue that was never assigned is described like undefined.
    EXPECT_EQ(ScriptContext::describe(ScriptValue()), QStringLiteral("undefined"));
}

// Describing runs the engine's own JSON.stringify on the compact form and indents that
// text itself; the result must be the same text as with an indentation of two.
TEST_F(ScriptContextTest, DescribedObjectsAreTheirIndentedJson)
{
    // The texts and keys contain brackets, commas, colons, escaped quotes and backslashes, which
    // must not be taken for structure when line breaks are inserted. Empty containers must stay
    // closed as `{}` and `[]`, also when nested.
    const char *expressions[] = {
        "({})",
        "[]",
        "[[], {}, [[]], {a: {}}]",
        "({'a[b': 'x,{}:\\\"y\\\\', 'c:d': '[1, 2]', e: [], f: {}})",
        "({line: 'one\\ntwo\\t', u: '\\u2028 é 🙂 \\ud800', escapes: '\\\\\\\"'})",
        "({n: -0, big: 1e21, small: 1e-7, nan: NaN, inf: -Infinity})",
        "({skipped: undefined, fn() {}, kept: null, when: new Date(0), list: [undefined, function () {}, Symbol('s')]})",
        "({toJSON() { return {z: [1, {y: 'w'}]}; }})",
        "[1, [2, [3, [4, {five: [5]}]]]]",
        "Object.assign(Object.create({inherited: 1}), {own: 2})",
        "({get computed() { return [1, 2]; }})",
        "new Map([[1, 2]])",
        "new Number(3)",
        "[new String('boxed'), new Boolean(false)]",
    };
    for (const char *expression : expressions) {
        const ScriptValue value = evaluate(expression);
        // The same object is handed to the engine's own indentation, so both sides describe one
        // value and not two that merely look alike.
        context.setGlobal(value, QStringLiteral("described"));
        EXPECT_EQ(ScriptContext::describe(value), evaluate("JSON.stringify(described, null, 2)").toText()) << expression;
    }
}

// A value nested past the depth every native conversion refuses is described by a
// sentence at once, rather than the engine working through it for seconds or minutes.
TEST_F(ScriptContextTest, ADeepValueIsDescribedByASentence)
{
    const QString tooDeep = QStringLiteral("The value is nested more than 1000 levels deep and cannot be shown.");
    QStringList lines;
    context.setLogHandler([&](const QString &line) { lines.append(line); });
    // The nesting is built in loops and by the parser, since writing 100000 levels out as a
    // literal would test the parser's own depth instead.
    evaluate("var deepArray = []; for (var i = 0; i < 100000; i++) deepArray = [deepArray];"
             "var deepObject = {}; for (var i = 0; i < 100000; i++) deepObject = {inner: deepObject};"
             "var parsed = JSON.parse('['.repeat(100000) + ']'.repeat(100000));"
             "log(deepArray); log('in', [deepObject], 'a list'); log(parsed);");
    // Only the argument that is too deep is replaced by the sentence; the texts beside it in the
    // same call are still shown.
    EXPECT_EQ(lines, (QStringList{tooDeep, QStringLiteral("in ") + tooDeep + QStringLiteral(" a list"), tooDeep}));

    // As deep as a conversion accepts is still shown (indented that deep it is long, and
    // cut like any long description); one level more is not.
    evaluate("var deepest = 'bottom'; for (var i = 0; i < 1000; i++) deepest = [deepest];");
    // With 1000 levels the indentation makes up nearly all of the text: the opening and closing
    // brackets alone account for 4 * (0 + 1 + ... + 999) = 1998000 spaces.
    const QString indented = evaluate("JSON.stringify(deepest, null, 2)").toText();
    // If the text were not longer than the limit, the comparison with the cut version below would
    // prove nothing, so the test stops here.
    ASSERT_GT(indented.size(), ScriptContext::longestDescription);
    EXPECT_EQ(ScriptContext::describe(context.global(QStringLiteral("deepest"))),
              indented.left(ScriptContext::longestDescription) + QStringLiteral("…"));
    // One more pair of brackets makes 1001 levels, the first depth that is refused.
    EXPECT_EQ(ScriptContext::describe(evaluate("[deepest]")), tooDeep);
    // Objects are checked as well as arrays, at 500 levels, where the description comes out whole.
    evaluate("var deep = 'bottom'; for (var i = 0; i < 500; i++) deep = {inner: deep};");
    EXPECT_EQ(ScriptContext::describe(context.global(QStringLiteral("deep"))),
              evaluate("JSON.stringify(deep, null, 2)").toText());

    RuntimeText::use(Language::german);
    EXPECT_EQ(ScriptContext::describe(context.global(QStringLiteral("deepArray"))),
              QStringLiteral("Der Wert ist mehr als 1000 Ebenen tief verschachtelt und kann nicht angezeigt werden."));
}

TEST_F(ScriptContextTest, AVeryLongDescriptionIsCutShort)
{
    // Each entry takes 16 characters with its indentation, quotes, comma and line break, so 200000
    // entries come to about 3.2 million.
    const QString described = ScriptContext::describe(
        evaluate("var long = []; for (var i = 0; i < 200000; i++) long.push('xxxxxxxxxx'); long"));
    // The extra character is the ellipsis, which is added after the cut and not counted in the
    // limit.
    EXPECT_EQ(described.size(), ScriptContext::longestDescription + 1);
    EXPECT_TRUE(described.startsWith(QStringLiteral("[\n  \"xxxxxxxxxx\",\n  \"xxxxxxxxxx\",\n")));
    EXPECT_TRUE(described.endsWith(QStringLiteral("…")));
    // A long text is the value itself and is shown whole.
    EXPECT_EQ(ScriptContext::describe(evaluate("'y'.repeat(3000000)")).size(), 3000000);
}

TEST_F(ScriptContextTest, LogHandsOneLinePerCallToTheHandler)
{
    QStringList lines;
    context.setLogHandler([&](const QString &line) { lines.append(line); });
    evaluate("log('total', 3, {x: 1}); log(); log(null, undefined, 'a b');");
    // One call makes one handler call, even if the text it passes contains line breaks. Arguments
    // are joined by single spaces, and a call without arguments still delivers an empty line.
    EXPECT_EQ(lines, (QStringList{QStringLiteral("total 3 {\n  \"x\": 1\n}"), QString(), QStringLiteral("null undefined a b")}));
    // A null handler removes the previous one; `log` stays callable and its text goes nowhere.
    context.setLogHandler(nullptr);
    EXPECT_NO_THROW(evaluate("log('nobody listens')"));
}

TEST_F(ScriptContextTest, FunctionsOfAContextThatIsGoneDoNothing)
{
    // Values pass between contexts of one machine, so another context can still hold the
    // `log` of a destroyed one.
    auto first = std::make_unique<ScriptContext>();
    int firstLines = 0;
    first->setLogHandler([&](const QString &) { ++firstLines; });
    ScriptContext second(ScriptContext::SharingVirtualMachineWith{*first});
    // The function object now has a second holder, which keeps it callable after the context that
    // defined it is gone.
    second.setGlobal(first->global(QStringLiteral("log")), QStringLiteral("firstLog"));
    second.evaluate(QStringLiteral("firstLog('while alive')"), QStringLiteral("t.js"));
    EXPECT_EQ(firstLines, 1);
    // This destroys the context behind `firstLog`. The function must notice that and answer
    // undefined instead of reaching for the context or its handler.
    first.reset();
    EXPECT_TRUE(second.evaluate(QStringLiteral("firstLog('after')"), QStringLiteral("t.js")).isUndefined());
    EXPECT_EQ(firstLines, 1);
}

// Objects can move between contexts on one machine, methods included, while globals and log
// handlers remain separate.
TEST_F(ScriptContextTest, ContextsOnOneMachineShareValuesButNothingElse)
{
    ScriptContext second(ScriptContext::SharingVirtualMachineWith{context});
    EXPECT_EQ(second.name(), QStringLiteral("Brevastol"));
    QStringList firstLines, secondLines;
    context.setLogHandler([&](const QString &line) { firstLines.append(line); });
    second.setLogHandler([&](const QString &line) { secondLines.append(line); });

    // `onlyHere` becomes a global of the first context only. The object after it is the
    // evaluation's answer and is the one thing handed over.
    const ScriptValue object = evaluate("var onlyHere = 1; ({items: [1, 2], describe() { return 'shared'; }})");
    second.setGlobal(object, QStringLiteral("fromFirst"));
    EXPECT_EQ(second.evaluate(QStringLiteral("log(fromFirst.describe()); fromFirst.items.length"), QStringLiteral("b.js")).toVariant(),
              QVariant(2.0));
    EXPECT_EQ(second.evaluate(QStringLiteral("typeof onlyHere"), QStringLiteral("b.js")).toText(), QStringLiteral("undefined"));
    // The text was produced by a function from the first context, but `log` was called by a script
    // of the second, so the second handler receives it.
    EXPECT_EQ(secondLines, QStringList{QStringLiteral("shared")});
    EXPECT_TRUE(firstLines.isEmpty());

    // Setting the limit through either context changes it for both, so a limit meant for one
    // script also applies to its siblings.
    context.setTimeLimit(5);
    EXPECT_EQ(second.timeLimit(), 5.0) << "the time limit belongs to the machine";
}

TEST_F(ScriptContextTest, KeptValuesSurviveGarbageCollection)
{
    const ScriptValue kept = evaluate("var holder = {list: [1, 2, 3], text: 'x'.repeat(1000), when: new Date(0)}; holder");
    const ScriptValue keptText = evaluate("'kept ' + 'text'.repeat(3)");
    // Clearing the global removes the script's own reference, leaving the native ScriptValue to
    // keep the object alive. The loop then produces a lot of garbage to be collected.
    evaluate("holder = null; for (var i = 0; i < 100000; i++) { ({garbage: [i, String(i)]}); } 0");
    context.collectGarbage();
    const QVariantMap map = kept.toVariant().toMap();
    EXPECT_EQ(map.value(QStringLiteral("list")), QVariant(QVariantList{1.0, 2.0, 3.0}));
    EXPECT_EQ(map.value(QStringLiteral("text")).toString().size(), 1000);
    EXPECT_EQ(keptText.toText(), QStringLiteral("kept texttexttext"));

    // Copying and moving must each carry the hold on the object along; a hold lost on either path
    // could let the collection below free the value.
    ScriptValue copy = kept;
    ScriptValue moved = std::move(copy);
    context.collectGarbage();
    EXPECT_TRUE(moved.strictlyEquals(kept));
}

TEST_F(ScriptContextTest, KeptValuesOutliveTheirContext)
{
    // Declared outside the block so that it is still there after the context that made its value
    // has been destroyed.
    ScriptValue survivor;
    {
        ScriptContext shortLived;
        survivor = shortLived.evaluate(QStringLiteral("({name: 'still here', list: [1]})"), QStringLiteral("s.js"));
        shortLived.collectGarbage();
    }
    EXPECT_EQ(survivor.toJson().toObject().value(QStringLiteral("name")).toString(), QStringLiteral("still here"));
    // describe is static and takes only the value, so it works without the original context
    // object.
    EXPECT_EQ(ScriptContext::describe(survivor), QStringLiteral("{\n  \"name\": \"still here\",\n  \"list\": [\n    1\n  ]\n}"));
}

TEST_F(ScriptContextTest, AScriptThatRunsTooLongIsStoppedWithASentenceSayingSo)
{
    // A short limit keeps the endless loops below from holding up the test run.
    context.setTimeLimit(0.2);
    struct Case {
        const char *script;
    } cases[] = {
        {"while (true) {}"},
        {"for (;;) { try { while (true) {} } catch (e) {} }"}, // a script cannot catch being stopped
        {"function spin() { for (;;) {} }\nspin();"},
    };
    for (const auto &c : cases) {
        const BrevastolError error = thrownError([&] { evaluate(c.script, QStringLiteral("app/loop.js")); });
        EXPECT_EQ(error.englishMessage(),
                  QStringLiteral("The script “app/loop.js” was stopped because it ran longer than its time limit of 0.2 seconds."))
            << c.script;
        // The limit travels as the text "0.2", a second argument beside the script name, so
        // translated sentences can place both.
        EXPECT_EQ(error.arguments(), (QStringList{QStringLiteral("app/loop.js"), QStringLiteral("0.2")}));
        EXPECT_EQ(error.scriptFile(), QStringLiteral("app/loop.js"));
    }
    EXPECT_EQ(evaluate("6 * 7").toVariant(), QVariant(42.0)) << "the context works on after a stop";

    RuntimeText::use(Language::german);
    EXPECT_EQ(thrownError([&] { evaluate("while (true) {}", QStringLiteral("app/loop.js")); }).message(),
              QStringLiteral("Das Skript „app/loop.js“ wurde angehalten, weil es länger als seine Zeitgrenze von 0.2 Sekunden lief."));
}

TEST_F(ScriptContextTest, StoppingReachesThroughNativeCallsAndFunctionCalls)
{
    // The limit belongs to the whole machine, so it covers scripts started from native functions,
    // functions called by name and contexts that share the machine.
    context.setTimeLimit(0.2);
    context.defineFunction(QStringLiteral("runScript"), [this](NativeCall &call) {
        return call.make(context.evaluate(call.text(0), QStringLiteral("inner.js")).toVariant());
    });
    // The inner script is stopped, the outer one catches what the native function raised,
    // and the machine goes on stopping it rather than letting it loop on.
    EXPECT_THROW(evaluate("for (;;) { try { runScript('for (;;) {}'); } catch (e) {} }"), BrevastolError);

    evaluate("function spin() { for (;;) {} }");
    const BrevastolError error = thrownError([&] { context.callFunction(QStringLiteral("spin")); });
    EXPECT_EQ(error.englishFormat(), QStringLiteral("The script “%@” was stopped because it ran longer than its time limit of %@ seconds."));
    // With callFunction there is no script name to report, so the function's name takes its place
    // in the sentence.
    EXPECT_EQ(error.arguments(), (QStringList{QStringLiteral("spin"), QStringLiteral("0.2")}));
    // callCatching does not throw for a stop either; it reports it as a thrown value, so its
    // callers cannot tell a stop from other failures by the alternative alone.
    EXPECT_TRUE(std::holds_alternative<ScriptContext::ThrownValue>(context.callCatching(context.global(QStringLiteral("spin")))));

    ScriptContext sibling(ScriptContext::SharingVirtualMachineWith{context});
    EXPECT_THROW(sibling.evaluate(QStringLiteral("while (true) {}"), QStringLiteral("sibling.js")), BrevastolError);
    EXPECT_EQ(evaluate("'still usable'").toText(), QStringLiteral("still usable"));
}

// The limit is on work, not on waiting: a script that waits in a native call (for a
// person to answer, say) longer than the limit goes on afterwards.
TEST_F(ScriptContextTest, TimeSpentWaitingDoesNotCountAgainstTheLimit)
{
    context.setTimeLimit(0.2);
    context.defineFunction(QStringLiteral("waitForAnswer"), [](NativeCall &call) {
        // Two waits of 300 ms add up to 600 ms against a limit of 200 ms, so measuring elapsed
        // time would stop this script.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return call.make(QStringLiteral("yes"));
    });
    EXPECT_EQ(evaluate("waitForAnswer() + ' and ' + waitForAnswer()").toText(), QStringLiteral("yes and yes"));
}

TEST_F(ScriptContextTest, TheTimeLimitCanBeLiftedAndRefusesNonsense)
{
    context.setTimeLimit(2);
    EXPECT_EQ(context.timeLimit(), 2.0);
    // No value means no limit at all.
    context.setTimeLimit(std::nullopt);
    EXPECT_EQ(context.timeLimit(), std::nullopt);
    // Zero, negative numbers, NaN and infinity do not become limits. The limit was already lifted
    // before this loop, and it still reads as lifted after each of them.
    for (double nonsense : {0.0, -1.0, qQNaN(), qInf()}) {
        context.setTimeLimit(nonsense);
        EXPECT_EQ(context.timeLimit(), std::nullopt) << nonsense;
    }
    // Without a limit scripts run as usual: the numbers 0 to 999 add up to 499500.
    EXPECT_EQ(evaluate("var n = 0; for (var i = 0; i < 1000; i++) n += i; n").toVariant(), QVariant(499500.0));
}

TEST_F(ScriptContextTest, ARunningScriptCanBeStoppedThroughItsToken)
{
    // The token exists only while a script is running, so it is null before the evaluation and
    // again after it.
    EXPECT_EQ(context.runToken(), nullptr);
    bool sawToken = false;
    context.defineFunction(QStringLiteral("stopMe"), [&](NativeCall &call) {
        // Looked at from inside the running script and before the stop, so a token must be present
        // and no cancellation visible yet.
        sawToken = context.runToken() != nullptr && CancelToken::cancelledHere() == nullptr;
        // The request does not end the script on the spot: this function still returns normally,
        // and the endless loop after it is what gets stopped.
        context.stopRunningScript();
        return call.undefined();
    });
    const BrevastolError error = thrownError([&] { evaluate("stopMe(); for (;;) {}", QStringLiteral("app/stop.js")); });
    EXPECT_TRUE(sawToken);
    // A stop on request has its own sentence without a time limit, so the two reasons can be told
    // apart.
    EXPECT_EQ(error.englishMessage(), QStringLiteral("The script “app/stop.js” was stopped."));
    EXPECT_EQ(context.runToken(), nullptr);
    EXPECT_EQ(evaluate("'goes on'").toText(), QStringLiteral("goes on"));
}

// A native function that reads a getter, a `toJSON` or a description and forgives what
// it throws must not forgive a stop: the script ends there, and the next one runs.
TEST_F(ScriptContextTest, AStopInsideWhatANativeFunctionReadsStopsTheScript)
{
    context.setTimeLimit(0.2);
    QStringList logged;
    context.setLogHandler([&logged](const QString &line) { logged.append(line); });
    // `peek` stands for native code that reads a property and ignores whatever the getter throws.
    // Ignoring an ordinary exception is fine, but a stop must still end the script once `peek`
    // returns.
    context.defineFunction(QStringLiteral("peek"), [](NativeCall &call) {
        try {
            ScriptConversion::property(call.context(), call.argument(0), QStringLiteral("x"));
        } catch (const ScriptContext::ThrownValue &) {
        }
        return call.undefined();
    });
    // Each script loops inside something native code reads. If the stop were forgiven, the first
    // four would go on and answer 'ran on', and no error would be raised. The last one also
    // catches in script and loops again, so the stop has to hold there too.
    const char *scripts[] = {
        "log({ toJSON() { for (;;) {} } }); 'ran on'",
        "log({ brevastolDescription() { for (;;) {} } }); 'ran on'",
        "log({ get brevastolDescription() { for (;;) {} } }); 'ran on'",
        "peek({ get x() { for (;;) {} } }); 'ran on'",
        "try { peek({ get x() { for (;;) {} } }); } catch (e) {} for (;;) {}",
    };
    for (const char *script : scripts) {
        const BrevastolError error = thrownError([&] { evaluate(script, QStringLiteral("app/stop.js")); });
        EXPECT_EQ(error.englishMessage(),
                  QStringLiteral("The script “app/stop.js” was stopped because it ran longer than its time limit of 0.2 seconds."))
            << script;
        // A leftover stop would hit this harmless script instead. Catching it here names the
        // script that caused it and lets the remaining ones run.
        try {
            EXPECT_EQ(evaluate("'innocent'").toText(), QStringLiteral("innocent")) << "after " << script;
        } catch (const BrevastolError &failure) {
            ADD_FAILURE() << "after " << script << ": " << failure.englishMessage().toStdString();
        }
    }
    // The `log` calls were stopped while describing their argument, so not even a partial or
    // fallback line may have reached the handler.
    EXPECT_TRUE(logged.isEmpty()) << logged.join(QLatin1Char('\n')).toStdString();
}
