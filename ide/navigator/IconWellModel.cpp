/*
 * Manages the pictures of the application icons, kept as bytes in the project's assets and as
 * names in its settings. A new picture is read, judged and stored by usePicture(), then named
 * through setIconFile(), which ends in settingsChanged(). That raises the workspace's settings
 * generation, the number that tells icon() when its cached images are out of date. A change to
 * settings or assets that bypasses the generation would therefore leave old icons on show.
 */
#include "navigator/IconWellModel.h"

#include "Project/BrevastolProject.h"
#include "Project/ProjectSettings.h"
#include "Support/RuntimeText.h"
#include "workspace/ProjectWorkspace.h"

#include <QFile>
#include <QFileInfo>

namespace brevastol {

namespace {

// Returns a reference into the settings, so the caller can assign through it; it must not be kept
// beyond the settings' life.
std::optional<QString> &pictureField(ProjectSettings &settings, ApplicationIcon kind)
{
    switch (kind.variant()) {
    case ApplicationIcon::Variant::client:
        return settings.clientIconFile;
    case ApplicationIcon::Variant::server:
        return settings.serverIconFile;
    case ApplicationIcon::Variant::single:
        break;
    }
    return settings.iconFile;
}

} // namespace

IconWellModel::IconWellModel(ProjectWorkspace &workspace, QObject *parent) : QObject(parent), m_workspace(workspace)
{
    // Signal is joined to signal, so settings changes made elsewhere reach the wells too, and the
    // setters here need not emit changed() themselves.
    connect(&workspace, &ProjectWorkspace::settingsGenerationChanged, this, &IconWellModel::changed);
}

QString IconWellModel::kindName(ApplicationIcon kind)
{
    switch (kind.variant()) {
    case ApplicationIcon::Variant::client:
        return QStringLiteral("client");
    case ApplicationIcon::Variant::server:
        return QStringLiteral("server");
    case ApplicationIcon::Variant::single:
        break;
    }
    return QStringLiteral("single");
}

QString IconWellModel::assetName(ApplicationIcon kind, const QString &fileName)
{
    // The base is everything before the last dot, as the extension is everything after
    // it; a name without a dot is all base and keeps an empty extension.
    const QString last = QFileInfo(fileName).fileName();
    // For the client, "My Logo.v2.PNG" splits into "My Logo.v2" and "png" and gives
    // "AppIcon-client-My-Logo.v2.png".
    const qsizetype dot = last.lastIndexOf(QLatin1Char('.'));
    QString base = dot < 0 ? last : last.left(dot);
    const QString extension = dot < 0 ? QString() : last.mid(dot + 1).toLower();
    base.replace(QLatin1Char(' '), QLatin1Char('-'));
    return QStringLiteral("AppIcon-") + kindName(kind) + QLatin1Char('-') + base + QLatin1Char('.') + extension;
}

std::optional<QString> IconWellModel::iconFile(ApplicationIcon kind) const
{
    return kind.pictureName(m_workspace.project().settings);
}

bool IconWellModel::hasAnyPicture() const
{
    for (const ApplicationIcon &kind : ApplicationIcon::allCases())
        if (iconFile(kind))
            return true;
    return false;
}

bool IconWellModel::appliesIconShape() const
{
    return m_workspace.project().settings.appliesIconShape();
}

void IconWellModel::setAppliesIconShape(bool applies)
{
    // The value is not compared with the old one, so setting the same value again still marks the
    // project as edited.
    m_workspace.project().settings.setAppliesIconShape(applies);
    settingsChanged();
}

QImage IconWellModel::icon(ApplicationIcon kind) const
{
    // Framing a picture blurs a 1024-pixel shadow; a paint must not redo that.
    if (m_iconsGeneration != m_workspace.settingsGeneration()) {
        // The images of all kinds go together, as the generation does not tell which one changed.
        // This must come before the lookup below, or an outdated image would be returned.
        m_icons.clear();
        m_iconsGeneration = m_workspace.settingsGeneration();
    }
    const int key = int(kind.variant());
    if (const auto found = m_icons.constFind(key); found != m_icons.constEnd())
        return found.value();
    const BrevastolProject &project = m_workspace.project();
    const QImage image = kind.image(project.settings, project.assets);
    m_icons.insert(key, image);
    return image;
}

void IconWellModel::usePicture(ApplicationIcon kind, const QString &path)
{
    const QString fileName = QFileInfo(path).fileName();
    QFile file(path);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    // The error check covers both a file that did not open and a read that broke off, so partial
    // bytes are not decoded. The early return below comes before settings or assets are touched.
    const QImage picture = file.error() == QFileDevice::NoError ? ApplicationIcon::picture(bytes) : QImage();
    if (picture.isNull()) {
        setProblem(T(QStringLiteral("“%@” could not be read as an image."), fileName));
        return;
    }
    // The advice does not hold the picture back: it is stored whatever is said about it.
    setProblem(ApplicationIcon::iconAdvice(picture));

    const QString name = assetName(kind, fileName);
    BrevastolProject &project = m_workspace.project();
    // A picture under a new name would leave the old asset behind unnamed, so that one is removed:
    // "logo2.png" after "logo.png" drops "AppIcon-single-logo.png".
    if (const std::optional<QString> previous = iconFile(kind); previous && *previous != name)
        project.assets.remove(*previous);
    project.assets.insert(name, bytes);
    // Naming comes last because it announces the change, and a listener that then asks for the
    // icon needs the bytes in place.
    setIconFile(kind, name);
}

void IconWellModel::useStandardIcon(ApplicationIcon kind)
{
    // The old name must be read before setIconFile() clears it, or the asset could no longer be
    // found.
    if (const std::optional<QString> previous = iconFile(kind))
        m_workspace.project().assets.remove(*previous);
    setProblem(std::nullopt);
    setIconFile(kind, std::nullopt);
}

void IconWellModel::setIconFile(ApplicationIcon kind, const std::optional<QString> &name)
{
    // Only the name is set here; storing or removing the asset is left to the caller.
    pictureField(m_workspace.project().settings, kind) = name;
    settingsChanged();
}

void IconWellModel::setProblem(std::optional<QString> problem)
{
    // Unchanged text sends no signal, which spares the wells a needless refresh.
    if (problem == m_problem)
        return;
    m_problem = std::move(problem);
    emit changed();
}

void IconWellModel::settingsChanged()
{
    m_workspace.setSettingsGeneration(m_workspace.settingsGeneration() + 1);
    m_workspace.markProjectEdited();
}

} // namespace brevastol
