/*
 * Holds the state of editing one field of a table and writes accepted changes to the workspace's
 * schema. The field is looked up by id for each use and not held, so undo or edits elsewhere
 * cannot leave a stale copy behind. Rules, type and note are stored at once with an undo step,
 * whereas a computation lives in the members for kind, expression and aggregate until
 * applyComputation stores it. Sample records are loaded once on opening and again after an import;
 * the column values and the preview are both worked out from them.
 */
#include "schemadesigner/FieldEditorModel.h"

#include "Data/DatabaseSession.h"
#include "Data/FieldCodec.h"
#include "Data/Queries/Query.h"
#include "Data/Queries/QueryOperator.h"
#include "Data/RecordValueReader.h"
#include "Data/StoredFile.h"
#include "Forms/Application/ApplicationRuntime.h"
#include "Schema/ComputationOrder.h"
#include "Schema/Schema.h"
#include "Schema/SchemaBuilder.h"
#include "Scripting/ComputedFields.h"
#include "Scripting/Engine/ScriptContext.h"
#include "workspace/ProjectWorkspace.h"
#include "workspace/SchemaDocument.h"
#include "workspace/Snapshot.h"

#include <QDateTime>
#include <QLocale>
#include <QTimer>
#include <QUuid>
#include <cmath>

namespace brevastol {

namespace {

// Identity of a new field: 36 characters, lower case, without braces. It stays the same when the
// field is renamed, and everything here finds fields by it.
QString newIdentifier()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
}

// Spaces and tabs only: a line break in a name or formula is the developer's.
QString trimmedOfBlanks(const QString &text)
{
    // Blanks are cut at both ends only; a text of nothing but blanks ends with start equal to end
    // and gives an empty string.
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && blank(text.at(start)))
        ++start;
    while (end > start && blank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

// The pointer leads into the given table and is valid only as long as that table lives and its
// field list is unchanged.
const Field *findField(const Table &table, const QString &id)
{
    for (const Field &field : table.fields) {
        if (field.id == id)
            return &field;
    }
    return nullptr;
}

// Goes by the stored type and not by whether a conversion is possible, so the text 12 does not
// count as a number here or in isWhole.
bool isFloating(const QVariant &value)
{
    const int type = value.metaType().id();
    return type == QMetaType::Double || type == QMetaType::Float;
}

bool isWhole(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

} // namespace

// The id of the field the editor was opened for is kept apart from the current one, because the
// user may move on to other fields before closing. Nothing is loaded yet beyond the typed name;
// open does the rest.
FieldEditorModel::FieldEditorModel(ProjectWorkspace &workspace, QString tableID, QString fieldID, bool isNew,
                                   std::function<void()> dismiss, QObject *parent)
    : QObject(parent), m_workspace(workspace), m_tableID(std::move(tableID)), m_fieldID(std::move(fieldID)),
      m_openedFieldID(m_fieldID), m_isNew(isNew), m_dismiss(std::move(dismiss)), m_previewPause(new QTimer(this))
{
    m_previewPause->setSingleShot(true);
    m_previewPause->setInterval(previewPauseMilliseconds);
    connect(m_previewPause, &QTimer::timeout, this, &FieldEditorModel::refreshPreview);
    // Each change of the schema sets the typed name back to the stored one, so a name that has
    // been typed but not committed gives way to it.
    connect(&m_workspace.schemaDocument(), &WorkspaceDocument::changed, this, [this] {
        followStoredName();
        emit changed();
    });
    if (const std::optional<Field> field = currentField())
        m_typedName = field->name;
}

FieldEditorModel::~FieldEditorModel() = default;

// The samples have to be there before the preview and the column values, which both read them. The
// preview made while loading the field finds no samples on a first opening, hence the second one.
void FieldEditorModel::open()
{
    loadFromField();
    loadSamples();
    refreshPreview();
    loadColumnValues();
    emit changed();
}

std::optional<Table> FieldEditorModel::table() const
{
    return m_workspace.table(m_tableID);
}

// Returns a copy, because the table it is found in is itself a copy that ends with this call.
// Nothing comes back once the table or the field has gone.
std::optional<Field> FieldEditorModel::currentField() const
{
    const std::optional<Table> found = table();
    if (!found)
        return std::nullopt;
    if (const Field *field = findField(*found, m_fieldID))
        return *field;
    return std::nullopt;
}

void FieldEditorModel::choose(const QString &fieldID)
{
    if (fieldID.isEmpty() || fieldID == m_fieldID)
        return;
    m_fieldID = fieldID;
    afterChoosing();
}

// Runs after any switch to another field. The samples are not read again, as they are whole
// records of the same table; only what is derived from them is. The signal for the chosen field
// goes out before the general one.
void FieldEditorModel::afterChoosing()
{
    if (const std::optional<Field> field = currentField())
        m_typedName = field->name;
    loadFromField();
    refreshPreview();
    loadColumnValues();
    emit fieldChosen();
    emit changed();
}

// --- The sheet's header and footer

QString FieldEditorModel::title() const
{
    const std::optional<Field> field = currentField();
    return field ? field->name : QStringLiteral("Field");
}

QString FieldEditorModel::symbol() const
{
    const std::optional<Field> field = currentField();
    return field ? field->type.symbol() : QStringLiteral("tablecells");
}

QString FieldEditorModel::subtitle() const
{
    const std::optional<Table> found = table();
    const std::optional<Field> field = currentField();
    if (!found || !field)
        return {};
    // For a required computed field this gives, for example, table name, type, required and
    // computed, joined by middle dots.
    QStringList parts{found->name, field->type.displayName()};
    if (field->required)
        parts.append(QStringLiteral("required"));
    if (field->unique)
        parts.append(QStringLiteral("unique"));
    if (field->isComputed())
        parts.append(QStringLiteral("computed"));
    return parts.join(QStringLiteral(" \u00B7 "));
}

QString FieldEditorModel::footer() const
{
    const std::optional<Field> field = currentField();
    if (!field)
        return {};
    // The order decides: a managed field shows the first sentence even if it were computed too,
    // and the remark about moving data is left for ordinary fields.
    if (field->isSystemManaged())
        return QStringLiteral("Brevastol keeps this field for a relationship \u2014 it is not yours to change.");
    if (field->isComputed())
        return QStringLiteral("Existing records are worked out again when the formula changes.");
    return QStringLiteral("Changing the type moves the data with it, the next time the application runs.");
}

bool FieldEditorModel::isManaged() const
{
    const std::optional<Field> field = currentField();
    return field && field->isSystemManaged();
}

bool FieldEditorModel::canRemove() const
{
    const std::optional<Table> found = table();
    const std::optional<Field> field = currentField();
    // At least one visible field has to remain. Managed fields are neither removable nor counted,
    // so one visible field beside two managed ones cannot go.
    return found && field && !field->isSystemManaged() && found->visibleFields().size() > 1;
}

bool FieldEditorModel::canMove(int offset) const
{
    const std::optional<Table> found = table();
    if (!found)
        return false;
    for (qsizetype i = 0; i < found->fields.size(); ++i) {
        // Positions are those in the stored list, hidden fields included. With three fields, the
        // one at 2 cannot move by 1, since 3 is not below the size, and the one at 0 cannot move
        // by -1.
        if (found->fields.at(i).id == m_fieldID)
            return i + offset >= 0 && i + offset < found->fields.size();
    }
    return false;
}

// --- What it is, rules, note

void FieldEditorModel::followStoredName()
{
    if (const std::optional<Field> field = currentField())
        m_typedName = field->name;
}

// Takes the typed name over when editing ends. A blank or unchanged name renames nothing, and the
// typed text then falls back to the stored name.
void FieldEditorModel::commitName()
{
    const QString name = trimmedOfBlanks(m_typedName);
    const std::optional<Field> field = currentField();
    const std::optional<Table> found = table();
    // Renaming goes through the workspace with the old name and the table, not through
    // changeField, which would touch this field's entry alone.
    if (!name.isEmpty() && field && found && field->name != name)
        m_workspace.renameField(field->name, found->name, name);
    followStoredName();
    emit changed();
}

// The common way for a single property of the current field to be stored. The undo step is
// recorded before the update, so that it holds the state to go back to.
void FieldEditorModel::changeField(const QString &label, const std::function<void(Field &)> &change)
{
    m_workspace.recordUndo(label);
    m_workspace.updateTable(m_tableID, [&](Table &edited) {
        for (Field &field : edited.fields) {
            if (field.id == m_fieldID) {
                change(field);
                return;
            }
        }
    });
}

void FieldEditorModel::changeType(FieldType type)
{
    changeField(QStringLiteral("Change Type"), [type](Field &field) { field.type = type; });
    // The values are formatted by type, so the same records read differently after the change. The
    // same holds for the scale below.
    loadColumnValues();
    emit changed();
}

void FieldEditorModel::changeScale(qint64 scale)
{
    // Values outside the range are pulled to its nearer end: -1 becomes 0.
    scale = std::clamp<qint64>(scale, 0, scaleMaximum);
    changeField(QStringLiteral("Decimal Places"), [scale](Field &field) { field.scale = scale; });
    loadColumnValues();
    emit changed();
}

void FieldEditorModel::setRequired(bool required)
{
    changeField(QStringLiteral("Required"), [required](Field &field) { field.required = required; });
}

void FieldEditorModel::setUnique(bool unique)
{
    changeField(QStringLiteral("Unique"), [unique](Field &field) { field.unique = unique; });
}

void FieldEditorModel::setIndexed(bool indexed)
{
    changeField(QStringLiteral("Indexed"), [indexed](Field &field) { field.indexed = indexed; });
}

void FieldEditorModel::setNote(const QString &note)
{
    // An emptied note is stored as no note, which also makes clearing a field that never had one
    // count as unchanged and leave no undo step.
    const std::optional<QString> stored = note.isEmpty() ? std::nullopt : std::optional<QString>(note);
    const std::optional<Field> field = currentField();
    if (!field || field->note == stored)
        return;
    changeField(QStringLiteral("Note"), [&stored](Field &edited) { edited.note = stored; });
}

// --- Fields of the table

FieldBlocks::Blueprint FieldEditorModel::plainBlueprint()
{
    return FieldBlocks::Blueprint{QStringLiteral("field"), FieldType::text, false, 2};
}

// Appends all blueprints as one change with one undo step and then shows the first of the new
// fields. An empty list changes nothing.
void FieldEditorModel::addFields(const QList<FieldBlocks::Blueprint> &blueprints)
{
    const std::optional<Table> found = table();
    if (!found)
        return;
    // Relationship properties share the record's namespace with the fields, so their
    // names are as taken as the fields' own.
    QSet<QString> taken = SchemaBuilder::propertyNames(found->name, m_workspace.schema());
    for (const Field &field : found->fields)
        taken.insert(field.name);
    QList<Field> made;
    for (const FieldBlocks::Blueprint &blueprint : blueprints) {
        QString name = blueprint.name;
        // If street is taken, street2 is tried, then street3, until a name is free.
        for (qint64 number = 2; taken.contains(name); ++number)
            name = blueprint.name + QString::number(number);
        // Reserved at once, so two blueprints of the same name in one call do not end up alike.
        taken.insert(name);
        Field field;
        field.id = newIdentifier();
        field.name = name;
        field.type = blueprint.type;
        field.required = blueprint.required;
        field.scale = blueprint.scale;
        made.append(field);
    }
    if (made.isEmpty())
        return;
    m_workspace.recordUndo(made.size() == 1 ? QStringLiteral("Add Field") : QStringLiteral("Add Fields"));
    m_workspace.updateTable(m_tableID, [&made](Table &edited) { edited.fields.append(made); });
    // The remaining new fields are in the table but not selected. The id remembered for closing is
    // not touched.
    m_fieldID = made.first().id;
    afterChoosing();
}

// For price this gives priceCopy, then priceCopy2 and so on. A candidate has to be free among the
// table's fields and in the set of names taken otherwise.
QString FieldEditorModel::copyName(const QString &name, const Table &table, const QSet<QString> &taken)
{
    const auto used = [&](const QString &candidate) {
        return taken.contains(candidate)
               || std::any_of(table.fields.cbegin(), table.fields.cend(),
                              [&](const Field &field) { return field.name == candidate; });
    };
    QString candidate = name + QStringLiteral("Copy");
    for (qint64 number = 2; used(candidate); ++number)
        candidate = name + QStringLiteral("Copy") + QString::number(number);
    return candidate;
}

QString FieldEditorModel::copyName(const QString &name) const
{
    const std::optional<Table> found = table();
    if (!found)
        return name + QStringLiteral("Copy");
    // Relationship properties are passed in as taken, for the same reason as when fields are
    // added.
    return copyName(name, *found, SchemaBuilder::propertyNames(found->name, m_workspace.schema()));
}

void FieldEditorModel::duplicateField()
{
    const std::optional<Field> field = currentField();
    if (!field || !table())
        return;
    // Everything is carried over, the computation included, except identity, name and uniqueness.
    Field copy = *field;
    copy.id = newIdentifier();
    copy.name = copyName(field->name);
    copy.unique = false;
    m_workspace.recordUndo(QStringLiteral("Duplicate Field"));
    m_workspace.updateTable(m_tableID, [&copy](Table &edited) { edited.fields.append(copy); });
    m_fieldID = copy.id;
    afterChoosing();
}

// Exchanges two places in the stored list. An offset of 1 or -1 moves the field by one; a larger
// one would swap it with a distant field and leave those between where they are.
void FieldEditorModel::moveField(int offset)
{
    if (!canMove(offset))
        return;
    m_workspace.recordUndo(QStringLiteral("Reorder Fields"));
    m_workspace.updateTable(m_tableID, [&](Table &edited) {
        for (qsizetype i = 0; i < edited.fields.size(); ++i) {
            if (edited.fields.at(i).id == m_fieldID) {
                edited.fields.swapItemsAt(i, i + offset);
                return;
            }
        }
    });
    emit changed();
}

void FieldEditorModel::removeField()
{
    const std::optional<Table> found = table();
    const std::optional<Field> field = currentField();
    if (!found || !field || !canRemove())
        return;
    // The successor is looked up before the removal, while the field is still in the list to be
    // skipped. It is the first other visible field, not the neighbour.
    std::optional<QString> next;
    for (const Field &visible : found->visibleFields()) {
        if (visible.id != field->id) {
            next = visible.id;
            break;
        }
    }
    m_workspace.recordUndo(QStringLiteral("Remove Field"));
    // A copy of the id, since the member moves on to the next field afterwards.
    const QString removed = m_fieldID;
    m_workspace.updateTable(m_tableID,
                            [&removed](Table &edited) { edited.fields.removeIf([&](const Field &f) { return f.id == removed; }); });
    if (next) {
        m_fieldID = *next;
        afterChoosing();
    } else {
        emit changed();
    }
}

// --- Closing

void FieldEditorModel::keep()
{
    if (m_dismiss)
        m_dismiss();
}

// Closing drops a field that was only just added, whereas keep leaves it in place; both end in the
// same callback. For a field that existed before, the two do the same.
void FieldEditorModel::close()
{
    if (m_isNew)
        discardNewField();
    if (m_dismiss)
        m_dismiss();
}

void FieldEditorModel::discardNewField()
{
    // A preview still waiting for the typing pause has no field to work on after this.
    m_previewPause->stop();
    // The field the editor was opened with goes, even when another one is selected by now. No undo
    // step is recorded for it.
    const QString opened = m_openedFieldID;
    m_workspace.updateTable(m_tableID,
                            [&opened](Table &edited) { edited.fields.removeIf([&](const Field &f) { return f.id == opened; }); });
    // Steps under one label fold into one: the newest "Add Field" step may hold an
    // earlier field that was kept as well. It is dropped only when putting it back would
    // give exactly what there is now, that is, when it held this field's adding alone.
    const QString label = QStringLiteral("Add Field");
    const QList<Snapshot> &steps = m_workspace.undoStack();
    if (steps.isEmpty() || steps.last().label != label)
        return;
    bool ownStep = false;
    try {
        // Suppose the step was taken before adding a field called field: once that is removed,
        // snapshot and schema are equal and the step would do nothing. If an earlier field was
        // kept under the same step, they differ and it stays. A step holding some other kind of
        // value makes the cast throw and counts as foreign.
        ownStep = steps.last().value<SchemaDocument>() == m_workspace.schema();
    } catch (const std::bad_any_cast &) {
        ownStep = false;
    }
    if (ownStep)
        m_workspace.dropUndo(label);
}

// --- The column's values

void FieldEditorModel::loadSamples()
{
    const std::optional<Table> found = table();
    if (!found)
        return;
    const std::shared_ptr<DatabaseSession> session = m_workspace.ensureSession();
    if (!session)
        return;
    // A table that cannot be read is shown like one without records, and the editor stays usable
    // for changing the schema.
    try {
        m_samples = session->records(Query(found->name, {}, {}, sampleLimit));
    } catch (const std::exception &) {
        m_samples.clear();
    }
    // The earlier position may lie beyond the new list, so stepping starts again at the first
    // record.
    m_sampleIndex = 0;
    emit changed();
}

// Formats the leading samples for the column on view, without another query. Empty values are left
// out, so the list can be shorter than the number of records looked at.
void FieldEditorModel::loadColumnValues()
{
    m_columnValues.clear();
    const std::optional<Field> field = currentField();
    if (field && !field->name.isEmpty()) {
        for (qsizetype i = 0; i < std::min(columnValueLimit, m_samples.size()); ++i) {
            if (const std::optional<QString> text = columnText(*m_samples.at(i), *field))
                m_columnValues.append(*text);
        }
    }
    emit changed();
}

QString FieldEditorModel::columnEmptyText() const
{
    // An empty list of values has two causes, and only the missing samples mean that there are no
    // records.
    return m_samples.isEmpty() ? QStringLiteral("No records yet \u2014 add one in Data and the values appear here.")
                               : QStringLiteral("Every row is empty in this column.");
}

// Turns one stored value into display text, going by the type the codec delivers. No result means
// an empty value, which is different from an empty text.
std::optional<QString> FieldEditorModel::columnText(BrevastolRecord &record, const Field &field)
{
    const QVariant value = FieldCodec::javaScriptValue(record.storedValue(field.name), field);
    if (!value.isValid() || FieldCodec::isNullObject(value))
        return std::nullopt;
    if (value.metaType().id() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("\u2713") : QStringLiteral("\u2014");
    if (isFloating(value) || isWhole(value)) {
        // A decimal or amount is shown with the field's scale even when the value arrives as a
        // whole number, so 5 and 5.25 are formatted alike.
        if (field.type == FieldType::decimal)
            return RecordValueReader::formatted(value.toDouble(), field.scale);
        if (field.type == FieldType::amount)
            return currencyText(value.toDouble(), field.scale);
        // Seventeen significant digits are enough to tell any two different doubles apart.
        return isWhole(value) ? QString::number(value.toLongLong()) : QString::number(value.toDouble(), 'g', 17);
    }
    // The day is that of the local clock: 23:30 UTC shows as the following day in a zone one hour
    // ahead. The time itself is not shown.
    if (value.metaType().id() == QMetaType::QDateTime)
        return QLocale().toString(value.toDateTime().toLocalTime().date(), QLocale::ShortFormat);
    if (value.metaType().id() == QMetaType::QDate)
        return QLocale().toString(value.toDate(), QLocale::ShortFormat);
    if (value.canConvert<StoredFile>() && value.metaType() == QMetaType::fromType<StoredFile>())
        return value.value<StoredFile>().name;
    return value.toString();
}

QString FieldEditorModel::currencyText(double number, qint64 scale)
{
    const QLocale locale;
    QString symbol = locale.currencySymbol(QLocale::CurrencySymbol);
    // A locale without a country has no currency of its own, and the euro sign stands in. Grouping
    // and decimal signs still follow the locale.
    if (locale.currencySymbol(QLocale::CurrencyIsoCode).isEmpty() || symbol.isEmpty())
        symbol = QStringLiteral("\u20AC");
    return locale.toCurrencyString(number, symbol, FieldCodec::clampedScale(scale));
}

// A fixed number that makes the effect of the scale visible: in an English locale an amount with
// scale 2 reads 1,234.50 beside its symbol.
QString FieldEditorModel::sampleText(const Field &field)
{
    if (field.type == FieldType::amount)
        return currencyText(1234.5, field.scale);
    return RecordValueReader::formatted(1234.5, field.scale);
}

// --- Import and export

bool FieldEditorModel::hasDatabase() const
{
    return bool(m_workspace.ensureSession());
}

QString FieldEditorModel::importHelp() const
{
    const std::optional<Table> found = table();
    return QStringLiteral("Read records into \u201c") + (found ? found->name : QString())
           + QStringLiteral("\u201d from a file");
}

QString FieldEditorModel::exportHelp() const
{
    const std::optional<Table> found = table();
    return QStringLiteral("Write the records of \u201c") + (found ? found->name : QString())
           + QStringLiteral("\u201d to a file");
}

void FieldEditorModel::importFinished()
{
    // The order matters, because the column values are taken from the samples just read.
    loadSamples();
    loadColumnValues();
}

// --- The computation being edited

QString FieldEditorModel::kindTitle(Kind kind)
{
    switch (kind) {
    case Kind::plain: return QStringLiteral("No \u2014 somebody types it in");
    case Kind::expression: return QStringLiteral("Yes \u2014 from a formula");
    case Kind::aggregate: return QStringLiteral("Yes \u2014 a sum over related records");
    }
    return {};
}

QString FieldEditorModel::functionTitle(FieldComputation::Aggregate::Function function)
{
    using Function = FieldComputation::Aggregate::Function;
    switch (function) {
    case Function::sum: return QStringLiteral("Sum");
    case Function::count: return QStringLiteral("Count");
    case Function::average: return QStringLiteral("Average");
    case Function::minimum: return QStringLiteral("Smallest");
    case Function::maximum: return QStringLiteral("Largest");
    }
    return {};
}

// The texts are the operators' raw values, the same form in which a condition stores its
// comparison, so an entry can be stored as it is.
QStringList FieldEditorModel::comparisons()
{
    QStringList texts;
    for (const QueryOperator &comparison : QueryOperator::allCases())
        texts.append(comparison.rawValue());
    return texts;
}

// Tells whether the newly chosen kind can be stored right away. A plain field needs nothing more,
// while the other two need at least their formula or their relationship and field.
bool FieldEditorModel::kindChangeIsAcceptable() const
{
    switch (m_kind) {
    case Kind::plain: return true;
    case Kind::expression: return canUseFormula();
    case Kind::aggregate: return canUseAggregate();
    }
    return false;
}

// Choosing a kind stores it at once if it is complete. Going from a formula to an aggregate
// without a relationship changes the page shown but leaves the stored formula, whereas going to
// plain removes it.
void FieldEditorModel::setKind(Kind kind)
{
    if (kind == m_kind)
        return;
    m_kind = kind;
    // Writing an unfinished computation would only start a recompute that fails; the
    // stored one stays until the developer has said what the new one is.
    if (kindChangeIsAcceptable())
        applyComputation();
    refreshPreview();
    emit changed();
}

void FieldEditorModel::setExpression(const QString &expression)
{
    if (expression == m_expression)
        return;
    m_expression = expression;
    // Starting again resets the running pause, so a burst of typing leads to one preview after the
    // last keystroke. Choices from lists are previewed at once, as they come singly.
    m_previewPause->start();
    emit changed();
}

void FieldEditorModel::setFunction(FieldComputation::Aggregate::Function function)
{
    m_function = function;
    refreshPreview();
    emit changed();
}

void FieldEditorModel::setRelationship(const QString &relationship)
{
    m_relationship = relationship;
    refreshPreview();
    emit changed();
}

void FieldEditorModel::setAggregatedField(const QString &field)
{
    m_aggregatedField = field;
    refreshPreview();
    emit changed();
}

// A new condition starts complete, with the first related field, equality and an empty text, so
// that its row has something to show and the preview can include it.
void FieldEditorModel::addCondition()
{
    const QStringList choices = relatedFieldChoices();
    FieldComputation::Condition condition;
    condition.path = choices.isEmpty() ? QString() : choices.first();
    condition.comparison = QStringLiteral("=");
    condition.value = FieldComputation::Condition::Value::text(QString());
    m_conditions.append(condition);
    refreshPreview();
    emit changed();
}

void FieldEditorModel::removeCondition(qsizetype index)
{
    // The index comes from a row on screen, and the click on its button arrives queued, when the
    // list may already be shorter.
    if (index < 0 || index >= m_conditions.size())
        return;
    m_conditions.removeAt(index);
    refreshPreview();
    emit changed();
}

void FieldEditorModel::setConditionPath(qsizetype index, const QString &path)
{
    if (index < 0 || index >= m_conditions.size())
        return;
    m_conditions[index].path = path;
    refreshPreview();
    emit changed();
}

void FieldEditorModel::setConditionComparison(qsizetype index, const QString &comparison)
{
    if (index < 0 || index >= m_conditions.size())
        return;
    m_conditions[index].comparison = comparison;
    refreshPreview();
    emit changed();
}

void FieldEditorModel::setConditionValue(qsizetype index, const QString &text)
{
    if (index < 0 || index >= m_conditions.size())
        return;
    // What is typed is stored as text, even if it looks like a number: 12 becomes the text 12. A
    // value read from the schema keeps its own kind until it is edited.
    m_conditions[index].value = FieldComputation::Condition::Value::text(text);
    refreshPreview();
    emit changed();
}

QString FieldEditorModel::conditionValueText(const FieldComputation::Condition &condition)
{
    // A text goes into the input bare, because quotes shown there would become part of the value
    // at the next edit.
    if (condition.value && condition.value->kind() == FieldComputation::Condition::Value::Kind::text)
        return std::get<QString>(condition.value->payload);
    if (!condition.value)
        return {};
    // The described value of a text is quoted; numbers and yes/no are not.
    return condition.describedValue();
}

// Puts the editing state together as a computation. No result stands both for a plain field and
// for an unfinished one, and storing it removes the computation; whoever applies it has to ask
// canUseFormula or canUseAggregate first.
std::optional<FieldComputation> FieldEditorModel::editedComputation() const
{
    switch (m_kind) {
    case Kind::plain:
        return std::nullopt;
    case Kind::expression:
        if (trimmedOfBlanks(m_expression).isEmpty())
            return std::nullopt;
        // Blanks count only for the test above; the formula is passed on exactly as typed.
        return FieldComputation::makeExpression(m_expression);
    case Kind::aggregate: {
        if (m_relationship.isEmpty())
            return std::nullopt;
        FieldComputation::Aggregate aggregate;
        aggregate.function = m_function;
        aggregate.relationship = m_relationship;
        // The field picked for another function stays in the editing state but is not stored with
        // a count, which would otherwise differ from an equal computation without one.
        if (m_function != FieldComputation::Aggregate::Function::count)
            aggregate.field = m_aggregatedField;
        aggregate.conditions = m_conditions;
        return FieldComputation::makeAggregate(aggregate);
    }
    }
    return std::nullopt;
}

bool FieldEditorModel::canUseFormula() const
{
    return !trimmedOfBlanks(m_expression).isEmpty();
}

bool FieldEditorModel::canUseAggregate() const
{
    // Counting records needs only the relationship; all other functions need a field to work on as
    // well.
    return !m_relationship.isEmpty()
           && (m_function == FieldComputation::Aggregate::Function::count || !m_aggregatedField.isEmpty());
}

// Stores the edited computation, unless there is nothing new or it would close a circle. In both
// cases it returns without an undo step.
void FieldEditorModel::applyComputation()
{
    const std::optional<Field> field = currentField();
    if (!field)
        return;
    const std::optional<FieldComputation> edited = editedComputation();
    if (edited == field->computation)
        return;
    // The reason is on screen through circleText, so a refusal needs no message of its own.
    if (!circularFields().isEmpty())
        return;
    changeField(QStringLiteral("Formula"), [&edited](Field &changed) { changed.computation = edited; });
    // Comes after storing, since the workspace is given only the table's name and has to find the
    // new computation in the schema. A field that has become plain keeps the values it has.
    if (edited) {
        if (const std::optional<Table> found = table())
            m_workspace.recomputeComputedFields(found->name);
    }
    loadColumnValues();
    emit changed();
}

// Replaces the editing state with the stored computation. What had been typed for the previous
// field and not applied is lost here.
void FieldEditorModel::loadFromField()
{
    m_previewPause->stop();
    m_conditions.clear();
    m_expression.clear();
    const std::optional<Field> field = currentField();
    if (!field || !field->computation) {
        m_kind = Kind::plain;
    } else if (const std::optional<QString> expression = field->computation->expression()) {
        m_kind = Kind::expression;
        m_expression = *expression;
    } else if (const std::optional<FieldComputation::Aggregate> aggregate = field->computation->aggregate()) {
        m_kind = Kind::aggregate;
        m_function = aggregate->function;
        m_relationship = aggregate->relationship;
        m_conditions = aggregate->conditions;
        m_aggregatedField = aggregate->field.value_or(QString());
    }
    // An aggregate can be started from any field, so the pickers begin with a usable choice. The
    // relationship has to be settled first, because relatedFieldChoices looks up the related table
    // through it.
    if (m_relationship.isEmpty()) {
        const QStringList choices = relationshipChoices();
        m_relationship = choices.isEmpty() ? QString() : choices.first();
    }
    if (m_aggregatedField.isEmpty()) {
        const QStringList choices = relatedFieldChoices();
        m_aggregatedField = choices.isEmpty() ? QString() : choices.first();
    }
    refreshPreview();
}

// Tries the edited computation on a copy of the table, so a circle shows up while typing and
// before anything is stored. For total = net + tax, changing net to total - tax yields the fields
// of that circle.
QStringList FieldEditorModel::circularFields() const
{
    std::optional<Table> copy = table();
    if (!copy)
        return {};
    const std::optional<FieldComputation> edited = editedComputation();
    for (Field &field : copy->fields) {
        if (field.id == m_fieldID) {
            field.computation = edited;
            break;
        }
    }
    return ComputationOrder::cycle(*copy);
}

QString FieldEditorModel::circleText() const
{
    const QStringList names = circularFields();
    if (names.isEmpty())
        return {};
    return QStringLiteral("These fields would depend on each other in a circle: ") + names.join(QStringLiteral(", "));
}

QStringList FieldEditorModel::relationshipChoices() const
{
    const std::optional<Table> found = table();
    if (!found)
        return {};
    QStringList names;
    for (const Relationship &relationship : m_workspace.schema().relationships) {
        // Only the side with many records opposite it can be summed over, so the table has to be
        // side A of a one-to-many relationship.
        if (relationship.kind == Relationship::Kind::oneToMany && relationship.tableA == found->name)
            names.append(relationship.nameFromA);
    }
    std::sort(names.begin(), names.end(), ComputationOrder::nameLess);
    return names;
}

// Fields at the other end of the chosen relationship, for both the aggregated field and the
// conditions. An unknown relationship or a missing table gives an empty list.
QStringList FieldEditorModel::relatedFieldChoices() const
{
    const std::optional<Table> found = table();
    if (!found)
        return {};
    const Schema &schema = m_workspace.schema();
    for (const Relationship &relationship : schema.relationships) {
        if (relationship.tableA != found->name || relationship.nameFromA != m_relationship)
            continue;
        const std::optional<Table> related = schema.table(relationship.tableB);
        if (!related)
            return {};
        QStringList names;
        for (const Field &field : related->visibleFields())
            names.append(field.name);
        std::sort(names.begin(), names.end(), ComputationOrder::nameLess);
        return names;
    }
    return {};
}

// The field itself is left out, as a formula naming its own result would be a circle. Unlike the
// related choices, this takes all the table's other named fields, not only the visible ones.
QStringList FieldEditorModel::formulaFieldNames() const
{
    const std::optional<Table> found = table();
    if (!found)
        return {};
    QStringList names;
    for (const Field &field : found->fields) {
        if (field.id != m_fieldID && !field.name.isEmpty())
            names.append(field.name);
    }
    std::sort(names.begin(), names.end(), ComputationOrder::nameLess);
    return names;
}

QString FieldEditorModel::availableText() const
{
    return QStringLiteral("Available: ") + formulaFieldNames().join(QStringLiteral(", "));
}

// --- The preview

bool FieldEditorModel::isPreviewPending() const
{
    return m_previewPause->isActive();
}

// Takes text and problem together, so that listeners never see a new result beside an old problem.
void FieldEditorModel::setPreview(QString text, std::optional<QString> problem)
{
    m_previewText = std::move(text);
    m_previewProblem = std::move(problem);
    emit previewChanged();
}

void FieldEditorModel::refreshPreview()
{
    // Whatever was waiting for the pause is covered by this run, so the timer must not start
    // another.
    m_previewPause->stop();
    m_previewText.clear();
    m_previewProblem.reset();
    const std::optional<Table> found = table();
    const std::optional<Field> field = currentField();
    const std::optional<FieldComputation> edited = editedComputation();
    // Anything missing gives an empty preview and no problem, because an unfinished formula is not
    // an error. The index test also covers a table without records.
    if (!found || !field || !edited || m_sampleIndex >= m_samples.size()) {
        setPreview({}, std::nullopt);
        return;
    }
    ComputedFields *engine = previewEngine();
    if (!engine) {
        setPreview({}, std::nullopt);
        return;
    }
    // A formula in the making may loop for ever; the preview gives up after a few seconds
    // and says so, where a save would wait for the application's whole limit.
    ScriptContext &script = engine->script();
    const std::optional<double> limit = script.timeLimit();
    // The shorter limit wins: an application limit below the preview's own is kept, and without
    // one the preview's limit applies.
    script.setTimeLimit(limit ? std::min(*limit, previewTimeLimitSeconds) : previewTimeLimitSeconds);
    const ComputedFields::PreviewResult result = engine->preview(*edited, *m_samples.at(m_sampleIndex), *field, *found);
    // The script context belongs to the engine, which may also serve the session's saves, so the
    // former limit is put back, an absent one included.
    script.setTimeLimit(limit);
    if (const auto *value = std::get_if<QVariant>(&result))
        setPreview(previewDescription(*value, *field), std::nullopt);
    else
        setPreview({}, std::get<BrevastolError>(result).message());
}

// Finds the engine that works out the preview. The session's own is preferred; otherwise one is
// made and kept for as long as the workspace has the same runtime. Null means that no preview is
// possible.
ComputedFields *FieldEditorModel::previewEngine()
{
    if (!m_workspace.editingRuntime())
        m_workspace.ensureSession();
    const std::shared_ptr<ApplicationRuntime> &runtime = m_workspace.editingRuntime();
    if (!runtime) {
        // The engine is dropped before the hold on the runtime, whose session it was made for.
        m_previewEngine.reset();
        m_previewRuntime.reset();
        return nullptr;
    }
    try {
        if (auto *own = dynamic_cast<ComputedFields *>(runtime->session().computedFields()))
            return own;
    } catch (const BrevastolError &) {
        return nullptr;
    }
    if (m_previewRuntime != runtime || !m_previewEngine) {
        // The engine goes before the session it was made for.
        m_previewEngine.reset();
        m_previewRuntime = runtime;
        m_previewEngine = ComputedFields::make(runtime->session());
    }
    return m_previewEngine.get();
}

void FieldEditorModel::showPreviousSample()
{
    m_sampleIndex = std::max<qsizetype>(m_sampleIndex - 1, 0);
    refreshPreview();
    emit changed();
}

void FieldEditorModel::showNextSample()
{
    // With three samples at index 2, the step to 3 is cut back to 2. Without samples the upper
    // bound is -1, which the outer limit turns into 0.
    m_sampleIndex = std::max<qsizetype>(std::min<qsizetype>(m_sampleIndex + 1, m_samples.size() - 1), 0);
    refreshPreview();
    emit changed();
}

QString FieldEditorModel::sampleCounterText() const
{
    // The index counts from 0, the text from 1: index 0 of 20 samples reads 1 of 20.
    return QString::number(m_sampleIndex + 1) + QStringLiteral(" of ") + QString::number(m_samples.size());
}

QString FieldEditorModel::previewLine() const
{
    // Missing records come first, as without one there can be neither a result nor a problem to
    // report.
    if (m_samples.isEmpty())
        return QStringLiteral("No records in this table yet \u2014 add one in Data to see the formula work.");
    if (m_previewProblem)
        return *m_previewProblem;
    const std::optional<Field> field = currentField();
    return (field ? field->name : QString()) + QStringLiteral(" = ") + m_previewText;
}

QString FieldEditorModel::previewDescription(const QVariant &value, const Field &field)
{
    if (!value.isValid() || FieldCodec::isNullObject(value))
        return QStringLiteral("\u2014 (empty)");
    if (isFloating(value)) {
        const double number = value.toDouble();
        // A division by zero, for example, yields infinity or not-a-number, which no field can
        // show as a figure.
        if (!std::isfinite(number))
            return QStringLiteral("not a number \u2014 it will be left empty");
        // Only decimals and amounts have places to show; a fractional result for any other type is
        // formatted with a scale of 0.
        const bool scaled = field.type == FieldType::decimal || field.type == FieldType::amount;
        return RecordValueReader::formatted(number, scaled ? field.scale : 0);
    }
    if (isWhole(value))
        return QString::number(value.toLongLong());
    return value.toString();
}

} // namespace brevastol

#include "moc_FieldEditorModel.cpp"
