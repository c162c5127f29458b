// The Chart group: what "Records from", "Grouped by" and "Field to add up" store; and the
// group on screen.

#include "KindSettingsTestSupport.h"
#include "inspector/ChartGroup.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace brevastol;
using namespace brevastol::test;

// Covers what the chart settings store and what the controls show for them. The rule tests work on
// bare settings and objects, where leaving something at its default or clearing it must remove the
// value and not store an empty one. The view test then makes the same choices in the inspector and
// reads the object back, looking controls up again after edits because the group gains and loses a
// field with the chosen value.
TEST(ChartGroupRules, TheRecordOnShowAndAnEmptyGroupingStoreNothing)
{
    ObjectSettings settings;
    // Columns and a count are only what is displayed for unset settings; asking for them writes
    // nothing.
    EXPECT_EQ(ChartGroup::shapeShown(settings), ChartKind::column);
    EXPECT_EQ(ChartGroup::valueShown(settings), AggregateFunction::count);
    const QStringList tables{QStringLiteral("Customers"), QStringLiteral("Orders")};
    // Index 0 is the record on show, so a table sits one place later than in the list: Orders is
    // at 1 there and at 2 in the menu.
    EXPECT_EQ(ChartGroup::recordsFromIndex(settings, tables), 0);
    ChartGroup::setRecordsFrom(settings, QStringLiteral("Orders"));
    EXPECT_EQ(settings.listTable, QStringLiteral("Orders"));
    EXPECT_EQ(ChartGroup::recordsFromIndex(settings, tables), 2);
    settings.listTable = QStringLiteral("Orders_Products");
    // A stored table that is not on offer has no index at all. Answering 0 would wrongly claim
    // that the record on show was chosen.
    EXPECT_EQ(ChartGroup::recordsFromIndex(settings, tables), std::nullopt);
    ChartGroup::setRecordsFrom(settings, std::nullopt);
    EXPECT_FALSE(settings.listTable);

    ChartGroup::setGroupedBy(settings, QStringLiteral("region"));
    EXPECT_EQ(settings.categoryPath, QStringLiteral("region"));
    // Blanks are kept as typed and not trimmed; only a truly empty text removes the grouping.
    ChartGroup::setGroupedBy(settings, QStringLiteral("  "));
    EXPECT_EQ(settings.categoryPath, QStringLiteral("  "));
    ChartGroup::setGroupedBy(settings, QString());
    EXPECT_FALSE(settings.categoryPath);

    // This takes the whole object and not just its settings, because the field to add up is kept
    // in the object's binding.
    FormObject object;
    ChartGroup::setFieldToAddUp(object, QStringLiteral("total"));
    EXPECT_EQ(object.binding, QStringLiteral("total"));
    ChartGroup::setFieldToAddUp(object, QString());
    EXPECT_FALSE(object.binding);
}

TEST(ChartGroupRules, OnlySumsAndAveragesAddUpAField)
{
    // An unset function behaves like a count, which needs no field.
    const std::pair<std::optional<AggregateFunction>, bool> cases[] = {
        {std::nullopt, false}, {AggregateFunction::count, false}, {AggregateFunction::sum, true}, {AggregateFunction::average, true}};
    for (const auto &[function, shows] : cases) {
        ObjectSettings settings;
        settings.function = function;
        EXPECT_EQ(ChartGroup::showsFieldToAddUp(settings), shows);
    }
}

TEST(ChartGroupView, ARingOfCountsGroupedByRegion)
{
    KindInspector bench(kindObject(QStringLiteral("c"), QStringLiteral("sales"), FormObjectKind::chart), QStringLiteral("c"));
    auto *shape = bench.find<QComboBox>(QStringLiteral("shape"));
    auto *records = bench.find<QComboBox>(QStringLiteral("recordsFrom"));
    ASSERT_TRUE(shape && records);
    EXPECT_EQ(shape->currentText(), QStringLiteral("Columns"));
    EXPECT_EQ(records->currentText(), QStringLiteral("The record on show"));
    // The default value is a count, so the control for the field does not exist yet.
    EXPECT_FALSE(bench.find<QLineEdit>(QStringLiteral("fieldToAddUp")));

    const int ring = shape->findData(QStringLiteral("donut"));
    emit shape->activated(ring);
    const int orders = records->findData(QStringLiteral("Orders"));
    // Rules out both a missing entry, -1, and the record on show at 0.
    ASSERT_GT(orders, 0);
    emit records->activated(orders);
    auto *groupedBy = bench.find<QLineEdit>(QStringLiteral("groupedBy"));
    QTest::keyClicks(groupedBy, QStringLiteral("region"));
    const FormObject chart = bench.object();
    EXPECT_EQ(chart.settings.chartKind, ChartKind::donut);
    EXPECT_EQ(chart.settings.listTable, QStringLiteral("Orders"));
    EXPECT_EQ(chart.settings.categoryPath, QStringLiteral("region"));
    // "Count" has been on display all along but was never chosen, so it must not have been stored
    // by the other edits.
    EXPECT_FALSE(chart.settings.function);
    EXPECT_EQ(bench.find<QComboBox>(QStringLiteral("shape"))->currentText(), QStringLiteral("Ring"));

    auto *value = bench.find<QComboBox>(QStringLiteral("value"));
    // Choosing a sum is what brings up the field, so it can be looked up only after this.
    emit value->activated(value->findData(QStringLiteral("sum")));
    auto *field = bench.find<QLineEdit>(QStringLiteral("fieldToAddUp"));
    ASSERT_TRUE(field);
    QTest::keyClicks(field, QStringLiteral("total"));
    EXPECT_EQ(bench.object().binding, QStringLiteral("total"));
    grabKindGroup(bench.inspector.get(), QStringLiteral("chart-group"));
    value = bench.find<QComboBox>(QStringLiteral("value"));
    emit value->activated(value->findData(QStringLiteral("count")));
    EXPECT_FALSE(bench.find<QLineEdit>(QStringLiteral("fieldToAddUp")));
    // Going back to a count takes the control away but keeps the binding, so returning to a sum
    // would find "total" again.
    EXPECT_EQ(bench.object().binding, QStringLiteral("total"));
}
