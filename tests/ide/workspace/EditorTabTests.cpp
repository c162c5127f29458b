/*
 * Pins the tab value type with two tables: one lists the id, title, symbol and script path each
 * factory produces, the other lists pairs of tabs and whether they count as the same document.
 * Both tests loop over local rows and open a SCOPED_TRACE for each, so a failing expectation names
 * its row. The expectations are non-fatal, which lets the rows after a wrong one still run.
 */
#include "workspace/EditorTab.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace brevastol;

TEST(EditorTab, EachKindHasItsIdTitleSymbolAndScriptPath)
{
    struct Case {
        EditorTab tab;
        QString id;
        QString title;
        QString symbol;
        // Empty for a tab that shows no script. The loop also derives the expected isScript() from
        // it, so a row cannot contradict itself.
        std::optional<QString> scriptPath;
    };
    const QString braces = QStringLiteral("curlybraces");
    // An id starts with the kind, followed by a colon and the name where there is one; a script
    // with an owner joins both by a slash, as in "formScript:Start/form.onOpen.js". The kind keeps
    // data("Customers") and translations("Customers") apart although both carry the same name.
    const QList<Case> cases{
        {EditorTab::applicationSettings(), "applicationSettings", "Application", "app.badge.checkmark", {}},
        {EditorTab::schema(), "schema", "Schema", "square.grid.3x3.topleft.filled", {}},
        {EditorTab::menu(), "menu", "Menu", "menubar.rectangle", {}},
        {EditorTab::data("Customers"), "data:Customers", "Customers", "tablecells", {}},
        {EditorTab::script("app.onStart.js"), "script:app.onStart.js", "app.onStart.js", braces,
         QStringLiteral("app/app.onStart.js")},
        {EditorTab::form("Start"), "form:Start", "Start", "macwindow", {}},
        {EditorTab::formScript("Start", "form.onOpen.js"), "formScript:Start/form.onOpen.js", "form.onOpen.js", braces,
         QStringLiteral("forms/Start/form.onOpen.js")},
        {EditorTab::tableScript("Orders", "table.onSave.js"), "tableScript:Orders/table.onSave.js", "table.onSave.js",
         braces, QStringLiteral("tables/Orders/table.onSave.js")},
        {EditorTab::menuScript("report.onSelect.js"), "menuScript:report.onSelect.js", "report.onSelect.js", braces,
         QStringLiteral("menus/report.onSelect.js")},
        {EditorTab::shortcuts(), "shortcuts", "Shortcuts", "keyboard", {}},
        {EditorTab::report("Invoice"), "report:Invoice", "Invoice", "doc.text", {}},
        {EditorTab::styles(), "styles", "Styles", "paintpalette", {}},
        {EditorTab::variables(), "variables", "Variables", "tag", {}},
        {EditorTab::translations(), "translations:application", "Translations", "globe", {}},
        {EditorTab::translations(QStringLiteral("Customers")), "translations:Customers", "Customers · Translations",
         "globe", {}},
        {EditorTab::review(), "review", "To do", "checklist", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id.toStdString());
        EXPECT_EQ(c.tab.id(), c.id);
        EXPECT_EQ(c.tab.title(), c.title);
        EXPECT_EQ(c.tab.symbol(), c.symbol);
        // Optionals are compared here, so a tab without a script has to return no value; an empty
        // path would fail.
        EXPECT_EQ(c.tab.scriptPath(), c.scriptPath);
        EXPECT_EQ(c.tab.isScript(), c.scriptPath.has_value());
    }
}

TEST(EditorTab, TabsAreEqualWhenTheyNameTheSameDocument)
{
    struct Case {
        const char *name;
        EditorTab a;
        EditorTab b;
        bool equal;
    };
    // The kind takes part in the comparison as well as the names: form("Start") differs from
    // formScript("Start", "") even though no file is named.
    const QList<Case> cases{
        {"same form", EditorTab::form("Start"), EditorTab::form("Start"), true},
        {"names compared exactly", EditorTab::form("Start"), EditorTab::form("start"), false},
        {"same name, other kind", EditorTab::data("Start"), EditorTab::report("Start"), false},
        {"form and its script", EditorTab::form("Start"), EditorTab::formScript("Start", ""), false},
        {"form script and table script", EditorTab::formScript("Start", "a.js"), EditorTab::tableScript("Start", "a.js"),
         false},
        {"application script and menu script", EditorTab::script("a.js"), EditorTab::menuScript("a.js"), false},
        {"translations without a table", EditorTab::translations(), EditorTab::translations(std::nullopt), true},
        {"with and without a table", EditorTab::translations(), EditorTab::translations(QStringLiteral("Customers")),
         false},
        {"no table and an empty table name", EditorTab::translations(), EditorTab::translations(QString()), false},
        {"other file", EditorTab::formScript("Start", "a.js"), EditorTab::formScript("Start", "b.js"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.a == c.b, c.equal);
        // Building a set uses qHash and equality together: an equal pair has to collapse to one
        // element, an unequal pair has to stay two.
        EXPECT_EQ(QSet<EditorTab>({c.a, c.b}).size(), c.equal ? 1 : 2);
        if (c.equal) {
            // Equal tabs must share a hash. Unequal ones may collide, so nothing is asserted about
            // theirs.
            EXPECT_EQ(qHash(c.a), qHash(c.b));
        }
    }
}
