#pragma once

#include "FormModel/FormObject.h"
#include "inspector/FormObjectInspectorModel.h"
#include "inspector/InspectorGroup.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace brevastol {

// The Calendar group of a calendar object: which fields make an appointment, which views
// it offers and opens on, its hours, the form that opens an appointment, and how
// dragging snaps and sizes new appointments.
namespace CalendarGroup {

// One field mapping: a menu of the table's fields and a path field, both writing the
// same setting.
struct FieldRow {
    QString label;
    std::optional<QString> ObjectSettings::*setting;
    bool isRequired;
};
QList<FieldRow> fieldRows();

struct Entry {
    QString title;
    // Empty for the entry that stores nothing.
    QString tag;
    bool operator==(const Entry &) const = default;
};
// The empty entry, one per field, and a stored value the table has no field of.
QList<Entry> fieldEntries(bool isRequired, const QStringList &fields, const std::optional<QString> &value);
// The tag the menu shows: the value when it names a field, else the empty entry.
QString fieldSelection(const QStringList &fields, const std::optional<QString> &value);
// Empty text stores nothing.
void setMapping(ObjectSettings &settings, std::optional<QString> ObjectSettings::*setting, const QString &text);
// The fields of the calendar's table (from its list source), in the table's order; none
// without a table.
QStringList offeredFields(const FormObjectInspectorModel &model, const FormObject &object);

// The stored views, or week and agenda while none are stored.
QList<CalendarViewKind> shownViews(const ObjectSettings &settings);
// Ticking appends a view not yet shown; unticking removes it; an empty result is week.
QList<CalendarViewKind> withView(const QList<CalendarViewKind> &shown, CalendarViewKind view, bool on);
// The view "Opens on" shows; none when the stored one is not offered.
std::optional<CalendarViewKind> opensOn(const ObjectSettings &settings);

struct Hours {
    qint64 first;
    qint64 last;
    // The office hours' range: first to the larger of first + 1 and last.
    qint64 top;
    // Office hours as shown: stored or default, brought into first...top.
    qint64 officeFrom;
    qint64 officeTo;
    bool operator==(const Hours &) const = default;
};
Hours hours(const ObjectSettings &settings);
QString hourLabel(qint64 hour);
qint64 snapShown(const ObjectSettings &settings);
qint64 newAppointmentShown(const ObjectSettings &settings);
// A stepper's next value, kept within lower...upper.
qint64 stepped(qint64 value, qint64 delta, qint64 lower, qint64 upper);
// Every form of the project, sorted by name.
QStringList formNames(const FormObjectInspectorModel &model);

InspectorGroup::View body(FormObjectInspectorModel &model, const QString &objectID);

} // namespace CalendarGroup

} // namespace brevastol
