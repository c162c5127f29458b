/*
 * Keeps the choices of an export dialog and derives from them its texts, its preview query and
 * finally the written file. appear() fills in the fields, the scope and the record count; after
 * that the setters change one choice each. A setter given the present value does nothing;
 * otherwise it stores the value and emits changed(), and those that affect the preview also raise
 * m_previewReloads. Saved exports go through the same setters for order and fields. runExport()
 * hands the records, chosen columns and options to the TransferEngine.
 */
#include "Transfer/ExportDialogModel.h"

#include "Data/DatabaseSession.h"
#include "Schema/Schema.h"
#include "Support/BrevastolError.h"
#include "Support/RuntimeText.h"
#include "Transfer/TransferCancelled.h"
#include "Transfer/TransferDialogChoices.h"
#include "Transfer/TransferEngine.h"

#include <algorithm>

namespace brevastol {

using namespace TransferDialogChoices;

// Nothing is read from the database here; appear() does that. `presets` may be null, in which case
// the saved list is empty and saving is refused. `progress` and `finished` may be left out too.
ExportDialogModel::ExportDialogModel(DatabaseSession &session, QString table, QList<RecordPointer> selection,
                                     PresetStore<SavedExport> *presets,
                                     std::optional<TransferProgressHooks> progress,
                                     std::function<void(bool)> finished, QObject *parent)
    : TransferDialogModel(parent)
    , m_session(session)
    , m_table(std::move(table))
    , m_selection(std::move(selection))
    , m_presets(presets)
    , m_progress(std::move(progress))
    , m_finished(std::move(finished))
{
}

QStringList ExportDialogModel::fieldNames() const
{
    return visibleFieldNames(m_session, m_table);
}

qint64 ExportDialogModel::rowCount() const
{
    // A selection scope with no records counts as everything. previewQuery(),
    // placeholderDescription() and runExport() make the same test, so keep them alike: otherwise
    // the number shown and the records written would differ.
    if (m_scope == Scope::selection && !m_selection.isEmpty())
        return m_selection.size();
    return m_totalRows;
}

// The set of chosen fields has no order, so the columns follow m_fieldOrder: with the order A, B,
// C and C and A chosen, the result is A, C. A chosen name that is not in the order is left out.
QStringList ExportDialogModel::chosenColumns() const
{
    QStringList columns;
    for (const QString &name : m_fieldOrder) {
        if (m_chosenFields.contains(name))
            columns.append(name);
    }
    return columns;
}

std::optional<Field> ExportDialogModel::field(const QString &name) const
{
    return TransferDialogChoices::field(m_session, m_table, name);
}

// The frame.

QString ExportDialogModel::title() const
{
    return QStringLiteral("Export ") + m_table;
}

QString ExportDialogModel::subtitle() const
{
    // The reason of a failed run takes the place of the summary.
    return m_problem ? *m_problem : summaryLine();
}

QString ExportDialogModel::summaryLine() const
{
    // Reads like "12 records · 3 of 8 fields · ", followed by the format's name.
    return counted(rowCount(), QStringLiteral("%lld record"), QStringLiteral("%lld records")) + QStringLiteral(" · ")
        + QString::number(m_chosenFields.size()) + QStringLiteral(" of ")
        + counted(fieldNames().size(), QStringLiteral("%lld field"), QStringLiteral("%lld fields")) + QStringLiteral(" · ")
        + m_options.format.displayName();
}

QString ExportDialogModel::footer()
{
    return QStringLiteral("Everything is written — there is no hidden limit.");
}

QString ExportDialogModel::primaryTitle()
{
    return QStringLiteral("Write file…");
}

bool ExportDialogModel::isPrimaryEnabled() const
{
    // For the everything scope this depends on the count taken by appear().
    return rowCount() >= 1 && !m_chosenFields.isEmpty();
}

QString ExportDialogModel::suggestedFileName() const
{
    return m_table + QLatin1Char('.') + m_options.format.fileExtension();
}

// The preview.

Query ExportDialogModel::previewQuery() const
{
    Query query(m_table);
    query.limit = previewLimit;
    // The selected records are asked for again by their ids, joined as alternatives. Only the
    // first previewLimit of them are named, which keeps the condition short however large the
    // selection is.
    if (m_scope == Scope::selection && !m_selection.isEmpty()) {
        QList<QueryCondition> ids;
        for (const RecordPointer &record : m_selection.mid(0, qsizetype(previewLimit))) {
            ids.append(QueryCondition::comparison(QStringLiteral("id"), QueryOperator::equals,
                                                  QVariant(record->id().toString(QUuid::WithoutBraces).toLower())));
        }
        query.conditions.append(QueryCondition::any(ids));
    }
    return query;
}

QStringList ExportDialogModel::previewColumnNames() const
{
    QStringList names = chosenColumns();
    // With nothing chosen the preview falls back to all visible fields, though the export itself
    // is then disabled.
    if (names.isEmpty())
        names = fieldNames();
    return names.mid(0, previewColumnLimit);
}

QString ExportDialogModel::placeholderLabel() const
{
    return counted(rowCount(), QStringLiteral("%lld record"), QStringLiteral("%lld records")) + QStringLiteral(" to write");
}

QString ExportDialogModel::placeholderDescription() const
{
    if (m_scope == Scope::selection && !m_selection.isEmpty())
        return QStringLiteral("The records that were handed to this window.");
    return QStringLiteral("Every record of ") + m_table + QLatin1Char('.');
}

// The settings pane.

QString ExportDialogModel::selectionChoiceTitle() const
{
    return T(QStringLiteral("The selection (%@)"), QString::number(m_selection.size()));
}

QString ExportDialogModel::everythingChoiceTitle() const
{
    return T(QStringLiteral("Everything (%@)"), QString::number(m_totalRows));
}

bool ExportDialogModel::showsEncoding() const
{
    return m_options.format.allowsEncodingChoice();
}

bool ExportDialogModel::showsDelimitedControls() const
{
    return m_options.format.isDelimited();
}

std::optional<qsizetype> ExportDialogModel::position(const QString &name) const
{
    const qsizetype index = m_fieldOrder.indexOf(name);
    // Turns the -1 of indexOf into none, so that move() and moveToEdge() can leave on an unknown
    // name.
    return index < 0 ? std::nullopt : std::optional<qsizetype>(index);
}

// The list of saved exports.

QList<PresetEntry> ExportDialogModel::savedEntries() const
{
    return m_presets ? m_presets->entries(m_table) : QList<PresetEntry>();
}

std::optional<QString> ExportDialogModel::removableName() const
{
    return SavedSetups::removableName(m_presets, m_chosenSaved);
}

bool ExportDialogModel::canSaveNewName() const
{
    // Trimmed as in saveNamed(), so the button and the save agree on what counts as empty.
    return !trimmedName(m_naming.name).isEmpty();
}

// Changes.

void ExportDialogModel::appear()
{
    const QStringList names = fieldNames();
    m_chosenFields = QSet<QString>(names.begin(), names.end());
    m_fieldOrder = names;
    // Records handed to the dialog are taken to be what should be exported, until the scope is
    // changed.
    m_scope = m_selection.isEmpty() ? Scope::everything : Scope::selection;
    try {
        m_totalRows = m_session.count(Query(m_table));
    } catch (const BrevastolError &) {
        // Shown nowhere: the count only fills the summary and the "Everything" choice.
        m_totalRows = 0;
    }
    emit changed();
}

void ExportDialogModel::setScope(Scope scope)
{
    if (m_scope == scope)
        return;
    m_scope = scope;
    // The scope decides which records the preview shows, so it has to be read again.
    ++m_previewReloads;
    emit changed();
}

// No preview reload here or in the encoding, delimiter and header setters: the preview's query and
// columns depend on none of these.
void ExportDialogModel::setFormat(TransferFormat format)
{
    if (m_options.format == format)
        return;
    m_options.format = format;
    emit changed();
}

void ExportDialogModel::setEncoding(TransferEncoding encoding)
{
    if (m_options.encoding == encoding)
        return;
    m_options.encoding = encoding;
    emit changed();
}

void ExportDialogModel::setDelimiter(const QString &delimiter)
{
    if (m_options.delimiter == delimiter)
        return;
    m_options.delimiter = delimiter;
    emit changed();
}

void ExportDialogModel::setHasHeaderRow(bool hasHeaderRow)
{
    if (m_options.hasHeaderRow == hasHeaderRow)
        return;
    m_options.hasHeaderRow = hasHeaderRow;
    emit changed();
}

void ExportDialogModel::setFieldOrder(const QStringList &order)
{
    if (m_fieldOrder == order)
        return;
    m_fieldOrder = order;
    // The order decides the sequence of the preview's columns and also which of them fit within
    // previewColumnLimit.
    ++m_previewReloads;
    emit changed();
}

// The one place where the chosen fields change after appear(); choosing all, none, one or a saved
// export passes through here.
void ExportDialogModel::setChosenFields(const QSet<QString> &chosen)
{
    if (m_chosenFields == chosen)
        return;
    m_chosenFields = chosen;
    ++m_previewReloads;
    emit changed();
}

void ExportDialogModel::chooseAll()
{
    const QStringList names = fieldNames();
    setChosenFields(QSet<QString>(names.begin(), names.end()));
}

void ExportDialogModel::chooseNone()
{
    setChosenFields({});
}

void ExportDialogModel::setChosen(const QString &name, bool chosen)
{
    // Works on a copy, because setChosenFields() compares with the present set: a change made in
    // place would look like no change and go unannounced. The local name also hides the signal
    // here.
    QSet<QString> changed = m_chosenFields;
    if (chosen)
        changed.insert(name);
    else
        changed.remove(name);
    setChosenFields(changed);
}

// Swaps the field with the one `offset` places away, without shifting those between: in A, B, C, D
// moving A by 2 gives C, B, A, D. An unknown name or a target outside the list changes nothing.
void ExportDialogModel::move(const QString &name, qsizetype offset)
{
    const std::optional<qsizetype> from = position(name);
    if (!from)
        return;
    const qsizetype to = *from + offset;
    if (to < 0 || to >= m_fieldOrder.size())
        return;
    QStringList order = m_fieldOrder;
    order.swapItemsAt(*from, to);
    setFieldOrder(order);
}

void ExportDialogModel::moveToEdge(const QString &name, bool toStart)
{
    const std::optional<qsizetype> from = position(name);
    if (!from)
        return;
    QStringList order = m_fieldOrder;
    // Taken out before it is put back, so the name stays in the list once.
    order.removeAt(*from);
    if (toStart)
        order.prepend(name);
    else
        order.append(name);
    setFieldOrder(order);
}

// Moves the dragged rows together to a gap between rows, keeping their relative order. The gap is
// counted in the list as it was before the move, from 0 to its size. Rows that are repeated or out
// of range are ignored.
void ExportDialogModel::moveRows(const QList<qsizetype> &rows, qsizetype dropPosition)
{
    QList<qsizetype> dragged;
    for (const qsizetype row : rows) {
        if (row >= 0 && row < m_fieldOrder.size() && !dragged.contains(row))
            dragged.append(row);
    }
    if (dragged.isEmpty())
        return;
    std::sort(dragged.begin(), dragged.end());
    const qsizetype drop = std::clamp<qsizetype>(dropPosition, 0, m_fieldOrder.size());
    QStringList moving;
    QStringList staying;
    for (qsizetype index = 0; index < m_fieldOrder.size(); ++index)
        (dragged.contains(index) ? moving : staying).append(m_fieldOrder.at(index));
    // Dragged rows above the gap no longer take up places in `staying`, so the insertion point
    // moves up by their number. For A to E with rows 0 and 2 dropped at 4, B, D, E stay and two
    // rows lie before the gap; inserting at 2 and 3 gives B, D, A, C, E.
    const qsizetype before = std::count_if(dragged.begin(), dragged.end(), [drop](qsizetype row) { return row < drop; });
    QStringList order = staying;
    for (qsizetype index = 0; index < moving.size(); ++index)
        order.insert(drop - before + index, moving.at(index));
    setFieldOrder(order);
}

// Carries a new order of the previewed columns over to the full list. Places held by previewed
// fields are refilled from the new order, while the other fields keep theirs: a full order A, B,
// C, D with the preview order C, A becomes C, B, A, D.
QStringList ExportDialogModel::applying(const QStringList &previewOrder, const QStringList &fullOrder)
{
    const QSet<QString> shown(previewOrder.begin(), previewOrder.end());
    QStringList queue = previewOrder;
    QStringList result;
    for (const QString &name : fullOrder) {
        if (shown.contains(name) && !queue.isEmpty())
            result.append(queue.takeFirst());
        else
            result.append(name);
    }
    return result;
}

void ExportDialogModel::rearrangePreview(const QStringList &previewOrder)
{
    setFieldOrder(applying(previewOrder, m_fieldOrder));
}

// Saved exports.

void ExportDialogModel::chooseSaved(const std::optional<QString> &name)
{
    if (m_chosenSaved == name)
        return;
    m_chosenSaved = name;
    const std::optional<SavedExport> saved = name && m_presets ? m_presets->value(*name) : std::nullopt;
    if (saved) {
        QStringList order = saved->fields;
        // Fields the saved export does not name go to the end, not chosen, so they can still be
        // picked. Saved fields C, A in a table with A, B, C give the order C, A, B.
        for (const QString &field : fieldNames()) {
            if (!order.contains(field))
                order.append(field);
        }
        // Set before the order and the fields, whose setters emit changed(): listeners then
        // already see the new options.
        m_options = saved->options;
        setFieldOrder(order);
        setChosenFields(QSet<QString>(saved->fields.begin(), saved->fields.end()));
    }
    // Still needed after the setters, which stay silent when order and fields are the same
    // although the choice or the options changed.
    emit changed();
}

void ExportDialogModel::removeChosen()
{
    const std::optional<QString> name = removableName();
    if (!name)
        return;
    // The store is dereferenced here, so removableName() must give no name when there is none. The
    // current fields and options stay.
    SavedSetups::remove(*m_presets, *name);
    m_chosenSaved.reset();
    emit changed();
}

void ExportDialogModel::duplicateChosen()
{
    if (!m_presets)
        return;
    // Nothing is chosen after a copy that could not be made.
    const std::optional<QString> copyName = SavedSetups::duplicate(*m_presets, m_chosenSaved.value_or(QString()));
    if (copyName) {
        // Choosing the copy also loads its fields and options over the present ones.
        chooseSaved(copyName);
    } else {
        m_chosenSaved.reset();
        emit changed();
    }
}

bool ExportDialogModel::saveNamed()
{
    const QString name = trimmedName(m_naming.name);
    if (!m_presets || name.isEmpty())
        return false;
    try {
        // Only the chosen columns are saved, in their present order.
        m_presets->save(SavedExport{name, m_table, chosenColumns(), m_options});
    } catch (const BrevastolError &error) {
        // A refused save (a shipped export's name, a folder that cannot be written) keeps
        // the sheet open with the reason: choosing the typed name now would put a shipped
        // export's fields and options over the user's own choices.
        m_naming.problem = error.message();
        emit changed();
        return false;
    }
    m_naming.close();
    chooseSaved(name);
    // chooseSaved() returns at once when this name was already chosen, as when a saved export is
    // written over; the closed naming sheet would then go unannounced.
    emit changed();
    return true;
}

// The run.

bool ExportDialogModel::runExport(const QString &path)
{
    if (m_progress)
        m_progress->show(QStringLiteral("Exporting ") + m_table + QStringLiteral("…"),
                         TransferProgressHooks::cancellableOptions());
    bool written = false;
    try {
        // Read inside the try, so a failed query is reported in the same way as a failed write.
        const QList<RecordPointer> records = m_scope == Scope::selection && !m_selection.isEmpty()
            ? m_selection
            : m_session.records(Query(m_table));
        TransferEngine(m_session).exportRecords(records, m_table, path, m_options, chosenColumns(),
                                                m_progress ? m_progress->report : TransferEngine::Progress());
        written = true;
    } catch (const TransferCancelled &) {
        // Nothing was written and nothing is said: the user asked for it.
    } catch (const BrevastolError &error) {
        m_problem = error.message();
    } catch (const std::exception &error) {
        m_problem = QString::fromUtf8(error.what());
    }
    // Reached after success, cancellation and the errors caught above, so the progress display
    // does not stay open.
    if (m_progress)
        m_progress->close();
    emit changed();
    // The callback is told before the dialog asks to be dismissed. After a cancellation or an
    // error neither happens, and the dialog stays open for another try.
    if (written) {
        if (m_finished)
            m_finished(true);
        emit dismissRequested();
    }
    return written;
}

} // namespace brevastol

#include "moc_ExportDialogModel.cpp"
