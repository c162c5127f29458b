/*
 * Asks the user through the application's dialogs whether a save may overwrite another table's
 * item, and turns a caught exception into text that can be shown.
 */
#include "Forms/Application/EditorNaming.h"

#include "Forms/Application/ApplicationDialogs.h"
#include "Forms/Application/ApplicationRuntime.h"
#include "Support/BrevastolError.h"
#include "Support/RuntimeText.h"

namespace brevastol::EditorNaming {

bool confirmReplacing(ApplicationRuntime &runtime, const QString &name, const QString &otherName,
                      const QString &otherTable)
{
    const std::shared_ptr<ApplicationDialogs> dialogs = runtime.windowSystem().dialogs;
    if (!dialogs)
        return false;
    AlertRequest request;
    request.style = AlertRequest::Style::warning;
    request.message = T(QStringLiteral("Replace “%@”?"), otherName);
    request.informativeText =
        T(QStringLiteral("“%@” of %@ is kept in the same file that “%@” would be saved in. Saving replaces it."),
          otherName, otherTable, name);
    // The two indexes below point into this list, so its order matters: 0 is Replace and 1 is
    // Cancel, and only an answer of 0 lets the save go on.
    request.buttons = {T(QStringLiteral("Replace")), T(QStringLiteral("Cancel"))};
    request.escapeButton = 1;
    request.destructiveButton = 0;
    return dialogs->runAlert(request).button == 0;
}

QString messageOf(const std::exception &error)
{
    // The cast works on the dynamic type, so a BrevastolError caught as a plain std::exception
    // still gives its own message.
    if (const auto *known = dynamic_cast<const BrevastolError *>(&error))
        return known->message();
    return QString::fromUtf8(error.what());
}

} // namespace brevastol::EditorNaming
