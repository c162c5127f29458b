/*
 * Loads the records behind one calendar object, shapes them into appointments and answers
 * questions about range, lanes, layout and free time. Attaching a view, a changed definition or a
 * new request leads to reload(), which takes its range from visible(), fetches with loadRecords(),
 * converts with build() and then refreshes the view. The result stays in m_appointments, which the
 * layout, lane and free-slot methods read, so they describe the last load. The range derives from
 * anchor and view, so these have to be set before a load. dateAt() and storable() are a pair: one
 * reads times from records, the other turns moments into the form a field keeps.
 */
#include "Forms/Calendar/CalendarController.h"

#include "Data/DatabaseSession.h"
#include "Data/FieldCodec.h"
#include "Data/Queries/Query.h"
#include "Data/RecordValueReader.h"
#include "Forms/Application/ApplicationRuntime.h"
#include "Forms/FormWindows/FormInstance.h"
#include "FormModel/Calendar/CalendarDateText.h"
#include "FormModel/Lists/ListSource.h"
#include "Schema/Schema.h"
#include "Support/BrevastolError.h"
#include "Support/Logbook.h"
#include "Support/RuntimeText.h"

#include <QSet>
#include <algorithm>

namespace brevastol {

namespace {

// Stands for the lane of appointments whose lane field is empty. laneOf() and lanes() hand it out
// as a name and freeSlots() matches against it, while calendarEntries() turns it back into an
// empty text.
const QString noLane = QStringLiteral("—");
// Loading by the start field alone would miss appointments that began before the
// visible days and still run; this far back they are looked for.
constexpr qint64 lookBackDays = 62;

// A missing setting and an empty one both count as not chosen. Callers test with this before they
// dereference the optional.
bool isSet(const std::optional<QString> &setting)
{
    return setting && !setting->isEmpty();
}

// A script's request is taken up once: the same request seen again (after the user paged
// away) changes nothing. Answers whether the shown value changed.
template <typename T>
bool takeUp(const std::optional<T> &requested, std::optional<T> &taken, T &shown)
{
    // No request leaves the taken value as it was. If a script asked for 3 March and the user then
    // paged to 10 March, the same request stops here and the user's day stays.
    if (!requested || requested == taken)
        return false;
    // Recorded before the comparison with the shown value, so that a request which already matches
    // is used up too and cannot pull the user back later.
    taken = requested;
    if (*requested == shown)
        return false;
    shown = *requested;
    return true;
}

} // namespace

// The first view is read from the parameter before the parameter is moved into m_object. Members
// are initialised in the order the class declares them, so view has to stay declared ahead of
// m_object. The window and the runtime are held by reference and must outlive the controller.
CalendarController::CalendarController(FormObject object, FormInstance &instance, ApplicationRuntime &runtime,
                                       bool dispatchesEvents)
    : anchor(QDateTime::currentDateTime())
    , view(object.settings.firstCalendarView())
    , m_object(std::move(object))
    , m_instance(instance)
    , m_runtime(runtime)
    , m_dispatchesEvents(dispatchesEvents)
{
}

std::shared_ptr<CalendarController> CalendarController::make(FormObject object, FormInstance &instance,
                                                             ApplicationRuntime &runtime, bool dispatchesEvents)
{
    return std::make_shared<CalendarController>(std::move(object), instance, runtime, dispatchesEvents);
}

std::shared_ptr<CalendarController> CalendarController::of(const FormInstance &instance, const QString &objectName)
{
    // Only calendar controllers are ever registered in that map.
    return std::static_pointer_cast<CalendarController>(instance.calendarController(objectName));
}

void CalendarController::setObject(const FormObject &object)
{
    if (object == m_object)
        return;
    // The new definition must be in place before reload(), which reads the source and the field
    // paths from it. The day and view on screen are kept; the first view of the new settings is
    // not applied.
    m_object = object;
    reload();
}

void CalendarController::attach(CalendarContainer *container)
{
    // Set before reload(), whose closing refresh would otherwise not reach this view. The
    // registration uses weak_from_this(), which yields an empty pointer unless a shared_ptr owns
    // the controller, as one from make() does.
    m_container = container;
    m_instance.setCalendarController(objectName(), weak_from_this());
    reload();
}

// --- The visible range

DateInterval CalendarController::visible() const
{
    QDateTime start;
    qint64 days = 1;
    switch (view) {
    case CalendarViewKind::month: {
        const QDate day = calendar.day(anchor);
        // The month grid starts at the week that holds the 1st. At most 6 days come before the 1st
        // and a month has at most 31, so 37 cells are the most it can need and 42, six full weeks,
        // hold every month. If midnight of the 1st gives no valid moment, the anchor's own week is
        // used.
        const QDateTime first = calendar.at(QDate(day.year(), day.month(), 1), QTime(0, 0));
        start = calendar.startOfWeek(first.isValid() ? first : anchor);
        days = 42;
        break;
    }
    case CalendarViewKind::week:
        start = calendar.startOfWeek(anchor);
        days = 7;
        break;
    case CalendarViewKind::agenda:
        start = calendar.startOfDay(anchor);
        days = 14;
        break;
    case CalendarViewKind::day:
    case CalendarViewKind::lanes:
        start = calendar.startOfDay(anchor);
        break;
    }
    // The end is exclusive, and the maximum keeps it from falling before the start.
    return {start, std::max(start, calendar.addDays(start, days))};
}

// A negative count pages back. The 7 and 14 days match the lengths in visible(), so neighbouring
// pages meet without gap or overlap; a month moves by calendar months instead, because its 42-day
// grid overlaps the neighbouring months.
void CalendarController::step(qint64 count)
{
    switch (view) {
    case CalendarViewKind::month: anchor = calendar.addMonths(anchor, int(count)); break;
    case CalendarViewKind::week: anchor = calendar.addDays(anchor, 7 * count); break;
    case CalendarViewKind::agenda: anchor = calendar.addDays(anchor, 14 * count); break;
    case CalendarViewKind::day:
    case CalendarViewKind::lanes: anchor = calendar.addDays(anchor, count); break;
    }
    rangeChanged();
}

// --- Source and problem

std::optional<QString> CalendarController::tableName() const
{
    // Resolved anew on each call from the definition and the schema, so nothing here has to be
    // invalidated when either changes.
    const ListSource source = ListSource::of(m_object, m_instance.definition(), m_runtime.session().schema());
    if (source.kind == ListSource::Kind::nothing)
        return std::nullopt;
    return source.table;
}

// The checks run from the most basic setting to the last load. reload() loads only when this
// returns nothing, and loadRecords() relies on that when it dereferences the start field.
std::optional<QString> CalendarController::problem() const
{
    if (!tableName())
        return T(QStringLiteral("No table chosen for this calendar."));
    if (!isSet(m_object.settings.calendarFrom))
        return T(QStringLiteral("No “from” field chosen."));
    return m_loadError;
}

// The path is resolved from the calendar's own table. An unknown path or a missing table gives
// false, so its value is then treated as a moment and not as a calendar day.
bool CalendarController::isDateField(const QString &path) const
{
    const auto table = tableName();
    if (!table || path.isEmpty())
        return false;
    const auto field = m_runtime.session().schema().field(path, *table);
    return field && field->type == FieldType::date;
}

bool CalendarController::isWholeDays() const
{
    return isSet(m_object.settings.calendarFrom) && isDateField(*m_object.settings.calendarFrom);
}

bool CalendarController::isEditable() const
{
    const auto table = tableName();
    if (!table || !isSet(m_object.settings.calendarFrom))
        return false;
    const Schema &schema = m_runtime.session().schema();
    // A field counts as writable when it is stored in this very table: a path with a dot leads to
    // another record, and system fields are excluded. A calendar without an end field can still be
    // edited, but an end field that is set must pass the same test.
    const auto writable = [&](const QString &path) {
        return !path.contains(QLatin1Char('.')) && !Schema::systemFieldNames().contains(path)
            && schema.storedField(*table, path).has_value();
    };
    const QString to = m_object.settings.calendarTo.value_or(QString());
    return writable(*m_object.settings.calendarFrom) && (to.isEmpty() || writable(to));
}

// --- Values of records

std::optional<QDateTime> CalendarController::dateAt(const QString &path, BrevastolRecord &record) const
{
    const QVariant value = RecordValueReader::value(path, record, m_runtime.session());
    if (value.metaType().id() != QMetaType::QDateTime)
        return std::nullopt;
    const QDateTime date = value.toDateTime();
    if (!date.isValid())
        return std::nullopt;
    // A date field holds a calendar day (kept as its midnight in UTC); on screen it is
    // that day in the user's zone, wherever the user is.
    if (isDateField(path))
        return calendar.at(date.toUTC().date(), QTime(0, 0));
    return date;
}

// The counterpart of dateAt(). The local day is taken first and then written as midnight UTC: in a
// zone one hour ahead of UTC, local midnight of 5 March is 23:00 UTC on 4 March, so converting the
// moment itself would store the wrong day.
QVariant CalendarController::storable(const QDateTime &date, const QString &path) const
{
    if (isDateField(path))
        return QDateTime(calendar.day(date), QTime(0, 0), Qt::UTC);
    return date;
}

QString CalendarController::text(const QString &path, BrevastolRecord &record) const
{
    if (path.isEmpty())
        return QString();
    const QVariant value = RecordValueReader::value(path, record, m_runtime.session());
    if (!value.isValid() || FieldCodec::isNullObject(value))
        return QString();
    // Texts and booleans are settled before the number test below, because QVariant can convert
    // both to a double: the text “007” would lose its zeros and true would turn into 1.
    switch (value.metaType().id()) {
    case QMetaType::QString: return value.toString();
    case QMetaType::QDateTime:
        return CalendarDateText::text(value.toDateTime(), QStringLiteral("yMdjmm"), calendar.timeZone);
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default: break;
    }
    bool isNumber = false;
    const double number = value.toDouble(&isNumber);
    if (isNumber)
        return FieldCodec::describeNumber(number);
    return value.toString();
}

qint64 CalendarController::defaultMinutes() const
{
    return m_object.settings.defaultAppointmentMinutes();
}

// Gives nothing when the record has no usable start, and callers then leave that record out. The
// record pointer of the result stays null; callers set it themselves, and laneOf() finds no lane
// without it.
std::optional<CalendarAppointment> CalendarController::build(BrevastolRecord &record) const
{
    const ObjectSettings &settings = m_object.settings;
    if (!isSet(settings.calendarFrom))
        return std::nullopt;
    const auto from = dateAt(*settings.calendarFrom, record);
    if (!from)
        return std::nullopt;
    std::optional<QDateTime> to;
    if (isSet(settings.calendarTo))
        to = dateAt(*settings.calendarTo, record);
    // Covers both a calendar without an end field and a record whose end is empty or not a date.
    // With 60 default minutes, a start at 10:00 ends at 11:00.
    if (!to)
        to = from->addSecs(defaultMinutes() * 60);

    // Date-only starts make an appointment all-day unless an all-day field is set; then that field
    // alone decides. A boolean true or the text “true” in any case means yes, and everything else,
    // an empty value included, means no.
    bool isAllDay = isWholeDays();
    if (isSet(settings.calendarAllDay)) {
        const QVariant flag = RecordValueReader::value(*settings.calendarAllDay, record, m_runtime.session());
        isAllDay = text(*settings.calendarAllDay, record).toLower() == QStringLiteral("true")
            || (flag.metaType().id() == QMetaType::Bool && flag.toBool());
    }
    const std::optional<QString> kind =
        settings.calendarKind ? std::optional(text(*settings.calendarKind, record)) : std::nullopt;
    const std::optional<QString> own =
        settings.calendarColor ? std::optional(text(*settings.calendarColor, record)) : std::nullopt;

    CalendarAppointment appointment;
    appointment.id = record.id();
    appointment.from = *from;
    // Keeps the rule that an end is never before its start: a start at 10:00 with an end at 09:00
    // becomes an appointment from 10:00 to 10:00.
    appointment.to = std::max(*from, *to);
    appointment.isAllDay = isAllDay;
    appointment.title = settings.calendarTitle ? text(*settings.calendarTitle, record) : QString();
    appointment.text = settings.calendarText ? text(*settings.calendarText, record) : QString();
    appointment.swatch = CalendarPalette::resolve(own, kind, settings.calendarKindColors);
    return appointment;
}

// --- Loading

QList<RecordPointer> CalendarController::loadRecords(const DateInterval &range)
{
    DatabaseSession &session = m_runtime.session();
    const Schema &schema = session.schema();
    const ListSource source = ListSource::of(m_object, m_instance.definition(), schema);
    const RecordPointer &windowRecord = m_instance.record();
    if (source.kind == ListSource::Kind::relationship && windowRecord) {
        // Cached relationships are dropped first, so that a reload sees records added or removed
        // since the last one. This route returns the related records without a date condition;
        // reload() narrows them to the range.
        windowRecord->forgetRelationships();
        const auto step = schema.relationshipStep(windowRecord->tableName(), source.property);
        if (!step)
            return {};
        return session.relatedRecords(*windowRecord, *step);
    }

    // Safe to dereference only because reload() has checked problem() before.
    const QString &from = *m_object.settings.calendarFrom;
    const std::optional<Query> scriptQuery = m_instance.listQuery(objectName());
    Query query(scriptQuery ? scriptQuery->table : source.table);
    // A script's query supplies the table, the conditions and the search text. The date conditions
    // below are added to its own, and the order is set here.
    if (scriptQuery) {
        query.conditions = scriptQuery->conditions;
        query.searchText = scriptQuery->searchText;
    }
    const QDateTime lookBack = calendar.addDays(range.start, -lookBackDays);
    // Both bounds go through storable(), so that a date field is compared with days in the form it
    // stores. For a week from 10 to 17 March in a year without a leap day, starts from 7 January
    // up to but not including 17 March are fetched.
    query.conditions.append(QueryCondition::comparison(from, QueryOperator::lessThan, storable(range.end, from)));
    query.conditions.append(
        QueryCondition::comparison(from, QueryOperator::greaterThanOrEqual, storable(lookBack, from)));
    query.orders = {QueryOrder(from, false)};
    return session.records(query);
}

void CalendarController::reload()
{
    m_appointments.clear();
    // Must come before problem(), which also returns this error; otherwise one failed load would
    // block each later one.
    m_loadError.reset();
    if (!problem()) {
        const DateInterval range = visible();
        QList<RecordPointer> records;
        const auto failed = [this](const BrevastolError &failure) {
            // An empty calendar would look like a free week; say what went wrong instead.
            m_loadError = failure.message();
            Logbook::shared().warning(QStringLiteral("The calendar “%1” of the form “%2” could not load: %3")
                                          .arg(objectName(), m_instance.definition().name, failure.description()),
                                      QStringLiteral("calendar"));
        };
        // Both handlers leave records empty, so after a failure the loop below adds nothing.
        // noticeWhatMoved() still runs and forgets the former times, so the next successful load
        // reports no moves.
        try {
            records = loadRecords(range);
        } catch (const BrevastolError &error) {
            failed(error);
        } catch (const std::exception &error) {
            failed(BrevastolError(QString::fromUtf8(error.what())));
        }
        for (const RecordPointer &record : std::as_const(records)) {
            if (!record)
                continue;
            if (auto appointment = build(*record)) {
                appointment->record = record;
                // Needed because the query reaches back before the visible days and the
                // relationship route ignores dates altogether.
                if (appointment->to > range.start && appointment->from < range.end)
                    m_appointments.append(std::move(*appointment));
            }
        }
        noticeWhatMoved();
    }
    // Runs after a problem or a failed load as well, so that the view can show the message in
    // place of the old appointments.
    if (m_container)
        m_container->refresh();
    // Noted even when the load failed, so answerRequests() does not repeat a failing load on each
    // call but waits for a write or a new request.
    m_lastWriteGeneration = m_runtime.session().writeGeneration();
}

void CalendarController::noticeWhatMoved()
{
    QHash<QUuid, Span> arrivals;
    QHash<QUuid, Span> current;
    for (const CalendarAppointment &appointment : std::as_const(m_appointments)) {
        // Only an appointment that was there in the last load can have moved; one that merely came
        // into the range by paging has no former time. For a move from 10:00–11:00 to 14:00–15:00
        // the 10:00–11:00 span is kept, as the place to glide from.
        const auto before = m_previousTimes.constFind(appointment.id);
        if (before != m_previousTimes.constEnd() && (before->from != appointment.from || before->to != appointment.to)
            && appointment.id != m_ownMove)
            arrivals.insert(appointment.id, *before);
        current.insert(appointment.id, {appointment.from, appointment.to});
    }
    // The exemption for the calendar's own move lasts for one load; a later change of the same
    // appointment by something else counts again.
    m_ownMove.reset();
    m_previousTimes = current;
    if (!arrivals.isEmpty()) {
        movedElsewhere = arrivals;
        if (m_container)
            m_container->animateArrivals();
    }
}

void CalendarController::answerRequests(qint64 reloadCount)
{
    // The remembered count starts at -1, so the first call with a count of 0 or more loads.
    bool changed = reloadCount != m_lastReloadCount;
    m_lastReloadCount = reloadCount;
    // The |= evaluates takeUp() even when a change is already known. A short-circuiting || would
    // leave the request unrecorded, and it would be applied later, after the user had paged.
    changed |= takeUp(m_instance.calendarDate(objectName()), m_takenDate, anchor);
    changed |= takeUp(m_instance.calendarView(objectName()), m_takenView, view);
    if (changed || m_runtime.session().writeGeneration() != m_lastWriteGeneration)
        reload();
}

// --- Lanes, items and hours

std::optional<QString> CalendarController::laneOf(const CalendarAppointment &appointment) const
{
    // No value means that the calendar has no lane field or the appointment no record, which
    // differs from noLane, where the field exists but is empty.
    if (!isSet(m_object.settings.calendarLane) || !appointment.record)
        return std::nullopt;
    const QString lane = text(*m_object.settings.calendarLane, *appointment.record);
    return lane.isEmpty() ? noLane : lane;
}

QStringList CalendarController::lanes() const
{
    const auto table = tableName();
    if (!isSet(m_object.settings.calendarLane) || !table)
        return {};
    QStringList names;
    const QStringList parts = m_object.settings.calendarLane->split(QLatin1Char('.'), Qt::SkipEmptyParts);
    // For a path of two parts such as “room.name”, the lanes come from the records of the related
    // table, so that a room without appointments gets its lane too. This queries the database on
    // each call. Other paths, and a related table that yields no texts, fall back to the lanes of
    // the loaded appointments.
    if (parts.size() == 2) {
        DatabaseSession &session = m_runtime.session();
        if (const auto step = session.schema().relationshipStep(*table, parts.first())) {
            try {
                for (const RecordPointer &record : session.records(Query(step->targetTable))) {
                    const QVariant value = RecordValueReader::value(parts.last(), *record, session);
                    if (value.metaType().id() == QMetaType::QString)
                        names.append(value.toString());
                }
            } catch (const std::exception &) {
                // The lanes then come from the appointments themselves.
                names.clear();
            }
        }
    }
    names.removeAll(QString());
    if (names.isEmpty()) {
        for (const CalendarAppointment &appointment : m_appointments)
            names.append(laneOf(appointment).value_or(noLane));
    }
    names.removeAll(QString());
    names.removeDuplicates();
    // Compares character codes, so capitals sort before small letters and noLane comes after names
    // in Latin letters.
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) { return a.compare(b) < 0; });
    return names;
}

QList<CalendarLayout::Item> CalendarController::items() const
{
    // One item for each appointment in the same order; freeSlots() pairs the two lists by index
    // and depends on this.
    QList<CalendarLayout::Item> result;
    result.reserve(m_appointments.size());
    for (const CalendarAppointment &appointment : m_appointments)
        result.append({appointment.id, appointment.from, std::max(appointment.from, appointment.to),
                       appointment.isAllDay});
    return result;
}

// The pointer leads into m_appointments and is valid only until the next reload(), so it must not
// be kept across one.
const CalendarAppointment *CalendarController::appointment(const QUuid &id) const
{
    for (const CalendarAppointment &candidate : m_appointments) {
        if (candidate.id == id)
            return &candidate;
    }
    return nullptr;
}

qint64 CalendarController::officeFrom() const
{
    return m_object.settings.calendarHours().officeStart;
}

qint64 CalendarController::officeTo() const
{
    return m_object.settings.calendarHours().officeEnd;
}

bool CalendarController::tintsOutsideOfficeHours() const
{
    return m_object.settings.calendarHours().tintsOutsideOffice;
}

CalendarGridGeometry CalendarController::geometry(const QSizeF &size, double allDayHeight) const
{
    const ObjectSettings::CalendarHours hours = m_object.settings.calendarHours();
    // A snapshot of the present state, to be made again after the view, day, size or definition
    // changes. Lanes are counted only in the lanes view, which spares the other views the query
    // lanes() may run.
    CalendarGridGeometry geometry;
    geometry.view = view;
    geometry.size = size;
    geometry.allDayHeight = allDayHeight;
    geometry.firstHour = hours.first;
    geometry.lastHour = hours.end;
    geometry.visibleStart = visible().start;
    geometry.anchor = anchor;
    geometry.calendar = calendar;
    geometry.laneCount = view == CalendarViewKind::lanes ? lanes().size() : 0;
    geometry.snapMinutes = m_object.settings.snapMinutes();
    return geometry;
}

// --- Free slots and exports

QList<DateInterval> CalendarController::freeSlots(qint64 minutes, const std::optional<QString> &lane) const
{
    QList<CalendarLayout::Item> chosen;
    const QList<CalendarLayout::Item> all = items();
    for (qsizetype i = 0; i < m_appointments.size(); ++i) {
        // Without a lane, appointments of all lanes block time. Asking for noLane picks those
        // whose lane is empty and, when no lane field is set, all of them.
        if (!lane || laneOf(m_appointments.at(i)).value_or(noLane) == *lane)
            chosen.append(all.at(i));
    }
    const ObjectSettings::CalendarHours hours = m_object.settings.calendarHours();
    qint64 days = view.days();
    if (view == CalendarViewKind::month)
        days = 42;
    const QDateTime start = visible().start;
    QList<DateInterval> found;
    for (qint64 i = 0; i < days; ++i) {
        // Each day's hours are built from the date and the clock hour, not by adding seconds, so
        // they stay the drawn hours on days when the clocks change.
        const QDate day = calendar.day(calendar.addDays(start, i));
        const QDateTime from = calendar.at(day, QTime(int(hours.first), 0));
        // QTime has no hour 24, so a day drawn to its end stops at 23:59: hours 8 to 24 give
        // 08:00–23:59. Days whose bounds are invalid or leave no time are passed over.
        const QDateTime to = hours.end < 24 ? calendar.at(day, QTime(int(hours.end), 0)) : calendar.at(day, QTime(23, 59));
        if (!from.isValid() || !to.isValid() || to <= from)
            continue;
        found.append(CalendarLayout::freeSlots(chosen, {from, to}, minutes));
    }
    return found;
}

QList<RecordPointer> CalendarController::recordsInOrder() const
{
    // Pointers are sorted, not the appointments, so m_appointments keeps its order. The sort is
    // needed because related records arrive without an order by start; appointments with equal
    // starts stay in loaded order.
    QList<const CalendarAppointment *> ordered;
    for (const CalendarAppointment &appointment : m_appointments)
        ordered.append(&appointment);
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const CalendarAppointment *a, const CalendarAppointment *b) { return a->from < b->from; });
    QList<RecordPointer> records;
    for (const CalendarAppointment *appointment : std::as_const(ordered))
        records.append(appointment->record);
    return records;
}

QList<CalendarFile::Entry> CalendarController::calendarEntries(const QList<RecordPointer> &records) const
{
    QList<CalendarFile::Entry> entries;
    for (const RecordPointer &record : records) {
        if (!record)
            continue;
        // Built from the record itself and not looked up in m_appointments, so records outside the
        // visible range can be exported too.
        auto appointment = build(*record);
        if (!appointment)
            continue;
        // Has to be set before laneOf(), which reads the lane from this record.
        appointment->record = record;
        const QString lane = laneOf(*appointment).value_or(QString());
        entries.append({record->id(), appointment->from, appointment->to, appointment->isAllDay,
                        appointment->title.isEmpty() ? T(QStringLiteral("Appointment")) : appointment->title,
                        appointment->text, lane == noLane ? QString() : lane});
    }
    return entries;
}

} // namespace brevastol
