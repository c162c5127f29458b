#include "Forms/Application/RowWindow.h"

#include "Data/DatabaseSession.h"

#include <algorithm>
#include <cstdlib>
#include <exception>

namespace brevastol {

RowWindow::RowWindow(DatabaseSession &session) : m_session(session)
{
}

void RowWindow::show(const Query &query)
{
    m_query = query;
    m_fixed.reset();
    m_pages.clear();
    Query counted = query;
    counted.orders.clear();
    counted.limit.reset();
    counted.offset.reset();
    try {
        m_count = m_session.count(counted);
    } catch (const std::exception &) {
        // A script's query on a field the table lacks: the list is empty and says so.
        m_count = 0;
    }
}

void RowWindow::show(const QList<RecordPointer> &records)
{
    m_fixed = records;
    m_query.reset();
    m_pages.clear();
    m_count = records.size();
}

Query RowWindow::pageQuery(const Query &query, qint64 page)
{
    Query paged = query;
    paged.limit = pageSize;
    paged.offset = page * pageSize;
    // Without a last key that tells every row apart, the database may hand rows with
    // equal sort values back in another order for another offset: a row would show on
    // two pages and another on none.
    const bool endsWithID = !paged.orders.isEmpty() && paged.orders.last().path == QLatin1String("id");
    if (!paged.orders.isEmpty() && !endsWithID)
        paged.orders.append(QueryOrder(QStringLiteral("id")));
    return paged;
}

RecordPointer RowWindow::record(qint64 row)
{
    if (m_fixed)
        return row >= 0 && row < m_count ? m_fixed->at(row) : RecordPointer();
    if (!m_query || row < 0 || row >= m_count)
        return {};
    const qint64 page = row / pageSize;
    auto found = m_pages.constFind(page);
    if (found == m_pages.constEnd()) {
        QList<RecordPointer> records;
        try {
            records = m_session.records(pageQuery(*m_query, page));
        } catch (const std::exception &) {
            // Kept empty until the page is let go or the list shown again.
        }
        found = m_pages.insert(page, records);
        if (m_pages.size() > pagesKept) {
            for (auto it = m_pages.begin(); it != m_pages.end();) {
                if (std::llabs(it.key() - page) >= 5)
                    it = m_pages.erase(it);
                else
                    ++it;
            }
            found = m_pages.constFind(page);
        }
    }
    const qint64 index = row - page * pageSize;
    return index < found->size() ? found->at(index) : RecordPointer();
}

QList<RecordPointer> RowWindow::allRecords()
{
    if (m_fixed)
        return *m_fixed;
    if (!m_query)
        return {};
    Query whole = *m_query;
    whole.limit.reset();
    whole.offset.reset();
    try {
        return m_session.records(whole);
    } catch (const std::exception &) {
        return {};
    }
}

QList<qint64> RowWindow::heldPages() const
{
    QList<qint64> pages = m_pages.keys();
    std::sort(pages.begin(), pages.end());
    return pages;
}

} // namespace brevastol
