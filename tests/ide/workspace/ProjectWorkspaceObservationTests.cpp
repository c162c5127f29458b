/*
 * Checks which signals a ProjectWorkspace emits when its fields are written, in which order, and
 * what else a write changes. Most checks follow one pattern: build a workspace on an in-memory
 * project, attach a SignalRecorder, write, then compare the recorded names as an exact list, so an
 * extra or missing signal fails as well. Fields that can be compared stay silent when the value is
 * unchanged, while those without equality announce each write. The later tests cover the side
 * effects: the edited mark, the removal of stale script marks, the values copied into the project
 * settings and the saved copies.
 */
#include "WorkspaceTestSupport.h"

#include "Data/DatabaseSession.h"

#include <gtest/gtest.h>

using namespace brevastol;
using namespace brevastol::test;

namespace {

using Write = std::function<void(ProjectWorkspace &)>;

QString variableText(const char *name)
{
    return QString::fromLatin1(name);
}

} // namespace

// Each field written with a new value announces itself once (and, for the design, the edited
// mark); written again with the same value it announces nothing.
TEST(ProjectWorkspaceObservation, AFieldIsAnnouncedOnlyWhenItsValueChanges)
{
    struct Case {
        const char *signal;
        Write write;
        bool marksEdited;
    };
    // The first write of a case has to differ from what the workspace starts with, or no signal
    // would be due. A default Schema equals the one in memoryProject(), as a later test shows,
    // hence the version 2 here.
    Schema schema;
    schema.version = 2;
    StartingData everything;
    everything.extent = StartingData::Extent::everything;
    const FormBackground white(FormBackground::Style::solid, QStringLiteral("#FFFFFF"), {},
                               FormBackground::Direction::topToBottom);
    // Values with a generated id are created once, outside the lambdas, and captured. Each case
    // runs its write twice and expects silence the second time, so both runs must pass the very
    // same id.
    const VariableDeclaration limit(QUuid::createUuid(), QStringLiteral("limit"), VariableKind::text);
    MenuBar menuBar = MenuBar::standard();
    menuBar.menus.removeLast();
    const BuildRequest build = BuildRequest::make(BuildPipeline::Kind::release, true);
    const RelationshipOffer offer = RelationshipOffer::make(QStringLiteral("Orders"), {});
    // Captured as a shared pointer, so both writes of the case hand over the same record and not
    // two records with equal content.
    const RecordPointer record = std::make_shared<BrevastolRecord>(QStringLiteral("Orders"), QUuid::createUuid(), QHash<QString, SQLiteValue>{}, true);
    DatabaseSession::QueryReport query;
    query.table = QStringLiteral("Orders");
    using L = RuntimeText::Language;

    // The last column tells whether the write also marks the project as edited. That is not the
    // same as being a project setting: encryption, log level and base language are announced but
    // leave the mark alone, while the navigator's groupings and folders set it. Some values look
    // empty yet still count as a change because the start value differs: setForms({}) removes the
    // forms present at the start, and setCountedAtWriteGeneration(0) shows that the counter does
    // not begin at 0. A new observable field that can be compared needs a row here.
    const QList<Case> cases{
        {"schemaChanged", [=](ProjectWorkspace &w) { w.setSchema(schema); }, true},
        {"formsChanged", [](ProjectWorkspace &w) { w.setForms({}); }, true},
        {"formScriptsChanged", [](ProjectWorkspace &w) { w.setFormScripts({{"menus/a.js", "1"}}); }, true},
        {"reportsChanged", [](ProjectWorkspace &w) { w.setReports({{"R", ReportDefinition()}}); }, true},
        {"applicationScriptsChanged", [](ProjectWorkspace &w) { w.setApplicationScripts({}); }, true},
        {"menuBarChanged", [=](ProjectWorkspace &w) { w.setMenuBar(menuBar); }, true},
        {"stylesChanged", [](ProjectWorkspace &w) {
             StyleSheet styles = StyleSheet::empty();
             styles.styles.append(ObjectStyle());
             w.setStyles(styles);
         }, true},
        {"applicationVariablesChanged", [=](ProjectWorkspace &w) { w.setApplicationVariables({limit}); }, true},
        {"startingDataChanged", [=](ProjectWorkspace &w) { w.setStartingData(everything); }, true},
        {"backgroundPresetsChanged", [=](ProjectWorkspace &w) { w.setBackgroundPresets({white}); }, true},
        {"encryptsDatabaseChanged", [](ProjectWorkspace &w) { w.setEncryptsDatabase(true); }, false},
        {"largestAttachmentMegabytesChanged", [](ProjectWorkspace &w) { w.setLargestAttachmentMegabytes(2); }, true},
        {"logLevelNameChanged", [](ProjectWorkspace &w) { w.setLogLevelName("error"); }, false},
        {"baseLanguageChanged", [](ProjectWorkspace &w) { w.setBaseLanguage(L::dutch); }, false},
        {"builtLanguageChanged", [](ProjectWorkspace &w) { w.setBuiltLanguage(L::english); }, false},
        {"settingsGenerationChanged", [](ProjectWorkspace &w) { w.setSettingsGeneration(1); }, false},
        {"hasUnsavedChangesChanged", [](ProjectWorkspace &w) { w.markProjectEdited(); }, true},
        {"selectionChanged", [](ProjectWorkspace &w) { w.setSelection(NavigatorItem::form("Start")); }, false},
        {"navigatorLayoutChanged", [](ProjectWorkspace &w) { w.setNavigatorLayout(NavigatorLayout::flat); }, true},
        {"tableGroupingChanged", [](ProjectWorkspace &w) { w.setTableGrouping(NavigatorGrouping::byColor); }, true},
        {"formGroupingChanged", [](ProjectWorkspace &w) { w.setFormGrouping(NavigatorGrouping::byFolder); }, true},
        {"reportGroupingChanged", [](ProjectWorkspace &w) { w.setReportGrouping(NavigatorGrouping::flat); }, true},
        {"tableFoldersChanged", [](ProjectWorkspace &w) { w.setTableFolders({{"Orders", "Sales"}}); }, true},
        {"formFoldersChanged", [](ProjectWorkspace &w) { w.setFormFolders({{"Start", "Sales"}}); }, true},
        {"reportFoldersChanged", [](ProjectWorkspace &w) { w.setReportFolders({{"R", "Sales"}}); }, true},
        {"showsSchemaChanged", [](ProjectWorkspace &w) { w.setShowsSchema(false); }, false},
        {"showsFormsChanged", [](ProjectWorkspace &w) { w.setShowsForms(false); }, false},
        {"showsReportsChanged", [](ProjectWorkspace &w) { w.setShowsReports(false); }, false},
        {"showsScriptsChanged", [](ProjectWorkspace &w) { w.setShowsScripts(false); }, false},
        {"collapsedGroupsChanged", [](ProjectWorkspace &w) { w.setCollapsedGroups({"a"}); }, true},
        {"expandedGroupsChanged", [](ProjectWorkspace &w) { w.setExpandedGroups({"a"}); }, true},
        {"openTabsChanged", [](ProjectWorkspace &w) { w.setOpenTabs({}); }, false},
        {"activeTabChanged", [](ProjectWorkspace &w) { w.setActiveTab(std::nullopt); }, false},
        {"showsInspectorChanged", [](ProjectWorkspace &w) { w.setShowsInspector(false); }, false},
        {"isImportingChanged", [](ProjectWorkspace &w) { w.setIsImporting(true); }, false},
        {"isExportingChanged", [](ProjectWorkspace &w) { w.setIsExporting(true); }, false},
        {"transferTableChanged", [](ProjectWorkspace &w) { w.setTransferTable(QStringLiteral("Orders")); }, false},
        {"exportSelectionChanged", [=](ProjectWorkspace &w) { w.setExportSelection({record}); }, false},
        {"isFillingWithSampleDataChanged", [](ProjectWorkspace &w) { w.setIsFillingWithSampleData(true); }, false},
        {"sampleDataTableChanged", [](ProjectWorkspace &w) { w.setSampleDataTable(QStringLiteral("Orders")); }, false},
        {"fieldEditorRequestChanged",
         [](ProjectWorkspace &w) { w.setFieldEditorRequest(FieldEditorRequest{"t", "f", true}); }, false},
        {"isQuickOpeningChanged", [](ProjectWorkspace &w) { w.setIsQuickOpening(true); }, false},
        {"isMovingInChanged", [](ProjectWorkspace &w) { w.setIsMovingIn(true); }, false},
        {"relationshipOfferChanged", [=](ProjectWorkspace &w) { w.setRelationshipOffer(offer); }, false},
        {"buildRequestChanged", [=](ProjectWorkspace &w) { w.setBuildRequest(build); }, false},
        {"revealFormObjectChanged", [](ProjectWorkspace &w) { w.setRevealFormObject(QStringLiteral("ok")); }, false},
        {"selectedTableIDChanged", [](ProjectWorkspace &w) { w.setSelectedTableID(QStringLiteral("t")); }, false},
        {"selectedRelationshipIDChanged",
         [](ProjectWorkspace &w) { w.setSelectedRelationshipID(QStringLiteral("r")); }, false},
        {"canvasScaleChanged", [](ProjectWorkspace &w) { w.setCanvasScale(1.5); }, false},
        {"errorLocationsChanged", [](ProjectWorkspace &w) { w.setErrorLocations({{"app/a.js", 3}}); }, false},
        {"errorMessagesChanged", [](ProjectWorkspace &w) { w.setErrorMessages({{"app/a.js", "x"}}); }, false},
        {"jumpLocationsChanged", [](ProjectWorkspace &w) { w.setJumpLocations({{"app/a.js", 3}}); }, false},
        {"faultsByScriptChanged", [](ProjectWorkspace &w) { w.setFaultsByScript({{"app/a.js", {}}}); }, false},
        {"isRestoringChanged", [](ProjectWorkspace &w) { w.setIsRestoring(true); }, false},
        {"recordCountsChanged", [](ProjectWorkspace &w) { w.setRecordCounts({{"Orders", 4}}); }, false},
        {"countedRowsChanged", [](ProjectWorkspace &w) { w.setCountedRows({{"Orders", 4}}); }, false},
        {"countedAtWriteGenerationChanged", [](ProjectWorkspace &w) { w.setCountedAtWriteGeneration(0); }, false},
        {"isRunningChanged", [](ProjectWorkspace &w) { w.setIsRunning(true); }, false},
        {"breakpointsByFileChanged", [](ProjectWorkspace &w) { w.setBreakpointsByFile({{"app/a.js", {{3, {3, {}, 0}}}}}); },
         false},
        {"isLoadingBreakpointsChanged", [](ProjectWorkspace &w) { w.setIsLoadingBreakpoints(true); }, false},
        {"debugPaneChanged", [](ProjectWorkspace &w) { w.setDebugPane(DebugPane::stack); }, false},
        {"watchExpressionsChanged", [](ProjectWorkspace &w) { w.setWatchExpressions({"a + 1"}); }, false},
        {"debugQueriesChanged", [=](ProjectWorkspace &w) { w.runControl().setDebugQueries({query}); }, false},
        {"previousScriptFilesChanged", [](ProjectWorkspace &w) { w.setPreviousScriptFiles({{"m1", "a.js"}}); }, false},
        {"translationsGenerationChanged", [](ProjectWorkspace &w) { w.setTranslationsGeneration(1); }, false},
        {"draftTranslationLanguagesChanged", [](ProjectWorkspace &w) { w.setDraftTranslationLanguages({L::french}); },
         false},
        {"translationEditorLanguageChanged",
         [](ProjectWorkspace &w) { w.setTranslationEditorLanguage(L::french); }, false},
        {"pendingTranslationDownloadChanged",
         [](ProjectWorkspace &w) { w.setPendingTranslationDownload(ProjectWorkspace::TranslationDownload{L::english, L::french}); },
         false},
        {"resumeFillAfterDownloadChanged",
         [](ProjectWorkspace &w) { w.setResumeFillAfterDownload(ProjectWorkspace::PostponedFill{{L::french}, {}, true}); },
         false},
    };

    for (const Case &c : cases) {
        SCOPED_TRACE(c.signal);
        // A new workspace per case is essential: the edited mark is announced only when it
        // changes, so a mark left by an earlier row would hide the signal expected from the next
        // one.
        ProjectWorkspace workspace(memoryProject());
        SignalRecorder recorder(workspace);

        c.write(workspace);
        QStringList expected{variableText(c.signal)};
        // The mark is announced before the field itself, so a listener to the field's signal
        // already finds the project edited. For example, schemaChanged expects
        // hasUnsavedChangesChanged and then schemaChanged, while selectionChanged expects its own
        // name alone. The row for the mark itself is excluded, as it would otherwise be expected
        // twice.
        if (c.marksEdited && expected.first() != QLatin1String("hasUnsavedChangesChanged"))
            expected.prepend(QStringLiteral("hasUnsavedChangesChanged"));
        EXPECT_EQ(recorder.names(), expected);
        EXPECT_EQ(workspace.hasUnsavedChanges(), c.marksEdited);

        // The mark is still set from the first write, so a setter that marks the project again
        // stays silent too. This matters for the navigator setters, which rewrite their text and
        // mark the project even when the value is the same.
        recorder.clear();
        c.write(workspace);
        EXPECT_EQ(recorder.names(), QStringList());
    }
}

// These fields cannot be compared with their old value, so the setter has no way to skip a write
// that changes nothing. Listeners must cope with repeated signals.
TEST(ProjectWorkspaceObservation, FieldsWithoutEqualityAreAnnouncedAtEveryWrite)
{
    const QList<std::pair<const char *, Write>> cases{
        {"consoleChanged", [](ProjectWorkspace &w) { w.setConsole({}); }},
        {"lastErrorChanged", [](ProjectWorkspace &w) { w.setLastError(std::nullopt); }},
        {"undoStackChanged", [](ProjectWorkspace &w) { w.setUndoStack({}); }},
        {"redoStackChanged", [](ProjectWorkspace &w) { w.setRedoStack({}); }},
        {"sessionChanged", [](ProjectWorkspace &w) { w.setSession(nullptr); }},
        {"editingRuntimeChanged", [](ProjectWorkspace &w) { w.setEditingRuntime(nullptr); }},
        {"runSessionChanged", [](ProjectWorkspace &w) { w.setRunSession(nullptr); }},
        {"debugPauseChanged", [](ProjectWorkspace &w) { w.setDebugPause(std::nullopt); }},
        {"debugRuntimeChanged", [](ProjectWorkspace &w) { w.setDebugRuntime(nullptr); }},
    };
    for (const auto &[signal, write] : cases) {
        SCOPED_TRACE(signal);
        ProjectWorkspace workspace(memoryProject());
        SignalRecorder recorder(workspace);
        // Even null or empty written over the same value is announced, so two identical writes
        // give two signals. None of these fields belongs to the saved design, hence no edited
        // mark.
        write(workspace);
        write(workspace);
        EXPECT_EQ(recorder.names(), (QStringList{variableText(signal), variableText(signal)}));
        EXPECT_FALSE(workspace.hasUnsavedChanges());
    }
}

TEST(ProjectWorkspaceObservation, AnEqualDataModelChangesNothingAndANewVersionEmptiesTheNameCheck)
{
    ProjectWorkspace workspace(memoryProject());
    // One entry is planted so that the test can tell a schema write that leaves the name check
    // alone from one that empties it.
    workspace.setFaultsByScript({{QStringLiteral("app/app.onStart.js"), {ScriptNameCheck::Problem{0, 3, "x", "m", true}}}});
    SignalRecorder recorder(workspace);

    // A default Schema equals the project's current one, so the write must have no effect at all:
    // no signal, no edited mark and no loss of check results.
    workspace.setSchema(Schema());
    EXPECT_EQ(recorder.names(), QStringList());
    EXPECT_FALSE(workspace.hasUnsavedChanges());
    EXPECT_EQ(workspace.faultsByScript().size(), 1);

    Schema newer;
    newer.version = 2;
    bool consistentWhenAnnounced = false;
    // The slot runs directly inside the emit, because sender and context are the same object in
    // the same thread. It therefore captures the state at the moment of the announcement, which
    // checks made after setSchema returns could not show.
    QObject::connect(&workspace, &ProjectWorkspace::schemaChanged, &workspace, [&] {
        consistentWhenAnnounced = workspace.hasUnsavedChanges() && workspace.faultsByScript().isEmpty();
    });
    workspace.setSchema(newer);
    // The order is part of the contract. The mark and the emptied check results come first and
    // schemaChanged last, so whoever reacts to the new schema never reads problems found against
    // the old one.
    EXPECT_EQ(recorder.names(),
              (QStringList{"hasUnsavedChangesChanged", "faultsByScriptChanged", "schemaChanged"}));
    EXPECT_TRUE(consistentWhenAnnounced);
    EXPECT_TRUE(workspace.faultsByScript().isEmpty());
}

TEST(ProjectWorkspaceObservation, AChangedScriptLosesOnlyItsOwnProblemMarks)
{
    const QString changed = QStringLiteral("forms/Start/form.onOpen.js");
    const QString removed = QStringLiteral("tables/Customers/table.onSave.js");
    const QString kept = QStringLiteral("menus/a.onSelect.js");
    const QString added = QStringLiteral("menus/b.onSelect.js");
    const QString application = QStringLiteral("app/app.onStart.js");

    ProjectWorkspace workspace(memoryProject());
    // The scripts must be in place before the marks are set, because writing new script texts
    // removes marks for those paths.
    workspace.setFormScripts({{changed, "1"}, {removed, "2"}, {kept, "3"}});
    // All five paths get an entry in each of the four maps, including the one for a script that
    // does not exist yet, so the result shows exactly which paths a write clears.
    const QStringList marked{changed, removed, kept, added, application};
    QMap<QString, int> lines;
    QMap<QString, QString> messages;
    QMap<QString, QList<ScriptNameCheck::Problem>> faults;
    for (const QString &path : marked) {
        lines.insert(path, 4);
        messages.insert(path, QStringLiteral("x is not defined"));
        faults.insert(path, {ScriptNameCheck::Problem{0, 1, "x", "m", false}});
    }
    workspace.setErrorLocations(lines);
    workspace.setErrorMessages(messages);
    workspace.setJumpLocations(lines);
    workspace.setFaultsByScript(faults);

    // One call covers four situations: a changed text, a path left out, an unchanged text and a
    // new path. The application script is not touched by it.
    workspace.setFormScripts({{changed, "1 changed"}, {kept, "3"}, {added, "new"}});

    // Paths whose text is new or different lose their marks; the removed path keeps them, since
    // the new map has no text for it to compare. The list is in sorted order because QMap::keys()
    // returns keys ascending: app/, menus/, tables/.
    const QStringList left{application, kept, removed};
    EXPECT_EQ(workspace.errorLocations().keys(), left);
    EXPECT_EQ(workspace.errorMessages().keys(), left);
    EXPECT_EQ(workspace.jumpLocations().keys(), left);
    EXPECT_EQ(workspace.faultsByScript().keys(), left);

    // Application scripts are marked under "app/".
    workspace.setApplicationScripts({{QStringLiteral("app.onStart.js"), QStringLiteral("changed")}});
    // The script was given as app.onStart.js but its marks are stored as app/app.onStart.js.
    // Without the prefix the lookup would miss them and the old marks would stay.
    EXPECT_EQ(workspace.errorLocations().keys(), (QStringList{kept, removed}));
    EXPECT_EQ(workspace.faultsByScript().keys(), (QStringList{kept, removed}));
}

TEST(ProjectWorkspaceObservation, StartingDataPresetsAndVariablesAreWrittenIntoTheSettings)
{
    ProjectWorkspace workspace(memoryProject());
    // Taken by value as a snapshot; a reference would follow the changes below and the final
    // comparisons would always hold.
    const ProjectSettings before = workspace.project().settings;

    StartingData everything;
    everything.extent = StartingData::Extent::everything;
    workspace.setStartingData(everything);
    const FormBackground white(FormBackground::Style::solid, QStringLiteral("#FFFFFF"), {},
                               FormBackground::Direction::topToBottom);
    workspace.setBackgroundPresets({white});
    const VariableDeclaration limit(QUuid::createUuid(), QStringLiteral("limit"), VariableKind::text);
    workspace.setApplicationVariables({limit});

    // A reference this time, so the comparisons after the next two setters see the live settings
    // and not an earlier state.
    const ProjectSettings &settings = workspace.project().settings;
    EXPECT_EQ(settings.startingData(), everything);
    EXPECT_EQ(settings.backgroundPresets(), QList<FormBackground>{white});
    EXPECT_EQ(settings.variables(), QList<VariableDeclaration>{limit});
    EXPECT_TRUE(workspace.hasUnsavedChanges());

    // The other settings only change with their setting.
    workspace.setLogLevelName(QStringLiteral("debug"));
    // The workspace fields for log level and encryption can change without reaching the project's
    // settings record, unlike the starting data, presets and variables, which are written through
    // at once.
    workspace.setEncryptsDatabase(true);
    EXPECT_EQ(settings.logLevelName, before.logLevelName);
    EXPECT_EQ(settings.databaseEncryption, before.databaseEncryption);
}

TEST(ProjectWorkspaceObservation, TheEditedMarkIsAnnouncedOnceAndOnlyClearedOnRequest)
{
    ProjectWorkspace workspace(memoryProject());
    SignalRecorder recorder(workspace);
    workspace.markProjectEdited();
    workspace.markProjectEdited();
    // This write marks the project a third time, yet only formsChanged is added, because the mark
    // was already set. No setter takes the mark back; it goes away through
    // setHasUnsavedChanges(false).
    workspace.setForms({});
    EXPECT_EQ(recorder.names(), (QStringList{"hasUnsavedChangesChanged", "formsChanged"}));
    workspace.setHasUnsavedChanges(false);
    EXPECT_FALSE(workspace.hasUnsavedChanges());
}

TEST(ProjectWorkspaceObservation, TakingTheSavedCopiesAnnouncesOnlyTheCopiesThatChange)
{
    ProjectWorkspace workspace(memoryProject());
    // Forms and reports are changed so that they differ from their saved copies; the remaining
    // parts of the design still match theirs.
    workspace.setForms({});
    workspace.setReports({{QStringLiteral("R"), ReportDefinition()}});
    // Attached after the two edits, so the list holds only what takeSavedCopies() announces.
    SignalRecorder recorder(workspace);

    workspace.takeSavedCopies();

    // The copies are compared before they are replaced: only the two that differ are announced,
    // forms before reports, and the edited mark is not among the signals.
    EXPECT_EQ(recorder.names(), (QStringList{"savedFormsChanged", "savedReportsChanged"}));
    EXPECT_TRUE(workspace.savedForms().isEmpty());
    EXPECT_EQ(workspace.savedReports(), workspace.reports());
    // Taking the copies does not clear the edited mark. A caller that has finished saving has to
    // reset it separately with setHasUnsavedChanges(false).
    EXPECT_TRUE(workspace.hasUnsavedChanges());
}
