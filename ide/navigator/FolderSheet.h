#pragma once

#include "navigator/FormFiling.h"

#include <QDialog>
#include <QList>
#include <QMap>
#include <QStringList>

class QLineEdit;
class QPushButton;
class QScrollArea;

namespace brevastol {

class ProjectWorkspace;

// The sheet that puts a table, form or report into a folder of the navigator, or takes it
// out of its folder. It opens holding the item's present folder and offers the folders
// already in use for items of the same kind; only committing changes the workspace.
class FolderSheet : public QDialog {
    Q_OBJECT
public:
    FolderSheet(ProjectWorkspace &workspace, const FormFiling &filing, QWidget *parent = nullptr);

    // The distinct folder names of a folder map, in plain text order.
    static QStringList suggestions(const QMap<QString, QString> &folders);
    // The item's folder in the map of its kind; empty when it has none.
    static QString currentFolder(const ProjectWorkspace &workspace, const FormFiling &filing);

    const FormFiling &filing() const { return m_filing; }
    QLineEdit *field() const { return m_field; }
    // One per suggestion, in order; none without suggestions.
    const QList<QPushButton *> &suggestionButtons() const { return m_suggestions; }
    QScrollArea *suggestionRow() const { return m_suggestionRow; }
    QPushButton *takeOutButton() const { return m_takeOut; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *putButton() const { return m_put; }

    // Files the item under the field's text (trimmed by the workspace; blank takes it out)
    // and closes.
    void commit();
    // Empties the field and commits.
    void takeOut();

private:
    ProjectWorkspace &m_workspace;
    FormFiling m_filing;
    QLineEdit *m_field = nullptr;
    QList<QPushButton *> m_suggestions;
    QScrollArea *m_suggestionRow = nullptr;
    QPushButton *m_takeOut = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_put = nullptr;
};

} // namespace brevastol
