/*
 * Runs a built application from launch to exit. A start loads the payload, hands a client product
 * to its own callback or else claims the data folder, opens the database, builds the runtime and
 * posts its start to the main loop. The runtime calls back through handlers for quitting,
 * restoring and changing the encryption, and these wait until no script or nested event loop is
 * active before they touch the runtime. Restoring and re-encrypting stop the runtime, work on the
 * files and go through the same start again. One flag marks that the end has begun, another that
 * the system asked for it, and together they decide whether a later error is shown, logged or
 * dropped.
 */
#include "Player/PlayerHost.h"

#include "Data/Backups/BackupService.h"
#include "Data/Backups/DatabaseBackup.h"
#include "Data/Backups/DatabaseEncryption.h"
#include "Data/DatabaseSession.h"
#include "Data/Presets/PresetFolder.h"
#include "Forms/Application/ApplicationDialogs.h"
#include "Forms/Application/ApplicationRuntime.h"
#include "Forms/Application/MainLoop.h"
#include "Forms/Application/ProgressDialog.h"
#include "Migration/MigrationConsent.h"
#include "Migration/MigrationDeclined.h"
#include "Migration/MigrationStep.h"
#include "Player/ApplicationStartup.h"
#include "Player/InstallationEncryption.h"
#include "Player/RunArguments.h"
#include "Player/RunMessage.h"
#include "Player/SingleInstance.h"
#include "Scripting/RunningScripts.h"
#include "Support/BrevastolError.h"
#include "Support/BrevastolVersion.h"
#include "Support/DesktopHost.h"
#include "Support/Logbook.h"
#include "Support/RuntimeText.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <cstdio>

namespace brevastol {

namespace {

// How often work that waits for a script to end looks again.
constexpr int scriptWaitMilliseconds = 50;
// How long the file manager gets to come up before the program ends.
constexpr int revealPauseMilliseconds = 400;

// Keeps a BrevastolError whole, with its script file, line and technical detail. Another exception
// has only its text to give.
BrevastolError asBrevastolError(const std::exception &error)
{
    if (const auto *brevastol = dynamic_cast<const BrevastolError *>(&error))
        return *brevastol;
    return BrevastolError(QString::fromUtf8(error.what()));
}

QString folderOf(const QString &path)
{
    return QFileInfo(path).absolutePath();
}

} // namespace

PlayerHost::PlayerHost(Environment environment, Desk desk)
    : m_environment(std::move(environment)), m_desk(std::move(desk))
{
    // With a default in place, write can call the function without testing it each time.
    if (!m_environment.write)
        m_environment.write = [](const RunMessage &message) { message.write(stdout); };
    m_reportsToConsole = m_environment.arguments.contains(RunArguments::reportToConsole());
}

PlayerHost::~PlayerHost()
{
    // Runtimes that were retired earlier have already been stopped by stopRuntime, so only the
    // current one is left to stop.
    if (m_runtime)
        m_runtime->stop();
}

void PlayerHost::write(const RunMessage &message) const
{
    m_environment.write(message);
}

// MARK: Start-up

void PlayerHost::launch()
{
    startOrFail();
}

void PlayerHost::startOrFail()
{
    // The restarts after a restore or a change of encryption come through here as well, so a
    // failing restart is handled exactly like a failing first start.
    try {
        start();
    } catch (const MigrationDeclined &) {
        // The user chose to keep the data as it is: nothing to say.
        end(0);
    } catch (const std::exception &error) {
        failUnlessTerminating(asBrevastolError(error));
    }
}

void PlayerHost::failUnlessTerminating(const BrevastolError &error)
{
    // Stopping the scripts can itself make a start throw. Such an error must not bring up an alert
    // or turn a requested end into a failed one.
    if (!m_terminationRequested) {
        fail(error);
        return;
    }
    // The requested end is on its way and ends the program as quitting does.
    Logbook::shared().warning(QStringLiteral("The start was stopped because the program was asked to end: ")
                                  + error.description(),
                              QStringLiteral("app"));
}

void PlayerHost::start()
{
    const QString &executableFolder = m_environment.executableFolder;
    const QString resources = ApplicationStartup::resourcesFolder(executableFolder);
    // Outside a bundle the resources folder is ".", which does exist, so the test for a folder
    // alone would let the program go on.
    if (!enclosingBundle(executableFolder) || !QFileInfo(resources).isDir())
        throw BrevastolError(QStringLiteral("This application is damaged and cannot start."));
    // Loaded again at each restart and kept as a member, because changing the encryption and
    // restoring read the settings and the schema long after this method has returned.
    m_payload = ApplicationStartup::loadPayload(executableFolder);
    const ProjectSettings &settings = m_payload->settings;
    // The tail of the log sentence: version 1.4 with build 27 gives "1.4 (27).".
    const QString release = settings.version + QStringLiteral(" (") + QString::number(settings.buildNumber)
                            + QStringLiteral(").");

    // A missing key gives an empty optional, which equals no text, so a bundle without a product
    // kind starts as the single-user application.
    const bool isClient =
        ApplicationStartup::infoValue(executableFolder, QStringLiteral("BrevastolProductKind")) == QStringLiteral("client");
    ApplicationStartup::presentAs(*m_payload,
                                  isClient ? settings.effectiveClientBundleIdentifier() : settings.bundleIdentifier);
    if (isClient) {
        Logbook::shared().install(settings.effectiveClientBundleIdentifier(), QStringLiteral("client"),
                                  m_environment.logFolder);
        Logbook::shared().setLevel(settings.logLevel());
        Logbook::shared().info(settings.name + QStringLiteral(" client starting — ") + release, QStringLiteral("app"));
        // The logbook is installed before this test, so the refusal is also found in the client's
        // log, where fail writes it.
        if (!m_environment.startAsClient)
            throw BrevastolError(QStringLiteral("%@ is the client of a server, and this player cannot connect to a server yet."),
                                 {settings.name});
        // From here the callback is in charge. This path claims no data folder and opens no
        // database of its own.
        m_environment.startAsClient(*this, *m_payload);
        return;
    }

    Logbook::shared().install(settings.bundleIdentifier, QStringLiteral("brevastol"), m_environment.logFolder);
    Logbook::shared().setLevel(settings.logLevel());
    Logbook::shared().info(settings.name + QStringLiteral(" starting — ") + release, QStringLiteral("app"));
    startSingleUser(executableFolder);
}

void PlayerHost::startSingleUser(const QString &executableFolder)
{
    const ApplicationPayload &payload = *m_payload;
    const ProjectSettings &settings = payload.settings;
    const QString folder = ApplicationPayload::dataFolder(settings.bundleIdentifier);
    PresetFolder(folder).create();
    // Set only once the folder has been created, because its presence makes fail offer a button
    // that shows the folder.
    m_dataFolder = folder;

    const QStringList &arguments = m_environment.arguments;
    m_databasePath = RunArguments::value(RunArguments::database(), arguments)
                         .value_or(QDir(folder).filePath(settings.name + QStringLiteral(".sqlite")));
    const QString reportsFolder =
        RunArguments::value(RunArguments::reports(), arguments).value_or(QDir(folder).filePath(QStringLiteral("Reports")));
    // The backups follow the database and not the data folder: a database argument of
    // /srv/shop/a.sqlite puts them in /srv/shop/Backups, while the reports stay in the data folder
    // unless they have an argument too.
    m_backupFolder = QDir(folderOf(m_databasePath)).filePath(QStringLiteral("Backups"));

    // Comes before the claim, whose message to a second start is already translated.
    ApplicationStartup::useInterfaceLanguage(settings);

    // A restart keeps the claim it made at the first start.
    if (!m_instance && !claimDataFolder(folderOf(m_databasePath)))
        return;

    // Placed after the claim, so a start that is only forwarded writes nothing, and before the
    // opening, so the starting rows are encrypted and migrated like any other data.
    if (ApplicationStartup::placeStartingData(payload.startingData, m_databasePath))
        write(RunMessage::output(QStringLiteral("Starting data installed.")));

    // Read at each start, which is how a choice recorded by changeEncryption takes effect after
    // the restart.
    const bool encrypted = InstallationEncryption::wanted(settings);
    ProgressDialog progress;
    progress.setPanel(m_desk.progress);
    DatabaseSession::MigrationConsent consent;
    // When reporting to the console there is nobody to ask, so no consent function is given and
    // the migration goes ahead.
    if (!m_reportsToConsole && m_desk.migration)
        consent = MigrationConsent::callback(*m_desk.migration, settings.name,
                                             ApplicationRuntime::hasDataUpdateScript(payload.scripts));
    // Refers to this method's locals, so it may be called only while openDatabase runs.
    const DatabaseSession::MigrationProgress stepping = [&](const MigrationStep &step, int number, int count) {
        if (m_reportsToConsole) {
            write(RunMessage::output(QStringLiteral("Migrating: ") + step.description()));
            return;
        }
        // The steps count from 1, so the first one brings up the dialog and a database without
        // steps never shows it. With three steps the maximum is 3 and the value goes 1, 2, 3.
        if (number == 1)
            progress.show(T(QStringLiteral("Updating the data…")), {{QStringLiteral("maximum"), count}});
        progress.set(QStringLiteral("detail"), step.description());
        progress.set(QStringLiteral("value"), number);
    };
    ApplicationStartup::OpenedDatabase opened;
    try {
        opened = ApplicationStartup::openDatabase(payload, m_databasePath, m_backupFolder, encrypted, consent, stepping,
                                                  [this](const QString &sentence) { write(RunMessage::output(sentence)); });
    } catch (...) {
        // The progress must be gone before the error travels on, as startOrFail may answer it with
        // an alert or the end of the program.
        progress.close();
        throw;
    }
    // Noted after a successful opening, so it matches the file now in use; a later restore passes
    // it on.
    m_liveKey = encrypted ? settings.saltedDatabaseKey() : std::nullopt;

    m_runtime = ApplicationStartup::makeRuntime(std::move(opened.session), payload, reportsFolder,
                                                settings.bundleIdentifier);
    ApplicationRuntime &runtime = *m_runtime;
    runtime.applicationBuiltAt = ApplicationStartup::buildDate(executableFolder);
    // A retired runtime can still hold these handlers, so each one looks whether the host is there
    // before using it.
    const QPointer<PlayerHost> self(this);
    const QString databasePath = m_databasePath;
    // Asks the file itself at each call and needs no host, since the path is captured by value.
    runtime.encryptionState = [databasePath] {
        return DatabaseEncryption::state(databasePath) == DatabaseEncryption::State::encrypted;
    };
    // The request can come from a script of the very runtime that changeEncryption stops, so the
    // work waits. The host is checked again afterwards because it may have gone in the meantime.
    runtime.encryptionHandler = [self](bool wanted) {
        if (self)
            self->whenNoScriptRuns([self, wanted] {
                if (self)
                    self->changeEncryption(wanted);
            });
    };
    // The location and the password are copied into the waiting work, as the references end with
    // this call.
    runtime.restoreHandler = [self](const QString &location, const std::optional<QString> &password) {
        if (self)
            self->whenNoScriptRuns([self, location, password] {
                if (self)
                    self->restore(location, password);
            });
    };
    runtime.logHandler = [self](const QString &line) {
        if (self)
            self->write(RunMessage::output(line));
    };
    runtime.errorHandler = [self](const BrevastolError &error) {
        if (self)
            self->report(error);
    };
    runtime.didFinishHandler = [self] {
        if (self)
            self->requestQuit();
    };
    // Without a factory the runtime keeps the window system it was made with.
    if (m_desk.windowSystem) {
        runtime.setWindowSystem(m_desk.windowSystem(runtime, [self] {
            if (self)
                self->requestQuit();
        }));
    }
    runtime.installMenu(settings.name);
    // Uses the main loop of the runtime's window system, so it has to follow setWindowSystem.
    scheduleStart();
    progress.close();
}

// Answers whether the start may go on. On false the program's end has already been set going, and
// the caller must do nothing more. The claim is for the folder of the database, so starts with
// databases in different folders do not shut each other out.
bool PlayerHost::claimDataFolder(const QString &folder)
{
    const QString name = m_payload->settings.name;
    auto instance = std::make_unique<SingleInstance>(folder, name);
    // The desktop's token for this start lets the running one take the focus.
    QString token = qEnvironmentVariable("XDG_ACTIVATION_TOKEN");
    // Desktops with the older startup notification pass the token under this name.
    if (token.isEmpty())
        token = qEnvironmentVariable("DESKTOP_STARTUP_ID");
    if (instance->claim(token) == SingleInstance::Claim::forwarded) {
        Logbook::shared().info(QStringLiteral("Already running: the running one was asked to come forward."),
                               QStringLiteral("app"));
        write(RunMessage::output(T(QStringLiteral("%@ is already running; its window was brought forward."), name)));
        end(0);
        return false;
    }
    const QPointer<PlayerHost> self(this);
    connect(instance.get(), &SingleInstance::forwardRequested, this, [self](const QString &activationToken) {
        if (!self)
            return;
        self->write(RunMessage::output(QStringLiteral("Another start brought this application forward.")));
        if (self->m_desk.bringForward)
            self->m_desk.bringForward(activationToken);
    });
    // Held as long as the host lives; startSingleUser sees it on a restart and does not claim
    // again.
    m_instance = std::move(instance);
    return true;
}

void PlayerHost::scheduleStart()
{
    const QPointer<PlayerHost> self(this);
    // A weak pointer, so a start that is still waiting does not keep a stopped runtime alive.
    const std::weak_ptr<ApplicationRuntime> started = m_runtime;
    const auto begin = [self, started] {
        // The strong pointer keeps the runtime alive through its own start, even when that start
        // leads to stopRuntime and the member lets go of it.
        const std::shared_ptr<ApplicationRuntime> runtime = started.lock();
        // A restart or the end came first: this start is not wanted any more.
        if (!self || !runtime || self->m_runtime != runtime)
            return;
        // startOrFail has long returned when this runs, so its handlers no longer cover the start
        // and errors must be caught here.
        try {
            runtime->startExpectingWindow();
        } catch (const std::exception &error) {
            self->failUnlessTerminating(asBrevastolError(error));
        }
    };
    // Posted like the application's own work, so it also runs while a modal window is up.
    m_runtime->windowSystem().mainLoop->post(begin);
}

// MARK: Failures

void PlayerHost::fail(const BrevastolError &error)
{
    // The first failure wins. The alert below runs an event loop in which another error could
    // arrive, and it must not open a second alert or quit twice.
    if (m_isEnding)
        return;
    m_isEnding = true;
    // The end comes now: neither the quit script nor an automatic backup runs.
    stopRuntime();
    Logbook::shared().error(error.description(), QStringLiteral("app"));
    if (m_reportsToConsole) {
        write(RunMessage::failure(error.message(), error.scriptFile(), error.scriptLine()));
    } else {
        // Whoever started the program from a terminal is told too.
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        std::fflush(stderr);
        if (m_desk.dialogs) {
            AlertRequest alert;
            alert.style = AlertRequest::Style::critical;
            alert.message = error.message();
            alert.informativeText = error.technicalDetail().value_or(QString());
            alert.buttons = {T(QStringLiteral("Quit"))};
            if (m_dataFolder)
                alert.buttons.append(T(QStringLiteral("Show Data in File Manager")));
            // Escape means the first button, Quit. Button 1 exists only when the data folder is
            // known, hence the second test of the folder below.
            alert.escapeButton = 0;
            if (m_desk.dialogs->runAlert(alert).button == 1 && m_dataFolder) {
                try {
                    desktopHost()->revealFile(*m_dataFolder);
                } catch (const BrevastolError &cannotShow) {
                    // Said before the program ends, with where the data lies.
                    AlertRequest why;
                    why.style = AlertRequest::Style::warning;
                    why.message = cannotShow.message();
                    why.informativeText = QDir::toNativeSeparators(*m_dataFolder);
                    why.buttons = {T(QStringLiteral("Quit"))};
                    why.escapeButton = 0;
                    m_desk.dialogs->runAlert(why);
                }
                // A local event loop rather than a sleep, so events are still handled while the
                // file manager comes up.
                QEventLoop pause;
                QTimer::singleShot(revealPauseMilliseconds, &pause, &QEventLoop::quit);
                pause.exec();
            }
        }
    }
    if (m_desk.quit)
        m_desk.quit(failedStatus);
}

// For errors the application survives: unlike fail it stops nothing, and the user can go on
// working.
void PlayerHost::report(const BrevastolError &error)
{
    // A script stopped by the system's request to end is no news, and an alert now would hold
    // up the end until somebody answered it.
    if (m_terminationRequested) {
        Logbook::shared().warning(error.description(), QStringLiteral("app"));
        return;
    }
    if (m_reportsToConsole) {
        write(RunMessage::failure(error.message(), error.scriptFile(), error.scriptLine()));
        return;
    }
    QString place;
    if (error.scriptFile()) {
        place = *error.scriptFile();
        if (error.scriptLine())
            place += QStringLiteral(", line ") + QString::number(*error.scriptLine());
    }
    warn(error.message(), place);
}

void PlayerHost::warn(const QString &message, const QString &informativeText)
{
    // The console gets both texts joined into one message. With neither a console nor dialogs the
    // call does nothing.
    if (m_reportsToConsole) {
        write(RunMessage::failure(message + QLatin1Char(' ') + informativeText));
        return;
    }
    if (!m_desk.dialogs)
        return;
    AlertRequest alert;
    alert.style = AlertRequest::Style::warning;
    alert.message = message;
    alert.informativeText = informativeText;
    alert.buttons = {QStringLiteral("OK")};
    m_desk.dialogs->runAlert(alert);
}

// MARK: Ending

void PlayerHost::interruptForTermination()
{
    // The flag comes first, so errors raised by the scripts stopped next already find it set and
    // are logged instead of shown. Ending the program is left to whoever asked for it.
    m_terminationRequested = true;
    RunningScripts::stopAll();
}

void PlayerHost::requestQuit()
{
    if (m_isEnding)
        return;
    // Never from inside the application: the last window's close or a script's request
    // may still be on the call stack.
    whenNoScriptRuns([self = QPointer<PlayerHost>(this)] {
        // Checked again because a failure or an earlier request may have ended the program during
        // the wait.
        if (self && !self->m_isEnding && self->shouldTerminate())
            self->end(0);
    });
}

// Runs the quit script and, when it agrees or is overruled, the automatic backup that is due. Both
// need the living runtime, so end, which stops it, comes afterwards. Without a runtime there is
// nobody to ask and the answer is yes.
bool PlayerHost::shouldTerminate()
{
    if (!m_runtime)
        return true;
    if (!m_runtime->confirmQuit()) {
        // Without a window nothing would be left through which the user could reach the
        // application again, so a refusal then is not honoured.
        if (!m_runtime->openForms().isEmpty())
            return false;
        Logbook::shared().warning(QStringLiteral("The quit script asked to go on, but no window is open: quitting."),
                                  QStringLiteral("app"));
    }
    m_runtime->backups().backUpAutomaticallyIfDue(QDateTime::currentDateTimeUtc());
    return true;
}

void PlayerHost::end(int status)
{
    // Set before the runtime stops, so a request to quit that comes out of the stopping is
    // ignored.
    m_isEnding = true;
    stopRuntime();
    if (m_desk.quit)
        m_desk.quit(status);
}

void PlayerHost::stopRuntime()
{
    // Makes a second call harmless, for instance when a restart fails after the runtime was
    // already stopped.
    if (!m_runtime)
        return;
    m_runtime->stop();
    // A nested event loop the running application runs (a modal window, an alert) may
    // still be on the stack; the application goes once the host does.
    if (QThread::currentThread()->loopLevel() > 1)
        m_retired.append(std::move(m_runtime));
    // A runtime moved to the retired list has left the pointer empty already; otherwise this drops
    // the host's hold on it. The empty pointer also tells a start still waiting in scheduleStart
    // to give up.
    m_runtime.reset();
}

void PlayerHost::whenNoScriptRuns(std::function<void()> work)
{
    const QPointer<PlayerHost> self(this);
    // Even with nothing running the work goes through the event loop once, so it never runs inside
    // the call that asked for it.
    QTimer::singleShot(0, this, [self, work = std::move(work)]() mutable {
        if (!self)
            return;
        // Level 1 is the program's main event loop; a higher level means that a modal window or an
        // alert is waiting further down the stack, whose code would return into a stopped
        // application.
        const bool busy = (self->m_runtime && self->m_runtime->isRunningScript())
                          || QThread::currentThread()->loopLevel() > 1;
        if (!busy) {
            work();
            return;
        }
        // Looks again after the pause and repeats the whole test. A script that needs another 120
        // ms is found busy at about 0, 50 and 100 ms, and the work runs at about 150 ms.
        QTimer::singleShot(scriptWaitMilliseconds, self, [self, work = std::move(work)]() mutable {
            if (self)
                self->whenNoScriptRuns(std::move(work));
        });
    });
}

// MARK: Restarts

bool PlayerHost::safetyCopy(const QString &sentence)
{
    // Needs the running application, so callers take the copy before stopRuntime. On false the
    // user has been told, and the caller must leave the data as it is.
    try {
        m_runtime->backups().backUp();
        return true;
    } catch (const std::exception &error) {
        warn(sentence, asBrevastolError(error).message());
        return false;
    }
}

void PlayerHost::changeEncryption(bool encrypted)
{
    // The request may have waited for a script, and the application may have ended or failed
    // since.
    if (!m_runtime || m_isEnding)
        return;
    const ProjectSettings &settings = m_payload->settings;
    const bool isEncrypted = DatabaseEncryption::state(m_databasePath) == DatabaseEncryption::State::encrypted;
    // The file already is as wanted, so no copy is made and no choice recorded; the application is
    // only restarted.
    if (encrypted == isEncrypted) {
        stopRuntime();
        startOrFail();
        return;
    }
    try {
        // Tested before the copy and the record, so a refusal leaves the application running and
        // the files untouched.
        InstallationEncryption::requireKeyFor(encrypted, settings);
    } catch (const BrevastolError &error) {
        report(error);
        return;
    }
    if (!safetyCopy(QStringLiteral("The data as it is now could not be copied, so nothing was changed.")))
        return;
    // The application must not work on the file while it is being rewritten.
    stopRuntime();
    try {
        // Recorded before the conversion: if the program dies in between, the next start reads
        // this choice and openDatabase brings the file to it.
        InstallationEncryption::set(encrypted, settings.bundleIdentifier);
        const std::optional<DatabaseKey> key = settings.saltedDatabaseKey();
        DatabaseEncryption::bring(m_databasePath, encrypted ? key : std::nullopt, key,
                                  QDir(folderOf(m_databasePath)).filePath(QStringLiteral("Backups")));
    } catch (const std::exception &error) {
        // The runtime is already gone, so there is no application to return to, and the error ends
        // the program instead of being reported.
        fail(asBrevastolError(error));
        return;
    }
    startOrFail();
}

void PlayerHost::restore(const QString &backupLocation, const std::optional<QString> &password)
{
    if (!m_runtime || m_isEnding)
        return;
    // The key under which the last start opened the file, absent when the data is in clear.
    const std::optional<DatabaseKey> liveKey = m_liveKey;
    if (!safetyCopy(QStringLiteral("The data as it is now could not be copied, so nothing was restored.")))
        return;
    const QString identifier = m_payload->settings.bundleIdentifier;
    const qint64 schemaVersion = m_payload->schema.version;
    // Stopped only after the safety copy has succeeded, so a failed copy leaves the user in the
    // running application.
    stopRuntime();
    try {
        DatabaseBackup::restore(backupLocation, password, m_databasePath, liveKey, identifier, schemaVersion);
    } catch (const std::exception &error) {
        // The live files are as they were: the application opens on them again.
        warn(T(QStringLiteral("Nothing was restored.")), asBrevastolError(error).message());
    }
    // Taken after success and failure alike. Restored data with an older data model is migrated on
    // this way, as at any start.
    startOrFail();
}

} // namespace brevastol

#include "moc_PlayerHost.cpp"
