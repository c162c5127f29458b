#pragma once

#include "SQLite/DatabaseKey.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <optional>

namespace brevastol {

class DatabaseSession;
struct Schema;
struct StartingData;

// Makes the starting data a built application ships: one self-contained database
// file with only the rows of the chosen tables and every file those rows refer to
// carried inline, optionally encrypted with the key the application will use.
namespace StartingDataBuilder {

// The bytes of the file, or nothing when the choice ships no data. The development
// database is only read; the file lives in a private temporary folder while it is made.
// Throws BrevastolError.
std::optional<QByteArray> build(DatabaseSession &from, const Schema &schema, const StartingData &choice,
                                const std::optional<DatabaseKey> &key);

// Rows of every visible table by name; a table that cannot be counted counts 0.
QMap<QString, qint64> rowCounts(DatabaseSession &session, const Schema &schema);

} // namespace StartingDataBuilder

} // namespace brevastol
