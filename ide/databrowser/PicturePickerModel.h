#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <optional>

namespace brevastol {

class ProjectWorkspace;

// What the picture picker shows and does, without its widgets: the project's pictures
// (assets whose file type is an image or PDF), the folders that hold them, the ones the
// folder and the search let through, the chosen one, and bringing a picture file into the
// project. Reads the workspace's project at every question and keeps no copy of it; only
// an import changes the project, and saves it.
class PicturePickerModel {
public:
    explicit PicturePickerModel(ProjectWorkspace &workspace);

    // Whether an asset name is a picture: its extension names an image type or PDF.
    static bool isPicture(const QString &assetName);
    // The folders of a name without its file name ("icons/toolbar" for
    // "icons/toolbar/save.pdf"); empty for a name directly in "assets".
    static QString parentFolder(const QString &assetName);
    static QString fileName(const QString &assetName);
    // The asset name a file gets when imported into a folder: spaces become "-".
    static QString assetNameFor(const QString &fileName, const QString &folder);
    // A picture's bytes decoded to fit a box, its proportions kept; PDF shows its first
    // page. A null image when the bytes are no picture this program can show.
    static QImage decode(const QByteArray &bytes, const QString &assetName, const QSize &box);
    // The file name filter of the open dialog: the kinds of picture that can be shown here.
    static QString fileFilter();

    // Every picture of the project, sorted by plain comparison (case-sensitive).
    QStringList pictureNames() const;
    // The empty folder (all pictures), then every folder that directly holds a picture.
    QStringList folders() const;
    // The pictures the folder and the search let through, in the order of pictureNames().
    QStringList visiblePictures() const;

    // The sheet opens on the caller's name: chosen, with its folder selected.
    void open(const std::optional<QString> &assetName);

    const QString &query() const { return m_query; }
    void setQuery(const QString &query) { m_query = query; }
    const QString &folder() const { return m_folder; }
    void setFolder(const QString &folder) { m_folder = folder; }
    const std::optional<QString> &chosen() const { return m_chosen; }
    void setChosen(const std::optional<QString> &chosen) { m_chosen = chosen; }
    const std::optional<QString> &problem() const { return m_problem; }

    // The message of the open dialog: where the picture will go.
    QString importMessage() const;
    // Copies a picture file into the project under the selected folder and saves the
    // project; the new picture becomes the chosen one. A file that cannot be read as a
    // picture, or whose asset name is taken, leaves the project as it was and sets the
    // problem instead. Returns whether the picture was added.
    bool addPicture(const QString &filePath);

private:
    ProjectWorkspace &m_workspace;
    QString m_query;
    QString m_folder;
    std::optional<QString> m_chosen;
    std::optional<QString> m_problem;
};

} // namespace brevastol
