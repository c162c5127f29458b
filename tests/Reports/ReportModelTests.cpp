/*
 * Pins down the plain value side of reports: names and order of the enumerations, page arithmetic,
 * default bands, sort order, label grids, and which style an object ends up with. Nothing is laid
 * out and no records are involved. Tests that need a whole definition start from plainReport() and
 * change its fields directly, so derived values such as contentSize() or effectiveSorts() must
 * follow the fields as they are at the moment of the call. The default band set is handed out by
 * reference, and one test asks for it from several threads at once.
 */
#include "Schema/AggregateFunction.h"
#include "Reports/BandKind.h"
#include "Schema/ChartKind.h"
#include "Reports/Layout/LabelGrid.h"
#include "Reports/Layout/Orientation.h"
#include "Reports/Layout/PaperSize.h"
#include "Reports/ReportDefinition.h"
#include "Reports/ReportObjectKind.h"
#include "FormModel/Look/StyleSheet.h"

#include <QSet>
#include <gtest/gtest.h>
#include <limits>
#include <thread>

using namespace brevastol;

namespace {

// Leaves title and bands unset, so the constructor's defaults apply: the name becomes the title
// and the default bands are filled in.
ReportDefinition plainReport()
{
    return ReportDefinition(QStringLiteral("Invoices"), QStringLiteral("Invoice"), std::nullopt, PaperSize::a4,
                            Orientation::portrait, PageMargins(48, 48, 48, 48), ReportPageLayout::makeContinuous(),
                            std::nullopt, {}, std::nullopt);
}

ReportObject someObject(ReportObjectKind kind)
{
    ReportObject object;
    object.id = newReportItemId();
    object.name = kind.rawValue();
    object.kind = kind;
    return object;
}

} // namespace

// Each list is compared as a whole, so an added, renamed or moved case fails here as well as a
// changed display text.
TEST(ReportDefinitionModel, EnumerationsKeepTheirRawValuesAndOrder)
{
    QStringList papers, orientations, bands, objects, functions;
    for (const PaperSize value : PaperSize::allCases())
        papers << value.rawValue() + QLatin1Char('=') + value.displayName();
    for (const Orientation value : Orientation::allCases())
        orientations << value.rawValue() + QLatin1Char('=') + value.displayName();
    for (const BandKind value : BandKind::designOrder())
        bands << value.rawValue() + QLatin1Char('=') + value.displayName();
    for (const ReportObjectKind value : ReportObjectKind::allCases())
        objects << value.rawValue() + QLatin1Char('=') + value.displayName() + QLatin1Char('/') + value.symbol();
    for (const AggregateFunction value : AggregateFunction::allCases())
        functions << value.rawValue() + QLatin1Char('=') + value.displayName();

    EXPECT_EQ(papers, QStringList({"a4=A4", "letter=US Letter"}));
    EXPECT_EQ(orientations, QStringList({"portrait=Portrait", "landscape=Landscape"}));
    EXPECT_EQ(bands, QStringList({"pageHeader=Page header", "groupHeader=Group header",
                                  "detail=Detail — once per record", "groupFooter=Group footer — subtotals",
                                  "reportFooter=Report footer — grand totals", "pageFooter=Page footer"}));
    EXPECT_EQ(objects, QStringList({"label=Label/textformat", "field=Field/character.cursor.ibeam",
                                    "image=Image/photo", "box=Box/rectangle", "aggregate=Total/sum",
                                    "pageNumber=Page number/number.square", "barcode=Barcode/barcode",
                                    "mergeText=Text with fields/text.alignleft", "chart=Chart/chart.bar.xaxis"}));
    EXPECT_EQ(functions, QStringList({"sum=Sum", "count=Count", "average=Average"}));
    EXPECT_FALSE(BandKind::fromRawValue(QStringLiteral("Detail")));
    EXPECT_FALSE(PaperSize::fromRawValue(QStringLiteral("A4")));
}

TEST(ReportDefinitionModel, PageLayoutNamesAndGrid)
{
    const LabelGrid grid(3, 8, 100, 50, 2, 1);
    EXPECT_EQ(ReportPageLayout::makeContinuous().displayName(), QStringLiteral("Continuous"));
    EXPECT_EQ(ReportPageLayout::makeLabels(grid).displayName(), QStringLiteral("Labels"));
    EXPECT_EQ(ReportPageLayout::makeLetter().displayName(), QStringLiteral("One page per record"));
    EXPECT_EQ(ReportPageLayout::makeLetter().explanation(),
              QStringLiteral("Every record gets a page of its own. The detail band is the letter."));
    EXPECT_EQ(ReportPageLayout::makeLabels(grid).grid(), grid);
    EXPECT_FALSE(ReportPageLayout::makeContinuous().grid());
    EXPECT_NE(ReportPageLayout::makeLabels(grid), ReportPageLayout::makeLabels(LabelGrid(2, 8, 100, 50, 2, 1)));
    EXPECT_NE(ReportPageLayout::makeContinuous(), ReportPageLayout::makeLetter());
}

TEST(ReportDefinitionModel, PaperSizesAndUsableArea)
{
    EXPECT_EQ(PaperSize(PaperSize::a4).size(Orientation::landscape), QSizeF(842, 595));
    EXPECT_EQ(PaperSize(PaperSize::letter).size(Orientation::landscape), QSizeF(792, 612));
    EXPECT_EQ(PaperSize(PaperSize::letter).size(Orientation::portrait), QSizeF(612, 792));

    ReportDefinition report = plainReport();
    // Margins come off both sides: 595 − 96 = 499 and 842 − 96 = 746.
    EXPECT_EQ(report.contentSize(), QSizeF(499, 746));
    report.paper = PaperSize::letter;
    report.orientation = Orientation::landscape;
    report.margins = PageMargins(36, 36, 36, 36);
    EXPECT_EQ(report.contentSize(), QSizeF(720, 540));
    // Margins wider than the paper are not clamped.
    report.margins = PageMargins(0, 500, 0, 500);
    // The second and fourth margins are the horizontal ones: 792 − 500 − 500 = -208. Callers have
    // to cope with a negative width.
    EXPECT_EQ(report.contentSize().width(), -208);
}

TEST(ReportDefinitionModel, ConstructorFillsTitleAndBands)
{
    const ReportDefinition report = plainReport();
    EXPECT_EQ(report.title, QStringLiteral("Invoices"));
    EXPECT_EQ(report.bands, ReportDefinition::emptyBands());
    EXPECT_TRUE(report.storedPageLayout);

    // An empty list is a value and is kept, unlike the unset one above, which is replaced by the
    // default bands.
    const ReportDefinition titled(QStringLiteral("A"), QStringLiteral("T"), QStringLiteral("Title"), PaperSize::a4,
                                  Orientation::portrait, {}, ReportPageLayout::makeLetter(), std::nullopt, {},
                                  QList<ReportBand>());
    EXPECT_EQ(titled.title, QStringLiteral("Title"));
    EXPECT_TRUE(titled.bands.isEmpty());
}

// An unset layout reads as continuous, so storing continuous explicitly leaves pageLayout()
// unchanged and still makes the definition unequal to its earlier copy. Code that looks for
// changes by comparing definitions will see one here.
TEST(ReportDefinitionModel, StoredPageLayoutCountsOnceSet)
{
    ReportDefinition report = plainReport();
    report.storedPageLayout.reset();
    EXPECT_EQ(report.pageLayout(), ReportPageLayout::makeContinuous());
    const ReportDefinition before = report;
    report.setPageLayout(ReportPageLayout::makeContinuous());
    EXPECT_TRUE(report.storedPageLayout);
    EXPECT_NE(report, before);
}

TEST(ReportDefinitionModel, DefaultBandSetIsMadeOnce)
{
    const QList<ReportBand> &first = ReportDefinition::emptyBands();
    ASSERT_EQ(first.size(), 6);
    QList<double> heights;
    QStringList ids;
    for (const ReportBand &band : first) {
        heights << band.height;
        ids << band.id;
        EXPECT_TRUE(band.objects.isEmpty());
        EXPECT_FALSE(band.styleID);
        EXPECT_EQ(band.id, band.id.toLower());
        // 32 hexadecimal digits and four hyphens: a UUID without the braces QUuid adds by default.
        EXPECT_EQ(band.id.size(), 36);
    }
    // Heights follow the order of allCases(): page header 60, detail 20 and page footer 24. The
    // two group bands and the report footer start at 0.
    EXPECT_EQ(heights, QList<double>({60, 0, 20, 0, 0, 24}));
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(first.at(i).kind, BandKind::allCases().at(i));
    EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), 6);

    // Asked from other threads at the same time, the same set comes back.
    QList<QList<ReportBand>> seen(4);
    std::vector<std::thread> threads;
    // Each thread writes its own slot of a list sized beforehand, so no two touch the same
    // element. The index is captured by value because the loop moves on while the threads run.
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&seen, i] { seen[i] = ReportDefinition::emptyBands(); });
    // Joining comes before the results are read, and a thread still joinable when destroyed would
    // end the process.
    for (std::thread &thread : threads)
        thread.join();
    for (const QList<ReportBand> &bands : seen)
        EXPECT_EQ(bands, first);
}

// With P as group path, {a, p, b} becomes {new P, a, b}: the report's own descending p is dropped,
// the new sort is ascending and the others keep their order.
TEST(ReportDefinitionModel, EffectiveSortsPutTheGroupPathFirst)
{
    ReportDefinition report = plainReport();
    const ReportSort a(QStringLiteral("a"), QStringLiteral("A"), true);
    const ReportSort p(QStringLiteral("p"), QStringLiteral("P"), true);
    const ReportSort b(QStringLiteral("b"), QStringLiteral("B"), false);
    report.sorts = {a, p, b, a};
    EXPECT_EQ(report.effectiveSorts(), report.sorts); // duplicates stay without grouping

    report.sorts = {a, p, b};
    report.groupPath = QStringLiteral("P");
    const QList<ReportSort> first = report.effectiveSorts();
    ASSERT_EQ(first.size(), 3);
    EXPECT_EQ(first.at(0).path, QStringLiteral("P"));
    EXPECT_FALSE(first.at(0).descending);
    EXPECT_EQ(first.at(1), a);
    EXPECT_EQ(first.at(2), b);
    // The leading sort gets a new id on each call, so two results of effectiveSorts() differ when
    // the report is grouped. Keep one result rather than matching ids across calls.
    EXPECT_NE(first.at(0).id, report.effectiveSorts().at(0).id);
}

// Of several bands of one kind the first is found, and a kind without a band gives an empty
// result. A band without objects counts as 0 high whatever its height says, 60 here.
TEST(ReportDefinitionModel, FindingBandsAndTheirHeight)
{
    ReportDefinition report = plainReport();
    report.bands = {ReportBand(QStringLiteral("d1"), BandKind::detail, 60, {}, std::nullopt),
                    ReportBand(QStringLiteral("d2"), BandKind::detail, 30, {}, std::nullopt)};
    EXPECT_FALSE(report.band(BandKind::groupHeader));
    ASSERT_TRUE(report.band(BandKind::detail));
    EXPECT_EQ(report.band(BandKind::detail)->id, QStringLiteral("d1"));

    ReportBand band = report.bands.first();
    EXPECT_EQ(band.effectiveHeight(), 0);
    band.objects.append(someObject(ReportObjectKind::label));
    EXPECT_EQ(band.effectiveHeight(), 60);
}

// Cells are numbered row by row and the index wraps at the page's cell count. With 3 columns,
// index 4 is row 1, column 1, and index 24 is the first cell of the next page, hence equal to
// frame(0).
TEST(ReportDefinitionModel, LabelGridCellsAndPresets)
{
    const auto &presets = LabelGrid::presets();
    ASSERT_EQ(presets.size(), 6);
    EXPECT_EQ(presets.first().first, QStringLiteral("24 per sheet · 70 × 37 mm"));
    EXPECT_EQ(presets.last().first, QStringLiteral("48 per sheet · 45.7 × 21.2 mm"));
    EXPECT_EQ(presets.last().second, LabelGrid::inMillimetres(4, 12, 45.7, 21.2, 2.5, 0));
    // One millimetre is 72 / 25.4 points, so a gap of 2.5 mm is about 7.09 points.
    EXPECT_DOUBLE_EQ(presets.last().second.horizontalGap, 2.5 * 2.834645669);

    const LabelGrid grid = presets.first().second;
    EXPECT_EQ(grid.cellsPerPage(), 24);
    EXPECT_EQ(grid.frame(0), QRectF(0, 0, grid.cellWidth, grid.cellHeight));
    EXPECT_EQ(grid.frame(4), QRectF(grid.cellWidth, grid.cellHeight, grid.cellWidth, grid.cellHeight));
    EXPECT_EQ(grid.frame(24), grid.frame(0));

    const LabelGrid gapped(2, 2, 100, 50, 10, 5);
    EXPECT_EQ(gapped.frame(3), QRectF(110, 55, 100, 50));

    // The constructor raises counts of 0 and -3 to 1. That covers construction only: the fields
    // stay writable and can be set lower afterwards.
    const LabelGrid raised(0, -3, 10, 10, 0, 0);
    EXPECT_EQ(raised.columns, 1);
    EXPECT_EQ(raised.rows, 1);
    EXPECT_EQ(LabelGrid(2, 1, 10, 10, 0, 0).columns, 2);
    // A grid nobody could print still counts without overflowing.
    EXPECT_EQ(LabelGrid(std::numeric_limits<qint64>::max(), 2, 1, 1, 0, 0).cellsPerPage(),
              std::numeric_limits<qint64>::max());
}

TEST(ReportDefinitionModel, WhichObjectsABandAllows)
{
    const QList<BandKind> bands = BandKind::allCases();
    // One row per object kind: allowed in pageHeader, groupHeader, detail, groupFooter, reportFooter, pageFooter.
    const QList<std::pair<ReportObjectKind, QList<bool>>> table = {
        {ReportObjectKind::label, {true, true, true, true, true, true}},
        {ReportObjectKind::field, {false, true, true, true, false, false}},
        {ReportObjectKind::image, {true, true, true, true, true, true}},
        {ReportObjectKind::box, {true, true, true, true, true, true}},
        {ReportObjectKind::aggregate, {false, false, false, true, true, false}},
        {ReportObjectKind::pageNumber, {true, true, true, true, true, true}},
        {ReportObjectKind::barcode, {false, true, true, true, false, false}},
        {ReportObjectKind::mergeText, {false, true, true, true, false, false}},
        {ReportObjectKind::chart, {false, false, false, true, true, false}},
    };
    for (const auto &[kind, allowed] : table) {
        for (int i = 0; i < bands.size(); ++i)
            EXPECT_EQ(kind.isAllowed(bands.at(i)), allowed.at(i)) << kind.rawValue().toStdString() << " in "
                                                                  << bands.at(i).rawValue().toStdString();
    }
}

TEST(ReportDefinitionModel, ObjectsTakeTheirStyleOrTheirBands)
{
    const QUuid objectStyle = QUuid::createUuid();
    const QUuid bandStyle = QUuid::createUuid();
    StyleSheet sheet;
    // Mono sets a font and a size, Red nothing but a text colour, so the result shows which style
    // was taken.
    sheet.styles = {ObjectStyle(objectStyle, QStringLiteral("Mono"), {}, QStringLiteral("Courier"), 20),
                    ObjectStyle(bandStyle, QStringLiteral("Red"), {}, std::nullopt, std::nullopt, std::nullopt,
                                std::nullopt, QStringLiteral("#FF0000"))};
    ReportObject object = someObject(ReportObjectKind::label);
    object.fontSize = 9;
    object.isBold = true;

    // Without a style of its own the object takes the band's. Red has no font size, so the
    // object's 9 remains.
    ObjectStyle look = sheet.effectiveStyle(object, bandStyle);
    EXPECT_EQ(look.textColor, QStringLiteral("#FF0000"));
    EXPECT_EQ(look.fontSize, 9);
    object.styleID = objectStyle;
    // The object's own style replaces the band's instead of being merged with it: the red is gone
    // although Mono sets no colour.
    look = sheet.effectiveStyle(object, bandStyle);
    EXPECT_EQ(look.fontName, QStringLiteral("Courier"));
    EXPECT_FALSE(look.textColor);
}
