/*
 * Hands the workspace's calls on to the parts that hold its state outside the design: navigator,
 * tabs, transfers, console, run control, development database and window requests. makeParts
 * creates the parts, installs the callbacks through which they ask the workspace to save or open
 * something, and then has connectParts relay their change signals. A setter here therefore goes
 * down to a part, and the news of the change comes back up as the workspace's own signal. The
 * forwarding methods dereference the parts without a check, so makeParts has to run before they
 * are used.
 */
#include "workspace/ProjectWorkspace.h"

#include "workspace/NavigatorState.h"
#include "workspace/EditorTabs.h"
#include "workspace/TransferState.h"
#include "workspace/UndoHistory.h"
#include "workspace/WindowRequests.h"
#include "workspace/WorkspaceConsole.h"
#include "workspace/RunControl.h"
#include "workspace/DevelopmentDatabase.h"

namespace brevastol {

// The state outside the design lives in parts of its own; the workspace hands them out,
// and its older getters and setters pass straight through to them.

const std::optional<NavigatorItem> &ProjectWorkspace::selection() const { return m_navigatorState->selection(); }
// Taken by value and moved on, so a caller's temporary reaches the navigator state without another
// copy. The setters below for optionals, lists, maps and shared pointers follow the same pattern.
// std::nullopt stands for no selection.
void ProjectWorkspace::setSelection(std::optional<NavigatorItem> selection)
{
    m_navigatorState->setSelection(std::move(selection));
}
NavigatorLayout ProjectWorkspace::navigatorLayout() const { return m_navigatorState->navigatorLayout(); }
// Layout and the three groupings are part of what storeNavigatorSettings writes. A call here
// outside a restore therefore also changes the project's settings text and marks the project
// edited, not just the view.
void ProjectWorkspace::setNavigatorLayout(NavigatorLayout navigatorLayout)
{
    m_navigatorState->setNavigatorLayout(navigatorLayout);
}
NavigatorGrouping ProjectWorkspace::tableGrouping() const { return m_navigatorState->tableGrouping(); }
void ProjectWorkspace::setTableGrouping(NavigatorGrouping tableGrouping)
{
    m_navigatorState->setTableGrouping(tableGrouping);
}
NavigatorGrouping ProjectWorkspace::formGrouping() const { return m_navigatorState->formGrouping(); }
void ProjectWorkspace::setFormGrouping(NavigatorGrouping formGrouping)
{
    m_navigatorState->setFormGrouping(formGrouping);
}
NavigatorGrouping ProjectWorkspace::reportGrouping() const { return m_navigatorState->reportGrouping(); }
void ProjectWorkspace::setReportGrouping(NavigatorGrouping reportGrouping)
{
    m_navigatorState->setReportGrouping(reportGrouping);
}
// Maps an item to the name of its folder. The reference shows the navigator state's own map, so
// code that wants to change one entry copies the map, edits the copy and passes it to the setter,
// as assignFolder does.
const QMap<QString, QString> &ProjectWorkspace::tableFolders() const { return m_navigatorState->tableFolders(); }
// Replaces the whole map. Trimming the names and dropping blank ones happens in assignFolder
// before the call; this method passes on what it is given, which is also how restored folders come
// in.
void ProjectWorkspace::setTableFolders(QMap<QString, QString> tableFolders)
{
    m_navigatorState->setTableFolders(std::move(tableFolders));
}
const QMap<QString, QString> &ProjectWorkspace::formFolders() const { return m_navigatorState->formFolders(); }
void ProjectWorkspace::setFormFolders(QMap<QString, QString> formFolders)
{
    m_navigatorState->setFormFolders(std::move(formFolders));
}
const QMap<QString, QString> &ProjectWorkspace::reportFolders() const { return m_navigatorState->reportFolders(); }
void ProjectWorkspace::setReportFolders(QMap<QString, QString> reportFolders)
{
    m_navigatorState->setReportFolders(std::move(reportFolders));
}
// The four section switches are independent at this level: turning one on leaves the other three
// as they were. showNavigatorSection is the method that sets them together so that a single
// section shows. They are not among the values storeNavigatorSettings writes.
bool ProjectWorkspace::showsSchema() const { return m_navigatorState->showsSchema(); }
void ProjectWorkspace::setShowsSchema(bool showsSchema) { m_navigatorState->setShowsSchema(showsSchema); }
bool ProjectWorkspace::showsForms() const { return m_navigatorState->showsForms(); }
void ProjectWorkspace::setShowsForms(bool showsForms) { m_navigatorState->setShowsForms(showsForms); }
bool ProjectWorkspace::showsReports() const { return m_navigatorState->showsReports(); }
void ProjectWorkspace::setShowsReports(bool showsReports) { m_navigatorState->setShowsReports(showsReports); }
bool ProjectWorkspace::showsScripts() const { return m_navigatorState->showsScripts(); }
void ProjectWorkspace::setShowsScripts(bool showsScripts) { m_navigatorState->setShowsScripts(showsScripts); }
// Holds the groups the user closed. The one-argument groupExpansion reads this set alone, so for
// it a group that is missing here is open; the two-argument one looks at expandedGroups first.
const QSet<QString> &ProjectWorkspace::collapsedGroups() const { return m_navigatorState->collapsedGroups(); }
void ProjectWorkspace::setCollapsedGroups(QSet<QString> collapsedGroups)
{
    m_navigatorState->setCollapsedGroups(std::move(collapsedGroups));
}
// Holds the groups opened explicitly, which matters for those that start closed. Their absence
// from collapsedGroups is not enough to show them open when the default is closed.
const QSet<QString> &ProjectWorkspace::expandedGroups() const { return m_navigatorState->expandedGroups(); }
void ProjectWorkspace::setExpandedGroups(QSet<QString> expandedGroups)
{
    m_navigatorState->setExpandedGroups(std::move(expandedGroups));
}

const QList<EditorTab> &ProjectWorkspace::openTabs() const { return m_editorTabs->openTabs(); }
// Passes a complete replacement list to the tabs part and does not itself touch the active tab. To
// open or close a single tab, openTab and closeTab below hand the request to the part instead.
void ProjectWorkspace::setOpenTabs(QList<EditorTab> openTabs) { m_editorTabs->setOpenTabs(std::move(openTabs)); }
// Empty when no tab is active. debuggerPaused compares this value with the tab of the stopped
// script to avoid opening the tab that is already in front.
const std::optional<EditorTab> &ProjectWorkspace::activeTab() const { return m_editorTabs->activeTab(); }
void ProjectWorkspace::setActiveTab(std::optional<EditorTab> activeTab)
{
    m_editorTabs->setActiveTab(std::move(activeTab));
}
bool ProjectWorkspace::showsInspector() const { return m_editorTabs->showsInspector(); }
void ProjectWorkspace::setShowsInspector(bool showsInspector) { m_editorTabs->setShowsInspector(showsInspector); }

bool ProjectWorkspace::isImporting() const { return m_transfer->isImporting(); }
// The import, export and sample data flags are separate values. Nothing in these setters makes
// them exclude one another or ties them to the table named beside them, so callers set both.
void ProjectWorkspace::setIsImporting(bool isImporting) { m_transfer->setIsImporting(isImporting); }
bool ProjectWorkspace::isExporting() const { return m_transfer->isExporting(); }
void ProjectWorkspace::setIsExporting(bool isExporting) { m_transfer->setIsExporting(isExporting); }
// An optional rather than a bare string keeps "no table chosen" apart from an empty name.
// sampleDataTable below makes the same distinction.
const std::optional<QString> &ProjectWorkspace::transferTable() const { return m_transfer->transferTable(); }
void ProjectWorkspace::setTransferTable(std::optional<QString> transferTable)
{
    m_transfer->setTransferTable(std::move(transferTable));
}
// The list holds shared pointers, so copying it shares the records instead of duplicating them. A
// change to a record made elsewhere is visible through the selection, and a record stays alive at
// least as long as a list that holds it.
const QList<std::shared_ptr<BrevastolRecord>> &ProjectWorkspace::exportSelection() const
{
    return m_transfer->exportSelection();
}
void ProjectWorkspace::setExportSelection(QList<std::shared_ptr<BrevastolRecord>> exportSelection)
{
    m_transfer->setExportSelection(std::move(exportSelection));
}
bool ProjectWorkspace::isFillingWithSampleData() const { return m_transfer->isFillingWithSampleData(); }
void ProjectWorkspace::setIsFillingWithSampleData(bool isFillingWithSampleData)
{
    m_transfer->setIsFillingWithSampleData(isFillingWithSampleData);
}
const std::optional<QString> &ProjectWorkspace::sampleDataTable() const { return m_transfer->sampleDataTable(); }
void ProjectWorkspace::setSampleDataTable(std::optional<QString> sampleDataTable)
{
    m_transfer->setSampleDataTable(std::move(sampleDataTable));
}

const QList<ConsoleMessage> &ProjectWorkspace::console() const { return m_workspaceConsole->console(); }
void ProjectWorkspace::setConsole(QList<ConsoleMessage> console) { m_workspaceConsole->setConsole(std::move(console)); }
// Doubles as the result of a save for run(): it empties this value, calls save() and gives up if
// an error is there afterwards. A save failure that is not recorded here would let the build go
// on.
const std::optional<BrevastolError> &ProjectWorkspace::lastError() const { return m_workspaceConsole->lastError(); }
void ProjectWorkspace::setLastError(std::optional<BrevastolError> lastError)
{
    m_workspaceConsole->setLastError(std::move(lastError));
}
const QMap<QString, int> &ProjectWorkspace::errorLocations() const { return m_workspaceConsole->errorLocations(); }
// Runs start by passing an empty map here, so marks from an earlier attempt do not stay beside a
// script that has since been changed.
void ProjectWorkspace::setErrorLocations(QMap<QString, int> errorLocations)
{
    m_workspaceConsole->setErrorLocations(std::move(errorLocations));
}
const QMap<QString, QString> &ProjectWorkspace::errorMessages() const { return m_workspaceConsole->errorMessages(); }
void ProjectWorkspace::setErrorMessages(QMap<QString, QString> errorMessages)
{
    m_workspaceConsole->setErrorMessages(std::move(errorMessages));
}
const QMap<QString, int> &ProjectWorkspace::jumpLocations() const { return m_workspaceConsole->jumpLocations(); }
void ProjectWorkspace::setJumpLocations(QMap<QString, int> jumpLocations)
{
    m_workspaceConsole->setJumpLocations(std::move(jumpLocations));
}
const QMap<QString, QList<ScriptNameCheck::Problem>> &ProjectWorkspace::faultsByScript() const
{
    return m_workspaceConsole->faultsByScript();
}
void ProjectWorkspace::setFaultsByScript(QMap<QString, QList<ScriptNameCheck::Problem>> faultsByScript)
{
    m_workspaceConsole->setFaultsByScript(std::move(faultsByScript));
}

// The reference follows the run control's own pointer, which runFinished sets to null. Code that
// calls into the session copies the shared pointer first, as stopRunning does, so that the session
// outlives its own finish handler.
const std::shared_ptr<RunSession> &ProjectWorkspace::runSession() const { return m_runControl->runSession(); }
void ProjectWorkspace::setRunSession(std::shared_ptr<RunSession> runSession)
{
    m_runControl->setRunSession(std::move(runSession));
}
// Not the same as having a run session. run() stores the session before starting it and raises
// this flag after the start has succeeded, so in between there is a session while this is still
// false.
bool ProjectWorkspace::isRunning() const { return m_runControl->isRunning(); }
void ProjectWorkspace::setIsRunning(bool isRunning) { m_runControl->setIsRunning(isRunning); }
// The return type stands before the class scope is entered, so BreakpointsByFile needs its
// qualifier here; in the setter's parameter list it does not. prepareDebugRuntime copies these
// entries into the debugger when a debug run begins.
const ProjectWorkspace::BreakpointsByFile &ProjectWorkspace::breakpointsByFile() const
{
    return m_runControl->breakpointsByFile();
}
void ProjectWorkspace::setBreakpointsByFile(BreakpointsByFile breakpointsByFile)
{
    m_runControl->setBreakpointsByFile(std::move(breakpointsByFile));
}
bool ProjectWorkspace::isLoadingBreakpoints() const { return m_runControl->isLoadingBreakpoints(); }
void ProjectWorkspace::setIsLoadingBreakpoints(bool isLoadingBreakpoints)
{
    m_runControl->setIsLoadingBreakpoints(isLoadingBreakpoints);
}
// Empty when there is no stop to show. It holds both a live pause and the view of a failure after
// the fact, and isPostMortem tells them apart: debuggerFinished clears the first kind and leaves
// the second on screen.
const std::optional<ScriptDebugger::Pause> &ProjectWorkspace::debugPause() const { return m_runControl->debugPause(); }
void ProjectWorkspace::setDebugPause(std::optional<ScriptDebugger::Pause> debugPause)
{
    m_runControl->setDebugPause(std::move(debugPause));
}
DebugPane ProjectWorkspace::debugPane() const { return m_runControl->debugPane(); }
void ProjectWorkspace::setDebugPane(DebugPane debugPane) { m_runControl->setDebugPane(debugPane); }
const QStringList &ProjectWorkspace::watchExpressions() const { return m_runControl->watchExpressions(); }
void ProjectWorkspace::setWatchExpressions(QStringList watchExpressions)
{
    m_runControl->setWatchExpressions(std::move(watchExpressions));
}


// A non-null runtime stands for a debug run in progress. debugApplication refuses to start a
// second one because of it, while prepareDebugRuntime hands the existing one back for another
// script.
const std::shared_ptr<ApplicationRuntime> &ProjectWorkspace::debugRuntime() const
{
    return m_runControl->debugRuntime();
}
void ProjectWorkspace::setDebugRuntime(std::shared_ptr<ApplicationRuntime> debugRuntime)
{
    m_runControl->setDebugRuntime(std::move(debugRuntime));
}
const QMap<QString, QString> &ProjectWorkspace::previousScriptFiles() const
{
    return m_runControl->previousScriptFiles();
}
void ProjectWorkspace::setPreviousScriptFiles(QMap<QString, QString> previousScriptFiles)
{
    m_runControl->setPreviousScriptFiles(std::move(previousScriptFiles));
}

// A caller that keeps a copy of the shared pointer keeps that session alive even after setSession
// has put another in its place. Code that should follow a reopened database therefore asks again
// instead of holding on to an old copy.
const std::shared_ptr<DatabaseSession> &ProjectWorkspace::session() const { return m_developmentDatabase->session(); }
void ProjectWorkspace::setSession(std::shared_ptr<DatabaseSession> session)
{
    m_developmentDatabase->setSession(std::move(session));
}
const QMap<QString, qint64> &ProjectWorkspace::recordCounts() const { return m_developmentDatabase->recordCounts(); }
void ProjectWorkspace::setRecordCounts(QMap<QString, qint64> recordCounts)
{
    m_developmentDatabase->setRecordCounts(std::move(recordCounts));
}
const QMap<QString, qint64> &ProjectWorkspace::countedRows() const { return m_developmentDatabase->countedRows(); }
void ProjectWorkspace::setCountedRows(QMap<QString, qint64> countedRows)
{
    m_developmentDatabase->setCountedRows(std::move(countedRows));
}
qint64 ProjectWorkspace::countedAtWriteGeneration() const { return m_developmentDatabase->countedAtWriteGeneration(); }
void ProjectWorkspace::setCountedAtWriteGeneration(qint64 countedAtWriteGeneration)
{
    m_developmentDatabase->setCountedAtWriteGeneration(countedAtWriteGeneration);
}
const std::shared_ptr<ApplicationRuntime> &ProjectWorkspace::editingRuntime() const
{
    return m_developmentDatabase->editingRuntime();
}
void ProjectWorkspace::setEditingRuntime(std::shared_ptr<ApplicationRuntime> editingRuntime)
{
    m_developmentDatabase->setEditingRuntime(std::move(editingRuntime));
}

const std::optional<FieldEditorRequest> &ProjectWorkspace::fieldEditorRequest() const
{
    return m_windowRequests->fieldEditorRequest();
}
// Requests of this kind are plain values. The workspace opens no window here; it stores the
// request, and std::nullopt withdraws it. Listeners learn of it through the relayed change signal.
void ProjectWorkspace::setFieldEditorRequest(std::optional<FieldEditorRequest> fieldEditorRequest)
{
    m_windowRequests->setFieldEditorRequest(std::move(fieldEditorRequest));
}
bool ProjectWorkspace::isQuickOpening() const { return m_windowRequests->isQuickOpening(); }
void ProjectWorkspace::setIsQuickOpening(bool isQuickOpening) { m_windowRequests->setIsQuickOpening(isQuickOpening); }
bool ProjectWorkspace::isMovingIn() const { return m_windowRequests->isMovingIn(); }
void ProjectWorkspace::setIsMovingIn(bool isMovingIn) { m_windowRequests->setIsMovingIn(isMovingIn); }
const std::optional<RelationshipOffer> &ProjectWorkspace::relationshipOffer() const
{
    return m_windowRequests->relationshipOffer();
}
void ProjectWorkspace::setRelationshipOffer(std::optional<RelationshipOffer> relationshipOffer)
{
    m_windowRequests->setRelationshipOffer(std::move(relationshipOffer));
}
const std::optional<BuildRequest> &ProjectWorkspace::buildRequest() const { return m_windowRequests->buildRequest(); }
void ProjectWorkspace::setBuildRequest(std::optional<BuildRequest> buildRequest)
{
    m_windowRequests->setBuildRequest(std::move(buildRequest));
}
const std::optional<QString> &ProjectWorkspace::revealFormObject() const
{
    return m_windowRequests->revealFormObject();
}
void ProjectWorkspace::setRevealFormObject(std::optional<QString> revealFormObject)
{
    m_windowRequests->setRevealFormObject(std::move(revealFormObject));
}
const std::optional<QString> &ProjectWorkspace::selectedTableID() const { return m_windowRequests->selectedTableID(); }
// The selected table and the selected relationship are passed on separately. Choosing one does not
// clear the other in these methods.
void ProjectWorkspace::setSelectedTableID(std::optional<QString> selectedTableID)
{
    m_windowRequests->setSelectedTableID(std::move(selectedTableID));
}
const std::optional<QString> &ProjectWorkspace::selectedRelationshipID() const
{
    return m_windowRequests->selectedRelationshipID();
}
void ProjectWorkspace::setSelectedRelationshipID(std::optional<QString> selectedRelationshipID)
{
    m_windowRequests->setSelectedRelationshipID(std::move(selectedRelationshipID));
}
double ProjectWorkspace::canvasScale() const { return m_windowRequests->canvasScale(); }
// The scale is handed on as given, with no limit applied at this level.
void ProjectWorkspace::setCanvasScale(double canvasScale) { m_windowRequests->setCanvasScale(canvasScale); }

// These accessors are const yet return parts that can be changed, because constness of the
// workspace covers the pointer and not what it points to. Changes made directly on a part still
// reach listeners of the workspace, since the relays are attached to the part's signals.
NavigatorState &ProjectWorkspace::navigatorState() const { return *m_navigatorState; }
EditorTabs &ProjectWorkspace::editorTabs() const { return *m_editorTabs; }
TransferState &ProjectWorkspace::transfer() const { return *m_transfer; }
WorkspaceConsole &ProjectWorkspace::workspaceConsole() const { return *m_workspaceConsole; }
RunControl &ProjectWorkspace::runControl() const { return *m_runControl; }
DevelopmentDatabase &ProjectWorkspace::developmentDatabase() const { return *m_developmentDatabase; }
WindowRequests &ProjectWorkspace::windowRequests() const { return *m_windowRequests; }

void ProjectWorkspace::openTab(const EditorTab &tab) { m_editorTabs->openTab(tab); }
void ProjectWorkspace::closeTab(const EditorTab &tab) { m_editorTabs->closeTab(tab); }
void ProjectWorkspace::retargetTabs(const QString &renamingForm, const QString &to)
{
    m_editorTabs->retargetTabs(renamingForm, to);
}
// The predicate picks tabs by the caller's own test and is evaluated by the tabs part, which also
// holds the active tab. That lets removal and the choice of the remaining active tab happen in one
// call.
void ProjectWorkspace::removeTabsAndKeepOneActive(const std::function<bool(const EditorTab &)> &goes)
{
    m_editorTabs->removeTabsAndKeepOneActive(goes);
}
// Script output, progress notes and errors from test runs and debug runs come through here. The
// place is optional because many messages, such as "Stopped.", belong to no line of a script.
void ProjectWorkspace::appendConsole(ConsoleMessage::Kind kind, const QString &text,
                                     const std::optional<ConsoleMessage::Place> &place)
{
    m_workspaceConsole->append(kind, text, place);
}
void ProjectWorkspace::forgetProblemMarks(const QStringList &scriptPaths)
{
    m_workspaceConsole->forgetProblemMarks(scriptPaths);
}
// Callers such as refusesRunWhilePaused dereference the result without testing it, even when
// nothing is being debugged. The run control has to hold a debugger from the moment it is created,
// not just during a debug run.
const std::shared_ptr<ScriptDebugger> &ProjectWorkspace::debugger() const { return m_runControl->debugger(); }
void ProjectWorkspace::stopDebugging() { m_runControl->stopDebugging(); }

// Meant to be called once. The documents must exist beforehand because the undo history takes a
// reference to them, and a second call would replace the part pointers under code that still holds
// references from the accessors.
void ProjectWorkspace::makeParts()
{
    // Passing the workspace to the constructors follows the Qt custom of making it the parent,
    // which ties the life of a part to that of the workspace. No delete appears beside these
    // pointers for that reason.
    m_navigatorState = new NavigatorState(this);
    m_editorTabs = new EditorTabs(this);
    m_transfer = new TransferState(this);
    m_workspaceConsole = new WorkspaceConsole(this);
    m_runControl = new RunControl(this);
    m_developmentDatabase = new DevelopmentDatabase(this);
    m_windowRequests = new WindowRequests(this);
    m_undoHistory = new UndoHistory(*m_documents, this);
    // An undo back to the saved state still leaves the project edited: the file on disk is
    // not what the undo restored.
    m_undoHistory->restored = [this] { markProjectEdited(); };
    // The undo history's signals are relayed here and not in connectParts. A listener of the
    // workspace thus hears of stack changes and of the start and end of a restore without knowing
    // the history object.
    connect(m_undoHistory, &UndoHistory::undoStackChanged, this, &ProjectWorkspace::undoStackChanged);
    connect(m_undoHistory, &UndoHistory::redoStackChanged, this, &ProjectWorkspace::redoStackChanged);
    connect(m_undoHistory, &UndoHistory::isRestoringChanged, this, &ProjectWorkspace::isRestoringChanged);
    // Installed after the part exists, so nothing its constructor does can trigger a save. The
    // callback captures the bare workspace pointer, which relies on the part not calling it once
    // the workspace is gone.
    m_navigatorState->written = [this] { storeNavigatorSettings(); };
    m_runControl->breakpointsWritten = [this] { saveBreakpoints(); };
    // Unlike the two callbacks above, this one returns a result. The database part can ask for the
    // database to be opened when it is first needed, and the work of opening stays with the
    // workspace.
    m_developmentDatabase->opener = [this] { return openOnFirstNeed(); };
    connectParts();
}

// Connects signal to signal, so no slot stands in between and the arguments pass through
// unchanged. With sender and receiver on one thread the relay is immediate: listeners of the
// workspace run before the part's emit returns. Calling this twice would deliver the relayed
// signals twice. A new property on a part needs its line here, or views bound to the workspace
// miss its changes.
void ProjectWorkspace::connectParts()
{
    connect(m_windowRequests, &WindowRequests::fieldEditorRequestChanged, this, &ProjectWorkspace::fieldEditorRequestChanged);
    connect(m_windowRequests, &WindowRequests::isQuickOpeningChanged, this, &ProjectWorkspace::isQuickOpeningChanged);
    connect(m_windowRequests, &WindowRequests::isMovingInChanged, this, &ProjectWorkspace::isMovingInChanged);
    connect(m_windowRequests, &WindowRequests::relationshipOfferChanged, this, &ProjectWorkspace::relationshipOfferChanged);
    connect(m_windowRequests, &WindowRequests::buildRequestChanged, this, &ProjectWorkspace::buildRequestChanged);
    connect(m_windowRequests, &WindowRequests::revealFormObjectChanged, this, &ProjectWorkspace::revealFormObjectChanged);
    connect(m_windowRequests, &WindowRequests::selectedTableIDChanged, this, &ProjectWorkspace::selectedTableIDChanged);
    connect(m_windowRequests, &WindowRequests::selectedRelationshipIDChanged, this, &ProjectWorkspace::selectedRelationshipIDChanged);
    connect(m_windowRequests, &WindowRequests::canvasScaleChanged, this, &ProjectWorkspace::canvasScaleChanged);
    // The selection and the settings share one part but not one fate: the relay for the selection
    // tells views to follow, while saving goes through the written callback and not through these
    // signals.
    connect(m_navigatorState, &NavigatorState::selectionChanged, this, &ProjectWorkspace::selectionChanged);
    connect(m_navigatorState, &NavigatorState::navigatorLayoutChanged, this, &ProjectWorkspace::navigatorLayoutChanged);
    connect(m_navigatorState, &NavigatorState::tableGroupingChanged, this, &ProjectWorkspace::tableGroupingChanged);
    connect(m_navigatorState, &NavigatorState::formGroupingChanged, this, &ProjectWorkspace::formGroupingChanged);
    connect(m_navigatorState, &NavigatorState::reportGroupingChanged, this, &ProjectWorkspace::reportGroupingChanged);
    connect(m_navigatorState, &NavigatorState::tableFoldersChanged, this, &ProjectWorkspace::tableFoldersChanged);
    connect(m_navigatorState, &NavigatorState::formFoldersChanged, this, &ProjectWorkspace::formFoldersChanged);
    connect(m_navigatorState, &NavigatorState::reportFoldersChanged, this, &ProjectWorkspace::reportFoldersChanged);
    connect(m_navigatorState, &NavigatorState::showsSchemaChanged, this, &ProjectWorkspace::showsSchemaChanged);
    connect(m_navigatorState, &NavigatorState::showsFormsChanged, this, &ProjectWorkspace::showsFormsChanged);
    connect(m_navigatorState, &NavigatorState::showsReportsChanged, this, &ProjectWorkspace::showsReportsChanged);
    connect(m_navigatorState, &NavigatorState::showsScriptsChanged, this, &ProjectWorkspace::showsScriptsChanged);
    connect(m_navigatorState, &NavigatorState::collapsedGroupsChanged, this, &ProjectWorkspace::collapsedGroupsChanged);
    connect(m_navigatorState, &NavigatorState::expandedGroupsChanged, this, &ProjectWorkspace::expandedGroupsChanged);
    connect(m_editorTabs, &EditorTabs::openTabsChanged, this, &ProjectWorkspace::openTabsChanged);
    connect(m_editorTabs, &EditorTabs::activeTabChanged, this, &ProjectWorkspace::activeTabChanged);
    connect(m_editorTabs, &EditorTabs::showsInspectorChanged, this, &ProjectWorkspace::showsInspectorChanged);
    connect(m_transfer, &TransferState::isImportingChanged, this, &ProjectWorkspace::isImportingChanged);
    connect(m_transfer, &TransferState::isExportingChanged, this, &ProjectWorkspace::isExportingChanged);
    connect(m_transfer, &TransferState::transferTableChanged, this, &ProjectWorkspace::transferTableChanged);
    connect(m_transfer, &TransferState::exportSelectionChanged, this, &ProjectWorkspace::exportSelectionChanged);
    connect(m_transfer, &TransferState::isFillingWithSampleDataChanged, this, &ProjectWorkspace::isFillingWithSampleDataChanged);
    connect(m_transfer, &TransferState::sampleDataTableChanged, this, &ProjectWorkspace::sampleDataTableChanged);
    connect(m_workspaceConsole, &WorkspaceConsole::consoleChanged, this, &ProjectWorkspace::consoleChanged);
    connect(m_workspaceConsole, &WorkspaceConsole::lastErrorChanged, this, &ProjectWorkspace::lastErrorChanged);
    connect(m_workspaceConsole, &WorkspaceConsole::errorLocationsChanged, this, &ProjectWorkspace::errorLocationsChanged);
    connect(m_workspaceConsole, &WorkspaceConsole::errorMessagesChanged, this, &ProjectWorkspace::errorMessagesChanged);
    connect(m_workspaceConsole, &WorkspaceConsole::jumpLocationsChanged, this, &ProjectWorkspace::jumpLocationsChanged);
    connect(m_workspaceConsole, &WorkspaceConsole::faultsByScriptChanged, this, &ProjectWorkspace::faultsByScriptChanged);
    connect(m_runControl, &RunControl::runSessionChanged, this, &ProjectWorkspace::runSessionChanged);
    connect(m_runControl, &RunControl::isRunningChanged, this, &ProjectWorkspace::isRunningChanged);
    connect(m_runControl, &RunControl::breakpointsByFileChanged, this, &ProjectWorkspace::breakpointsByFileChanged);
    connect(m_runControl, &RunControl::isLoadingBreakpointsChanged, this, &ProjectWorkspace::isLoadingBreakpointsChanged);
    connect(m_runControl, &RunControl::debugPauseChanged, this, &ProjectWorkspace::debugPauseChanged);
    connect(m_runControl, &RunControl::debugPaneChanged, this, &ProjectWorkspace::debugPaneChanged);
    connect(m_runControl, &RunControl::watchExpressionsChanged, this, &ProjectWorkspace::watchExpressionsChanged);
    // debugQueries changes through the run control directly, from prepareDebugRuntime and
    // deliverQueries. This relay is what lets a view that knows just the workspace notice those
    // changes.
    connect(m_runControl, &RunControl::debugQueriesChanged, this, &ProjectWorkspace::debugQueriesChanged);
    connect(m_runControl, &RunControl::debugRuntimeChanged, this, &ProjectWorkspace::debugRuntimeChanged);
    connect(m_runControl, &RunControl::previousScriptFilesChanged, this, &ProjectWorkspace::previousScriptFilesChanged);
    connect(m_developmentDatabase, &DevelopmentDatabase::sessionChanged, this, &ProjectWorkspace::sessionChanged);
    connect(m_developmentDatabase, &DevelopmentDatabase::recordCountsChanged, this, &ProjectWorkspace::recordCountsChanged);
    connect(m_developmentDatabase, &DevelopmentDatabase::countedRowsChanged, this, &ProjectWorkspace::countedRowsChanged);
    connect(m_developmentDatabase, &DevelopmentDatabase::countedAtWriteGenerationChanged, this, &ProjectWorkspace::countedAtWriteGenerationChanged);
    connect(m_developmentDatabase, &DevelopmentDatabase::editingRuntimeChanged, this, &ProjectWorkspace::editingRuntimeChanged);
}

} // namespace brevastol
