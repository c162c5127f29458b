/*
 * Runs a form field whose value is the id of a record in another table. The field shows that
 * record's label, and the user picks another from a menu or a search dropdown, or opens or creates
 * one in a form. Typed text goes through setSearchText to reactToTyping and runSearch, which fills
 * the results; choose writes the id and puts the label back as text. Setting the value or opening
 * a form can destroy the controller, so those paths check a guarded pointer before going on.
 */
#include "Forms/RecordField/RecordFieldController.h"

#include "Data/DatabaseSession.h"
#include "Data/RecordValueReader.h"
#include "Forms/Application/ApplicationRuntime.h"
#include "Forms/FormWindows/FormInstance.h"
#include "Forms/Application/MainLoop.h"
#include "FormModel/Lists/RecordPicker.h"
#include "Forms/FormWindows/ValueBindings.h"
#include "Support/BrevastolError.h"

#include <QPointer>

namespace brevastol {

namespace {

// This is the form in which choose stores a record as the field's value.
QString idText(const BrevastolRecord &record)
{
    return record.id().toString(QUuid::WithoutBraces).toLower();
}

} // namespace

RecordFieldController::RecordFieldController(ApplicationRuntime &runtime, FormInstance &instance, FormObject object,
                                             ValueBindings &value, bool dispatchesEvents, Dispatch dispatch,
                                             QObject *parent)
    : QObject(parent), m_runtime(runtime), m_instance(instance), m_object(std::move(object)), m_value(value),
      m_dispatchesEvents(dispatchesEvents), m_dispatch(std::move(dispatch))
{
}

void RecordFieldController::setSheetShown(bool shown)
{
    if (m_isSheetShown == shown)
        return;
    m_isSheetShown = shown;
    emit changed();
}

void RecordFieldController::setDropdownOpen(bool open)
{
    if (m_isDropdownOpen == open)
        return;
    m_isDropdownOpen = open;
    emit changed();
}

// MARK: What the field offers

std::optional<Table> RecordFieldController::targetTable() const
{
    return m_runtime.recordFieldTargetTable(m_object, m_instance);
}

RecordPickerStyle RecordFieldController::resolvedStyle(const Table &table) const
{
    const std::optional<RecordPickerStyle> &configured = m_object.settings.pickerStyle;
    // A style set explicitly wins without a count, which would cost a database query.
    if (configured && *configured != RecordPickerStyle::automatic)
        return *configured;
    qint64 count = 0;
    try {
        count = m_runtime.session().count(baseQuery(table, std::nullopt));
    } catch (const std::exception &) {
        // A count that cannot be made leaves the menu, which then shows what it can read.
        return RecordPickerStyle::menu;
    }
    return RecordPicker::resolvedStyle(configured, count, m_object.settings.menuLimit);
}

Query RecordFieldController::baseQuery(const Table &table, const std::optional<qint64> &limit) const
{
    if (std::optional<Query> stored = m_instance.listQuery(m_object.name)) {
        // A query set for this object replaces the plain table query, but its limit always gives
        // way to the caller's, even when that is none.
        stored->limit = limit;
        return *stored;
    }
    return Query(table.name, {}, {}, limit);
}

QString RecordFieldController::labelPath(const Table &table) const
{
    return m_object.settings.choicesLabelField.value_or(RecordPicker::labelField(table));
}

QList<RecordPointer> RecordFieldController::menuRecords(const Table &table) const
{
    Query query = baseQuery(table, std::nullopt);
    // An order that the stored query brings is kept; only an unordered menu is sorted by label.
    if (query.orders.isEmpty())
        query.orders = {QueryOrder(labelPath(table))};
    try {
        return m_runtime.session().records(query);
    } catch (const std::exception &) {
        return {};
    }
}

bool RecordFieldController::menuOffersEmptyChoice() const
{
    // An empty value is offered even where it is not allowed, so that the menu has an entry for
    // the current state.
    return m_object.settings.allowsEmpty.value_or(false) || value().isEmpty();
}

QString RecordFieldController::labelText(BrevastolRecord &record, const QString &path) const
{
    return RecordValueReader::text(path, record, m_runtime.session());
}

QString RecordFieldController::detailText(BrevastolRecord &record) const
{
    const std::optional<QString> &detail = m_object.settings.detailField;
    return detail ? labelText(record, *detail) : QString();
}

QString RecordFieldController::displayLine(BrevastolRecord &record, const Table &table) const
{
    const QString label = labelText(record, labelPath(table));
    const QString detail = detailText(record);
    // The dash appears only when there is a detail to follow it.
    return detail.isEmpty() ? label : label + QStringLiteral(" — ") + detail;
}

QString RecordFieldController::currentLabel(const Table &table) const
{
    const QString chosen = value();
    if (chosen.isEmpty())
        return QString();
    RecordPointer found;
    try {
        found = m_runtime.session().find(table.name, chosen);
    } catch (const std::exception &) {
        // Not an id, or nothing to find it in: nothing is chosen as far as the label goes.
        return QString();
    }
    // An id whose record no longer exists gives an empty label, just as no choice does.
    return found ? labelText(*found, labelPath(table)) : QString();
}

RecordPointer RecordFieldController::chosenRecord() const
{
    const QString chosen = value();
    if (chosen.isEmpty())
        return {};
    const std::optional<Table> table = targetTable();
    if (!table)
        return {};
    try {
        return m_runtime.session().find(table->name, chosen);
    } catch (const std::exception &) {
        return {};
    }
}

QString RecordFieldController::value() const
{
    return m_value.stringValue();
}

// MARK: Choosing, opening and creating

void RecordFieldController::choose(const RecordPointer &record, const Table &table)
{
    if (!record)
        return;
    const QPointer<RecordFieldController> self(this);
    // The object's onValidate may refuse; the label goes into the field all the same.
    m_value.setValidatedString(idText(*record));
    // Validation may have closed the form and destroyed this controller, so no member may be
    // touched before this test.
    if (!self)
        return;
    setSearchText(labelText(*record, labelPath(table)), table);
    // Closing comes last. After a refused value the new text differs from the current label, so in
    // a focused field setSearchText runs a search that opens the dropdown.
    setDropdownOpen(false);
}

void RecordFieldController::clearChoice(const Table &table)
{
    const QPointer<RecordFieldController> self(this);
    m_value.setValidatedString(QString());
    if (!self)
        return;
    // The label is read back from the value: empty after a successful clearing, the old label if
    // validation refused it.
    setSearchText(currentLabel(table), table);
    setDropdownOpen(false);
}

void RecordFieldController::openChosenRecord(const RecordPointer &record)
{
    if (!record || !m_object.settings.openFormName)
        return;
    // The form opens once the click that asked for it is over; the record is found
    // again then, so one deleted meanwhile opens nothing.
    auto open = [&runtime = m_runtime, alive = m_runtime.lifetime(), formName = *m_object.settings.openFormName,
                 tableName = record->tableName(), id = record->id()] {
        if (!alive.lock())
            return;
        try {
            if (const RecordPointer found = runtime.session().find(tableName, id))
                runtime.openForm(formName, found);
        } catch (const std::exception &error) {
            runtime.report(ApplicationRuntime::asBrevastolError(error));
        }
    };
    // Without a main loop there is nothing to wait for, and the form opens at once.
    if (const std::shared_ptr<MainLoop> &loop = m_runtime.windowSystem().mainLoop)
        loop->post(std::move(open));
    else
        open();
}

void RecordFieldController::createRecord(const Table &table)
{
    if (!m_object.settings.createFormName)
        return;
    // Copies: the modal run below may take this field, and what it was given, away.
    const Table target = table;
    const QString formName = *m_object.settings.createFormName;
    setDropdownOpen(false);
    const QPointer<RecordFieldController> self(this);
    try {
        const RecordPointer record = m_runtime.session().create(target.name);
        m_runtime.openForm(formName, record);
        // The field's own form may have closed while the other one was open.
        if (!self)
            return;
        // Only a record that was saved, and still exists, becomes the choice.
        if (record->isDeleted || record->isNew) {
            // Whatever was typed before gives way to the label of the unchanged choice.
            setSearchText(currentLabel(target), target);
            setDropdownOpen(false);
        } else {
            choose(record, target);
        }
    } catch (const std::exception &error) {
        m_runtime.report(ApplicationRuntime::asBrevastolError(error));
    }
}

// MARK: The search face

void RecordFieldController::faceShown(const Table &table)
{
    setSearchText(currentLabel(table), table);
}

void RecordFieldController::valueChanged(const Table &table)
{
    setSearchText(currentLabel(table), table);
    setDropdownOpen(false);
}

void RecordFieldController::setSearchText(const QString &text, const Table &table)
{
    // An unchanged text neither signals nor searches, so setting the same label repeatedly costs
    // nothing.
    if (m_searchText == text)
        return;
    // Stored before the signal, so that listeners already read the new text.
    m_searchText = text;
    emit changed();
    reactToTyping(table);
}

void RecordFieldController::reactToTyping(const Table &table)
{
    // The field's own changes while it is not being typed in never search, and neither
    // does a text that is the chosen record's label again.
    if (!m_isFocused || m_searchText == currentLabel(table))
        return;
    runSearch(table);
}

void RecordFieldController::runSearch(const Table &table)
{
    DatabaseSession &session = m_runtime.session();
    try {
        // The list is capped for the dropdown, while the count below has no limit, so the total
        // can exceed the number of results shown.
        m_results = session.records(searchQuery(table, m_searchText, RecordPicker::dropdownLimit));
    } catch (const std::exception &) {
        m_results.clear();
    }
    Query counting = searchQuery(table, m_searchText, std::nullopt);
    // Order has no bearing on a count.
    counting.orders.clear();
    try {
        m_totalMatches = session.count(counting);
    } catch (const std::exception &) {
        // If only the count fails, the total is the number of results at hand; if both queries
        // fail, it is 0.
        m_totalMatches = m_results.size();
    }
    m_highlighted = 0;
    // Set directly so that one signal covers results, highlight and dropdown, and is sent even
    // when the dropdown was already open. It opens without any results too.
    m_isDropdownOpen = true;
    emit changed();
}

Query RecordFieldController::searchQuery(const Table &table, const QString &text,
                                         const std::optional<qint64> &limit) const
{
    Query query = RecordPicker::searchQuery(table.name, table.isSearchable.value_or(false), labelPath(table),
                                            m_object.settings.detailField, text, limit);
    // A script's query narrows the search: its conditions hold as well.
    if (const std::optional<Query> stored = m_instance.listQuery(m_object.name))
        query.conditions.append(stored->conditions);
    return query;
}

void RecordFieldController::moveHighlight(int step)
{
    if (!m_isDropdownOpen || m_results.isEmpty())
        return;
    // The highlight stops at both ends: with 3 results, a step of 1 from index 2 stays at 2 and
    // sends no signal.
    const int moved = std::min(int(m_results.size()) - 1, std::max(0, m_highlighted + step));
    if (moved == m_highlighted)
        return;
    m_highlighted = moved;
    emit changed();
}

bool RecordFieldController::chooseHighlighted(const Table &table)
{
    // An open dropdown without results has index 0 and size 0, so nothing is chosen and the caller
    // learns that from the result.
    if (!m_isDropdownOpen || m_highlighted >= m_results.size())
        return false;
    choose(m_results.at(m_highlighted), table);
    return true;
}

bool RecordFieldController::dismissDropdown(const Table &table)
{
    if (!m_isDropdownOpen)
        return false;
    // Typed text is dropped in favour of the chosen record's label. As reactToTyping does not
    // search for that label, the dropdown is not filled again before it closes.
    setSearchText(currentLabel(table), table);
    setDropdownOpen(false);
    return true;
}

void RecordFieldController::focusChanged(bool isFocused, const Table &table)
{
    if (m_isFocused == isFocused)
        return;
    // The flag is kept up to date even when events are off, because reactToTyping depends on it;
    // the steps below are then skipped.
    m_isFocused = isFocused;
    if (!m_dispatchesEvents)
        return;
    if (isFocused) {
        m_dispatch(FormEvent::onGettingFocus);
        // An empty field shows the first candidates at once.
        if (m_searchText.isEmpty())
            runSearch(table);
        return;
    }
    // The focus flag is already false here, so putting the label back starts no search. The text
    // is restored and the dropdown closed before the script event runs.
    setSearchText(currentLabel(table), table);
    setDropdownOpen(false);
    m_dispatch(FormEvent::onLosingFocus);
}

} // namespace brevastol

#include "moc_RecordFieldController.cpp"
