/*
 * Holds what the sheet has chosen and turns its edits into changes of the forms document. The form
 * and the list are known by name and looked up again on each read, so reads hand out copies, and
 * changing the stored list means going through update. Signals from the forms and scripts
 * documents are passed on as changed, the same signal the model gives for its own changes. The
 * preview side works out a query from the list's source, narrowed to a sample record where the
 * list follows a relationship.
 */
#include "databrowser/ListConfiguratorModel.h"

#include "Data/DatabaseSession.h"
#include "Data/Queries/QueryCondition.h"
#include "Data/RecordReference.h"
#include "Data/RecordValueReader.h"
#include "Data/SendableBox.h"
#include "Forms/Application/ApplicationRuntime.h"
#include "Schema/Schema.h"
#include "workspace/DevelopmentDatabase.h"
#include "workspace/EditorTab.h"
#include "workspace/EditorTabs.h"
#include "workspace/FormsDocument.h"
#include "workspace/SchemaDocument.h"
#include "workspace/ScriptsDocument.h"

#include <algorithm>

namespace brevastol {

namespace {

// Only fits nouns that take a plain "s": 0 columns, 1 column, 2 columns.
QString counted(qsizetype count, const QString &noun)
{
    return QString::number(count) + QLatin1Char(' ') + noun + (count == 1 ? QString() : QStringLiteral("s"));
}

} // namespace

// The documents, the database and the tabs are held by reference and must outlive the model.
ListConfiguratorModel::ListConfiguratorModel(FormsDocument &forms, FormScriptsDocument &scripts, SchemaDocument &schema,
                                             DevelopmentDatabase &database, EditorTabs &tabs, QString formName,
                                             QString objectName, std::function<void()> dismiss, QObject *parent)
    : QObject(parent), m_forms(forms), m_scripts(scripts), m_schema(schema), m_database(database), m_tabs(tabs),
      m_formName(std::move(formName)), m_objectName(std::move(objectName)), m_dismiss(std::move(dismiss))
{
    // A change made elsewhere (undo, the inspector, a rename) shows here too.
    connect(&m_forms, &WorkspaceDocument::changed, this, &ListConfiguratorModel::changed);
    connect(&m_scripts, &WorkspaceDocument::changed, this, &ListConfiguratorModel::changed);
}

const Schema &ListConfiguratorModel::schema() const
{
    return m_schema.value();
}

// As in the two setters after it, an equal value ends here without a signal, so setting the same
// thing again costs no refresh.
void ListConfiguratorModel::setPart(Part part)
{
    if (part == m_part)
        return;
    m_part = part;
    emit changed();
}

void ListConfiguratorModel::setChosenColumn(const std::optional<QString> &path)
{
    if (path == m_chosenColumn)
        return;
    m_chosenColumn = path;
    emit changed();
}

void ListConfiguratorModel::setChosenAction(const std::optional<QUuid> &id)
{
    if (id == m_chosenAction)
        return;
    m_chosenAction = id;
    emit changed();
}

// Meant to be called once the listeners are connected. It fills in only a choice that is still
// missing and writes the members directly, so listeners get one signal instead of one for each
// choice.
void ListConfiguratorModel::start()
{
    const std::optional<FormObject> object = listObject();
    if (!object)
        return;
    const QList<ListColumn> columns = object->settings.columns.value_or(QList<ListColumn>());
    const QList<RowAction> actions = object->settings.rowActions.value_or(QList<RowAction>());
    if (!m_chosenColumn && !columns.isEmpty())
        m_chosenColumn = columns.first().path;
    if (!m_chosenAction && !actions.isEmpty())
        m_chosenAction = actions.first().id;
    emit changed();
}

std::optional<FormDefinition> ListConfiguratorModel::form() const
{
    const auto found = m_forms.value().constFind(m_formName);
    if (found == m_forms.value().cend())
        return std::nullopt;
    return *found;
}

// A form or object that was deleted or renamed elsewhere gives nullopt, so callers have to check
// on each use. The result is a copy, and editing it does not reach the document.
std::optional<FormObject> ListConfiguratorModel::listObject() const
{
    const auto found = m_forms.value().constFind(m_formName);
    if (found == m_forms.value().cend())
        return std::nullopt;
    for (const FormObject &object : found->objects) {
        if (object.name == m_objectName)
            return object;
    }
    return std::nullopt;
}

// Without the form or the list this is a default-made source, which is why sourceDescription tests
// for them itself.
ListSource ListConfiguratorModel::source() const
{
    const std::optional<FormDefinition> shown = form();
    const std::optional<FormObject> object = listObject();
    if (!shown || !object)
        return {};
    return ListSource::of(*object, *shown, schema());
}

std::optional<QString> ListConfiguratorModel::listTable() const
{
    return source().tableName();
}

QString ListConfiguratorModel::title() const
{
    return QStringLiteral("\u201C") + m_objectName + QStringLiteral("\u201D");
}

QString ListConfiguratorModel::sourceDescription() const
{
    // A missing list gets no text at all, while a list that is there but has no source gets the
    // hint at the end.
    if (!form() || !listObject())
        return {};
    const ListSource shown = source();
    switch (shown.kind) {
    case ListSource::Kind::table: return QStringLiteral("Every row of ") + shown.table + QLatin1Char('.');
    case ListSource::Kind::relationship: {
        QString text = QStringLiteral("This record's rows, from ") + shown.table;
        // The label is looked up in the database each time, and without one the sentence simply
        // ends after the table: "This record's rows, from Orders."
        if (const std::optional<QString> label = sampleLabel())
            text += QStringLiteral(" \u2014 showing ") + *label;
        return text + QLatin1Char('.');
    }
    case ListSource::Kind::nothing: break;
    }
    return QStringLiteral("Nothing chosen yet \u2014 pick what it shows in the inspector.");
}

QString ListConfiguratorModel::summary() const
{
    const std::optional<FormObject> object = listObject();
    if (!object)
        return counted(0, QStringLiteral("column"));
    const ObjectSettings &settings = object->settings;
    // The column count is there even when it is zero; the other pieces appear only when they
    // apply, as in "3 columns · 1 button · rows can be dragged".
    QStringList pieces{counted(settings.columns ? settings.columns->size() : 0, QStringLiteral("column"))};
    if (settings.rowActions && !settings.rowActions->isEmpty())
        pieces.append(counted(settings.rowActions->size(), QStringLiteral("button")));
    if (settings.reorderField)
        pieces.append(QStringLiteral("rows can be dragged"));
    if (settings.allowsMultipleSelection.value_or(false))
        pieces.append(QStringLiteral("multiple selection"));
    return pieces.join(QStringLiteral(" \u00B7 "));
}

// Can have an effect although it is const: with no runtime yet it asks the database to ensure a
// session, then reads again. The result may still be null, and callers have to check it.
std::shared_ptr<ApplicationRuntime> ListConfiguratorModel::runtime() const
{
    if (!m_database.editingRuntime())
        m_database.ensureSession();
    return m_database.editingRuntime();
}

RecordPointer ListConfiguratorModel::sampleRecord() const
{
    const std::optional<FormDefinition> shown = form();
    if (!shown || !shown->boundTable || shown->boundTable->isEmpty())
        return nullptr;
    const std::shared_ptr<ApplicationRuntime> running = runtime();
    if (!running)
        return nullptr;
    try {
        // The limit is one and no order is given, so the sample is whichever record the session
        // returns first. It is not kept, and the next call asks again.
        const QList<RecordPointer> first = running->session().records(Query(*shown->boundTable, {}, {}, 1));
        return first.isEmpty() ? nullptr : first.first();
    } catch (const std::exception &) {
        // Without a sample the preview shows every related row; nothing to report.
        return nullptr;
    }
}

std::optional<QString> ListConfiguratorModel::sampleLabel() const
{
    const RecordPointer sample = sampleRecord();
    const std::shared_ptr<ApplicationRuntime> running = runtime();
    if (!sample || !running)
        return std::nullopt;
    const std::optional<Table> table = schema().table(sample->tableName());
    if (!table)
        return std::nullopt;
    // The first visible text field settles the matter. If it is empty there is no label, even when
    // a later text field has something in it.
    for (const Field &field : table->visibleFields()) {
        if (field.type != FieldType::text)
            continue;
        const QString text = RecordValueReader::describe(
            RecordValueReader::value(field.name, *sample, running->session()), field);
        return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    }
    return std::nullopt;
}

// Gives nullopt when there is nothing to list. Otherwise the query takes at most previewLimit
// rows, and a relationship is narrowed to one owner when the owner can be found.
std::optional<Query> ListConfiguratorModel::previewQuery() const
{
    const std::optional<FormDefinition> shown = form();
    if (!shown || !listObject())
        return std::nullopt;
    const ListSource listed = source();
    switch (listed.kind) {
    case ListSource::Kind::nothing: return std::nullopt;
    case ListSource::Kind::table: return Query(listed.table, {}, {}, previewLimit);
    case ListSource::Kind::relationship: {
        if (shown->boundTable) {
            const std::optional<RelationshipStep> step = schema().relationshipStep(*shown->boundTable, listed.property);
            // Narrowing needs a foreign key column to compare. Without one, or without a sample
            // record, the code falls through to the unfiltered query below.
            if (step && step->foreignKeyColumn) {
                if (const RecordPointer sample = sampleRecord()) {
                    // The key is compared with a reference made of the table and the record's id.
                    // On a form bound to Customers, a list of orders then shows only those whose
                    // key points at the sample customer.
                    const RecordReference owner(*shown->boundTable, sample->id());
                    return Query(listed.table,
                                 {QueryCondition::comparison(*step->foreignKeyColumn, QueryOperator::equals,
                                                             SendableBox(QVariant::fromValue(owner)))},
                                 {}, previewLimit);
                }
            }
        }
        return Query(listed.table, {}, {}, previewLimit);
    }
    }
    return std::nullopt;
}

QStringList ListConfiguratorModel::formNames() const
{
    const std::optional<QString> table = listTable();
    if (!table)
        return {};
    QStringList names;
    for (auto it = m_forms.value().cbegin(); it != m_forms.value().cend(); ++it) {
        // A form without a bound table compares unequal to any name and is left out.
        if (it->boundTable == *table)
            names.append(it.key());
    }
    // QString compares by character code, so names with capitals come before those in small
    // letters: "Zones" before "areas".
    std::sort(names.begin(), names.end());
    return names;
}

QStringList ListConfiguratorModel::reorderCandidates() const
{
    const std::optional<QString> tableName = listTable();
    const std::optional<Table> table = tableName ? schema().table(*tableName) : std::nullopt;
    if (!table)
        return {};
    QStringList names;
    for (const Field &field : table->visibleFields()) {
        // A drop writes a position into the field, so it has to be a stored whole number; a
        // computed field cannot take one.
        if (field.type == FieldType::integer && !field.isComputed())
            names.append(field.name);
    }
    return names;
}

QString ListConfiguratorModel::orderFooter() const
{
    const std::optional<FormObject> object = listObject();
    // A field that is set is tested first, so it is named even if it is no longer among the
    // candidates.
    if (object && object->settings.reorderField)
        return QStringLiteral("A dropped row is written into \u201C") + *object->settings.reorderField
            + QStringLiteral("\u201D, and only while the list is showing that order.");
    if (!reorderCandidates().isEmpty())
        return QStringLiteral("Rows cannot be dragged.");
    return QStringLiteral(
        "Rows cannot be dragged. Dragging writes a position into a whole-number column, and this table has none.");
}

// Runs the change on the first object with the list's name, inside the document's own update. If
// the form or the object is missing the change is not run, though the count still rises and the
// signal still goes out. The count is raised before the signal so that a listener reading
// previewReloads sees the new value.
void ListConfiguratorModel::update(const std::function<void(FormObject &)> &change)
{
    m_forms.update(m_formName, [&](FormDefinition &form) {
        for (FormObject &object : form.objects) {
            if (object.name == m_objectName) {
                change(object);
                return;
            }
        }
    });
    ++m_previewReloads;
    emit changed();
}

void ListConfiguratorModel::openScript(const QString &file)
{
    // The sheet is closed before the tab opens. Members are still read after this call, so the
    // callback may close the dialog but must not destroy the model on the spot.
    if (m_dismiss)
        m_dismiss();
    m_tabs.openTab(EditorTab::formScript(m_formName, file));
}

void ListConfiguratorModel::setAllowsMultipleSelection(bool allows)
{
    update([allows](FormObject &object) {
        // Stored as true or left out; false is never written, and readers take an absent value as
        // false.
        object.settings.allowsMultipleSelection = allows ? std::optional<bool>(true) : std::nullopt;
    });
}

void ListConfiguratorModel::setReorderField(const std::optional<QString> &field)
{
    update([&field](FormObject &object) { object.settings.reorderField = field; });
}

void ListConfiguratorModel::setEmptyText(const QString &text)
{
    update([&text](FormObject &object) {
        // Only a truly empty text is left out. The text is not trimmed, so a single space is
        // stored and keeps its special meaning.
        object.settings.emptyText = text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    });
}

void ListConfiguratorModel::previewColumnsRearranged(const QList<ListColumn> &columns)
{
    // Replaces the whole list with what the preview hands back, not just the order.
    update([&columns](FormObject &object) { object.settings.columns = columns; });
}

void ListConfiguratorModel::previewHeaderClicked(const QString &path)
{
    // Both members are written directly so that one signal covers the two. Going through the
    // setters could refresh the sheet twice, the first time with the old column still chosen.
    m_part = Part::columns;
    m_chosenColumn = path;
    emit changed();
}

// The two layers say different things: an absent outer value means nothing was noted for this
// action, an absent inner one means it was noted as having no file.
std::optional<std::optional<QString>> ListConfiguratorModel::carriedFile(const QUuid &action) const
{
    const auto found = m_carried.constFind(action);
    if (found == m_carried.cend())
        return std::nullopt;
    return *found;
}

void ListConfiguratorModel::setCarriedFile(const QUuid &action, const std::optional<QString> &file)
{
    // Replaces an earlier entry for the same action. It touches only this model's memory, so the
    // form stays unchanged and no signal is sent.
    m_carried.insert(action, file);
}

} // namespace brevastol

#include "moc_ListConfiguratorModel.cpp"
