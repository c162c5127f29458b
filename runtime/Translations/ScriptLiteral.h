#pragma once

#include <QString>

namespace brevastol {

// What a script really holds for a quoted string literal. Sentences are keyed by this
// value, because it is the text that reaches language.text(...) when the script runs.
namespace ScriptLiteral {

// The value of the characters between a literal's quotes, with every escape resolved as
// a script engine resolves it: \n, \t and the other single-letter escapes, \xHH, \uHHHH,
// \u{H…}, old octal escapes, line continuations, and any other escaped character as itself.
QString value(const QString &body);

// Compares by Unicode code point, not by UTF-16 unit, so that every key list sorts
// the same way whatever characters it holds.
bool codePointLess(const QString &a, const QString &b);

} // namespace ScriptLiteral

} // namespace brevastol
