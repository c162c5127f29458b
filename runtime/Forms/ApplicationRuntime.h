#pragma once

#include "Data/BrevastolRecord.h"
#include "Data/PresetStore.h"
#include "Data/SavedPresets.h"
#include "Data/SavedSearch.h"
#include "Forms/Model/FormDefinition.h"
#include "Forms/Model/FormEvent.h"
#include "Forms/FormInstance.h"
#include "Forms/FormValue.h"
#include "Forms/ProgressDialog.h"
#include "Forms/Model/StyleSheet.h"
#include "Forms/Model/VariableDeclaration.h"
#include "Forms/WindowSystem.h"
#include "Menus/MenuBar.h"
#include "Reports/ReportDefinition.h"
#include "Scripting/ScriptValue.h"
#include "Transfer/ImportProfile.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QList>
#include <QMap>
#include <QString>
#include <QUuid>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

namespace brevastol {

class BackupService;
class BrevastolError;
class DatabaseBridge;
class DatabaseSession;
class FormWindowController;
class NativeCall;
class ReportStore;
class ScriptContext;
class ScriptDebugger;
class SearchStore;
struct MenuItem;

// The one object of a running application. It owns the database session, the single
// script context with the data bridge over both, every definition the application runs
// on (forms, scripts, assets, styles, declared variables, menu bar, reports, saved
// searches and presets), the open form windows with their controllers, and the progress
// dialog. A host makes it, gives it a window system, sets its identity texts and
// handlers and calls start(); the database server only calls prepare().
//
// Everything runs on the main thread. Scripts nest (a modal window runs an event loop
// inside the script that opened it), so each evaluation remembers whether another one
// was running and only the outermost one cleans up after scripts. Every callback handed
// out holds the runtime weakly and does nothing once it is gone.
//
// It is what every open window needs of the running application (FormInstance::Runtime).
class ApplicationRuntime final : public FormInstance::Runtime {
public:
    using LogHandler = std::function<void(const QString &line)>;
    using ErrorHandler = std::function<void(const BrevastolError &error)>;
    using FinishHandler = std::function<void()>;
    using ProgressHandler = std::function<void(const QString &text, qint64 done, qint64 total)>;
    using RestoreHandler = std::function<void(const QString &backupLocation, const std::optional<QString> &password)>;
    using EncryptionHandler = std::function<void(bool encrypt)>;
    using EncryptionState = std::function<bool()>;

    // Never fails: folders that cannot be read give no user reports, searches or presets.
    // The version text reaches only the data bridge; the runtime's own applicationVersion
    // stays empty until the host sets it.
    ApplicationRuntime(std::shared_ptr<DatabaseSession> session, QMap<QString, FormDefinition> forms,
                       QMap<QString, QString> scripts, QMap<QString, QByteArray> assets,
                       const QMap<QString, ReportDefinition> &reports, const QMap<QString, SavedSearch> &searches,
                       const MenuBar &menuBar, StyleSheet styles, const std::optional<QString> &userReportsFolder,
                       const std::optional<QString> &userSearchesFolder, const QString &applicationIdentifier,
                       const QString &applicationVersion, QList<VariableDeclaration> applicationVariables);
    ~ApplicationRuntime() override;
    ApplicationRuntime(const ApplicationRuntime &) = delete;
    ApplicationRuntime &operator=(const ApplicationRuntime &) = delete;

    // --- What it owns

    DatabaseSession &session() const { return *m_session; }
    const std::shared_ptr<DatabaseSession> &sharedSession() const { return m_session; }
    ScriptContext &script() const { return *m_script; }
    DatabaseBridge &bridge() const { return *m_bridge; }
    const QMap<QString, FormDefinition> &forms() const { return m_forms; }
    const QMap<QString, QString> &scripts() const { return m_scripts; }
    const QMap<QString, QByteArray> &assets() const { return m_assets; }
    ReportStore &reports() const { return *m_reports; }
    SearchStore &searches() const { return *m_searches; }
    PresetStore<SavedSort> &sorts() { return m_sorts; }
    PresetStore<SavedExport> &exports() { return m_exports; }
    PresetStore<ImportProfile> &imports() { return m_imports; }
    // The menu bar given at creation with every missing system item put back.
    const MenuBar &menuBar() const { return m_menuBar; }
    ProgressDialog &progressDialog() { return m_progressDialog; }
    // The application's backups, made with the runtime from its session, identifier and
    // version; the backup window and the backup functions of scripts use it.
    BackupService &backups() const { return *m_backups; }
    const std::shared_ptr<BackupService> &sharedBackups() const { return m_backups; }

    QList<VariableDeclaration> applicationVariables;
    StyleSheet styles;
    // The translated texts that scripts look up; kept by the data bridge.
    QHash<QString, QString> scriptTexts() const;
    void setScriptTexts(const QHash<QString, QString> &texts);

    // The open form windows, oldest first, and their controllers by window id.
    const QList<std::shared_ptr<FormInstance>> &openForms() const { return m_openForms; }
    const QHash<QUuid, std::shared_ptr<FormWindowController>> &windowControllers() const { return m_windowControllers; }
    std::shared_ptr<FormWindowController> controller(const FormInstance &form) const;

    // --- The window system

    const WindowSystem &windowSystem() const { return m_windowSystem; }
    // Set before start(); an empty main loop becomes the Qt application's queue.
    void setWindowSystem(WindowSystem windowSystem);

    // --- Identity. The first five are copied into the data bridge, where scripts read them.

    const QString &applicationName() const { return m_applicationName; }
    void setApplicationName(const QString &name);
    const QString &applicationVersion() const { return m_applicationVersion; }
    void setApplicationVersion(const QString &version);
    const QString &applicationCopyright() const { return m_applicationCopyright; }
    void setApplicationCopyright(const QString &copyright);
    const QString &builtWithBrevastol() const { return m_builtWithBrevastol; }
    void setBuiltWithBrevastol(const QString &version);
    qint64 applicationBuild() const { return m_applicationBuild; }
    void setApplicationBuild(qint64 build);
    QString applicationAboutText;
    std::optional<QDateTime> applicationBuiltAt;
    // A null image: none.
    QImage iconImage;

    // --- Handlers the host sets

    // Every line a script logs; by default written to standard output.
    LogHandler logHandler;
    // Every error that report() does not let "app/app.onError.js" handle; by default its
    // description is written to standard output.
    ErrorHandler errorHandler;
    // The user closed the last window.
    FinishHandler didFinishHandler = [] {};
    // Progress of the recomputation of stale computed fields while preparing.
    ProgressHandler progressHandler;
    // Set by a host that can close and reopen the whole application around the change.
    RestoreHandler restoreHandler;
    EncryptionHandler encryptionHandler;
    EncryptionState encryptionState;
    // Attached for a debug run of the development environment.
    std::shared_ptr<ScriptDebugger> debugger;
    // Whether prepare() runs the data-update script. A client of a server turns it off:
    // its session has no transaction of its own and its applied updates would live in an
    // empty local database, so every step would run against the shared data at every
    // client start. The server runs the script for everyone.
    bool runsDataUpdate = true;

    // --- State

    bool isPrepared() const { return m_isPrepared; }
    // True while any script of this runtime is being evaluated.
    bool isRunningScript() const { return m_isRunningScript; }
    // True while "app/app.onError.js" runs.
    bool isReportingError() const { return m_isReportingError; }
    // Expires when the runtime is destroyed; callbacks that reach back hold this.
    std::weak_ptr<const void> lifetime() const { return m_lifetime; }

    // --- Running the application

    // Prepares the script context once: the data bridge and the script groups, the
    // forms prelude, the stale computed fields and the data update. A second call does
    // nothing, also after a failure part-way. Throws the bridge's or the data update's error.
    void prepare();
    // prepare(), then "app/app.onStart.js", which is expected to open the first window.
    // Throws what either throws; reports and shows nothing itself.
    void start();
    // start() for a program that has nothing to show without a window: a start that
    // opened none throws "This application did not open a window. Its start-up script
    // has to call forms.open(…)."
    void startExpectingWindow();

    // Evaluates one script the designer wrote, as the body of a function when wrapped;
    // line numbers of its errors count the lines as written. Throws the script's error.
    ScriptValue evaluateScript(const QString &source, const QString &file, bool wrappedInFunction);
    // The display text of the result; none for undefined and null.
    std::optional<QString> evaluateAndDescribe(const QString &source, const QString &file, bool wrappedInFunction);

    // Logs the error, then offers it to "app/app.onError.js"; an error that script does
    // not handle goes to errorHandler.
    void report(const BrevastolError &error);

    // Whether "app/app.onQuit.js" lets the application quit.
    bool mayQuit();
    // The host's one question before ending the run: mayQuit(), then every window whose
    // record is unsaved goes through the handling of closing it (saving it, else asking
    // the user); "Keep Editing" on any of them cancels the quit.
    bool confirmQuit();
    // Ends the run without asking any form: closes the about and backup windows and
    // every form window, and forgets every window's variables.
    void stop();

    // True when the scripts hold a data-update script that is not blank.
    static bool hasDataUpdateScript(const QMap<QString, QString> &scripts);

    // The checks of the windows that show this very record object around a save that a
    // script asks for.
    bool recordMayBeSaved(const RecordPointer &record);
    void recordWasSaved(const RecordPointer &record);

    // --- Windows

    // Opens a new window of the named form showing the record, every time: two calls give
    // two windows. The window is shown, its open script runs, then its record-loaded
    // script when it has a record. A modal window or sheet then runs modally and answers,
    // once it has closed, what its script handed to form.close (nothing when closed
    // otherwise); a document or palette window answers at once, with nothing. Throws a
    // BrevastolError for a name no form has and for a record of another table; no window
    // is made then.
    FormValue openForm(const QString &name, const RecordPointer &record = {});
    // The form window the user is working in: the active one, else the newest.
    std::shared_ptr<FormInstance> frontmostForm() const;
    // Closes the window on a script's behalf: no close checks run.
    void closeWindow(const FormInstance &form);
    // Whether the user may close the window now; may save its record or ask.
    bool formMayClose(const std::shared_ptr<FormInstance> &form);
    // The bookkeeping after a window has closed, whatever closed it.
    void formDidClose(const std::shared_ptr<FormInstance> &form);
    // The window became or stopped being the active one: its activation or deactivation
    // script runs.
    void formActivationChanged(const std::shared_ptr<FormInstance> &form, bool isActive);
    // Brings forward the tab page that holds the object, when another page of its tab
    // control is on show; answers whether the page changed.
    bool reveal(const QString &objectName, FormInstance &form);
    // Saves the window's unsaved record when the form's required objects are filled and
    // its before-save script agrees; a new record only when `includingNew`. Answers the
    // error of a failed save, nothing otherwise.
    std::optional<BrevastolError> attemptWriteThrough(FormInstance &form, bool includingNew);

    // --- Form events

    // Runs the window's script "forms/‹form›/‹fileName›" for an event, with the globals
    // `form` (the window's form object) and `event` set for it and put back afterwards,
    // so that scripts nest. `event` holds name, object (the object's name, else the
    // form's), form, value (when a value is proposed, and always for onValidate: null
    // when none is) and every extra under its own key, converted for scripts. Answers
    // false only when a refusable event's script returned the boolean false; a missing,
    // blank or failing script (its error is reported) accepts. A form, object or file name
    // that cannot be part of a path has no script.
    bool run(const QString &fileName, FormInstance &instance, const std::optional<QString> &objectName,
             const QString &eventName, const std::optional<FormEvent> &event,
             const std::optional<FormValue> &proposedValue = std::nullopt, const QVariantMap &extras = {});
    // run() with the file name of the event: "‹object›.‹event›.js", or "form.‹event›.js".
    bool dispatch(FormEvent event, FormInstance &instance, const std::optional<QString> &objectName = std::nullopt,
                  const std::optional<FormValue> &proposedValue = std::nullopt, const QVariantMap &extras = {});
    // Whether dispatch would find a script that is not blank; views ask before offering
    // what only a script gives meaning to.
    bool hasScript(FormEvent event, const QString &formName, const std::optional<QString> &objectName) const;
    // A new `form` object for the window, made by the forms prelude; throws when the
    // prelude cannot make one.
    ScriptValue makeFormObject(FormInstance &instance);
    // A value as scripts receive it: nothing becomes null, a record its script record
    // object, a stored file its file object, lists and maps entry by entry; everything
    // else goes to the script engine's own conversion.
    QVariant valueForJavaScript(const FormValue &value);
    QVariant valueForJavaScript(const QVariant &value);

    // --- What a window asks before and while writing into its record

    // Until edit locks are taken, every edit may go ahead.
    bool mayEdit(const RecordPointer &record, FormInstance &form, const QString &objectName) override;
    // Converts the value for the record's stored field of that name and stores it,
    // unsaved. A path through a relationship or a name the data model does not have
    // writes nothing; a value the field refuses is reported and writes nothing.
    void writeBoundValue(const FormValue &value, const QString &binding, const RecordPointer &record) override;

    // Builds the menus from the menu bar and installs them through the window system.
    void installMenu(const QString &applicationName);
    void showAboutWindow();
    void showBackupWindow();
    // Ask the host, after the current script and event, to restore a backup or to
    // change the database's encryption; an error when no host can.
    std::optional<BrevastolError> requestRestore(const QString &backupLocation, const std::optional<QString> &password);
    std::optional<BrevastolError> requestEncryption(bool encrypt);

private:
    std::optional<QString> applicationScript(const QString &fileName) const;
    void runDataUpdateIfPending();
    void recomputeStaleFields();
    void installOpenForm();
    void installDialogs();
    void installFormsPrelude();
    void installApplicationVariables();
    void installTableEvents();
    void installSearchDialog();
    void installReportAPI();
    // A BrevastolError as it is; any other error as one whose sentence is its description.
    static BrevastolError asBrevastolError(const std::exception &error);
    void choose(const MenuItem &item);
    void runMenuScript(const MenuItem &item, const QString &file);
    void installFormFunctions(FormInstance &instance);
    // A script's value as a window keeps it; a record object is its record.
    FormValue valueFromJavaScript(const NativeCall &call, size_t index) const;
    // Ends one evaluation: the outermost closes a forgotten progress dialog and, after a
    // success, clears the debugger's last pause.
    void endScript(bool wasRunning, bool failed);

    QList<std::shared_ptr<FormInstance>> formsShowing(const RecordPointer &record) const;
    bool requirementsAreMet(FormInstance &form, bool leadingTheWay);
    bool unsavedChangesMayBeLeftBehind(FormInstance &form);

    std::shared_ptr<const void> m_lifetime = std::make_shared<int>(0);
    std::shared_ptr<DatabaseSession> m_session;
    std::shared_ptr<ScriptContext> m_script;
    std::unique_ptr<DatabaseBridge> m_bridge;
    std::shared_ptr<BackupService> m_backups;
    QMap<QString, FormDefinition> m_forms;
    QMap<QString, QString> m_scripts;
    QMap<QString, QByteArray> m_assets;
    std::unique_ptr<ReportStore> m_reports;
    std::shared_ptr<SearchStore> m_searches;
    PresetStore<SavedSort> m_sorts;
    PresetStore<SavedExport> m_exports;
    PresetStore<ImportProfile> m_imports;
    MenuBar m_menuBar;
    ProgressDialog m_progressDialog;
    WindowSystem m_windowSystem;
    QList<std::shared_ptr<FormInstance>> m_openForms;
    QHash<QUuid, std::shared_ptr<FormWindowController>> m_windowControllers;
    bool m_lastWindowCheckIsPending = false;

    QString m_applicationName;
    QString m_applicationVersion;
    QString m_applicationCopyright;
    QString m_builtWithBrevastol;
    qint64 m_applicationBuild = 0;

    bool m_isPrepared = false;
    bool m_isRunningScript = false;
    bool m_isReportingError = false;
};

} // namespace brevastol
