#pragma once

#include "movein/MoveInSheetState.h"

#include <QDialog>
#include <QList>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace brevastol {

class ProjectWorkspace;

// Turns one export of another program into a new table: the developer chooses the file,
// edits the analysed columns and the table name, and builds. Closes itself after a
// successful build; the project window follows the workspace's move-in flag.
class MoveInSheet : public QDialog {
    Q_OBJECT
public:
    // Without a picker the sheet asks with an open panel of its own.
    explicit MoveInSheet(ProjectWorkspace &workspace, QWidget *parent = nullptr,
                         MoveInSheetState::FilePicker picker = {});

    MoveInSheetState &state() { return m_state; }
    QPushButton *chooseButton() const { return m_choose; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *buildButton() const { return m_build; }
    QLineEdit *tableNameField() const { return m_tableName; }
    // The visible text of every label in the content, in order; what a reader of the sheet sees.
    QStringList contentTexts() const;

    void chooseFile();
    void buildTableAndImport();

private:
    std::optional<QString> askForFile();
    void rebuildContent();
    void refresh();
    QWidget *guidance();
    QWidget *analysisView();
    QWidget *columnRow(qsizetype index);

    ProjectWorkspace &m_workspace;
    MoveInSheetState m_state;
    QScrollArea *m_scroll = nullptr;
    QPushButton *m_choose = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_build = nullptr;
    QLineEdit *m_tableName = nullptr;
    QLabel *m_counts = nullptr;
    QLabel *m_nameTaken = nullptr;
    QLabel *m_columnCount = nullptr;
    QVBoxLayout *m_preview = nullptr;
    QVBoxLayout *m_problems = nullptr;
    QList<QWidget *> m_rows;
    QList<QLabel *> m_wasNotes;
    QWidget *m_errorLine = nullptr;
};

} // namespace brevastol
