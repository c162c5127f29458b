/*
 * Lays out orders on pages and compares where the items land, what texts they show and what totals
 * and charts they carry. A test builds a definition from bands, hands it with the records to
 * layout(), which sorts and groups them itself, and reads the resulting pages as short strings of
 * id and position or text. Positions are measured inside the margins, not from the paper's edge.
 * Three page layouts are covered: continuous, label sheets and letters. The latter two print no
 * totals and give no page without records, whereas a continuous report still gives one.
 */
#include "LayoutTestSupport.h"
#include "Reports/Layout/PageBuilder.h"

#include <gtest/gtest.h>

using namespace brevastol;
using namespace brevastol::test;

namespace {

const QString pagedOrderTable = QStringLiteral("Order");

// The field shows the order's number, so its text tells which record was placed. This height is
// the object's own; the room on the page is taken by the height of the band.
ReportObject row(const QString &id = QStringLiteral("row"), double height = 10)
{
    return reportObject(id, ReportObjectKind::field, 0, height, QStringLiteral("number"));
}

ReportObject pageNumber(std::optional<QString> text = std::nullopt)
{
    return reportObject(QStringLiteral("page"), ReportObjectKind::pageNumber, 2, 10, std::nullopt, std::move(text));
}

class ReportPagesTest : public LayoutTest {
protected:
    QList<RecordPointer> orders(int count)
    {
        QList<RecordPointer> result;
        for (int i = 1; i <= count; ++i)
            result.append(order({{QStringLiteral("number"), integer(i)}}));
        return result;
    }
    QList<ReportLayoutEngine::Page> layout(const ReportDefinition &definition, const QList<RecordPointer> &records)
    {
        return engine(definition).layout(records);
    }
};

// The last member holds one string per expected page: its number, then id@top for each placed
// item, so "1: row@0 row@421" is page 1 with two rows.
struct BreakCase {
    const char *name;
    QList<ReportBand> bands;
    int records;
    QStringList pages;
};

} // namespace

// Pages here have 842 points, A4 in portrait without margins. A band goes on the current page when
// its top plus its height is at most 842, so 421 + 421 fits and a third band moves on; 400 + 400 +
// 42 fits, 400 + 400 + 50 does not.
TEST_F(ReportPagesTest, BandsBreakPagesWhereTheyNoLongerFit)
{
    // At 100 + 800 = 900 the detail band fits under this header on no page. It moves to page 2
    // once and is placed there all the same, running past the end, since further breaks would
    // never find room.
    const ReportBand header = reportBand(BandKind::pageHeader, 100, {reportObject(QStringLiteral("head"), ReportObjectKind::label)});
    const QList<BreakCase> cases{
        {"two halves fill a page exactly",
         {reportBand(BandKind::detail, 421, {row()})},
         3,
         {"1: row@0 row@421", "2: row@0"}},
        {"a band exactly as tall as the page stays",
         {reportBand(BandKind::detail, 842, {row()})},
         2,
         {"1: row@0", "2: row@0"}},
        {"a band taller than the page lands whole on the empty page, the next starts a page",
         {reportBand(BandKind::detail, 900, {row()})},
         2,
         {"1: row@0", "2: row@0"}},
        {"the page header repeats; a band too tall for the rest of page 1 goes to page 2",
         {header, reportBand(BandKind::detail, 800, {row()})},
         1,
         {"1: head@0", "2: head@0 row@100"}},
        {"a band of height 0 or without objects places nothing and takes no room",
         {reportBand(BandKind::groupHeader, 0, {reportObject(QStringLiteral("gh"), ReportObjectKind::label)}),
          reportBand(BandKind::detail, 400, {row()}),
          reportBand(BandKind::groupFooter, 500, {})},
         3,
         {"1: row@0 row@400", "2: row@0"}},
        {"a group footer that no longer fits opens the next page",
         {reportBand(BandKind::detail, 400, {row()}),
          reportBand(BandKind::groupFooter, 50, {reportObject(QStringLiteral("sum"), ReportObjectKind::aggregate, 0, 10, QStringLiteral("total"))})},
         2,
         {"1: row@0 row@400", "2: sum@0"}},
        {"a group footer that fits to the point stays at the page end",
         {reportBand(BandKind::detail, 400, {row()}),
          reportBand(BandKind::groupFooter, 42, {reportObject(QStringLiteral("sum"), ReportObjectKind::aggregate, 0, 10, QStringLiteral("total"))})},
         2,
         {"1: row@0 row@400 sum@800"}},
        {"only the first detail band is used",
         {reportBand(BandKind::detail, 10, {row(QStringLiteral("first"))}),
          reportBand(BandKind::detail, 10, {row(QStringLiteral("second"))})},
         2,
         {"1: first@0 first@10"}},
        {"object offsets add to the band's top",
         {reportBand(BandKind::detail, 30, {reportObject(QStringLiteral("a"), ReportObjectKind::label, 5),
                                            reportObject(QStringLiteral("b"), ReportObjectKind::label, 12)})},
         2,
         {"1: a@5 b@12 a@35 b@42"}},
    };
    for (const BreakCase &test : cases) {
        const auto pages = layout(reportOver(pagedOrderTable, test.bands), orders(test.records));
        EXPECT_EQ(pageSummary(pages), test.pages) << test.name;
    }
}

// Vertical room is the paper height less the first and third margins and the footer. The side
// margins of 20 play no part, and landscape A4 is 595 high: 595 − 72 − 30 = 493.
TEST_F(ReportPagesTest, UsableHeightLeavesRoomForMarginsAndAPageFooterWithObjects)
{
    ReportDefinition definition = reportOver(pagedOrderTable, {reportBand(BandKind::pageFooter, 30, {pageNumber()})});
    definition.orientation = Orientation::landscape;
    definition.margins = PageMargins(36, 20, 36, 20);
    EXPECT_EQ(PageBuilder(definition).usableHeight(), 595 - 36 - 36 - 30);

    // A footer reserves its height only when it has both objects and a height; without objects the
    // 30 points are given back to the page.
    definition.bands = {reportBand(BandKind::pageFooter, 30, {})};
    EXPECT_EQ(PageBuilder(definition).usableHeight(), 595 - 72);
    definition.bands = {reportBand(BandKind::pageFooter, 0, {pageNumber()})};
    EXPECT_EQ(PageBuilder(definition).usableHeight(), 595 - 72);
    definition.paper = PaperSize::letter;
    definition.orientation = Orientation::portrait;
    EXPECT_EQ(PageBuilder(definition).usableHeight(), 792 - 72);
}

// Header and rows take 20 + 3 × 200 = 620, and a fourth row would need 820 of the 712 available.
// Thirteen rows thus fill four pages and leave one row for the fifth.
TEST_F(ReportPagesTest, PageFooterSitsAtTheBottomOfEveryPageWithItsNumbers)
{
    ReportDefinition definition = reportOver(
        pagedOrderTable, {reportBand(BandKind::pageHeader, 20, {pageNumber(QStringLiteral("{page}/{pages}"))}),
                     reportBand(BandKind::detail, 200, {row()}),
                     reportBand(BandKind::pageFooter, 30,
                                {pageNumber(QStringLiteral("{page}/{pages}")),
                                 reportObject(QStringLiteral("note"), ReportObjectKind::label, 0, 10, std::nullopt,
                                              QStringLiteral("{page} stays"))})});
    definition.margins = PageMargins(40, 0, 60, 0);
    // 842 − 40 − 60 − 30 = 712 points: header and three rows of 200 per page.
    const auto pages = layout(definition, orders(13));
    // The total in {pages} is known only once the last band is placed, yet page 3 must say 3/5, so
    // that text has to be settled after the pages are broken.
    ASSERT_EQ(pages.size(), 5);
    // In the header as in the footer: a page number never shows its placeholders.
    EXPECT_EQ(textsOf(pages.at(2), QStringLiteral("page")), QStringList({"3/5", "3/5"}));
    // Placeholders belong to page number objects; a plain label prints the same text literally.
    EXPECT_EQ(textsOf(pages.at(2), QStringLiteral("note")), QStringList({"{page} stays"}));
    const ReportLayoutEngine::PlacedItem &footer = pages.at(4).items.at(pages.at(4).items.size() - 2);
    // The footer starts at the usable height, 712, however much room the single row above it
    // leaves free, and the object's offset of 2 makes it 714.
    EXPECT_EQ(footer.frame, QRectF(5, 842 - 40 - 60 - 30 + 2, 100, 10));
    EXPECT_EQ(pages.at(4).items.last().object->id, QStringLiteral("note"));
    for (qsizetype i = 0; i < pages.size(); ++i)
        EXPECT_EQ(pages.at(i).number, i + 1);
}

// There are no records for the detail band, but the page is still finished, so the footer and its
// numbering appear.
TEST_F(ReportPagesTest, NothingToPlaceStillGivesOnePageWithItsFooter)
{
    const ReportDefinition definition =
        reportOver(pagedOrderTable, {reportBand(BandKind::detail, 20, {row()}),
                                reportBand(BandKind::pageFooter, 30, {pageNumber()})});
    const auto pages = layout(definition, {});
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(pages.front().number, 1);
    EXPECT_EQ(textsOf(pages.front(), QStringLiteral("page")), QStringList({"Page 1 of 1"}));
    // Without a footer too: one empty page.
    EXPECT_EQ(pageSummary(layout(reportOver(pagedOrderTable, {}), {})), QStringList({"1: "}));
}

TEST_F(ReportPagesTest, GroupBandsSurroundEachGroupAndTheReportFooterEndsTheReport)
{
    ReportDefinition definition = reportOver(
        pagedOrderTable,
        {reportBand(BandKind::groupHeader, 20, {reportObject(QStringLiteral("gh"), ReportObjectKind::field, 0, 10, QStringLiteral("note"))}),
         reportBand(BandKind::detail, 20, {row()}),
         reportBand(BandKind::groupFooter, 20,
                    {reportObject(QStringLiteral("sum"), ReportObjectKind::aggregate, 0, 10, QStringLiteral("number"))}),
         reportBand(BandKind::reportFooter, 20,
                    {reportObject(QStringLiteral("all"), ReportObjectKind::aggregate, 0, 10, QStringLiteral("number"))})});
    definition.groupPath = QStringLiteral("note");
    // Numbers 1, 2, 4 and 8 give a different sum for each selection of records, so a total reveals
    // exactly which ones it added: 5.00 can only be 1 + 4.
    const QList<RecordPointer> records{
        order({{QStringLiteral("number"), integer(1)}, {QStringLiteral("note"), text(QStringLiteral("b"))}}),
        order({{QStringLiteral("number"), integer(2)}, {QStringLiteral("note"), text(QStringLiteral("a"))}}),
        order({{QStringLiteral("number"), integer(4)}, {QStringLiteral("note"), text(QStringLiteral("b"))}}),
        order({{QStringLiteral("number"), integer(8)}})};
    const auto pages = layout(definition, records);
    // Notes sort as a, b, then the order without one. A group header prints the first record's
    // value, empty for the last group, and the report footer comes after the last group footer.
    ASSERT_EQ(pages.size(), 1);
    QStringList texts;
    for (const auto &item : pages.front().items)
        texts.append(item.object->id + QLatin1Char('=') + item.text);
    // The number field has a scale of 2 in the shop data model.
    EXPECT_EQ(texts, QStringList({"gh=a", "row=2", "sum=2.00", "gh=b", "row=1", "row=4", "sum=5.00", "gh=",
                                  "row=8", "sum=8.00", "all=15.00"}));

    // Without a group path the group bands still appear once, around everything.
    definition.groupPath.reset();
    texts.clear();
    const auto plainPages = layout(definition, records);
    for (const auto &item : plainPages.front().items)
        texts.append(item.object->id + QLatin1Char('=') + item.text);
    // Records keep input order now, and the group header shows the note of the first, b. Group and
    // report footer add the same four numbers: 15.
    EXPECT_EQ(texts, QStringList({"gh=b", "row=1", "row=2", "row=4", "row=8", "sum=15.00", "all=15.00"}));
}

TEST_F(ReportPagesTest, TotalsPerGroupAndReport)
{
    // An empty function is passed on as such, to cover an aggregate that names none; it adds up
    // like sum.
    const auto aggregate = [](const char *id, const char *path, std::optional<AggregateFunction> function) {
        ReportObject object = reportObject(QString::fromUtf8(id), ReportObjectKind::aggregate, 0, 10, QString::fromUtf8(path));
        object.function = function;
        return object;
    };
    const QList<ReportObject> footerObjects{
        aggregate("sum", "total", AggregateFunction::sum),
        aggregate("count", "total", AggregateFunction::count),
        aggregate("average", "total", AggregateFunction::average),
        aggregate("noteAverage", "note", AggregateFunction::average),
        aggregate("noteCount", "note", AggregateFunction::count),
        aggregate("plain", "total", std::nullopt),
        aggregate("nowhere", "missing", AggregateFunction::sum),
        aggregate("nowhereAverage", "missing", AggregateFunction::average),
    };
    ReportDefinition definition = reportOver(
        pagedOrderTable, {reportBand(BandKind::detail, 10, {row()}),
                     reportBand(BandKind::groupFooter, 10, footerObjects),
                     reportBand(BandKind::reportFooter, 10, footerObjects)});
    definition.groupPath = QStringLiteral("number");
    const auto make = [&](qint64 number, std::optional<double> total, const char *note) {
        QHash<QString, SQLiteValue> values{{QStringLiteral("number"), integer(number)},
                                           {QStringLiteral("note"), text(QString::fromUtf8(note))}};
        if (total)
            values.insert(QStringLiteral("total"), real(*total));
        return order(values);
    };
    // Among the notes only "1" and "2" count as numbers. "two", "7 kg" and even " 7" with its
    // leading space are left out of the average.
    const QList<RecordPointer> records{make(1, 10, "1"), make(1, std::nullopt, "2"), make(1, 2.5, "two"),
                                       make(2, -4, "7 kg"), make(2, 1000, " 7")};
    const auto pages = layout(definition, records);
    ASSERT_EQ(pages.size(), 1);
    // The footers start at items 3, 13 and 21 of 29. Adding a record or a footer object above
    // moves these starts, and the lambda would then read the wrong items.
    const auto footerTexts = [&](qsizetype footerIndex) {
        // Items: group 1 (3 rows, 8 totals), group 2 (2 rows, 8 totals), report footer (8 totals).
        const qsizetype starts[] = {3, 3 + 8 + 2, 3 + 8 + 2 + 8};
        QStringList texts;
        for (qsizetype i = 0; i < 8; ++i) {
            const auto &item = pages.front().items.at(starts[footerIndex] + i);
            texts.append(item.object->id + QLatin1Char('=') + item.text);
        }
        return texts;
    };
    // Count takes in each record, with a value or not, hence 3; average divides by the values
    // found: (10 + 2.5) / 2 = 6.25. For the notes that is (1 + 2) / 2 = 1.50.
    EXPECT_EQ(footerTexts(0), QStringList({"sum=12.50", "count=3", "average=6.25", "noteAverage=1.50", "noteCount=3",
                                           "plain=12.50", "nowhere=0.00", "nowhereAverage="}));
    // No note in this group is a number, so the average is empty instead of dividing by zero,
    // while the count stays 2.
    EXPECT_EQ(footerTexts(1), QStringList({"sum=996.00", "count=2", "average=498.00", "noteAverage=", "noteCount=2",
                                           "plain=996.00", "nowhere=0.00", "nowhereAverage="}));
    // Four values make 1008.5 / 4 = 252.125, which prints as 252.12, so an exact half is not
    // rounded up here. Thousands are separated by a comma.
    EXPECT_EQ(footerTexts(2), QStringList({"sum=1,008.50", "count=5", "average=252.12", "noteAverage=1.50",
                                           "noteCount=5", "plain=1,008.50", "nowhere=0.00", "nowhereAverage="}));
}

// Totals are gathered while the detail band is gone through, whether or not it prints: with the
// band 3 + 4 = 7.00, without it 0.00 from the same records. An average without values is empty,
// not zero.
TEST_F(ReportPagesTest, FootersWithoutDetailRows)
{
    const ReportBand footer = reportBand(
        BandKind::reportFooter, 10,
        {reportObject(QStringLiteral("sum"), ReportObjectKind::aggregate, 0, 10, QStringLiteral("total")),
         [] {
             ReportObject object = reportObject(QStringLiteral("count"), ReportObjectKind::aggregate, 0, 10, QStringLiteral("total"));
             object.function = AggregateFunction::count;
             return object;
         }(),
         [] {
             ReportObject object = reportObject(QStringLiteral("average"), ReportObjectKind::aggregate, 0, 10, QStringLiteral("total"));
             object.function = AggregateFunction::average;
             return object;
         }(),
         reportObject(QStringLiteral("field"), ReportObjectKind::field, 0, 10, QStringLiteral("note")),
         reportObject(QStringLiteral("merge"), ReportObjectKind::mergeText, 0, 10, std::nullopt, QStringLiteral("Dear {note}"))});
    // Only the first record has a note. A field or merged text in the report footer that shows n
    // is therefore reading the first record, not the last.
    const QList<RecordPointer> records{order({{QStringLiteral("total"), real(3)}, {QStringLiteral("note"), text(QStringLiteral("n"))}}),
                                       order({{QStringLiteral("total"), real(4)}})};
    const auto texts = [&](const QList<ReportBand> &bands, const QList<RecordPointer> &over) {
        QStringList result;
        const auto pages = layout(reportOver(pagedOrderTable, bands), over);
        for (const auto &item : pages.front().items)
            result.append(item.object->id + QLatin1Char('=') + item.text);
        return result;
    };
    // A detail band without objects prints no rows but still adds up.
    EXPECT_EQ(texts({reportBand(BandKind::detail, 10, {}), footer}, records),
              QStringList({"sum=7.00", "count=2", "average=3.50", "field=n", "merge=Dear n"}));
    // Without a detail band nothing is added.
    EXPECT_EQ(texts({footer}, records), QStringList({"sum=0.00", "count=0", "average=", "field=n", "merge=Dear n"}));
    // No records: the footer has no record, so fields are empty and merged texts unchanged.
    EXPECT_EQ(texts({reportBand(BandKind::detail, 10, {row()}), footer}, {}),
              QStringList({"sum=0.00", "count=0", "average=", "field=", "merge=Dear {note}"}));
}

TEST_F(ReportPagesTest, ChartsInFootersSummariseTheirRecords)
{
    // No function or value is set, so the chart counts the records of each note, as its caption
    // says.
    ReportObject chart = reportObject(QStringLiteral("chart"), ReportObjectKind::chart, 0, 100);
    chart.categoryPath = QStringLiteral("note");
    ReportDefinition definition = reportOver(
        pagedOrderTable, {reportBand(BandKind::detail, 10, {row(), chart}), reportBand(BandKind::groupFooter, 100, {chart}),
                     reportBand(BandKind::reportFooter, 100, {chart})});
    definition.groupPath = QStringLiteral("number");
    const QList<RecordPointer> records{
        order({{QStringLiteral("number"), integer(1)}, {QStringLiteral("note"), text(QStringLiteral("x"))}}),
        order({{QStringLiteral("number"), integer(1)}, {QStringLiteral("note"), text(QStringLiteral("y"))}}),
        order({{QStringLiteral("number"), integer(2)}, {QStringLiteral("note"), text(QStringLiteral("x"))}})};
    const auto pages = layout(definition, records);
    ASSERT_EQ(pages.size(), 1);
    QStringList charts;
    for (const auto &item : pages.front().items) {
        if (item.object->kind != ReportObjectKind::chart)
            continue;
        EXPECT_EQ(item.text, QString());
        // Each placed chart object carries chart data here, even one in a detail row, where it has
        // no slices. The assertion stops the test before an absent value is read.
        ASSERT_TRUE(item.chart.has_value());
        QStringList slices;
        for (const auto &slice : item.chart->slices)
            slices.append(slice.label + QLatin1Char(':') + QString::number(slice.value));
        charts.append(slices.join(QLatin1Char(' ')));
    }
    // Detail rows chart no records; group footers their group; the report footer all.
    EXPECT_EQ(charts, QStringList({"", "", "x:1 y:1", "", "x:1", "x:2 y:1"}));
    // Index 1 is the chart of the first detail row, right after its row object: empty of slices
    // but still captioned.
    EXPECT_EQ(pages.front().items.at(1).chart->caption, QStringLiteral("Number of records by note"));
}

// A page header in a continuous report reads no record, so the field keeps its designed text
// although the order has a note, and {note} is not replaced. Letters behave differently: there the
// header shows values of the page's record.
TEST_F(ReportPagesTest, PageHeaderObjectsKeepTheirDesignedTexts)
{
    ReportObject picture = reportObject(QStringLiteral("logo"), ReportObjectKind::image);
    picture.assetName = QStringLiteral("logo.png");
    ReportBand header = reportBand(
        BandKind::pageHeader, 30,
        {reportObject(QStringLiteral("field"), ReportObjectKind::field, 0, 10, QStringLiteral("note"), QStringLiteral("designed")),
         reportObject(QStringLiteral("merge"), ReportObjectKind::mergeText, 0, 10, std::nullopt, QStringLiteral("{note}")),
         pageNumber(), picture});
    // The band's style id is handed on to its items; the detail row, from a band without a style,
    // has none.
    header.styleID = QUuid::createUuid();
    const auto pages = layout(reportOver(pagedOrderTable, {header, reportBand(BandKind::detail, 10, {row()})}),
                              {order({{QStringLiteral("note"), text(QStringLiteral("n"))}})});
    ASSERT_EQ(pages.size(), 1);
    const auto &items = pages.front().items;
    ASSERT_EQ(items.size(), 5);
    EXPECT_EQ(items.at(0).text, QStringLiteral("designed"));
    EXPECT_EQ(items.at(1).text, QStringLiteral("{note}"));
    // A page number shows its number on every page, in the header too.
    EXPECT_EQ(items.at(2).text, QStringLiteral("Page 1 of 1"));
    EXPECT_EQ(items.at(3).imageAsset, QStringLiteral("logo.png"));
    EXPECT_EQ(items.at(3).bandStyleID, header.styleID);
    EXPECT_FALSE(items.at(4).bandStyleID.has_value());
}

// Cell positions step by 80 across and 45 down, width or height plus gap. Order 5 has index 4, row
// 1, column 1, so it lands at 5 + 80 = 85 and 45.
TEST_F(ReportPagesTest, LabelSheetsFillCellsRowByRow)
{
    // The band height of 500 has no effect on labels, although a cell is only 40 high: the grid
    // alone sets the steps.
    ReportDefinition definition = reportOver(pagedOrderTable, {reportBand(BandKind::detail, 500, {row()})});
    definition.setPageLayout(ReportPageLayout::makeLabels(LabelGrid(3, 2, 70, 40, 10, 5)));
    const auto frames = [&](const QList<ReportLayoutEngine::Page> &pages) {
        QStringList lines;
        for (const auto &page : pages) {
            QStringList cells;
            for (const auto &item : page.items)
                cells.append(item.text + QLatin1Char('@') + QString::number(item.frame.x()) + QLatin1Char(',')
                             + QString::number(item.frame.y()));
            lines.append(QString::number(page.number) + QStringLiteral(": ") + cells.join(QLatin1Char(' ')));
        }
        return lines;
    };
    // Object offset (5, 0) within each 70 × 40 cell, gaps 10 and 5.
    EXPECT_EQ(frames(layout(definition, orders(7))),
              QStringList({"1: 1@5,0 2@85,0 3@165,0 4@5,45 5@85,45 6@165,45", "2: 7@5,0"}));
    // Six orders fill the sheet exactly and must not open an empty second one.
    EXPECT_EQ(layout(definition, orders(6)).size(), 1);
    EXPECT_TRUE(layout(definition, {}).isEmpty());

    // A hand-edited grid without columns or rows has one of each.
    LabelGrid broken(1, 1, 70, 40, 10, 5);
    // The constructor would raise these counts to 1, so they are set afterwards, and the layout
    // has to do the raising itself. One cell per sheet puts two orders on two pages.
    broken.columns = 0;
    broken.rows = -3;
    definition.setPageLayout(ReportPageLayout::makeLabels(broken));
    EXPECT_EQ(frames(layout(definition, orders(2))), QStringList({"1: 1@5,0", "2: 2@5,0"}));

    // No detail objects, or no detail band: no pages.
    definition.bands = {reportBand(BandKind::detail, 40, {})};
    EXPECT_TRUE(layout(definition, orders(3)).isEmpty());
    definition.bands = {reportBand(BandKind::pageHeader, 40, {row()})};
    EXPECT_TRUE(layout(definition, orders(3)).isEmpty());
}

TEST_F(ReportPagesTest, LabelsAndLettersComeInReportOrderWithoutTotalsOrCharts)
{
    ReportObject chart = reportObject(QStringLiteral("chart"), ReportObjectKind::chart);
    chart.categoryPath = QStringLiteral("note");
    ReportDefinition definition = reportOver(
        pagedOrderTable, {reportBand(BandKind::detail, 20,
                                {row(), chart, reportObject(QStringLiteral("sum"), ReportObjectKind::aggregate, 0, 10, QStringLiteral("number")),
                                 pageNumber()})});
    definition.sorts = {ReportSort(QStringLiteral("s"), QStringLiteral("number"), true)};
    // Five cells hold the three labels on one sheet, while letters take a page each; apart from
    // the page numbers both expect the same.
    for (const ReportPageLayout &pageLayout : {ReportPageLayout::makeLabels(LabelGrid(1, 5, 100, 20, 0, 0)),
                                               ReportPageLayout::makeLetter()}) {
        definition.setPageLayout(pageLayout);
        const auto pages = layout(definition, orders(3));
        ASSERT_FALSE(pages.isEmpty());
        EXPECT_EQ(textsOf(pages, QStringLiteral("row")), QStringList({"3", "2", "1"}));
        EXPECT_EQ(textsOf(pages, QStringLiteral("sum")), QStringList({"", "", ""}));
        // Page numbers count sheets, not labels: three labels on a single sheet all say Page 1 of
        // 1.
        const QStringList numbers = pageLayout.kind() == ReportPageLayout::letter
                                        ? QStringList({"Page 1 of 3", "Page 2 of 3", "Page 3 of 3"})
                                        : QStringList(3, QStringLiteral("Page 1 of 1"));
        EXPECT_EQ(textsOf(pages, QStringLiteral("page")), numbers);
        // Chart objects get no chart data here, unlike in continuous detail rows, where an empty
        // chart is attached.
        for (const auto &page : pages) {
            for (const auto &item : page.items)
                EXPECT_FALSE(item.chart.has_value());
        }
    }
}

// The detail starts below the header at 40, so the body lies at 40 + 3 = 43. Its height of 2000
// neither breaks the page nor pushes the footer, whose object sits at 712 + 4 = 716.
TEST_F(ReportPagesTest, LettersGiveEachRecordItsOwnPage)
{
    ReportDefinition definition = reportOver(
        pagedOrderTable,
        {reportBand(BandKind::pageHeader, 40, {reportObject(QStringLiteral("head"), ReportObjectKind::field, 0, 10, QStringLiteral("number"))}),
         reportBand(BandKind::detail, 2000,
                    {reportObject(QStringLiteral("body"), ReportObjectKind::mergeText, 3, 10, std::nullopt, QStringLiteral("Dear {note},"))}),
         reportBand(BandKind::pageFooter, 30, {reportObject(QStringLiteral("foot"), ReportObjectKind::barcode, 4, 10, QStringLiteral("number"))})});
    definition.margins = PageMargins(50, 50, 50, 50);
    definition.setPageLayout(ReportPageLayout::makeLetter());
    // The second note is an empty text, and {note} is replaced by it, leaving "Dear ,". The
    // placeholder does not stay behind.
    const QList<RecordPointer> records{
        order({{QStringLiteral("number"), integer(1)}, {QStringLiteral("note"), text(QStringLiteral("Ann"))}}),
        order({{QStringLiteral("number"), integer(2)}, {QStringLiteral("note"), text(QString())}}),
        order({{QStringLiteral("number"), integer(3)}, {QStringLiteral("note"), text(QStringLiteral("Cy"))}})};
    const auto pages = layout(definition, records);
    ASSERT_EQ(pages.size(), 3);
    // The footer's top is 842 − 50 − 50 − 30 = 712; the tall detail is placed whole.
    EXPECT_EQ(pageSummary(pages), QStringList({"1: head@0 body@43 foot@716", "2: head@0 body@43 foot@716",
                                               "3: head@0 body@43 foot@716"}));
    EXPECT_EQ(textsOf(pages, QStringLiteral("body")), QStringList({"Dear Ann,", "Dear ,", "Dear Cy,"}));
    // In letters the header and footer read the record of their page, so a field and a barcode
    // there show 1, 2, 3.
    EXPECT_EQ(textsOf(pages, QStringLiteral("head")), QStringList({"1", "2", "3"}));
    EXPECT_EQ(textsOf(pages, QStringLiteral("foot")), QStringList({"1", "2", "3"}));

    // A header with height but no objects, or objects but no height: the detail starts at 0.
    definition.bands[0] = reportBand(BandKind::pageHeader, 40, {});
    EXPECT_EQ(pageSummary(layout(definition, records.mid(0, 1))), QStringList({"1: body@3 foot@716"}));
    definition.bands[0] = reportBand(BandKind::pageHeader, 0, {reportObject(QStringLiteral("head"), ReportObjectKind::label)});
    EXPECT_EQ(pageSummary(layout(definition, records.mid(0, 1))), QStringList({"1: body@3 foot@716"}));

    // No record means no letter, and without a detail band there is no letter body, so neither
    // gives a page although header or footer objects exist.
    EXPECT_TRUE(layout(definition, {}).isEmpty());
    definition.bands = {reportBand(BandKind::pageHeader, 40, {row()})};
    EXPECT_TRUE(layout(definition, records).isEmpty());
}
