#pragma once

#include "Schema/Schema.h"

#include <QString>

namespace brevastol {

// Reading a table of the data model in place, for paths that run on every query: the
// Schema lookups hand out copies, and copying a table copies each of its fields.
namespace TableLookup {

// The first table of that name in data model order (names compared as Schema does);
// null when there is none. Valid while the data model is neither changed nor destroyed.
const Table *named(const Schema &schema, const QString &name);

// The columns of Schema::allColumns, in the same order, each handed to `visit`.
template <typename Visit>
void forEachColumn(const Table &table, Visit &&visit)
{
    if (table.managedByRelationship) {
        for (const Field &field : table.fields)
            visit(field);
        return;
    }
    for (const Field &field : Schema::systemFields())
        visit(field);
    for (const Field &field : table.fields) {
        // A table that lists a field called, say, "revision" still has one revision column.
        if (!Schema::systemFieldNames().contains(field.name))
            visit(field);
    }
}

} // namespace TableLookup

} // namespace brevastol
