/*
 * Feeds a table view with the rows of a query or with a record's related records, and keeps
 * selection, sorting and columns in step with the window state. A reload remembers the selected
 * ids, picks the source, replaces the rows in place, selects the ids again and publishes the
 * result. The row count the view was told, m_shownCount, is kept apart from the count in m_rows,
 * so that a change can be announced as a difference. m_isApplyingSelection is raised around
 * selection changes the list makes itself. Without a container, reloading and answering requests
 * do nothing.
 */
#include "Forms/Lists/ListController.h"

#include "Data/DatabaseSession.h"
#include "Data/RecordValueReader.h"
#include "Forms/Application/ApplicationRuntime.h"
#include "Forms/FormWindows/FormInstance.h"
#include "FormModel/Lists/ListSortKey.h"
#include "Schema/Schema.h"
#include "Support/StableMergeSort.h"

#include <QSet>
#include <algorithm>
#include <exception>
#include <vector>

namespace brevastol {

namespace {

// An empty text counts the same as a missing one.
bool isSet(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

} // namespace

// The instance and the runtime are held by reference and must outlive the controller. m_selection
// can take this object as its model because the base class is constructed before the members.
ListController::ListController(FormObject object, FormInstance &instance, ApplicationRuntime &runtime,
                               bool dispatchesEvents, QObject *parent)
    : QAbstractTableModel(parent), m_object(std::move(object)), m_instance(instance), m_runtime(runtime),
      m_dispatchesEvents(dispatchesEvents), m_rows(runtime.session()), m_selection(this)
{
    connect(&m_selection, &QItemSelectionModel::selectionChanged, this, [this] { selectionDidChange(); });
}

ListController::~ListController() = default;

// Null only detaches. The columns come before the rows, because the indexes that reload()
// announces and selects are made from m_columns.
void ListController::attach(ListContainer *container)
{
    m_container = container;
    if (!m_container)
        return;
    m_container->setAllowsMultipleSelection(m_object.settings.allowsMultipleSelection.value_or(false));
    buildColumns();
    showFooterIfNeeded();
    refreshActionBar();
    reload();
}

// MARK: Where the rows come from

std::optional<QString> ListController::listTableName() const
{
    if (isSet(m_object.settings.listTable))
        return m_object.settings.listTable;
    if (const auto step = relationshipStep())
        return step->targetTable;
    return std::nullopt;
}

std::optional<RelationshipStep> ListController::relationshipStep() const
{
    const std::optional<QString> &boundTable = m_instance.definition().boundTable;
    if (!isSet(m_object.binding) || !boundTable)
        return std::nullopt;
    return m_runtime.session().schema().relationshipStep(*boundTable, *m_object.binding);
}

// Sort keys that name no field of the list's table are dropped. When none is left, the reorder
// field gives the order, if there is one.
QList<QueryOrder> ListController::currentOrders() const
{
    const std::optional<QString> table = listTableName();
    if (!m_container || !table)
        return {};
    QList<QueryOrder> orders;
    const Schema &schema = m_runtime.session().schema();
    for (const SortDescriptor &descriptor : m_sortDescriptors) {
        if (descriptor.key.isEmpty() || !schema.field(descriptor.key, *table))
            continue;
        // The descriptor says ascending and the order says descending, hence the negation.
        orders.append(QueryOrder(descriptor.key, !descriptor.ascending));
    }
    if (orders.isEmpty()) {
        if (const auto field = reorderField())
            orders.append(QueryOrder(*field));
    }
    return orders;
}

std::optional<Query> ListController::scriptQueryOrTableQuery(const QList<QueryOrder> &orders) const
{
    if (std::optional<Query> scripted = m_instance.listQuery(m_object.name)) {
        // The orders go into this local copy. Without any, the script's own orders stand.
        if (!orders.isEmpty())
            scripted->orders = orders;
        return scripted;
    }
    // None sends reload() on to relatedRecords(), which goes through the window's record.
    if (relationshipStep() && !m_object.settings.listTable)
        return std::nullopt;
    const std::optional<QString> table = listTableName();
    if (!table)
        return std::nullopt;
    return Query(*table, {}, orders);
}

std::optional<QList<RecordPointer>> ListController::relatedRecords(const QList<QueryOrder> &orders) const
{
    const std::optional<RelationshipStep> step = relationshipStep();
    const RecordPointer &record = m_instance.record();
    if (!step || m_object.settings.listTable || !record)
        return std::nullopt;
    // Read afresh: the list must show what the database holds now.
    record->resolvedRelationships.clear();
    record->relationshipsBuiltAt = -1;
    QList<RecordPointer> related;
    try {
        related = m_runtime.session().relatedRecords(*record, *step);
    } catch (const std::exception &) {
        // A failed read shows as a list without rows; the exception ends here.
        return QList<RecordPointer>();
    }
    if (orders.isEmpty())
        return related;
    return sorted(related, orders);
}

QList<RecordPointer> ListController::sorted(const QList<RecordPointer> &records, const QList<QueryOrder> &orders) const
{
    if (records.size() < 2 || orders.isEmpty())
        return records;
    DatabaseSession &session = m_runtime.session();
    const Schema &schema = session.schema();
    // Keys are made once per record and order, not on every comparison.
    std::vector<ListSortKey> keys;
    // The keys lie flat, record by record: with two orders, the record at position 3 has its keys
    // at 6 and 7.
    keys.reserve(size_t(records.size()) * size_t(orders.size()));
    for (const RecordPointer &record : records) {
        for (const QueryOrder &order : orders) {
            if (!record) {
                // A missing record still adds one key per order, or the keys of all records after
                // it would shift.
                keys.emplace_back();
                continue;
            }
            const std::optional<Field> field = schema.field(order.path, record->tableName());
            keys.emplace_back(RecordValueReader::value(order.path, *record, session),
                              field ? std::optional(field->type) : std::nullopt);
        }
    }
    // One flag per order, in the same sequence as the keys of each record.
    QList<bool> descending;
    for (const QueryOrder &order : orders)
        descending.append(order.descending);
    return ListSortKey::sorted(records, keys, descending);
}

// MARK: Loading

void ListController::rowsReplaced()
{
    const qint64 before = m_shownCount;
    const qint64 now = m_rows.count();
    // The rows are replaced in place rather than reset, so that the header keeps the
    // widths and order the user gave the columns.
    if (now < before) {
        // From 10 rows to 7, rows 7 to 9 are removed here and rows 0 to 6 are announced as changed
        // below.
        beginRemoveRows({}, int(now), int(before - 1));
        // The count has to change between the begin and end calls: rowCount() answers from it, and
        // the view expects the old count before and the new one after.
        m_shownCount = now;
        endRemoveRows();
    } else if (now > before) {
        beginInsertRows({}, int(before), int(now - 1));
        m_shownCount = now;
        endInsertRows();
    }
    // Rows that exist both before and after may show other records now, so the view has to draw
    // them again.
    const qint64 kept = std::min(before, now);
    if (kept > 0 && !m_columns.isEmpty())
        emit dataChanged(index(0, 0), index(int(kept - 1), int(m_columns.size() - 1)));
}

QList<qint64> ListController::rowsOf(const QSet<QUuid> &ids)
{
    QList<qint64> found;
    // An id that is no longer in the list costs a pass over all rows; an empty set reads none.
    for (qint64 row = 0; row < m_rows.count() && found.size() < ids.size(); ++row) {
        const RecordPointer record = m_rows.record(row);
        if (record && ids.contains(record->id()))
            found.append(row);
    }
    return found;
}

void ListController::reload()
{
    if (!m_container)
        return;
    // The ids are taken before the rows are replaced, since a row number may mean another record
    // afterwards.
    QSet<QUuid> selectedIDs;
    for (const qint64 row : selectedRows()) {
        if (const RecordPointer record = m_rows.record(row))
            selectedIDs.insert(record->id());
    }
    const QList<QueryOrder> orders = currentOrders();
    // Rows that leave the view leave the selection too: that is the list's own doing,
    // not the user's.
    m_isApplyingSelection = true;
    // Related records are read only when there is no query. If there are none of those either, the
    // list is shown empty.
    if (const std::optional<Query> query = scriptQueryOrTableQuery(orders))
        m_rows.show(*query);
    else
        m_rows.show(relatedRecords(orders).value_or(QList<RecordPointer>()));
    // The view must know the new count before rows are selected, because selectRows() leaves out
    // ranges that reach past m_shownCount.
    rowsReplaced();
    if (!selectedIDs.isEmpty())
        selectRows(rowsOf(selectedIDs));
    m_isApplyingSelection = false;
    refreshFooter();
    pruneSelection();
    if (!m_container)
        return;
    if (m_rows.count() == 0)
        m_container->setEmptyText(m_object.settings.emptyText.value_or(QStringLiteral("No records yet.")));
    else
        m_container->setEmptyText(std::nullopt);
}

void ListController::showFooterIfNeeded()
{
    if (!m_container)
        return;
    const bool shows = hasFooter();
    if (shows != m_container->showsFooter())
        m_container->setShowsFooter(shows);
}

void ListController::answerRequests(qint64 reloadCount, qint64 selectionRequestCount)
{
    if (!m_container)
        return;
    // Only a difference in count, path, title or order needs a model reset; a change in the other
    // settings takes the lighter way.
    if (columnsChanged()) {
        buildColumns();
        showFooterIfNeeded();
    } else if (definedColumns() != m_columns) {
        takeColumnSettings();
    }
    m_container->setAllowsMultipleSelection(m_object.settings.allowsMultipleSelection.value_or(false));
    refreshActionBar();
    if (reloadCount != lastReloadCount) {
        // The count is stored before reloading, so that a nested call with the same count does not
        // reload again.
        lastReloadCount = reloadCount;
        reload();
    }
    // Answered after the reload, so that requested ids are looked up among the new rows.
    if (selectionRequestCount != lastSelectionRequestCount) {
        lastSelectionRequestCount = selectionRequestCount;
        applySelectionRequest();
    }
}

void ListController::applySelectionRequest()
{
    if (!m_container)
        return;
    QList<qint64> chosen;
    const auto requested = m_instance.listSelectionRequests().constFind(m_object.name);
    // A request with ids selects the rows of those records, and one with an empty list clears the
    // selection. Without an entry for this list, every row is selected.
    if (requested != m_instance.listSelectionRequests().constEnd()) {
        chosen = rowsOf(QSet<QUuid>(requested->begin(), requested->end()));
    } else {
        chosen.reserve(m_rows.count());
        for (qint64 row = 0; row < m_rows.count(); ++row)
            chosen.append(row);
    }
    m_isApplyingSelection = true;
    selectRows(chosen);
    m_isApplyingSelection = false;
    QList<RecordPointer> records;
    for (const qint64 row : chosen) {
        if (const RecordPointer record = m_rows.record(row))
            records.append(record);
    }
    // The window state gets all chosen records, and the list's value becomes the first of them, or
    // an empty value when there are none.
    m_instance.setListSelection(m_object.name, records);
    m_instance.setValue(m_object.name, records.isEmpty() ? FormValue() : FormValue(records.first()));
    if (m_container)
        m_container->updateEnabled(!selectedRows().isEmpty());
}

void ListController::pruneSelection()
{
    if (!m_container)
        return;
    QList<RecordPointer> records;
    for (const RecordPointer &record : selectedRecords()) {
        // Deleted records stay out of what is published; the selected rows themselves are not
        // touched here.
        if (!record->isDeleted)
            records.append(record);
    }
    m_instance.setListSelection(m_object.name, records);
    m_instance.setValue(m_object.name, records.isEmpty() ? FormValue() : FormValue(records.first()));
    m_container->updateEnabled(!selectedRows().isEmpty());
}

// MARK: Selection

QList<qint64> ListController::selectedRows() const
{
    QList<qint64> rows;
    for (const QItemSelectionRange &range : m_selection.selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row) {
            // Between m_rows.show() and rowsReplaced() the selection may still name rows that are
            // gone.
            if (row < m_rows.count())
                rows.append(row);
        }
    }
    // Ranges come in no promised order and may share rows: 5 to 6 and 2 to 5 give 2, 3, 4, 5, 6.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

QList<RecordPointer> ListController::selectedRecords()
{
    QList<RecordPointer> records;
    for (const qint64 row : selectedRows()) {
        if (const RecordPointer record = m_rows.record(row))
            records.append(record);
    }
    return records;
}

void ListController::selectRows(const QList<qint64> &rows)
{
    QItemSelection selection;
    const int lastColumn = std::max(int(m_columns.size()) - 1, 0);
    // Neighbouring rows make one range, so that every row of a long list selected is one range.
    qsizetype i = 0;
    // Rows 2, 3, 4 and 7 become the ranges 2 to 4 and 7. Neighbours are merged only when the rows
    // come in ascending order.
    while (i < rows.size()) {
        const qint64 first = rows.at(i);
        qint64 last = first;
        while (i + 1 < rows.size() && rows.at(i + 1) == last + 1)
            last = rows.at(++i);
        ++i;
        // A range that reaches outside the rows the view knows is left out whole, since index()
        // gives no valid index there.
        if (first < 0 || last >= m_shownCount)
            continue;
        selection.append(QItemSelectionRange(index(int(first), 0), index(int(last), lastColumn)));
    }
    // An empty selection clears what was selected before.
    m_selection.select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// MARK: Columns and sorting

QList<ListColumn> ListController::definedColumns() const
{
    return m_object.settings.columns.value_or(QList<ListColumn>());
}

void ListController::buildColumns()
{
    const QList<qint64> selected = selectedRows();
    // The flag is put back at the end rather than lowered, so a caller that had raised it keeps it
    // raised.
    const bool wasApplying = m_isApplyingSelection;
    m_isApplyingSelection = true;
    beginResetModel();
    m_columns = definedColumns();
    endResetModel();
    // A reset forgets the selection; the rows stay what they were.
    if (!selected.isEmpty())
        selectRows(selected);
    m_isApplyingSelection = wasApplying;
    // Told after the reset, when columns() already gives the new columns.
    if (m_container)
        m_container->columnsRebuilt();
}

void ListController::takeColumnSettings()
{
    m_columns = definedColumns();
    // Without rows or columns the last index would be -1, so nothing is announced then.
    if (m_shownCount > 0 && !m_columns.isEmpty())
        emit dataChanged(index(0, 0), index(int(m_shownCount) - 1, int(m_columns.size()) - 1));
    if (!m_columns.isEmpty())
        emit headerDataChanged(Qt::Horizontal, 0, int(m_columns.size()) - 1);
    if (m_container)
        m_container->columnsRebuilt();
    showFooterIfNeeded();
}

bool ListController::columnsChanged() const
{
    const QList<ListColumn> defined = definedColumns();
    if (defined.size() != m_columns.size())
        return true;
    for (qsizetype i = 0; i < defined.size(); ++i) {
        // Width, alignment and the like are left out on purpose: answerRequests() compares the
        // whole columns afterwards.
        if (defined.at(i).path != m_columns.at(i).path || defined.at(i).title != m_columns.at(i).title)
            return true;
    }
    // A move the host did not take into its definition is undone.
    if (m_container) {
        const QList<ListContainer::ShownColumn> shown = m_container->shownColumns();
        for (qsizetype i = 0; i < shown.size(); ++i) {
            // Shown as 1, 0, 2, the columns already differ at the first place, where model column
            // 1 stands at position 0.
            if (shown.at(i).column != i)
                return true;
        }
    }
    return false;
}

void ListController::columnsWereRearranged()
{
    if (!m_container || !columnsRearranged)
        return;
    const QList<ListColumn> defined = definedColumns();
    QList<ListColumn> arranged;
    for (const ListContainer::ShownColumn &shown : m_container->shownColumns()) {
        if (shown.column < 0 || shown.column >= m_columns.size())
            continue;
        // The path leads from the view's model column to the current definition, which supplies
        // every setting except the width.
        const QString &path = m_columns.at(shown.column).path;
        const auto found = std::find_if(defined.begin(), defined.end(),
                                        [&](const ListColumn &column) { return column.path == path; });
        if (found == defined.end())
            continue;
        ListColumn column = *found;
        column.width = shown.width;
        arranged.append(column);
    }
    // A result with fewer columns than defined is not reported, or the host would lose columns;
    // neither is one that changes nothing.
    if (arranged.size() == defined.size() && arranged != defined)
        columnsRearranged(arranged);
}

void ListController::headerClicked(int column)
{
    if (column < 0 || column >= m_columns.size())
        return;
    const QString &path = m_columns.at(column).path;
    // Stays empty on the third click on the same header, so currentOrders() falls back on the
    // reorder field. A click on another column starts again with ascending.
    QList<SortDescriptor> descriptors;
    if (m_sortDescriptors.isEmpty() || m_sortDescriptors.first().key != path)
        descriptors = {SortDescriptor{path, true}};
    else if (m_sortDescriptors.first().ascending)
        descriptors = {SortDescriptor{path, false}};
    setSortDescriptors(descriptors);
    if (columnHeaderClicked)
        columnHeaderClicked(path);
}

void ListController::setSortDescriptors(const QList<SortDescriptor> &descriptors)
{
    // Stored before reloading, because reload() reads the descriptors through currentOrders().
    m_sortDescriptors = descriptors;
    emit headerDataChanged(Qt::Horizontal, 0, std::max(int(m_columns.size()) - 1, 0));
    reload();
}

// Gives the first column with this path, or -1 when the table has none.
int ListController::modelColumn(const QString &path) const
{
    for (qsizetype i = 0; i < m_columns.size(); ++i) {
        if (m_columns.at(i).path == path)
            return int(i);
    }
    return -1;
}

// MARK: The table model

int ListController::rowCount(const QModelIndex &parent) const
{
    // Cells have no children, so a valid parent has no rows. The count is the announced one, not
    // that of m_rows, which may already have moved on during a reload.
    return parent.isValid() ? 0 : int(m_shownCount);
}

int ListController::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant ListController::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    const ListColumn &column = m_columns.at(section);
    switch (role) {
    case Qt::DisplayRole: return column.title;
    case Qt::UserRole: return column.path;
    // Agrees with headerClicked(), where the first click sorts ascending.
    case Qt::InitialSortOrderRole: return int(Qt::AscendingOrder);
    default: return {};
    }
}

Qt::ItemFlags ListController::flags(const QModelIndex &index) const
{
    if (!index.isValid() || index.column() >= m_columns.size())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
    const ListColumn &column = m_columns.at(index.column());
    const std::optional<Field> resolved = field(column);
    const bool isFile = resolved && (resolved->type == FieldType::image || resolved->type == FieldType::file);
    // File and image cells get no text editor even in an editable column. A path that reaches no
    // field does not count as a file.
    if (!isFile && isEditable(column))
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool ListController::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.column() >= m_columns.size()
        || value.metaType().id() != QMetaType::QString)
        return false;
    // Returning true means the text was handed to commitEdit(), not that it was saved; a refusal
    // is marked on the cell.
    commitEdit(value.toString(), m_columns.at(index.column()), index.row());
    return true;
}

bool ListController::setItemData(const QModelIndex &, const QMap<int, QVariant> &)
{
    return false;
}

Qt::DropActions ListController::supportedDragActions() const
{
    // Copy for the calendar, which takes a record as a new appointment.
    return Qt::MoveAction | Qt::CopyAction;
}

Qt::DropActions ListController::supportedDropActions() const
{
    // Copying is offered to drags that leave the list; a drop on the list itself only moves rows.
    return Qt::MoveAction;
}

} // namespace brevastol

#include "moc_ListController.cpp"
