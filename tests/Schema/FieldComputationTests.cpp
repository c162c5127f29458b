/*
 * Pins the JSON form, the wording and the equality of computed field definitions. A definition is
 * either an expression or an aggregate, stored as an object with one key for the case and its
 * content under "_0". The tests write definitions, read them back, and feed the reader broken JSON
 * through a helper that hands back the technical detail. Reading is strict about required members
 * and types but passes over unknown members. The texts checked near the end are what a person
 * sees, and are separate from the raw names used in the file.
 */
#include "Schema/FieldComputation.h"
#include "Support/BrevastolError.h"
#include "Support/JsonWriter.h"

#include <QJsonDocument>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace brevastol;
using Aggregate = FieldComputation::Aggregate;
using Condition = FieldComputation::Condition;
using Value = Condition::Value;

namespace {

// Text that is not valid JSON gives an empty object here and no error, so a typing mistake in a
// literal would look like a missing "source".
QJsonValue parse(const char *json) { return QJsonDocument::fromJson(QByteArray(json)).object(); }

FieldComputation openLinesSum()
{
    return FieldComputation::makeAggregate(
        Aggregate{Aggregate::Function::sum, QStringLiteral("lines"), QStringLiteral("amount"),
                  {Condition{QStringLiteral("status"), QStringLiteral("="), Value::text(QStringLiteral("open"))}}});
}

// Expects reading to fail. The general message must be the same for every failure, so it is
// checked here once; the detail, which says what was wrong and where, goes back to the caller. If
// nothing is thrown, the failure is recorded and an empty text returned.
QString readFailure(const char *json)
{
    try {
        FieldComputation::fromJson(parse(json));
    } catch (const BrevastolError &error) {
        EXPECT_EQ(error.englishFormat(),
                  QStringLiteral("The data model file could not be read. It may have been edited by hand or written by a newer version of Brevastol."));
        return error.technicalDetail().value_or(QString());
    }
    ADD_FAILURE() << "read without failure: " << json;
    return {};
}

} // namespace

TEST(FieldComputation, WritesTheTaggedForm)
{
    // JSON objects compare by their members, so the order of keys in the literal does not matter,
    // while the order of the conditions in their array does.
    const QJsonObject expected = parse(R"({"source": {"aggregate": {"_0": {"function": "sum", "relationship": "lines",
        "field": "amount", "conditions": [{"path": "status", "comparison": "=", "value": {"text": {"_0": "open"}}}]}}}})")
                                     .toObject();
    EXPECT_EQ(openLinesSum().toJson(), expected);
    EXPECT_EQ(FieldComputation::makeExpression(QStringLiteral("price * quantity")).toJson(),
              parse(R"({"source": {"expression": {"_0": "price * quantity"}}})").toObject());
    // An aggregate without field and conditions keeps its empty list and leaves the field out.
    const FieldComputation count = FieldComputation::makeAggregate(Aggregate{Aggregate::Function::count, QStringLiteral("lines"), {}, {}});
    EXPECT_EQ(count.toJson(), parse(R"({"source": {"aggregate": {"_0": {"function": "count", "relationship": "lines", "conditions": []}}}})").toObject());
}

TEST(FieldComputation, RoundTripsEveryKindOfDefinition)
{
    // Together these cover an empty expression, characters beyond ASCII, the three kinds of
    // condition value, and a condition with no value at all.
    const QList<FieldComputation> definitions = {
        openLinesSum(),
        FieldComputation::makeExpression(QString()),
        FieldComputation::makeExpression(QStringLiteral("a / b // “quoted”")),
        FieldComputation::makeAggregate(Aggregate{
            Aggregate::Function::maximum, QStringLiteral("visits"), QStringLiteral("date"),
            {Condition{QStringLiteral("paid"), QStringLiteral("="), Value::boolean(true)},
             Condition{QStringLiteral("total"), QStringLiteral(">"), Value::number(2.5)},
             Condition{QStringLiteral("note"), QStringLiteral("isEmpty"), std::nullopt}}}),
    };
    for (const FieldComputation &definition : definitions) {
        // Goes through real bytes and not just the object, so escaping and number formatting in
        // the writer are tested as well.
        const QByteArray bytes = JsonWriter::encode(definition.toJson());
        EXPECT_EQ(FieldComputation::fromJson(QJsonDocument::fromJson(bytes).object()), definition) << bytes.toStdString();
    }
}

TEST(FieldComputation, ReadingIsStrict)
{
    // Only known keys are counted, so "formula" counts as none and fails with the same message as
    // an empty source or one holding both cases. Function names are case-sensitive, and values are
    // not converted: 1 is not accepted as true. The expected text need only be part of the detail;
    // the "date" case also spells out the path, down to the index of the condition.
    struct Case {
        const char *json;
        const char *detail;
    } cases[] = {
        {R"({"source": {"expression": {"_0": "a"}, "aggregate": {"_0": {}}}})", "Invalid number of keys found, expected one."},
        {R"({"source": {"formula": {"_0": "a"}}})", "Invalid number of keys found, expected one."},
        {R"({"source": {}})", "Invalid number of keys found, expected one."},
        {R"({})", "\"source\" is missing"},
        {R"({"source": {"expression": {}}})", "\"_0\" is missing"},
        {R"({"source": {"expression": {"_0": 3}}})", "Expected a string but found a number."},
        {R"({"source": {"aggregate": {"_0": {"function": "sum", "relationship": "lines"}}}})", "\"conditions\" is missing"},
        {R"({"source": {"aggregate": {"_0": {"function": "median", "relationship": "lines", "conditions": []}}}})", "“median” is not an aggregate function."},
        {R"({"source": {"aggregate": {"_0": {"function": "Sum", "relationship": "lines", "conditions": []}}}})", "“Sum” is not an aggregate function."},
        {R"({"source": {"aggregate": {"_0": {"function": "sum", "relationship": "lines", "conditions": [{"path": "a", "comparison": "=", "value": {"date": {"_0": 1}}}]}}}})",
         "source.aggregate._0.conditions[0].value: Invalid number of keys found, expected one."},
        {R"({"source": {"aggregate": {"_0": {"function": "sum", "relationship": "lines", "conditions": [{"path": "a", "comparison": "=", "value": {"boolean": {"_0": 1}}}]}}}})",
         "Expected true or false but found a number."},
        {R"({"source": {"aggregate": {"_0": {"function": "sum", "relationship": "lines", "conditions": [{"comparison": "="}]}}}})", "\"path\" is missing"},
    };
    for (const Case &c : cases)
        EXPECT_TRUE(readFailure(c.json).contains(QString::fromUtf8(c.detail))) << c.json << " gave " << readFailure(c.json).toStdString();
}

TEST(FieldComputation, ReadingIsLenientWhereItMayBe)
{
    // An unknown member beside the case is ignored; a null field reads as none.
    const FieldComputation expression = FieldComputation::fromJson(parse(R"({"source": {"expression": {"_0": "a"}, "comment": 1}})"));
    EXPECT_EQ(expression.expression(), QStringLiteral("a"));
    EXPECT_FALSE(expression.aggregate());
    const FieldComputation aggregate = FieldComputation::fromJson(
        parse(R"({"source": {"aggregate": {"_0": {"function": "count", "relationship": "lines", "field": null, "conditions": [], "x": 1}}}})"));
    ASSERT_TRUE(aggregate.aggregate());
    EXPECT_FALSE(aggregate.aggregate()->field);
    // Writing again shows the difference between the two: a missing field is left out altogether,
    // while an empty list of conditions is still written, because the reader demands "conditions".
    const QJsonObject inner = aggregate.toJson()
                                  .value(QStringLiteral("source")).toObject()
                                  .value(QStringLiteral("aggregate")).toObject()
                                  .value(QStringLiteral("_0")).toObject();
    EXPECT_FALSE(inner.contains(QStringLiteral("field")));
    EXPECT_TRUE(inner.contains(QStringLiteral("conditions")));
}

TEST(FieldComputation, Summaries)
{
    EXPECT_EQ(FieldComputation::makeExpression(QStringLiteral("price * qty")).summary(), QStringLiteral("price * qty"));
    FieldComputation sum = openLinesSum();
    // The second alternative of the source is the aggregate. The added condition shows that
    // several are joined by "and", and that true is written as "yes".
    std::get<1>(sum.source).conditions.append(Condition{QStringLiteral("paid"), QStringLiteral("="), Value::boolean(true)});
    EXPECT_EQ(sum.summary(), QStringLiteral("Sum over lines of amount where status = “open” and paid = yes"));
    EXPECT_EQ(FieldComputation::makeAggregate(Aggregate{Aggregate::Function::count, QStringLiteral("lines"), {}, {}}).summary(),
              QStringLiteral("Count over lines"));
    EXPECT_EQ(FieldComputation::makeAggregate(Aggregate{Aggregate::Function::maximum, QStringLiteral("visits"), QStringLiteral("date"), {}}).summary(),
              QStringLiteral("Largest over visits of date"));
    // Without a field the "of" part is dropped. A condition without a value still has the blank
    // after its comparison, so the summary ends in one.
    EXPECT_EQ(FieldComputation::makeAggregate(Aggregate{Aggregate::Function::minimum, QStringLiteral("l"), {},
                                                        {Condition{QStringLiteral("n"), QStringLiteral("isEmpty"), std::nullopt}}})
                  .summary(),
              QStringLiteral("Smallest over l where n isEmpty "));
}

TEST(FieldComputation, DescribedValues)
{
    // Only the value changes between the calls; path and comparison have no part in the described
    // text.
    const auto described = [](std::optional<Value> value) {
        return Condition{QStringLiteral("p"), QStringLiteral("="), value}.describedValue();
    };
    // Whole numbers are held as doubles but shown without decimals, and 0.1 appears in its short
    // form. Text gets quotation marks, which keeps the word “yes” apart from true.
    EXPECT_EQ(described(Value::number(3)), QStringLiteral("3"));
    EXPECT_EQ(described(Value::number(-12)), QStringLiteral("-12"));
    EXPECT_EQ(described(Value::number(2.5)), QStringLiteral("2.5"));
    EXPECT_EQ(described(Value::number(0.1)), QStringLiteral("0.1"));
    EXPECT_EQ(described(Value::boolean(true)), QStringLiteral("yes"));
    EXPECT_EQ(described(Value::boolean(false)), QStringLiteral("no"));
    EXPECT_EQ(described(Value::text(QStringLiteral("open"))), QStringLiteral("“open”"));
    EXPECT_EQ(described(std::nullopt), QString());
}

TEST(FieldComputation, Equality)
{
    const Condition a{QStringLiteral("a"), QStringLiteral("="), Value::number(1)};
    const Condition b{QStringLiteral("b"), QStringLiteral("="), Value::number(1)};
    const auto aggregate = [](QList<Condition> conditions) {
        return Aggregate{Aggregate::Function::sum, QStringLiteral("lines"), QStringLiteral("amount"), conditions};
    };
    EXPECT_EQ(aggregate({a, b}), aggregate({a, b}));
    // The order of conditions is part of the definition, so swapping two of them makes a different
    // aggregate.
    EXPECT_NE(aggregate({a, b}), aggregate({b, a}));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Numbers compare as doubles do: NaN differs even from itself, so a definition holding it
    // never equals its own copy, while 0.0 and -0.0 below are equal.
    EXPECT_NE((Condition{QStringLiteral("a"), QStringLiteral("="), Value::number(nan)}),
              (Condition{QStringLiteral("a"), QStringLiteral("="), Value::number(nan)}));
    EXPECT_EQ(Value::number(0.0), Value::number(-0.0));
    // The kind is compared too, so 1 and true stay different.
    EXPECT_NE(Value::number(1), Value::boolean(true));
    EXPECT_NE(FieldComputation::makeExpression(QStringLiteral("a")), FieldComputation::makeExpression(QStringLiteral("A")));
    // Composed and decomposed spellings of one text are the same text.
    EXPECT_EQ(FieldComputation::makeExpression(QStringLiteral("caf\u00e9")), FieldComputation::makeExpression(QStringLiteral("cafe\u0301")));
}

TEST(FieldComputation, Functions)
{
    const QList<Aggregate::Function> all = Aggregate::allFunctions();
    ASSERT_EQ(all.size(), 5);
    // Both arrays run parallel to the list of functions, so its order is pinned as well: "average"
    // must be at index 2 in all three.
    const char *raw[] = {"sum", "count", "average", "minimum", "maximum"};
    const char *display[] = {"Sum", "Count", "Average", "Smallest", "Largest"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Aggregate::rawValue(all[i]), QLatin1String(raw[i]));
        EXPECT_EQ(Aggregate::displayName(all[i]), QLatin1String(display[i]));
        EXPECT_EQ(Aggregate::functionFromRawValue(QLatin1String(raw[i])), all[i]);
    }
    // "Sum" is the display name, and only raw names can be read back.
    EXPECT_FALSE(Aggregate::functionFromRawValue(QStringLiteral("Sum")));
    EXPECT_FALSE(Aggregate::functionFromRawValue(QStringLiteral("median")));
}
