#include "workspace/ProjectWorkspace.h"

#include "Forms/ApplicationRuntime.h"
#include "workspace/DocumentRegistry.h"
#include "workspace/FormsDocument.h"
#include "workspace/MenuBarDocument.h"
#include "workspace/ReportsDocument.h"
#include "workspace/SchemaDocument.h"
#include "workspace/ScriptsDocument.h"
#include "workspace/SettingsDocuments.h"
#include "workspace/StylesDocument.h"
#include "workspace/TranslationsDocument.h"

namespace brevastol {

namespace {

// Stores the value; true when it differs from the one it replaced.
template <typename T>
bool store(T &field, T value)
{
    const bool changed = !(field == value);
    field = std::move(value);
    return changed;
}

} // namespace

ProjectWorkspace::ProjectWorkspace(BrevastolProject project, QObject *parent)
    : QObject(parent), m_project(std::move(project)), m_documents(new DocumentRegistry(this))
{
    // Every other field starts at its initial value (see the members); the design and the
    // settings come from the project.
    // The name check's answers depend on the data model.
    m_schema = registerDocument(std::make_unique<SchemaDocument>(m_project.schema), &ProjectWorkspace::schemaChanged,
                                &ProjectWorkspace::savedSchemaChanged, [this] { setFaultsByScript({}); });
    m_forms = registerDocument(std::make_unique<FormsDocument>(m_project.forms), &ProjectWorkspace::formsChanged,
                               &ProjectWorkspace::savedFormsChanged);
    m_formScripts = registerDocument(std::make_unique<FormScriptsDocument>(m_project.formScripts),
                                     &ProjectWorkspace::formScriptsChanged, &ProjectWorkspace::savedFormScriptsChanged);
    m_reports = registerDocument(std::make_unique<ReportsDocument>(m_project.reports), &ProjectWorkspace::reportsChanged,
                                 &ProjectWorkspace::savedReportsChanged);
    m_menuBar = registerDocument(std::make_unique<MenuBarDocument>(m_project.menuBar), &ProjectWorkspace::menuBarChanged,
                                 &ProjectWorkspace::savedMenuBarChanged);
    m_applicationScripts = registerDocument(std::make_unique<ApplicationScriptsDocument>(m_project.applicationScripts),
                                            &ProjectWorkspace::applicationScriptsChanged);
    m_styles = registerDocument(std::make_unique<StylesDocument>(m_project.styles), &ProjectWorkspace::stylesChanged);
    m_applicationVariables = registerDocument(std::make_unique<VariablesDocument>(m_project),
                                              &ProjectWorkspace::applicationVariablesChanged);
    m_startingData = registerDocument(std::make_unique<StartingDataDocument>(m_project),
                                      &ProjectWorkspace::startingDataChanged);
    m_backgroundPresets = registerDocument(std::make_unique<BackgroundPresetsDocument>(m_project),
                                           &ProjectWorkspace::backgroundPresetsChanged);
    m_translations = registerDocument(std::make_unique<TranslationsDocument>(m_project), nullptr, nullptr,
                                      [this] { setTranslationsGeneration(m_translationsGeneration + 1); });
    connect(m_documents, &DocumentRegistry::editedChanged, this, &ProjectWorkspace::updateHasUnsavedChanges);
    // A script that changed may no longer have its problems; one that went keeps its marks.
    connect(m_formScripts, &WorkspaceDocument::partsChanged, this, &ProjectWorkspace::forgetProblemMarks);
    connect(m_applicationScripts, &WorkspaceDocument::partsChanged, this, &ProjectWorkspace::forgetProblemMarks);

    const ProjectSettings &settings = m_project.settings;
    m_encryptsDatabase = settings.encryptsDatabase();
    // Taken as stored, without bounds: the development database applies its own minimum.
    m_largestAttachmentMegabytes = settings.largestAttachmentMegabytes.value_or(ProjectSettings::defaultAttachmentMegabytes);
    m_baseLanguage = settings.baseLanguage();
    m_builtLanguage = settings.language();
    m_logLevelName = settings.logLevelName.value_or(QStringLiteral("warning"));

    restoreNavigatorSettings();
    restoreBreakpoints();
    takeSavedCopies();
    // Names a hand-edited file gave that no file can carry: said at once, so they are
    // renamed before a save refuses them.
    for (const BrevastolError &problem : std::as_const(m_project.nameProblems))
        appendConsole(ConsoleMessage::Kind::error, problem.message());
}

ProjectWorkspace::~ProjectWorkspace() = default;

template <typename Kind>
Kind *ProjectWorkspace::registerDocument(std::unique_ptr<Kind> document, void (ProjectWorkspace::*changed)(),
                                         void (ProjectWorkspace::*savedChanged)(), std::function<void()> bookkeeping)
{
    Kind &added = m_documents->add(std::move(document));
    // The workspace's bookkeeping first, so a view reacting to the signal finds it done.
    connect(&added, &WorkspaceDocument::changed, this, [this, changed, bookkeeping = std::move(bookkeeping)] {
        if (bookkeeping)
            bookkeeping();
        if (changed)
            emit(this->*changed)();
    });
    if (savedChanged)
        connect(&added, &WorkspaceDocument::savedChanged, this, savedChanged);
    return &added;
}

std::unique_ptr<ProjectWorkspace> ProjectWorkspace::open(const QString &folder)
{
    return std::make_unique<ProjectWorkspace>(BrevastolProject::open(folder));
}

// --- The design

const Schema &ProjectWorkspace::schema() const { return m_schema->value(); }
const QMap<QString, FormDefinition> &ProjectWorkspace::forms() const { return m_forms->value(); }
const QMap<QString, QString> &ProjectWorkspace::formScripts() const { return m_formScripts->value(); }
const QMap<QString, ReportDefinition> &ProjectWorkspace::reports() const { return m_reports->value(); }
const QMap<QString, QString> &ProjectWorkspace::applicationScripts() const { return m_applicationScripts->value(); }
const MenuBar &ProjectWorkspace::menuBar() const { return m_menuBar->value(); }
const StyleSheet &ProjectWorkspace::styles() const { return m_styles->value(); }
const QList<VariableDeclaration> &ProjectWorkspace::applicationVariables() const { return m_applicationVariables->value(); }
const StartingData &ProjectWorkspace::startingData() const { return m_startingData->value(); }
const QList<FormBackground> &ProjectWorkspace::backgroundPresets() const { return m_backgroundPresets->value(); }

void ProjectWorkspace::setSchema(Schema schema) { m_schema->set(std::move(schema)); }
void ProjectWorkspace::setForms(QMap<QString, FormDefinition> forms) { m_forms->set(std::move(forms)); }
void ProjectWorkspace::setFormScripts(QMap<QString, QString> formScripts) { m_formScripts->set(std::move(formScripts)); }
void ProjectWorkspace::setReports(QMap<QString, ReportDefinition> reports) { m_reports->set(std::move(reports)); }
void ProjectWorkspace::setApplicationScripts(QMap<QString, QString> applicationScripts)
{
    m_applicationScripts->set(std::move(applicationScripts));
}
void ProjectWorkspace::setMenuBar(MenuBar menuBar) { m_menuBar->set(std::move(menuBar)); }
void ProjectWorkspace::setStyles(StyleSheet styles) { m_styles->set(std::move(styles)); }

void ProjectWorkspace::forgetProblemMarks(const QStringList &scriptPaths)
{
    if (scriptPaths.isEmpty())
        return;
    QMap<QString, int> errorLocations = m_errorLocations;
    QMap<QString, QString> errorMessages = m_errorMessages;
    QMap<QString, int> jumpLocations = m_jumpLocations;
    QMap<QString, QList<ScriptNameCheck::Problem>> faults = m_faultsByScript;
    for (const QString &path : scriptPaths) {
        errorLocations.remove(path);
        errorMessages.remove(path);
        jumpLocations.remove(path);
        faults.remove(path);
    }
    setErrorLocations(std::move(errorLocations));
    setErrorMessages(std::move(errorMessages));
    setJumpLocations(std::move(jumpLocations));
    setFaultsByScript(std::move(faults));
}

// --- Settings

void ProjectWorkspace::setApplicationVariables(QList<VariableDeclaration> variables)
{
    m_applicationVariables->set(std::move(variables));
}

void ProjectWorkspace::setStartingData(StartingData startingData)
{
    m_startingData->set(std::move(startingData));
}

void ProjectWorkspace::setBackgroundPresets(QList<FormBackground> presets)
{
    m_backgroundPresets->set(std::move(presets));
}

void ProjectWorkspace::setEncryptsDatabase(bool encrypts)
{
    if (store(m_encryptsDatabase, encrypts))
        emit encryptsDatabaseChanged();
}

void ProjectWorkspace::storeLargestAttachmentMegabytes(qint64 megabytes)
{
    if (store(m_largestAttachmentMegabytes, megabytes))
        emit largestAttachmentMegabytesChanged();
}

void ProjectWorkspace::setLogLevelName(QString name)
{
    if (store(m_logLevelName, std::move(name)))
        emit logLevelNameChanged();
}

void ProjectWorkspace::setBaseLanguage(RuntimeText::Language language)
{
    if (store(m_baseLanguage, language))
        emit baseLanguageChanged();
}

void ProjectWorkspace::setBuiltLanguage(std::optional<RuntimeText::Language> language)
{
    if (store(m_builtLanguage, language))
        emit builtLanguageChanged();
}

void ProjectWorkspace::setSettingsGeneration(qint64 generation)
{
    if (store(m_settingsGeneration, generation))
        emit settingsGenerationChanged();
}

// --- Saved state

void ProjectWorkspace::setHasUnsavedChanges(bool unsaved)
{
    m_projectEdited = unsaved;
    if (!unsaved)
        m_documents->clearEdited();
    updateHasUnsavedChanges();
}

void ProjectWorkspace::updateHasUnsavedChanges()
{
    if (store(m_hasUnsavedChanges, m_projectEdited || m_documents->isEdited()))
        emit hasUnsavedChangesChanged();
}

void ProjectWorkspace::markProjectEdited()
{
    m_projectEdited = true;
    updateHasUnsavedChanges();
}

const Schema &ProjectWorkspace::savedSchema() const { return m_schema->saved(); }
const QMap<QString, FormDefinition> &ProjectWorkspace::savedForms() const { return m_forms->saved(); }
const QMap<QString, QString> &ProjectWorkspace::savedFormScripts() const { return m_formScripts->saved(); }
const QMap<QString, ReportDefinition> &ProjectWorkspace::savedReports() const { return m_reports->saved(); }
const MenuBar &ProjectWorkspace::savedMenuBar() const { return m_menuBar->saved(); }

void ProjectWorkspace::takeSavedCopies()
{
    m_documents->takeSavedCopies();
}

// --- Navigator

void ProjectWorkspace::setSelection(std::optional<NavigatorItem> selection)
{
    if (store(m_selection, std::move(selection)))
        emit selectionChanged();
}

void ProjectWorkspace::setNavigatorLayout(NavigatorLayout layout)
{
    const bool changed = store(m_navigatorLayout, layout);
    storeNavigatorSettings();
    if (changed)
        emit navigatorLayoutChanged();
}

void ProjectWorkspace::setTableGrouping(NavigatorGrouping grouping)
{
    const bool changed = store(m_tableGrouping, grouping);
    storeNavigatorSettings();
    if (changed)
        emit tableGroupingChanged();
}

void ProjectWorkspace::setFormGrouping(NavigatorGrouping grouping)
{
    const bool changed = store(m_formGrouping, grouping);
    storeNavigatorSettings();
    if (changed)
        emit formGroupingChanged();
}

void ProjectWorkspace::setReportGrouping(NavigatorGrouping grouping)
{
    const bool changed = store(m_reportGrouping, grouping);
    storeNavigatorSettings();
    if (changed)
        emit reportGroupingChanged();
}

void ProjectWorkspace::setTableFolders(QMap<QString, QString> folders)
{
    const bool changed = store(m_tableFolders, std::move(folders));
    storeNavigatorSettings();
    if (changed)
        emit tableFoldersChanged();
}

void ProjectWorkspace::setFormFolders(QMap<QString, QString> folders)
{
    const bool changed = store(m_formFolders, std::move(folders));
    storeNavigatorSettings();
    if (changed)
        emit formFoldersChanged();
}

void ProjectWorkspace::setReportFolders(QMap<QString, QString> folders)
{
    const bool changed = store(m_reportFolders, std::move(folders));
    storeNavigatorSettings();
    if (changed)
        emit reportFoldersChanged();
}

void ProjectWorkspace::setShowsSchema(bool shows)
{
    if (store(m_showsSchema, shows))
        emit showsSchemaChanged();
}

void ProjectWorkspace::setShowsForms(bool shows)
{
    if (store(m_showsForms, shows))
        emit showsFormsChanged();
}

void ProjectWorkspace::setShowsReports(bool shows)
{
    if (store(m_showsReports, shows))
        emit showsReportsChanged();
}

void ProjectWorkspace::setShowsScripts(bool shows)
{
    if (store(m_showsScripts, shows))
        emit showsScriptsChanged();
}

void ProjectWorkspace::setCollapsedGroups(QSet<QString> groups)
{
    const bool changed = store(m_collapsedGroups, std::move(groups));
    storeNavigatorSettings();
    if (changed)
        emit collapsedGroupsChanged();
}

void ProjectWorkspace::setExpandedGroups(QSet<QString> groups)
{
    const bool changed = store(m_expandedGroups, std::move(groups));
    storeNavigatorSettings();
    if (changed)
        emit expandedGroupsChanged();
}

// --- Editor area

void ProjectWorkspace::setOpenTabs(QList<EditorTab> tabs)
{
    if (store(m_openTabs, std::move(tabs)))
        emit openTabsChanged();
}

void ProjectWorkspace::setActiveTab(std::optional<EditorTab> tab)
{
    if (store(m_activeTab, std::move(tab)))
        emit activeTabChanged();
}

void ProjectWorkspace::setShowsInspector(bool shows)
{
    if (store(m_showsInspector, shows))
        emit showsInspectorChanged();
}

void ProjectWorkspace::openTab(const EditorTab &tab)
{
    if (!m_openTabs.contains(tab)) {
        QList<EditorTab> tabs = m_openTabs;
        tabs.append(tab);
        setOpenTabs(std::move(tabs));
    }
    setActiveTab(tab);
}

void ProjectWorkspace::closeTab(const EditorTab &tab)
{
    QList<EditorTab> tabs = m_openTabs;
    tabs.removeAll(tab);
    setOpenTabs(std::move(tabs));
    if (m_activeTab != tab)
        return;
    // The last tab, not the closed one's neighbour: the strip's end is where tabs were opened last.
    setActiveTab(m_openTabs.isEmpty() ? std::nullopt : std::optional<EditorTab>(m_openTabs.last()));
}

void ProjectWorkspace::retargetTabs(const QString &renamingForm, const QString &to)
{
    const auto retargeted = [&](const EditorTab &tab) {
        if (tab.kind() == EditorTab::Kind::form && tab.name() == renamingForm)
            return EditorTab::form(to);
        if (tab.kind() == EditorTab::Kind::formScript && tab.form() == renamingForm)
            return EditorTab::formScript(to, tab.file());
        return tab;
    };
    QList<EditorTab> tabs;
    tabs.reserve(m_openTabs.size());
    for (const EditorTab &tab : std::as_const(m_openTabs))
        tabs.append(retargeted(tab));
    setOpenTabs(std::move(tabs));
    if (m_activeTab)
        setActiveTab(retargeted(*m_activeTab));
}

QString ProjectWorkspace::scriptText(const EditorTab &tab) const
{
    if (tab.kind() == EditorTab::Kind::script)
        return applicationScripts().value(tab.name());
    if (const std::optional<QString> path = tab.scriptPath())
        return formScripts().value(*path);
    return {};
}

void ProjectWorkspace::setScriptText(const QString &text, const EditorTab &tab)
{
    if (tab.kind() == EditorTab::Kind::script)
        m_applicationScripts->setPart(tab.name(), text);
    else if (const std::optional<QString> path = tab.scriptPath())
        m_formScripts->setPart(*path, text); else {
        return;
    }
    markProjectEdited();
}

// --- Sheets and requests

void ProjectWorkspace::setIsImporting(bool importing)
{
    if (store(m_isImporting, importing))
        emit isImportingChanged();
}

void ProjectWorkspace::setIsExporting(bool exporting)
{
    if (store(m_isExporting, exporting))
        emit isExportingChanged();
}

void ProjectWorkspace::setTransferTable(std::optional<QString> table)
{
    if (store(m_transferTable, std::move(table)))
        emit transferTableChanged();
}

void ProjectWorkspace::setExportSelection(QList<RecordPointer> records)
{
    if (store(m_exportSelection, std::move(records)))
        emit exportSelectionChanged();
}

void ProjectWorkspace::setIsFillingWithSampleData(bool filling)
{
    if (store(m_isFillingWithSampleData, filling))
        emit isFillingWithSampleDataChanged();
}

void ProjectWorkspace::setSampleDataTable(std::optional<QString> table)
{
    if (store(m_sampleDataTable, std::move(table)))
        emit sampleDataTableChanged();
}

void ProjectWorkspace::setFieldEditorRequest(std::optional<FieldEditorRequest> request)
{
    if (store(m_fieldEditorRequest, std::move(request)))
        emit fieldEditorRequestChanged();
}

void ProjectWorkspace::setIsQuickOpening(bool opening)
{
    if (store(m_isQuickOpening, opening))
        emit isQuickOpeningChanged();
}

void ProjectWorkspace::setIsMovingIn(bool movingIn)
{
    if (store(m_isMovingIn, movingIn))
        emit isMovingInChanged();
}

void ProjectWorkspace::setRelationshipOffer(std::optional<RelationshipOffer> offer)
{
    if (store(m_relationshipOffer, std::move(offer)))
        emit relationshipOfferChanged();
}

void ProjectWorkspace::setBuildRequest(std::optional<BuildRequest> request)
{
    if (store(m_buildRequest, std::move(request)))
        emit buildRequestChanged();
}

void ProjectWorkspace::setRevealFormObject(std::optional<QString> name)
{
    if (store(m_revealFormObject, std::move(name)))
        emit revealFormObjectChanged();
}

void ProjectWorkspace::setSelectedTableID(std::optional<QString> id)
{
    if (store(m_selectedTableID, std::move(id)))
        emit selectedTableIDChanged();
}

void ProjectWorkspace::setSelectedRelationshipID(std::optional<QString> id)
{
    if (store(m_selectedRelationshipID, std::move(id)))
        emit selectedRelationshipIDChanged();
}

void ProjectWorkspace::setCanvasScale(double scale)
{
    if (store(m_canvasScale, scale))
        emit canvasScaleChanged();
}

// --- Console and script problems

void ProjectWorkspace::setConsole(QList<ConsoleMessage> console)
{
    m_console = std::move(console);
    emit consoleChanged();
}

void ProjectWorkspace::setLastError(std::optional<BrevastolError> error)
{
    m_lastError = std::move(error);
    emit lastErrorChanged();
}

void ProjectWorkspace::setErrorLocations(QMap<QString, int> locations)
{
    if (store(m_errorLocations, std::move(locations)))
        emit errorLocationsChanged();
}

void ProjectWorkspace::setErrorMessages(QMap<QString, QString> messages)
{
    if (store(m_errorMessages, std::move(messages)))
        emit errorMessagesChanged();
}

void ProjectWorkspace::setJumpLocations(QMap<QString, int> locations)
{
    if (store(m_jumpLocations, std::move(locations)))
        emit jumpLocationsChanged();
}

void ProjectWorkspace::setFaultsByScript(QMap<QString, QList<ScriptNameCheck::Problem>> faults)
{
    if (store(m_faultsByScript, std::move(faults)))
        emit faultsByScriptChanged();
}

// --- Undo

void ProjectWorkspace::setUndoStack(QList<Snapshot> stack)
{
    m_undoStack = std::move(stack);
    emit undoStackChanged();
}

void ProjectWorkspace::setRedoStack(QList<Snapshot> stack)
{
    m_redoStack = std::move(stack);
    emit redoStackChanged();
}

void ProjectWorkspace::setIsRestoring(bool restoring)
{
    if (store(m_isRestoring, restoring))
        emit isRestoringChanged();
}

// --- Development database

void ProjectWorkspace::setSession(std::shared_ptr<DatabaseSession> session)
{
    m_session = std::move(session);
    emit sessionChanged();
}

void ProjectWorkspace::setRecordCounts(QMap<QString, qint64> counts)
{
    if (store(m_recordCounts, std::move(counts)))
        emit recordCountsChanged();
}

void ProjectWorkspace::setCountedRows(QMap<QString, qint64> counts)
{
    if (store(m_countedRows, std::move(counts)))
        emit countedRowsChanged();
}

void ProjectWorkspace::setCountedAtWriteGeneration(qint64 generation)
{
    if (store(m_countedAtWriteGeneration, generation))
        emit countedAtWriteGenerationChanged();
}

void ProjectWorkspace::setEditingRuntime(std::shared_ptr<ApplicationRuntime> runtime)
{
    m_editingRuntime = std::move(runtime);
    emit editingRuntimeChanged();
}

// --- Test run and debugging

void ProjectWorkspace::setRunSession(std::shared_ptr<RunSession> session)
{
    m_runSession = std::move(session);
    emit runSessionChanged();
}

void ProjectWorkspace::setIsRunning(bool running)
{
    if (store(m_isRunning, running))
        emit isRunningChanged();
}

void ProjectWorkspace::setBreakpointsByFile(BreakpointsByFile breakpoints)
{
    const bool changed = store(m_breakpointsByFile, std::move(breakpoints));
    saveBreakpoints();
    ScriptDebugger::Breakpoints handed;
    for (auto it = m_breakpointsByFile.cbegin(); it != m_breakpointsByFile.cend(); ++it)
        handed.insert(it.key(), it.value());
    m_debugger->breakpoints = std::move(handed);
    if (changed)
        emit breakpointsByFileChanged();
}

void ProjectWorkspace::setIsLoadingBreakpoints(bool loading)
{
    if (store(m_isLoadingBreakpoints, loading))
        emit isLoadingBreakpointsChanged();
}

void ProjectWorkspace::setDebugPause(std::optional<ScriptDebugger::Pause> pause)
{
    m_debugPause = std::move(pause);
    emit debugPauseChanged();
}

void ProjectWorkspace::setDebugPane(DebugPane pane)
{
    if (store(m_debugPane, pane))
        emit debugPaneChanged();
}

void ProjectWorkspace::setWatchExpressions(QStringList expressions)
{
    if (store(m_watchExpressions, std::move(expressions)))
        emit watchExpressionsChanged();
}

void ProjectWorkspace::setDebugQueries(QList<DatabaseSession::QueryReport> queries)
{
    if (store(m_debugQueries, std::move(queries)))
        emit debugQueriesChanged();
}

void ProjectWorkspace::setDebugRuntime(std::shared_ptr<ApplicationRuntime> runtime)
{
    m_debugRuntime = std::move(runtime);
    emit debugRuntimeChanged();
}

void ProjectWorkspace::stopDebugging()
{
    if (!m_debugRuntime)
        return;
    // Kept alive until it has stopped: stopping may call back into the workspace.
    const std::shared_ptr<ApplicationRuntime> runtime = m_debugRuntime;
    runtime->stop();
    setDebugRuntime(nullptr);
    m_debugger->finished();
}

void ProjectWorkspace::setPreviousScriptFiles(QMap<QString, QString> files)
{
    if (store(m_previousScriptFiles, std::move(files)))
        emit previousScriptFilesChanged();
}

// --- Translations

void ProjectWorkspace::setTranslationsGeneration(qint64 generation)
{
    if (store(m_translationsGeneration, generation))
        emit translationsGenerationChanged();
}

void ProjectWorkspace::setDraftTranslationLanguages(std::set<RuntimeText::Language> languages)
{
    if (store(m_draftTranslationLanguages, std::move(languages)))
        emit draftTranslationLanguagesChanged();
}

void ProjectWorkspace::setTranslationEditorLanguage(std::optional<RuntimeText::Language> language)
{
    if (store(m_translationEditorLanguage, language))
        emit translationEditorLanguageChanged();
}

void ProjectWorkspace::setPendingTranslationDownload(std::optional<TranslationDownload> download)
{
    if (store(m_pendingTranslationDownload, download))
        emit pendingTranslationDownloadChanged();
}

void ProjectWorkspace::setResumeFillAfterDownload(std::optional<PostponedFill> fill)
{
    if (store(m_resumeFillAfterDownload, std::move(fill)))
        emit resumeFillAfterDownloadChanged();
}

// --- Operations of the project model

void ProjectWorkspace::writeDesignIntoProject()
{
    m_documents->writeInto(m_project);
}

void ProjectWorkspace::takeProjectState()
{
    m_documents->takeFrom(m_project);
}

std::unique_ptr<ApplicationRuntime> ProjectWorkspace::makeRuntime()
{
    return withProject([](BrevastolProject &project) { return project.makeRuntime(); });
}

QList<TranslatableTexts::Text> ProjectWorkspace::collectTranslatableTexts() const
{
    QMap<QString, QString> scripts = formScripts();
    for (auto it = applicationScripts().cbegin(); it != applicationScripts().cend(); ++it)
        scripts.insert(m_applicationScripts->path(it.key()), it.value());
    return TranslatableTexts::collect(forms(), menuBar(), reports(), scripts);
}

void ProjectWorkspace::updateForm(const QString &named, const std::function<void(FormDefinition &)> &change)
{
    m_forms->update(named, change);
}

void ProjectWorkspace::addObject(const FormObject &object, const QString &toForm)
{
    updateForm(toForm, [&](FormDefinition &form) { form.objects.append(object); });
}

void ProjectWorkspace::setBackground(const std::optional<FormBackground> &background, const QString &ofForm)
{
    updateForm(ofForm, [&](FormDefinition &form) { form.background = background; });
}

} // namespace brevastol
