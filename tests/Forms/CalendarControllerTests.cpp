/*
 * Drives the calendar controller over a small diary database and checks what it loads, lays out,
 * exports, edits and prints. A typical test calls start(), writes records, makes a controller from
 * a form object, sets its anchor and then loads with attach() or reload(). The anchor comes before
 * the load, because the visible range worked out from it decides which records come in. Results
 * are read from the controller, from the stored records or from the fakes for dialogs, main loop
 * and report windows. Several dates lie around 31 March 2024, when Berlin clocks jump from 02:00
 * to 03:00.
 */
#include "CalendarFixture.h"

#include "FormModel/Calendar/CalendarFile.h"
#include "Support/Logbook.h"

using namespace brevastol;
using namespace brevastol::test;

namespace {

// Counts the calls the controller makes on its container instead of drawing, so a test can ask how
// many refreshes or animations a step caused.
class RecordingContainer : public CalendarContainer {
public:
    int refreshes = 0;
    int animations = 0;
    QList<QDateTime> scrolledTo;
    void refresh() override { ++refreshes; }
    void scrollIntoView(const QDateTime &date) override { scrolledTo.append(date); }
    void animateArrivals() override { ++animations; }
};

} // namespace

TEST_F(CalendarTest, VisibleRangesAndPaging)
{
    start();
    const auto controller = controllerFor(calendarObject());
    // No views are chosen in the object's settings, so this is the view a calendar falls back to.
    EXPECT_EQ(controller->view, CalendarViewKind::week);
    // A Sunday at noon, on the day the clocks change. The ranges still have to begin and end at
    // Berlin midnight, and the Sunday has to belong to the week that began on Monday 25 March.
    controller->anchor = at(2024, 3, 31, 12);
    // The ends are exclusive. Month covers six whole weeks, 26 February up to 8 April, which is 42
    // days. Agenda runs 14 days from the anchor's own day, not from the Monday before it.
    const struct {
        CalendarViewKind view;
        QDateTime start;
        QDateTime end;
    } cases[] = {
        {CalendarViewKind::month, at(2024, 2, 26), at(2024, 4, 8)},
        {CalendarViewKind::week, at(2024, 3, 25), at(2024, 4, 1)},
        {CalendarViewKind::day, at(2024, 3, 31), at(2024, 4, 1)},
        {CalendarViewKind::lanes, at(2024, 3, 31), at(2024, 4, 1)},
        {CalendarViewKind::agenda, at(2024, 3, 31), at(2024, 4, 14)},
    };
    for (const auto &c : cases) {
        controller->view = c.view;
        // The rows share one expectation, so the view's raw value is printed to tell which of them
        // failed.
        EXPECT_EQ(controller->visible(), DateInterval(c.start, c.end)) << c.view.rawValue().toStdString();
    }
    controller->view = CalendarViewKind::month;
    controller->anchor = at(2024, 1, 31, 9);
    // There is no 31 February, so the day is cut to the last one of the month, 29 in 2024, while
    // the hour stays at 9.
    controller->step(1);
    EXPECT_EQ(controller->anchor, at(2024, 2, 29, 9));
    controller->view = CalendarViewKind::agenda;
    // Agenda pages by its whole length: 29 February less 14 days is 15 February.
    controller->step(-1);
    EXPECT_EQ(controller->anchor, at(2024, 2, 15, 9));

    FormObject chosen = calendarObject();
    // Week is not among the chosen views, so the controller opens with the first one in the list.
    chosen.settings.calendarViews = QList<CalendarViewKind>{CalendarViewKind::month, CalendarViewKind::day};
    EXPECT_EQ(controllerFor(chosen)->view, CalendarViewKind::month);
}

TEST_F(CalendarTest, LoadsTheRecordsThatOverlapTheVisibleDays)
{
    start();
    // This event and the next both overlap the week of 25 March, but the load looks back only a
    // limited distance for starts. 22 January is 63 days before that Monday and is left out; 23
    // January is 62 days before and is kept.
    event(QStringLiteral("Too early"), at(2024, 1, 22, 9), at(2024, 3, 27, 10));
    event(QStringLiteral("Long"), at(2024, 1, 23, 9), at(2024, 3, 26, 10));
    // Ranges are half open: an end exactly at the week's first midnight does not count as overlap,
    // and neither does the start at midnight on 1 April further down.
    event(QStringLiteral("Ends at start"), at(2024, 3, 24, 23), at(2024, 3, 25, 0));
    event(QStringLiteral("Meeting"), at(2024, 3, 27, 10), at(2024, 3, 27, 11), QStringLiteral("Visit"));
    event(QStringLiteral("No end"), at(2024, 3, 28, 14));
    event(QStringLiteral("Next week"), at(2024, 4, 1, 0), at(2024, 4, 1, 1));
    const auto controller = controllerFor(calendarObject());
    controller->anchor = at(2024, 3, 27);
    RecordingContainer container;
    // Attaching loads the records and refreshes the container once, so no reload() is needed
    // before the checks.
    controller->attach(&container);

    EXPECT_EQ(titles(*controller), (QStringList{QStringLiteral("Long"), QStringLiteral("Meeting"), QStringLiteral("No end")}));
    EXPECT_EQ(container.refreshes, 1);
    EXPECT_EQ(CalendarController::of(*instance, QStringLiteral("planner")), controller);
    // A name that no calendar in the window has gives null.
    EXPECT_EQ(CalendarController::of(*instance, QStringLiteral("elsewhere")), nullptr);
    const CalendarAppointment &meeting = controller->appointments().at(1);
    EXPECT_EQ(meeting.swatch.name, QStringLiteral("indigo"));
    // Without a stored end the appointment is given one hour, here 14:00 to 15:00.
    EXPECT_EQ(controller->appointments().at(2).to, at(2024, 3, 28, 15));
    EXPECT_FALSE(controller->problem());

    // A script's query narrows the records; its own order and limit do not count.
    instance->setListQuery(QStringLiteral("planner"),
                           Query(QStringLiteral("Event"), {QueryCondition::comparison(QStringLiteral("kind"),
                                                                                      QueryOperator::equals,
                                                                                      QVariant(QStringLiteral("Visit")))},
                                 {QueryOrder(QStringLiteral("title"), true)}, 1));
    // The query is taken up by this load. Of the three events shown before, only Meeting was saved
    // with the kind Visit.
    controller->reload();
    EXPECT_EQ(titles(*controller), QStringList{QStringLiteral("Meeting")});
}

TEST_F(CalendarTest, AFailingLoadShowsItsErrorAndLogsIt)
{
    start();
    FormObject object = calendarObject();
    // The Event table has no such field, so the setting is filled in but the load behind it cannot
    // succeed.
    object.settings.calendarFrom = QStringLiteral("startsAt");
    const auto controller = controllerFor(object);
    RecordingContainer container;
    controller->attach(&container);
    // Has to stop the test when no problem is set, because the next line reads through the
    // optional.
    ASSERT_TRUE(controller->problem());
    EXPECT_FALSE(controller->problem()->isEmpty());
    EXPECT_TRUE(controller->appointments().isEmpty());
    // Hides the fixture's list of the same name, which this test does not need.
    bool logged = false;
    // The logbook is shared, so the entry is picked out by subsystem and object name and not by
    // its position.
    for (const Logbook::Entry &entry : Logbook::shared().tail())
        logged = logged || (entry.subsystem == QStringLiteral("calendar") && entry.message.contains(QStringLiteral("planner")));
    EXPECT_TRUE(logged);

    FormObject noTable = calendarObject();
    noTable.settings.listTable.reset();
    // A missing setting is already reported by a controller that the test has neither attached nor
    // reloaded.
    EXPECT_EQ(controllerFor(noTable)->problem(), QStringLiteral("No table chosen for this calendar."));
    FormObject noFrom = calendarObject();
    // An empty field name counts as no choice at all.
    noFrom.settings.calendarFrom = QString();
    EXPECT_EQ(controllerFor(noFrom)->problem(), QStringLiteral("No “from” field chosen."));
}

TEST_F(CalendarTest, AScriptRequestIsAppliedOnce)
{
    start();
    const auto controller = controllerFor(calendarObject());
    controller->anchor = at(2024, 7, 1);
    // A null container is accepted here; the results are then read from the controller alone.
    controller->attach(nullptr);
    // Requests are left on the window under the object's name, and the controller takes them up in
    // answerRequests().
    instance->setCalendarDate(QStringLiteral("planner"), at(2024, 12, 24));
    instance->setCalendarView(QStringLiteral("planner"), CalendarViewKind::day);
    instance->requestCalendarReload(QStringLiteral("planner"));
    controller->answerRequests(1);
    EXPECT_EQ(controller->anchor, at(2024, 12, 24));
    EXPECT_EQ(controller->view, CalendarViewKind::day);

    // The user pages on; a later reload of the window does not take the old request up again.
    controller->step(3);
    controller->view = CalendarViewKind::week;
    instance->requestReloadOfRecordReaders();
    controller->answerRequests(2);
    // Three steps in day view led from 24 to 27 December. Being back on the 24th would mean that
    // the first request had been applied a second time.
    EXPECT_EQ(controller->anchor, at(2024, 12, 27));
    EXPECT_EQ(controller->view, CalendarViewKind::week);

    // A new request is.
    instance->setCalendarDate(QStringLiteral("planner"), at(2025, 1, 6));
    controller->answerRequests(3);
    EXPECT_EQ(controller->anchor, at(2025, 1, 6));
}

TEST_F(CalendarTest, LanesOfficeHoursAndFreeSlots)
{
    start();
    event(QStringLiteral("B1"), at(2024, 7, 1, 9), at(2024, 7, 1, 10), {}, QStringLiteral("b"));
    // Overlaps B1 in another lane. When no lane is asked for, 09:00 to 10:00 and 09:30 to 11:00
    // join into one busy stretch from 09:00 to 11:00.
    event(QStringLiteral("A1"), at(2024, 7, 1, 9, 30), at(2024, 7, 1, 11), {}, QStringLiteral("Zeta"));
    // Saved without a room, so it goes into the lane shown as a dash.
    event(QStringLiteral("None"), at(2024, 7, 1, 13), at(2024, 7, 1, 16, 30));
    // An all-day item belongs to lane b but takes no time from the free slots. If it did, neither
    // lane b nor the day as a whole would have any.
    event(QStringLiteral("Holiday"), at(2024, 7, 1), at(2024, 7, 2), {}, QStringLiteral("b"), true);
    FormObject object = calendarObject();
    object.settings.calendarLane = QStringLiteral("room");
    object.settings.calendarFirstHour = 9;
    object.settings.calendarLastHour = 17;
    // Office hours from 7 to 20 reach past the shown hours, 9 to 17, at both ends. They are cut to
    // 9 and 17, which leaves no shown hour outside them to tint.
    object.settings.calendarOfficeFrom = 7;
    object.settings.calendarOfficeTo = 20;
    const auto controller = controllerFor(object);
    controller->view = CalendarViewKind::day;
    controller->anchor = at(2024, 7, 1);
    controller->reload();

    // Capital Z comes before small b, so the order depends on case and not on which event was
    // saved first. The lane for events without a room is last.
    EXPECT_EQ(controller->lanes(), (QStringList{QStringLiteral("Zeta"), QStringLiteral("b"), QStringLiteral("—")}));
    EXPECT_EQ(controller->officeFrom(), 9);
    EXPECT_EQ(controller->officeTo(), 17);
    EXPECT_FALSE(controller->tintsOutsideOfficeHours());

    // Turns slots into Berlin clock times, so the expected texts do not depend on the zone a
    // slot's times carry.
    const auto freeAt = [&](qint64 minutes, std::optional<QString> lane) {
        QStringList result;
        for (const DateInterval &slot : controller->freeSlots(minutes, lane))
            result.append(slot.start.toTimeZone(berlin()).toString(QStringLiteral("HH:mm")) + QLatin1Char('-')
                          + slot.end.toTimeZone(berlin()).toString(QStringLiteral("HH:mm")));
        return result;
    };
    // The gap from 16:30 to 17:00 is exactly 30 minutes: it counts for 30 and drops out for 31.
    // Lane b is busy only from 09:00 to 10:00. In the dash lane the last half hour is too short
    // for 60 minutes, which leaves 09:00 to 13:00. A length of zero gives an empty list.
    const struct {
        qint64 minutes;
        std::optional<QString> lane;
        QStringList expected;
    } cases[] = {
        {30, std::nullopt, {QStringLiteral("11:00-13:00"), QStringLiteral("16:30-17:00")}},
        {31, std::nullopt, {QStringLiteral("11:00-13:00")}},
        {60, QStringLiteral("b"), {QStringLiteral("10:00-17:00")}},
        {60, QStringLiteral("—"), {QStringLiteral("09:00-13:00")}},
        {0, std::nullopt, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(freeAt(c.minutes, c.lane), c.expected) << c.minutes;

    // A week without appointments has one slot per day, the day of the change included.
    FormObject empty = calendarObject();
    // This test saves no holidays, so the shown hours of all seven days are free.
    empty.settings.listTable = QStringLiteral("Holiday");
    empty.settings.calendarFrom = QStringLiteral("day");
    empty.settings.calendarTo.reset();
    empty.settings.calendarFirstHour = 1;
    empty.settings.calendarLastHour = 4;
    const auto week = controllerFor(empty);
    week->anchor = at(2024, 3, 27);
    week->reload();
    const QList<DateInterval> free = week->freeSlots(120);
    ASSERT_EQ(free.size(), 7);
    EXPECT_EQ(free.at(6).start, at(2024, 3, 31, 1));
    EXPECT_EQ(free.at(6).end, at(2024, 3, 31, 4));
    // The hour from 02:00 to 03:00 does not exist on 31 March, so 01:00 to 04:00 lasts two hours
    // instead of three. 120 minutes therefore fit on seven days, but 121 only on six.
    EXPECT_EQ(free.at(6).duration(), 2 * 3600 * 1000LL);
    EXPECT_TRUE(week->freeSlots(121).size() == 6);
}

TEST_F(CalendarTest, TheExportOfAllDayItemsMatchesTheScreen)
{
    start();
    // Whole days kept as plain dates, and all-day events that end at midnight.
    RecordPointer holiday = session->create(QStringLiteral("Holiday"));
    runtime->writeBoundValue(FormValue(QStringLiteral("Easter")), QStringLiteral("title"), holiday);
    runtime->writeBoundValue(FormValue(QStringLiteral("2024-03-31")), QStringLiteral("day"), holiday);
    session->save(holiday);
    const RecordPointer twoDays = event(QStringLiteral("Fair"), at(2024, 3, 27), at(2024, 3, 29), {}, {}, true);
    // The empty title is for the fallback checked at the end. event() skips an empty room, so that
    // field is never written.
    const RecordPointer oneDay = event(QStringLiteral(""), at(2024, 3, 26), at(2024, 3, 27), {}, QStringLiteral(""), true);

    // Loads the week of 25 March and compares two paths from the same records: the bars laid out
    // for the screen and the dates in the calendar file. A failed ASSERT leaves only this lambda,
    // so the test goes on after the call.
    const auto check = [&](const FormObject &object, int expectedCount) {
        const auto controller = controllerFor(object);
        controller->view = CalendarViewKind::week;
        controller->anchor = at(2024, 3, 27);
        controller->reload();
        ASSERT_EQ(controller->appointments().size(), expectedCount);
        const auto bars = CalendarLayout::bars(controller->items(), controller->visible().start, 7, berlin());
        const QString file = CalendarFile::text(controller->calendarEntries(controller->recordsInOrder()),
                                                at(2024, 3, 1), QStringLiteral("Brevastol"), berlin());
        for (const CalendarLayout::Bar &bar : bars) {
            // Bars count days from Monday 25 March and include their last day, while DTEND names
            // the first day after the item. Fair covers days 2 and 3, which gives 20240327 and
            // 20240329.
            const QDate first = QDate(2024, 3, 25).addDays(bar.firstDay);
            const QDate endDate = QDate(2024, 3, 25).addDays(bar.lastDay + 1);
            EXPECT_TRUE(file.contains(QStringLiteral("DTSTART;VALUE=DATE:") + first.toString(QStringLiteral("yyyyMMdd"))
                                      + QStringLiteral("\r\nDTEND;VALUE=DATE:")
                                      + endDate.toString(QStringLiteral("yyyyMMdd"))))
                << file.toStdString();
        }
    };
    // Counts Fair and the untitled day; Easter is in another table.
    check(calendarObject(), 2);
    FormObject holidays = calendarObject();
    holidays.settings.listTable = QStringLiteral("Holiday");
    holidays.settings.calendarFrom = QStringLiteral("day");
    // Holiday has neither an end nor an all-day field, so both settings are removed and the plain
    // date is all there is to go by.
    holidays.settings.calendarTo.reset();
    holidays.settings.calendarAllDay.reset();
    check(holidays, 1);

    const auto controller = controllerFor(calendarObject());
    // The entries come from the records handed in, not from a load the test has asked for.
    const auto entries = controller->calendarEntries({oneDay, twoDays});
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries.at(0).title, QStringLiteral("Appointment"));
    EXPECT_EQ(entries.at(0).location, QString());
}

TEST_F(CalendarTest, EditsWriteTheRecordsAndTellTheScripts)
{
    // Scripts must be in the map before start(), which passes it to the runtime. The keys are made
    // of the window, object and event names.
    scripts.insert(QStringLiteral("forms/Diary/planner.onNewAppointment.js"),
                   QStringLiteral("log('new ' + event.lane); event.record.title = 'Made';"));
    scripts.insert(QStringLiteral("forms/Diary/planner.onAppointmentMoved.js"),
                   QStringLiteral("log(event.change + ' ' + event.record.title);"));
    start();
    const RecordPointer meeting = event(QStringLiteral("Meeting"), at(2024, 7, 2, 10), at(2024, 7, 2, 11),
                                       QStringLiteral("Visit"), QStringLiteral("Blue room"));
    const auto controller = controllerFor(calendarObject());
    controller->anchor = at(2024, 7, 2);
    RecordingContainer container;
    controller->attach(&container);

    // The script sees the lane as event.lane, and the title it sets is in the loaded appointment
    // afterwards. The new record is also selected, which is how its id is found below.
    controller->createAppointment(at(2024, 7, 3, 9), at(2024, 7, 3, 9, 45), QStringLiteral("Green room"));
    EXPECT_EQ(logged, QStringList{QStringLiteral("new Green room")});
    ASSERT_EQ(controller->appointments().size(), 2);
    const QUuid made = *controller->selectedID();
    const CalendarAppointment *created = controller->appointment(made);
    ASSERT_TRUE(created);
    EXPECT_EQ(created->title, QStringLiteral("Made"));
    EXPECT_EQ(stored(created->record, QStringLiteral("start")), at(2024, 7, 3, 9));
    EXPECT_EQ(stored(created->record, QStringLiteral("end")), at(2024, 7, 3, 9, 45));

    logged.clear();
    controller->move(meeting->id(), at(2024, 7, 4, 14), at(2024, 7, 4, 15), QStringLiteral("moved"));
    EXPECT_EQ(stored(meeting, QStringLiteral("start")), at(2024, 7, 4, 14));
    // A move made through the controller itself is not animated.
    EXPECT_EQ(container.animations, 0);
    // The new start is stored before this point, but the script's line is looked for only after
    // the main loop has run its pending work.
    fakes.mainLoop->runPending();
    EXPECT_TRUE(logged.contains(QStringLiteral("moved Meeting")));

    controller->copy(meeting->id(), at(2024, 7, 5, 8), at(2024, 7, 5, 9));
    ASSERT_EQ(controller->appointments().size(), 3);
    const CalendarAppointment *copied = controller->appointment(*controller->selectedID());
    ASSERT_TRUE(copied);
    EXPECT_NE(copied->id, meeting->id());
    // A copy counts as a new appointment, so onNewAppointment runs again and renames it from
    // Meeting to Made. The room still comes from the original.
    EXPECT_EQ(copied->title, QStringLiteral("Made"));
    EXPECT_EQ(RecordValueReader::value(QStringLiteral("room"), *copied->record, *session).toString(),
              QStringLiteral("Blue room"));

    // Something else moves the meeting: the next load animates it from where it was.
    runtime->writeBoundValue(FormValue(at(2024, 7, 2, 8)), QStringLiteral("start"), meeting);
    // Saves past the controller, which still has the meeting at 14:00 on 4 July. The new start is
    // in the same week, so the meeting stays in view and the two positions can be compared.
    session->save(meeting);
    controller->answerRequests(0);
    EXPECT_EQ(container.animations, 1);
    EXPECT_EQ(controller->movedElsewhere.value(meeting->id()).from, at(2024, 7, 4, 14));

    // Deleting asks first.
    controller->select(meeting->id());
    // Button 1 declines and button 0 confirms. Declining keeps the selection, so the second
    // deleteSelected() needs no new select().
    fakes.dialogs->answerWithButton(1);
    controller->deleteSelected();
    EXPECT_EQ(controller->appointments().size(), 3);
    fakes.dialogs->answerWithButton(0);
    controller->deleteSelected();
    EXPECT_EQ(controller->appointments().size(), 2);
    EXPECT_FALSE(controller->selectedID());
    EXPECT_EQ(fakes.dialogs->requests.last().message, QStringLiteral("Delete this appointment?"));
}

TEST_F(CalendarTest, AStartBehindARelationshipIsNotEditable)
{
    start();
    RecordPointer person = session->create(QStringLiteral("Person"));
    runtime->writeBoundValue(FormValue(QStringLiteral("Ann")), QStringLiteral("name"), person);
    runtime->writeBoundValue(FormValue(at(2024, 7, 2, 10)), QStringLiteral("since"), person);
    session->save(person);
    const RecordPointer meeting = event(QStringLiteral("Meeting"), at(2024, 7, 2, 10), at(2024, 7, 2, 11));
    session->setRelatedRecord(person, *meeting, *session->schema().relationshipStep(QStringLiteral("Event"),
                                                                                     QStringLiteral("owner")));
    session->save(meeting);

    FormObject object = calendarObject();
    // The path leads from an event through its owner to a field of the person. It can be read, but
    // moving the appointment would change a person whom other events may share, so the calendar is
    // read-only.
    object.settings.calendarFrom = QStringLiteral("owner.since");
    object.settings.calendarTo.reset();
    const auto controller = controllerFor(object);
    controller->anchor = at(2024, 7, 2);
    controller->reload();
    ASSERT_EQ(controller->appointments().size(), 1);
    EXPECT_FALSE(controller->isEditable());
    EXPECT_TRUE(controllerFor(calendarObject())->isEditable());

    // Taken after the setup has saved its records, so a difference later on comes from the three
    // calls below.
    const qint64 generation = session->writeGeneration();
    controller->createAppointment(at(2024, 7, 3, 9), at(2024, 7, 3, 10), std::nullopt);
    controller->move(meeting->id(), at(2024, 7, 3, 9), at(2024, 7, 3, 10), QStringLiteral("moved"));
    controller->copy(meeting->id(), at(2024, 7, 3, 9), at(2024, 7, 3, 10));
    // Work put off to the main loop has to run before the comparison, or a late write would go
    // unnoticed.
    fakes.mainLoop->runPending();
    EXPECT_EQ(session->writeGeneration(), generation);
    EXPECT_EQ(session->count(Query(QStringLiteral("Event"))), 1);
}

TEST_F(CalendarTest, PrintHandsTheShownRecordsEarliestFirstToTheReportWindow)
{
    start();
    // Saved before the earlier event, so the expected order cannot simply be the order of
    // creation.
    const RecordPointer late = event(QStringLiteral("Late"), at(2024, 7, 3, 15), at(2024, 7, 3, 16));
    const RecordPointer early = event(QStringLiteral("Early"), at(2024, 7, 2, 8), at(2024, 7, 2, 9));
    // Lies outside the shown week, 1 July up to 8 July, and must not be printed.
    event(QStringLiteral("Next week"), at(2024, 7, 10, 8), at(2024, 7, 10, 9));
    const auto controller = controllerFor(calendarObject());
    controller->anchor = at(2024, 7, 2);
    controller->reload();

    RowAction print;
    print.kind = RowActionKind::printRecords;
    controller->runAction(print);
    ASSERT_TRUE(fakes.reportWindows->context);
    EXPECT_EQ(fakes.reportWindows->context->table, QStringLiteral("Event"));
    EXPECT_EQ(fakes.reportWindows->context->records, (QList<RecordPointer>{early, late}));
    EXPECT_FALSE(fakes.reportWindows->editing);

    // Without a table there is nothing to print, and nothing opens.
    fakes.reportWindows->closeManager();
    // Forgets the calls of the first print, so the empty list below speaks for the second one
    // alone.
    fakes.reportWindows->calls.clear();
    FormObject noTable = calendarObject();
    noTable.settings.listTable.reset();
    controllerFor(noTable)->runAction(print);
    EXPECT_TRUE(fakes.reportWindows->calls.isEmpty());
    // This list gathers errors over the whole test, so neither print may have reported one.
    EXPECT_TRUE(reported.isEmpty());
}
