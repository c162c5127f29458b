#include "ShellTestSupport.h"

#include <QDirIterator>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <csignal>
#include <functional>

using namespace brevastol;
using namespace brevastol::test;

namespace {

// The log files the program wrote under a state folder, joined.
QString logText(const QString &stateFolder)
{
    QString text;
    QDirIterator files(stateFolder, {QStringLiteral("*.log")}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly))
            text += QString::fromUtf8(file.readAll());
    }
    return text;
}

// The real program, started offscreen with a home of its own.
struct RunningProgram {
    TemporaryFolder home;
    QProcess process;

    explicit RunningProgram(const QStringList &arguments)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_STATE_HOME"), home.filePath(QStringLiteral("state")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral(BREVASTOL_IDE_PROGRAM), arguments);
    }

    // Waits, at most ten seconds, until the log book holds the text.
    bool waitForLog(const QString &text) const
    {
        return waitFor([&] { return logText(home.filePath(QStringLiteral("state"))).contains(text); });
    }
    // Waits, at most ten seconds, until the user's settings hold the text.
    bool waitForSetting(const QString &text) const
    {
        return waitFor([&] {
            QFile settings(home.filePath(QStringLiteral("config/Brevastol/Brevastol.conf")));
            return settings.open(QIODevice::ReadOnly) && QString::fromUtf8(settings.readAll()).contains(text);
        });
    }
    static bool waitFor(const std::function<bool()> &condition)
    {
        for (int i = 0; i < 200; ++i) {
            if (condition())
                return true;
            QThread::msleep(50);
        }
        return false;
    }
};

} // namespace

TEST(BrevastolProgram, StaysUntilTheSystemAsksItToEndThenEndsCleanly)
{
    TemporaryFolder place;
    const QString shop = copyFolder(QStringLiteral(BREVASTOL_SOURCE_DIR "/tests/ide/workspace/data/Shop.brevastol"),
                                    place, QStringLiteral("Shop.brevastol"));
    const QStringList argumentSets[] = {{}, {QStringLiteral("--open"), shop}};
    for (const QStringList &arguments : argumentSets) {
        RunningProgram program(arguments);
        ASSERT_TRUE(program.process.waitForStarted(10000));
        ASSERT_TRUE(program.waitForLog(QStringLiteral(" starting on "))) << arguments.join(' ').toStdString();
        // The project named on the command line was opened: it heads the recent projects.
        if (!arguments.isEmpty())
            EXPECT_TRUE(program.waitForSetting(shop));
        // Still there a moment later: it does not end by itself.
        EXPECT_FALSE(program.process.waitForFinished(300));
        ::kill(pid_t(program.process.processId()), SIGTERM);
        ASSERT_TRUE(program.process.waitForFinished(10000));
        EXPECT_EQ(program.process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.process.exitCode(), 0);
    }
}
