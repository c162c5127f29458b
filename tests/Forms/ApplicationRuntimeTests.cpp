// A running application under a QCoreApplication: a real session over a real database
// file and a real script context, with the window system faked.

#include "Data/DatabaseSession.h"
#include "Forms/Application/ApplicationRuntime.h"
#include "Forms/FormWindows/FormWindowController.h"
#include "Forms/FormWindows/FormInstance.h"
#include "Menus/MenuItem.h"
#include "Data/DatabaseMetadata.h"
#include "SQLite/SQLiteConnection.h"
#include "SchemaFixtures.h"
#include "Scripting/DatabaseBridge.h"
#include "Scripting/Engine/NativeCall.h"
#include "Scripting/Engine/ScriptContext.h"
#include "ScriptTooling/ScriptDebugger.h"
#include "Support/BrevastolError.h"
#include "Support/Logbook.h"
#include "Support/RuntimeText.h"
#include "ApplicationRuntimeFixture.h"

#include <gtest/gtest.h>

namespace brevastol::test {
namespace {

// The unfilled format text, compared with englishFormat(). The %@ stays in it because the cause
// travels separately, as the first of the error's arguments(), so a test can check the fixed
// sentence and the script's own message one at a time.
const QString dataUpdateFailure = QStringLiteral(
    "The data update after the migration failed and was rolled back: %@ Nothing of it was kept, and it runs again at "
    "the next start.");

// MARK: Creation and identity

TEST_F(ApplicationRuntimeTest, CreationCompletesTheMenuBarAndServesTheAssets)
{
    const auto runtime = makeRuntime();
    // The system items come back into an empty menu bar (with ids of their own).
    const auto titles = [](const MenuBar &bar) {
        // The comparison key is menu id, slash, title. Item ids are left out on purpose: the
        // completed bar gives its system items new ids, so comparing whole items would fail
        // although both bars show the same entries in the same order.
        QStringList result;
        for (const ApplicationMenu &menu : bar.menus) {
            for (const MenuItem &item : menu.items)
                result.append(menu.id + QLatin1Char('/') + item.title);
        }
        return result;
    };
    // Without this check the next comparison would also pass if both bars came out empty.
    EXPECT_FALSE(runtime->menuBar().menus.isEmpty());
    EXPECT_EQ(titles(runtime->menuBar()), titles(MenuBar{}.ensuringSystemItems()));
    EXPECT_EQ(runtime->bridge().assetNamed(QStringLiteral("logo.png")), QByteArray("png"));
    // An unknown asset name gives no value and does not throw, so a caller has to check before
    // using the bytes.
    EXPECT_FALSE(runtime->bridge().assetNamed(QStringLiteral("other.png")));
    EXPECT_EQ(runtime->bridge().assetNames(), QStringList{QStringLiteral("logo.png")});
    EXPECT_EQ(runtime->bridge().applicationIdentifier, QStringLiteral("com.example.RuntimeTests"));
    // The version given at creation reaches only the bridge.
    EXPECT_EQ(runtime->bridge().applicationVersion, QStringLiteral("2.0"));
    EXPECT_TRUE(runtime->applicationVersion().isEmpty());
    EXPECT_FALSE(runtime->isPrepared());
    EXPECT_TRUE(runtime->openForms().isEmpty());
}

TEST_F(ApplicationRuntimeTest, IdentityTextsAreCopiedIntoTheBridge)
{
    const auto runtime = makeRuntime();
    runtime->setApplicationName(QStringLiteral("Shop"));
    runtime->setApplicationVersion(QStringLiteral("3.1"));
    runtime->setApplicationCopyright(QStringLiteral("© Example"));
    runtime->setBuiltWithBrevastol(QStringLiteral("1.4 (140)"));
    runtime->setApplicationBuild(42);
    // The bridge is held by reference from here on. The script texts set further down are seen
    // through the same reference, so the setter has to change the existing bridge in place;
    // replacing it would leave this reference dangling.
    const DatabaseBridge &bridge = runtime->bridge();
    EXPECT_EQ(bridge.applicationName, QStringLiteral("Shop"));
    EXPECT_EQ(bridge.applicationVersion, QStringLiteral("3.1"));
    EXPECT_EQ(bridge.applicationCopyright, QStringLiteral("© Example"));
    EXPECT_EQ(bridge.builtWithBrevastol, QStringLiteral("1.4 (140)"));
    EXPECT_EQ(bridge.applicationBuild, 42);
    runtime->setScriptTexts({{QStringLiteral("Hello"), QStringLiteral("Hallo")}});
    EXPECT_EQ(bridge.scriptTexts.value(QStringLiteral("Hello")), QStringLiteral("Hallo"));
}

// The transfer group comes from the layer above the bridge: preparing hands it in, so a
// running application's scripts have it beside the bridge's own groups.
TEST_F(ApplicationRuntimeTest, PreparingGivesScriptsTheTransferBackupAndEncryptionFunctions)
{
    const auto runtime = makeRuntime();
    // Nothing has been started here: prepare() by itself has to put the functions in place, before
    // a start script could use them.
    runtime->prepare();
    EXPECT_EQ(evaluated(*runtime, QStringLiteral("[typeof files.readText, typeof xml.parse, typeof application.variable, "
                                                 "typeof forms, typeof database.Item.importFrom, "
                                                 "typeof database.Note.importFrom].join()")),
              QStringLiteral("function,function,object,object,function,function"));
    // The script's value is that of its last expression, so insertMany runs first for its effect
    // and what comes back is the type of exportTo on a query result.
    EXPECT_EQ(evaluated(*runtime, QStringLiteral("database.Item.insertMany([{name: 'A'}]); "
                                                 "typeof database.Item.all().exportTo")),
              QStringLiteral("function"));
    // The first seven names are looked up with typeof and must be functions. isEncrypted is tested
    // with `in` instead, which asks whether the name exists without reading its value; the
    // resulting true joins the list as its eighth entry.
    EXPECT_EQ(evaluated(*runtime, QStringLiteral("['backupTo', 'backups', 'restoreFrom', 'backupSettings', "
                                                 "'showBackups', 'encrypt', 'decrypt'].map(n => typeof database[n])"
                                                 ".concat('isEncrypted' in database).join()")),
              QStringLiteral("function,function,function,function,function,function,function,true"));
}

// MARK: Starting

TEST_F(ApplicationRuntimeTest, TheStartScriptOpensTheFirstWindowThroughTheHost)
{
    scripts.insert(QStringLiteral("app/app.onStart.js"), QStringLiteral("forms.open('Main');\n"));
    const auto runtime = makeRuntime();
    // No prepare() call comes before this one. Starting prepares the runtime itself, which the
    // next line confirms.
    runtime->startExpectingWindow();
    EXPECT_TRUE(runtime->isPrepared());
    ASSERT_EQ(runtime->openForms().size(), 1);
    EXPECT_EQ(runtime->openForms().first()->definition().name, QStringLiteral("Main"));
    // Comparing the whole call list checks more than that a window exists: it was created before
    // it was presented, once each, and nothing was closed or run modally.
    EXPECT_EQ(fakes.windows->calls, (QStringList{QStringLiteral("create Main"), QStringLiteral("present Main")}));
    // The window host knows a window by the id of its form instance, so the same id serves for
    // looking up the form, its controller and its window.
    EXPECT_EQ(fakes.windows->activeFormWindow(), runtime->openForms().first()->id());
    EXPECT_EQ(runtime->windowControllers().size(), 1);
    EXPECT_TRUE(runtime->controller(*runtime->openForms().first())->hasWindow());
    EXPECT_TRUE(handedOn.isEmpty());
}

TEST_F(ApplicationRuntimeTest, AStartThatOpensNoWindow)
{
    // Without a start script start() succeeds and opens nothing; a player needs a window.
    const auto withoutScript = makeRuntime();
    // A missing start script is no error for start(), which neither throws nor opens a form.
    // startExpectingWindow() below is the stricter entry: it also fails after a script that ran to
    // its end without opening a window.
    withoutScript->start();
    EXPECT_TRUE(withoutScript->openForms().isEmpty());

    scripts.insert(QStringLiteral("app/app.onStart.js"), QStringLiteral("const greeting = 'hello';"));
    const auto runtime = makeRuntime();
    try {
        runtime->startExpectingWindow();
        ADD_FAILURE() << "a start without a window was accepted";
    } catch (const BrevastolError &error) {
        EXPECT_EQ(error.englishMessage(),
                  QStringLiteral("This application did not open a window. Its start-up script has to call forms.open(…)."));
    }
    // What the unwrapped start script declares stays for later scripts.
    EXPECT_EQ(evaluated(*runtime, QStringLiteral("greeting")), QStringLiteral("hello"));
}

TEST_F(ApplicationRuntimeTest, PreparingRunsOnceAndEveryStartRunsTheStartScript)
{
    // The start script is stored under its bare name and the data update script under the app
    // folder. Both spellings have to be found.
    scripts.insert(QStringLiteral("app.onStart.js"), QStringLiteral("log('started');"));
    scripts.insert(QStringLiteral("app/app.onDatabaseMigration.js"), QStringLiteral("log('update');"));
    const auto runtime = makeRuntime();
    // The log shows who runs what. The first prepare() runs the data update script, the second
    // does nothing, and the two start() calls add one 'started' each without repeating the update:
    // update, started, started.
    runtime->prepare();
    runtime->prepare();
    runtime->start();
    runtime->start();
    EXPECT_EQ(logged, (QStringList{QStringLiteral("update"), QStringLiteral("started"), QStringLiteral("started")}));
}

TEST_F(ApplicationRuntimeTest, StartScriptErrorsNameTheAppFolderAndCountTheTextsOwnLines)
{
    scripts.insert(QStringLiteral("app.onStart.js"), QStringLiteral("const a = 1;\nconst b = 2;\nnoSuchFunction();\n"));
    const auto runtime = makeRuntime();
    try {
        runtime->start();
        ADD_FAILURE() << "the start script's error was swallowed";
    } catch (const BrevastolError &error) {
        EXPECT_EQ(error.scriptFile(), QStringLiteral("app/app.onStart.js"));
        EXPECT_EQ(error.scriptLine(), 3);
    }
    // start() shows nothing itself, and the script is over.
    EXPECT_TRUE(handedOn.isEmpty());
    // The count of running scripts and the objects handed to the script must be wound back when
    // the script throws, as they are after a normal end. A leftover here would make later scripts
    // look nested.
    EXPECT_FALSE(runtime->isRunningScript());
    EXPECT_EQ(runtime->bridge().objectsInScopeCount(), 0);
}

// MARK: Evaluating and reporting

TEST_F(ApplicationRuntimeTest, WrappedScriptsCountTheLinesAsWritten)
{
    const auto runtime = makeRuntime();
    runtime->prepare();
    const struct {
        QString source;
        int line;
    } cases[] = {
        {QStringLiteral("throw new Error('first');"), 1},
        {QStringLiteral("let a = 1;\nlet b = 2;\nlet c = 3;\nlet d = 4;\nthrow new Error('fifth');"), 5},
    };
    for (const auto &each : cases) {
        try {
            runtime->evaluateScript(each.source, QStringLiteral("forms/Main/form.onOpen.js"), true);
            ADD_FAILURE() << "no error";
        } catch (const BrevastolError &error) {
            EXPECT_EQ(error.scriptFile(), QStringLiteral("forms/Main/form.onOpen.js"));
            EXPECT_EQ(error.scriptLine(), each.line) << each.source.toStdString();
        }
    }
    // A function the unwrapped start script declared keeps its own line when it throws.
    runtime->evaluateScript(QStringLiteral("\n\nfunction fail() { throw new Error('kept'); }"),
                            QStringLiteral("app/app.onStart.js"), false);
    try {
        runtime->evaluateScript(QStringLiteral("fail();"), QStringLiteral("forms/Main/form.onOpen.js"), true);
        ADD_FAILURE() << "no error";
    } catch (const BrevastolError &error) {
        EXPECT_EQ(error.scriptFile(), QStringLiteral("app/app.onStart.js"));
        EXPECT_EQ(error.scriptLine(), 3);
    }
    // The description is empty for null as well as for undefined. Wrapped, the value is what
    // `return` gives; unwrapped, it is the value of the last statement, so '42; undefined'
    // describes nothing and the 42 before it is not picked up.
    EXPECT_EQ(runtime->evaluateAndDescribe(QStringLiteral("return 40 + 2;"), QStringLiteral("x.js"), true),
              QStringLiteral("42"));
    EXPECT_FALSE(runtime->evaluateAndDescribe(QStringLiteral("return null;"), QStringLiteral("x.js"), true));
    EXPECT_FALSE(runtime->evaluateAndDescribe(QStringLiteral("42; undefined"), QStringLiteral("x.js"), false));
}

TEST_F(ApplicationRuntimeTest, ErrorsReachTheErrorScriptWithFileAndLine)
{
    scripts.insert(QStringLiteral("app/app.onQuit.js"), QStringLiteral("\n\n\n\nundefinedThing.call();"));
    scripts.insert(QStringLiteral("app/app.onError.js"),
                   QStringLiteral("log(event.name + ' ' + event.script + ':' + event.line + ' ' + event.message);"));
    const auto runtime = makeRuntime();
    runtime->prepare();
    // A quit script that throws has not refused, so quitting goes ahead. The error is reported on
    // the way instead of being thrown out of mayQuit().
    EXPECT_TRUE(runtime->mayQuit());
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged.first().startsWith(QStringLiteral("onError app/app.onQuit.js:5 "))) << logged.first().toStdString();
    // The error script returned nothing, so the error goes on to the host.
    ASSERT_EQ(handedOn.size(), 1);
    EXPECT_EQ(handedOn.first().scriptFile(), QStringLiteral("app/app.onQuit.js"));
    EXPECT_EQ(handedOn.first().scriptLine(), 5);
    // The logbook is shared by the whole process and can hold entries of other levels or from
    // earlier tests. The loop therefore runs through the tail and keeps the last error entry
    // instead of expecting a single one.
    std::optional<Logbook::Entry> entry;
    for (const Logbook::Entry &each : Logbook::shared().tail()) {
        if (each.level == LogLevel::error)
            entry = each;
    }
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->subsystem, QStringLiteral("script"));
    EXPECT_TRUE(entry->message.endsWith(QStringLiteral(" [app/app.onQuit.js:5]"))) << entry->message.toStdString();
}

TEST_F(ApplicationRuntimeTest, OnlyFalseFromTheErrorScriptHandlesAnError)
{
    // The boolean false is the one answer that settles an error. The string 'false' does not
    // count, nor does returning nothing, nor a blank script. An error script that throws does not
    // settle anything either, and the host then gets the original error, not the second one.
    const struct {
        QString errorScript;
        bool handedOn;
    } cases[] = {
        {QStringLiteral("return false;"), false},
        {QStringLiteral("return true;"), true},
        {QStringLiteral("return 'false';"), true},
        {QStringLiteral("log('seen');"), true},
        {QStringLiteral("throw new Error('the error script fails');"), true},
        {QStringLiteral("  \n "), true},
    };
    for (const auto &each : cases) {
        // insert() replaces the script of the previous round, and a new runtime is made for every
        // case so that no script state carries over.
        scripts.insert(QStringLiteral("app/app.onError.js"), each.errorScript);
        handedOn.clear();
        const auto runtime = makeRuntime();
        runtime->prepare();
        runtime->report(BrevastolError(QStringLiteral("Something went wrong.")));
        // A fatal assertion, because first() below must not be called on an empty list.
        ASSERT_EQ(handedOn.size(), each.handedOn ? 1 : 0) << each.errorScript.toStdString();
        if (each.handedOn) {
            EXPECT_EQ(handedOn.first().englishMessage(), QStringLiteral("Something went wrong."));
        }
        // The mark has to be taken back on every way out, including the case where the error
        // script throws. If it stayed set, later errors would bypass the error script for good.
        EXPECT_FALSE(runtime->isReportingError());
    }
}

TEST_F(ApplicationRuntimeTest, AnErrorWhileTheErrorScriptRunsGoesStraightToTheHost)
{
    scripts.insert(QStringLiteral("app/app.onError.js"),
                   QStringLiteral("log('error script'); reportAgain(); return false;"));
    const auto runtime = makeRuntime();
    runtime->prepare();
    // The native function is held by the runtime's own script context, so it takes a plain pointer
    // and owns nothing. The runtime outlives the calls made through it here.
    ApplicationRuntime *raw = runtime.get();
    runtime->script().defineFunction(QStringLiteral("reportAgain"), [raw](NativeCall &call) {
        EXPECT_TRUE(raw->isReportingError());
        raw->report(BrevastolError(QStringLiteral("Inner.")));
        return call.undefined();
    });
    // Reporting 'Outer.' runs the error script, which logs and calls reportAgain(). 'Inner.'
    // arrives while that report is still going on, so it skips the error script and goes to the
    // host; otherwise the script would call itself without end. The script then returns false,
    // which settles 'Outer.', so the host sees 'Inner.' alone.
    runtime->report(BrevastolError(QStringLiteral("Outer.")));
    EXPECT_EQ(logged, QStringList{QStringLiteral("error script")});
    ASSERT_EQ(handedOn.size(), 1);
    EXPECT_EQ(handedOn.first().englishMessage(), QStringLiteral("Inner."));
}

TEST_F(ApplicationRuntimeTest, TheScriptThatFailedKeepsItsOwnEventAndForm)
{
    // The error script reads its own event but still finds the form of the script that failed, and
    // it then overwrites form. That assignment must not reach the script that is waiting for
    // fail() to return.
    scripts.insert(QStringLiteral("app/app.onError.js"),
                   QStringLiteral("log('inside: ' + event.name + ' ' + typeof form); form = 'changed'; return false;"));
    const auto runtime = makeRuntime();
    runtime->prepare();
    ApplicationRuntime *raw = runtime.get();
    runtime->script().defineFunction(QStringLiteral("fail"), [raw](NativeCall &call) {
        raw->report(BrevastolError(QStringLiteral("Failed inside.")));
        return call.undefined();
    });
    // fail() reports in the middle of a running script. The error script sees event.name 'onError'
    // and a string in form; once it is over, both globals are put back, so the last expression
    // still gives 'onClick / the form'.
    EXPECT_EQ(evaluated(*runtime, QStringLiteral("event = {name: 'onClick'}; form = 'the form'; fail(); "
                                                 "event.name + ' / ' + form")),
              QStringLiteral("onClick / the form"));
    EXPECT_EQ(logged, QStringList{QStringLiteral("inside: onError string")});
    EXPECT_TRUE(handedOn.isEmpty());
}

TEST_F(ApplicationRuntimeTest, TheErrorScriptSeesTheMessageInTheInterfaceLanguage)
{
    scripts.insert(QStringLiteral("app/app.onError.js"), QStringLiteral("log(event.message); return false;"));
    const auto runtime = makeRuntime();
    runtime->prepare();
    RuntimeText::use(RuntimeText::Language::german);
    // With no restore handler set, requestRestore() answers with an error object. It serves here
    // as an error whose text exists in both languages, and it must not be dereferenced if a
    // handler is present, since a request that is accepted returns nothing.
    runtime->report(*runtime->requestRestore(QStringLiteral("/tmp/backup"), std::nullopt));
    // The language applies to the whole process, so it is set back before the first assertion. A
    // fatal failure leaves the test at once and would otherwise leave later tests running in
    // German.
    RuntimeText::use(RuntimeText::Language::english);
    ASSERT_EQ(logged.size(), 1);
    EXPECT_FALSE(logged.first().startsWith(QStringLiteral("Restoring"))) << logged.first().toStdString();
}

TEST_F(ApplicationRuntimeTest, AProgressDialogNeverOutlivesTheOutermostScript)
{
    const auto runtime = makeRuntime();
    runtime->prepare();
    ApplicationRuntime *raw = runtime.get();
    // The dialog is opened from inside a script through a native function, because its lifetime is
    // tied to the scripts that are running.
    runtime->script().defineFunction(QStringLiteral("openProgress"), [raw](NativeCall &call) {
        raw->progressDialog().show(call.text(0), {{QStringLiteral("maximum"), 10}});
        return call.undefined();
    });
    runtime->script().defineFunction(QStringLiteral("nested"), [raw](NativeCall &call) {
        raw->evaluateScript(QStringLiteral("openProgress('inner');"), QStringLiteral("inner.js"), true);
        // The inner script has ended, but the outer one still runs.
        return call.make(raw->progressDialog().isOpen());
    });
    // Two levels deep: the outer script calls nested(), which runs inner.js, which opens the
    // dialog. The end of inner.js must leave it open, hence 'true'; the end of the outer script
    // closes it, which the checks after this one confirm.
    EXPECT_EQ(evaluated(*runtime, QStringLiteral("nested()")), QStringLiteral("true"));
    EXPECT_FALSE(runtime->progressDialog().isOpen());
    EXPECT_FALSE(fakes.progressPanel->isShown());
    EXPECT_EQ(fakes.progressPanel->paints.last().title, QStringLiteral("inner"));

    EXPECT_THROW(runtime->evaluateScript(QStringLiteral("openProgress('failing'); throw new Error('x');"),
                                         QStringLiteral("fails.js"), true),
                 BrevastolError);
    EXPECT_FALSE(runtime->progressDialog().isOpen());
    // One teardown for the dialog of the nested run and one for the run that threw. The exception
    // path has to close the dialog too, or it would stay on the screen with no script left to
    // close it.
    EXPECT_EQ(fakes.progressPanel->tearDowns, 2);
    EXPECT_FALSE(runtime->isRunningScript());
}

TEST_F(ApplicationRuntimeTest, TheDebuggerPreparesEveryScriptAndKeepsThePlaceOfAFailure)
{
    const auto runtime = makeRuntime();
    const auto debugger = std::make_shared<ScriptDebugger>();
    runtime->debugger = debugger;
    // The debugger is both assigned to the runtime and installed in the script context, and both
    // happen before the first script runs.
    debugger->install(runtime->script());
    EXPECT_EQ(evaluated(*runtime, QStringLiteral("let one = 1;\none + 1")), QStringLiteral("2"));
    EXPECT_TRUE(debugger->namesInScope().contains(QStringLiteral("test.js")));
    EXPECT_FALSE(debugger->whereAmI()) << "a run that ended well forgets where it was";

    EXPECT_THROW(runtime->evaluateScript(QStringLiteral("let two = 2;\nthrow new Error('x');"), QStringLiteral("two.js"),
                                         true),
                 BrevastolError);
    EXPECT_TRUE(debugger->namesInScope().contains(QStringLiteral("two.js")));
    EXPECT_EQ(debugger->whereAmI(), QStringLiteral("two.js:2"));
    EXPECT_FALSE(runtime->isRunningScript());
}

// MARK: The data update

TEST_F(ApplicationRuntimeTest, EachOneOffStepRunsOncePerDatabase)
{
    // event.once() answers true when it ran the step and false when it skipped it. The second call
    // uses the same name with spaces and a line break around it; names are trimmed before they are
    // compared, so the step counts as done and 'twice' is never logged.
    scripts.insert(QStringLiteral("app/app.onDatabaseMigration.js"),
                   QStringLiteral("log(event.name + ' ' + event.fromVersion + '→' + event.toVersion);\n"
                                  "log(String(event.once('1.1 add an item', () => { const r = database.Item.create(); "
                                  "r.name = 'added'; r.save(); })));\n"
                                  "log(String(event.once('  1.1 add an item\\n', () => log('twice'))));\n"));
    {
        // The session is opened with an update from version 1 to 2 pending. The inner block
        // destroys this runtime before the file is opened a second time, as on a real restart.
        const auto runtime = makeRuntime(openSession(1, 2));
        runtime->start();
    }
    // The note about the one-off step comes before 'true' because once() writes it before it
    // returns, and the script logs the returned value afterwards.
    EXPECT_EQ(logged, (QStringList{QStringLiteral("onDatabaseMigration 1→2"), QStringLiteral("One-off data update ran: “1.1 add an item”."),
                                   QStringLiteral("true"), QStringLiteral("false")}));
    // Three things have to be in the database after success: the new data version, the trimmed
    // name of the step, and the record the step created.
    EXPECT_EQ(dataVersion(), QStringLiteral("2"));
    EXPECT_EQ(appliedUpdates(), QSet<QString>{QStringLiteral("1.1 add an item")});
    EXPECT_EQ(itemCount(), 1);

    // The next start runs the script again, with nothing pending, and skips the step.
    logged.clear();
    {
        // The data version is already 2, so the event reports 2→2. The script runs all the same,
        // and it is the stored step name that keeps the item from being created again; without it
        // there would be two.
        const auto runtime = makeRuntime(DatabaseSession::open(path, itemSchema(2)));
        runtime->start();
    }
    EXPECT_EQ(logged, (QStringList{QStringLiteral("onDatabaseMigration 2→2"), QStringLiteral("false"), QStringLiteral("false")}));
    EXPECT_EQ(itemCount(), 1);
    EXPECT_EQ(dataVersion(), QStringLiteral("2"));
}

TEST_F(ApplicationRuntimeTest, AFailedDataUpdateKeepsNothingAndRunsAgainNextTime)
{
    scripts.insert(QStringLiteral("app.onDatabaseMigration.js"),
                   QStringLiteral("event.once('first', () => { const r = database.Item.create(); r.name = 'one'; r.save(); });\n"
                                  "event.once('second', () => { const r = database.Item.create(); r.name = 'two'; r.save(); });\n"
                                  "\n"
                                  "throw new Error('prices are missing');\n"));
    const auto runtime = makeRuntime(openSession(1, 2));
    try {
        runtime->prepare();
        ADD_FAILURE() << "the failed update was not reported";
    } catch (const BrevastolError &error) {
        EXPECT_EQ(error.englishFormat(), dataUpdateFailure);
        EXPECT_TRUE(error.arguments().first().contains(QStringLiteral("prices are missing")));
        EXPECT_EQ(error.scriptFile(), QStringLiteral("app/app.onDatabaseMigration.js"));
        EXPECT_EQ(error.scriptLine(), 4);
    }
    // A failed update still leaves the runtime prepared, while the version in the database stays
    // at 1 and the update stays pending. The records, the step names and the version have to go
    // back together; a step name that survived would make the next start skip a step whose records
    // are gone.
    EXPECT_TRUE(runtime->isPrepared());
    EXPECT_EQ(itemCount(), 0);
    EXPECT_TRUE(appliedUpdates().isEmpty());
    EXPECT_EQ(dataVersion(), QStringLiteral("1"));
    EXPECT_EQ(runtime->session().pendingDataUpdate(), (DataUpdate{1, 2}));
    // Preparing is not tried again.
    EXPECT_NO_THROW(runtime->prepare());

    // The update is pending at the next start, and both steps run again.
    scripts.insert(QStringLiteral("app.onDatabaseMigration.js"),
                   scripts.value(QStringLiteral("app.onDatabaseMigration.js")).replace(QStringLiteral("throw"), QStringLiteral("//")));
    logged.clear();
    // The throw has become a comment, so this run reaches its end. The script logs nothing itself;
    // the two log entries are the notes for the steps 'first' and 'second', which shows that
    // neither was remembered from the failed attempt.
    const auto again = makeRuntime(DatabaseSession::open(path, itemSchema(2)));
    again->prepare();
    EXPECT_EQ(logged.size(), 2);
    EXPECT_EQ(itemCount(), 2);
    EXPECT_EQ(dataVersion(), QStringLiteral("2"));
}

TEST_F(ApplicationRuntimeTest, AOneOffStepNeedsAName)
{
    // The name consists of spaces and a line break, so nothing is left after trimming. An empty
    // name could not be told apart from another one, so the step is refused.
    scripts.insert(QStringLiteral("app/app.onDatabaseMigration.js"), QStringLiteral("event.once(' \\n ', () => {});"));
    const auto runtime = makeRuntime();
    try {
        runtime->prepare();
        ADD_FAILURE() << "a nameless step was run";
    } catch (const BrevastolError &error) {
        // The refusal is raised inside the script and reaches the caller the way any other failure
        // of the update does: the fixed sentence as the format, the reason as its argument.
        EXPECT_EQ(error.englishFormat(), dataUpdateFailure);
        EXPECT_EQ(error.arguments(),
                  QStringList{QStringLiteral("A one-off update needs a name — `event.once(\"1.1 — fill the new field\", …)`.")});
    }
}

TEST_F(ApplicationRuntimeTest, WhichDataUpdateScriptCounts)
{
    // The script is never run here. hasDataUpdateScript() is static and decides from the map of
    // scripts alone: the name in the app folder goes before the bare one, and a text of nothing
    // but white space counts as no script.
    const QString text = QStringLiteral("log('ran')");
    const struct {
        QMap<QString, QString> scripts;
        bool counts;
    } cases[] = {
        {{}, false},
        {{{QStringLiteral("app/app.onDatabaseMigration.js"), text}}, true},
        {{{QStringLiteral("app.onDatabaseMigration.js"), text}}, true},
        {{{QStringLiteral("app/app.onDatabaseMigration.js"), QStringLiteral(" \n\t")}}, false},
        // A blank script in the app folder switches off the bare one.
        {{{QStringLiteral("app/app.onDatabaseMigration.js"), QStringLiteral("\n")}, {QStringLiteral("app.onDatabaseMigration.js"), text}},
         false},
    };
    for (const auto &each : cases)
        EXPECT_EQ(ApplicationRuntime::hasDataUpdateScript(each.scripts), each.counts) << each.scripts.keys().join(',').toStdString();
}

TEST_F(ApplicationRuntimeTest, WithoutADataUpdateScriptAPendingUpdateIsOnlyRecorded)
{
    // Two versions are pending, 1 to 3. With no script to run, preparing writes 3 straight away
    // without stopping at 2, so that a data update script added later is not told about a step
    // that is long past.
    const auto runtime = makeRuntime(openSession(1, 3));
    runtime->prepare();
    EXPECT_EQ(dataVersion(), QStringLiteral("3"));
    EXPECT_FALSE(runtime->session().pendingDataUpdate());
}

TEST_F(ApplicationRuntimeTest, AClientOfAServerRunsNoDataUpdate)
{
    scripts.insert(QStringLiteral("app/app.onDatabaseMigration.js"),
                   QStringLiteral("event.once('fill', () => { const r = database.Item.create(); r.save(); });"));
    const auto runtime = makeRuntime(openSession(1, 2));
    // This has to be set before prepare(), which is where the data update would run. The script's
    // step would add an item and log a note, so the empty results below show that the script was
    // not run at all.
    runtime->runsDataUpdate = false;
    runtime->prepare();
    EXPECT_EQ(itemCount(), 0);
    EXPECT_TRUE(appliedUpdates().isEmpty());
    EXPECT_TRUE(logged.isEmpty());
}

// MARK: Quitting and stopping

TEST_F(ApplicationRuntimeTest, OnlyFalseFromTheQuitScriptRefusesToQuit)
{
    // The boolean false is the one answer that refuses. Values that are merely false-like, such as
    // 0, let the application quit, and so does a script that throws, since a broken quit script
    // must not lock the user in.
    const struct {
        std::optional<QString> quitScript;
        bool mayQuit;
        int reported;
    } cases[] = {
        {std::nullopt, true, 0},
        {QStringLiteral("return false;"), false, 0},
        {QStringLiteral("return true;"), true, 0},
        {QStringLiteral("return 'no';"), true, 0},
        {QStringLiteral("return 0;"), true, 0},
        {QStringLiteral("throw new Error('cannot decide');"), true, 1},
    };
    for (const auto &each : cases) {
        // The scripts carry over from one round to the next, so the old one is removed first; the
        // case without a script would otherwise depend on the order of the table.
        scripts.remove(QStringLiteral("app/app.onQuit.js"));
        if (each.quitScript)
            scripts.insert(QStringLiteral("app/app.onQuit.js"), *each.quitScript);
        handedOn.clear();
        const auto runtime = makeRuntime();
        runtime->prepare();
        EXPECT_EQ(runtime->mayQuit(), each.mayQuit) << each.quitScript.value_or(QStringLiteral("(none)")).toStdString();
        EXPECT_EQ(runtime->confirmQuit(), each.mayQuit);
        // mayQuit() and confirmQuit() each run the quit script, so a script that throws is
        // reported twice: 2 × 1 = 2.
        EXPECT_EQ(handedOn.size(), 2 * each.reported);
    }
}

TEST_F(ApplicationRuntimeTest, QuittingAsksAboutEveryWindowWithAnUnsavedRecord)
{
    const auto runtime = makeRuntime();
    runtime->prepare();
    // A note without its required text cannot be saved; an item can.
    const RecordPointer note = runtime->session().create(QStringLiteral("Note"));
    const RecordPointer item = runtime->session().create(QStringLiteral("Item"));
    item->setStoredValue(SQLiteValue::text(QStringLiteral("saved on quitting")), QStringLiteral("name"));
    runtime->openForm(QStringLiteral("Notes"), note);
    runtime->openForm(QStringLiteral("Main"), item);

    // Answers are given by button position, counted from 0: 1 is 'Keep Editing', 0 is 'Close and
    // Lose It'.
    fakes.dialogs->answerWithButton(1);
    EXPECT_FALSE(runtime->confirmQuit());
    ASSERT_EQ(fakes.dialogs->requests.size(), 1);
    // A reference into the request list. It is read completely before the second question below,
    // because appending to the list may move its elements.
    const AlertRequest &question = fakes.dialogs->requests.first();
    EXPECT_EQ(question.style, AlertRequest::Style::warning);
    EXPECT_EQ(question.message, QStringLiteral("This Note could not be saved."));
    EXPECT_TRUE(question.informativeText.endsWith(QStringLiteral("\n\nClosing now loses what you have typed.")))
        << question.informativeText.toStdString();
    EXPECT_EQ(question.buttons, (QStringList{QStringLiteral("Close and Lose It"), QStringLiteral("Keep Editing")}));
    // Escape stands for 'Keep Editing', so dismissing the question by reflex loses nothing.
    EXPECT_EQ(question.escapeButton, 1);
    // Refusing once keeps both windows, including the one whose record gave no trouble, and the
    // note is still a new record that can be edited.
    EXPECT_EQ(runtime->openForms().size(), 2);
    EXPECT_TRUE(note->isNew);

    fakes.dialogs->answerWithButton(0);
    EXPECT_TRUE(runtime->confirmQuit());
    // Each attempt to quit asked once, about the note. The item's window added no question, since
    // its record was saved.
    EXPECT_EQ(fakes.dialogs->requests.size(), 2);
    EXPECT_EQ(fakes.dialogs->unscripted, 0);
    EXPECT_FALSE(item->hasUnsavedChanges());
    EXPECT_EQ(itemCount(), 1);
    // Closing and losing it forgot the new note.
    SQLiteConnection connection(path);
    EXPECT_EQ(connection.scalar(QStringLiteral("SELECT count(*) FROM \"Note\"")).integerValue(), 0);
}

TEST_F(ApplicationRuntimeTest, StopClosesEveryWindowWithoutAskingAndReleasesTheSession)
{
    // A weak pointer watches the session without keeping it alive. It is declared outside the
    // block so that it can still be asked after the runtime and the records made from the session
    // are gone.
    std::weak_ptr<DatabaseSession> session;
    {
        auto runtime = makeRuntime();
        session = runtime->sharedSession();
        runtime->prepare();
        int finished = 0;
        runtime->didFinishHandler = [&finished] { ++finished; };
        runtime->openForm(QStringLiteral("Main"));
        runtime->openForm(QStringLiteral("Main"));
        const RecordPointer note = runtime->session().create(QStringLiteral("Note"));
        runtime->openForm(QStringLiteral("Notes"), note);
        runtime->showAboutWindow();
        runtime->showBackupWindow();
        // Three form windows; the about and backup windows are counted separately, and stop() has
        // to close them as well.
        EXPECT_EQ(fakes.windows->openWindowCount(), 3);

        runtime->stop();
        EXPECT_EQ(fakes.windows->openWindowCount(), 0);
        EXPECT_TRUE(runtime->openForms().isEmpty());
        EXPECT_TRUE(runtime->windowControllers().isEmpty());
        EXPECT_FALSE(fakes.auxiliaryWindows->isOpen(AuxiliaryWindow::about));
        EXPECT_FALSE(fakes.auxiliaryWindows->isOpen(AuxiliaryWindow::backups));
        // Nothing was asked, and the unsaved note was neither saved nor lost.
        EXPECT_TRUE(fakes.dialogs->requests.isEmpty());
        EXPECT_TRUE(note->isNew);
        // The fake host still lists windows that have been closed, so the form behind each can be
        // checked after the stop.
        for (const auto &window : fakes.windows->windows())
            EXPECT_TRUE(window.form->isClosed());
        // Stopping is closing by hand as far as the end of the application goes.
        fakes.mainLoop->runPending();
        // The end is not announced inside stop(). A check is left with the main loop, and the
        // handler is called once when that check runs and finds no window open.
        EXPECT_EQ(finished, 1);
        // A runtime that was stopped can open a form again. The second stop() leaves another check
        // in the main loop, which is deliberately not run before the block ends and the runtime is
        // destroyed.
        runtime->openForm(QStringLiteral("Main"));
        runtime->stop();
    }
    // The last-window check of a runtime that is gone does nothing.
    EXPECT_EQ(fakes.mainLoop->runPending(), 1);
    EXPECT_TRUE(session.expired());
}

TEST_F(ApplicationRuntimeTest, StopEndsAModalRunWithoutItsResult)
{
    const auto runtime = makeRuntime();
    runtime->prepare();
    // The action is carried out while the modal run is waiting, so stop() is called from inside
    // openForm(), before that call has returned.
    fakes.windows->modalActions.append([&](FakeFormWindowHost &, const QUuid &) { runtime->stop(); });
    // The modal run ends, and with it the call that opened the form.
    EXPECT_EQ(runtime->openForm(QStringLiteral("Dialog")), FormValue());
    // The run ended because it was told to, not because the fake gave up waiting. Without a
    // stopModal, openForm() would never return to its caller in a real application.
    EXPECT_EQ(fakes.windows->modalRunsTimedOut, 0);
    EXPECT_TRUE(fakes.windows->calls.contains(QStringLiteral("stopModal Dialog")));
    EXPECT_TRUE(runtime->openForms().isEmpty());
}

// MARK: Windows

TEST_F(ApplicationRuntimeTest, AModalFormAnswersWhenItsWindowCloses)
{
    const auto runtime = makeRuntime();
    runtime->prepare();
    // Runs while openForm() below is waiting. The result is set before the window is closed,
    // because closing ends the wait and openForm() then returns what the form holds.
    fakes.windows->modalActions.append([&](FakeFormWindowHost &host, const QUuid &windowId) {
        EXPECT_TRUE(host.isRunningModal());
        const std::shared_ptr<FormInstance> dialog = runtime->openForms().last();
        EXPECT_EQ(dialog->id(), windowId);
        dialog->setResult(42);
        runtime->closeWindow(*dialog);
    });
    EXPECT_EQ(runtime->openForm(QStringLiteral("Dialog")), FormValue(42));
    // The modal run is stopped before the window is closed, and the form was created and presented
    // before the run began. The list fixes this order for a form that opens, waits and answers.
    EXPECT_EQ(fakes.windows->calls, (QStringList{QStringLiteral("create Dialog"), QStringLiteral("present Dialog"),
                                                 QStringLiteral("runModal Dialog"), QStringLiteral("stopModal Dialog"),
                                                 QStringLiteral("close Dialog")}));
    EXPECT_EQ(fakes.windows->modalRunsTimedOut, 0);
    // A script closed it, so this ends nothing.
    EXPECT_EQ(fakes.mainLoop->pendingCount(), 0);

    // The user closing it answers nothing; a document form answers at once.
    fakes.windows->modalActions.append([](FakeFormWindowHost &host, const QUuid &windowId) { host.userCloses(windowId); });
    // No result was set, so the answer is the empty value. 'Main' gives the same value for another
    // reason: it does not wait, so there can be no result yet when openForm() returns.
    EXPECT_EQ(runtime->openForm(QStringLiteral("Dialog")), FormValue());
    EXPECT_EQ(runtime->openForm(QStringLiteral("Main")), FormValue());
    // And from a script, a modal form's answer comes back as the value of forms.open.
    fakes.windows->modalActions.append([&](FakeFormWindowHost &, const QUuid &) {
        runtime->openForms().last()->setResult(QStringLiteral("chosen"));
        runtime->closeWindow(*runtime->openForms().last());
    });
    EXPECT_EQ(evaluated(*runtime, QStringLiteral("forms.open('Dialog')")), QStringLiteral("chosen"));
}

TEST_F(ApplicationRuntimeTest, OpeningFailsForUnknownFormsAndRecordsOfAnotherTable)
{
    const auto runtime = makeRuntime();
    runtime->prepare();
    const RecordPointer item = runtime->session().create(QStringLiteral("Item"));
    // Names are matched exactly, including upper and lower case: 'main' is unknown, though near
    // enough for a suggestion, as is 'Mian' with two letters swapped. 'Warehouse' resembles
    // nothing, so the sentence ends without a guess. In the last case the form exists but the
    // record belongs to another table.
    const struct {
        QString name;
        RecordPointer record;
        QString message;
    } cases[] = {
        {QStringLiteral("Mian"), {}, QStringLiteral("There is no form called “Mian”. Did you mean “Main”?")},
        {QStringLiteral("main"), {}, QStringLiteral("There is no form called “main”. Did you mean “Main”?")},
        {QStringLiteral("Warehouse"), {}, QStringLiteral("There is no form called “Warehouse”.")},
        {QStringLiteral("Notes"), item, QStringLiteral("“Notes” shows a Note, but was given a Item.")},
    };
    for (const auto &each : cases) {
        try {
            runtime->openForm(each.name, each.record);
            ADD_FAILURE() << each.name.toStdString();
        } catch (const BrevastolError &error) {
            EXPECT_EQ(error.englishMessage(), each.message);
        }
    }
    // The checks come before anything is created, so a failed call leaves neither a form in the
    // list nor a window at the host.
    EXPECT_TRUE(runtime->openForms().isEmpty());
    EXPECT_TRUE(fakes.windows->calls.isEmpty());
    // Scripts receive the same sentence as an exception.
    EXPECT_EQ(evaluated(*runtime, QStringLiteral("try { forms.open('Warehouse'); } catch (e) { e.message }")),
              QStringLiteral("There is no form called “Warehouse”."));
}

TEST_F(ApplicationRuntimeTest, TheFrontmostFormIsTheActiveOneElseTheNewest)
{
    const auto runtime = makeRuntime();
    runtime->prepare();
    // With no form open there is no frontmost one, so callers have to be ready for an empty
    // pointer.
    EXPECT_FALSE(runtime->frontmostForm());
    runtime->openForm(QStringLiteral("Main"));
    runtime->openForm(QStringLiteral("Notes"));
    const auto first = runtime->openForms().first();
    const auto second = runtime->openForms().last();
    EXPECT_NE(first->id(), second->id());
    fakes.windows->bringToFront(first->id());
    EXPECT_EQ(runtime->frontmostForm(), first);
    // When another kind of window is active, or none, the form opened last takes its place. That
    // is the second one here, although the first was in front a moment ago.
    fakes.windows->activateNoFormWindow();
    EXPECT_EQ(runtime->frontmostForm(), second);
}

TEST_F(ApplicationRuntimeTest, TheUserClosingTheLastWindowEndsTheApplication)
{
    const auto runtime = makeRuntime();
    runtime->prepare();
    int finished = 0;
    runtime->didFinishHandler = [&finished] { ++finished; };
    runtime->openForm(QStringLiteral("Main"));
    runtime->openForm(QStringLiteral("Main"));
    const QUuid first = runtime->openForms().first()->id();
    const QUuid second = runtime->openForms().last()->id();

    // One of two windows is left, so the check finds the application still in use.
    fakes.windows->userCloses(first);
    fakes.mainLoop->runPending();
    EXPECT_EQ(finished, 0);
    // A script closing the last window on its way to the next one ends nothing.
    runtime->closeWindow(*runtime->openForms().first());
    fakes.mainLoop->runPending();
    EXPECT_EQ(finished, 0);
    runtime->openForm(QStringLiteral("Main"));
    // The user closes the last window, which leaves a check waiting. Whether the application ends
    // is decided when the check runs, not at the moment of closing, and by then another window is
    // open.
    fakes.windows->userCloses(runtime->openForms().first()->id());
    // A window opened before the check runs keeps the application going.
    runtime->openForm(QStringLiteral("Main"));
    fakes.mainLoop->runPending();
    EXPECT_EQ(finished, 0);
    // This time nothing is opened before the check runs, so the handler is called, exactly once
    // over the whole sequence.
    fakes.windows->userCloses(runtime->openForms().first()->id());
    fakes.mainLoop->runPending();
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(fakes.windows->window(first)->isClosed);
    EXPECT_TRUE(fakes.windows->window(second)->isClosed);
}

TEST_F(ApplicationRuntimeTest, AFormOpensWithoutAWindowWhereNoneCanBeMade)
{
    fakes.windows->makesWindows = false;
    const auto runtime = makeRuntime();
    // Waiting would be wrong here: with no window there is nothing the user could close to end the
    // modal run. openForm() returns the empty value at once, yet the form counts as open and has a
    // controller.
    runtime->prepare();
    // A modal form without a window does not wait.
    EXPECT_EQ(runtime->openForm(QStringLiteral("Dialog")), FormValue());
    ASSERT_EQ(runtime->openForms().size(), 1);
    EXPECT_FALSE(runtime->controller(*runtime->openForms().first())->hasWindow());
    runtime->stop();
    EXPECT_TRUE(runtime->openForms().isEmpty());
    // stop() takes the form off the list without asking the host to close a window that was never
    // made.
    EXPECT_FALSE(fakes.windows->calls.contains(QStringLiteral("close Dialog")));
}

// MARK: Menus, the about and backup windows, and requests to the host

TEST_F(ApplicationRuntimeTest, MenuChoicesOfEachKind)
{
    // Menu scripts are stored under the menus folder, while a menu item names its script without
    // it: 'hello.js' is looked up as 'menus/hello.js'. The event carries the title of the chosen
    // item.
    scripts.insert(QStringLiteral("menus/hello.js"),
                   QStringLiteral("log(event.name + ' ' + event.item); const fromMenu = 1; forms.open('Main');"));
    scripts.insert(QStringLiteral("menus/blank.js"), QStringLiteral("  \n"));
    const auto runtime = makeRuntime();
    runtime->prepare();
    runtime->installMenu(QStringLiteral("Shop"));
    ASSERT_EQ(fakes.menus->installations.size(), 1);
    EXPECT_EQ(fakes.menus->installations.first().applicationName, QStringLiteral("Shop"));
    EXPECT_EQ(fakes.menus->installations.first().menuBar, runtime->menuBar());

    // Builds an item that is not part of the installed menu bar. Choosing acts on the item handed
    // over, so it needs a title and a kind and no place in a menu.
    const auto item = [](const QString &title, MenuItemKind kind) {
        MenuItem made;
        made.title = title;
        made.kind = std::move(kind);
        return made;
    };
    fakes.menus->choose(item(QStringLiteral("Say Hello"), MenuItemKind::script(QStringLiteral("hello.js"))));
    EXPECT_EQ(logged, QStringList{QStringLiteral("onSelect Say Hello")});
    EXPECT_EQ(runtime->openForms().size(), 1);
    // A blank script and a missing one both do nothing. The single handed-on error counted further
    // down comes from the unknown form, which shows that neither of these two was reported.
    fakes.menus->choose(item(QStringLiteral("Nothing"), MenuItemKind::script(QStringLiteral("blank.js"))));
    fakes.menus->choose(item(QStringLiteral("Missing"), MenuItemKind::script(QStringLiteral("missing.js"))));
    EXPECT_EQ(logged.size(), 1);

    fakes.menus->choose(item(QStringLiteral("Notes"), MenuItemKind::openForm(QStringLiteral("Notes"))));
    EXPECT_EQ(runtime->openForms().last()->definition().name, QStringLiteral("Notes"));
    // There is no script here to catch the failure, so it must not escape from the menu choice; it
    // is reported and reaches the host as an ordinary error.
    fakes.menus->choose(item(QStringLiteral("Stock"), MenuItemKind::openForm(QStringLiteral("Warehouse"))));
    ASSERT_EQ(handedOn.size(), 1);
    EXPECT_EQ(handedOn.first().englishMessage(), QStringLiteral("There is no form called “Warehouse”."));

    // The name and text are set after the menu was installed and still appear in the about window,
    // since they are read when the window opens.
    runtime->setApplicationName(QStringLiteral("Shop"));
    runtime->applicationAboutText = QStringLiteral("For shops.");
    fakes.menus->choose(item(QStringLiteral("About"), MenuItemKind::system(SystemMenuAction::about)));
    // Choosing the same window twice brings the open one to the front instead of making a second.
    fakes.menus->choose(item(QStringLiteral("About"), MenuItemKind::system(SystemMenuAction::about)));
    fakes.menus->choose(item(QStringLiteral("Backups"), MenuItemKind::system(SystemMenuAction::backups)));
    EXPECT_EQ(fakes.auxiliaryWindows->calls,
              (QStringList{QStringLiteral("openAbout"), QStringLiteral("front about"), QStringLiteral("openBackups")}));
    ASSERT_TRUE(fakes.auxiliaryWindows->about);
    EXPECT_EQ(fakes.auxiliaryWindows->about->name, QStringLiteral("Shop"));
    EXPECT_EQ(fakes.auxiliaryWindows->about->aboutText, QStringLiteral("For shops."));
    EXPECT_EQ(fakes.auxiliaryWindows->about->dataModelVersion, 1);
}

TEST_F(ApplicationRuntimeTest, AMenuScriptChosenDuringAScriptLeavesItsGlobalsAlone)
{
    // The menu script writes to form without declaring it, so it changes the global that the
    // script already running is using.
    scripts.insert(QStringLiteral("menus/inner.js"), QStringLiteral("form = 'menu form';"));
    const auto runtime = makeRuntime();
    runtime->prepare();
    runtime->installMenu(QStringLiteral("Shop"));
    FakeMenuInstaller *menus = fakes.menus.get();
    runtime->script().defineFunction(QStringLiteral("chooseMenu"), [menus](NativeCall &call) {
        MenuItem inner;
        inner.title = QStringLiteral("Inner");
        inner.kind = MenuItemKind::script(QStringLiteral("inner.js"));
        menus->choose(inner);
        return call.undefined();
    });
    // chooseMenu() runs the menu script, with its own event, in the middle of this one. Both
    // globals must be back when it returns, so the result is 'onClick outer' and not 'onSelect
    // menu form'.
    EXPECT_EQ(evaluated(*runtime, QStringLiteral("event = {name: 'onClick'}; form = 'outer'; chooseMenu(); "
                                                 "event.name + ' ' + form")),
              QStringLiteral("onClick outer"));
}

TEST_F(ApplicationRuntimeTest, RestoreAndEncryptionWaitForTheCurrentEvent)
{
    const auto runtime = makeRuntime();
    runtime->prepare();
    // Without a handler the request is refused. The refusal is returned, not thrown, so the result
    // has to be read the other way round: a value means refused, no value means accepted.
    const auto restoreRefused = runtime->requestRestore(QStringLiteral("/backups/one"), std::nullopt);
    ASSERT_TRUE(restoreRefused);
    EXPECT_EQ(restoreRefused->englishMessage(),
              QStringLiteral("Restoring is only possible in a built application, where the whole of it can be closed "
                             "and opened again around the change."));
    const auto encryptionRefused = runtime->requestEncryption(true);
    ASSERT_TRUE(encryptionRefused);
    EXPECT_TRUE(encryptionRefused->englishMessage().startsWith(QStringLiteral("Encrypting is only possible")));

    QStringList asked;
    runtime->restoreHandler = [&asked](const QString &location, const std::optional<QString> &password) {
        asked.append(location + QLatin1Char(' ') + password.value_or(QStringLiteral("-")));
    };
    runtime->encryptionHandler = [&asked](bool encrypt) { asked.append(encrypt ? QStringLiteral("encrypt") : QStringLiteral("decrypt")); };
    // Both requests are accepted, but the handlers are not called yet. The change closes and
    // reopens the whole application, which cannot happen while a script or a click is still being
    // handled.
    EXPECT_FALSE(runtime->requestRestore(QStringLiteral("/backups/one"), QStringLiteral("pw")));
    EXPECT_FALSE(runtime->requestEncryption(false));
    // A restore chosen in the backup window closes it first.
    runtime->showBackupWindow();
    fakes.auxiliaryWindows->restore(QStringLiteral("/backups/two"));
    EXPECT_FALSE(fakes.auxiliaryWindows->isOpen(AuxiliaryWindow::backups));
    EXPECT_TRUE(asked.isEmpty());
    // The waiting requests are carried out in the order they were made. The restore from the
    // backup window comes last and has no password, shown here as '-'.
    fakes.mainLoop->runPending();
    EXPECT_EQ(asked, (QStringList{QStringLiteral("/backups/one pw"), QStringLiteral("decrypt"), QStringLiteral("/backups/two -")}));

    // The data bridge reaches the same requests and the host's encryption state.
    EXPECT_FALSE(runtime->bridge().encryptionState());
    // The handler is set after the bridge was made and still takes effect, so the bridge asks for
    // it at the time of the call.
    runtime->encryptionState = [] { return true; };
    EXPECT_TRUE(runtime->bridge().encryptionState());
    EXPECT_FALSE(runtime->bridge().restoreRequest(QStringLiteral("/backups/three"), std::nullopt));
}

TEST_F(ApplicationRuntimeTest, DeclaredVariablesAndFilePanelsReachTheScripts)
{
    const auto runtime = makeRuntime();
    // The variables are declared before prepare(), which puts them into the script context.
    // Default values are written as text and converted by kind: '3' becomes the number 3, 'hello'
    // stays text.
    runtime->applicationVariables = {
        VariableDeclaration(QUuid::createUuid(), QStringLiteral("greeting"), VariableKind::text, QStringLiteral("hello")),
        VariableDeclaration(QUuid::createUuid(), QStringLiteral("count"), VariableKind::number, QStringLiteral("3")),
    };
    runtime->prepare();
    EXPECT_EQ(evaluated(*runtime, QStringLiteral("JSON.stringify(application.variable)")),
              QStringLiteral(R"({"count":3,"greeting":"hello"})"));
    EXPECT_EQ(evaluated(*runtime, QStringLiteral("application.bundleIdentifier")), QStringLiteral("com.example.RuntimeTests"));
    // The forms prelude fills the `forms` the transfer prelude made.
    EXPECT_EQ(evaluated(*runtime, QStringLiteral("typeof forms.open")), QStringLiteral("function"));

    // One answer is provided for two panels. The first takes it; the second finds none left, which
    // stands for a cancelled panel, and the script gets no value.
    fakes.dialogs->fileAnswers = {QStringLiteral("/picked/list.csv")};
    EXPECT_EQ(evaluated(*runtime, QStringLiteral("files.chooseOpen({ message: 'Which list?', extensions: ['csv'] })")),
              QStringLiteral("/picked/list.csv"));
    EXPECT_EQ(evaluated(*runtime, QStringLiteral("files.chooseSave({ name: 'copy.csv' })")), QStringLiteral("(none)"));
    ASSERT_EQ(fakes.dialogs->fileRequests.size(), 2);
    // The script's options arrive in the request: the message and extensions that were given, and
    // no suggested name, since the script gave none.
    EXPECT_EQ(fakes.dialogs->fileRequests[0], (FilePanelRequest{FilePanelRequest::Kind::open, QStringLiteral("Which list?"),
                                                                std::nullopt, {QStringLiteral("csv")}}));
    EXPECT_EQ(fakes.dialogs->fileRequests[1].name, QStringLiteral("copy.csv"));
}

} // namespace
} // namespace brevastol::test
