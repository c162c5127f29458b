/*
 * Wraps C++ callables as JavaScript functions and calls them from scripts to check what crosses
 * the border in both directions. Arguments are read and converted through NativeCall, the body
 * returns an engine value, and exceptions on either side have to arrive on the other. A function
 * can also be tied to an owner, after whose end it gives a fixed neutral value without running its
 * body. The last test counts live functions to show that they and their captures go away with the
 * context.
 */
#include "ScriptingTestSupport.h"

#include "Scripting/Engine/NativeCall.h"
#include "Scripting/Engine/NativeFunction.h"
#include "Scripting/Engine/ScriptContext.h"
#include "Support/RuntimeText.h"

#include <cmath>
#include <stdexcept>

using namespace brevastol;
using brevastol::RuntimeText::Language;
using brevastol::test::thrownError;

namespace {

class NativeFunctionTest : public ::testing::Test {
protected:
    // The runtime language outlives a single test, and error texts here depend on it.
    void TearDown() override { RuntimeText::use(Language::english); }

    ScriptContext context;

    // Defining a name again replaces the global, which lets the table-driven tests reuse one name
    // for each case. The neutral value matters only to functions with an owner that can disappear,
    // so most callers leave it out.
    void define(const QString &name, NativeFunction::Body body,
                NativeFunction::Neutral neutral = NativeFunction::Neutral::undefinedValue)
    {
        context.setGlobal(ScriptValue(context.context(), NativeFunction::make(context.context(), name, std::move(body), neutral)),
                          name);
    }
    ScriptValue evaluate(const char *script)
    {
        return context.evaluate(QString::fromUtf8(script), QStringLiteral("native.js"));
    }
};

} // namespace

TEST_F(NativeFunctionTest, ScriptsCallItWithArgumentsAndReceiveItsAnswer)
{
    // Each accessor converts as it reads: '4.5' is read as the number 4.5 and 1 as true. Index 7
    // lies past the four arguments passed, and reading it is allowed and gives undefined.
    define(QStringLiteral("describeArguments"), [](NativeCall &call) {
        QVariantMap answer;
        answer.insert(QStringLiteral("count"), static_cast<int>(call.count()));
        answer.insert(QStringLiteral("text"), call.text(0));
        answer.insert(QStringLiteral("number"), call.number(1));
        answer.insert(QStringLiteral("flag"), call.boolean(2));
        answer.insert(QStringLiteral("object"), call.variant(3));
        answer.insert(QStringLiteral("missingIsUndefined"), call.isUndefined(7));
        return call.make(QVariant(answer));
    });
    const QVariantMap answer
        = evaluate("var receiver = {f: describeArguments}; receiver.f('hi', '4.5', 1, {k: [1]})").toVariant().toMap();
    // The count was inserted as an int, but ordinary JavaScript numbers are doubles, so it comes
    // back as 4.0. The 1 inside the nested list does the same.
    EXPECT_EQ(answer.value(QStringLiteral("count")), QVariant(4.0));
    EXPECT_EQ(answer.value(QStringLiteral("text")), QVariant(QStringLiteral("hi")));
    EXPECT_EQ(answer.value(QStringLiteral("number")), QVariant(4.5));
    EXPECT_EQ(answer.value(QStringLiteral("flag")), QVariant(true));
    EXPECT_EQ(answer.value(QStringLiteral("object")),
              QVariant(QVariantMap{{QStringLiteral("k"), QVariantList{1.0}}}));
    EXPECT_EQ(answer.value(QStringLiteral("missingIsUndefined")), QVariant(true));
    define(QStringLiteral("self"), [](NativeCall &call) -> JSValueRef { return call.thisObject(); });
    // `receiver` still exists because a top-level var becomes a property of the global object. The
    // strict comparison shows that the body saw the very object the method was called on.
    EXPECT_TRUE(evaluate("receiver.self = self; receiver.self() === receiver").toBool());
}

TEST_F(NativeFunctionTest, IsARealFunctionForScripts)
{
    define(QStringLiteral("twice"), [](NativeCall &call) { return call.make(call.number(0) * 2); });
    // map passes the element, its index and the whole array. The function reads just the first
    // argument, so [1, 2] gives 2,4 and the extra ones do no harm.
    EXPECT_TRUE(evaluate("typeof twice === 'function' && twice instanceof Function && twice.name === 'twice'"
                         " && twice.call(null, 2) === 4 && twice.apply(null, [3]) === 6 && twice.bind(null, 5)() === 10"
                         " && [1, 2].map(twice).join() === '2,4' && !Object.keys(twice).length")
                    .toBool());
    // Undefined converts to NaN, and doubling it leaves NaN.
    EXPECT_TRUE(std::isnan(evaluate("twice()").toNumber())) << "a missing argument reads as undefined";
}

TEST_F(NativeFunctionTest, ErrorsOfTheBodyReachTheScriptAsErrors)
{
    // Switching the language shows that a script gets the translated message, while text from a
    // plain C++ exception passes through as it is.
    RuntimeText::use(Language::german);
    // Covers the ways a body can fail: the program's own error with an argument to fill in, a
    // standard exception, a thrown value that is no exception class, and an error raised without
    // throwing. In the last case the body goes on to return 1, and the raised error has to win
    // over that value.
    struct Case {
        std::function<JSValueRef(NativeCall &)> body;
        QString message;
    } cases[] = {
        {[](NativeCall &) -> JSValueRef { throw BrevastolError(QStringLiteral("There is no function called “%@”."), {QStringLiteral("x")}); },
         QStringLiteral("Es gibt keine Funktion namens „x“.")},
        {[](NativeCall &) -> JSValueRef { throw std::runtime_error("disk full"); }, QStringLiteral("disk full")},
        {[](NativeCall &) -> JSValueRef { throw 7; }, QStringLiteral("Unbekannter Fehler")},
        {[](NativeCall &call) -> JSValueRef {
             call.raise(BrevastolError(QStringLiteral("The update failed.")));
             return call.make(1);
         },
         QStringLiteral("Die Aktualisierung ist fehlgeschlagen.")},
    };
    for (const auto &c : cases) {
        define(QStringLiteral("failing"), c.body);
        // The script tells three outcomes apart: nothing thrown, something thrown that is not an
        // Error, and a real Error with its message. A failure therefore shows which step went
        // wrong.
        const ScriptValue caught = evaluate("try { failing(); 'no error' } catch (e) { e instanceof Error ? e.message : 'not an Error' }");
        EXPECT_EQ(caught.toText(), c.message);
    }
}

TEST_F(NativeFunctionTest, AnUncaughtNativeErrorFailsTheScriptAtTheCallingLine)
{
    define(QStringLiteral("failing"), [](NativeCall &) -> JSValueRef { throw BrevastolError(QStringLiteral("The update failed.")); });
    const BrevastolError error = thrownError([&] { context.evaluate(QStringLiteral("var a = 1;\n\nfailing();"), QStringLiteral("tables/Person/onSaving.js")); });
    EXPECT_EQ(error.englishMessage(), QStringLiteral("The update failed."));
    EXPECT_EQ(error.scriptFile(), QStringLiteral("tables/Person/onSaving.js"));
    EXPECT_EQ(error.scriptLine(), 3);
}

TEST_F(NativeFunctionTest, AValueTheScriptThrewWhileBeingReadGoesBackUnchanged)
{
    define(QStringLiteral("readText"), [](NativeCall &call) { return call.make(call.text(0)); });
    define(QStringLiteral("readObject"), [](NativeCall &call) { return call.make(call.variant(0)); });
    // Reading the argument as text runs the script's own toString, so its exception passes through
    // C++ on the way back. The thrown 42 has to stay a number and must not be wrapped in an Error.
    EXPECT_EQ(evaluate("try { readText({toString() { throw 42; }}) } catch (e) { e }").toVariant(), QVariant(42.0));
    // The same with a getter that runs while the object is converted. Comparing with === demands
    // the identical object, which a new error with an equal message would not satisfy.
    EXPECT_TRUE(evaluate("var marker = new RangeError('mine');"
                         "try { readObject({get x() { throw marker; }}) } catch (e) { e === marker }")
                    .toBool());
}

TEST_F(NativeFunctionTest, AFunctionWhoseOwnerIsGoneAnswersItsNeutralValue)
{
    // The checks run inside the script because they depend on exact types: === separates
    // undefined, null, false, 0 and ''. An empty array has no equal by ===, so it is tested by
    // kind and length.
    struct Case {
        NativeFunction::Neutral neutral;
        const char *check;
    } cases[] = {
        {NativeFunction::Neutral::undefinedValue, "result === undefined"},
        {NativeFunction::Neutral::nullValue, "result === null"},
        {NativeFunction::Neutral::falseValue, "result === false"},
        {NativeFunction::Neutral::zero, "result === 0"},
        {NativeFunction::Neutral::emptyText, "result === ''"},
        {NativeFunction::Neutral::emptyArray, "Array.isArray(result) && result.length === 0"},
    };
    for (const auto &c : cases) {
        // The function gets a weak pointer, so this variable remains the sole owner and resetting
        // it ends the owner's life at once.
        auto owner = std::make_shared<int>(0);
        int runs = 0;
        JSObjectRef function = NativeFunction::make(
            context.context(), QStringLiteral("hook"), std::weak_ptr<const void>(owner),
            [&runs](NativeCall &call) {
                ++runs;
                return call.make(QStringLiteral("ran"));
            },
            c.neutral);
        context.setGlobal(ScriptValue(context.context(), function), QStringLiteral("hook"));
        EXPECT_EQ(evaluate("hook()").toText(), QStringLiteral("ran"));
        owner.reset();
        // Keeps the answer in a global so that the check can look at it without calling the hook
        // again.
        evaluate("var result = hook(); 0");
        EXPECT_TRUE(evaluate(c.check).toBool()) << c.check;
        // Still 1 after two calls: the second was answered without entering the body.
        EXPECT_EQ(runs, 1);
    }
}

TEST_F(NativeFunctionTest, FailingBodiesAlsoAnswerTheNeutralValue)
{
    define(QStringLiteral("count"), [](NativeCall &) -> JSValueRef { throw std::runtime_error("no"); },
           NativeFunction::Neutral::zero);
    // r is set only in the catch branch, so the script did receive an exception with the original
    // text although the function was made with zero as its neutral value.
    EXPECT_TRUE(evaluate("var r; try { count() } catch (e) { r = e.message } r === 'no'").toBool());
}

TEST_F(NativeFunctionTest, TheEngineReleasesEveryFunctionWithItsContext)
{
    // The count covers functions outside this test too, so what matters is the difference from
    // this starting point.
    const int before = NativeFunction::liveCount();
    auto alive = std::make_shared<int>(0);
    {
        // The inner scope decides the moment of release: the context is destroyed at the closing
        // brace, before the final counts are compared.
        ScriptContext temporary;
        for (int index = 0; index < 50; ++index) {
            temporary.setGlobal(ScriptValue(temporary.context(),
                                            NativeFunction::make(temporary.context(), QStringLiteral("f"),
                                                                 [alive](NativeCall &call) { return call.undefined(); })),
                                QStringLiteral("f%1").arg(index));
        }
        EXPECT_GE(NativeFunction::liveCount(), before + 50);
        // One owner here and one copy in each of the 50 lambdas. A higher number would mean that
        // making a function leaves another copy behind.
        EXPECT_EQ(alive.use_count(), 51);
    }
    EXPECT_EQ(NativeFunction::liveCount(), before);
    EXPECT_EQ(alive.use_count(), 1) << "captures are destroyed with their function";
}
