/*
 * Sends laid-out pages either to a PDF or to the paper printer. Both ways wrap the pages in a
 * ReportPrintView and describe the sheet with the same print info, so paper, orientation and
 * margins come from the definition in either case. A PDF is built completely in memory before its
 * file is written, and failures on that way surface as BrevastolError.
 */
#include "Reports/Layout/ReportPrinter.h"

#include "FormModel/Look/LookFont.h"
#include "Reports/Layout/ReportPrintView.h"
#include "Support/BrevastolError.h"
#include "Support/JsonWriter.h"

#include <QBuffer>
#include <QPdfWriter>
#include <algorithm>

namespace brevastol {

namespace {

const QString notAPdf = QStringLiteral("The report could not be turned into a PDF.");

} // namespace

PaperPrinter::PrintInfo ReportPrinter::makePrintInfo(const ReportDefinition &definition, qint64 copies)
{
    // Zero or negative copies count as one.
    return {definition.paper, definition.orientation, definition.margins, std::max<qint64>(copies, 1)};
}

QByteArray ReportPrinter::pdfData(const QList<ReportLayoutEngine::Page> &pages, const ReportDefinition &definition,
                                  const QHash<QString, QByteArray> &assets, const StyleSheet &styles)
{
    // Text needs the desktop's fonts, which only a graphical application reaches; the
    // font database would end the process otherwise.
    if (!LookFont::fontsAreAvailable())
        throw BrevastolError(notAPdf, {}, QStringLiteral("This program has no fonts to draw text with."));
    const ReportPrintView view(pages, definition, assets, styles);
    const PaperPrinter::PrintInfo info = makePrintInfo(definition, 1);

    QByteArray bytes;
    {
        // The inner block ends the writer before the buffer it writes to, and both before the
        // bytes are checked and returned.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        // At 72 dots per inch one painter unit is one point, so the report's geometry needs no
        // scaling.
        writer.setResolution(72);
        writer.setTitle(definition.title);
        writer.setCreator(QStringLiteral("Brevastol"));
        // Nothing is painted when the page layout is refused.
        if (!writer.setPageLayout(info.pageLayout()) || !PaperPrinter::paint(writer, view, info))
            throw BrevastolError(notAPdf);
    }
    if (bytes.isEmpty())
        throw BrevastolError(notAPdf);
    return bytes;
}

void ReportPrinter::output(const QList<ReportLayoutEngine::Page> &pages, const ReportDefinition &definition,
                           const QHash<QString, QByteArray> &assets, const StyleSheet &styles, const Options &options)
{
    // A path decides for the PDF alone: nothing goes to the printer, and the copies and dialog
    // options are not looked at.
    if (options.pdfPath) {
        // Outside the try, so a failure to make the PDF keeps its own message and only a failed
        // write names the path.
        const QByteArray bytes = pdfData(pages, definition, assets, styles);
        try {
            writeFileAtomically(*options.pdfPath, bytes);
        } catch (const BrevastolError &error) {
            throw BrevastolError(QStringLiteral("The PDF could not be written to “%@”."), {*options.pdfPath},
                                 error.technicalDetail().value_or(error.englishMessage()));
        }
        return;
    }
    const ReportPrintView view(pages, definition, assets, styles);
    paperPrinter()->print(view, makePrintInfo(definition, options.copies), definition.title, options.showsDialog);
}

} // namespace brevastol
