/*
 * Exercises the workspace's console and the errors and reports that end up in it. Appending either
 * adds a message or, for system chatter that repeats the body of the line before, raises that
 * message's count, and the list is cut to its newest 500 entries. Errors go further: depending on
 * whether they carry a line and a path that leads to a tab, they also mark the script and open it.
 * Rename reports use the same console and attach a place to each mention that can be opened.
 */
#include "WorkspaceTestSupport.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace brevastol;
using namespace brevastol::test;

namespace {

using Kind = ConsoleMessage::Kind;

// Builds a line with the prefix that makes the console treat it as system chatter. The process
// number can vary while the body stays the same, which is how the folding test shows that the
// prefix is not compared.
QString chatter(const QString &body, int pid = 41)
{
    return QStringLiteral("2025-03-01 09:15:02.118+0100 Shop[%1:7711] ").arg(pid) + body;
}

} // namespace

TEST(ProjectWorkspaceConsole, OnlyRepeatedChatterFoldsIntoTheLineBefore)
{
    struct Line {
        Kind kind;
        QString text;
        std::optional<ConsoleMessage::Place> place;
    };
    struct Case {
        const char *name;
        QList<Line> lines;
        // The expected count of each message left in the console, so the length of the list also
        // says how many messages remain.
        QList<int> repeats;
    };
    const ConsoleMessage::Place place{QStringLiteral("app/a.js"), 3};
    // Folding compares the chatter body with the last message and nothing further back. Processes
    // 1 and 2 with the same body give one message with a count of 2, even though kind and place
    // differ. With "plain" in between, the second "x" finds no match directly before it and all
    // three counts stay 1. Ordinary lines do not fold even when they are equal.
    const QList<Case> cases{
        {"five identical chatter lines", QList<Line>(5, {Kind::output, chatter("layout pass")}), {5}},
        {"same body from another process, kind and place",
         {{Kind::output, chatter("layout pass", 1)}, {Kind::warning, chatter("layout pass", 2), place}},
         {2}},
        {"chatter after an ordinary line of the same text",
         {{Kind::output, chatter("x")}, {Kind::output, QStringLiteral("plain")}, {Kind::output, chatter("x")}},
         {1, 1, 1}},
        {"two equal ordinary lines", {{Kind::output, "same"}, {Kind::output, "same"}}, {1, 1}},
        {"chatter with another body", {{Kind::output, chatter("a")}, {Kind::output, chatter("b")}}, {1, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ProjectWorkspace workspace(memoryProject());
        for (const Line &line : c.lines)
            workspace.appendConsole(line.kind, line.text, line.place);
        QList<int> repeats;
        for (const ConsoleMessage &message : workspace.console())
            repeats.append(message.repeats);
        EXPECT_EQ(repeats, c.repeats);
        // A folded line keeps the kind, text and place it arrived with first.
        const ConsoleMessage &first = workspace.console().first();
        EXPECT_EQ(first.kind, c.lines.first().kind);
        EXPECT_EQ(first.text, c.lines.first().text);
        EXPECT_EQ(first.place, c.lines.first().place);
    }
}

TEST(ProjectWorkspaceConsole, EveryAppendIsAnnouncedAndEveryMessageHasItsOwnId)
{
    ProjectWorkspace workspace(memoryProject());
    // Attached once the workspace exists, so signals from its construction are not recorded.
    SignalRecorder recorder(workspace);
    workspace.appendConsole(Kind::information, QStringLiteral("one"));
    workspace.appendConsole(Kind::information, QStringLiteral("one"));
    workspace.appendConsole(Kind::output, chatter("x"));
    workspace.appendConsole(Kind::output, chatter("x"));
    // Four signals for three messages: the folded line adds no message but changes a count, and
    // listeners have to hear of that too.
    EXPECT_EQ(recorder.names(), QStringList(4, QStringLiteral("consoleChanged")));
    ASSERT_EQ(workspace.console().size(), 3);
    // Equal text does not make equal ids, so the id is what tells two such messages apart.
    EXPECT_NE(workspace.console()[0].id, workspace.console()[1].id);
    EXPECT_FALSE(workspace.console()[0].isSystemChatter);
    EXPECT_TRUE(workspace.console()[2].isSystemChatter);
}

TEST(ProjectWorkspaceConsole, TheConsoleKeepsTheNewestFiveHundredLines)
{
    struct Case {
        const char *name;
        // Has to give a different text for each number. Repeated chatter would fold, and the
        // console would not reach 500 messages.
        std::function<QString(int)> line;
    };
    const QList<Case> cases{
        {"ordinary lines", [](int i) { return QStringLiteral("line %1").arg(i); }},
        // Distinct chatter lines are bounded as well, so a chatty test run cannot exhaust memory.
        {"chatter lines of distinct bodies", [](int i) { return chatter(QStringLiteral("event %1").arg(i)); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ProjectWorkspace workspace(memoryProject());
        for (int i = 1; i <= 500; ++i)
            workspace.appendConsole(Kind::output, c.line(i));
        EXPECT_EQ(workspace.console().size(), 500);
        EXPECT_EQ(workspace.console().first().text, c.line(1));

        SignalRecorder recorder(workspace);
        workspace.appendConsole(Kind::output, c.line(501));
        EXPECT_EQ(workspace.console().size(), 500);
        EXPECT_EQ(workspace.console().first().text, c.line(2));
        EXPECT_EQ(workspace.console().last().text, c.line(501));
        // The append that goes over the limit is announced twice, while one below it is announced
        // once.
        EXPECT_EQ(recorder.names(), (QStringList{"consoleChanged", "consoleChanged"}));

        for (int i = 502; i <= 1600; ++i)
            workspace.appendConsole(Kind::output, c.line(i));
        EXPECT_EQ(workspace.console().size(), 500);
        // After 1600 lines the newest 500 are 1101 to 1600, since 1600 - 500 + 1 = 1101.
        EXPECT_EQ(workspace.console().first().text, c.line(1101));
    }
}

TEST(ProjectWorkspaceConsole, AnErrorInAScriptMarksTheScriptAndOpensItsTab)
{
    ProjectWorkspace workspace(memoryProject());
    const QString path = QStringLiteral("forms/Start/form.onOpen.js");
    // The message is a template: "%@" is filled from the argument list, so the text shown names
    // “Strat”. The last two arguments are the script's path and the line.
    const BrevastolError error(QStringLiteral("There is no form called “%@”."), {QStringLiteral("Strat")}, std::nullopt,
                               path, 4);

    workspace.showError(error);

    ASSERT_TRUE(workspace.lastError());
    EXPECT_EQ(*workspace.lastError(), error);
    EXPECT_EQ(workspace.errorLocations(), (QMap<QString, int>{{path, 4}}));
    EXPECT_EQ(workspace.errorMessages(), (QMap<QString, QString>{{path, QStringLiteral("There is no form called “Strat”.")}}));
    const EditorTab tab = EditorTab::formScript(QStringLiteral("Start"), QStringLiteral("form.onOpen.js"));
    // A new workspace already has the schema tab open; the script's tab is added after it and
    // becomes active.
    EXPECT_EQ(workspace.openTabs(), (QList<EditorTab>{EditorTab::schema(), tab}));
    EXPECT_EQ(workspace.activeTab(), tab);
    ASSERT_EQ(workspace.console().size(), 1);
    EXPECT_EQ(workspace.console().first().kind, Kind::error);
    EXPECT_EQ(workspace.console().first().text, error.description());
    // The error has a file and a line, but its console message carries no place. The location is
    // kept in errorLocations().
    EXPECT_FALSE(workspace.console().first().place);
}

TEST(ProjectWorkspaceConsole, AnErrorWithoutALineOrWithoutATabMarksNothingOrOpensNothing)
{
    ProjectWorkspace workspace(memoryProject());
    // Marking needs a line and opening needs a path that leads to a tab. This error has a usable
    // path but no line, so it does neither.
    workspace.showError(BrevastolError(QStringLiteral("Broken."), {}, std::nullopt,
                                       QStringLiteral("forms/Start/form.onOpen.js")));
    EXPECT_TRUE(workspace.errorLocations().isEmpty());
    EXPECT_EQ(workspace.openTabs(), QList<EditorTab>{EditorTab::schema()});

    // Marked, but no tab shows that path.
    workspace.showError(BrevastolError(QStringLiteral("Broken."), {}, std::nullopt, QStringLiteral("x/y/z/w.js"), 2));
    EXPECT_EQ(workspace.errorLocations().keys(), QStringList{QStringLiteral("x/y/z/w.js")});
    EXPECT_EQ(workspace.openTabs(), QList<EditorTab>{EditorTab::schema()});
    // Both errors still reach the console, whatever they could mark or open.
    EXPECT_EQ(workspace.console().size(), 2);
}

TEST(ProjectWorkspaceConsole, AFailureOfAnotherKindIsShownWithItsDescription)
{
    ProjectWorkspace workspace(memoryProject());
    // An ordinary exception is turned into the workspace's own error type: what() becomes the
    // message, and there is no script file to mark or open.
    workspace.showError(std::runtime_error("disk on fire"));
    ASSERT_TRUE(workspace.lastError());
    EXPECT_EQ(workspace.lastError()->englishMessage(), QStringLiteral("disk on fire"));
    EXPECT_FALSE(workspace.lastError()->scriptFile());
    EXPECT_EQ(consoleTexts(workspace), QStringList{QStringLiteral("disk on fire")});
}

TEST(ProjectWorkspaceConsole, AScriptPathLeadsToTheTabThatShowsIt)
{
    ProjectWorkspace workspace(memoryProject());
    // A bare name such as "okButton.onClick.js" names no form, so the form has to be found through
    // an object of that name. The button is added to Start for that row.
    FormDefinition start = workspace.forms().value(QStringLiteral("Start"));
    FormObject button;
    button.name = QStringLiteral("okButton");
    button.kind = FormObjectKind::button;
    start.objects.append(button);
    workspace.setForms({{QStringLiteral("Start"), start}});

    // Paths with a known folder lead straight to their kind of tab, and empty parts are skipped,
    // so "//forms//Start/form.onOpen.js" works like the plain path. Names without a folder are
    // looked up among the application scripts, form objects and form events. "forms/Start" names a
    // form but no script, so it leads nowhere.
    const QList<std::pair<QString, std::optional<EditorTab>>> cases{
        {"app/app.onStart.js", EditorTab::script("app.onStart.js")},
        {"menus/export.onSelect.js", EditorTab::menuScript("export.onSelect.js")},
        {"forms/Start/form.onOpen.js", EditorTab::formScript("Start", "form.onOpen.js")},
        {"tables/Customers/onSaving.js", EditorTab::tableScript("Customers", "onSaving.js")},
        {"//forms//Start/form.onOpen.js", EditorTab::formScript("Start", "form.onOpen.js")},
        {"app.onStart.js", EditorTab::script("app.onStart.js")},
        {"okButton.onClick.js", EditorTab::formScript("Start", "okButton.onClick.js")},
        {"form.onOpen.js", EditorTab::formScript("Start", "form.onOpen.js")},
        {"unknown.js", std::nullopt},
        {"forms/Start", std::nullopt},
        {"a/b/c/d.js", std::nullopt},
    };
    for (const auto &[path, tab] : cases) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(workspace.editorTab(path), tab);
    }
}

TEST(ProjectWorkspaceConsole, ARenameIsReportedWithItsReferencesAndTheMentionsLeft)
{
    struct Case {
        const char *name;
        // Holds two lists: the references that were updated, then the script mentions that were
        // left alone, each written as "path:line".
        SchemaRename::Report report;
        QStringList lines;
        QList<std::optional<ConsoleMessage::Place>> places;
    };
    const QString summaryNone = QStringLiteral("Renamed “Customers” to “Clients” — nothing else named it.");
    // The last row shows how mentions are read. "noColon" has no line and "a.js:x" has no number,
    // so they count towards the 4 but get no line of their own. "a:b.js:4" is split at its last
    // colon into "a:b.js" and 4. For ":lead.js:7" the text keeps the leading colon while the place
    // does not.
    const QList<Case> cases{
        {"nothing changed or left", {}, {summaryNone}, {std::nullopt}},
        {"one reference", {{"a"}, {}}, {"Renamed “Customers” to “Clients” and updated 1 reference."}, {std::nullopt}},
        {"three references", {{"a", "b", "c"}, {}},
         {"Renamed “Customers” to “Clients” and updated 3 references."}, {std::nullopt}},
        {"one mention",
         {{}, {"forms/Start/form.onOpen.js:12"}},
         {summaryNone, "1 script mention “Customers” where a rewrite would have been a guess — click to open:",
          "    forms/Start/form.onOpen.js:12"},
         {std::nullopt, std::nullopt, ConsoleMessage::Place{"forms/Start/form.onOpen.js", 12}}},
        {"unreadable entries are counted but not listed",
         {{"a", "b"}, {"noColon", "a.js:x", "a:b.js:4", ":lead.js:7"}},
         {"Renamed “Customers” to “Clients” and updated 2 references.",
          "4 script mentions “Customers” where a rewrite would have been a guess — click to open:", "    a:b.js:4",
          "    :lead.js:7"},
         {std::nullopt, std::nullopt, ConsoleMessage::Place{"a:b.js", 4}, ConsoleMessage::Place{"lead.js", 7}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ProjectWorkspace workspace(memoryProject());
        workspace.reportRename(c.report, QStringLiteral("Customers"), QStringLiteral("Clients"));
        EXPECT_EQ(consoleTexts(workspace), c.lines);
        QList<std::optional<ConsoleMessage::Place>> places;
        QList<Kind> kinds;
        for (const ConsoleMessage &message : workspace.console()) {
            places.append(message.place);
            kinds.append(message.kind);
        }
        EXPECT_EQ(places, c.places);
        EXPECT_EQ(kinds.first(), Kind::information);
        // The first message is the summary and the rest are warnings, so there is one warning
        // fewer than messages, or none when the summary stands alone.
        EXPECT_EQ(kinds.count(Kind::warning), kinds.size() - 1);
        // Reporting writes to the console and leaves the project's saved state as it was.
        EXPECT_FALSE(workspace.hasUnsavedChanges());
    }
}
