/*
 * Checks how the navigator's state in a ProjectWorkspace relates to the JSON text in the project's
 * navigatorSettingsJSON. The text is decoded when a workspace is constructed, setters write it
 * back into the project, and saving the project carries it to disk, from where a new workspace
 * picks it up. Decoding is all or nothing: a text with one unusable value leaves the whole
 * navigator at its defaults. Filing, group expansion and section visibility are then checked on
 * in-memory projects, with a fresh workspace per case so that no choice leaks from one case into
 * the next.
 */
#include "WorkspaceTestSupport.h"

#include "workspace/NavigatorSettings.h"

#include <gtest/gtest.h>

using namespace brevastol;
using namespace brevastol::test;

namespace {

// The text has to be in the project before the workspace is built from it, because the assertions
// read the navigator state straight after construction.
BrevastolProject projectWithNavigatorText(const QString &text)
{
    BrevastolProject project = memoryProject();
    project.navigatorSettingsJSON = text;
    return project;
}

// The layout and the three groupings all differ from the defaults asserted for texts that do not
// decode (flat against byTable for the layout, for example), so a silent fall back to defaults
// cannot pass for a restore. Spacing and line breaks count as well, since the cases below cut and
// swap literal fragments of this text.
const char *const validText = R"({
  "collapsedGroups" : ["forms.Sales"],
  "expandedGroups" : ["tables.Other"],
  "formFolders" : {"Start" : "Sales"},
  "formGrouping" : "byFolder",
  "layout" : "flat",
  "reportFolders" : {},
  "reportGrouping" : "flat",
  "tableFolders" : {"Customers" : "People"},
  "tableGrouping" : "byColor"
})";

// QString::replace swaps each occurrence and returns the text unchanged when the fragment is not
// found. A fragment therefore has to match validText exactly and be long enough to hit one place;
// otherwise a case would run with the plain valid text or with more changes than its name says.
QString replaced(const char *text, const char *from, const char *to)
{
    return QString::fromUtf8(text).replace(QString::fromUtf8(from), QString::fromUtf8(to));
}

} // namespace

// A rejected text is kept in the project as it was; only the workspace's view of it falls back to
// defaults.
TEST(ProjectWorkspaceNavigator, TheStoredTextIsReadBackWhenItDecodesAndIgnoredWhenItDoesNot)
{
    struct Case {
        const char *name;
        QString text;
        bool restored;
    };
    // The expandedGroups key may be missing, collapsedGroups may not. Cutting either one leaves
    // well-formed JSON, so the second is refused for the missing key and not for its syntax. The
    // layout case includes the start of the following reportFolders line because "flat" is also
    // the value of reportGrouping; the longer fragment changes the layout alone.
    const QList<Case> cases{
        {"complete text", QString::fromUtf8(validText), true},
        {"unknown keys are ignored", replaced(validText, "\"layout\"", "\"later\" : 1, \"layout\""), true},
        {"no expanded groups", replaced(validText, "\"expandedGroups\" : [\"tables.Other\"],", ""), true},
        {"no text", QString(), false},
        {"not JSON", QStringLiteral("{layout"), false},
        {"no collapsed groups", replaced(validText, "\"collapsedGroups\" : [\"forms.Sales\"],", ""), false},
        {"an unknown grouping word", replaced(validText, "byColor", "byColour"), false},
        {"an unknown layout word", replaced(validText, "\"flat\",\n  \"reportFolders\"", "\"tree\",\n  \"reportFolders\""),
         false},
        {"a folder that is no text", replaced(validText, "\"People\"", "7"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ProjectWorkspace workspace(projectWithNavigatorText(c.text));
        // Reading the stored state must not count as an edit, or opening a project would already
        // ask for a save.
        EXPECT_FALSE(workspace.hasUnsavedChanges());
        EXPECT_FALSE(workspace.isRestoring());
        // Restoring never rewrites the text.
        EXPECT_EQ(workspace.project().navigatorSettingsJSON, c.text);
        if (c.restored) {
            EXPECT_EQ(workspace.navigatorLayout(), NavigatorLayout::flat);
            EXPECT_EQ(workspace.tableGrouping(), NavigatorGrouping::byColor);
            EXPECT_EQ(workspace.formGrouping(), NavigatorGrouping::byFolder);
            EXPECT_EQ(workspace.reportGrouping(), NavigatorGrouping::flat);
            EXPECT_EQ(workspace.tableFolders(), (QMap<QString, QString>{{"Customers", "People"}}));
            EXPECT_EQ(workspace.formFolders(), (QMap<QString, QString>{{"Start", "Sales"}}));
            EXPECT_TRUE(workspace.reportFolders().isEmpty());
            EXPECT_EQ(workspace.collapsedGroups(), QSet<QString>{"forms.Sales"});
            // The expected value follows from the case's own text: without the key indexOf gives
            // -1 and the set must be empty, with it the set must hold something.
            EXPECT_EQ(workspace.expandedGroups().isEmpty(), c.text.indexOf("expandedGroups") < 0);
        } else {
            // Defaults are not the same for all kinds: tables and forms start flat, reports start
            // byTable. A single bad word such as byColour for the tables also discards the valid
            // layout and folders.
            EXPECT_EQ(workspace.navigatorLayout(), NavigatorLayout::byTable);
            EXPECT_EQ(workspace.tableGrouping(), NavigatorGrouping::flat);
            EXPECT_EQ(workspace.formGrouping(), NavigatorGrouping::flat);
            EXPECT_EQ(workspace.reportGrouping(), NavigatorGrouping::byTable);
            EXPECT_TRUE(workspace.tableFolders().isEmpty() && workspace.formFolders().isEmpty());
            EXPECT_TRUE(workspace.collapsedGroups().isEmpty() && workspace.expandedGroups().isEmpty());
        }
    }
}

TEST(ProjectWorkspaceNavigator, EveryWriteStoresTheWholeStateSortedAndMarksTheProjectEdited)
{
    ProjectWorkspace workspace(memoryProject());
    // Added as b, then a, so that the order a, b in the expected text can only come from sorting.
    workspace.setGroupExpansion(QStringLiteral("b"), false);
    workspace.setGroupExpansion(QStringLiteral("a"), false);
    // The folder comes first and the item second, while the stored map runs the other way, from
    // item to folder: "Start" : "Sales".
    workspace.assignFolder(QStringLiteral("Sales"), QStringLiteral("Start"), FormFiling::Kind::form);

    EXPECT_TRUE(workspace.hasUnsavedChanges());
    // The full text is compared, including values never set here, since one setter writes out the
    // whole state. Empty sets and maps appear as [] and {} and are not left out.
    EXPECT_EQ(workspace.project().navigatorSettingsJSON.toStdString(),
              std::string("{\n"
                             "  \"collapsedGroups\" : [\n    \"a\",\n    \"b\"\n  ],\n"
                             "  \"expandedGroups\" : [],\n"
                             "  \"formFolders\" : {\n    \"Start\" : \"Sales\"\n  },\n"
                             "  \"formGrouping\" : \"flat\",\n"
                             "  \"layout\" : \"byTable\",\n"
                             "  \"reportFolders\" : {},\n"
                             "  \"reportGrouping\" : \"byTable\",\n"
                             "  \"tableFolders\" : {},\n"
                             "  \"tableGrouping\" : \"flat\"\n"
                             "}"));

    // The same grouping again: no announcement of the grouping, but the text is written anew.
    workspace.project().navigatorSettingsJSON.clear();
    // The earlier writes have already set the mark, and setting it twice is announced once.
    // Without this reset the recorder would see nothing from the setter below.
    workspace.setHasUnsavedChanges(false);
    SignalRecorder recorder(workspace);
    workspace.setTableGrouping(NavigatorGrouping::flat);
    EXPECT_EQ(recorder.names(), QStringList{QStringLiteral("hasUnsavedChangesChanged")});
    EXPECT_FALSE(workspace.project().navigatorSettingsJSON.isEmpty());
}

TEST(ProjectWorkspaceNavigator, TheStateTravelsThroughTheProjectFolder)
{
    TemporaryFolder folder;
    const QString path = copyFixture(QStringLiteral("Shop.brevastol"), folder);
    {
        // The inner scope destroys this workspace before the folder is opened again, so the values
        // checked afterwards can only have come from disk.
        const std::unique_ptr<ProjectWorkspace> workspace = ProjectWorkspace::open(path);
        workspace->setNavigatorLayout(NavigatorLayout::flat);
        workspace->setReportGrouping(NavigatorGrouping::byFolder);
        workspace->assignFolder(QStringLiteral("People"), QStringLiteral("Customers"), FormFiling::Kind::table);
        workspace->assignFolder(QStringLiteral("Monthly"), QStringLiteral("Sales"), FormFiling::Kind::report);
        // With three arguments the middle one is the group's default and the last the choice;
        // expanding goes into expandedGroups. The two-argument form below records a closed group
        // in collapsedGroups. One call of each fills both sets.
        workspace->setGroupExpansion(QStringLiteral("reports.Monthly"), false, true);
        workspace->setGroupExpansion(QStringLiteral("forms"), false);
        // Saving the project is enough, because each setter above has already put the current
        // navigator text into it.
        workspace->project().save();
    }
    EXPECT_TRUE(QFile::exists(QDir(path).filePath(QStringLiteral("navigator.json"))));

    const std::unique_ptr<ProjectWorkspace> reopened = ProjectWorkspace::open(path);
    EXPECT_FALSE(reopened->hasUnsavedChanges());
    EXPECT_EQ(reopened->navigatorLayout(), NavigatorLayout::flat);
    EXPECT_EQ(reopened->reportGrouping(), NavigatorGrouping::byFolder);
    EXPECT_EQ(reopened->tableFolders(), (QMap<QString, QString>{{"Customers", "People"}}));
    EXPECT_EQ(reopened->reportFolders(), (QMap<QString, QString>{{"Sales", "Monthly"}}));
    EXPECT_EQ(reopened->expandedGroups(), QSet<QString>{"reports.Monthly"});
    EXPECT_EQ(reopened->collapsedGroups(), QSet<QString>{"forms"});
}

TEST(ProjectWorkspaceNavigator, FilingTrimsTheFolderNameAndAnEmptyNameTakesTheItemOut)
{
    struct Case {
        const char *folder;
        std::optional<QString> filed;
    };
    // Tabs and Unicode spaces such as U+00A0 and U+2003 are trimmed, but a line break is kept:
    // "Sales\n" stays as it is. QString::trimmed() would remove that too and fail the third case.
    const QList<Case> cases{
        {"  Sales\t", QStringLiteral("Sales")},
        {"\u00A0Sales\u2003", QStringLiteral("Sales")},
        {"Sales\n", QStringLiteral("Sales\n")},
        {"   ", std::nullopt},
        {"", std::nullopt},
    };
    for (const FormFiling::Kind kind : {FormFiling::Kind::table, FormFiling::Kind::form, FormFiling::Kind::report}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(c.folder);
            ProjectWorkspace workspace(memoryProject());
            // The item is filed first so that an empty name has an entry to take out; for the
            // other names this shows that the new folder replaces the old one.
            workspace.assignFolder(QStringLiteral("Old"), QStringLiteral("Item"), kind);
            workspace.assignFolder(QString::fromUtf8(c.folder), QStringLiteral("Item"), kind);
            const QMap<QString, QString> &folders = workspace.folders(kind);
            EXPECT_EQ(folders.contains(QStringLiteral("Item")), c.filed.has_value());
            EXPECT_EQ(folders.value(QStringLiteral("Item")), c.filed.value_or(QString()));
            // Summing all three maps proves that the item landed in the map of its own kind and in
            // no other: one entry when filed, none when taken out.
            EXPECT_EQ(workspace.tableFolders().size() + workspace.formFolders().size() + workspace.reportFolders().size(),
                      c.filed ? 1 : 0);
        }
    }
}

TEST(ProjectWorkspaceNavigator, GroupsExpandByTheirDefaultOrByTheDevelopersChoice)
{
    ProjectWorkspace workspace(memoryProject());
    const QString group = QStringLiteral("forms.Sales");
    // With no choice stored, the given default decides; without a default a group counts as
    // expanded.
    EXPECT_TRUE(workspace.groupExpansion(group, true));
    EXPECT_FALSE(workspace.groupExpansion(group, false));
    EXPECT_TRUE(workspace.groupExpansion(group));

    workspace.setGroupExpansion(group, false, true);
    EXPECT_EQ(workspace.expandedGroups(), QSet<QString>{group});
    EXPECT_TRUE(workspace.groupExpansion(group, false));

    // Collapsing moves the key from one set to the other. If it stayed in expandedGroups, the
    // lookup with a default would still answer expanded, as the case of a key in both sets shows.
    workspace.setGroupExpansion(group, true, false);
    EXPECT_EQ(workspace.collapsedGroups(), QSet<QString>{group});
    EXPECT_TRUE(workspace.expandedGroups().isEmpty());
    EXPECT_FALSE(workspace.groupExpansion(group, true));
    EXPECT_FALSE(workspace.groupExpansion(group));

    // A key in both sets: expanded for the variant with a default, collapsed for the plain one.
    workspace.setExpandedGroups({group});
    EXPECT_TRUE(workspace.groupExpansion(group, true));
    EXPECT_FALSE(workspace.groupExpansion(group));

    // The plain form expands a group by removing its key from collapsedGroups.
    workspace.setGroupExpansion(group, true);
    EXPECT_TRUE(workspace.collapsedGroups().isEmpty());
}

TEST(ProjectWorkspaceNavigator, ShowingOneSectionHidesTheOthers)
{
    for (const NavigatorSection section :
         {NavigatorSection::schema, NavigatorSection::forms, NavigatorSection::reports, NavigatorSection::scripts}) {
        ProjectWorkspace workspace(memoryProject());
        workspace.showNavigatorSection(section);
        EXPECT_EQ(workspace.showsSchema(), section == NavigatorSection::schema);
        EXPECT_EQ(workspace.showsForms(), section == NavigatorSection::forms);
        EXPECT_EQ(workspace.showsReports(), section == NavigatorSection::reports);
        EXPECT_EQ(workspace.showsScripts(), section == NavigatorSection::scripts);
        // Which section is visible is not part of the stored navigator text, so switching leaves
        // the project unedited.
        EXPECT_FALSE(workspace.hasUnsavedChanges());
    }
}

TEST(ProjectWorkspaceNavigator, SettingsRecordRoundTrip)
{
    // The round trip runs twice, first with expandedGroups left untouched and then with it filled,
    // because the key may be absent from the text.
    NavigatorSettings settings;
    settings.layout = NavigatorLayout::flat;
    settings.reportFolders = {{QStringLiteral("Sales"), QStringLiteral("Mo/nthly")}};
    settings.collapsedGroups = {QStringLiteral("x")};
    EXPECT_EQ(NavigatorSettings::fromJSON(settings.jsonText().toUtf8()), settings);
    settings.expandedGroups = QStringList{QStringLiteral("y")};
    EXPECT_EQ(NavigatorSettings::fromJSON(settings.jsonText().toUtf8()), settings);
    // The slash must be written plainly and not as \/. Both forms decode to the same string, so
    // the round trip alone would not notice the difference.
    EXPECT_TRUE(settings.jsonText().contains(QStringLiteral("\"Mo/nthly\"")));
}
