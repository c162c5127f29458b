/*
 * Checks where a chart's figures come from: a script's list set on the window, a table of its own,
 * or the records related to the form's record. SetUp saves three lines on one order and one on
 * another, so whole-table and related results differ. Each test edits the shared chart description
 * and then calls data, which builds a fresh window from it; a setting changed after that call has
 * no effect on figures already returned.
 */
#include "ControlsFixture.h"

#include "Forms/Controls/FormChartData.h"

namespace brevastol::test {
namespace {

class FormChartDataTest : public ControlsTest {
protected:
    void SetUp() override
    {
        // Must come first, because session() below needs the runtime.
        openRuntime();
        chart = formObject(QStringLiteral("chart"), FormObjectKind::chart);
        chart.settings.categoryPath = QStringLiteral("product");
        chart.text = QStringLiteral("Lines");
        order = session().create(QStringLiteral("Order"));
        session().save(order);
        line(order, QStringLiteral("Paint"), 2);
        line(order, QStringLiteral("Brush"), 1);
        line(order, QStringLiteral("Paint"), 4);
        // The second order is still new here and is saved inside line. Its Roller line shows up
        // only when a chart covers the whole table.
        line(session().create(QStringLiteral("Order")), QStringLiteral("Roller"), 8);
    }

    void line(const RecordPointer &of, const QString &product, double amount)
    {
        // The line stores its order's id, so the order is saved before the line that points to it.
        if (of->isNew)
            session().save(of);
        RecordPointer record = session().create(QStringLiteral("Line"));
        record->setStoredValue(SQLiteValue::text(product), QStringLiteral("product"));
        record->setStoredValue(SQLiteValue::real(amount), QStringLiteral("amount"));
        record->setStoredValue(idValue(of->id()), QStringLiteral("orderId"));
        session().save(record);
    }

    ChartData data(const RecordPointer &record)
    {
        FormInstance window(formWith({chart}, QStringLiteral("Order")), record);
        // An unset series leaves the window without figures of its own, while an empty list is
        // still handed over and counts as figures.
        if (series)
            window.setChartSeries(chart.name, series);
        return FormChartData::chartData(chart, window, session());
    }

    static QList<ChartData::Slice> slices(std::initializer_list<std::pair<const char *, double>> list)
    {
        QList<ChartData::Slice> result;
        for (const auto &[label, value] : list)
            result.append({QString::fromUtf8(label), value});
        return result;
    }

    FormObject chart;
    RecordPointer order;
    std::optional<QList<ChartData::Slice>> series;
};

TEST_F(FormChartDataTest, AScriptsFiguresWinOverEveryRecord)
{
    chart.settings.chartKind = ChartKind::pie;
    // With this table set, counting the four saved lines would be possible, so the check shows
    // that the script's list is preferred to them.
    chart.settings.listTable = QStringLiteral("Line");
    series = slices({{"North", 3}, {"South", 5}});
    const ChartData figures = data(order);
    EXPECT_EQ(figures.kind, ChartKind::pie);
    EXPECT_EQ(figures.slices, *series);
    EXPECT_EQ(figures.caption, QStringLiteral("Lines"));
    EXPECT_FALSE(figures.problem);
    EXPECT_EQ(figures.valueType, FieldType::decimal);
    // Set but empty, unlike std::nullopt: falling back to the table here would give slices for the
    // saved lines.
    series = QList<ChartData::Slice>{};
    EXPECT_TRUE(data(order).slices.isEmpty()) << "an empty list stays the chart's figures";
}

TEST_F(FormChartDataTest, AChartWithItsOwnTableCoversTheWholeTable)
{
    chart.settings.listTable = QStringLiteral("Line");
    chart.settings.function = AggregateFunction::sum;
    chart.binding = QStringLiteral("amount");
    // No record is passed, since a chart with its own table does not depend on one.
    QList<ChartData::Slice> got = data(RecordPointer()).slices;
    // Sorted by label so that the check does not rest on the order in which groups come back.
    std::sort(got.begin(), got.end(), [](const auto &a, const auto &b) { return a.label < b.label; });
    // Paint is 2 + 4 = 6 from the first order, and Roller's 8 comes from the second.
    EXPECT_EQ(got, slices({{"Brush", 1}, {"Paint", 6}, {"Roller", 8}}));
}

TEST_F(FormChartDataTest, AChartWithoutATableCoversTheRecordsRelatedToTheFormsRecord)
{
    // Counting, through the relationship that the binding names first.
    chart.binding = QStringLiteral("lines.amount");
    // Two Paint lines and one Brush line give 2 and 1; the amounts play no part. Roller is absent
    // because it belongs to the other order.
    EXPECT_EQ(data(order).slices, slices({{"Paint", 2}, {"Brush", 1}}));
    chart.binding = QStringLiteral(".lines");
    EXPECT_EQ(data(order).slices, slices({{"Paint", 2}, {"Brush", 1}}));
    // The relationship named outright wins over the binding.
    chart.binding = QStringLiteral("amount");
    // With the relationship given here, the binding is free to name the field to add up, so Paint
    // becomes 2 + 4 = 6.
    chart.settings.choicesFromTable = QStringLiteral("lines");
    chart.settings.function = AggregateFunction::sum;
    EXPECT_EQ(data(order).slices, slices({{"Paint", 6}, {"Brush", 1}}));
}

TEST_F(FormChartDataTest, NoRecordOrNoRelationshipMeansNoRecords)
{
    chart.binding = QStringLiteral("lines");
    FormInstance empty(formWith({chart}, QStringLiteral("Order")));
    EXPECT_TRUE(FormChartData::chartRecords(chart, empty, session()).isEmpty());
    chart.binding = QStringLiteral("nothing");
    FormInstance shown(formWith({chart}, QStringLiteral("Order")), order);
    EXPECT_TRUE(FormChartData::chartRecords(chart, shown, session()).isEmpty());
    // Only separators, so there is no first name to look up as a relationship.
    chart.binding = QStringLiteral("...");
    EXPECT_TRUE(FormChartData::chartRecords(chart, shown, session()).isEmpty());
    EXPECT_TRUE(data(order).slices.isEmpty());
    EXPECT_FALSE(data(order).problem) << "no records is no problem: the view says there is nothing to chart";
}

TEST_F(FormChartDataTest, TheBuildersComplaintsComeBackAsTheProblem)
{
    chart.settings.listTable = QStringLiteral("Line");
    chart.settings.categoryPath.reset();
    EXPECT_EQ(data(order).problem, QStringLiteral("This chart has no grouping field."));
    chart.settings.categoryPath = QStringLiteral("product");
    chart.settings.function = AggregateFunction::sum;
    // No binding is set in this test, so a sum has no field to work on, although the grouping
    // field is back.
    EXPECT_EQ(data(order).problem,
              QStringLiteral("Sum needs a field to add up. Choose one, or switch the chart to Count."));
}

} // namespace
} // namespace brevastol::test
