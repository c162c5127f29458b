/*
 * Keeps the sort rows being edited and turns them into a query, a preview, texts for the editor
 * and finally the sorted records. Rows come from the caller, from the first sortable field or from
 * a saved sort, and a row with an empty path is skipped wherever a query or text is built. Edits
 * end in `changed`; those that replace the rows also raise `m_previewReloads`, so a listener can
 * tell a new order from a mere naming change. Leaving goes through `sortThese`, which delivers
 * before it dismisses, or through `cancel`, which only dismisses.
 */
#include "Forms/Searches/SortEditorModel.h"

#include "Data/DatabaseSession.h"
#include "Data/Presets/SavedPresets.h"
#include "Forms/Application/ApplicationRuntime.h"
#include "Forms/Application/EditorNaming.h"
#include "FormModel/FormBuilder.h"
#include "Schema/Schema.h"
#include "Transfer/TransferDialogChoices.h"

#include <QSet>
#include <QUuid>

namespace brevastol {

using TransferDialogChoices::trimmedName;

// `m_paths` is computed from the member `m_table`, since the parameter has been moved from by
// then. This relies on `m_table` being declared before `m_paths`.
SortEditorModel::SortEditorModel(ApplicationRuntime &runtime, QString table, QList<RecordPointer> records,
                                 const QList<QueryOrder> &starting, Finished finished, std::function<void()> dismiss,
                                 QObject *parent)
    : QObject(parent), m_runtime(runtime), m_table(std::move(table)), m_records(std::move(records)),
      m_finished(std::move(finished)), m_dismiss(std::move(dismiss)), m_paths(sortablePaths(runtime, m_table))
{
    // Given orders are taken as they are, even on fields missing from `m_paths`;
    // `isPrimaryEnabled` catches those later. With neither orders nor sortable fields the editor
    // starts without rows.
    if (!starting.isEmpty())
        m_orders = starting;
    else if (!m_paths.isEmpty())
        m_orders = {QueryOrder(m_paths.first(), false)};
}

// An unknown table gives an empty list, which keeps `isPrimaryEnabled` false for any chosen path.
QStringList SortEditorModel::sortablePaths(const ApplicationRuntime &runtime, const QString &table)
{
    QStringList result;
    const std::optional<Table> found = runtime.session().schema().table(table);
    if (!found)
        return result;
    for (const Field &field : found->fields) {
        if (field.type != FieldType::image && field.type != FieldType::file)
            result.append(field.name);
    }
    return result;
}

QStringList SortEditorModel::usedPaths() const
{
    QStringList result;
    for (const QueryOrder &order : m_orders) {
        if (!order.path.isEmpty())
            result.append(order.path);
    }
    return result;
}

// Half-filled rows are left out here instead of being removed from `m_orders`, so the user can
// still complete them.
Query SortEditorModel::query() const
{
    QList<QueryOrder> orders;
    for (const QueryOrder &order : m_orders) {
        if (!order.path.isEmpty())
            orders.append(order);
    }
    return Query(m_table, {}, orders);
}

Query SortEditorModel::previewQuery() const
{
    // The limit applies to the preview alone; `sorted` runs the full query.
    return query().limited(previewLimit);
}

QString SortEditorModel::title() const
{
    return QStringLiteral("Sort ") + m_table;
}

QString SortEditorModel::subtitle() const
{
    if (!m_records.isEmpty())
        return QString::number(m_records.size()) + QStringLiteral(" records in hand.");
    return QStringLiteral("Every record of ") + m_table + QStringLiteral(".");
}

// Two rows can read "Sorted by city ↑, then name ↓", in the order in which they take precedence.
QString SortEditorModel::footer() const
{
    QStringList parts;
    for (const QueryOrder &order : m_orders) {
        if (!order.path.isEmpty())
            parts.append(order.path + (order.descending ? QStringLiteral(" ↓") : QStringLiteral(" ↑")));
    }
    if (parts.isEmpty())
        return QStringLiteral("Choose a field to sort by.");
    return QStringLiteral("Sorted by ") + parts.join(QStringLiteral(", then "));
}

bool SortEditorModel::isPrimaryEnabled() const
{
    const QStringList used = usedPaths();
    if (used.isEmpty())
        return false;
    // A saved order may name a field the table has lost: the database would refuse it.
    for (const QString &path : used) {
        if (!m_paths.contains(path))
            return false;
    }
    return true;
}

QList<ListColumn> SortEditorModel::previewColumns() const
{
    // With fields name, city and zip and a sort on city, the columns come out as city, name, zip.
    // `mid` copes with fewer paths than the maximum.
    QStringList shown = usedPaths();
    for (const QString &path : m_paths) {
        if (!shown.contains(path))
            shown.append(path);
    }
    QList<ListColumn> columns;
    for (const QString &path : shown.mid(0, previewColumnCount)) {
        columns.append(ListColumn(QUuid::createUuid().toString(QUuid::WithoutBraces).toLower(), path,
                                  FormBuilder::caption(path), 130));
    }
    return columns;
}

QList<PresetEntry> SortEditorModel::savedEntries() const
{
    return m_runtime.sorts().entries(m_table);
}

bool SortEditorModel::canRemoveChosen() const
{
    // A chosen name can outlive its stored sort, so the store is asked again whether it still
    // exists before removal is offered.
    return m_chosenSaved && m_runtime.sorts().value(*m_chosenSaved) && !m_runtime.sorts().isShipped(*m_chosenSaved);
}

bool SortEditorModel::canSaveNewName() const
{
    return !trimmedName(m_newName).isEmpty();
}

void SortEditorModel::setOrders(const QList<QueryOrder> &orders)
{
    m_orders = orders;
    ++m_previewReloads;
    emit changed();
}

void SortEditorModel::chooseSaved(const std::optional<QString> &name)
{
    // Choosing the same name again does not reload it, so edits made to the rows since then
    // survive.
    if (name == m_chosenSaved)
        return;
    m_chosenSaved = name;
    if (name) {
        // Clearing the choice, or a name the store does not know, leaves the current rows alone
        // and needs no new preview.
        if (const std::optional<SavedSort> found = m_runtime.sorts().value(*name)) {
            m_orders = found->orders;
            ++m_previewReloads;
        }
    }
    emit changed();
}

void SortEditorModel::beginNaming()
{
    m_newName.clear();
    m_isNaming = true;
    emit changed();
}

void SortEditorModel::setNewName(const QString &name)
{
    m_newName = name;
    emit changed();
}

void SortEditorModel::cancelNaming()
{
    m_isNaming = false;
    emit changed();
}

void SortEditorModel::saveNamed()
{
    const SavedSort sort{trimmedName(m_newName), m_table, m_orders};
    PresetStore<SavedSort> &store = m_runtime.sorts();
    // Declining the replacement returns with the name field still open and nothing stored.
    if (const std::optional<PresetEntry> other = store.displacedBy(sort)) {
        if (!EditorNaming::confirmReplacing(m_runtime, sort.name, other->name, other->table))
            return;
    }
    try {
        store.save(sort);
    } catch (const std::exception &error) {
        // Naming stays open after a failed save, so the typed name can be corrected and tried
        // again.
        m_namingProblem = EditorNaming::messageOf(error);
        emit changed();
        return;
    }
    m_isNaming = false;
    m_namingProblem.reset();
    // `chooseSaved` emits `changed` itself, but returns silently when the name is already chosen.
    // Saving under the current name therefore needs the emit below.
    if (m_chosenSaved != sort.name)
        return chooseSaved(sort.name);
    emit changed();
}

void SortEditorModel::duplicateChosen()
{
    if (!m_chosenSaved)
        return;
    try {
        const SavedSort copy = m_runtime.sorts().duplicate(*m_chosenSaved);
        // Choosing the copy also loads its stored orders into the rows. If duplicating fails, the
        // choice is cleared and the rows stay.
        chooseSaved(copy.name);
    } catch (const std::exception &) {
        chooseSaved(std::nullopt);
    }
}

void SortEditorModel::removeChosen()
{
    if (!m_chosenSaved || m_runtime.sorts().isShipped(*m_chosenSaved))
        return;
    try {
        m_runtime.sorts().remove(*m_chosenSaved);
    } catch (const std::exception &) {
        // Removing is tidying up: the rows stay as they are whatever happened.
    }
    // The choice is dropped even when the store threw, so the editor no longer points at a sort
    // the user wanted gone.
    m_chosenSaved.reset();
    emit changed();
}

void SortEditorModel::dismissProblem()
{
    m_problem.reset();
    emit changed();
}

QList<RecordPointer> SortEditorModel::sorted() const
{
    const QList<RecordPointer> ordered = m_runtime.session().records(query());
    if (m_records.isEmpty())
        return ordered;
    // The query covers the whole table and the ids then pick out the records in hand. With C and A
    // in hand and A, B, C from the database, the result is A, C; a record no longer in the table
    // drops out.
    QSet<QUuid> inHand;
    for (const RecordPointer &record : m_records)
        inHand.insert(record->id());
    QList<RecordPointer> result;
    for (const RecordPointer &record : ordered) {
        if (inHand.contains(record->id()))
            result.append(record);
    }
    return result;
}

void SortEditorModel::sortThese()
{
    QList<RecordPointer> result;
    try {
        result = sorted();
    } catch (const std::exception &error) {
        // A refused query is no empty result: the user learns why and can change the rows.
        m_problem = EditorNaming::messageOf(error);
        emit changed();
        return;
    }
    // The result is handed over before the editor closes. Either callback may be empty, and
    // calling an empty `std::function` would throw.
    if (m_finished)
        m_finished(result);
    if (m_dismiss)
        m_dismiss();
}

void SortEditorModel::cancel()
{
    if (m_dismiss)
        m_dismiss();
}

} // namespace brevastol

#include "moc_SortEditorModel.cpp"
