#include "Scripting/Engine/ScriptContext.h"
#include "Server/ServerLane.h"
#include "ServerTestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

using namespace brevastol;
using namespace brevastol::test;

namespace {

const char *const collectingChild = "BREVASTOL_TEST_LANE_COLLECTS";

// Scripts that leave garbage behind, run on the lane with pauses in which the lane's
// event loop turns and the engine's timers fire, for that long.
void runScriptsOnTheLane(int milliseconds)
{
    ServerDatabase database;
    ServerLane lane(database.session());
    std::unique_ptr<ScriptContext> script;
    lane.run([&] { script = std::make_unique<ScriptContext>(); });
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds) {
        lane.run([&] {
            script->evaluate(QStringLiteral("(() => {"
                                            "  const kept = [];"
                                            "  for (let i = 0; i < 20000; ++i) kept.push({number: i, text: 'row ' + i});"
                                            "})();"),
                             QStringLiteral("Garbage"));
        });
        QThread::msleep(20);
    }
    lane.run([&] { script.reset(); });
}

} // namespace

// The engine's full collection runs from a timer on the thread whose run loop its
// machine was made on, the lane's; left alone it first fires about three minutes after
// the server starts. The engine reads its options once per process, so this test runs
// itself again as a program of its own with the timer shortened to moments.
TEST(ServerLane, TheScriptEnginesTimedCollectionRunsOnTheLaneUnharmed)
{
    if (qEnvironmentVariableIsSet(collectingChild)) {
        runScriptsOnTheLane(3000);
        return;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(collectingChild), QStringLiteral("1"));
    // The timer waits the last collection's length divided by a share of processor time
    // that grows with the memory allocated: with these, hardly longer than a collection.
    environment.insert(QStringLiteral("JSC_collectionTimerMaxPercentCPU"), QStringLiteral("1"));
    environment.insert(QStringLiteral("JSC_percentCPUPerMBForFullTimer"), QStringLiteral("100"));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=ServerLane.TheScriptEnginesTimedCollectionRunsOnTheLaneUnharmed")});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.constData();
    EXPECT_EQ(child.exitCode(), 0) << output.constData();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test.")) << output.constData();
}
