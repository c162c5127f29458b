#pragma once

#include <QString>
#include <optional>

namespace brevastol {

// Recognises the lines the system's own logging writes into a child's output (date, time
// with fractional seconds and zone offset, process name, [pid:tid], body), so that the
// console can tell them from what the application itself printed.
namespace SystemChatter {

// The pattern, exactly as the console's filters expect it.
QString pattern();
// The body of a system log line with white space trimmed at both ends, or nothing when the
// line is not one or its body is empty.
std::optional<QString> body(const QString &line);
bool isChatter(const QString &line);

} // namespace SystemChatter

} // namespace brevastol
