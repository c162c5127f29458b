#pragma once

#include "databrowser/PicturePickerModel.h"

#include <QDialog>
#include <QHash>
#include <QImage>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QListView;
class QListWidget;
class QPushButton;
class QStackedWidget;

namespace brevastol {

class PictureGridModel;
class ProjectWorkspace;

// The sheet in which the developer chooses which of the project's pictures a picture
// object shows, goes back to the bound field's value, or copies a picture file into the
// project. It hands its result back only through the asset name: "Choose" and a double
// click hand back the chosen name, "Use the field's value" hands back none, and Cancel,
// Escape or closing leave it as it was. Thumbnails are decoded at cell size and kept
// while the sheet is open.
class PicturePicker : public QDialog {
    Q_OBJECT
public:
    // Asks for a picture file to import; none when the developer cancels.
    using FileChooser = std::function<std::optional<QString>(QWidget *parent, const QString &message)>;

    PicturePicker(ProjectWorkspace &workspace, const std::optional<QString> &assetName, QWidget *parent = nullptr);

    // Shows the sheet modally and writes the result into the binding. Returns whether it
    // ended with a result (Choose, a double click or "Use the field's value").
    static bool choose(ProjectWorkspace &workspace, std::optional<QString> &assetName, QWidget *parent);

    const PicturePickerModel &model() const { return m_model; }
    const std::optional<QString> &result() const { return m_result; }
    // Replaces the open dialog, for tests.
    void setFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }

    void setQuery(const QString &query);
    void setFolder(const QString &folder);
    void choose(const QString &assetName);
    void chooseCurrent();
    void useFieldValue();
    void addPicture();

    QLineEdit *searchField() const { return m_search; }
    QListWidget *folderList() const { return m_folders; }
    QListView *grid() const { return m_grid; }
    QLabel *emptyTitle() const { return m_emptyTitle; }
    QLabel *emptyHint() const { return m_emptyHint; }
    QLabel *problemLabel() const { return m_problem; }
    QPushButton *addButton() const { return m_add; }
    QPushButton *fieldValueButton() const { return m_fieldValue; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *chooseButton() const { return m_choose; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();
    QImage thumbnail(const QString &assetName);

    ProjectWorkspace &m_workspace;
    PicturePickerModel m_model;
    std::optional<QString> m_result;
    FileChooser m_chooseFile;
    QHash<QString, QImage> m_thumbnails;
    bool m_refreshing = false;

    QLineEdit *m_search = nullptr;
    QListWidget *m_folders = nullptr;
    QWidget *m_folderColumn = nullptr;
    QStackedWidget *m_area = nullptr;
    QListView *m_grid = nullptr;
    PictureGridModel *m_gridModel = nullptr;
    QLabel *m_emptyTitle = nullptr;
    QLabel *m_emptyHint = nullptr;
    QLabel *m_problem = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_fieldValue = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_choose = nullptr;

    friend class PictureGridModel;
};

} // namespace brevastol
