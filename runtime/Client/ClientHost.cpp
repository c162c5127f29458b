/*
 * Builds the running client application on a connection to its server. launch loads the payload
 * and starts the boot controller, which delivers a wire to becomeTheApplication, either within the
 * quiet start or later from the connect window. That method makes the session and the runtime
 * once; afterwards callbacks of the wire drive the veil, the refresh and the alert about a lost
 * pairing. Every function of m_desk may be empty and is tested before use. Callbacks hold weak
 * pointers, so they do nothing once the host or runtime is gone.
 */
#include "Client/ClientHost.h"

#include "Scripting/Engine/ScriptContext.h"
#include "Forms/Application/ApplicationDialogs.h"
#include "Forms/Application/ApplicationRuntime.h"
#include "Player/ApplicationStartup.h"
#include "Client/ClientIdentityStore.h"
#include "Client/ClientSelfUpdate.h"
#include "Client/ReconnectingWireClient.h"
#include "Client/RemoteSession.h"
#include "Support/BrevastolError.h"
#include "Support/Logbook.h"
#include "Support/RuntimeText.h"
#include "Translations/TranslationApplication.h"

#include <QDir>
#include <QImage>
#include <QPointer>
#include <QSysInfo>
#include <QTimer>

#include <cstdio>
#include <pwd.h>
#include <unistd.h>

namespace brevastol {

namespace {

const QString connectionSubsystem = QStringLiteral("connection");

BrevastolError asBrevastolError(const std::exception &error)
{
    // A BrevastolError keeps its own message and details; for anything else what() becomes the
    // message.
    if (const auto *brevastol = dynamic_cast<const BrevastolError *>(&error))
        return *brevastol;
    return BrevastolError(QString::fromUtf8(error.what()));
}

} // namespace

ClientHost::ClientHost(Environment environment, Desk desk)
    : m_environment(std::move(environment)), m_desk(std::move(desk))
{
    // Filling the gaps here lets the rest of the class call both functions untested; calling an
    // empty std::function throws.
    if (!m_environment.dataFolder)
        m_environment.dataFolder = [](const QString &identifier) { return ApplicationPayload::dataFolder(identifier); };
    if (!m_environment.deviceName)
        m_environment.deviceName = [] { return defaultDeviceName(); };
}

ClientHost::~ClientHost()
{
    // The windows go before the session they show, and the session before its wire.
    m_runtime.reset();
    m_session.reset();
    // There is no wire if the client never got past the connect window.
    if (m_wire)
        m_wire->close();
}

QString ClientHost::defaultDeviceName()
{
    // A user may have no entry in the account database, and the entry may have no name field.
    // “Front Desk,Room 4,,” gives “Front Desk”.
    if (const passwd *entry = ::getpwuid(::getuid()); entry && entry->pw_gecos) {
        // The full name is the first of the comma-separated fields.
        const QString fullName = QString::fromLocal8Bit(entry->pw_gecos).section(QLatin1Char(','), 0, 0).trimmed();
        if (!fullName.isEmpty())
            return fullName;
    }
    const QString computer = QSysInfo::machineHostName().trimmed();
    // The last resort keeps the name from being empty.
    return computer.isEmpty() ? QStringLiteral("Computer") : computer;
}

QString ClientHost::fingerprintOf(const ApplicationPayload &payload)
{
    // A fingerprint stored in the payload wins over the computed one. The result decides which
    // servers count as compatible.
    return payload.fingerprint.value_or(ApplicationPayload::shortFingerprint(payload));
}

// MARK: Start-up

void ClientHost::launch()
{
    try {
        start();
    } catch (const std::exception &error) {
        // A failed start ends the program through fail, unlike errors while running, which go to
        // report.
        fail(asBrevastolError(error));
    }
}

void ClientHost::start()
{
    ApplicationPayload payload = ApplicationStartup::loadPayload(m_environment.executableFolder);
    // Refers into the local payload, so it must not be used after the move further down;
    // startAsClient takes a new reference from m_payload.
    const ProjectSettings &settings = payload.settings;
    // The log book is set up before anything is logged, so the starting line lands in the client's
    // own log.
    Logbook::shared().install(settings.effectiveClientBundleIdentifier(), QStringLiteral("client"),
                              m_environment.logFolder);
    Logbook::shared().setLevel(settings.logLevel());
    Logbook::shared().info(settings.name + QStringLiteral(" client starting — ") + settings.version
                               + QStringLiteral(" (") + QString::number(settings.buildNumber) + QStringLiteral(")."),
                           QStringLiteral("app"));
    m_payload = std::move(payload);
    startAsClient();
}

void ClientHost::startAsClient()
{
    const ProjectSettings &settings = m_payload->settings;
    // The identity is kept under the client's bundle identifier, while the search below looks for
    // the server's.
    m_identity = std::make_shared<ClientIdentityStore>(
        QDir(m_environment.dataFolder(settings.effectiveClientBundleIdentifier())).filePath(QStringLiteral("Client")));
    const QPointer<ClientHost> self(this);
    m_boot = std::make_unique<ClientBootController>(
        m_identity, settings.effectiveServerBundleIdentifier(), fingerprintOf(*m_payload), m_environment.deviceName(),
        [self](std::shared_ptr<ReconnectingWireClient> wire) {
            if (self)
                self->becomeTheApplication(wire);
        },
        [self](const BrevastolError &error) {
            if (self)
                self->fail(error);
        },
        m_environment.boot);
    // On success the wire has already gone through becomeTheApplication when this returns, so no
    // connect window is needed.
    if (m_boot->tryQuietStart())
        return;
    // Shown before the search begins, so that the window can follow it from its first state.
    if (m_desk.showConnectWindow)
        m_desk.showConnectWindow(*m_boot, settings.name);
    m_boot->beginSearch();
}

void ClientHost::becomeTheApplication(const std::shared_ptr<ReconnectingWireClient> &wire)
{
    // The application is built once; a further wire is ignored and does not replace the session in
    // use.
    if (m_runtime)
        return;
    const ApplicationPayload &payload = *m_payload;
    const ProjectSettings &settings = payload.settings;
    RuntimeText::use(settings.language().value_or(RuntimeText::systemLanguage()));
    // Read back after being set, so forms, menus, reports and script texts all use the one
    // language in force.
    const RuntimeText::Language language = RuntimeText::language();
    const TranslationApplication::Applied translated = TranslationApplication::applied(
        payload.forms, payload.menuBar, payload.reports, payload.translations, language, settings.baseLanguage());

    std::shared_ptr<RemoteSession> session;
    try {
        session = RemoteSession::make(payload.schema, wire);
    } catch (const std::exception &error) {
        // No member has been set yet, so the host still counts as not running.
        fail(asBrevastolError(error));
        return;
    }
    session->largestAttachment = settings.largestAttachment();

    auto runtime = std::make_shared<ApplicationRuntime>(
        session, translated.forms, payload.scripts, payload.assets, translated.reports, payload.searches,
        translated.menuBar, payload.styles, std::nullopt, std::nullopt, settings.effectiveClientBundleIdentifier(),
        settings.version, settings.variables());
    // The server runs the data update for everyone; a client has no data of its own to update.
    runtime->runsDataUpdate = false;
    // The window system is made for this runtime, so it can only be set once the runtime exists.
    if (m_desk.windowSystem)
        runtime->setWindowSystem(m_desk.windowSystem(*runtime));
    runtime->setScriptTexts(payload.translations.scriptTexts(language, settings.baseLanguage()));
    runtime->script().setTimeLimit(settings.scriptTimeLimit());
    runtime->setApplicationName(settings.name);
    runtime->setApplicationVersion(settings.version);
    runtime->setApplicationBuild(settings.buildNumber);
    runtime->setApplicationCopyright(settings.copyright);
    runtime->applicationAboutText = settings.aboutText();
    if (settings.iconFile) {
        const QImage icon = QImage::fromData(payload.assets.value(*settings.iconFile));
        // A missing or unreadable icon file gives a null image, and the runtime's own icon is then
        // left alone.
        if (!icon.isNull())
            runtime->iconImage = icon;
    }
    const QPointer<ClientHost> self(this);
    // The runtime writes every line a script logs into the log book itself; the handler
    // keeps its default, the standard output.
    runtime->errorHandler = [self](const BrevastolError &error) {
        if (self)
            self->report(error);
    };
    runtime->didFinishHandler = [self] {
        if (self && self->m_desk.quit)
            self->m_desk.quit(0);
    };

    // Stored before the wire's callbacks are set, because those callbacks work on these members.
    // m_runtime also marks the application as built.
    m_wire = wire;
    m_session = session;
    m_runtime = runtime;

    wire->setWasUnpaired([self] {
        if (self)
            self->clientWasUnpaired();
    });
    wire->setConnectionStateChanged([self](bool up) {
        if (self)
            self->connectionChanged(up);
    });
    // The runtime was given this session, so a strong pointer in the session's callbacks could
    // keep both alive in a circle.
    const std::weak_ptr<ApplicationRuntime> running = runtime;
    session->remoteChange = [running](const QString &table) {
        Logbook::shared().debug(QStringLiteral("The server reported a change of “") + table + QStringLiteral("”."),
                                connectionSubsystem);
        // Any form may show what changed, through a relationship or a script.
        if (const auto application = running.lock())
            application->remoteDataChanged();
    };
    session->announcement = [](const QString &text) {
        Logbook::shared().info(QStringLiteral("Server: ") + text, connectionSubsystem);
    };
    session->lockChanged = [running](const QString &table, const QUuid &id, const std::optional<QString> &holder) {
        // Only a freed lock is passed on; a lock that gained a holder needs nothing here.
        if (holder)
            return;
        if (const auto application = running.lock())
            application->lockWasFreed(table, id);
    };

    // Closed only now, so it stays open if making the session fails.
    if (m_desk.closeConnectWindow)
        m_desk.closeConnectWindow();
    runtime->installMenu(settings.name);
    Logbook::shared().info(QStringLiteral("Connected to the server as “") + m_environment.deviceName()
                               + QStringLiteral("”."),
                           connectionSubsystem);
    // Put off to the next turn of the event loop, so the call that delivered the wire returns
    // before a start-up script runs. The host or its runtime may be gone by then, hence the test.
    QTimer::singleShot(0, this, [self] {
        if (!self || !self->m_runtime)
            return;
        try {
            // A client whose start-up script opens no window keeps running without one.
            self->m_runtime->start();
        } catch (const std::exception &error) {
            self->fail(asBrevastolError(error));
        }
    });
}

// MARK: While running

void ClientHost::connectionChanged(bool up)
{
    if (!up) {
        // Remembered so that clientWasUnpaired can tell whether there is a veil to lift.
        m_veilShown = true;
        if (m_desk.showVeil)
            m_desk.showVeil();
        return;
    }
    m_veilShown = false;
    if (m_desk.hideVeil)
        m_desk.hideVeil();
    // Refreshed after each reconnection, since changes made on the server meanwhile were not
    // reported here.
    if (m_runtime)
        m_runtime->refreshAfterReconnect();
}

void ClientHost::clientWasUnpaired()
{
    // The veil goes first, so that it does not lie over the alert.
    if (m_veilShown && m_desk.hideVeil)
        m_desk.hideVeil();
    m_veilShown = false;
    // The refusal came unencrypted, so the pinned key stays until a new pairing, which
    // only the user starts, has succeeded.
    if (m_identity)
        m_identity->refusedAsNotPaired();
    // Stays empty when there are no dialogs to ask with, and the client then quits as if the user
    // had chosen that.
    std::optional<qsizetype> chosen;
    if (m_desk.dialogs) {
        AlertRequest alert;
        alert.style = AlertRequest::Style::warning;
        alert.message = QStringLiteral("This computer is no longer paired with the server.");
        alert.informativeText = QStringLiteral(
            "It was removed in the server's window. Pairing again needs the code shown on both screens and "
            "somebody at the server to allow it.\n\nEverything already saved is on the server and is safe.");
        alert.buttons = {QStringLiteral("Pair Again…"), QStringLiteral("Quit")};
        // Buttons count from 0, so Escape means Quit and 0 below means pairing again.
        alert.escapeButton = 1;
        chosen = m_desk.dialogs->runAlert(alert).button;
    }
    if (chosen == 0) {
        // Pairing starts over in a new process, through the ordinary start-up. The path is empty
        // if the program does not run from a bundle.
        if (m_desk.relaunch)
            m_desk.relaunch(ClientSelfUpdate::runningBundle(m_environment.executableFolder).value_or(QString()));
        return;
    }
    if (m_desk.quit)
        m_desk.quit(0);
}

// MARK: Failures

void ClientHost::fail(const BrevastolError &error)
{
    // Logged before the alert, which waits for the user. The log gets the full description, the
    // user the message.
    Logbook::shared().error(error.description(), QStringLiteral("app"));
    // A client started from a terminal says why, also where no window can be shown.
    std::fprintf(stderr, "%s\n", qPrintable(error.message()));
    if (m_desk.dialogs) {
        AlertRequest alert;
        alert.style = AlertRequest::Style::critical;
        alert.message = error.message();
        alert.informativeText = error.technicalDetail().value_or(QString());
        alert.buttons = {T(QStringLiteral("Quit"))};
        m_desk.dialogs->runAlert(alert);
    }
    // Last, because the alert must be read before the program ends; the status differs from the 0
    // of an ordinary end.
    if (m_desk.quit)
        m_desk.quit(failedStatus);
}

void ClientHost::report(const BrevastolError &error)
{
    // The application goes on after this, so nothing quits. Without dialogs the log is the only
    // trace of the error.
    Logbook::shared().error(error.description(), QStringLiteral("app"));
    if (!m_desk.dialogs)
        return;
    AlertRequest alert;
    alert.message = error.message();
    m_desk.dialogs->runAlert(alert);
}

} // namespace brevastol

#include "moc_ClientHost.cpp"
