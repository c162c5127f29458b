/*
 * Drives breakpoints through the workspace and watches the places they show up: the workspace's
 * lookups by tab, the debugger's table by script path and line, the console, and the user
 * settings. In the settings each script path maps to a list of "line|condition|skip" texts, under
 * a key built from the project's URL. A workspace restores them when it is created, so tests that
 * plant stored values have to do so first. Malformed texts, tabs without a script and failures
 * that point nowhere are covered as well.
 */
#include "WorkspaceTestSupport.h"

#include "workspace/UserDefaults.h"

#include <gtest/gtest.h>

using namespace brevastol;
using namespace brevastol::test;

namespace {

using Breakpoint = ScriptDebugger::Breakpoint;

// The tab and the path name the same script: breakpoints are set through the tab and filed under
// the path, so the two constants have to change together.
const EditorTab button = EditorTab::formScript(QStringLiteral("Start"), QStringLiteral("Button.onClick.js"));
const QString buttonPath = QStringLiteral("forms/Start/Button.onClick.js");

// Has to build the same key as the workspace does. With a different one, stored() would find
// nothing and planted values would not be restored.
QString storedKey(const BrevastolProject &project)
{
    return UserDefaults::key(QStringLiteral("breakpoints:") + project.url());
}

// Reads the raw setting past the workspace, so that the tests see the exact saved texts.
QVariant stored(const BrevastolProject &project)
{
    return UserDefaults::standard()->value(storedKey(project));
}

// Call this before creating the workspace for the project, because restoring happens during
// construction.
void store(const BrevastolProject &project, const QVariant &value)
{
    UserDefaults::standard()->setValue(storedKey(project), value);
}

} // namespace

TEST(ProjectWorkspaceBreakpoints, TogglingAddsAndRemovesAPlainBreakpointAndSaysSo)
{
    ProjectWorkspace workspace(memoryProject());
    workspace.toggleBreakpoint(12, button);
    EXPECT_EQ(workspace.breakpoint(12, button), Breakpoint(12));
    EXPECT_EQ(workspace.breakpointLines(button), QSet<int>{12});
    EXPECT_EQ(workspace.debugger()->breakpoints.value(buttonPath).value(12), Breakpoint(12));
    EXPECT_EQ(stored(workspace.project()).toMap(), (QVariantMap{{buttonPath, QStringList{"12||0"}}}));

    workspace.toggleBreakpoint(12, button);
    EXPECT_TRUE(workspace.breakpointLines(button).isEmpty());
    EXPECT_TRUE(workspace.debugger()->breakpoints.value(buttonPath).isEmpty());
    // Removing a script's last breakpoint takes its path out of the map too; an empty list left
    // under the path would fail here.
    EXPECT_EQ(stored(workspace.project()).toMap(), QVariantMap());
    EXPECT_EQ(consoleTexts(workspace), (QStringList{"Breakpoint on line 12 of Button.onClick.js.",
                                                    "Breakpoint removed from line 12 of Button.onClick.js."}));
    // Breakpoints belong to the user, not to the project.
    EXPECT_FALSE(workspace.hasUnsavedChanges());
}

TEST(ProjectWorkspaceBreakpoints, SettingABreakpointSaysWhenItStops)
{
    // A condition takes precedence in the message: with "x > 3" and a skip of 2, just the
    // condition is mentioned. Without a condition the skip count is named, and 0 reads as
    // "always".
    const QList<std::pair<Breakpoint, QString>> cases{
        {Breakpoint(5, "x > 3", 2), "Line 5 of Button.onClick.js stops when x > 3."},
        {Breakpoint(5, "", 1), "Line 5 of Button.onClick.js stops after 1 hits."},
        {Breakpoint(5, "", 4), "Line 5 of Button.onClick.js stops after 4 hits."},
        {Breakpoint(5, "", 0), "Line 5 of Button.onClick.js stops always."},
    };
    for (const auto &[breakpoint, line] : cases) {
        ProjectWorkspace workspace(memoryProject());
        // A plain breakpoint is already on the line, so the next call has to replace it and not
        // toggle it off.
        workspace.toggleBreakpoint(5, button);
        workspace.setBreakpoint(breakpoint, button);
        EXPECT_EQ(workspace.breakpoint(5, button), breakpoint);
        EXPECT_EQ(consoleTexts(workspace).last(), line);
        // A line counts as conditional when it has a condition or a skip count above 0: ("", 1) is
        // listed, ("", 0) is not.
        EXPECT_EQ(workspace.conditionalBreakpointLines(button),
                  breakpoint.condition.isEmpty() && breakpoint.skip == 0 ? QSet<int>() : QSet<int>{5});
    }
}

TEST(ProjectWorkspaceBreakpoints, BreakpointsSurviveClosingAndReopeningTheProject)
{
    TemporaryFolder folder;
    const QString path = copyFixture(QStringLiteral("Shop.brevastol"), folder);
    const EditorTab table = EditorTab::tableScript(QStringLiteral("Customers"), QStringLiteral("table.onSave.js"));
    {
        // The inner scope destroys this workspace before the project is reopened, so the second
        // one can get the breakpoints from nowhere but the settings.
        const std::unique_ptr<ProjectWorkspace> workspace = ProjectWorkspace::open(path);
        workspace->toggleBreakpoint(3, table);
        // The condition contains the separator itself. "1|a || b|c|2" comes back whole when the
        // line is taken up to the first bar and the skip count after the last one.
        workspace->setBreakpoint(Breakpoint(1, "a || b|c", 2), table);
        workspace->setBreakpoint(Breakpoint(9, "", 0), EditorTab::script("app.onStart.js"));
    }
    const std::unique_ptr<ProjectWorkspace> reopened = ProjectWorkspace::open(path);
    EXPECT_EQ(reopened->breakpointsByFile(),
              (ProjectWorkspace::BreakpointsByFile{
                  {"tables/Customers/table.onSave.js", {{1, Breakpoint(1, "a || b|c", 2)}, {3, Breakpoint(3)}}},
                  {"app/app.onStart.js", {{9, Breakpoint(9)}}}}));
    // Two scripts, not three breakpoints: the debugger's table has one entry per path.
    EXPECT_EQ(reopened->debugger()->breakpoints.size(), 2);
    EXPECT_FALSE(reopened->isLoadingBreakpoints());
    EXPECT_FALSE(reopened->hasUnsavedChanges());
    EXPECT_EQ(stored(reopened->project()).toMap().value("tables/Customers/table.onSave.js").toStringList(),
              (QStringList{"1|a || b|c|2", "3||0"}));

    // Another folder keeps its own.
    TemporaryFolder other;
    // The same fixture in another folder has another URL and so another settings key.
    const std::unique_ptr<ProjectWorkspace> copy = ProjectWorkspace::open(copyFixture(QStringLiteral("Shop.brevastol"), other));
    EXPECT_TRUE(copy->breakpointsByFile().isEmpty());
}

TEST(ProjectWorkspaceBreakpoints, StoredTextsAreReadLeniently)
{
    struct Case {
        const char *name;
        QVariant value;
        ProjectWorkspace::BreakpointsByFile restored;
    };
    const QList<Case> cases{
        {"line alone, condition without a skip, and unreadable lines",
         QVariantMap{{"app/a.js", QStringList{"7", "8|ok", "x|1|2", "|3|4", "9|c|x"}}},
         {{"app/a.js", {{7, Breakpoint(7)}, {8, Breakpoint(8, "ok")}, {9, Breakpoint(9, "c", 0)}}}}},
        {"a later text for the same line wins", QVariantMap{{"app/a.js", QStringList{"4|a|1", "4|b|2"}}},
         {{"app/a.js", {{4, Breakpoint(4, "b", 2)}}}}},
        {"a value that is not a list of texts drops everything",
         QVariantMap{{"app/a.js", QStringList{"4"}}, {"app/b.js", 7}}, {}},
        {"not a dictionary", QStringLiteral("4||0"), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BrevastolProject project = memoryProject();
        store(project, c.value);
        ProjectWorkspace workspace(std::move(project));
        EXPECT_EQ(workspace.breakpointsByFile(), c.restored);
        // Reading never writes: what was stored stays as it was.
        EXPECT_EQ(stored(workspace.project()), c.value);
    }
}

TEST(ProjectWorkspaceBreakpoints, TabsWithoutAScriptHaveNoBreakpoints)
{
    ProjectWorkspace workspace(memoryProject());
    // Neither tab has a script path to file a breakpoint under, so both calls have to do nothing
    // and leave the console empty.
    for (const EditorTab &tab : {EditorTab::form(QStringLiteral("Start")), EditorTab::schema()}) {
        workspace.toggleBreakpoint(3, tab);
        workspace.setBreakpoint(Breakpoint(3, "x", 0), tab);
        EXPECT_TRUE(workspace.breakpointLines(tab).isEmpty());
        EXPECT_EQ(workspace.breakpoint(3, tab), std::nullopt);
    }
    EXPECT_TRUE(workspace.breakpointsByFile().isEmpty());
    EXPECT_TRUE(workspace.console().isEmpty());

    // This tab does have a script; the message names the file and leaves out its folder.
    workspace.refuseBreakpoint(4, button);
    EXPECT_EQ(consoleTexts(workspace).last(),
              QStringLiteral("No breakpoint on line 4 of Button.onClick.js: it is not the start of a statement. Put one "
                             "on the line the statement begins on."));
}

TEST(ProjectWorkspaceBreakpoints, AFailureLeavesABreakpointBeforeTheFailingLine)
{
    ProjectWorkspace workspace(memoryProject());
    ScriptDebugger::Pause pause;
    pause.file = buttonPath;
    pause.line = 6;
    pause.isPostMortem = true;
    // Sets the pause first, so that the check below shows breakBeforeFailure ending it.
    workspace.setDebugPause(pause);

    workspace.breakBeforeFailure(pause);
    EXPECT_EQ(workspace.breakpointLines(button), QSet<int>{6});
    // The pause carries a path, which has to be turned back into the tab that shows it before that
    // tab can be opened.
    EXPECT_EQ(workspace.activeTab(), button);
    EXPECT_FALSE(workspace.debugPause());
    EXPECT_EQ(consoleTexts(workspace), (QStringList{"Breakpoint on line 6 of Button.onClick.js.",
                                                    "Run it again and it will stop on line 6, before it fails."}));

    // A breakpoint already there is kept as it is.
    workspace.setBreakpoint(Breakpoint(6, "ready", 0), button);
    workspace.breakBeforeFailure(pause);
    EXPECT_EQ(workspace.breakpoint(6, button), Breakpoint(6, "ready", 0));

    for (const auto &[file, line] : QList<std::pair<QString, int>>{{buttonPath, 0}, {"unknown.js", 3}}) {
        ScriptDebugger::Pause nowhere;
        nowhere.file = file;
        nowhere.line = line;
        workspace.setDebugPause(nowhere);
        workspace.breakBeforeFailure(nowhere);
        EXPECT_TRUE(workspace.debugPause());
        EXPECT_EQ(workspace.console().last().kind, ConsoleMessage::Kind::error);
        EXPECT_EQ(consoleTexts(workspace).last(),
                  QStringLiteral("There is no line to break on — ") + file + QStringLiteral(" is not open as a script."));
    }
}

TEST(ProjectWorkspaceBreakpoints, SettingsKeysHoldTheirSeparatorsEncoded)
{
    EXPECT_EQ(UserDefaults::key(QStringLiteral("breakpoints:/home/ann/Shop.brevastol")),
              QStringLiteral("breakpoints:%2Fhome%2Fann%2FShop.brevastol"));
    // The percent sign is encoded too. Otherwise a name that already contains "%2F" would share
    // its key with one that has a slash in that place.
    EXPECT_EQ(UserDefaults::key(QStringLiteral("a%2Fb\\c")), QStringLiteral("a%252Fb%5Cc"));
    const auto settings = UserDefaults::standard();
    settings->setValue(UserDefaults::key(QStringLiteral("x/y")), 1);
    // QSettings treats a slash in a key as a group separator, so an unencoded "x/y" would show up
    // as a group "x".
    EXPECT_FALSE(settings->childGroups().contains(QStringLiteral("x")));
    // Takes the value out again so that it does not stay in the shared settings.
    settings->remove(UserDefaults::key(QStringLiteral("x/y")));
}
