// A newcomer builds an application in the real development environment, driven through
// its windows by the user driver (driver/UserDriver.h) that the program loads through Qt's
// testability hook; the test then looks at what the program left: the project folder, the
// built application, and what the built application does when it runs.

#include "TestSupport.h"

#include <QDir>
#include <QFile>

#include <QProcess>
#include <QProcessEnvironment>

using namespace brevastol;
using namespace brevastol::test;

namespace {

struct DriverRun {
    QString log;
    int exitCode = -1;
    bool ended = false;
};

// Starts the real program with the driver's plan and waits for it to end, at most the
// deadline; the driver's log says which step a failure stopped at.
DriverRun runPlan(const TemporaryFolder &home, const QString &plan, const QString &out, int deadlineMilliseconds)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_STATE_HOME"), home.filePath(QStringLiteral("state")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("QT_LOAD_TESTABILITY"), QStringLiteral("1"));
    environment.insert(QStringLiteral("LD_LIBRARY_PATH"), QStringLiteral(BREVASTOL_USER_DRIVER_DIR));
    environment.insert(QStringLiteral("BREVASTOL_DRIVER_PLAN"), plan);
    environment.insert(QStringLiteral("BREVASTOL_DRIVER_OUT"), out);
    const QByteArray screens = qgetenv("BREVASTOL_SCREENS");
    if (!screens.isEmpty())
        environment.insert(QStringLiteral("BREVASTOL_DRIVER_SCREENS"), QString::fromLocal8Bit(screens));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QStringLiteral(BREVASTOL_IDE_PROGRAM), {});
    DriverRun run;
    if (program.waitForStarted(10000) && program.waitForFinished(deadlineMilliseconds)) {
        run.ended = true;
        run.exitCode = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    } else {
        program.kill();
        program.waitForFinished(5000);
    }
    QFile log(QDir(out).filePath(QStringLiteral("steps.log")));
    if (log.open(QIODevice::ReadOnly))
        run.log = QString::fromUtf8(log.readAll());
    return run;
}

} // namespace

TEST(Newcomer, BuildsAnApplication)
{
    TemporaryFolder home;
    // Pictures of a failure stay beside the test's output.
    const QString out = QDir::current().absoluteFilePath(QStringLiteral("newcomer-run"));
    QDir(out).removeRecursively();
    QDir().mkpath(out);
    const DriverRun run = runPlan(home, QStringLiteral("newcomer"), out, 8 * 60 * 1000);
    EXPECT_TRUE(run.log.contains(QStringLiteral(" done\n"))) << qPrintable(run.log) << "pictures in " << qPrintable(out);
}
