/*
 * Checks how tables, forms and reports are sorted into titled groups, from plain values alone,
 * with no workspace or window. The grouping functions take the items, a map from item name to
 * folder, for forms and reports also the table names in schema order, and the arrangement wanted.
 * Helpers build the items and the expected groups, and whole groups are compared, so title, table,
 * rows and symbol have to agree together. Rows and folders come in plain code order, capitals
 * before small letters, whatever order the input had.
 */
#include "FormModel/FormDefinition.h"
#include "Reports/ReportDefinition.h"
#include "Schema/Table.h"
#include "navigator/NavigatorGroup.h"

#include <gtest/gtest.h>

namespace brevastol::test {
namespace {

using Grouping = NavigatorGrouping;

// The id is made from the name, so "Parts" becomes "t.Parts". A label can be absent or an empty
// string; the colour test uses both and expects both under Unmarked.
Table labelled(const QString &name, const std::optional<QString> &label)
{
    Table table;
    table.id = QStringLiteral("t.") + name;
    table.name = name;
    table.colorLabel = label;
    return table;
}

// Keys are form names and values the tables they are bound to. An absent table and an empty name
// are passed on as they are, so a test can tell whether the grouping treats them alike.
QMap<QString, FormDefinition> formsAbout(const QMap<QString, std::optional<QString>> &tables)
{
    QMap<QString, FormDefinition> forms;
    for (auto it = tables.cbegin(); it != tables.cend(); ++it) {
        FormDefinition form;
        form.name = it.key();
        form.boundTable = it.value();
        forms.insert(it.key(), form);
    }
    return forms;
}

// The table is the second member of NavigatorGroup but the last argument here, so that groups
// without one can leave it out.
NavigatorGroup grouped(const QString &title, const QStringList &names, const QString &symbol,
                       const std::optional<QString> &table = std::nullopt)
{
    return {title, table, names, symbol};
}

TEST(NavigatorGroup, TablesByColourFollowTheSixColoursThenOtherLabelsThenUnmarked)
{
    const QList<Table> tables = {labelled(QStringLiteral("Parts"), QStringLiteral("pink")),
                                 labelled(QStringLiteral("customers"), std::nullopt),
                                 labelled(QStringLiteral("Orders"), QStringLiteral("blue")),
                                 labelled(QStringLiteral("Invoices"), QStringLiteral("BLUE")),
                                 labelled(QStringLiteral("Stock"), QStringLiteral("dark red")),
                                 labelled(QStringLiteral("Notes"), QString()),
                                 labelled(QStringLiteral("Teams"), QStringLiteral("teal"))};
    // Case does not matter when labels are matched: "blue" and "BLUE" share one group. "teal" is
    // one of the six and stays ahead of "Dark Red" and "Pink", which are not and go by name.
    // Titles take a capital on each word, and the empty label of Notes counts as none.
    const QList<NavigatorGroup> expected = {
        grouped(QStringLiteral("Blue"), {QStringLiteral("Invoices"), QStringLiteral("Orders")},
                QStringLiteral("paintpalette")),
        grouped(QStringLiteral("Teal"), {QStringLiteral("Teams")}, QStringLiteral("paintpalette")),
        grouped(QStringLiteral("Dark Red"), {QStringLiteral("Stock")}, QStringLiteral("paintpalette")),
        grouped(QStringLiteral("Pink"), {QStringLiteral("Parts")}, QStringLiteral("paintpalette")),
        grouped(QStringLiteral("Unmarked"), {QStringLiteral("Notes"), QStringLiteral("customers")},
                QStringLiteral("questionmark.folder")),
    };
    EXPECT_EQ(NavigatorGroup::tableGroups(tables, {}, Grouping::byColor), expected);
}

TEST(NavigatorGroup, FlatIsOneUntitledGroupEvenWhenEmpty)
{
    const QList<Table> tables = {labelled(QStringLiteral("apple"), std::nullopt),
                                 labelled(QStringLiteral("Zebra"), std::nullopt)};
    EXPECT_EQ(NavigatorGroup::tableGroups(tables, {}, Grouping::flat),
              QList<NavigatorGroup>{grouped(QString(), {QStringLiteral("Zebra"), QStringLiteral("apple")},
                                            QStringLiteral("folder"))});
    // Flat answers with one group even with nothing in it; the other arrangements give an empty
    // list when there are no items.
    EXPECT_EQ(NavigatorGroup::formGroups({}, {}, {}, Grouping::flat),
              QList<NavigatorGroup>{grouped(QString(), {}, QStringLiteral("folder"))});
    for (const Grouping grouping : {Grouping::byTable, Grouping::byFolder, Grouping::byColor}) {
        EXPECT_TRUE(NavigatorGroup::tableGroups({}, {}, grouping).isEmpty());
        EXPECT_TRUE(NavigatorGroup::reportGroups({}, {}, {}, grouping).isEmpty());
    }
}

TEST(NavigatorGroup, FoldersAreKeptAsWrittenAndSortedPlainly)
{
    const QList<Table> tables = {labelled(QStringLiteral("A"), std::nullopt), labelled(QStringLiteral("B"), std::nullopt),
                                 labelled(QStringLiteral("C"), std::nullopt), labelled(QStringLiteral("D"), std::nullopt),
                                 labelled(QStringLiteral("E"), std::nullopt)};
    // E has no folder, and "Gone" names no table, so its folder "Old" must not turn into a group.
    const QMap<QString, QString> folders = {{QStringLiteral("A"), QStringLiteral("archive")},
                                            {QStringLiteral("B"), QStringLiteral("Archive")},
                                            {QStringLiteral("C"), QStringLiteral("Zeta")},
                                            {QStringLiteral("D"), QStringLiteral("Unfiled")},
                                            {QStringLiteral("Gone"), QStringLiteral("Old")}};
    // Two groups are titled Unfiled: a folder that really has that name, sorted among the others,
    // and the rest without a folder, which comes last. The symbol tells them apart, so a title
    // alone is no unique key.
    const QList<NavigatorGroup> expected = {
        grouped(QStringLiteral("Archive"), {QStringLiteral("B")}, QStringLiteral("folder")),
        grouped(QStringLiteral("Unfiled"), {QStringLiteral("D")}, QStringLiteral("folder")),
        grouped(QStringLiteral("Zeta"), {QStringLiteral("C")}, QStringLiteral("folder")),
        grouped(QStringLiteral("archive"), {QStringLiteral("A")}, QStringLiteral("folder")),
        grouped(QStringLiteral("Unfiled"), {QStringLiteral("E")}, QStringLiteral("questionmark.folder")),
    };
    EXPECT_EQ(NavigatorGroup::tableGroups(tables, folders, Grouping::byFolder), expected);
    EXPECT_EQ(NavigatorGroup::tableGroups(tables, {}, Grouping::byFolder),
              QList<NavigatorGroup>{grouped(QStringLiteral("Unfiled"),
                                            {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                                             QStringLiteral("D"), QStringLiteral("E")},
                                            QStringLiteral("questionmark.folder"))});
    // Not offered for tables, but taken as folders with the table set and the table symbol.
    const QList<NavigatorGroup> byTable = NavigatorGroup::tableGroups(tables, folders, Grouping::byTable);
    ASSERT_FALSE(byTable.isEmpty());
    EXPECT_EQ(byTable.first(),
              grouped(QStringLiteral("Archive"), {QStringLiteral("B")}, QStringLiteral("tablecells"),
                      QStringLiteral("Archive")));
}

TEST(NavigatorGroup, FormsByTableFollowTheSchemaThenOtherTablesThenNoTable)
{
    const QMap<QString, FormDefinition> forms =
        formsAbout({{QStringLiteral("PersonCard"), QStringLiteral("people")},
                    {QStringLiteral("Bill"), QStringLiteral("invoices")},
                    {QStringLiteral("Archive"), QStringLiteral("zombies")},
                    {QStringLiteral("Aside"), QStringLiteral("attic")},
                    {QStringLiteral("About"), std::nullopt},
                    {QStringLiteral("Blank"), QString()}});
    // Schema order wins over the alphabet, so people stands before invoices, and "empty" gets no
    // group because no form is bound to it. The attic and zombies tables are not in the schema and
    // follow by name. About has no table and Blank an empty one; both end in the last group.
    const QList<NavigatorGroup> expected = {
        grouped(QStringLiteral("people"), {QStringLiteral("PersonCard")}, QStringLiteral("tablecells"),
                QStringLiteral("people")),
        grouped(QStringLiteral("invoices"), {QStringLiteral("Bill")}, QStringLiteral("tablecells"),
                QStringLiteral("invoices")),
        grouped(QStringLiteral("attic"), {QStringLiteral("Aside")}, QStringLiteral("tablecells"),
                QStringLiteral("attic")),
        grouped(QStringLiteral("zombies"), {QStringLiteral("Archive")}, QStringLiteral("tablecells"),
                QStringLiteral("zombies")),
        grouped(QStringLiteral("Not about a table"), {QStringLiteral("About"), QStringLiteral("Blank")},
                QStringLiteral("questionmark.folder")),
    };
    EXPECT_EQ(NavigatorGroup::formGroups(forms, {}, {QStringLiteral("people"), QStringLiteral("invoices"),
                                                     QStringLiteral("empty")},
                                         Grouping::byTable),
              expected);
    // Forms under the colour grouping, which the view does not offer, go by folder.
    const QList<NavigatorGroup> byColor =
        NavigatorGroup::formGroups(forms, {{QStringLiteral("Bill"), QStringLiteral("Money")}}, {}, Grouping::byColor);
    // Money holds Bill; the other five forms have no folder and share the second group. The size
    // is asserted because first() needs a list with something in it.
    ASSERT_EQ(byColor.size(), 2);
    EXPECT_EQ(byColor.first(), grouped(QStringLiteral("Money"), {QStringLiteral("Bill")}, QStringLiteral("paintpalette")));
}

TEST(NavigatorGroup, ReportsWithAnEmptyTableAreAboutNoTable)
{
    QMap<QString, ReportDefinition> reports;
    // The pairs are written out in full because a loop over a braced list needs elements of one
    // type it can deduce.
    for (const auto &[name, table] : {std::pair{QStringLiteral("Everyone"), QStringLiteral("people")},
                                      std::pair{QStringLiteral("Loose"), QString()}}) {
        ReportDefinition report;
        report.name = name;
        report.table = table;
        reports.insert(name, report);
    }
    // An empty table name must lead to the group at the end, not to a group with an empty title.
    EXPECT_EQ(NavigatorGroup::reportGroups(reports, {}, {QStringLiteral("people")}, Grouping::byTable),
              (QList<NavigatorGroup>{grouped(QStringLiteral("people"), {QStringLiteral("Everyone")},
                                             QStringLiteral("tablecells"), QStringLiteral("people")),
                                     grouped(QStringLiteral("Not about a table"), {QStringLiteral("Loose")},
                                             QStringLiteral("questionmark.folder"))}));
}

} // namespace
} // namespace brevastol::test
