#pragma once

#include "build/ApplicationIcon.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QString>
#include <optional>

namespace brevastol {

class ProjectWorkspace;

// What the application icon wells show and do, without a window: the icon each product
// will be built with, the pictures the developer gives them, and the one line of advice
// the last picture action left. The pictures live in the project's assets and are named in
// its settings, which are changed in place; every change raises the workspace's settings
// generation and marks the project edited, and nothing here saves.
class IconWellModel : public QObject {
    Q_OBJECT
public:
    explicit IconWellModel(ProjectWorkspace &workspace, QObject *parent = nullptr);

    ProjectWorkspace &workspace() const { return m_workspace; }

    // "single", "client" or "server": the word an asset name is made with.
    static QString kindName(ApplicationIcon kind);
    // "AppIcon-‹kind›-‹base with spaces as hyphens›.‹extension in small letters›"; a file
    // without extension gives a name ending in ".".
    static QString assetName(ApplicationIcon kind, const QString &fileName);

    // The asset name the settings give the kind's picture.
    std::optional<QString> iconFile(ApplicationIcon kind) const;
    bool hasAnyPicture() const;
    // The switch: whether pictures are set into the rounded icon shape (absent reads as on).
    bool appliesIconShape() const;
    void setAppliesIconShape(bool applies);

    // The icon the build gives the kind, 1024 pixels; drawn once per settings generation.
    QImage icon(ApplicationIcon kind) const;

    // Reads the file, judges it and stores its bytes unchanged as the kind's picture. A
    // file that cannot be read, or whose bytes make no picture, leaves everything as it
    // was and says so in the problem line.
    void usePicture(ApplicationIcon kind, const QString &path);
    // Drops the kind's picture: the build gives it the standard icon again.
    void useStandardIcon(ApplicationIcon kind);
    void setIconFile(ApplicationIcon kind, const std::optional<QString> &name);

    // The advice or failure of the last picture action of any well.
    const std::optional<QString> &problem() const { return m_problem; }

signals:
    // The settings, the assets or the problem line changed.
    void changed();

private:
    void setProblem(std::optional<QString> problem);
    void settingsChanged();

    ProjectWorkspace &m_workspace;
    std::optional<QString> m_problem;
    mutable QHash<int, QImage> m_icons;
    mutable qint64 m_iconsGeneration = -1;
};

} // namespace brevastol
