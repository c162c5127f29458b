#pragma once

#include "SQLite/SQLiteValue.h"

#include <QString>
#include <QVariant>
#include <optional>

namespace brevastol {

struct Field;

// The one translation between stored values and script-level values, per field type.
//
// Script-level values are QVariants in the shape the script engine hands them over:
// an invalid QVariant is nothing at all; QVariant::fromValue(nullptr) is the null
// object; bool is a boolean (which also counts as a number); every arithmetic type is
// a number; QString a text; a valid QDateTime a date; QByteArray a byte string;
// StoredFile a stored file; anything else (lists, maps) no field accepts. A whole number
// that comes as an integer type or as a text of digits is stored exactly, also beyond
// the 2^53 up to which a double holds every whole number.
namespace FieldCodec {

// Where a value for a picture or file field comes from. Only a script or a form on
// this computer may name a local file by its path; a text from an import or from a
// client over the network is never read as one, so it cannot pull local files into
// the database.
enum class ValueSource { elsewhere, scriptOrForm };

// The value to store, or a BrevastolError that names the table, the field, what the
// field expects and what it was given.
SQLiteValue storageValue(const QVariant &value, const Field &field, const QString &tableName,
                         ValueSource source = ValueSource::elsewhere);
// The script-level value of a stored value; never fails.
QVariant javaScriptValue(const SQLiteValue &value, const Field &field);

// The scale of amounts, clamped to 0 to 6.
int clampedScale(qint64 scale);
// 10 to the power of the field's clamped scale: the divisor of amounts.
double factor(const Field &field);
// An amount in minor units, worked in decimal so that binary fractions do not leak in
// (12.345 at scale 2 gives 1235). None for a number that is not finite or whose minor
// units lie outside the signed 64-bit range.
std::optional<qint64> minorUnits(double value, qint64 scale);
// The same for a decimal text ("-12.345", "1.5e3"), exactly, whatever its number of digits.
// None for any other text.
std::optional<qint64> exactMinorUnits(const QString &text, qint64 scale);
// Minor units as a decimal text with the scale's places ("-0.05"), exact at any size.
QString amountText(qint64 units, qint64 scale);

QVariant nullObject();
bool isNullObject(const QVariant &value);
// A value as the refusal sentences describe it ("the text “abc”", "the value 2.5").
QString describe(const QVariant &value);
// A number written into a text field: whole numbers below 10^15 without a fraction.
QString describeNumber(double number);
// The shortest decimal text that reads back as the same double, 3.0 for whole values.
QString shortestText(double number);
// A stored number or text as text; nothing for bytes and empty values.
std::optional<QString> plainText(const SQLiteValue &value);

} // namespace FieldCodec

} // namespace brevastol
