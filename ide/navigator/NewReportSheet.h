#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace brevastol {

class ProjectWorkspace;

// The sheet that creates a report about one table, chosen here once and for all. The
// workspace adds it with the starting bands for the table as one undo step and opens it.
class NewReportSheet : public QDialog {
    Q_OBJECT
public:
    explicit NewReportSheet(ProjectWorkspace &workspace, QWidget *parent = nullptr);

    // A name and a table; the name's characters and whether it is taken are the project's to judge.
    static bool canCreate(const QString &name, const QString &table);

    QLineEdit *nameField() const { return m_name; }
    // The visible tables by their names, the first chosen.
    QComboBox *tableChoice() const { return m_table; }
    QPushButton *createButton() const { return m_create; }
    QPushButton *cancelButton() const { return m_cancel; }

    // Adds the report and closes, whether or not it was added.
    void create();

private:
    void fillTables();
    void refresh();

    ProjectWorkspace &m_workspace;
    QLineEdit *m_name = nullptr;
    QComboBox *m_table = nullptr;
    QPushButton *m_create = nullptr;
    QPushButton *m_cancel = nullptr;
};

} // namespace brevastol
