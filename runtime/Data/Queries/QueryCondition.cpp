/*
 * Builds the conditions of a query and compares them; each factory fills only the members its kind
 * uses, and groups hold further conditions, so a comparison of two groups walks down both trees.
 */
#include "Data/Queries/QueryCondition.h"

namespace brevastol {

QueryCondition QueryCondition::comparison(QString path, QueryOperator operation, std::optional<SendableBox> value)
{
    QueryCondition condition;
    condition.kind = Kind::comparison;
    condition.path = std::move(path);
    condition.operation = operation;
    condition.value = std::move(value);
    return condition;
}

QueryCondition QueryCondition::comparison(QString path, QueryOperator operation, QVariant value)
{
    // Boxing first means the condition holds a value even when the QVariant is invalid, unlike the
    // overload above called without one.
    return comparison(std::move(path), operation, SendableBox(std::move(value)));
}

QueryCondition QueryCondition::any(QList<QueryCondition> conditions)
{
    QueryCondition condition;
    condition.kind = Kind::any;
    condition.conditions = std::move(conditions);
    return condition;
}

QueryCondition QueryCondition::every(QList<QueryCondition> conditions)
{
    QueryCondition condition;
    condition.kind = Kind::every;
    condition.conditions = std::move(conditions);
    return condition;
}

bool QueryCondition::operator==(const QueryCondition &other) const
{
    if (kind != other.kind)
        return false;
    if (kind == Kind::comparison)
        return path == other.path && operation == other.operation && value == other.value;
    // Order counts in a group: any of [a, b] is not equal to any of [b, a].
    return conditions == other.conditions;
}

} // namespace brevastol
