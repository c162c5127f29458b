#pragma once

#include "Schema/Relationship.h"

#include <QString>
#include <optional>

namespace brevastol {

// One relationship seen from one of its tables under one property name. The
// schema answers it with Schema::relationshipStep.
struct RelationshipStep {
    Relationship relationship;
    // The property name asked for; the key of a record's relationship cache.
    QString propertyName;
    // True from the "many" side of a one-to-many relationship to its "one" side.
    bool isToOne = false;
    QString targetTable;
    // One-to-many only (from either side): the foreign-key column, which lives in
    // the table on the "many" side.
    std::optional<QString> foreignKeyColumn;

    bool operator==(const RelationshipStep &other) const;
};

} // namespace brevastol
