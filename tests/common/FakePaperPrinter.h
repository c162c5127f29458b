#pragma once

#include "Reports/Layout/PaperPrinter.h"
#include "Reports/Layout/ReportPrintView.h"

#include <QList>

namespace brevastol::test {

// A printer that keeps what it was asked to print; installed for the life of the value.
class FakePaperPrinter : public PaperPrinter {
public:
    struct Job {
        QList<ReportLayoutEngine::Page> pages;
        ReportDefinition definition;
        PrintInfo info;
        QString title;
        bool showsDialog = true;
    };

    QList<Job> jobs;

    void print(const ReportPrintView &view, const PrintInfo &info, const QString &jobTitle, bool showsDialog) override
    {
        jobs.append({view.pages(), view.definition(), info, jobTitle, showsDialog});
    }

    // Makes a new fake the process's printer; PaperPrinterReset puts the headless one back.
    static std::shared_ptr<FakePaperPrinter> install()
    {
        auto printer = std::make_shared<FakePaperPrinter>();
        installPaperPrinter(printer);
        return printer;
    }
};

// Puts the headless printer back when a test ends.
struct PaperPrinterReset {
    ~PaperPrinterReset() { installPaperPrinter(nullptr); }
};

} // namespace brevastol::test
