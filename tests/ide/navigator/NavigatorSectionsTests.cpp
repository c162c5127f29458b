/*
 * Runs the navigator's section lists and the dialogs for folders, new forms and new reports
 * against a real project workspace. The list tests change the workspace, build the nodes anew and
 * compare them, often as indented text, so grouping, filtering and folding are judged by what a
 * reader would see. The dialog tests type and click in the widgets and then read the outcome from
 * the workspace: its folders, forms, reports, undo steps and last error. Node lists are snapshots,
 * so they have to be fetched again after a change. Being widgets, the dialogs need a running
 * QApplication.
 */
#include "NavigatorTestSupport.h"

#include "navigator/FolderHeading.h"
#include "navigator/FolderSheet.h"
#include "navigator/NavigatorSections.h"
#include "navigator/NewFormSheet.h"
#include "navigator/NewReportSheet.h"
#include "workspace/EditorTab.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace brevastol::test {
namespace {

using Role = NavigatorNode::Role;

// The lists over the workbench project: Customers, Orders and Products (with the link table
// of Orders and Products), the form Start about Customers, the report Everyone about Customers.
struct Lists {
    Workbench bench;
    ProjectWorkspace &workspace = *bench.workspace;
    // tree works on workspace and sections on tree, so the order of these members is the order
    // they must be built in.
    NavigatorTree tree{workspace};
    NavigatorSections sections{tree};

    // Returns a node inside m_nodes, which the next call of section() or outline() fills again. A
    // reference is therefore good only until then; tests that hold two sections at once copy the
    // nodes.
    const NavigatorNode &section(NavigatorSection which)
    {
        m_nodes = sections.nodes();
        for (const NavigatorNode &node : m_nodes) {
            if (node.section == which)
                return node;
        }
        // ADD_FAILURE() marks the test as failed without leaving the function, so a node still has
        // to be returned.
        ADD_FAILURE() << "no section";
        return m_nodes.first();
    }
    // The section's rows, depth first, each with its depth below the section.
    QStringList outline(NavigatorSection which)
    {
        QStringList lines;
        // A std::function and not auto, because the lambda calls itself by name and needs a type
        // that is known inside its own body.
        const std::function<void(const QList<NavigatorNode> &, int)> walk = [&](const QList<NavigatorNode> &nodes,
                                                                                int depth) {
            for (const NavigatorNode &node : nodes) {
                lines.append(QString(depth * 2, QLatin1Char(' ')) + node.title);
                walk(node.children, depth + 1);
            }
        };
        // Starts below the section, so its own title is left out; a line "Schema" in the results
        // is a row of that name.
        walk(section(which).children, 0);
        return lines;
    }

private:
    QList<NavigatorNode> m_nodes;
};

// Saved for a person to look at when BREVASTOL_GRAB_DIR names a folder.
void saveGrab(QWidget &widget, const QString &name)
{
    const QString folder = qEnvironmentVariable("BREVASTOL_GRAB_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    EXPECT_TRUE(widget.grab().save(QDir(folder).filePath(name + QStringLiteral(".png"))));
}

// Asks the nodes in turn and returns the first hit, or null when the tag is nowhere. The pointer
// leads into the list passed in, so that list must outlive it; the tests keep it in a local
// variable for this reason.
const NavigatorNode *findTagged(const QList<NavigatorNode> &nodes, const NavigatorItem &tag)
{
    for (const NavigatorNode &node : nodes) {
        if (const NavigatorNode *found = node.find(tag))
            return found;
    }
    return nullptr;
}

QStringList markSymbols(const NavigatorNode &node)
{
    QStringList symbols;
    for (const NavigatorNode::Mark &mark : node.marks)
        symbols.append(mark.symbol);
    return symbols;
}

TEST(NavigatorSections, TheListsStandInOrderAndDecorateTheirRows)
{
    Lists lists;
    ProjectWorkspace &workspace = lists.workspace;
    // Invoice is modal, and its mark differs from the one that Tools as a palette and Confirm as a
    // sheet share. Tools has no table, so nothing may stand at the end of its row.
    putForm(workspace, QStringLiteral("Invoice"), QStringLiteral("Orders"), WindowType::modal);
    putForm(workspace, QStringLiteral("Tools"), std::nullopt, WindowType::palette);
    putForm(workspace, QStringLiteral("Confirm"), QStringLiteral("Orders"), WindowType::sheet);

    const QList<NavigatorNode> nodes = lists.sections.nodes();
    EXPECT_EQ(titles(nodes), (QStringList{QStringLiteral("Application"), QStringLiteral("Schema"), QStringLiteral("Forms"),
                                          QStringLiteral("Reports"), QStringLiteral("App Scripts")}));
    EXPECT_EQ(nodes.first().tag, NavigatorItem::application());
    EXPECT_TRUE(nodes.first().children.isEmpty());

    // Tables and forms start alphabetical, with no heading; reports start by table.
    EXPECT_EQ(lists.outline(NavigatorSection::schema),
              (QStringList{QStringLiteral("Schema"), QStringLiteral("Customers"), QStringLiteral("Orders"),
                           QStringLiteral("Products")}));
    EXPECT_EQ(lists.outline(NavigatorSection::forms),
              (QStringList{QStringLiteral("Confirm"), QStringLiteral("Invoice"), QStringLiteral("Start"),
                           QStringLiteral("Tools"), QStringLiteral("New Form…")}));
    EXPECT_EQ(lists.outline(NavigatorSection::reports),
              (QStringList{QStringLiteral("Customers"), QStringLiteral("  Everyone"), QStringLiteral("New Report…")}));
    EXPECT_EQ(lists.outline(NavigatorSection::scripts), QStringList{QStringLiteral("app.onStart.js")});

    const struct {
        NavigatorItem tag;
        QString symbol;
        std::optional<qint64> count;
        QStringList marks;
        QString trailing;
    } rows[] = {
        // A table counts its fields that no relationship manages: Orders' "customer" is not one.
        {NavigatorItem::table(QStringLiteral("Customers")), QStringLiteral("tablecells"),
         workspace.schema().table(QStringLiteral("Customers"))->visibleFields().size(), {}, {}},
        {NavigatorItem::table(QStringLiteral("Orders")), QStringLiteral("tablecells"), 1, {}, {}},
        {NavigatorItem::form(QStringLiteral("Start")), QStringLiteral("macwindow"), {}, {}, QStringLiteral("Customers")},
        {NavigatorItem::form(QStringLiteral("Invoice")), QStringLiteral("macwindow"), {},
         {QStringLiteral("rectangle.stack")}, QStringLiteral("Orders")},
        {NavigatorItem::form(QStringLiteral("Confirm")), QStringLiteral("macwindow"), {},
         {QStringLiteral("macwindow.on.rectangle")}, QStringLiteral("Orders")},
        {NavigatorItem::form(QStringLiteral("Tools")), QStringLiteral("macwindow"), {},
         {QStringLiteral("macwindow.on.rectangle")}, {}},
        // Grouped by table, a report does not repeat its table.
        {NavigatorItem::report(QStringLiteral("Everyone")), QStringLiteral("doc.text"), {}, {}, {}},
        {NavigatorItem::script(QStringLiteral("app.onStart.js")), QStringLiteral("curlybraces"), {}, {}, {}},
    };
    for (const auto &expected : rows) {
        const NavigatorNode *row = findTagged(nodes, expected.tag);
        ASSERT_TRUE(row) << expected.tag.name().toStdString();
        EXPECT_EQ(row->symbol, expected.symbol) << row->title.toStdString();
        EXPECT_EQ(row->count, expected.count) << row->title.toStdString();
        EXPECT_EQ(markSymbols(*row), expected.marks) << row->title.toStdString();
        EXPECT_EQ(row->trailing, expected.trailing) << row->title.toStdString();
    }
    // The expected count of Customers came from the schema itself and would also match at zero, so
    // it is checked here that there is something to count.
    EXPECT_GE(findTagged(nodes, NavigatorItem::table(QStringLiteral("Customers")))->count.value_or(0), 1);

    // The headings of a grouping carry its symbol and their number of rows.
    const NavigatorNode &reports = lists.section(NavigatorSection::reports);
    EXPECT_EQ(reports.children.first().role, Role::heading);
    EXPECT_EQ(reports.children.first().symbol, QStringLiteral("tablecells"));
    EXPECT_EQ(reports.children.first().count, 1);
    EXPECT_EQ(reports.children.last().role, Role::command);

    // Arranged by table, forms leave the table out; reports listed alphabetically name it.
    workspace.setFormGrouping(NavigatorGrouping::byTable);
    workspace.setReportGrouping(NavigatorGrouping::flat);
    const QList<NavigatorNode> regrouped = lists.sections.nodes();
    EXPECT_TRUE(findTagged(regrouped, NavigatorItem::form(QStringLiteral("Start")))->trailing.isEmpty());
    EXPECT_EQ(findTagged(regrouped, NavigatorItem::report(QStringLiteral("Everyone")))->trailing,
              QStringLiteral("Customers"));
    // The headings follow the tables of the schema, forms under one heading go by name, and Tools
    // lands under the heading for forms without a table. The command stays last and outside the
    // groups.
    EXPECT_EQ(lists.outline(NavigatorSection::forms),
              (QStringList{QStringLiteral("Customers"), QStringLiteral("  Start"), QStringLiteral("Orders"),
                           QStringLiteral("  Confirm"), QStringLiteral("  Invoice"), QStringLiteral("Not about a table"),
                           QStringLiteral("  Tools"), QStringLiteral("New Form…")}));
    EXPECT_EQ(lists.outline(NavigatorSection::reports),
              (QStringList{QStringLiteral("Everyone"), QStringLiteral("New Report…")}));
}

TEST(NavigatorSections, EachSectionOffersItsOwnArrangements)
{
    using G = NavigatorGrouping;
    // By color is for tables only, and by table for forms and reports; scripts have nothing to
    // choose from. The order is checked too, with flat first wherever there is a choice.
    const struct {
        NavigatorSection section;
        QList<G> options;
    } sections[] = {
        {NavigatorSection::schema, {G::flat, G::byColor, G::byFolder}},
        {NavigatorSection::forms, {G::flat, G::byTable, G::byFolder}},
        {NavigatorSection::reports, {G::flat, G::byTable, G::byFolder}},
        {NavigatorSection::scripts, {}},
    };
    for (const auto &expected : sections)
        EXPECT_EQ(NavigatorSections::options(expected.section), expected.options);
    const struct {
        G grouping;
        const char *title;
        const char *symbol;
    } looks[] = {
        {G::flat, "Alphabetical", "list.bullet"},
        {G::byTable, "By table", "tablecells"},
        {G::byFolder, "By folder", "folder"},
        {G::byColor, "By color", "paintpalette"},
    };
    for (const auto &expected : looks) {
        EXPECT_EQ(NavigatorSections::title(expected.grouping), QString::fromUtf8(expected.title));
        EXPECT_EQ(NavigatorSections::symbol(expected.grouping), QString::fromUtf8(expected.symbol));
    }

    // A header shows the symbol of whatever is stored, also an arrangement it does not offer.
    Lists lists;
    lists.workspace.setTableGrouping(G::byTable);
    EXPECT_EQ(lists.section(NavigatorSection::schema).symbol, QStringLiteral("tablecells"));
    // Scripts have no arrangement, so there is no value here rather than flat.
    EXPECT_FALSE(lists.sections.grouping(NavigatorSection::scripts));
    // Set through the sections but kept in the workspace, so both ways of changing it meet in one
    // place.
    lists.sections.setGrouping(NavigatorSection::reports, G::byFolder);
    EXPECT_EQ(lists.workspace.reportGrouping(), G::byFolder);
}

TEST(NavigatorSections, ColourGroupsTintTheTablesTheirLabelsName)
{
    Lists lists;
    ProjectWorkspace &workspace = lists.workspace;
    workspace.setTableGrouping(NavigatorGrouping::byColor);
    // Labels are grouped without regard to case but matched exactly for a tint: "purple" gives
    // Orders the purple hue, while "Purple" puts Products in the same group with a plain symbol.
    workspace.setColorLabel(QStringLiteral("purple"), QStringLiteral("t.orders"));
    // As a hand-edited data model might hold it: a label, but no colour.
    workspace.setColorLabel(QStringLiteral("Purple"), QStringLiteral("t.products"));
    EXPECT_EQ(lists.outline(NavigatorSection::schema),
              (QStringList{QStringLiteral("Schema"), QStringLiteral("Purple"), QStringLiteral("  Orders"),
                           QStringLiteral("  Products"), QStringLiteral("Unmarked"), QStringLiteral("  Customers")}));
    const QList<NavigatorNode> nodes = lists.sections.nodes();
    const NavigatorNode *orders = findTagged(nodes, NavigatorItem::table(QStringLiteral("Orders")));
    const NavigatorNode *products = findTagged(nodes, NavigatorItem::table(QStringLiteral("Products")));
    EXPECT_EQ(orders->symbolStyle, NavigatorNode::SymbolStyle::hue);
    EXPECT_EQ(orders->hue, LookColors::Hue::purple);
    EXPECT_EQ(products->symbolStyle, NavigatorNode::SymbolStyle::secondary);
    EXPECT_FALSE(products->hue);
    const NavigatorNode &schema = lists.section(NavigatorSection::schema);
    // Position 0 is the Schema row, so the groups begin at 1: Purple, then Unmarked.
    EXPECT_EQ(schema.children.at(1).symbol, QStringLiteral("paintpalette"));
    EXPECT_EQ(schema.children.at(2).symbol, QStringLiteral("questionmark.folder"));
}

TEST(NavigatorSections, AGroupTitleOpensAndClosesInEverySectionAndSectionsFollowTheirFlags)
{
    Lists lists;
    ProjectWorkspace &workspace = lists.workspace;
    workspace.setTableGrouping(NavigatorGrouping::byFolder);
    workspace.setFormGrouping(NavigatorGrouping::byFolder);
    workspace.assignFolder(QStringLiteral("Sales"), QStringLiteral("Customers"), FormFiling::Kind::table);
    workspace.assignFolder(QStringLiteral("Sales"), QStringLiteral("Start"), FormFiling::Kind::form);
    // Copied, not bound by reference, because the next section() call refills the list. The
    // tables' Sales stands at 1, after the Schema row; the forms have no such row and theirs
    // stands at 0.
    const NavigatorNode tablesSales = lists.section(NavigatorSection::schema).children.at(1);
    const NavigatorNode formsSales = lists.section(NavigatorSection::forms).children.at(0);
    ASSERT_EQ(tablesSales.title, QStringLiteral("Sales"));
    ASSERT_EQ(formsSales.title, QStringLiteral("Sales"));
    EXPECT_TRUE(lists.sections.expansion(formsSales));

    // The workspace remembers closed groups by title alone. Closing Sales among the tables
    // therefore closes Sales among the forms too, and opening it there clears the entry for both.
    lists.sections.setExpansion(tablesSales, false);
    EXPECT_EQ(workspace.collapsedGroups(), QSet<QString>{QStringLiteral("Sales")});
    EXPECT_FALSE(lists.sections.expansion(formsSales));
    EXPECT_FALSE(workspace.groupExpansion(QStringLiteral("Sales")));
    lists.sections.setExpansion(formsSales, true);
    EXPECT_TRUE(workspace.collapsedGroups().isEmpty());

    const NavigatorNode forms = lists.section(NavigatorSection::forms);
    // A section is not kept with the groups: folding the Forms header changes showsForms()
    // instead.
    lists.sections.setExpansion(forms, false);
    EXPECT_FALSE(workspace.showsForms());
    EXPECT_FALSE(lists.sections.expansion(forms));
    workspace.showNavigatorSection(NavigatorSection::forms);
    EXPECT_TRUE(lists.sections.expansion(forms));
    EXPECT_FALSE(lists.sections.expansion(lists.section(NavigatorSection::schema)));

    // Under a filter everything is open, and folding stores nothing.
    lists.tree.setFilter(QStringLiteral("s"));
    EXPECT_TRUE(lists.sections.expansion(lists.section(NavigatorSection::schema)));
    // Both calls would close something without the filter; after them the stored groups and the
    // section flag must be as before.
    lists.sections.setExpansion(formsSales, false);
    lists.sections.setExpansion(forms, false);
    EXPECT_TRUE(workspace.collapsedGroups().isEmpty());
    EXPECT_TRUE(workspace.showsForms());
}

TEST(NavigatorSections, TheFilterListsWhatMatchesAndAllOfAMatchingGroup)
{
    Lists lists;
    ProjectWorkspace &workspace = lists.workspace;
    putForm(workspace, QStringLiteral("OrderCard"), QStringLiteral("Orders"));
    workspace.setFormGrouping(NavigatorGrouping::byFolder);
    workspace.assignFolder(QStringLiteral("Sales"), QStringLiteral("Start"), FormFiling::Kind::form);

    // Letter case is ignored, and "ord" is found in Orders and OrderCard. Start does not match, so
    // its folder Sales goes as well. The Schema row disappears too, while the commands for a new
    // form and a new report stay.
    lists.tree.setFilter(QStringLiteral("ORD"));
    EXPECT_EQ(lists.outline(NavigatorSection::schema), QStringList{QStringLiteral("Orders")});
    EXPECT_EQ(lists.outline(NavigatorSection::forms),
              (QStringList{QStringLiteral("Unfiled"), QStringLiteral("  OrderCard"), QStringLiteral("New Form…")}));
    EXPECT_EQ(lists.section(NavigatorSection::forms).children.first().count, 1);
    EXPECT_EQ(lists.outline(NavigatorSection::reports), QStringList{QStringLiteral("New Report…")});
    EXPECT_TRUE(lists.outline(NavigatorSection::scripts).isEmpty());

    // Here the folder's title matches, which brings in its rows whole: Start is listed although
    // its own name has no "sales" in it.
    lists.tree.setFilter(QStringLiteral("sales"));
    EXPECT_EQ(lists.outline(NavigatorSection::forms),
              (QStringList{QStringLiteral("Sales"), QStringLiteral("  Start"), QStringLiteral("New Form…")}));
    lists.tree.setFilter(QStringLiteral("schema"));
    EXPECT_EQ(lists.outline(NavigatorSection::schema), QStringList{QStringLiteral("Schema")});
}

TEST(NavigatorSections, WithoutTablesOnlyTheSchemaRowAndNoNewReport)
{
    Lists lists;
    ProjectWorkspace &workspace = lists.workspace;
    // A changed copy is set in one go. The relationships are cleared along with the tables, since
    // they would otherwise point at tables that are gone.
    Schema empty = workspace.schema();
    empty.tables.clear();
    empty.relationships.clear();
    workspace.setSchema(empty);
    EXPECT_EQ(lists.outline(NavigatorSection::schema), QStringList{QStringLiteral("Schema")});
    // The last row is the command for adding. A report must be about a table, so it is off here; a
    // form may be about nothing and stays on.
    EXPECT_FALSE(lists.section(NavigatorSection::reports).children.last().isEnabled);
    EXPECT_TRUE(lists.section(NavigatorSection::forms).children.last().isEnabled);
    // Asking is not enough: without tables the state stays off, so a caller has to read
    // isAddingReport() to know.
    lists.sections.setAddingReport(true);
    EXPECT_FALSE(lists.sections.isAddingReport());
    lists.sections.setAddingForm(true);
    EXPECT_TRUE(lists.sections.isAddingForm());
}

TEST(NavigatorSections, ScriptsAreInPlainTextOrder)
{
    Lists lists;
    // Names are compared by character code, not by the rules of a language: capital Z (90) comes
    // before small a (97), and É (201) after them all. "alpha" precedes "app" at the second
    // letter.
    lists.workspace.setApplicationScripts({{QStringLiteral("app.onStart.js"), QString()},
                                           {QStringLiteral("alpha.js"), QString()},
                                           {QStringLiteral("Zeta.js"), QString()},
                                           {QStringLiteral("Émile.js"), QString()}});
    EXPECT_EQ(lists.outline(NavigatorSection::scripts),
              (QStringList{QStringLiteral("Zeta.js"), QStringLiteral("alpha.js"), QStringLiteral("app.onStart.js"),
                           QStringLiteral("Émile.js")}));
}

// --- Folder sheet

TEST(FolderSheet, SuggestionsAreTheKindsFoldersOnceEachInCodePointOrder)
{
    // The folders are the values; the keys are the items filed in them. Alpha is used by two items
    // and must be offered once, and beta follows Zulu because small letters come after capitals.
    const QMap<QString, QString> folders = {{QStringLiteral("a"), QStringLiteral("beta")},
                                            {QStringLiteral("b"), QStringLiteral("Alpha")},
                                            {QStringLiteral("c"), QStringLiteral("Émile")},
                                            {QStringLiteral("d"), QStringLiteral("Zulu")},
                                            {QStringLiteral("e"), QStringLiteral("Alpha")}};
    EXPECT_EQ(FolderSheet::suggestions(folders),
              (QStringList{QStringLiteral("Alpha"), QStringLiteral("Zulu"), QStringLiteral("beta"),
                           QStringLiteral("Émile")}));
    EXPECT_TRUE(FolderSheet::suggestions({}).isEmpty());
}

TEST(FolderSheet, CommittingTrimsTheNameAndABlankOneTakesTheItemOut)
{
    Workbench bench;
    ProjectWorkspace &workspace = *bench.workspace;
    const struct {
        QString typed;
        std::optional<QString> stored;
    } cases[] = {
        {QStringLiteral("Sales"), QStringLiteral("Sales")},
        {QStringLiteral("  Big Sales\t"), QStringLiteral("Big Sales")},
        {QStringLiteral("   "), std::nullopt},
        {QString(), std::nullopt},
    };
    // The id is freshly made, so the sheet has to find Start's folder by name and kind.
    const FormFiling filing{QUuid::createUuid(), QStringLiteral("Start"), FormFiling::Kind::form};
    for (const auto &expected : cases) {
        // Filed anew for each case, so the blank names have a folder to take Start out of.
        workspace.assignFolder(QStringLiteral("Old"), QStringLiteral("Start"), FormFiling::Kind::form);
        FolderSheet sheet(workspace, filing);
        EXPECT_EQ(sheet.field()->text(), QStringLiteral("Old"));
        sheet.field()->setText(expected.typed);
        QTest::mouseClick(sheet.putButton(), Qt::LeftButton);
        EXPECT_EQ(sheet.result(), QDialog::Accepted);
        // Looked up with constFind() because value() would give an empty string both for no entry
        // and for an entry with an empty name, and a blank name must remove the entry.
        const auto stored = workspace.formFolders().constFind(QStringLiteral("Start"));
        EXPECT_EQ(stored == workspace.formFolders().cend() ? std::nullopt : std::optional<QString>(*stored),
                  expected.stored)
            << expected.typed.toStdString();
    }

    // Return in the field commits; "Take Out of Folder" empties it and commits.
    {
        FolderSheet sheet(workspace, filing);
        // The last case above left Start without a folder, so the field begins empty and the typed
        // letters are the whole name. The sheet is shown so that the field can take the focus.
        sheet.show();
        sheet.field()->setFocus();
        QTest::keyClicks(sheet.field(), QStringLiteral("North"));
        QTest::keyClick(sheet.field(), Qt::Key_Return);
        EXPECT_EQ(workspace.formFolders().value(QStringLiteral("Start")), QStringLiteral("North"));
        EXPECT_FALSE(sheet.isVisible());
    }
    {
        FolderSheet sheet(workspace, filing);
        EXPECT_EQ(sheet.field()->text(), QStringLiteral("North"));
        QTest::mouseClick(sheet.takeOutButton(), Qt::LeftButton);
        EXPECT_FALSE(workspace.formFolders().contains(QStringLiteral("Start")));
    }
}

TEST(FolderSheet, SuggestionsFillTheFieldOnlyAndStayWithinTheirKind)
{
    Workbench bench;
    ProjectWorkspace &workspace = *bench.workspace;
    const FormFiling table{QUuid::createUuid(), QStringLiteral("Orders"), FormFiling::Kind::table};
    {
        // The first item of its kind to be filed: nothing in use yet.
        FolderSheet sheet(workspace, table);
        EXPECT_FALSE(sheet.suggestionRow());
        EXPECT_TRUE(sheet.suggestionButtons().isEmpty());
        EXPECT_EQ(sheet.findChildren<QLabel *>().size(), 2);
    }
    workspace.assignFolder(QStringLiteral("Sales"), QStringLiteral("Start"), FormFiling::Kind::form);
    workspace.assignFolder(QStringLiteral("Stock"), QStringLiteral("Products"), FormFiling::Kind::table);
    workspace.assignFolder(QStringLiteral("Admin"), QStringLiteral("Customers"), FormFiling::Kind::table);
    const QMap<QString, QString> before = workspace.tableFolders();
    {
        FolderSheet sheet(workspace, table);
        QStringList offered;
        for (const QPushButton *button : sheet.suggestionButtons())
            offered.append(button->text());
        EXPECT_EQ(offered, (QStringList{QStringLiteral("Admin"), QStringLiteral("Stock")}));
        // Position 1 is Stock, as the offers are sorted. The click only fills in the field; the
        // folder is stored when the sheet is committed, so cancelling afterwards leaves the map as
        // it was.
        QTest::mouseClick(sheet.suggestionButtons().at(1), Qt::LeftButton);
        EXPECT_EQ(sheet.field()->text(), QStringLiteral("Stock"));
        EXPECT_EQ(workspace.tableFolders(), before);
        QTest::mouseClick(sheet.cancelButton(), Qt::LeftButton);
        EXPECT_EQ(sheet.result(), QDialog::Rejected);
        EXPECT_EQ(workspace.tableFolders(), before);
    }
    // When the last item leaves a folder, the folder is gone from the suggestions.
    workspace.assignFolder(QString(), QStringLiteral("Customers"), FormFiling::Kind::table);
    // An empty name took Customers out of Admin. The list is worked out from the folders in use,
    // so Admin disappears with its last item.
    EXPECT_EQ(FolderSheet::suggestions(workspace.tableFolders()), QStringList{QStringLiteral("Stock")});

    // Many folders stay in one row that scrolls sideways.
    for (int number = 0; number < 12; ++number)
        workspace.assignFolder(QStringLiteral("Department %1").arg(number), QStringLiteral("T%1").arg(number),
                               FormFiling::Kind::table);
    // The T names belong to no table of the project; folders are filed by name, so that is enough
    // to get thirteen suggestions with Stock.
    FolderSheet sheet(workspace, table);
    // Shown before measuring, because the positions and the scroll range are settled only when the
    // layout has run.
    sheet.show();
    ASSERT_TRUE(sheet.suggestionRow());
    const int top = sheet.suggestionButtons().first()->y();
    for (const QPushButton *button : sheet.suggestionButtons())
        EXPECT_EQ(button->y(), top);
    EXPECT_GT(sheet.suggestionRow()->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(sheet.width(), 460);
    saveGrab(sheet, QStringLiteral("navigator-folder-suggestions"));
}

TEST(FolderSheet, AFolderNameIsShownAsTypedNeverAsMarkupOrShortcut)
{
    Workbench bench;
    ProjectWorkspace &workspace = *bench.workspace;
    const QString odd = QStringLiteral("R&D <b>new</b>");
    workspace.assignFolder(odd, QStringLiteral("Products"), FormFiling::Kind::table);
    FolderSheet sheet(workspace, FormFiling{QUuid::createUuid(), QStringLiteral("Orders"), FormFiling::Kind::table});
    ASSERT_EQ(sheet.suggestionButtons().size(), 1);
    // Qt takes a single & in a button's text as the mark of a shortcut, so it is doubled for
    // display. The field and the stored folder must get the real name with one &, so the button's
    // text cannot be copied back unchanged.
    EXPECT_EQ(sheet.suggestionButtons().first()->text(), QStringLiteral("R&&D <b>new</b>"));
    QTest::mouseClick(sheet.suggestionButtons().first(), Qt::LeftButton);
    EXPECT_EQ(sheet.field()->text(), odd);
    QTest::mouseClick(sheet.putButton(), Qt::LeftButton);
    EXPECT_EQ(workspace.tableFolders().value(QStringLiteral("Orders")), odd);

    FolderHeading heading(odd, QStringLiteral("folder"), 2);
    QStringList plain;
    for (const QLabel *label : heading.findChildren<QLabel *>()) {
        // A label left on automatic would take <b> for markup and not show the tag, so the format
        // has to be plain text. Labels with other texts are passed over, and one entry in the list
        // means that the name is shown once.
        if (label->text() == odd)
            plain.append(label->textFormat() == Qt::PlainText ? QStringLiteral("plain") : QStringLiteral("rich"));
    }
    EXPECT_EQ(plain, QStringList{QStringLiteral("plain")});
}

// --- New form and new report sheets

TEST(NewFormSheet, CreateFollowsTheProjectsNameRule)
{
    // Letters, digits and the underscore pass, accented letters in either spelling too; a space, a
    // hyphen, a dot or no name at all do not.
    const struct {
        QString name;
        bool can;
    } cases[] = {
        {QStringLiteral("NewForm"), true},
        {QString(), false},
        {QStringLiteral("Customer detail"), false},
        {QStringLiteral("Customer_detail"), true},
        {QStringLiteral("Invoice2"), true},
        {QStringLiteral("R\u00e9sum\u00e9"), true},
        // The same word typed with combining accents.
        {QString::fromUtf8("Re\u0301sume\u0301"), true},
        {QStringLiteral("Order-Card"), false},
        {QStringLiteral("a.b"), false},
    };
    Workbench bench;
    NewFormSheet sheet(*bench.workspace);
    for (const auto &expected : cases) {
        EXPECT_EQ(NewFormSheet::canCreate(expected.name), expected.can) << expected.name.toStdString();
        // The same sheet is used throughout, so the button has to go off and on again as the text
        // changes. The explanation quotes the text even when it is no valid name; an empty one
        // gives forms.open("").
        sheet.nameField()->setText(expected.name);
        EXPECT_EQ(sheet.createButton()->isEnabled(), expected.can) << expected.name.toStdString();
        EXPECT_EQ(sheet.explanation()->text(),
                  QStringLiteral("The name is what code uses: forms.open(\"") + expected.name + QStringLiteral("\")."));
    }
}

TEST(NewFormSheet, OffersTheVisibleTablesBySingularAndTheWindowTypes)
{
    Workbench bench;
    ProjectWorkspace &workspace = *bench.workspace;
    NewFormSheet sheet(workspace);
    EXPECT_EQ(sheet.nameField()->text(), QStringLiteral("NewForm"));
    EXPECT_TRUE(sheet.createButton()->isEnabled());
    // An autoDefault button can be pressed by Return in a dialog, which would make Return cancel.
    EXPECT_FALSE(sheet.cancelButton()->autoDefault());
    EXPECT_EQ(sheet.width(), 460);
    QStringList shown;
    QStringList names;
    for (int i = 0; i < sheet.tableChoice()->count(); ++i) {
        shown.append(sheet.tableChoice()->itemText(i));
        names.append(sheet.tableChoice()->itemData(i).toString());
    }
    // What is shown is the singular, and what is stored with it is the table's real name, so
    // "Order" stands for Orders. "Nothing" carries an empty name, and the link table is not
    // offered.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Nothing"), QStringLiteral("Customer"), QStringLiteral("Order"),
                                  QStringLiteral("Product")}));
    EXPECT_EQ(names, (QStringList{QString(), QStringLiteral("Customers"), QStringLiteral("Orders"),
                                  QStringLiteral("Products")}));
    EXPECT_EQ(sheet.tableChoice()->currentIndex(), 0);
    QStringList windows;
    for (int i = 0; i < sheet.windowChoice()->count(); ++i)
        windows.append(sheet.windowChoice()->itemText(i));
    EXPECT_EQ(windows, (QStringList{QStringLiteral("Document window"), QStringLiteral("Modal dialog"),
                                    QStringLiteral("Palette"), QStringLiteral("Sheet")}));
    EXPECT_EQ(sheet.windowChoice()->currentIndex(), 0);

    // The list follows the data model while the sheet is open, keeping the choice.
    sheet.tableChoice()->setCurrentIndex(2);
    Schema schema = workspace.schema();
    schema.tables.append(Workbench::table(QStringLiteral("t.categories"), QStringLiteral("Categories"),
                                          QStringLiteral("title")));
    workspace.setSchema(schema);
    EXPECT_EQ(sheet.tableChoice()->itemText(sheet.tableChoice()->count() - 1), QStringLiteral("Category"));
    // Position 2 was Orders before the new table came. The stored name is compared, so the choice
    // has to stay with the table when the list is refilled.
    EXPECT_EQ(sheet.tableChoice()->currentData().toString(), QStringLiteral("Orders"));
}

TEST(NewFormSheet, ReturnCreatesABoundModalFormAsOneUndoStep)
{
    Workbench bench;
    ProjectWorkspace &workspace = *bench.workspace;
    const qsizetype steps = workspace.undoStack().size();
    NewFormSheet sheet(workspace);
    sheet.show();
    sheet.nameField()->setFocus();
    // Selected so that typing replaces the suggested name instead of adding to it.
    sheet.nameField()->selectAll();
    QTest::keyClicks(sheet.nameField(), QStringLiteral("Customer detail"));
    QTest::keyClick(sheet.nameField(), Qt::Key_Return);
    // The space makes the name invalid, so Return neither closes the sheet nor adds a step.
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(workspace.undoStack().size(), steps);

    sheet.nameField()->setText(QString::fromUtf8("Re\u0301sume\u0301"));
    sheet.tableChoice()->setCurrentIndex(1);
    sheet.windowChoice()->setCurrentIndex(1);
    QTest::keyClick(sheet.nameField(), Qt::Key_Return);
    EXPECT_FALSE(sheet.isVisible());
    const QString name = QString::fromUtf8("Re\u0301sume\u0301");
    // Looked up in the spelling that was typed, with separate accents. QString compares code by
    // code, so a name turned into the composed spelling would not be found.
    ASSERT_TRUE(workspace.forms().contains(name));
    EXPECT_EQ(workspace.forms().value(name).boundTable, QStringLiteral("Customers"));
    EXPECT_EQ(workspace.forms().value(name).windowType, WindowType::modal);
    EXPECT_EQ(workspace.activeTab(), EditorTab::form(name));
    // Form, table and window type make up one step, so a single undo takes away all of it.
    EXPECT_EQ(workspace.undoStack().size(), steps + 1);
    EXPECT_EQ(workspace.undoStack().last().label, QStringLiteral("Add ") + name);
    workspace.undo();
    EXPECT_FALSE(workspace.forms().contains(name));
}

TEST(NewFormSheet, ATakenNameClosesTheSheetAndSaysSo)
{
    Workbench bench;
    ProjectWorkspace &workspace = *bench.workspace;
    // A copy from before, used twice below: neither a taken name nor Escape may change the forms.
    const auto forms = workspace.forms();
    NewFormSheet sheet(workspace);
    sheet.nameField()->setText(QStringLiteral("Start"));
    sheet.windowChoice()->setCurrentIndex(3);
    QTest::mouseClick(sheet.createButton(), Qt::LeftButton);
    // The sheet checks only how a name is spelled, so a taken one passes its button. The workspace
    // turns it down, and the sheet closes as accepted with the reason in lastError().
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    EXPECT_EQ(workspace.forms(), forms);
    ASSERT_TRUE(workspace.lastError());
    EXPECT_EQ(workspace.lastError()->englishMessage(), QStringLiteral("There is already a form called “Start”."));

    NewFormSheet escaped(workspace);
    escaped.show();
    QTest::keyClick(escaped.nameField(), Qt::Key_Escape);
    EXPECT_FALSE(escaped.isVisible());
    EXPECT_EQ(workspace.forms(), forms);
}

TEST(NewReportSheet, StartsWithTheFirstVisibleTableAndNeedsANameAndATable)
{
    Workbench bench;
    ProjectWorkspace &workspace = *bench.workspace;
    {
        NewReportSheet sheet(workspace);
        EXPECT_EQ(sheet.nameField()->text(), QStringLiteral("NewReport"));
        EXPECT_EQ(sheet.width(), 440);
        QStringList offered;
        for (int i = 0; i < sheet.tableChoice()->count(); ++i)
            offered.append(sheet.tableChoice()->itemText(i));
        // Tables are listed by their own names here, not the singular, and there is no "Nothing",
        // because a report needs one.
        EXPECT_EQ(offered, (QStringList{QStringLiteral("Customers"), QStringLiteral("Orders"),
                                        QStringLiteral("Products")}));
        EXPECT_EQ(sheet.tableChoice()->currentText(), QStringLiteral("Customers"));
        EXPECT_TRUE(sheet.createButton()->isEnabled());
        sheet.nameField()->clear();
        EXPECT_FALSE(sheet.createButton()->isEnabled());

        const qsizetype steps = workspace.undoStack().size();
        sheet.show();
        sheet.nameField()->setFocus();
        QTest::keyClick(sheet.nameField(), Qt::Key_Return);
        EXPECT_TRUE(sheet.isVisible());
        // A report's name may contain a space, which a form's may not. The field was cleared
        // before, so the typed text is the whole name.
        QTest::keyClicks(sheet.nameField(), QStringLiteral("Monthly sales"));
        sheet.tableChoice()->setCurrentIndex(1);
        QTest::keyClick(sheet.nameField(), Qt::Key_Return);
        EXPECT_FALSE(sheet.isVisible());
        ASSERT_TRUE(workspace.reports().contains(QStringLiteral("Monthly sales")));
        EXPECT_EQ(workspace.reports().value(QStringLiteral("Monthly sales")).table, QStringLiteral("Orders"));
        EXPECT_EQ(workspace.activeTab(), EditorTab::report(QStringLiteral("Monthly sales")));
        EXPECT_EQ(workspace.undoStack().size(), steps + 1);
        EXPECT_EQ(workspace.undoStack().last().label, QStringLiteral("Add Monthly sales"));
    }
    {
        NewReportSheet sheet(workspace);
        sheet.nameField()->setText(QStringLiteral("Everyone"));
        QTest::mouseClick(sheet.createButton(), Qt::LeftButton);
        EXPECT_EQ(sheet.result(), QDialog::Accepted);
        ASSERT_TRUE(workspace.lastError());
        EXPECT_EQ(workspace.lastError()->englishMessage(), QStringLiteral("There is already a report called “Everyone”."));
    }
    Schema empty = workspace.schema();
    empty.tables.clear();
    empty.relationships.clear();
    workspace.setSchema(empty);
    NewReportSheet sheet(workspace);
    // With no tables there is nothing to choose, so the button stays off whatever the name is.
    EXPECT_EQ(sheet.tableChoice()->count(), 0);
    EXPECT_FALSE(sheet.createButton()->isEnabled());
    // Both parts are needed, and either one missing is enough to refuse.
    EXPECT_FALSE(NewReportSheet::canCreate(QStringLiteral("Any"), QString()));
    EXPECT_FALSE(NewReportSheet::canCreate(QString(), QStringLiteral("Customers")));
}

} // namespace
} // namespace brevastol::test
