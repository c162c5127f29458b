#pragma once

#include "Data/BrevastolRecord.h"
#include "FormModel/Calendar/CalendarFile.h"
#include "FormModel/Calendar/CalendarGridGeometry.h"
#include "FormModel/Calendar/CalendarLayout.h"
#include "FormModel/Calendar/CalendarPalette.h"
#include "FormModel/Calendar/CalendarViewKind.h"
#include "FormModel/Calendar/DateInterval.h"
#include "FormModel/FormEvent.h"
#include "FormModel/FormObject.h"
#include "FormModel/Lists/RowAction.h"
#include "FormModel/Calendar/UserCalendar.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariantMap>
#include <memory>
#include <optional>
#include <utility>

namespace brevastol {

class ApplicationRuntime;
class BrevastolError;
class FormInstance;

// One record of a calendar as it is shown: its times (the end never before the start),
// its texts and its colours.
struct CalendarAppointment {
    QUuid id;
    RecordPointer record;
    QDateTime from;
    QDateTime to;
    bool isAllDay = false;
    QString title;
    QString text;
    CalendarPalette::Swatch swatch;

    bool operator==(const CalendarAppointment &) const = default;
};

// What the controller asks of the view that shows it. The controller never owns it.
class CalendarContainer {
public:
    virtual ~CalendarContainer() = default;
    // Heading, switcher, action bar and grid follow the controller's state.
    virtual void refresh() = 0;
    // A timed view scrolls so that the date's time of day is in sight.
    virtual void scrollIntoView(const QDateTime &date) = 0;
    // The appointments in movedElsewhere glide from their former place to the new one.
    virtual void animateArrivals() = 0;
};

// The controller of one calendar object in one open window. It turns the records of a
// table, of a script's query or of a relationship of the window's record into
// appointments, keeps the day and view shown, answers what scripts ask of the window
// state, and carries out every selection, creation, move, copy, deletion and drop with
// the calendar's form events. The views read it and call it; it never touches a widget.
//
// Records are written the way every form writes them: through the running
// application's writeBoundValue and the session's save, so table scripts validate and
// may refuse a calendar edit. Failures reach the user through the runtime's report and
// are never thrown to the caller.
//
// Registered weakly in its window's calendarControllers under the object's name, which
// is how scripts reach it; made shared for that. Main thread only.
class CalendarController : public std::enable_shared_from_this<CalendarController> {
public:
    struct Span {
        QDateTime from;
        QDateTime to;
        bool operator==(const Span &) const = default;
    };

    // The first view comes from the object's settings; the anchor is now.
    CalendarController(FormObject object, FormInstance &instance, ApplicationRuntime &runtime, bool dispatchesEvents);
    static std::shared_ptr<CalendarController> make(FormObject object, FormInstance &instance,
                                                    ApplicationRuntime &runtime, bool dispatchesEvents);
    // The live controller a window registered under an object's name; null when there is
    // none. How scripts of the window reach a calendar.
    static std::shared_ptr<CalendarController> of(const FormInstance &instance, const QString &objectName);
    CalendarController(const CalendarController &) = delete;
    CalendarController &operator=(const CalendarController &) = delete;

    const FormObject &object() const { return m_object; }
    // A changed definition (any field) loads again; an equal one changes nothing.
    void setObject(const FormObject &object);
    FormInstance &instance() const { return m_instance; }
    ApplicationRuntime &runtime() const { return m_runtime; }
    bool dispatchesEvents() const { return m_dispatchesEvents; }
    // An inert calendar shows, selects and opens, but never changes data.
    bool isInert = false;
    // Day arithmetic; the user's own unless a caller fixes it.
    UserCalendar calendar = UserCalendar::current();

    // The view that shows the calendar: kept, never owned; it detaches itself when it goes.
    CalendarContainer *container() const { return m_container; }
    void setContainer(CalendarContainer *container) { m_container = container; }
    // Takes the view, registers with the window under the object's name and loads.
    void attach(CalendarContainer *container);

    // --- State and loading

    QDateTime anchor;
    CalendarViewKind view;
    const QList<CalendarAppointment> &appointments() const { return m_appointments; }
    std::optional<QUuid> selectedID() const { return m_selectedID; }
    const QHash<QUuid, QString> &problems() const { return m_problems; }
    // Former times of the appointments that something else moved since the last load;
    // the view empties it when its animation ends.
    QHash<QUuid, Span> movedElsewhere;

    DateInterval visible() const;
    QDateTime startOfWeek(const QDateTime &date) const { return calendar.startOfWeek(date); }
    // Pages n periods of the view, then announces the range.
    void step(qint64 count);
    // Why nothing can be shown: no table, no start field, or the last load failed.
    std::optional<QString> problem() const;
    std::optional<QString> tableName() const;
    // The start field is a date field: every appointment lasts whole days.
    bool isWholeDays() const;
    // Start and end (when set) are fields of the calendar's own table, so the calendar
    // can write them; a path through a relationship cannot be written.
    bool isEditable() const;
    void reload();
    // A field's value as display text: texts as they are, dates in the user's short
    // style, yes/no as "true" or "false", numbers plain; "" for an empty path or value.
    QString text(const QString &path, BrevastolRecord &record) const;
    // Takes up a script's requests of the window state; loads when the count, a
    // requested date or view, or the database changed since the last load. A request is
    // applied once: a date or view that was already taken up does not undo the user's
    // paging.
    void answerRequests(qint64 reloadCount);

    // --- Lanes, layout items, hours, free slots and exports

    std::optional<QString> laneOf(const CalendarAppointment &appointment) const;
    QStringList lanes() const;
    QList<CalendarLayout::Item> items() const;
    const CalendarAppointment *appointment(const QUuid &id) const;
    qint64 officeFrom() const;
    qint64 officeTo() const;
    bool tintsOutsideOfficeHours() const;
    QList<DateInterval> freeSlots(qint64 minutes, const std::optional<QString> &lane = std::nullopt) const;
    QList<RecordPointer> recordsInOrder() const;
    QList<CalendarFile::Entry> calendarEntries(const QList<RecordPointer> &records) const;
    // The geometry of the grid for a size and all-day band.
    CalendarGridGeometry geometry(const QSizeF &size, double allDayHeight) const;

    // --- Selection, editing and events

    void select(const std::optional<QUuid> &id);
    void clicked(const QUuid &id);
    void doubleClicked(const QUuid &id);
    void createAppointment(const QDateTime &from, const QDateTime &to, const std::optional<QString> &lane);
    void move(const QUuid &id, const QDateTime &from, const QDateTime &to, const QString &change);
    void copy(const QUuid &id, const QDateTime &from, const QDateTime &to);
    void deleteSelected();
    void dropped(const RecordPointer &record, const QDateTime &at, const std::optional<QString> &lane);
    void stepSelection(qint64 step);
    void showDay(const QDateTime &date);
    void rangeChanged();
    void runAction(const RowAction &action);
    void reveal(const RecordPointer &record);
    void markAsProblem(const RecordPointer &record, const std::optional<QString> &problem);
    // The length of a new appointment: 60 minutes unless set, at least 5.
    qint64 defaultMinutes() const;

private:
    std::optional<CalendarAppointment> build(BrevastolRecord &record) const;
    QList<RecordPointer> loadRecords(const DateInterval &range);
    void noticeWhatMoved();
    void open(const RecordPointer &record);
    // A date value at the path; a date field's calendar day as its local midnight.
    std::optional<QDateTime> dateAt(const QString &path, BrevastolRecord &record) const;
    bool isDateField(const QString &path) const;
    // A moment as the field at the path stores it: a date field keeps the local day.
    QVariant storable(const QDateTime &date, const QString &path) const;
    // Writes start and end (when an end field is set) into the record, unsaved.
    void writeTimes(const RecordPointer &record, const QDateTime &from, const QDateTime &to);
    QString objectName() const { return m_object.name; }
    // After the current event: the event's script when it exists and events are delivered.
    void post(FormEvent event, const QVariantMap &extras = {});
    void later(std::function<void(CalendarController &)> work);
    void runNewAppointmentScript(const RecordPointer &record, const QDateTime &from, const QDateTime &to,
                                 const QString &lane);
    void report(const std::exception &error);
    // Saves a new record, then loads and selects it; a refused save is reported.
    void saveAndShow(const RecordPointer &record);

    FormObject m_object;
    FormInstance &m_instance;
    ApplicationRuntime &m_runtime;
    bool m_dispatchesEvents;
    CalendarContainer *m_container = nullptr;
    QList<CalendarAppointment> m_appointments;
    qint64 m_lastReloadCount = -1;
    qint64 m_lastWriteGeneration = -1;
    std::optional<QDateTime> m_takenDate;
    std::optional<CalendarViewKind> m_takenView;
    QHash<QUuid, Span> m_previousTimes;
    std::optional<QUuid> m_ownMove;
    std::optional<QUuid> m_selectedID;
    QHash<QUuid, QString> m_problems;
    std::optional<QString> m_loadError;
};

} // namespace brevastol
