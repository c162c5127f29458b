#pragma once

#include <QString>

namespace brevastol {

// The program's windows as the menu commands and the welcome window ask for them: the
// welcome window, one window per open project folder, and the end of the program.
class WindowScenes {
public:
    virtual ~WindowScenes() = default;

    // Shows the welcome window, made anew when it was closed, in front.
    virtual void openWelcome() = 0;
    virtual void dismissWelcome() = 0;
    // The window of a project folder the controller holds open: made when there is none,
    // brought to the front otherwise.
    virtual void openProjectWindow(const QString &folder) = 0;
    // Closes the folder's window as its close button does, so an edited project is asked about.
    virtual void closeProjectWindow(const QString &folder) = 0;
    // Shows the one preferences window in front.
    virtual void openPreferences() = 0;
    // Shows the about window in front, made anew when it was closed.
    virtual void openAbout() = 0;
    // Shows the one assistant window in front, with the run the controller holds.
    virtual void openAssistant() = 0;
    // Ends the program once every edited project has been asked about; a cancelled
    // question leaves everything open.
    virtual void quit() = 0;
};

} // namespace brevastol
