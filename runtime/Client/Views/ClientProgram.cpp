#include "Client/Views/ClientProgram.h"

#include "Forms/Application/ApplicationRuntime.h"
#include "Forms/Views/FormWindows/WidgetWindowSystem.h"
#include "Player/ApplicationStartup.h"
#include "Client/ClientHost.h"
#include "Client/ClientSelfUpdate.h"
#include "Support/TerminationSignal.h"
#include "Client/Views/ClientConnectWindow.h"
#include "Client/Views/ReconnectVeil.h"
#include "Wire/Views/ServerDesk.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace brevastol::ClientProgram {

namespace {

// "BREVASTOL_CLIENT_PING_INTERVAL": seconds between the pings of a quiet connection, for
// checking the server's lock timeout without waiting for it; only ever shorter than 10.
void takeSettings(ClientHost::Environment &environment)
{
    bool read = false;
    const double ping = qEnvironmentVariable("BREVASTOL_CLIENT_PING_INTERVAL").toDouble(&read);
    if (read && ping > 0)
        environment.boot.wire.pingInterval = std::min(ping, environment.boot.wire.pingInterval);
}

std::optional<QImage> serverIcon(const ClientHost &host)
{
    if (!host.payload() || !host.payload()->settings.serverIconFile)
        return std::nullopt;
    const QImage icon = QImage::fromData(host.payload()->assets.value(*host.payload()->settings.serverIconFile));
    return icon.isNull() ? std::nullopt : std::optional(icon);
}

} // namespace

bool isClientBundle(const QString &executableFolder)
{
    return ApplicationStartup::infoValue(executableFolder, QStringLiteral("BrevastolProductKind"))
        == QStringLiteral("client");
}

int run()
{
    // The running application decides when it ends; between the connect window and its
    // first form window there is a moment with no window at all.
    QApplication::setQuitOnLastWindowClosed(false);
    std::unique_ptr<ClientHost> host;
    QPointer<ClientConnectWindow> window;
    std::unique_ptr<ReconnectVeil> veil;
    const auto quit = [] { QCoreApplication::exit(0); };

    ClientHost::Environment environment;
    environment.executableFolder = QCoreApplication::applicationDirPath();
    takeSettings(environment);
    ClientHost::Desk desk;
    // The same alerts as the server program: nothing is shown where no window can be seen.
    desk.dialogs = std::make_shared<ServerDesk>();
    desk.showConnectWindow = [&window, quit](ClientBootController &controller, const QString &applicationName) {
        window = new ClientConnectWindow(controller, applicationName, quit);
        window->setAttribute(Qt::WA_DeleteOnClose);
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            window->move(screen->availableGeometry().center() - QPoint(window->sizeHint().width() / 2,
                                                                        window->sizeHint().height() / 2));
        window->show();
        window->raise();
        window->activateWindow();
    };
    desk.closeConnectWindow = [&window] {
        if (!window)
            return;
        // Hidden, not closed: closing the connect window ends the application.
        window->hide();
        window->deleteLater();
    };
    desk.showVeil = [&veil, &host] {
        if (!veil)
            veil = std::make_unique<ReconnectVeil>(serverIcon(*host));
        veil->show();
    };
    desk.hideVeil = [&veil] {
        if (veil)
            veil->hide();
    };
    desk.windowSystem = [](ApplicationRuntime &runtime) { return WidgetWindowSystem::make(runtime); };
    desk.relaunch = [](const QString &application) { ClientSelfUpdate::relaunch(application); };
    desk.quit = [](int status) { QCoreApplication::exit(status); };
    host = std::make_unique<ClientHost>(environment, desk);

    TerminationSignal termination(quit);
    QTimer::singleShot(0, host.get(), [&host] { host->launch(); });
    const int status = QApplication::exec();
    veil.reset();
    delete window;
    host.reset();
    return status;
}

} // namespace brevastol::ClientProgram
