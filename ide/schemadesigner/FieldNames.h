#pragma once

#include "schemadesigner/FieldBlocks.h"

#include <QStringList>

namespace brevastol {

struct Schema;

// Names for fields the schema designer adds. A record's fields and its relationship
// properties share one namespace, so every name a table's records already use is taken:
// the system columns, all its fields (the relationships' key fields included) and the
// relationship names from its side.
namespace FieldNames {

// "field1", "field2", …: the first that the table does not use yet.
QString newFieldName(const Schema &schema, const QString &tableName);

// One name per blueprint of the block, in order: the blueprint's name when free, else
// that name with 2, 3, … appended; each chosen name is taken for the ones after it.
QStringList blockFieldNames(const Schema &schema, const QString &tableName, const FieldBlocks::Block &block);

} // namespace FieldNames
} // namespace brevastol
