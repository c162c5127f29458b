#pragma once

#include <QPointer>
#include <QWidget>

class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace brevastol {

class ApplicationController;
class NewProjectSheet;
class RecentProjectRow;
class WindowScenes;

// The window the development environment opens with: its mark, "New Project" and "Open
// Project", and beside them the recent projects. It presents the new-project sheet
// whenever the controller holds a new-project request, opens the project the assistant has
// just built, and closes itself whenever it has opened a project. Ctrl+N, Ctrl+O and Ctrl+Q work here as in the project windows.
class WelcomeWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize defaultSize{860, 520};
    static constexpr int recentColumnWidth = 300;

    WelcomeWindow(ApplicationController &controller, WindowScenes &scenes, QWidget *parent = nullptr);

    // Opens the folder's project and its window, then closes this window. A folder that
    // cannot be opened has been explained in an alert, and nothing more happens.
    void openProjectWindow(const QString &folder);

    QPushButton *newProjectButton() const { return m_newProject; }
    QPushButton *openProjectButton() const { return m_openProject; }
    // None while the list of recent projects is empty.
    QWidget *recentColumn() const;
    QList<RecentProjectRow *> recentRows() const;
    // The sheet shown for the controller's request; none when there is no request.
    NewProjectSheet *newProjectSheet() const;

signals:
    // The window has agreed to close; it goes after the current event.
    void closing();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *makeHero();
    QWidget *makeRecentColumn();
    void refreshRecentProjects();
    void refreshNewProjectSheet();
    void openAssistantResult();

    ApplicationController &m_controller;
    WindowScenes &m_scenes;
    QPushButton *m_newProject = nullptr;
    QPushButton *m_openProject = nullptr;
    QWidget *m_divider = nullptr;
    QWidget *m_recentColumn = nullptr;
    QVBoxLayout *m_rows = nullptr;
    QPointer<NewProjectSheet> m_sheet;
};

} // namespace brevastol
