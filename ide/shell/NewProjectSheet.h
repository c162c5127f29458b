#pragma once

#include "shell/NewProjectRequest.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace brevastol {

class ApplicationController;
class EditorShell;

// The sheet that creates an empty project: its name, its bundle identifier (suggested
// from the name until the developer types one) and the folder it goes into. "Create"
// makes the project through the controller, which explains a refusal in an alert and
// leaves the sheet open with what was typed.
class NewProjectSheet : public QDialog {
    Q_OBJECT
public:
    NewProjectSheet(ApplicationController &controller, NewProjectRequest request, QWidget *parent = nullptr);

    const NewProjectRequest &request() const { return m_request; }
    QLineEdit *nameField() const { return m_name; }
    QLineEdit *identifierField() const { return m_identifier; }
    const QString &location() const { return m_location; }
    void setLocation(const QString &folder);
    EditorShell *shell() const { return m_shell; }

    // Where a new project goes when the developer does not choose: beside the newest
    // recent project, else in Documents, else in the home folder.
    static QString defaultLocation(const QStringList &recentProjects);

    // Creates the project; false when the controller refused it.
    bool create();
    void chooseLocation();

signals:
    // The folder of the project just created and opened.
    void created(const QString &folder);

private:
    void refresh();

    ApplicationController &m_controller;
    NewProjectRequest m_request;
    QString m_location;
    bool m_identifierEdited = false;
    EditorShell *m_shell = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_identifier = nullptr;
    QLabel *m_locationLabel = nullptr;
};

} // namespace brevastol
