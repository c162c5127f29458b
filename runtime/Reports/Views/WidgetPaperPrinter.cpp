/*
 * Sets up a high-resolution printer from the report's print settings, lets the user change or
 * cancel it in a dialog when asked, and passes the chosen page range to the inherited paint, which
 * draws the pages. A failed paint ends in a logged warning, so callers get no result back.
 */
#include "Reports/Views/WidgetPaperPrinter.h"

#include "Reports/Layout/ReportPrintView.h"
#include "Support/Logbook.h"

#include <QApplication>
#include <QPrintDialog>
#include <QPrinter>
#include <QWidget>

namespace brevastol {

void WidgetPaperPrinter::print(const ReportPrintView &view, const PrintInfo &info, const QString &jobTitle,
                               bool showsDialog)
{
    QPrinter printer(QPrinter::HighResolution);
    // The pages are placed inside the report's margins by the drawing itself.
    printer.setFullPage(true);
    printer.setPageLayout(info.pageLayout());
    // The limit is applied in 64 bits before narrowing, so a huge count becomes 999 instead of
    // overflowing int.
    printer.setCopyCount(int(std::min<qint64>(info.copies, 999)));
    printer.setDocName(jobTitle);
    printer.setFromTo(1, int(std::min<qint64>(view.pageCount(), 100000)));
    if (showsDialog) {
        QPrintDialog dialog(&printer, QApplication::activeWindow());
        dialog.setMinMax(1, int(std::min<qint64>(view.pageCount(), 100000)));
        // A cancelled dialog is the user's choice, not a failure.
        if (dialog.exec() != QDialog::Accepted)
            return;
    }
    // Both stay 0 unless the print range is PageRange, whatever setFromTo was given; choosing
    // pages 3 to 5 yields 3 and 5, counted from 1.
    qint64 first = 0;
    qint64 last = 0;
    if (printer.printRange() == QPrinter::PageRange) {
        first = printer.fromPage();
        last = printer.toPage();
    }
    if (!PaperPrinter::paint(printer, view, info, first, last))
        Logbook::shared().warning(QStringLiteral("“%1” could not be printed.").arg(jobTitle), QStringLiteral("Reports"));
}

void WidgetPaperPrinter::install()
{
    installPaperPrinter(std::make_shared<WidgetPaperPrinter>());
}

} // namespace brevastol
