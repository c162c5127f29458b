/*
 * Turns a project held in memory into a runtime that can run it. Forms, scripts, assets and the
 * like go into the constructor along with the development database session; the remaining details
 * are set on the finished object before the caller receives sole ownership.
 */
#include "Project/BrevastolProject.h"

#include "Data/DatabaseSession.h"
#include "Forms/Application/ApplicationRuntime.h"
#include "Scripting/Engine/ScriptContext.h"
#include "Support/BrevastolVersion.h"

#include <QDir>
#include <QImage>

namespace brevastol {

std::unique_ptr<ApplicationRuntime> BrevastolProject::makeRuntime() const
{
    // A copy, because the method is const and the project's own map has to stay as it is. The
    // prefix keeps application scripts apart from form scripts in the shared map: “start” is filed
    // as “app/start”, replacing an entry already under that key.
    QMap<QString, QString> scripts = formScripts;
    for (auto it = applicationScripts.constBegin(); it != applicationScripts.constEnd(); ++it)
        scripts.insert(QStringLiteral("app/") + it.key(), it.value());

    std::shared_ptr<DatabaseSession> session = openDevelopmentDatabase();
    // The two folder paths below are only joined from this one; filePath neither creates them nor
    // checks that they exist.
    const QDir development(developmentFolderURL());
    auto runtime = std::make_unique<ApplicationRuntime>(
        std::move(session), forms, std::move(scripts), assets, reports, searches, menuBar, styles,
        development.filePath(QStringLiteral("UserReports")), development.filePath(QStringLiteral("UserSearches")),
        settings.bundleIdentifier, settings.version, settings.variables());

    // An empty optional here means the stored value switched the limit off. When nothing is
    // stored, the settings have already filled in the default.
    runtime->script().setTimeLimit(settings.scriptTimeLimit());
    runtime->setApplicationName(settings.name);
    runtime->setApplicationVersion(settings.version);
    runtime->setApplicationBuild(settings.buildNumber);
    runtime->setApplicationCopyright(settings.copyright);
    runtime->setBuiltWithBrevastol(brevastolVersionOfThisProgram());
    runtime->applicationAboutText = settings.aboutText();
    // An icon that is missing or is no picture leaves the about window with the program's own.
    if (settings.iconFile) {
        if (const auto found = assets.constFind(*settings.iconFile); found != assets.constEnd())
            runtime->iconImage = QImage::fromData(*found);
    }
    return runtime;
}

} // namespace brevastol
