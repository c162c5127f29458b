/*
 * Turns a stored find into a Query, a one-line summary and JSON, and builds it again from JSON.
 * Reading goes down the tree: fromJson makes a JsonReader, and SavedSearch::read leads through
 * Block::read and Rule::read to Value::read. A JsonReader::Failure raised on the way passes up
 * untouched until fromJson turns it into a BrevastolError. query and summary both take their rules
 * from usableRules, so the summary counts the conditions the query asks for. toJson does not
 * filter, so a half-filled rule is still there after saving and reading.
 */
#include "Data/Presets/SavedSearch.h"

#include "Schema/JsonReader.h"
#include "Support/BrevastolError.h"

#include <QJsonArray>
#include <QLocale>
#include <cmath>

namespace brevastol {

namespace {

// Part of the stored format: with another spelling here, new files would no longer match those
// already saved.
const QString payloadKey = QStringLiteral("_0");

// These spellings are stored too and have to agree with caseNames and with the comparisons in
// Value::read. none leaves the switch and gets its name from the last line.
QString caseName(SavedSearch::Value::Kind kind)
{
    switch (kind) {
    case SavedSearch::Value::Kind::text: return QStringLiteral("text");
    case SavedSearch::Value::Kind::number: return QStringLiteral("number");
    case SavedSearch::Value::Kind::boolean: return QStringLiteral("boolean");
    case SavedSearch::Value::Kind::date: return QStringLiteral("date");
    case SavedSearch::Value::Kind::none: break;
    }
    return QStringLiteral("none");
}

// Built on first use and kept. A new Kind needs its name here as well, since this list is what
// Value::read hands to singleCase.
const QStringList &caseNames()
{
    static const QStringList names{QStringLiteral("text"), QStringLiteral("number"), QStringLiteral("boolean"),
                                   QStringLiteral("date"), QStringLiteral("none")};
    return names;
}

} // namespace

// MARK: Value

SavedSearch::Value SavedSearch::Value::text(QString value)
{
    Value result;
    result.kind = Kind::text;
    result.textValue = std::move(value);
    return result;
}

SavedSearch::Value SavedSearch::Value::number(double value)
{
    Value result;
    result.kind = Kind::number;
    result.numberValue = value;
    return result;
}

SavedSearch::Value SavedSearch::Value::boolean(bool value)
{
    Value result;
    result.kind = Kind::boolean;
    result.booleanValue = value;
    return result;
}

// Shares textValue with text, so only the kind tells the two apart. The string is not checked for
// being a date.
SavedSearch::Value SavedSearch::Value::date(QString value)
{
    Value result;
    result.kind = Kind::date;
    result.textValue = std::move(value);
    return result;
}

SavedSearch::Value SavedSearch::Value::none()
{
    return Value();
}

bool SavedSearch::Value::operator==(const Value &other) const
{
    // Has to come first: text "1" and date "1" hold the same textValue and still differ.
    if (kind != other.kind)
        return false;
    // Only the field that belongs to the kind counts, so a number 3 with a leftover textValue
    // still equals a plain number 3.
    switch (kind) {
    case Kind::text:
    case Kind::date: return textValue == other.textValue;
    case Kind::number: return numberValue == other.numberValue;
    case Kind::boolean: return booleanValue == other.booleanValue;
    case Kind::none: break;
    }
    return true;
}

bool SavedSearch::Value::isFilledIn() const
{
    switch (kind) {
    case Kind::text: return !textValue.isEmpty();
    // 0 and false are real values to compare with, so neither counts as missing.
    case Kind::number:
    case Kind::boolean:
    case Kind::date: return true;
    case Kind::none: break;
    }
    return false;
}

std::optional<SendableBox> SavedSearch::Value::boxed() const
{
    switch (kind) {
    case Kind::text:
    case Kind::date: return SendableBox(QVariant(textValue));
    case Kind::number: return SendableBox(QVariant(numberValue));
    case Kind::boolean: return SendableBox(QVariant(booleanValue));
    case Kind::none: break;
    }
    return std::nullopt;
}

QString SavedSearch::Value::displayText() const
{
    switch (kind) {
    case Kind::text:
    case Kind::date: return textValue;
    case Kind::boolean: return booleanValue ? QStringLiteral("yes") : QStringLiteral("no");
    case Kind::none: return QString();
    case Kind::number: break;
    }
    // Whole numbers go through qint64, so 3.0 shows as "3" and -0.0 as "0". Casting a double
    // outside the range of qint64 is undefined, so the tests must come before the cast: 1e20 fails
    // the upper bound and 2.5 the trunc test, and both take the last line.
    const double value = numberValue;
    // 2^63 itself does not fit, hence the strict upper bound.
    if (std::isfinite(value) && value == std::trunc(value) && value >= -9223372036854775808.0
        && value < 9223372036854775808.0)
        return QString::number(static_cast<qint64>(value));
    // Shortest text that reads back as the same double; "nan", "inf" and exponent
    // forms for the rest, as the C locale writes them.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QJsonObject SavedSearch::Value::toJson() const
{
    // Stays empty for none; read insists on an object there as well.
    QJsonObject payload;
    switch (kind) {
    case Kind::text:
    case Kind::date: payload.insert(payloadKey, textValue); break;
    case Kind::number: payload.insert(payloadKey, numberValue); break;
    case Kind::boolean: payload.insert(payloadKey, booleanValue); break;
    case Kind::none: break;
    }
    return QJsonObject{{caseName(kind), payload}};
}

SavedSearch::Value SavedSearch::Value::read(const JsonReader &reader)
{
    const QString found = reader.singleCase(caseNames());
    if (found == u"text")
        return text(reader.payload(found).string());
    if (found == u"number")
        return number(reader.payload(found).number());
    if (found == u"boolean")
        return boolean(reader.payload(found).boolean());
    if (found == u"date")
        return date(reader.payload(found).string());
    // Whatever is not one of the four cases above ends here as none, so a name added to caseNames
    // needs its own branch. The object's contents are not looked at: {"none": {"x": 1}} reads as
    // none.
    const JsonReader empty = reader.member(found);
    if (!empty.value().isObject())
        empty.fail(QStringLiteral("Expected an object."));
    return none();
}

// MARK: Rule and Block

bool SavedSearch::Rule::isUsable() const
{
    // The value is not examined when the comparison needs none. An empty text therefore makes a
    // rule unusable only under a comparison that needs a value.
    return !path.isEmpty() && (!comparison.needsValue() || value.isFilledIn());
}

// Does not ask isUsable itself. query calls it only for rules that usableRules let through; any
// other caller has to filter first.
QueryCondition SavedSearch::Rule::condition() const
{
    return QueryCondition::comparison(path, comparison, value.boxed());
}

QJsonObject SavedSearch::Rule::toJson() const
{
    return QJsonObject{{QStringLiteral("path"), path},
                       {QStringLiteral("comparison"), comparison.rawValue()},
                       {QStringLiteral("value"), value.toJson()}};
}

SavedSearch::Rule SavedSearch::Rule::read(const JsonReader &reader)
{
    Rule rule;
    rule.path = reader.string(QStringLiteral("path"));
    const JsonReader comparison = reader.member(QStringLiteral("comparison"));
    const QString operatorText = comparison.string();
    const auto operation = QueryOperator::fromRawValue(operatorText);
    // fail has to leave by throwing, because *operation is read below without another test. It is
    // called on the comparison's own reader, so the failure belongs to that member and not to the
    // rule as a whole.
    if (!operation)
        comparison.fail(QStringLiteral("“%1” is not a comparison.").arg(operatorText));
    rule.comparison = *operation;
    rule.value = Value::read(reader.member(QStringLiteral("value")));
    return rule;
}

QList<SavedSearch::Rule> SavedSearch::Block::usableRules() const
{
    QList<Rule> result;
    for (const Rule &rule : rules) {
        if (rule.isUsable())
            result.append(rule);
    }
    return result;
}

QJsonObject SavedSearch::Block::toJson() const
{
    QJsonArray list;
    for (const Rule &rule : rules)
        list.append(rule.toJson());
    return QJsonObject{{QStringLiteral("rules"), list}};
}

SavedSearch::Block SavedSearch::Block::read(const JsonReader &reader)
{
    return Block(reader.list(QStringLiteral("rules"), &Rule::read));
}

// MARK: Saved search

Query SavedSearch::query() const
{
    // Holds only groups with at least one rule, so every and any below are never given an empty
    // list and rules.first() has something to return.
    QList<QList<Rule>> taking;
    for (const Block &block : blocks) {
        QList<Rule> usable = block.usableRules();
        if (!usable.isEmpty())
            taking.append(std::move(usable));
    }
    QList<QueryCondition> conditions;
    // One block with rules a and b gives the two conditions a, b. Blocks {a, b} and {c} give the
    // single condition any(every(a, b), c). Without a usable rule the list stays empty.
    if (taking.size() == 1) {
        for (const Rule &rule : taking.first())
            conditions.append(rule.condition());
    } else if (taking.size() > 1) {
        QList<QueryCondition> members;
        for (const QList<Rule> &rules : taking) {
            if (rules.size() == 1) {
                members.append(rules.first().condition());
                continue;
            }
            QList<QueryCondition> all;
            for (const Rule &rule : rules)
                all.append(rule.condition());
            members.append(QueryCondition::every(all));
        }
        conditions.append(QueryCondition::any(members));
    }
    // An empty text is passed on as absent; summary makes the same test.
    std::optional<QString> text;
    if (searchText && !searchText->isEmpty())
        text = searchText;
    return Query(table, conditions, orders, std::nullopt, std::nullopt, text);
}

QString SavedSearch::summary(std::optional<qint64> matching, std::optional<qint64> of) const
{
    QStringList parts;
    if (matching && of)
        parts.append(QString::number(*matching) + QStringLiteral(" of ") + QString::number(*of));

    qint64 ruleCount = 0;
    qint64 blockCount = 0;
    for (const Block &block : blocks) {
        // A block without usable rules adds to neither count: three usable rules in one block
        // beside an empty block read "3 conditions", with no mention of blocks.
        const qsizetype usable = block.usableRules().size();
        ruleCount += usable;
        if (usable > 0)
            ++blockCount;
    }
    const bool hasText = searchText && !searchText->isEmpty();
    if (ruleCount > 0) {
        QString part = QString::number(ruleCount) + QStringLiteral(" condition");
        if (ruleCount != 1)
            part += QLatin1Char('s');
        if (blockCount >= 2)
            part += QStringLiteral(" in ") + QString::number(blockCount) + QStringLiteral(" blocks");
        parts.append(part);
    } else if (!hasText) {
        // Left out when there is a text, since the text alone already narrows the find.
        parts.append(QStringLiteral("no conditions — everything"));
    }
    if (hasText)
        parts.append(QStringLiteral("text “") + *searchText + QStringLiteral("”"));
    if (!orders.isEmpty()) {
        QStringList sorted;
        for (const QueryOrder &order : orders)
            sorted.append(order.path + (order.descending ? QStringLiteral(" ↓") : QStringLiteral(" ↑")));
        parts.append(QStringLiteral("sorted by ") + sorted.join(QStringLiteral(", ")));
    }
    return parts.join(QStringLiteral(" · "));
}

QJsonObject SavedSearch::toJson() const
{
    QJsonArray blockList;
    for (const Block &block : blocks)
        blockList.append(block.toJson());
    QJsonArray orderList;
    for (const QueryOrder &order : orders)
        orderList.append(order.toJson());
    QJsonObject object{{QStringLiteral("name"), name},
                       {QStringLiteral("table"), table},
                       {QStringLiteral("blocks"), blockList},
                       {QStringLiteral("orders"), orderList}};
    // An absent text leaves the key out, while an empty one is written as "". The two stay apart
    // in the file as they do in operator==, although query treats them alike.
    if (searchText)
        object.insert(QStringLiteral("searchText"), *searchText);
    return object;
}

// The first member that fails ends the reading, so a half-read search is never returned and later
// problems go unreported.
SavedSearch SavedSearch::read(const JsonReader &reader)
{
    SavedSearch search;
    search.name = reader.string(QStringLiteral("name"));
    search.table = reader.string(QStringLiteral("table"));
    search.blocks = reader.list(QStringLiteral("blocks"), &Block::read);
    search.orders = reader.list(QStringLiteral("orders"), &QueryOrder::read);
    search.searchText = reader.optionalString(QStringLiteral("searchText"));
    return search;
}

SavedSearch SavedSearch::fromJson(const QJsonValue &json)
{
    try {
        return read(JsonReader(json));
    } catch (const JsonReader::Failure &failure) {
        // Only JsonReader::Failure is translated; other exceptions pass through unchanged.
        throw BrevastolError(QStringLiteral("This saved search could not be read."), {}, failure.description);
    }
}

// Parses the bytes first, inside the same try, so a failure in parsing and one in reading carry
// the same message and differ only in the technical detail.
SavedSearch SavedSearch::fromJson(const QByteArray &bytes)
{
    try {
        return read(JsonReader::parseObject(bytes));
    } catch (const JsonReader::Failure &failure) {
        throw BrevastolError(QStringLiteral("This saved search could not be read."), {}, failure.description);
    }
}

} // namespace brevastol
