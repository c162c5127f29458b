#pragma once

#include "Data/BrevastolRecord.h"
#include "Forms/FormWindows/FormInstance.h"
#include "FormModel/Calendar/CalendarFile.h"
#include "FormModel/Calendar/CalendarViewKind.h"
#include "FormModel/Calendar/DateInterval.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace brevastol {

// What the scripts of a window ask of a calendar object while it is on screen. The
// calendar's controller registers itself in the window as this interface:
// form.setCalendarController(name, std::weak_ptr<CalendarControl>(controller)), so that
// of() finds it again. Main thread only.
class CalendarControl {
public:
    virtual ~CalendarControl() = default;

    // The day the calendar stands on.
    virtual QDateTime anchor() const = 0;
    virtual CalendarViewKind view() const = 0;
    // The records of the appointments it holds, in the order of their start.
    virtual QList<RecordPointer> recordsInOrder() const = 0;
    // The stretch of time it shows.
    virtual DateInterval visible() const = 0;
    // The free stretches of at least that many minutes, day by day over the visible days
    // and within the hours it draws, in every lane or the one named.
    virtual QList<DateInterval> freeSlots(int minutes, const std::optional<QString> &lane) const = 0;
    // The appointments of those records, leaving out records without one.
    virtual QList<CalendarFile::Entry> calendarEntries(const QList<RecordPointer> &records) const = 0;
    // Sets the appointment's problem note for a text that is not empty, clears it otherwise.
    virtual void markAsProblem(const RecordPointer &record, const std::optional<QString> &text) = 0;
    // Moves to the appointment when it is not shown, scrolls to it and selects it.
    virtual void reveal(const RecordPointer &record) = 0;
    virtual void scrollIntoView(const QDateTime &moment) = 0;
    // Makes an appointment as drawing one does: the new-appointment script or the
    // calendar's form runs, and the calendar reloads and selects it.
    virtual void createAppointment(const QDateTime &from, const QDateTime &to, const std::optional<QString> &lane) = 0;

    // The calendar of that name on screen in the window, or null.
    static std::shared_ptr<CalendarControl> of(const FormInstance &form, const QString &name)
    {
        return std::static_pointer_cast<CalendarControl>(form.calendarController(name));
    }
};

} // namespace brevastol
