#include "Forms/Views/FormWindows/MultimediaSoundOutput.h"
#include "Scripting/ComputedFields.h"
#include "Wire/ClientArchive.h"
#include "Server/ServerAppHost.h"
#include "Support/TerminationSignal.h"
#include "Wire/Views/ServerDesk.h"
#include "Server/Views/ServerWindow.h"
#include "Support/Views/WidgetDesktopHost.h"

#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <memory>

using namespace brevastol;

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("BrevastolServer"));
    QApplication::setApplicationVersion(QStringLiteral(BREVASTOL_VERSION));
    // Closing the window leaves the server serving; it ends by its menu or by a signal.
    QApplication::setQuitOnLastWindowClosed(false);
    ComputedFields::installAsDefault();
    WidgetDesktopHost::install();

    const auto desk = std::make_shared<ServerDesk>();
    std::unique_ptr<ServerWindow> window;
    std::unique_ptr<ServerAppHost> server;
    const auto quit = [&server] {
        server->terminate();
        QCoreApplication::exit(0);
    };

    ServerAppHost::Environment environment;
    environment.executableFolder = QCoreApplication::applicationDirPath();
    // "BREVASTOL_SERVER_LOCK_TIMEOUT": seconds of silence after which a client loses its
    // record locks (30 by default), for checking that clients keep theirs without waiting.
    bool read = false;
    if (const double timeout = qEnvironmentVariable("BREVASTOL_SERVER_LOCK_TIMEOUT").toDouble(&read); read && timeout > 0) {
        environment.transport.heartbeatTimeout = timeout;
        environment.transport.sweepInterval = std::min(environment.transport.sweepInterval, timeout / 4);
    }
    environment.signClientArchive = [](QByteArrayView archive) { return ClientArchive::signedAnswer(archive); };
    ServerAppHost::Desk windows;
    windows.dialogs = desk;
    windows.migration = desk;
    windows.progress = desk;
    windows.show = [&](ServerHost &host) {
        if (!window) {
            window = std::make_unique<ServerWindow>(server->applicationName(), quit, desk,
                                                   std::make_shared<MultimediaSoundOutput>());
            window->show();
        }
        window->bind(host);
    };
    windows.quit = [](int status) { QCoreApplication::exit(status); };
    server = std::make_unique<ServerAppHost>(environment, windows);

    TerminationSignal termination(quit);
    QTimer::singleShot(0, server.get(), [&server] { server->launch(); });
    const int status = QApplication::exec();
    window.reset();
    server.reset();
    return status;
}
