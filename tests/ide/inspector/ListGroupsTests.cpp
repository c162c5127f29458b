/*
 * Checks the rules behind the list and record picker settings on plain values, without opening a
 * panel. Small builders make the objects, columns and row actions, and the tests pass them to
 * ListGroups and compare the texts, choices and stored fields that come back. Tests that need a
 * schema or other forms take them from the shop project of the bench, and change only copies of
 * its forms. A recurring rule is that a default is stored as an absent field.
 */
#include "InspectorTestSupport.h"

#include "inspector/ListGroups.h"

#include <gtest/gtest.h>

namespace brevastol::test {
namespace list_groups_tests {

FormObject list(const QString &name = QStringLiteral("orderList"))
{
    return designObject(QStringLiteral("l"), name, FormObjectKind::list, {10, 10, 300, 200});
}

FormObject picker(std::optional<QString> binding = std::nullopt)
{
    FormObject object = designObject(QStringLiteral("r"), QStringLiteral("customerPicker"), FormObjectKind::recordField,
                                     {10, 10, 200, 22});
    object.binding = std::move(binding);
    return object;
}

RowAction action(bool inBar)
{
    // The tests vary only whether the action sits in the bar; each one gets a fresh id, so two in
    // the same list never share one.
    return RowAction(QUuid::createUuid(), RowActionKind::refresh, std::nullopt, std::nullopt, inBar, true, std::nullopt,
                     std::nullopt);
}

ListColumn column(const QString &path)
{
    ListColumn made;
    made.path = path;
    return made;
}

QStringList titles(const QList<ValueGroups::Entry> &entries)
{
    QStringList shown;
    for (const ValueGroups::Entry &entry : entries)
        shown.append(entry.title);
    return shown;
}

TEST(ListGroups, TheSummaryCountsColumnsActionsOrderAndSelection)
{
    struct Case {
        qsizetype columns;
        QList<bool> actions;
        std::optional<QString> reorder;
        std::optional<bool> multiple;
        QString summary;
    };
    // A count of -1 leaves the columns unset, while 0 stores an empty list; both must read “0
    // columns”. Multiple selection likewise adds nothing when it is absent or false. In the fourth
    // case the two actions count together although just one is in the bar, and the parts appear in
    // a fixed order: columns, actions, reordering, selection.
    const QList<Case> cases{
        {-1, {}, std::nullopt, std::nullopt, QStringLiteral("0 columns")},
        {0, {}, std::nullopt, false, QStringLiteral("0 columns")},
        {1, {false}, std::nullopt, std::nullopt, QStringLiteral("1 column · 1 action")},
        {3, {true, false}, QStringLiteral("position"), true,
         QStringLiteral("3 columns · 2 actions · drag to reorder by “position” · several rows")},
        {2, {}, std::nullopt, true, QStringLiteral("2 columns · several rows")},
    };
    for (const Case &each : cases) {
        FormObject object = list();
        if (each.columns >= 0) {
            QList<ListColumn> columns;
            for (qsizetype index = 0; index < each.columns; ++index)
                columns.append(column(QStringLiteral("c%1").arg(index)));
            object.settings.columns = columns;
        }
        QList<RowAction> actions;
        for (const bool inBar : each.actions)
            actions.append(action(inBar));
        // Without actions the field stays unset, so those cases cover an object that never had
        // any.
        if (!actions.isEmpty())
            object.settings.rowActions = actions;
        object.settings.reorderField = each.reorder;
        object.settings.allowsMultipleSelection = each.multiple;
        EXPECT_EQ(ListGroups::listSummary(object), each.summary);
    }
}

TEST(ListGroups, TheButtonsRowNeedsAnActionInTheBar)
{
    FormObject object = list();
    EXPECT_FALSE(ListGroups::hasBarActions(object));
    // An action outside the bar does not count: the list has one action and still needs no row of
    // buttons. Adding a second one that is in the bar turns the answer.
    object.settings.rowActions = QList<RowAction>{action(false)};
    EXPECT_FALSE(ListGroups::hasBarActions(object));
    object.settings.rowActions->append(action(true));
    EXPECT_TRUE(ListGroups::hasBarActions(object));
    // No edge has been stored yet, so this is the default; a stored edge takes its place below.
    EXPECT_EQ(ListGroups::shownEdge(object), RowActionEdge::bottom);
    object.settings.rowActionEdge = RowActionEdge::leading;
    EXPECT_EQ(ListGroups::shownEdge(object), RowActionEdge::leading);
    EXPECT_EQ(ListGroups::edgeHelp(RowActionEdge::trailing), QStringLiteral("Down the right, symbols only"));
}

TEST(ListGroups, TheSourcePickerOffersRelationshipsThenTablesAndRewritesOnlyTheSource)
{
    InspectorBench bench;
    const Schema &schema = bench.workspace->schema();
    // A copy, because its table is taken away at the end of the test and the workspace's form
    // should keep its own.
    FormDefinition form = bench.form();
    FormObject object = list();
    object.settings.rowActions = QList<RowAction>{action(true)};
    object.settings.emptyText = QStringLiteral("No orders yet");
    object.settings.columns = QList<ListColumn>{column(QStringLiteral("number"))};

    const QList<ValueGroups::Entry> entries = ListGroups::sourceEntries(form, schema);
    // Stops the test before the fixed positions below are read from a list that is too short.
    ASSERT_GE(entries.size(), 3);
    EXPECT_EQ(entries.at(0), (ValueGroups::Entry{QStringLiteral("Nothing"), QString()}));
    EXPECT_EQ(entries.at(1), (ValueGroups::Entry{QStringLiteral("orders — this record only"), QStringLiteral("rel:orders")}));
    EXPECT_TRUE(titles(entries).contains(QStringLiteral("Products — whole table")));
    // With neither a binding nor a table set, the tag is the one of the Nothing entry, and the
    // list cannot be configured until a source is chosen.
    EXPECT_EQ(ListGroups::sourceTag(object, form, schema), QString());
    EXPECT_EQ(ListGroups::explanation(object, form, schema),
              QStringLiteral("Choose what the list shows first, then the columns. A script can also fill it with "
                             "form.orderList.show(query)."));
    EXPECT_FALSE(ListGroups::canConfigure(object, form, schema));

    // Re-choosing the current source is no change at all, not even of the columns.
    EXPECT_FALSE(ListGroups::changesSource(QString(), object, form, schema));

    struct Case {
        QString tag;
        std::optional<QString> binding;
        std::optional<QString> listTable;
        QString explanation;
    };
    // The cases run on one object, each starting from the source the previous one left. Going from
    // Products to the orders relationship must therefore clear listTable, and going on to Nothing
    // must clear the binding, so the two are never set together.
    const QList<Case> cases{
        {QStringLiteral("table:Products"), std::nullopt, QStringLiteral("Products"), QStringLiteral("Every row of Products.")},
        {QStringLiteral("rel:orders"), QStringLiteral("orders"), std::nullopt,
         QStringLiteral("Only this record's rows, from Orders.")},
        {QString(), std::nullopt, std::nullopt, QString()},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.tag.toStdString());
        EXPECT_TRUE(ListGroups::changesSource(each.tag, object, form, schema));
        ListGroups::applySource(each.tag, object);
        EXPECT_EQ(object.binding, each.binding);
        EXPECT_EQ(object.settings.listTable, each.listTable);
        // Columns belong to the old source's table and are emptied with the change. The text for
        // an empty list and the row actions do not depend on it and must survive.
        EXPECT_EQ(object.settings.columns, QList<ListColumn>());
        EXPECT_EQ(object.settings.emptyText, QStringLiteral("No orders yet"));
        EXPECT_EQ(object.settings.rowActions->size(), 1);
        EXPECT_EQ(ListGroups::sourceTag(object, form, schema), each.tag);
        EXPECT_EQ(ListGroups::canConfigure(object, form, schema), !each.tag.isEmpty());
        // The text for Nothing was compared before the loop, so that case leaves its own empty and
        // is skipped here.
        if (!each.explanation.isEmpty()) {
            EXPECT_EQ(ListGroups::explanation(object, form, schema), each.explanation);
        }
        // Gives the list a column again, so the next round has something to empty and its check
        // means something.
        object.settings.columns = QList<ListColumn>{column(QStringLiteral("x"))};
    }

    // Without a table of its own the form offers Nothing and the tables only.
    form.boundTable.reset();
    for (const ValueGroups::Entry &entry : ListGroups::sourceEntries(form, schema))
        EXPECT_FALSE(entry.tag.startsWith(QStringLiteral("rel:"))) << entry.tag.toStdString();
}

TEST(ListGroups, TheRecordPickerStoresItsDefaultsAsAbsent)
{
    ObjectSettings settings;
    EXPECT_EQ(ListGroups::shownStyle(settings), RecordPickerStyle::automatic);
    EXPECT_TRUE(ListGroups::showsMenuLimit(settings));
    EXPECT_EQ(ListGroups::shownMenuLimit(settings), 50);
    EXPECT_EQ(ListGroups::menuLimitLabel(50), QStringLiteral("Menu up to 50 records"));
    EXPECT_EQ(titles(ListGroups::styleEntries()),
              (QStringList{QStringLiteral("Automatic"), QStringLiteral("Menu"), QStringLiteral("Search"),
                           QStringLiteral("Choose from a list")}));

    // Only a limit other than the default of 50 is stored: 55 is kept, and going back to 50 clears
    // the field.
    ListGroups::setMenuLimit(settings, 55);
    EXPECT_EQ(settings.menuLimit, 55);
    ListGroups::setMenuLimit(settings, 50);
    EXPECT_FALSE(settings.menuLimit);
    // Written past the setter to stand for a value outside the range. What is shown is held
    // between 5 and 500, so 2 reads as 5 and 900 as 500, while the stored number stays as it was.
    settings.menuLimit = 2;
    EXPECT_EQ(ListGroups::shownMenuLimit(settings), 5);
    settings.menuLimit = 900;
    EXPECT_EQ(ListGroups::shownMenuLimit(settings), 500);

    ListGroups::setStyle(settings, RecordPickerStyle::search);
    EXPECT_EQ(settings.pickerStyle, RecordPickerStyle(RecordPickerStyle::search));
    EXPECT_FALSE(ListGroups::showsMenuLimit(settings));
    ListGroups::setStyle(settings, RecordPickerStyle::automatic);
    EXPECT_FALSE(settings.pickerStyle);
    // Neither choosing search, which hides the limit, nor returning to automatic touches the
    // stored limit; it is still the 900 set above.
    EXPECT_EQ(settings.menuLimit, 900);

    EXPECT_EQ(ListGroups::openNote(settings), QStringLiteral("No way to open the chosen record from here."));
    ListGroups::setText(settings.openFormName, QStringLiteral("CustomerSheet"));
    EXPECT_EQ(ListGroups::openNote(settings), QStringLiteral("A button beside the field opens the chosen record."));
    ListGroups::setText(settings.openFormName, QString());
    EXPECT_FALSE(settings.openFormName);
    // A name that is present but empty still counts as having a button. That is why setText has to
    // clear the field for an empty text instead of storing it.
    settings.openFormName = QString();
    EXPECT_EQ(ListGroups::openNote(settings), QStringLiteral("A button beside the field opens the chosen record."));
}

TEST(ListGroups, TheRecordPickersTableDecidesItsFieldsAndForms)
{
    InspectorBench bench;
    const Schema &schema = bench.workspace->schema();
    FormDefinition orderSheet;
    orderSheet.name = QStringLiteral("OrderSheet");
    // Customers is set here just for the copies that follow; the order sheet itself moves to
    // Orders once they are made, and it is not added to the forms.
    orderSheet.boundTable = QStringLiteral("Customers");
    QMap<QString, FormDefinition> forms = bench.workspace->forms();
    FormDefinition zeta = orderSheet;
    zeta.name = QStringLiteral("Zeta");
    FormDefinition alpha = orderSheet;
    alpha.name = QStringLiteral("Alpha");
    FormDefinition products = orderSheet;
    products.name = QStringLiteral("ProductSheet");
    products.boundTable = QStringLiteral("Products");
    for (const FormDefinition &each : {zeta, alpha, products})
        forms.insert(each.name, each);
    orderSheet.boundTable = QStringLiteral("Orders");

    EXPECT_EQ(titles(ListGroups::tableChoices(schema)).first(), QStringLiteral("From the binding"));

    // The binding names the to-one relationship of the form's table.
    const FormObject bound = picker(QStringLiteral("customer"));
    // The binding is followed from the form's table: Orders has a relationship named customer,
    // which leads to Customers. Without a form, or with a form that has no table, there is nothing
    // to follow and no table is found.
    ASSERT_TRUE(ListGroups::pickerTable(bound, &orderSheet, schema));
    EXPECT_EQ(ListGroups::pickerTable(bound, &orderSheet, schema)->name, QStringLiteral("Customers"));
    EXPECT_FALSE(ListGroups::pickerTable(bound, nullptr, schema));
    FormDefinition unbound = orderSheet;
    unbound.boundTable.reset();
    EXPECT_FALSE(ListGroups::pickerTable(bound, &unbound, schema));

    // Forms are matched by the picker's table, not by the order sheet's own: Start and Alpha show
    // Customers and are offered, ProductSheet is not.
    const QStringList customerForms = ListGroups::formsShowingPickerTable(bound, &orderSheet, schema, forms);
    EXPECT_TRUE(customerForms.contains(QStringLiteral("Start")));
    EXPECT_FALSE(customerForms.contains(QStringLiteral("ProductSheet")));
    EXPECT_TRUE(std::is_sorted(customerForms.begin(), customerForms.end()));
    EXPECT_EQ(customerForms.first(), QStringLiteral("Alpha"));
    EXPECT_EQ(ListGroups::formChoices(bound, &orderSheet, schema, forms, QStringLiteral("No button")).first().title,
              QStringLiteral("No button"));

    // A chosen table takes precedence over the binding.
    FormObject chosen = bound;
    // The binding to customer stays in place, so finding Products shows that the chosen table
    // wins. The forms and fields offered change along with it.
    chosen.settings.choicesFromTable = QStringLiteral("Products");
    EXPECT_EQ(ListGroups::pickerTable(chosen, &orderSheet, schema)->name, QStringLiteral("Products"));
    EXPECT_EQ(ListGroups::formsShowingPickerTable(chosen, &orderSheet, schema, forms),
              QStringList{QStringLiteral("ProductSheet")});
    EXPECT_EQ(titles(ListGroups::fieldChoices(*ListGroups::pickerTable(chosen, &orderSheet, schema), QStringLiteral("None"))),
              (QStringList{QStringLiteral("None"), QStringLiteral("title")}));
    // A chosen table that the schema does not have gives no table at all. There is no return to
    // the binding, although customer would still lead to Customers, and so no forms are offered
    // either.
    chosen.settings.choicesFromTable = QStringLiteral("Gone");
    EXPECT_FALSE(ListGroups::pickerTable(chosen, &orderSheet, schema));
    EXPECT_TRUE(ListGroups::formsShowingPickerTable(chosen, &orderSheet, schema, forms).isEmpty());
}

} // namespace
} // namespace brevastol::test
