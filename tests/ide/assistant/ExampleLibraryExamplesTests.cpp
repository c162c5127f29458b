// The two examples as they ship inside the program: copied out, counted against their
// rows, checked as the build checks them, built and run in the real player.
#include "../../Forms/Views/PixelTesting.h"
#include "CannedHttpServer.h"
#include "FakeApplicationDialogs.h"
#include "TestSupport.h"
#include "assistant/ExampleLibrary.h"
#include "assistant/ProjectReview.h"

#include "Data/DatabaseSession.h"
#include "Data/Queries/Query.h"
#include "Schema/Relationship.h"
#include "SQLite/SQLiteValue.h"
#include "FormModel/FormDefinition.h"
#include "FormModel/FormEvent.h"
#include "FormModel/FormObject.h"
#include "FormModel/Lists/RowAction.h"
#include "Forms/Application/ApplicationRuntime.h"
#include "Forms/Application/WindowSystem.h"
#include "Forms/FormWindows/FormInstance.h"
#include "Forms/Views/FormWindows/FormWindow.h"
#include "Forms/Views/FormWindows/FormWindows.h"
#include "Kit/LookColors.h"
#include "Player/PlayerHost.h"
#include "Player/RunMessage.h"
#include "Player/Views/PlayerDesk.h"
#include "Project/BrevastolProject.h"
#include "ScriptTooling/ScriptNameCheck.h"
#include "Support/BrevastolError.h"
#include "Support/DesktopHost.h"
#include "Support/Views/WidgetDesktopHost.h"
#include "Transfer/SampleData/SampleData.h"
#include "Support/RuntimeText.h"
#include "build/BuildPipeline.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QTest>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>

#include <csignal>

using namespace brevastol;
using namespace brevastol::test;

namespace {

// Finds an example by its resource name. A reference has no empty value to hand back, so a name
// that matches nothing throws, and callers use the result without checking it.
const ExampleLibrary::Example &example(const QString &resource)
{
    for (const ExampleLibrary::Example &example : ExampleLibrary::examples()) {
        if (example.resource == resource)
            return example;
    }
    throw BrevastolError(QStringLiteral("No example %@."), {resource});
}

// Every script's names against the data model, as the build's name check reads them;
// only problems that would make a script fail count.
QStringList nameProblems(const BrevastolProject &project)
{
    QStringList found;
    // Collects one line for each problem that is not a warning, with the script's path in front,
    // so that a failed comparison with an empty list shows which script to open.
    const auto check = [&](const QString &path, const QString &text) {
        for (const ScriptNameCheck::Problem &problem : ScriptNameCheck::problems(text, project.schema)) {
            if (!problem.isWarning)
                found.append(path + QStringLiteral(": ") + problem.message);
        }
    };
    // Application scripts are keyed by bare name and get "app/" here; form scripts already carry
    // their folder in the key, as in "forms/Start/…", and are passed on unchanged.
    for (auto script = project.applicationScripts.cbegin(); script != project.applicationScripts.cend(); ++script)
        check(QStringLiteral("app/") + script.key(), script.value());
    for (auto script = project.formScripts.cbegin(); script != project.formScripts.cend(); ++script)
        check(script.key(), script.value());
    return found;
}

// What one run of a built application said, in order of arrival. Messages of other kinds are read
// and dropped.
struct PlayerRun {
    QStringList outputs;
    QStringList failures;
};

// Builds the project as a test build with the real player; the application's program.
QString buildApplication(BrevastolProject &project, const TemporaryFolder &folder)
{
    // Everything the build needs or makes goes below the test's own folder: the folder standing in
    // for the shell's, the install folder and the destination.
    const QString beside = folder.filePath(QStringLiteral("shell"));
    QDir().mkpath(beside);
    // The player is linked into that folder under the name BrevastolPlayer instead of being
    // copied, so the build takes the player program this test was compiled against.
    QFile::link(QStringLiteral(BREVASTOL_PLAYER_PROGRAM), beside + QStringLiteral("/BrevastolPlayer"));
    BuildPipeline pipeline([](const QString &) {}, std::nullopt, project,
                           {beside, folder.filePath(QStringLiteral("installed"))});
    BuildPipeline::Settings settings;
    settings.destination = folder.filePath(QStringLiteral("Build"));
    const BuildPipeline::Result result = pipeline.run(settings);
    // value(0) gives an empty string when the build made no application. The folder listing then
    // does not find the one program wanted, and the expectation below reports it instead of an
    // index running past the end.
    const QString bundle = result.applications.value(0);
    const QStringList programs = QDir(bundle + QStringLiteral("/Contents/MacOS")).entryList(QDir::Files);
    // An EXPECT, because the ASSERT macros of GoogleTest return without a value and so cannot
    // stand in a function that returns a string. The caller therefore gets a path even after a
    // failure here.
    EXPECT_EQ(programs.size(), 1) << bundle.toStdString();
    return bundle + QStringLiteral("/Contents/MacOS/") + programs.value(0);
}

// Runs the application without a screen until it says something beginning with
// `awaited`; its data and logs stay in `folder`.
PlayerRun run(const QString &program, const TemporaryFolder &folder, const QString &awaited)
{
    QProcess process;
    // Starts from the environment of the test process, so library paths and the like carry over,
    // and replaces just the three variables that would bring in a screen or the person's own data.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Two runs given the same folder share their data. The benchmark test depends on this: its
    // second run has to find what the first one stored.
    environment.insert(QStringLiteral("XDG_DATA_HOME"), folder.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_STATE_HOME"), folder.filePath(QStringLiteral("state")));
    process.setProcessEnvironment(environment);
    process.start(program, {QStringLiteral("--report-to-console")});
    EXPECT_TRUE(process.waitForStarted(10000));
    // Declared before the loop and returned even when nothing arrives in time, so the caller's
    // comparison fails and shows whatever was said up to then.
    PlayerRun ran;
    bool said = false;
    // Two minutes for the whole wait, however many lines arrive. The loop also ends as soon as the
    // program does, so a crash at the start does not use up that time.
    const QDeadlineTimer deadline(120000);
    while (!said && !deadline.hasExpired() && process.state() == QProcess::Running) {
        // Waits in steps of a tenth of a second, so the deadline and the state of the process are
        // looked at again even while the application is silent.
        process.waitForReadyRead(100);
        // Takes each complete line that has arrived, including those behind the awaited one, so a
        // failure reported in the same batch is still recorded. A half-written line stays in the
        // buffer until its end comes.
        while (process.canReadLine()) {
            const QByteArray line = process.readLine();
            // readLine keeps the line break, which is cut off before decoding; a last line without
            // one is left whole.
            const RunMessage message = RunMessage::decode(QString::fromUtf8(line.chopped(line.endsWith('\n') ? 1 : 0)));
            if (const RunMessage::Output *output = message.asOutput()) {
                ran.outputs.append(output->text);
                // Once true it stays true, since later lines in the same batch would otherwise
                // reset it. The prefix decides when to stop, and the tests compare the full text
                // afterwards, so a wrong number fails at once instead of after the timeout.
                said = said || output->text.startsWith(awaited);
            }
            if (const RunMessage::Failure *failure = message.asFailure())
                ran.failures.append(failure->message);
        }
    }
    // Asks the program to end and gives it thirty seconds to do so before killing it. Waiting for
    // the end matters where a second run opens the same data folder.
    if (process.state() == QProcess::Running) {
        ::kill(pid_t(process.processId()), SIGTERM);
        if (!process.waitForFinished(30000))
            process.kill();
        process.waitForFinished(5000);
    }
    return ran;
}

} // namespace

TEST(ExampleLibraryExamples, bothArchivesShipInsideTheProgram)
{
    for (const ExampleLibrary::Example &example : ExampleLibrary::examples()) {
        const std::optional<QString> archive = example.archiveURL();
        // An ASSERT, because the next line reads the optional's value. For the resource
        // HarbourSupply the path expected there is ":/ide/Examples/HarbourSupply.zip", where the
        // leading colon marks Qt's compiled-in resources.
        ASSERT_TRUE(archive.has_value()) << example.resource.toStdString();
        EXPECT_EQ(*archive, QStringLiteral(":/ide/Examples/") + example.resource + QStringLiteral(".zip"));
    }
}

TEST(ExampleLibraryExamples, harbourSupplyCopiedAsCornerShopFitsItsRowAndRunsShowingItsInvoices)
{
    TemporaryFolder folder;
    // The name and identifier differ from the example's own, so the two checks on the settings
    // below would notice a copy that kept the old ones.
    const QString made = ExampleLibrary::makeCopy(example(QStringLiteral("HarbourSupply")), QStringLiteral("Corner Shop"),
                                                  QStringLiteral("com.example.CornerShop"), folder.path());
    BrevastolProject project = BrevastolProject::open(made);
    EXPECT_EQ(project.settings.name, QStringLiteral("Corner Shop"));
    EXPECT_EQ(project.settings.bundleIdentifier, QStringLiteral("com.example.CornerShop"));
    EXPECT_TRUE(project.unreadableFiles.isEmpty());
    EXPECT_EQ(nameProblems(project), QStringList());

    // The row: 7 tables, 11 windows, 7 reports, 79 scripts …
    EXPECT_EQ(project.schema.visibleTables().size(), 7);
    EXPECT_EQ(project.forms.size(), 11);
    EXPECT_EQ(project.reports.size(), 7);
    // The 79 is the sum of both script maps, so moving a script from a form to the application
    // leaves it unchanged, while adding or deleting one means changing the number here.
    EXPECT_EQ(project.applicationScripts.size() + project.formScripts.size(), 79);
    // … every object kind Brevastol has …
    QSet<QString> kinds;
    QSet<QString> listActions;
    for (const FormDefinition &form : project.forms) {
        for (const FormObject &object : form.objects) {
            // Gathered as raw values in a set, so an object kind used many times counts once.
            // Objects without row actions add nothing to the second set.
            kinds.insert(object.kind.rawValue());
            for (const RowAction &action : object.settings.rowActions.value_or(QList<RowAction>()))
                listActions.insert(action.kind.rawValue());
        }
    }
    QSet<QString> everyKind;
    for (const FormObjectKind kind : FormObjectKind::allCases())
        everyKind.insert(kind.rawValue());
    // Equality works in both directions: a kind newly added to allCases() fails this test until
    // the example has an object of that kind.
    EXPECT_EQ(kinds, everyKind);
    // … find and sort, import and export, from the lists and from scripts …
    for (const QString action : {QStringLiteral("find"), QStringLiteral("sort"), QStringLiteral("importRecords"),
                                 QStringLiteral("exportRecords")})
        EXPECT_TRUE(listActions.contains(action)) << action.toStdString();
    EXPECT_FALSE(project.searches.isEmpty());
    // The form scripts are joined into one text and searched for the calls as plain substrings.
    // Application scripts are not part of it, so a call moved there would no longer be found.
    QString allScripts;
    for (const QString &source : project.formScripts)
        allScripts += source;
    for (const QString call : {QStringLiteral(".findDialog("), QStringLiteral(".sortDialog("),
                               QStringLiteral(".importDialog("), QStringLiteral(".exportDialog("),
                               QStringLiteral(".saved("), QStringLiteral("ai.ask(")})
        EXPECT_TRUE(allScripts.contains(call)) << call.toStdString();
    // … translated, and with nothing left for the review but the identifier the copy was given.
    EXPECT_TRUE(project.translations.languages().contains(RuntimeText::Language::german));
    const QList<ProjectReview::Finding> review = ProjectReview::findings(project);
    // The count is asserted first because first() must not be called on an empty list. A single
    // finding also means that a new rule in the review which the example breaks will show up here.
    ASSERT_EQ(review.size(), 1);
    EXPECT_EQ(review.first().id(), QStringLiteral("1|Application · Identifier|The identifier is still the placeholder "
                                                  "“com.example.CornerShop”."));
    {
        // The session lives in a block of its own, so this test lets go of the development
        // database before the project is built and run.
        const std::shared_ptr<DatabaseSession> session = project.openDevelopmentDatabase();
        const QMap<QString, qint64> counts = SampleData::rowCounts(*session, project.schema);
        EXPECT_EQ(counts.value(QStringLiteral("invoices")), 7628);
        EXPECT_EQ(counts.value(QStringLiteral("invoiceLines")), 26730);
        EXPECT_EQ(counts.value(QStringLiteral("customers")), 500);
        EXPECT_EQ(counts.value(QStringLiteral("countries")), 12);
        // Twelve countries, and customers in every one of them.
        const QList<Relationship> links = SampleData::parents(QStringLiteral("customers"), project.schema);
        // Customers have one parent table, the countries. The assertion guards first() below,
        // whose foreign key names the field holding each customer's country.
        ASSERT_EQ(links.size(), 1);
        // A list is enough for the distinct values, as it needs nothing but equality. With 500
        // customers and 12 countries that is at most 6000 comparisons.
        QList<SQLiteValue> used;
        for (const RecordPointer &customer : session->records(Query(QStringLiteral("customers")))) {
            const SQLiteValue country = customer->storedValue(*links.first().foreignKeyField);
            if (!used.contains(country))
                used.append(country);
        }
        EXPECT_EQ(used.size(), 12);
        QStringList names;
        for (const RecordPointer &country : session->records(Query(QStringLiteral("countries"))))
            names.append(country->storedValue(QStringLiteral("name")).textValue().value_or(QString()));
        EXPECT_TRUE(names.contains(QStringLiteral("Norway")) && names.contains(QStringLiteral("Poland")))
            << names.join(u',').toStdString();
    }

    // Waits for the beginning of the sentence and checks its numbers afterwards. They are the
    // counts found above in the development database, now reported by the built application from
    // its own data.
    const PlayerRun shown = run(buildApplication(project, folder), folder, QStringLiteral("Harbour Supply holds"));
    EXPECT_TRUE(shown.outputs.contains(
        QStringLiteral("Harbour Supply holds 7628 invoices with 26730 lines for 500 customers.")))
        << shown.outputs.join(u'\n').toStdString();
    EXPECT_EQ(shown.failures, QStringList());
}

TEST(ExampleLibraryExamples, benchmarkRunsItsMeasurementsAndSaysWhatMoved)
{
    TemporaryFolder folder;
    // The copy is made and opened as in the test above, but here the program is kept in a
    // variable, because it is run twice.
    const QString made = ExampleLibrary::makeCopy(example(QStringLiteral("Benchmark")), QStringLiteral("My Benchmark"),
                                                  QStringLiteral("com.example.MyBenchmark"), folder.path());
    BrevastolProject project = BrevastolProject::open(made);
    EXPECT_EQ(project.settings.name, QStringLiteral("My Benchmark"));
    EXPECT_EQ(nameProblems(project), QStringList());
    EXPECT_TRUE(project.forms.contains(QStringLiteral("Results")));

    const QString program = buildApplication(project, folder);
    // A first run has no earlier medians to compare with, so its sentence can be checked word for
    // word with 0 moved.
    const PlayerRun first = run(program, folder, QStringLiteral("22 measurements"));
    EXPECT_TRUE(first.outputs.contains(QStringLiteral("22 measurements, 0 moved since the last run.")))
        << first.outputs.join(u'\n').toStdString();
    EXPECT_EQ(first.failures, QStringList());
    // The second run compares every median with the first one's.
    const PlayerRun second = run(program, folder, QStringLiteral("22 measurements"));
    // How many medians move depends on how busy the computer is, so the pattern leaves that number
    // open. The anchors and the size check still demand the sentence exactly once, with 22
    // measurements.
    const QStringList said = second.outputs.filter(QRegularExpression(QStringLiteral("^22 measurements, \\d+ moved since the last run\\.$")));
    EXPECT_EQ(said.size(), 1) << second.outputs.join(u'\n').toStdString();
    EXPECT_EQ(second.failures, QStringList());
}

namespace {

// The built application's host in this process with the real widget desk, so that its
// windows can be looked at; with BREVASTOL_GRAB_DIR set they are saved as pictures.
class ExampleWindows : public ::testing::Test {
protected:
    // Starts the host for a built program. It returns without waiting for a window; window() does
    // that. A test that launches more than once resets the host in between, so two hosts do not
    // run side by side.
    void launch(const QString &program)
    {
        // Asks for a fixed font before any window of the application exists, so the pictures do
        // not follow the desktop's default font.
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
        // As the player's own start does: the desktop's clipboard, file manager and sounds.
        WidgetDesktopHost::install();
        // Set before the host is made. The folder belongs to the fixture, so a later launch in the
        // same test finds the data left by the earlier one.
        qputenv("XDG_DATA_HOME", QFile::encodeName(folder.filePath(QStringLiteral("data"))));
        PlayerHost::Desk desk = PlayerDesk::make();
        desk.dialogs = dialogs;
        // The running application's alerts too are answered here, and kept.
        desk.windowSystem = [make = desk.windowSystem, dialogs = dialogs](ApplicationRuntime &runtime,
                                                                          std::function<void()> requestQuit) {
            // Calls the desk's own factory, of which the closure holds a copy. Calling it through
            // the desk instead would reach this closure again and never end.
            WindowSystem system = make(runtime, std::move(requestQuit));
            // Replaces just the dialogs; the windows remain the real widgets, which the cast in
            // window() relies on.
            system.dialogs = dialogs;
            return system;
        };
        // The host runs inside the test process, so an application asking to quit must not take
        // the test with it.
        desk.quit = [](int) {};
        PlayerHost::Environment environment;
        environment.executableFolder = QFileInfo(program).absolutePath();
        environment.arguments = {program};
        environment.logFolder = folder.filePath(QStringLiteral("logs"));
        // The closure keeps a pointer to the fixture and writes into its lists, so the host must
        // be gone before they are. TearDown sees to that.
        environment.write = [this](const RunMessage &message) {
            if (const RunMessage::Output *output = message.asOutput())
                said.append(output->text);
            if (const RunMessage::Failure *failure = message.asFailure())
                failures.append(failure->message);
        };
        host = std::make_unique<PlayerHost>(environment, desk);
        host->launch();
    }

    // The open window of the form, once it is shown.
    QPointer<FormWindow> window(const QString &form)
    {
        // A QPointer turns null by itself when the widget is destroyed, so a caller holding one
        // across a reset of the host is not left with a dangling address.
        QPointer<FormWindow> found;
        const bool shown = QTest::qWaitFor(
            [&] {
                // The runtime may not exist yet while the application is starting. The wait keeps
                // processing events and asks again, for up to a minute.
                if (!host->runtime())
                    return false;
                // An unchecked cast, which holds because launch() takes its window system from the
                // player's widget desk. A desk with other windows would need this line changed.
                const auto windows = std::static_pointer_cast<FormWindows>(host->runtime()->windowSystem().windows);
                // Matches by the form's name. If the same form is open several times, the last one
                // in the list that has a window is returned.
                for (const auto &instance : host->runtime()->openForms()) {
                    if (instance->definition().name == form)
                        found = windows->window(instance->id());
                }
                return !found.isNull();
            },
            60000);
        // On a timeout the first alert is printed too, since an application that stopped at an
        // alert gives its reason there. The caller gets a null pointer, which is why the tests
        // assert the result.
        EXPECT_TRUE(shown) << form.toStdString() << ": " << dialogs->requests.value(0).message.toStdString();
        if (found)
            EXPECT_TRUE(QTest::qWaitForWindowExposed(found));
        return found;
    }

    // Every alert the application showed, and every failure it reported.
    QStringList complaints() const
    {
        QStringList found = failures;
        for (const AlertRequest &request : dialogs->requests)
            found.append(request.message + QLatin1Char(' ') + request.informativeText);
        return found;
    }

    void TearDown() override
    {
        // The host goes first because its write closure fills "said" and "failures", which are
        // declared after it and would otherwise be destroyed before it. This also covers a test
        // that left early through a failed assertion.
        host.reset();
        // The desktop host, the palette and the variable belong to the whole process, so they are
        // undone here and do not carry over into the next test.
        installDesktopHost(nullptr);
        QApplication::setPalette(QPalette());
        qunsetenv("XDG_DATA_HOME");
    }

    TemporaryFolder folder;
    // Shared by the launches of one test, so its requests add up over all of them, as the failures
    // do. Each test gets a fresh fixture and starts with both empty.
    std::shared_ptr<FakeApplicationDialogs> dialogs = std::make_shared<FakeApplicationDialogs>();
    std::unique_ptr<PlayerHost> host;
    QStringList said;
    QStringList failures;
};

// The desk's two appearances: the application's palette, and the dark one of the kit.
const QList<std::pair<QString, QPalette>> &appearances()
{
    // Built at the first call and kept. The name in each pair ends up in the picture's file name,
    // and "light" is also compared with in the test that sets off the scripts.
    static const QList<std::pair<QString, QPalette>> both{{QStringLiteral("light"), LookColors::light().palette()},
                                                           {QStringLiteral("dark"), LookColors::dark().palette()}};
    return both;
}

} // namespace

TEST_F(ExampleWindows, harbourSupplysStartWindowAndBenchmarksResults)
{
    for (const auto &[resource, form, picture] :
         {std::tuple{QStringLiteral("HarbourSupply"), QStringLiteral("Start"), QStringLiteral("example-harbour-supply-start")},
          std::tuple{QStringLiteral("Benchmark"), QStringLiteral("Results"), QStringLiteral("example-benchmark-results")}}) {
        SCOPED_TRACE(resource.toStdString());
        // A new folder for each example, so the second copy and its build do not meet the first.
        TemporaryFolder copyFolder;
        const ExampleLibrary::Example &chosen = example(resource);
        BrevastolProject project = BrevastolProject::open(
            ExampleLibrary::makeCopy(chosen, chosen.name, QStringLiteral("com.example.") + resource, copyFolder.path()));
        const QString program = buildApplication(project, copyFolder);
        for (const auto &[appearance, palette] : appearances()) {
            // Set before the launch, so the windows are created with this palette instead of being
            // recoloured afterwards.
            QApplication::setPalette(palette);
            launch(program);
            const QPointer<FormWindow> shown = window(form);
            ASSERT_TRUE(shown);
            // Lets the event loop run a little longer, so layout and painting that follow the
            // first exposure are in the picture, which is named for instance
            // "example-benchmark-results-dark".
            QTest::qWait(200);
            keepForLooking(shown->grab().toImage(), picture + QLatin1Char('-') + appearance);
            // Closes this application before the next appearance launches its own.
            host.reset();
        }
        // Checked after both appearances, and the lists are not cleared between examples, so a
        // complaint from the first example is reported again with the second.
        EXPECT_TRUE(complaints().isEmpty()) << complaints().join(u'\n').toStdString();
    }
}

TEST_F(ExampleWindows, everyWindowOfHarbourSupplyOpensWithoutAFailure)
{
    TemporaryFolder copyFolder;
    const ExampleLibrary::Example &chosen = example(QStringLiteral("HarbourSupply"));
    BrevastolProject project = BrevastolProject::open(
        ExampleLibrary::makeCopy(chosen, chosen.name, QStringLiteral("com.example.HarbourSupply"), copyFolder.path()));
    const QString program = buildApplication(project, copyFolder);
    for (const auto &[appearance, palette] : appearances()) {
        SCOPED_TRACE(appearance.toStdString());
        QApplication::setPalette(palette);
        launch(program);
        ASSERT_TRUE(window(QStringLiteral("Start")));
        for (auto form = project.forms.cbegin(); form != project.forms.cend(); ++form) {
            SCOPED_TRACE(form.key().toStdString());
            // A sheet shows the first record of its table, as a double click in its list would.
            RecordPointer record;
            // A form without a table is opened with a null record. For the others one record is
            // fetched, and an empty table fails here rather than at first().
            if (form->boundTable) {
                const QList<RecordPointer> records = host->runtime()->session().records(Query(*form->boundTable).limited(1));
                ASSERT_FALSE(records.isEmpty());
                record = records.first();
            }
            // The launch has already opened Start; opening it again would put a second window
            // beside it.
            if (form.key() != QLatin1String("Start"))
                host->runtime()->openForm(form.key(), record);
            // The windows stay open from one turn of the loop to the next. The later steps count
            // on this: they go through the open forms and look up Overview without opening it.
            const QPointer<FormWindow> shown = window(form.key());
            ASSERT_TRUE(shown);
            QTest::qWait(100);
            keepForLooking(shown->grab().toImage(),
                           QStringLiteral("example-harbour-supply-") + form.key() + QLatin1Char('-') + appearance);
        }
        // The scripts are set off in the light pass alone; the dark one opens the windows, turns
        // the pages and takes the pictures.
        if (appearance == QLatin1String("light")) {
            // Then what a click, a keystroke or a choice in each window sets off; only the two
            // buttons that ask the person something first are left to their own tests.
            const QSet<FormEvent> setOff{FormEvent::onClick,        FormEvent::onChanged,  FormEvent::onSelectionChange,
                                         FormEvent::onRowsChanged,  FormEvent::onTimer,    FormEvent::onDateRangeChanged};
            // Marking an invoice paid raises a dialog, and complaints() counts each dialog, so
            // pressing that button here would fail the check at the end.
            const QSet<QString> asking{QStringLiteral("draftReplyButton"), QStringLiteral("markPaidButton")};
            // A copy taken before any script runs. A script may open or close windows, and the
            // shared pointers keep these instances alive until the loop has finished.
            const QList<std::shared_ptr<FormInstance>> windows = host->runtime()->openForms();
            for (const std::shared_ptr<FormInstance> &instance : windows) {
                const QString prefix = QStringLiteral("forms/") + instance->definition().name + QLatin1Char('/');
                for (auto script = project.formScripts.cbegin(); script != project.formScripts.cend(); ++script) {
                    if (!script.key().startsWith(prefix))
                        continue;
                    // Cuts the folder and the three characters of the ending from the key, then
                    // splits at the dot: "forms/Overview/name.event.js" leaves "name" and "event".
                    const QStringList parts = script.key().mid(prefix.size()).chopped(3).split(u'.');
                    const std::optional<FormEvent> event = FormEvent::fromRawValue(parts.value(1));
                    // Passes over keys that do not have two parts, the form's own events, the two
                    // buttons above and events outside the set. The test for an unknown event
                    // stands before the set lookup, which reads the optional.
                    if (parts.size() != 2 || parts.first() == QLatin1String("form") || asking.contains(parts.first())
                        || !event || !setOff.contains(*event))
                        continue;
                    SCOPED_TRACE(script.key().toStdString());
                    host->runtime()->dispatch(*event, *instance, parts.first());
                }
            }
        }
        // The overview's other pages, each with its own objects on it.
        const QPointer<FormWindow> overview = window(QStringLiteral("Overview"));
        ASSERT_TRUE(overview);
        for (const QString page : {QStringLiteral("countries"), QStringLiteral("due"), QStringLiteral("quote")}) {
            // Turns the page through the application's own script interface; for the page "due"
            // the script reads forms.window("Overview").tabs.value = "due";
            host->runtime()->evaluateScript(QStringLiteral("forms.window(\"Overview\").tabs.value = \"%1\";").arg(page),
                                            QStringLiteral("look.js"), false);
            QTest::qWait(100);
            keepForLooking(overview->grab().toImage(),
                           QStringLiteral("example-harbour-supply-Overview-") + page + QLatin1Char('-') + appearance);
        }
        EXPECT_TRUE(complaints().isEmpty()) << complaints().join(u'\n').toStdString();
        // Ends the light application before the dark one starts on the same data folder.
        host.reset();
    }
}


TEST_F(ExampleWindows, theInvoiceSheetDraftsAReplyAndRecordsAPayment)
{
    TemporaryFolder copyFolder;
    const ExampleLibrary::Example &chosen = example(QStringLiteral("HarbourSupply"));
    BrevastolProject project = BrevastolProject::open(
        ExampleLibrary::makeCopy(chosen, chosen.name, QStringLiteral("com.example.HarbourSupply"), copyFolder.path()));
    launch(buildApplication(project, copyFolder));
    ASSERT_TRUE(window(QStringLiteral("Start")));
    ApplicationRuntime &runtime = *host->runtime();

    // An open invoice whose customer wrote something.
    RecordPointer invoice;
    // Takes the first invoice that has a message and is not paid; an empty paid field counts as 0.
    // Searching instead of naming an id keeps the test independent of the order of the sample
    // data.
    for (const RecordPointer &candidate : runtime.session().records(Query(QStringLiteral("invoices")))) {
        if (!candidate->storedValue(QStringLiteral("message")).isNull()
            && candidate->storedValue(QStringLiteral("paid")).integerValue().value_or(0) == 0) {
            invoice = candidate;
            break;
        }
    }
    ASSERT_TRUE(invoice);
    const QString message = invoice->storedValue(QStringLiteral("message")).textValue().value_or(QString());
    runtime.openForm(QStringLiteral("InvoiceSheet"), invoice);
    ASSERT_TRUE(window(QStringLiteral("InvoiceSheet")));
    // The newest form is expected at the end of the list. The name is asserted next, because the
    // clicks below would otherwise go to the wrong form.
    const std::shared_ptr<FormInstance> sheet = runtime.openForms().last();
    ASSERT_EQ(sheet->definition().name, QStringLiteral("InvoiceSheet"));

    // The reply is drafted by the model the application chose, here a service on this computer.
    CannedHttpServer service;
    const QString draft = QStringLiteral("Dear captain, thank you for your note; we will see to it at once.");
    // The answer is queued before the click, since the script's request must find it waiting. It
    // has the shape of a chat completion, with the text at choices, first entry, message, content.
    service.enqueue(CannedAnswer::json(
        {{QStringLiteral("choices"),
          QJsonArray{QJsonObject{{QStringLiteral("message"), QJsonObject{{QStringLiteral("role"), QStringLiteral("assistant")},
                                                                        {QStringLiteral("content"), draft}}}}}}}));
    // Points the application at the local service by script, with "/v1" added to its address, so
    // no outside model is asked.
    runtime.evaluateScript(QStringLiteral("ai.use(\"custom\", { endpoint: \"%1/v1\", model: \"harbour\" });")
                               .arg(service.address()),
                           QStringLiteral("setup.js"), false);
    runtime.dispatch(FormEvent::onClick, *sheet, QStringLiteral("draftReplyButton"));
    // Looked at directly after dispatch, without waiting, so the click must have made its request
    // by the time dispatch returns. One request also rules out a silent second try.
    ASSERT_EQ(service.requests().size(), 1);
    // The customer's words must be in the last message sent, which shows that the draft is asked
    // for with this invoice's text.
    EXPECT_TRUE(service.requests().first().json().value(QStringLiteral("messages")).toArray().last().toObject()
                    .value(QStringLiteral("content")).toString().contains(message));
    EXPECT_EQ(sheet->value(QStringLiteral("reply")).toText(), draft);

    // Marking it paid asks how, and the payment it records marks the invoice paid.
    const qint64 payments = runtime.session().count(Query(QStringLiteral("payments")));
    runtime.dispatch(FormEvent::onClick, *sheet, QStringLiteral("markPaidButton"));
    // The requests are counted from the launch on, so exactly one also means that drafting the
    // reply raised no dialog.
    ASSERT_EQ(dialogs->requests.size(), 1);
    EXPECT_EQ(dialogs->requests.first().buttons.value(0), QStringLiteral("Bank transfer"));
    EXPECT_EQ(runtime.session().count(Query(QStringLiteral("payments"))), payments + 1);
    // Reads the invoice again by its id, because the record fetched before the click need not show
    // what was written since.
    EXPECT_EQ(runtime.session().find(QStringLiteral("invoices"), invoice->id())->storedValue(QStringLiteral("paid")),
              SQLiteValue::integer(1));
    // Looks at the failures alone; complaints() would also count the payment question, which is
    // expected here.
    EXPECT_TRUE(failures.isEmpty()) << failures.join(u'\n').toStdString();
}
