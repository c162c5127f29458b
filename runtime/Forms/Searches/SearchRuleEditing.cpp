/*
 * Works out what a search rule may offer and turns each edit into a new rule or block. Menu,
 * starting value and editor all follow from the field's type, with a missing field treated as
 * text, so the three agree on how a field is handled. The editing functions take their rule or
 * block by value, change that copy and return it; the caller's original stays untouched until the
 * caller stores the result. No state is kept between calls.
 */
#include "Forms/Searches/SearchRuleEditing.h"

namespace brevastol::SearchRuleEditing {

namespace {

FieldType typeOf(const std::optional<Field> &field)
{
    return field ? field->type : FieldType(FieldType::text);
}

bool isNumeric(FieldType type)
{
    return type == FieldType::integer || type == FieldType::decimal || type == FieldType::amount;
}

// Wider than `isNumeric`: dates, times and timestamps can also be compared by size, so they get
// "at least" and "less than" in the menu.
bool isOrdered(FieldType type)
{
    return isNumeric(type) || type == FieldType::date || type == FieldType::time || type == FieldType::timestamp;
}

} // namespace

// The order of the tests decides the menu: ordered types first, then boolean, and whatever is left
// gets the text comparisons.
QList<QueryOperator> comparisons(const std::optional<Field> &field)
{
    const FieldType type = typeOf(field);
    if (isOrdered(type)) {
        return {QueryOperator::equals,   QueryOperator::notEquals,          QueryOperator::greaterThan,
                QueryOperator::greaterThanOrEqual, QueryOperator::lessThan, QueryOperator::lessThanOrEqual,
                QueryOperator::isEmpty,  QueryOperator::isNotEmpty};
    }
    if (type == FieldType::boolean)
        return {QueryOperator::equals, QueryOperator::notEquals};
    return {QueryOperator::matches, QueryOperator::doesNotMatch, QueryOperator::contains, QueryOperator::beginsWith,
            QueryOperator::equals,  QueryOperator::notEquals,    QueryOperator::isEmpty,  QueryOperator::isNotEmpty};
}

// `matches` reads "is" while `equals` reads "is exactly", so the two stay distinguishable in a
// text field's menu. A value outside the listed cases gives a null string.
QString word(QueryOperator comparison)
{
    switch (comparison) {
    case QueryOperator::equals: return QStringLiteral("is exactly");
    case QueryOperator::notEquals: return QStringLiteral("is not exactly");
    case QueryOperator::greaterThan: return QStringLiteral("greater than");
    case QueryOperator::greaterThanOrEqual: return QStringLiteral("at least");
    case QueryOperator::lessThan: return QStringLiteral("less than");
    case QueryOperator::lessThanOrEqual: return QStringLiteral("at most");
    case QueryOperator::contains: return QStringLiteral("contains");
    case QueryOperator::beginsWith: return QStringLiteral("begins with");
    case QueryOperator::matches: return QStringLiteral("is");
    case QueryOperator::doesNotMatch: return QStringLiteral("is not");
    case QueryOperator::isEmpty: return QStringLiteral("is empty");
    case QueryOperator::isNotEmpty: return QStringLiteral("is not empty");
    }
    return {};
}

// Mirrors the type tests in `valueEditor`, so that a fresh value suits the editor shown for it. A
// time field falls through to text in both.
SavedSearch::Value defaultValue(const std::optional<Field> &field)
{
    const FieldType type = typeOf(field);
    if (isNumeric(type))
        return SavedSearch::Value::number(0);
    if (type == FieldType::date || type == FieldType::timestamp)
        return SavedSearch::Value::date(QString());
    if (type == FieldType::boolean)
        return SavedSearch::Value::boolean(true);
    return SavedSearch::Value::text(QString());
}

// The comparison is asked before the type: a numeric field under a comparison that needs no value
// gets no editor.
ValueEditor valueEditor(const SavedSearch::Rule &rule, const std::optional<Field> &field)
{
    if (!rule.comparison.needsValue())
        return ValueEditor::none;
    const FieldType type = typeOf(field);
    if (isNumeric(type))
        return ValueEditor::number;
    if (type == FieldType::date || type == FieldType::timestamp)
        return ValueEditor::date;
    if (type == FieldType::boolean)
        return ValueEditor::boolean;
    return ValueEditor::text;
}

SavedSearch::Rule choosingField(SavedSearch::Rule rule, const QString &path, const std::optional<Field> &field)
{
    rule.path = path;
    rule.value = defaultValue(field);
    return rule;
}

SavedSearch::Rule choosingComparison(SavedSearch::Rule rule, QueryOperator comparison, const std::optional<Field> &field)
{
    rule.comparison = comparison;
    // A number field holding 5 keeps the 5 when going from `equals` to `greaterThan`. Going to
    // `isEmpty` drops it, and going back to `equals` then starts from 0.
    if (!comparison.needsValue())
        rule.value = SavedSearch::Value::none();
    else if (rule.value.kind == SavedSearch::Value::Kind::none)
        rule.value = defaultValue(field);
    return rule;
}

SavedSearch::Block addingCondition(SavedSearch::Block block, const QStringList &paths)
{
    // `equals` is in all three lists that `comparisons` can return, so the new rule's comparison
    // is on offer whatever type the first path has.
    block.rules.append(SavedSearch::Rule(paths.isEmpty() ? QString() : paths.first(), QueryOperator::equals,
                                         SavedSearch::Value::text(QString())));
    return block;
}

SavedSearch::Block replacingRule(SavedSearch::Block block, qsizetype index, const SavedSearch::Rule &rule)
{
    // With three rules the indexes 0 to 2 are accepted; 3 and -1 return the block unchanged.
    if (index >= 0 && index < block.rules.size())
        block.rules[index] = rule;
    return block;
}

SavedSearch::Block removingRule(SavedSearch::Block block, qsizetype index)
{
    if (index >= 0 && index < block.rules.size())
        block.rules.removeAt(index);
    return block;
}

} // namespace brevastol::SearchRuleEditing
