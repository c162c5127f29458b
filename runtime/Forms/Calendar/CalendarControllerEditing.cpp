/*
 * Carries out edits and navigation on a calendar object: selecting, opening, creating, moving,
 * copying and deleting appointments, and changing the visible range. A new, moved or copied
 * appointment gets its times from writeTimes(), is saved here or through its form, and is followed
 * by reload() before select() or an event refers to it. Events for scripts are queued on the main
 * loop by post(), except onNewAppointment, which is dispatched at once because the record is still
 * unsaved and its script may fill it in. Exceptions caught from the session or from opening a form
 * end in report().
 */
#include "Forms/Calendar/CalendarController.h"

#include "Data/DatabaseSession.h"
#include "Forms/Application/ApplicationDialogs.h"
#include "Forms/Application/ApplicationRuntime.h"
#include "Forms/FormWindows/FormInstance.h"
#include "Forms/Application/MainLoop.h"
#include "Data/RecordValueReader.h"
#include "Reports/ReportContext.h"
#include "Schema/Schema.h"
#include "Support/BrevastolError.h"
#include "Support/RuntimeText.h"

#include <algorithm>

namespace brevastol {

namespace {

// An empty text counts as unset, like a missing one.
bool isSet(const std::optional<QString> &setting)
{
    return setting && !setting->isEmpty();
}

QVariant recordValue(const RecordPointer &record)
{
    return QVariant::fromValue(record);
}

} // namespace

// --- Running scripts

void CalendarController::later(std::function<void(CalendarController &)> work)
{
    // The queued work holds only weak pointers, so waiting in the queue does not keep the
    // controller alive. It does nothing once the runtime's lifetime token or the controller is
    // gone; lock() then holds the controller while the work runs.
    const std::weak_ptr<CalendarController> self = weak_from_this();
    const std::weak_ptr<const void> alive = m_runtime.lifetime();
    m_runtime.windowSystem().mainLoop->post([self, alive, work = std::move(work)] {
        if (alive.expired())
            return;
        if (const auto controller = self.lock())
            work(*controller);
    });
}

// Queues the event instead of dispatching it, so the calling method finishes its own steps before
// the script starts. The extras are copied now and keep the values of this moment, whatever
// changes before the script runs. Does nothing on a controller that does not dispatch events.
void CalendarController::post(FormEvent event, const QVariantMap &extras)
{
    if (!m_dispatchesEvents)
        return;
    later([event, extras](CalendarController &controller) {
        controller.m_runtime.dispatch(event, controller.m_instance, controller.objectName(), std::nullopt, extras);
    });
}

void CalendarController::runNewAppointmentScript(const RecordPointer &record, const QDateTime &from,
                                                 const QDateTime &to, const QString &lane)
{
    if (!m_dispatchesEvents)
        return;
    // Dispatched directly, not through post(): both callers save the record or open its form right
    // after, and the script's changes must be in it by then.
    m_runtime.dispatch(FormEvent::onNewAppointment, m_instance, objectName(), std::nullopt,
                       {{QStringLiteral("record"), recordValue(record)},
                        {QStringLiteral("from"), from},
                        {QStringLiteral("to"), to},
                        {QStringLiteral("lane"), lane}});
}

void CalendarController::report(const std::exception &error)
{
    // A BrevastolError is passed on as it is; another exception is wrapped in one, with its what()
    // text read as UTF-8.
    if (const auto *known = dynamic_cast<const BrevastolError *>(&error))
        m_runtime.report(*known);
    else
        m_runtime.report(BrevastolError(QString::fromUtf8(error.what())));
}

// Puts the times into the record without saving it; saving is up to the caller. calendarFrom must
// be set, since it is dereferenced directly. The end is written only when calendarTo names a path,
// so a calendar without one keeps just the start.
void CalendarController::writeTimes(const RecordPointer &record, const QDateTime &from, const QDateTime &to)
{
    const ObjectSettings &settings = m_object.settings;
    const QString &fromPath = *settings.calendarFrom;
    m_runtime.writeBoundValue(FormValue::fromVariant(storable(from, fromPath)), fromPath, record);
    if (isSet(settings.calendarTo))
        m_runtime.writeBoundValue(FormValue::fromVariant(storable(to, *settings.calendarTo)), *settings.calendarTo,
                                  record);
}

// --- Selection

void CalendarController::select(const std::optional<QUuid> &id)
{
    // Selecting the same appointment again stops here, so it causes no refresh and no
    // onSelectionChange.
    if (id == m_selectedID)
        return;
    m_selectedID = id;
    if (m_instance.state(objectName())) {
        // The object's form value follows the selection: the selected record, or an empty value
        // when nothing is selected or the id is not among the shown appointments. That lookup is
        // why callers run reload() before they select a record they have just saved.
        const CalendarAppointment *shown = id ? appointment(*id) : nullptr;
        m_instance.setValue(objectName(), shown ? FormValue(shown->record) : FormValue());
    }
    if (m_container)
        m_container->refresh();
    post(FormEvent::onSelectionChange);
}

void CalendarController::clicked(const QUuid &id)
{
    // Comes before the click event, so onSelectionChange is queued first. A click on the
    // appointment already selected still posts onAppointmentClick, though select() returns early.
    select(id);
    if (const CalendarAppointment *shown = appointment(id))
        post(FormEvent::onAppointmentClick, {{QStringLiteral("record"), recordValue(shown->record)}});
}

void CalendarController::doubleClicked(const QUuid &id)
{
    const CalendarAppointment *shown = appointment(id);
    if (!shown)
        return;
    // Keeps the record itself, so that nothing after select() depends on the pointer to the shown
    // appointment.
    const RecordPointer record = shown->record;
    select(id);
    // A script for the double click replaces opening the form. Without one, or when events are not
    // dispatched, the form opens.
    if (m_dispatchesEvents
        && m_runtime.hasScript(FormEvent::onAppointmentDoubleClick, m_instance.definition().name, objectName())) {
        post(FormEvent::onAppointmentDoubleClick, {{QStringLiteral("record"), recordValue(record)}});
        return;
    }
    open(record);
}

void CalendarController::open(const RecordPointer &record)
{
    const QString form = m_object.settings.calendarForm.value_or(QString());
    if (form.isEmpty())
        return;
    try {
        m_runtime.openForm(form, record);
    } catch (const std::exception &error) {
        report(error);
    }
}

void CalendarController::stepSelection(qint64 step)
{
    const QList<RecordPointer> ordered = recordsInOrder();
    if (ordered.isEmpty())
        return;
    // Stays -1 when nothing is selected or the selected record is no longer in the list.
    qsizetype position = -1;
    for (qsizetype i = 0; m_selectedID && i < ordered.size(); ++i) {
        if (ordered.at(i)->id() == *m_selectedID) {
            position = i;
            break;
        }
    }
    // Steps stop at the ends and do not wrap: with 5 records, position 3 and step 4, 7 is clamped
    // to 4. Without a position, step 1 starts at the first record and step -1 at the last.
    qsizetype target = 0;
    if (position >= 0)
        target = qsizetype(std::clamp<qint64>(position + step, 0, ordered.size() - 1));
    else
        target = step < 1 ? ordered.size() - 1 : 0;
    select(ordered.at(target)->id());
}

// --- Editing

void CalendarController::createAppointment(const QDateTime &from, const QDateTime &to,
                                           const std::optional<QString> &lane)
{
    const auto table = tableName();
    // A start or end behind a relationship cannot be written: a record made here would
    // be saved without its start.
    if (isInert || !table || !isEditable())
        return;
    RecordPointer record;
    try {
        record = m_runtime.session().create(*table);
    } catch (const std::exception &error) {
        report(error);
        return;
    }
    // The times go in before the script, which can then read or change them, and the script runs
    // before the record is saved or its form opens. The lane is not written here; it reaches only
    // the script, as an empty text when there is none.
    writeTimes(record, from, to);
    runNewAppointmentScript(record, from, to, lane.value_or(QString()));
    if (!isSet(m_object.settings.calendarForm)) {
        saveAndShow(record);
        return;
    }
    try {
        m_runtime.openForm(*m_object.settings.calendarForm, record);
    } catch (const std::exception &error) {
        report(error);
        return;
    }
    // Closed without saving: nothing was made.
    if (record->isNew)
        return;
    reload();
    select(record->id());
}

void CalendarController::saveAndShow(const RecordPointer &record)
{
    try {
        m_runtime.session().save(record);
    } catch (const std::exception &error) {
        report(error);
        return;
    }
    // The reload has to come first, because select() looks the record up among the shown
    // appointments. After a refused save neither happens, and the selection stays as it was.
    reload();
    select(record->id());
}

void CalendarController::move(const QUuid &id, const QDateTime &from, const QDateTime &to, const QString &change)
{
    const CalendarAppointment *shown = appointment(id);
    if (isInert || !shown || !isEditable())
        return;
    const RecordPointer record = shown->record;
    // Both old times are taken before the write and the reload, as onAppointmentMoved reports them
    // to the script.
    const QDateTime previousFrom = shown->from;
    const QDateTime previousTo = shown->to;
    m_ownMove = id;
    writeTimes(record, from, to);
    try {
        m_runtime.session().save(record);
    } catch (const std::exception &error) {
        report(error);
        // The refused times stay in the record object until it is read again.
        m_runtime.session().discardChanges(*record);
        reload();
        return;
    }
    // Only a saved move gets this far, so a refused one posts no onAppointmentMoved.
    reload();
    post(FormEvent::onAppointmentMoved, {{QStringLiteral("record"), recordValue(record)},
                                         {QStringLiteral("previousFrom"), previousFrom},
                                         {QStringLiteral("previousTo"), previousTo},
                                         {QStringLiteral("change"), change}});
}

void CalendarController::copy(const QUuid &id, const QDateTime &from, const QDateTime &to)
{
    const CalendarAppointment *shown = appointment(id);
    const auto table = tableName();
    if (isInert || !shown || !table || !isEditable())
        return;
    const auto definition = m_runtime.session().schema().table(*table);
    if (!definition)
        return;
    const RecordPointer source = shown->record;
    // Read from the source appointment, because the script for the copy is told the lane it came
    // from.
    const QString lane = laneOf(*shown).value_or(QString());
    RecordPointer copied;
    try {
        copied = m_runtime.session().create(*table);
    } catch (const std::exception &error) {
        report(error);
        return;
    }
    for (const QString &column : RowAction::columnsToCopy(*definition, m_runtime.session().schema()))
        copied->setStoredValue(source->storedValue(column), column);
    // Written after the columns, so that the new times replace any start and end copied from the
    // source. The copy is then saved directly, without opening calendarForm as createAppointment()
    // would.
    writeTimes(copied, from, to);
    runNewAppointmentScript(copied, from, to, lane);
    m_ownMove = copied->id();
    saveAndShow(copied);
}

void CalendarController::deleteSelected()
{
    if (isInert || !m_selectedID)
        return;
    const CalendarAppointment *shown = appointment(*m_selectedID);
    const auto &dialogs = m_runtime.windowSystem().dialogs;
    if (!shown || !dialogs)
        return;
    const RecordPointer record = shown->record;
    AlertRequest question;
    question.message = T(QStringLiteral("Delete this appointment?"));
    question.buttons = {T(QStringLiteral("Delete")), T(QStringLiteral("Cancel"))};
    // Buttons are numbered by their place in the list: 0 is Delete, 1 is Cancel. Escape answers 1,
    // and any answer but 0 leaves the record alone.
    question.escapeButton = 1;
    question.destructiveButton = 0;
    if (dialogs->runAlert(question).button != 0)
        return;
    try {
        m_runtime.session().deleteRecord(record);
        // Reached only when the delete succeeded; after a refusal the appointment stays selected.
        // The reload below runs in both cases.
        m_selectedID.reset();
    } catch (const std::exception &error) {
        report(error);
    }
    reload();
}

// Writes nothing itself: what a drop does is left to the onDropped script, and without such a
// script the drop is ignored. The proposed end is the start plus the default length, so with 30
// default minutes a drop at 09:00 gives 09:00 plus 1800 seconds, 09:30.
void CalendarController::dropped(const RecordPointer &record, const QDateTime &at, const std::optional<QString> &lane)
{
    if (!m_dispatchesEvents || isInert || !record
        || !m_runtime.hasScript(FormEvent::onDropped, m_instance.definition().name, objectName()))
        return;
    post(FormEvent::onDropped, {{QStringLiteral("record"), recordValue(record)},
                                {QStringLiteral("from"), at},
                                {QStringLiteral("to"), at.addSecs(defaultMinutes() * 60)},
                                {QStringLiteral("lane"), lane.value_or(QString())}});
    // Queued behind the event and not called here, so that the reload can pick up what the script
    // changed. This relies on the main loop running posted work in order.
    later([](CalendarController &controller) { controller.reload(); });
}

// --- Range and actions

void CalendarController::showDay(const QDateTime &date)
{
    anchor = date;
    // Day is preferred, then agenda; when the object offers neither, the current view stays and
    // only the anchor moves.
    const QList<CalendarViewKind> offered = m_object.settings.offeredCalendarViews();
    if (offered.contains(CalendarViewKind::day))
        view = CalendarViewKind::day;
    else if (offered.contains(CalendarViewKind::agenda))
        view = CalendarViewKind::agenda;
    rangeChanged();
}

// To be called after anchor or view has changed. The range is read here and not when the script
// runs, so each of several quick changes reports its own range.
void CalendarController::rangeChanged()
{
    reload();
    const DateInterval range = visible();
    post(FormEvent::onDateRangeChanged, {{QStringLiteral("from"), range.start},
                                         {QStringLiteral("to"), range.end},
                                         {QStringLiteral("view"), view.rawValue()}});
}

void CalendarController::runAction(const RowAction &action)
{
    // Cases that break go on to the reload at the end; those that return skip it, since printing
    // changes no records.
    switch (action.kind) {
    case RowActionKind::script:
        if (m_dispatchesEvents && isSet(action.scriptName))
            m_runtime.run(objectName() + QLatin1Char('.') + *action.scriptName + QStringLiteral(".js"), m_instance,
                          objectName(), *action.scriptName, std::nullopt);
        break;
    case RowActionKind::printRecords:
        // The report window gets the records as the calendar shows them, earliest first.
        if (const auto table = tableName()) {
            try {
                m_runtime.showReportManager(ReportContext{*table, recordsInOrder()}, std::nullopt);
            } catch (const std::exception &error) {
                report(error);
            }
        }
        return;
    case RowActionKind::refresh: break;
    default: return;
    }
    reload();
}

void CalendarController::reveal(const RecordPointer &record)
{
    if (!record)
        return;
    if (const auto start = dateAt(m_object.settings.calendarFrom.value_or(QString()), *record)) {
        const DateInterval range = visible();
        // The end of the range is exclusive: in a week from Monday 00:00 to the next Monday 00:00,
        // a start at that second Monday 00:00 is outside and moves the calendar. A record without
        // a start skips this and is only selected.
        if (*start < range.start || *start >= range.end) {
            anchor = *start;
            rangeChanged();
        }
        if (m_container)
            m_container->scrollIntoView(*start);
    }
    // Needed even when the range did not change, so that a record saved since the last reload can
    // be found by select().
    reload();
    select(record->id());
}

void CalendarController::markAsProblem(const RecordPointer &record, const std::optional<QString> &problem)
{
    if (!record)
        return;
    // One problem is kept per record id: a new text replaces the old one, and a missing or empty
    // text clears it.
    if (problem && !problem->isEmpty())
        m_problems.insert(record->id(), *problem);
    else
        m_problems.remove(record->id());
    if (m_container)
        m_container->refresh();
}

} // namespace brevastol
