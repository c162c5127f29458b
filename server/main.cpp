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
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

using namespace brevastol;

namespace {

const char usage[] =
    "Usage: BrevastolServer [--port N] [--headless]\n"
    "Serves the application's database to its clients on the local network.\n"
    "\n"
    "  --port N     Listen on port N (1 to 65535). Without it the system chooses a free\n"
    "               port at each start, and clients find the server by its announcement.\n"
    "  --headless   Run without the status window; also chosen when no display is found.\n"
    "               Start-up questions are not asked: the data is updated as needed,\n"
    "               after a backup, and failures are written to standard error and the log.\n"
    "  --help       Show these options and end.\n"
    "  --version    Show the version and end.\n";

struct CommandLine {
    std::optional<quint16> port;
    bool headless = false;
};

// Read before the application exists: whether there is a display decides what kind of
// application that is. Ends the program for --help, --version and anything it does not know.
CommandLine readCommandLine(int argc, char *argv[])
{
    CommandLine line;
    for (int i = 1; i < argc; ++i) {
        const char *argument = argv[i];
        if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0) {
            std::fputs(usage, stdout);
            std::exit(0);
        }
        if (std::strcmp(argument, "--version") == 0) {
            std::printf("BrevastolServer %s\n", BREVASTOL_VERSION);
            std::exit(0);
        }
        if (std::strcmp(argument, "--headless") == 0) {
            line.headless = true;
            continue;
        }
        if (std::strcmp(argument, "--port") == 0 || std::strncmp(argument, "--port=", 7) == 0) {
            const char *value = argument[6] == '=' ? argument + 7 : (i + 1 < argc ? argv[++i] : "");
            bool read = false;
            const uint port = QByteArray(value).toUInt(&read);
            if (!read || port < 1 || port > 65535) {
                std::fputs("BrevastolServer: the port must be a number from 1 to 65535.\n", stderr);
                std::exit(2);
            }
            line.port = quint16(port);
            continue;
        }
        std::fprintf(stderr, "BrevastolServer: unknown option “%s”.\n\n%s", argument, usage);
        std::exit(2);
    }
    // Without a display the widgets are drawn nowhere and no window opens.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        line.headless = true;
    if (line.headless)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return line;
}

} // namespace

int main(int argc, char *argv[])
{
    const CommandLine commandLine = readCommandLine(argc, argv);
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
    if (commandLine.port)
        environment.transport.port = *commandLine.port;
    environment.signClientArchive = [](QByteArrayView archive) { return ClientArchive::signedAnswer(archive); };
    ServerAppHost::Desk windows;
    if (!commandLine.headless) {
        windows.dialogs = desk;
        windows.migration = desk;
        windows.progress = desk;
    }
    windows.show = [&](ServerHost &host) {
        if (commandLine.headless)
            return;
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
