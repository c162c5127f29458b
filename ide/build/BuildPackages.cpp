// The package of a release build: the applications in one archive to hand out, named after
// the project and its version and placed beside them.

#include "build/BuildPipeline.h"

#include "build/BundleArchive.h"
#include "Project/BrevastolProject.h"
#include "Support/BrevastolError.h"

#include <QDir>
#include <QFileInfo>

namespace brevastol {

std::optional<BrevastolError> BuildPipeline::versionProblem(const QString &version)
{
    // The version becomes part of a file name beside the applications: it must stay one
    // name in that folder and never lead out of it or hide.
    bool control = false;
    QString shown;
    for (const QChar character : version) {
        const bool isControl = character.category() == QChar::Other_Control;
        control = control || isControl;
        shown.append(isControl ? QChar(0xFFFD) : character);
    }
    if (!control && !version.contains(QLatin1Char('/')) && !version.startsWith(QLatin1Char('.'))
        && !version.contains(QStringLiteral("..")))
        return std::nullopt;
    return BrevastolError(QStringLiteral("The version “%@” cannot name the package: a version that goes into a file "
                                         "name has no “/”, no “..” and no control character, and does not begin "
                                         "with a dot. Change it in the project settings."),
                          {shown});
}

QString BuildPipeline::packageFileName(const ProjectSettings &settings, Package package)
{
    return settings.name + QLatin1Char('-') + settings.version
           + (package == Package::tarGz ? QStringLiteral(".tar.gz") : QStringLiteral(".zip"));
}

QString BuildPipeline::package(const QStringList &applications, Package kind) const
{
    if (std::optional<BrevastolError> problem = versionProblem(m_project.settings.version))
        throw *problem;
    const QString path = QDir(QFileInfo(applications.first()).absolutePath())
                             .filePath(packageFileName(m_project.settings, kind));
    // One application is the archive's top entry; several share a folder named after the
    // project, so unpacking them never scatters applications over the receiving folder.
    BundleArchive::write(applications, path,
                         kind == Package::tarGz ? BundleArchive::Format::tarGz : BundleArchive::Format::zip,
                         applications.size() > 1 ? m_project.settings.name : QString());
    return path;
}

} // namespace brevastol
