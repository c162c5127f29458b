#pragma once

#include "Reports/Layout/ReportLayoutEngine.h"

namespace brevastol {

// Stacks the bands of a continuous report down the page for the layout engine: it
// repeats the page header on every page, starts a new page when the next band does
// not fit, and at the end puts the page footer on every page. The engine decides which
// band comes next and with what, and fills in the page numbers once all pages are made.
class PageBuilder {
public:
    explicit PageBuilder(ReportDefinition definition);

    // Empties the current page and places the page header as designed: its objects
    // are not evaluated against any record.
    void startPage();
    // Room for bands above the page footer, within the top and bottom margins.
    double usableHeight() const { return m_usableHeight; }
    // A band without objects or height places nothing. A band that does not fit starts
    // a new page, unless the page is still empty; one taller than a page is placed
    // whole and runs past the bottom.
    void place(const ReportBand &band, const RecordPointer &record, const ReportLayoutEngine::Totals *totals,
               const QList<RecordPointer> &records, const ReportLayoutEngine &engine);
    // Closes the last page (there is always at least one) and puts the page footer on
    // every page.
    QList<ReportLayoutEngine::Page> finish(const ReportLayoutEngine &engine);

    const QList<ReportLayoutEngine::Page> &pages() const { return m_pages; }
    const QList<ReportLayoutEngine::PlacedItem> &current() const { return m_current; }
    double y() const { return m_y; }

private:
    void closePage();

    ReportDefinition m_definition;
    std::optional<ReportBand> m_pageHeader;
    std::optional<ReportBand> m_pageFooter;
    double m_pageHeight = 0;
    double m_usableHeight = 0;
    QList<ReportLayoutEngine::Page> m_pages;
    QList<ReportLayoutEngine::PlacedItem> m_current;
    double m_y = 0;
};

} // namespace brevastol
