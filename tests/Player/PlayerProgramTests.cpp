/*
 * Runs the built player as a child process and judges it from outside: by the run messages it
 * prints, its exit status and the files it leaves. A usual test builds a bundle, places the
 * program in it, starts it, reads messages until the start script's line shows that startup is
 * done, then sends SIGTERM and collects the rest. The message list belongs to the test and grows
 * over these calls, so it is cleared before the next process. Databases are read after the process
 * that wrote them has ended.
 */
#include "Player/PlayerHost.h"
#include "Player/RunMessage.h"
#include "PlayerBundle.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QDirIterator>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <unistd.h>

using namespace brevastol;
using namespace brevastol::test;

namespace {

// The real player, placed in a built application as the build places it (a hard link,
// else a copy, named after the application) and started there without a screen, as the
// development environment starts a test run. Its data and logs stay in folders of the
// test's own.
class PlayerProgram {
public:
    explicit PlayerProgram(const PlayerBundle &bundle) : m_bundle(bundle)
    {
        const QString program = executable();
        // Neither link() nor QFile::copy replaces an existing file, so an earlier program has to
        // go first.
        QFile::remove(program);
        // A hard link fails when the build and the temporary folder lie on different file systems,
        // and the copy steps in. A symbolic link would not do on Linux: /proc/self/exe names the
        // link's target, which lies outside the bundle.
        if (::link(QFile::encodeName(QStringLiteral(BREVASTOL_PLAYER_PROGRAM)).constData(),
                   QFile::encodeName(program).constData())
            != 0)
            EXPECT_TRUE(QFile::copy(QStringLiteral(BREVASTOL_PLAYER_PROGRAM), program));
    }

    QString executable() const { return m_bundle.executableFolder() + QStringLiteral("/Notes"); }

    // Everything has to be set before process.start(), which takes the settings over. The process
    // belongs to the caller and has to live as long as the program should run, since QProcess
    // kills a running program when it is destroyed.
    void start(QProcess &process, const QStringList &arguments = {}) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Makes the bundle's dataFolder() the place where the player keeps its data. Without this
        // the run would work in the data folder of whoever runs the tests, and databasePath()
        // would find nothing.
        environment.insert(QStringLiteral("XDG_DATA_HOME"), m_bundle.dataRoot());
        environment.insert(QStringLiteral("XDG_STATE_HOME"), m_bundle.folder().filePath(QStringLiteral("state")));
        process.setProcessEnvironment(environment);
        process.setProgram(executable());
        process.setArguments(QStringList{QStringLiteral("--report-to-console")} + arguments);
        process.start();
        EXPECT_TRUE(process.waitForStarted(10000));
    }

    // The run messages written so far and those that come until one says `text` or the
    // program ends; none of them when neither happens in time.
    static bool readUntil(QProcess &process, QList<RunMessage> &messages, const QString &text, int milliseconds = 60000)
    {
        // The time covers the whole call, not each wait, so a program that keeps printing other
        // messages cannot stretch it.
        QDeadlineTimer deadline(milliseconds);
        while (!deadline.hasExpired()) {
            // Only whole lines are taken; a half-written message stays buffered until its newline
            // arrives. Lines behind a match are left for the next call, which is why tests can
            // compare the list exactly.
            while (process.canReadLine()) {
                const QByteArray line = process.readLine();
                messages.append(RunMessage::decode(QString::fromUtf8(line.chopped(line.endsWith('\n') ? 1 : 0))));
                // The message has to be an output with exactly this text; a longer line that
                // contains it does not match.
                if (messages.last() == RunMessage::output(text))
                    return true;
            }
            // Asked only after the buffered lines are taken. The other way round, the last
            // messages of a program that has just ended would be lost.
            if (process.state() == QProcess::NotRunning)
                return false;
            // Waits at most 100 ms at a time, so that the deadline and the program's end are
            // looked at again even when nothing is printed.
            process.waitForReadyRead(100);
        }
        return false;
    }

    // Asks the program to end as the session does at logout; its exit status, none when
    // it did not end in time.
    static std::optional<int> terminate(QProcess &process, QList<RunMessage> &messages)
    {
        ::kill(pid_t(process.processId()), SIGTERM);
        // A program that is simply killed by the signal counts as crashed and gives no status. A
        // status therefore shows that the program handled the request and ended by itself.
        if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
            return std::nullopt;
        // The program has ended, so this takes the messages still buffered and stops there;
        // whether a text was found does not matter.
        readUntil(process, messages, QString());
        return process.exitCode();
    }

    // The -1 stays when the program crashed or did not end in time. Exit codes on Unix run from 0
    // to 255, so it cannot be mistaken for one, and the messages are left empty too.
    struct Ending {
        int status = -1;
        QList<RunMessage> messages;
    };

    // Runs the program to its end.
    Ending run(const QStringList &arguments = {}) const
    {
        QProcess process;
        start(process, arguments);
        Ending ending;
        // Returning early destroys the QProcess, which kills a program that is still running, so a
        // hanging one does not outlive the test.
        if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
            return ending;
        readUntil(process, ending.messages, QString());
        ending.status = process.exitCode();
        return ending;
    }

private:
    // Only a reference, so a test has to declare the bundle before the program and keep it at
    // least as long.
    const PlayerBundle &m_bundle;
};

// asOutput() gives null for messages of another kind, and these are skipped; the rest keep the
// order in which they came.
QStringList outputs(const QList<RunMessage> &messages)
{
    QStringList texts;
    for (const RunMessage &message : messages) {
        if (const RunMessage::Output *output = message.asOutput())
            texts.append(output->text);
    }
    return texts;
}

// The failures are copied, so the result stays valid when the message list is cleared or goes
// away.
QList<RunMessage::Failure> failures(const QList<RunMessage> &messages)
{
    QList<RunMessage::Failure> found;
    for (const RunMessage &message : messages) {
        if (const RunMessage::Failure *failure = message.asFailure())
            found.append(*failure);
    }
    return found;
}

// A backup package is a folder, hence QDir::Dirs. When there is no Backups folder the list is
// empty, so a test can ask for "no backup" without looking for the folder first.
QStringList backupPackages(const PlayerBundle &bundle)
{
    QStringList packages;
    QDirIterator found(bundle.dataFolder() + QStringLiteral("/Backups"), {QStringLiteral("*.brevastolbackup")},
                       QDir::Dirs);
    while (found.hasNext())
        packages.append(found.next());
    return packages;
}

// The two notes are the one in the starting data and the one from the data update. Seeing this
// line therefore also shows that both were in place before the start script counted them.
const QString started = QStringLiteral("Started with 2 notes.");

} // namespace

TEST(PlayerProgram, FirstStartPlacesTheDataAndASecondStartFindsItAsItWas)
{
    PlayerBundle bundle;
    PlayerProgram program(bundle);

    QProcess first;
    program.start(first);
    QList<RunMessage> messages;
    // ASSERT, because the steps that follow mean nothing without a running program. What it wrote
    // to standard error is added to the report.
    ASSERT_TRUE(PlayerProgram::readUntil(first, messages, started)) << first.readAllStandardError().constData();
    // The list can be compared whole because reading stopped at the start script's line. It fixes
    // the order: starting data, data update, start script.
    EXPECT_EQ(outputs(messages), (QStringList{QStringLiteral("Starting data installed."),
                                              QStringLiteral("One-off data update ran: “first note”."), started}));
    EXPECT_EQ(PlayerProgram::terminate(first, messages), 0);
    EXPECT_TRUE(outputs(messages).contains(QStringLiteral("Quitting.")));
    EXPECT_TRUE(failures(messages).isEmpty());
    EXPECT_EQ(PlayerBundle::notes(bundle.databasePath()),
              (QStringList{QStringLiteral("Starter"), QStringLiteral("Written by the data update")}));
    // The run wrote data, so quitting left the day's automatic backup.
    EXPECT_EQ(backupPackages(bundle).size(), 1);

    QProcess second;
    program.start(second);
    messages.clear();
    ASSERT_TRUE(PlayerProgram::readUntil(second, messages, started)) << second.readAllStandardError().constData();
    // Neither line about the data appears again: the existing database is kept, and the one-off
    // update is known to have run.
    EXPECT_EQ(outputs(messages), QStringList{started});
    EXPECT_EQ(PlayerProgram::terminate(second, messages), 0);
    EXPECT_EQ(outputs(messages), (QStringList{started, QStringLiteral("Quitting.")}));
    EXPECT_EQ(PlayerBundle::notes(bundle.databasePath()).size(), 2);
}

TEST(PlayerProgram, ASecondStartBringsTheRunningOneForwardAndEnds)
{
    PlayerBundle bundle;
    PlayerProgram program(bundle);

    QProcess first;
    program.start(first);
    QList<RunMessage> messages;
    ASSERT_TRUE(PlayerProgram::readUntil(first, messages, started)) << first.readAllStandardError().constData();

    // The second start never opens the database: it hands over and ends at once.
    const PlayerProgram::Ending second = program.run();
    EXPECT_EQ(second.status, 0);
    EXPECT_EQ(outputs(second.messages),
              QStringList{QStringLiteral("Notes is already running; its window was brought forward.")});
    // Continues the first program's list. The message has to be waited for, as it may arrive after
    // the second program has already ended.
    EXPECT_TRUE(PlayerProgram::readUntil(first, messages, QStringLiteral("Another start brought this application forward."),
                                         10000));
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_EQ(PlayerProgram::terminate(first, messages), 0);

    // Once the first has ended, a start runs the application again.
    QProcess third;
    program.start(third);
    messages.clear();
    ASSERT_TRUE(PlayerProgram::readUntil(third, messages, started)) << third.readAllStandardError().constData();
    EXPECT_EQ(PlayerProgram::terminate(third, messages), 0);
}

TEST(PlayerProgram, ALockLeftByAProgramThatDiedKeepsNoStartOut)
{
    PlayerBundle bundle;
    PlayerProgram program(bundle);
    QProcess first;
    program.start(first);
    QList<RunMessage> messages;
    ASSERT_TRUE(PlayerProgram::readUntil(first, messages, started)) << first.readAllStandardError().constData();
    ::kill(pid_t(first.processId()), SIGKILL);
    // SIGKILL cannot be caught, so the program had no chance to clear its lock away. Waiting makes
    // sure that the process is gone before the next start.
    ASSERT_TRUE(first.waitForFinished(10000));

    QProcess next;
    program.start(next);
    messages.clear();
    // The expected line still says two notes: what was saved before the kill is intact, and the
    // data update did not run a second time.
    ASSERT_TRUE(PlayerProgram::readUntil(next, messages, started)) << next.readAllStandardError().constData();
    EXPECT_EQ(PlayerProgram::terminate(next, messages), 0);
}

TEST(PlayerProgram, TheCommandLineNamesTheDatabaseAndANewDataModelMigratesItWithoutAsking)
{
    PlayerBundle bundle;
    PlayerProgram program(bundle);
    const QString elsewhere = bundle.folder().filePath(QStringLiteral("run/Test.sqlite"));
    // Only the folder is made; the database in it has to come from the player, starting data
    // included.
    QDir().mkpath(bundle.folder().filePath(QStringLiteral("run")));
    const QStringList arguments{QStringLiteral("--database"), elsewhere, QStringLiteral("--reports"),
                                bundle.folder().filePath(QStringLiteral("run/Reports"))};

    QProcess first;
    program.start(first, arguments);
    QList<RunMessage> messages;
    ASSERT_TRUE(PlayerProgram::readUntil(first, messages, started)) << first.readAllStandardError().constData();
    EXPECT_EQ(PlayerProgram::terminate(first, messages), 0);
    EXPECT_EQ(PlayerBundle::notes(elsewhere).size(), 2);
    // The named database takes the place of the usual one, so nothing may appear at the usual
    // path.
    EXPECT_FALSE(QFileInfo::exists(bundle.databasePath()));

    // The next build adds a field: the test run updates the data step by step, unasked.
    NotesOptions newer;
    newer.schemaVersion = 2;
    // Exchanges the payload under the unchanged executable. The database keeps version 1 until the
    // next start, which is what makes that start migrate.
    bundle.write(newer);
    QProcess updated;
    program.start(updated, arguments);
    messages.clear();
    ASSERT_TRUE(PlayerProgram::readUntil(updated, messages, started)) << updated.readAllStandardError().constData();
    const QStringList said = outputs(messages);
    // At least the migration line and the start script's line are expected; the check also keeps
    // first() below from meeting an empty list.
    ASSERT_GE(said.size(), 2);
    EXPECT_TRUE(said.first().startsWith(QStringLiteral("Migrating: "))) << said.first().toStdString();
    // Starting data is for a missing database only; a new build does not bring it again.
    EXPECT_FALSE(said.contains(QStringLiteral("Starting data installed.")));
    EXPECT_EQ(PlayerProgram::terminate(updated, messages), 0);
    // The file has version 2 by now and is read with that schema. The count stays at 2, so the
    // migration lost no note and the one-off update was not repeated.
    EXPECT_EQ(PlayerBundle::notes(elsewhere, std::nullopt, 2).size(), 2);
}

TEST(PlayerProgram, EachStartFailureSaysWhyAndEndsWithStatusOne)
{
    // One way to spoil a finished bundle and what the player has to report for it. An empty
    // sentence leaves the wording unchecked; a missing script means that the failure must not name
    // one.
    struct Case {
        const char *name;
        std::function<void(PlayerBundle &)> damage;
        QString sentence;
        std::optional<QString> script;
    };
    // Makes a damage function from a change to the scripts: it starts from the default options and
    // writes the payload anew. `change` is captured by copy because the function returned here is
    // called later, in the loop.
    const auto withScripts = [](const std::function<void(NotesScripts &)> &change) {
        return [change](PlayerBundle &bundle) {
            NotesOptions options;
            change(options.scripts);
            bundle.write(options);
        };
    };
    const QList<Case> cases{
        {"no resource folder",
         [](PlayerBundle &bundle) { QDir(bundle.resources()).removeRecursively(); },
         QStringLiteral("This application is damaged and cannot start."), std::nullopt},
        {"unreadable settings",
         [](PlayerBundle &bundle) {
             // A lone brace is JSON that breaks off, so the file is present but cannot be parsed.
             bundle.folder().writeFile(QStringLiteral("Notes.app/Contents/Resources/Payload/project.json"), "{");
         },
         QStringLiteral("This application is damaged and cannot start."), std::nullopt},
        {"altered container",
         [](PlayerBundle &bundle) {
             QFile container(bundle.payloadFolder() + QStringLiteral("/application.brevastolpayload"));
             ASSERT_TRUE(container.open(QIODevice::ReadWrite));
             // Changes one byte in the middle. peek() does not move the position, so write() hits
             // the byte just read, and XOR with a value other than zero alters any byte: 0x00
             // becomes 0x5A. The size stays the same, so only the content gives the change away.
             container.seek(container.size() / 2);
             const char byte = container.peek(1).at(0);
             container.write(QByteArray(1, char(byte ^ 0x5A)));
         },
         QStringLiteral("This application's program code has been altered and cannot be run. The application needs to be downloaded again."),
         std::nullopt},
        {"missing container",
         [](PlayerBundle &bundle) {
             QFile::remove(bundle.payloadFolder() + QStringLiteral("/application.brevastolpayload"));
         },
         QStringLiteral("This application's program code is missing. The application needs to be downloaded again."),
         std::nullopt},
        {"no start window",
         withScripts([](NotesScripts &scripts) { scripts.start = QStringLiteral("log(\"No window today.\");"); }),
         QStringLiteral("This application did not open a window. Its start-up script has to call forms.open(…)."),
         std::nullopt},
        {"failing start script",
         withScripts([](NotesScripts &scripts) { scripts.start = QStringLiteral("const a = 1;\nnoSuchFunction();"); }),
         QString(), QStringLiteral("app/app.onStart.js")},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.name);
        // Every case gets a bundle of its own, so no damage carries over to the next. It is
        // spoiled before the program is placed in it, and the executable itself is left whole.
        PlayerBundle bundle;
        each.damage(bundle);
        PlayerProgram program(bundle);
        const PlayerProgram::Ending ending = program.run();
        EXPECT_EQ(ending.status, PlayerHost::failedStatus);
        const QList<RunMessage::Failure> said = failures(ending.messages);
        // One cause must give exactly one failure, not a chain of them. ASSERT also keeps first()
        // from being called on an empty list.
        ASSERT_EQ(said.size(), 1);
        if (!each.sentence.isEmpty())
            EXPECT_EQ(said.first().message, each.sentence);
        EXPECT_EQ(said.first().script, each.script);
        if (each.script)
            EXPECT_EQ(said.first().line, 2);
        // A fatal failure ends the program at once: no quit script, no automatic backup.
        EXPECT_FALSE(outputs(ending.messages).contains(QStringLiteral("Quitting.")));
        EXPECT_TRUE(backupPackages(bundle).isEmpty());
    }
}

// The request to end comes while the start script runs on for good on the main thread: the
// script is stopped, and the program ends the way quitting ends it, long before the script's
// time limit would have stopped it.
TEST(PlayerProgram, TheRequestToEndStopsAnEndlessStartScriptAndQuits)
{
    PlayerBundle bundle;
    NotesOptions options;
    // The line is logged before the loop, so that the test knows the script is running when it
    // sends the request.
    options.scripts.start = QStringLiteral("log(\"Looping.\");\nwhile (true) {\n}");
    bundle.write(options);
    PlayerProgram program(bundle);

    QProcess process;
    program.start(process);
    QList<RunMessage> messages;
    ASSERT_TRUE(PlayerProgram::readUntil(process, messages, QStringLiteral("Looping.")))
        << process.readAllStandardError().constData();
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(PlayerProgram::terminate(process, messages), 0);
    // Timed from the moment the loop is known to run, so a slow startup does not count. The limit
    // is below the 30 seconds that terminate() allows: an end after 20 seconds would give a status
    // of 0 and still fail here.
    EXPECT_LT(clock.elapsed(), 15000);
    EXPECT_TRUE(outputs(messages).contains(QStringLiteral("Quitting.")));
    // Stopping the script on request is part of quitting and must not be reported as a script
    // failure.
    EXPECT_TRUE(failures(messages).isEmpty());
    // Both notes were stored before the start script began, so stopping it must not take them
    // back.
    EXPECT_EQ(PlayerBundle::notes(bundle.databasePath()).size(), 2) << "the data is as the start left it";
}
