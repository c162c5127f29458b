// The script debugger in a headless running application: a real database, the real script
// context, the window system faked. A stop waits in a nested event loop; the tests give
// their commands from that loop, as the interface would, and every run is bounded by a
// guard that stops it.

#include "../ScriptTooling/ScriptToolingFixtures.h"
#include "../Scripting/ScriptingTestSupport.h"

#include "Data/DatabaseSession.h"
#include "Forms/Application/ApplicationRuntime.h"
#include "Scripting/Engine/ScriptContext.h"
#include "ScriptTooling/ScriptDebugger.h"
#include "ScriptTooling/ScriptInstrumentation.h"
#include "FakeWindowSystem.h"
#include "TestSupport.h"

#include <QTimer>

namespace brevastol::test {
namespace {

using Step = ScriptDebugger::Step;
using Pause = ScriptDebugger::Pause;
using Variable = ScriptDebugger::Variable;
using Kind = Variable::Kind;

// The first row with the name wins. An empty result lets a test state that a name is not listed at
// all, which is different from being listed without a readable value.
std::optional<Variable> rowNamed(const QList<Variable> &rows, const QString &name)
{
    for (const Variable &row : rows) {
        if (row.name == name)
            return row;
    }
    return std::nullopt;
}

// A missing row becomes a text of its own, so a comparison fails with a readable message. It also
// stays distinct from "—", which the debugger shows for a value it could not read.
QString valueOf(const QList<Variable> &rows, const QString &name)
{
    const std::optional<Variable> row = rowNamed(rows, name);
    return row ? row->value : QStringLiteral("(no row)");
}

// Keeps the order of the rows, so comparing the result also checks the order in which members are
// listed.
QStringList namesOf(const QList<Variable> &rows)
{
    QStringList names;
    for (const Variable &row : rows)
        names.append(row.name);
    return names;
}

// Customers with their Orders.
Schema shopWithoutLinkTables()
{
    // Tables managed by a relationship and the many-to-many relationships are removed together, so
    // the schema keeps neither half of such a link.
    Schema schema = tooling::shopSchema();
    schema.tables.removeIf([](const Table &table) { return table.managedByRelationship.has_value(); });
    schema.relationships.removeIf([](const Relationship &relationship) {
        return relationship.kind == Relationship::Kind::manyToMany;
    });
    return schema;
}

// A run goes from run() into the instrumented script. At a stop the debugger calls onPause, which
// stores the pause, lets `inspect` look at the live state, and queues the next of `commands` for
// the event loop in which the script is held. A test fills in breakpoints, commands and `inspect`
// first, calls run(), and then reads `pauses`. Some tests replace onPause; `commands` and
// `inspect` then have no effect.
class ScriptDebuggerTest : public ::testing::Test {
protected:
    ScriptDebuggerTest()
    {
        // Only the database matters here, so forms, scripts, reports and searches are empty, and
        // the two folders that the report tests pass are left out.
        runtime = std::make_unique<ApplicationRuntime>(
            DatabaseSession::open(folder.filePath(QStringLiteral("shop.sqlite")), shopWithoutLinkTables()),
            QMap<QString, FormDefinition>{}, QMap<QString, QString>{}, QMap<QString, QByteArray>{},
            QMap<QString, ReportDefinition>{}, QMap<QString, SavedSearch>{}, MenuBar{}, StyleSheet::empty(),
            std::nullopt, std::nullopt, QStringLiteral("com.example.DebuggerTests"), QStringLiteral("1.0"),
            QList<VariableDeclaration>{});
        runtime->setWindowSystem(fakes.windowSystem());
        runtime->logHandler = [](const QString &) {};
        runtime->prepare();
        // The debugger is connected in two places, to the runtime and to its script context, and
        // both must be the same object: the tests give commands through this one handle and expect
        // the running script to obey them.
        runtime->debugger = debugger;
        debugger->install(runtime->script());

        // Every stop is kept; the next command comes from the event loop the stop waits in.
        debugger->onPause = [this](const Pause &pause) {
            // The pause is stored by value, so its rows can be compared after the run is over.
            // Questions to the live script, such as children(), belong in `inspect`, while the
            // script is still held.
            pauses.append(pause);
            if (inspect)
                inspect(pause);
            // One command is used up per stop. An empty list means go, so a test without commands
            // runs through its stops.
            const Step step = commands.isEmpty() ? Step::go : commands.takeFirst();
            // The command is queued and not given here, because the wait has not begun yet and a
            // command given while nothing waits is dropped. The generation ties it to this very
            // stop, so a late timer cannot release another one.
            QTimer::singleShot(0, [this, step, generation = pause.generation] { debugger->resume(step, generation); });
        };
        guard.setSingleShot(true);
        guard.setInterval(10'000);
        // Ends a stop that nobody releases. The timer needs a running event loop, so it can fire
        // while a stop waits but cannot interrupt a script that is busy. It gives no generation,
        // since it does not know which stop is hanging; run() reports `timedOut` afterwards.
        QObject::connect(&guard, &QTimer::timeout, [this] {
            timedOut = true;
            debugger->resume(Step::stop);
            debugger->finished();
        });
    }

    // Runs a script under the debugger: the display text of its result, or "failed: " and
    // the message of its error.
    QString run(const QString &source, const QString &file = QStringLiteral("app/steps.js"), bool wrapped = true)
    {
        // The sources end in a top-level return, which JavaScript allows only inside a function,
        // hence `wrapped`. Names they declare are therefore local to the run; what a test wants to
        // read later goes on globalThis. The file name must be the one under which the breakpoints
        // were set.
        guard.start();
        QString outcome;
        try {
            outcome = runtime->evaluateAndDescribe(source, file, wrapped).value_or(QStringLiteral("(none)"));
        } catch (const BrevastolError &error) {
            // Kept for the post-mortem test, which has to hand back the error itself and not just
            // its text. A later successful run does not clear it.
            failure = error;
            outcome = QStringLiteral("failed: ") + error.message();
        }
        guard.stop();
        EXPECT_FALSE(timedOut) << "the run had to be stopped";
        return outcome;
    }

    QString evaluated(const QString &expression)
    {
        // Goes straight to the script context and so meets no probe: it still answers while the
        // debugger is stopping, when a script started through run() would fail.
        return ScriptContext::describe(runtime->script().evaluate(expression, QStringLiteral("check.js")));
    }

    // The folder is declared first so that it is destroyed last, after the runtime whose database
    // file lies in it.
    TemporaryFolder folder;
    FakeWindowSystem fakes;
    std::unique_ptr<ApplicationRuntime> runtime;
    std::shared_ptr<ScriptDebugger> debugger = std::make_shared<ScriptDebugger>();
    QList<Step> commands;
    QList<Pause> pauses;
    std::function<void(const Pause &)> inspect;
    std::optional<BrevastolError> failure;
    QTimer guard;
    bool timedOut = false;
};

// MARK: Stopping and stepping

TEST_F(ScriptDebuggerTest, RunsToABreakpointReadsLocalsAndStepsIntoOverAndOut)
{
    const QString file = QStringLiteral("forms/Main/steps.js");
    const QString source = QStringLiteral("function inner(n) {\n"        // 1
                                          "    let doubled = n * 2;\n"   // 2
                                          "    return doubled;\n"        // 3
                                          "}\n"                          // 4
                                          "function outer(a) {\n"        // 5
                                          "    let b = inner(a);\n"      // 6
                                          "    let c = b + 1;\n"         // 7
                                          "    return c;\n"              // 8
                                          "}\n"                          // 9
                                          "let start = 5;\n"             // 10
                                          "return outer(start);\n");     // 11
    debugger->stop({6}, file);
    commands = {Step::into, Step::over, Step::out, Step::over, Step::go};
    QStringList places;
    inspect = [&](const Pause &) {
        EXPECT_TRUE(debugger->isPaused());
        EXPECT_TRUE(runtime->isRunningScript()) << "a held script is still being evaluated";
        places.append(debugger->whereAmI().value_or(QStringLiteral("(nowhere)")));
    };

    // 5 doubled is 10, plus 1 is 11. Holding the script five times must not change its result.
    EXPECT_EQ(run(source, file), QStringLiteral("11"));
    EXPECT_FALSE(debugger->isPaused());
    ASSERT_EQ(pauses.size(), 5);

    const struct {
        int line;
        QString reason;
        QStringList callStack;
    } expected[] = {
        {6, QStringLiteral("Breakpoint"), {QStringLiteral("outer")}},
        {2, QStringLiteral("Step"), {QStringLiteral("inner"), QStringLiteral("outer")}},
        {3, QStringLiteral("Step"), {QStringLiteral("inner"), QStringLiteral("outer")}},
        {7, QStringLiteral("Step"), {QStringLiteral("outer")}},
        {8, QStringLiteral("Step"), {QStringLiteral("outer")}},
    };
    // The loop runs over the pauses but also indexes `expected`, which has five entries; the size
    // assertion above keeps it in range.
    for (qsizetype index = 0; index < pauses.size(); ++index) {
        SCOPED_TRACE(index);
        const Pause &pause = pauses[index];
        EXPECT_EQ(pause.file, file);
        EXPECT_EQ(pause.line, expected[index].line);
        EXPECT_EQ(pause.reason, expected[index].reason);
        // The innermost function comes first. Code outside any function adds no entry, so a stop
        // in outer lists just "outer".
        EXPECT_EQ(pause.callStack, expected[index].callStack);
        EXPECT_EQ(pause.hitCount, 1);
        EXPECT_FALSE(pause.isPostMortem);
        EXPECT_TRUE(pause.canResume);
    }
    EXPECT_EQ(places, (QStringList{QStringLiteral("steps.js:6"), QStringLiteral("steps.js:2"),
                                   QStringLiteral("steps.js:3"), QStringLiteral("steps.js:7"),
                                   QStringLiteral("steps.js:8")}));

    // The locals of each place; a name declared on the stopped line, or further down, is not there yet.
    EXPECT_EQ(valueOf(pauses[0].variables, QStringLiteral("a")), QStringLiteral("5"));
    EXPECT_FALSE(rowNamed(pauses[0].variables, QStringLiteral("b")));
    EXPECT_FALSE(rowNamed(pauses[0].variables, QStringLiteral("start")));
    EXPECT_EQ(rowNamed(pauses[0].variables, QStringLiteral("outer"))->kind, Kind::function);
    EXPECT_EQ(valueOf(pauses[1].variables, QStringLiteral("n")), QStringLiteral("5"));
    EXPECT_EQ(valueOf(pauses[2].variables, QStringLiteral("doubled")), QStringLiteral("10"));
    EXPECT_EQ(valueOf(pauses[3].variables, QStringLiteral("b")), QStringLiteral("10"));
    const std::optional<Variable> c = rowNamed(pauses[4].variables, QStringLiteral("c"));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->value, QStringLiteral("11"));
    EXPECT_FALSE(c->hasChanged) << "a row listed for the first time is not marked";
    EXPECT_FALSE(c->isProvided);
    EXPECT_EQ(c->path, QStringLiteral("c"));
    EXPECT_FALSE(rowNamed(pauses[4].variables, QStringLiteral("b"))->hasChanged);
}

TEST_F(ScriptDebuggerTest, OutAtTheTopLevelRunsOnToTheNextBreakpoint)
{
    const QString source = QStringLiteral("let total = 0;\n"                  // 1
                                          "function add(n) {\n"              // 2
                                          "    total += n;\n"                // 3
                                          "}\n"                              // 4
                                          "add(1);\n"                        // 5
                                          "add(2);\n"                        // 6
                                          "total += 10;\n"                   // 7
                                          "return total;\n");                // 8
    debugger->stop({1, 7}, QStringLiteral("app/steps.js"));
    commands = {Step::out, Step::go};
    EXPECT_EQ(run(source), QStringLiteral("13"));
    ASSERT_EQ(pauses.size(), 2);
    EXPECT_EQ(pauses[0].line, 1);
    EXPECT_EQ(pauses[1].line, 7);
    EXPECT_EQ(pauses[1].reason, QStringLiteral("Breakpoint"));
}

TEST_F(ScriptDebuggerTest, BreakpointsCountEveryArrivalAndStopWhenTheirConditionHolds)
{
    const QString source = QStringLiteral("let seen = [];\n"                  // 1
                                          "for (let i = 0; i < 5; i++) {\n"  // 2
                                          "    seen.push(i);\n"              // 3
                                          "}\n"                              // 4
                                          "return seen.length;\n");          // 5
    const struct {
        const char *title;
        QString condition;
        int skip;
        QList<int> hitCounts;
        QStringList values;
    } cases[] = {
        {"skip 2 stops from the third arrival on", {}, 2, {3, 4, 5}, {"2", "3", "4"}},
        {"a condition stops where it holds", QStringLiteral("i % 2 == 1"), 0, {2, 4}, {"1", "3"}},
        {"arrivals count whether the condition held or not", QStringLiteral("i == 2"), 2, {3}, {"2"}},
        {"a condition that holds too early still waits for the skip", QStringLiteral("i < 2"), 2, {}, {}},
        {"an unknown name never stops", QStringLiteral("nosuchname > 1"), 0, {}, {}},
        {"a condition that does not compile never stops", QStringLiteral("i ==="), 0, {}, {}},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.title);
        pauses.clear();
        // The line is given twice, as the key in the file's map and inside the breakpoint, and the
        // two must agree.
        debugger->breakpoints = {
            {QStringLiteral("app/steps.js"), {{3, ScriptDebugger::Breakpoint(3, each.condition, each.skip)}}}};
        // The result is 5 in each case, including those whose condition cannot be evaluated: a bad
        // condition neither stops the script nor makes it fail.
        EXPECT_EQ(run(source), QStringLiteral("5"));
        QList<int> hitCounts;
        QStringList values;
        for (const Pause &pause : pauses) {
            hitCounts.append(pause.hitCount);
            values.append(valueOf(pause.variables, QStringLiteral("i")));
            EXPECT_EQ(pause.reason, each.condition.isEmpty() ? QStringLiteral("Breakpoint")
                                                             : QStringLiteral("Breakpoint · ") + each.condition);
        }
        EXPECT_EQ(hitCounts, each.hitCounts);
        EXPECT_EQ(values, each.values);
        // Arrivals are counted whether or not the script stopped there, so this is 5 even for the
        // cases without a single stop.
        EXPECT_EQ(debugger->hits().value(QStringLiteral("app/steps.js")).value(3), 5);
        // A change needs an earlier stop to compare with, so cases with fewer than two stops are
        // passed over.
        if (pauses.size() >= 2) {
            // The loop variable moved on between the two stops.
            EXPECT_TRUE(rowNamed(pauses[1].variables, QStringLiteral("i"))->hasChanged);
            EXPECT_TRUE(rowNamed(pauses[1].variables, QStringLiteral("seen"))->hasChanged);
        }
        // Clears the counts. Without it the next case would go on from 5 and its skip would
        // already be used up.
        debugger->finished();
        EXPECT_TRUE(debugger->hits().isEmpty());
    }
}

TEST_F(ScriptDebuggerTest, AConditionThatCallsTheScriptNeverStopsInsideItself)
{
    const QString source = QStringLiteral("function check(v) {\n"                  // 1
                                          "    return v > 1;\n"                   // 2
                                          "}\n"                                   // 3
                                          "let found = 0;\n"                      // 4
                                          "for (let i = 0; i < 3; i++) {\n"       // 5
                                          "    found += check(i) ? 1 : 0;\n"      // 6
                                          "}\n"                                   // 7
                                          "return found;\n");                     // 8
    debugger->breakpoints = {
        {QStringLiteral("app/steps.js"), {{2, ScriptDebugger::Breakpoint(2, QStringLiteral("check(v)"), 0)}}}};
    EXPECT_EQ(run(source), QStringLiteral("1"));
    // check() is called with 0, 1 and 2, and "v > 1" holds only for 2. That is the third arrival,
    // hence one stop with a hit count of 3.
    ASSERT_EQ(pauses.size(), 1);
    EXPECT_EQ(pauses[0].hitCount, 3);
    EXPECT_EQ(valueOf(pauses[0].variables, QStringLiteral("v")), QStringLiteral("2"));
    EXPECT_EQ(debugger->hits().value(QStringLiteral("app/steps.js")).value(2), 3)
        << "the probes passed while the condition ran do not count";
}

TEST_F(ScriptDebuggerTest, StopsWrittenIntoTheCodeStopWhateverTheStepping)
{
    const QString file = QStringLiteral("app/written.js");
    const QString source = QStringLiteral("let said = \"pause() and debugger; stay words\"; // pause()\n"  // 1
                                          "const player = { pause() { return 'method'; } };\n"           // 2
                                          "player.pause();\n"                                            // 3
                                          "pause();\n"                                                   // 4
                                          "debugger;\n"                                                  // 5
                                          "return said;\n");                                             // 6
    // A stop written into the code has no line number, so the place is the bare file name without
    // the usual ":line".
    inspect = [&](const Pause &) { EXPECT_EQ(debugger->whereAmI(), QStringLiteral("written.js")); };
    EXPECT_EQ(run(source, file), QStringLiteral("pause() and debugger; stay words"));
    ASSERT_EQ(pauses.size(), 2) << "pause() and the debugger statement; a method called pause does not stop";
    for (const Pause &pause : pauses) {
        EXPECT_EQ(pause.line, -1);
        EXPECT_EQ(pause.reason, QStringLiteral("pause() in the code"));
        EXPECT_EQ(pause.hitCount, 1);
        // A stop in the code has no declared names of its own.
        EXPECT_FALSE(rowNamed(pause.variables, QStringLiteral("said")));
    }

    // The same source is instrumented once; another character instruments anew.
    const ScriptInstrumentation::Result prepared = debugger->prepare(source, file);
    EXPECT_EQ(debugger->prepare(source, file), prepared);
    EXPECT_TRUE(prepared.source.contains(QStringLiteral("\"pause() and debugger; stay words\"; // pause()\n")));
    // The probe call carries the file and the line as its first arguments, and -1 marks a stop
    // written into the code. Two of them are expected, one for pause() and one for the debugger
    // statement.
    EXPECT_EQ(prepared.source.count(ScriptInstrumentation::probeName() + QStringLiteral("(\"app/written.js\",-1,")), 2);
    EXPECT_NE(debugger->prepare(source + u' ', file).source, prepared.source);
}

// MARK: Resuming and ending a run

TEST_F(ScriptDebuggerTest, StoppingEndsTheWaitAndTheNextProbeThrows)
{
    commands = {Step::stop};
    // The result array goes on globalThis because names declared in the run are gone once it has
    // ended.
    EXPECT_EQ(run(QStringLiteral("globalThis.reached = [];\n"
                                 "pause(); reached.push(1);\n"
                                 "reached.push(2);\n")),
              QStringLiteral("failed: Stopped by the developer."));
    EXPECT_EQ(evaluated(QStringLiteral("reached.join()")), QStringLiteral("1"))
        << "the stopped line finishes; the next one throws";
    // Stopping outlasts the run that was stopped. Until finished() is called, even an unrelated
    // new script fails with the same message, as the next run shows.
    EXPECT_TRUE(debugger->isStopping());
    EXPECT_EQ(run(QStringLiteral("let x = 1;\nreturn x;")), QStringLiteral("failed: Stopped by the developer."));
    debugger->finished();
    EXPECT_FALSE(debugger->isStopping());
    EXPECT_EQ(run(QStringLiteral("let x = 1;\nreturn x;")), QStringLiteral("1"));
}

TEST_F(ScriptDebuggerTest, AStaleResumeAfterStopDoesNothing)
{
    std::optional<qint64> generation;
    int finishes = 0;
    debugger->onFinish = [&] { ++finishes; };
    // Replaces the handler of the fixture, so this test has to queue its own commands for the stop
    // to end before the guard fires.
    debugger->onPause = [&](const Pause &pause) {
        pauses.append(pause);
        generation = pause.generation;
        // The interface's Stop: both in one event of the nested loop.
        QTimer::singleShot(0, [&] {
            // finished() clears the stopping state before the held script gets to continue. The
            // debugger must remember that this run was ended, or the script would simply go on;
            // here it unwinds from pause() itself, so not even the push on the same line runs. In
            // the previous test, where finished() came later, that push still ran.
            debugger->resume(Step::stop, *generation);
            debugger->finished();
        });
    };
    EXPECT_EQ(run(QStringLiteral("globalThis.reached = [];\n"
                                 "pause(); reached.push(1);\n"
                                 "reached.push(2);\n")),
              QStringLiteral("failed: Stopped by the developer."));
    EXPECT_EQ(evaluated(QStringLiteral("reached.length")), QStringLiteral("0"))
        << "a run ended during a stop unwinds from the stop";
    // The timer's call of finished() is announced once, and the unwinding of the script adds no
    // second announcement.
    EXPECT_EQ(finishes, 1);
    ASSERT_TRUE(generation);
    EXPECT_FALSE(debugger->isPaused());
    EXPECT_FALSE(debugger->isStopping());

    // Commands for that stop arriving late reach nothing, not even the next run.
    debugger->resume(Step::stop, *generation);
    // Both late commands name a stop that is over. Neither may set the stopping state, or the next
    // run would fail instead of returning 2.
    debugger->resume(Step::go, *generation);
    EXPECT_FALSE(debugger->isStopping());
    EXPECT_EQ(run(QStringLiteral("let x = 1;\nreturn x + 1;")), QStringLiteral("2"));

    // A command given while nothing waits is dropped by the next stop, which waits as usual.
    debugger->resume(Step::go);
    pauses.clear();
    debugger->onPause = [&](const Pause &pause) {
        pauses.append(pause);
        QTimer::singleShot(0, [&, generation = pause.generation] {
            // No stop with this number is waiting, so the command is ignored and the script stays
            // held until the right generation is given on the last line.
            debugger->resume(Step::go, generation + 1);
            EXPECT_TRUE(debugger->isPaused()) << "a generation that does not wait is ignored";
            debugger->resume(Step::go, generation);
        });
    };
    EXPECT_EQ(run(QStringLiteral("pause();\nreturn 3;")), QStringLiteral("3"));
    EXPECT_EQ(pauses.size(), 1);
}

TEST_F(ScriptDebuggerTest, AStopInsideAStopEndsFirst)
{
    QStringList events;
    std::optional<qint64> outer;
    debugger->onPause = [&](const Pause &pause) {
        pauses.append(pause);
        events.append(QStringLiteral("stop in ") + pause.file);
        // `outer` also serves as the flag for the first stop: once it is set, a further stop is
        // the one in the inner script.
        if (!outer) {
            outer = pause.generation;
            // An event the outer wait serves runs another script, which stops too.
            QTimer::singleShot(0, [&] {
                // This call runs on the event loop of the outer stop and returns only after the
                // inner script has been released, so its event is recorded last.
                const ScriptValue inner = runtime->evaluateScript(QStringLiteral("pause();\nreturn 'inner';"),
                                                                  QStringLiteral("app/inner.js"), true);
                events.append(QStringLiteral("inner gave ") + inner.toText());
            });
            // The outer stop gets no command of its own here; it is released from the handler of
            // the inner one.
            return;
        }
        QTimer::singleShot(0, [&] {
            // The outer stop takes its command now but cannot return before the inner one.
            debugger->resume(Step::go, *outer);
            // The wait of the outer stop lies beneath that of the inner one on the call stack, so
            // its command is accepted but cannot take effect yet. The resume without a generation
            // then releases the inner stop, after which the outer one returns as well.
            EXPECT_TRUE(debugger->isPaused());
            debugger->resume(Step::go);
        });
    };
    EXPECT_EQ(run(QStringLiteral("pause();\nreturn 'outer';"), QStringLiteral("app/outer.js")),
              QStringLiteral("outer"));
    EXPECT_EQ(events, (QStringList{QStringLiteral("stop in app/outer.js"), QStringLiteral("stop in app/inner.js"),
                                   QStringLiteral("inner gave inner")}));
    ASSERT_EQ(pauses.size(), 2);
    EXPECT_NE(pauses[0].generation, pauses[1].generation);
    EXPECT_FALSE(debugger->isPaused());
}

TEST_F(ScriptDebuggerTest, TimeSpentWaitingAtAStopIsNotCountedAgainstTheTimeLimit)
{
    // The limit is 0.2 seconds and the stop is held for 600 milliseconds, three times as long. The
    // run would fail if the clock went on during the wait.
    runtime->script().setTimeLimit(0.2);
    debugger->onPause = [&](const Pause &pause) {
        pauses.append(pause);
        QTimer::singleShot(600, [&, generation = pause.generation] { debugger->resume(Step::go, generation); });
    };
    EXPECT_EQ(run(QStringLiteral("let a = 1;\npause();\nreturn a + 1;")), QStringLiteral("2"));
    EXPECT_EQ(pauses.size(), 1);
}

TEST_F(ScriptDebuggerTest, ARunThatEndedWellForgetsItsPlace)
{
    EXPECT_FALSE(debugger->whereAmI());
    debugger->stop({2}, QStringLiteral("app/steps.js"));
    inspect = [&](const Pause &) { EXPECT_EQ(debugger->whereAmI(), QStringLiteral("steps.js:2")); };
    EXPECT_EQ(run(QStringLiteral("let a = 1;\nlet b = 2;\nreturn a + b;")), QStringLiteral("3"));
    EXPECT_EQ(pauses.size(), 1);
    EXPECT_FALSE(debugger->whereAmI());
    // A successful run leaves no place behind, so there is nothing to show even when an error is
    // passed in.
    EXPECT_FALSE(debugger->postMortem(BrevastolError(QStringLiteral("Unknown error"))));
}

// MARK: After an error

TEST_F(ScriptDebuggerTest, APostMortemShowsWhereTheScriptFailedOnce)
{
    const QString file = QStringLiteral("tables/Orders/beforeSave.js");
    EXPECT_TRUE(run(QStringLiteral("let total = 3;\n"
                                   "let label = \"x\";\n"
                                   "missing(total);\n"
                                   "return total;\n"),
                    file)
                    .startsWith(QStringLiteral("failed: ")));
    ASSERT_TRUE(failure);
    // Unlike a run that ended well, a failed one keeps its last place, and this is what
    // postMortem() builds on.
    EXPECT_EQ(debugger->whereAmI(), QStringLiteral("beforeSave.js:3"));

    // Set after the failure but before the post-mortem is asked for, which then evaluates the
    // expression among the names of the failed line: 3 + 1 gives "4".
    debugger->setWatchExpressions({QStringLiteral("total + 1")});
    const std::optional<Pause> pause = debugger->postMortem(*failure);
    ASSERT_TRUE(pause);
    EXPECT_EQ(pause->file, file);
    EXPECT_EQ(pause->line, 3);
    EXPECT_EQ(pause->reason, failure->message());
    EXPECT_TRUE(pause->isPostMortem);
    // The script has already ended, so there is nothing left to continue. Expressions can still be
    // evaluated, as the checks below show.
    EXPECT_FALSE(pause->canResume);
    EXPECT_EQ(pause->hitCount, 1);
    EXPECT_EQ(valueOf(pause->variables, QStringLiteral("total")), QStringLiteral("3"));
    EXPECT_EQ(valueOf(pause->variables, QStringLiteral("label")), QStringLiteral("\"x\""));
    EXPECT_EQ(pause->evaluate(QStringLiteral("total * 2")), QStringLiteral("6"));
    // An expression that fails comes back as a text with a warning sign at its start; the error
    // does not reach the caller.
    EXPECT_TRUE(pause->evaluate(QStringLiteral("nosuchname")).startsWith(QStringLiteral("\"⚠ ")));
    EXPECT_EQ(debugger->watchValues(),
              (QList<ScriptDebugger::WatchValue>{{QStringLiteral("total + 1"), QStringLiteral("4")}}));
    EXPECT_FALSE(debugger->postMortem(*failure)) << "given once";
}

// MARK: Values

TEST_F(ScriptDebuggerTest, AHostileKeyIsShownAndNeverRun)
{
    // The debugger reads a member by evaluating a path built from its key. These keys try to turn
    // that path into further code with a semicolon, a closing quote and bracket, or a line break
    // and a backslash.
    const QStringList hostileKeys{QStringLiteral("x;database.Orders.all().forEach(r=>r.delete())"),
                                  QStringLiteral("y;globalThis.ran=true"),
                                  QStringLiteral("a\"];globalThis.ran=true;//"),
                                  QStringLiteral("line\nbreak\\")};
    QList<Variable> members;
    inspect = [&](const Pause &pause) { members = pause.children(QStringLiteral("target")); };
    // The saved order is there to be lost: if the first key were run as code, the final count
    // would be 0 and not 1. The keys enter the script as a JSON array, which is also a valid
    // JavaScript literal, so their quotes and line breaks arrive intact.
    EXPECT_EQ(run(QStringLiteral("let order = database.Orders.create();\n"
                                 "order.status = \"kept\";\n"
                                 "order.save();\n"
                                 "let target = {plain: 0};\n"
                                 "const keys = %1;\n"
                                 "keys.forEach((key, index) => { target[key] = index + 1; });\n"
                                 "pause();\n"
                                 "return database.Orders.all().length;\n")
                      .arg(QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(hostileKeys)).toJson(
                          QJsonDocument::Compact)))),
              QStringLiteral("1"));
    ASSERT_EQ(members.size(), 5);
    // A key that is a plain identifier gets a dotted path. The hostile ones below must get
    // brackets with a quoted text instead.
    EXPECT_EQ(members[0].path, QStringLiteral("target.plain"));
    for (qsizetype index = 0; index < hostileKeys.size(); ++index) {
        SCOPED_TRACE(hostileKeys[index].toStdString());
        const Variable &member = members[index + 1];
        EXPECT_EQ(member.name, hostileKeys[index]);
        EXPECT_TRUE(member.path.startsWith(QStringLiteral("target[\""))) << member.path.toStdString();
        // The members were numbered from 1 in key order, so a path that was escaped wrongly would
        // read a different value or none.
        EXPECT_EQ(member.value, QString::number(index + 1)) << "the path reads the very member";
    }
    EXPECT_EQ(evaluated(QStringLiteral("typeof ran")), QStringLiteral("undefined"));
}

TEST_F(ScriptDebuggerTest, ARecordOpensToItsFieldsAndLeavesItsRelationshipsUnread)
{
    int queries = 0;
    QList<Variable> fields;
    QList<Variable> elements;
    inspect = [&](const Pause &pause) {
        // The observer is set just around the two children() calls, so queries made by the script
        // itself are not counted. It is removed again because it refers to a local variable of
        // this test, while the session lives on until the fixture is destroyed.
        runtime->session().queryObserver = [&](const DatabaseSession::QueryReport &) { ++queries; };
        fields = pause.children(QStringLiteral("customer"));
        elements = pause.children(QStringLiteral("many"));
        runtime->session().queryObserver = nullptr;
    };
    debugger->stop({4}, QStringLiteral("app/steps.js"));
    EXPECT_EQ(run(QStringLiteral("let customer = database.Customers.create();\n"
                                 "customer.name = \"Ann\";\n"
                                 "let many = Array.from({length: 250}, (_, i) => i * 2);\n"
                                 "let stopHere = true;\n"
                                 "return customer.name;\n")),
              QStringLiteral("Ann"));
    ASSERT_EQ(pauses.size(), 1);
    const std::optional<Variable> customer = rowNamed(pauses[0].variables, QStringLiteral("customer"));
    ASSERT_TRUE(customer);
    EXPECT_EQ(customer->kind, Kind::record);
    EXPECT_TRUE(customer->isExpandable);
    EXPECT_TRUE(customer->value.startsWith(QStringLiteral("Customers · "))) << customer->value.toStdString();

    EXPECT_EQ(queries, 0) << "listing a record's members reads no relationship";
    ASSERT_FALSE(fields.isEmpty());
    EXPECT_EQ(valueOf(fields, QStringLiteral("name")), QStringLiteral("\"Ann\""));
    EXPECT_EQ(rowNamed(fields, QStringLiteral("name"))->path, QStringLiteral("customer.name"));
    // The relationship comes after the plain fields. It is listed with a placeholder and marked as
    // unread, since reading it would query the database; that it can be opened is still shown.
    const Variable orders = fields.last();
    EXPECT_EQ(orders.name, QStringLiteral("orders"));
    EXPECT_EQ(orders.path, QStringLiteral("customer.orders"));
    EXPECT_EQ(orders.value, QStringLiteral("…"));
    EXPECT_TRUE(orders.isUnread);
    EXPECT_TRUE(orders.isExpandable);
    EXPECT_EQ(orders.kind, Kind::unknown);

    const std::optional<Variable> many = rowNamed(pauses[0].variables, QStringLiteral("many"));
    ASSERT_TRUE(many);
    EXPECT_EQ(many->kind, Kind::collection);
    // Of the 250 elements the first 200 get a row, and one more row tells how many are left, here
    // 50. That last row cannot be opened, and its path is the length, not an element.
    ASSERT_EQ(elements.size(), 201);
    EXPECT_EQ(elements[0].name, QStringLiteral("[0]"));
    EXPECT_EQ(elements[0].path, QStringLiteral("many[0]"));
    EXPECT_EQ(elements[199].name, QStringLiteral("[199]"));
    EXPECT_EQ(elements[199].value, QStringLiteral("398"));
    EXPECT_EQ(elements[200].name, QStringLiteral("…"));
    EXPECT_EQ(elements[200].path, QStringLiteral("many.length"));
    EXPECT_EQ(elements[200].value, QStringLiteral("50 more"));
    EXPECT_FALSE(elements[200].isExpandable);
}

TEST_F(ScriptDebuggerTest, WatchExpressionsAreEvaluatedOncePerStopAndWhenTheListChanges)
{
    int deliveries = 0;
    debugger->onWatchValues = [&](const QList<ScriptDebugger::WatchValue> &) { ++deliveries; };
    // The expression changes what it reads, so an extra evaluation would show up as a higher
    // number.
    debugger->setWatchExpressions({QStringLiteral("++evaluations")});
    EXPECT_TRUE(debugger->watchValues().isEmpty()) << "nothing to evaluate in before a stop";
    QList<QList<ScriptDebugger::WatchValue>> shown;
    inspect = [&](const Pause &pause) {
        // Reading the values, as drawing them does, runs nothing.
        shown.append(debugger->watchValues());
        shown.append(debugger->watchValues());
        // Setting an equal list again must neither evaluate nor deliver anything; the numbers
        // further down would be off otherwise.
        debugger->setWatchExpressions(QStringList(debugger->watchExpressions()));
        // True at the first stop only: two entries have been added by then, while at the second
        // stop there are already five.
        if (pause.line == -1 && shown.size() == 2) {
            // Adding an expression evaluates only the new one.
            debugger->setWatchExpressions({QStringLiteral("++evaluations"), QStringLiteral("i")});
            shown.append(debugger->watchValues());
            // Still 1 after `i` was added, so the expression that was already in the list was not
            // run a second time.
            EXPECT_EQ(pause.evaluate(QStringLiteral("evaluations")), QStringLiteral("1"));
        }
    };
    EXPECT_EQ(run(QStringLiteral("var evaluations = 0;\n"
                                 "for (let i = 0; i < 2; i++) {\n"
                                 "    pause();\n"
                                 "}\n"
                                 "return evaluations;\n")),
              QStringLiteral("2"));
    using Watch = ScriptDebugger::WatchValue;
    // The first stop adds three entries and the second one two. The script returns 2 because the
    // watch ran once at each stop.
    ASSERT_EQ(shown.size(), 5);
    EXPECT_EQ(shown[0], (QList<Watch>{{QStringLiteral("++evaluations"), QStringLiteral("1")}}));
    EXPECT_EQ(shown[1], shown[0]);
    EXPECT_EQ(shown[2], (QList<Watch>{{QStringLiteral("++evaluations"), QStringLiteral("1")},
                                      {QStringLiteral("i"), QStringLiteral("0")}}));
    EXPECT_EQ(shown[3], (QList<Watch>{{QStringLiteral("++evaluations"), QStringLiteral("2")},
                                      {QStringLiteral("i"), QStringLiteral("1")}}));
    EXPECT_TRUE(debugger->watchValues().isEmpty()) << "no stop, no values";
    EXPECT_EQ(shown[4], shown[3]);
    // The first stop gives three deliveries: its values, the added expression, and the clearing
    // when the wait ends. The second gives two, its values and the clearing. Setting the list
    // before any stop delivers nothing.
    EXPECT_EQ(deliveries, 5) << "each stop, the added expression, and the end of each wait";
}

TEST(ScriptDebuggerValues, EachKindOfValueIsDescribedAndClassified)
{
    ScriptContext context;
    // An object counts as a record by these three properties, so no database is needed. They are
    // defined without being enumerable, so they would not appear among the object's ordinary keys.
    context.evaluate(QStringLiteral("function fakeRecord() {\n"
                                    "  const r = {};\n"
                                    "  Object.defineProperty(r, '__isRecord', {value: true});\n"
                                    "  Object.defineProperty(r, '__tableName', {value: 'Orders'});\n"
                                    "  Object.defineProperty(r, 'brevastolDescription', {value: () => 'an order'});\n"
                                    "  return r;\n"
                                    "}"),
                     QStringLiteral("setup.js"));
    // A null `value` means that the text is not compared, just the kind and whether the row can be
    // opened. An empty array cannot be opened while one with an element can, and quotes inside a
    // text are shown as they are, without escaping.
    const struct {
        const char *expression;
        Kind kind;
        const char *value;
        bool isExpandable;
    } cases[] = {
        {"undefined", Kind::empty, "undefined", false},
        {"null", Kind::empty, "null", false},
        {"'a \"quoted\" text'", Kind::text, "\"a \"quoted\" text\"", false},
        {"''", Kind::text, "\"\"", false},
        {"true", Kind::boolean, "true", false},
        {"4.5", Kind::number, "4.5", false},
        {"new Date(0)", Kind::text, nullptr, false},
        {"fakeRecord()", Kind::record, "Orders · an order", true},
        {"[]", Kind::collection, "[]", false},
        {"[1]", Kind::collection, "[\n  1\n]", true},
        {"(function named() { return 1; })", Kind::function, nullptr, false},
        {"({a: 1})", Kind::object, "{\n  \"a\": 1\n}", true},
        {"Symbol('s')", Kind::unknown, nullptr, false},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.expression);
        const ScriptValue value = context.evaluate(QString::fromUtf8(each.expression), QStringLiteral("value.js"));
        const Variable row = ScriptDebugger::describe(QStringLiteral("v"), QStringLiteral("v"), value, true);
        EXPECT_EQ(Variable::rawValue(row.kind), Variable::rawValue(each.kind));
        if (each.value) {
            EXPECT_EQ(row.value, QString::fromUtf8(each.value));
        }
        EXPECT_EQ(row.isExpandable, each.isExpandable);
        EXPECT_TRUE(row.isProvided);
        EXPECT_FALSE(row.hasChanged);
        EXPECT_FALSE(row.isUnread);
    }
    // An empty ScriptValue stands for a value that could not be read. It shares the kind of
    // undefined and null but is shown as a dash, so the two can be told apart.
    const Variable absent = ScriptDebugger::describe(QStringLiteral("v"), QStringLiteral("v"), ScriptValue(), false);
    EXPECT_EQ(absent.value, QStringLiteral("—"));
    EXPECT_EQ(absent.kind, Kind::empty);
    // The cases above produce each of the nine kinds at least once. A new kind changes this number
    // and calls for a new case.
    EXPECT_EQ(Variable::allKinds().size(), 9);
}

TEST(ScriptDebuggerValues, MembersThatCannotBeReadAreLeftOutWithoutThrowing)
{
    ScriptContext context;
    context.evaluate(QStringLiteral("globalThis.trap = new Proxy({}, {ownKeys() { throw new Error('no'); }});\n"
                                    "globalThis.getter = {get broken() { throw new Error('no'); }, fine: 1};"),
                     QStringLiteral("setup.js"));
    // The reader answers a failed expression with an empty value and does not throw. This is how
    // children() learns that something cannot be read, so a reader that let the error through
    // would break the checks below.
    const ScriptDebugger::Reader reader = [&](const QString &expression, bool) -> ScriptValue {
        try {
            return context.evaluate(expression, QStringLiteral("ask.js"));
        } catch (const BrevastolError &) {
            return {};
        }
    };
    // The keys of this proxy cannot even be listed, so no rows are given.
    EXPECT_TRUE(ScriptDebugger::children(QStringLiteral("trap"), reader).isEmpty());
    const QList<Variable> members = ScriptDebugger::children(QStringLiteral("getter"), reader);
    // The getter that throws still gets its row, with a dash for its value, and does not keep the
    // member after it from being read.
    EXPECT_EQ(namesOf(members), (QStringList{QStringLiteral("broken"), QStringLiteral("fine")}));
    EXPECT_EQ(members[0].value, QStringLiteral("—"));
    EXPECT_EQ(members[1].value, QStringLiteral("1"));
    EXPECT_TRUE(ScriptDebugger::children(QStringLiteral("nothing.at.all"), reader).isEmpty());
    EXPECT_TRUE(ScriptDebugger::callStack(nullptr).isEmpty());
}

} // namespace
} // namespace brevastol::test
