#pragma once

#include "Data/Queries/QueryOperator.h"
#include "Data/SendableBox.h"

#include <QList>
#include <QString>
#include <optional>

namespace brevastol {

// One condition of a query: a comparison of the value at a property path, or a group
// of conditions of which at least one (any) or all (every) must hold.
struct QueryCondition {
    enum class Kind { comparison, any, every };

    Kind kind = Kind::comparison;
    // comparison only
    QString path;
    QueryOperator operation;
    std::optional<SendableBox> value;
    // any and every only
    QList<QueryCondition> conditions;

    static QueryCondition comparison(QString path, QueryOperator operation,
                                     std::optional<SendableBox> value = std::nullopt);
    static QueryCondition comparison(QString path, QueryOperator operation, QVariant value);
    static QueryCondition any(QList<QueryCondition> conditions);
    static QueryCondition every(QList<QueryCondition> conditions);

    bool operator==(const QueryCondition &other) const;
};

} // namespace brevastol
