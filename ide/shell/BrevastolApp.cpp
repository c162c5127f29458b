/*
 * Holds the program's windows and decides which of them is open from launch to exit. Project
 * windows sit in a map under their folder key, one per folder; the welcome window comes up when
 * launch has no project to show and when the last project window closes. The program ends through
 * quit, which asks about unsaved changes, or terminate, which only logs them; both go through
 * closeEverything and then call exitProgram. Once m_isEnding is set, closing windows no longer
 * bring the welcome window back.
 */
#include "shell/BrevastolApp.h"

#include "Support/Logbook.h"
#include "assistant/AssistantWindow.h"
#include "preferences/PreferencesWindow.h"
#include "preferences/AboutWindow.h"
#include "preferences/WindowFrameGuard.h"
#include "shell/ProjectWindow.h"
#include "shell/WelcomeWindow.h"
#include "workspace/ProjectWorkspace.h"

#include <QCoreApplication>

namespace brevastol {

BrevastolApp::BrevastolApp(ApplicationController::Environment environment, QStringList arguments, QObject *parent)
    : QObject(parent), m_controller(std::move(environment)), m_arguments(std::move(arguments))
{
    exitProgram = [](int status) { QCoreApplication::exit(status); };
    connect(&m_controller, &ApplicationController::assistantResultChanged, this, &BrevastolApp::openAssistantResult);
}

BrevastolApp::~BrevastolApp()
{
    m_isEnding = true;
    // Windows first: they hold the workspaces, which the controller must outlive.
    for (const QPointer<ProjectWindow> &window : std::as_const(m_projectWindows))
        delete window.data();
    delete m_welcome.data();
    delete m_assistant.data();
    delete m_preferences.data();
    delete m_about.data();
}

std::optional<QString> BrevastolApp::openArgument(const QStringList &arguments)
{
    // For the arguments app, --open, /a/b the index is 1 and the result is /a/b; with --open as
    // the last argument there is nothing to return. Only the first --open counts, and the argument
    // after it is taken as it stands.
    const qsizetype at = arguments.indexOf(QStringLiteral("--open"));
    if (at < 0 || at + 1 >= arguments.size())
        return std::nullopt;
    return arguments.at(at + 1);
}

void BrevastolApp::launch()
{
    // A folder that cannot be opened has already been explained in an alert by openWorkspace, and
    // the start goes on to the welcome window.
    if (const std::optional<QString> folder = openArgument(m_arguments); folder && m_controller.openWorkspace(*folder)) {
        openProjectWindow(ApplicationController::folderKey(*folder));
        return;
    }
    openWelcome();
}

WelcomeWindow *BrevastolApp::welcomeWindow() const
{
    return m_welcome;
}

ProjectWindow *BrevastolApp::projectWindow(const QString &folder) const
{
    return m_projectWindows.value(ApplicationController::folderKey(folder));
}

QList<ProjectWindow *> BrevastolApp::projectWindows() const
{
    // The list is a copy, so closeEverything can walk it while closing windows are taken out of
    // the map.
    QList<ProjectWindow *> windows;
    for (const QPointer<ProjectWindow> &window : m_projectWindows) {
        if (window)
            windows.append(window);
    }
    return windows;
}

void BrevastolApp::openWelcome()
{
    if (!m_welcome) {
        m_welcome = new WelcomeWindow(m_controller, *this);
        m_welcome->setAttribute(Qt::WA_DeleteOnClose);
        // A closed window is on its way out: the next request makes a new one.
        connect(m_welcome, &WelcomeWindow::closing, this, [this] { m_welcome = nullptr; });
    }
    m_welcome->show();
    m_welcome->raise();
    m_welcome->activateWindow();
}

void BrevastolApp::dismissWelcome()
{
    if (WelcomeWindow *welcome = m_welcome)
        welcome->close();
}

void BrevastolApp::openProjectWindow(const QString &folder)
{
    // Two spellings of a folder give one key: /a/b and /a/./b lead to the same window, which is
    // then only brought to the front.
    const QString key = ApplicationController::folderKey(folder);
    ProjectWindow *window = m_projectWindows.value(key);
    if (!window) {
        window = new ProjectWindow(m_controller, *this, key);
        // A size or place remembered from another set of screens is brought back on screen.
        WindowFrameGuard::install(window);
        m_projectWindows.insert(key, window);
        connect(window, &ProjectWindow::closing, this, &BrevastolApp::projectWindowClosing);
    }
    window->show();
    window->raise();
    window->activateWindow();
}

void BrevastolApp::openAbout()
{
    if (!m_about)
        m_about = new AboutWindow;
    m_about->show();
    m_about->raise();
    m_about->activateWindow();
}

AboutWindow *BrevastolApp::aboutWindow() const
{
    return m_about;
}

void BrevastolApp::openAssistant()
{
    // Kept once made: closing it is not cancelling, and the run it shows goes on.
    if (!m_assistant)
        m_assistant = new AssistantWindow(m_controller, *this);
    m_assistant->show();
    m_assistant->raise();
    m_assistant->activateWindow();
}

AssistantWindow *BrevastolApp::assistantWindow() const
{
    return m_assistant;
}

void BrevastolApp::openAssistantResult()
{
    // The welcome window takes the project when it is open; it closes itself then.
    const std::optional<QString> folder = m_controller.assistantResult();
    if (!folder || m_welcome)
        return;
    // Cleared before the project opens: should this emit assistantResultChanged, the nested call
    // finds no folder and returns. The local folder is a copy, so clearing leaves it intact.
    m_controller.setAssistantResult(std::nullopt);
    if (m_controller.openWorkspace(*folder))
        openProjectWindow(*folder);
}

void BrevastolApp::closeProjectWindow(const QString &folder)
{
    if (ProjectWindow *window = projectWindow(folder))
        window->close();
}

void BrevastolApp::openPreferences()
{
    // Kept once made: it holds nothing of its own, and reopening finds it where it was.
    if (!m_preferences)
        m_preferences = new PreferencesWindow(m_controller);
    m_preferences->show();
    m_preferences->raise();
    m_preferences->activateWindow();
}

PreferencesWindow *BrevastolApp::preferencesWindow() const
{
    return m_preferences;
}

void BrevastolApp::projectWindowClosing(const QString &folder)
{
    // The map is keyed by folderKey and the folder is used here as it comes, so the signal must
    // carry the key the window was made with.
    m_projectWindows.remove(folder);
    if (!m_isEnding && m_projectWindows.isEmpty() && !m_welcome)
        openWelcome();
}

void BrevastolApp::quit()
{
    if (m_isEnding)
        return;
    // The questions all come before the first window closes: if the second of three is cancelled,
    // all three stay open, though a save made for the first remains.
    for (ProjectWindow *window : projectWindows()) {
        const std::shared_ptr<ProjectWorkspace> &workspace = window->workspace();
        if (!workspace || !workspace->hasUnsavedChanges())
            continue;
        // The question is about this window: it comes to the front first.
        window->raise();
        window->activateWindow();
        if (!m_controller.mayClose(*workspace))
            return;
    }
    closeEverything();
    exitProgram(0);
}

void BrevastolApp::terminate()
{
    if (m_isEnding)
        return;
    for (ProjectWindow *window : projectWindows()) {
        if (window->workspace() && window->workspace()->hasUnsavedChanges())
            Logbook::shared().warning(QStringLiteral("Ended by the system: the unsaved changes of “")
                                          + ApplicationController::projectName(window->folder())
                                          + QStringLiteral("” were not saved."),
                                      QStringLiteral("ide"));
    }
    closeEverything();
    exitProgram(0);
}

void BrevastolApp::closeEverything()
{
    // With the flag still unset, the last project window to close would reach openWelcome through
    // projectWindowClosing. It is not cleared again, so later calls of quit and terminate return
    // at once.
    m_isEnding = true;
    for (ProjectWindow *window : projectWindows())
        window->closeWithoutAsking();
    dismissWelcome();
    if (m_assistant)
        m_assistant->close();
    if (m_preferences)
        m_preferences->close();
}

} // namespace brevastol

#include "moc_BrevastolApp.cpp"
