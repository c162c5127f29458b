#pragma once

#include "Data/Queries/QueryCondition.h"
#include "Data/Queries/QueryOrder.h"

#include <QList>
#include <QString>
#include <optional>

namespace brevastol {

// Which records of one table are wanted (conditions, all of which must hold, and an
// optional full-text search), in which order, and which slice of the result. A plain
// value: the builder operations return changed copies and leave the receiver alone.
struct Query {
    QString table;
    QList<QueryCondition> conditions;
    QList<QueryOrder> orders;
    std::optional<qint64> limit;
    std::optional<qint64> offset;
    // Absent: no search. A text without a searchable word finds nothing.
    std::optional<QString> searchText;

    Query() = default;
    explicit Query(QString table, QList<QueryCondition> conditions = {}, QList<QueryOrder> orders = {},
                   std::optional<qint64> limit = std::nullopt, std::optional<qint64> offset = std::nullopt,
                   std::optional<QString> searchText = std::nullopt);

    Query searching(const QString &text) const;
    Query adding(const QueryCondition &condition) const;
    Query ordered(const QString &path, bool descending = false) const;
    Query limited(qint64 count) const;
    Query skipping(qint64 count) const;

    bool operator==(const Query &other) const = default;
};

} // namespace brevastol
