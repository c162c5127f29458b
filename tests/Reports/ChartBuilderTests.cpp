/*
 * Checks how records, or rows that the database groups, become the labelled slices of a chart.
 * Plain record lists, queries and report objects all go through ChartBuilder::build, and the
 * result is a ChartData whose slices, caption, value type and optional problem are compared. The
 * fixture's session supplies the tables, and small helpers make requests and orders, and flatten
 * slices into one string. Set-up mistakes are expected to return bare data, while a refusal by a
 * pie or ring keeps the caption. Several cases feed two mistakes at once, so they also pin the
 * order in which build looks for them.
 */
#include "LayoutTestSupport.h"
#include "Reports/Charts/ChartBuilder.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

using namespace brevastol;
using namespace brevastol::test;

namespace {

using Request = ChartBuilder::Request;

// Both paths stay optional all the way into the request, so a test can tell a path that was never
// given from one that is empty. The default caption is not empty, so a result that dropped it can
// be told from one that kept it.
Request request(ChartKind kind, AggregateFunction function, std::optional<QString> category,
                std::optional<QString> value = std::nullopt, const QString &caption = QStringLiteral("Caption"))
{
    Request result;
    result.kind = kind;
    result.function = function;
    result.categoryPath = std::move(category);
    result.valuePath = std::move(value);
    result.caption = caption;
    return result;
}

// Joins the slices as label=value pairs, so one comparison covers labels, values and order.
// QString::number writes a double with six significant digits by default: 10.0 reads as 10 and
// 1003.5 stays whole, but a difference beyond the sixth digit would go unnoticed here.
QString series(const ChartData &data)
{
    QStringList slices;
    for (const ChartData::Slice &slice : data.slices)
        slices.append(slice.label + QLatin1Char('=') + QString::number(slice.value));
    return slices.join(QLatin1Char(' '));
}

class ChartBuilderTest : public LayoutTest {
protected:
    // An argument left out adds no key at all, whereas QString() still stores an empty text. The
    // grouping test needs both inputs to show that they land in the same slice.
    RecordPointer sale(std::optional<QString> note, std::optional<SQLiteValue> total = std::nullopt,
                       std::optional<qint64> number = std::nullopt)
    {
        QHash<QString, SQLiteValue> values;
        if (note)
            values.insert(QStringLiteral("note"), text(*note));
        if (total)
            values.insert(QStringLiteral("total"), *total);
        if (number)
            values.insert(QStringLiteral("number"), integer(*number));
        return order(values);
    }
};

} // namespace

TEST(ChartDataTest, DerivedValuesAndTheExample)
{
    ChartData data;
    // Without slices the extremes have no element to come from and must still read as 0.
    EXPECT_EQ(data.total(), 0);
    EXPECT_EQ(data.smallest(), 0);
    EXPECT_EQ(data.largest(), 0);
    EXPECT_EQ(data.baseline(), 0);
    data.slices = {{QStringLiteral("a"), 4}, {QStringLiteral("b"), 9}, {QStringLiteral("c"), 2}};
    EXPECT_EQ(data.total(), 15);
    EXPECT_EQ(data.smallest(), 2);
    EXPECT_EQ(data.largest(), 9);
    // The baseline stays at 0 although the smallest slice is 2. It only leaves zero when a value
    // lies below it, as the -3 appended next does.
    EXPECT_EQ(data.baseline(), 0);
    data.slices.append({QStringLiteral("d"), -3});
    EXPECT_EQ(data.baseline(), -3);

    const ChartData example = ChartData::example(ChartKind::pie, QStringLiteral("Sales"));
    EXPECT_EQ(example.kind, ChartKind::pie);
    EXPECT_EQ(example.caption, QStringLiteral("Sales"));
    // The sample values add up to 100, so each one is also its own percentage in a pie.
    EXPECT_EQ(series(example), QStringLiteral("North=42 South=28 East=19 West=11"));
    EXPECT_EQ(example.valueType, FieldType::integer);
    EXPECT_FALSE(example.problem.has_value());
}

TEST(ChartKindTest, NamesAndSymbols)
{
    // One string per kind also fixes the order of allCases(). The last field is p for kinds that
    // show shares of a whole; those are the kinds that refuse negative or all-zero data in the
    // builder tests below.
    QStringList described;
    for (const ChartKind kind : ChartKind::allCases())
        described.append(kind.rawValue() + QLatin1Char('|') + kind.displayName() + QLatin1Char('|') + kind.symbol()
                         + QLatin1Char('|') + (kind.isProportional() ? QLatin1Char('p') : QLatin1Char('-')));
    EXPECT_EQ(described, QStringList({"column|Columns|chart.bar.fill|-", "bar|Bars|chart.bar.xaxis|-",
                                      "line|Line|chart.line.uptrend.xyaxis|-", "pie|Pie|chart.pie.fill|p",
                                      "donut|Ring|circle.circle|p"}));
}

TEST_F(ChartBuilderTest, SetUpProblemsComeBeforeAnyGrouping)
{
    const QList<RecordPointer> records{sale(QStringLiteral("a"), real(1))};
    // A problem of nullopt means that the build must succeed. The records are part of the case
    // because an empty list changes which check answers first.
    struct ProblemCase {
        Request request;
        QList<RecordPointer> records;
        std::optional<QString> problem;
    };
    const QString noGrouping = QStringLiteral("This chart has no grouping field.");
    // A missing path and an empty one must give the same sentence, for the category as for the
    // value. The average row has no records and still reports its missing value field, so that
    // check runs before the empty list ends the build. The order is therefore category, presence
    // of a value path, empty list, and last the type of the value field.
    const QList<ProblemCase> cases{
        {request(ChartKind::column, AggregateFunction::count, std::nullopt), records, noGrouping},
        {request(ChartKind::column, AggregateFunction::sum, QString(), QStringLiteral("total")), records, noGrouping},
        {request(ChartKind::bar, AggregateFunction::sum, QStringLiteral("note")), records,
         QStringLiteral("Sum needs a field to add up. Choose one, or switch the chart to Count.")},
        {request(ChartKind::bar, AggregateFunction::average, QStringLiteral("note"), QString()), {},
         QStringLiteral("Average needs a field to add up. Choose one, or switch the chart to Count.")},
        {request(ChartKind::line, AggregateFunction::average, QStringLiteral("note"), QStringLiteral("note")), records,
         QString::fromUtf8("\u201Cnote\u201D is Text and cannot be added up. Choose a number field, or switch the chart to Count.")},
        {request(ChartKind::line, AggregateFunction::sum, QStringLiteral("note"), QStringLiteral("placedAt")), records,
         QString::fromUtf8("\u201CplacedAt\u201D is Timestamp and cannot be added up. Choose a number field, or switch the chart to Count.")},
        // An empty list is checked before the value field.
        {request(ChartKind::line, AggregateFunction::average, QStringLiteral("note"), QStringLiteral("note")), {}, std::nullopt},
        // The same set-up as a count builds; a value path that names nothing is no problem.
        {request(ChartKind::line, AggregateFunction::count, QStringLiteral("note"), QStringLiteral("note")), records, std::nullopt},
        {request(ChartKind::line, AggregateFunction::sum, QStringLiteral("note"), QStringLiteral("nothing")), records, std::nullopt},
    };
    for (const ProblemCase &test : cases) {
        // The session is passed along with the records because the type named in a sentence, such
        // as Text for note, comes from the table's fields and not from the stored values.
        const ChartData data = ChartBuilder::build(test.request, test.records, *session);
        EXPECT_EQ(data.problem, test.problem) << test.problem.value_or(QStringLiteral("none")).toStdString();
        EXPECT_EQ(data.kind, test.request.kind);
        if (test.problem) {
            // A set-up problem returns data that was never filled: even the caption is missing and
            // the value type is still decimal. Only the kind is carried over, so the caller still
            // knows which chart failed.
            EXPECT_TRUE(data.slices.isEmpty());
            EXPECT_EQ(data.caption, QString());
            EXPECT_EQ(data.valueType, FieldType::decimal);
        } else {
            EXPECT_EQ(data.caption, QStringLiteral("Caption"));
        }
    }
    // Without records: no slices, no problem, the caption, decimal values.
    const ChartData empty = ChartBuilder::build(request(ChartKind::pie, AggregateFunction::count, QStringLiteral("note")),
                                                QList<RecordPointer>(), *session);
    // A pie without records is no all-zero pie: it gets no refusal, just an empty list of slices.
    EXPECT_TRUE(empty.slices.isEmpty());
    EXPECT_EQ(empty.valueType, FieldType::decimal);
}

TEST_F(ChartBuilderTest, RecordsGroupBySliceLabelInOrderOfFirstAppearance)
{
    // The numbers 1 to 5 follow the order of the records, so a sum over number shows which records
    // met in a slice. The third record repeats A after B, which would break a grouping that merged
    // neighbours only.
    const QList<RecordPointer> records{sale(QStringLiteral("A"), real(10), 1), sale(QStringLiteral("B"), real(-2), 2),
                                       sale(QStringLiteral("A"), std::nullopt, 3), sale(std::nullopt, real(4), 4),
                                       sale(QString(), real(1), 5)};
    const auto build = [&](AggregateFunction function, std::optional<QString> value) {
        return ChartBuilder::build(request(ChartKind::column, function, QStringLiteral("note"), value), records, *session);
    };
    ChartData data = build(AggregateFunction::count, std::nullopt);
    // A missing note and an empty one both read as the em dash and share a slice.
    EXPECT_EQ(series(data), QString::fromUtf8("A=2 B=1 \u2014=2"));
    // A count is a whole number whatever the fields hold, so its type does not depend on a value
    // path.
    EXPECT_EQ(data.valueType, FieldType::integer);
    EXPECT_EQ(data.caption, QStringLiteral("Caption"));

    data = build(AggregateFunction::sum, QStringLiteral("total"));
    // The missing total of the third record adds nothing to A, and the em dash slice adds 4 and 1.
    // B keeps its negative sum, which a column chart may show.
    EXPECT_EQ(series(data), QString::fromUtf8("A=10 B=-2 \u2014=5"));
    EXPECT_EQ(data.valueType, FieldType::decimal);
    // The average counts only records with a number: 10 and a missing total average to 10.
    data = build(AggregateFunction::average, QStringLiteral("total"));
    // The em dash slice has two numbers, so (4 + 1) / 2 = 2.5. Dividing A by its two records
    // instead of its one number would give 5.
    EXPECT_EQ(series(data), QString::fromUtf8("A=10 B=-2 \u2014=2.5"));
    data = build(AggregateFunction::sum, QStringLiteral("number"));
    // A collects 1 + 3, B has 2 and the em dash 4 + 5. The value type now follows the field, which
    // holds integers.
    EXPECT_EQ(series(data), QString::fromUtf8("A=4 B=2 \u2014=9"));
    EXPECT_EQ(data.valueType, FieldType::integer);
    // A value path that names no field reads nothing and gives decimal values.
    data = build(AggregateFunction::sum, QStringLiteral("nothing"));
    // Slices come from the category alone, so they stay, at 0, even when not one number was read
    // for them.
    EXPECT_EQ(series(data), QString::fromUtf8("A=0 B=0 \u2014=0"));
    EXPECT_EQ(data.valueType, FieldType::decimal);
}

TEST_F(ChartBuilderTest, TextNumbersCountOnlyWhenTheWholeTextIsOne)
{
    // Customers x hold numbers as texts in their city: 3.5 + 0 + 0 + 1000.
    const QList<RecordPointer> records{
        customer({{QStringLiteral("name"), text(QStringLiteral("x"))}, {QStringLiteral("city"), text(QStringLiteral("3.5"))}}),
        customer({{QStringLiteral("name"), text(QStringLiteral("x"))}, {QStringLiteral("city"), text(QStringLiteral("3,5"))}}),
        customer({{QStringLiteral("name"), text(QStringLiteral("x"))}, {QStringLiteral("city"), text(QStringLiteral(" 7"))}}),
        customer({{QStringLiteral("name"), text(QStringLiteral("x"))}, {QStringLiteral("city"), text(QStringLiteral("1e3"))}}),
        customer({{QStringLiteral("name"), text(QStringLiteral("y"))}, {QStringLiteral("credit"), integer(-1250)},
                  {QStringLiteral("born"), text(QStringLiteral("2001-02-03"))}}),
    };
    ChartData data = ChartBuilder::build(
        request(ChartKind::column, AggregateFunction::sum, QStringLiteral("name"), QStringLiteral("credit")), records, *session);
    // Credit is stored in hundredths: -1250 becomes -12.5 in the chart. The four x customers have
    // no credit and share one slice at 0.
    EXPECT_EQ(series(data), QStringLiteral("x=0 y=-12.5"));
    EXPECT_EQ(data.valueType, FieldType::amount);

    // The value field is checked from the first record's table only: led by an order,
    // which has no city, the customers' city texts are read as numbers.
    QList<RecordPointer> mixed{order({{QStringLiteral("note"), text(QStringLiteral("o"))}, {QStringLiteral("number"), integer(2)}})};
    // The order has to come first. With a customer in front, city would be recognised as a text
    // field and the build would stop with a problem before it read a value.
    mixed += records;
    data = ChartBuilder::build(request(ChartKind::column, AggregateFunction::sum, QStringLiteral("name"), QStringLiteral("city")),
                               mixed, *session);
    // The order has no name and opens the em dash slice at 0; its number of 2 is not read, since
    // city is the value field. A decimal comma and a leading blank each spoil the whole text, so
    // 3,5 and 7 add nothing, while the exponent form 1e3 is accepted as 1000.
    EXPECT_EQ(series(data), QString::fromUtf8("\u2014=0 x=1003.5 y=0"));
}

TEST_F(ChartBuilderTest, ProportionalKindsRefuseNegativeAndAllZeroData)
{
    const QList<RecordPointer> negative{sale(QStringLiteral("a"), real(5)), sale(QStringLiteral("b"), real(-1))};
    // One total is a stored 0 and the other is missing. Both end as a slice of 0, so together they
    // count as all-zero data.
    const QList<RecordPointer> zero{sale(QStringLiteral("a"), real(0)), sale(QStringLiteral("b"))};
    const auto build = [&](ChartKind kind, const QList<RecordPointer> &records) {
        return ChartBuilder::build(request(kind, AggregateFunction::sum, QStringLiteral("note"), QStringLiteral("total")),
                                   records, *session);
    };
    ChartData data = build(ChartKind::pie, negative);
    // One negative slice is enough for the refusal, although the values still add up to 4.
    EXPECT_EQ(data.problem, QStringLiteral("A pie cannot show negative values. Use columns for this."));
    EXPECT_TRUE(data.slices.isEmpty());
    // Unlike a set-up problem, this refusal comes after the grouping, so the caption is already
    // filled in while the slices are taken out again.
    EXPECT_EQ(data.caption, QStringLiteral("Caption"));
    EXPECT_EQ(build(ChartKind::donut, negative).problem,
              QStringLiteral("A ring cannot show negative values. Use columns for this."));
    // The same records are accepted by a kind that measures from a zero line, so the refusal
    // depends on the kind and not on the data alone.
    EXPECT_EQ(series(build(ChartKind::column, negative)), QStringLiteral("a=5 b=-1"));

    data = build(ChartKind::donut, zero);
    EXPECT_EQ(data.problem, QStringLiteral("Every value here is zero, so there are no slices to draw."));
    EXPECT_TRUE(data.slices.isEmpty());
    EXPECT_EQ(data.caption, QStringLiteral("Caption"));
    // A line can run flat along zero, so all-zero data is no problem here and both slices remain.
    EXPECT_FALSE(build(ChartKind::line, zero).problem.has_value());
    EXPECT_EQ(series(build(ChartKind::line, zero)), QStringLiteral("a=0 b=0"));
}

TEST_F(ChartBuilderTest, ReportObjectsMakeTheirRequest)
{
    // The optional members are what the report object holds; the expected ones show what the
    // request makes of them once the defaults are in.
    struct ObjectCase {
        std::optional<ChartKind> kind;
        std::optional<AggregateFunction> function;
        std::optional<QString> text;
        std::optional<QString> binding;
        std::optional<QString> category;
        ChartKind expectedKind;
        AggregateFunction expectedFunction;
        const char *caption;
    };
    // A missing kind becomes column and a missing function becomes count. A missing or empty text
    // is replaced by a sentence made from the function and the paths, while a text such as Mine is
    // taken as it is. Count leaves the value path out of its sentence, so x does not appear.
    // Missing paths go in as empty text, which gives two blanks in a row and one at the end.
    const QList<ObjectCase> cases{
        {std::nullopt, std::nullopt, std::nullopt, std::nullopt, QStringLiteral("region"), ChartKind::column,
         AggregateFunction::count, "Number of records by region"},
        {ChartKind::pie, AggregateFunction::sum, QString(), QStringLiteral("total"), QStringLiteral("region"), ChartKind::pie,
         AggregateFunction::sum, "Sum of total by region"},
        {ChartKind::bar, AggregateFunction::average, std::nullopt, QStringLiteral("price"), QStringLiteral("customer.city"),
         ChartKind::bar, AggregateFunction::average, "Average price by customer.city"},
        {std::nullopt, AggregateFunction::count, std::nullopt, QStringLiteral("x"), QStringLiteral("status"), ChartKind::column,
         AggregateFunction::count, "Number of records by status"},
        {std::nullopt, AggregateFunction::sum, std::nullopt, std::nullopt, std::nullopt, ChartKind::column,
         AggregateFunction::sum, "Sum of  by "},
        {ChartKind::line, std::nullopt, QStringLiteral("Mine"), std::nullopt, std::nullopt, ChartKind::line,
         AggregateFunction::count, "Mine"},
    };
    for (const ObjectCase &test : cases) {
        ReportObject object = reportObject(QStringLiteral("c"), ReportObjectKind::chart, 0, 10, test.binding, test.text);
        object.chartKind = test.kind;
        object.function = test.function;
        object.categoryPath = test.category;
        const Request made = ChartBuilder::request(object);
        EXPECT_EQ(made.kind, test.expectedKind) << test.caption;
        EXPECT_EQ(made.function, test.expectedFunction) << test.caption;
        EXPECT_EQ(made.caption, QString::fromUtf8(test.caption));
        // The paths are handed over untouched, also when missing or of no use to a count. Judging
        // them is left to build, which has a sentence for each mistake.
        EXPECT_EQ(made.categoryPath, test.category);
        EXPECT_EQ(made.valuePath, test.binding);
    }

    // This object has no kind, function or text of its own, so the build from an object must apply
    // the same defaults as the request: two records that share a note count as one slice of 2.
    ReportObject object = reportObject(QStringLiteral("c"), ReportObjectKind::chart);
    object.categoryPath = QStringLiteral("note");
    const ChartData data = ChartBuilder::build(object, {sale(QStringLiteral("a")), sale(QStringLiteral("a"))}, *session);
    EXPECT_EQ(series(data), QStringLiteral("a=2"));
    EXPECT_EQ(data.caption, QStringLiteral("Number of records by note"));
    EXPECT_EQ(data.valueType, FieldType::integer);
}

TEST_F(ChartBuilderTest, QueryBuildsLetTheDatabaseGroup)
{
    SQLiteConnection &connection = session->connection();
    const QUuid north = insertRow(connection, QStringLiteral("Region"), {{QStringLiteral("name"), text(QStringLiteral("North"))}});
    const QUuid south = insertRow(connection, QStringLiteral("Region"), {{QStringLiteral("name"), text(QStringLiteral("South"))}});
    // A null region or a null city leaves the column out of the inserted row, so the row has no
    // value there, rather than an empty text.
    const auto add = [&](const char *name, qint64 credit, const QUuid &region, const char *city) {
        QHash<QString, SQLiteValue> values{{QStringLiteral("name"), text(QString::fromUtf8(name))},
                                           {QStringLiteral("credit"), integer(credit)}};
        if (!region.isNull())
            values.insert(QStringLiteral("regionId"), idValue(region));
        if (city)
            values.insert(QStringLiteral("city"), text(QString::fromUtf8(city)));
        insertRow(connection, QStringLiteral("Customer"), values);
    };
    add("a", 1000, north, "Oslo");
    add("b", 250, south, "Bergen");
    add("c", -500, north, "Oslo");
    // This row without a city makes the slice that is expected under the em dash.
    add("d", 300, QUuid(), nullptr);
    const Query all(QStringLiteral("Customer"));
    const QString table = QStringLiteral("Customer");

    ChartData data = ChartBuilder::build(request(ChartKind::column, AggregateFunction::sum, QStringLiteral("city"),
                                                 QStringLiteral("credit")),
                                         table, all, *session);
    // Ascending by the stored category, no value first; amounts in major units.
    EXPECT_EQ(series(data), QString::fromUtf8("\u2014=3 Bergen=2.5 Oslo=5"));
    EXPECT_EQ(data.valueType, FieldType::amount);
    EXPECT_FALSE(data.problem.has_value());

    data = ChartBuilder::build(request(ChartKind::bar, AggregateFunction::count, QStringLiteral("city")), table,
                               all.limited(1).ordered(QStringLiteral("name"), true), *session);
    // All four customers are counted despite the limit of 1, and the slices keep their order by
    // city. The query's limit and its sort order must not reach the grouping, or the chart would
    // show only part of the table.
    EXPECT_EQ(series(data), QString::fromUtf8("\u2014=1 Bergen=1 Oslo=2"));
    EXPECT_EQ(data.valueType, FieldType::integer);

    data = ChartBuilder::build(request(ChartKind::pie, AggregateFunction::average, QStringLiteral("city"),
                                       QStringLiteral("credit")),
                               table, all, *session);
    // Oslo averages (1000 - 500) / 2 = 250, or 2.5. The pie accepts this although one row is
    // negative, because the check looks at the finished slices and not at single rows.
    EXPECT_EQ(series(data), QString::fromUtf8("\u2014=3 Bergen=2.5 Oslo=2.5"));

    data = ChartBuilder::build(request(ChartKind::pie, AggregateFunction::sum, QStringLiteral("city"),
                                       QStringLiteral("credit")),
                               table, all.adding(QueryCondition::comparison(QStringLiteral("name"), QueryOperator::equals, QVariant(QStringLiteral("c")))),
                               *session);
    // The condition leaves only the row with -500, so Oslo itself turns negative. This also shows
    // that conditions are applied before the grouping, unlike the limit above.
    EXPECT_EQ(data.problem, QStringLiteral("A pie cannot show negative values. Use columns for this."));

    data = ChartBuilder::build(request(ChartKind::donut, AggregateFunction::count, QStringLiteral("city")), table,
                               all.adding(QueryCondition::comparison(QStringLiteral("name"), QueryOperator::equals, QVariant(QStringLiteral("zz")))),
                               *session);
    // A filter that matches no row gives an empty chart, just as an empty list of records does,
    // and not the sentence about zeros.
    EXPECT_FALSE(data.problem.has_value());
    EXPECT_TRUE(data.slices.isEmpty());

    // The session's own sentences become the problem.
    data = ChartBuilder::build(request(ChartKind::column, AggregateFunction::count, QStringLiteral("name")),
                               QStringLiteral("Nowhere"), Query(QStringLiteral("Nowhere")), *session);
    // ASSERT ends the test here when there is no problem, because the next line reads through the
    // optional. Only the table's name is looked for there, so the wording of the session may
    // change.
    ASSERT_TRUE(data.problem.has_value());
    EXPECT_TRUE(data.problem->contains(QStringLiteral("Nowhere"))) << data.problem->toStdString();
    EXPECT_TRUE(data.slices.isEmpty());
    EXPECT_EQ(data.caption, QString());
    EXPECT_EQ(data.valueType, FieldType::decimal);

    data = ChartBuilder::build(request(ChartKind::column, AggregateFunction::count, QStringLiteral("photo")), table, all,
                               *session);
    // A count needs no numbers, yet it still needs a category that can be grouped, and file
    // content is turned down before any slice is made.
    EXPECT_EQ(data.problem, QString::fromUtf8("\u201Cphoto\u201D holds file content, which cannot group anything."));
}

TEST_F(ChartBuilderTest, NonFiniteNumbersAreNoNumbersAndAnOverflowIsAProblem)
{
    // Not-a-number and infinities are no numbers: the average of A is its one 4.
    const double inf = std::numeric_limits<double>::infinity();
    const QList<RecordPointer> records{sale(QStringLiteral("A"), real(4)), sale(QStringLiteral("A"), real(std::nan(""))),
                                       sale(QStringLiteral("A"), real(inf)), sale(QStringLiteral("B"), real(-inf))};
    // Count is expected to give 3 for A because it counts records, whatever their total holds. B
    // has no usable number left, so its sum and its average both fall back to 0 instead of
    // dividing by zero.
    for (const auto &[function, expected] : {std::pair{AggregateFunction::average, "A=4 B=0"},
                                             std::pair{AggregateFunction::sum, "A=4 B=0"},
                                             std::pair{AggregateFunction::count, "A=3 B=1"}}) {
        const ChartData data = ChartBuilder::build(
            request(ChartKind::column, function, QStringLiteral("note"), QStringLiteral("total")), records, *session);
        EXPECT_EQ(series(data), QString::fromUtf8(expected));
        EXPECT_FALSE(data.problem.has_value());
    }

    // Each value fits a double, but their sum of 3.4e308 is beyond its largest value of about
    // 1.8e308 and becomes infinite. Leaving out non-finite input is therefore not enough; the sums
    // have to be checked as well.
    const QList<RecordPointer> huge{sale(QStringLiteral("a"), real(1.7e308)), sale(QStringLiteral("a"), real(1.7e308))};
    const ChartData data = ChartBuilder::build(
        request(ChartKind::column, AggregateFunction::sum, QStringLiteral("note"), QStringLiteral("total")), huge, *session);
    EXPECT_TRUE(data.slices.isEmpty());
    // The renderer is expected to show this same sentence when it is handed an infinite slice
    // directly.
    EXPECT_EQ(data.problem, QStringLiteral("These values are too large to chart."));
}
