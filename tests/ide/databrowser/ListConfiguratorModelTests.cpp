/*
 * Drives a list's configurator model, together with the detail models for its columns and row
 * buttons, and checks what ends up in the form object, in the form scripts and in the footers and
 * notes shown to the user. Tests that need a form build their own Shop, ask it for a configurator
 * by form and object name, and lay ListColumnDetailModel or RowActionDetailModel over that sheet.
 * Edits made through a detail model land in the shared form, so the checks read them back through
 * shop.object, the sheet or the workspace. The script tests also save the project and reopen it,
 * because a script can exist in memory and still be left out of a save.
 */
#include "BrowserFixture.h"
#include "Data/RecordReference.h"
#include "Data/SendableBox.h"
#include "Scripting/Engine/ScriptContext.h"
#include "SQLite/UUIDStorage.h"
#include "databrowser/ListColumnDetailModel.h"
#include "databrowser/RowActionDetailModel.h"
#include "workspace/UndoHistory.h"

#include <gtest/gtest.h>

using namespace brevastol;
using namespace brevastol::test;

namespace {

const QString orderList = QStringLiteral("OrderList");
const QString allOrders = QStringLiteral("all");

QStringList paths(const QList<ListColumn> &columns)
{
    QStringList result;
    for (const ListColumn &column : columns)
        result.append(column.path);
    return result;
}

// A file that is missing from the map yields a null QString, so comparing the result with
// non-empty code also proves that the file is there.
QString scriptAt(Shop &shop, const QString &file)
{
    return shop.workspace->formScripts().value(QStringLiteral("forms/OrderList/") + file);
}

// The whole map is copied, changed and handed back, so the other scripts survive and text already
// stored under this name is replaced.
void setScript(Shop &shop, const QString &file, const QString &text)
{
    QMap<QString, QString> scripts = shop.workspace->formScripts();
    scripts.insert(QStringLiteral("forms/OrderList/") + file, text);
    shop.workspace->setFormScripts(scripts);
}

QStringList orderListScripts(Shop &shop)
{
    QStringList files;
    // QMap iterates in key order, which is why the expected lists in the tests are sorted:
    // "all.send.js" comes before "all.sendLater.js" because '.' sorts before 'L'.
    for (auto it = shop.workspace->formScripts().cbegin(); it != shop.workspace->formScripts().cend(); ++it) {
        // The prefix "forms/OrderList/" is 6 + 9 + 1 = 16 characters long, so mid(16) leaves just
        // the file name. Another form name here would need another offset.
        if (it.key().startsWith(QLatin1String("forms/OrderList/")))
            files.append(it.key().mid(16));
    }
    return files;
}

// Types a name into the script button's field one keystroke at a time, as the field does.
void typeName(RowActionDetailModel &actions, qsizetype index, const QString &from, const QString &to)
{
    QString shown = from;
    // Backspaces until what is left begins the new name. "action" to "sendLater" goes down to the
    // empty string, which is itself sent as a name, while "sendLater" to "send" stops at "send"
    // after five renames.
    while (!shown.isEmpty() && !to.startsWith(shown)) {
        shown.chop(1);
        actions.renameScript(shown, index);
    }
    // Sends each longer prefix in turn, so "send" to "sendNow" calls renameScript with "sendN",
    // "sendNo" and "sendNow". The intermediate names matter because any of them may belong to
    // another button. When both names are equal, no rename is sent.
    while (shown != to) {
        shown = to.left(shown.size() + 1);
        actions.renameScript(shown, index);
    }
}

} // namespace

TEST(ListConfiguratorModel, SubtitleFooterAndPreviewFollowTheListsSource)
{
    Shop shop;
    const auto table = shop.configurator(orderList, allOrders);
    EXPECT_EQ(table->title(), QStringLiteral("\u201Call\u201D"));
    EXPECT_EQ(table->sourceDescription(), QStringLiteral("Every row of Orders."));
    EXPECT_EQ(table->summary(), QStringLiteral("0 columns"));
    EXPECT_EQ(table->previewQuery(), Query(QStringLiteral("Orders"), {}, {}, 60));
    EXPECT_EQ(table->formNames(), QStringList{QStringLiteral("OrderCard")});
    EXPECT_EQ(table->reorderCandidates(), QStringList{QStringLiteral("number")});

    // A list without a source has no table to query, so the preview query is absent rather than an
    // empty Query, and the reorder footer explains that there is no whole-number column.
    const auto nothing = shop.configurator(QStringLiteral("Blank"), QStringLiteral("nothing"));
    EXPECT_EQ(nothing->sourceDescription(), QStringLiteral("Nothing chosen yet \u2014 pick what it shows in the inspector."));
    EXPECT_EQ(nothing->previewQuery(), std::nullopt);
    EXPECT_TRUE(nothing->formNames().isEmpty());
    EXPECT_EQ(nothing->orderFooter(), QStringLiteral("Rows cannot be dragged. Dragging writes a position into a "
                                                     "whole-number column, and this table has none."));

    // A configurator for a name the form does not hold must still answer: the source text is
    // empty, the column count is zero, and a setter goes through and counts one preview reload.
    const auto gone = shop.configurator(orderList, QStringLiteral("missing"));
    EXPECT_EQ(gone->sourceDescription(), QString());
    EXPECT_EQ(gone->summary(), QStringLiteral("0 columns"));
    gone->setAllowsMultipleSelection(true);
    EXPECT_EQ(gone->previewReloads(), 1);

    // A list of related rows depends on an owner record. While there is no customer, the preview
    // query is the plain one over Orders.
    const auto related = shop.configurator(QStringLiteral("CustomerCard"), QStringLiteral("orders"));
    EXPECT_EQ(related->sourceDescription(), QStringLiteral("This record's rows, from Orders."));
    EXPECT_EQ(related->previewQuery(), Query(QStringLiteral("Orders"), {}, {}, 60));
    const RecordPointer ada = shop.addCustomer(QStringLiteral("Ada"), 1);
    const RecordPointer bob = shop.addCustomer(QStringLiteral("Bob"), 2);
    // Ada gets two orders and Bob one, so the count tells the possible outcomes apart: 2 means
    // narrowed to Ada, 1 would mean Bob, and 3 would mean no narrowing at all.
    for (const RecordPointer &owner : {ada, ada, bob})
        shop.add(QStringLiteral("Orders"), {{QStringLiteral("customer"), UUIDStorage::value(owner->id())}});
    // The same model is asked again after the rows were added, so its description and query must
    // reflect the current data and not what was there when it was created.
    EXPECT_EQ(related->sourceDescription(), QStringLiteral("This record's rows, from Orders \u2014 showing Ada."));
    const std::optional<Query> query = related->previewQuery();
    ASSERT_TRUE(query);
    EXPECT_EQ(shop.session()->count(*query), 2);
}

TEST(ListConfiguratorModel, TheFooterCountsWhatTheListHas)
{
    Shop shop;
    const auto sheet = shop.configurator(orderList, allOrders);
    // Both detail models are built on one sheet, which is how a column added through one and
    // buttons added through the other appear in the same summary.
    ListColumnDetailModel columns(*sheet);
    RowActionDetailModel actions(*sheet);
    columns.addColumn(QStringLiteral("number"));
    actions.add(RowAction::Kind::refresh);
    actions.add(RowAction::Kind::find);
    sheet->setReorderField(QStringLiteral("number"));
    sheet->setAllowsMultipleSelection(true);
    // Singular and plural are chosen per count, and the parts about buttons, dragging and
    // selection appear only when they apply: the untouched list in the first test reads just "0
    // columns".
    EXPECT_EQ(sheet->summary(),
              QStringLiteral("1 column \u00B7 2 buttons \u00B7 rows can be dragged \u00B7 multiple selection"));
    EXPECT_EQ(sheet->orderFooter(), QStringLiteral("A dropped row is written into \u201Cnumber\u201D, and only while the "
                                                   "list is showing that order."));
    // The sheet's changes are the form's, marked edited, and never an undo step.
    EXPECT_TRUE(shop.workspace->hasUnsavedChanges());
    // Edits made through the sheet must reach the workspace's unsaved flag without going through
    // its undo history, so both are checked after a mix of column, button and behavior changes.
    EXPECT_TRUE(shop.workspace->undoHistory().undoStack().isEmpty());
}

TEST(ListConfiguratorModel, BehaviorStoresOnlyWhatSaysSomething)
{
    Shop shop;
    const auto sheet = shop.configurator(orderList, allOrders);
    sheet->setAllowsMultipleSelection(true);
    EXPECT_EQ(shop.object(orderList, allOrders).settings.allowsMultipleSelection, true);
    // Settings are optionals, and a value equal to the default is stored as absent. Turning
    // multiple selection off therefore gives nullopt, not false.
    sheet->setAllowsMultipleSelection(false);
    EXPECT_EQ(shop.object(orderList, allOrders).settings.allowsMultipleSelection, std::nullopt);
    // A single space counts as text and is kept as typed; only the empty string clears the
    // setting. Trimming here would lose what the user entered.
    sheet->setEmptyText(QStringLiteral(" "));
    EXPECT_EQ(shop.object(orderList, allOrders).settings.emptyText, QStringLiteral(" "));
    sheet->setEmptyText(QString());
    EXPECT_EQ(shop.object(orderList, allOrders).settings.emptyText, std::nullopt);
    sheet->setReorderField(QStringLiteral("number"));
    sheet->setReorderField(std::nullopt);
    EXPECT_EQ(shop.object(orderList, allOrders).settings.reorderField, std::nullopt);
    // Orders does have a whole-number column, so the footer stops after the first sentence, unlike
    // the one for the list without a source.
    EXPECT_EQ(sheet->orderFooter(), QStringLiteral("Rows cannot be dragged."));
}

TEST(ListConfiguratorModel, OfferedPathsFollowFieldsAndRelationships)
{
    Shop shop;
    const auto sheet = shop.configurator(orderList, allOrders);
    ListColumnDetailModel columns(*sheet);
    // The order is part of the check: the table's own fields come first, followed by the fields
    // behind each relationship, written as relationship.field.
    const QStringList expected{
        QStringLiteral("number"),        QStringLiteral("total"),         QStringLiteral("label"),
        QStringLiteral("customer.name"), QStringLiteral("customer.code"), QStringLiteral("customer.since"),
        QStringLiteral("customer.at"),   QStringLiteral("customer.active"), QStringLiteral("customer.rank"),
        QStringLiteral("lines.field1"),  QStringLiteral("lines.field2"),  QStringLiteral("lines.field3"),
        QStringLiteral("lines.field4"),  QStringLiteral("lines.field5"),  QStringLiteral("lines.field6")};
    EXPECT_EQ(columns.offeredPaths(), expected);

    // A path already used by a column is no longer offered. Passing a path to offeredPaths keeps
    // that one in the result, so a column can still find its current path among the choices.
    columns.addColumn(QStringLiteral("customer.name"));
    EXPECT_FALSE(columns.offeredPaths().contains(QStringLiteral("customer.name")));
    EXPECT_EQ(columns.offeredPaths(QStringLiteral("customer.name")), expected);

    // A relationship of a table with itself offers its own fields behind the name.
    Schema selfish = shop.workspace->schema();
    SchemaBuilder::addOneToMany(selfish, QStringLiteral("Orders"), QStringLiteral("Orders"), QStringLiteral("parent"),
                                QStringLiteral("children"), Relationship::DeleteRule::nullify, false);
    // The changed schema replaces the document's while the columns model stays alive, so the next
    // offeredPaths call has to read the schema afresh.
    shop.workspace->schemaDocument().set(selfish);
    const QStringList offered = columns.offeredPaths();
    EXPECT_TRUE(offered.contains(QStringLiteral("children.number")));
    EXPECT_TRUE(offered.contains(QStringLiteral("children.label")));

    const auto nothing = shop.configurator(QStringLiteral("Blank"), QStringLiteral("nothing"));
    EXPECT_TRUE(ListColumnDetailModel(*nothing).offeredPaths().isEmpty());
}

TEST(ListConfiguratorModel, ColumnsAreAddedRemovedAndTheNextOneChosen)
{
    Shop shop;
    const auto sheet = shop.configurator(orderList, allOrders);
    ListColumnDetailModel columns(*sheet);
    EXPECT_EQ(columns.emptyTitle(), QStringLiteral("No columns yet"));
    for (const char *path : {"number", "total", "label"})
        columns.addColumn(QString::fromLatin1(path));
    // Adding a column also chooses it, so after three additions the last one is chosen. The choice
    // is held as the column's path.
    EXPECT_EQ(sheet->chosenColumn(), QStringLiteral("label"));
    const ListColumn added = columns.columns().first();
    EXPECT_EQ(added.width, 120);
    EXPECT_EQ(added.title, QStringLiteral("Number"));
    // A new column's id must parse as a UUID and be written in lower case; comparing it with its
    // own lower-case form catches an upper-case digit.
    EXPECT_EQ(added.id, added.id.toLower());
    EXPECT_FALSE(QUuid::fromString(added.id).isNull());

    struct Case {
        QString chosen;
        QStringList left;
        std::optional<QString> next;
    };
    // The cases run in order on one shrinking list. Taking "total" out of number, total, label
    // chooses "number"; removing that leaves and chooses "label"; removing that leaves no choice.
    // In each case the new choice is the first column still present.
    for (const Case &c : QList<Case>{{QStringLiteral("total"), {QStringLiteral("number"), QStringLiteral("label")}, QStringLiteral("number")},
                                     {QStringLiteral("number"), {QStringLiteral("label")}, QStringLiteral("label")},
                                     {QStringLiteral("label"), {}, std::nullopt}}) {
        sheet->setChosenColumn(c.chosen);
        columns.removeChosen();
        EXPECT_EQ(paths(columns.columns()), c.left);
        EXPECT_EQ(sheet->chosenColumn(), c.next);
    }
    // The last column leaves an empty list, not none.
    EXPECT_EQ(shop.object(orderList, allOrders).settings.columns, QList<ListColumn>());
    // The empty array must also reach the JSON, so a list whose columns were all removed can be
    // told from one that never stored any. Row actions behave differently: their key disappears
    // with the last button.
    EXPECT_EQ(shop.object(orderList, allOrders).toJson().value(QStringLiteral("settings")).toObject().value(QStringLiteral("columns")),
              QJsonValue(QJsonArray()));

    // Removing the first of three chooses the second.
    for (const char *path : {"number", "total", "label"})
        columns.addColumn(QString::fromLatin1(path));
    sheet->setChosenColumn(QStringLiteral("number"));
    columns.removeChosen();
    EXPECT_EQ(sheet->chosenColumn(), QStringLiteral("total"));
    // The title depends on whether the list has columns at all: with two left it says that nothing
    // is chosen, where the empty list said there were no columns yet.
    EXPECT_EQ(columns.emptyTitle(), QStringLiteral("Nothing chosen"));
}

TEST(ListConfiguratorModel, ColumnSettingsStoreOnlyWhatSaysSomething)
{
    Shop shop;
    const auto sheet = shop.configurator(orderList, allOrders);
    ListColumnDetailModel columns(*sheet);
    columns.addColumn(QStringLiteral("number"));
    // Reads the first column anew at each use, so every check sees what the preceding setter
    // stored and not an earlier copy.
    const auto column = [&] { return columns.columns().first(); };

    // The title was still the one derived from "number", so it follows the new path and becomes
    // "Total". The chosen column is tracked by path and has to move along, or the selection would
    // point at a path that no longer exists.
    columns.setPath(0, QStringLiteral("total"));
    EXPECT_EQ(column().title, QStringLiteral("Total"));
    EXPECT_EQ(sheet->chosenColumn(), QStringLiteral("total"));
    // A title the user typed stays when the path changes. Clearing it returns to the derived
    // title, here "Label", while a title made of spaces is kept as entered.
    columns.setTitle(0, QStringLiteral("Sum due"));
    columns.setPath(0, QStringLiteral("label"));
    EXPECT_EQ(column().title, QStringLiteral("Sum due"));
    columns.setTitle(0, QString());
    EXPECT_EQ(column().title, QStringLiteral("Label"));
    columns.setTitle(0, QStringLiteral("  "));
    EXPECT_EQ(column().title, QStringLiteral("  "));

    // Widths below 30 are raised to 30, so 10 becomes 30, while 87 is stored unchanged.
    columns.setWidth(0, 10);
    EXPECT_EQ(column().width, 30);
    columns.setWidth(0, 87);
    EXPECT_EQ(column().width, 87);

    columns.setSummary(0, ListColumnSummary::average);
    EXPECT_EQ(column().summary, ListColumnSummary::average);
    columns.setSummary(0, std::nullopt);
    EXPECT_EQ(column().summary, std::nullopt);

    // Switching the custom color on needs a starting value, and that depends on editability:
    // "#F2F2F5" for a read-only column, "#FFFFFF" once it is editable.
    columns.setCustomColor(0, true);
    EXPECT_EQ(column().backgroundColor, QStringLiteral("#F2F2F5"));
    // Colors are stored as upper-case hex without alpha: 255, 0 and 16 become FF, 00 and 10.
    columns.setColor(0, QColor(255, 0, 16));
    EXPECT_EQ(column().backgroundColor, QStringLiteral("#FF0010"));
    columns.setCustomColor(0, false);
    EXPECT_EQ(column().backgroundColor, std::nullopt);
    columns.setEditable(0, true);
    columns.setCustomColor(0, true);
    EXPECT_EQ(column().backgroundColor, QStringLiteral("#FFFFFF"));
    // False is the default for editing, so it is stored as nullopt and the key stays out of the
    // JSON.
    columns.setEditable(0, false);
    EXPECT_EQ(column().isEditable, std::nullopt);
    EXPECT_FALSE(column().toJson().contains(QStringLiteral("isEditable")));

    // A change aimed at a column that is gone does nothing.
    const FormObject before = shop.object(orderList, allOrders);
    // The list has one column, so index 5 is out of range. Comparing the whole form object shows
    // that no other setting was touched either.
    columns.setWidth(5, 200);
    EXPECT_EQ(shop.object(orderList, allOrders), before);

    EXPECT_EQ(ListColumnDetailModel::editingFooter(ListColumn(QStringLiteral("i"), QStringLiteral("customer.name"), std::nullopt, 90)),
              QStringLiteral("A column that follows a relationship shows another record's field, so typing here would "
                             "change something the row does not show."));
}

TEST(ListConfiguratorModel, ThePreviewsHeadingsRewriteTheColumns)
{
    Shop shop;
    const auto sheet = shop.configurator(orderList, allOrders);
    ListColumnDetailModel columns(*sheet);
    columns.addColumn(QStringLiteral("number"));
    columns.addColumn(QStringLiteral("total"));
    QList<ListColumn> dragged = columns.columns();
    // Moving index 1 to 0 turns number, total into total, number, so the width of 212 set at index
    // 1 belongs to "number".
    dragged.move(1, 0);
    dragged[1].width = 212;
    // Adding the columns may already have counted reloads, so the check is relative. A new order
    // and a new width reported together must cost one reload.
    const qint64 reloads = sheet->previewReloads();
    sheet->previewColumnsRearranged(dragged);
    EXPECT_EQ(columns.columns(), dragged);
    EXPECT_EQ(sheet->previewReloads(), reloads + 1);

    // Starts from the behavior part so that the heading click has to switch back to the columns
    // part as well as choose the column.
    sheet->setPart(ListConfiguratorModel::Part::behavior);
    sheet->previewHeaderClicked(QStringLiteral("number"));
    EXPECT_EQ(sheet->part(), ListConfiguratorModel::Part::columns);
    EXPECT_EQ(sheet->chosenColumn(), QStringLiteral("number"));
}

TEST(ListConfiguratorModel, ButtonsAreAddedRemovedAndStoredSparingly)
{
    Shop shop;
    const auto sheet = shop.configurator(orderList, allOrders);
    RowActionDetailModel actions(*sheet);
    // Adds new, duplicate and delete together, each shown in both the bar and the menu. Unlike
    // add, it leaves nothing chosen.
    actions.addStandard();
    ASSERT_EQ(actions.actions().size(), 3);
    EXPECT_EQ(actions.actions()[0].kind, RowAction::Kind::new_);
    EXPECT_EQ(actions.actions()[1].kind, RowAction::Kind::duplicate);
    EXPECT_EQ(actions.actions()[2].kind, RowAction::Kind::delete_);
    for (const RowAction &action : actions.actions())
        EXPECT_TRUE(action.inBar && action.inMenu);
    EXPECT_EQ(sheet->chosenAction(), std::nullopt);

    // "Ask first" is stored only as false.
    EXPECT_EQ(actions.rowNote(actions.actions()[2]), QStringLiteral("asks first"));
    // Deleting asks by default, so only the exception needs storing. Setting it back to true
    // removes the key from the JSON.
    actions.setAsks(2, false);
    EXPECT_EQ(actions.actions()[2].asks, false);
    EXPECT_EQ(actions.rowNote(actions.actions()[2]), QStringLiteral("no question"));
    actions.setAsks(2, true);
    EXPECT_FALSE(actions.actions()[2].toJson().contains(QStringLiteral("asks")));

    actions.setTitle(2, QStringLiteral("Bin it"));
    actions.setTitle(2, QString());
    EXPECT_EQ(actions.actions()[2].title, std::nullopt);
    actions.setFormName(0, QStringLiteral("OrderCard"));
    EXPECT_EQ(actions.rowNote(actions.actions()[0]), QStringLiteral("opens OrderCard"));

    // Removing the first of three chooses the second, any other the first.
    const QList<RowAction> three = actions.actions();
    // Buttons are chosen by id. Each removal picks the next choice itself, so removeChosen can be
    // called again without choosing in between, until the list is empty and the choice is nullopt.
    sheet->setChosenAction(three[0].id);
    actions.removeChosen();
    EXPECT_EQ(sheet->chosenAction(), three[1].id);
    actions.removeChosen();
    EXPECT_EQ(sheet->chosenAction(), three[2].id);
    actions.removeChosen();
    EXPECT_EQ(sheet->chosenAction(), std::nullopt);
    // The last action takes the whole list with it.
    EXPECT_EQ(shop.object(orderList, allOrders).settings.rowActions, std::nullopt);
    EXPECT_FALSE(shop.object(orderList, allOrders).toJson().value(QStringLiteral("settings")).toObject().contains(QStringLiteral("rowActions")));

    // A new script button is chosen at once and gets the name "action" before any file has code,
    // hence the note "empty". The row note shows the name without the list's prefix, while the
    // footer gives the full path with "all." in front.
    actions.add(RowAction::Kind::script);
    ASSERT_TRUE(actions.chosen());
    EXPECT_EQ(actions.chosen()->scriptName, QStringLiteral("action"));
    EXPECT_EQ(actions.rowNote(*actions.chosen()), QStringLiteral("action.js \u2014 empty"));
    EXPECT_EQ(actions.scriptFooter(*actions.chosen()),
              QStringLiteral("Runs forms/OrderList/all.action.js. It also stands in this object's Behavior group in the inspector."));
    actions.setNeedsSelection(0, true);
    EXPECT_TRUE(actions.chosen()->actsOnARow());
    actions.setNeedsSelection(0, false);
    EXPECT_EQ(actions.chosen()->needsSelection, std::nullopt);
    // An empty name clears the script, and both texts change to say so, because without a name
    // there is no file to write or run.
    actions.renameScript(QString(), 0);
    EXPECT_EQ(actions.rowNote(*actions.chosen()), QStringLiteral("no script yet"));
    EXPECT_EQ(actions.scriptFooter(*actions.chosen()), QStringLiteral("Give it a name and the file can be written."));
}

TEST(ListConfiguratorModel, StarterScriptsReadAsThePartSaysAndParse)
{
    struct Case {
        QString title;
        bool actsOnARow;
        QString script;
    };
    // The third title holds quotes, a line break and a backslash. Inside the leading comment the
    // break must become a space, or "then" would land on a line of its own as code; inside the
    // string literal all three are escaped. The last title has no expected text, so only its line
    // count, parsing and round trip are checked.
    const QList<Case> cases{
        {QStringLiteral("Send reminder"), true,
         QStringLiteral("// Runs when \u201CSend reminder\u201D is pressed.\nconst chosen = form.all.value;\n"
                        "if (!chosen) { return; }\n\nmessages.show(\"Send reminder\", \"Nothing here yet.\");\n")},
        {QStringLiteral("Action"), false,
         QStringLiteral("// Runs when \u201CAction\u201D is pressed.\nmessages.show(\"Action\", \"Nothing here yet.\");\n")},
        {QStringLiteral("Say \"hi\"\nthen \\ go"), false,
         QStringLiteral("// Runs when \u201CSay \"hi\" then \\ go\u201D is pressed.\n"
                        "messages.show(\"Say \\\"hi\\\"\\nthen \\\\ go\", \"Nothing here yet.\");\n")},
        {QStringLiteral("Line\u2028sep\r\n"), true, QString()},
    };
    // The wrapped scripts are only evaluated to a function and never called, so this context does
    // not need the form or messages objects they mention.
    ScriptContext context;
    for (const Case &c : cases) {
        const QString script = RowActionDetailModel::starterScript(c.title, c.actsOnARow, QStringLiteral("all"));
        if (!c.script.isEmpty())
            EXPECT_EQ(script, c.script);
        // A script that acts on a row has five line breaks and one that does not has two. Any
        // higher count means that a break from the title leaked into the script.
        EXPECT_EQ(script.count(QLatin1Char('\n')), c.actsOnARow ? 5 : 2) << script.toStdString();
        // Scripts run inside a function, as the runtime wraps them.
        EXPECT_NO_THROW(context.evaluate(QStringLiteral("(function () {\n") + script + QStringLiteral("\n})"),
                                         QStringLiteral("starter.js")))
            << script.toStdString();
        // The message shows the title exactly.
        const QString literal = RowActionDetailModel::javaScriptString(c.title);
        // Evaluating the literal must give back the exact title, including U+2028 and the carriage
        // return, which shows that the escaping loses nothing.
        EXPECT_EQ(context.evaluate(literal, QStringLiteral("title.js")).toVariant().toString(), c.title);
    }
}

TEST(ListConfiguratorModel, WriteItWritesOnceAndOpensTheScript)
{
    Shop shop;
    const auto sheet = shop.configurator(orderList, allOrders);
    RowActionDetailModel actions(*sheet);
    actions.add(RowAction::Kind::script);
    // A file holding only comments and blank lines counts as having no code, so writeAndOpen may
    // replace it with the starter script.
    setScript(shop, QStringLiteral("all.action.js"), QStringLiteral("// just a note\n\n"));
    EXPECT_FALSE(actions.scriptHasCode(*actions.chosen()));
    actions.writeAndOpen(0);
    EXPECT_EQ(scriptAt(shop, QStringLiteral("all.action.js")),
              RowActionDetailModel::starterScript(QStringLiteral("Action"), false, QStringLiteral("all")));
    EXPECT_EQ(shop.dismissed, 1);
    EXPECT_EQ(shop.workspace->editorTabs().activeTab(), EditorTab::formScript(orderList, QStringLiteral("all.action.js")));
    EXPECT_EQ(actions.rowNote(*actions.chosen()), QStringLiteral("action.js"));

    // Once the file holds real code, the same call must leave the text alone. It still dismisses
    // the sheet, so the counter goes from 1 to 2.
    setScript(shop, QStringLiteral("all.action.js"), QStringLiteral("mine();\n"));
    actions.writeAndOpen(0);
    EXPECT_EQ(scriptAt(shop, QStringLiteral("all.action.js")), QStringLiteral("mine();\n"));
    EXPECT_EQ(shop.dismissed, 2);
}

TEST(ListConfiguratorModel, ScriptNamesTakeOnlyLettersDigitsAndUnderscores)
{
    // Unaccepted characters are dropped, not replaced, so slashes and dots cannot turn a script
    // name into another path. Letters are not limited to ASCII, and input with nothing acceptable
    // gives an empty name.
    const QList<std::pair<QString, QString>> cases{
        {QStringLiteral("  sendReminder\t"), QStringLiteral("sendReminder")},
        {QStringLiteral("../etc/passwd"), QStringLiteral("etcpasswd")},
        {QStringLiteral("my-name_2!"), QStringLiteral("myname_2")},
        {QStringLiteral("Grüße"), QStringLiteral("Grüße")},
        {QStringLiteral(" . "), QString()},
    };
    for (const auto &[typed, stored] : cases)
        EXPECT_EQ(RowActionDetailModel::acceptedScriptName(typed), stored) << typed.toStdString();

    Shop shop;
    const auto sheet = shop.configurator(orderList, allOrders);
    RowActionDetailModel actions(*sheet);
    actions.add(RowAction::Kind::script);
    // Renaming applies the same filter before storing, so " a/b c " becomes "abc".
    actions.renameScript(QStringLiteral(" a/b c "), 0);
    EXPECT_EQ(actions.actions()[0].scriptName, QStringLiteral("abc"));
}

TEST(ListConfiguratorModel, RenamingCarriesCodeAndNeverOverwritesAnotherScript)
{
    Shop shop;
    const auto sheet = shop.configurator(orderList, allOrders);
    RowActionDetailModel actions(*sheet);
    actions.add(RowAction::Kind::script);
    actions.add(RowAction::Kind::script);
    // The second button is renamed before any script text exists, so the two buttons own different
    // files by the time code is put in them.
    actions.renameScript(QStringLiteral("send"), 1);
    setScript(shop, QStringLiteral("all.action.js"), QStringLiteral("first();\n"));
    setScript(shop, QStringLiteral("all.send.js"), QStringLiteral("second();\n"));

    // Through "send", the other button's file, and on.
    typeName(actions, 0, QStringLiteral("action"), QStringLiteral("sendLater"));
    EXPECT_EQ(actions.actions()[0].scriptName, QStringLiteral("sendLater"));
    EXPECT_EQ(scriptAt(shop, QStringLiteral("all.send.js")), QStringLiteral("second();\n"));
    EXPECT_EQ(scriptAt(shop, QStringLiteral("all.sendLater.js")), QStringLiteral("first();\n"));
    // The full listing proves that no file is left behind under the names passed on the way, such
    // as "all.s.js" or "all.sendLat.js".
    EXPECT_EQ(orderListScripts(shop), (QStringList{QStringLiteral("all.send.js"), QStringLiteral("all.sendLater.js")}));

    // Landing on the other file keeps the code under the old name, and the button keeps
    // that name with it: a button named after the other file would leave its own code in a
    // file nothing names, which the save leaves out.
    typeName(actions, 0, QStringLiteral("sendLater"), QStringLiteral("send"));
    // Backspacing from "sendLater" reaches "sendL" freely, but the next name, "send", is taken.
    // The rename is refused there, so code and button both stay at "sendL" although the field
    // shows "send".
    EXPECT_EQ(scriptAt(shop, QStringLiteral("all.send.js")), QStringLiteral("second();\n"));
    EXPECT_EQ(scriptAt(shop, QStringLiteral("all.sendL.js")), QStringLiteral("first();\n"));
    EXPECT_EQ(actions.actions()[0].scriptName, QStringLiteral("sendL"));
    EXPECT_EQ(actions.rowNote(actions.actions()[0]), QStringLiteral("sendL.js"));
    shop.workspace->save();
    {
        // Reopening from disk shows that both scripts were written, which depends on each file
        // still being named by a button.
        const BrevastolProject reopened = BrevastolProject::open(shop.workspace->project().url());
        EXPECT_EQ(reopened.formScripts.value(QStringLiteral("forms/OrderList/all.sendL.js")), QStringLiteral("first();\n"));
        EXPECT_EQ(reopened.formScripts.value(QStringLiteral("forms/OrderList/all.send.js")), QStringLiteral("second();\n"));
    }
    // Typing on from the other file's name carries the code along again.
    typeName(actions, 0, QStringLiteral("send"), QStringLiteral("sendNow"));
    EXPECT_EQ(actions.actions()[0].scriptName, QStringLiteral("sendNow"));
    EXPECT_EQ(scriptAt(shop, QStringLiteral("all.sendNow.js")), QStringLiteral("first();\n"));
    EXPECT_EQ(orderListScripts(shop), (QStringList{QStringLiteral("all.send.js"), QStringLiteral("all.sendNow.js")}));
    typeName(actions, 0, QStringLiteral("sendNow"), QStringLiteral("send"));

    // Emptied on the way, and saved meanwhile: the next name takes the code along.
    typeName(actions, 0, QStringLiteral("send"), QString());
    EXPECT_EQ(actions.actions()[0].scriptName, std::nullopt);
    // The button has no name at this point, so nothing refers to its code when the save runs. The
    // workspace must still hold that code afterwards, or typing "notify" would have nothing to
    // carry along.
    shop.workspace->save();
    typeName(actions, 0, QString(), QStringLiteral("notify"));
    EXPECT_EQ(scriptAt(shop, QStringLiteral("all.notify.js")), QStringLiteral("first();\n"));
    EXPECT_EQ(scriptAt(shop, QStringLiteral("all.send.js")), QStringLiteral("second();\n"));
    EXPECT_EQ(orderListScripts(shop), (QStringList{QStringLiteral("all.notify.js"), QStringLiteral("all.send.js")}));
    shop.workspace->save();
    const BrevastolProject reopened = BrevastolProject::open(shop.workspace->project().url());
    EXPECT_EQ(reopened.formScripts.value(QStringLiteral("forms/OrderList/all.notify.js")), QStringLiteral("first();\n"));
    EXPECT_EQ(reopened.formScripts.value(QStringLiteral("forms/OrderList/all.send.js")), QStringLiteral("second();\n"));

    // A button without code of its own passing over the other file leaves it where it is.
    actions.add(RowAction::Kind::script);
    // The third button's "action" has no file, so there is nothing to move when the typing passes
    // through "send". It must not pick up the second button's code there and take it to "sendX".
    typeName(actions, 2, QStringLiteral("action"), QStringLiteral("sendX"));
    EXPECT_EQ(scriptAt(shop, QStringLiteral("all.send.js")), QStringLiteral("second();\n"));
    EXPECT_FALSE(shop.workspace->formScripts().contains(QStringLiteral("forms/OrderList/all.sendX.js")));
}
