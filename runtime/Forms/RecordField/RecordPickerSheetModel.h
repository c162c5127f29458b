#pragma once

#include "Data/BrevastolRecord.h"
#include "Data/Queries/Query.h"
#include "FormModel/Lists/ListColumn.h"
#include "Schema/Table.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>

namespace brevastol {

class DatabaseSession;

// What the record picker sheet of a related-record field shows and does: the records
// that match its search text (at most 500 of them), how many match in all, the selected
// record, the columns after the label column and the status line. The sheet's view
// draws this and closes itself when a choice was handed on.
//
// Failed queries are not reported: a failed read shows no rows, a failed count shows
// the number of rows as the total. Main thread only.
class RecordPickerSheetModel {
public:
    // The field's search query for a text and an optional limit.
    using QueryBuilder = std::function<Query(const QString &text, const std::optional<qint64> &limit)>;
    // Takes over the chosen record.
    using Chose = std::function<void(const RecordPointer &record)>;

    static constexpr qint64 rowLimit = 500;

    RecordPickerSheetModel(DatabaseSession &session, Table table, QString labelField,
                           std::optional<QString> detailField, std::optional<QList<ListColumn>> columns,
                           QueryBuilder baseQuery, Chose chose);

    const Table &table() const { return m_table; }
    const QString &labelField() const { return m_labelField; }

    const QString &searchText() const { return m_searchText; }
    // Loads again when the text changed.
    void setSearchText(const QString &text);
    const QList<RecordPointer> &rows() const { return m_rows; }
    qint64 total() const { return m_total; }

    // The selected record's id; kept when a new search leaves its record out.
    const std::optional<QUuid> &selection() const { return m_selection; }
    void setSelection(const std::optional<QUuid> &selection) { m_selection = selection; }
    // The row of the selected record; none when it is not among the rows.
    std::optional<int> selectedRow() const;

    // Reads the rows and the total for the search text; selects the first row when
    // nothing is selected.
    void load();
    // Hands the selected record on and answers true, or answers false when nothing is
    // selected or the selected record is not among the rows.
    bool chooseSelected();

    // The title of the first configured column of that path, as it stands; else the path.
    QString columnTitle(const QString &path) const;
    // The columns after the label column: the configured ones but the label's, else one
    // for the detail field, else none.
    const QList<ListColumn> &extraColumns() const { return m_extraColumns; }
    // The heading of a column: its title, or its path when the title is empty.
    static QString heading(const ListColumn &column);
    // The value at the path of a row's record, described for display.
    QString text(BrevastolRecord &record, const QString &path) const;
    // "Showing 500 of 800 — keep typing to narrow it down", else "1 record", "0 records".
    QString statusText() const;

private:
    DatabaseSession &m_session;
    Table m_table;
    QString m_labelField;
    std::optional<QString> m_detailField;
    std::optional<QList<ListColumn>> m_columns;
    QueryBuilder m_baseQuery;
    Chose m_chose;
    QList<ListColumn> m_extraColumns;

    QString m_searchText;
    QList<RecordPointer> m_rows;
    qint64 m_total = 0;
    std::optional<QUuid> m_selection;
};

} // namespace brevastol
