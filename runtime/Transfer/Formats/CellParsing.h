#pragma once

#include "SQLite/SQLiteValue.h"

#include <QString>
#include <optional>

namespace brevastol {

struct Field;

// One imported cell converted for its field, with the sentence an import shows for a
// row it cannot take. The transfer engine calls it for every non-empty cell.
namespace CellParsing {

// `text` is the cell as read, untrimmed; `dateFormat` an optional date pattern the
// user chose for the import. Cells are data: a picture or file cell is base64 content,
// never a path to a local file.
SQLiteValue parse(const QString &text, const Field &field, const QString &tableName,
                  const std::optional<QString> &dateFormat = std::nullopt);

} // namespace CellParsing

} // namespace brevastol
