/*
 * Holds the program's open workspaces, recent projects and new-project and assistant state, and
 * tells listeners of changes by signals. A folder passes through folderKey first, so relative and
 * absolute spellings of a path meet in one key. Opening or creating a project goes through
 * makeWorkspace and storeWorkspace, which also puts it at the head of the recent list. Failures to
 * open or create become alerts through presentError, except in workspace, which answers null.
 * mayClose settles unsaved changes and stopRuns ends a debug run; closeWorkspace itself does
 * neither.
 */
#include "shell/ApplicationController.h"

#include "Forms/Application/ApplicationDialogs.h"
#include "Project/BrevastolProject.h"
#include "Support/BrevastolError.h"
#include "Support/BrevastolVersion.h"
#include "Support/Logbook.h"
#include "Support/RuntimeText.h"
#include "preferences/UpdateWindow.h"
#include "shell/LogEntryCenter.h"
#include "shell/ShellFeatures.h"
#include "workspace/ProjectWorkspace.h"
#include "workspace/UserDefaults.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSysInfo>
#include <QTimer>

namespace brevastol {

namespace {

const QString logSubsystem = QStringLiteral("ide");

// A failure of the project model as the alert shows it; anything else by its description.
BrevastolError asBrevastolError(const std::exception &failure)
{
    if (const auto *own = dynamic_cast<const BrevastolError *>(&failure))
        return *own;
    // The description goes in as an argument for %@, not as the message pattern itself.
    return BrevastolError(QStringLiteral("%@"), {QString::fromUtf8(failure.what())});
}

// Why a name cannot become the name of the project's folder; none when it can.
std::optional<BrevastolError> folderNameProblem(const QString &name)
{
    if (name.trimmed().isEmpty())
        return BrevastolError(QStringLiteral("A project needs a name."));
    const bool hasControl = std::any_of(name.cbegin(), name.cend(), [](QChar c) { return c.category() == QChar::Other_Control; });
    // Shop/New would become a folder inside another one, and a leading dot would hide the folder
    // on Unix systems.
    if (name.startsWith(QLatin1Char('.')) || name.contains(QLatin1Char('/')) || hasControl)
        return BrevastolError(QStringLiteral("“%@” cannot be the name of a folder. A project’s name may not begin "
                                             "with “.” or hold “/” or control characters."),
                              {name});
    return std::nullopt;
}

} // namespace

// The log is installed and its level set before the first line is written. The key service is
// taken from m_environment because the parameter has been moved from. The recent list is loaded
// before anyone can connect to this object, so it has to be read, not awaited by signal.
ApplicationController::ApplicationController(Environment environment, QObject *parent)
    : QObject(parent), m_environment(std::move(environment)),
      m_ai(std::make_unique<AISettings>(m_environment.aiKeyService)), m_updates(std::make_unique<UpdateCheck>()),
      m_updateWindow(std::make_unique<UpdateWindow>())
{
    RuntimeText::use(RuntimeText::Language::english);
    loadRecentProjects();
    Logbook &logbook = Logbook::shared();
    logbook.install(bundleIdentifier, QStringLiteral("ide"));
    logbook.setLevel(LogLevel::info);
    writeStartUpLine();
    // Made here, on the main thread, before any other thread can log.
    LogEntryCenter::shared();
    logbook.setObserver(&LogEntryCenter::forward);
    // A delay of 0 leaves the check to the event loop, after this constructor has returned.
    if (ShellFeatures::updateCheck)
        QTimer::singleShot(0, this, &ApplicationController::checkForUpdatesAtLaunch);
}

ApplicationController::~ApplicationController()
{
    // The run holds the provider settings, which go before it otherwise.
    m_assistant.reset();
    Logbook::shared().setObserver({});
}

void ApplicationController::writeStartUpLine()
{
    QString host = QSysInfo::machineHostName();
    if (host.isEmpty())
        host = QStringLiteral("?");
    Logbook::shared().info(QStringLiteral("Brevastol ") + brevastolVersionOfThisProgram() + QStringLiteral(" starting on ")
                               + QSysInfo::prettyProductName() + QStringLiteral(" — ") + host + QStringLiteral(", ")
                               + QLocale().name() + QStringLiteral("."),
                           logSubsystem);
}

// Makes the path absolute and removes “..”, doubled and trailing slashes: /work/old/../Shop/
// becomes /work/Shop. Symbolic links are not resolved, so a folder reached through one has a key
// of its own. An empty folder stays empty.
QString ApplicationController::folderKey(const QString &folder)
{
    if (folder.isEmpty())
        return folder;
    return QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

QString ApplicationController::projectName(const QString &folder)
{
    // folderKey has taken a trailing slash away, with which fileName would be empty. The size test
    // below keeps a folder named with the extension alone from ending up with no name.
    QString name = QFileInfo(folderKey(folder)).fileName();
    const QString extension = QLatin1Char('.') + BrevastolProject::fileExtension();
    if (name.endsWith(extension) && name.size() > extension.size())
        name.chop(extension.size());
    return name;
}

std::shared_ptr<ProjectWorkspace> ApplicationController::makeWorkspace(BrevastolProject project)
{
    // deleteLater: the loop that let go of the workspace must have returned before it goes.
    std::shared_ptr<ProjectWorkspace> workspace(new ProjectWorkspace(std::move(project)),
                                                [](ProjectWorkspace *gone) { gone->deleteLater(); });
    workspace->setWindowSystem(m_environment.workspaceWindows);
    return workspace;
}

// The workspace is in the map before the signal, so a listener can look it up at once.
void ApplicationController::storeWorkspace(const QString &key, std::shared_ptr<ProjectWorkspace> workspace)
{
    m_workspaces.insert(key, std::move(workspace));
    emit workspacesChanged();
    addRecentProject(key);
}

// Gives the workspace already open for the folder, so callers share one, and opens it otherwise.
std::shared_ptr<ProjectWorkspace> ApplicationController::workspace(const QString &folder)
{
    const QString key = folderKey(folder);
    if (const auto open = m_workspaces.constFind(key); open != m_workspaces.cend())
        return *open;
    try {
        std::shared_ptr<ProjectWorkspace> opened = makeWorkspace(BrevastolProject::open(key));
        storeWorkspace(key, opened);
        return opened;
    } catch (const std::exception &) {
        // The window says it could not open the folder; no alert.
        return nullptr;
    }
}

// Like workspace, but a failure is shown as an alert and answered with false. A folder that is
// open already counts as success and keeps its place in the recent list.
bool ApplicationController::openWorkspace(const QString &folder)
{
    const QString key = folderKey(folder);
    if (m_workspaces.contains(key))
        return true;
    try {
        storeWorkspace(key, makeWorkspace(BrevastolProject::open(key)));
        return true;
    } catch (const std::exception &failure) {
        presentError(asBrevastolError(failure));
        return false;
    }
}

// Lets go of the map's share only; the workspace lives on while others hold it. An unknown folder
// sends no signal.
void ApplicationController::closeWorkspace(const QString &folder)
{
    if (m_workspaces.remove(folderKey(folder)) > 0)
        emit workspacesChanged();
}

std::optional<QString> ApplicationController::createEmptyProject(const QString &name, const QString &bundleIdentifier,
                                                                 const QString &parentFolder)
{
    // The name becomes a path component: one that would lead elsewhere is refused.
    if (const std::optional<BrevastolError> problem = folderNameProblem(name)) {
        presentError(*problem);
        return std::nullopt;
    }
    // Only the name has been checked; the parent folder is taken as given. The name Shop in /work
    // gives /work/Shop followed by a dot and the extension.
    const QString key = folderKey(QDir(parentFolder).filePath(name + QLatin1Char('.') + BrevastolProject::fileExtension()));
    std::shared_ptr<ProjectWorkspace> workspace;
    try {
        workspace = makeWorkspace(BrevastolProject::create(key, name, bundleIdentifier));
    } catch (const std::exception &failure) {
        presentError(asBrevastolError(failure));
        return std::nullopt;
    }
    const QString next = ShellFeatures::testRuns ? QStringLiteral(" Press ▶︎ to run it, or add your first table on the Schema.")
                                                 : QStringLiteral(" Add your first table on the Schema.");
    // Written before the workspace is stored, so the line is there when listeners hear of it.
    workspace->appendConsole(ConsoleMessage::Kind::information, QStringLiteral("Created “") + name + QStringLiteral("”.") + next);
    storeWorkspace(key, std::move(workspace));
    return key;
}

std::optional<QString> ApplicationController::chooseProjectFolder()
{
    return chooseFolder({QStringLiteral("Choose a Brevastol project folder."), QStringLiteral("Open")});
}

std::optional<QString> ApplicationController::chooseFolder(const FolderPanelRequest &request) const
{
    if (!m_environment.chooseFolder)
        return std::nullopt;
    return m_environment.chooseFolder(request);
}

// --- Recent projects

QStringList ApplicationController::storedRecentProjects() const
{
    const QVariant stored = UserDefaults::standard()->value(recentProjectsKey);
    // The settings file keeps a list of one as a plain text; anything else is no list.
    if (stored.typeId() == QMetaType::QStringList)
        return stored.toStringList();
    if (stored.typeId() == QMetaType::QString)
        return {stored.toString()};
    return {};
}

void ApplicationController::storeRecentProjects(const QStringList &paths)
{
    UserDefaults::standard()->setValue(recentProjectsKey, paths);
}

// Folders that are gone are left out of the shown list but stay in the stored one, so a project on
// a disk that is attached again comes back with a later load.
void ApplicationController::loadRecentProjects()
{
    QStringList existing;
    for (const QString &path : storedRecentProjects()) {
        if (!path.isEmpty() && QFileInfo::exists(path))
            existing.append(path);
    }
    if (existing == m_recentProjects)
        return;
    m_recentProjects = existing;
    emit recentProjectsChanged();
}

void ApplicationController::addRecentProject(const QString &folder)
{
    const QString key = folderKey(folder);
    QStringList paths = storedRecentProjects();
    // Removing first makes this a move to the front, without duplicates. The limit cuts from the
    // far end and counts stored folders that are missing on disk as well.
    paths.removeAll(key);
    paths.prepend(key);
    if (paths.size() > recentProjectsLimit)
        paths.resize(recentProjectsLimit);
    storeRecentProjects(paths);
    loadRecentProjects();
}

void ApplicationController::removeRecentProject(const QString &folder)
{
    QStringList paths = storedRecentProjects();
    paths.removeAll(folderKey(folder));
    storeRecentProjects(paths);
    loadRecentProjects();
}

void ApplicationController::setNewProjectRequest(std::optional<NewProjectRequest> request)
{
    // An equal value sends no signal, so a listener that sets the same value again does not start
    // a loop.
    if (request == m_newProjectRequest)
        return;
    m_newProjectRequest = std::move(request);
    emit newProjectRequestChanged();
}

void ApplicationController::setAssistantRequest(const NewProjectRequest &request)
{
    if (request == m_assistantRequest)
        return;
    m_assistantRequest = request;
    emit assistantRequestChanged();
}

void ApplicationController::setAssistant(std::shared_ptr<ProjectAssistant> assistant)
{
    if (assistant == m_assistant)
        return;
    // The run let go of may be the one whose window is still on the stack: it goes with the
    // last holder, which is that window's content once the event loop has deleted it.
    m_assistant = std::move(assistant);
    emit assistantChanged();
}

void ApplicationController::setAssistantResult(std::optional<QString> folder)
{
    if (folder == m_assistantResult)
        return;
    m_assistantResult = std::move(folder);
    emit assistantResultChanged();
}

// --- Alerts

void ApplicationController::presentError(const BrevastolError &error)
{
    if (!m_environment.dialogs)
        return;
    AlertRequest request;
    request.style = AlertRequest::Style::warning;
    request.message = error.message();
    request.informativeText = error.technicalDetail().value_or(QString());
    m_environment.dialogs->runAlert(request);
}

// True when the workspace may go: nothing unsaved, the changes given up, or a save that worked.
// Without dialogs nobody can be asked, so unsaved changes keep it open.
bool ApplicationController::mayClose(ProjectWorkspace &workspace)
{
    if (!workspace.hasUnsavedChanges())
        return true;
    if (!m_environment.dialogs)
        return false;
    // The order must match the buttons below: the answer is a position, so 1 is Don’t Save.
    enum Answer { save, dontSave, cancel };
    AlertRequest request;
    request.style = AlertRequest::Style::warning;
    request.message = QStringLiteral("Save changes to “") + workspace.project().displayName() + QStringLiteral("”?");
    request.informativeText = QStringLiteral("If you don’t save, your changes will be lost.");
    request.buttons = {QStringLiteral("Save"), QStringLiteral("Don’t Save"), QStringLiteral("Cancel")};
    request.escapeButton = cancel;
    const std::optional<qsizetype> answer = m_environment.dialogs->runAlert(request).button;
    if (answer == dontSave)
        return true;
    // Cancel and a missing answer both end here, since an empty optional equals neither save nor
    // dontSave.
    if (answer != save)
        return false;
    workspace.save();
    // The outcome of save is read from the workspace: an error or changes still unsaved keep it
    // open.
    return !workspace.lastError() && !workspace.hasUnsavedChanges();
}

void ApplicationController::stopRuns(ProjectWorkspace &workspace)
{
    // Without a debug run there is nothing to stop, and the debugger is not asked at all.
    if (!workspace.debugRuntime())
        return;
    // Released first, so the paused script unwinds before its runtime stops.
    if (workspace.debugger()->isPaused())
        workspace.debugger()->resume(ScriptDebugger::Step::stop);
    workspace.stopDebugging();
}

} // namespace brevastol

#include "moc_ApplicationController.cpp"
