/*
 * Menu commands are one static table that fixes what each is called, its keys and its flags, plus
 * an object that applies them to one project. Title, enabled state and action are all looked up by
 * ID: the table gives the fixed part, and the controller or the workspace the part that changes.
 * Triggering first asks whether the command is enabled, then tries the commands that go to the
 * controller, the window scenes or the desktop, and passes what is left to the workspace. Nothing
 * is cached here, so a menu has to ask again when the state may have changed.
 */
#include "shell/BrevastolCommands.h"

#include "Project/BrevastolProject.h"
#include "Support/BrevastolError.h"
#include "Support/DesktopHost.h"
#include "Support/Logbook.h"
#include "preferences/DiagnosticsReport.h"
#include "preferences/ManualWindowController.h"
#include "shell/ApplicationController.h"
#include "shell/ShellFeatures.h"
#include "shell/WindowScenes.h"
#include "workspace/BuildRequest.h"
#include "workspace/ProjectWorkspace.h"

namespace brevastol {

namespace {


// Lets the table name a bare key such as Qt::Key_F1 as well as a combination, since a Qt::Key
// converts to a QKeyCombination by itself.
QKeySequence keys(QKeyCombination combination)
{
    return QKeySequence(combination);
}

} // namespace

// Built on the first call and kept until the program ends, so the references that command() hands
// out stay valid. Each ID needs an entry here, because command() has no answer for one that is
// missing.
const QList<BrevastolCommands::Command> &BrevastolCommands::all()
{
    using enum ID;
    const auto ctrl = [](Qt::Key key) { return keys(Qt::CTRL | key); };
    const auto ctrlShift = [](Qt::Key key) { return keys(Qt::CTRL | Qt::SHIFT | key); };
    // The trailing values are, in order, needsWorkspace, beginsGroup and isAvailable. Save with
    // "true, true" needs a project and has a separator above it; Quit with "false, true" has the
    // separator but works without a project. To give a ShellFeatures value, the two flags before
    // it must be written out as well, even when both are false.
    static const QList<Command> commands{
        {newProject, Menu::file, QStringLiteral("New Project…"), {}, {ctrl(Qt::Key_N)}},
        {openProject, Menu::file, QStringLiteral("Open Project…"), {}, {ctrl(Qt::Key_O)}},
        {save, Menu::file, QStringLiteral("Save"), {}, {ctrl(Qt::Key_S)}, true, true},
        {closeTab, Menu::file, QStringLiteral("Close Tab"), {}, {ctrl(Qt::Key_W)}, true, true},
        {closeProject, Menu::file, QStringLiteral("Close Project"), {}, {ctrlShift(Qt::Key_W)}, true},
        {quit, Menu::file, QStringLiteral("Quit"), {}, {ctrl(Qt::Key_Q)}, false, true},

        {undo, Menu::edit, QStringLiteral("Undo"), {}, {ctrl(Qt::Key_Z)}, true},
        {redo, Menu::edit, QStringLiteral("Redo"), {}, {ctrlShift(Qt::Key_Z)}, true},
        {preferences, Menu::edit, QStringLiteral("Preferences"), {}, {ctrl(Qt::Key_Comma)}, false, true,
         ShellFeatures::preferences},

        {openQuickly, Menu::navigate, QStringLiteral("Open Quickly…"), {}, {ctrlShift(Qt::Key_O)}, true},
        {showSchema, Menu::navigate, QStringLiteral("Schema"), {}, {ctrl(Qt::Key_1)}, false, true, ShellFeatures::navigator},
        {showForms, Menu::navigate, QStringLiteral("Forms"), {}, {ctrl(Qt::Key_2)}, false, false, ShellFeatures::navigator},
        {showReports, Menu::navigate, QStringLiteral("Reports"), {}, {ctrl(Qt::Key_3)}, false, false, ShellFeatures::navigator},
        {showScripts, Menu::navigate, QStringLiteral("App Scripts"), {}, {ctrl(Qt::Key_4)}, false, false,
         ShellFeatures::navigator},

        {testBuild, Menu::build, QStringLiteral("Test Build…"), QStringLiteral("hammer"), {ctrl(Qt::Key_B)}, true, false,
         ShellFeatures::builds},
        {releaseBuild, Menu::build, QStringLiteral("Release Build…"), QStringLiteral("shippingbox"),
         {ctrlShift(Qt::Key_B)}, true, false, ShellFeatures::builds},

        {run, Menu::run, QStringLiteral("Run"), QStringLiteral("play.fill"), {ctrl(Qt::Key_R)}, false, false,
         ShellFeatures::testRuns},
        {debug, Menu::run, QStringLiteral("Debug"), QStringLiteral("ladybug.fill"), {ctrlShift(Qt::Key_R)}, false, false,
         ShellFeatures::debugging},
        {stop, Menu::run, QStringLiteral("Stop"), QStringLiteral("stop.fill"), {ctrl(Qt::Key_Period)}, false, true,
         ShellFeatures::testRuns},

        {moveIn, Menu::data, QStringLiteral("Move In from Another Program…"), {}, {}, true, false, ShellFeatures::moveIn},
        {importData, Menu::data, QStringLiteral("Import…"), {}, {ctrlShift(Qt::Key_I)}, false, true},
        {exportData, Menu::data, QStringLiteral("Export…"), {}, {ctrlShift(Qt::Key_E)}},
        {addTable, Menu::data, QStringLiteral("Add Table"), {}, {ctrlShift(Qt::Key_T)}, false, true},
        {fillWithSampleData, Menu::data, QStringLiteral("Fill with Sample Data…"), {}, {}, true, true,
         ShellFeatures::sampleData},
        {clearDevelopmentData, Menu::data, QStringLiteral("Clear Development Data"), {}, {}, false, true},
        {resetToStartingState, Menu::data, QStringLiteral("Reset to Starting State"), {}, {}},
        {markCurrentDataAsStartingState, Menu::data, QStringLiteral("Mark Current Data as Starting State"), {}, {}},

        {manual, Menu::help, QStringLiteral("Brevastol Manual"), {}, {keys(Qt::Key_F1)}, false, false,
         ShellFeatures::manual},
        {showLog, Menu::help, QStringLiteral("Show Log in File Manager"), {}, {}, false, true},
        {saveDiagnostics, Menu::help, QStringLiteral("Save Diagnostics to Desktop…"), {}, {}, false, false,
         ShellFeatures::diagnostics},
        {checkForUpdates, Menu::help, QStringLiteral("Check for Updates…"), {}, {}, false, true,
         ShellFeatures::updateCheck},
        {about, Menu::help, QStringLiteral("About Brevastol"), {}, {}, false, true, ShellFeatures::about},
    };
    return commands;
}

// Filters by feature alone, not by state: a command that is disabled at the moment is still in the
// list. The entries are copies in table order, so the grouping flags come along unchanged.
QList<BrevastolCommands::Command> BrevastolCommands::available()
{
    QList<Command> result;
    for (const Command &command : all()) {
        if (command.isAvailable)
            result.append(command);
    }
    return result;
}

// Searches the whole table, including commands whose feature is not in this build, which is why
// isEnabled() tests isAvailable itself.
const BrevastolCommands::Command &BrevastolCommands::command(ID id)
{
    for (const Command &command : all()) {
        if (command.id == id)
            return command;
    }
    // Reaching this point is undefined behaviour, so a new ID must get its table entry in the same
    // change.
    Q_UNREACHABLE();
}

// A value added to Menu must be listed here too; the enum alone does not put it in the bar.
QList<BrevastolCommands::Menu> BrevastolCommands::menus()
{
    return {Menu::file, Menu::edit, Menu::navigate, Menu::build, Menu::run, Menu::data, Menu::help};
}

// The ampersand marks the letter that opens the menu together with Alt, for example Alt+F for
// File. The seven letters F, E, N, B, R, D and H all differ; a new title should keep it that way,
// or two menus share one key.
QString BrevastolCommands::menuTitle(Menu menu)
{
    switch (menu) {
    case Menu::file: return QStringLiteral("&File");
    case Menu::edit: return QStringLiteral("&Edit");
    case Menu::navigate: return QStringLiteral("&Navigate");
    case Menu::build: return QStringLiteral("&Build");
    case Menu::run: return QStringLiteral("&Run");
    case Menu::data: return QStringLiteral("&Data");
    case Menu::help: return QStringLiteral("&Help");
    }
    return {};
}

// Keeps two references and a plain pointer and owns none of them, so controller, scenes and
// workspace must outlive this object. A null workspace is allowed.
BrevastolCommands::BrevastolCommands(ApplicationController &controller, WindowScenes &scenes,
                                     ProjectWorkspace *workspace)
    : m_controller(controller), m_scenes(scenes), m_workspace(workspace)
{
}

// Without a workspace Undo and Redo fall back to the plain titles of the table.
QString BrevastolCommands::title(ID id) const
{
    if (id == ID::undo && m_workspace)
        return m_workspace->undoCommandTitle();
    if (id == ID::redo && m_workspace)
        return m_workspace->redoCommandTitle();
    if (id == ID::checkForUpdates && m_controller.isCheckingForUpdate())
        return QStringLiteral("Checking…");
    return command(id).title;
}

// The general tests come first and the order matters: save, closeTab, undo and redo use the
// workspace below without a null check, relying on their needsWorkspace flag in the table. Taking
// that flag away from one of them would dereference null here.
bool BrevastolCommands::isEnabled(ID id) const
{
    const Command &entry = command(id);
    if (!entry.isAvailable)
        return false;
    if (entry.needsWorkspace && !m_workspace)
        return false;
    if (id == ID::checkForUpdates)
        return !m_controller.isCheckingForUpdate();
    // As the toolbar's Save button: only while there is something to save.
    if (id == ID::save)
        return m_workspace->hasUnsavedChanges();
    if (id == ID::closeTab)
        return m_workspace->activeTab().has_value();
    if (id == ID::undo)
        return !m_workspace->undoStack().isEmpty();
    if (id == ID::redo)
        return !m_workspace->redoStack().isEmpty();
    // Run, Debug and Stop do not carry needsWorkspace, so they test the pointer themselves.
    if (id == ID::run)
        return m_workspace && !m_workspace->isRunning();
    // One application under the debugger at a time.
    if (id == ID::debug)
        return m_workspace && !m_workspace->debugRuntime();
    // Either kind of run is enough: with nothing running but an application under the debugger,
    // Stop is enabled while Debug is not.
    if (id == ID::stop)
        return m_workspace && (m_workspace->isRunning() || m_workspace->debugRuntime());
    // What gets this far has no condition of its own. That includes project commands without
    // needsWorkspace, such as Import or Schema: they count as enabled without a project, and
    // trigger() then stops at its null check.
    return true;
}

// Asks isEnabled() again at the moment of the call, so a menu entry or shortcut whose shown state
// is out of date has no effect.
void BrevastolCommands::trigger(ID id)
{
    if (!isEnabled(id))
        return;
    // The application's own commands first; the rest act on the project.
    switch (id) {
    case ID::newProject:
        // The request is set before the welcome window opens, so it is already in place when the
        // window appears.
        m_controller.setNewProjectRequest(NewProjectRequest::standard());
        m_scenes.openWelcome();
        return;
    case ID::openProject:
        openProject();
        return;
    case ID::quit:
        m_scenes.quit();
        return;
    case ID::preferences:
        m_scenes.openPreferences();
        return;
    case ID::checkForUpdates:
        m_controller.checkForUpdates();
        return;
    case ID::about:
        m_scenes.openAbout();
        return;
    case ID::manual:
        ManualWindowController::shared().show(QStringLiteral("index.html"));
        return;
    case ID::saveDiagnostics:
        // Saving the report and revealing it share one handler. When revealing fails, the report
        // has already been written, and the user still gets the alert.
        try {
            desktopHost()->revealFile(DiagnosticsReport::saveToDesktop(m_controller.ai()));
        } catch (const BrevastolError &error) {
            m_controller.presentError(error);
        }
        return;
    case ID::showLog:
        // Without a log folder the command ends silently.
        if (const std::optional<QString> folder = Logbook::shared().folder()) {
            try {
                desktopHost()->revealFile(*folder);
            } catch (const BrevastolError &error) {
                m_controller.presentError(error);
            }
        }
        return;
    default:
        break;
    }
    ProjectWorkspace *const workspace = m_workspace;
    // Catches the commands that are enabled without a project, as isEnabled() lets them through.
    if (!workspace)
        return;
    switch (id) {
    case ID::save: workspace->save(); break;
    case ID::closeTab:
        // Takes its own copy of the active tab, so closeTab() is not handed something that belongs
        // to the state it changes.
        if (const std::optional<EditorTab> tab = workspace->activeTab())
            workspace->closeTab(*tab);
        break;
    case ID::closeProject: m_scenes.closeProjectWindow(workspace->project().url()); break;
    case ID::undo: workspace->undo(); break;
    case ID::redo: workspace->redo(); break;
    case ID::openQuickly: workspace->setIsQuickOpening(true); break;
    case ID::showSchema: workspace->showNavigatorSection(NavigatorSection::schema); break;
    case ID::showForms: workspace->showNavigatorSection(NavigatorSection::forms); break;
    case ID::showReports: workspace->showNavigatorSection(NavigatorSection::reports); break;
    case ID::showScripts: workspace->showNavigatorSection(NavigatorSection::scripts); break;
    case ID::testBuild:
    case ID::releaseBuild:
        // Both build commands end in a request on the workspace that differs in its kind; no build
        // is started at this point. The commands that set a flag, such as Import or Open Quickly,
        // likewise leave the work to whatever follows the workspace's state.
        workspace->setBuildRequest(BuildRequest::make(id == ID::testBuild ? BuildPipeline::Kind::test
                                                                          : BuildPipeline::Kind::release,
                                                      false));
        break;
    case ID::moveIn: workspace->setIsMovingIn(true); break;
    case ID::importData: workspace->setIsImporting(true); break;
    case ID::exportData: workspace->setIsExporting(true); break;
    case ID::addTable: workspace->addTable(workspace->freeCanvasPosition()); break;
    case ID::fillWithSampleData:
        // The table is cleared before the flag is raised, so whatever reacts to the flag does not
        // find a table left from an earlier use.
        workspace->setSampleDataTable(std::nullopt);
        workspace->setIsFillingWithSampleData(true);
        break;
    // Clear and Reset are the same call; the argument says whether the starting state is put back
    // (true) or not (false).
    case ID::clearDevelopmentData: workspace->resetDevelopmentData(false); break;
    case ID::resetToStartingState: workspace->resetDevelopmentData(true); break;
    case ID::markCurrentDataAsStartingState: workspace->markCurrentDataAsStartingState(); break;
    case ID::run: workspace->run(); break;
    case ID::debug: workspace->debugApplication(); break;
    case ID::stop:
        // Both calls are made whichever kind of run enabled the command, so it need not be told
        // apart here.
        workspace->stopRunning();
        ApplicationController::stopRuns(*workspace);
        break;
    default:
        break;
    }
}

// Three steps that each depend on the one before: choose a folder, open its workspace, show its
// window. Cancelling the choice or failing to open leaves the windows as they are, the welcome
// window included.
void BrevastolCommands::openProject()
{
    const std::optional<QString> folder = m_controller.chooseProjectFolder();
    if (!folder || !m_controller.openWorkspace(*folder))
        return;
    // The window is asked for by the folder's key, not by the path as chosen. It opens before the
    // welcome window is dismissed, so the program is not left without a window in between.
    m_scenes.openProjectWindow(ApplicationController::folderKey(*folder));
    m_scenes.dismissWelcome();
}

} // namespace brevastol
