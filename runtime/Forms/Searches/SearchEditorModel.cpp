/*
 * Holds one search while it is edited and keeps its counts in step. Changes to the blocks, the
 * text and the order go into m_search and end in count(), which counts the matches and the whole
 * table and emits changed(); the naming steps touch just their own state and emit it directly.
 * Saving, removing and duplicating go through the runtime's search store, and fail() turns what it
 * throws into the alert's message. showThese() runs the search itself, not the limited preview
 * query, and hands the records over before closing.
 */
#include "Forms/Searches/SearchEditorModel.h"

#include "Data/DatabaseSession.h"
#include "Forms/Application/ApplicationRuntime.h"
#include "FormModel/FormBuilder.h"
#include "Forms/Application/EditorNaming.h"
#include "Schema/Schema.h"
#include "Support/BrevastolError.h"
#include "Support/RuntimeText.h"
#include "Transfer/TransferDialogChoices.h"

#include <QUuid>

namespace brevastol {

using EditorNaming::messageOf;
using TransferDialogChoices::trimmedName;

SearchEditorModel::SearchEditorModel(ApplicationRuntime &runtime, QString table,
                                     const std::optional<SavedSearch> &starting, Finished finished,
                                     std::function<void()> dismiss, QObject *parent)
    : QObject(parent), m_runtime(runtime), m_table(std::move(table)), m_finished(std::move(finished)),
      m_dismiss(std::move(dismiss))
{
    m_search = starting ? *starting : defaultSearch();
    m_paths = computePaths();
    if (const std::optional<Table> found = m_runtime.session().schema().table(m_table)) {
        for (const Field &field : found->visibleFields().mid(0, previewColumnCount)) {
            m_previewColumns.append(ListColumn(QUuid::createUuid().toString(QUuid::WithoutBraces).toLower(), field.name,
                                               FormBuilder::caption(field.name), 130));
        }
    }
    // Runs last because it needs m_search. Its changed() reaches nobody yet, as nothing can
    // connect before the constructor returns; the counts are simply there for the first drawing.
    count();
}

SavedSearch SearchEditorModel::defaultSearch() const
{
    // The block gets one "contains" rule with an empty text on the first typeable field. When the
    // table is unknown or has no such field, the search starts with a block without rules.
    SavedSearch::Block block;
    if (const std::optional<Table> found = m_runtime.session().schema().table(m_table)) {
        for (const Field &field : found->fields) {
            if (!field.type.isTypeable())
                continue;
            block.rules.append(SavedSearch::Rule(field.name, QueryOperator::contains, SavedSearch::Value::text(QString())));
            break;
        }
    }
    return SavedSearch(QString(), m_table, {block});
}

QStringList SearchEditorModel::computePaths() const
{
    const Schema &schema = m_runtime.session().schema();
    const std::optional<Table> table = schema.table(m_table);
    if (!table)
        return {};
    QStringList result;
    for (const Field &field : table->visibleFields())
        result.append(field.name);
    for (const Relationship &relationship : schema.relationshipsInvolving(m_table)) {
        // The table can stand on either side of a relationship, and the path takes the name seen
        // from its own side. With Orders as tableA and Customers as tableB, an editor on Orders
        // lists nameFromA with the fields of Customers, and one on Customers lists nameFromB with
        // the fields of Orders. A table related to itself uses nameFromA.
        const bool fromA = relationship.tableA == m_table;
        const QString &name = fromA ? relationship.nameFromA : relationship.nameFromB;
        const std::optional<Table> other = schema.table(fromA ? relationship.tableB : relationship.tableA);
        if (!other)
            continue;
        for (const Field &field : other->visibleFields().mid(0, relatedFieldLimit))
            result.append(name + QLatin1Char('.') + field.name);
    }
    return result;
}

std::optional<Field> SearchEditorModel::field(const QString &path) const
{
    return m_runtime.session().schema().field(path, m_table);
}

QString SearchEditorModel::title() const
{
    return QStringLiteral("Find in ") + m_table;
}

QString SearchEditorModel::subtitle() const
{
    const qsizetype saved = m_runtime.searches().entries(m_table).size();
    if (saved == 0)
        return QStringLiteral("Conditions, an order, and a name to find it under next time.");
    return QString::number(saved) + QStringLiteral(" saved · conditions, an order, and a name to find it under next time.");
}

QString SearchEditorModel::footer() const
{
    return m_search.summary(m_matching, m_total);
}

bool SearchEditorModel::isPrimaryEnabled() const
{
    return m_matching && *m_matching >= 1;
}

bool SearchEditorModel::hasFullTextIndex() const
{
    const std::optional<Table> table = m_runtime.session().schema().table(m_table);
    // A table that leaves the setting unset counts as having no index.
    return table && table->isSearchable.value_or(false);
}

QString SearchEditorModel::fullTextPlaceholder() const
{
    return hasFullTextIndex() ? QStringLiteral("Search every field — “moll” finds “Möller”")
                              : QStringLiteral("This table has no full-text index");
}

std::optional<QString> SearchEditorModel::fullTextHint() const
{
    if (hasFullTextIndex())
        return std::nullopt;
    return QStringLiteral("Switch the index on for ") + m_table
           + QStringLiteral(" in the schema, and this searches every text field at once, ranked and accent-blind.");
}

Query SearchEditorModel::previewQuery() const
{
    Query query = m_search.query();
    query.limit = previewLimit;
    return query;
}

double SearchEditorModel::previewHeight() const
{
    // Between the two fixed heights each match adds 22 to a base of 38: one match gives 60, three
    // give 104 and eight give 214. Eight thus already reaches the cap used from nine on, so the
    // height does not jump there.
    if (!m_matching || *m_matching < 1)
        return 74;
    if (*m_matching >= 9)
        return 214;
    return 22.0 * double(*m_matching) + 38;
}

QList<SearchStore::Entry> SearchEditorModel::savedEntries() const
{
    return m_runtime.searches().entries(m_table);
}

bool SearchEditorModel::isShipped(const QString &name) const
{
    return m_runtime.searches().isShipped(name);
}

bool SearchEditorModel::canRemoveChosen() const
{
    return m_chosenSaved && !isShipped(*m_chosenSaved);
}

std::optional<QString> SearchEditorModel::shippedNameWarning() const
{
    if (!isShipped(m_newName))
        return std::nullopt;
    return T(QStringLiteral("“%@” came with the application. Choose another name."), m_newName);
}

bool SearchEditorModel::canSaveNewName() const
{
    return !trimmedName(m_newName).isEmpty() && !isShipped(m_newName);
}

void SearchEditorModel::count()
{
    // Raised before the queries run, so the counter moves on even when they fail.
    ++m_previewReloads;
    try {
        DatabaseSession &session = m_runtime.session();
        // The two counts stand or fall together: if the second one throws, the handler also drops
        // the first, which was already stored.
        m_matching = session.count(m_search.query());
        m_total = session.count(Query(m_table));
    } catch (const std::exception &) {
        // The summary then has no counts and "Show these" stays off; the reason shows
        // once the user asks for the records.
        m_matching.reset();
        m_total.reset();
    }
    emit changed();
}

void SearchEditorModel::chooseSaved(const std::optional<QString> &name)
{
    // Choosing the same name again does nothing, so edits made since it was loaded stay in the
    // editor.
    if (name == m_chosenSaved)
        return;
    m_chosenSaved = name;
    // A name the store does not find is still kept as the chosen one, but the search stays as it
    // was and no recount is needed.
    if (name) {
        if (const std::optional<SavedSearch> found = m_runtime.searches().search(*name)) {
            m_search = *found;
            count();
            return;
        }
    }
    emit changed();
}

void SearchEditorModel::replaceBlock(const SavedSearch::Block &block, qsizetype index)
{
    // An index outside the blocks is ignored without a recount or a signal.
    if (index < 0 || index >= m_search.blocks.size())
        return;
    m_search.blocks[index] = block;
    count();
}

void SearchEditorModel::removeBlock(qsizetype index)
{
    if (index < 0 || index >= m_search.blocks.size())
        return;
    m_search.blocks.removeAt(index);
    count();
}

void SearchEditorModel::addBlock()
{
    m_search.blocks.append(SavedSearch::Block());
    count();
}

void SearchEditorModel::setSearchText(const QString &text)
{
    m_search.searchText = text.isEmpty() ? std::nullopt : std::optional(text);
    count();
}

void SearchEditorModel::setOrders(const QList<QueryOrder> &orders)
{
    m_search.orders = orders;
    count();
}

void SearchEditorModel::beginNaming()
{
    // A search that already has a name offers it again, which makes saving over it the default. An
    // unnamed one gets a free name from the store, built for a table Orders on "Orders search".
    m_newName = m_search.name.isEmpty() ? m_runtime.searches().freeName(m_table + QStringLiteral(" search"))
                                        : m_search.name;
    m_isNaming = true;
    emit changed();
}

void SearchEditorModel::setNewName(const QString &name)
{
    m_newName = name;
    emit changed();
}

void SearchEditorModel::cancelNaming()
{
    m_isNaming = false;
    emit changed();
}

void SearchEditorModel::saveUnderName()
{
    // Works on a copy so that m_search keeps its old name, and the naming stays open, when the
    // user declines the replacement or the store throws.
    SavedSearch copy = m_search;
    copy.name = trimmedName(m_newName);
    SearchStore &store = m_runtime.searches();
    if (const std::optional<SearchStore::Entry> other = store.displacedBy(copy)) {
        if (!EditorNaming::confirmReplacing(m_runtime, copy.name, other->name, other->table))
            return;
    }
    try {
        store.save(copy);
    } catch (const std::exception &error) {
        return fail(error);
    }
    m_search = copy;
    // Cleared before chooseSaved(), whose signal would otherwise have the view draw the naming as
    // still open.
    m_isNaming = false;
    // chooseSaved() returns silently for the name already chosen, so that case needs the signal
    // below. For another name it loads the stored search, recounts and emits by itself.
    if (m_chosenSaved != copy.name) {
        chooseSaved(copy.name);
        return;
    }
    emit changed();
}

void SearchEditorModel::removeChosen()
{
    if (!canRemoveChosen())
        return;
    try {
        m_runtime.searches().remove(*m_chosenSaved);
    } catch (const std::exception &error) {
        return fail(error);
    }
    // Just the choice is dropped; the search itself stays in the editor and can be saved again.
    m_chosenSaved.reset();
    emit changed();
}

void SearchEditorModel::duplicateChosen()
{
    if (!m_chosenSaved)
        return;
    SavedSearch copy;
    try {
        // The store is given the name alone, so edits not yet saved are not handed to it. Choosing
        // the copy afterwards loads the stored version into the editor.
        copy = m_runtime.searches().duplicate(*m_chosenSaved);
    } catch (const std::exception &error) {
        return fail(error);
    }
    chooseSaved(copy.name);
}

void SearchEditorModel::dismissProblem()
{
    m_problem.reset();
    emit changed();
}

void SearchEditorModel::fail(const std::exception &error)
{
    m_problem = messageOf(error);
    emit changed();
}

void SearchEditorModel::showThese()
{
    QList<RecordPointer> records;
    try {
        records = m_runtime.session().records(m_search.query());
    } catch (const std::exception &error) {
        // A refused query is no empty result: the user learns why and can change the search.
        return fail(error);
    }
    // The result is handed over before the editor is told to close. Either callback may be empty,
    // and calling an empty std::function would throw.
    if (m_finished)
        m_finished(m_search, records);
    if (m_dismiss)
        m_dismiss();
}

void SearchEditorModel::cancel()
{
    // Closes without calling m_finished, so whoever opened the editor gets no result from a
    // cancel.
    if (m_dismiss)
        m_dismiss();
}

} // namespace brevastol

#include "moc_SearchEditorModel.cpp"
