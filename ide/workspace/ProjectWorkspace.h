#pragma once

#include "Data/BrevastolRecord.h"
#include "Data/DatabaseSession.h"
#include "FormModel/FormEvent.h"
#include "Forms/Application/WindowSystem.h"
#include "Project/SchemaRename.h"
#include "Schema/TableEvent.h"
#include "ScriptTooling/ScriptDebugger.h"
#include "ScriptTooling/ScriptNameCheck.h"
#include "Support/BrevastolError.h"
#include "Support/RuntimeText.h"
#include "Transfer/Import/RelationshipFinder.h"
#include "Transfer/Import/SourceAnalysis.h"
#include "Translations/TranslatableTexts.h"
#include "Translations/TranslationFill.h"
#include "build/BuildPipeline.h"
#include "navigator/FormFiling.h"
#include "navigator/NavigatorGrouping.h"
#include "navigator/NavigatorLayout.h"
#include "scripteditor/DebugPane.h"
#include "workspace/ConsoleMessage.h"
#include "workspace/EditorTab.h"
#include "workspace/NavigatorItem.h"
#include "workspace/NavigatorSection.h"
#include "workspace/NewNavigatorItem.h"
#include "workspace/Snapshot.h"
#include "workspace/WorkspaceDocument.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <type_traits>
#include <utility>


namespace brevastol {

class AISettings;
class ApplicationRuntime;
class BrevastolProject;
class TranslationPackSession;
struct RunMessage;
class DatabaseSession;
class MainLoop;
class RunSession;
class ScriptDebugger;
struct BuildRequest;
struct CanvasPoint;
struct FieldEditorRequest;
struct FormBackground;
struct FormDefinition;
struct FormObject;
struct MenuBar;
struct MigrationPlan;
struct RelationshipOffer;
struct ReportDefinition;
struct Schema;
struct StartingData;
struct StyleSheet;
struct Table;
struct VariableDeclaration;
class DocumentRegistry;
class UndoHistory;
class NavigatorState;
class EditorTabs;
class TransferState;
class WorkspaceConsole;
class RunControl;
class DevelopmentDatabase;
class WindowRequests;
class SchemaDocument;
class FormsDocument;
class FormScriptsDocument;
class ReportsDocument;
class MenuBarDocument;
class ApplicationScriptsDocument;
class StylesDocument;
class VariablesDocument;
class StartingDataDocument;
class BackgroundPresetsDocument;
class TranslationsDocument;

// The state of one open project in the development environment. The workspace owns it
// but holds little itself: the design lives in documents, one per kind (`documents()`),
// each with its value, its saved copy and its edited mark; undo, the navigator, the editor
// tabs, the console, the test run, the development database, the transfer sheets and the
// window's requests are parts of their own, handed out whole. Editors bind to their
// document and to the parts they need (see EditorRegistry::Context); the workspace keeps
// the operations that need the project model and ties the pieces together.
//
// Every field still has a getter, a setter and a signal here, passing through to its
// document or part. A setter given a value equal to the stored one stores it without a
// signal; fields whose values have no equality (the console, the last error, the undo
// stacks, sessions, runtimes, the debugger's pause) signal every write. A field with
// bookkeeping of its own (marking the project edited, forgetting the problem marks of a
// changed script, writing a setting back) does it on every write, and before the field's
// signal, so a view reacting to any signal finds the whole workspace consistent.
//
// `project` holds the design as it stood at opening, at the last save or after the last
// project operation; the documents are the newer copy, written into it first by every
// save and project operation.
//
// Main thread only.
class ProjectWorkspace : public QObject {
    Q_OBJECT
public:
    // The language pair whose language pack a translation service must fetch first.
    struct TranslationDownload {
        RuntimeText::Language source = RuntimeText::Language::english;
        RuntimeText::Language target = RuntimeText::Language::english;
        bool operator==(const TranslationDownload &) const = default;
    };
    // A translation fill put off until a language pack is there.
    struct PostponedFill {
        QList<RuntimeText::Language> languages;
        std::optional<QString> table;
        bool allTexts = false;
        bool operator==(const PostponedFill &) const = default;
    };

    // The translator a fill uses: the system's translation service, the on-device model, or
    // the model the AI settings name.
    struct TranslationEngine {
        enum class Kind { systemTranslation, onDeviceModel, provider };
        Kind kind = Kind::systemTranslation;
        // For `provider` only.
        std::optional<IntelligenceProvider> provider;

        static TranslationEngine systemTranslation();
        static TranslationEngine onDeviceModel();
        static TranslationEngine withProvider(const AISettings &settings);
        static TranslationEngine withProvider(IntelligenceProvider provider);
    };

    using BreakpointsByFile = QMap<QString, QMap<int, ScriptDebugger::Breakpoint>>;

    // The workspace of an opened project. Reads nothing and writes nothing: the development
    // database is opened by the first operation that needs it, and the project starts unedited.
    explicit ProjectWorkspace(BrevastolProject project, QObject *parent = nullptr);
    ~ProjectWorkspace() override;

    // Reads the project folder and makes its workspace. Throws the project model's
    // BrevastolError when the folder cannot be opened as a project; writes nothing.
    static std::unique_ptr<ProjectWorkspace> open(const QString &folder);

    // --- The project and its design

    // Never replaced; not announced.
    BrevastolProject &project() const { return *m_project; }

    const Schema &schema() const;
    void setSchema(Schema schema);
    const QMap<QString, FormDefinition> &forms() const;
    void setForms(QMap<QString, FormDefinition> forms);
    // Form, table and menu scripts by script path ("forms/‹form›/‹file›", "tables/‹table›/‹file›",
    // "menus/‹file›").
    const QMap<QString, QString> &formScripts() const;
    void setFormScripts(QMap<QString, QString> formScripts);
    const QMap<QString, ReportDefinition> &reports() const;
    void setReports(QMap<QString, ReportDefinition> reports);
    // By file name ("app.onStart.js"); their script path is "app/‹file›".
    const QMap<QString, QString> &applicationScripts() const;
    void setApplicationScripts(QMap<QString, QString> applicationScripts);
    const MenuBar &menuBar() const;
    void setMenuBar(MenuBar menuBar);
    const StyleSheet &styles() const;
    void setStyles(StyleSheet styles);

    // --- Settings kept beside the design. The first three write every change into the
    // project's settings; the others change together with their setting.

    const QList<VariableDeclaration> &applicationVariables() const;
    void setApplicationVariables(QList<VariableDeclaration> variables);
    const StartingData &startingData() const;
    void setStartingData(StartingData startingData);
    const QList<FormBackground> &backgroundPresets() const;
    void setBackgroundPresets(QList<FormBackground> presets);
    bool encryptsDatabase() const { return m_encryptsDatabase; }
    void setEncryptsDatabase(bool encrypts);
    qint64 largestAttachmentMegabytes() const { return m_largestAttachmentMegabytes; }
    const QString &logLevelName() const { return m_logLevelName; }
    void setLogLevelName(QString name);
    RuntimeText::Language baseLanguage() const { return m_baseLanguage; }
    void setBaseLanguage(RuntimeText::Language language);
    // Absent: the built application speaks the language of the computer it runs on.
    const std::optional<RuntimeText::Language> &builtLanguage() const { return m_builtLanguage; }
    void setBuiltLanguage(std::optional<RuntimeText::Language> language);
    // Raised by the editors that write the project's settings directly, so views of the
    // settings read them again.
    qint64 settingsGeneration() const { return m_settingsGeneration; }
    void setSettingsGeneration(qint64 generation);

    // --- The documents. Editors bind to the document they edit; the setters above are
    // the same changes made through the workspace.

    DocumentRegistry &documents() const { return *m_documents; }
    UndoHistory &undoHistory() const;
    SchemaDocument &schemaDocument() const { return *m_schema; }
    FormsDocument &formsDocument() const { return *m_forms; }
    FormScriptsDocument &formScriptsDocument() const { return *m_formScripts; }
    ReportsDocument &reportsDocument() const { return *m_reports; }
    MenuBarDocument &menuBarDocument() const { return *m_menuBar; }
    ApplicationScriptsDocument &applicationScriptsDocument() const { return *m_applicationScripts; }
    StylesDocument &stylesDocument() const { return *m_styles; }
    VariablesDocument &variablesDocument() const { return *m_applicationVariables; }
    StartingDataDocument &startingDataDocument() const { return *m_startingData; }
    BackgroundPresetsDocument &backgroundPresetsDocument() const { return *m_backgroundPresets; }
    TranslationsDocument &translationsDocument() const { return *m_translations; }

    // --- The parts outside the design, handed out whole. The getters and setters further
    // down pass straight through to them.

    NavigatorState &navigatorState() const;
    EditorTabs &editorTabs() const;
    TransferState &transfer() const;
    WorkspaceConsole &workspaceConsole() const;
    RunControl &runControl() const;
    DevelopmentDatabase &developmentDatabase() const;
    WindowRequests &windowRequests() const;

    // --- Saved state

    // Set while any document is edited or an edit went straight into the project; only a
    // successful save clears it. Clearing it clears every document's edited mark.
    bool hasUnsavedChanges() const { return m_hasUnsavedChanges; }
    void setHasUnsavedChanges(bool unsaved);
    // Sets it; announced only when it was clear.
    void markProjectEdited();
    const Schema &savedSchema() const;
    const QMap<QString, FormDefinition> &savedForms() const;
    const QMap<QString, QString> &savedFormScripts() const;
    const QMap<QString, ReportDefinition> &savedReports() const;
    const MenuBar &savedMenuBar() const;
    // The saved copies become the current data model, forms, form scripts, reports and menu bar.
    void takeSavedCopies();

    // --- Navigator. Every write of layout, groupings, folders or groups stores the
    // navigator settings, changed or not.

    const std::optional<NavigatorItem> &selection() const;
    void setSelection(std::optional<NavigatorItem> selection);
    NavigatorLayout navigatorLayout() const;
    void setNavigatorLayout(NavigatorLayout layout);
    NavigatorGrouping tableGrouping() const;
    void setTableGrouping(NavigatorGrouping grouping);
    NavigatorGrouping formGrouping() const;
    void setFormGrouping(NavigatorGrouping grouping);
    NavigatorGrouping reportGrouping() const;
    void setReportGrouping(NavigatorGrouping grouping);
    // Folder name by item name.
    const QMap<QString, QString> &tableFolders() const;
    void setTableFolders(QMap<QString, QString> folders);
    const QMap<QString, QString> &formFolders() const;
    void setFormFolders(QMap<QString, QString> folders);
    const QMap<QString, QString> &reportFolders() const;
    void setReportFolders(QMap<QString, QString> folders);
    bool showsSchema() const;
    void setShowsSchema(bool shows);
    bool showsForms() const;
    void setShowsForms(bool shows);
    bool showsReports() const;
    void setShowsReports(bool shows);
    bool showsScripts() const;
    void setShowsScripts(bool shows);
    const QSet<QString> &collapsedGroups() const;
    void setCollapsedGroups(QSet<QString> groups);
    const QSet<QString> &expandedGroups() const;
    void setExpandedGroups(QSet<QString> groups);
    // The navigator's lasting state travels as the text of "navigator.json" in the project,
    // written to disk by the next save. Storing marks the project edited and does nothing
    // while the workspace restores a state; restoring ignores a text that does not decode.
    void storeNavigatorSettings();
    void restoreNavigatorSettings();
    // Files a table, form or report in a folder; a name of white space only takes it out.
    void assignFolder(const QString &folder, const QString &to, FormFiling::Kind kind);
    const QMap<QString, QString> &folders(FormFiling::Kind kind) const;
    // A group with a default: expanded when marked expanded, else by default unless collapsed.
    bool groupExpansion(const QString &group, bool expandedByDefault) const;
    void setGroupExpansion(const QString &group, bool expandedByDefault, bool expanded);
    // A group that is expanded unless collapsed.
    bool groupExpansion(const QString &group) const;
    void setGroupExpansion(const QString &group, bool expanded);
    // Shows one section of the navigator alone.
    void showNavigatorSection(NavigatorSection section);

    // --- Editor area

    // In tab-strip order; no two equal.
    const QList<EditorTab> &openTabs() const;
    void setOpenTabs(QList<EditorTab> tabs);
    // Normally one of the open tabs.
    const std::optional<EditorTab> &activeTab() const;
    void setActiveTab(std::optional<EditorTab> tab);
    bool showsInspector() const;
    void setShowsInspector(bool shows);

    // Adds the tab at the end unless an equal one is open, and makes it the active tab.
    // A tab of a document that does not exist opens all the same.
    void openTab(const EditorTab &tab);
    // Takes the tab out. When it was the active tab, the last tab left becomes active
    // (none when no tab is left); any other active tab stays.
    void closeTab(const EditorTab &tab);
    // After a form's name changed: its form tab and its script tabs, open or active, name
    // the new form. Nothing else is touched.
    void retargetTabs(const QString &renamingForm, const QString &to);
    // The source a script tab shows; the empty text for a missing script and for every
    // tab that shows no script.
    QString scriptText(const EditorTab &tab) const;
    // Stores the source of a script tab and marks the project edited, also when the text
    // is the same. Does nothing at all for a tab that shows no script.
    void setScriptText(const QString &text, const EditorTab &tab);

    // --- Sheets and requests to the project window

    bool isImporting() const;
    void setIsImporting(bool importing);
    bool isExporting() const;
    void setIsExporting(bool exporting);
    const std::optional<QString> &transferTable() const;
    void setTransferTable(std::optional<QString> table);
    // Records chosen for an export; the same records are the same objects.
    const QList<RecordPointer> &exportSelection() const;
    void setExportSelection(QList<RecordPointer> records);
    bool isFillingWithSampleData() const;
    void setIsFillingWithSampleData(bool filling);
    const std::optional<QString> &sampleDataTable() const;
    void setSampleDataTable(std::optional<QString> table);
    const std::optional<FieldEditorRequest> &fieldEditorRequest() const;
    void setFieldEditorRequest(std::optional<FieldEditorRequest> request);
    bool isQuickOpening() const;
    void setIsQuickOpening(bool opening);
    bool isMovingIn() const;
    void setIsMovingIn(bool movingIn);
    const std::optional<RelationshipOffer> &relationshipOffer() const;
    void setRelationshipOffer(std::optional<RelationshipOffer> offer);
    const std::optional<BuildRequest> &buildRequest() const;
    void setBuildRequest(std::optional<BuildRequest> request);
    // A form object the form designer is to select and show.
    const std::optional<QString> &revealFormObject() const;
    void setRevealFormObject(std::optional<QString> name);
    const std::optional<QString> &selectedTableID() const;
    void setSelectedTableID(std::optional<QString> id);
    const std::optional<QString> &selectedRelationshipID() const;
    void setSelectedRelationshipID(std::optional<QString> id);
    // Zoom of the schema canvas.
    double canvasScale() const;
    void setCanvasScale(double scale);

    // --- Console and script problems, each map by script path

    // Oldest first.
    const QList<ConsoleMessage> &console() const;
    void setConsole(QList<ConsoleMessage> console);
    const std::optional<BrevastolError> &lastError() const;
    void setLastError(std::optional<BrevastolError> error);
    // Line of the last error.
    const QMap<QString, int> &errorLocations() const;
    void setErrorLocations(QMap<QString, int> locations);
    // English message of that error.
    const QMap<QString, QString> &errorMessages() const;
    void setErrorMessages(QMap<QString, QString> messages);
    // Line a script's editor is to scroll to.
    const QMap<QString, int> &jumpLocations() const;
    void setJumpLocations(QMap<QString, int> locations);
    // Results of the name check, kept until the script or the data model changes.
    const QMap<QString, QList<ScriptNameCheck::Problem>> &faultsByScript() const;
    void setFaultsByScript(QMap<QString, QList<ScriptNameCheck::Problem>> faults);

    // The messages of the console: the newest of those kept after an ordinary message.
    static constexpr qsizetype consoleLimit = 500;
    // Appends one line. A line of the system's own chatter whose body repeats the chatter
    // line before it only counts that line's repeats up.
    void appendConsole(ConsoleMessage::Kind kind, const QString &text,
                       const std::optional<ConsoleMessage::Place> &place = std::nullopt);
    // Records the error as the last one and appends its description as an error line; an
    // error naming a script file and line also marks that script and opens its tab.
    void showError(const BrevastolError &error);
    // Any other failure is shown as a BrevastolError saying its description.
    void showError(const std::exception &error);
    // The tab that shows the script at a script path, or at a bare file name as a running
    // application reports it.
    std::optional<EditorTab> editorTab(const QString &forScriptPath) const;
    // The console lines of a project-wide rename of a table, field or variable: what it
    // did, and each script line where the old name still stands, as a link to that line.
    void reportRename(const SchemaRename::Report &report, const QString &from, const QString &to);

    // --- Undo, newest last

    // The most snapshots undo keeps.
    static constexpr qsizetype undoLimit = 100;
    // Records the design under the label before a change. Edits in a row under the same
    // label make one step. Nothing is recorded while a snapshot is being put back.
    void recordUndo(const QString &label, Snapshot::Scope scope = Snapshot::Scope::design);
    void undo();
    void redo();
    // Forgets the newest step when it carries the label: an edit that was abandoned.
    void dropUndo(const QString &label);
    // The titles of the Undo and Redo commands: "Undo" or "Undo ‹label›".
    QString undoCommandTitle() const;
    QString redoCommandTitle() const;

    const QList<Snapshot> &undoStack() const;
    void setUndoStack(QList<Snapshot> stack);
    const QList<Snapshot> &redoStack() const;
    void setRedoStack(QList<Snapshot> stack);
    // While a snapshot or the navigator settings are put back: nothing is recorded or stored.
    bool isRestoring() const;
    void setIsRestoring(bool restoring);

    // --- Development database

    // Opened on first need, never by opening the workspace.
    const std::shared_ptr<DatabaseSession> &session() const;
    void setSession(std::shared_ptr<DatabaseSession> session);
    // Rows per table.
    const QMap<QString, qint64> &recordCounts() const;
    void setRecordCounts(QMap<QString, qint64> counts);
    // Row counts cached for the name check, and the session's write generation they were taken at.
    const QMap<QString, qint64> &countedRows() const;
    void setCountedRows(QMap<QString, qint64> counts);
    qint64 countedAtWriteGeneration() const;
    void setCountedAtWriteGeneration(qint64 generation);
    // Runs scripts and table events for the editors outside a test run.
    const std::shared_ptr<ApplicationRuntime> &editingRuntime() const;
    void setEditingRuntime(std::shared_ptr<ApplicationRuntime> runtime);

    // --- Test run and debugging

    const std::shared_ptr<RunSession> &runSession() const;
    void setRunSession(std::shared_ptr<RunSession> session);
    bool isRunning() const;
    void setIsRunning(bool running);
    // Made with the workspace and kept for its life; not announced.
    const std::shared_ptr<ScriptDebugger> &debugger() const;
    // By script path, then line. Every write is stored in the user's settings (unless they
    // are being read) and handed to the debugger, changed or not.
    const BreakpointsByFile &breakpointsByFile() const;
    void setBreakpointsByFile(BreakpointsByFile breakpoints);
    bool isLoadingBreakpoints() const;
    void setIsLoadingBreakpoints(bool loading);
    const std::optional<ScriptDebugger::Pause> &debugPause() const;
    void setDebugPause(std::optional<ScriptDebugger::Pause> pause);
    DebugPane debugPane() const;
    void setDebugPane(DebugPane pane);
    const QStringList &watchExpressions() const;
    void setWatchExpressions(QStringList expressions);
    const std::shared_ptr<ApplicationRuntime> &debugRuntime() const;
    void setDebugRuntime(std::shared_ptr<ApplicationRuntime> runtime);
    // Ends the run under the debugger: stops its application, lets go of it and tells the
    // debugger the run is over. Nothing without one.
    void stopDebugging();
    // The queries of the run under the debugger, newest last.
    const QList<DatabaseSession::QueryReport> &debugQueries() const;
    static constexpr qsizetype debugQueryLimit = 500;

    // Saves, builds the project as a test application and starts it; its output goes to the
    // console. Does nothing while one runs; a failed save or start is shown and starts nothing.
    void run();
    // Ends the test application; its end arrives through runFinished().
    void stopRunning();
    // Where the test run looks for the player; by default beside the program or installed.
    void setRunShell(BuildPipeline::ShellFolders shell);
    // The test run's handlers: one message of the application, and its end, after which the
    // development database is opened again so the workspace sees what the application wrote.
    void receive(const RunMessage &message);
    void runFinished();
    // Runs the tab's script against the development database and writes its result.
    void runScript(const EditorTab &in);
    // The same under the debugger, after the console has shown that it starts.
    void debugScript(const EditorTab &in);
    void debug(const EditorTab &tab, const QString &title);
    // Starts the whole application under the debugger, after the console has shown that it starts.
    void debugApplication();
    void startDebuggingApplication();
    // The runtime of the run under the debugger, made when there is none; none after a
    // failure, which is shown.
    std::shared_ptr<ApplicationRuntime> prepareDebugRuntime();
    // A prepared runtime of the current design whose log and errors go to the console. Throws.
    std::shared_ptr<ApplicationRuntime> makeScriptRuntime();
    // The description of the script's result; none for undefined and null. A script that
    // returns outside a function is run again as a function's body. Throws the script's error.
    std::optional<QString> evaluate(const QString &text, const QString &file, ApplicationRuntime &in);
    void debuggerPaused(const ScriptDebugger::Pause &pause);
    void debuggerFinished();
    // Script file a menu item ran before its action changed, by menu item id.
    const QMap<QString, QString> &previousScriptFiles() const;
    void setPreviousScriptFiles(QMap<QString, QString> files);

    // --- Translations

    // Raised whenever the project's translations change, so views read them again.
    qint64 translationsGeneration() const { return m_translationsGeneration; }
    void setTranslationsGeneration(qint64 generation);
    // Languages added in the translations editor.
    const std::set<RuntimeText::Language> &draftTranslationLanguages() const { return m_draftTranslationLanguages; }
    void setDraftTranslationLanguages(std::set<RuntimeText::Language> languages);
    const std::optional<RuntimeText::Language> &translationEditorLanguage() const { return m_translationEditorLanguage; }
    void setTranslationEditorLanguage(std::optional<RuntimeText::Language> language);
    const std::optional<TranslationDownload> &pendingTranslationDownload() const { return m_pendingTranslationDownload; }
    void setPendingTranslationDownload(std::optional<TranslationDownload> download);
    const std::optional<PostponedFill> &resumeFillAfterDownload() const { return m_resumeFillAfterDownload; }
    void setResumeFillAfterDownload(std::optional<PostponedFill> fill);

    // The translations that still need work (missing, out of date or waiting for review),
    // over the texts about the table (none: about no table) and the project's languages.
    qint64 openTranslationCount(const std::optional<QString> &table) const;
    // A warning after saving when machine translations went out of date or the developer's
    // own wait for review.
    void reportTranslationsAfterSave();
    // Fills missing and out-of-date machine translations of the languages, for the texts
    // about the table or all of them, with the engine's translator; the console says what
    // happened, and a fill that translated nothing at all because of failures says so in
    // an alert. A language whose pack must be got first is postponed.
    void fillTranslations(const QList<RuntimeText::Language> &languages, const std::optional<QString> &table,
                          bool allTexts, const TranslationEngine &engine);
    // One chunk through a model, waiting at most the translation wait with events served.
    TranslationFill::TranslatorResult translateWithModel(const QList<TranslatableTexts::Text> &chunk,
                                                         RuntimeText::Language from, RuntimeText::Language to,
                                                         const IntelligenceProvider &provider);
    // Thirty seconds unless a test shortens it.
    void setTranslationWait(std::chrono::milliseconds wait);
    // Gets the pending language pack through the session, then continues the postponed fill.
    void downloadLanguagePack(const std::shared_ptr<TranslationPackSession> &session);
    // The console's report after a script's sentences were marked for translation.
    void reportTranslationMarking(qint64 marked, qint64 builtWithPlus);
    // One warning, placed at its line, for each text of the script built with +.
    void warnTextsBuiltWithPlus(const QString &in, const QString &file);
    // Change the project's settings and mark the project edited; the same language changes nothing.
    void changeBaseLanguage(RuntimeText::Language language);
    void changeBuiltLanguage(std::optional<RuntimeText::Language> language);

    // --- Saving

    // Writes the project folder from the design and brings the development database to the
    // data model. A data model whose tables or relationships differ from the model last
    // saved gets a version above that model's. Never throws: a failure is shown in the
    // console, and what was done before it stays done.
    void save();

    // --- The development database ("dev/development.sqlite")

    // Where the workspace asks its questions and posts work for after the current event.
    // Without dialogs every question is answered by cancelling; without a main loop work
    // goes to the Qt application's queue.
    const WindowSystem &windowSystem() const { return m_windowSystem; }
    void setWindowSystem(WindowSystem windowSystem);

    // Opens the file again, migrated to the data model the project holds, with the table
    // rules started and the rows counted. A migration is reported after the current event.
    // Throws the opening's error and then leaves the workspace as it was.
    std::shared_ptr<DatabaseSession> openDevelopmentDatabase();
    // The open session, opened on first use; none after a failure, which is shown.
    std::shared_ptr<DatabaseSession> ensureSession();
    // Rows of every visible table; a table that cannot be counted has none.
    void refreshRecordCounts();
    // Prepares the runtime whose table events and computed fields run for development data;
    // a failure leaves none and says so in the console.
    void startTableRules();
    // How a runtime of the workspace reports a failing script.
    void scriptFailed(const BrevastolError &error);
    void reportMigration(const MigrationPlan &plan);
    // Switches the data file's encryption and converts the development database at once;
    // the setting reaches "project.json" with the next save. A failure puts the setting back.
    void setDatabaseEncryption(bool on);
    // The log level of built applications; "warning" is stored as no value.
    void setLogLevel(const QString &name);
    // The largest attached file, kept within 1 to 4096 megabytes.
    void setLargestAttachmentMegabytes(qint64 megabytes);
    // Marks the data one version behind the data model and opens the file again, so that
    // the application's data-update script runs once more.
    void runDataUpdateAgain();
    // Clears the development data, or replaces it by the starting state, after asking when
    // there is data to lose.
    void resetDevelopmentData(bool fromSeed);
    // Title and message of that question; none when no record would be lost.
    static std::optional<std::pair<QString, QString>> resetConfirmationTexts(qint64 recordCount, qint64 tableCount,
                                                                              bool fromSeed);
    // Makes a copy of the current development data the starting state.
    void markCurrentDataAsStartingState();

    // --- Moving another program's export in

    // Adds a table built from the analysed fields, saves, imports the file at the path into
    // it, opens its data and offers links to the other tables. A table or field name the
    // project refuses is refused before anything changes. True when the rows were imported.
    bool moveIn(const SourceAnalysis::Result &result, const QString &from, const QString &named);
    // Offers the links of the table whose every value finds its partner; none without any.
    void offerRelationships(const QString &forTable);
    // The accepted links become relationships, saved, and filled in the development database.
    void linkImportedTables(const QList<RelationshipFinder::Candidate> &candidates);
    // Inside a transaction: fills each new relationship's key column and says how many linked.
    void fillImportedLinks(const QList<std::pair<Relationship, RelationshipFinder::Candidate>> &links);

    // --- Tables and relationships. Each change the developer can undo is one undo step.

    std::optional<Table> table(const QString &withID) const;
    // The first spot of the schema canvas, row by row, that no visible table's card covers.
    CanvasPoint freeCanvasPosition() const;
    // A table "table‹n›" with one required text field "name", selected on the canvas.
    Table addTable(const CanvasPoint &at);
    // With its relationships, their link tables and key fields, and its data tab. Its
    // scripts, and the forms and reports over it, stay.
    void deleteTable(const QString &id);
    // Project-wide renames; the console says what they changed and what is left to check.
    void renameTable(const QString &id, const QString &to);
    void renameField(const QString &name, const QString &inTable, const QString &to);
    // Changes one table in place; the caller records its own undo step first.
    void updateTable(const QString &id, const std::function<void(Table &)> &edit);
    // Puts the table's card at the point of the schema canvas; no undo step of its own, so
    // a drag records one before it starts.
    void moveTable(const QString &id, const CanvasPoint &to);
    // The navigator's colour marks: changes of the data model like any other, but no undo step.
    void setColorLabel(const QString &label, const QString &tableID);
    void clearColorLabel(const QString &tableID);
    void deleteRelationship(const QString &id);
    // Works every computed field of the table's development records out again.
    void recomputeComputedFields(const QString &table);
    // The navigator's edited marks: relationships or the visible tables' names changed.
    bool schemaDiffersFromSaved() const;
    bool isTableEdited(const QString &name) const;

    // --- Forms and reports. Each operation is one undo step, recorded also when the project
    // refuses it; refusals are shown.

    // The kind's base name ("button"), else the base with 2, 3, … appended.
    QString uniqueObjectName(FormObjectKind kind, const QString &inForm) const;
    // The same among the objects of a form that may be missing (nullptr).
    static QString uniqueObjectName(FormObjectKind kind, const FormDefinition *inForm);
    // "CustomerForm", "CustomerReport", "NewForm" …, with 2, 3, … appended while taken.
    QString unusedName(NewNavigatorItem::Kind kind, const std::optional<QString> &table) const;
    std::optional<FormDefinition> addForm(const QString &named, const std::optional<QString> &boundTable);
    // An entry form, or a list, built from a table of the data model.
    std::optional<FormDefinition> addFormFromTable(const QString &named, const QString &table);
    std::optional<FormDefinition> addListFromTable(const QString &named, const QString &table);
    // Forms the form generator built from the table, with their scripts, as one undo step;
    // the first is opened. Empty after a refusal. (`generateForms` builds and adds them.)
    QList<FormDefinition> addBuiltForms(const QList<FormDefinition> &forms, const QMap<QString, QString> &scripts,
                                        const QString &fromTable);
    void duplicateForm(const QString &named);
    // The form with its scripts and tabs.
    void deleteForm(const QString &named);
    void renameForm(const QString &from, const QString &to);
    // A report over the table with the starting bands.
    void addReport(const QString &named, const QString &table);
    void deleteReport(const QString &named);
    // Variable renames; the callers record the undo step and report the result.
    SchemaRename::Report renameFormVariable(const QString &inForm, const QString &from, const QString &to);
    SchemaRename::Report renameApplicationVariable(const QString &from, const QString &to);
    // The navigator's edited marks: the form or one of its scripts, or the report, differs
    // from the saved copy.
    bool isFormEdited(const QString &name) const;
    bool isReportEdited(const QString &name) const;

    // --- Script files ("app/…", "forms/…", "tables/…", "menus/…") and their problem marks

    // Whether a text has a line that is neither blank nor a "//" comment.
    static bool hasCode(const QString &text);
    bool scriptHasCode(const QString &form, const QString &file) const;
    bool tableScriptHasCode(const QString &table, TableEvent event) const;
    // The events of a form object ("form" for the form) whose scripts have code, sorted.
    QStringList scriptedEventNames(const QString &form, const QString &object) const;
    static QStringList scriptedEventNames(const QMap<QString, QString> &formScripts, const QString &form,
                                          const QString &object);
    // Creates the event script from its starter code when it is missing, and opens it.
    void openEventScript(FormEvent event, const QString &form, const std::optional<QString> &object);
    void openTableEventScript(TableEvent event, const QString &table);
    // Adds an application script ("report" becomes "report.js") and opens it; the final
    // name, or none when the name was empty or refused (a refusal is shown).
    std::optional<QString> addApplicationScript(const QString &named);
    // Removes an application script and closes its tab. Undo does not hold application
    // scripts, so one with code is removed only after the developer agreed; false when not.
    bool removeApplicationScript(const QString &named);
    // A free file name for the script of a new menu item with that title.
    QString menuScriptFileName(const QString &forTitle) const;
    // The script file a menu item runs, or ran before its action was changed.
    std::optional<QString> scriptFile(const QString &forMenuItem) const;
    std::optional<QString> scriptSource(const QString &atPath) const;
    // Opens the script and has its editor scroll to the line.
    void jumpToScript(const QString &path, int line);
    // Where and why the tab's script failed in the last run.
    std::optional<int> errorLine(const EditorTab &in) const;
    std::optional<QString> errorMessage(const EditorTab &in) const;
    // The errors of the name check of a script, kept until the script or the data model changes.
    QList<ScriptNameCheck::Problem> faults(const QString &forScript);
    // One line per problem: the last run's failure, then the name check's errors.
    QStringList problemLines(const QString &forScript);
    // The help tag of a problem mark: at most four lines and how many more there are.
    std::optional<QString> problemSummary(const QString &forScript);
    std::optional<QString> problemSummaryForForm(const QString &form);
    bool formHasProblems(const QString &form);
    // Rows per visible table of the development database, counted again after any write.
    QMap<QString, qint64> rowCounts();

    // --- Breakpoints, kept per user and project folder

    // Adds a plain breakpoint on the line of the tab's script, or removes the one there.
    void toggleBreakpoint(int line, const EditorTab &in);
    // Stores the breakpoint on its line, replacing what was there.
    void setBreakpoint(const ScriptDebugger::Breakpoint &breakpoint, const EditorTab &in);
    std::optional<ScriptDebugger::Breakpoint> breakpoint(int line, const EditorTab &in) const;
    QSet<int> breakpointLines(const EditorTab &in) const;
    // Lines whose breakpoint has a condition or skips hits.
    QSet<int> conditionalBreakpointLines(const EditorTab &in) const;
    // Tells the developer that the line begins no statement.
    void refuseBreakpoint(int line, const EditorTab &in);
    // After a script failed: a breakpoint on the failing line, so the next run stops before it.
    void breakBeforeFailure(const ScriptDebugger::Pause &pause);
    void saveBreakpoints();
    // Reads the stored breakpoints; a stored value of another shape gives none.
    void restoreBreakpoints();

    // --- Operations of the project model on the current design

    // The design into `project`: data model, forms, scripts, reports, menu bar, styles and
    // the application variables in its settings. Nothing else: the other settings are kept there.
    void writeDesignIntoProject();
    // The design back from `project`, through the fields' own setters: whatever the project
    // changed marks the project edited and drops the problem marks of changed scripts.
    void takeProjectState();

    // Runs an operation of the project model, called with the project, on the current
    // design: the design is written into the project first and taken back afterwards, also
    // when the operation throws. Returns the operation's result or passes its failure on.
    template <typename Operation>
    auto withProject(Operation &&operation) -> std::invoke_result_t<Operation &, BrevastolProject &>;

    // The project running over its development database, not yet started. Throws the
    // project model's error.
    std::unique_ptr<ApplicationRuntime> makeRuntime();
    // The texts of forms, menu bar, reports and scripts that translations may replace.
    QList<TranslatableTexts::Text> collectTranslatableTexts() const;

    // Changes one form through a write of `forms`, so the project is marked edited only when
    // the form really changed. A name that is no form does nothing. Records no undo step.
    void updateForm(const QString &named, const std::function<void(FormDefinition &)> &change);
    void addObject(const FormObject &object, const QString &toForm);
    void setBackground(const std::optional<FormBackground> &background, const QString &ofForm);

signals:
    void schemaChanged();
    void formsChanged();
    void formScriptsChanged();
    void reportsChanged();
    void applicationScriptsChanged();
    void menuBarChanged();
    void stylesChanged();

    void applicationVariablesChanged();
    void startingDataChanged();
    void backgroundPresetsChanged();
    void encryptsDatabaseChanged();
    void largestAttachmentMegabytesChanged();
    void logLevelNameChanged();
    void baseLanguageChanged();
    void builtLanguageChanged();
    void settingsGenerationChanged();

    void hasUnsavedChangesChanged();
    void savedSchemaChanged();
    void savedFormsChanged();
    void savedFormScriptsChanged();
    void savedReportsChanged();
    void savedMenuBarChanged();

    void selectionChanged();
    void navigatorLayoutChanged();
    void tableGroupingChanged();
    void formGroupingChanged();
    void reportGroupingChanged();
    void tableFoldersChanged();
    void formFoldersChanged();
    void reportFoldersChanged();
    void showsSchemaChanged();
    void showsFormsChanged();
    void showsReportsChanged();
    void showsScriptsChanged();
    void collapsedGroupsChanged();
    void expandedGroupsChanged();

    void openTabsChanged();
    void activeTabChanged();
    void showsInspectorChanged();

    void isImportingChanged();
    void isExportingChanged();
    void transferTableChanged();
    void exportSelectionChanged();
    void isFillingWithSampleDataChanged();
    void sampleDataTableChanged();
    void fieldEditorRequestChanged();
    void isQuickOpeningChanged();
    void isMovingInChanged();
    void relationshipOfferChanged();
    void buildRequestChanged();
    void revealFormObjectChanged();
    void selectedTableIDChanged();
    void selectedRelationshipIDChanged();
    void canvasScaleChanged();

    void consoleChanged();
    void lastErrorChanged();
    void errorLocationsChanged();
    void errorMessagesChanged();
    void jumpLocationsChanged();
    void faultsByScriptChanged();

    void undoStackChanged();
    void redoStackChanged();
    void isRestoringChanged();

    void sessionChanged();
    void recordCountsChanged();
    void countedRowsChanged();
    void countedAtWriteGenerationChanged();
    void editingRuntimeChanged();

    void runSessionChanged();
    void isRunningChanged();
    void breakpointsByFileChanged();
    void isLoadingBreakpointsChanged();
    void debugPauseChanged();
    void debugPaneChanged();
    void watchExpressionsChanged();
    void debugQueriesChanged();
    void debugRuntimeChanged();
    void previousScriptFilesChanged();

    void translationsGenerationChanged();
    void draftTranslationLanguagesChanged();
    void translationEditorLanguageChanged();
    void pendingTranslationDownloadChanged();
    void resumeFillAfterDownloadChanged();

private:
    // Takes the relationship out with its link table and the key fields it placed, inside
    // the caller's undo step.
    void removeRelationship(const QString &id);
    // Drops the error marks, jump locations and cached faults of these script paths.
    void forgetProblemMarks(const QStringList &scriptPaths);
    void storeLargestAttachmentMegabytes(qint64 megabytes);
    // Every visible table's rows; a table that cannot be counted has none.
    QMap<QString, qint64> countRows(DatabaseSession &session) const;
    static std::optional<QString> summary(const QStringList &lines);
    // Adds a document and announces its changes under the workspace's signals.
    template <typename Kind>
    Kind *registerDocument(std::unique_ptr<Kind> document, void (ProjectWorkspace::*changed)(),
                           void (ProjectWorkspace::*savedChanged)() = nullptr,
                           std::function<void()> bookkeeping = {});
    void updateHasUnsavedChanges();
    void makeParts();
    void connectParts();
    // Opens the development database for a first use; none after a failure, which is shown.
    std::shared_ptr<DatabaseSession> openOnFirstNeed();
    QMap<int, ScriptDebugger::Breakpoint> breakpoints(const EditorTab &in) const;
    // The user settings key of this project folder's breakpoints.
    QString breakpointsKey() const;
    // Adds an empty document form through the project; false after a refusal, which is shown.
    bool registerForm(const QString &named, const std::optional<QString> &boundTable);
    void storeForm(const FormDefinition &form);
    // Closes the tabs; an active tab among them gives way to the last tab left.
    void removeTabsAndKeepOneActive(const std::function<bool(const EditorTab &)> &goes);
    // The version rule of saving.
    void applyVersionRule();
    std::shared_ptr<MainLoop> mainLoop() const;
    // Lets go of the session and of the table rules' runtime, which has a connection of its own.
    void dropDevelopmentDatabase();
    static QString noStartingStateSentence();
    // Shows the failure being handled; called only inside a catch block.
    void showCurrentFailure();
    // Trims spaces, tabs and their kin from both ends; line breaks stay.
    static QString trimmedOfSpaces(const QString &text);
    // Refuses a run while a script waits at a stop, saying so; whether it refused.
    bool refusesRunWhilePaused();
    // Query reports of the debug run, handed on together after the query that made them.
    void gatherQuery(const DatabaseSession::QueryReport &report);
    void deliverQueries();

    std::unique_ptr<BrevastolProject> m_project;
    WindowSystem m_windowSystem;

    // Children of the workspace, made with it.
    NavigatorState *m_navigatorState = nullptr;
    EditorTabs *m_editorTabs = nullptr;
    TransferState *m_transfer = nullptr;
    WorkspaceConsole *m_workspaceConsole = nullptr;
    RunControl *m_runControl = nullptr;
    DevelopmentDatabase *m_developmentDatabase = nullptr;
    WindowRequests *m_windowRequests = nullptr;

    // The design, one document per kind; the registry owns them, the pointers name them.
    DocumentRegistry *m_documents = nullptr;
    UndoHistory *m_undoHistory = nullptr;
    SchemaDocument *m_schema = nullptr;
    FormsDocument *m_forms = nullptr;
    FormScriptsDocument *m_formScripts = nullptr;
    ReportsDocument *m_reports = nullptr;
    MenuBarDocument *m_menuBar = nullptr;
    ApplicationScriptsDocument *m_applicationScripts = nullptr;
    StylesDocument *m_styles = nullptr;
    VariablesDocument *m_applicationVariables = nullptr;
    StartingDataDocument *m_startingData = nullptr;
    BackgroundPresetsDocument *m_backgroundPresets = nullptr;
    TranslationsDocument *m_translations = nullptr;

    bool m_encryptsDatabase = false;
    qint64 m_largestAttachmentMegabytes = 0;
    QString m_logLevelName = QStringLiteral("warning");
    RuntimeText::Language m_baseLanguage = RuntimeText::Language::english;
    std::optional<RuntimeText::Language> m_builtLanguage;
    qint64 m_settingsGeneration = 0;

    bool m_hasUnsavedChanges = false;
    // Edits written straight into the project (its settings, the navigator's state), which
    // no document holds.
    bool m_projectEdited = false;








    BuildPipeline::ShellFolders m_runShell = BuildPipeline::ShellFolders::standard();
    QList<DatabaseSession::QueryReport> m_pendingQueries;
    bool m_queriesPosted = false;

    qint64 m_translationsGeneration = 0;
    std::set<RuntimeText::Language> m_draftTranslationLanguages;
    std::optional<RuntimeText::Language> m_translationEditorLanguage;
    std::optional<TranslationDownload> m_pendingTranslationDownload;
    std::optional<PostponedFill> m_resumeFillAfterDownload;
    std::chrono::milliseconds m_translationWait = std::chrono::seconds(30);
};

template <typename Operation>
auto ProjectWorkspace::withProject(Operation &&operation) -> std::invoke_result_t<Operation &, BrevastolProject &>
{
    using Result = std::invoke_result_t<Operation &, BrevastolProject &>;
    writeDesignIntoProject();
    std::exception_ptr failure;
    if constexpr (std::is_void_v<Result>) {
        try {
            std::invoke(operation, *m_project);
        } catch (...) {
            failure = std::current_exception();
        }
        takeProjectState();
        if (failure)
            std::rethrow_exception(failure);
    } else {
        std::optional<Result> result;
        try {
            result.emplace(std::invoke(operation, *m_project));
        } catch (...) {
            failure = std::current_exception();
        }
        takeProjectState();
        if (failure)
            std::rethrow_exception(failure);
        return std::move(*result);
    }
}

} // namespace brevastol
