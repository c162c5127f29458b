/*
 * Checks how a ProjectWorkspace manages its strip of open tabs and the scripts behind them. The
 * first three tests feed tables of cases to a shared runner, which sets up a strip, performs one
 * operation and compares strip, active tab and signals. The later tests read and write script text
 * through a tab, which leads either to the application scripts or to the form scripts map. Signals
 * are compared as ordered lists of names, so an extra, missing or swapped signal fails a case.
 */
#include "WorkspaceTestSupport.h"

#include <gtest/gtest.h>

using namespace brevastol;
using namespace brevastol::test;

namespace {

// startForm and startScript belong to the same form name, so a rename of that form has to move
// both. The tabs are compared by value throughout.
const EditorTab schemaTab = EditorTab::schema();
const EditorTab startForm = EditorTab::form(QStringLiteral("Start"));
const EditorTab startScript = EditorTab::formScript(QStringLiteral("Start"), QStringLiteral("form.onOpen.js"));
const EditorTab ordersData = EditorTab::data(QStringLiteral("Orders"));
const EditorTab stylesTab = EditorTab::styles();

// One row: the strip and active tab to start from, the operation, and the state and signals it
// must leave. The active tab is optional and need not be in the strip; some rows use exactly that.
struct TabCase {
    const char *name;
    QList<EditorTab> tabs;
    std::optional<EditorTab> active;
    std::function<void(ProjectWorkspace &)> operation;
    QList<EditorTab> expectedTabs;
    std::optional<EditorTab> expectedActive;
    QStringList expectedSignals;
};

// Gives each case a fresh workspace, so no row depends on the one before it.
void run(const QList<TabCase> &cases)
{
    for (const TabCase &c : cases) {
        SCOPED_TRACE(c.name);
        ProjectWorkspace workspace(memoryProject());
        workspace.setOpenTabs(c.tabs);
        workspace.setActiveTab(c.active);
        // The recorder comes after the two setters, so the signals of the set-up do not end up in
        // the expected list.
        SignalRecorder recorder(workspace);

        c.operation(workspace);

        EXPECT_EQ(workspace.openTabs(), c.expectedTabs);
        EXPECT_EQ(workspace.activeTab(), c.expectedActive);
        EXPECT_EQ(recorder.names(), c.expectedSignals);
        // Which tabs are open is not part of the project's content, so no tab operation may mark
        // the project edited.
        EXPECT_FALSE(workspace.hasUnsavedChanges());
    }
}

const QString tabsChanged = QStringLiteral("openTabsChanged");
const QString activeChanged = QStringLiteral("activeTabChanged");

} // namespace

// Opening appends a tab only if it is not in the strip yet, and then activates it. Each of the two
// signals goes out only when its value really changed, with openTabsChanged first.
TEST(ProjectWorkspaceTabs, OpeningATab)
{
    // The returned function holds its own copy of the tab, so it does not depend on the argument,
    // which can be a temporary such as EditorTab::form("Gone").
    const auto open = [](const EditorTab &tab) { return [tab](ProjectWorkspace &w) { w.openTab(tab); }; };
    run({
        {"a new tab goes at the end and becomes active", {schemaTab, startForm}, schemaTab, open(ordersData),
         {schemaTab, startForm, ordersData}, ordersData, {tabsChanged, activeChanged}},
        {"an open tab only becomes active", {schemaTab, startForm, ordersData}, ordersData, open(startForm),
         {schemaTab, startForm, ordersData}, startForm, {activeChanged}},
        {"the active tab again changes nothing", {schemaTab, startForm}, startForm, open(startForm),
         {schemaTab, startForm}, startForm, {}},
        {"into an empty strip", {}, std::nullopt, open(stylesTab), {stylesTab}, stylesTab, {tabsChanged, activeChanged}},
        {"an open tab that was not active while none was", {schemaTab}, std::nullopt, open(schemaTab), {schemaTab},
         schemaTab, {activeChanged}},
        {"a tab of a document that does not exist", {schemaTab}, schemaTab, open(EditorTab::form("Gone")),
         {schemaTab, EditorTab::form("Gone")}, EditorTab::form("Gone"), {tabsChanged, activeChanged}},
    });
}

// Closing changes the active tab only when the closed tab was the active one. The last remaining
// tab then takes over, or none if the strip is empty.
TEST(ProjectWorkspaceTabs, ClosingATab)
{
    const auto close = [](const EditorTab &tab) { return [tab](ProjectWorkspace &w) { w.closeTab(tab); }; };
    // Worked example: with schema, Start, Orders and styles open and Start active, closing Start
    // leaves three tabs and activates styles, although Orders moved into the freed place.
    run({
        {"the only tab, active", {schemaTab}, schemaTab, close(schemaTab), {}, std::nullopt,
         {tabsChanged, activeChanged}},
        {"a tab before the active one", {schemaTab, startForm, ordersData}, ordersData, close(startForm),
         {schemaTab, ordersData}, ordersData, {tabsChanged}},
        {"a tab after the active one", {schemaTab, startForm, ordersData}, schemaTab, close(ordersData),
         {schemaTab, startForm}, schemaTab, {tabsChanged}},
        {"the active tab activates the last tab, not its neighbour", {schemaTab, startForm, ordersData, stylesTab},
         startForm, close(startForm), {schemaTab, ordersData, stylesTab}, stylesTab, {tabsChanged, activeChanged}},
        {"the active last tab activates the one before", {schemaTab, startForm}, startForm, close(startForm),
         {schemaTab}, schemaTab, {tabsChanged, activeChanged}},
        {"a tab that is not open", {schemaTab, startForm}, startForm, close(ordersData), {schemaTab, startForm},
         startForm, {}},
        {"with no active tab", {schemaTab, startForm}, std::nullopt, close(schemaTab), {startForm}, std::nullopt,
         {tabsChanged}},
        {"an active tab that is not in the strip stays when another closes", {schemaTab}, stylesTab, close(schemaTab), {},
         stylesTab, {tabsChanged}},
    });
}

// A rename replaces tabs in place, so their order stays. The strip and the active tab are
// retargeted independently, which is why each can signal without the other.
TEST(ProjectWorkspaceTabs, RetargetingTheTabsOfARenamedForm)
{
    const auto rename = [](ProjectWorkspace &w) { w.retargetTabs(QStringLiteral("Start"), QStringLiteral("Home")); };
    const EditorTab homeForm = EditorTab::form(QStringLiteral("Home"));
    const EditorTab homeScript = EditorTab::formScript(QStringLiteral("Home"), QStringLiteral("form.onOpen.js"));
    // These three carry the name Start too but belong to a table or a report. They must come
    // through unchanged, so matching has to look at the kind of tab and not just at the name.
    const EditorTab tableScript = EditorTab::tableScript(QStringLiteral("Start"), QStringLiteral("table.onSave.js"));
    const EditorTab data = EditorTab::data(QStringLiteral("Start"));
    const EditorTab report = EditorTab::report(QStringLiteral("Start"));
    const EditorTab other = EditorTab::form(QStringLiteral("Other"));
    run({
        {"form and script tabs follow; tables and reports of that name do not",
         {schemaTab, startForm, tableScript, startScript, data, report, other}, startScript, rename,
         {schemaTab, homeForm, tableScript, homeScript, data, report, other}, homeScript, {tabsChanged, activeChanged}},
        {"the active form tab follows", {startForm}, startForm, rename, {homeForm}, homeForm,
         {tabsChanged, activeChanged}},
        {"an active tab of another document stays", {startForm, other}, other, rename, {homeForm, other}, other,
         {tabsChanged}},
        {"no tab of the form", {schemaTab, tableScript}, tableScript, rename, {schemaTab, tableScript}, tableScript, {}},
        {"an active form tab that is not in the strip follows", {}, startForm, rename, {}, homeForm, {activeChanged}},
    });

    // Both the id and the script path are derived from the form's name, so a retargeted tab also
    // points at the script's new location.
    EXPECT_EQ(homeScript.id(), QStringLiteral("formScript:Home/form.onOpen.js"));
    EXPECT_EQ(homeScript.scriptPath(), QStringLiteral("forms/Home/form.onOpen.js"));
}

// Reading goes by the kind of tab: the kind selects the map and the folder prefix of the key. A
// missing script and a tab without a script both read as empty text.
TEST(ProjectWorkspaceTabs, TheScriptOfATab)
{
    struct Case {
        const char *name;
        EditorTab tab;
        QString text;
    };
    ProjectWorkspace workspace(memoryProject());
    // The last key looks like the path of an application script but lies in the form scripts map.
    // The application script case must still return the project's own text, which proves that the
    // two maps are not mixed.
    workspace.setFormScripts({{"forms/Start/form.onOpen.js", "open"},
                              {"tables/Orders/table.onSave.js", "save"},
                              {"menus/report.onSelect.js", "select"},
                              {"app/app.onStart.js", "not an application script"}});
    const QList<Case> cases{
        {"application script", EditorTab::script("app.onStart.js"), "forms.open(\"Start\");"},
        {"form script", startScript, "open"},
        {"table script", EditorTab::tableScript("Orders", "table.onSave.js"), "save"},
        {"menu script", EditorTab::menuScript("report.onSelect.js"), "select"},
        {"missing script", EditorTab::formScript("Start", "form.onClose.js"), ""},
        {"missing application script", EditorTab::script("app.onQuit.js"), ""},
        {"form tab", startForm, ""},
        {"data tab", ordersData, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(workspace.scriptText(c.tab), c.text);
    }
}

// Writing uses the same mapping from tab to key as reading, and creates the entry if there is
// none.
TEST(ProjectWorkspaceTabs, StoringTheScriptOfATab)
{
    struct Case {
        const char *name;
        EditorTab tab;
        QString text;
        QString storedUnder;
        QStringList expectedSignals;
    };
    // The edited flag is announced before the map. The signal of the map is left out when the
    // stored text is the same, yet the project still counts as edited.
    const QStringList edited{"hasUnsavedChangesChanged", "formScriptsChanged"};
    const QList<Case> cases{
        {"application script", EditorTab::script("app.onStart.js"), "changed", "app.onStart.js",
         {"hasUnsavedChangesChanged", "applicationScriptsChanged"}},
        {"new application script", EditorTab::script("app.onQuit.js"), "return true;", "app.onQuit.js",
         {"hasUnsavedChangesChanged", "applicationScriptsChanged"}},
        {"form script", startScript, "log(1);", "forms/Start/form.onOpen.js", edited},
        {"table script", EditorTab::tableScript("Customers", "table.onSave.js"), "log(2);",
         "tables/Customers/table.onSave.js", edited},
        {"menu script", EditorTab::menuScript("a.onSelect.js"), "log(3);", "menus/a.onSelect.js", edited},
        {"the same text still marks the project edited", EditorTab::tableScript("Customers", "table.onSave.js"),
         "log(1);", "tables/Customers/table.onSave.js", {"hasUnsavedChangesChanged"}},
        {"an empty text is stored", EditorTab::tableScript("Customers", "table.onSave.js"), "",
         "tables/Customers/table.onSave.js", edited},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ProjectWorkspace workspace(memoryProject());
        SignalRecorder recorder(workspace);

        workspace.setScriptText(c.text, c.tab);

        EXPECT_EQ(workspace.scriptText(c.tab), c.text);
        // Application scripts are kept under their bare file name, the other kinds under a path
        // such as tables/Customers/table.onSave.js.
        const QMap<QString, QString> &map =
            c.tab.kind() == EditorTab::Kind::script ? workspace.applicationScripts() : workspace.formScripts();
        // Reading the text back is not enough for the empty text, because a missing script reads
        // as empty too. Only the key shows that it was stored.
        EXPECT_TRUE(map.contains(c.storedUnder));
        EXPECT_TRUE(workspace.hasUnsavedChanges());
        EXPECT_EQ(recorder.names(), c.expectedSignals);
    }
}

// For tabs without a script the write must be dropped before the edited flag is touched; otherwise
// the project would ask to be saved with nothing changed.
TEST(ProjectWorkspaceTabs, StoringTextForATabWithoutAScriptDoesNothingAtAll)
{
    for (const EditorTab &tab : {startForm, schemaTab, ordersData, EditorTab::translations(), EditorTab::review()}) {
        SCOPED_TRACE(tab.id().toStdString());
        ProjectWorkspace workspace(memoryProject());
        SignalRecorder recorder(workspace);
        workspace.setScriptText(QStringLiteral("log(1);"), tab);
        EXPECT_EQ(recorder.names(), QStringList());
        EXPECT_FALSE(workspace.hasUnsavedChanges());
        EXPECT_EQ(workspace.scriptText(tab), QString());
        // Comparing both maps with the project's shows that the text was not filed under some
        // stray key either.
        EXPECT_EQ(workspace.formScripts(), workspace.project().formScripts);
        EXPECT_EQ(workspace.applicationScripts(), workspace.project().applicationScripts);
    }
}

TEST(ProjectWorkspaceTabs, ChangingAScriptThroughItsTabDropsItsProblemMarks)
{
    ProjectWorkspace workspace(memoryProject());
    // Problem marks are keyed by a path with the app/ prefix, while the application scripts map
    // uses the bare name. A write through the tab has to translate between the two to find the
    // mark.
    workspace.setErrorLocations({{"app/app.onStart.js", 2}, {"forms/Start/form.onOpen.js", 5}});
    workspace.setScriptText(QStringLiteral("fixed"), EditorTab::script(QStringLiteral("app.onStart.js")));
    // Only the mark of the changed script goes; the one on the form script stays.
    EXPECT_EQ(workspace.errorLocations().keys(), QStringList{QStringLiteral("forms/Start/form.onOpen.js")});
}
