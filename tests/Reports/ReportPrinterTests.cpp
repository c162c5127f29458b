/*
 * Checks how finished report pages reach paper or a PDF, without needing a real printer. The view
 * tests compare page geometry and print settings with fixed numbers. The printer tests go through
 * ReportPrinter::output(), first with no printer installed, then with a fake one that records its
 * jobs, and last with a PDF path.
 */
#include "FakePaperPrinter.h"
#include "LayoutTestSupport.h"
#include "Reports/Layout/ReportPrintView.h"
#include "Reports/Layout/ReportPrinter.h"
#include "Support/BrevastolError.h"

#include <QFileInfo>
#include <gtest/gtest.h>

using namespace brevastol;
using namespace brevastol::test;

namespace {

ReportLayoutEngine::Page page(qint64 number, QList<ReportLayoutEngine::PlacedItem> items = {})
{
    return ReportLayoutEngine::Page{number, std::move(items)};
}

// US Letter is 612 by 792 points, so landscape gives 792 by 612. Taking 36 from each side leaves
// the 720 by 540 that the view tests expect.
ReportDefinition letterLandscape()
{
    ReportDefinition definition = reportOver(QStringLiteral("Order"), {});
    definition.title = QStringLiteral("Orders by week");
    definition.paper = PaperSize::letter;
    definition.orientation = Orientation::landscape;
    definition.margins = PageMargins(36, 36, 36, 36);
    return definition;
}

} // namespace

TEST(ReportPrintViewTest, PagesLieOneBelowTheOtherByTheirNumbers)
{
    // The pages arrive as 3, 1, 2 to show that the number decides the position, not the place in
    // the list. Page 3 starts at 2 * 540 = 1080, and three pages make a frame 3 * 540 = 1620 high.
    const ReportPrintView view({page(3), page(1), page(2)}, letterLandscape(), {}, StyleSheet::empty());
    EXPECT_EQ(view.usableSize(), QSizeF(720, 540));
    EXPECT_EQ(view.pageCount(), 3);
    EXPECT_EQ(view.frame(), QRectF(0, 0, 720, 1620));
    EXPECT_EQ(view.rectForPage(1), QRectF(0, 0, 720, 540));
    EXPECT_EQ(view.rectForPage(3), QRectF(0, 1080, 720, 540));

    // No pages still announce one, blank.
    const ReportPrintView empty({}, letterLandscape(), {}, StyleSheet::empty());
    EXPECT_EQ(empty.pageCount(), 1);
    EXPECT_EQ(empty.frame(), QRectF(0, 0, 720, 540));
}

TEST(ReportPrintViewTest, PrintInformationFollowsTheReport)
{
    const ReportDefinition definition = letterLandscape();
    // Zero and negative requests are raised to one copy, while 3 stays 3.
    for (const auto &[asked, copies] : {std::pair<qint64, qint64>{0, 1}, {-4, 1}, {1, 1}, {3, 3}}) {
        const PaperPrinter::PrintInfo info = ReportPrinter::makePrintInfo(definition, asked);
        EXPECT_EQ(info.copies, copies);
        EXPECT_EQ(info.paper, PaperSize::letter);
        EXPECT_EQ(info.orientation, Orientation::landscape);
        EXPECT_EQ(info.margins, PageMargins(36, 36, 36, 36));
    }
    const QPageLayout layout = ReportPrinter::makePrintInfo(definition, 1).pageLayout();
    EXPECT_EQ(layout.orientation(), QPageLayout::Landscape);
    EXPECT_EQ(layout.fullRectPoints(), QRect(0, 0, 792, 612));
    EXPECT_EQ(layout.margins(), QMarginsF(0, 0, 0, 0)) << "the drawing places the pages inside the margins";
}

TEST(ReportPrinterTest, PaperGoesToTheInstalledPrinterAndAHeadlessProgramRefuses)
{
    PaperPrinterReset reset;
    const ReportDefinition definition = letterLandscape();
    try {
        ReportPrinter::output({page(1)}, definition, {}, StyleSheet::empty(), {true, std::nullopt, 1});
        // FAIL() returns from the test instead of throwing, so the catch below sees only what
        // output() threw.
        FAIL() << "a program without a printer printed";
    } catch (const BrevastolError &error) {
        EXPECT_EQ(error.englishMessage(), QStringLiteral("This program cannot print."));
    }

    // The refusal has to be checked before this line, because from here on output() finds a
    // printer.
    const auto printer = FakePaperPrinter::install();
    // Zero copies are asked for here, and the recorded job must still say 1.
    ReportPrinter::output({page(1), page(2)}, definition, {}, StyleSheet::empty(), {false, std::nullopt, 0});
    // ASSERT stops the test here if there is no job, since front() on an empty list is undefined.
    ASSERT_EQ(printer->jobs.size(), 1);
    const FakePaperPrinter::Job &job = printer->jobs.front();
    EXPECT_EQ(job.pages.size(), 2);
    EXPECT_EQ(job.title, QStringLiteral("Orders by week"));
    EXPECT_FALSE(job.showsDialog);
    EXPECT_EQ(job.info.copies, 1);
}

TEST(ReportPrinterTest, WithoutFontsThereIsNoPdfAndNoFile)
{
    // The core tests run without a graphical application: no fonts, so no PDF, and the
    // sentence says so instead of the process ending in the font database.
    const TemporaryFolder folder;
    const QString path = folder.filePath(QStringLiteral("out.pdf"));
    try {
        ReportPrinter::output({page(1)}, letterLandscape(), {}, StyleSheet::empty(), {false, path, 1});
        FAIL() << "a PDF without fonts";
    } catch (const BrevastolError &error) {
        EXPECT_EQ(error.englishMessage(), QStringLiteral("The report could not be turned into a PDF."));
    }
    EXPECT_FALSE(QFileInfo::exists(path));
}
