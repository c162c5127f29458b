/*
 * Lets users reorder list records by dragging, and turns rows into drag data, tab-separated text
 * and prefix search hits. A reorder is offered only while the list is sorted by its number field;
 * acceptDrop then renumbers the records in one transaction, reloads the list and selects the moved
 * records again. The rows it moves come from the selection, not from the dragged text.
 */
#include "Forms/Lists/ListController.h"

#include "Data/DatabaseSession.h"
#include "Data/RecordPasteboard.h"
#include "Forms/Application/ApplicationRuntime.h"
#include "FormModel/Lists/ListKeyboard.h"
#include "FormModel/Lists/ListReorder.h"
#include "Schema/Schema.h"

#include <QMimeData>
#include <QSet>
#include <algorithm>
#include <exception>

namespace brevastol {

namespace {

const QString plainText = QStringLiteral("text/plain");

} // namespace

std::optional<QString> ListController::reorderField() const
{
    const std::optional<QString> &setting = m_object.settings.reorderField;
    const std::optional<QString> table = listTableName();
    // An empty field name counts as no setting.
    if (!setting || setting->isEmpty() || !table)
        return std::nullopt;
    // The field must be stored and numeric, since acceptDrop writes whole-number places into it.
    const std::optional<Field> field = m_runtime.session().schema().storedField(*table, *setting);
    if (!field || (field->type != FieldType::integer && field->type != FieldType::decimal))
        return std::nullopt;
    return setting;
}

bool ListController::mayReorder() const
{
    const std::optional<QString> field = reorderField();
    if (!field)
        return false;
    // Places are written as 1, 2, 3 from the top, so the new order shows only under a single
    // ascending sort on that field. A second sort field or a descending one rules reordering out.
    const QList<QueryOrder> orders = currentOrders();
    return orders.size() == 1 && orders.first().path == *field && !orders.first().descending;
}

// Rows 2 and 5 become the text "2" and "5" on two lines. The record reference comes from the first
// row that yields a record, so later rows are not asked for theirs.
QMimeData *ListController::dragData(const QList<qint64> &rows)
{
    QStringList indexes;
    RecordPointer first;
    for (const qint64 row : rows) {
        indexes.append(QString::number(row));
        if (!first)
            first = m_rows.record(row);
    }
    const bool reorders = mayReorder();
    // With neither a reorder nor a record to offer, a null result means there is nothing to drag.
    if (!reorders && !first)
        return nullptr;
    auto *data = new QMimeData;
    if (reorders)
        data->setData(plainText, indexes.join(QLatin1Char('\n')).toUtf8());
    // A drag carries one record reference: the calendar, its one reader, takes one record.
    if (first)
        RecordPasteboard::write(*data, first->tableName(), first->id());
    return data;
}

QStringList ListController::mimeTypes() const
{
    return {plainText, RecordPasteboard::type()};
}

QMimeData *ListController::mimeData(const QModelIndexList &indexes) const
{
    // Several cells of one row give several indexes. Cells in rows 4, 4 and 1 collapse to two rows
    // here, and the sort below puts them as 1, 4, since a set has no order.
    QSet<qint64> rows;
    for (const QModelIndex &index : indexes) {
        if (index.isValid())
            rows.insert(index.row());
    }
    QList<qint64> ordered(rows.begin(), rows.end());
    std::sort(ordered.begin(), ordered.end());
    return const_cast<ListController *>(this)->dragData(ordered);
}

bool ListController::validateDrop(const QMimeData &data, bool betweenRows) const
{
    // A drop onto a row is refused; only a gap between rows names a new place.
    return mayReorder() && betweenRows && data.hasFormat(plainText);
}

bool ListController::acceptDrop(qint64 dropRow)
{
    const std::optional<QString> field = reorderField();
    if (!mayReorder() || !field || !m_container)
        return false;
    const QList<qint64> moved = selectedRows();
    if (moved.isEmpty())
        return false;
    const QList<qsizetype> movedIndexes(moved.begin(), moved.end());
    auto unchanged = [](const QList<qsizetype> &order) {
        for (qsizetype i = 0; i < order.size(); ++i) {
            if (order.at(i) != i)
                return false;
        }
        return true;
    };
    // This check needs only the row count, so a drop that moves nothing ends before all records
    // are loaded.
    if (unchanged(ListReorder::order(m_rows.count(), movedIndexes, dropRow)))
        return false;
    const QList<RecordPointer> records = m_rows.allRecords();
    // The order is worked out by row number, so a short record list would give records the wrong
    // places.
    if (records.size() != m_rows.count())
        return false;
    const QList<qsizetype> order = ListReorder::order(records.size(), movedIndexes, dropRow);
    DatabaseSession &session = m_runtime.session();
    struct Place {
        RecordPointer record;
        SQLiteValue value;
        bool wasChanged;
    };
    QList<Place> previous;
    try {
        session.transaction([&] {
            for (qsizetype position = 0; position < order.size(); ++position) {
                // Each entry of the order is an old row, and its position is the new place. An
                // order of 2, 0, 1 gives the third record place 1, the first place 2 and the
                // second place 3.
                const RecordPointer &record = records.at(order.at(position));
                const qint64 wanted = position + 1;
                // Only records whose place changed are written.
                if (record->storedValue(*field).integerValue() == wanted)
                    continue;
                // Noted before the value is set and saved, so that a record whose save throws is
                // also put back below.
                previous.append({record, record->storedValue(*field), record->changedColumns.contains(*field)});
                record->setStoredValue(SQLiteValue::integer(wanted), *field);
                session.save(record);
            }
        });
    } catch (const std::exception &error) {
        // The records in memory go back to the places the database kept, the refused
        // one included, so the list shows and writes no place that was not saved.
        for (const Place &place : previous) {
            place.record->values.insert(*field, place.value);
            // A field that already counted as changed before the drop keeps that mark.
            if (!place.wasChanged)
                place.record->changedColumns.remove(*field);
        }
        report(error);
        return false;
    }
    reload();
    // The record list was read before the reload, so the old row numbers still fit it. The ids
    // carry the selection over to the new rows.
    QSet<QUuid> movedIDs;
    for (const qint64 row : moved) {
        if (row < records.size() && records.at(row))
            movedIDs.insert(records.at(row)->id());
    }
    // The user's move: it reaches scripts like a selection of their own.
    selectRows(rowsOf(movedIDs));
    announceRowsChanged();
    return true;
}

void ListController::announceRowsChanged()
{
    post(FormEvent::onRowsChanged);
}

QString ListController::tabSeparatedText(const QList<qint64> &rows)
{
    const QList<ListColumn> columns = definedColumns();
    if (rows.isEmpty() || columns.isEmpty())
        return QString();
    // Lines follow the order of the list, whatever order the rows were given in.
    QList<qint64> ordered = rows;
    std::sort(ordered.begin(), ordered.end());
    QList<QStringList> lines;
    for (const qint64 row : ordered) {
        const RecordPointer record = m_rows.record(row);
        if (!record)
            continue;
        QStringList cells;
        for (const ListColumn &column : columns)
            cells.append(shownText(column, *record));
        lines.append(cells);
    }
    QStringList titles;
    for (const ListColumn &column : columns)
        titles.append(column.title);
    return ListKeyboard::tabSeparated(titles, lines);
}

std::optional<qint64> ListController::row(const QString &prefix, qint64 after)
{
    const std::optional<ListColumn> column = searchColumn();
    const qint64 count = m_rows.count();
    if (!column || prefix.isEmpty() || count == 0)
        return std::nullopt;
    // The search starts below the given row and wraps round, reaching that row last: with 5 rows
    // and after = 3 it tries 4, 0, 1, 2, 3. A value of -1 starts at the top.
    const qint64 start = std::max<qint64>(after + 1, 0);
    const QString wanted = prefix.toLower();
    for (qint64 i = 0; i < count; ++i) {
        const qint64 candidate = (start + i) % count;
        const RecordPointer record = m_rows.record(candidate);
        if (record && shownText(*column, *record).toLower().startsWith(wanted))
            return candidate;
    }
    return std::nullopt;
}

} // namespace brevastol
