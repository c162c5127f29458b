/*
 * Takes RunSession through complete runs of a child process, with shell scripts where the timing
 * of output and signals matters and with the real player at the end. makeRunFolder creates a
 * folder under runRoot, launch starts a program with that folder, and the folder is gone once the
 * session has reported its finish; start does this for a project, which it builds first. Results
 * come through two handlers, which Recorder collects while serveUntil serves events. runRoot is
 * shared between sessions, so the tests look for particular folders in it and never expect it to
 * be empty.
 */
#include "BuildTestSupport.h"

#include "Player/RunMessage.h"
#include "Support/BrevastolError.h"
#include "build/RunSession.h"

#include <QElapsedTimer>
#include <QFileInfo>

using namespace brevastol;
using namespace brevastol::test;

namespace {

// What a session hands its owner.
struct Recorder {
    QList<RunMessage> messages;
    // A count and not a flag, so that a second finish would be noticed.
    int finishes = 0;

    // Has to be called before launch or start, or early messages would be missed. The handlers
    // keep a pointer to this Recorder, so it must stay in place while the session can call them.
    void attach(RunSession &session)
    {
        session.messageHandler = [this](const RunMessage &message) { messages.append(message); };
        session.finishHandler = [this] { ++finishes; };
    }

    bool has(const RunMessage &message) const { return messages.contains(message); }
};

const QString shell = QStringLiteral("/bin/sh");

} // namespace

TEST(RunSession, AChildsOutputArrivesLineByLineAndItsEndFinishesOnceAndRemovesItsFolder)
{
    QStringList thousands;
    for (int i = 0; i < 3000; ++i)
        thousands.append(QStringLiteral("line ") + QString::number(i));
    // A line is reported when its newline arrives or when the output ends, and empty lines are
    // left out: the first script prints “second” and a blank line, yet three messages are
    // expected. In the second script, octal 303 and 251 are the two UTF-8 bytes of “é”; decoding
    // each write by itself would spoil the character. `ulimit -c 0` keeps the abort from leaving a
    // core file. The word “failure” in `lines` is a marker, replaced below.
    const struct {
        const char *what;
        QString script;
        QStringList lines;
    } cases[] = {
        {"lines split across writes, an empty line, an unfinished last line",
         QStringLiteral("printf 'first li'; sleep 0.3; printf 'ne\\nsecond\\n\\n'; sleep 0.3; printf 'third'"),
         {QStringLiteral("first line"), QStringLiteral("second"), QStringLiteral("third")}},
        {"a character split across writes",
         QStringLiteral("printf 'caf\\303'; sleep 0.3; printf '\\251 au lait\\n'"),
         {QStringLiteral("café au lait")}},
        {"standard error only", QStringLiteral("echo 'it broke' >&2"), {QStringLiteral("it broke")}},
        {"an abort after some output",
         QStringLiteral("ulimit -c 0; echo before; kill -ABRT $$; echo after"),
         {QStringLiteral("before")}},
        {"a run message among plain lines",
         QStringLiteral("echo plain; printf '\\001brevastol\\001{\"kind\":\"failure\",\"message\":\"No.\",\"script\":"
                        "\"app/app.onStart.js\",\"line\":2}\\n'"),
         {QStringLiteral("plain"), QStringLiteral("failure")}},
        // Much more than a pipe holds, written just before the end: nothing is lost.
        {"a lot of output right before the end",
         QStringLiteral("i=0; while [ $i -lt 3000 ]; do echo \"line $i\"; i=$((i+1)); done"), thousands},
    };
    for (const auto &c : cases) {
        RunSession session;
        Recorder recorder;
        recorder.attach(session);
        // The folder exists as soon as this returns, before anything is launched.
        const QString folder = RunSession::makeRunFolder(QStringLiteral("com.example.fake"));
        ASSERT_TRUE(QFileInfo(folder).isDir());
        session.launch(shell, {QStringLiteral("-c"), c.script}, folder);
        // Holds directly after launch, before any event has been served.
        EXPECT_TRUE(session.isRunning()) << c.what;
        ASSERT_TRUE(serveUntil([&] { return recorder.finishes > 0; })) << c.what;
        // Nothing more comes afterwards.
        serveUntil([] { return false; }, 200);
        EXPECT_EQ(recorder.finishes, 1) << c.what;
        EXPECT_FALSE(session.isRunning()) << c.what;
        EXPECT_FALSE(QFileInfo::exists(folder)) << c.what;
        // The removal stops at the run's own folder; the shared root above it stays.
        EXPECT_TRUE(QFileInfo(RunSession::runRoot()).isDir()) << c.what;
        QList<RunMessage> expected;
        // Turns the marker “failure” into the message that the script's JSON describes; other
        // lines stand for plain output.
        for (const QString &line : c.lines)
            expected.append(line == QStringLiteral("failure")
                                ? RunMessage::failure(QStringLiteral("No."), QStringLiteral("app/app.onStart.js"), 2)
                                : RunMessage::output(line));
        // Compares the whole list, so a lost, doubled or reordered line fails.
        EXPECT_EQ(recorder.messages, expected) << c.what;
    }
}

TEST(RunSession, StopEndsTheChildAndOneThatIgnoresItIsKilledFiveSecondsLater)
{
    // The bounds are milliseconds from stop to finish. An upper bound of 3000 lies below the
    // five-second kill, so the first child must have ended through the request itself. For the
    // second, 4500 allows for timer tolerance and 15000 for a slow machine. `exec` puts sleep in
    // the shell's place, so the signal reaches it directly, and an ignored TERM stays ignored
    // across exec.
    const struct {
        const char *what;
        QString script;
        qint64 atLeast;
        qint64 atMost;
    } cases[] = {
        {"a child that ends when asked", QStringLiteral("echo ready; exec sleep 60"), 0, 3000},
        {"a child that ignores the request", QStringLiteral("trap '' TERM; echo ready; exec sleep 60"), 4500, 15000},
    };
    for (const auto &c : cases) {
        RunSession session;
        Recorder recorder;
        recorder.attach(session);
        const QString folder = RunSession::makeRunFolder(QStringLiteral("com.example.stop"));
        session.launch(shell, {QStringLiteral("-c"), c.script}, folder);
        // Waits until the script has spoken. The second one prints “ready” after its trap is set;
        // a stop sent earlier could end it before it ignores the signal.
        ASSERT_TRUE(serveUntil([&] { return recorder.has(RunMessage::output(QStringLiteral("ready"))); })) << c.what;
        QElapsedTimer clock;
        // Started before stop, so time spent inside stop counts as well.
        clock.start();
        session.stop();
        ASSERT_TRUE(serveUntil([&] { return recorder.finishes > 0; })) << c.what;
        EXPECT_GE(clock.elapsed(), c.atLeast) << c.what;
        EXPECT_LE(clock.elapsed(), c.atMost) << c.what;
        EXPECT_EQ(recorder.finishes, 1) << c.what;
        // The folder goes away after a kill just as after an orderly end.
        EXPECT_FALSE(QFileInfo::exists(folder)) << c.what;
    }
}

TEST(RunSession, TwoRunsOfOneIdentifierKeepTheirOwnFolders)
{
    RunSession first;
    RunSession second;
    Recorder firstRecorder;
    Recorder secondRecorder;
    firstRecorder.attach(first);
    secondRecorder.attach(second);
    const QString firstFolder = RunSession::makeRunFolder(QStringLiteral("com.example.same"));
    const QString secondFolder = RunSession::makeRunFolder(QStringLiteral("com.example.same"));
    EXPECT_NE(firstFolder, secondFolder);
    // Both names lie directly under runRoot; this is what the removal of a run folder depends on.
    EXPECT_EQ(QFileInfo(firstFolder).absolutePath(), QDir(RunSession::runRoot()).absolutePath());
    // Open to the owner alone.
    EXPECT_EQ(mode(firstFolder), 0700u);
    // One run ends at once while the other keeps sleeping, so the clean-up of the first happens
    // while the second still needs its folder.
    first.launch(shell, {QStringLiteral("-c"), QStringLiteral("echo done")}, firstFolder);
    second.launch(shell, {QStringLiteral("-c"), QStringLiteral("exec sleep 60")}, secondFolder);
    ASSERT_TRUE(serveUntil([&] { return firstRecorder.finishes > 0; }));
    EXPECT_FALSE(QFileInfo::exists(firstFolder));
    EXPECT_TRUE(QFileInfo(secondFolder).isDir());
    second.stop();
    ASSERT_TRUE(serveUntil([&] { return secondRecorder.finishes > 0; }));
    EXPECT_FALSE(QFileInfo::exists(secondFolder));
}

TEST(RunSession, OnlyAFolderInsideTheRunFolderIsEverRemoved)
{
    TemporaryFolder outside;
    outside.writeFile(QStringLiteral("keep.txt"), "kept");
    RunSession session;
    Recorder recorder;
    recorder.attach(session);
    // Here launch gets a folder that makeRunFolder did not create. The run itself works as usual,
    // but the removal at its end has to pass this folder over.
    session.launch(shell, {QStringLiteral("-c"), QStringLiteral("true")}, outside.path());
    ASSERT_TRUE(serveUntil([&] { return recorder.finishes > 0; }));
    EXPECT_EQ(fileBytes(outside.filePath(QStringLiteral("keep.txt"))), "kept");
}

TEST(RunSession, AnInvalidIdentifierIsRefusedBeforeAnyFolderIsTouched)
{
    ASSERT_TRUE(QDir().mkpath(RunSession::runRoot()));
    // A folder of another run, so to speak: an identifier such as “..” used as a path would lead
    // to the shared root or above it, and a removal there would take the marker along. The unique
    // name keeps it apart from whatever else lies in the root.
    const QString marker =
        QDir(RunSession::runRoot()).filePath(QStringLiteral("marker-") + QUuid::createUuid().toString(QUuid::Id128));
    ASSERT_TRUE(QDir().mkpath(marker));
    for (const QString &identifier :
         {QString(), QStringLiteral(".."), QStringLiteral("../.."), QStringLiteral("a/b.c")}) {
        TemporaryFolder folder;
        ShellFixture fixture;
        BrevastolProject project = notesProject(folder);
        project.settings.bundleIdentifier = identifier;
        RunSession session(fixture.folders());
        Recorder recorder;
        recorder.attach(session);
        try {
            session.start(project);
            // Reached only if start returned without throwing.
            ADD_FAILURE() << "started with " << identifier.toStdString();
        } catch (const BrevastolError &error) {
            EXPECT_EQ(error.englishMessage(), QStringLiteral("“") + identifier
                                                  + QStringLiteral("” is not a valid identifier. It looks like "
                                                                   "“com.yourcompany.Notes”."));
        }
        // The refusal reaches the caller through the exception alone: the session has no child and
        // no folder, and the finish handler is not called.
        EXPECT_FALSE(session.isRunning());
        EXPECT_FALSE(session.bundleFolder());
        EXPECT_EQ(recorder.finishes, 0);
        EXPECT_TRUE(QFileInfo(marker).isDir()) << identifier.toStdString();
    }
    // The marker lies in the shared root, not in a temporary folder, so the test removes it
    // itself.
    QDir(marker).removeRecursively();
}

TEST(RunSession, AFailedBuildLeavesNoRunFolder)
{
    TemporaryFolder folder;
    ShellFixture fixture;
    BrevastolProject project = notesProject(folder);
    // Without forms the project does not build, so start fails before there is a child.
    project.forms.clear();
    RunSession session(fixture.folders());
    // Compared with the listing afterwards, because folders of other runs may be present. A root
    // that does not exist yet gives an empty list, which serves just as well.
    const QStringList before = QDir(RunSession::runRoot()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    EXPECT_THROW(session.start(project), BrevastolError);
    EXPECT_EQ(QDir(RunSession::runRoot()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), before);
    EXPECT_FALSE(session.isRunning());
}

// The whole test run: the project built with the real player, started as the development
// environment starts it, its log lines and its start script's failure arriving as run
// messages, and nothing of it left once it has been stopped.
TEST(RunSession, TheRealPlayerRunsTheProjectAndReportsToTheConsole)
{
    TemporaryFolder folder;
    ShellFixture fixture;
    NotesOptions options;
    // The log line comes before the failing call, so one run yields both kinds of message. The
    // unknown function stands on the third line, the number checked below.
    options.scripts.start = QStringLiteral("forms.open(\"Main\");\n"
                                           "log(\"Started with \" + database.Note.count() + \" notes.\");\n"
                                           "noSuchFunction();\n");
    BrevastolProject project = notesProject(folder, options);
    RunSession session(fixture.folders());
    Recorder recorder;
    recorder.attach(session);
    session.start(project);
    ASSERT_TRUE(session.isRunning());
    ASSERT_TRUE(session.bundleFolder());
    // Copied while the session runs, because the path is needed again after stop. It is the run
    // folder, with Notes.app inside it.
    const QString runFolder = *session.bundleFolder();
    // The name begins with the identifier and a hyphen; what follows keeps runs of the same
    // identifier apart.
    EXPECT_TRUE(QFileInfo(runFolder).fileName().startsWith(notesIdentifier + QLatin1Char('-')));
    EXPECT_TRUE(QFileInfo(runFolder + QStringLiteral("/Notes.app/Contents/MacOS/Notes")).isExecutable());

    // Returns a copy of the first failure, since the pointer leads into a list that can still
    // grow.
    const auto failure = [&]() -> std::optional<RunMessage::Failure> {
        for (const RunMessage &message : recorder.messages) {
            if (const RunMessage::Failure *found = message.asFailure())
                return *found;
        }
        return std::nullopt;
    };
    // Compares the beginning only, so the number of notes does not matter here.
    const auto started = [&] {
        for (const RunMessage &message : recorder.messages) {
            if (const RunMessage::Output *output = message.asOutput();
                output && output->text.startsWith(QStringLiteral("Started with ")))
                return true;
        }
        return false;
    };
    // Also ends when the player finishes early, so a crash does not use up the 90 seconds.
    // `arrived` is true in that case too, which is why started and failure are asked again below.
    const bool arrived = serveUntil([&] { return (started() && failure()) || recorder.finishes > 0; }, 90000);
    std::string transcript;
    for (const RunMessage &message : recorder.messages)
        transcript += message.encoded().toStdString() + "\n";
    EXPECT_TRUE(arrived && started()) << transcript;
    const std::optional<RunMessage::Failure> failed = failure();
    ASSERT_TRUE(failed) << transcript;
    EXPECT_TRUE(failed->message.contains(QStringLiteral("noSuchFunction"))) << transcript;
    EXPECT_EQ(failed->script, QStringLiteral("app/app.onStart.js"));
    EXPECT_EQ(failed->line, 3);

    session.stop();
    // Leaves room for the five seconds after which a child that ignores the request is killed.
    ASSERT_TRUE(serveUntil([&] { return recorder.finishes > 0; }, 30000));
    EXPECT_EQ(recorder.finishes, 1);
    EXPECT_FALSE(QFileInfo::exists(runFolder));
    EXPECT_TRUE(QFileInfo(RunSession::runRoot()).isDir());
    // The test build raised and saved the build number.
    EXPECT_EQ(BrevastolProject::open(project.url()).settings.buildNumber, 35);
}
