/*
 * Keeps the state of a form window in tables keyed by name, with tab pages stored beside the
 * objects under combined keys. The constructor fills the state table from the definition and then
 * reads the bound values from the record. Record values come in through setValue like any other
 * change, and go back out through the runtime once it has allowed the edit. Setters store first
 * and emit afterwards, so a directly connected slot already reads the new state. Requests to
 * lists, calendars and the focus are counted, so that a repeated one still shows.
 */
#include "Forms/FormWindows/FormInstance.h"

#include "Data/RecordSession.h"
#include "Data/RecordValueReader.h"
#include "FormModel/PagePath.h"
#include "Support/Check.h"

namespace brevastol {

namespace {

// One more request: 1 for an absent entry.
void countUp(QHash<QString, qint64> &counters, const QString &name)
{
    ++counters[name];
}

} // namespace

// Members initialise in the order of their declaration, so m_definition is filled before
// m_currentSize reads its width and height. The parameter has been moved from by then and must not
// be used.
FormInstance::FormInstance(FormDefinition definition, RecordPointer record, Runtime *runtime, QObject *parent)
    : QObject(parent),
      m_id(QUuid::createUuid()),
      m_definition(std::move(definition)),
      m_record(std::move(record)),
      m_currentSize(m_definition.width, m_definition.height),
      m_runtime(runtime)
{
    for (const FormObject &object : std::as_const(m_definition.objects)) {
        // A later object of the same name takes the entry over.
        ObjectState state;
        state.isVisible = object.isVisible;
        state.isEnabled = object.isEnabled;
        m_states.insert(object.name, state);
        if (object.kind != FormObjectKind::tabs || !object.settings.pages)
            continue;
        const QList<TabPage> &pages = *object.settings.pages;
        // A tabs object with pages "A" and "B" starts with the value "A" and adds two page
        // entries. With an empty page list it keeps an empty value.
        if (!pages.isEmpty())
            m_states[object.name].value = FormValue(pages.first().name);
        // Page entries share the table with objects, so setVisible, setEnabled and mark work on a
        // page key just as on an object name.
        for (const TabPage &page : pages)
            m_states.insert(pageKey(object.name, page.name), ObjectState());
    }
    // Must come after the loop, because loadValue skips an object that has no entry yet.
    loadValuesFromRecord();
}

FormInstance::~FormInstance() = default;

QString FormInstance::idText() const
{
    return m_id.toString(QUuid::WithoutBraces).toUpper();
}

// MARK: The record

void FormInstance::setRecord(const RecordPointer &record)
{
    // Pointers are compared, not contents. The values on show stay untouched here; replaceRecord
    // also loads them.
    if (m_record == record)
        return;
    m_record = record;
    emit recordChanged();
}

bool FormInstance::hasUnsavedRecord() const
{
    return m_record && !m_record->isDeleted && m_record->hasUnsavedChanges();
}

void FormInstance::replaceRecord(const RecordPointer &record)
{
    // A slot on recordChanged still sees the old values, since they are loaded after it returns.
    // The load also happens when the same record is passed again, which makes this a way to
    // refresh from it.
    setRecord(record);
    loadValuesFromRecord();
}

bool FormInstance::carriesRecordValue(const FormObject &object)
{
    return object.binding.has_value() && object.kind.isBindable();
}

void FormInstance::loadValue(const FormObject &object, BrevastolRecord &record)
{
    if (!carriesRecordValue(object) || !m_states.contains(object.name))
        return;
    const std::shared_ptr<RecordSession> session = record.session.lock();
    // A record whose session has gone cannot follow relationships or load files; its
    // values are then left as they were rather than guessed.
    if (!session)
        return;
    // setValue compares before it stores, so a reload announces just the objects whose value
    // really differs.
    setValue(object.name, FormValue::fromVariant(RecordValueReader::value(*object.binding, record, *session)));
}

void FormInstance::loadValuesFromRecord()
{
    // Held here: a view told of a change may replace the record meanwhile.
    const RecordPointer record = m_record;
    // Without a record the values on show stay as they are; they are not emptied.
    if (!record)
        return;
    for (const FormObject &object : std::as_const(m_definition.objects))
        loadValue(object, *record);
}

void FormInstance::reloadValues(const QStringList &objectNames)
{
    const RecordPointer record = m_record;
    if (!record)
        return;
    for (const QString &name : objectNames) {
        if (const std::optional<FormObject> object = m_definition.object(name))
            loadValue(*object, *record);
    }
}

void FormInstance::writeValueToRecord(const QString &objectName)
{
    // The local copy keeps the record alive and makes both runtime calls concern the same one,
    // even if m_record is replaced during mayEdit.
    const RecordPointer record = m_record;
    if (!record || !m_runtime)
        return;
    const std::optional<FormObject> object = m_definition.object(objectName);
    if (!object || !carriesRecordValue(*object))
        return;
    if (!m_runtime->mayEdit(record, *this, objectName))
        return;
    // A path through a relationship shows another record's field; the form never
    // writes there.
    if (object->binding->contains(QLatin1Char('.')))
        return;
    // The value is read after mayEdit, which may have changed it. A binding such as "city" gets
    // here, "customer.city" does not.
    m_runtime->writeBoundValue(value(objectName), *object->binding, record);
}

// MARK: Object and page states

const FormInstance::ObjectState *FormInstance::state(const QString &name) const
{
    const auto found = m_states.constFind(name);
    return found == m_states.constEnd() ? nullptr : &found.value();
}

FormValue FormInstance::value(const QString &name) const
{
    const ObjectState *found = state(name);
    return found ? found->value : FormValue();
}

void FormInstance::setStates(QHash<QString, ObjectState> states)
{
    // Names missing from the new table lose their entry, and the setters then return false for
    // them, as they never create one.
    m_states = std::move(states);
    emit statesReplaced();
}

bool FormInstance::setValue(const QString &name, const FormValue &value)
{
    // find is used rather than operator[], which would create an entry for a misspelt name.
    const auto found = m_states.find(name);
    if (found == m_states.end() || found->value == value)
        return false;
    found->value = value;
    // The iterator must not be used after this: a slot may call setStates and invalidate it. The
    // same holds in the setters below.
    emit valueChanged(name);
    return true;
}

bool FormInstance::setVisible(const QString &name, bool visible)
{
    const auto found = m_states.find(name);
    if (found == m_states.end() || found->isVisible == visible)
        return false;
    found->isVisible = visible;
    emit visibilityChanged(name);
    return true;
}

bool FormInstance::setEnabled(const QString &name, bool enabled)
{
    const auto found = m_states.find(name);
    if (found == m_states.end() || found->isEnabled == enabled)
        return false;
    found->isEnabled = enabled;
    emit enabledChanged(name);
    return true;
}

bool FormInstance::setStyleID(const QString &name, const std::optional<QUuid> &styleID)
{
    const auto found = m_states.find(name);
    // Two absent styles compare equal, so clearing a style that was never set changes nothing.
    if (found == m_states.end() || found->styleID == styleID)
        return false;
    found->styleID = styleID;
    emit styleChanged(name);
    return true;
}

bool FormInstance::setRequirement(const QString &name, const std::optional<FormObjectRequirement> &requirement)
{
    const auto found = m_states.find(name);
    if (found == m_states.end() || found->requirement == requirement)
        return false;
    found->requirement = requirement;
    emit requirementChanged(name);
    return true;
}

// MARK: Problem marks

bool FormInstance::mark(const QString &name, const std::optional<QString> &problem)
{
    const auto found = m_states.find(name);
    if (found == m_states.end() || found->problem == problem)
        return false;
    found->problem = problem;
    // Moved before both signals, so slots read the new number. Replacing one problem text by
    // another also counts, although problemCount stays the same.
    ++m_problemGeneration;
    emit problemChanged(name);
    emit problemGenerationChanged();
    return true;
}

void FormInstance::clearProblems()
{
    // Every mark goes before anybody is told, so that a listener sees the whole window cleared.
    QStringList cleared;
    for (auto it = m_states.begin(); it != m_states.end(); ++it) {
        if (it->problem) {
            it->problem.reset();
            // Just the names are kept, and the signals wait for the end of the loop, because a
            // slot that changes m_states could invalidate the iterator.
            cleared.append(it.key());
        }
    }
    if (cleared.isEmpty())
        return;
    // Three cleared marks give three problemChanged signals but one step here; clearing them
    // singly through mark would take three steps.
    ++m_problemGeneration;
    for (const QString &name : std::as_const(cleared))
        emit problemChanged(name);
    emit problemGenerationChanged();
}

int FormInstance::problemCount() const
{
    BREVASTOL_CHECK_MAIN_THREAD();
    int count = 0;
    // Counted afresh on each call, so there is no running total that setStates could leave out of
    // step.
    for (const ObjectState &entry : m_states) {
        if (entry.problem)
            ++count;
    }
    return count;
}

// MARK: Tab pages and frames

std::optional<QString> FormInstance::currentPage(const QString &tabsName) const
{
    const ObjectState *tabs = state(tabsName);
    if (!tabs)
        return std::nullopt;
    QString page = tabs->value.toText();
    // isOnShowingPage relies on this: with no current page, an object on a page of these tabs is
    // not showing.
    if (page.isEmpty())
        return std::nullopt;
    return page;
}

QString FormInstance::pageKey(const QString &tabsName, const QString &pageName)
{
    return PagePath::key(tabsName, pageName);
}

bool FormInstance::isOnShowingPage(const FormObject &object) const
{
    if (!object.page)
        return true;
    const std::optional<PagePath> path = PagePath::parse(*object.page);
    // A page path that cannot be parsed or names no page counts as lying on no page, so the object
    // stays visible.
    if (!path || !path->hasPage())
        return true;
    const std::optional<FormObject> tabs = m_definition.object(path->tabsName);
    // The same goes for a path whose tabs object is missing or of another kind: the object shows
    // rather than vanishing.
    if (!tabs || tabs->kind != FormObjectKind::tabs)
        return true;
    // Only an existing entry can hide the object; a missing one counts as visible, here and for
    // the page below.
    if (const ObjectState *tabsState = state(path->tabsName); tabsState && !tabsState->isVisible)
        return false;
    if (const ObjectState *pageState = state(path->key()); pageState && !pageState->isVisible)
        return false;
    const std::optional<QString> current = currentPage(path->tabsName);
    // With "A" on show, an object on page "B" gets false, and so does one whose tabs have no
    // current page.
    return current && *current == path->pageName;
}

QRectF FormInstance::resolvedFrame(const FormObject &object) const
{
    // The design size and the current size are equal at first, as the constructor takes the latter
    // from the definition.
    return object.anchors.resolve(object.frame(), QSizeF(m_definition.width, m_definition.height), m_currentSize);
}

void FormInstance::setCurrentSize(const QSizeF &size)
{
    // QSizeF compares approximately, so a tiny rounding difference is neither stored nor
    // announced.
    if (m_currentSize == size)
        return;
    m_currentSize = size;
    emit currentSizeChanged();
}

// MARK: Lists, charts and calendars

std::optional<Query> FormInstance::listQuery(const QString &name) const
{
    const auto found = m_listQueries.constFind(name);
    if (found == m_listQueries.constEnd())
        return std::nullopt;
    return *found;
}

void FormInstance::setListQuery(const QString &name, const std::optional<Query> &query)
{
    // Comparing optionals covers both directions: none against none returns here, while none
    // against a query goes on to insert or remove.
    if (listQuery(name) == query)
        return;
    if (query)
        m_listQueries.insert(name, *query);
    else
        m_listQueries.remove(name);
    emit listQueryChanged(name);
}

std::optional<QList<ChartData::Slice>> FormInstance::seriesOfChart(const QString &name) const
{
    const auto found = m_chartSeries.constFind(name);
    if (found == m_chartSeries.constEnd())
        return std::nullopt;
    return *found;
}

void FormInstance::setChartSeries(const QString &name, const std::optional<QList<ChartData::Slice>> &series)
{
    if (seriesOfChart(name) == series)
        return;
    // An empty series is still a series and is stored; just an absent one removes the entry.
    if (series)
        m_chartSeries.insert(name, *series);
    else
        m_chartSeries.remove(name);
    emit chartSeriesChanged(name);
}

QList<RecordPointer> FormInstance::listSelection(const QString &name) const
{
    return m_listSelections.value(name);
}

void FormInstance::setListSelection(const QString &name, const QList<RecordPointer> &records)
{
    const auto found = m_listSelections.constFind(name);
    // A missing entry is not taken for an empty selection, so a list's first report is stored and
    // announced even when it is empty.
    if (found != m_listSelections.constEnd() && *found == records)
        return;
    m_listSelections.insert(name, records);
    emit listSelectionChanged(name);
}

void FormInstance::requestListSelection(const QString &name, const QList<QUuid> &ids)
{
    // Ids and count are both in place before the signal, so a slot finds the complete request.
    m_listSelectionRequests.insert(name, ids);
    countUp(m_listSelectionRequestCounts, name);
    emit listSelectionRequested(name);
}

void FormInstance::requestSelectingEveryRow(const QString &name)
{
    // Removal is what marks a request for every row. listSelectionRequest returns an empty list
    // both here and for a request with no ids, so the two can be told apart only by looking for
    // the key in listSelectionRequests.
    m_listSelectionRequests.remove(name);
    countUp(m_listSelectionRequestCounts, name);
    emit listSelectionRequested(name);
}

void FormInstance::requestListReload(const QString &name)
{
    countUp(m_listReloads, name);
    emit listReloadRequested(name);
}

void FormInstance::requestReloadOfRecordReaders()
{
    // Each matching object gets its own count and signal, whether or not it is visible at the
    // moment.
    for (const FormObject &object : std::as_const(m_definition.objects)) {
        if (object.kind.readsRecords())
            requestListReload(object.name);
    }
}

void FormInstance::requestCalendarReload(const QString &name)
{
    countUp(m_calendarReloads, name);
    emit calendarReloadRequested(name);
}

std::optional<QDateTime> FormInstance::calendarDate(const QString &name) const
{
    const auto found = m_calendarDates.constFind(name);
    if (found == m_calendarDates.constEnd())
        return std::nullopt;
    return *found;
}

void FormInstance::setCalendarDate(const QString &name, const std::optional<QDateTime> &date)
{
    const std::optional<QDateTime> current = calendarDate(name);
    // Moments compare as moments, whatever zone they were written in.
    if (current.has_value() == date.has_value() && (!date || *current == *date))
        return;
    if (date)
        m_calendarDates.insert(name, *date);
    else
        m_calendarDates.remove(name);
    emit calendarDateChanged(name);
}

std::optional<CalendarViewKind> FormInstance::calendarView(const QString &name) const
{
    const auto found = m_calendarViews.constFind(name);
    if (found == m_calendarViews.constEnd())
        return std::nullopt;
    return *found;
}

void FormInstance::setCalendarView(const QString &name, const std::optional<CalendarViewKind> &view)
{
    if (calendarView(name) == view)
        return;
    if (view)
        m_calendarViews.insert(name, *view);
    else
        m_calendarViews.remove(name);
    emit calendarViewChanged(name);
}

std::shared_ptr<void> FormInstance::calendarController(const QString &name) const
{
    const auto found = m_calendarControllers.constFind(name);
    // The entry outlives its controller, so a key in the table does not prove that the controller
    // is alive; lock then gives null.
    return found == m_calendarControllers.constEnd() ? nullptr : found->object.lock();
}

void FormInstance::setCalendarController(const QString &name, const std::weak_ptr<void> &controller)
{
    // The same live controller registering again is no news; a gone one is replaced.
    const std::shared_ptr<void> current = calendarController(name);
    // When no live controller is registered this test fails, so even an empty pointer is stored
    // and announced.
    if (current && current == controller.lock())
        return;
    m_calendarControllers.insert(name, WeaklyHeld{controller});
    emit calendarControllerChanged(name);
}

// MARK: Focus and the window's life

void FormInstance::putCursor(const QString &name)
{
    m_focusRequestName = name;
    // There is one counter for the whole window: asking for "A" and then "B" raises it by two and
    // leaves "B" as the name.
    ++m_focusRequestCount;
    emit focusRequested(name);
}

void FormInstance::setReadAtWriteGeneration(qint64 generation)
{
    // Any different number is taken, a lower one included.
    if (m_readAtWriteGeneration == generation)
        return;
    m_readAtWriteGeneration = generation;
    emit readAtWriteGenerationChanged();
}

void FormInstance::setResult(const FormValue &result)
{
    m_result = result;
    emit resultChanged();
}

void FormInstance::markClosed()
{
    if (m_isClosed)
        return;
    // Set before the signal, so a slot that calls markClosed again returns at the check above.
    m_isClosed = true;
    emit closed();
}

void FormInstance::setCloseWasRefused(bool refused)
{
    if (m_closeWasRefused == refused)
        return;
    m_closeWasRefused = refused;
    emit closeWasRefusedChanged();
}

} // namespace brevastol

#include "moc_FormInstance.cpp"
