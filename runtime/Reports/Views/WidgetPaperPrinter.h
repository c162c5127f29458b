#pragma once

#include "Reports/Layout/PaperPrinter.h"

namespace brevastol {

// Printing in a widget application: Qt's printer with the desktop's print dialog, which
// the user may cancel. The pages the dialog chooses are printed, each at the report's
// paper, orientation and margins, with the copies asked for.
class WidgetPaperPrinter final : public PaperPrinter {
public:
    void print(const ReportPrintView &view, const PrintInfo &info, const QString &jobTitle, bool showsDialog) override;

    // Makes a new one the process's printer.
    static void install();
};

} // namespace brevastol
