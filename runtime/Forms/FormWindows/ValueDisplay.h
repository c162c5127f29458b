#pragma once

#include "Schema/Field.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace brevastol {

class FormValue;
struct FormDefinition;
struct FormObject;
struct Schema;

// How the objects of a form window turn their values into text and typed text back
// into numbers: numbers and money in the user's locale, dates in its abbreviated form.
// Everything follows the locale of the moment (QLocale's default), so a change of it
// shows at the next drawing.
namespace ValueDisplay {

// What a number field shows and reads: money in the locale's currency, or a plain
// grouped number, with exactly this many fraction digits.
struct NumberFormat {
    bool isMoney = false;
    int fractionDigits = 0;
    bool operator==(const NumberFormat &) const = default;
};

// The field the object's binding reaches from the form's bound table; none without a
// binding or bound table, or for a path that leads nowhere.
std::optional<Field> boundField(const FormObject &object, const FormDefinition &form, const Schema &schema);
// Money when the object says so, or whenever it is bound to an amount field.
bool isMoney(const FormObject &object, const std::optional<Field> &boundField);
// The bound field's scale when it is a decimal or an amount; none otherwise.
std::optional<qint64> boundFieldScale(const std::optional<Field> &boundField);

// A number field's format: money with the bound scale (2 without one), else the bound
// scale, else the object's decimals, else whole numbers.
NumberFormat numberFieldFormat(const FormObject &object, const std::optional<Field> &boundField);
QString text(double number, const NumberFormat &format);
// Reads what was typed in that format's locale, with or without the currency sign and
// with or without grouping; keeps every digit typed. None for anything else.
std::optional<double> parse(const QString &typed, const NumberFormat &format);
// The currency of the user's locale ("EUR" when it has none), with exactly those digits.
QString money(double number, int fractionDigits);
// The day in the locale's abbreviated form, without the time of day. A date field's
// day is kept as midnight UTC, so it is shown in UTC; every other moment in the user's
// time zone.
QString abbreviatedDate(const QDateTime &moment, bool inUtc);

// What a label shows of the object's value: a text as it is; a number (a yes/no as 1 or
// 0) as money, with the bound scale or the object's decimals, else as its plain digits;
// a date abbreviated; anything else (nothing included) as "".
QString displayedText(const FormValue &value, const FormObject &object, const std::optional<Field> &boundField);
// The value's plain description: a text as it is, a number as plain digits, a yes/no as
// "true" or "false", a date as "yyyy-MM-dd HH:mm:ss +0000"; none when that is empty or
// there is no such description.
std::optional<QString> displayedTextOrNil(const FormValue &value);
// The value read as a number (0 when it is none), grouped, with `decimals` digits (0 when unset).
QString formattedNumber(const FormValue &value, const std::optional<qint64> &decimals);

} // namespace ValueDisplay

} // namespace brevastol
