/*
 * Ties one project to the documents, settings and runtimes that are worked on around it. The
 * design lives in documents held by a registry: setters pass values to them, and their change
 * signals come back as signals of the workspace. The documents are filled from the project at the
 * start, written back by writeDesignIntoProject and refilled by takeProjectState. Simple settings
 * are members of the workspace instead. The unsaved state joins the registry's edited state with a
 * flag for edits made outside it.
 */
#include "workspace/ProjectWorkspace.h"

#include "Forms/Application/ApplicationRuntime.h"
#include "Forms/Application/ApplicationRuntime.h"
#include "Project/BrevastolProject.h"
#include "workspace/DevelopmentDatabase.h"
#include "workspace/DocumentRegistry.h"
#include "workspace/FormsDocument.h"
#include "workspace/MenuBarDocument.h"
#include "workspace/ReportsDocument.h"
#include "workspace/RunControl.h"
#include "workspace/SchemaDocument.h"
#include "workspace/ScriptsDocument.h"
#include "workspace/SettingsDocuments.h"
#include "workspace/StoredValue.h"
#include "workspace/StylesDocument.h"
#include "workspace/TranslationsDocument.h"

namespace brevastol {

ProjectWorkspace::ProjectWorkspace(BrevastolProject project, QObject *parent)
    : QObject(parent), m_project(std::make_unique<BrevastolProject>(std::move(project))), m_documents(new DocumentRegistry(this))
{
    makeParts();
    // Every other field starts at its initial value (see the members); the design and the
    // settings come from the project.
    // The name check's answers depend on the data model.
    m_schema = registerDocument(std::make_unique<SchemaDocument>(m_project->schema), &ProjectWorkspace::schemaChanged,
                                &ProjectWorkspace::savedSchemaChanged, [this] { setFaultsByScript({}); });
    m_forms = registerDocument(std::make_unique<FormsDocument>(m_project->forms), &ProjectWorkspace::formsChanged,
                               &ProjectWorkspace::savedFormsChanged);
    m_formScripts = registerDocument(std::make_unique<FormScriptsDocument>(m_project->formScripts),
                                     &ProjectWorkspace::formScriptsChanged, &ProjectWorkspace::savedFormScriptsChanged);
    m_reports = registerDocument(std::make_unique<ReportsDocument>(m_project->reports), &ProjectWorkspace::reportsChanged,
                                 &ProjectWorkspace::savedReportsChanged);
    m_menuBar = registerDocument(std::make_unique<MenuBarDocument>(m_project->menuBar), &ProjectWorkspace::menuBarChanged,
                                 &ProjectWorkspace::savedMenuBarChanged);
    // From here on no saved-changed signal is passed, so the workspace does not announce new saved
    // copies of these documents.
    m_applicationScripts = registerDocument(std::make_unique<ApplicationScriptsDocument>(m_project->applicationScripts),
                                            &ProjectWorkspace::applicationScriptsChanged);
    m_styles = registerDocument(std::make_unique<StylesDocument>(m_project->styles), &ProjectWorkspace::stylesChanged);
    m_applicationVariables = registerDocument(std::make_unique<VariablesDocument>(*m_project),
                                              &ProjectWorkspace::applicationVariablesChanged);
    m_startingData = registerDocument(std::make_unique<StartingDataDocument>(*m_project),
                                      &ProjectWorkspace::startingDataChanged);
    m_backgroundPresets = registerDocument(std::make_unique<BackgroundPresetsDocument>(*m_project),
                                           &ProjectWorkspace::backgroundPresetsChanged);
    // The workspace has no changed signal for this document, so both signal arguments are null. A
    // change raises the translations generation instead, which has a signal of its own.
    m_translations = registerDocument(std::make_unique<TranslationsDocument>(*m_project), nullptr, nullptr,
                                      [this] { setTranslationsGeneration(m_translationsGeneration + 1); });
    connect(m_documents, &DocumentRegistry::editedChanged, this, &ProjectWorkspace::updateHasUnsavedChanges);
    // A script that changed may no longer have its problems; one that went keeps its marks.
    connect(m_formScripts, &WorkspaceDocument::partsChanged, this, &ProjectWorkspace::forgetProblemMarks);
    connect(m_applicationScripts, &WorkspaceDocument::partsChanged, this, &ProjectWorkspace::forgetProblemMarks);

    const ProjectSettings &settings = m_project->settings;
    // These settings are assigned directly rather than through their setters, so loading them
    // sends no signal.
    m_encryptsDatabase = settings.encryptsDatabase();
    // Taken as stored, without bounds: the development database applies its own minimum.
    m_largestAttachmentMegabytes = settings.largestAttachmentMegabytes.value_or(ProjectSettings::defaultAttachmentMegabytes);
    m_baseLanguage = settings.baseLanguage();
    m_builtLanguage = settings.language();
    m_logLevelName = settings.logLevelName.value_or(QStringLiteral("warning"));

    restoreNavigatorSettings();
    restoreBreakpoints();
    // Goes through the registry and so has to follow the registrations. The copies are what
    // savedSchema and its siblings return.
    takeSavedCopies();
    // Names a hand-edited file gave that no file can carry: said at once, so they are
    // renamed before a save refuses them.
    for (const BrevastolError &problem : std::as_const(m_project->nameProblems))
        appendConsole(ConsoleMessage::Kind::error, problem.message());
}

ProjectWorkspace::~ProjectWorkspace()
{
    // The runtimes and the session go before the project they were made from, not after it
    // with the other children.
    delete m_runControl;
    // Children left to QObject would be deleted by its destructor, after m_project is gone.
    // Deleting a child here also takes it off its parent's list, so it is not deleted a second
    // time.
    delete m_developmentDatabase;
}

// Gives the document to the registry, which owns it from then on, and joins its signals to those
// of the workspace. The returned pointer is for use only and must not be deleted. Both signal
// pointers may be null and the bookkeeping may be empty.
template <typename Kind>
Kind *ProjectWorkspace::registerDocument(std::unique_ptr<Kind> document, void (ProjectWorkspace::*changed)(),
                                         void (ProjectWorkspace::*savedChanged)(), std::function<void()> bookkeeping)
{
    Kind &added = m_documents->add(std::move(document));
    // The workspace's bookkeeping first, so a view reacting to the signal finds it done.
    connect(&added, &WorkspaceDocument::changed, this, [this, changed, bookkeeping = std::move(bookkeeping)] {
        if (bookkeeping)
            bookkeeping();
        // changed points to one of this class's signals, and calling it through this emits that
        // signal.
        if (changed)
            emit(this->*changed)();
    });
    // Signal to signal, since there is nothing to do in between; a null pointer cannot be the
    // target of a connection.
    if (savedChanged)
        connect(&added, &WorkspaceDocument::savedChanged, this, savedChanged);
    return &added;
}

std::unique_ptr<ProjectWorkspace> ProjectWorkspace::open(const QString &folder)
{
    // The project is opened before the workspace is built, so an exception from opening leaves no
    // half-made workspace behind.
    return std::make_unique<ProjectWorkspace>(BrevastolProject::open(folder));
}

// --- The design

const Schema &ProjectWorkspace::schema() const { return m_schema->value(); }
// The design getters return references, not copies, so a caller that needs the value from before
// an edit has to copy it first.
const QMap<QString, FormDefinition> &ProjectWorkspace::forms() const { return m_forms->value(); }
const QMap<QString, QString> &ProjectWorkspace::formScripts() const { return m_formScripts->value(); }
const QMap<QString, ReportDefinition> &ProjectWorkspace::reports() const { return m_reports->value(); }
const QMap<QString, QString> &ProjectWorkspace::applicationScripts() const { return m_applicationScripts->value(); }
const MenuBar &ProjectWorkspace::menuBar() const { return m_menuBar->value(); }
const StyleSheet &ProjectWorkspace::styles() const { return m_styles->value(); }
const QList<VariableDeclaration> &ProjectWorkspace::applicationVariables() const { return m_applicationVariables->value(); }
const StartingData &ProjectWorkspace::startingData() const { return m_startingData->value(); }
const QList<FormBackground> &ProjectWorkspace::backgroundPresets() const { return m_backgroundPresets->value(); }

// The design setters replace the complete value. They need no call to markProjectEdited, because
// an edited document reaches the unsaved state through the registry's editedChanged.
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

// --- Settings

void ProjectWorkspace::setApplicationVariables(QList<VariableDeclaration> variables)
{
    // Held in a document like the design, unlike the single-value settings below, which are
    // members of the workspace.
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
    // No document stands behind this setting, so the write does not reach the registry's edited
    // state; markProjectEdited is the way to count it as unsaved.
    if (storeValue(m_encryptsDatabase, encrypts))
        emit encryptsDatabaseChanged();
}

void ProjectWorkspace::storeLargestAttachmentMegabytes(qint64 megabytes)
{
    // Stored as given, as in the constructor, with no check for zero or negative numbers.
    if (storeValue(m_largestAttachmentMegabytes, megabytes))
        emit largestAttachmentMegabytesChanged();
}

void ProjectWorkspace::setLogLevelName(QString name)
{
    if (storeValue(m_logLevelName, std::move(name)))
        emit logLevelNameChanged();
}

void ProjectWorkspace::setBaseLanguage(RuntimeText::Language language)
{
    if (storeValue(m_baseLanguage, language))
        emit baseLanguageChanged();
}

void ProjectWorkspace::setBuiltLanguage(std::optional<RuntimeText::Language> language)
{
    if (storeValue(m_builtLanguage, language))
        emit builtLanguageChanged();
}

void ProjectWorkspace::setSettingsGeneration(qint64 generation)
{
    if (storeValue(m_settingsGeneration, generation))
        emit settingsGenerationChanged();
}

// --- Saved state

void ProjectWorkspace::setHasUnsavedChanges(bool unsaved)
{
    // True raises just the workspace's own flag, while false also clears the edited state of the
    // documents.
    m_projectEdited = unsaved;
    // The flag is already down here, so an editedChanged sent during the clearing does not compute
    // a total that still counts it.
    if (!unsaved)
        m_documents->clearEdited();
    // Needed after the clearing too, because the registry has no change to report when the flag
    // alone was up.
    updateHasUnsavedChanges();
}

void ProjectWorkspace::updateHasUnsavedChanges()
{
    // The signal follows the total, not its parts: if the flag is up and a form is then edited,
    // the total stays true and nothing is sent.
    if (storeValue(m_hasUnsavedChanges, m_projectEdited || m_documents->isEdited()))
        emit hasUnsavedChangesChanged();
}

void ProjectWorkspace::markProjectEdited()
{
    // Independent of the documents: when none of them is edited any more, the total stays true
    // until setHasUnsavedChanges lowers the flag.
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

// --- Editor area

QString ProjectWorkspace::scriptText(const EditorTab &tab) const
{
    // Application scripts are found by the tab's name, other scripts by their path among the form
    // scripts. A script that is not in its map gives an empty text, just like a tab without one.
    if (tab.kind() == EditorTab::Kind::script)
        return applicationScripts().value(tab.name());
    if (const std::optional<QString> path = tab.scriptPath())
        return formScripts().value(*path);
    return {};
}

void ProjectWorkspace::setScriptText(const QString &text, const EditorTab &tab)
{
    // Chooses the document by the same test as scriptText, so a text is written to where it is
    // read from.
    if (tab.kind() == EditorTab::Kind::script)
        m_applicationScripts->setPart(tab.name(), text);
    else if (const std::optional<QString> path = tab.scriptPath())
        m_formScripts->setPart(*path, text); else {
        // Leaves early, so a tab without a script does not mark the project as edited.
        return;
    }
    // Raised at each write to a script tab, without comparing the text with the stored one.
    markProjectEdited();
}

// --- Sheets and requests

// --- Console and script problems

// --- Undo




// --- Development database

// --- Test run and debugging

// --- Translations

void ProjectWorkspace::setTranslationsGeneration(qint64 generation)
{
    // An equal number sends no signal, so announcing a change takes a new one. The translations
    // document's bookkeeping adds one, such as from 4 to 5.
    if (storeValue(m_translationsGeneration, generation))
        emit translationsGenerationChanged();
}

void ProjectWorkspace::setDraftTranslationLanguages(std::set<RuntimeText::Language> languages)
{
    if (storeValue(m_draftTranslationLanguages, std::move(languages)))
        emit draftTranslationLanguagesChanged();
}

void ProjectWorkspace::setTranslationEditorLanguage(std::optional<RuntimeText::Language> language)
{
    if (storeValue(m_translationEditorLanguage, language))
        emit translationEditorLanguageChanged();
}

void ProjectWorkspace::setPendingTranslationDownload(std::optional<TranslationDownload> download)
{
    if (storeValue(m_pendingTranslationDownload, download))
        emit pendingTranslationDownloadChanged();
}

void ProjectWorkspace::setResumeFillAfterDownload(std::optional<PostponedFill> fill)
{
    if (storeValue(m_resumeFillAfterDownload, std::move(fill)))
        emit resumeFillAfterDownloadChanged();
}

// --- Operations of the project model

void ProjectWorkspace::writeDesignIntoProject()
{
    // Covers the registered documents, variables and starting data included. Settings held as
    // workspace members, such as the log level, are not written here.
    m_documents->writeInto(*m_project);
}

void ProjectWorkspace::takeProjectState()
{
    // Overwrites the documents with the project's state, so edits not yet in the project are lost
    // unless writeDesignIntoProject ran before.
    m_documents->takeFrom(*m_project);
}

std::unique_ptr<ApplicationRuntime> ProjectWorkspace::makeRuntime()
{
    // The runtime is made from the project and not from the documents, which is why the call goes
    // through withProject.
    return withProject([](BrevastolProject &project) { return project.makeRuntime(); });
}

QList<TranslatableTexts::Text> ProjectWorkspace::collectTranslatableTexts() const
{
    // Works on a copy that takes in both kinds of script. Application scripts are added under
    // their document path, not their bare file name, because insert would replace a form script
    // with the same key.
    QMap<QString, QString> scripts = formScripts();
    // Both calls return a reference to the same map, so the two iterators belong together.
    for (auto it = applicationScripts().cbegin(); it != applicationScripts().cend(); ++it)
        scripts.insert(m_applicationScripts->path(it.key()), it.value());
    // Reads the documents and not the project, so edits that have not been written back are
    // collected too.
    return TranslatableTexts::collect(forms(), menuBar(), reports(), scripts);
}

void ProjectWorkspace::updateForm(const QString &named, const std::function<void(FormDefinition &)> &change)
{
    m_forms->update(named, change);
}

void ProjectWorkspace::addObject(const FormObject &object, const QString &toForm)
{
    // Appended, so the object comes last in the form's list. The change runs before updateForm
    // returns, which is why capturing by reference is enough.
    updateForm(toForm, [&](FormDefinition &form) { form.objects.append(object); });
}

void ProjectWorkspace::setBackground(const std::optional<FormBackground> &background, const QString &ofForm)
{
    // An empty optional is assigned as well and leaves the form without a background of its own.
    // The background it already has changes nothing, so the document is not edited.
    updateForm(ofForm, [&](FormDefinition &form) { form.background = background; });
}

} // namespace brevastol

#include "moc_ProjectWorkspace.cpp"
