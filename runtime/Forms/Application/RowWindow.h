#pragma once

#include "Data/BrevastolRecord.h"
#include "Data/Queries/Query.h"

#include <QHash>
#include <QList>
#include <optional>

namespace brevastol {

class DatabaseSession;

// The rows of one list: either the records of a query, read from the database a page
// of 200 at a time when a row of the page is first asked for, or records held in
// memory in display order (related records, the result of a find or sort). A query's
// rows are counted once, when it is shown; pages far from the one read last are let go,
// so a list of any length holds at most nine pages. Nothing here fails: a count that
// fails shows no rows, a page that fails has no records until it is read again.
//
// Main thread only.
class RowWindow {
public:
    static constexpr qint64 pageSize = 200;
    // More pages than this make the ones five or more pages away go.
    static constexpr qsizetype pagesKept = 8;

    explicit RowWindow(DatabaseSession &session);

    // Shows the query's rows, counted now (without order, limit and offset); no page is read.
    void show(const Query &query);
    // Shows these records in this order.
    void show(const QList<RecordPointer> &records);

    qint64 count() const { return m_count; }
    const std::optional<Query> &query() const { return m_query; }
    const std::optional<QList<RecordPointer>> &fixed() const { return m_fixed; }
    // The record of a row, reading its page when it is not held; none outside the rows
    // and for a row its page did not deliver.
    RecordPointer record(qint64 row);
    // Every row at once: the fixed records, or the query without its limit and offset
    // read in one go (nothing when that fails).
    QList<RecordPointer> allRecords();
    // The page numbers held now, ascending.
    QList<qint64> heldPages() const;

    // The query a page is read with: the shown query with that page's limit and offset.
    // A sorted query is ordered by record id after its own orders, so that rows whose
    // sort values are equal keep one order from page to page.
    static Query pageQuery(const Query &query, qint64 page);

private:
    DatabaseSession &m_session;
    QHash<qint64, QList<RecordPointer>> m_pages;
    std::optional<Query> m_query;
    std::optional<QList<RecordPointer>> m_fixed;
    qint64 m_count = 0;
};

} // namespace brevastol
