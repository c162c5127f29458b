/*
 * Keeps one printer for the process behind a mutex and draws report pages onto a paged device.
 * paperPrinter() puts in a refusing printer when none is installed, so its result is not null.
 * paint() bounds the page range, then draws each page in points under one painter.
 */
#include "Reports/Layout/PaperPrinter.h"

#include "Reports/Layout/ReportPrintView.h"
#include "Support/BrevastolError.h"

#include <QMutex>
#include <QPagedPaintDevice>
#include <QPainter>
#include <algorithm>

namespace brevastol {

namespace {

class HeadlessPaperPrinter final : public PaperPrinter {
public:
    void print(const ReportPrintView &, const PrintInfo &, const QString &, bool) override
    {
        throw BrevastolError(QStringLiteral("This program cannot print."));
    }
};

QMutex installedLock;
std::shared_ptr<PaperPrinter> &installed()
{
    static std::shared_ptr<PaperPrinter> printer;
    return printer;
}

} // namespace

QPageLayout PaperPrinter::PrintInfo::pageLayout() const
{
    const QPageSize size(paper == PaperSize::letter ? QPageSize::Letter : QPageSize::A4);
    return QPageLayout(size, orientation == Orientation::landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Point);
}

bool PaperPrinter::paint(QPagedPaintDevice &device, const ReportPrintView &view, const PrintInfo &info,
                         qint64 first, qint64 last)
{
    // Of 5 pages, 3 to 9 becomes 3 to 5, and 4 to 2 becomes page 4 alone. The first page is
    // settled before the last because it is the lower bound there.
    first = first > 0 ? std::min(first, view.pageCount()) : 1;
    last = last > 0 ? std::clamp(last, first, view.pageCount()) : view.pageCount();
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    // Page geometry is in points, whatever the device's resolution.
    const double scale = device.logicalDpiX() > 0 ? double(device.logicalDpiX()) / 72.0 : 1.0;
    for (qint64 number = first; number <= last; ++number) {
        // The device starts on its first page, so a new one is needed only between pages.
        if (number > first && !device.newPage()) {
            painter.end();
            return false;
        }
        painter.save();
        // Scaling comes before the shift so that margins count in points: at 144 dpi, 36 points
        // move the page by 72 device units.
        painter.scale(scale, scale);
        painter.translate(info.margins.left, info.margins.top);
        view.drawPage(painter, number);
        painter.restore();
    }
    return painter.end();
}

std::shared_ptr<PaperPrinter> paperPrinter()
{
    const QMutexLocker locker(&installedLock);
    if (!installed())
        installed() = std::make_shared<HeadlessPaperPrinter>();
    // The returned copy keeps this printer alive even if another is installed meanwhile.
    return installed();
}

void installPaperPrinter(std::shared_ptr<PaperPrinter> printer)
{
    const QMutexLocker locker(&installedLock);
    installed() = std::move(printer);
}

} // namespace brevastol
