/*
 * Checks a text by having the engine build an anonymous function from it that is never called, and
 * turns the exception of a failed build into a sentence.
 */
#include "Scripting/Engine/ScriptSyntax.h"

#include "Scripting/Engine/ScriptContext.h"
#include "Scripting/Engine/ScriptString.h"

#include <JavaScriptCore/JavaScript.h>

namespace brevastol {

std::optional<QString> ScriptSyntax::functionBodyProblem(ScriptContext &context, const QString &body)
{
    const ScriptString text(body);
    JSValueRef exception = nullptr;
    const JSObjectRef function =
        JSObjectMakeFunction(context.context(), nullptr, 0, nullptr, text.get(), nullptr, 1, &exception);
    if (function && !exception)
        return std::nullopt;
    if (!exception)
        return QStringLiteral("The engine could not compile it");
    // Turning the exception into text can itself throw, so it gets its own slot; then the fixed
    // sentence is answered instead.
    JSValueRef conversion = nullptr;
    const ScriptString described = ScriptString::adopt(JSValueToStringCopy(context.context(), exception, &conversion));
    if (conversion || described.isNull())
        return QStringLiteral("The engine could not compile it");
    return described.toQString();
}

} // namespace brevastol
