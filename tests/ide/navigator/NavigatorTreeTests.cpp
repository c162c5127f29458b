/*
 * Checks the rows a navigator tree builds from a project workspace, and what choosing, naming,
 * filtering and deleting through it do to that workspace. A test typically builds a fresh
 * Workbench, changes the workspace through its setters, wraps it in a NavigatorTree and compares
 * nodes() with the expected rows. The tree reads the workspace at the time of the call, so a list
 * of nodes taken earlier is a snapshot and has to be fetched again after a change. Expansion,
 * selection, tabs and the design itself live in the workspace; the filter, the item being named
 * and the pending deletion are reached through the tree. The expected names, such as the form
 * Start, the report Everyone and the tables Customers, Orders and Products, come from the
 * workbench's project.
 */
#include "NavigatorTestSupport.h"

#include "Menus/MenuBar.h"
#include "Menus/MenuItemKind.h"
#include "Schema/TableEvent.h"
#include "navigator/AddMenuEntries.h"
#include "workspace/EditorTab.h"

#include <gtest/gtest.h>

namespace brevastol::test {
namespace {

using Kind = NewNavigatorItem::Kind;

// Stands in for what the add menus would produce, so a test can pair any kind with any table and
// name, including pairs that create nothing.
NewNavigatorItem item(Kind kind, const std::optional<QString> &table, const QString &name)
{
    // The fresh id keeps two items apart even when their kind, table and name are the same.
    return {QUuid::createUuid(), kind, table, name};
}

// Looks at direct children only, and the first row with the title wins. The result refers into the
// node passed in, so that node must outlive it; pass a named variable, not a temporary.
const NavigatorNode &child(const NavigatorNode &node, const QString &title)
{
    for (const NavigatorNode &row : node.children) {
        if (row.title == title)
            return row;
    }
    // Records the failure without ending the test, since a fatal assertion cannot be used in a
    // function that returns a value. The checks after it then run against an empty node and may
    // fail as well.
    ADD_FAILURE() << "no row " << title.toStdString();
    // Static, so the reference returned stays valid after the function ends.
    static const NavigatorNode none;
    return none;
}

// A copy, so the rows it came from may go.
std::optional<NavigatorNode> group(const QList<NavigatorNode> &nodes, const QString &key)
{
    // Searches below the top level too: the scripts group is a child of the Application row, yet
    // its key is found from the top-level list.
    for (const NavigatorNode &node : nodes) {
        if (const NavigatorNode *found = node.findGroup(key))
            return *found;
    }
    // An empty result is a normal answer here, unlike in child(), because some tests expect a
    // group to be missing.
    return std::nullopt;
}

// --- The keys of the groups and how they start

TEST(NavigatorTree, GroupsCarryTheirKeysAndDefaults)
{
    Workbench bench;
    NavigatorTree tree(*bench.workspace);
    const QList<NavigatorNode> nodes = tree.nodes();
    // The keys are what the workspace stores for expanded and collapsed groups, so they are
    // written out in full here. Changing the form of a key would lose the stored state of projects
    // that hold the old one.
    const struct {
        const char *key;
        bool expandedByDefault;
    } cases[] = {
        {"tree:application", true},          {"tree:menu", false},           {"tree:scripts", true},
        {"tree:loose", false},               {"tree:table:Customers", false}, {"tree:forms:Customers", false},
        {"tree:reports:Customers", false},   {"tree:events:Orders", false},
    };
    for (const auto &expected : cases) {
        const std::optional<NavigatorNode> found = group(nodes, QString::fromUtf8(expected.key));
        // Fatal, because the lines below dereference the optional.
        ASSERT_TRUE(found) << expected.key;
        EXPECT_EQ(found->expandedByDefault, expected.expandedByDefault) << expected.key;
        // With nothing stored and no filter set, expansion() must hand back the default it is
        // given.
        EXPECT_EQ(tree.expansion(found->expansionKey, found->expandedByDefault), expected.expandedByDefault)
            << expected.key;
    }
    const std::optional<NavigatorNode> menu = group(nodes, QStringLiteral("tree:menu"));
    ASSERT_FALSE(menu->children.isEmpty());
    // A single menu's key extends the group's own: the menu with the id "mine" gets
    // "tree:menu:mine".
    EXPECT_TRUE(menu->children.first().expansionKey.startsWith(QStringLiteral("tree:menu:")));
    EXPECT_FALSE(menu->children.first().expandedByDefault);
    // The shortcuts row comes after the menus and is no menu itself, so code that walks the menus
    // by index must stop one short of the end.
    EXPECT_EQ(menu->children.last().tag, NavigatorItem::shortcuts());
}

TEST(NavigatorTree, ExpansionGoesThroughTheWorkspaceAndAFilterOpensEverythingWithoutStoring)
{
    // The arguments of setExpansion are the key, the group's default and the state wanted. Only a
    // departure from the default needs remembering, which is why there are two sets: one for
    // groups opened against a closed default, one for groups closed against an open default.
    Workbench bench;
    ProjectWorkspace &workspace = *bench.workspace;
    NavigatorTree tree(workspace);
    // Closed by default and now opened, so the key goes to expandedGroups. The next call is the
    // mirror case and goes to collapsedGroups.
    tree.setExpansion(QStringLiteral("tree:table:Orders"), false, true);
    tree.setExpansion(QStringLiteral("tree:scripts"), true, false);
    EXPECT_TRUE(workspace.expandedGroups().contains(QStringLiteral("tree:table:Orders")));
    EXPECT_TRUE(workspace.collapsedGroups().contains(QStringLiteral("tree:scripts")));
    // The state also reaches the settings text kept in the project, not just the sets in memory.
    EXPECT_TRUE(workspace.project().navigatorSettingsJSON.contains(QStringLiteral("tree:table:Orders")));

    // While a filter is set, reading answers true for everything: for the scripts group closed
    // just above and for the loose group that is closed by default.
    tree.setFilter(QStringLiteral("o"));
    EXPECT_TRUE(tree.expansion(QStringLiteral("tree:scripts"), true));
    EXPECT_TRUE(tree.expansion(QStringLiteral("tree:loose"), false));
    // Copies of both sets, taken before the writes, so the comparison below shows that neither
    // write got through.
    const QSet<QString> expanded = workspace.expandedGroups();
    const QSet<QString> collapsed = workspace.collapsedGroups();
    // These two calls would change both keys without a filter: the first would close Orders again,
    // the second would open the loose group.
    tree.setExpansion(QStringLiteral("tree:table:Orders"), false, false);
    tree.setExpansion(QStringLiteral("tree:loose"), false, true);
    EXPECT_EQ(workspace.expandedGroups(), expanded);
    EXPECT_EQ(workspace.collapsedGroups(), collapsed);

    // Clearing the filter brings back what was stored before it: Orders open, scripts closed.
    tree.setFilter(QString());
    EXPECT_TRUE(tree.expansion(QStringLiteral("tree:table:Orders"), false));
    EXPECT_FALSE(tree.expansion(QStringLiteral("tree:scripts"), true));
}

// --- The filter

TEST(NavigatorTree, TheFilterDecidesWhichProjectRowsStand)
{
    Workbench bench;
    NavigatorTree tree(*bench.workspace);
    // The cases pin how text is matched. "VAR" gives the same rows as "var", so case is ignored.
    // "chem" finds the schema row, so a match may begin inside a word. "Variables " finds nothing,
    // so the trailing space counts and the filter is not trimmed.
    const struct {
        const char *filter;
        bool variables;
        bool styles;
        bool menu;
        bool schema;
    } cases[] = {
        {"", true, true, true, true},
        {"var", true, false, false, false},
        {"VAR", true, false, false, false},
        {"Variables ", false, false, false, false},
        {"short", false, false, true, false},
        {"S", true, true, true, true},
        {"chem", false, false, false, true},
    };
    for (const auto &expected : cases) {
        tree.setFilter(QString::fromUtf8(expected.filter));
        const QList<NavigatorNode> nodes = tree.nodes();
        // The Application row comes first under every filter in the table, even one that matches
        // none of its children.
        const NavigatorNode &application = nodes.first();
        EXPECT_EQ(application.title, QStringLiteral("Application"));
        EXPECT_EQ(bool(application.find(NavigatorItem::variables())), expected.variables) << expected.filter;
        EXPECT_EQ(bool(application.find(NavigatorItem::styles())), expected.styles) << expected.filter;
        EXPECT_EQ(bool(application.find(NavigatorItem::menu())), expected.menu) << expected.filter;
        // Shares its expectation with the menu group on purpose. "short" matches only the
        // shortcuts row, yet the group around it has to stay so that the row has a place.
        EXPECT_EQ(bool(application.find(NavigatorItem::shortcuts())), expected.menu) << expected.filter;
        // The schema row stands beside Application, not under it. The size is checked first
        // because a filter such as "var" may leave too few rows for at(1).
        EXPECT_EQ(nodes.size() > 1 && nodes.at(1).tag == NavigatorItem::schema(), expected.schema) << expected.filter;
    }
}

TEST(NavigatorTree, AFilterMatchingNothingLeavesTheApplicationWithItsScriptsGroup)
{
    // Nothing is listed in the scripts group, but it still stands with a count of 0. Other groups,
    // such as the loose one, are dropped when nothing in them matches.
    Workbench bench;
    NavigatorTree tree(*bench.workspace);
    tree.setFilter(QStringLiteral("zzz"));
    const QList<NavigatorNode> nodes = tree.nodes();
    // The sizes are fatal checks because first() on an empty list is undefined.
    ASSERT_EQ(nodes.size(), 1);
    ASSERT_EQ(nodes.first().children.size(), 1);
    const NavigatorNode &scripts = nodes.first().children.first();
    EXPECT_EQ(scripts.expansionKey, QStringLiteral("tree:scripts"));
    EXPECT_EQ(scripts.count, 0);
    EXPECT_TRUE(scripts.children.isEmpty());
}

TEST(NavigatorTree, AMenuIsListedWholeOnceItsGroupStands)
{
    Workbench bench;
    NavigatorTree tree(*bench.workspace);
    // Matches the shortcuts row and so keeps the group. The menus and their items are expected in
    // full all the same, whatever their titles, so the filter decides about the group and not
    // about the rows inside it.
    tree.setFilter(QStringLiteral("short"));
    const std::optional<NavigatorNode> menu = group(tree.nodes(), QStringLiteral("tree:menu"));
    ASSERT_TRUE(menu);
    const MenuBar &bar = bench.workspace->menuBar();
    // One more than the menus, for the shortcuts row at the end. The loop runs over bar.menus and
    // so never reaches it.
    ASSERT_EQ(menu->children.size(), bar.menus.size() + 1);
    for (qsizetype i = 0; i < bar.menus.size(); ++i) {
        EXPECT_EQ(menu->children.at(i).title, bar.menus.at(i).title);
        EXPECT_EQ(menu->children.at(i).count, bar.menus.at(i).items.size());
        EXPECT_EQ(menu->children.at(i).children.size(), bar.menus.at(i).items.size());
        // Only the menus the system keeps at the end carry the lock.
        const bool locked = !menu->children.at(i).marks.isEmpty() &&
                            menu->children.at(i).marks.first().symbol == QStringLiteral("lock");
        // Compares in both directions: a missing lock on a fixed menu fails, and so does a lock on
        // a menu the user may change.
        EXPECT_EQ(locked, bar.menus.at(i).isFixedByTheSystem());
    }
}

TEST(NavigatorTree, ATableStandsForItsNameOrForAFormOrReportThatMatches)
{
    Workbench bench;
    ProjectWorkspace &workspace = *bench.workspace;
    // Both forms are about Customers, but only one of them has "cust" in its own name. The two
    // filters below need that difference.
    putForm(workspace, QStringLiteral("CustomerForm"), QStringLiteral("Customers"));
    putForm(workspace, QStringLiteral("InvoiceList"), QStringLiteral("Customers"));
    NavigatorTree tree(workspace);

    // Only InvoiceList matches. Customers is listed for its sake although its own name does not
    // match, and within the table the forms and reports that do not match stay hidden.
    tree.setFilter(QStringLiteral("inv"));
    EXPECT_EQ(tableNames(tree.listedTables()), QStringList{QStringLiteral("Customers")});
    EXPECT_EQ(tree.formNames(QStringLiteral("Customers")), QStringList{QStringLiteral("InvoiceList")});
    EXPECT_TRUE(tree.reportNames(QStringLiteral("Customers")).isEmpty());
    const std::optional<NavigatorNode> forms = group(tree.nodes(), QStringLiteral("tree:forms:Customers"));
    ASSERT_TRUE(forms);
    // The count follows the filter: Customers has three forms here, and one is shown.
    EXPECT_EQ(forms->count, 1);
    // The table is closed by default, but the filter opens it, or the matching form would stay out
    // of sight.
    EXPECT_TRUE(tree.expansion(QStringLiteral("tree:table:Customers"), false));

    // Now the table's own name matches, and that lifts the filter from what it holds: InvoiceList,
    // Start and Everyone are listed though none of them contains "cust".
    tree.setFilter(QStringLiteral("cust"));
    EXPECT_EQ(tree.formNames(QStringLiteral("Customers")),
              (QStringList{QStringLiteral("CustomerForm"), QStringLiteral("InvoiceList"), QStringLiteral("Start")}));
    EXPECT_EQ(tree.reportNames(QStringLiteral("Customers")), QStringList{QStringLiteral("Everyone")});
}

// --- Order

TEST(NavigatorTree, TablesStandInPlainTextOrder)
{
    Workbench bench;
    ProjectWorkspace &workspace = *bench.workspace;
    // Replaces the whole data model, so the four tables are the only ones, added in an order that
    // is not the expected one.
    Schema schema;
    for (const char *name : {"apple", "Zebra", "Item2", "Item10"})
        schema.tables.append(Workbench::table(QStringLiteral("t.") + QString::fromUtf8(name), QString::fromUtf8(name),
                                              QStringLiteral("name")));
    workspace.setSchema(schema);
    NavigatorTree tree(workspace);
    // Neither natural nor alphabetical order. Item10 comes before Item2 because "1" sorts before
    // "2", and Zebra before apple because capital letters have lower code points than small ones.
    EXPECT_EQ(tableNames(tree.listedTables()), (QStringList{QStringLiteral("Item10"), QStringLiteral("Item2"),
                                                            QStringLiteral("Zebra"), QStringLiteral("apple")}));
}

TEST(NavigatorTree, PlainOrderComparesCodePointsAfterComposition)
{
    // Pairs are tried both ways round where it matters. A sort needs a strict order, so two
    // spellings of the same text must be less in neither direction. U+1D400 is stored as the units
    // D835 DC00, so comparing units would place it before FFFF. The last case expects é, E9, after
    // f, 66; comparing decomposed text would see e, 65, and place it before.
    const struct {
        QString left;
        QString right;
        bool less;
    } cases[] = {
        {QStringLiteral("Zebra"), QStringLiteral("apple"), true},
        {QStringLiteral("apple"), QStringLiteral("Zebra"), false},
        {QStringLiteral("9"), QStringLiteral("A"), true},
        // U+FFFF before U+1D400, though its UTF-16 unit is the larger.
        {QString(QChar(0xFFFF)), QString::fromUcs4(U"\U0001D400"), true},
        {QString::fromUcs4(U"\U0001D400"), QString(QChar(0xFFFF)), false},
        // A decomposed é is the composed one.
        {QStringLiteral("e\u0301"), QStringLiteral("\u00E9"), false},
        {QStringLiteral("\u00E9"), QStringLiteral("e\u0301"), false},
        {QStringLiteral("\u00E9"), QStringLiteral("f"), false},
    };
    for (const auto &expected : cases)
        EXPECT_EQ(NavigatorTree::plainLess(expected.left, expected.right), expected.less)
            << expected.left.toStdString() << " < " << expected.right.toStdString();
}

// --- Loose forms and reports

TEST(NavigatorTree, FormsAndReportsAboutNoTableOfTheSchemaAreLoose)
{
    Workbench bench;
    ProjectWorkspace &workspace = *bench.workspace;
    // About has no table at all, while Gone and Orphan name one that the data model lacks. Both
    // ways lead to the loose group, so a form does not vanish from the navigator when its table
    // does.
    putForm(workspace, QStringLiteral("About"), std::nullopt);
    putForm(workspace, QStringLiteral("Gone"), QStringLiteral("Suppliers"));
    putReport(workspace, QStringLiteral("Orphan"), QStringLiteral("Suppliers"));
    NavigatorTree tree(workspace);
    EXPECT_EQ(tree.looseForms(), (QStringList{QStringLiteral("About"), QStringLiteral("Gone")}));
    EXPECT_EQ(tree.looseReports(), QStringList{QStringLiteral("Orphan")});
    const std::optional<NavigatorNode> loose = group(tree.nodes(), QStringLiteral("tree:loose"));
    ASSERT_TRUE(loose);
    // Two forms and one report. The Translations row is a child as well but is not counted, so the
    // count and children.size() differ by one.
    EXPECT_EQ(loose->count, 3);
    // Forms first, then reports, then Translations; the rows are not sorted as one list.
    EXPECT_EQ(titles(loose->children), (QStringList{QStringLiteral("About"), QStringLiteral("Gone"),
                                                    QStringLiteral("Orphan"), QStringLiteral("Translations")}));
    EXPECT_EQ(loose->children.last().tag, NavigatorItem::translations());
    EXPECT_EQ(loose->addButton, QStringLiteral("Add a form that is not about a table"));
}

TEST(NavigatorTree, TheLooseGroupStandsEmptyWithoutAFilterAndGoesWithOne)
{
    Workbench bench;
    NavigatorTree tree(*bench.workspace);
    const std::optional<NavigatorNode> loose = group(tree.nodes(), QStringLiteral("tree:loose"));
    ASSERT_TRUE(loose);
    // The group stays although it has no forms or reports, so there is still a place to add the
    // first one.
    EXPECT_EQ(loose->count, 0);
    tree.setFilter(QStringLiteral("Customers"));
    EXPECT_FALSE(group(tree.nodes(), QStringLiteral("tree:loose")));
    // Naming a form about no table brings it back, so the row can be seen.
    tree.addLooseForm();
    // The filter is still "Customers" and the suggested name NewForm does not match it. The group
    // stands only because an item is being named in it.
    EXPECT_TRUE(group(tree.nodes(), QStringLiteral("tree:loose")));
}

// --- A table's rows

TEST(NavigatorTree, ATableGroupHoldsDataFormsReportsScriptsAndTranslations)
{
    Workbench bench;
    ProjectWorkspace &workspace = *bench.workspace;
    // Only Orders is given a record count, and it is zero. The checks below tell the two apart:
    // Orders shows 0, while Customers, whose number is not known, shows no count.
    workspace.setRecordCounts({{QStringLiteral("Orders"), 0}});
    NavigatorTree tree(workspace);
    const QList<NavigatorNode> nodes = tree.nodes();
    const std::optional<NavigatorNode> customers = group(nodes, QStringLiteral("tree:table:Customers"));
    ASSERT_TRUE(customers);
    EXPECT_EQ(customers->tag, NavigatorItem::table(QStringLiteral("Customers")));
    EXPECT_EQ(titles(customers->children), (QStringList{QStringLiteral("Data"), QStringLiteral("Forms"),
                                                        QStringLiteral("Reports"), QStringLiteral("Scripts"),
                                                        QStringLiteral("Translations")}));
    EXPECT_FALSE(customers->count);
    EXPECT_EQ(group(nodes, QStringLiteral("tree:table:Orders"))->count, 0);
    // The add button's identifier ends in the table's name, so the same button under two tables
    // can be told apart.
    EXPECT_EQ(child(*customers, QStringLiteral("Forms")).addButton, QStringLiteral("add-form.Customers"));
    EXPECT_EQ(child(*customers, QStringLiteral("Forms")).addHelp, QStringLiteral("Add a form for Customers"));
    EXPECT_EQ(child(*customers, QStringLiteral("Reports")).addButton, QStringLiteral("add-report.Customers"));
    EXPECT_EQ(child(*customers, QStringLiteral("Translations")).help,
              QStringLiteral("What “Customers”'s windows, reports and scripts say — in every language you ship"));
    // A reference into customers, which has to stay in scope while events is used.
    const NavigatorNode &events = child(*customers, QStringLiteral("Scripts"));
    QStringList eventTitles;
    for (const TableEvent event : TableEvent::allCases())
        eventTitles.append(event.displayName());
    // Every event gets a row, with code or without, in the order of allCases(). An event added
    // there appears here without a change to the test.
    EXPECT_EQ(titles(events.children), eventTitles);
    // The link table of a many-to-many relationship gets no group.
    EXPECT_EQ(tableNames(tree.listedTables()),
              (QStringList{QStringLiteral("Customers"), QStringLiteral("Orders"), QStringLiteral("Products")}));
}

TEST(NavigatorTree, AnEventWithOnlyCommentsCountsAsHavingNoCode)
{
    Workbench bench;
    ProjectWorkspace &workspace = *bench.workspace;
    QMap<QString, QString> scripts = workspace.formScripts();
    // One script has a statement, the other only blank lines, spaces and a comment. Both are
    // stored, so counting entries would give 2 where 1 is expected; the text itself has to be
    // examined.
    scripts.insert(QStringLiteral("tables/Orders/onSaving.js"), QStringLiteral("record.total = 1;\n"));
    scripts.insert(QStringLiteral("tables/Orders/onValidate.js"), QStringLiteral("\n// nothing yet\n   \n"));
    workspace.setFormScripts(scripts);
    NavigatorTree tree(workspace);
    const std::optional<NavigatorNode> events = group(tree.nodes(), QStringLiteral("tree:events:Orders"));
    ASSERT_TRUE(events);
    EXPECT_EQ(events->count, 1);
    const NavigatorNode &saving = child(*events, QStringLiteral("onSaving"));
    EXPECT_EQ(saving.tone, NavigatorNode::Tone::primary);
    EXPECT_EQ(saving.symbolStyle, NavigatorNode::SymbolStyle::tint);
    // The tag holds the table and the bare file name, while the script is stored under the path
    // "tables/Orders/onSaving.js".
    EXPECT_EQ(saving.tag, NavigatorItem::tableScript(QStringLiteral("Orders"), QStringLiteral("onSaving.js")));
    const NavigatorNode &validate = child(*events, QStringLiteral("onValidate"));
    EXPECT_EQ(validate.tone, NavigatorNode::Tone::secondary);
    EXPECT_EQ(validate.symbolStyle, NavigatorNode::SymbolStyle::tertiary);
    // It can refuse: the raised hand, then the places it runs.
    ASSERT_EQ(validate.marks.size(), 4);
    EXPECT_EQ(validate.marks.first().symbol, QStringLiteral("hand.raised"));
    EXPECT_EQ(validate.marks.at(1).symbol, QStringLiteral("hammer"));
    EXPECT_EQ(validate.marks.at(1).help, QStringLiteral("Runs in the IDE, the single-user application and the server."));
}

TEST(NavigatorTree, ATableIconTakesTheHueOfItsLabel)
{
    Workbench bench;
    ProjectWorkspace &workspace = *bench.workspace;
    // A label is matched exactly and by case: teal has a hue, while pink and Blue do not and fall
    // back to the same look as no label.
    const struct {
        std::optional<QString> label;
        NavigatorNode::SymbolStyle style;
        std::optional<LookColors::Hue> hue;
    } cases[] = {
        {QStringLiteral("teal"), NavigatorNode::SymbolStyle::hue, LookColors::Hue::teal},
        {QStringLiteral("pink"), NavigatorNode::SymbolStyle::secondary, std::nullopt},
        {QStringLiteral("Blue"), NavigatorNode::SymbolStyle::secondary, std::nullopt},
        {std::nullopt, NavigatorNode::SymbolStyle::secondary, std::nullopt},
    };
    NavigatorTree tree(workspace);
    for (const auto &expected : cases) {
        // The cases share one workspace, so the last one must clear the label or it would still
        // see Blue.
        if (expected.label)
            workspace.setColorLabel(*expected.label, QStringLiteral("t.orders"));
        else
            workspace.clearColorLabel(QStringLiteral("t.orders"));
        // Fetched again for each case; nodes taken before the label changed would keep the old
        // look. The workspace names the table by its id, t.orders, while the group's key uses its
        // name.
        const std::optional<NavigatorNode> orders = group(tree.nodes(), QStringLiteral("tree:table:Orders"));
        ASSERT_TRUE(orders);
        EXPECT_EQ(orders->symbolStyle, expected.style);
        EXPECT_EQ(orders->hue, expected.hue);
    }
}

TEST(NavigatorTree, ColourLabelsChangeTheDataModelWithoutAnUndoStep)
{
    Workbench bench;
    ProjectWorkspace &workspace = *bench.workspace;
    // The size is compared at the end, after setting and clearing a label, so a step added by
    // either one would show.
    const qsizetype steps = workspace.undoStack().size();
    NavigatorTree tree(workspace);
    // The tree takes the table's name, the workspace its id. Passing one where the other is
    // expected finds no table, and then nothing changes.
    tree.setColorLabel(QStringLiteral("green"), QStringLiteral("Orders"));
    EXPECT_EQ(workspace.schema().table(QStringLiteral("Orders"))->colorLabel, QStringLiteral("green"));
    // The label is part of what gets saved, so the project counts as changed even though there is
    // nothing to undo.
    EXPECT_TRUE(workspace.hasUnsavedChanges());
    tree.setColorLabel(std::nullopt, QStringLiteral("Orders"));
    EXPECT_FALSE(workspace.schema().table(QStringLiteral("Orders"))->colorLabel);
    EXPECT_EQ(workspace.undoStack().size(), steps);
    // An id of no table changes nothing.
    const Schema before = workspace.schema();
    // The copy above is compared whole, so a label put on some other table by mistake would fail
    // as well.
    workspace.setColorLabel(QStringLiteral("red"), QStringLiteral("t.none"));
    EXPECT_EQ(workspace.schema(), before);
}

TEST(NavigatorTree, FormRowsMarkTheirWindowKind)
{
    Workbench bench;
    ProjectWorkspace &workspace = *bench.workspace;
    const struct {
        WindowType type;
        const char *mark;
    } cases[] = {
        {WindowType::document, ""},
        {WindowType::modal, "rectangle.stack"},
        {WindowType::palette, "macwindow.on.rectangle"},
        {WindowType::sheet, "macwindow.on.rectangle"},
    };
    NavigatorTree tree(workspace);
    for (const auto &expected : cases) {
        // Puts the form in again under the same name, replacing the one from the case before, so
        // there is one Panel row at a time. Without a table it lands in the loose group.
        putForm(workspace, QStringLiteral("Panel"), std::nullopt, expected.type);
        const std::optional<NavigatorNode> loose = group(tree.nodes(), QStringLiteral("tree:loose"));
        const NavigatorNode &panel = child(*loose, QStringLiteral("Panel"));
        // The window's mark is read as the last one because others, such as a problem button, come
        // before it. A document window has no mark, which the empty string stands for.
        EXPECT_EQ(panel.marks.isEmpty() ? QString() : panel.marks.last().symbol, QString::fromUtf8(expected.mark));
        EXPECT_EQ(panel.changed, true);
    }
}


TEST(NavigatorTree, AFormWithANameFaultCarriesAProblemButtonWithItsSummary)
{
    Workbench bench;
    ProjectWorkspace &workspace = *bench.workspace;
    // The script asks for a table that does not exist under that spelling. It belongs to Start, so
    // the fault must show on that form's row.
    workspace.setScriptText(QStringLiteral("log(database.Custmers.count());\n"),
                            EditorTab::formScript(QStringLiteral("Start"), QStringLiteral("form.onOpen.js")));
    NavigatorTree tree(workspace);
    const std::optional<NavigatorNode> forms = group(tree.nodes(), QStringLiteral("tree:forms:Customers"));
    ASSERT_TRUE(forms);
    const NavigatorNode &start = child(*forms, QStringLiteral("Start"));
    ASSERT_FALSE(start.marks.isEmpty());
    // The problem button comes before any other mark, and child() gives a reference, so start must
    // stay alive while problem is used.
    const NavigatorNode::Mark &problem = start.marks.first();
    EXPECT_EQ(problem.kind, NavigatorNode::Mark::Kind::problemButton);
    EXPECT_EQ(problem.symbol, QStringLiteral("exclamationmark.triangle.fill"));
    // The help is put together from the workspace's summary and a fixed last sentence. The summary
    // begins with the file at fault, so the reader knows where to look before pressing.
    EXPECT_TRUE(problem.help.startsWith(*workspace.problemSummaryForForm(QStringLiteral("Start"))));
    EXPECT_TRUE(problem.help.startsWith(QStringLiteral("form.onOpen.js: ")));
    EXPECT_TRUE(problem.help.endsWith(QStringLiteral("\n\nPress to see everything that is left to do.")));
    EXPECT_EQ(start.changed, true);
}

TEST(NavigatorTree, MenuItemsAreRowsOfTheirKind)
{
    Workbench bench;
    ProjectWorkspace &workspace = *bench.workspace;
    // A copy, changed and then handed back whole. Changing it alone would not reach the workspace.
    MenuBar bar = workspace.menuBar();
    ASSERT_FALSE(bar.menus.isEmpty());
    ApplicationMenu menu;
    menu.id = QStringLiteral("mine");
    menu.title = QStringLiteral("Mine");
    MenuItem open;
    open.id = QStringLiteral("i.open");
    open.title = QStringLiteral("Customers");
    open.kind = MenuItemKind::openForm(QStringLiteral("Start"));
    MenuItem script;
    script.id = QStringLiteral("i.script");
    script.title = QStringLiteral("Report");
    script.kind = MenuItemKind::script(QStringLiteral("report.onSelect.js"));
    MenuItem line;
    // A separator has no title; the row shows a dash in its place, has no tag and so leads
    // nowhere.
    line.id = QStringLiteral("i.line");
    line.kind = MenuItemKind::separator();
    // The separator is put between the two others so that the checks by position also show that
    // the items keep their order.
    menu.items = {open, line, script};
    bar.menus.append(menu);
    workspace.setMenuBar(bar);
    NavigatorTree tree(workspace);
    const std::optional<NavigatorNode> mine = group(tree.nodes(), QStringLiteral("tree:menu:mine"));
    ASSERT_TRUE(mine);
    EXPECT_EQ(mine->count, 3);
    // A menu of the user's own is only a heading. Choosing it opens nothing, unlike choosing its
    // items.
    EXPECT_EQ(mine->tag, std::nullopt);
    ASSERT_EQ(mine->children.size(), 3);
    // The tag is that of the form itself, so choosing the menu item's row opens the form it would
    // open in the application.
    EXPECT_EQ(mine->children.at(0).tag, NavigatorItem::form(QStringLiteral("Start")));
    EXPECT_EQ(mine->children.at(0).detail, QStringLiteral("→ Start"));
    EXPECT_EQ(mine->children.at(1).title, QStringLiteral("—"));
    EXPECT_EQ(mine->children.at(1).tone, NavigatorNode::Tone::tertiary);
    EXPECT_FALSE(mine->children.at(1).tag);
    EXPECT_EQ(mine->children.at(2).tag, NavigatorItem::menuScript(QStringLiteral("report.onSelect.js")));
    ASSERT_EQ(mine->children.at(2).marks.size(), 2);
    EXPECT_EQ(mine->children.at(2).marks.first().symbol, QStringLiteral("macwindow"));
    // The menu row shows a change against the saved menu bar.
    EXPECT_EQ(group(tree.nodes(), QStringLiteral("tree:menu"))->changed, true);
}

// --- Naming

TEST(NavigatorTree, ConfirmingANameCreatesByKind)
{
    // An empty string means that nothing of that sort is created. A form needs no table and is
    // then bound to none. A report does need one: without a table nothing is added, yet naming
    // ends. A script ignores the table and gets ".js" added to its name.
    const struct {
        Kind kind;
        std::optional<QString> table;
        const char *expectForm;
        std::optional<QString> boundTable;
        const char *expectReport;
        const char *expectScript;
    } cases[] = {
        {Kind::form, QStringLiteral("Orders"), "OrderCard", QStringLiteral("Orders"), "", ""},
        {Kind::form, std::nullopt, "OrderCard", std::nullopt, "", ""},
        {Kind::formFromTable, QStringLiteral("Orders"), "OrderCard", QStringLiteral("Orders"), "", ""},
        {Kind::listFromTable, std::nullopt, "OrderCard", std::nullopt, "", ""},
        {Kind::report, QStringLiteral("Orders"), "", std::nullopt, "OrderCard", ""},
        {Kind::report, std::nullopt, "", std::nullopt, "", ""},
        {Kind::script, QStringLiteral("Orders"), "", std::nullopt, "", "OrderCard.js"},
    };
    for (const auto &expected : cases) {
        // A fresh workbench for each case, as they all create something called OrderCard and would
        // otherwise collide.
        Workbench bench;
        ProjectWorkspace &workspace = *bench.workspace;
        // Copies, because of plain auto, so the sizes below compare the state before with the
        // state after.
        const auto forms = workspace.forms();
        const auto reports = workspace.reports();
        const auto scripts = workspace.applicationScripts();
        NavigatorTree tree(workspace);
        // The space and the tab around the name must be gone from what is created; the lookups
        // below use the bare name.
        tree.beginNaming(item(expected.kind, expected.table, QStringLiteral(" OrderCard\t")));
        tree.commitNaming();
        EXPECT_FALSE(tree.newItem());
        const QString form = QString::fromUtf8(expected.expectForm);
        const QString report = QString::fromUtf8(expected.expectReport);
        const QString script = QString::fromUtf8(expected.expectScript);
        EXPECT_EQ(workspace.forms().size(), forms.size() + (form.isEmpty() ? 0 : 1)) << int(expected.kind);
        if (!form.isEmpty()) {
            ASSERT_TRUE(workspace.forms().contains(form));
            EXPECT_EQ(workspace.forms().value(form).boundTable, expected.boundTable);
            EXPECT_EQ(workspace.activeTab(), EditorTab::form(form));
        }
        EXPECT_EQ(workspace.reports().size(), reports.size() + (report.isEmpty() ? 0 : 1)) << int(expected.kind);
        if (!report.isEmpty())
            EXPECT_EQ(workspace.reports().value(report).table, QStringLiteral("Orders"));
        EXPECT_EQ(workspace.applicationScripts().size(), scripts.size() + (script.isEmpty() ? 0 : 1));
        if (!script.isEmpty())
            EXPECT_TRUE(workspace.applicationScripts().contains(script));
    }
}

TEST(NavigatorTree, ABlankNameEndsNamingAndAddsNothing)
{
    Workbench bench;
    ProjectWorkspace &workspace = *bench.workspace;
    const auto forms = workspace.forms();
    NavigatorTree tree(workspace);
    tree.beginNaming(item(Kind::form, QStringLiteral("Orders"), QStringLiteral("OrderForm")));
    // Only white space is left, which counts as no name. Confirming is still allowed: it ends the
    // naming and adds nothing, so the row cannot get stuck.
    tree.setNewItemName(QStringLiteral(" \t "));
    EXPECT_FALSE(tree.canCreate());
    tree.commitNaming();
    EXPECT_FALSE(tree.newItem());
    EXPECT_EQ(workspace.forms(), forms);

    tree.beginNaming(item(Kind::form, QStringLiteral("Orders"), QStringLiteral("OrderForm")));
    EXPECT_TRUE(tree.canCreate());
    // The name is good this time, but leaving discards it. Only confirming, or beginning another
    // item, creates something.
    tree.leaveNaming();
    EXPECT_FALSE(tree.newItem());
    EXPECT_EQ(workspace.forms(), forms);
}

TEST(NavigatorTree, BeginningAnotherItemCreatesTheEarlierOneWhenItHasAName)
{
    Workbench bench;
    ProjectWorkspace &workspace = *bench.workspace;
    NavigatorTree tree(workspace);
    tree.beginNaming(item(Kind::form, std::nullopt, QStringLiteral("Orders")));
    // The naming of the form is still open when this second item begins. It has a name, so it is
    // created first and its text is not lost.
    tree.choose({AddMenuEntries::otherScriptTitle(), AddMenuEntries::Creation::script, false}, std::nullopt);
    EXPECT_TRUE(workspace.forms().contains(QStringLiteral("Orders")));
    ASSERT_TRUE(tree.newItem());
    EXPECT_EQ(tree.newItem()->kind, Kind::script);
    EXPECT_EQ(tree.newItem()->name, QStringLiteral("script1.js"));

    const auto forms = workspace.forms();
    // The opposite case: a blank name is dropped when the next item begins, so the forms stay as
    // they were.
    tree.beginNaming(item(Kind::form, std::nullopt, QStringLiteral("  ")));
    tree.addLooseForm();
    EXPECT_EQ(workspace.forms(), forms);
    EXPECT_EQ(tree.newItem()->name, QStringLiteral("NewForm"));
}

TEST(NavigatorTree, BeginningAnItemOpensTheGroupsItIsNamedInEvenUnderAFilter)
{
    const struct {
        Kind kind;
        std::optional<QString> table;
        QStringList groups;
    } cases[] = {
        {Kind::script, std::nullopt, {QStringLiteral("tree:scripts")}},
        {Kind::report, QStringLiteral("Orders"), {QStringLiteral("tree:table:Orders"), QStringLiteral("tree:reports:Orders")}},
        {Kind::report, std::nullopt, {}},
        {Kind::form, QStringLiteral("Orders"), {QStringLiteral("tree:table:Orders"), QStringLiteral("tree:forms:Orders")}},
        {Kind::listFromTable, std::nullopt, {QStringLiteral("tree:loose")}},
    };
    // The scripts group is closed by hand and a filter is set, the two things that could keep the
    // group shut. setExpansion() ignores writes under a filter, so beginning an item must store
    // the open state in another way, or the row would be hidden once the filter is cleared.
    for (const auto &expected : cases) {
        Workbench bench;
        ProjectWorkspace &workspace = *bench.workspace;
        workspace.setCollapsedGroups({QStringLiteral("tree:scripts")});
        NavigatorTree tree(workspace);
        tree.setFilter(QStringLiteral("zzz"));
        tree.beginNaming(item(expected.kind, expected.table, QStringLiteral("Thing")));
        // Compares the whole set, so opening a group too many fails too. A report without a table
        // has no group to be named in and opens none.
        EXPECT_EQ(workspace.expandedGroups(), QSet<QString>(expected.groups.cbegin(), expected.groups.cend()));
    }
}

TEST(NavigatorTree, TheNamingRowStandsLastInItsGroupAndNowhereElse)
{
    Workbench bench;
    ProjectWorkspace &workspace = *bench.workspace;
    NavigatorTree tree(workspace);
    tree.choose({QStringLiteral("Empty Form…"), AddMenuEntries::Creation::form, true}, QStringLiteral("Customers"));
    ASSERT_TRUE(tree.newItem());
    // The suggestion is made from the singular of the table's name: Customers gives CustomerForm,
    // Orders gives OrderReport below.
    EXPECT_EQ(tree.newItem()->name, QStringLiteral("CustomerForm"));
    QList<NavigatorNode> nodes = tree.nodes();
    const std::optional<NavigatorNode> forms = group(nodes, QStringLiteral("tree:forms:Customers"));
    ASSERT_TRUE(forms);
    // In text order CustomerForm would come before Start. The naming row is kept out of the
    // sorting and stays last until the form exists.
    EXPECT_EQ(titles(forms->children), (QStringList{QStringLiteral("Start"), QStringLiteral("CustomerForm")}));
    EXPECT_EQ(forms->children.last().role, NavigatorNode::Role::naming);
    EXPECT_EQ(group(nodes, QStringLiteral("tree:forms:Orders"))->children.size(), 0);

    tree.choose({QStringLiteral("New Report…"), AddMenuEntries::Creation::report, false}, QStringLiteral("Orders"));
    // The list from before still shows the form being named, so it is fetched again.
    nodes = tree.nodes();
    // The form was named, so it was made first.
    EXPECT_TRUE(workspace.forms().contains(QStringLiteral("CustomerForm")));
    const std::optional<NavigatorNode> reports = group(nodes, QStringLiteral("tree:reports:Orders"));
    ASSERT_EQ(reports->children.size(), 1);
    EXPECT_EQ(reports->children.first().title, QStringLiteral("OrderReport"));
    EXPECT_EQ(reports->children.first().symbol, QStringLiteral("doc.text"));
    // Still just Everyone: the row for the new report has not slipped in under another table.
    EXPECT_EQ(group(nodes, QStringLiteral("tree:reports:Customers"))->children.size(), 1);
}

TEST(NavigatorTree, AStandardScriptIsAddedAtOnce)
{
    Workbench bench;
    ProjectWorkspace &workspace = *bench.workspace;
    NavigatorTree tree(workspace);
    const QList<AddMenuEntries::Entry> entries = tree.applicationScriptEntries();
    ASSERT_EQ(entries.size(), 4);
    EXPECT_EQ(entries.first().title, QStringLiteral("app.onQuit.js"));
    // The file name is fixed, so there is nothing to ask: the script is created and opened without
    // passing through a naming row.
    tree.choose(entries.first(), std::nullopt);
    EXPECT_FALSE(tree.newItem());
    EXPECT_TRUE(workspace.applicationScripts().contains(QStringLiteral("app.onQuit.js")));
    EXPECT_EQ(workspace.activeTab(), EditorTab::script(QStringLiteral("app.onQuit.js")));
}

TEST(NavigatorTree, DeletingAScriptWithCodeAsksFirst)
{
    Workbench bench;
    ProjectWorkspace &workspace = *bench.workspace;
    NavigatorTree tree(workspace);
    // The answer is set before the call because the question is asked and answered within it.
    // Button 1 keeps the script, button 0 deletes it.
    bench.fakes.dialogs->answerWithButton(1);
    tree.deleteApplicationScript(QStringLiteral("app.onStart.js"));
    EXPECT_TRUE(workspace.applicationScripts().contains(QStringLiteral("app.onStart.js")));
    ASSERT_EQ(bench.fakes.dialogs->requests.size(), 1);
    EXPECT_EQ(bench.fakes.dialogs->requests.first().message, QStringLiteral("Delete the script “app.onStart.js”?"));
    bench.fakes.dialogs->answerWithButton(0);
    tree.deleteApplicationScript(QStringLiteral("app.onStart.js"));
    EXPECT_FALSE(workspace.applicationScripts().contains(QStringLiteral("app.onStart.js")));
}

// --- Opening what is chosen

TEST(NavigatorTree, ChoosingARowStoresItAndOpensItsTab)
{
    // Storing the selection and opening a tab are separate steps. A script for an event that does
    // not exist and the rows for forms and review open no tab, but they are still stored as the
    // selection.
    const struct {
        NavigatorItem item;
        std::optional<EditorTab> tab;
    } cases[] = {
        {NavigatorItem::application(), EditorTab::applicationSettings()},
        {NavigatorItem::schema(), EditorTab::schema()},
        {NavigatorItem::menu(), EditorTab::menu()},
        {NavigatorItem::shortcuts(), EditorTab::shortcuts()},
        {NavigatorItem::styles(), EditorTab::styles()},
        {NavigatorItem::variables(), EditorTab::variables()},
        {NavigatorItem::tableData(QStringLiteral("Orders")), EditorTab::data(QStringLiteral("Orders"))},
        {NavigatorItem::form(QStringLiteral("Start")), EditorTab::form(QStringLiteral("Start"))},
        {NavigatorItem::report(QStringLiteral("Everyone")), EditorTab::report(QStringLiteral("Everyone"))},
        {NavigatorItem::script(QStringLiteral("app.onStart.js")), EditorTab::script(QStringLiteral("app.onStart.js"))},
        {NavigatorItem::menuScript(QStringLiteral("report.onSelect.js")),
         EditorTab::menuScript(QStringLiteral("report.onSelect.js"))},
        {NavigatorItem::translations(QStringLiteral("Orders")), EditorTab::translations(QStringLiteral("Orders"))},
        {NavigatorItem::translations(), EditorTab::translations()},
        {NavigatorItem::tableScript(QStringLiteral("Orders"), QStringLiteral("onSaving.js")),
         EditorTab::tableScript(QStringLiteral("Orders"), QStringLiteral("onSaving.js"))},
        {NavigatorItem::tableScript(QStringLiteral("Orders"), QStringLiteral("onBogus.js")), std::nullopt},
        {NavigatorItem::forms(), std::nullopt},
        {NavigatorItem::review(), std::nullopt},
    };
    for (const auto &expected : cases) {
        Workbench bench;
        ProjectWorkspace &workspace = *bench.workspace;
        // Without this the tab open at the start would remain active and look like a tab opened by
        // the last three cases.
        workspace.setOpenTabs({});
        workspace.setActiveTab(std::nullopt);
        NavigatorTree tree(workspace);
        tree.select(expected.item);
        EXPECT_EQ(workspace.selection(), expected.item);
        EXPECT_EQ(workspace.activeTab(), expected.tab);
    }
}

TEST(NavigatorTree, ChoosingATableSelectsItOnTheDiagram)
{
    Workbench bench;
    ProjectWorkspace &workspace = *bench.workspace;
    NavigatorTree tree(workspace);
    tree.select(NavigatorItem::table(QStringLiteral("Orders")));
    // The row carries the table's name, the diagram's selection its id, so the name is looked up
    // in the data model on the way.
    EXPECT_EQ(workspace.selectedTableID(), QStringLiteral("t.orders"));
    EXPECT_EQ(workspace.activeTab(), EditorTab::schema());
    // A table no longer in the data model leaves the diagram's selection alone.
    tree.select(NavigatorItem::table(QStringLiteral("Gone")));
    EXPECT_EQ(workspace.selectedTableID(), QStringLiteral("t.orders"));
    EXPECT_TRUE(workspace.scriptSource(QStringLiteral("tables/Orders/onSaving.js")) == std::nullopt);
    // Choosing an event without a script creates its source, so a click on such a row changes the
    // project and does not merely open a tab.
    tree.select(NavigatorItem::tableScript(QStringLiteral("Orders"), QStringLiteral("onSaving.js")));
    EXPECT_TRUE(workspace.scriptSource(QStringLiteral("tables/Orders/onSaving.js")));
}

TEST(NavigatorTree, ConfirmingADeletionDeletesTheFormAsOneUndoStep)
{
    Workbench bench;
    ProjectWorkspace &workspace = *bench.workspace;
    NavigatorTree tree(workspace);
    const qsizetype steps = workspace.undoStack().size();
    // Only notes which form is meant. The design and the undo stack stay as they are until the
    // deletion is confirmed.
    tree.requestDeletion(QStringLiteral("Start"));
    EXPECT_EQ(workspace.undoStack().size(), steps);
    EXPECT_TRUE(workspace.forms().contains(QStringLiteral("Start")));
    // Drops the pending form, so the confirmation that follows has nothing to act on and must do
    // nothing.
    tree.endDeletion();
    EXPECT_TRUE(workspace.forms().contains(QStringLiteral("Start")));
    tree.confirmDeletion();
    EXPECT_TRUE(workspace.forms().contains(QStringLiteral("Start")));
    tree.requestDeletion(QStringLiteral("Start"));
    tree.confirmDeletion();
    EXPECT_FALSE(tree.deleting());
    EXPECT_FALSE(workspace.forms().contains(QStringLiteral("Start")));
    // One step for the whole deletion, so a single undo brings the form back. The size is a fatal
    // check because last() needs an entry.
    ASSERT_EQ(workspace.undoStack().size(), steps + 1);
    EXPECT_EQ(workspace.undoStack().last().label, QStringLiteral("Delete Start"));
}

} // namespace
} // namespace brevastol::test
