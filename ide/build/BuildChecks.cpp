// The checks a project passes before a build writes anything.

#include "build/BuildPipeline.h"

#include "FormModel/FormDefinition.h"
#include "Project/BrevastolProject.h"
#include "Support/BrevastolError.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>

namespace brevastol {

// Returns the error rather than throwing it, so that the caller decides what to do with it; check
// throws it. An empty result means the identifier is valid.
std::optional<BrevastolError> BuildPipeline::identifierProblem(const ProjectSettings &settings)
{
    if (ProjectSettings::isValidBundleIdentifier(settings.bundleIdentifier))
        return std::nullopt;
    // White space is taken out of the name so that the suggested identifier holds none: a project
    // called “Corner Shop” is shown “com.yourcompany.CornerShop”.
    QString compact;
    for (const QChar character : settings.name) {
        if (!character.isSpace())
            compact.append(character);
    }
    // The whole sentence is the format: the identifier and the name are the developer's own
    // words and go in as they are.
    return BrevastolError(QStringLiteral("“") + settings.bundleIdentifier
                          + QStringLiteral("” is not a valid identifier. It looks like “com.yourcompany.") + compact
                          + QStringLiteral("”."));
}

// Throws at the first problem, so one attempt reports one thing to put right. The order matters at
// the end: the destination folder is created last, so a project refused by an earlier test leaves
// no new folder behind.
void BuildPipeline::check(const Settings &settings) const
{
    const ProjectSettings &projectSettings = m_project.settings;
    if (const std::optional<QString> problem = ProjectSettings::nameProblem(projectSettings.name))
        throw BrevastolError(*problem);
    if (std::optional<BrevastolError> problem = identifierProblem(projectSettings))
        throw *problem;
    if (m_project.forms.isEmpty())
        throw BrevastolError(
            QStringLiteral("This project has no forms, so the application would have nothing to show."));
    // A project without this script yields an empty string here, so it is refused with the same
    // sentence as a script that lacks the call.
    if (!m_project.applicationScripts.value(QStringLiteral("app.onStart.js")).contains(QStringLiteral("forms.open(")))
        throw BrevastolError(
            QStringLiteral("app.onStart.js does not open a window. Add forms.open(\"…\") — it is the one "
                           "line that decides what the application shows first."));
    if (const std::optional<DebuggerStop> stop = findDebuggerStop())
        throw BrevastolError(stop->path + QStringLiteral(" still stops in the debugger, on line ")
                             + QString::number(stop->line)
                             + QStringLiteral(". A built application has no debugger, so “") + stop->word
                             + QStringLiteral("” there is not a pause — it is “Can’t find variable: ") + stop->word
                             + QStringLiteral("” in front of a customer. Take the line out and build again."));
    const QString player = playerExecutable();
    if (!QFileInfo::exists(player))
        throw BrevastolError(
            QStringLiteral("The application shell is missing from Brevastol itself. It is built and put "
                           "there by the “Install the application shell” build phase, so this means "
                           "that phase did not run — check its output in the build log."),
            {}, player);
    // mkpath also succeeds when the folder already exists, so building again into the same place
    // passes.
    if (!QDir().mkpath(settings.destination))
        throw BrevastolError(QStringLiteral("The folder “%@” could not be created."), {settings.destination});
}

// Returns the first stop found, with its script path, its line counted from 1 and the word that
// check puts into its message; nothing when no script has one.
std::optional<BuildPipeline::DebuggerStop> BuildPipeline::findDebuggerStop() const
{
    // By path, so the same project always names the same line first; an application
    // script wins over a form script of the same path.
    QMap<QString, QString> scripts = m_project.formScripts;
    // The prefix gives application scripts a path of their own among the form scripts:
    // “app.onStart.js” is searched and reported as “app/app.onStart.js”.
    for (auto it = m_project.applicationScripts.constBegin(); it != m_project.applicationScripts.constEnd(); ++it)
        scripts.insert(QStringLiteral("app/") + it.key(), it.value());

    // The character before the word may be neither a dot nor part of a word, so “timer.pause()”
    // and “unpause()” pass while “pause( )” is found. The Unicode option makes “ü” count as a
    // letter; without it “menüpause()” would be reported.
    static const QRegularExpression pause(QStringLiteral(R"((^|[^.\w])pause\s*\(\s*\))"),
                                          QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression debugger(QStringLiteral(R"((^|[^.\w])debugger\s*;)"),
                                             QRegularExpression::UseUnicodePropertiesOption);
    for (auto it = scripts.constBegin(); it != scripts.constEnd(); ++it) {
        const QStringList lines = it.value().split(QLatin1Char('\n'));
        for (qsizetype index = 0; index < lines.size(); ++index) {
            const QString &line = lines.at(index);
            // Only the text before “//” is searched, so a call that has been commented out does
            // not stop the build.
            const qsizetype comment = line.indexOf(QStringLiteral("//"));
            const QString code = comment < 0 ? line : line.left(comment);
            // A quote may hide the words in a string; such lines are left alone rather than
            // refused for text a customer never runs.
            if (code.contains(QLatin1Char('"')) || code.contains(QLatin1Char('\'')))
                continue;
            if (pause.match(code).hasMatch())
                return DebuggerStop{it.key(), int(index + 1), QStringLiteral("pause")};
            if (debugger.match(code).hasMatch())
                return DebuggerStop{it.key(), int(index + 1), QStringLiteral("debugger")};
        }
    }
    return std::nullopt;
}

} // namespace brevastol
