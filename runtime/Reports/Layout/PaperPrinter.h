#pragma once

#include "Reports/Layout/Orientation.h"
#include "Reports/Layout/PageMargins.h"
#include "Reports/Layout/PaperSize.h"

#include <QPageLayout>
#include <QString>
#include <memory>

class QPagedPaintDevice;

namespace brevastol {

class ReportPrintView;

// Sends report pages to a printer. The windowed programs install the one that shows
// the desktop's print dialog; until then, and in a program without windows, the
// headless one refuses with a sentence, so that nothing pretends to have printed.
// Tests install their own. Main thread only.
class PaperPrinter {
public:
    // What the print system is told about a report: its paper, orientation and margins
    // and the number of copies.
    struct PrintInfo {
        PaperSize paper = PaperSize::a4;
        Orientation orientation = Orientation::portrait;
        PageMargins margins;
        // Never below 1.
        qint64 copies = 1;

        // The paper in its orientation, without margins: the pages are placed inside
        // the margins by the drawing itself, so no printer can refuse or move them.
        QPageLayout pageLayout() const;
        bool operator==(const PrintInfo &) const = default;
    };

    virtual ~PaperPrinter() = default;

    // Prints every page of the view, asking the user first when `showsDialog` is set.
    // A cancelled dialog or a printer that fails is not reported.
    virtual void print(const ReportPrintView &view, const PrintInfo &info, const QString &jobTitle,
                       bool showsDialog) = 0;

    // Draws pages first to last (1 to the view's page count when 0) onto a paged device
    // (a PDF writer, a printer) whose page layout is info.pageLayout(): one sheet per
    // page, each inside the margins. False when the device could not be painted on.
    static bool paint(QPagedPaintDevice &device, const ReportPrintView &view, const PrintInfo &info,
                      qint64 first = 0, qint64 last = 0);

protected:
    PaperPrinter() = default;
};

// The installed printer, else the headless one.
std::shared_ptr<PaperPrinter> paperPrinter();
// Installs the process's printer; none puts the headless one back.
void installPaperPrinter(std::shared_ptr<PaperPrinter> printer);

} // namespace brevastol
