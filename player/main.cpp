#include "Kit/Views/LookStyle.h"
#include "Player/PlayerHost.h"
#include "Player/Views/PlayerDesk.h"
#include "Reports/Views/WidgetPaperPrinter.h"
#include "Scripting/ComputedFields.h"
#include "Support/TerminationSignal.h"
#include "Client/Views/ClientProgram.h"
#include "Support/Views/WidgetDesktopHost.h"

#include <QApplication>
#include <QTimer>

using namespace brevastol;

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("BrevastolPlayer"));
    QApplication::setApplicationVersion(QStringLiteral(BREVASTOL_VERSION));
    // The application decides when it ends: closing its last window asks it to quit.
    QApplication::setQuitOnLastWindowClosed(false);
    LookStyle::install();
    ComputedFields::installAsDefault();
    WidgetDesktopHost::install();
    WidgetPaperPrinter::install();
    // A client bundle connects to its server instead of opening a database of its own.
    if (ClientProgram::isClientBundle(QCoreApplication::applicationDirPath()))
        return ClientProgram::run();

    PlayerHost::Environment environment;
    environment.executableFolder = QCoreApplication::applicationDirPath();
    environment.arguments = QCoreApplication::arguments();
    PlayerHost host(environment, PlayerDesk::make());

    // The end of a session or a service manager asks the way the Quit command does, after
    // stopping a script that holds the main thread (an endless start script, say).
    TerminationSignal termination([&host] { host.requestQuit(); }, [&host] { host.interruptForTermination(); });
    QTimer::singleShot(0, &host, [&host] { host.launch(); });
    return QApplication::exec();
}
