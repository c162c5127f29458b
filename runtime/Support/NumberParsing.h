#pragma once

#include <QString>
#include <optional>

namespace brevastol {

// Numbers written by other programs or typed by people: a plain C-locale number
// first, else digits with grouping marks, a decimal comma or currency signs. The
// process locale never takes part.
namespace NumberParsing {

std::optional<double> parse(const QString &text);

// The whole text as the C library reads a floating-point number in the C locale:
// no leading white space, nothing left over.
std::optional<double> wholeNumber(const QString &text);

} // namespace NumberParsing

} // namespace brevastol
