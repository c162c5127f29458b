/*
 * Runs JavaScript snippets and checks what their results become as QVariant and JSON, then sends
 * host values the other way through the global `v` and judges them by script conditions. The first
 * two tests are tables of expected pairs, and the rest cover round trips, object identity, cycles,
 * deep nesting, throwing getters and a changed Object.prototype. GoogleTest builds a new fixture,
 * and so a new context, for each test, but snippets within one test share their globals. Failed
 * conversions are caught as BrevastolError through thrownError.
 */
#include "ScriptingTestSupport.h"

#include "Scripting/Engine/ScriptContext.h"
#include "Scripting/Engine/ScriptConversion.h"
#include "Scripting/Engine/ScriptValue.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <cmath>

using namespace brevastol;
using brevastol::test::compactJson;
using brevastol::test::thrownError;

namespace {

class ScriptConversionTest : public ::testing::Test {
protected:
    ScriptContext context;

    ScriptValue value(const char *expression)
    {
        return context.evaluate(QString::fromUtf8(expression), QStringLiteral("conversion.js"));
    }
    // Sets the global `v` and checks a script condition on it.
    bool holds(const QVariant &host, const char *condition)
    {
        context.setGlobal(host, QStringLiteral("v"));
        return value(condition).toBool();
    }
};

// Gives script null its own form: a valid variant of type std::nullptr_t. The invalid QVariant()
// stands for undefined, so the two stay distinguishable.
QVariant nullValue()
{
    return QVariant::fromValue(nullptr);
}

} // namespace

TEST_F(ScriptConversionTest, ScriptValuesBecomeHostValuesAndJson)
{
    // Script months count from zero, so month 4 in the Date.UTC row is May here. The 250 ms show
    // that fractions of a second are kept.
    const QDateTime date(QDate(2024, 5, 1), QTime(10, 0, 0, 250), Qt::UTC);
    // Each row gives a snippet, its expected variant and its compact JSON. Undefined and functions
    // vanish from objects but keep their slot in lists, so positions do not shift: the slot is an
    // invalid variant on the host side and null in JSON. The BigInt becomes text because it is far
    // above 2^53, where a double no longer holds every integer. An object reached twice through
    // `shared` is not a cycle and is written out twice.
    struct Case {
        const char *expression;
        QVariant variant;
        const char *json;
    } cases[] = {
        {"undefined", QVariant(), "undefined"},
        {"null", nullValue(), "null"},
        {"true", QVariant(true), "true"},
        {"false", QVariant(false), "false"},
        {"1", QVariant(1.0), "1"},
        {"-2.5", QVariant(-2.5), "-2.5"},
        {"'text ✓ 😀'", QVariant(QStringLiteral("text ✓ 😀")), "\"text ✓ 😀\""},
        {"''", QVariant(QString()), "\"\""},
        {"[1, 'a', null, undefined]",
         QVariantList{1.0, QStringLiteral("a"), nullValue(), QVariant()}, "[1,\"a\",null,null]"},
        {"({a: 1, b: undefined, f() {}, n: null, t: 'x'})",
         QVariantMap{{QStringLiteral("a"), 1.0}, {QStringLiteral("n"), nullValue()}, {QStringLiteral("t"), QStringLiteral("x")}},
         "{\"a\":1,\"n\":null,\"t\":\"x\"}"},
        {"({list: [{x: [true]}]})",
         QVariantMap{{QStringLiteral("list"), QVariantList{QVariantMap{{QStringLiteral("x"), QVariantList{true}}}}}},
         "{\"list\":[{\"x\":[true]}]}"},
        {"new Date(Date.UTC(2024, 4, 1, 10, 0, 0, 250))", date, "\"2024-05-01T10:00:00.250Z\""},
        {"new Date(NaN)", QDateTime(), "null"},
        {"new Uint8Array([0, 255, 7])", QByteArray("\x00\xff\x07", 3), "[0,255,7]"},
        {"new Uint8Array([1, 2]).buffer", QByteArray("\x01\x02", 2), "[1,2]"},
        {"(function () {})", QVariant(), "undefined"},
        {"[function () {}]", QVariantList{QVariant()}, "[null]"},
        {"Symbol('s')", QVariant(), "undefined"},
        {"12345678901234567890n", QVariant(QStringLiteral("12345678901234567890")), "\"12345678901234567890\""},
        {"Infinity", QVariant(qInf()), "null"},
        {"var shared = {x: 1}; ({a: shared, b: shared})",
         QVariantMap{{QStringLiteral("a"), QVariantMap{{QStringLiteral("x"), 1.0}}},
                     {QStringLiteral("b"), QVariantMap{{QStringLiteral("x"), 1.0}}}},
         "{\"a\":{\"x\":1},\"b\":{\"x\":1}}"},
    };
    for (const auto &c : cases) {
        const ScriptValue result = value(c.expression);
        const QVariant variant = result.toVariant();
        // Types are compared separately because QVariant equality also accepts equal numbers of
        // different types: an int 1 would pass for the expected double 1.0.
        EXPECT_EQ(variant.metaType(), c.variant.metaType()) << c.expression;
        EXPECT_EQ(variant, c.variant) << c.expression;
        EXPECT_EQ(compactJson(result.toJson()), QString::fromUtf8(c.json)) << c.expression;
    }
    // NaN is unequal to itself, so it cannot be checked by the table's equality test. JSON has no
    // NaN either and gets null.
    EXPECT_TRUE(std::isnan(value("NaN").toVariant().toDouble()));
    EXPECT_EQ(compactJson(value("NaN").toJson()), QStringLiteral("null"));
}

TEST_F(ScriptConversionTest, HostValuesBecomeScriptValues)
{
    // The host value is set as `v` before its condition runs. `'v' in globalThis` tells a global
    // holding undefined from one that was not created. The text 'ä😀' has length 3 because script
    // strings count UTF-16 units: one for ä and two for the emoji. 1 << 40 is 1099511627776, too
    // large for 32 bits but still exact as a script number. A QDate without a time becomes
    // midnight UTC.
    struct Case {
        QVariant host;
        const char *condition;
    } cases[] = {
        {QVariant(), "v === undefined && 'v' in globalThis"},
        {nullValue(), "v === null"},
        {QVariant::fromValue(QJsonValue(QJsonValue::Null)), "v === null"},
        {QVariant(true), "v === true"},
        {QVariant(0), "v === 0 && typeof v === 'number'"},
        {QVariant(qint64(1) << 40), "v === 1099511627776"},
        {QVariant(2.5), "v === 2.5"},
        {QVariant(QStringLiteral("ä😀")), "v === 'ä😀' && v.length === 3"},
        {QVariant(QString()), "v === ''"},
        {QVariant(QDateTime(QDate(2024, 5, 1), QTime(10, 0, 0, 250), Qt::UTC)),
         "v instanceof Date && v.toISOString() === '2024-05-01T10:00:00.250Z'"},
        {QVariant(QDate(2024, 5, 1)), "v instanceof Date && v.toISOString() === '2024-05-01T00:00:00.000Z'"},
        {QVariant(QDateTime()), "v instanceof Date && isNaN(v.getTime())"},
        {QVariant(QByteArray("\x00\xff", 2)), "v instanceof Uint8Array && v.length === 2 && v[0] === 0 && v[1] === 255"},
        {QVariant(QVariantList{1, QStringLiteral("a"), QVariant()}),
         "Array.isArray(v) && v.length === 3 && v[0] === 1 && v[1] === 'a' && v[2] === undefined"},
        {QVariant(QStringList{QStringLiteral("x"), QStringLiteral("y")}), "Array.isArray(v) && v.join() === 'x,y'"},
        {QVariant(QVariantMap{{QStringLiteral("a"), QVariantList{true}},
                              {QStringLiteral("b"), QVariantMap{{QStringLiteral("c"), nullValue()}}}}),
         "v.a[0] === true && v.b.c === null && Object.keys(v).join() === 'a,b'"},
        {QVariant(QVariantHash{{QStringLiteral("k"), 1}}), "v.k === 1"},
        {QVariant(QJsonObject{{QStringLiteral("k"), QStringLiteral("x")}, {QStringLiteral("n"), QJsonValue()}}),
         "v.k === 'x' && v.n === null"},
        {QVariant(QJsonArray{1, QStringLiteral("two")}), "Array.isArray(v) && v[1] === 'two'"},
        {QVariant::fromValue(QList<int>{1, 2, 3}), "Array.isArray(v) && v[2] === 3"},
    };
    for (const auto &c : cases)
        EXPECT_TRUE(holds(c.host, c.condition)) << c.condition;
}

TEST_F(ScriptConversionTest, HostValuesSurviveARoundTrip)
{
    // Numbers are doubles here because script numbers come back as doubles. The 1969 date lies
    // before the epoch, so its millisecond count is negative, and the bytes include a zero that
    // must not end the array early.
    const QVariant values[] = {
        QVariant(true),
        QVariant(42.0),
        QVariant(QStringLiteral("Ünïcödé 😀")),
        QVariant(QDateTime(QDate(1969, 7, 20), QTime(20, 17, 40, 1), Qt::UTC)),
        QVariant(QByteArray("\x00\x01\xfe", 3)),
        QVariant(QVariantMap{{QStringLiteral("nested"), QVariantList{1.0, nullValue(), QStringLiteral("x")}}}),
    };
    for (const QVariant &original : values) {
        context.setGlobal(original, QStringLiteral("v"));
        EXPECT_EQ(context.global(QStringLiteral("v")).toVariant(), original) << original.typeName();
    }
}

TEST_F(ScriptConversionTest, KeptScriptValuesPassThroughUnchanged)
{
    const ScriptValue object = value("({marker: 1})");
    // The same object goes in alone and inside a list. The === check below compares identity, so a
    // copy with an equal marker would fail it.
    context.setGlobal(QVariant::fromValue(object), QStringLiteral("same"));
    context.setGlobal(QVariantList{QVariant::fromValue(object)}, QStringLiteral("inList"));
    EXPECT_TRUE(value("same.marker === 1 && inList[0] === same").toBool());
    EXPECT_TRUE(context.global(QStringLiteral("same")).strictlyEquals(object));
}

TEST_F(ScriptConversionTest, SelfContainingValuesAreRefusedWithAClearError)
{
    // The object holds itself directly, while the array is reached through an inner one: a is [1,
    // [a]]. Finding the second needs a look at all enclosing values, not just the nearest.
    for (const char *expression : {"var o = {}; o.self = o; o", "var a = [1]; a.push([a]); a"}) {
        const ScriptValue cyclic = value(expression);
        // The explicit std::function gives both lambdas one type, which the braced list needs for
        // the loop.
        for (const auto &convert : {std::function<void()>([&] { cyclic.toVariant(); }),
                                    std::function<void()>([&] { cyclic.toJson(); })}) {
            const BrevastolError error = thrownError(convert);
            EXPECT_EQ(error.englishFormat(), QStringLiteral("The value contains itself and cannot be converted."))
                << expression;
        }
    }
}

TEST_F(ScriptConversionTest, RunawayNestingIsRefusedWithAClearError)
{
    // Each pass wraps the previous object once more, so 1500 passes go well past the limit of
    // 1000. This value has no cycle, so only the depth can be the reason for the refusal.
    const ScriptValue deep = value("var d = {}; for (var i = 0; i < 1500; i++) d = {inner: d}; d");
    const BrevastolError error = thrownError([&] { deep.toVariant(); });
    EXPECT_EQ(error.englishMessage(), QStringLiteral("The value is nested more than 1000 levels deep and cannot be converted."));
    // 900 wraps around an empty array stay below the limit and must still convert.
    const ScriptValue fine = value("var e = []; for (var i = 0; i < 900; i++) e = [e]; e");
    EXPECT_NO_THROW(fine.toJson());
}

TEST_F(ScriptConversionTest, AGetterThatThrowsBecomesTheScriptsError)
{
    // Evaluating this only builds the object. The getter first runs when toVariant reads the
    // property, so the script error arises inside a call made by the host.
    const ScriptValue tricky = value("({get broken() { throw new RangeError('getter failed'); }})");
    const BrevastolError error = thrownError([&] { tricky.toVariant(); });
    EXPECT_EQ(error.englishMessage(), QStringLiteral("getter failed"));
    EXPECT_EQ(error.scriptFile(), QStringLiteral("conversion.js"));
    // A script may throw any value. A thrown string has no message property, so its own text has
    // to become the error's message.
    const ScriptValue noText = value("({toString() { throw 'no text'; }})");
    EXPECT_EQ(thrownError([&] { noText.toText(); }).englishMessage(), QStringLiteral("no text"));
}

TEST_F(ScriptConversionTest, JsonObjectsIgnoreWhatScriptsPutOnThePrototype)
{
    // An ordinary assignment `v.k = 7` would find this inherited setter and throw 'trap'.
    // Conversion therefore has to define `k` as the object's own property, which the descriptor
    // check below confirms. The trailing 0 makes the snippet's result a plain number.
    value("Object.defineProperty(Object.prototype, 'k', {set(v) { throw new Error('trap'); }, configurable: true}); 0");
    context.setGlobal(QVariant(QJsonObject{{QStringLiteral("k"), 7}}), QStringLiteral("v"));
    EXPECT_TRUE(value("Object.getOwnPropertyDescriptor(v, 'k').value === 7").toBool());
}
