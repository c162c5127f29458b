#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace brevastol {

class ProjectWorkspace;

// The sheet that creates an empty form: its name (what scripts open it by), the table
// whose records it shows, if any, and the kind of window it opens in. The workspace adds
// it as one undo step and opens it.
class NewFormSheet : public QDialog {
    Q_OBJECT
public:
    explicit NewFormSheet(ProjectWorkspace &workspace, QWidget *parent = nullptr);

    // The project's rule for a form's name, the same as a rename's: letters and numbers of
    // any script and "_", judged character by character as a reader sees them. Whether
    // another form has the name is the project's to say.
    static bool canCreate(const QString &name);

    QLineEdit *nameField() const { return m_name; }
    // "Nothing" (empty data) first, then a table's singular per row, its name as data.
    QComboBox *tableChoice() const { return m_table; }
    // The window types, each its own value as data.
    QComboBox *windowChoice() const { return m_window; }
    QLabel *explanation() const { return m_explanation; }
    QPushButton *createButton() const { return m_create; }
    QPushButton *cancelButton() const { return m_cancel; }

    // Adds the form, gives it the chosen window, and closes whether or not it was added.
    void create();

private:
    void fillTables();
    void refresh();

    ProjectWorkspace &m_workspace;
    QLineEdit *m_name = nullptr;
    QComboBox *m_table = nullptr;
    QComboBox *m_window = nullptr;
    QLabel *m_explanation = nullptr;
    QPushButton *m_create = nullptr;
    QPushButton *m_cancel = nullptr;
};

} // namespace brevastol
