/*
 * Converts computed-field definitions to and from JSON, compares them and renders them as one line
 * of text. The nested parts share a pattern: read takes a JsonReader and throws on malformed
 * input, fromJson runs read inside readDataModelPart for callers holding a bare JSON value, and
 * toJson writes the shape that read accepts. Reading descends from the source through the
 * aggregate to its conditions and their values. The index of a variant decides which case applies,
 * so the order of the alternatives in the header has to match the enums that the index is cast to.
 */
#include "Schema/FieldComputation.h"

#include "Schema/DataModelReading.h"
#include "Schema/JsonReader.h"
#include "Schema/OptionalText.h"

#include <charconv>
#include <cmath>

namespace brevastol {

namespace {

// Has to equal the literal in JsonReader::payload, which takes apart what tagged puts together.
const QString payloadKey = QStringLiteral("_0");

// Builds the two-level form that singleCase and payload read back: the case "number" with 3
// becomes {"number": {"_0": 3}}.
QJsonObject tagged(const QString &caseName, const QJsonValue &payload)
{
    return QJsonObject{{caseName, QJsonObject{{payloadKey, payload}}}};
}

struct FunctionFacts {
    FieldComputation::Aggregate::Function function;
    const char *rawValue;
    const char *displayName;
};

// rawValue and displayName index this table with the enum's integer value, so the rows have to
// stay in the declaration order of Function. A row out of place would write another function's
// name into the document without any error.
constexpr FunctionFacts functionFacts[] = {
    {FieldComputation::Aggregate::Function::sum, "sum", "Sum"},
    {FieldComputation::Aggregate::Function::count, "count", "Count"},
    {FieldComputation::Aggregate::Function::average, "average", "Average"},
    {FieldComputation::Aggregate::Function::minimum, "minimum", "Smallest"},
    {FieldComputation::Aggregate::Function::maximum, "maximum", "Largest"},
};


} // namespace

// Value

bool FieldComputation::Condition::Value::operator==(const Value &other) const
{
    // Values of different kinds are unequal, so the number 1 does not equal the boolean true. Past
    // this check both sides hold the same alternative, which the std::get calls on other rely on.
    if (payload.index() != other.payload.index())
        return false;
    switch (kind()) {
    case Kind::text: return sameText(std::get<QString>(payload), std::get<QString>(other.payload));
    // Numbers are compared exactly, without a tolerance, and a NaN does not equal itself.
    case Kind::number: return std::get<double>(payload) == std::get<double>(other.payload);
    case Kind::boolean: return std::get<bool>(payload) == std::get<bool>(other.payload);
    }
    return false;
}

QJsonObject FieldComputation::Condition::Value::toJson() const
{
    switch (kind()) {
    case Kind::text: return tagged(QStringLiteral("text"), std::get<QString>(payload));
    case Kind::number: return tagged(QStringLiteral("number"), std::get<double>(payload));
    case Kind::boolean: return tagged(QStringLiteral("boolean"), std::get<bool>(payload));
    }
    return {};
}

FieldComputation::Condition::Value FieldComputation::Condition::Value::read(const JsonReader &reader)
{
    const QString caseName = reader.singleCase({QStringLiteral("text"), QStringLiteral("number"), QStringLiteral("boolean")});
    const JsonReader inner = reader.payload(caseName);
    if (caseName == QLatin1String("text"))
        return text(inner.string());
    if (caseName == QLatin1String("number"))
        return number(inner.number());
    // singleCase has let through just one of the three names, so with text and number ruled out
    // this is the boolean case.
    return boolean(inner.boolean());
}

FieldComputation::Condition::Value FieldComputation::Condition::Value::fromJson(const QJsonValue &json)
{
    // The new reader starts with an empty path, so an error's location is relative to this value
    // and not to the document it came from.
    return readDataModelPart([&] { return read(JsonReader(json)); });
}

// Condition

QString FieldComputation::Condition::describedValue() const
{
    if (!value)
        return {};
    switch (value->kind()) {
    case Value::Kind::text:
        return QStringLiteral("“") + std::get<QString>(value->payload) + QStringLiteral("”");
    case Value::Kind::boolean:
        return std::get<bool>(value->payload) ? QStringLiteral("yes") : QStringLiteral("no");
    case Value::Kind::number: {
        const double number = std::get<double>(value->payload);
        // Whole numbers print as integers, so 1000000 does not come out as 1e+06. The range test
        // comes before the cast because converting a double outside the qint64 range is undefined;
        // 2^63 is itself outside, hence the strict upper bound. NaN fails the first comparison and
        // infinities fail a bound, so both go on to to_chars.
        if (number == std::trunc(number) && number >= -9223372036854775808.0 && number < 9223372036854775808.0)
            return QString::number(static_cast<qint64>(number));
        char buffer[32];
        // Without a precision, to_chars writes the shortest text that reads back as the same
        // double, whatever the locale: 2.5 gives "2.5". The longest such text has 24 characters,
        // so the buffer suffices. No terminating zero is written, hence the explicit length below.
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
        return QString::fromLatin1(buffer, result.ptr - buffer);
    }
    }
    return {};
}

bool FieldComputation::Condition::operator==(const Condition &other) const
{
    // Two absent values are equal and an absent one differs from a present one; only when both are
    // present does Value's own comparison run.
    return sameText(path, other.path) && sameText(comparison, other.comparison) && value == other.value;
}

QJsonObject FieldComputation::Condition::toJson() const
{
    QJsonObject object{{QStringLiteral("path"), path}, {QStringLiteral("comparison"), comparison}};
    // An absent value is left out, which read takes as absent again.
    if (value)
        object.insert(QStringLiteral("value"), value->toJson());
    return object;
}

FieldComputation::Condition FieldComputation::Condition::read(const JsonReader &reader)
{
    Condition condition;
    condition.path = reader.string(QStringLiteral("path"));
    condition.comparison = reader.string(QStringLiteral("comparison"));
    // A missing or null value leaves the optional empty, whatever the comparison is. One that is
    // present but malformed still throws.
    condition.value = reader.optional(QStringLiteral("value"), &Value::read);
    return condition;
}

FieldComputation::Condition FieldComputation::Condition::fromJson(const QJsonValue &json)
{
    return readDataModelPart([&] { return read(JsonReader(json)); });
}

// Aggregate

QList<FieldComputation::Aggregate::Function> FieldComputation::Aggregate::allFunctions()
{
    QList<Function> result;
    for (const auto &facts : functionFacts)
        result.append(facts.function);
    return result;
}

QString FieldComputation::Aggregate::rawValue(Function function)
{
    return QString::fromLatin1(functionFacts[static_cast<int>(function)].rawValue);
}

QString FieldComputation::Aggregate::displayName(Function function)
{
    return QString::fromLatin1(functionFacts[static_cast<int>(function)].displayName);
}

// The match is exact and case-sensitive: "sum" is found, "Sum" is not. The caller decides what an
// unknown text means; read turns it into a failure.
std::optional<FieldComputation::Aggregate::Function> FieldComputation::Aggregate::functionFromRawValue(const QString &rawValue)
{
    for (const auto &facts : functionFacts) {
        if (rawValue == QLatin1String(facts.rawValue))
            return facts.function;
    }
    return std::nullopt;
}

bool FieldComputation::Aggregate::operator==(const Aggregate &other) const
{
    // Conditions are compared position by position, so the same conditions in another order make
    // the aggregates unequal.
    return function == other.function && sameText(relationship, other.relationship)
        && sameOptionalText(field, other.field) && conditions == other.conditions;
}

QJsonObject FieldComputation::Aggregate::toJson() const
{
    // The array is written even when empty, because read requires the member and would fail
    // without it.
    QJsonArray conditionArray;
    for (const Condition &condition : conditions)
        conditionArray.append(condition.toJson());
    QJsonObject object{
        {QStringLiteral("function"), rawValue(function)},
        {QStringLiteral("relationship"), relationship},
        {QStringLiteral("conditions"), conditionArray},
    };
    if (field)
        object.insert(QStringLiteral("field"), *field);
    return object;
}

FieldComputation::Aggregate FieldComputation::Aggregate::read(const JsonReader &reader)
{
    Aggregate aggregate;
    // Keeping the member's own reader makes a failure point at the member and not at the enclosing
    // object, as in "source.aggregate._0.function: “median” is not an aggregate function."
    const JsonReader functionReader = reader.member(QStringLiteral("function"));
    const QString functionText = functionReader.string();
    const auto function = functionFromRawValue(functionText);
    // fail does not return, so the dereference below is reached only with a function found.
    if (!function)
        functionReader.fail(QStringLiteral("“%1” is not an aggregate function.").arg(functionText));
    aggregate.function = *function;
    aggregate.relationship = reader.string(QStringLiteral("relationship"));
    aggregate.field = reader.optionalString(QStringLiteral("field"));
    aggregate.conditions = reader.list(QStringLiteral("conditions"), &Condition::read);
    return aggregate;
}

FieldComputation::Aggregate FieldComputation::Aggregate::fromJson(const QJsonValue &json)
{
    return readDataModelPart([&] { return read(JsonReader(json)); });
}

// FieldComputation

std::optional<QString> FieldComputation::expression() const
{
    if (const auto *text = std::get_if<0>(&source))
        return *text;
    return std::nullopt;
}

std::optional<FieldComputation::Aggregate> FieldComputation::aggregate() const
{
    if (const auto *aggregate = std::get_if<1>(&source))
        return *aggregate;
    return std::nullopt;
}

QString FieldComputation::summary() const
{
    if (const auto *text = std::get_if<0>(&source))
        return *text;
    // The expression case has returned above, so the source holds an aggregate here.
    const Aggregate &aggregate = std::get<1>(source);
    QString result = Aggregate::displayName(aggregate.function) + QStringLiteral(" over ") + aggregate.relationship;
    if (aggregate.field)
        result += QStringLiteral(" of ") + *aggregate.field;
    if (!aggregate.conditions.isEmpty()) {
        QStringList parts;
        for (const Condition &condition : aggregate.conditions)
            parts.append(condition.path + QLatin1Char(' ') + condition.comparison + QLatin1Char(' ') + condition.describedValue());
        result += QStringLiteral(" where ") + parts.join(QStringLiteral(" and "));
    }
    return result;
}

bool FieldComputation::operator==(const FieldComputation &other) const
{
    // An expression and an aggregate are unequal; after this check, testing one side's index is
    // enough for std::get on both.
    if (source.index() != other.source.index())
        return false;
    if (source.index() == 0)
        return sameText(std::get<0>(source), std::get<0>(other.source));
    return std::get<1>(source) == std::get<1>(other.source);
}

QJsonObject FieldComputation::toJson() const
{
    // An expression a + b ends up as {"source": {"expression": {"_0": "a + b"}}}.
    const QJsonObject sourceObject = source.index() == 0
        ? tagged(QStringLiteral("expression"), std::get<0>(source))
        : tagged(QStringLiteral("aggregate"), std::get<1>(source).toJson());
    return QJsonObject{{QStringLiteral("source"), sourceObject}};
}

FieldComputation FieldComputation::read(const JsonReader &reader)
{
    const JsonReader sourceReader = reader.member(QStringLiteral("source"));
    // Fails when the source names both cases or neither, so a definition cannot be ambiguous.
    const QString caseName = sourceReader.singleCase({QStringLiteral("expression"), QStringLiteral("aggregate")});
    const JsonReader inner = sourceReader.payload(caseName);
    if (caseName == QLatin1String("expression"))
        return makeExpression(inner.string());
    return makeAggregate(Aggregate::read(inner));
}

FieldComputation FieldComputation::fromJson(const QJsonValue &json)
{
    return readDataModelPart([&] { return read(JsonReader(json)); });
}

} // namespace brevastol
