/*
 * Drives the build pipeline against a small sample project in temporary folders and compares what
 * it reports and leaves on disk: error sentences, progress lines, bundles, archives, the schema
 * snapshot and the build number. Whole builds go through the local build() helper, which turns a
 * thrown BrevastolError into a value, so a test can still look at the lines and the project after
 * a failure. The sample project starts at build number 34; a project refused by the checks stays
 * there, while a build that gets past them raises it to 35. Changes to the shared logger level and
 * to the user's data folder must be undone.
 */
#include "BuildTestSupport.h"

#include "Client/ClientSelfUpdate.h"
#include "Data/DatabaseSession.h"
#include "Player/ApplicationPayload.h"
#include "Support/BrevastolError.h"
#include "Support/BrevastolVersion.h"
#include "Support/Logbook.h"
#include "build/BundleArchive.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QXmlStreamReader>
#include <QScopeGuard>
#include <algorithm>
#include <cmath>
#include <limits>

using namespace brevastol;
using namespace brevastol::test;

namespace {

using Product = BuildPipeline::Product;

// After build(), result is set when the run returned and error when it threw a BrevastolError,
// never both. The lines gathered up to that moment are kept either way. A test has to rule out an
// error before it reads through result, because dereferencing an empty optional is undefined.
struct Build {
    QStringList lines;
    std::optional<BuildPipeline::Result> result;
    std::optional<BrevastolError> error;
};

// The project is taken by reference because a run changes it: tests read the raised build number
// from their own object afterwards. Exceptions of other types are not caught here.
Build build(BrevastolProject &project, const BuildPipeline::ShellFolders &shell, BuildPipeline::Settings settings)
{
    Build outcome;
    // The callback writes into outcome by reference, so outcome is declared before the pipeline
    // and is destroyed after it.
    BuildPipeline pipeline([&outcome](const QString &line) { outcome.lines.append(line); }, std::nullopt, project,
                           shell);
    try {
        outcome.result = pipeline.run(settings);
    } catch (const BrevastolError &error) {
        outcome.error = error;
    }
    return outcome;
}

// An empty product list is left for the pipeline to resolve: the layout test names none and gets
// the single application Notes.app. Kind, package and signing keep their defaults, which the log
// line test spells out as test, none and ad-hoc.
BuildPipeline::Settings testBuild(const QString &destination, QList<Product> products = {})
{
    BuildPipeline::Settings settings;
    settings.products = std::move(products);
    settings.destination = destination;
    return settings;
}

bool isExecutableFile(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

} // namespace

// Negative, infinite and NaN durations give the same “0 ms” as zero. Decimals shrink as the number
// grows: 0.0005 s is 0.50 ms, 0.005 s is 5.0 ms and 0.25 s is 250 ms.
TEST(BuildDuration, ShortTextsForStepsAndTotals)
{
    // The 119.6 s case guards the order of rounding and splitting. Rounded first it is 120 s, so 2
    // min 0 s; split first it would leave 59.6 s beside one minute and print 1 min 60 s. There is
    // no unit above minutes, so 3600 s stays 60 min.
    const struct {
        double seconds;
        const char *text;
    } cases[] = {{0, "0 ms"},
                 {-3, "0 ms"},
                 {std::numeric_limits<double>::infinity(), "0 ms"},
                 {std::nan(""), "0 ms"},
                 {0.0005, "0.50 ms"},
                 {0.005, "5.0 ms"},
                 {0.25, "250 ms"},
                 {59.5, "59.50 s"},
                 {125.4, "2 min 5 s"},
                 {119.6, "2 min 0 s"},
                 {3600, "60 min 0 s"}};
    for (const auto &c : cases)
        EXPECT_EQ(durationText(c.seconds), QString::fromUtf8(c.text)) << c.seconds;
}

// Product names are joined with “+”, so an empty list leaves nothing between “products ” and the
// comma. The settings are written as given, not as the pipeline later resolves them.
TEST(BuildLogLine, NamesKindProductsPackageSigningAndNotarization)
{
    BuildPipeline::Settings plain;
    BuildPipeline::Settings release;
    release.kind = BuildPipeline::Kind::release;
    release.products = {Product::client, Product::server};
    release.package = BuildPipeline::Package::tarGz;
    // Only the last six characters of the fingerprint reach the log line: …01A2B3C4 becomes
    // …A2B3C4. The notarization profile is shown in full.
    release.signingFingerprint = QStringLiteral("0123456789ABCDEF0123456789ABCDEF01A2B3C4");
    release.notarizationProfile = QStringLiteral("Brevastol (TEAM42)");
    BuildPipeline::Settings single;
    single.products = {Product::single};
    const struct {
        BuildPipeline::Settings settings;
        const char *line;
    } cases[] = {
        {plain, "Build started: test, products , package none, signing ad-hoc, notarization none."},
        {single, "Build started: test, products single, package none, signing ad-hoc, notarization none."},
        {release, "Build started: release, products client+server, package tarGz, signing …A2B3C4, "
                  "notarization Brevastol (TEAM42)."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(BuildPipeline::logLine(c.settings), QString::fromUtf8(c.line));
}

// Each case spoils the sample project and expects one exact sentence without technical detail.
// Where two things are wrong, the sentence tells which check comes first, so reordering the checks
// in the pipeline changes the results here.
TEST(BuildChecks, RefuseAProjectThatCannotWorkAsAnApplicationWithOneSentence)
{
    const QString noWindow =
        QStringLiteral("app.onStart.js does not open a window. Add forms.open(\"…\") — it is the one "
                       "line that decides what the application shows first.");
    const struct {
        const char *what;
        std::function<void(BrevastolProject &)> change;
        QString sentence;
    } cases[] = {
        {"a blank name, before the identifier",
         [](BrevastolProject &p) {
             // Three blanks count as no name. The identifier is bad as well, and the sentence
             // about the name shows that the name is judged first.
             p.settings.name = QStringLiteral("   ");
             p.settings.bundleIdentifier = QStringLiteral("nodot");
         },
         QStringLiteral("The application needs a name — it becomes the name of the built application.")},
        {"an identifier without a dot",
         [](BrevastolProject &p) {
             // Again both settings are wrong, and the slash is what gets reported. The name
             // becomes a file name, in which “/” would start another folder level.
             p.settings.name = QStringLiteral("My Notes/2");
             p.settings.bundleIdentifier = QStringLiteral("notes");
         },
         QStringLiteral("An application's name cannot contain “/” or “:”.")},
        {"an identifier without a dot, name with spaces",
         [](BrevastolProject &p) {
             // The suggested identifier is the name without its white space: the two blanks and
             // the tab vanish, while “ö” and “+” stay, which gives MyNötes+. White space is
             // allowed in the name itself, so here it is the identifier that is refused.
             p.settings.name = QStringLiteral("My  Nötes\t+");
             p.settings.bundleIdentifier = QStringLiteral("notes");
         },
         QStringLiteral("“notes” is not a valid identifier. It looks like “com.yourcompany.MyNötes+”.")},
        {"an identifier with a space",
         [](BrevastolProject &p) { p.settings.bundleIdentifier = QStringLiteral("com.example.my notes"); },
         QStringLiteral("“com.example.my notes” is not a valid identifier. It looks like “com.yourcompany.Notes”.")},
        {"an identifier beginning with a dot",
         [](BrevastolProject &p) { p.settings.bundleIdentifier = QStringLiteral(".com.example"); },
         QStringLiteral("“.com.example” is not a valid identifier. It looks like “com.yourcompany.Notes”.")},
        {"an identifier ending with a dot",
         [](BrevastolProject &p) { p.settings.bundleIdentifier = QStringLiteral("com.example."); },
         QStringLiteral("“com.example.” is not a valid identifier. It looks like “com.yourcompany.Notes”.")},
        {"no forms", [](BrevastolProject &p) { p.forms.clear(); },
         QStringLiteral("This project has no forms, so the application would have nothing to show.")},
        {"no start script", [](BrevastolProject &p) { p.applicationScripts.remove(QStringLiteral("app.onStart.js")); },
         noWindow},
        {"a start script that opens nothing",
         [](BrevastolProject &p) {
             p.applicationScripts.insert(QStringLiteral("app.onStart.js"), QStringLiteral("forms.show(\"Main\");"));
         },
         noWindow},
        {"a pause on line 3",
         [](BrevastolProject &p) {
             p.applicationScripts.insert(QStringLiteral("app.onStart.js"),
                                         QStringLiteral("forms.open(\"Main\");\nlet x = 1;\npause();\n"));
         },
         QStringLiteral("app/app.onStart.js still stops in the debugger, on line 3. A built application has no "
                        "debugger, so “pause” there is not a pause — it is “Can’t find variable: pause” in front of a "
                        "customer. Take the line out and build again.")},
    };
    for (const auto &c : cases) {
        TemporaryFolder folder;
        ShellFixture shell;
        BrevastolProject project = notesProject(folder);
        c.change(project);
        // The folder is only named here, not created, so its absence after the run shows that the
        // pipeline stopped before writing.
        const QString destination = folder.filePath(QStringLiteral("Build"));
        const Build outcome = build(project, shell.folders(), testBuild(destination));
        ASSERT_TRUE(outcome.error) << c.what;
        EXPECT_EQ(outcome.error->englishMessage(), c.sentence) << c.what;
        EXPECT_FALSE(outcome.error->technicalDetail()) << c.what;
        // Nothing is written before the checks pass: no destination, no raised build number.
        EXPECT_FALSE(QFileInfo::exists(destination)) << c.what;
        EXPECT_EQ(project.settings.buildNumber, 34) << c.what;
        EXPECT_TRUE(outcome.lines.isEmpty()) << c.what;
    }
}

TEST(BuildChecks, AMissingApplicationShellNamesTheSearchedPath)
{
    // Both shell folders exist but hold no player. The error's detail names the path in the second
    // one, the installed folder, and not the one beside the program.
    TemporaryFolder folder;
    TemporaryFolder empty;
    TemporaryFolder installed;
    BrevastolProject project = notesProject(folder);
    const Build outcome =
        build(project, {empty.path(), installed.path()}, testBuild(folder.filePath(QStringLiteral("B"))));
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->englishMessage(),
              QStringLiteral("The application shell is missing from Brevastol itself. It is built and put there by the "
                             "“Install the application shell” build phase, so this means that phase did not run — "
                             "check its output in the build log."));
    EXPECT_EQ(outcome.error->technicalDetail(), installed.filePath(QStringLiteral("BrevastolPlayer")));
}

TEST(BuildChecks, DebuggerStopsAreFoundOnlyWhereTheyWouldRun)
{
    using Stop = BuildPipeline::DebuggerStop;
    const struct {
        const char *what;
        QMap<QString, QString> formScripts;
        QString start;
        std::optional<Stop> stop;
    } cases[] = {
        {"forms.open in a comment only passes",
         {},
         QStringLiteral("// forms.open(\"Main\")\nlet a = 1;"),
         std::nullopt},
        {"a call on another object",
         {{QStringLiteral("forms/A/a.js"), QStringLiteral("player.pause();")}},
         QStringLiteral("forms.open(\"Main\");"),
         std::nullopt},
        {"a longer word",
         {{QStringLiteral("forms/A/a.js"), QStringLiteral("unpause();\nmydebugger;")}},
         QStringLiteral("forms.open(\"Main\");"),
         std::nullopt},
        {"debugger without its semicolon",
         {{QStringLiteral("forms/A/a.js"), QStringLiteral("debugger\n")}},
         QStringLiteral("forms.open(\"Main\");"),
         std::nullopt},
        {"after a string literal",
         {{QStringLiteral("forms/A/a.js"), QStringLiteral("log('x'); debugger;")}},
         QStringLiteral("forms.open(\"Main\");"),
         std::nullopt},
        {"behind a line comment",
         {{QStringLiteral("forms/A/a.js"), QStringLiteral("let a; // debugger;")}},
         QStringLiteral("forms.open(\"Main\");"),
         std::nullopt},
        {"inside a block comment begun earlier",
         {{QStringLiteral("forms/A/a.js"), QStringLiteral("/*\n  debugger;\n*/")}},
         QStringLiteral("forms.open(\"Main\");"),
         Stop{QStringLiteral("forms/A/a.js"), 2, QStringLiteral("debugger")}},
        {"both on one line report pause",
         {{QStringLiteral("forms/A/a.js"), QStringLiteral("debugger; pause ( );")}},
         QStringLiteral("forms.open(\"Main\");"),
         Stop{QStringLiteral("forms/A/a.js"), 1, QStringLiteral("pause")}},
        {"the first path wins",
         {{QStringLiteral("forms/B/b.js"), QStringLiteral("debugger;")},
          {QStringLiteral("tables/Note/onSave.js"), QStringLiteral("pause();")}},
         QStringLiteral("forms.open(\"Main\");\n\n\ndebugger;"),
         Stop{QStringLiteral("app/app.onStart.js"), 4, QStringLiteral("debugger")}},
    };
    for (const auto &c : cases) {
        TemporaryFolder folder;
        BrevastolProject project = notesProject(folder);
        project.formScripts = c.formScripts;
        project.applicationScripts = {{QStringLiteral("app.onStart.js"), c.start}};
        const BuildPipeline pipeline({}, std::nullopt, project);
        EXPECT_EQ(pipeline.findDebuggerStop(), c.stop) << c.what;
    }
}

// Escaping is checked from both sides. The raw text must hold the entities, and the parsed values
// must equal the project's own texts. Well-formedness alone would not do: a doubly escaped “&” is
// still valid XML but reads back as “&amp;”.
TEST(InfoPropertyList, EscapesTheProjectsTextsAndReadsBackAsThem)
{
    ProjectSettings settings;
    settings.name = QStringLiteral("Tom & Jerry");
    settings.bundleIdentifier = QStringLiteral("com.example.tom");
    settings.version = QStringLiteral("2.0 <beta>");
    settings.buildNumber = 35;
    settings.copyright = QStringLiteral("<c> 2026 Tom & Co");
    const QDateTime date(QDate(2026, 3, 14), QTime(9, 26, 53), Qt::UTC);
    const QString text = BuildPipeline::infoPropertyList(Product::client, settings, date);
    EXPECT_TRUE(text.contains(QStringLiteral("<key>CFBundleExecutable</key><string>Tom &amp; Jerry Client</string>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<string>&lt;c&gt; 2026 Tom &amp; Co</string>")));
    EXPECT_TRUE(text.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC")));

    QXmlStreamReader xml(text);
    // atEnd() also turns true on a parse error, so the loop ends on broken text as well, and
    // hasError() is asked afterwards.
    while (!xml.atEnd())
        xml.readNext();
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();

    TemporaryFolder folder;
    folder.writeFile(QStringLiteral("Info.plist"), text.toUtf8());
    const QHash<QString, QString> values = propertyListStrings(folder.filePath(QStringLiteral("Info.plist")));
    // The whole map is compared, so a string entry added to or dropped from the property list
    // fails here until this table follows. The product shows in the names (“ Client” is appended),
    // in the identifier (“.client”) and in the product kind.
    const QHash<QString, QString> expected{
        {QStringLiteral("CFBundleExecutable"), QStringLiteral("Tom & Jerry Client")},
        {QStringLiteral("CFBundleName"), QStringLiteral("Tom & Jerry Client")},
        {QStringLiteral("CFBundleDisplayName"), QStringLiteral("Tom & Jerry Client")},
        {QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.example.tom.client")},
        {QStringLiteral("BrevastolProductKind"), QStringLiteral("client")},
        {QStringLiteral("CFBundlePackageType"), QStringLiteral("APPL")},
        {QStringLiteral("CFBundleShortVersionString"), QStringLiteral("2.0 <beta>")},
        {QStringLiteral("CFBundleVersion"), QStringLiteral("35")},
        {QStringLiteral("BrevastolBuildDate"), QStringLiteral("2026-03-14T09:26:53Z")},
        {QStringLiteral("CFBundleIconFile"), QStringLiteral("AppIcon")},
        {QStringLiteral("LSMinimumSystemVersion"), QStringLiteral("26.0")},
        {QStringLiteral("NSHumanReadableCopyright"), QStringLiteral("<c> 2026 Tom & Co")},
        {QStringLiteral("LSApplicationCategoryType"), QStringLiteral("public.app-category.productivity")},
    };
    EXPECT_EQ(values, expected);
}

TEST(BuildPipeline, ATestBuildLaysOutTheBundleRaisesTheBuildNumberAndLeavesTheSnapshot)
{
    TemporaryFolder folder;
    ShellFixture shell;
    BrevastolProject project = notesProject(folder);
    {
        // The inner scope lets go of the session and the record before the build starts. The saved
        // Note gives the pipeline one table of data to collect.
        const std::shared_ptr<DatabaseSession> session = project.openDevelopmentDatabase();
        const RecordPointer note = session->create(QStringLiteral("Note"));
        note->setStoredValue(SQLiteValue::text(QStringLiteral("Shipped")), QStringLiteral("text"));
        session->save(note);
    }
    // This choice is what brings in the collecting step and its two progress lines; the last test
    // makes an empty choice and gets neither.
    project.settings.setStartingData(StartingData{StartingData::Extent::everything, {}});
    const QString destination = folder.filePath(QStringLiteral("Build"));
    // The development environment logs at level info.
    const LogLevel level = Logbook::shared().level();
    // The start line is logged at info, so a stricter level would drop it and the search at the
    // end would find nothing. The guard restores the level even when an ASSERT returns early from
    // the test.
    Logbook::shared().setLevel(LogLevel::info);
    const auto restore = qScopeGuard([level] { Logbook::shared().setLevel(level); });
    // An earlier build of this product goes whole; another product's stays.
    folder.writeFile(QStringLiteral("Build/Notes.app/Contents/Resources/stale.txt"), "old");
    folder.writeFile(QStringLiteral("Build/Notes Server.app/Contents/Info.plist"), "kept");

    const Build outcome = build(project, shell.folders(), testBuild(destination));
    ASSERT_FALSE(outcome.error) << outcome.error->description().toStdString();
    const QString bundle = QDir(destination).filePath(QStringLiteral("Notes.app"));
    EXPECT_EQ(outcome.result->applications, QStringList{bundle});
    EXPECT_FALSE(outcome.result->packageURL);
    EXPECT_FALSE(outcome.result->wasNotarized);
    // Fatal on purpose: the next checks index into the list and would read past its end if it were
    // shorter.
    ASSERT_EQ(outcome.lines.size(), 6) << outcome.lines.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(outcome.lines.at(0), QStringLiteral("Collecting the starting data"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^  1 table, [0-9.]+ kB$)")).match(outcome.lines.at(1)).hasMatch())
        << outcome.lines.at(1).toStdString();
    EXPECT_EQ(outcome.lines.mid(2),
              (QStringList{QStringLiteral("Assembling Notes.app"), QStringLiteral("Notes.app: writing the project in"),
                           QStringLiteral("Notes.app: generating the icon in every size"),
                           QStringLiteral("Test build finished.")}));

    const QString program = bundle + QStringLiteral("/Contents/MacOS/Notes");
    EXPECT_TRUE(isExecutableFile(program));
    // The player program is copied byte for byte, so what turns it into Notes is the payload and
    // the Info.plist around it.
    EXPECT_EQ(fileBytes(program), fileBytes(QStringLiteral(BREVASTOL_PLAYER_PROGRAM)));
    EXPECT_FALSE(QFileInfo::exists(bundle + QStringLiteral("/Contents/Resources/stale.txt")));
    EXPECT_EQ(fileBytes(destination + QStringLiteral("/Notes Server.app/Contents/Info.plist")), "kept");

    const QHash<QString, QString> info = propertyListStrings(bundle + QStringLiteral("/Contents/Info.plist"));
    EXPECT_EQ(info.value(QStringLiteral("CFBundleVersion")), QStringLiteral("35"));
    EXPECT_EQ(info.value(QStringLiteral("BrevastolProductKind")), QStringLiteral("single"));
    EXPECT_EQ(info.value(QStringLiteral("CFBundleIdentifier")), notesIdentifier);

    // The fingerprint is made from the schema, the form scripts and the forms, so the same three
    // inputs must give the same value here. The payload keys application scripts with their
    // folder: app.onStart.js of the project is found under app/app.onStart.js.
    const ApplicationPayload payload = ApplicationPayload::load(bundle + QStringLiteral("/Contents/Resources/Payload"));
    EXPECT_EQ(payload.settings.buildNumber, 35);
    EXPECT_EQ(payload.schema, project.schema);
    EXPECT_TRUE(payload.startingData);
    EXPECT_EQ(payload.fingerprint,
              ApplicationPayload::fingerprintOf(project.schema, project.formScripts, project.forms));
    EXPECT_EQ(payload.scripts.value(QStringLiteral("app/app.onStart.js")), NotesScripts().start);

    // The new number has to be in the object in memory and in the project folder. Opening the
    // project again shows it was saved; otherwise the next session would hand out 35 a second
    // time.
    EXPECT_EQ(project.settings.buildNumber, 35);
    EXPECT_EQ(BrevastolProject::open(project.url()).settings.buildNumber, 35);
    // The snapshot holds exactly the bytes of jsonData(). The build sheet compares it with the
    // current schema to tell which computed fields the next build changes, so both sides depend on
    // this name and format.
    EXPECT_EQ(fileBytes(destination + QStringLiteral("/.last-built-schema.json")), project.schema.jsonData());

    const QList<Logbook::Entry> logged = Logbook::shared().tail();
    // The logbook is shared by the process, so the entry is searched for among others and not
    // expected at a fixed place.
    EXPECT_TRUE(std::any_of(logged.begin(), logged.end(), [](const Logbook::Entry &entry) {
        return entry.level == LogLevel::info && entry.subsystem == QStringLiteral("build")
               && entry.message
                      == QStringLiteral(
                          "Build started: test, products , package none, signing ad-hoc, notarization none.");
    }));
}

// Once bundles are begun, a failure no longer undoes anything: snapshot, raised number and
// finished bundles stay. That is the opposite of a project refused by the checks, which keeps 34
// and gets no destination folder.
TEST(BuildPipeline, EveryEndAfterTheBundlesAreBegunLeavesTheSnapshot)
{
    const struct {
        const char *what;
        QList<Product> products;
        BuildPipeline::Kind kind;
        BuildPipeline::Package package;
        bool fails;
    } cases[] = {
        {"success", {Product::single}, BuildPipeline::Kind::test, BuildPipeline::Package::none, false},
        {"a server without its program",
         {Product::single, Product::server},
         BuildPipeline::Kind::test,
         BuildPipeline::Package::none,
         true},
        {"a package with a version that cannot name it",
         {Product::single},
         BuildPipeline::Kind::release,
         BuildPipeline::Package::zip,
         true},
    };
    for (const auto &c : cases) {
        TemporaryFolder folder;
        // With false the shell comes without the server program. The second case therefore makes
        // Notes.app and then fails at the server, while the other two cases build no server.
        ShellFixture shell(false);
        BrevastolProject project = notesProject(folder);
        // The version goes into the package's file name, and “../1.2” would lead out of the
        // destination folder. Only the release case asks for a package, and it fails there, after
        // its bundle is complete.
        if (c.kind == BuildPipeline::Kind::release)
            project.settings.version = QStringLiteral("../1.2");
        BuildPipeline::Settings settings = testBuild(folder.filePath(QStringLiteral("Build")), c.products);
        settings.kind = c.kind;
        settings.package = c.package;
        const Build outcome = build(project, shell.folders(), settings);
        EXPECT_EQ(bool(outcome.error), c.fails) << c.what;
        EXPECT_TRUE(QFileInfo::exists(folder.filePath(QStringLiteral("Build/.last-built-schema.json")))) << c.what;
        EXPECT_EQ(project.settings.buildNumber, 35) << c.what;
        // The bundles made before a failure stay.
        EXPECT_TRUE(isExecutableFile(folder.filePath(QStringLiteral("Build/Notes.app/Contents/MacOS/Notes"))))
            << c.what;
    }
}

// The client has to be finished before the server is, because the server bundle carries a zip of
// it in its resources. The expected order of the applications, client then server, follows from
// that.
TEST(BuildPipeline, AServerCarriesItsClientAsAZipTheClientUnpacks)
{
    TemporaryFolder folder;
    ShellFixture shell;
    BrevastolProject project = notesProject(folder);
    project.settings.setStartingData(StartingData{StartingData::Extent::everything, {}});
    const QString destination = folder.filePath(QStringLiteral("Build"));
    const Build outcome = build(project, shell.folders(), testBuild(destination, {Product::client, Product::server}));
    ASSERT_FALSE(outcome.error) << outcome.error->description().toStdString();
    EXPECT_TRUE(outcome.lines.contains(
        QStringLiteral("Notes Server.app: packing the client in, for new desks and self-updates")));
    const QString client = destination + QStringLiteral("/Notes Client.app");
    const QString server = destination + QStringLiteral("/Notes Server.app");
    EXPECT_EQ(outcome.result->applications, (QStringList{client, server}));
    EXPECT_EQ(fileBytes(server + QStringLiteral("/Contents/MacOS/Notes Server")),
              fileBytes(QStringLiteral(BREVASTOL_SERVER_PROGRAM)));
    // The server hands out the starting data's place; a client never starts with data of its own.
    EXPECT_TRUE(ApplicationPayload::load(server + QStringLiteral("/Contents/Resources/Payload")).startingData);
    EXPECT_FALSE(ApplicationPayload::load(client + QStringLiteral("/Contents/Resources/Payload")).startingData);

    TemporaryFolder unpacked;
    // Unpacking with the client's own update code ties both ends together: a change to the archive
    // format must still suit this reader. The bundle folder has to lie at the top of the archive,
    // alone, and its program must keep the execute right or the unpacked client could not be
    // started.
    ClientSelfUpdate::unpack(fileBytes(server + QStringLiteral("/Contents/Resources/Client.zip")), unpacked.path());
    const QString copy = unpacked.filePath(QStringLiteral("Notes Client.app"));
    EXPECT_EQ(QDir(unpacked.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("Notes Client.app")});
    EXPECT_TRUE(isExecutableFile(copy + QStringLiteral("/Contents/MacOS/Notes Client")));
    EXPECT_EQ(fileBytes(copy + QStringLiteral("/Contents/Info.plist")),
              fileBytes(client + QStringLiteral("/Contents/Info.plist")));
    EXPECT_EQ(ClientSelfUpdate::executableOf(copy), copy + QStringLiteral("/Contents/MacOS/Notes Client"));
}

// A server alone is not an error. The exact list of four lines shows that no packing step ran, and
// the absent Client.zip shows the same on disk.
TEST(BuildPipeline, AServerWithoutAClientGetsNoArchive)
{
    TemporaryFolder folder;
    ShellFixture shell;
    BrevastolProject project = notesProject(folder);
    const Build outcome =
        build(project, shell.folders(), testBuild(folder.filePath(QStringLiteral("B")), {Product::server}));
    ASSERT_FALSE(outcome.error) << outcome.error->description().toStdString();
    EXPECT_EQ(outcome.lines, (QStringList{QStringLiteral("Assembling Notes Server.app"),
                                          QStringLiteral("Notes Server.app: writing the project in"),
                                          QStringLiteral("Notes Server.app: generating the icon in every size"),
                                          QStringLiteral("Test build finished.")}));
    EXPECT_FALSE(
        QFileInfo::exists(folder.filePath(QStringLiteral("B/Notes Server.app/Contents/Resources/Client.zip"))));
}

TEST(BundleArchive, KeepsModesAndLinksThroughTheClientsUnpacking)
{
    TemporaryFolder folder;
    folder.writeFile(QStringLiteral("Tool.app/Contents/MacOS/Tool"), "#!/bin/sh\n");
    folder.writeFile(QStringLiteral("Tool.app/Contents/Resources/read-only.txt"), "text");
    // The program gets rwxr-x---, which is 0750, and the text file r--------, which is 0400.
    // Neither is a usual mode for a new file, so an unpacking that ignored the stored modes would
    // be noticed. The contents are written first because a read-only file could not be opened for
    // writing later.
    QFile::setPermissions(folder.filePath(QStringLiteral("Tool.app/Contents/MacOS/Tool")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup);
    QFile::setPermissions(folder.filePath(QStringLiteral("Tool.app/Contents/Resources/read-only.txt")),
                          QFile::ReadOwner);
    // The target is relative to the link's own folder, Contents, so the link moves along with the
    // bundle. An absolute target would still point at the folder it was packed from.
    ASSERT_TRUE(
        QFile::link(QStringLiteral("MacOS/Tool"), folder.filePath(QStringLiteral("Tool.app/Contents/Current"))));
    const QString archive = folder.filePath(QStringLiteral("Tool.zip"));
    BundleArchive::writeZip(folder.filePath(QStringLiteral("Tool.app")), archive);

    TemporaryFolder unpacked;
    ClientSelfUpdate::unpack(fileBytes(archive), unpacked.path());
    const QFileInfo tool(unpacked.filePath(QStringLiteral("Tool.app/Contents/MacOS/Tool")));
    EXPECT_EQ(mode(tool.absoluteFilePath()), 0750u);
    EXPECT_EQ(mode(unpacked.filePath(QStringLiteral("Tool.app/Contents/Resources/read-only.txt"))), 0400u);
    const QFileInfo link(unpacked.filePath(QStringLiteral("Tool.app/Contents/Current")));
    EXPECT_TRUE(link.isSymLink());
    // symLinkTarget() returns an absolute path, so this equality shows that the link leads to the
    // unpacked tool and not back to the source bundle.
    EXPECT_EQ(link.symLinkTarget(), tool.absoluteFilePath());
    EXPECT_EQ(fileBytes(link.absoluteFilePath()), "#!/bin/sh\n");
}

TEST(BundleArchive, RefusesAMissingFolderWithASentence)
{
    TemporaryFolder folder;
    const QString archive = folder.filePath(QStringLiteral("Missing.zip"));
    try {
        BundleArchive::writeZip(folder.filePath(QStringLiteral("Missing.app")), archive);
        // FAIL() records the failure and returns from the test; it does not throw a
        // BrevastolError, so the catch below cannot swallow it.
        FAIL() << "no error";
    } catch (const BrevastolError &error) {
        EXPECT_EQ(error.englishMessage(),
                  QStringLiteral("The archive “") + archive + QStringLiteral("” could not be written."));
    }
    // A failed write must not leave a file behind that could be taken for an archive.
    EXPECT_FALSE(QFileInfo::exists(archive));
}

TEST(BuildPipeline, TheShellIsFoundInTheUsersDataFolderWhenItIsNotBesideTheProgram)
{
    const BuildPipeline::ShellFolders standard = BuildPipeline::ShellFolders::standard();
    EXPECT_EQ(standard.beside, QCoreApplication::applicationDirPath());
    EXPECT_EQ(standard.installed,
              QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Brevastol"));
    // A player beside the test program would be found first, and the rest of the test would say
    // nothing about the installed folder.
    ASSERT_FALSE(QFileInfo::exists(standard.beside + QStringLiteral("/BrevastolPlayer")));

    TemporaryFolder folder;
    BrevastolProject project = notesProject(folder);
    const BuildPipeline pipeline({}, std::nullopt, project);
    // The path is returned although no player is there yet; the link is made further down. A
    // result from playerExecutable() is therefore no proof that the program exists.
    EXPECT_EQ(pipeline.playerExecutable(), standard.installed + QStringLiteral("/BrevastolPlayer"));

    // The test's own data folder stands for the user's.
    ASSERT_TRUE(QDir().mkpath(standard.installed));
    ASSERT_TRUE(
        QFile::link(QStringLiteral(BREVASTOL_PLAYER_PROGRAM), standard.installed + QStringLiteral("/BrevastolPlayer")));
    const Build outcome = build(project, standard, testBuild(folder.filePath(QStringLiteral("B"))));
    // Removed before the outcome is asserted: a failing ASSERT returns at once, and a leftover
    // link would make QFile::link fail in the next run.
    QFile::remove(standard.installed + QStringLiteral("/BrevastolPlayer"));
    ASSERT_FALSE(outcome.error) << outcome.error->description().toStdString();
    EXPECT_EQ(fileBytes(folder.filePath(QStringLiteral("B/Notes.app/Contents/MacOS/Notes"))),
              fileBytes(QStringLiteral(BREVASTOL_PLAYER_PROGRAM)));
}

TEST(BuildPipeline, ATestBuildLooksAtNeitherSigningNorPackageAndAnEmptyChoiceShipsNoData)
{
    TemporaryFolder folder;
    ShellFixture shell;
    BrevastolProject project = notesProject(folder);
    // Only chosen tables are to ship, and none is chosen. The pipeline treats that as no data: no
    // collecting lines, no starting data in the payload and no development database created.
    project.settings.setStartingData(StartingData{StartingData::Extent::only, {}});
    BuildPipeline::Settings settings = testBuild(folder.filePath(QStringLiteral("B")), {Product::single});
    // The kind is still test, so fingerprint, profile and package are ignored without an error.
    // They are set here to show exactly that.
    settings.signingFingerprint = QStringLiteral("0123456789ABCDEF0123456789ABCDEF01234567");
    settings.notarizationProfile = QStringLiteral("Brevastol (TEAM42)");
    settings.package = BuildPipeline::Package::zip;
    const Build outcome = build(project, shell.folders(), settings);
    ASSERT_FALSE(outcome.error) << outcome.error->description().toStdString();
    EXPECT_EQ(outcome.lines,
              (QStringList{QStringLiteral("Assembling Notes.app"), QStringLiteral("Notes.app: writing the project in"),
                           QStringLiteral("Notes.app: generating the icon in every size"),
                           QStringLiteral("Test build finished.")}));
    EXPECT_FALSE(outcome.result->packageURL);
    EXPECT_FALSE(outcome.result->wasNotarized);
    // QDir::Hidden is needed to list the snapshot, whose name begins with a dot. The exact listing
    // also rules out a package file.
    EXPECT_EQ(QDir(folder.filePath(QStringLiteral("B"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              (QStringList{QStringLiteral(".last-built-schema.json"), QStringLiteral("Notes.app")}));
    // The development database was never opened.
    EXPECT_FALSE(QFileInfo::exists(project.developmentDatabaseURL()));
    EXPECT_FALSE(
        ApplicationPayload::load(folder.filePath(QStringLiteral("B/Notes.app/Contents/Resources/Payload"))).startingData);
}
