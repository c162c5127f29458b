#pragma once

#include "assistant/ExampleLibrary.h"
#include "assistant/NewProjectNaming.h"
#include "shell/NewProjectRequest.h"

#include <QDialog>
#include <optional>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QPushButton;

namespace brevastol {

class ApplicationController;
class WindowScenes;

namespace AssistantViewKit {
class SymbolLabel;
}

// The sheet a new project starts in, for the controller's new-project request: an empty
// project that runs at once, a copy of an example with its data, or a project the assistant
// proposes from a description. It collects the name and the bundle identifier for each and
// will not go on while either is unusable.
//
// "Choose Location…" asks for a folder and makes the empty project or the copy there, then
// announces it and closes; a refusal leaves the sheet open with everything as it was (the
// controller explains a refused empty project in its own alert, the sheet a failed copy in
// "That did not work"). "Continue…" hands name and identifier to a fresh assistant run,
// brings the assistant window forward and closes.
class NewProjectSheet : public QDialog {
    Q_OBJECT
public:
    static constexpr QSize fixedSize{660, 560};

    NewProjectSheet(ApplicationController &controller, WindowScenes &scenes, NewProjectRequest request,
                    QWidget *parent = nullptr);

    const NewProjectRequest &request() const { return m_request; }
    const NewProjectNaming &naming() const { return m_naming; }
    const ExampleLibrary::Example &chosenExample() const { return m_chosenExample; }
    // The failure of the last copy while its alert is shown.
    const std::optional<QString> &problem() const { return m_problem; }

    void chooseWay(NewProjectNaming::Way way);
    void chooseExample(const ExampleLibrary::Example &example);
    // The main button: the folder and the project, or the assistant.
    void goOn();

    // One row per way, in the order of the ways; checked: the way chosen.
    const QList<QAbstractButton *> &wayRows() const { return m_wayRows; }
    // One row per example, in the library's order.
    const QList<QAbstractButton *> &exampleRows() const { return m_exampleRows; }
    QLineEdit *nameField() const { return m_name; }
    QLineEdit *identifierField() const { return m_identifier; }
    QLabel *identifierCaption() const { return m_caption; }
    // The details of the way chosen.
    QWidget *details() const;
    AssistantViewKit::SymbolLabel *privacyLabel() const { return m_privacy; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *mainButton() const { return m_main; }

signals:
    // The folder of the project just made (and, for an empty one, opened).
    void created(const QString &folder);

private:
    QWidget *makeHead();
    QWidget *makeBody();
    QWidget *makeFields(QWidget *parent);
    QWidget *makeDetails(QWidget *parent);
    QWidget *makeFoot();
    void refresh();
    void showProblem(const QString &problem);

    ApplicationController &m_controller;
    WindowScenes &m_scenes;
    NewProjectRequest m_request;
    NewProjectNaming m_naming;
    ExampleLibrary::Example m_chosenExample;
    std::optional<QString> m_problem;

    QList<QAbstractButton *> m_wayRows;
    QList<QAbstractButton *> m_exampleRows;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_identifier = nullptr;
    QLabel *m_caption = nullptr;
    // By way, in the order of the ways; only the chosen way's is shown.
    QList<QWidget *> m_details;
    AssistantViewKit::SymbolLabel *m_privacy = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_main = nullptr;
};

} // namespace brevastol
