#pragma once

#include "Forms/Application/WindowSystem.h"
#include "preferences/AISettings.h"
#include "preferences/UpdateCheck.h"
#include "shell/FolderPanel.h"
#include "shell/NewProjectRequest.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace brevastol {

class ApplicationDialogs;
class BrevastolError;
class BrevastolProject;
class ProjectAssistant;
class ProjectWorkspace;
class UpdateWindow;

// The development environment's application-wide state: the open projects (one workspace
// per project folder), the recent project folders and the request for a new project.
// Every window of the program shares the one controller.
//
// A project folder is known by its key, the absolute path with "." and ".." resolved and
// no trailing separator: every path that enters here (an open panel, a recent row, the
// command line, a new project) is turned into its key first, so two spellings of one
// folder are one open project and one recent entry.
//
// A workspace that is let go of is deleted only when the event loop that let go of it has
// returned, so a window closed from inside a nested loop (a paused script, an alert) never
// pulls the workspace from under the code still running in it.
//
// Main thread only.
class ApplicationController : public QObject {
    Q_OBJECT
public:
    // The identifier that names the log folder.
    static inline const QString bundleIdentifier = QStringLiteral("app.brevastol.Brevastol");
    // The per-user setting that holds the recent project folders, newest first.
    static inline const QString recentProjectsKey = QStringLiteral("recentProjects");
    static constexpr qsizetype recentProjectsLimit = 8;

    struct Environment {
        // Alerts.
        std::shared_ptr<ApplicationDialogs> dialogs;
        // Asks for a folder; none: every question is cancelled.
        FolderPanel chooseFolder;
        // Handed to every workspace, for its questions and its work after the current event.
        WindowSystem workspaceWindows;
        // The update feed the checks ask; empty: none is ever asked.
        QUrl updateFeed = UpdateCheck::feedURL();
        // The keyring service of the assistant's keys.
        QString aiKeyService = AISettings::defaultService();
    };

    // Sets the interface texts to English, reads the recent projects, installs the log book
    // at the info level with a start-up line, and sends its warnings and errors to the
    // project windows (LogEntryCenter). Once the event loop runs, it asks the update feed.
    explicit ApplicationController(Environment environment, QObject *parent = nullptr);
    ~ApplicationController() override;

    // The key of a project folder (see above).
    static QString folderKey(const QString &folder);
    // What a project window and the save question call a project: its folder's name without the extension.
    static QString projectName(const QString &folder);

    // The open projects by folder key.
    const QMap<QString, std::shared_ptr<ProjectWorkspace>> &workspaces() const { return m_workspaces; }
    // The folder's workspace, opening the project quietly when it is not open yet; none
    // when the folder cannot be opened.
    std::shared_ptr<ProjectWorkspace> workspace(const QString &folder);
    // Makes sure the folder is open; a folder that cannot be opened is explained in an
    // alert. True when the caller may open its window. An open folder is not read again.
    bool openWorkspace(const QString &folder);
    // Forgets the folder's workspace; saves nothing.
    void closeWorkspace(const QString &folder);
    // Creates an empty project named `name` in the parent folder and opens it; its folder
    // key, or none after an alert that says why.
    std::optional<QString> createEmptyProject(const QString &name, const QString &bundleIdentifier,
                                              const QString &parentFolder);
    // Asks for a project folder; none when the panel is cancelled.
    std::optional<QString> chooseProjectFolder();
    // Asks for any folder; none when the panel is cancelled.
    std::optional<QString> chooseFolder(const FolderPanelRequest &request) const;

    // The recent project folders that still exist, newest first.
    const QStringList &recentProjects() const { return m_recentProjects; }
    void loadRecentProjects();
    void addRecentProject(const QString &folder);
    void removeRecentProject(const QString &folder);

    const std::optional<NewProjectRequest> &newProjectRequest() const { return m_newProjectRequest; }
    void setNewProjectRequest(std::optional<NewProjectRequest> request);

    // The name and identifier the assistant window builds its project with.
    const NewProjectRequest &assistantRequest() const { return m_assistantRequest; }
    void setAssistantRequest(const NewProjectRequest &request);
    // The run the assistant window drives; none before the first and after it has built
    // or been cancelled. A run that is let go of may still be waiting for an answer, which
    // then goes nowhere.
    const std::shared_ptr<ProjectAssistant> &assistant() const { return m_assistant; }
    void setAssistant(std::shared_ptr<ProjectAssistant> assistant);
    // The project folder the assistant has just built, until a window takes it to open it.
    const std::optional<QString> &assistantResult() const { return m_assistantResult; }
    void setAssistantResult(std::optional<QString> folder);

    // A modal warning alert: the error's message, its technical detail below.
    void presentError(const BrevastolError &error);

    // Before a project window closes: with unsaved changes, asks "Save changes to “‹name›”?"
    // and saves when told to. True when the window may close: nothing to save, "Don't
    // Save", or a save that succeeded. "Cancel", any other way out of the alert and a
    // failed save (shown in the console) keep it open.
    bool mayClose(ProjectWorkspace &workspace);
    // Ends whatever of the project is running, before its window goes: a paused script is
    // released and the application under the debugger is stopped.
    static void stopRuns(ProjectWorkspace &workspace);

    ApplicationDialogs *dialogs() const { return m_environment.dialogs.get(); }

    // The assistant's provider settings, the update check and its window, for the life of the program.
    AISettings &ai() { return *m_ai; }
    UpdateCheck &updates() { return *m_updates; }
    UpdateWindow &updateWindow() { return *m_updateWindow; }
    // While a check started by hand runs, its command and button read "Checking…" and are disabled.
    bool isCheckingForUpdate() const { return m_isCheckingForUpdate; }
    // The check started by hand: a skipped build counts again, and the answer is always
    // shown: the update window, "up to date", or why the feed could not be asked.
    void checkForUpdates();
    // The check after launch: shows an offered release, and says nothing otherwise.
    void checkForUpdatesAtLaunch();
    void showUpdateIfAvailable();

signals:
    void workspacesChanged();
    void recentProjectsChanged();
    void newProjectRequestChanged();
    void assistantRequestChanged();
    void assistantChanged();
    void assistantResultChanged();
    void isCheckingForUpdateChanged();

private:
    // A workspace made for the project, deleted after the current event loop has returned.
    std::shared_ptr<ProjectWorkspace> makeWorkspace(BrevastolProject project);
    void storeWorkspace(const QString &key, std::shared_ptr<ProjectWorkspace> workspace);
    QStringList storedRecentProjects() const;
    void storeRecentProjects(const QStringList &paths);
    static void writeStartUpLine();
    void setIsCheckingForUpdate(bool checking);
    void reportHandCheck(const UpdateCheck::Outcome &outcome);

    Environment m_environment;
    QMap<QString, std::shared_ptr<ProjectWorkspace>> m_workspaces;
    QStringList m_recentProjects;
    std::optional<NewProjectRequest> m_newProjectRequest;
    NewProjectRequest m_assistantRequest = NewProjectRequest::standard();
    std::shared_ptr<ProjectAssistant> m_assistant;
    std::optional<QString> m_assistantResult;
    std::unique_ptr<AISettings> m_ai;
    std::unique_ptr<UpdateCheck> m_updates;
    std::unique_ptr<UpdateWindow> m_updateWindow;
    bool m_isCheckingForUpdate = false;
};

} // namespace brevastol
