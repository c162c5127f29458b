#pragma once

#include <QDialog>
#include <QMap>
#include <QString>

class QLineEdit;
class QPushButton;

namespace brevastol {

class ProjectWorkspace;
struct FormDefinition;

// The sheet that gives a form a new name, carried through the whole project by the
// workspace. It opens holding the current name, so Return at once renames the form to itself.
class RenameFormSheet : public QDialog {
    Q_OBJECT
public:
    RenameFormSheet(ProjectWorkspace &workspace, const QString &oldName, QWidget *parent = nullptr);

    // Letters, numbers of any script and "_" only, and no other form's name; its own name is fine.
    static bool canRename(const QString &newName, const QString &oldName, const QMap<QString, FormDefinition> &forms);

    QLineEdit *field() const { return m_field; }
    QPushButton *renameButton() const { return m_rename; }

    // Renames, whether or not the workspace accepts it (it shows its own refusal), and closes.
    void rename();

private:
    ProjectWorkspace &m_workspace;
    QString m_oldName;
    QLineEdit *m_field = nullptr;
    QPushButton *m_rename = nullptr;
};

} // namespace brevastol
