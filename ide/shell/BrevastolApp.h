#pragma once

#include "shell/ApplicationController.h"
#include "shell/WindowScenes.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <optional>

namespace brevastol {

class AboutWindow;
class AssistantWindow;
class PreferencesWindow;
class ProjectWindow;
class WelcomeWindow;

// The development environment as a program: its one controller and its windows, the
// welcome window and one window per open project folder. It starts with the project
// named on the command line ("--open" followed by a folder), else with the welcome window.
//
// The project the assistant builds is opened by the welcome window when it is open, and by
// the program itself otherwise, so a project built while the developer worked elsewhere
// still gets its window.
//
// Closing the last project window brings the welcome window back, so the program always
// shows a window until it is quit: Quit (which first asks about every edited project),
// closing the welcome window while no project is open, or a request to end from the
// system (SIGTERM), which closes everything without asking.
class BrevastolApp : public QObject, public WindowScenes {
    Q_OBJECT
public:
    BrevastolApp(ApplicationController::Environment environment, QStringList arguments, QObject *parent = nullptr);
    ~BrevastolApp() override;

    ApplicationController &controller() { return m_controller; }

    // The folder that follows the first "--open" among the arguments; none without.
    static std::optional<QString> openArgument(const QStringList &arguments);

    // Shows the first window. A project named by "--open" that opens gets its window and
    // no welcome window; one that cannot be opened is explained in an alert, and the
    // welcome window shows. The argument counts only once, at launch.
    void launch();

    // None while the welcome window is closed.
    WelcomeWindow *welcomeWindow() const;
    ProjectWindow *projectWindow(const QString &folder) const;
    QList<ProjectWindow *> projectWindows() const;

    // Ends the program without asking anything: every window closes and unsaved changes
    // are lost (the log says which).
    void terminate();

    // How the program ends; by default the Qt application's event loop is left.
    std::function<void(int status)> exitProgram;

    // WindowScenes
    void openWelcome() override;
    void dismissWelcome() override;
    void openProjectWindow(const QString &folder) override;
    void closeProjectWindow(const QString &folder) override;
    void openPreferences() override;
    // None until it is first opened.
    PreferencesWindow *preferencesWindow() const;
    void openAbout() override;
    // None while the about window is closed.
    AboutWindow *aboutWindow() const;
    void openAssistant() override;
    // None until it is first opened.
    AssistantWindow *assistantWindow() const;
    void quit() override;

private:
    void closeEverything();
    void projectWindowClosing(const QString &folder);
    void openAssistantResult();

    ApplicationController m_controller;
    QStringList m_arguments;
    QPointer<WelcomeWindow> m_welcome;
    QPointer<PreferencesWindow> m_preferences;
    QPointer<AboutWindow> m_about;
    QPointer<AssistantWindow> m_assistant;
    QMap<QString, QPointer<ProjectWindow>> m_projectWindows;
    bool m_isEnding = false;
};

} // namespace brevastol
