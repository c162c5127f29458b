/*
 * Owns the parts of a running application, such as the script context, the database bridge, the
 * stores and the open forms, and connects them. The constructor makes the parts, setWindowSystem
 * supplies what the host can show, prepare installs the script functions once, and start prepares
 * and then runs the start script. Callbacks given to the bridge and the script context may outlive
 * the runtime, so they hold a weak reference to m_lifetime and test it before using any member.
 */
#include "Forms/Application/ApplicationRuntime.h"

#include "Data/Backups/BackupService.h"
#include "Data/DatabaseSession.h"
#include "Data/Presets/SearchStore.h"
#include "Forms/Application/ApplicationDialogs.h"
#include "Forms/FormWindows/FormWindowController.h"
#include "Forms/FormWindows/FormTimers.h"
#include "Forms/Application/QueuedMainLoop.h"
#include "Forms/Application/SoundPlayer.h"
#include "Reports/ReportStore.h"
#include "Scripting/DatabaseBridge.h"
#include "Scripting/Engine/ScriptContext.h"
#include "Support/BrevastolError.h"
#include "Support/Logbook.h"
#include "Support/RuntimeText.h"
#include "Transfer/TransferAPI.h"

#include <QFile>
#include <cstdio>

namespace brevastol {

namespace {

// The flush after each line makes output appear at once even when stdout is a pipe or a file,
// which would otherwise be buffered.
void writeLine(const QString &line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

} // namespace

// MARK: Creation

ApplicationRuntime::ApplicationRuntime(std::shared_ptr<DatabaseSession> session, QMap<QString, FormDefinition> forms,
                                       QMap<QString, QString> scripts, QMap<QString, QByteArray> assets,
                                       const QMap<QString, ReportDefinition> &reports,
                                       const QMap<QString, SavedSearch> &searches, const MenuBar &menuBar,
                                       StyleSheet styles, const std::optional<QString> &userReportsFolder,
                                       const std::optional<QString> &userSearchesFolder,
                                       const QString &applicationIdentifier, const QString &applicationVersion,
                                       QList<VariableDeclaration> applicationVariables)
    : applicationVariables(std::move(applicationVariables))
    , styles(std::move(styles))
    , logHandler(writeLine)
    , errorHandler([](const BrevastolError &error) { writeLine(error.description()); })
    , m_session(std::move(session))
    , m_script(std::make_shared<ScriptContext>())
    , m_forms(std::move(forms))
    , m_scripts(std::move(scripts))
    , m_assets(std::move(assets))
    , m_reports(std::make_unique<ReportStore>(
          reports, userReportsFolder.value_or(ReportStore::defaultUserFolder(applicationIdentifier))))
    , m_searches(std::make_shared<SearchStore>(
          searches, userSearchesFolder.value_or(SearchStore::defaultUserFolder(applicationIdentifier))))
    , m_sorts({}, PresetStore<SavedSort>::folder(applicationIdentifier, QStringLiteral("Orders")))
    , m_exports({}, PresetStore<SavedExport>::folder(applicationIdentifier, QStringLiteral("Exports")))
    , m_imports({}, PresetStore<ImportProfile>::folder(applicationIdentifier, QStringLiteral("Imports")))
    , m_menuBar(menuBar.ensuringSystemItems())
{
    // The stores read their user folders as they are made.
    m_bridge = std::make_unique<DatabaseBridge>(m_session, m_script);
    m_bridge->applicationIdentifier = applicationIdentifier;
    m_bridge->applicationVersion = applicationVersion;
    m_bridge->searchStore = m_searches;
    m_backups = std::make_shared<BackupService>(m_session, applicationIdentifier, applicationVersion);

    // Weak on purpose: a strong reference inside a callback would keep m_lifetime alive after the
    // destructor resets it, and the test would then succeed on a destroyed runtime.
    const std::weak_ptr<const void> alive = m_lifetime;
    m_bridge->assetNamed = [alive, this](const QString &name) -> std::optional<QByteArray> {
        if (!alive.lock())
            return std::nullopt;
        const auto found = m_assets.constFind(name);
        return found == m_assets.constEnd() ? std::nullopt : std::optional(*found);
    };
    m_bridge->assetNames = [alive, this]() -> QStringList {
        if (!alive.lock())
            return {};
        return m_assets.keys();
    };
    // An empty window system still gets a main loop, so the runtime can post work before a host
    // supplies anything.
    setWindowSystem({});
}

ApplicationRuntime::~ApplicationRuntime()
{
    // Callbacks handed out see the runtime gone before any of its parts is.
    m_lifetime.reset();
    // Windows still open are forgotten without running anything: a runtime that is
    // released only releases what it owns.
    m_windowControllers.clear();
    m_openForms.clear();
}

void ApplicationRuntime::setWindowSystem(WindowSystem windowSystem)
{
    // The callback that shows the backups posts to the main loop without a null test, so a missing
    // loop is replaced here. The other members may stay empty; chooseFile, for one, tests for
    // dialogs.
    if (!windowSystem.mainLoop)
        windowSystem.mainLoop = std::make_shared<QueuedMainLoop>();
    m_windowSystem = std::move(windowSystem);
    // The panel is read from the member because the argument has just been moved from.
    m_progressDialog.setPanel(m_windowSystem.progressPanel);
}

QHash<QString, QString> ApplicationRuntime::scriptTexts() const
{
    return m_bridge->scriptTexts;
}

void ApplicationRuntime::setScriptTexts(const QHash<QString, QString> &texts)
{
    m_bridge->scriptTexts = texts;
}

std::shared_ptr<FormWindowController> ApplicationRuntime::controller(const FormInstance &form) const
{
    // An unknown form gives a null pointer, which callers have to test.
    return m_windowControllers.value(form.id());
}

// MARK: Identity

void ApplicationRuntime::setApplicationName(const QString &name)
{
    // The runtime and the bridge each keep a copy, as with the other identity values below; going
    // through the setter keeps the two equal.
    m_applicationName = name;
    m_bridge->applicationName = name;
}

void ApplicationRuntime::setApplicationVersion(const QString &version)
{
    m_applicationVersion = version;
    m_bridge->applicationVersion = version;
}

void ApplicationRuntime::setApplicationCopyright(const QString &copyright)
{
    m_applicationCopyright = copyright;
    m_bridge->applicationCopyright = copyright;
}

void ApplicationRuntime::setBuiltWithBrevastol(const QString &version)
{
    m_builtWithBrevastol = version;
    m_bridge->builtWithBrevastol = version;
}

void ApplicationRuntime::setApplicationBuild(qint64 build)
{
    m_applicationBuild = build;
    m_bridge->applicationBuild = build;
}

// MARK: Preparing and starting

void ApplicationRuntime::prepare()
{
    // Lets a host call prepare itself and then start, which calls it again, without installing
    // anything twice.
    if (m_isPrepared)
        return;
    // Set first: a preparation that failed part-way is neither resumed nor repeated.
    m_isPrepared = true;
    const std::weak_ptr<const void> alive = m_lifetime;

    // The handler is looked up on each line, so one assigned after preparation is used too. The
    // logbook gets the line even when the runtime is gone or has no handler.
    m_script->setLogHandler([alive, this](const QString &line) {
        Logbook::shared().info(line, QStringLiteral("script"));
        if (alive.lock() && logHandler)
            logHandler(line);
    });
    m_bridge->willSave = [alive, this](const RecordPointer &record) {
        // With the runtime gone there is nobody left to object, so the save is allowed.
        return !alive.lock() || recordMayBeSaved(record);
    };
    m_bridge->didSave = [alive, this](const RecordPointer &record) {
        if (alive.lock())
            recordWasSaved(record);
    };

    // Files, XML, imports and exports sit on the transfer layer, which the bridge below it cannot reach.
    m_bridge->transferInstaller = TransferAPI::install;
    // Has to run before installApplicationVariables, since the function that one calls comes from
    // the bridge's prelude.
    m_bridge->install();
    m_bridge->backupService = m_backups;

    // The script side gets the error's English message when the request fails, and nothing when it
    // is accepted or the runtime is gone.
    m_bridge->restoreRequest = [alive, this](const QString &location,
                                             const std::optional<QString> &password) -> std::optional<QString> {
        if (!alive.lock())
            return std::nullopt;
        const std::optional<BrevastolError> error = requestRestore(location, password);
        return error ? std::optional(error->englishMessage()) : std::nullopt;
    };
    m_bridge->showBackupsRequest = [alive, this] {
        if (!alive.lock())
            return;
        // Never inside the script that asked: the window opens once it has returned.
        m_windowSystem.mainLoop->post([alive, this] {
            // Tested a second time because the runtime can be released between posting this task
            // and running it.
            if (alive.lock())
                showBackupWindow();
        });
    };
    m_bridge->encryptionRequest = [alive, this](bool encrypt) -> std::optional<QString> {
        if (!alive.lock())
            return std::nullopt;
        const std::optional<BrevastolError> error = requestEncryption(encrypt);
        return error ? std::optional(error->englishMessage()) : std::nullopt;
    };
    m_bridge->encryptionState = [alive, this] {
        // Without a runtime or a handler that knows the state, the answer is false.
        return alive.lock() && encryptionState && encryptionState();
    };
    m_bridge->chooseFile = [alive, this](const FilePanelRequest &request) -> std::optional<QString> {
        // The dialogs are looked up when a script asks, so a window system set after preparation
        // takes effect.
        if (!alive.lock() || !m_windowSystem.dialogs)
            return std::nullopt;
        return m_windowSystem.dialogs->chooseFile(request);
    };

    installTableEvents();
    installOpenForm();
    installDialogs();
    installFormsPrelude();
    installApplicationVariables();
    installSearchDialog();
    installReportAPI();
    // The work on the data comes after all the installs and, since start calls prepare first,
    // before the start script runs.
    recomputeStaleFields();
    if (runsDataUpdate)
        runDataUpdateIfPending();
}

void ApplicationRuntime::start()
{
    prepare();
    const std::optional<QString> source = applicationScript(QStringLiteral("app.onStart.js"));
    // An application without a start script is allowed; preparation has been done by then, and
    // only the script is skipped.
    if (!source)
        return;
    // Not wrapped: what the start script declares stays for every later script.
    try {
        evaluateScript(*source, QStringLiteral("app/app.onStart.js"), false);
    } catch (...) {
        // The access scope has to end whether the script succeeds or throws. The error then goes
        // on to the caller unchanged.
        m_bridge->endAccessScope();
        throw;
    }
    m_bridge->endAccessScope();
}

void ApplicationRuntime::startExpectingWindow()
{
    start();
    // Counted as soon as start returns: a form opened later by a posted task does not satisfy this
    // check.
    if (m_openForms.isEmpty()) {
        throw BrevastolError(
            QStringLiteral("This application did not open a window. Its start-up script has to call forms.open(…)."));
    }
}

// Errors are reported rather than thrown, so stale fields that cannot be recomputed do not stop
// the application from starting.
void ApplicationRuntime::recomputeStaleFields()
{
    const std::weak_ptr<const void> alive = m_lifetime;
    try {
        m_session->recomputeStaleFields([alive, this](const QString &tableName, qint64 done, qint64 total) {
            if (alive.lock() && progressHandler)
                progressHandler(RuntimeText::text(QStringLiteral("Updating %@…"), {tableName}), done, total);
        });
    } catch (const BrevastolError &error) {
        // A BrevastolError is passed on whole; the handler below has only the text of what() to
        // build one from.
        report(error);
    } catch (const std::exception &error) {
        report(BrevastolError(QString::fromUtf8(error.what())));
    }
}

// The declared variables join `application.variable`, which the transfer prelude of the
// data bridge makes together with __fillApplicationVariables.
void ApplicationRuntime::installApplicationVariables()
{
    const QVariantMap values = VariableDeclaration::startingValues(applicationVariables);
    // Also empty when declarations exist but none has a name; the script function is then not
    // called.
    if (values.isEmpty())
        return;
    try {
        m_script->callFunction(QStringLiteral("__fillApplicationVariables"), {values});
    } catch (const std::exception &) {
        // A prelude without application variables leaves scripts without them; the
        // application still runs.
    }
}

void ApplicationRuntime::installFormsPrelude()
{
    QFile file(QStringLiteral(":/Scripting/brevastolForms.js"));
    // A missing resource is treated like a prelude that fails: preparing continues without it.
    if (!file.open(QIODevice::ReadOnly))
        return;
    try {
        m_script->evaluate(QString::fromUtf8(file.readAll()), QStringLiteral("brevastolForms.js"));
    } catch (const std::exception &) {
        // Scripts then find the groups the prelude did not make missing, and say so when
        // they use them; preparing goes on.
    }
}

SoundPlayer &ApplicationRuntime::soundPlayer()
{
    // Made on first use, from the window system in place at that moment, and shared by every later
    // call.
    if (!m_soundPlayer) {
        const std::weak_ptr<const void> alive = m_lifetime;
        m_soundPlayer = std::make_unique<SoundPlayer>(m_windowSystem.sounds,
                                                      [alive, this](const QString &name) -> std::optional<QByteArray> {
                                                          if (!alive.lock())
                                                              return std::nullopt;
                                                          return imageData(name);
                                                      });
    }
    return *m_soundPlayer;
}

FormTimers &ApplicationRuntime::timers(const FormInstance &form)
{
    // The reference points into the map, so filling it below stores the new timers under the
    // form's id, and the next call for that form returns the same object.
    std::shared_ptr<FormTimers> &found = m_timers[form.id()];
    if (!found) {
        std::shared_ptr<FormInstance> held;
        // The caller passes a plain reference while FormTimers takes a shared pointer, so the
        // owner is found by address among the open forms. For a form that is not in the list, held
        // stays null and is passed on as such.
        for (const std::shared_ptr<FormInstance> &open : std::as_const(m_openForms)) {
            if (open.get() == &form)
                held = open;
        }
        found = std::make_shared<FormTimers>(*this, held);
    }
    return *found;
}

bool ApplicationRuntime::isRunningScriptAtThisLevel() const
{
    // Compares the innermost recorded script level with the current nested run. With levels 0 and
    // 1 recorded and a run level of 1 the answer is true; once a NestedRun raises the run level to
    // 2, it is false until a script is recorded at 2.
    return !m_scriptLevels.isEmpty() && m_scriptLevels.last() == m_nestedRunLevel;
}

ApplicationRuntime::NestedRun::NestedRun(ApplicationRuntime &runtime, bool isNested)
    : m_runtime(runtime), m_isNested(isNested)
{
    // The level stays raised for as long as this object lives, and the destructor lowers it even
    // when an exception leaves the scope. With isNested false neither side touches the counter, so
    // a caller can create the object unconditionally.
    if (m_isNested)
        ++m_runtime.m_nestedRunLevel;
}

ApplicationRuntime::NestedRun::~NestedRun()
{
    if (m_isNested)
        --m_runtime.m_nestedRunLevel;
}

std::optional<QString> ApplicationRuntime::applicationScript(const QString &fileName) const
{
    // The path under "app/" wins over the bare name: for app.onStart.js, "app/app.onStart.js" is
    // tried first and "app.onStart.js" only when that is absent.
    if (const auto found = m_scripts.constFind(QStringLiteral("app/") + fileName); found != m_scripts.constEnd())
        return *found;
    if (const auto found = m_scripts.constFind(fileName); found != m_scripts.constEnd())
        return *found;
    return std::nullopt;
}

} // namespace brevastol
