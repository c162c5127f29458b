#pragma once

#include "Data/BrevastolRecord.h"
#include "Data/Presets/PresetStore.h"
#include "Data/Presets/SavedPresets.h"
#include "Data/Presets/SavedSearch.h"
#include "FormModel/FormDefinition.h"
#include "FormModel/FormEvent.h"
#include "Forms/FormWindows/FormInstance.h"
#include "Forms/FormWindows/FormValue.h"
#include "Forms/Application/AuxiliaryWindows.h"
#include "Forms/Application/ProgressDialog.h"
#include "FormModel/Look/StyleSheet.h"
#include "FormModel/Variables/VariableDeclaration.h"
#include "Forms/Application/WindowSystem.h"
#include "Menus/MenuBar.h"
#include "Reports/ReportContext.h"
#include "Reports/ReportDefinition.h"
#include "Schema/TableEvent.h"
#include "Scripting/Engine/NativeFunction.h"
#include "Scripting/Engine/ScriptValue.h"
#include "Transfer/Import/ImportProfile.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QSet>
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
class FormTimers;
class FormWindowController;
class NativeCall;
class ReportStore;
class ScriptContext;
class ScriptDebugger;
class SearchStore;
class SoundPlayer;
struct MenuItem;
struct Table;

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
    // True while a script runs that began at the current level of nested runs: a modal
    // window or the wait for a sound's end that a script started lets the timers of
    // every window tick, although that script still runs below.
    bool isRunningScriptAtThisLevel() const;
    // A nested event loop the application runs on a script's behalf (a modal window,
    // the wait for a sound's end), for as long as it lives.
    class NestedRun {
    public:
        explicit NestedRun(ApplicationRuntime &runtime, bool isNested = true);
        ~NestedRun();
        NestedRun(const NestedRun &) = delete;
        NestedRun &operator=(const NestedRun &) = delete;

    private:
        ApplicationRuntime &m_runtime;
        bool m_isNested;
    };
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
    // A BrevastolError as it is; any other error as one whose sentence is its description.
    static BrevastolError asBrevastolError(const std::exception &error);

    // Whether "app/app.onQuit.js" lets the application quit.
    bool mayQuit();
    // The host's one question before ending the run: mayQuit(), then every window whose
    // record is unsaved goes through the handling of closing it (saving it, else asking
    // the user); "Keep Editing" on any of them cancels the quit.
    bool confirmQuit();
    // Ends the run without asking any form: closes the about, backup and report windows and
    // every form window, and forgets every window's variables.
    void stop();

    // True when the scripts hold a data-update script that is not blank.
    static bool hasDataUpdateScript(const QMap<QString, QString> &scripts);

    // The checks of the windows that show this very record object around a save that a
    // script asks for.
    bool recordMayBeSaved(const RecordPointer &record);
    void recordWasSaved(const RecordPointer &record);

    // --- Table events

    // One table script running on one record object (by identity, not by id).
    struct TableEventKey {
        TableEvent event;
        const BrevastolRecord *record = nullptr;
        bool operator==(const TableEventKey &other) const { return event == other.event && record == other.record; }
    };
    // The table scripts running now, nested ones included.
    const QSet<TableEventKey> &runningTableEvents() const { return m_runningTableEvents; }
    // Runs the table's script of the event for the record, when there is one that is not
    // blank and it is not already running for this record object. `record` and `event`
    // are the script's globals while it runs; the ones before come back afterwards.
    // Throws what the script throws; a refusal of onValidate and onDeleting as a new
    // error with the refusal's sentence and the table script's place.
    void dispatch(TableEvent event, const RecordPointer &record);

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
    // Shows another record, or none, in the window (form.load): a record of another
    // table than the form's is refused with a BrevastolError and changes nothing.
    // Without a record the objects keep what they show. The lock of the record shown
    // before goes when no other window shows it; then "form.onRecordLoaded.js" runs.
    void loadRecord(FormInstance &form, const RecordPointer &record);
    // The window's timers, made at their first use.
    FormTimers &timers(const FormInstance &form);
    // Closes the window on a script's behalf: no close checks run.
    void closeWindow(const FormInstance &form);
    // Whether the user may close the window now: its close script, then what becomes of
    // its unsaved record. May save the record or ask the user.
    bool formMayClose(const std::shared_ptr<FormInstance> &form);
    // Whether the window may close as far as its record goes: a record without changes,
    // a deleted one, or a window a script closed may; otherwise the record is saved
    // (a new one too) and, when that does not happen, the user chooses between "Close
    // and Lose It" and "Keep Editing".
    bool unsavedChangesMayBeLeftBehind(FormInstance &form);
    // The bookkeeping after a window has closed, whatever closed it: its timers, its
    // variables, its record's lock when no other window shows the record, and the end of
    // the application after the user closed the last window.
    void formDidClose(const std::shared_ptr<FormInstance> &form);
    // The window became or stopped being the active one: brings it up to date with
    // writes made elsewhere first, then runs its activation or deactivation script.
    void formActivationChanged(const std::shared_ptr<FormInstance> &form, bool isActive);
    // The bytes of the asset of exactly that name; none when there is no such asset.
    std::optional<QByteArray> imageData(const QString &name) const;

    // --- Saving from windows

    // Saves the window's unsaved record unless the window's checks stop it: required
    // objects (marked, without moving the focus) and "form.onBeforeSave.js". New records
    // only with includingNew. Answers the error of a save that failed; none when there
    // was nothing to do, a check stopped it or it saved (then its lock is given back and
    // "form.onSaved.js" runs).
    std::optional<BrevastolError> attemptWriteThrough(FormInstance &form, bool includingNew);
    // Whether no object the form requires is empty. Marks every missing one with its
    // sentence (or clears every mark when none is missing) and, leading the way, brings
    // the first one's tab page forward and asks for the keyboard focus there.
    bool requirementsAreMet(FormInstance &form, bool leadingTheWay = true);
    // Brings forward the tab page that holds the object, and the pages that hold its tab
    // control in turn; answers whether a page changed.
    bool reveal(const QString &objectName, FormInstance &form);

    // --- Record locks and refreshing open windows

    // "‹table›/‹ID in upper-case text›", the key of a record's edit lock.
    static QString lockKey(const BrevastolRecord &record);
    // The locks this application holds.
    const QSet<QString> &heldLocks() const { return m_heldLocks; }
    // Gives the record's lock back when this application holds it.
    void releaseLock(const RecordPointer &record);
    // Removes the marks that say somebody else is editing the window's record.
    void clearLockMarks(FormInstance &form);
    // Somebody else's lock on that record ended: the windows showing it lose their lock marks.
    void lockWasFreed(const QString &tableName, const QUuid &id);
    // Reloads the window when the session was written since it last read its values.
    void refreshIfSomethingWasWritten(FormInstance &form);
    // The server reported a change: every window refreshes.
    void remoteDataChanged();
    // The connection came back: every lock is gone, every window's record is read again
    // without its unsaved changes, and a window whose record no longer exists closes
    // without questions. A window whose record could not be read keeps it; the error is
    // reported and the record is read again at the window's next refresh.
    void refreshAfterReconnect();
    // After a save, the windows that show this record object read again, once the save
    // and the scripts around it are over, the objects that show its computed fields.
    void refreshComputedValues(const RecordPointer &record);
    // The objects of the form that show a computed field of the table, in form order.
    static QStringList objectsShowingComputedFields(const Table &table, const FormDefinition &form);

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
    // A new `form` object for the window, made by the forms prelude over the natives of
    // that one window; throws when the prelude cannot make one.
    ScriptValue makeFormObject(FormInstance &instance);
    // The table a related-record field chooses from: the table its settings name when the
    // data model has it, else the one its binding leads to from the table of the window's
    // record (or the form's bound table); none otherwise.
    std::optional<Table> recordFieldTargetTable(const FormObject &object, const FormInstance &form) const;
    // Draws what scripts changed in every visible window at once, running no event.
    void redrawWithoutRunningAnything();
    // The application's sound player, made at its first use over the window system's
    // loudspeaker and the application's assets.
    SoundPlayer &soundPlayer();
    // A value as scripts receive it: nothing becomes null, a record its script record
    // object, a stored file its file object, lists and maps entry by entry; everything
    // else goes to the script engine's own conversion.
    QVariant valueForJavaScript(const FormValue &value);
    QVariant valueForJavaScript(const QVariant &value);

    // --- What a window asks before and while writing into its record

    // A new record, or one whose lock this application holds, may be edited; otherwise
    // the session is asked for the lock. When somebody else holds it the object is
    // marked "Being edited by …", its value is put back from the record and the focus
    // stays on it.
    bool mayEdit(const RecordPointer &record, FormInstance &form, const QString &objectName) override;
    // Converts the value for the record's stored field of that name and stores it,
    // unsaved. A path through a relationship or a name the data model does not have
    // writes nothing; a value the field refuses is reported and writes nothing.
    void writeBoundValue(const FormValue &value, const QString &binding, const RecordPointer &record) override;

    // Builds the menus from the menu bar and installs them through the window system.
    void installMenu(const QString &applicationName);
    void showAboutWindow();
    // What the about window shows of this application.
    AboutDetails aboutDetails() const;
    void showBackupWindow();
    // --- Reports

    // The records a script's record context ({table, ids}) names, in its order; ids of
    // records that no longer exist are left out. Throws when the value is no such
    // context or an id is no record identifier, and what the lookup throws.
    ReportContext context(const QJsonValue &recordContext);
    // Lays the named report out over the context's records and prints it, or writes it
    // as a PDF when the options name a path ("showDialog", "toPDF", "copies"). Throws for
    // a report that does not exist or is about another table, and what layout, printing
    // or the PDF throw.
    void printReport(const QString &name, const ReportContext &context, const QJsonValue &options);
    // The report manager over the context's records with the named report chosen;
    // throws where this program has no report window.
    void showReportManager(const std::optional<ReportContext> &context, const std::optional<QString> &editing);
    // The project's pictures as layout and printing take them.
    QHash<QString, QByteArray> reportAssets() const;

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
    // Whether saving a new record of the table runs none of its scripts.
    bool savesRunNoTableScript(const QString &tableName) const;
    // The script at the path, none when it is missing or blank (a blank script counts as none).
    const QString *scriptSource(const QString &path) const;
    void installSearchDialog();
    // The records of the table that the identifier texts name, in their order; texts
    // that are no identifiers, or name nothing, are skipped.
    QList<RecordPointer> resolveRecords(const QString &table, const QStringList &identifiers);
    void installReportAPI();
    // “Form” shows a customer, but was given a product.
    static QString otherTableSentence(const QString &formName, const QString &boundTable, const QString &recordTable);
    void choose(const MenuItem &item);
    void runMenuScript(const MenuItem &item, const QString &file);
    void installFormFunctions(FormInstance &instance);
    using FormFunctionBody = std::function<JSValueRef(NativeCall &call, FormInstance &form)>;
    // A native of one window: it answers neutrally once the window has closed or gone.
    void defineFormFunction(const QString &name, const QPointer<FormInstance> &window, NativeFunction::Neutral neutral,
                            FormFunctionBody body);
    void installObjectFunctions(const QPointer<FormInstance> &window);
    void installListFunctions(const QPointer<FormInstance> &window);
    void installCalendarFunctions(const QPointer<FormInstance> &window);
    // The records of a script's array of record objects or handles; other entries are skipped.
    QList<RecordPointer> recordsOf(const ScriptValue &list) const;
    // The script objects of the records that are not deleted.
    QVariantList scriptObjects(const QList<RecordPointer> &records);
    RecordPointer recordOrNone(const NativeCall &call, size_t index) const;
    // The newest open window of the form.
    std::shared_ptr<FormInstance> newestWindow(const QString &formName) const;
    // A script's value as a window keeps it; a record object is its record.
    FormValue valueFromJavaScript(const NativeCall &call, size_t index) const;
    // Ends one evaluation: the outermost closes a forgotten progress dialog and, after a
    // success, clears the debugger's last pause.
    void endScript(bool wasRunning, bool failed);

    QList<std::shared_ptr<FormInstance>> formsShowing(const RecordPointer &record) const;
    // How a window's record was read again after a reconnect.
    enum class Reread { skipped, found, gone, failed };
    Reread reread(const std::shared_ptr<FormInstance> &form, std::optional<BrevastolError> *failure);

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
    std::unique_ptr<SoundPlayer> m_soundPlayer;
    QHash<QUuid, std::shared_ptr<FormTimers>> m_timers;
    QSet<TableEventKey> m_runningTableEvents;
    int m_nestedRunLevel = 0;
    // The nested-run level at which each running script began, innermost last.
    QList<int> m_scriptLevels;
    WindowSystem m_windowSystem;
    QList<std::shared_ptr<FormInstance>> m_openForms;
    QHash<QUuid, std::shared_ptr<FormWindowController>> m_windowControllers;
    bool m_lastWindowCheckIsPending = false;
    QSet<QString> m_heldLocks;
    // Windows whose record could not be read again after a reconnect.
    QSet<QUuid> m_rereadsOwed;

    QString m_applicationName;
    QString m_applicationVersion;
    QString m_applicationCopyright;
    QString m_builtWithBrevastol;
    qint64 m_applicationBuild = 0;

    bool m_isPrepared = false;
    bool m_isRunningScript = false;
    bool m_isReportingError = false;
};

size_t qHash(const ApplicationRuntime::TableEventKey &key, size_t seed = 0);

} // namespace brevastol
