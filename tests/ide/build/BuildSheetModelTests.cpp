/*
 * Checks the model behind the build sheet and its starting data part: which choices are
 * remembered, which texts are shown, how build steps are timed and echoed, and when a note or
 * warning appears. Product, package and language choices travel through UserDefaults under keys
 * that hold the project's path, and a model takes them over in prepare(). The data choice lives in
 * the ProjectWorkspace instead and is read from there when a text is asked for. Row counting, the
 * automatic start and a launched program finish while the event loop runs, so those tests wait
 * with serveUntil().
 */
#include "BuildSheetTestSupport.h"

#include "Data/DatabaseSession.h"
#include "Project/StartingData.h"
#include "Schema/FieldComputation.h"
#include "Schema/Relationship.h"
#include "build/BuildSheetModel.h"
#include "build/BuildSheetStartingData.h"
#include "workspace/ConsoleMessage.h"
#include "workspace/ProjectWorkspace.h"
#include "workspace/UserDefaults.h"

#include <QDir>
#include <QFile>

using namespace brevastol;
using namespace brevastol::test;

namespace {

using Kind = BuildPipeline::Kind;
using Package = BuildPipeline::Package;
using Language = RuntimeText::Language;
using Extent = StartingData::Extent;

// Plants a value as if an earlier sheet had stored it; a model made afterwards picks it up in
// prepare(). The key depends on the project's path, so a short-lived model is made just to ask for
// it. The kind is not part of the key: what is stored through this test model is found by a
// release model.
void store(ProjectWorkspace &workspace, const QString &word, const QVariant &value)
{
    BuildSheetModel model(workspace, Kind::test, false);
    UserDefaults::standard()->setValue(model.rememberedKey(word), value);
}

QStringList consoleTexts(const ProjectWorkspace &workspace)
{
    QStringList texts;
    for (const ConsoleMessage &message : workspace.console())
        texts.append(message.text);
    return texts;
}

} // namespace

// The path is percent-encoded, so its slashes become %2F and the key stays flat. The two Orders
// projects in /a and /b show that the folder counts and not just the project's name.
TEST(BuildSheetModel, RememberedChoicesArePerProjectFolderInOneSettingsKey)
{
    EXPECT_EQ(BuildSheetModel::rememberedKey(QStringLiteral("package"), QStringLiteral("/home/ann/Orders.brevastol")),
              QStringLiteral("build.last.package.%2Fhome%2Fann%2FOrders.brevastol"));
    EXPECT_NE(BuildSheetModel::rememberedKey(QStringLiteral("single"), QStringLiteral("/a/Orders.brevastol")),
              BuildSheetModel::rememberedKey(QStringLiteral("single"), QStringLiteral("/b/Orders.brevastol")));
}

TEST(BuildSheetModel, PrepareTakesTheChoicesRememberedForTheProject)
{
    const QList<Language> germanFrench = {Language::german, Language::french};
    // A missing “languages” entry selects every offered language, an empty one selects none.
    // “de,fr,xx,” shrinks to French, because this project offers no German, xx is no language and
    // the trailing comma yields an empty code. An unknown package word falls back to none. The
    // last case lacks “single”, so the stored pair and tar.gz are passed over and the defaults
    // stand.
    const struct {
        const char *what;
        QList<Language> translated;
        QMap<QString, QVariant> stored;
        bool single;
        bool clientServer;
        Package package;
        QSet<Language> languages;
    } cases[] = {
        {"nothing stored: the single-user application and every offered language", germanFrench, {}, true, false,
         Package::none, {Language::german, Language::french}},
        {"the pair alone, a zip and no language",
         germanFrench,
         {{"single", false}, {"clientServer", true}, {"package", "zip"}, {"languages", ""}},
         false,
         true,
         Package::zip,
         {}},
        {"codes of languages no longer offered, or of none, are dropped",
         {Language::french},
         {{"single", true}, {"languages", "de,fr,xx,"}},
         true,
         false,
         Package::none,
         {Language::french}},
        {"a package word of another system is ignored",
         germanFrench,
         {{"single", true}, {"package", "diskImage"}},
         true,
         false,
         Package::none,
         {Language::german, Language::french}},
        {"without \"single\" nothing of the products and package is read",
         {},
         {{"clientServer", true}, {"package", "tarGz"}},
         true,
         false,
         Package::none,
         {}},
    };
    for (const auto &c : cases) {
        TemporaryFolder folder;
        // A project folder of its own gives each case its own keys, so the choices stored for one
        // do not reach the next.
        ProjectWorkspace workspace(shopProject(folder, c.translated));
        for (auto stored = c.stored.cbegin(); stored != c.stored.cend(); ++stored)
            store(workspace, stored.key(), stored.value());
        BuildSheetModel model(workspace, Kind::release, false);
        model.prepare();
        EXPECT_EQ(model.kind(), Kind::release) << c.what;
        EXPECT_EQ(model.buildsSingle(), c.single) << c.what;
        EXPECT_EQ(model.buildsClientServer(), c.clientServer) << c.what;
        EXPECT_EQ(model.package(), c.package) << c.what;
        EXPECT_EQ(model.chosenLanguages(), c.languages) << c.what;
        EXPECT_FALSE(model.iconAsBuilt().isNull()) << c.what;
    }
}

TEST(BuildSheetModel, NoProductIsTheSheetsProblemAndTheChoicesStayRemembered)
{
    TemporaryFolder folder;
    ProjectWorkspace workspace(shopProject(folder, {Language::german}));
    BuildSheetModel model(workspace, Kind::test, false);
    model.prepare();
    // The single-user application is the default product, so switching it off leaves nothing to
    // build. Language and package are changed as well, to see them remembered although the build
    // is refused.
    model.setBuildsSingle(false);
    model.setLanguageChosen(Language::german, false);
    model.setPackage(Package::zip);
    // The refusal comes before any pipeline step: the log is empty and isBuilding() is false as
    // soon as build() returns. The phase is failed all the same, which is what offers “Try again”.
    model.build();

    ASSERT_TRUE(model.problem());
    EXPECT_EQ(model.problem()->message(), QStringLiteral("Choose at least one product to build."));
    EXPECT_FALSE(model.isBuilding());
    EXPECT_TRUE(model.log().isEmpty());
    EXPECT_EQ(model.phase(), BuildSheetModel::Phase::failed);
    EXPECT_EQ(model.primaryButtonTitle(), QStringLiteral("Try again"));
    EXPECT_TRUE(model.isBuildAgainShown());

    // A second model on the same project stands for the sheet opened again. It has to find the
    // choices in the settings, so a refused build must store them too.
    BuildSheetModel next(workspace, Kind::test, false);
    next.prepare();
    EXPECT_FALSE(next.buildsSingle());
    EXPECT_FALSE(next.buildsClientServer());
    EXPECT_EQ(next.package(), Package::zip);
    // A stored empty list is no language at all, not every language.
    EXPECT_TRUE(next.chosenLanguages().isEmpty());

    // Going back to choosing resets the phase but keeps the choices, so the single product is
    // still off.
    model.prepareAnotherBuild();
    EXPECT_EQ(model.phase(), BuildSheetModel::Phase::choosing);
    EXPECT_FALSE(model.buildsSingle());
}

TEST(BuildSheetModel, SummaryNamesTheApplicationSigningPackageAndData)
{
    // A test build leaves the package out of the summary even when a zip is chosen. The data part
    // counts only chosen tables that the project still has, so “t.gone” alone gives 0 tables.
    const struct {
        Kind kind;
        Package package;
        Extent extent;
        QSet<QString> tables;
        const char *summary;
    } cases[] = {
        {Kind::test, Package::zip, Extent::everything, {}, "Notes.app  ·  unsigned  ·  all data"},
        {Kind::test, Package::none, Extent::nothing, {}, "Notes.app  ·  unsigned  ·  no data"},
        {Kind::release, Package::zip, Extent::nothing, {}, "Notes.app  ·  unsigned  ·  ZIP archive  ·  no data"},
        {Kind::release, Package::none, Extent::only, {"t.Orders"},
         "Notes.app  ·  unsigned  ·  None — just the app  ·  1 table"},
        {Kind::release, Package::tarGz, Extent::only, {"t.Orders", "t.Customers"},
         "Notes.app  ·  unsigned  ·  tar.gz archive  ·  2 tables"},
        {Kind::test, Package::none, Extent::only, {"t.gone"}, "Notes.app  ·  unsigned  ·  0 tables"},
    };
    TemporaryFolder folder;
    ProjectWorkspace workspace(shopProject(folder));
    for (const auto &c : cases) {
        BuildSheetModel model(workspace, c.kind, false);
        model.prepare();
        model.setPackage(c.package);
        // The workspace is shared by the cases and changed after prepare(), so the summary has to
        // read the data choice at the moment it is asked for.
        workspace.setStartingData(StartingData{c.extent, c.tables});
        EXPECT_EQ(model.choiceSummary(), QString::fromUtf8(c.summary));
    }
}

TEST(BuildSheetModel, FooterFollowsThePhases)
{
    TemporaryFolder folder;
    ProjectWorkspace workspace(shopProject(folder));
    BuildSheetModel model(workspace, Kind::release, false);
    model.prepare();
    // Nothing signs here, so a release build needs no certificate to start.
    EXPECT_EQ(model.phase(), BuildSheetModel::Phase::choosing);
    EXPECT_EQ(model.primaryButtonTitle(), QStringLiteral("Build"));
    EXPECT_TRUE(model.isPrimaryShown());
    EXPECT_TRUE(model.isPrimaryEnabled());
    EXPECT_FALSE(model.isBuildAgainShown());
    EXPECT_EQ(model.closeButtonTitle(), QStringLiteral("Cancel"));
    EXPECT_FALSE(model.returnCloses());

    // Recording a step is enough to leave the choosing phase, without a call to build(): the
    // primary button disappears, while the close button still says Cancel.
    model.recordStep(QStringLiteral("Checking the project"));
    EXPECT_TRUE(model.hasStarted());
    EXPECT_EQ(model.closeButtonTitle(), QStringLiteral("Cancel"));
    EXPECT_FALSE(model.isPrimaryShown());
}

TEST(BuildSheetModel, StepsAreTimedUntilTheNextTopLevelLineAndEchoedWithTheirDetails)
{
    const QDateTime start = QDateTime::fromString(QStringLiteral("2026-03-01T10:00:00Z"), Qt::ISODate);
    const auto at = [&](int milliseconds) { return start.addMSecs(milliseconds); };
    // Leading blanks mark a detail, which does not end the running step: Collecting lasts from
    // 1000 to 2500 ms, 1.5 s, across its detail at 1800. Assembling begins at 2500. A failure at
    // 4500 closes it with 2.0 s, whereas a good end leaves the last step without a duration, in
    // the log and in the console.
    const struct {
        const char *what;
        bool succeeded;
        QList<std::optional<double>> took;
        QStringList console;
    } cases[] = {
        {"a good build: the last line has no duration",
         true,
         {1.0, 1.5, std::nullopt, std::nullopt, std::nullopt},
         {QStringLiteral("Checking — 1.00 s"), QStringLiteral("Collecting the starting data — 1.50 s"),
          QStringLiteral("  1 table, 8 kB"), QStringLiteral("Assembling Notes.app"), QStringLiteral("  icon")}},
        {"a failed build: the step that was running gets the time until the failure",
         false,
         {1.0, 1.5, std::nullopt, 2.0, std::nullopt},
         {QStringLiteral("Checking — 1.00 s"), QStringLiteral("Collecting the starting data — 1.50 s"),
          QStringLiteral("  1 table, 8 kB"), QStringLiteral("Assembling Notes.app — 2.00 s"), QStringLiteral("  icon")}},
    };
    for (const auto &c : cases) {
        TemporaryFolder folder;
        ProjectWorkspace workspace(shopProject(folder));
        // Emptied so that the later comparison sees only what the model adds.
        workspace.setConsole({});
        BuildSheetModel model(workspace, Kind::test, false);
        model.recordStep(QStringLiteral("Checking"), at(0));
        model.recordStep(QStringLiteral("Collecting the starting data"), at(1000));
        model.recordStep(QStringLiteral("  1 table, 8 kB"), at(1800));
        model.recordStep(QStringLiteral("Assembling Notes.app"), at(2500));
        model.recordStep(QStringLiteral("  icon"), at(3000));
        model.finishLog(c.succeeded, at(4500));
        if (!c.succeeded) {
            // A step closed already is never closed or echoed again.
            model.closeOpenStep(at(9000));
            model.finishLog(false, at(9000));
        }

        QList<std::optional<double>> took;
        for (const BuildSheetModel::Step &step : model.log())
            took.append(step.took);
        EXPECT_EQ(took, c.took) << c.what;
        // The blanks that mark a detail stay part of its text, and the console shows them as
        // indentation.
        EXPECT_EQ(model.log().at(2).text, QStringLiteral("  1 table, 8 kB")) << c.what;
        EXPECT_TRUE(model.log().at(2).isDetail()) << c.what;
        EXPECT_EQ(consoleTexts(workspace), c.console) << c.what;
    }
}

TEST(BuildSheetModel, AnEmptyLogEchoesNothing)
{
    TemporaryFolder folder;
    ProjectWorkspace workspace(shopProject(folder));
    workspace.setConsole({});
    BuildSheetModel model(workspace, Kind::test, false);
    // With no step above the detail, finishLog() has nothing to close, so there is no duration and
    // no echo, even for a failure, which would give a running step its time. The line itself stays
    // in the log.
    model.recordStep(QStringLiteral("  a detail before any step"));
    model.finishLog(false);
    EXPECT_FALSE(model.log().first().took);
    EXPECT_TRUE(consoleTexts(workspace).isEmpty());
}

TEST(BuildSheetStartingData, ChooseToggleAllAndNone)
{
    using Ids = QSet<QString>;
    const Ids all = {QStringLiteral("t.Note"), QStringLiteral("t.Customers"), QStringLiteral("t.Orders")};
    // Choosing Extent::only with no ticks ticks every table of the project. With at least one tick
    // the set is left alone, even when its table is gone. tickNone() is what leads to an empty set
    // under Extent::only. The other extents keep the ticks, so switching back restores them.
    const struct {
        const char *what;
        StartingData before;
        std::function<void(BuildSheetStartingData &, const Schema &)> act;
        StartingData after;
    } cases[] = {
        {"Chosen with no ticks ticks every visible table", {Extent::nothing, {}},
         [](BuildSheetStartingData &data, const Schema &) { data.choose(Extent::only); }, {Extent::only, all}},
        {"Chosen keeps earlier ticks, even of tables that are gone", {Extent::everything, {"t.gone"}},
         [](BuildSheetStartingData &data, const Schema &) { data.choose(Extent::only); }, {Extent::only, {"t.gone"}}},
        {"Everything keeps the ticks for later", {Extent::only, {"t.Orders"}},
         [](BuildSheetStartingData &data, const Schema &) { data.choose(Extent::everything); },
         {Extent::everything, {"t.Orders"}}},
        {"a ticked row is unticked", {Extent::only, {"t.Orders", "t.Note"}},
         [](BuildSheetStartingData &data, const Schema &schema) {
             // The second argument is the row's present state and not the wanted one: true unticks
             // Orders, false ticks it.
             data.toggle(*schema.table(QStringLiteral("Orders")), true);
         },
         {Extent::only, {"t.Note"}}},
        {"an unticked row is ticked", {Extent::only, {"t.Note"}},
         [](BuildSheetStartingData &data, const Schema &schema) {
             data.toggle(*schema.table(QStringLiteral("Orders")), false);
         },
         {Extent::only, {"t.Note", "t.Orders"}}},
        {"All", {Extent::only, {"t.Note"}}, [](BuildSheetStartingData &data, const Schema &) { data.tickAll(); },
         {Extent::only, all}},
        {"None", {Extent::only, {"t.Note"}}, [](BuildSheetStartingData &data, const Schema &) { data.tickNone(); },
         {Extent::only, {}}},
    };
    for (const auto &c : cases) {
        TemporaryFolder folder;
        ProjectWorkspace workspace(shopProject(folder));
        workspace.setStartingData(c.before);
        // Saving first makes sure that an unsaved change seen afterwards comes from the act under
        // test.
        workspace.save();
        ASSERT_FALSE(workspace.hasUnsavedChanges()) << c.what;
        BuildSheetStartingData data(workspace);
        c.act(data, workspace.schema());
        EXPECT_EQ(workspace.startingData(), c.after) << c.what;
        EXPECT_TRUE(workspace.hasUnsavedChanges()) << c.what;
    }

    // The tile already chosen changes nothing and leaves the project unedited.
    TemporaryFolder folder;
    ProjectWorkspace workspace(shopProject(folder));
    workspace.setStartingData({Extent::only, {QStringLiteral("t.Note")}});
    workspace.save();
    BuildSheetStartingData data(workspace);
    data.choose(Extent::only);
    EXPECT_FALSE(workspace.hasUnsavedChanges());
}

TEST(BuildSheetStartingData, DanglingReferencesNameTheShippedTableFirst)
{
    TemporaryFolder folder;
    ProjectWorkspace workspace(shopProject(folder));
    BuildSheetStartingData data(workspace);
    // Set after data was made, so the lines must be worked out from the workspace on each call.
    // Orders ships while the Customers table it refers to does not, which gives one line.
    workspace.setStartingData({Extent::only, {QStringLiteral("t.Orders")}});
    EXPECT_EQ(data.danglingLines(), QStringList{QStringLiteral("“Orders” points at “Customers”, which is not included.")});
    // Passing false says that Customers is not ticked yet, so this call ticks it. With both ends
    // shipped, no reference is left dangling.
    data.toggle(*workspace.schema().table(QStringLiteral("Customers")), false);
    EXPECT_TRUE(data.danglingLines().isEmpty());
}

TEST(BuildSheetStartingData, RowsAreCountedOnceOnAConnectionOfTheirOwn)
{
    TemporaryFolder folder;
    ProjectWorkspace workspace(shopProject(folder));
    workspace.save();
    {
        // Rows written through the workspace's own session.
        const std::shared_ptr<DatabaseSession> session = workspace.ensureSession();
        ASSERT_TRUE(session);
        const auto add = [&](const QString &table, int count) {
            for (int i = 0; i < count; ++i) {
                const RecordPointer record = session->create(table);
                record->setStoredValue(SQLiteValue::text(QStringLiteral("row")), QStringLiteral("name"));
                session->save(record);
            }
        };
        // Four digits bring the thousands separator into play: 1,234.
        add(QStringLiteral("Orders"), 1234);
    }
    workspace.setStartingData({Extent::only, {QStringLiteral("t.Orders")}});
    BuildSheetStartingData data(workspace);
    const Table orders = *workspace.schema().table(QStringLiteral("Orders"));
    const Table customers = *workspace.schema().table(QStringLiteral("Customers"));
    // Until countRows() has run, a count is unknown and shown as “…”; afterwards an empty table
    // reads “leer”. The shipped total is 0 in the meantime, so a 0 and a missing warning do not
    // mean that the tables are empty.
    EXPECT_EQ(data.countText(orders), QStringLiteral("…"));
    EXPECT_EQ(data.shippedRowCount(), 0);
    EXPECT_FALSE(data.warnsOfTestData());
    data.countRows();
    // countRows() returns before the counts have arrived, so the event loop has to run until
    // counting ends.
    ASSERT_TRUE(serveUntil([&] { return !data.isCounting(); }));
    EXPECT_EQ(data.countText(orders), QStringLiteral("1,234"));
    EXPECT_EQ(data.countText(customers), QStringLiteral("leer"));
    EXPECT_EQ(data.shippedRowCount(), 1234);
    // “1 of 3” sets the chosen tables against those of the project, and the rows are those of the
    // chosen tables only.
    EXPECT_EQ(data.summaryLine(), QStringLiteral("1 of 3 · 1,234 rows"));
    EXPECT_TRUE(data.warnsOfTestData());
}

TEST(BuildSheetStartingData, AnUnreadableDatabaseCountsNothing)
{
    TemporaryFolder folder;
    ProjectWorkspace workspace(shopProject(folder));
    QDir(workspace.project().url()).mkpath(QStringLiteral("dev"));
    QFile junk(workspace.project().developmentDatabaseURL());
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // A run of x does not begin with the header SQLite requires of a database file, so the file
    // exists but cannot be read as one.
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    workspace.setStartingData({Extent::everything, {}});
    BuildSheetStartingData data(workspace);
    data.countRows();
    ASSERT_TRUE(serveUntil([&] { return !data.isCounting(); }));
    // A failed count still ends the counting and leaves no counts behind. The tables then read
    // “leer” and not “…”, and the summary shows 3 of 3 with 0 rows.
    EXPECT_TRUE(data.rowCounts().isEmpty());
    EXPECT_EQ(data.countText(*workspace.schema().table(QStringLiteral("Orders"))), QStringLiteral("leer"));
    EXPECT_EQ(data.summaryLine(), QStringLiteral("3 of 3 · 0 rows"));
}

TEST(BuildSheetModel, MissingEntriesCountEmptyTranslationsButNotStaleOnes)
{
    using Entry = ProjectTranslations::Entry;
    using Provenance = ProjectTranslations::Provenance;
    ProjectTranslations translations;
    translations.set(Entry{QStringLiteral("Save"), QStringLiteral("Sichern"), Provenance::manual}, Language::german,
                     QStringLiteral("a"));
    translations.set(Entry{QStringLiteral("Open"), QString(), Provenance::manual}, Language::german, QStringLiteral("b"));
    // Stale by construction: the entry under “c” was made from “Old”, while the text list below
    // now has “New” there.
    translations.set(Entry{QStringLiteral("Old"), QStringLiteral("Alt"), Provenance::automatic}, Language::german,
                     QStringLiteral("c"));
    const QList<TranslatableTexts::Text> texts = {
        {QStringLiteral("a"), QStringLiteral("Save"), {}, {}},
        {QStringLiteral("b"), QStringLiteral("Open"), {}, {}},
        {QStringLiteral("c"), QStringLiteral("New"), {}, {}},
        {QStringLiteral("d"), QStringLiteral("Close"), {}, {}},
    };
    // German lacks “b”, whose translation is empty, and “d”, which has no entry, so 2. The stale
    // “c” still counts as translated. French has no entries, so all 4 texts are missing.
    EXPECT_EQ(BuildSheetModel::missingEntryCount(translations, Language::german, texts), 2);
    EXPECT_EQ(BuildSheetModel::missingEntryCount(translations, Language::french, texts), 4);

    TemporaryFolder folder;
    ProjectWorkspace workspace(shopProject(folder, {Language::german}));
    BuildSheetModel model(workspace, Kind::test, false);
    model.prepare();
    EXPECT_EQ(model.baseLanguageLine(), QStringLiteral("English is what you typed — it always ships."));
    // The translations built above are not part of this workspace, which has none, hence 4 of 4.
    // Once German is no longer chosen, there is no note for it.
    EXPECT_EQ(model.missingEntryNote(Language::german, texts),
              QStringLiteral("4 of 4 entries missing — the base text shows there."));
    model.setLanguageChosen(Language::german, false);
    EXPECT_FALSE(model.missingEntryNote(Language::german, texts));
}

TEST(BuildSheetModel, ComputationNoteNeedsAReadableLastBuild)
{
    TemporaryFolder folder;
    ProjectWorkspace workspace(shopProject(folder));
    BuildSheetModel model(workspace, Kind::test, false);
    // Without a snapshot from an earlier build there is nothing to compare with, so there is no
    // note. The damaged snapshot written next is treated the same way and not reported as an
    // error.
    EXPECT_FALSE(model.computationChangeNote());
    QDir().mkpath(model.destination());
    QFile broken(QDir(model.destination()).filePath(QStringLiteral(".last-built-schema.json")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("{ not a data model");
    broken.close();
    EXPECT_FALSE(model.computationChangeNote());
    EXPECT_EQ(model.destination(), QDir(folder.path()).filePath(QStringLiteral("Build")));
}

TEST(BuildSheetModel, ResultTextsAndSizes)
{
    TemporaryFolder folder;
    const QString bundle = QDir(folder.path()).filePath(QStringLiteral("Notes.app"));
    QDir().mkpath(bundle + QStringLiteral("/Contents/MacOS"));
    QFile program(bundle + QStringLiteral("/Contents/MacOS/Notes"));
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    // 1000 and 500 bytes in two subfolders add up to 1.5 kB, so a bundle's size is the sum of its
    // nested files, with 1000 bytes to the kilobyte.
    program.write(QByteArray(1000, 'p'));
    program.close();
    QFile info(bundle + QStringLiteral("/Contents/Info.plist"));
    ASSERT_TRUE(info.open(QIODevice::WriteOnly));
    info.write(QByteArray(500, 'i'));
    info.close();
    EXPECT_EQ(BuildSheetModel::sizeText(bundle), QStringLiteral("1.5 kB"));
    EXPECT_EQ(BuildSheetModel::sizeText(bundle + QStringLiteral("/Contents/Info.plist")), QStringLiteral("500 bytes"));
    EXPECT_EQ(BuildSheetModel::sizeText(bundle + QStringLiteral("/missing")), QStringLiteral("0 bytes"));
    // The program's name comes from the bundle's: Notes.app leads to Contents/MacOS/Notes. The
    // Info.plist here holds only filler, so it cannot be the source.
    EXPECT_EQ(BuildSheetModel::bundleProgram(bundle), bundle + QStringLiteral("/Contents/MacOS/Notes"));
}

TEST(BuildSheetModel, AutostartBuildsWithTheRememberedChoicesOnceTheSheetIsUp)
{
    TemporaryFolder folder;
    ProjectWorkspace workspace(shopProject(folder));
    // With the default product switched off, the automatic build ends at once with a problem. The
    // test can thus see that it started without assembling an application.
    store(workspace, QStringLiteral("single"), false);
    BuildSheetModel model(workspace, Kind::test, true);
    model.prepare();
    // Nothing happens inside the appearance itself.
    EXPECT_FALSE(model.hasStarted());
    // The start waits for the event loop, so the problem appears only while the loop runs, here
    // for at most 5000 ms.
    ASSERT_TRUE(serveUntil([&] { return model.problem().has_value(); }, 5000));
    EXPECT_EQ(model.problem()->message(), QStringLiteral("Choose at least one product to build."));
}

TEST(BuildSheetModel, OpenStartsTheBundlesProgramAndAFailureReachesTheConsole)
{
    TemporaryFolder folder;
    ProjectWorkspace workspace(shopProject(folder));
    BuildSheetModel model(workspace, Kind::test, false);
    const QString bundle = folder.filePath(QStringLiteral("Build/Notes.app"));
    const QString marker = folder.filePath(QStringLiteral("started"));
    QDir().mkpath(bundle + QStringLiteral("/Contents/MacOS"));
    QFile program(BuildSheetModel::bundleProgram(bundle));
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    // The script writes its working folder into the marker, so one file shows that the program ran
    // and where. The quotes keep a path with blanks in one piece.
    program.write("#!/bin/sh\npwd > \"" + marker.toUtf8() + "\"\n");
    program.close();
    // A newly written file has no execute right, and without it the program could not be started.
    program.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    EXPECT_TRUE(model.offersOpen(bundle));
    model.openItem(bundle);
    // Waits for content and not for the file itself: the shell creates the marker for the
    // redirection before pwd writes to it. A new QFileInfo is made in each round because an
    // existing one caches the size.
    ASSERT_TRUE(serveUntil([&] { return QFileInfo(marker).size() > 0; }, 10000));
    EXPECT_EQ(QString::fromUtf8(fileBytes(marker)).trimmed(), QFileInfo(program).absolutePath());
    EXPECT_FALSE(workspace.lastError());

    model.openItem(folder.filePath(QStringLiteral("Build/Missing.app")));
    // No waiting here: the error is already set when openItem() returns.
    ASSERT_TRUE(workspace.lastError());
    EXPECT_EQ(workspace.lastError()->message(),
              QStringLiteral("“%1” could not be started.")
                  .arg(folder.filePath(QStringLiteral("Build/Missing.app/Contents/MacOS/Missing"))));

    // The bundle is unchanged and still there; the release kind alone takes the offer to open it
    // away.
    model.setKind(Kind::release);
    EXPECT_FALSE(model.offersOpen(bundle));
}

TEST(BuildSheetModel, ComputationNoteNamesTheFieldsTheNextBuildWorksOutAgain)
{
    TemporaryFolder folder;
    BrevastolProject project = shopProject(folder);
    Field total;
    total.id = QStringLiteral("f.total");
    total.name = QStringLiteral("total");
    total.type = FieldType::decimal;
    total.computation = FieldComputation::makeExpression(QStringLiteral("1"));
    // Index 1 is the Customers table, the one named in the expected note.
    project.schema.tables[1].fields.append(total);
    // Copied before the project is moved into the workspace; it stands for the schema of the last
    // build.
    const Schema built = project.schema;
    ProjectWorkspace workspace(std::move(project));
    BuildSheetModel model(workspace, Kind::test, false);
    QDir().mkpath(model.destination());
    QFile file(QDir(model.destination()).filePath(QStringLiteral(".last-built-schema.json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(built.jsonData());
    file.close();
    // The same data model as the last build: nothing to work out again.
    EXPECT_FALSE(model.computationChangeNote());

    Schema edited = workspace.schema();
    // last() is the total field appended above. Its id, name and type stay the same and only the
    // expression goes from 1 to 2, so the note can come from nothing but the computation.
    edited.tables[1].fields.last().computation = FieldComputation::makeExpression(QStringLiteral("2"));
    workspace.setSchema(edited);
    // The same model gave no note a moment ago, so the comparison with the snapshot has to be made
    // anew on each call and not kept from the first.
    EXPECT_EQ(model.computationChangeNote(),
              QStringLiteral("This version changes how values are worked out: Customers (total is worked out "
                             "differently). Every existing database recomputes those rows the first time it starts."));
}
