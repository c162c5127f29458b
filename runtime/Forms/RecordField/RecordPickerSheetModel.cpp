/*
 * Turns the search text into rows, a total and a selection, using the query builder it was given.
 * A changed text runs load(), which asks that builder twice, once with the row limit and once
 * without. The selection is kept as a record id, not a row number, so it outlives a reload;
 * chooseSelected() maps it back to a row and passes that record to the callback. The constructor
 * reads nothing, so a first load() is needed before there are rows.
 */
#include "Forms/RecordField/RecordPickerSheetModel.h"

#include "Data/DatabaseSession.h"
#include "Data/RecordValueReader.h"
#include "Support/RuntimeText.h"

namespace brevastol {

RecordPickerSheetModel::RecordPickerSheetModel(DatabaseSession &session, Table table, QString labelField,
                                               std::optional<QString> detailField,
                                               std::optional<QList<ListColumn>> columns, QueryBuilder baseQuery,
                                               Chose chose)
    : m_session(session), m_table(std::move(table)), m_labelField(std::move(labelField)),
      m_detailField(std::move(detailField)), m_columns(std::move(columns)), m_baseQuery(std::move(baseQuery)),
      m_chose(std::move(chose))
{
    // An empty configured list counts as none, so the detail field still gets its column. A list
    // that holds just the label column is different: it leaves no extra columns and does not fall
    // back to the detail field.
    if (m_columns && !m_columns->isEmpty()) {
        for (const ListColumn &column : std::as_const(*m_columns)) {
            if (column.path != m_labelField)
                m_extraColumns.append(column);
        }
    } else if (m_detailField) {
        m_extraColumns.append(ListColumn(QUuid::createUuid().toString(QUuid::WithoutBraces).toLower(), *m_detailField,
                                         ListColumn::defaultTitle(*m_detailField), 0));
    }
}

void RecordPickerSheetModel::setSearchText(const QString &text)
{
    // The text starts out empty, so setting an empty text on a new model returns here and reads
    // nothing.
    if (m_searchText == text)
        return;
    m_searchText = text;
    load();
}

std::optional<int> RecordPickerSheetModel::selectedRow() const
{
    // Searches by id because the same record can stand in another row, or in none, after each
    // load.
    if (!m_selection)
        return std::nullopt;
    for (int row = 0; row < m_rows.size(); ++row) {
        if (m_rows.at(row)->id() == *m_selection)
            return row;
    }
    return std::nullopt;
}

void RecordPickerSheetModel::load()
{
    try {
        m_rows = m_session.records(m_baseQuery(m_searchText, rowLimit));
    } catch (const std::exception &) {
        m_rows.clear();
    }
    // The total has to cover the matches beyond the row limit, and an order cannot change how many
    // there are.
    Query counting = m_baseQuery(m_searchText, std::nullopt);
    counting.orders.clear();
    try {
        m_total = m_session.count(counting);
    } catch (const std::exception &) {
        m_total = m_rows.size();
    }
    // The first row is selected at once, so Return chooses it.
    if (!m_selection && !m_rows.isEmpty())
        m_selection = m_rows.first()->id();
}

bool RecordPickerSheetModel::chooseSelected()
{
    const std::optional<int> row = selectedRow();
    if (!row)
        return false;
    m_chose(m_rows.at(*row));
    return true;
}

QString RecordPickerSheetModel::columnTitle(const QString &path) const
{
    if (m_columns) {
        for (const ListColumn &column : std::as_const(*m_columns)) {
            if (column.path == path)
                return column.title;
        }
    }
    return path;
}

QString RecordPickerSheetModel::heading(const ListColumn &column)
{
    return column.title.isEmpty() ? column.path : column.title;
}

QString RecordPickerSheetModel::text(BrevastolRecord &record, const QString &path) const
{
    return RecordValueReader::text(path, record, m_session);
}

QString RecordPickerSheetModel::statusText() const
{
    const qint64 shown = m_rows.size();
    if (shown < m_total)
        return T(QStringLiteral("Showing %lld of %lld — keep typing to narrow it down"), shown, m_total);
    // One key per number form: the English "s" suffix is no rule in the other languages.
    return RuntimeText::counted(shown, QStringLiteral("%lld record"), QStringLiteral("%lld records"));
}

} // namespace brevastol
