#pragma once

#include <QVariant>

namespace brevastol {

struct Query;
struct QueryCondition;

// Reads the plain object a script query travels as ({table, conditions, orders, limit,
// search}, already converted by the engine) into a native query. Every script query,
// from the query hooks and from the form lists alike, goes through here.
namespace QueryDescriptor {

// Throws BrevastolError for a value without a text table and for conditions that
// cannot be read; orders that cannot be read are skipped.
Query query(const QVariant &descriptor);
QueryCondition condition(const QVariant &value);
// A record reference ({__recordReference, table, id} with a UUID id) becomes a
// RecordReference; every other value is handed back as it came.
QVariant value(const QVariant &value);

} // namespace QueryDescriptor
} // namespace brevastol
