/*
 * Starts the server, or puts one question to a server that is already running. The command line is
 * read first, because it decides which application object is made and on which platform. With
 * --pairing, answerPairing() sends a request, prints the outcome and ends without building a
 * server. Otherwise main() fills an environment and a set of desk callbacks, builds ServerAppHost
 * from them and launches it once the event loop runs. The callbacks refer to main()'s own
 * variables, so window and server are taken down only after the loop has ended.
 */
#include "Forms/Views/FormWindows/MultimediaSoundOutput.h"
#include "Kit/Views/LookStyle.h"
#include "Scripting/ComputedFields.h"
#include "Wire/ClientArchive.h"
#include "Server/ServerAppHost.h"
#include "Server/ServerPairingControl.h"
#include "Support/BrevastolError.h"
#include "Support/TerminationSignal.h"
#include "Wire/Views/ServerDesk.h"
#include "Server/Views/ServerWindow.h"
#include "Support/Views/WidgetDesktopHost.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

using namespace brevastol;

namespace {

// Goes to standard output for --help and to standard error after an unknown option. Keep it in
// step with readCommandLine().
const char usage[] =
    "Usage: BrevastolServer [--port N] [--headless]\n"
    "       BrevastolServer --pairing list | allow NUMBER | refuse NUMBER\n"
    "Serves the application's database to its clients on the local network.\n"
    "\n"
    "  --port N     Listen on port N (1 to 65535). Without it the system chooses a free\n"
    "               port at each start, and clients find the server by its announcement.\n"
    "  --headless   Run without the status window; also chosen when no display is found.\n"
    "               Start-up questions are not asked: the data is updated as needed,\n"
    "               after a backup, and failures are written to standard error and the log.\n"
    "  --pairing list            List the devices asking the running server to pair,\n"
    "                            each with its number and the code it shows.\n"
    "  --pairing allow NUMBER    Allow the device with that number to pair, once its code\n"
    "                            matches the one on its screen.\n"
    "  --pairing refuse NUMBER   Refuse it.\n"
    "  --help       Show these options and end.\n"
    "  --version    Show the version and end.\n";

struct CommandLine {
    // When unset, the port already in the transport settings is left alone.
    std::optional<quint16> port;
    // Set by --headless, or by readCommandLine() when the environment names no display.
    bool headless = false;
    // "list", "allow" or "refuse", and the request's number for the last two.
    std::optional<QString> pairing;
    // Stays -1 for "list"; the numbers accepted for the other two start at 0.
    qint64 pairingNumber = -1;
};

// Status 2 stands for a command line that cannot be used, while a pairing request that fails ends
// with 1. As this never returns, the code after a call can rely on the check having passed.
[[noreturn]] void refuseCommandLine(const char *sentence)
{
    std::fprintf(stderr, "BrevastolServer: %s\n", sentence);
    std::exit(2);
}

// Read before the application exists: whether there is a display decides what kind of
// application that is. Ends the program for --help, --version and anything it does not know.
CommandLine readCommandLine(int argc, char *argv[])
{
    CommandLine line;
    // An option that takes a value moves i past it itself, so the value is not read as an option
    // in the next round.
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
        if (std::strcmp(argument, "--pairing") == 0) {
            // With nothing after --pairing the command stays empty and fails the test below.
            const QString command = i + 1 < argc ? QString::fromLocal8Bit(argv[++i]) : QString();
            if (command != QStringLiteral("list") && command != QStringLiteral("allow") && command != QStringLiteral("refuse"))
                refuseCommandLine("--pairing takes list, allow NUMBER or refuse NUMBER.");
            line.pairing = command;
            // "list" takes no number, so whatever follows it is read as the next option:
            // "--pairing list 5" ends with 5 as an unknown option.
            if (command != QStringLiteral("list")) {
                bool read = false;
                line.pairingNumber = i + 1 < argc ? QByteArray(argv[++i]).toLongLong(&read) : -1;
                // A missing number leaves read false, and text such as "7x" sets it so; both are
                // refused along with negative numbers.
                if (!read || line.pairingNumber < 0)
                    refuseCommandLine("--pairing allow and refuse take the number that --pairing list shows.");
            }
            continue;
        }
        if (std::strcmp(argument, "--port") == 0 || std::strncmp(argument, "--port=", 7) == 0) {
            // Position 6 tells the two spellings apart: "--port=8080" has its equals sign there
            // and the value from position 7, while "--port" has its closing zero there and takes
            // the next argument. A missing value becomes empty text, which is no number.
            const char *value = argument[6] == '=' ? argument + 7 : (i + 1 < argc ? argv[++i] : "");
            bool read = false;
            const uint port = QByteArray(value).toUInt(&read);
            // Checked while still a wide integer: 70000 cast straight to 16 bits would become port
            // 4464.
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
    // Pairing requests draw nothing, so they need neither the search for a display nor a platform
    // setting.
    if (line.pairing)
        return line;
    // Without a display the widgets are drawn nowhere and no window opens.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        line.headless = true;
    // Qt reads this variable when QApplication is built, so it has to be set before that. With
    // --headless it replaces a platform already set in the environment.
    if (line.headless)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return line;
}

// Asks the running server of this application about its pairing requests.
int answerPairing(const CommandLine &commandLine, int argc, char *argv[])
{
    // applicationDirPath() needs an application object. The core one is enough and opens no
    // display, so this also works in a plain terminal session.
    QCoreApplication application(argc, argv);
    ServerAppHost::Environment environment;
    environment.executableFolder = QCoreApplication::applicationDirPath();
    try {
        const QString socket = ServerAppHost::pairingSocket(environment);
        QJsonObject request{{QStringLiteral("command"), *commandLine.pairing}};
        // Allowing number 3 sends {"command": "allow", "connection": 3}; "list" sends the command
        // alone.
        if (*commandLine.pairing != QStringLiteral("list"))
            request.insert(QStringLiteral("connection"), commandLine.pairingNumber);
        const QJsonObject reply = ServerPairingControl::ask(socket, request);
        // For allow and refuse the reply's content is not read: reaching this line without an
        // exception counts as done.
        if (*commandLine.pairing != QStringLiteral("list")) {
            std::printf("%s\n", *commandLine.pairing == QStringLiteral("allow") ? "Allowed." : "Refused.");
            return 0;
        }
        const QJsonArray requests = reply.value(QStringLiteral("requests")).toArray();
        if (requests.isEmpty())
            std::printf("Nobody is asking to pair right now.\n");
        for (const QJsonValue &each : requests) {
            const QJsonObject asking = each.toObject();
            // The first column is the number that --pairing allow and refuse take.
            std::printf("%lld  %s  %s  (since %s)\n", asking.value(QStringLiteral("connection")).toInteger(),
                        qPrintable(asking.value(QStringLiteral("code")).toString()),
                        qPrintable(asking.value(QStringLiteral("name")).toString()),
                        qPrintable(asking.value(QStringLiteral("arrivedAt")).toString()));
        }
        return 0;
    } catch (const BrevastolError &error) {
        std::fprintf(stderr, "BrevastolServer: %s\n", qPrintable(error.message()));
        return 1;
    }
}

} // namespace

int main(int argc, char *argv[])
{
    const CommandLine commandLine = readCommandLine(argc, argv);
    if (commandLine.pairing)
        return answerPairing(commandLine, argc, argv);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("BrevastolServer"));
    QApplication::setApplicationVersion(QStringLiteral(BREVASTOL_VERSION));
    // Closing the window leaves the server serving; it ends by its menu or by a signal.
    QApplication::setQuitOnLastWindowClosed(false);
    LookStyle::install();
    ComputedFields::installAsDefault();
    WidgetDesktopHost::install();

    // One desk serves the dialogs, the migration, the progress and the window, hence the shared
    // ownership.
    const auto desk = std::make_shared<ServerDesk>();
    // Both pointers are declared ahead of the callbacks that capture them by reference, and are
    // still empty when those are made.
    std::unique_ptr<ServerWindow> window;
    std::unique_ptr<ServerAppHost> server;
    // Uses server without a check, so it may run only once server has been assigned below.
    const auto quit = [&server] {
        server->terminate();
        QCoreApplication::exit(0);
    };

    ServerAppHost::Environment environment;
    environment.executableFolder = QCoreApplication::applicationDirPath();
    // "BREVASTOL_SERVER_LOCK_TIMEOUT": seconds of silence after which a client loses its
    // record locks (30 by default), for checking that clients keep theirs without waiting.
    bool read = false;
    // An unset or unreadable variable leaves read false, and zero or less is ignored; the defaults
    // then stay.
    if (const double timeout = qEnvironmentVariable("BREVASTOL_SERVER_LOCK_TIMEOUT").toDouble(&read); read && timeout > 0) {
        environment.transport.heartbeatTimeout = timeout;
        // Silence is only noticed at a sweep, so a short timeout needs frequent ones: 2 seconds
        // brings the interval down to at most 0.5. A shorter interval already set is kept.
        environment.transport.sweepInterval = std::min(environment.transport.sweepInterval, timeout / 4);
    }
    if (commandLine.port)
        environment.transport.port = *commandLine.port;
    environment.signClientArchive = [](QByteArrayView archive) { return ClientArchive::signedAnswer(archive); };
    ServerAppHost::Desk windows;
    // Without a window these three stay unset, so the host is given no desk to ask or report
    // through.
    if (!commandLine.headless) {
        windows.dialogs = desk;
        windows.migration = desk;
        windows.progress = desk;
    }
    // Builds the window on the first call and only binds the host on later ones. It reads server,
    // which must be assigned by then.
    windows.show = [&](ServerHost &host) {
        if (commandLine.headless)
            return;
        if (!window) {
            // Looks the details up when it is called and not when the window is built, and answers
            // nothing while there is no server.
            const auto about = [&server]() -> std::optional<AboutDetails> {
                return server ? server->aboutDetails() : std::nullopt;
            };
            window = std::make_unique<ServerWindow>(server->applicationName(), quit, desk,
                                                   std::make_shared<MultimediaSoundOutput>(), about);
            window->show();
        }
        window->bind(host);
    };
    // Unlike the quit above, this does not call terminate(), and it passes on the status that
    // main() returns.
    windows.quit = [](int status) { QCoreApplication::exit(status); };
    server = std::make_unique<ServerAppHost>(environment, windows);

    // Created after server is assigned, because a signal leads to quit, which uses it.
    TerminationSignal termination(quit);
    // A zero timer fires once exec() is running. Before that, QCoreApplication::exit() has no
    // effect, so a launch that wants to end the program could not do so. With the server as
    // context, the call is dropped if the server is gone.
    QTimer::singleShot(0, server.get(), [&server] { server->launch(); });
    const int status = QApplication::exec();
    // The window goes first: it is bound to the server's host, and its callbacks refer to server.
    window.reset();
    server.reset();
    return status;
}
