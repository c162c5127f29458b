#pragma once

#include "Schema/Field.h"

#include <QString>
#include <QVariant>
#include <optional>

namespace brevastol {

class BrevastolRecord;
class RecordSession;

// The value at a property path of a record (fields of its table, or to-one
// relationship names leading to another record and then a field there), as a script
// value, a number or display text. It walks real records through the session, so
// unsaved changes along the way are seen. Nothing here fails: a path that leads
// nowhere gives nothing.
namespace RecordValueReader {

// The script-level value (see FieldCodec); an invalid QVariant when there is none.
QVariant value(const QString &path, BrevastolRecord &record, RecordSession &session);
// Finite numbers and booleans, and texts that are one finite number in the C locale as
// a whole; "nan", "inf" and numbers too large for a double are none.
std::optional<double> number(const QString &path, BrevastolRecord &record, RecordSession &session);
// The value described with the rules of the field the path leads to.
QString text(const QString &path, BrevastolRecord &record, RecordSession &session);

// Display text: dates in the user's numeric style (timestamps with the time of day),
// decimals and amounts with their scale, booleans as Yes or No, whole numbers plain.
QString describe(const QVariant &value, const std::optional<Field> &field = std::nullopt);
// The number in the user's locale with exactly that many fraction digits, rounding
// half to even, grouped.
QString formatted(double number, qint64 decimals);

} // namespace RecordValueReader

} // namespace brevastol
