#pragma once

#include "FormModel/Look/StyleSheet.h"
#include "Reports/Layout/PaperPrinter.h"
#include "Reports/ReportDefinition.h"
#include "Reports/Layout/ReportLayoutEngine.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace brevastol {

// Turns laid-out pages into paper, through the installed paper printer, or into a PDF.
// Main thread, and only in a program with a graphical application object: drawing text
// needs the desktop's fonts.
namespace ReportPrinter {

struct Options {
    // Show the print dialog before printing.
    bool showsDialog = true;
    // Write a PDF file here instead of printing; the dialog and the copies then play no part.
    std::optional<QString> pdfPath;
    // Fewer than 1 counts as 1.
    qint64 copies = 1;

    bool operator==(const Options &) const = default;
};

// Prints the pages or writes them as a PDF file, replaced atomically. Throws "The PDF
// could not be written to “%@”." when the file cannot be written, pdfData's error, and
// the printer's refusal where the program cannot print.
void output(const QList<ReportLayoutEngine::Page> &pages, const ReportDefinition &definition,
            const QHash<QString, QByteArray> &assets, const StyleSheet &styles, const Options &options);

// The pages as a PDF document: a report without pages gives one blank page. Throws
// "The report could not be turned into a PDF." when nothing could be drawn.
QByteArray pdfData(const QList<ReportLayoutEngine::Page> &pages, const ReportDefinition &definition,
                   const QHash<QString, QByteArray> &assets, const StyleSheet &styles);

PaperPrinter::PrintInfo makePrintInfo(const ReportDefinition &definition, qint64 copies);

} // namespace ReportPrinter

} // namespace brevastol
