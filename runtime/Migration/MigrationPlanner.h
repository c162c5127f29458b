#pragma once

#include "Migration/MigrationPlan.h"

namespace brevastol {

struct Schema;

// Compares the data model a database was made with and the target one, and plans
// the steps that turn one into the other. Never touches a database.
namespace MigrationPlanner {

// Tables and fields are the same when their ids are; a table is recognised by its
// name only when no id matches. Throws the data model's circle error when the
// target's tables reference each other in a circle.
MigrationPlan plan(const Schema &current, const Schema &target);

// The literal that fills a required column of this type where a row has no value.
QString fallbackSQL(FieldType type);

} // namespace MigrationPlanner

} // namespace brevastol
