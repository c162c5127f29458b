/*
 * Builds the request for each standard alert, hands it to the host's runAlert and turns the chosen
 * button's index into the caller's answer. In the yes-or-no questions the consenting button is at
 * index 0, and any other outcome, including no button at all, counts as declining.
 */
#include "Forms/Application/ApplicationDialogs.h"

#include "Support/RuntimeText.h"

namespace brevastol {

void ApplicationDialogs::alert(const QString &message)
{
    runAlert({AlertRequest::Style::informational, message, QString(), {T(QStringLiteral("OK"))}, std::nullopt,
              std::nullopt});
}

void ApplicationDialogs::showError(const QString &message)
{
    runAlert({AlertRequest::Style::warning, message, QString(), {T(QStringLiteral("OK"))}, std::nullopt, std::nullopt});
}

std::optional<qsizetype> ApplicationDialogs::confirm(const QString &message, const QStringList &buttons)
{
    const AlertAnswer answer =
        runAlert({AlertRequest::Style::informational, message, QString(), buttons, std::nullopt, std::nullopt});
    // An index outside the list is dropped, so callers may use the result directly on their
    // buttons. With an empty list no index passes.
    if (answer.button && *answer.button >= 0 && *answer.button < buttons.size())
        return answer.button;
    return std::nullopt;
}

bool ApplicationDialogs::confirm(const QString &message)
{
    // An empty optional differs from 0, so leaving without a button answers false.
    return confirm(message, fallbackConfirmButtons()) == qsizetype(0);
}

std::optional<QString> ApplicationDialogs::prompt(const QString &message, const QString &initialText)
{
    const AlertAnswer answer = runAlert({AlertRequest::Style::warning, message, QString(),
                                         {T(QStringLiteral("OK")), T(QStringLiteral("Cancel"))}, std::nullopt,
                                         initialText});
    if (answer.button == qsizetype(0))
        return answer.text;
    return std::nullopt;
}

ApplicationDialogs::UnsavedChangesAnswer ApplicationDialogs::askAboutUnsavedChanges(const QString &message,
                                                                                    const QString &informativeText)
{
    // Escape chooses index 1, "Keep Editing"; index 0 is marked destructive. The order of the
    // titles and these two indexes have to change together.
    const AlertAnswer answer = runAlert({AlertRequest::Style::warning, message, informativeText,
                                         {T(QStringLiteral("Close and Lose It")), T(QStringLiteral("Keep Editing"))},
                                         qsizetype(1), std::nullopt, qsizetype(0)});
    return answer.button == qsizetype(0) ? UnsavedChangesAnswer::closeAndLoseIt : UnsavedChangesAnswer::keepEditing;
}

std::optional<QString> ApplicationDialogs::chooseFile(const FilePanelRequest &)
{
    return std::nullopt;
}

QStringList ApplicationDialogs::fallbackConfirmButtons()
{
    return {QStringLiteral("OK"), QStringLiteral("Cancel")};
}

} // namespace brevastol
