// Reports drawn into real PDF documents, read back with QtPdf: pages, their text and
// their pixels.

#include "../LayoutTestSupport.h"
#include "FakePaperPrinter.h"
#include "Reports/Charts/ChartBuilder.h"
#include "Reports/Charts/ChartRenderer.h"
#include "Reports/Layout/ReportPrintView.h"
#include "Reports/Layout/ReportPrinter.h"
#include "Support/BrevastolError.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace brevastol;
using namespace brevastol::test;

namespace {

// Lays out reports, draws them into PDF documents and checks the result as a reader sees it, by
// page count, page size, text and pixels. orderList() is the common report and orders() its
// records in memory; the engine turns both into pages, which ReportPrinter makes into PDF data, a
// file or a print job. open() loads such data again and rendered() makes an image of one pixel per
// point, so positions in the layout can be looked up in the image once the margin is added. Some
// tests place items by hand to reach the drawing without the engine, and the last paints a chart
// straight into an image.
const QStringList regionNames{QStringLiteral("North"), QStringLiteral("South"), QStringLiteral("East")};

// Takes the whole frame at once: reportObject() receives the vertical position and height, and the
// horizontal part is filled in afterwards.
ReportObject object(const QString &id, ReportObjectKind kind, QRectF frame)
{
    ReportObject result = reportObject(id, kind, frame.y(), frame.height());
    result.x = frame.x();
    result.width = frame.width();
    return result;
}

// A4 with margins of 36: 750 points for bands above the 20-point footer, so 18 rows of
// 40 under the 30-point header fit a page.
ReportDefinition orderList()
{
    ReportObject title = object(QStringLiteral("title"), ReportObjectKind::label, QRectF(0, 0, 300, 20));
    title.text = QStringLiteral("Order list");
    title.isBold = true;
    // Carries its own text with placeholders, whereas the page number in the footer has none and
    // falls back to “Page 1 of 2”. Both forms are checked in the first test.
    ReportObject headerNumber = object(QStringLiteral("headerPage"), ReportObjectKind::pageNumber, QRectF(350, 0, 170, 20));
    headerNumber.text = QStringLiteral("Sheet {page}/{pages}");

    ReportObject number = object(QStringLiteral("number"), ReportObjectKind::field, QRectF(0, 0, 80, 14));
    number.binding = QStringLiteral("number");
    ReportObject note = object(QStringLiteral("note"), ReportObjectKind::field, QRectF(100, 0, 200, 14));
    note.binding = QStringLiteral("note");
    // A bar of 4 points near the bottom of each 40-point row, clear of the texts, which end at 14.
    // The pixel checks need a place that is surely ink and one that is surely paper.
    ReportObject rule = object(QStringLiteral("rule"), ReportObjectKind::box, QRectF(0, 30, 200, 4));
    rule.hasBorder = false;

    // Starts at 350, to the right of the chart, which ends at 300, so the two share the report
    // footer without overlapping.
    ReportObject sum = object(QStringLiteral("sum"), ReportObjectKind::aggregate, QRectF(350, 0, 170, 14));
    sum.binding = QStringLiteral("total");
    ReportObject chart = object(QStringLiteral("chart"), ReportObjectKind::chart, QRectF(0, 0, 300, 170));
    // With a category and no value set, the chart counts records: one column for each different
    // note, captioned “Number of records by note”.
    chart.categoryPath = QStringLiteral("note");

    // For 30 orders the first page takes 18 rows and the second 12. Those end at 30 + 12 × 40 =
    // 510, and the report footer of 180 reaches 690, within the 750 available, so there is no
    // third page.
    ReportDefinition definition = reportOver(
        QStringLiteral("Order"),
        {reportBand(BandKind::pageHeader, 30, {title, headerNumber}),
         reportBand(BandKind::detail, 40, {number, note, rule}),
         reportBand(BandKind::reportFooter, 180, {chart, sum}),
         reportBand(BandKind::pageFooter, 20, {object(QStringLiteral("page"), ReportObjectKind::pageNumber,
                                                      QRectF(0, 0, 200, 14))})});
    definition.title = QStringLiteral("Orders");
    definition.margins = PageMargins(36, 36, 36, 36);
    definition.sorts = {ReportSort(QStringLiteral("s"), QStringLiteral("number"), false)};
    return definition;
}

class ReportPdfTest : public LayoutTest {
protected:
    QList<RecordPointer> orders(int count)
    {
        QList<RecordPointer> result;
        for (int i = 1; i <= count; ++i) {
            // The remainder cycles through the three regions: order 1 is South, 2 East, 3 North.
            // Thirty orders give ten of each, and therefore three columns in the chart.
            result.append(order({{QStringLiteral("number"), integer(i)},
                                 {QStringLiteral("total"), real(i * 1.5)},
                                 {QStringLiteral("note"), text(regionNames.at(i % 3))}}));
        }
        return result;
    }

    // The PDF opened from a file, as a reader would.
    std::unique_ptr<QPdfDocument> open(const QByteArray &pdf)
    {
        // Each call writes to the same file, so a second call in one test would overwrite the file
        // that an earlier document was loaded from. The tests here open one document each.
        const QString path = folder.filePath(QStringLiteral("read.pdf"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pdf);
        // Closed before loading, so that all bytes are in the file when the document reads it.
        file.close();
        auto document = std::make_unique<QPdfDocument>();
        EXPECT_EQ(document->load(path), QPdfDocument::Error::None);
        return document;
    }

    TemporaryFolder folder;
};

// A page as a reader shows it: on white paper.
QImage rendered(QPdfDocument &document, int page)
{
    // Rendering at the page's size in points gives one pixel per point. The rendered image can be
    // transparent where nothing was drawn, which is why it is painted over white before pixels are
    // compared.
    const QImage ink = document.render(page, document.pagePointSize(page).toSize());
    QImage paper(ink.size(), QImage::Format_RGB32);
    paper.fill(Qt::white);
    QPainter painter(&paper);
    painter.drawImage(0, 0, ink);
    return paper;
}

// Compares red, green and blue separately and ignores alpha; a difference of 24 still passes and
// 25 does not. The allowance is for the small shifts in colour that drawing into a PDF and
// rendering it again can bring.
bool isNear(const QColor &a, const QColor &b, int tolerance = 24)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace

TEST_F(ReportPdfTest, AListReportBecomesPagesWithTheirTextsNumbersAndChart)
{
    const ReportDefinition definition = orderList();
    const auto pages = engine(definition).layout(orders(30));
    // ASSERT, because the code below goes to the second page by its index.
    ASSERT_EQ(pages.size(), 2);
    const QByteArray pdf = ReportPrinter::pdfData(pages, definition, {}, StyleSheet::empty());
    ASSERT_TRUE(pdf.startsWith("%PDF"));
    const auto document = open(pdf);
    ASSERT_EQ(document->pageCount(), 2);
    EXPECT_EQ(document->pagePointSize(0), QSizeF(595, 842));

    // A reader may break lines anywhere, so texts are compared without white space.
    const auto pageText = [&](int page) {
        return document->getAllText(page).text().remove(QRegularExpression(QStringLiteral("\\s")));
    };
    const QString first = pageText(0);
    const QString second = pageText(1);
    // The expected texts are written without spaces, to match the stripped page text: “Order list”
    // is looked for as “Orderlist”.
    for (const QString &expected : {QStringLiteral("Orderlist"), QStringLiteral("Sheet1/2"), QStringLiteral("Page1of2"),
                                    QStringLiteral("North")})
        EXPECT_TRUE(first.contains(expected)) << expected.toStdString() << " in " << first.toStdString();
    // The open form without the closing brace catches both {page} and {pages}.
    EXPECT_FALSE(first.contains(QStringLiteral("{page"))) << "no placeholder on paper";
    // The second page: the rest of the rows, the total of 1.5 × (1 + … + 30) and the chart.
    for (const QString &expected : {QStringLiteral("Sheet2/2"), QStringLiteral("Page2of2"), QStringLiteral("697.50"),
                                    QStringLiteral("Numberofrecordsbynote")})
        EXPECT_TRUE(second.contains(expected)) << expected.toStdString() << " in " << second.toStdString();
    EXPECT_TRUE(second.contains(QStringLiteral("Orderlist"))) << "the header repeats";

    // The first row's rule is solid black, 36 + 30 + 30 points down the page.
    const QImage one = rendered(*document, 0);
    // Margin 36, header 30, then 32 into the first row, which is the middle of the bar from 30 to
    // 34. At 20 into the row, checked next, the texts have ended and the bar has not begun.
    EXPECT_TRUE(isNear(one.pixelColor(36 + 100, 36 + 30 + 32), Qt::black));
    EXPECT_TRUE(isNear(one.pixelColor(36 + 100, 36 + 30 + 20), Qt::white)) << "between the texts and the rule";
    EXPECT_TRUE(isNear(one.pixelColor(10, 10), Qt::white)) << "the margin stays empty";

    // The chart stands upright where the report footer begins: 30 + 12 × 40 = 510.
    const QImage two = rendered(*document, 1);
    // Points into the items of pages, which is constant and outlives every use of the pointer.
    const ReportLayoutEngine::PlacedItem *chartItem = nullptr;
    for (const auto &item : pages.at(1).items) {
        if (item.object->id == QStringLiteral("chart"))
            chartItem = &item;
    }
    ASSERT_NE(chartItem, nullptr);
    ASSERT_TRUE(chartItem->chart.has_value());
    // Frames are measured from the corner inside the margins, so 36 is added in both directions
    // before a pixel is looked up.
    EXPECT_EQ(chartItem->frame.topLeft(), QPointF(0, 510));
    // The layout is computed again to learn where the columns should be. That works only while
    // frame, size and style are the ones the printer draws with; a different value would move the
    // rectangles away from the painted columns.
    const auto layout = ChartRenderer::layout(*chartItem->chart, chartItem->frame, 8, ChartRenderer::Style::paper);
    ASSERT_EQ(layout.columns.columns.size(), 3);
    for (const ChartRenderer::Column &column : layout.columns.columns) {
        const QPointF inside = column.rect.center() + QPointF(36, 36);
        EXPECT_TRUE(isNear(two.pixelColor(inside.toPoint()), ChartRenderer::color(column.slice)))
            << "column " << column.slice;
    }
    // Columns grow upwards: the zero line lies under them.
    EXPECT_LT(layout.columns.columns.front().rect.top(), layout.columns.zeroY);
}

TEST_F(ReportPdfTest, NoPagesGiveOneBlankPage)
{
    // The report has header and footer bands, yet nothing of them appears: drawing uses only the
    // placed items of the pages, and here there are none.
    const auto document = open(ReportPrinter::pdfData({}, orderList(), {}, StyleSheet::empty()));
    ASSERT_EQ(document->pageCount(), 1);
    EXPECT_TRUE(document->getAllText(0).text().trimmed().isEmpty());
}

TEST_F(ReportPdfTest, LandscapeLetterPagesKeepTheirSize)
{
    ReportDefinition definition = orderList();
    // Letter is 612 by 792 points upright, so landscape swaps the two. The same definition goes to
    // the engine and to the printer, which keeps layout and sheet in agreement.
    definition.paper = PaperSize::letter;
    definition.orientation = Orientation::landscape;
    const auto document = open(ReportPrinter::pdfData(engine(definition).layout(orders(3)), definition, {},
                                                      StyleSheet::empty()));
    EXPECT_EQ(document->pagePointSize(0), QSizeF(792, 612));
}

TEST_F(ReportPdfTest, APdfIsWrittenWholeOrNotAtAll)
{
    const ReportDefinition definition = orderList();
    const auto pages = engine(definition).layout(orders(3));
    const QString path = folder.filePath(QStringLiteral("orders.pdf"));
    // The path sends the output to a file, and the last value is the number of copies.
    ReportPrinter::output(pages, definition, {}, StyleSheet::empty(), {true, path, 3});
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // Three copies are asked for, but the file holds the report once. Its three rows and the
    // report footer need 30 + 3 × 40 + 180 = 330 points, which is one page.
    EXPECT_EQ(open(written.readAll())->pageCount(), 1);

    const QString nowhere = folder.filePath(QStringLiteral("missing/orders.pdf"));
    try {
        ReportPrinter::output(pages, definition, {}, StyleSheet::empty(), {true, nowhere, 1});
        // Reached only if nothing was thrown; without it the test would pass when the error is
        // missing.
        FAIL() << "written into a folder that does not exist";
    } catch (const BrevastolError &error) {
        // The message is kept as a format with its arguments apart, so both are checked: the text
        // with its placeholder, and the path that belongs in it.
        EXPECT_EQ(error.englishFormat(), QStringLiteral("The PDF could not be written to “%@”."));
        EXPECT_EQ(error.arguments(), QStringList({nowhere}));
        EXPECT_TRUE(error.technicalDetail().has_value());
    }
    EXPECT_FALSE(QFileInfo::exists(nowhere));
}

TEST_F(ReportPdfTest, PicturesAreClippedToTheirRectangleAndMissingOnesLeaveItBlank)
{
    // Much larger than the frame of 50 by 40 it is placed in, so that drawing at original size
    // would spill over the right and bottom edges unless it is clipped.
    QImage red(200, 200, QImage::Format_RGB32);
    red.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    red.save(&buffer, "PNG");

    ReportObject picture = object(QStringLiteral("picture"), ReportObjectKind::image, QRectF(10, 10, 50, 40));
    picture.scaling = ImageScaling::originalSize;
    ReportObject missing = object(QStringLiteral("missing"), ReportObjectKind::image, QRectF(100, 10, 50, 40));
    // Placed by hand with the picture's name, which is looked up in the map passed to pdfData().
    // “red.png” has data there and “gone.png” has none.
    ReportLayoutEngine::PlacedItem item{std::make_shared<const ReportObject>(picture), picture.frame(), QString(), QStringLiteral("red.png"), {}, {}};
    ReportLayoutEngine::PlacedItem gone{std::make_shared<const ReportObject>(missing), missing.frame(), QString(), QStringLiteral("gone.png"), {}, {}};
    ReportDefinition definition = orderList();
    const QByteArray pdf = ReportPrinter::pdfData({ReportLayoutEngine::Page{1, {item, gone}}}, definition,
                                                  {{QStringLiteral("red.png"), png}}, StyleSheet::empty());
    const auto document = open(pdf);
    const QImage page = rendered(*document, 0);
    // The frame covers 10 to 60 across and 10 to 50 down. The point (30, 30) lies inside, while 65
    // across and 55 down are each 5 points past an edge.
    EXPECT_TRUE(isNear(page.pixelColor(36 + 30, 36 + 30), Qt::red));
    EXPECT_TRUE(isNear(page.pixelColor(36 + 65, 36 + 30), Qt::white)) << "cut off at the right edge";
    EXPECT_TRUE(isNear(page.pixelColor(36 + 30, 36 + 55), Qt::white)) << "cut off at the bottom edge";
    EXPECT_TRUE(isNear(page.pixelColor(36 + 125, 36 + 30), Qt::white));
}

TEST_F(ReportPdfTest, BarcodesAreDrawnOnlyWithAKindAndText)
{
    ReportObject code = object(QStringLiteral("code"), ReportObjectKind::barcode, QRectF(0, 0, 120, 60));
    code.barcodeKind = BarcodeKind::code128;
    ReportObject kindless = object(QStringLiteral("kindless"), ReportObjectKind::barcode, QRectF(200, 0, 120, 60));
    const auto dark = [](const QImage &image, const QRect &area) {
        int count = 0;
        // QRect's bottom and right are the last row and column inside it, so the comparison with
        // <= visits exactly the 120 by 60 pixels of the area.
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x)
                count += qGray(image.pixel(x, y)) < 100 ? 1 : 0;
        }
        return count;
    };
    const QString textValue = QStringLiteral("BREVASTOL-12345");
    // Both items carry the same text, so the missing kind is the only thing that can keep the
    // second one blank.
    const auto document =
        open(ReportPrinter::pdfData({ReportLayoutEngine::Page{1, {{std::make_shared<const ReportObject>(code), code.frame(), textValue, {}, {}, {}},
                                                                  {std::make_shared<const ReportObject>(kindless), kindless.frame(), textValue, {}, {}, {}}}}},
                                    orderList(), {}, StyleSheet::empty()));
    const QImage page = rendered(*document, 0);
    // A loose lower limit out of 7200 pixels: it shows that bars are there without fixing their
    // exact pattern.
    EXPECT_GT(dark(page, QRect(36, 36, 120, 60)), 500) << "bars";
    EXPECT_EQ(dark(page, QRect(36 + 200, 36, 120, 60)), 0) << "no kind, no barcode";
}

TEST_F(ReportPdfTest, PrintingHandsThePagesToThePrinterWithItsPaper)
{
    PaperPrinterReset reset;
    const auto printer = FakePaperPrinter::install();
    const ReportDefinition definition = orderList();
    // No path, so the pages go to the printer.
    ReportPrinter::output(engine(definition).layout(orders(30)), definition, {}, StyleSheet::empty(), {true, {}, 2});
    ASSERT_EQ(printer->jobs.size(), 1);
    EXPECT_EQ(printer->jobs.front().pages.size(), 2);
    // Copies are handed on as a number for the printer to carry out; the job itself still has the
    // two pages of a single copy.
    EXPECT_EQ(printer->jobs.front().info.copies, 2);
    EXPECT_TRUE(printer->jobs.front().showsDialog);
    EXPECT_EQ(printer->jobs.front().title, QStringLiteral("Orders"));
}

TEST(ChartPaintingTest, ColumnsArePaintedInTheirPaletteColoursUpright)
{
    ChartData data;
    data.kind = ChartKind::column;
    data.valueType = FieldType::integer;
    data.caption = QStringLiteral("Regions");
    // Values rise from 1 to 9, so each column is taller than the one to its left.
    for (int i = 0; i < 9; ++i)
        data.slices.append({QStringLiteral("R%1").arg(i), double(i + 1)});
    QImage image(600, 300, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        // The painter has a block of its own, so that it has finished with the image before the
        // pixels are read.
        QPainter painter(&image);
        const auto hits = ChartRenderer::draw(painter, data, QRectF(0, 0, 600, 300), 10);
        EXPECT_EQ(hits.size(), 9);
    }
    // Uses the same rectangle and size as draw() above, so that the computed columns lie where the
    // painted ones are.
    const auto layout = ChartRenderer::layout(data, QRectF(0, 0, 600, 300), 10, ChartRenderer::Style::paper);
    for (const ChartRenderer::Column &column : layout.columns.columns) {
        // A tolerance of 8 is enough here, as the chart is painted straight into the image and
        // does not pass through a PDF.
        EXPECT_TRUE(isNear(image.pixelColor(column.rect.center().toPoint()), ChartRenderer::color(column.slice), 8))
            << column.slice;
    }
    // The ninth column takes the first colour again; the tallest one stands on the right.
    EXPECT_EQ(ChartRenderer::color(layout.columns.columns.at(8).slice), ChartRenderer::color(0));
    EXPECT_LT(layout.columns.columns.at(8).rect.top(), layout.columns.columns.at(0).rect.top());
}
