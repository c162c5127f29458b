#pragma once

#include <QDialog>
#include <optional>

class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;

namespace brevastol {

class EditorShell;
class EmptyStateView;
class ProjectWorkspace;
class SampleDataSheetModel;

// The sheet that fills tables of the development database with sample rows and empties
// them again: the tables with their rows and planned counts, the chosen table's form, a
// preview of its first rows and "Fill". A thin view over SampleDataSheetModel; it stays
// open after a fill or an empty and ends only through "Cancel".
class SampleDataSheet : public QDialog {
    Q_OBJECT
public:
    static constexpr int minimumWidth = 720;
    static constexpr int minimumHeight = 520;

    SampleDataSheet(ProjectWorkspace &workspace, std::optional<QString> initialTable, QWidget *parent = nullptr);

    SampleDataSheetModel &model() const { return *m_model; }
    EditorShell *shell() const { return m_shell; }
    QListWidget *tableList() const { return m_list; }
    QLineEdit *rowsField() const { return m_rows; }
    QToolButton *stepUpButton() const { return m_stepUp; }
    QToolButton *stepDownButton() const { return m_stepDown; }
    QPushButton *noneButton() const { return m_none; }
    QPushButton *emptyButton() const { return m_empty; }
    QPushButton *differentButton() const { return m_different; }
    QLabel *seedLabel() const { return m_seed; }
    QLabel *existingNote() const { return m_existingNote; }
    EmptyStateView *emptyState() const { return m_emptyState; }
    // The preview's cells, row by row, the field names first; empty without a chosen table.
    QList<QStringList> previewTexts() const;

    // The actions of "Fill" and of the destructive "Empty" button.
    void fill();
    void emptyChosen();

private:
    QWidget *makeForm();
    QWidget *makePreview();
    void refresh();
    void refreshList();
    void refreshPreview();
    void step(int direction);
    void takeTypedRows();
    void showProblem();

    ProjectWorkspace &m_workspace;
    SampleDataSheetModel *m_model = nullptr;
    EditorShell *m_shell = nullptr;
    QListWidget *m_list = nullptr;
    QStackedWidget *m_formStack = nullptr;
    EmptyStateView *m_emptyState = nullptr;
    QLineEdit *m_rows = nullptr;
    QToolButton *m_stepUp = nullptr;
    QToolButton *m_stepDown = nullptr;
    QPushButton *m_none = nullptr;
    QLabel *m_existingNote = nullptr;
    QCheckBox *m_pictures = nullptr;
    QCheckBox *m_documents = nullptr;
    QLabel *m_seed = nullptr;
    QPushButton *m_different = nullptr;
    QPushButton *m_empty = nullptr;
    QScrollArea *m_previewArea = nullptr;
    QWidget *m_previewGrid = nullptr;
    QWidget *m_previewStrip = nullptr;
    QStringList m_listedNames;
    bool m_refreshing = false;
    bool m_typing = false;
};

} // namespace brevastol
