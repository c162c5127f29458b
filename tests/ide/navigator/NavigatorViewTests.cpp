/*
 * Drives the navigator pane of the IDE with simulated typing, clicks and menu choices, then
 * compares the workspace, the tree and the open sheets with what should follow. Most tests build a
 * Pane, act through its helpers, and look rows up again after settle, since actions change the
 * model behind the view. What a test reads comes from two sides that must agree: the
 * ProjectWorkspace, which holds forms, reports, layout, selection and undo steps, and the
 * NavigatorView, which shows them. Tests about stored state save the project and open it a second
 * time from the same path. Sheets and naming rows are reached through accessors that return null
 * once closed, so closing is checked as well.
 */
#include "../shell/ShellTestSupport.h"
#include "NavigatorTestSupport.h"

#include "navigator/FolderHeading.h"
#include "navigator/NamingRow.h"
#include "navigator/NavigatorSections.h"
#include "navigator/NavigatorRowDelegate.h"
#include "navigator/NavigatorView.h"
#include "navigator/RenameFormSheet.h"
#include "shell/EditorRegistry.h"
#include "workspace/EditorTab.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

namespace brevastol::test {
namespace {

// Lets the queued rebuilds and actions run.
void settle()
{
    // Several passes give work that was posted during an earlier pass its own chance to run. The
    // loop does not wait for anything: an effect that hangs on a timer still to fire is not
    // covered by it.
    for (int round = 0; round < 4; ++round)
        QCoreApplication::processEvents();
}

// The pane over the workbench project, shown and active.
struct Pane {
    // The order of these members matters. The workspace belongs to bench, the reference is taken
    // from it, and the view is built on that reference. Destruction runs backwards, so the view
    // goes before the workspace it reads.
    Workbench bench;
    ProjectWorkspace &workspace = *bench.workspace;
    NavigatorView view{workspace};

    Pane()
    {
        view.resize(300, 720);
        view.show();
        view.activateWindow();
        // Focus checks and key handling need an active window. EXPECT is used because GoogleTest's
        // fatal assertions return from the function and do not compile in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&view));
        settle();
    }
    // A QModelIndex holds only until the model changes. Call this again after settle instead of
    // keeping an index across a rebuild.
    QModelIndex row(const NavigatorItem &tag) const { return view.indexOf(tag); }
    QModelIndex group(const QString &key) const { return view.indexOfGroup(key); }
    // The titles of a row's context menu; separators as empty texts.
    QStringList menuTitles(const QModelIndex &index)
    {
        // The caller owns the returned menu, so it is deleted when this function ends. A null menu
        // gives an empty list, which means that an empty result stands both for no menu and for a
        // menu without entries.
        std::unique_ptr<QMenu> menu(view.contextMenu(index));
        QStringList titles;
        if (menu) {
            for (const QAction *action : menu->actions())
                titles.append(action->text());
        }
        return titles;
    }
    // Triggers the first action whose text matches exactly, including the "…" of titles that have
    // one. The menu stays alive until the function returns, so its actions exist while settle
    // runs. A failed ASSERT leaves only this helper; the calling test goes on.
    void chooseInMenu(const QModelIndex &index, const QString &title)
    {
        std::unique_ptr<QMenu> menu(view.contextMenu(index));
        ASSERT_TRUE(menu);
        for (QAction *action : menu->actions()) {
            if (action->text() == title) {
                action->trigger();
                settle();
                return;
            }
        }
        ADD_FAILURE() << "no entry " << title.toStdString();
    }
    void chooseInAddMenu(const QString &button, const QString &title)
    {
        // The button is found by its object name, for example "add-form.Orders" for the forms of
        // the Orders table.
        auto *plus = view.findChild<QToolButton *>(button);
        ASSERT_TRUE(plus) << button.toStdString();
        ASSERT_TRUE(plus->menu());
        // The menu is never popped up here, so the signal is sent by hand. A menu that fills
        // itself on aboutToShow has its entries only after this, which is why the actions are read
        // afterwards.
        emit plus->menu()->aboutToShow();
        for (QAction *action : plus->menu()->actions()) {
            if (action->text() == title) {
                action->trigger();
                settle();
                return;
            }
        }
        ADD_FAILURE() << "no entry " << title.toStdString();
    }
    void typeName(const QString &name)
    {
        NamingRow *naming = view.namingRow();
        ASSERT_TRUE(naming);
        // The field opens with a proposed name. Selecting it all makes the typed keys replace the
        // proposal instead of adding to it.
        naming->field()->selectAll();
        QTest::keyClicks(naming->field(), name);
    }
};

// Saved for a person to look at when BREVASTOL_GRAB_DIR names a folder.
void grab(QWidget &widget, const QString &name)
{
    // With the variable unset or empty the function returns before drawing anything, so ordinary
    // runs write no pictures. With a folder given, a picture that cannot be saved fails the test.
    const QString folder = qEnvironmentVariable("BREVASTOL_GRAB_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    EXPECT_TRUE(widget.grab().save(QDir(folder).filePath(name + QStringLiteral(".png"))));
}

// Runs canRename over a table of names, with "Customers" as the form being renamed and "Orders" as
// the other form. Only the keys of the map differ, as both definitions are default ones.
TEST(RenameFormSheet, ANewNameIsLettersNumbersAndUnderscoresAndNoOtherFormsName)
{
    QMap<QString, FormDefinition> forms;
    for (const QString &name : {QStringLiteral("Customers"), QStringLiteral("Orders")})
        forms.insert(name, FormDefinition());
    // The form's own name passes, so leaving it unchanged is allowed. "Orders" is taken but
    // "orders" is free, because names are compared with case. "Straße" shows that letters outside
    // ASCII count, and "2024Orders" that a digit may come first. A space, a hyphen and the empty
    // name are refused.
    const struct {
        QString name;
        bool can;
    } cases[] = {
        {QStringLiteral("Customers"), true},      {QStringLiteral("Orders"), false},
        {QStringLiteral("orders"), true},         {QStringLiteral("Customer list"), false},
        {QString(), false},                       {QStringLiteral("Kunden_2"), true},
        {QStringLiteral("Straße"), true},         {QStringLiteral("Order-Card"), false},
        {QStringLiteral("2024Orders"), true},
    };
    for (const auto &expected : cases)
        EXPECT_EQ(RenameFormSheet::canRename(expected.name, QStringLiteral("Customers"), forms), expected.can)
            << expected.name.toStdString();
}

// Follows one form through its whole life: OrderForm is proposed, OrderSheet is created, OrderCard
// is the new name, and undo brings OrderSheet back. The filter stays on for all of it, which works
// because each of these names contains "ord" when case is ignored.
TEST(NavigatorView, ANewFormIsNamedInPlaceRenamedUndoneAndItsGroupsStayOpen)
{
    Pane pane;
    ProjectWorkspace &workspace = pane.workspace;
    QTest::keyClicks(pane.view.filterField(), QStringLiteral("ord"));
    settle();
    EXPECT_TRUE(pane.view.clearFilterButton()->isVisible());
    // Nothing about the Customers table matches "ord", so its group is absent from the model and
    // its index is invalid.
    EXPECT_FALSE(pane.group(QStringLiteral("tree:table:Customers")).isValid());

    pane.chooseInAddMenu(QStringLiteral("add-form.Orders"), QStringLiteral("Empty Form…"));
    NamingRow *naming = pane.view.namingRow();
    ASSERT_TRUE(naming);
    EXPECT_EQ(naming->field()->text(), QStringLiteral("OrderForm"));
    EXPECT_TRUE(naming->field()->hasFocus());
    // The naming widget lies over a placeholder row, and that row must sit in the forms group of
    // Orders. indexAt expects viewport coordinates, so this relies on the widget being a child of
    // the tree's viewport.
    EXPECT_EQ(pane.view.treeView()->indexAt(naming->pos()).parent(), pane.group(QStringLiteral("tree:forms:Orders")));
    grab(pane.view, QStringLiteral("navigator-naming"));

    pane.typeName(QStringLiteral("OrderSheet"));
    // Return in the field commits the name. The row is asked for again here, and after settle the
    // accessor must give null.
    QTest::keyClick(pane.view.namingRow()->field(), Qt::Key_Return);
    settle();
    EXPECT_FALSE(pane.view.namingRow());
    ASSERT_TRUE(workspace.forms().contains(QStringLiteral("OrderSheet")));
    // The form was added from the group of Orders, so it comes out bound to that table without the
    // test choosing one.
    EXPECT_EQ(workspace.forms().value(QStringLiteral("OrderSheet")).boundTable, QStringLiteral("Orders"));
    EXPECT_EQ(workspace.activeTab(), EditorTab::form(QStringLiteral("OrderSheet")));
    const QModelIndex made = pane.row(NavigatorItem::form(QStringLiteral("OrderSheet")));
    ASSERT_TRUE(made.isValid());
    EXPECT_EQ(made.parent(), pane.group(QStringLiteral("tree:forms:Orders")));

    pane.chooseInMenu(made, QStringLiteral("Rename…"));
    RenameFormSheet *sheet = pane.view.renameSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->field()->text(), QStringLiteral("OrderSheet"));
    // The name is still unchanged at this point, yet the button is enabled, in line with canRename
    // accepting the form's own name.
    EXPECT_TRUE(sheet->renameButton()->isEnabled());
    grab(*sheet, QStringLiteral("navigator-rename"));
    sheet->field()->selectAll();
    QTest::keyClicks(sheet->field(), QStringLiteral("OrderCard"));
    QTest::mouseClick(sheet->renameButton(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(pane.view.renameSheet());
    // The sheet is only the visible half. The tree's own renaming state has to be cleared too once
    // the sheet has closed.
    EXPECT_FALSE(pane.view.tree().renaming());
    EXPECT_TRUE(workspace.forms().contains(QStringLiteral("OrderCard")));
    // The tab opened under the old name has to follow the rename; otherwise it would point at a
    // form that is gone.
    EXPECT_EQ(workspace.activeTab(), EditorTab::form(QStringLiteral("OrderCard")));
    // The undo label carries the old name, OrderSheet, not the one just typed.
    EXPECT_EQ(workspace.undoStack().last().label, QStringLiteral("Rename OrderSheet"));

    workspace.undo();
    settle();
    EXPECT_TRUE(workspace.forms().contains(QStringLiteral("OrderSheet")));
    EXPECT_FALSE(workspace.forms().contains(QStringLiteral("OrderCard")));
    EXPECT_TRUE(pane.row(NavigatorItem::form(QStringLiteral("OrderSheet"))).isValid());

    // The filter has to go before the groups are folded and unfolded below, because folding under
    // a filter is not stored, as AFilterKeepsEveryGroupOpenAndStoresNothing shows.
    QTest::mouseClick(pane.view.clearFilterButton(), Qt::LeftButton);
    settle();
    EXPECT_TRUE(pane.view.filterField()->text().isEmpty());
    EXPECT_FALSE(pane.view.clearFilterButton()->isVisible());
    pane.view.treeView()->collapse(pane.group(QStringLiteral("tree:application")));
    pane.view.treeView()->expand(pane.group(QStringLiteral("tree:events:Orders")));
    settle();
    workspace.save();
    ASSERT_FALSE(workspace.lastError());

    // The second workspace reads what save wrote to disk, so the groups checked below come from
    // the stored project and not from the first view. The new view is declared after it and is
    // therefore destroyed first.
    const std::unique_ptr<ProjectWorkspace> reopened = ProjectWorkspace::open(pane.bench.path);
    NavigatorView again(*reopened);
    // Only "tree:application" and "tree:events:Orders" were changed by hand. The table and forms
    // groups of Orders were opened in the course of adding the form, while Customers stays closed
    // and scripts stays open without having been touched.
    const struct {
        const char *key;
        bool expanded;
    } groups[] = {
        {"tree:application", false}, {"tree:table:Orders", true},     {"tree:forms:Orders", true},
        {"tree:events:Orders", true}, {"tree:table:Customers", false}, {"tree:scripts", true},
    };
    for (const auto &expected : groups) {
        const QModelIndex index = again.indexOfGroup(QString::fromUtf8(expected.key));
        ASSERT_TRUE(index.isValid()) << expected.key;
        EXPECT_EQ(again.treeView()->isExpanded(index), expected.expanded) << expected.key;
    }
}

// Leaves naming in three ways, one for each kind of item: Escape for a report, Return on a blank
// name for a form, and the cancel button for a script.
TEST(NavigatorView, EscapeAndABlankNameLeaveNamingWithoutAddingAnything)
{
    Pane pane;
    ProjectWorkspace &workspace = pane.workspace;
    // Plain auto makes copies here, so these hold the state before the test and can be compared
    // with the workspace at the end.
    const auto forms = workspace.forms();
    const auto reports = workspace.reports();

    pane.chooseInAddMenu(QStringLiteral("add-report.Customers"), QStringLiteral("New Report…"));
    ASSERT_TRUE(pane.view.namingRow());
    EXPECT_EQ(pane.view.namingRow()->field()->text(), QStringLiteral("CustomerReport"));
    QTest::keyClick(pane.view.namingRow()->field(), Qt::Key_Escape);
    settle();
    EXPECT_FALSE(pane.view.namingRow());
    // Closing the widget is not enough. The tree must also forget the pending item, or a later
    // rebuild could show a naming row again.
    EXPECT_FALSE(pane.view.tree().newItem());

    // A click on this button starts naming at once, with no menu in between. As the form is about
    // no table, the proposal is the general "NewForm".
    QTest::mouseClick(pane.view.findChild<QToolButton *>(QStringLiteral("Add a form that is not about a table")),
                      Qt::LeftButton);
    settle();
    ASSERT_TRUE(pane.view.namingRow());
    EXPECT_EQ(pane.view.namingRow()->field()->text(), QStringLiteral("NewForm"));
    EXPECT_TRUE(pane.view.namingRow()->commitButton()->isEnabled());
    // Three spaces count as no name: the commit button goes grey. Return still closes the row, but
    // as a way out and not as a commit, so no form is added.
    pane.typeName(QStringLiteral("   "));
    EXPECT_FALSE(pane.view.namingRow()->commitButton()->isEnabled());
    QTest::keyClick(pane.view.namingRow()->field(), Qt::Key_Return);
    settle();
    EXPECT_FALSE(pane.view.namingRow());

    pane.chooseInAddMenu(QStringLiteral("add-script"), QStringLiteral("Other Script…"));
    ASSERT_TRUE(pane.view.namingRow());
    EXPECT_EQ(pane.view.namingRow()->field()->text(), QStringLiteral("script1.js"));
    QTest::mouseClick(pane.view.namingRow()->cancelButton(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(pane.view.namingRow());
    EXPECT_EQ(workspace.forms(), forms);
    EXPECT_EQ(workspace.reports(), reports);
    EXPECT_FALSE(workspace.applicationScripts().contains(QStringLiteral("script1.js")));
}

TEST(NavigatorView, TheCommitButtonCreatesANamedScript)
{
    Pane pane;
    pane.chooseInAddMenu(QStringLiteral("add-script"), QStringLiteral("Other Script…"));
    ASSERT_TRUE(pane.view.namingRow());
    // The name is typed without an ending and the script is stored as "tools.js", so the suffix is
    // added on commit.
    pane.typeName(QStringLiteral("tools"));
    QTest::mouseClick(pane.view.namingRow()->commitButton(), Qt::LeftButton);
    settle();
    EXPECT_TRUE(pane.workspace.applicationScripts().contains(QStringLiteral("tools.js")));
    EXPECT_TRUE(pane.row(NavigatorItem::script(QStringLiteral("tools.js"))).isValid());
}

// Compares each kind of row with its full list of entries in order, in the layout by table. The
// separate lists have other menus, which TheListsRowsHaveTheirOwnMenus covers.
TEST(NavigatorView, RowsHaveTheMenusOfTheirKind)
{
    Pane pane;
    // A default QString equals the empty text that menuTitles records for a separator, so each use
    // of it below marks a dividing line.
    const QString none;
    EXPECT_EQ(pane.menuTitles(pane.row(NavigatorItem::form(QStringLiteral("Start")))),
              (QStringList{QStringLiteral("Rename…"), QStringLiteral("Duplicate"), none, QStringLiteral("Delete Form…")}));
    EXPECT_EQ(pane.menuTitles(pane.row(NavigatorItem::report(QStringLiteral("Everyone")))),
              QStringList{QStringLiteral("Delete Report")});
    EXPECT_EQ(pane.menuTitles(pane.row(NavigatorItem::script(QStringLiteral("app.onStart.js")))),
              QStringList{QStringLiteral("Delete Script…")});
    EXPECT_EQ(pane.menuTitles(pane.row(NavigatorItem::table(QStringLiteral("Orders")))),
              (QStringList{QStringLiteral("Show Data"), QStringLiteral("Show in Diagram"), none,
                           QStringLiteral("Entry Form Assistant…"), QStringLiteral("List Assistant…"),
                           QStringLiteral("Empty Form…"), QStringLiteral("New Report…"), none, QStringLiteral("Color"),
                           none, QStringLiteral("Delete Table")}));
    // These two rows offer nothing to choose, which shows as an empty list.
    EXPECT_TRUE(pane.menuTitles(pane.row(NavigatorItem::tableData(QStringLiteral("Orders")))).isEmpty());
    EXPECT_TRUE(pane.menuTitles(pane.row(NavigatorItem::schema())).isEmpty());
}

TEST(NavigatorView, TableMenuColoursDuplicatesAndDeletes)
{
    Pane pane;
    ProjectWorkspace &workspace = pane.workspace;
    {
        // The menu lives in a block of its own, so it is deleted before the next menus are made.
        std::unique_ptr<QMenu> menu(pane.view.contextMenu(pane.row(NavigatorItem::table(QStringLiteral("Orders")))));
        QMenu *colors = nullptr;
        for (QAction *action : menu->actions()) {
            // The colour entry is recognised by having a submenu, not by its title. If several
            // entries had one, the last would win.
            if (action->menu())
                colors = action->menu();
        }
        ASSERT_TRUE(colors);
        QStringList titles;
        for (const QAction *action : colors->actions())
            titles.append(action->text());
        EXPECT_EQ(titles, (QStringList{QStringLiteral("None"), QStringLiteral("Blue"), QStringLiteral("Green"),
                                       QStringLiteral("Orange"), QStringLiteral("Purple"), QStringLiteral("Red"),
                                       QStringLiteral("Teal")}));
        // Counting from "None" at 0, index 6 is "Teal". The label stored in the schema is the
        // lower-case "teal", not the title shown.
        colors->actions().at(6)->trigger();
        settle();
    }
    EXPECT_EQ(workspace.schema().table(QStringLiteral("Orders"))->colorLabel, QStringLiteral("teal"));

    pane.chooseInMenu(pane.row(NavigatorItem::form(QStringLiteral("Start"))), QStringLiteral("Duplicate"));
    // The project starts with the single form Start, so one duplicate makes two.
    EXPECT_EQ(workspace.forms().size(), 2);
    EXPECT_EQ(workspace.undoStack().last().label, QStringLiteral("Duplicate Start"));

    // This entry has no "…" and asks nothing: the table is gone as soon as the action has run.
    pane.chooseInMenu(pane.row(NavigatorItem::table(QStringLiteral("Products"))), QStringLiteral("Delete Table"));
    EXPECT_FALSE(workspace.schema().table(QStringLiteral("Products")));
    EXPECT_EQ(workspace.undoStack().last().label, QStringLiteral("Delete Products"));
    EXPECT_FALSE(pane.group(QStringLiteral("tree:table:Products")).isValid());
    workspace.undo();
    settle();
    EXPECT_TRUE(workspace.schema().table(QStringLiteral("Products")));
    // Undo has to bring back more than the table itself. Both relationships of the schema must be
    // there again, including whatever went away with Products.
    EXPECT_EQ(workspace.schema().relationships.size(), 2);
    EXPECT_TRUE(pane.group(QStringLiteral("tree:table:Products")).isValid());
}

TEST(NavigatorView, DeletingAFormAsksFirst)
{
    Pane pane;
    ProjectWorkspace &workspace = pane.workspace;
    // Opens the question, checks it and presses the button with the given text. It runs once for
    // each answer, so the wording and the default button are checked both times. A failed ASSERT
    // inside leaves only the lambda.
    const auto answer = [&](const QString &button) {
        pane.chooseInMenu(pane.row(NavigatorItem::form(QStringLiteral("Start"))), QStringLiteral("Delete Form…"));
        QMessageBox *question = pane.view.deletionQuestion();
        ASSERT_TRUE(question);
        EXPECT_EQ(question->text(), QStringLiteral("Delete “Start”?"));
        // With Cancel as the default button, pressing Return without reading deletes nothing.
        EXPECT_EQ(question->defaultButton()->text(), QStringLiteral("Cancel"));
        for (QAbstractButton *choice : question->buttons()) {
            if (choice->text() == button)
                QTest::mouseClick(choice, Qt::LeftButton);
        }
        settle();
        // The pending deletion has to be cleared after either answer, not just after a confirmed
        // one.
        EXPECT_FALSE(pane.view.tree().deleting());
    };
    const qsizetype steps = workspace.undoStack().size();
    answer(QStringLiteral("Cancel"));
    EXPECT_TRUE(workspace.forms().contains(QStringLiteral("Start")));
    // Cancelling must leave no trace in the undo history, so the number of steps is the same as
    // before the question.
    EXPECT_EQ(workspace.undoStack().size(), steps);
    answer(QStringLiteral("Delete Form"));
    EXPECT_FALSE(workspace.forms().contains(QStringLiteral("Start")));
    EXPECT_EQ(workspace.undoStack().last().label, QStringLiteral("Delete Start"));
}

TEST(NavigatorView, ClickingARowOpensItsTabAndTheSelectionFollowsTheWorkspace)
{
    Pane pane;
    ProjectWorkspace &workspace = pane.workspace;
    QTreeView *tree = pane.view.treeView();
    // A row inside a closed group has an empty visual rectangle, so there would be no place to
    // click. The group is opened first.
    tree->expand(pane.group(QStringLiteral("tree:table:Customers")));
    settle();
    const QModelIndex data = pane.row(NavigatorItem::tableData(QStringLiteral("Customers")));
    ASSERT_TRUE(data.isValid());
    // An item view receives mouse events through its viewport, and visualRect is in viewport
    // coordinates, so the two fit without any mapping.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(data).center());
    settle();
    EXPECT_EQ(workspace.selection(), NavigatorItem::tableData(QStringLiteral("Customers")));
    EXPECT_EQ(workspace.activeTab(), EditorTab::data(QStringLiteral("Customers")));

    // Here the change comes from the workspace and the tree has to follow. Selecting in this
    // direction moves the current row but opens no tab: the data of Customers stays in front.
    workspace.setSelection(NavigatorItem::script(QStringLiteral("app.onStart.js")));
    settle();
    EXPECT_EQ(tree->currentIndex(), pane.row(NavigatorItem::script(QStringLiteral("app.onStart.js"))));
    EXPECT_EQ(workspace.activeTab(), EditorTab::data(QStringLiteral("Customers")));

    // A heading cannot be chosen, and a click on it leaves the chosen row chosen.
    const QModelIndex forms = pane.group(QStringLiteral("tree:forms:Customers"));
    EXPECT_FALSE(forms.flags() & Qt::ItemIsSelectable);
    // The heading is a widget laid over its row, so the click goes to that widget and the point is
    // relative to its own corner, not to the viewport.
    QTest::mouseClick(tree->indexWidget(forms), Qt::LeftButton, {}, QPoint(30, 8));
    tree->expand(pane.group(QStringLiteral("tree:menu")));
    settle();
    const QModelIndex menuGroup = pane.group(QStringLiteral("tree:menu"));
    const QModelIndex menu = menuGroup.model()->index(0, 0, menuGroup);
    ASSERT_TRUE(menu.isValid());
    // A node without a tag names nothing that the workspace could select. The click on it below
    // must therefore leave both the selection and the current row on the script.
    EXPECT_FALSE(pane.view.node(menu)->tag);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(menu).center());
    settle();
    EXPECT_EQ(workspace.selection(), NavigatorItem::script(QStringLiteral("app.onStart.js")));
    EXPECT_EQ(tree->currentIndex(), pane.row(NavigatorItem::script(QStringLiteral("app.onStart.js"))));
    grab(pane.view, QStringLiteral("navigator"));
}

TEST(NavigatorView, AFilterKeepsEveryGroupOpenAndStoresNothing)
{
    Pane pane;
    ProjectWorkspace &workspace = pane.workspace;
    QTest::keyClicks(pane.view.filterField(), QStringLiteral("o"));
    settle();
    QTreeView *tree = pane.view.treeView();
    const QModelIndex orders = pane.group(QStringLiteral("tree:table:Orders"));
    ASSERT_TRUE(orders.isValid());
    EXPECT_TRUE(tree->isExpanded(orders));
    // The two sets are copied while the filter is on and already holds the groups open. If the
    // filter's own opening and closing were stored, they would differ after the collapse.
    const QSet<QString> collapsed = workspace.collapsedGroups();
    const QSet<QString> expanded = workspace.expandedGroups();
    tree->collapse(orders);
    settle();
    // The group was closed by hand and opens again by itself, as a match inside a closed group
    // would be hidden.
    EXPECT_TRUE(tree->isExpanded(pane.group(QStringLiteral("tree:table:Orders"))));
    EXPECT_EQ(workspace.collapsedGroups(), collapsed);
    EXPECT_EQ(workspace.expandedGroups(), expanded);

    pane.view.filterField()->clear();
    settle();
    // Once the filter is gone the group is closed again. It was open only for the filter.
    EXPECT_FALSE(tree->isExpanded(pane.group(QStringLiteral("tree:table:Orders"))));
}

TEST(NavigatorView, TypingANameRebuildsNothing)
{
    Pane pane;
    pane.chooseInAddMenu(QStringLiteral("add-form.Orders"), QStringLiteral("Empty Form…"));
    NamingRow *naming = pane.view.namingRow();
    ASSERT_TRUE(naming);
    naming->field()->selectAll();
    QTest::keyClicks(naming->field(), QStringLiteral("Ord"));
    settle();
    // The same pointer means that the widget survived the typing. A rebuild at each key would
    // replace the field and lose the cursor and the focus, although the tree takes over the typed
    // name as it changes.
    EXPECT_EQ(pane.view.namingRow(), naming);
    EXPECT_EQ(pane.view.tree().newItem()->name, QStringLiteral("Ord"));
    EXPECT_TRUE(naming->field()->hasFocus());
}

TEST(NavigatorView, AProblemButtonOpensTheListOfWhatIsLeftToDo)
{
    Pane pane;
    ProjectWorkspace &workspace = pane.workspace;
    // The script asks for "Custmers", a table the schema does not have. That gives the form Start
    // a problem, and its row a mark to click.
    workspace.setScriptText(QStringLiteral("log(database.Custmers.count());\n"),
                            EditorTab::formScript(QStringLiteral("Start"), QStringLiteral("form.onOpen.js")));
    QTreeView *tree = pane.view.treeView();
    // Start lies two groups deep, so both have to be open before its row has a rectangle.
    tree->expand(pane.group(QStringLiteral("tree:table:Customers")));
    tree->expand(pane.group(QStringLiteral("tree:forms:Customers")));
    settle();
    const QModelIndex start = pane.row(NavigatorItem::form(QStringLiteral("Start")));
    ASSERT_TRUE(start.isValid());
    const NavigatorNode *node = pane.view.node(start);
    ASSERT_TRUE(node);
    // The marks are painted by the delegate and are not widgets, so there is no child to find.
    // Their rectangles are worked out from the row's rectangle and its node, and the click goes to
    // the middle of the first.
    const QList<QRect> marks = NavigatorRowDelegate::markRects(tree->visualRect(start), *node);
    ASSERT_FALSE(marks.isEmpty());
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, marks.first().center());
    settle();
    EXPECT_EQ(workspace.activeTab(), EditorTab::review());
    // A click on a mark must not count as a click on the row, so the form does not become the
    // selection.
    EXPECT_NE(workspace.selection(), NavigatorItem::form(QStringLiteral("Start")));
}

TEST(NavigatorView, TheArrangeMenuOffersTheTreeByTable)
{
    Pane pane;
    // The layout is switched through the workspace, so the checks that follow also show that the
    // button's tip and tick keep up with a change made elsewhere.
    pane.workspace.setNavigatorLayout(NavigatorLayout::flat);
    settle();
    QToolButton *arrange = pane.view.arrangeButton();
    EXPECT_EQ(arrange->toolTip(),
              QStringLiteral("Tables, forms, reports and scripts in four lists, each arranged on its own."));
    ASSERT_TRUE(arrange->menu());
    ASSERT_EQ(arrange->menu()->actions().size(), 2);
    // This pointer is used again after the layout has changed, so the menu's actions have to
    // outlive the rebuild of the tree.
    QAction *byTable = arrange->menu()->actions().first();
    EXPECT_EQ(byTable->text(), QStringLiteral("By table"));
    EXPECT_TRUE(arrange->menu()->actions().last()->isChecked());
    byTable->trigger();
    settle();
    EXPECT_EQ(pane.workspace.navigatorLayout(), NavigatorLayout::byTable);
    EXPECT_EQ(arrange->toolTip(), QStringLiteral("Forms and reports sit inside the table they are about."));
    EXPECT_TRUE(byTable->isChecked());
    EXPECT_TRUE(pane.group(QStringLiteral("tree:table:Customers")).isValid());
    // The first showing opened the development database and counted the rows.
    EXPECT_TRUE(pane.workspace.session());
    EXPECT_TRUE(pane.workspace.recordCounts().contains(QStringLiteral("Customers")));
}

// The titles of a tool button's menu, in order.
QStringList menuTexts(const QToolButton *button)
{
    // A missing button or a button without a menu gives an empty list, so a comparison with the
    // expected titles fails instead of crashing.
    QStringList texts;
    if (button && button->menu()) {
        for (const QAction *action : button->menu()->actions())
            texts.append(action->text());
    }
    return texts;
}

// Does for a button already at hand what chooseInAddMenu does by name. It does not send
// aboutToShow, so it suits only menus whose entries exist before they are opened.
void chooseFromButton(QToolButton *button, const QString &title)
{
    ASSERT_TRUE(button && button->menu());
    for (QAction *action : button->menu()->actions()) {
        if (action->text() == title) {
            action->trigger();
            settle();
            return;
        }
    }
    ADD_FAILURE() << "no entry " << title.toStdString();
}

TEST(NavigatorView, SeparateListsAreChosenFromTheArrangeMenuAndEachSectionArrangesItself)
{
    Pane pane;
    ProjectWorkspace &workspace = pane.workspace;
    EXPECT_EQ(menuTexts(pane.view.arrangeButton()), (QStringList{QStringLiteral("By table"), QStringLiteral("Separate lists")}));
    chooseFromButton(pane.view.arrangeButton(), QStringLiteral("Separate lists"));
    EXPECT_EQ(workspace.navigatorLayout(), NavigatorLayout::flat);
    // The groups by table belong to the other layout and must be gone from the model, not just
    // closed.
    EXPECT_FALSE(pane.group(QStringLiteral("tree:table:Customers")).isValid());
    QTreeView *tree = pane.view.treeView();
    const QModelIndex forms = pane.view.indexOfSection(NavigatorSection::forms);
    ASSERT_TRUE(forms.isValid());
    EXPECT_TRUE(tree->isExpanded(forms));
    EXPECT_EQ(pane.row(NavigatorItem::form(QStringLiteral("Start"))).parent(), forms);

    // Each section's button carries the section's title in its object name, so a changed title
    // changes what has to be looked up here.
    auto *schemaArrange = pane.view.findChild<QToolButton *>(QStringLiteral("navigator.arrange.Schema"));
    auto *formsArrange = pane.view.findChild<QToolButton *>(QStringLiteral("navigator.arrange.Forms"));
    ASSERT_TRUE(schemaArrange && formsArrange);
    EXPECT_EQ(formsArrange->toolTip(), QStringLiteral("How to arrange these"));
    EXPECT_EQ(formsArrange->popupMode(), QToolButton::InstantPopup);
    EXPECT_EQ(menuTexts(schemaArrange),
              (QStringList{QStringLiteral("Alphabetical"), QStringLiteral("By color"), QStringLiteral("By folder")}));
    EXPECT_EQ(menuTexts(formsArrange),
              (QStringList{QStringLiteral("Alphabetical"), QStringLiteral("By table"), QStringLiteral("By folder")}));
    EXPECT_EQ(menuTexts(pane.view.findChild<QToolButton *>(QStringLiteral("navigator.arrange.Reports"))),
              menuTexts(formsArrange));
    // The scripts have no arrangements to choose from, so their section has no such button.
    EXPECT_FALSE(pane.view.findChild<QToolButton *>(QStringLiteral("navigator.arrange.App Scripts")));

    chooseFromButton(formsArrange, QStringLiteral("By table"));
    EXPECT_EQ(workspace.formGrouping(), NavigatorGrouping::byTable);
    // Arranging by table puts a level between the section and the form. The parent of Start was
    // the section itself before; now it is a group called Customers, whose own parent is the
    // section.
    const QModelIndex customers = pane.row(NavigatorItem::form(QStringLiteral("Start"))).parent();
    ASSERT_TRUE(customers.isValid());
    EXPECT_EQ(pane.view.node(customers)->title, QStringLiteral("Customers"));
    EXPECT_EQ(customers.parent(), pane.view.indexOfSection(NavigatorSection::forms));

    // Folding a section clears its flag; the Navigate menu's choice opens it again.
    tree->collapse(pane.view.indexOfSection(NavigatorSection::schema));
    settle();
    EXPECT_FALSE(workspace.showsSchema());
    // Showing one section folds another: schema opens, while forms, which was open until now, is
    // closed afterwards.
    workspace.showNavigatorSection(NavigatorSection::schema);
    settle();
    EXPECT_TRUE(tree->isExpanded(pane.view.indexOfSection(NavigatorSection::schema)));
    EXPECT_FALSE(tree->isExpanded(pane.view.indexOfSection(NavigatorSection::forms)));

    // Choosing a row opens it as in the tree.
    const QModelIndex orders = pane.row(NavigatorItem::table(QStringLiteral("Orders")));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(orders).center());
    settle();
    EXPECT_EQ(workspace.selection(), NavigatorItem::table(QStringLiteral("Orders")));
    // A table row leads to the schema tab with the table selected in it. The selection there goes
    // by the table's ID, "t.orders", while the navigator item goes by its name.
    EXPECT_EQ(workspace.activeTab(), EditorTab::schema());
    EXPECT_EQ(workspace.selectedTableID(), QStringLiteral("t.orders"));
}

TEST(NavigatorView, TheListsRowsHaveTheirOwnMenus)
{
    Pane pane;
    ProjectWorkspace &workspace = pane.workspace;
    // The same rows as in RowsHaveTheMenusOfTheirKind, now in separate lists. Tables, forms and
    // reports gain "Put in Folder…", and tables lose the entries that make forms and reports.
    workspace.setNavigatorLayout(NavigatorLayout::flat);
    settle();
    const QString none;
    EXPECT_EQ(pane.menuTitles(pane.row(NavigatorItem::table(QStringLiteral("Orders")))),
              (QStringList{QStringLiteral("Show Data"), QStringLiteral("Show in Diagram"), QStringLiteral("Color"),
                           QStringLiteral("Put in Folder…"), none, QStringLiteral("Delete Table")}));
    EXPECT_EQ(pane.menuTitles(pane.row(NavigatorItem::form(QStringLiteral("Start")))),
              (QStringList{QStringLiteral("Rename…"), QStringLiteral("Duplicate"), QStringLiteral("Put in Folder…"), none,
                           QStringLiteral("Delete Form…")}));
    EXPECT_EQ(pane.menuTitles(pane.row(NavigatorItem::report(QStringLiteral("Everyone")))),
              (QStringList{QStringLiteral("Put in Folder…"), none, QStringLiteral("Delete Report")}));
    // In the tree this script row offers "Delete Script…"; in the lists it has no entries at all.
    EXPECT_TRUE(pane.menuTitles(pane.row(NavigatorItem::script(QStringLiteral("app.onStart.js")))).isEmpty());
    EXPECT_TRUE(pane.menuTitles(pane.row(NavigatorItem::application())).isEmpty());

    pane.chooseInMenu(pane.row(NavigatorItem::table(QStringLiteral("Orders"))), QStringLiteral("Show Data"));
    EXPECT_EQ(workspace.activeTab(), EditorTab::data(QStringLiteral("Orders")));
    {
        std::unique_ptr<QMenu> menu(pane.view.contextMenu(pane.row(NavigatorItem::table(QStringLiteral("Orders")))));
        // "Show Data" is 0 and "Show in Diagram" is 1, so the colours hang on entry 2. A new entry
        // above them would move this index.
        QMenu *colors = menu->actions().at(2)->menu();
        ASSERT_TRUE(colors);
        // In the colour menu "None" is 0, which makes entry 4 "Purple".
        colors->actions().at(4)->trigger();
        settle();
    }
    EXPECT_EQ(workspace.schema().table(QStringLiteral("Orders"))->colorLabel, QStringLiteral("purple"));

    // "Delete Form…" only asks; "Delete Report" deletes at once.
    pane.chooseInMenu(pane.row(NavigatorItem::form(QStringLiteral("Start"))), QStringLiteral("Delete Form…"));
    ASSERT_TRUE(pane.view.deletionQuestion());
    EXPECT_TRUE(workspace.forms().contains(QStringLiteral("Start")));
    // Rejecting the dialog counts as Cancel and clears the question away before the next menu is
    // used.
    pane.view.deletionQuestion()->reject();
    settle();
    pane.chooseInMenu(pane.row(NavigatorItem::report(QStringLiteral("Everyone"))), QStringLiteral("Delete Report"));
    EXPECT_FALSE(workspace.reports().contains(QStringLiteral("Everyone")));
    EXPECT_EQ(workspace.undoStack().last().label, QStringLiteral("Delete Everyone"));
    // Without a visible table there is nothing a report could be about.
    auto *newReport = pane.view.findChild<QToolButton *>(QStringLiteral("navigator.newReport"));
    ASSERT_TRUE(newReport);
    EXPECT_TRUE(newReport->isEnabled());
    pane.chooseInMenu(pane.row(NavigatorItem::table(QStringLiteral("Orders"))), QStringLiteral("Delete Table"));
    EXPECT_FALSE(workspace.schema().table(QStringLiteral("Orders")));
    // The schema is copied, emptied and set as a whole. The relationships go too, so that none is
    // left naming a table that no longer exists.
    Schema empty = workspace.schema();
    empty.tables.clear();
    empty.relationships.clear();
    workspace.setSchema(empty);
    settle();
    // The button is looked up again because the change of schema may have rebuilt the headings,
    // which would leave the earlier pointer stale.
    newReport = pane.view.findChild<QToolButton *>(QStringLiteral("navigator.newReport"));
    ASSERT_TRUE(newReport);
    EXPECT_FALSE(newReport->isEnabled());
    // A form can do without a table, as the "NewForm" case above shows, so its button stays
    // enabled.
    EXPECT_TRUE(pane.view.findChild<QToolButton *>(QStringLiteral("navigator.newForm"))->isEnabled());
}

TEST(NavigatorView, FoldersFormsAndReportsMadeInTheListsLastAcrossASave)
{
    Pane pane;
    ProjectWorkspace &workspace = pane.workspace;
    chooseFromButton(pane.view.arrangeButton(), QStringLiteral("Separate lists"));
    chooseFromButton(pane.view.findChild<QToolButton *>(QStringLiteral("navigator.arrange.Forms")),
                     QStringLiteral("By folder"));
    EXPECT_EQ(workspace.formGrouping(), NavigatorGrouping::byFolder);

    pane.chooseInMenu(pane.row(NavigatorItem::form(QStringLiteral("Start"))), QStringLiteral("Put in Folder…"));
    FolderSheet *folder = pane.view.folderSheet();
    ASSERT_TRUE(folder);
    EXPECT_TRUE(folder->isVisible());
    // The sheet is modal to its window but does not block the caller. That is why the test can go
    // on, type into it and confirm it.
    EXPECT_EQ(folder->windowModality(), Qt::WindowModal);
    EXPECT_EQ(folder->filing().kind, FormFiling::Kind::form);
    grab(*folder, QStringLiteral("navigator-folder-sheet"));
    // The name is typed with a space at the end and stored as "Sales". Without trimming, two
    // folders could look alike and still be different ones.
    QTest::keyClicks(folder->field(), QStringLiteral("Sales "));
    QTest::keyClick(folder->field(), Qt::Key_Return);
    settle();
    EXPECT_FALSE(pane.view.folderSheet());
    // As with naming and renaming, the state behind the sheet has to be cleared along with the
    // sheet.
    EXPECT_FALSE(pane.view.sections().filing());
    EXPECT_EQ(workspace.formFolders().value(QStringLiteral("Start")), QStringLiteral("Sales"));
    const QModelIndex sales = pane.row(NavigatorItem::form(QStringLiteral("Start"))).parent();
    ASSERT_TRUE(sales.isValid());
    EXPECT_EQ(pane.view.node(sales)->title, QStringLiteral("Sales"));
    // A folder's row shows a heading widget laid over it, and the count is read from there. Only
    // Start has been filed, so it says 1.
    auto *heading = qobject_cast<FolderHeading *>(pane.view.treeView()->indexWidget(sales));
    ASSERT_TRUE(heading);
    EXPECT_EQ(heading->countText(), QStringLiteral("1"));

    QTest::mouseClick(pane.view.findChild<QToolButton *>(QStringLiteral("navigator.newForm")), Qt::LeftButton);
    settle();
    NewFormSheet *newForm = pane.view.newFormSheet();
    ASSERT_TRUE(newForm);
    EXPECT_TRUE(newForm->isVisible());
    EXPECT_EQ(newForm->windowModality(), Qt::WindowModal);
    newForm->nameField()->setText(QStringLiteral("CustomerCard"));
    // The combo box is searched by the data of its entries, which holds the table name, so the
    // test does not depend on the text shown. findData gives -1 when nothing matches, and that
    // would clear the choice.
    newForm->tableChoice()->setCurrentIndex(newForm->tableChoice()->findData(QStringLiteral("Customers")));
    grab(*newForm, QStringLiteral("navigator-new-form"));
    QTest::mouseClick(newForm->createButton(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(pane.view.newFormSheet());
    EXPECT_FALSE(pane.view.sections().isAddingForm());
    EXPECT_EQ(workspace.forms().value(QStringLiteral("CustomerCard")).boundTable, QStringLiteral("Customers"));
    EXPECT_EQ(workspace.activeTab(), EditorTab::form(QStringLiteral("CustomerCard")));

    QTest::mouseClick(pane.view.findChild<QToolButton *>(QStringLiteral("navigator.newReport")), Qt::LeftButton);
    settle();
    NewReportSheet *newReport = pane.view.newReportSheet();
    ASSERT_TRUE(newReport);
    EXPECT_EQ(newReport->windowModality(), Qt::WindowModal);
    // Only the name is filled in. The table is left as the sheet proposes it, so the finished
    // report is about Customers.
    newReport->nameField()->setText(QStringLiteral("Turnover"));
    grab(*newReport, QStringLiteral("navigator-new-report"));
    QTest::keyClick(newReport->nameField(), Qt::Key_Return);
    settle();
    EXPECT_FALSE(pane.view.newReportSheet());
    EXPECT_EQ(workspace.reports().value(QStringLiteral("Turnover")).table, QStringLiteral("Customers"));
    EXPECT_TRUE(pane.row(NavigatorItem::report(QStringLiteral("Turnover"))).isValid());

    pane.view.treeView()->collapse(pane.row(NavigatorItem::form(QStringLiteral("Start"))).parent());
    settle();
    // In the lists a folder is remembered under its bare name, "Sales", without the "tree:" prefix
    // that the groups of the other layout use.
    EXPECT_EQ(workspace.collapsedGroups(), QSet<QString>{QStringLiteral("Sales")});
    grab(pane.view, QStringLiteral("navigator-lists"));
    workspace.save();
    ASSERT_FALSE(workspace.lastError());

    const std::unique_ptr<ProjectWorkspace> reopened = ProjectWorkspace::open(pane.bench.path);
    EXPECT_EQ(reopened->navigatorLayout(), NavigatorLayout::flat);
    EXPECT_EQ(reopened->formGrouping(), NavigatorGrouping::byFolder);
    // The arrangement of the reports was never changed here, so it must still be by table,
    // independent of the one chosen for forms.
    EXPECT_EQ(reopened->reportGrouping(), NavigatorGrouping::byTable);
    EXPECT_EQ(reopened->formFolders(), (QMap<QString, QString>{{QStringLiteral("Start"), QStringLiteral("Sales")}}));
    EXPECT_EQ(reopened->collapsedGroups(), QSet<QString>{QStringLiteral("Sales")});
    EXPECT_TRUE(reopened->forms().contains(QStringLiteral("CustomerCard")));
    EXPECT_TRUE(reopened->reports().contains(QStringLiteral("Turnover")));
    NavigatorView again(*reopened);
    // CustomerCard was never put in a folder, so its parent is the group for the rest. That group
    // is open, while Sales comes back closed as it was saved.
    const QModelIndex unfiled = again.indexOf(NavigatorItem::form(QStringLiteral("CustomerCard"))).parent();
    const QModelIndex stored = again.indexOf(NavigatorItem::form(QStringLiteral("Start"))).parent();
    ASSERT_TRUE(stored.isValid() && unfiled.isValid());
    EXPECT_FALSE(again.treeView()->isExpanded(stored));
    EXPECT_TRUE(again.treeView()->isExpanded(unfiled));
    // Putting the rows back wrote nothing.
    EXPECT_FALSE(reopened->hasUnsavedChanges());
}

TEST(NavigatorView, InADarkPaletteTheRowsStayReadable)
{
    const QPalette before = QApplication::palette();
    // The palette belongs to the whole application. It is set before the pane exists, so the
    // widgets are created under it, and put back after the inner block has destroyed them. The
    // block uses only EXPECT, so a failed check does not skip the restoring.
    QApplication::setPalette(LookColors::dark().palette());
    {
        Pane pane;
        pane.view.treeView()->expand(pane.group(QStringLiteral("tree:table:Customers")));
        settle();
        const QImage drawn = pane.view.grab().toImage();
        grab(pane.view, QStringLiteral("navigator-dark"));
        const QRect schema = pane.view.treeView()->visualRect(pane.row(NavigatorItem::schema()));
        // visualRect counts from the viewport, but the picture is of the whole view. The offset
        // moves the row into the picture, and the intersection keeps the pixel loop inside it.
        const QPoint offset = pane.view.treeView()->viewport()->mapTo(&pane.view, QPoint(0, 0));
        const QRect area = schema.translated(offset).intersected(drawn.rect());
        // On a dark ground the text is the brightest part of a row, so the lightest pixel tells
        // how strongly it stands out. Lightness runs from 0 to 255: the background has to stay
        // below the middle, 128, and the text has to exceed 170.
        int lightest = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x)
                lightest = std::max(lightest, drawn.pixelColor(x, y).lightness());
        }
        EXPECT_LT(drawn.pixelColor(drawn.width() - 20, drawn.height() - 20).lightness(), 128);
        EXPECT_GT(lightest, 170);

        // The lists are drawn in the same palette, with one coloured table and one more form, and
        // their background has to be dark as well.
        pane.workspace.setNavigatorLayout(NavigatorLayout::flat);
        pane.workspace.setTableGrouping(NavigatorGrouping::byColor);
        pane.workspace.setColorLabel(QStringLiteral("teal"), QStringLiteral("t.orders"));
        putForm(pane.workspace, QStringLiteral("Invoice"), QStringLiteral("Orders"), WindowType::modal);
        settle();
        grab(pane.view, QStringLiteral("navigator-lists-dark"));
        const QImage lists = pane.view.grab().toImage();
        EXPECT_LT(lists.pixelColor(lists.width() - 20, lists.height() - 20).lightness(), 128);
    }
    QApplication::setPalette(before);
}

TEST(NavigatorView, TheNamingRowIsScrolledIntoSight)
{
    Pane pane;
    // At a height of 220 the groups opened below cannot all fit, so the reports of Products, where
    // the name is typed, start out of view unless the tree scrolls.
    pane.view.resize(300, 220);
    // Outer groups come before the ones inside them, and each index is looked up just before it is
    // used.
    for (const char *key : {"tree:menu", "tree:table:Customers", "tree:forms:Customers", "tree:events:Customers"})
        pane.view.treeView()->expand(pane.group(QString::fromUtf8(key)));
    settle();
    pane.chooseInAddMenu(QStringLiteral("add-report.Products"), QStringLiteral("New Report…"));
    NamingRow *naming = pane.view.namingRow();
    ASSERT_TRUE(naming);
    QTreeView *tree = pane.view.treeView();
    const QModelIndex row = tree->indexAt(naming->geometry().center());
    ASSERT_TRUE(row.isValid());
    EXPECT_EQ(row.parent(), pane.group(QStringLiteral("tree:reports:Products")));
    // The whole rectangle of the row has to lie inside the viewport, so a row that is cut off at
    // the edge fails too.
    EXPECT_TRUE(tree->viewport()->rect().contains(tree->visualRect(row)));
}

TEST(NavigatorView, TheProjectWindowShowsTheRegisteredPane)
{
    // Installing enters the pane in the shared registry. It has to happen before the window is
    // built, because the window takes its navigator from there.
    NavigatorView::install();
    {
        ShopWindow shop;
        auto *pane = qobject_cast<NavigatorView *>(shop.view().navigator());
        ASSERT_TRUE(pane);
        settle();
        EXPECT_TRUE(pane->indexOf(NavigatorItem::table(QStringLiteral("Customers"))).isValid());
        grab(*shop.window, QStringLiteral("navigator-window"));
    }
    // The registry is shared by the whole process, so the entry is taken out again for the tests
    // that follow. The inner block has destroyed the window by then.
    EditorRegistry::shared().navigator = nullptr;
}

} // namespace
} // namespace brevastol::test
