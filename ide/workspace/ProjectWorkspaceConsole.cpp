/*
 * Turns failures and rename results into console messages, and script paths into editor tabs. The
 * showError overloads and showCurrentFailure all end in the BrevastolError version, which records
 * the last error and, when the script position is known, marks it and opens the script's tab
 * through editorTab.
 */
#include "workspace/ProjectWorkspace.h"

#include "FormModel/FormDefinition.h"
#include "Player/SystemChatter.h"
#include "Project/BrevastolProject.h"

namespace brevastol {

void ProjectWorkspace::showError(const BrevastolError &error)
{
    setLastError(error);
    appendConsole(ConsoleMessage::Kind::error, error.description());
    // Marking a script takes both file and line; without either, the error appears only as the
    // last error and in the console.
    if (!error.scriptFile() || !error.scriptLine())
        return;
    const QString &file = *error.scriptFile();
    QMap<QString, int> locations = errorLocations();
    // Keyed by script path, so a newer error replaces the file's earlier one. The message below
    // uses the same key to stay paired with its line.
    locations.insert(file, *error.scriptLine());
    setErrorLocations(std::move(locations));
    QMap<QString, QString> messages = errorMessages();
    messages.insert(file, error.englishMessage());
    setErrorMessages(std::move(messages));
    if (const std::optional<EditorTab> tab = editorTab(file))
        openTab(*tab);
}

void ProjectWorkspace::showError(const std::exception &error)
{
    // The cast keeps the script file and line, which a new error built from what() would lose.
    if (const auto *own = dynamic_cast<const BrevastolError *>(&error))
        showError(*own);
    else
        showError(BrevastolError(QString::fromUtf8(error.what())));
}

// Must be called from inside a catch block: rethrowing with no exception in flight ends the
// program.
void ProjectWorkspace::showCurrentFailure()
{
    try {
        throw;
    } catch (const std::exception &error) {
        showError(error);
    } catch (...) {
        showError(BrevastolError(QStringLiteral("An unknown error occurred.")));
    }
}

std::optional<EditorTab> ProjectWorkspace::editorTab(const QString &forScriptPath) const
{
    // "forms/Main/open" gives the form script "open" of "Main". Prefixed paths are mapped by shape
    // alone, without checking that the script exists.
    const QStringList parts = forScriptPath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.size() == 2 && parts[0] == QLatin1String("app"))
        return EditorTab::script(parts[1]);
    if (parts.size() == 2 && parts[0] == QLatin1String("menus"))
        return EditorTab::menuScript(parts[1]);
    if (parts.size() == 3 && parts[0] == QLatin1String("forms"))
        return EditorTab::formScript(parts[1], parts[2]);
    if (parts.size() == 3 && parts[0] == QLatin1String("tables"))
        return EditorTab::tableScript(parts[1], parts[2]);
    // A running application may name a script by its file name alone.
    if (applicationScripts().contains(forScriptPath))
        return EditorTab::script(forScriptPath);
    // If several forms use the same file name, the first one met in iteration order wins.
    for (auto it = forms().cbegin(); it != forms().cend(); ++it) {
        if (it.value().eventFileNames().contains(forScriptPath))
            return EditorTab::formScript(it.key(), forScriptPath);
    }
    return std::nullopt;
}

void ProjectWorkspace::reportRename(const SchemaRename::Report &report, const QString &from, const QString &to)
{
    const qsizetype changed = report.changed.size();
    // Both names go into one arg() call, so a "%2" inside the old name is not taken for a
    // placeholder.
    QString summary = QStringLiteral("Renamed “%1” to “%2”").arg(from, to);
    if (changed > 0)
        summary += QStringLiteral(" and updated %1 reference%2.").arg(changed).arg(changed == 1 ? "" : "s");
    else
        summary += QStringLiteral(" — nothing else named it.");
    appendConsole(ConsoleMessage::Kind::information, summary);

    const qsizetype mentions = report.toCheck.size();
    if (mentions == 0)
        return;
    appendConsole(ConsoleMessage::Kind::warning,
                  QStringLiteral("%1 script mention%2 “%3” where a rewrite would have been a guess — click to open:")
                      .arg(mentions)
                      .arg(mentions == 1 ? "" : "s")
                      .arg(from));
    for (const QString &entry : report.toCheck) {
        QStringList pieces = entry.split(QLatin1Char(':'), Qt::SkipEmptyParts);
        if (pieces.size() < 2)
            continue;
        bool isNumber = false;
        const int line = pieces.takeLast().toInt(&isNumber);
        if (!isNumber)
            continue;
        appendConsole(ConsoleMessage::Kind::warning, QStringLiteral("    ") + entry,
                      ConsoleMessage::Place{pieces.join(QLatin1Char(':')), line});
    }
}

} // namespace brevastol
