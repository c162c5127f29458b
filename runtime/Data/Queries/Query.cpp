/*
 * Builds queries step by step, where each operation copies the query, changes one part of the copy
 * and returns it, so calls can be chained and a shared base query stays as it was.
 */
#include "Data/Queries/Query.h"

namespace brevastol {

Query::Query(QString table, QList<QueryCondition> conditions, QList<QueryOrder> orders, std::optional<qint64> limit,
             std::optional<qint64> offset, std::optional<QString> searchText)
    : table(std::move(table)), conditions(std::move(conditions)), orders(std::move(orders)), limit(limit),
      offset(offset), searchText(std::move(searchText))
{
}

Query Query::searching(const QString &text) const
{
    Query copy = *this;
    copy.searchText = text;
    return copy;
}

Query Query::adding(const QueryCondition &condition) const
{
    // Conditions and orders pile up with further calls, whereas a later limit, offset or search
    // text replaces the earlier one.
    Query copy = *this;
    copy.conditions.append(condition);
    return copy;
}

Query Query::ordered(const QString &path, bool descending) const
{
    Query copy = *this;
    copy.orders.append(QueryOrder(path, descending));
    return copy;
}

Query Query::limited(qint64 count) const
{
    Query copy = *this;
    copy.limit = count;
    return copy;
}

Query Query::skipping(qint64 count) const
{
    Query copy = *this;
    copy.offset = count;
    return copy;
}

} // namespace brevastol
