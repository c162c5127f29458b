/*
 * Sets up the database, the application and the controllers that the calendar tests work with. The
 * constructor opens the database, and start() then creates the runtime and the window. event() and
 * controllerFor() use the runtime, so they need start() first, while a test's own scripts must be
 * added before it. Errors and script log lines are gathered in two lists that a test can read.
 * Tests usually take a calendarObject(), change its settings, pass it to controllerFor() and start
 * the load themselves.
 */
#pragma once

// A running application with a small diary: events in rooms, owned by people, and
// holidays kept as plain dates; a window with a calendar object over it. Berlin time
// with weeks from Monday, so daylight-saving changes fall on known days.

#include "Data/DatabaseSession.h"
#include "Data/RecordValueReader.h"
#include "Forms/Application/ApplicationRuntime.h"
#include "Forms/Calendar/CalendarController.h"
#include "Forms/FormWindows/FormInstance.h"
#include "Schema/Schema.h"
#include "FakeWindowSystem.h"
#include "../Data/ShopDatabase.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace brevastol::test {

// Built on first use and kept until the process ends, so callers may hold on to the reference.
inline const QTimeZone &berlin()
{
    static const QTimeZone zone("Europe/Berlin");
    return zone;
}

// Takes Berlin clock time, so equal steps on the clock can differ in length: at(2024, 3, 31) to
// at(2024, 4, 1) is 23 hours. Without hour and minute it gives midnight, where the day ranges
// begin and end.
inline QDateTime at(int year, int month, int day, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), berlin());
}

// The relationship names passed to referenceField() have to match those listed further down.
// Event's room is plain text and separate from the Room table, which is reached through place.
inline Schema diarySchema()
{
    Schema schema;
    schema.tables = {
        makeTable(QStringLiteral("Room"), {makeField(QStringLiteral("name"))}),
        makeTable(QStringLiteral("Person"),
                  {makeField(QStringLiteral("name")), makeField(QStringLiteral("since"), FieldType::timestamp)}),
        makeTable(QStringLiteral("Event"),
                  {makeField(QStringLiteral("title")), makeField(QStringLiteral("start"), FieldType::timestamp),
                   makeField(QStringLiteral("end"), FieldType::timestamp), makeField(QStringLiteral("kind")),
                   makeField(QStringLiteral("room")), makeField(QStringLiteral("allDay"), FieldType::boolean),
                   makeField(QStringLiteral("notes")), referenceField(QStringLiteral("placeId"), QStringLiteral("Event.place")),
                   referenceField(QStringLiteral("ownerId"), QStringLiteral("Event.owner"))}),
        makeTable(QStringLiteral("Holiday"),
                  {makeField(QStringLiteral("title")), makeField(QStringLiteral("day"), FieldType::date)}),
    };
    // The role names are the steps a path can take: owner leads from an event to its person, as in
    // owner.since, with ownerId holding the link.
    schema.relationships = {
        oneToMany(QStringLiteral("Event.place"), QStringLiteral("Room"), QStringLiteral("Event"),
                  QStringLiteral("events"), QStringLiteral("place"), QStringLiteral("placeId")),
        oneToMany(QStringLiteral("Event.owner"), QStringLiteral("Person"), QStringLiteral("Event"),
                  QStringLiteral("diary"), QStringLiteral("owner"), QStringLiteral("ownerId")),
    };
    return schema;
}

// Returns a new object, so a test can change settings without affecting others. Lane, views and
// hours are not set here. The default name is also part of the script keys, so a script for
// planner belongs to this object.
inline FormObject calendarObject(const QString &name = QStringLiteral("planner"))
{
    FormObject object(QStringLiteral("object.") + name, name, FormObjectKind::calendar, 10, 10, 700, 560, Anchors{});
    object.settings.listTable = QStringLiteral("Event");
    object.settings.calendarFrom = QStringLiteral("start");
    object.settings.calendarTo = QStringLiteral("end");
    object.settings.calendarTitle = QStringLiteral("title");
    object.settings.calendarText = QStringLiteral("notes");
    object.settings.calendarKind = QStringLiteral("kind");
    object.settings.calendarAllDay = QStringLiteral("allDay");
    return object;
}

class CalendarTest : public ::testing::Test {
protected:
    // Opens the database and describes the window but runs nothing yet, which leaves time to add
    // scripts.
    CalendarTest()
    {
        session = DatabaseSession::open(folder.filePath(QStringLiteral("diary.sqlite")), diarySchema());
        FormDefinition definition(QStringLiteral("Diary"), std::nullopt, WindowType::document, 760, 620, true);
        definition.objects = {calendarObject()};
        forms.insert(definition.name, definition);
    }

    void start()
    {
        runtime = std::make_unique<ApplicationRuntime>(
            session, forms, scripts, QMap<QString, QByteArray>{}, QMap<QString, ReportDefinition>{},
            QMap<QString, SavedSearch>{}, MenuBar{}, StyleSheet::empty(), folder.filePath(QStringLiteral("Reports")),
            folder.filePath(QStringLiteral("Searches")), QStringLiteral("com.example.Diary"), QStringLiteral("1.0"),
            QList<VariableDeclaration>{});
        // The window system and both handlers are set before prepare(), so they are already in
        // place for anything it opens or reports.
        runtime->setWindowSystem(fakes.windowSystem());
        runtime->errorHandler = [this](const BrevastolError &error) { reported.append(error.message()); };
        runtime->logHandler = [this](const QString &line) { logged.append(line); };
        runtime->prepare();
        instance = std::make_unique<FormInstance>(forms.value(QStringLiteral("Diary")), RecordPointer(), runtime.get());
    }

    // Sets Berlin time and weeks from Monday before the caller loads, so ranges do not depend on
    // the machine's own settings. Calling attach() or reload() is left to the caller.
    std::shared_ptr<CalendarController> controllerFor(const FormObject &object, bool dispatchesEvents = true)
    {
        auto controller = CalendarController::make(object, *instance, *runtime, dispatchesEvents);
        controller->calendar = UserCalendar{berlin(), Qt::Monday};
        return controller;
    }

    // Saves one event. A missing end and an empty kind or room are not written at all, so those
    // fields stay unset; allDay is written in either case.
    RecordPointer event(const QString &title, const QDateTime &from, const std::optional<QDateTime> &to = std::nullopt,
                        const QString &kind = {}, const QString &room = {}, bool allDay = false)
    {
        RecordPointer record = session->create(QStringLiteral("Event"));
        runtime->writeBoundValue(FormValue(title), QStringLiteral("title"), record);
        runtime->writeBoundValue(FormValue(from), QStringLiteral("start"), record);
        if (to)
            runtime->writeBoundValue(FormValue(*to), QStringLiteral("end"), record);
        if (!kind.isEmpty())
            runtime->writeBoundValue(FormValue(kind), QStringLiteral("kind"), record);
        if (!room.isEmpty())
            runtime->writeBoundValue(FormValue(room), QStringLiteral("room"), record);
        runtime->writeBoundValue(FormValue(allDay), QStringLiteral("allDay"), record);
        session->save(record);
        return record;
    }

    // QDateTime compares moments and not zones, so a value read back in another zone still equals
    // the matching at().
    QDateTime stored(const RecordPointer &record, const QString &field) const
    {
        return RecordValueReader::value(field, *record, *session).toDateTime();
    }

    // Keeps the controller's order, so comparing the list also checks the sorting.
    QStringList titles(const CalendarController &controller) const
    {
        QStringList result;
        for (const CalendarAppointment &appointment : controller.appointments())
            result.append(appointment.title);
        return result;
    }

    // Members are destroyed from the last to the first: the window goes before the runtime it
    // points to, and the folder with the database file goes after the session.
    TemporaryFolder folder;
    std::shared_ptr<DatabaseSession> session;
    QMap<QString, FormDefinition> forms;
    QMap<QString, QString> scripts;
    FakeWindowSystem fakes;
    std::unique_ptr<ApplicationRuntime> runtime;
    std::unique_ptr<FormInstance> instance;
    QStringList reported;
    QStringList logged;
};

} // namespace brevastol::test
