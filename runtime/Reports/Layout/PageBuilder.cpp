/*
 * Fills pages from top to bottom while keeping the height already used: place() sets a band below
 * the previous one and opens a new page when it would pass the usable height. The caller must call
 * startPage() once before the first place(), so that the first page gets its header; later pages
 * are opened from within place(). finish() closes the last page, adds the footers and moves the
 * pages out, so it comes last.
 */
#include "Reports/Layout/PageBuilder.h"

#include "Data/DatabaseSession.h"
#include "Reports/Charts/ChartBuilder.h"

namespace brevastol {

namespace {

bool isShown(const std::optional<ReportBand> &band)
{
    return band && !band->objects.isEmpty() && band->height > 0;
}

// Takes the object's literal text, so a bound field shows no value here. Page numbers get their
// text later, in ReportLayoutEngine::numberPages().
ReportLayoutEngine::PlacedItem asDesigned(const ReportObject &object, double top, const ReportBand &band)
{
    ReportLayoutEngine::PlacedItem item;
    item.object = std::make_shared<const ReportObject>(object);
    item.frame = QRectF(object.x, top + object.y, object.width, object.height);
    item.text = object.text.value_or(QString());
    item.imageAsset = object.assetName;
    item.bandStyleID = band.styleID;
    return item;
}

} // namespace

PageBuilder::PageBuilder(ReportDefinition definition)
    : m_definition(std::move(definition)),
      m_pageHeader(m_definition.band(BandKind::pageHeader)),
      m_pageFooter(m_definition.band(BandKind::pageFooter))
{
    m_pageHeight = m_definition.paper.size(m_definition.orientation).height();
    const bool footerTakesRoom = m_pageFooter && !m_pageFooter->objects.isEmpty();
    // A4 upright is 842 points high; with margins of 36 at top and bottom and a footer of 40, the
    // bands get 730.
    m_usableHeight = m_pageHeight - m_definition.margins.top - m_definition.margins.bottom
                     - (footerTakesRoom ? m_pageFooter->height : 0);
}

void PageBuilder::startPage()
{
    m_current.clear();
    m_y = 0;
    if (!isShown(m_pageHeader))
        return;
    for (const ReportObject &object : m_pageHeader->objects)
        m_current.append(asDesigned(object, 0, *m_pageHeader));
    m_y = m_pageHeader->height;
}

void PageBuilder::closePage()
{
    ReportLayoutEngine::Page page;
    page.number = m_pages.size() + 1;
    page.items = std::move(m_current);
    m_pages.append(std::move(page));
    m_current.clear();
}

void PageBuilder::place(const ReportBand &band, const RecordPointer &record, const ReportLayoutEngine::Totals *totals,
                        const QList<RecordPointer> &records, const ReportLayoutEngine &engine)
{
    // The negated comparison turns away a NaN height as well.
    if (band.objects.isEmpty() || !(band.height > 0))
        return;
    // A band that fits exactly stays: at 700 of 730 usable points, one of height 30 is still
    // placed here.
    if (m_usableHeight < m_y + band.height && !m_current.isEmpty()) {
        closePage();
        startPage();
    }
    for (qsizetype index = 0; index < band.objects.size(); ++index) {
        const ReportObject &object = band.objects.at(index);
        ReportLayoutEngine::PlacedItem item;
        item.object = engine.sharedObject(band, index);
        item.frame = QRectF(object.x, m_y + object.y, object.width, object.height);
        item.text = engine.text(object, record, totals);
        item.imageAsset = object.assetName;
        if (object.kind == ReportObjectKind::chart)
            item.chart = ChartBuilder::build(object, records, engine.session());
        item.bandStyleID = band.styleID;
        m_current.append(std::move(item));
    }
    m_y += band.height;
}

QList<ReportLayoutEngine::Page> PageBuilder::finish(const ReportLayoutEngine &)
{
    if (!m_current.isEmpty())
        closePage();
    // A report that placed nothing still has page 1, which then receives the footer.
    if (m_pages.isEmpty())
        m_pages.append(ReportLayoutEngine::Page{1, {}});
    if (isShown(m_pageFooter)) {
        // The footer's lower edge meets the bottom margin; in the A4 example it starts at 730,
        // just where the room for bands ends.
        const double footerTop = m_pageHeight - m_definition.margins.top - m_definition.margins.bottom
                                 - m_pageFooter->height;
        for (ReportLayoutEngine::Page &page : m_pages) {
            for (const ReportObject &object : m_pageFooter->objects)
                page.items.append(asDesigned(object, footerTop, *m_pageFooter));
        }
    }
    // A member is not moved implicitly on return, so the move is spelled out to spare a copy.
    return std::move(m_pages);
}

} // namespace brevastol
