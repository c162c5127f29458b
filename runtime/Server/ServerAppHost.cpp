/*
 * Builds the server's stack on the main thread, keeps it until the program ends, and rebuilds it
 * around a restore. launch() wraps start(), which loads the payload, claims the lock, fixes the
 * paths and calls bootStack(). That opens the database, hands its session to the lane, and then
 * makes the runtime, pairing store, transport and host in the order they depend on each other;
 * tearDownStack() lets go of them again. The payload, the paths and the instance lock outlive a
 * teardown, so finishRestore() can swap the database and boot again in the same process. Failures
 * at start-up end in fail(), which asks the desk to quit.
 */
#include "Server/ServerAppHost.h"
#include "Server/ServerPairingControl.h"

#include "Scripting/Engine/ScriptContext.h"
#include "Data/Backups/BackupService.h"
#include "Data/Backups/DatabaseBackup.h"
#include "Data/DatabaseSession.h"
#include "Forms/Application/ApplicationDialogs.h"
#include "Forms/Application/ApplicationRuntime.h"
#include "Forms/Application/ProgressDialog.h"
#include "Migration/MigrationConsent.h"
#include "Migration/MigrationDeclined.h"
#include "Migration/MigrationStep.h"
#include "Player/ApplicationStartup.h"
#include "Wire/ClientArchive.h"
#include "Wire/PairingStore.h"
#include "Wire/Discovery/ServerDiscovery.h"
#include "Server/ServerLane.h"
#include "Support/BrevastolError.h"
#include "Support/Check.h"
#include "Support/Logbook.h"
#include "Support/PrivateFile.h"
#include "Support/RuntimeText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPointer>
#include <QSysInfo>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

namespace brevastol {

namespace {

// Sent by performRestore() half a second before the stack, and with it every connection, goes
// down.
const QString restoreAnnouncement =
    QStringLiteral("The server is restoring a backup — you will be reconnected in a moment.");

// Gives the handlers one error type to work with. A BrevastolError is copied, so its message and
// technical detail survive; any other exception is wrapped with its what() text, read as UTF-8.
BrevastolError asBrevastolError(const std::exception &error)
{
    if (const auto *brevastol = dynamic_cast<const BrevastolError *>(&error))
        return *brevastol;
    const QString description = QString::fromUtf8(error.what());
    return BrevastolError(description);
}

QString messageOf(const std::exception &error)
{
    return asBrevastolError(error).message();
}

} // namespace

// Fills in the two lookups that may be left empty, so that start() and bootStack() can call them
// without checking. The static pairingSocket() gets an environment that never went through here
// and repeats the fallback for the data folder.
ServerAppHost::ServerAppHost(Environment environment, Desk desk)
    : m_environment(std::move(environment)), m_desk(std::move(desk))
{
    if (!m_environment.dataFolder)
        m_environment.dataFolder = [](const QString &identifier) { return ApplicationPayload::dataFolder(identifier); };
    if (!m_environment.computerName)
        m_environment.computerName = [] { return QSysInfo::machineHostName(); };
}

ServerAppHost::~ServerAppHost()
{
    // Taken down explicitly while all members still exist: the runtime has to be released on the
    // lane, which an ordinary destruction of the members would not do.
    tearDownStack();
    // Closing the descriptor gives up the lock. It comes after the teardown, so that another
    // server cannot claim the folder while this one still has the database open.
    if (m_instanceLockDescriptor >= 0)
        ::close(m_instanceLockDescriptor);
}

QString ServerAppHost::applicationName() const
{
    // The payload is kept only after the lock is claimed. A failure before that, such as a second
    // instance, is therefore reported under the general name.
    return m_payload ? m_payload->settings.name + QStringLiteral(" Server") : QStringLiteral("Brevastol Server");
}

std::optional<AboutDetails> ServerAppHost::aboutDetails() const
{
    // The application lives on the lane, but what describes it is set once while the
    // server starts and never changes afterwards, so the main thread may read it.
    if (!m_runtime)
        return std::nullopt;
    return m_runtime->aboutDetails();
}

// Empty until start() has stored the payload; bootStack() uses it for the advertisement and the
// host.
QString ServerAppHost::serverIdentifier() const
{
    return m_payload ? m_payload->settings.effectiveServerBundleIdentifier() : QString();
}

// MARK: Start-up

void ServerAppHost::launch()
{
    try {
        // An exception leaves start() wherever it stopped, possibly with part of the stack built;
        // the destructor takes that part down.
        start();
    } catch (const MigrationDeclined &) {
        // Declining the update is the operator's decision and not an error, so the status is 0
        // rather than refusedStatus. This handler stands before the general one, which would
        // report a failure.
        if (m_desk.quit)
            m_desk.quit(0);
    } catch (const std::exception &error) {
        fail(asBrevastolError(error));
    }
}

// The order matters: the folder must exist before the lock file can be created in it, the log is
// installed before the first step that is likely to refuse, and the lock is held before the
// database is placed or opened.
void ServerAppHost::start()
{
    BREVASTOL_CHECK_MAIN_THREAD();
    ApplicationPayload payload = ApplicationStartup::loadPayload(m_environment.executableFolder);
    // Done before the database and the sockets are opened, since each of them takes descriptors
    // from this limit.
    raiseOpenFileLimit();
    const ProjectSettings &settings = payload.settings;
    const QString identifier = settings.effectiveServerBundleIdentifier();
    const QString folder = m_environment.dataFolder(identifier);
    PrivateFile::makeFolder(folder);
    Logbook::shared().install(identifier, QStringLiteral("server"), m_environment.logFolder);
    Logbook::shared().setLevel(settings.logLevel());
    Logbook::shared().info(settings.name + QStringLiteral(" server starting — ") + settings.version + QStringLiteral(" (")
                               + QString::number(settings.buildNumber) + QStringLiteral(")."),
                           QStringLiteral("app"));
    // Throws when another process holds the lock, so a second server stops here without having
    // touched the database.
    claimSingleInstance(folder, settings.name);

    m_databasePath = QDir(folder).filePath(settings.name + QStringLiteral(".sqlite"));
    m_backupDirectory = QDir(QFileInfo(m_databasePath).absolutePath()).filePath(QStringLiteral("Backups"));
    m_dataFolder = folder;
    // The reference settings points into the local payload, which is emptied by this move.
    // Whatever needs settings has to stand above this line; below it, read m_payload.
    m_payload = std::move(payload);

    // Has to come before bootStack(), which opens the database at this path.
    ApplicationStartup::placeStartingData(m_payload->startingData, m_databasePath);
    bootStack(true);
}

void ServerAppHost::raiseOpenFileLimit()
{
    // Best effort: when the limit cannot be read or set, the server goes on with the one it has.
    // With a soft limit of 1024 and a hard limit of 4096 the result is 4096; with a hard limit of
    // 65536 it is 8192. A soft limit already at 8192 or above is left alone.
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return;
    const rlim_t wanted = 8192;
    if (limit.rlim_cur >= wanted)
        return;
    // Lowering the hard limit could never be undone, and a hard limit below 8192 cannot be
    // raised without privileges: the soft limit goes as far as the hard one allows.
    limit.rlim_cur = std::min(wanted, limit.rlim_max);
    setrlimit(RLIMIT_NOFILE, &limit);
}

void ServerAppHost::claimSingleInstance(const QString &folder, const QString &name)
{
    const QString path = QDir(folder).filePath(QString::fromUtf16(lockFileName));
    // Close-on-exec keeps the descriptor out of programs the server starts; a child that inherited
    // it would hold the lock after the server had ended.
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (descriptor < 0)
        throw BrevastolError(QStringLiteral("%@ Server cannot make sure that it runs only once on this computer, because its lock file “%@” cannot be opened."),
                             {name, path}, QString::fromLocal8Bit(std::strerror(errno)));
    // The lock belongs to the open file, not to the file's existence: the kernel drops it when the
    // process ends, even after a crash, so a leftover lock file does not block the next start. The
    // non-blocking flag makes a second server fail at once instead of waiting.
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        ::close(descriptor);
        throw BrevastolError(QStringLiteral("%@ Server is already running on this computer. Two servers on one database would be exactly the damage a server is there to prevent."),
                             {name});
    }
    // Kept open for the life of the host, because closing it would release the lock. A restore
    // leaves it alone, so the folder stays claimed while the database is replaced.
    m_instanceLockDescriptor = descriptor;
    // Emptied first: a shorter number must not leave digits of the last one behind.
    const QByteArray text = QByteArray::number(qint64(::getpid())) + '\n';
    // The number only tells a reader which process holds the lock, so a failed write is ignored.
    // Without the truncation, writing 987 over 12345 would leave a stray 5 on a second line.
    if (::ftruncate(descriptor, 0) == 0)
        [[maybe_unused]] const ssize_t written = ::pwrite(descriptor, text.constData(), size_t(text.size()), 0);
}

// Called at start-up and again after each restore, and expects the stack to be down. It may throw
// at any step and leave the earlier parts in place; the caller then has to take them down or end
// the program.
void ServerAppHost::bootStack(bool askingForMigrationConsent)
{
    if (!m_payload)
        throw BrevastolError(QStringLiteral("The payload is not loaded."));
    const ApplicationPayload &payload = *m_payload;
    const ProjectSettings &settings = payload.settings;
    // Set before the first translated text, which the migration question and the progress dialog
    // may need.
    RuntimeText::use(settings.language().value_or(RuntimeText::systemLanguage()));

    ProgressDialog progress;
    progress.setPanel(m_desk.progress);
    // Closes the dialog on every way out, also when opening the database throws. Being declared
    // after progress, it is destroyed first, while the dialog still exists.
    struct Closing {
        ProgressDialog &dialog;
        ~Closing() { dialog.close(); }
    } closing{progress};

    // Stays empty when this boot must not ask, as right after a restore, or when the desk has no
    // way to put the question.
    DatabaseSession::MigrationConsent consent;
    if (askingForMigrationConsent && m_desk.migration)
        consent = MigrationConsent::callback(*m_desk.migration, applicationName(),
                                             ApplicationRuntime::hasDataUpdateScript(payload.scripts));
    // Called for each migration step. The dialog opens with step 1, so it does not appear when
    // there is nothing to migrate. With three steps the maximum is 3 and the value goes 1, 2, 3.
    const DatabaseSession::MigrationProgress stepping = [&](const MigrationStep &step, int number, int count) {
        if (number == 1)
            progress.show(T(QStringLiteral("Updating the data…")), {{QStringLiteral("maximum"), count}});
        progress.set(QStringLiteral("detail"), step.description());
        progress.set(QStringLiteral("value"), number);
    };
    ApplicationStartup::OpenedDatabase opened = ApplicationStartup::openDatabase(
        payload, m_databasePath, m_backupDirectory, settings.encryptsDatabase(), consent, stepping);
    if (opened.conversion)
        Logbook::shared().warning(*opened.conversion, QStringLiteral("app"));

    // From here on the session belongs to the lane, and work on it goes through the lane's run().
    m_lane = std::make_unique<ServerLane>(std::move(opened.session));
    const std::optional<QDateTime> builtAt = ApplicationStartup::buildDate(m_environment.executableFolder);
    // The runtime is made on the lane because it uses the session there; tearDownStack() releases
    // it on the lane as well.
    m_runtime = m_lane->run([&] {
        auto runtime = std::make_shared<ApplicationRuntime>(
            m_lane->sharedSession(), payload.forms, payload.scripts, payload.assets, payload.reports, payload.searches,
            payload.menuBar, payload.styles, std::nullopt, std::nullopt, settings.bundleIdentifier, settings.version,
            settings.variables());
        // Work a script defers runs on the lane too, beside the session it uses.
        WindowSystem windows;
        windows.mainLoop = m_lane->mainLoop();
        runtime->setWindowSystem(windows);
        runtime->prepare();
        runtime->script().setTimeLimit(settings.scriptTimeLimit());
        runtime->setApplicationName(applicationName());
        runtime->setApplicationVersion(settings.version);
        runtime->setApplicationBuild(settings.buildNumber);
        runtime->setApplicationCopyright(settings.copyright);
        runtime->applicationAboutText = settings.aboutText();
        runtime->applicationBuiltAt = builtAt;
        if (settings.serverIconFile) {
            const QImage icon = QImage::fromData(payload.assets.value(*settings.serverIconFile));
            // An asset that is missing or cannot be decoded gives a null image, and the runtime
            // then keeps the icon it has.
            if (!icon.isNull())
                runtime->iconImage = icon;
        }
        return runtime;
    });

    // Keeps its data in the "Server" folder, beside displayName.txt and the pairing socket.
    m_pairing = std::make_shared<PairingStore>(QDir(m_dataFolder).filePath(QStringLiteral("Server")));
    const QString name = displayName(settings.name, m_dataFolder, m_environment.computerName());
    ServerDiscovery::Advertisement advertisement{serverIdentifier(), payload.fingerprint.value_or(fingerprint(payload)),
                                                 ServerDiscovery::keyPrint(m_pairing->publicKey().rawRepresentation()),
                                                 name, settings.version};
    // Holds references to the lane and the pairing store, so both must exist before it and go
    // after it. Without an advertisement the server still listens.
    m_transport = std::make_unique<ServerTransport>(
        *m_lane, m_pairing, m_environment.advertises ? std::optional(advertisement) : std::nullopt,
        m_environment.transport);
    Logbook::shared().info(QStringLiteral("Listening on port ") + QString::number(m_transport->port())
                               + QStringLiteral("."),
                           QStringLiteral("server"));
    // Whoever started it from a terminal or a service manager learns where to find it.
    const std::optional<QString> logFolder = Logbook::shared().folder();
    std::printf("%s: listening on port %u; the log is in %s\n", qPrintable(applicationName()),
                unsigned(m_transport->port()), logFolder ? qPrintable(*logFolder) : "(no folder)");
    // Output to a pipe or a file is buffered in blocks, so without the flush a service manager
    // might not see this line for a long time.
    std::fflush(stdout);

    ServerHost::Environment hostEnvironment = m_environment.host;
    // Dialogs given with the environment take precedence over the desk's.
    if (!hostEnvironment.dialogs)
        hostEnvironment.dialogs = m_desk.dialogs;
    m_host = std::make_unique<ServerHost>(name, *m_transport, serverIdentifier(), settings.version, hostEnvironment);

    const QString archive = QDir(ApplicationStartup::resourcesFolder(m_environment.executableFolder))
                                .filePath(ClientArchive::fileName);
    // Signed once and handed out again while the file stays as it was: signing a large
    // archive for every client that asks would hold up the connections of its loop, and
    // the copies share their bytes.
    struct SignedArchive {
        // Held during signing too: when several clients ask at once, the first one signs and the
        // others wait and get its result.
        std::mutex lock;
        QDateTime modified;
        // No file has this size, so the first request always signs.
        qint64 size = -1;
        QByteArray answer;
    };
    m_transport->setClientArchive([archive, sign = m_environment.signClientArchive,
                                   signedArchive = std::make_shared<SignedArchive>()]() -> std::optional<QByteArray> {
        QFile file(archive);
        // Without a signer or a readable archive the answer is empty, and no client is offered a
        // download.
        if (!sign || !file.open(QIODevice::ReadOnly))
            return std::nullopt;
        const QFileInfo info(file);
        std::lock_guard guard(signedArchive->lock);
        // Both size and time must match, so an archive replaced while the server runs is signed
        // again at the next request.
        if (signedArchive->size == info.size() && signedArchive->modified == info.lastModified()
            && !signedArchive->answer.isEmpty())
            return signedArchive->answer;
        // Signed as it is handed out: a client installs nothing it cannot verify.
        try {
            // The size and time are noted only after signing has succeeded. If sign() throws, the
            // old marks stay, and a later request for the changed file tries again.
            signedArchive->answer = sign(file.readAll());
            signedArchive->size = info.size();
            signedArchive->modified = info.lastModified();
            return signedArchive->answer;
        } catch (const std::exception &error) {
            Logbook::shared().error(messageOf(error), QStringLiteral("server"));
            return std::nullopt;
        }
    });
    try {
        // The path must stay the same as the one pairingSocket() works out, or answers from the
        // command line will not reach this server.
        m_pairingControl = std::make_unique<ServerPairingControl>(
            *m_host, QDir(m_dataFolder).filePath(QStringLiteral("Server/") + QString::fromUtf16(ServerPairingControl::socketName)));
    } catch (const BrevastolError &error) {
        // The window still takes the answers.
        Logbook::shared().warning(error.description(), QStringLiteral("server"));
    }
    // Guards the callback: once this object is gone the pointer is null and a restore request does
    // nothing.
    const QPointer<ServerAppHost> self(this);
    m_host->restorePerformer = [self](const QString &package, const std::optional<QString> &password,
                                      const QString &identifier) {
        if (self)
            self->performRestore(package, password, identifier);
    };
    show();
}

QString ServerAppHost::pairingSocket(const Environment &environment)
{
    // Reads the bundle itself, because the caller is another process that has no running host. The
    // folder must be worked out as in start().
    const ApplicationPayload payload = ApplicationStartup::loadPayload(environment.executableFolder);
    const QString identifier = payload.settings.effectiveServerBundleIdentifier();
    const QString folder = environment.dataFolder ? environment.dataFolder(identifier)
                                                  : ApplicationPayload::dataFolder(identifier);
    return QDir(folder).filePath(QStringLiteral("Server/") + QString::fromUtf16(ServerPairingControl::socketName));
}

// Takes the parts down in reverse order of dependence: the pairing control refers to the host, the
// host to the transport, and the transport to the lane and the pairing store. Each step copes with
// a part that is not there, so a half-built stack can be taken down and a second call does
// nothing.
void ServerAppHost::tearDownStack()
{
    m_pairingControl.reset();
    if (m_host)
        m_host->stop();
    m_host.reset();
    m_transport.reset();
    // The last reference held here is dropped on the lane, where the runtime was made and its
    // session is used.
    if (m_lane && m_runtime)
        m_lane->run([this] { m_runtime.reset(); });
    m_runtime.reset();
    m_pairing.reset();
    // The lane lets go of the core and the session; the database file is closed then.
    m_lane.reset();
}

void ServerAppHost::show()
{
    if (m_desk.show && m_host)
        m_desk.show(*m_host);
}

QString ServerAppHost::displayName(const QString &applicationName, const QString &folder, const QString &computerName)
{
    QFile file(QDir(folder).filePath(QStringLiteral("Server/displayName.txt")));
    if (file.open(QIODevice::ReadOnly)) {
        // Trimming also removes the line break an editor leaves at the end: "Front desk" and a
        // newline give "Front desk". A file of blanks falls through to the name made below.
        const QString text = QString::fromUtf8(file.readAll()).trimmed();
        if (!text.isEmpty())
            return text;
    }
    return applicationName + QStringLiteral(" on ")
        + (computerName.isEmpty() ? QStringLiteral("this computer") : computerName);
}

QString ServerAppHost::fingerprint(const ApplicationPayload &payload)
{
    return ApplicationPayload::shortFingerprint(payload);
}

// MARK: Ending

void ServerAppHost::terminate()
{
    // Stopped first, so that clients no longer change the data while the backup is made. The host
    // itself stays, since its backups are needed next.
    if (m_host)
        m_host->stop();
    if (m_lane && m_host) {
        try {
            m_lane->run([this] { m_host->backups().backUpAutomaticallyIfDue(QDateTime::currentDateTimeUtc()); });
        } catch (const std::exception &error) {
            // A failed backup is only logged; it must not keep the program from ending.
            Logbook::shared().error(QStringLiteral("The automatic backup at quit failed: ") + messageOf(error),
                                    QStringLiteral("server"));
        }
    }
}

// Reports in three places before asking to quit, since dialogs and quit may both be absent. It
// takes nothing down; that is left to the destructor once the event loop has ended.
void ServerAppHost::fail(const BrevastolError &error)
{
    Logbook::shared().error(error.description(), QStringLiteral("app"));
    // A server started from a terminal or a service manager says why, also where no
    // window can be shown.
    std::fprintf(stderr, "%s: %s\n", qPrintable(applicationName()), qPrintable(error.message()));
    if (m_desk.dialogs) {
        AlertRequest alert;
        alert.style = AlertRequest::Style::critical;
        alert.message = error.message();
        alert.informativeText = error.technicalDetail().value_or(QString());
        m_desk.dialogs->runAlert(alert);
    }
    if (m_desk.quit)
        m_desk.quit(refusedStatus);
}

void ServerAppHost::warn(const QString &message, const QString &informativeText)
{
    // Without dialogs the warning is dropped, so callers also leave the text with the host or in
    // the log.
    if (!m_desk.dialogs)
        return;
    AlertRequest alert;
    alert.style = AlertRequest::Style::warning;
    alert.message = message;
    alert.informativeText = informativeText;
    m_desk.dialogs->runAlert(alert);
}

// MARK: Restore

void ServerAppHost::performRestore(const QString &package, const std::optional<QString> &password,
                                   const QString &identifier)
{
    // A request that arrives while the stack is not up is ignored.
    if (!m_payload || !m_runtime || !m_host)
        return;
    // Through the server's own backups, so that the copy lands among those its window lists
    // and rotates, under the server's identifier rather than the application's.
    try {
        // The present data is copied before anything is announced or stopped. If that fails, the
        // server simply keeps running and no client notices.
        m_lane->run([this] { m_host->backups().backUp(); });
    } catch (const std::exception &error) {
        const QString sentence = QStringLiteral("The data as it is now could not be copied, so nothing was restored.");
        m_host->report(sentence + QLatin1Char(' ') + messageOf(error));
        warn(sentence, messageOf(error));
        return;
    }
    m_transport->announce(restoreAnnouncement);
    const ApplicationPayload payload = *m_payload;
    // The delay gives the announcement time to reach the clients. It also lets this call return
    // first: it runs inside the host's own callback, and finishRestore() destroys that host. With
    // this as the context, the timer is dropped if the object goes away in the meantime.
    QTimer::singleShot(500, this, [this, package, password, payload, identifier] {
        finishRestore(package, password, payload, identifier);
    });
}

void ServerAppHost::finishRestore(const QString &package, const std::optional<QString> &password,
                                  const ApplicationPayload &payload, const QString &identifier)
{
    // The database file must be closed before the package can take its place; the lane closes it
    // when it goes.
    tearDownStack();
    try {
        DatabaseBackup::restore(package, password, m_databasePath, payload.settings.databaseKey(), identifier,
                                payload.schema.version);
        // The operator has already agreed to the restore, so a migration the restored data needs
        // is not asked about again.
        bootStack(false);
        Logbook::shared().warning(QStringLiteral("Restore finished — the server is announcing again."),
                                  QStringLiteral("server"));
        return;
    } catch (const BrevastolError &error) {
        Logbook::shared().error(QStringLiteral("Restore failed — the server rebooted on its old data: ") + error.message(),
                                QStringLiteral("server"));
        // If bootStack() was what failed, part of a stack may be standing. If the restore itself
        // failed, there is nothing left to take down.
        tearDownStack();
        try {
            bootStack(true);
        } catch (const std::exception &again) {
            // Without a running stack there is nothing to go back to, so the program ends. The
            // description becomes the message, so that the alert shows it.
            fail(BrevastolError(asBrevastolError(again).description()));
            return;
        }
        const QString nothing = T(QStringLiteral("Nothing was restored."));
        // Said on the window's message line too, where it stays after the alert is gone.
        if (m_host)
            m_host->report(nothing + QLatin1Char(' ') + error.message());
        warn(nothing, error.message() + QStringLiteral("\n\nThe server is running again on the data it had before."));
    } catch (const std::exception &error) {
        // Errors of other kinds are not followed by a second boot; they end the program.
        fail(BrevastolError(asBrevastolError(error).description()));
    }
}

} // namespace brevastol

#include "moc_ServerAppHost.cpp"
