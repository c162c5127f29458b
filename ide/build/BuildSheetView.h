#pragma once

#include "build/BuildPipeline.h"

#include <QDialog>
#include <QList>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace brevastol {

class BuildSheetModel;
class BuildSheetStartingData;
class EditorShell;
class ProjectWorkspace;

// The build sheet: a window-modal 760 × 560 sheet over the project window. Before a build
// it shows the choices (kind, products, languages, package) beside the starting data;
// once a build has begun, the steps as they run with their durations, then the problem or
// the built items with "Show in File Manager" and "Open". A thin view over BuildSheetModel
// and BuildSheetStartingData.
class BuildSheetView : public QDialog {
    Q_OBJECT
public:
    static constexpr int sheetWidth = 760;
    static constexpr int sheetHeight = 560;
    static constexpr int settingsWidth = 400;

    BuildSheetView(ProjectWorkspace &workspace, BuildPipeline::Kind initialKind, bool autostart,
                   BuildPipeline::ShellFolders shell = BuildPipeline::ShellFolders::standard(),
                   QWidget *parent = nullptr);

    BuildSheetModel &model() const { return *m_model; }
    BuildSheetStartingData &startingData() const { return *m_startingData; }
    EditorShell *shell() const { return m_shell; }
    QPushButton *primaryButton() const;
    QPushButton *closeButton() const;
    QPushButton *buildAgainButton() const { return m_buildAgain; }
    // The settings while choosing, the progress column once a build has begun.
    bool showsProgress() const;

    // The texts of the step rows as shown, and their duration badges ("" without one).
    QStringList stepTexts() const;
    QStringList stepDurations() const;
    // Present while the problem box or the result box is shown.
    QWidget *problemBox() const { return m_problemBox; }
    QWidget *resultBox() const { return m_resultBox; }
    QString problemText() const;
    QString problemDetail() const;
    QString resultTitle() const;
    // The buttons of the result's item rows, by their titles, in row order.
    QList<QPushButton *> itemButtons(const QString &title) const;
    QList<QCheckBox *> languageToggles() const { return m_languageToggles; }
    QComboBox *packagePicker() const { return m_package; }
    // The three starting-data tiles (Empty, Chosen, Everything) and the rows of the table list.
    QList<QWidget *> startingDataTiles() const { return m_tiles; }
    QList<QWidget *> tableRows() const;
    // The lines of the box on relationships that point at tables left out.
    QStringList danglingTexts() const;

private:
    QWidget *makeSettings();
    QWidget *makeKindSection();
    QWidget *makeProductsSection();
    QWidget *makeLanguagesSection();
    QWidget *makeReleaseSection();
    QWidget *makeStartingDataPane();
    void refresh();
    void refreshHeader();
    void refreshChoices();
    void refreshStartingData();
    void refreshTableRows();
    void refreshProgress();
    void refreshFooter();
    QWidget *makeResultBox();
    bool eventFilter(QObject *watched, QEvent *event) override;

    ProjectWorkspace &m_workspace;
    BuildSheetModel *m_model = nullptr;
    BuildSheetStartingData *m_startingData = nullptr;
    EditorShell *m_shell = nullptr;
    QLabel *m_badge = nullptr;
    QWidget *m_tookColumn = nullptr;
    QLabel *m_tookText = nullptr;
    QLabel *m_icon = nullptr;
    QStackedWidget *m_middle = nullptr;
    QPushButton *m_buildAgain = nullptr;
    QList<QWidget *> m_kindRows;
    QList<QWidget *> m_productRows;
    QLabel *m_productWarning = nullptr;
    QWidget *m_languagesSection = nullptr;
    QList<QCheckBox *> m_languageToggles;
    QList<QLabel *> m_languageNotes;
    QWidget *m_releaseSection = nullptr;
    QComboBox *m_package = nullptr;
    QLabel *m_computationNote = nullptr;
    QList<QWidget *> m_tiles;
    QWidget *m_tableList = nullptr;
    QVBoxLayout *m_tableRows = nullptr;
    QLabel *m_tableSummary = nullptr;
    QWidget *m_danglingBox = nullptr;
    QVBoxLayout *m_danglingLines = nullptr;
    QWidget *m_informationLine = nullptr;
    QWidget *m_testDataWarning = nullptr;
    QWidget *m_notes = nullptr;
    QVBoxLayout *m_progress = nullptr;
    QWidget *m_stepList = nullptr;
    QVBoxLayout *m_steps = nullptr;
    QPointer<QWidget> m_problemBox;
    QPointer<QWidget> m_resultBox;
    QScrollArea *m_progressScroll = nullptr;
    bool m_refreshing = false;
    bool m_tableListShown = false;
};

} // namespace brevastol
