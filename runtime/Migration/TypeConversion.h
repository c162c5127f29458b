#pragma once

#include "Schema/FieldType.h"

#include <QString>

namespace brevastol {

struct Field;

// The SQL expression that reads a column's stored values as a new field type
// while a table is rebuilt: values that convert arrive converted, values that
// cannot be read as the new type become NULL, and nothing makes the copy fail.
namespace TypeConversion {

// `column` is an SQL expression, normally the quoted source column. Amounts are
// stored in minor units, so a conversion to or from an amount goes through the
// amount's scale (clamped to 0…6); the scale of any other type is not looked at.
QString sql(const QString &column, FieldType from, FieldType to, qint64 fromScale, qint64 toScale);
// The same, with the types and scales of the old and the new field.
QString sql(const QString &column, const Field &from, const Field &to);

} // namespace TypeConversion

} // namespace brevastol
