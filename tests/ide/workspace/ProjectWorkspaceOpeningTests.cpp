/*
 * Opens projects from fixture folders, from a folder written by the test itself and from memory,
 * then reads the resulting workspace through its accessors. An opened workspace holds the project,
 * a working copy of its design and a saved copy, and right after opening the three are expected to
 * agree with no unsaved change. The folder tests snapshot the files before opening and compare
 * afterwards, so opening must stay free of writes, even when it is refused. Failures arrive as a
 * BrevastolError whose message format and arguments are checked apart. Tests that alter files work
 * on a copy in a temporary folder, while tests that only read open the fixture in place.
 */
#include "WorkspaceTestSupport.h"

#include <gtest/gtest.h>

using namespace brevastol;
using namespace brevastol::test;

namespace {

// The literal values expected in the first test, such as the table Customers or the limit of 5
// megabytes, are what this fixture holds, so editing the fixture means editing them too.
const QString shop = QStringLiteral("Shop.brevastol");

} // namespace

TEST(ProjectWorkspaceOpening, AProjectOpensWithItsDesignAndTheSettingsKeptBesideIt)
{
    // The shared fixture is opened where it lies, without a copy. That works only as long as
    // opening writes nothing, which a later test checks on a copy.
    const std::unique_ptr<ProjectWorkspace> workspace = ProjectWorkspace::open(workspaceFixture(shop));
    const BrevastolProject &project = workspace->project();

    EXPECT_EQ(workspace->schema(), project.schema);
    // Comparing with the project alone would also pass if both sides were empty, so literal
    // contents follow. The size is asserted first because first() must not be called on an empty
    // list.
    ASSERT_EQ(workspace->schema().tables.size(), 1);
    EXPECT_EQ(workspace->schema().tables.first().name, QStringLiteral("Customers"));
    EXPECT_EQ(workspace->forms().keys(), QStringList{QStringLiteral("Start")});
    // QMap returns its keys sorted, so "menus/…" comes before "tables/…" whatever order the files
    // were read in. The extra parentheses keep the commas inside the braces from splitting the
    // macro's arguments.
    EXPECT_EQ(workspace->formScripts().keys(),
              (QStringList{QStringLiteral("menus/report.onSelect.js"), QStringLiteral("tables/Customers/table.onSave.js")}));
    EXPECT_EQ(workspace->applicationScripts().keys(),
              (QStringList{QStringLiteral("app.onQuit.js"), QStringLiteral("app.onStart.js")}));
    EXPECT_EQ(workspace->reports(), project.reports);
    EXPECT_EQ(workspace->menuBar(), project.menuBar);
    EXPECT_EQ(workspace->styles(), project.styles);

    ASSERT_EQ(workspace->applicationVariables().size(), 1);
    EXPECT_EQ(workspace->applicationVariables().first().name, QStringLiteral("limit"));
    EXPECT_EQ(workspace->startingData().extent, StartingData::Extent::only);
    EXPECT_EQ(workspace->startingData().tableIdentities, QSet<QString>{QStringLiteral("t.customers")});
    ASSERT_EQ(workspace->backgroundPresets().size(), 1);
    EXPECT_EQ(workspace->backgroundPresets().first().startColor, QStringLiteral("#FFFFFF"));
    EXPECT_FALSE(workspace->encryptsDatabase());
    EXPECT_EQ(workspace->largestAttachmentMegabytes(), 5);
    EXPECT_EQ(workspace->logLevelName(), QStringLiteral("info"));
    EXPECT_EQ(workspace->baseLanguage(), RuntimeText::Language::german);
    EXPECT_EQ(workspace->builtLanguage(), RuntimeText::Language::french);

    // The saved copies are filled on opening too. Were they left empty, a comparison of current
    // and saved design would report changes nobody made.
    EXPECT_FALSE(workspace->hasUnsavedChanges());
    EXPECT_EQ(workspace->savedSchema(), workspace->schema());
    EXPECT_EQ(workspace->savedForms(), workspace->forms());
    EXPECT_EQ(workspace->savedFormScripts(), workspace->formScripts());
    EXPECT_EQ(workspace->savedReports(), workspace->reports());
    EXPECT_EQ(workspace->savedMenuBar(), workspace->menuBar());
}

TEST(ProjectWorkspaceOpening, EverythingElseStartsAtItsInitialValue)
{
    const std::unique_ptr<ProjectWorkspace> workspace = ProjectWorkspace::open(workspaceFixture(shop));
    // Through the const reference only const accessors can be called, so none of these checks can
    // alter the state that the next one reads.
    const ProjectWorkspace &w = *workspace;

    EXPECT_EQ(w.settingsGeneration(), 0);
    // The list of tabs is not empty at the start: the schema tab is open, active and matched by
    // the navigator's selection.
    EXPECT_EQ(w.openTabs(), QList<EditorTab>{EditorTab::schema()});
    EXPECT_EQ(w.activeTab(), EditorTab::schema());
    EXPECT_TRUE(w.showsInspector());

    EXPECT_EQ(w.selection(), NavigatorItem::schema());
    EXPECT_EQ(w.navigatorLayout(), NavigatorLayout::byTable);
    EXPECT_EQ(w.tableGrouping(), NavigatorGrouping::flat);
    EXPECT_EQ(w.formGrouping(), NavigatorGrouping::flat);
    EXPECT_EQ(w.reportGrouping(), NavigatorGrouping::byTable);
    EXPECT_TRUE(w.tableFolders().isEmpty() && w.formFolders().isEmpty() && w.reportFolders().isEmpty());
    EXPECT_TRUE(w.showsSchema() && w.showsForms() && w.showsReports() && w.showsScripts());
    EXPECT_TRUE(w.collapsedGroups().isEmpty() && w.expandedGroups().isEmpty());

    // The checks joined by || and && report as one expression, so a failure here says that one of
    // the group is off its initial value but not which.
    EXPECT_FALSE(w.isImporting() || w.isExporting() || w.isFillingWithSampleData() || w.isQuickOpening()
                 || w.isMovingIn());
    EXPECT_FALSE(w.transferTable() || w.sampleDataTable() || w.fieldEditorRequest() || w.relationshipOffer()
                 || w.buildRequest() || w.revealFormObject() || w.selectedTableID() || w.selectedRelationshipID());
    EXPECT_TRUE(w.exportSelection().isEmpty());
    EXPECT_EQ(w.canvasScale(), 1.0);

    EXPECT_TRUE(w.console().isEmpty());
    EXPECT_FALSE(w.lastError());
    EXPECT_TRUE(w.errorLocations().isEmpty() && w.errorMessages().isEmpty() && w.jumpLocations().isEmpty()
                && w.faultsByScript().isEmpty());
    EXPECT_TRUE(w.undoStack().isEmpty() && w.redoStack().isEmpty());
    EXPECT_FALSE(w.isRestoring());

    EXPECT_EQ(w.session(), nullptr);
    EXPECT_TRUE(w.recordCounts().isEmpty() && w.countedRows().isEmpty());
    // This counter starts at -1, whereas settingsGeneration and translationsGeneration start at 0,
    // so it cannot be confused with a count taken at generation 0.
    EXPECT_EQ(w.countedAtWriteGeneration(), -1);
    EXPECT_EQ(w.editingRuntime(), nullptr);

    EXPECT_EQ(w.runSession(), nullptr);
    EXPECT_FALSE(w.isRunning());
    EXPECT_TRUE(w.breakpointsByFile().isEmpty());
    EXPECT_FALSE(w.isLoadingBreakpoints());
    EXPECT_FALSE(w.debugPause());
    EXPECT_EQ(w.debugPane(), DebugPane::variables);
    EXPECT_TRUE(w.watchExpressions().isEmpty() && w.runControl().debugQueries().isEmpty() && w.previousScriptFiles().isEmpty());
    EXPECT_EQ(w.debugRuntime(), nullptr);

    EXPECT_EQ(w.translationsGeneration(), 0);
    EXPECT_TRUE(w.draftTranslationLanguages().empty());
    EXPECT_FALSE(w.translationEditorLanguage() || w.pendingTranslationDownload() || w.resumeFillAfterDownload());
}

TEST(ProjectWorkspaceOpening, OpeningWritesNothingAndLeavesTheDevelopmentDatabaseAlone)
{
    TemporaryFolder folder;
    const QString copy = copyFixture(shop, folder);
    const QMap<QString, QByteArray> before = folderContents(copy);
    // An empty snapshot would make the comparison below pass without having looked at a single
    // file.
    ASSERT_FALSE(before.isEmpty());

    const std::unique_ptr<ProjectWorkspace> workspace = ProjectWorkspace::open(copy);

    EXPECT_EQ(folderContents(copy), before);
    // The snapshot maps names to bytes, so a folder created without files might not show up in it.
    // The development folder is therefore looked for by itself.
    EXPECT_FALSE(QFileInfo::exists(workspace->project().developmentFolderURL()));
    EXPECT_EQ(workspace->session(), nullptr);
}

// A form name a hand-edited file gave, that no folder can carry, is said in the console as
// the project opens, before a save would refuse it; the form itself is there to rename.
TEST(ProjectWorkspaceOpening, AFormNameNoFolderCanCarryIsReportedAsTheProjectOpens)
{
    TemporaryFolder folder;
    const QString copy = copyFixture(shop, folder);
    // Only the name inside form.json is changed. The folder on disk stays "Start", so the file is
    // still found while the name it gives holds a slash, which is a path separator.
    const QString formFile = QDir(copy).filePath(QStringLiteral("forms/Start/form.json"));
    QFile file(formFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray json = file.readAll();
    file.close();
    // The pattern must match the fixture's spacing exactly, with a blank on both sides of the
    // colon. If it did not match, the file would keep "Start" and the check of the form keys below
    // would fail.
    json.replace(QByteArrayLiteral("\"name\" : \"Start\""), QByteArrayLiteral("\"name\" : \"St/art\""));
    // The same QFile is opened a second time, which works only after the close above. Truncating
    // makes the file hold the new text alone.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(json);
    file.close();

    const std::unique_ptr<ProjectWorkspace> workspace = ProjectWorkspace::open(copy);
    // The key is the name read from the JSON, "St/art", and not the name of the folder the form
    // was found in.
    EXPECT_EQ(workspace->forms().keys(), QStringList{QStringLiteral("St/art")});
    ASSERT_EQ(workspace->console().size(), 1);
    EXPECT_EQ(workspace->console().first().kind, ConsoleMessage::Kind::error);
    EXPECT_TRUE(workspace->console().first().text.contains(QStringLiteral("St/art"))) << workspace->console().first().text.toStdString();
}

TEST(ProjectWorkspaceOpening, AProjectWithoutADataModelFileOpensWithAnEmptyOneAndTheDefaultSettings)
{
    const std::unique_ptr<ProjectWorkspace> workspace =
        ProjectWorkspace::open(workspaceFixture(QStringLiteral("NoSchema.brevastol")));

    // A missing data model file is not an error: it gives the same value as a default Schema, with
    // version 1. A file that is there but damaged is refused, as the test after this one shows.
    EXPECT_EQ(workspace->schema(), Schema());
    EXPECT_EQ(workspace->schema().version, 1);
    EXPECT_TRUE(workspace->forms().isEmpty());
    EXPECT_TRUE(workspace->formScripts().isEmpty());
    EXPECT_TRUE(workspace->applicationScripts().isEmpty());
    // The menu bar is the one part that is not empty without stored data. It falls back to the
    // standard one, compared here by its number of menus.
    EXPECT_EQ(workspace->menuBar().menus.size(), MenuBar::standard().menus.size());
    EXPECT_TRUE(workspace->applicationVariables().isEmpty());
    EXPECT_TRUE(workspace->backgroundPresets().isEmpty());
    EXPECT_EQ(workspace->startingData(), StartingData());
    // From here on these are the same defaults as in the row "nothing stored" of the settings
    // test: 20 megabytes, "warning", English, and no built language.
    EXPECT_EQ(workspace->largestAttachmentMegabytes(), 20);
    EXPECT_EQ(workspace->logLevelName(), QStringLiteral("warning"));
    EXPECT_EQ(workspace->baseLanguage(), RuntimeText::Language::english);
    EXPECT_EQ(workspace->builtLanguage(), std::nullopt);
    EXPECT_FALSE(workspace->hasUnsavedChanges());
}

TEST(ProjectWorkspaceOpening, AFolderThatIsNoProjectIsRefusedWithTheProjectModelsSentence)
{
    // The expected error is split into the English format with its "%@" placeholder and the
    // arguments that fill it, so the check does not depend on how the sentence is finally put
    // together. hasDetail says whether a technical detail must come with it.
    struct Case {
        QString folder;
        QString format;
        QStringList arguments;
        bool hasDetail;
    };
    const QString damagedModel = QStringLiteral(
        "The data model file could not be read. It may have been edited by hand or written by a newer version of Brevastol.");
    // A folder without project.json and a folder that does not exist get the same sentence and no
    // detail. The two damaged files bring a detail, and the data model's sentence has no
    // placeholder, so its argument list is empty.
    const QList<Case> cases{
        {QStringLiteral("NoSettings.brevastol"), QStringLiteral("“%@” is not a Brevastol project — it has no project.json."),
         {QStringLiteral("NoSettings.brevastol")}, false},
        {QStringLiteral("Missing.brevastol"), QStringLiteral("“%@” is not a Brevastol project — it has no project.json."),
         {QStringLiteral("Missing.brevastol")}, false},
        {QStringLiteral("DamagedSettings.brevastol"), QStringLiteral("The settings of “%@” could not be read."),
         {QStringLiteral("DamagedSettings.brevastol")}, true},
        {QStringLiteral("DamagedSchema.brevastol"), damagedModel, {}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        TemporaryFolder folder;
        // Missing.brevastol has no fixture to copy, so its path is merely a name inside the empty
        // temporary folder.
        const QString path = c.folder == QLatin1String("Missing.brevastol") ? folder.filePath(c.folder)
                                                                             : copyFixture(c.folder, folder);
        const QMap<QString, QByteArray> before = folderContents(path);
        try {
            ProjectWorkspace::open(path);
            // Reached only when open returned normally. An exception of another type is not caught
            // here and fails the test by itself.
            ADD_FAILURE() << "opened";
        } catch (const BrevastolError &error) {
            EXPECT_EQ(error.englishFormat(), c.format);
            EXPECT_EQ(error.arguments(), c.arguments);
            EXPECT_EQ(error.technicalDetail().has_value(), c.hasDetail);
        }
        EXPECT_EQ(folderContents(path), before);
    }
}

TEST(ProjectWorkspaceOpening, SettingsTakeTheirDefaultsWhereNothingUsableIsStored)
{
    // extraKeys is pasted in front of the fixed keys of project.json, so each non-empty value must
    // end with a comma. The other fields are what the accessors must answer for it.
    struct Case {
        const char *name;
        QByteArray extraKeys;
        RuntimeText::Language baseLanguage;
        std::optional<RuntimeText::Language> builtLanguage;
        qint64 largestAttachment;
        QString logLevel;
        bool encrypts;
    };
    using L = RuntimeText::Language;
    const QString warning = QStringLiteral("warning");
    // Three treatments meet here. Language codes must match exactly, so "xx" and "EN" both leave
    // English and no built language. The attachment limit is taken as stored, even 0 or -3, and 20
    // applies only when it is absent. Encryption counts as on only when a salt is stored with the
    // flag.
    const QList<Case> cases{
        {"nothing stored", "", L::english, std::nullopt, 20, warning, false},
        {"languages by code", R"("baseLanguage": "pl", "language": "tr",)", L::polish, L::turkish, 20, warning, false},
        {"codes of no language", R"("baseLanguage": "xx", "language": "EN",)", L::english, std::nullopt, 20, warning,
         false},
        {"attachment limit taken as stored", R"("largestAttachmentMegabytes": 0,)", L::english, std::nullopt, 0, warning,
         false},
        {"negative attachment limit", R"("largestAttachmentMegabytes": -3,)", L::english, std::nullopt, -3, warning,
         false},
        {"log level", R"("logLevelName": "debug",)", L::english, std::nullopt, 20, QStringLiteral("debug"), false},
        {"encryption with a salt", R"("databaseEncryption": true, "databaseKeySalt": "AAECAw==",)", L::english,
         std::nullopt, 20, warning, true},
        {"encryption without a salt", R"("databaseEncryption": true,)", L::english, std::nullopt, 20, warning, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder folder;
        // project.json is the only file written, so each case also opens without a data model.
        // With the second row the text begins with the keys "baseLanguage" and "language",
        // followed by "name".
        folder.writeFile(QStringLiteral("P.brevastol/project.json"),
                         "{" + c.extraKeys
                             + R"( "name": "P", "bundleIdentifier": "com.example.p", "version": "1", "buildNumber": 1,
                                   "copyright": "", "formatVersion": 1 })");
        const std::unique_ptr<ProjectWorkspace> workspace =
            ProjectWorkspace::open(folder.filePath(QStringLiteral("P.brevastol")));
        EXPECT_EQ(workspace->baseLanguage(), c.baseLanguage);
        EXPECT_EQ(workspace->builtLanguage(), c.builtLanguage);
        EXPECT_EQ(workspace->largestAttachmentMegabytes(), c.largestAttachment);
        EXPECT_EQ(workspace->logLevelName(), c.logLevel);
        EXPECT_EQ(workspace->encryptsDatabase(), c.encrypts);
        // Filling in a default or ignoring an unusable value does not count as an edit.
        EXPECT_FALSE(workspace->hasUnsavedChanges());
    }
}

TEST(ProjectWorkspaceOpening, TheWorkspaceWorksOnItsOwnCopyOfTheDesign)
{
    ProjectWorkspace workspace(memoryProject());
    Schema changed = workspace.schema();
    // The memory project starts at version 1. After the set, the working copy has 7 while the
    // project and the saved copy must still answer 1, which would break if the three shared one
    // schema.
    changed.version = 7;
    workspace.setSchema(changed);

    EXPECT_EQ(workspace.project().schema.version, 1);
    EXPECT_EQ(workspace.savedSchema().version, 1);
}
