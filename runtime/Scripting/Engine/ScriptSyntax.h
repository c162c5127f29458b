#pragma once

#include <QString>
#include <optional>

namespace brevastol {

class ScriptContext;

// Whether a text would compile, asked without running any of it.
namespace ScriptSyntax {

// The engine's sentence when the text is not a complete function body, else nothing. The
// engine compiles the body on its own, so a text that closes the function early and goes
// on ("}); doSomething(); (function() {") is refused rather than taken for two statements
// around a wrapper; nothing of the text runs, and the context has no error pending after.
std::optional<QString> functionBodyProblem(ScriptContext &context, const QString &body);

} // namespace ScriptSyntax

} // namespace brevastol
