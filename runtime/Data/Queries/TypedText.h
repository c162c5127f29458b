#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>

namespace brevastol {

struct Field;

// Text typed straight into a list cell, in the user's own habits (local decimal mark,
// local date forms, a day and month without a year, yes and no as words or symbols),
// read as the script-level value for the cell's field (see FieldCodec).
namespace TypedText {

// The value for the field: an invalid QVariant clears the cell. Refuses text the
// field cannot take with a sentence that shows an example in the user's own format.
QVariant value(const QString &text, const Field &field, const QString &tableName);

// A calendar day typed in any accepted way, as midnight UTC of that day.
std::optional<QDateTime> date(const QString &text);
// A date and time typed in any accepted way; a day alone is midnight UTC of that day.
std::optional<QDateTime> timestamp(const QString &text);

} // namespace TypedText

} // namespace brevastol
