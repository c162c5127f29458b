/*
 * Checks how a ProjectWorkspace keeps scripts: when a text counts as code, how scripts are
 * created, named, opened and removed, and how failures and misspelt names turn into marks and
 * summaries. Scripts are found by a path such as forms/Start/okButton.onClick.js, and the same
 * path links the text, the editor tab, the jump and the error line. Form, table and menu scripts
 * share one map, while application scripts have their own and are addressed with app/ in front.
 * The last test turns to record counts and when they are taken anew.
 */
#include "WorkspaceWorkbench.h"

#include "Data/DatabaseSession.h"

#include <gtest/gtest.h>

using namespace brevastol;
using namespace brevastol::test;

namespace {

// Starts from a fresh standard menu bar on each call, so an item from an earlier call is not
// carried over.
MenuBar menuBarWith(const MenuItem &item)
{
    MenuBar menuBar = MenuBar::standard();
    menuBar.menus.first().items.append(item);
    return menuBar;
}

// The title is the same for every item. The tests tell items apart by id and kind, and a script's
// file comes from the kind, not from this title.
MenuItem menuItem(const QString &id, MenuItemKind kind)
{
    MenuItem item;
    item.id = id;
    item.title = QStringLiteral("Export All…");
    item.kind = std::move(kind);
    return item;
}

} // namespace

TEST(ProjectWorkspaceScripts, AScriptHasCodeWhenALineIsNeitherBlankNorAComment)
{
    // The text is judged line by line, and only // marks a comment, so a block comment counts as
    // code. A line with code before its // counts too, and a carriage return at the end of a line
    // does not.
    const QList<std::pair<const char *, bool>> cases{
        {"", false},
        {"// only\n\n   // comments\n\t\n", false},
        {"// written elsewhere\r\n\r\n// with carriage returns\r\n", false},
        {"/* a block comment */", true},
        {"// first\n  log(1);", true},
        {"\tx = 1 // trailing", true},
        {"   ", false},
    };
    // The text is added to the message because the table has no case names to tell which entry
    // failed.
    for (const auto &[text, code] : cases)
        EXPECT_EQ(ProjectWorkspace::hasCode(QString::fromUtf8(text)), code) << text;

    ProjectWorkspace workspace(memoryProject());
    workspace.setFormScripts({{"forms/Start/okButton.onClick.js", "log(1);"},
                              {"forms/Start/okButton.onDoubleClick.js", "// nothing yet"},
                              {"forms/Start/okButton.onTimer.js", "run();"},
                              {"forms/Start/okButton2.onClick.js", "run();"},
                              {"forms/Start/okButton.notes.txt", "run();"},
                              {"forms/Start/form.onOpen.js", "run();"},
                              {"tables/Customers/onSaving.js", "check();"}});
    // The control's name must be followed directly by a dot: okButton2.onClick.js starts with
    // okButton but belongs to another control. onDoubleClick is left out because it holds only a
    // comment, and the notes file because it does not end in .js.
    EXPECT_EQ(workspace.scriptedEventNames("Start", "okButton"), (QStringList{"onClick", "onTimer"}));
    // The name form stands for the form itself, whose events are stored beside those of its
    // controls.
    EXPECT_EQ(workspace.scriptedEventNames("Start", "form"), QStringList{"onOpen"});
    EXPECT_TRUE(workspace.scriptHasCode("Start", "okButton.onClick.js"));
    EXPECT_FALSE(workspace.scriptHasCode("Start", "okButton.onDoubleClick.js"));
    // An unknown form is answered with false, as is a table event without a script in the check
    // below.
    EXPECT_FALSE(workspace.scriptHasCode("Nowhere", "okButton.onClick.js"));
    EXPECT_TRUE(workspace.tableScriptHasCode("Customers", TableEvent::onSaving));
    EXPECT_FALSE(workspace.tableScriptHasCode("Customers", TableEvent::onSaved));
}

TEST(ProjectWorkspaceScripts, OpeningAnEventScriptCreatesItFromItsStarterOnce)
{
    ProjectWorkspace workspace(memoryProject());
    workspace.openEventScript(FormEvent::onClick, "Start", QStringLiteral("okButton"));
    const QString path = QStringLiteral("forms/Start/okButton.onClick.js");
    // Opening an event that has no script yet writes the starter text into the map at once, which
    // is why the project counts as edited from here on.
    EXPECT_EQ(workspace.formScripts().value(path), FormEvent(FormEvent::onClick).starterCode(QStringLiteral("okButton")));
    EXPECT_TRUE(workspace.hasUnsavedChanges());
    EXPECT_EQ(workspace.activeTab(), EditorTab::formScript("Start", "okButton.onClick.js"));

    // Puts in a text that differs from the starter, so that opening the event a second time would
    // show if it overwrote the user's code.
    workspace.setScriptText(QStringLiteral("mine();"), EditorTab::formScript("Start", "okButton.onClick.js"));
    workspace.openEventScript(FormEvent::onClick, "Start", QStringLiteral("okButton"));
    EXPECT_EQ(workspace.formScripts().value(path), QStringLiteral("mine();"));

    // Without a control the event belongs to the form, and the file name begins with form instead
    // of a control's name.
    workspace.openEventScript(FormEvent::onOpen, "Start", std::nullopt);
    EXPECT_TRUE(workspace.formScripts().contains(QStringLiteral("forms/Start/form.onOpen.js")));

    workspace.openTableEventScript(TableEvent::onValidate, "Orders");
    // Table scripts are kept in the same map as form scripts and are told apart by the tables/
    // folder at the start of the path.
    EXPECT_EQ(workspace.formScripts().value(QStringLiteral("tables/Orders/onValidate.js")),
              TableEvent(TableEvent::onValidate).starterCode(QStringLiteral("Orders")));
    EXPECT_EQ(workspace.activeTab(), EditorTab::tableScript("Orders", "onValidate.js"));
}

TEST(ProjectWorkspaceScripts, AnApplicationScriptIsAddedUnderACompleteNameWithItsStartingText)
{
    struct Case {
        const char *named;
        std::optional<QString> added;
        QString startsWith;
    };
    // Spaces around the name are dropped and .js is added only where it is missing, so tools.js
    // does not become tools.js.js. A name that matches an application event gets a text explaining
    // that event instead of the general one, with or without the ending.
    const QList<Case> cases{
        {"  report  ", "report.js", "// report.js — run it from the editor with Run Script.\n\n"},
        {"tools.js", "tools.js", "// tools.js — run it from the editor with Run Script.\n\n"},
        {"app.onQuit", "app.onQuit.js", "// Runs when the application is asked to quit. Return false to stop it.\n\n"},
        {"app.onError", "app.onError.js", "// Runs when a script fails anywhere in the application"},
        {"app.onDatabaseMigration.js", "app.onDatabaseMigration.js", "// Runs at every start on the computer that owns"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.named);
        ProjectWorkspace workspace(memoryProject());
        EXPECT_EQ(workspace.addApplicationScript(QString::fromUtf8(c.named)), c.added);
        const QString text = workspace.applicationScripts().value(*c.added);
        EXPECT_TRUE(text.startsWith(c.startsWith)) << text.toStdString();
        EXPECT_TRUE(text.endsWith(QStringLiteral("\n\n")));
        // The starting text is comments only, so a new script can be removed again without a
        // question as long as nothing is written into it.
        EXPECT_FALSE(ProjectWorkspace::hasCode(text));
        EXPECT_TRUE(workspace.hasUnsavedChanges());
        EXPECT_EQ(workspace.activeTab(), EditorTab::script(*c.added));
    }

    // The third name is refused only once it is completed: app.onStart becomes app.onStart.js,
    // which the in-memory project already has.
    const QList<std::pair<const char *, QString>> refusals{
        {"a/b", QStringLiteral("A script's name cannot contain “/” or “:”.")},
        {"x:y", QStringLiteral("A script's name cannot contain “/” or “:”.")},
        {"app.onStart", QStringLiteral("There is already a script called “app.onStart.js”.")},
    };
    for (const auto &[named, message] : refusals) {
        SCOPED_TRACE(named);
        // A new workspace for each name, so an error left by the previous refusal cannot pass for
        // this one.
        ProjectWorkspace workspace(memoryProject());
        const QMap<QString, QString> before = workspace.applicationScripts();
        EXPECT_EQ(workspace.addApplicationScript(QString::fromUtf8(named)), std::nullopt);
        ASSERT_TRUE(workspace.lastError());
        EXPECT_EQ(workspace.lastError()->englishMessage(), message);
        // A refusal must leave the map as it was, in particular the existing app.onStart.js, which
        // a plain insert would have replaced.
        EXPECT_EQ(workspace.applicationScripts(), before);
        EXPECT_FALSE(workspace.hasUnsavedChanges());
    }

    ProjectWorkspace workspace(memoryProject());
    // A name of nothing but blanks is dropped quietly: no script, no console line and no edited
    // mark.
    EXPECT_EQ(workspace.addApplicationScript(QStringLiteral(" \t ")), std::nullopt);
    EXPECT_TRUE(workspace.console().isEmpty());
    EXPECT_FALSE(workspace.hasUnsavedChanges());
}

TEST(ProjectWorkspaceScripts, RemovingAnApplicationScriptWithCodeAsksFirst)
{
    // Declared before the workspace, so it is still there when the workspace that uses its dialogs
    // is destroyed.
    FakeWindowSystem fakes;
    ProjectWorkspace workspace(memoryProject());
    workspace.setWindowSystem(fakes.windowSystem());
    workspace.addApplicationScript(QStringLiteral("empty"));
    // Replaces the whole map. One script now holds code and the other only a comment, which
    // decides below whether a question is asked.
    workspace.setApplicationScripts({{"app.onStart.js", "forms.open(\"Start\");"}, {"empty.js", "// nothing\n"}});
    workspace.openTab(EditorTab::script("app.onStart.js"));
    workspace.setErrorLocations({{"app/app.onStart.js", 1}});
    // The set-up has already marked the project edited. Without this reset the check after Cancel
    // could not show that a refused removal leaves the mark alone.
    workspace.setHasUnsavedChanges(false);

    // The answer is the index of the button in the request's list: 0 is Delete and 1 is Cancel.
    fakes.dialogs->answerWithButton(1);
    EXPECT_FALSE(workspace.removeApplicationScript("app.onStart.js"));
    // Stops the test if no question was asked, since first() on an empty list is not allowed.
    ASSERT_EQ(fakes.dialogs->requests.size(), 1);
    EXPECT_EQ(fakes.dialogs->requests.first().style, AlertRequest::Style::warning);
    EXPECT_EQ(fakes.dialogs->requests.first().buttons, (QStringList{"Delete", "Cancel"}));
    EXPECT_TRUE(workspace.applicationScripts().contains("app.onStart.js"));
    EXPECT_FALSE(workspace.hasUnsavedChanges());

    fakes.dialogs->answerWithButton(0);
    EXPECT_TRUE(workspace.removeApplicationScript("app.onStart.js"));
    EXPECT_FALSE(workspace.applicationScripts().contains("app.onStart.js"));
    EXPECT_FALSE(workspace.openTabs().contains(EditorTab::script("app.onStart.js")));
    // Its marks stay with the path.
    EXPECT_EQ(workspace.errorLocations().value("app/app.onStart.js"), 1);

    // Without code there is nothing to lose: no question.
    EXPECT_TRUE(workspace.removeApplicationScript("empty.js"));
    // Both requests come from the first script, one for each attempt; removing the script without
    // code added none.
    EXPECT_EQ(fakes.dialogs->requests.size(), 2);
    EXPECT_TRUE(workspace.applicationScripts().isEmpty());

    // The name is taken as it is; a missing one still marks the project edited.
    workspace.setApplicationScripts({{"report.js", "run();"}});
    workspace.setHasUnsavedChanges(false);
    // Unlike adding, removing does not complete the name: report matches no key, so report.js
    // stays, and the call still returns true.
    EXPECT_TRUE(workspace.removeApplicationScript("report"));
    EXPECT_TRUE(workspace.applicationScripts().contains("report.js"));
    EXPECT_TRUE(workspace.hasUnsavedChanges());
    // Neither adding nor removing an application script has recorded an undo step, so Undo does
    // not bring a deleted one back. That is why code is removed only after a question.
    EXPECT_TRUE(workspace.undoStack().isEmpty());
}

TEST(ProjectWorkspaceScripts, MenuScriptsAreNamedAfterTheItemsTitle)
{
    ProjectWorkspace workspace(memoryProject());
    // Only letters and digits of the title are kept. The first word starts in lower case and later
    // words with a capital, so the space and the ellipsis disappear.
    EXPECT_EQ(workspace.menuScriptFileName(QStringLiteral("Export All…")), QStringLiteral("exportAll.onSelect.js"));
    // A title without a letter or digit leaves nothing to build a name from, and item takes its
    // place.
    EXPECT_EQ(workspace.menuScriptFileName(QStringLiteral("—")), QStringLiteral("item.onSelect.js"));
    // Letters outside ASCII are kept and lowered like the others, and a digit stays where it
    // stood.
    EXPECT_EQ(workspace.menuScriptFileName(QStringLiteral("Über 2 Tabellen")), QStringLiteral("über2Tabellen.onSelect.js"));
    // With exportAll and exportAll2 taken the next name is exportAll3: the first file has no
    // number and counting goes on from 2. An empty script occupies its name as well.
    workspace.setFormScripts({{"menus/exportAll.onSelect.js", ""}, {"menus/exportAll2.onSelect.js", ""}});
    EXPECT_EQ(workspace.menuScriptFileName(QStringLiteral("Export All…")), QStringLiteral("exportAll3.onSelect.js"));

    workspace.setMenuBar(menuBarWith(menuItem("m.script", MenuItemKind::script("exportAll.onSelect.js"))));
    EXPECT_EQ(workspace.scriptFile("m.script"), QStringLiteral("exportAll.onSelect.js"));
    workspace.setMenuBar(menuBarWith(menuItem("m.script", MenuItemKind::openForm("Start"))));
    // The item now opens a form, and no earlier file is remembered for it yet, so there is none to
    // name.
    EXPECT_EQ(workspace.scriptFile("m.script"), std::nullopt);
    // Remembers the file an item used before its kind changed. It is consulted when the item
    // itself names no script, and it also answers for m.gone, which is not in the menu bar.
    workspace.setPreviousScriptFiles({{"m.script", "exportAll.onSelect.js"}, {"m.gone", "old.onSelect.js"}});
    EXPECT_EQ(workspace.scriptFile("m.script"), QStringLiteral("exportAll.onSelect.js"));
    EXPECT_EQ(workspace.scriptFile("m.gone"), QStringLiteral("old.onSelect.js"));
    EXPECT_EQ(workspace.scriptFile("m.unknown"), std::nullopt);
}

TEST(ProjectWorkspaceScripts, SourcesJumpsAndTheLastFailureOfAScript)
{
    ProjectWorkspace workspace(memoryProject());
    EXPECT_EQ(workspace.scriptSource("app/app.onStart.js"), QStringLiteral("forms.open(\"Start\");"));
    EXPECT_EQ(workspace.scriptSource("tables/Customers/table.onSave.js"), QStringLiteral("log(1);"));
    // The key in the application's map is not enough; the path needs its app/ folder to be found.
    EXPECT_EQ(workspace.scriptSource("app.onStart.js"), std::nullopt);
    EXPECT_EQ(workspace.scriptSource("app/none.js"), std::nullopt);

    workspace.jumpToScript("tables/Customers/table.onSave.js", 7);
    EXPECT_EQ(workspace.activeTab(), EditorTab::tableScript("Customers", "table.onSave.js"));
    EXPECT_EQ(workspace.jumpLocations().value("tables/Customers/table.onSave.js"), 7);
    // A path that leads to no known kind of script leaves no jump behind that a tab might later
    // pick up.
    workspace.jumpToScript("nowhere/a/b/c.js", 3);
    EXPECT_FALSE(workspace.jumpLocations().contains("nowhere/a/b/c.js"));

    const EditorTab tab = EditorTab::script("app.onStart.js");
    EXPECT_EQ(workspace.errorLine(tab), std::nullopt);
    // The path and line given with the error are what tie it to the script's tab. Strat fills the
    // placeholder when the message is read.
    workspace.showError(BrevastolError("Can't find “%@”.", {"Strat"}, std::nullopt, QStringLiteral("app/app.onStart.js"), 1));
    EXPECT_EQ(workspace.errorLine(tab), 1);
    EXPECT_EQ(workspace.errorMessage(tab), QStringLiteral("Can't find “Strat”."));
    // The schema tab shows no script, so a recorded failure has no line to give it.
    EXPECT_EQ(workspace.errorLine(EditorTab::schema()), std::nullopt);
}

TEST(ProjectWorkspaceScripts, ProblemMarksComeFromTheLastFailureAndTheNameCheck)
{
    Workbench bench;
    ProjectWorkspace &workspace = *bench.workspace;
    // Declares limit only, so the use of application.variable.other below is undeclared and yields
    // a warning.
    workspace.setApplicationVariables({VariableDeclaration(QUuid::createUuid(), "limit", VariableKind::text)});
    const QString path = QStringLiteral("forms/Start/form.onOpen.js");
    workspace.setScriptText(QStringLiteral("log(database.Custmers.count());\n"
                                           "log(application.variable.other);\n"
                                           "log(form.nameFeld.value);\n"),
                            EditorTab::formScript("Start", "form.onOpen.js"));

    // The check also finds a warning (an undeclared variable), which makes no mark.
    const QList<ScriptNameCheck::Problem> all = ScriptNameCheck::problems(
        *workspace.scriptSource(path), workspace.schema(), std::nullopt, std::nullopt, {}, false, {}, std::nullopt,
        QStringList{"limit"});
    // Shows that the check does find the warning in this text. Otherwise two faults would not
    // prove that the workspace filters warnings out.
    EXPECT_TRUE(std::any_of(all.cbegin(), all.cend(), [](const auto &problem) { return problem.isWarning; }));
    const QList<ScriptNameCheck::Problem> faults = workspace.faults(path);
    ASSERT_EQ(faults.size(), 2);
    EXPECT_EQ(faults[0].name, QStringLiteral("Custmers"));
    EXPECT_EQ(faults[1].name, QStringLiteral("nameFeld"));
    EXPECT_EQ(workspace.faultsByScript().value(path), faults);

    workspace.showError(BrevastolError("Broken.", {}, std::nullopt, path, 2));
    const QStringList lines = workspace.problemLines(path);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("form.onOpen.js: did not run last time — line 2."));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("form.onOpen.js: ") + faults[0].message)) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(" (line 1)")));
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral(" (line 3)")));
    EXPECT_EQ(workspace.problemSummary(path), lines.join('\n'));
    // The form's summary gathers the scripts of that form. Only this one has problems, so both
    // summaries are the same text.
    EXPECT_EQ(workspace.problemSummaryForForm("Start"), lines.join('\n'));
    EXPECT_TRUE(workspace.formHasProblems("Start"));

    // A changed script loses its marks; a clean one has none.
    workspace.setScriptText(QStringLiteral("log(form.nameField.value);\n"), EditorTab::formScript("Start", "form.onOpen.js"));
    EXPECT_TRUE(workspace.problemLines(path).isEmpty());
    EXPECT_EQ(workspace.problemSummary(path), std::nullopt);
    EXPECT_FALSE(workspace.formHasProblems("Start"));
    EXPECT_FALSE(workspace.formHasProblems("Nowhere"));
    EXPECT_EQ(workspace.problemSummaryForForm("Nowhere"), std::nullopt);
    EXPECT_TRUE(workspace.faults("app/none.js").isEmpty());
    EXPECT_FALSE(workspace.faultsByScript().contains("app/none.js"));
}

TEST(ProjectWorkspaceScripts, ASummaryShowsFourLinesAndCountsTheRest)
{
    // Four problems just fit and are shown in full. Six give the first four and a fifth line
    // counting the other two.
    for (const int count : {4, 6}) {
        ProjectWorkspace workspace(memoryProject());
        QString text;
        for (int i = 0; i < count; ++i)
            text += QStringLiteral("database.Missing%1.count();\n").arg(i);
        workspace.setFormScripts({{"menus/a.onSelect.js", text}});
        const std::optional<QString> summary = workspace.problemSummary("menus/a.onSelect.js");
        ASSERT_TRUE(summary);
        const QStringList lines = summary->split('\n');
        if (count == 4) {
            EXPECT_EQ(lines.size(), 4);
        } else {
            ASSERT_EQ(lines.size(), 5);
            EXPECT_EQ(lines.last(), QStringLiteral("… and 2 more."));
        }
        EXPECT_TRUE(lines.first().endsWith(QStringLiteral("(line 1)")));
    }
}

TEST(ProjectWorkspaceScripts, RowCountsAreTakenAgainOnlyAfterAWrite)
{
    Workbench bench;
    ProjectWorkspace &workspace = *bench.workspace;
    // The first call does the counting and remembers the session's write generation, which later
    // calls compare with the current one.
    const QMap<QString, qint64> counts = workspace.rowCounts();
    EXPECT_EQ(counts, (QMap<QString, qint64>{{"Customers", 0}, {"Orders", 0}, {"Products", 0}}));
    const qint64 generation = workspace.countedAtWriteGeneration();
    EXPECT_EQ(generation, workspace.session()->writeGeneration());

    // Attached only after the first count, so that a recorded signal could come only from the
    // repeated call. None arrives, because nothing was written in between and the counts still
    // hold.
    SignalRecorder recorder(workspace);
    workspace.rowCounts();
    EXPECT_TRUE(recorder.names().isEmpty());

    const RecordPointer record = workspace.session()->create("Customers");
    // Saving the record is a write and raises the generation, so the next rowCounts counts again
    // and finds 1 instead of returning the remembered 0.
    workspace.session()->save(record);
    EXPECT_EQ(workspace.rowCounts().value("Customers"), 1);
    EXPECT_GT(workspace.countedAtWriteGeneration(), generation);
}
