/*
 * Drives the calendar planner with synthetic mouse and drop events and checks what reaches the
 * session, the controller and the form's scripts. A test builds its planner through show(), turns
 * dates into widget points with pointAt() and sends events to the grid. Two orders have to be
 * kept: chips are read only after the grid has been painted, and work that the planner queues is
 * read only after fakes.mainLoop->runPending(). Weeks start on Monday, so Wednesday 27 March 2024
 * is column 2.
 */
#include "../CalendarFixture.h"

#include "Data/RecordPasteboard.h"
#include "Forms/Views/Calendar/CalendarContainerView.h"
#include "Forms/Views/Calendar/CalendarGridView.h"
#include "Forms/Views/Calendar/CalendarPlannerView.h"
#include "Forms/Views/Calendar/CalendarSwitcher.h"
#include "Forms/Views/Lists/ListActionBarView.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollArea>
#include <QToolButton>

using namespace brevastol;
using namespace brevastol::test;

namespace {

// sendEvent() returns only after the target has handled the event, so a test can look at the state
// straight after. buttons is what is still held once the event has happened, so a release passes
// Qt::NoButton.
void send(QWidget *target, QEvent::Type type, const QPointF &point, Qt::MouseButtons buttons,
          Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, point, target->mapToGlobal(point), button, buttons, modifiers);
    QApplication::sendEvent(target, &event);
}

// Press, drag in a few steps, release: what a hand does.
void dragAcross(QWidget *target, const QPointF &from, const QPointF &to, Qt::KeyboardModifiers atRelease = Qt::NoModifier)
{
    send(target, QEvent::MouseButtonPress, from, Qt::LeftButton);
    // The last quarter step lands exactly on the target: a drag of 44 pixels sends moves at 11,
    // 22, 33 and 44. The moves carry no modifiers, so atRelease can only be noticed at the
    // release.
    for (int step = 1; step <= 4; ++step)
        send(target, QEvent::MouseMove, from + (to - from) * step / 4.0, Qt::LeftButton);
    send(target, QEvent::MouseButtonRelease, to, Qt::NoButton, atRelease);
}

class CalendarViewTest : public CalendarTest {
protected:
    // Hands back a visible planner that the caller owns. Calendar, view and anchor are set before
    // reload(), so that this load already covers the wanted range; runPending() then works off
    // what showing and loading have queued.
    std::unique_ptr<CalendarPlannerView> show(const FormObject &object, CalendarViewKind view, const QDateTime &anchor)
    {
        auto planner = std::make_unique<CalendarPlannerView>(object, *instance, *runtime, true);
        planner->controller().calendar = UserCalendar{berlin(), Qt::Monday};
        planner->controller().view = view;
        planner->controller().anchor = anchor;
        planner->resize(760, 620);
        planner->show();
        planner->controller().reload();
        fakes.mainLoop->runPending();
        return planner;
    }

    static CalendarGridView *grid(CalendarPlannerView &planner) { return planner.container()->grid(); }

    // The point is in the middle of the column, one pixel below the line of that time, so it lies
    // inside the slot that begins there. The tests expect exact times back, so the grid has to
    // round that pixel away: at 44 pixels to the hour it is worth about 1.4 minutes.
    static QPointF pointAt(CalendarPlannerView &planner, qint64 column, const QDateTime &time)
    {
        const CalendarGridGeometry geometry = grid(planner)->geometry();
        return {geometry.columnLeft(column) + geometry.dayWidth() / 2, geometry.y(time) + 1};
    }

    void saveImage(QWidget &widget, const QString &name)
    {
        const QString folder = QDir::temp().filePath(QStringLiteral("calendar-views"));
        QDir().mkpath(folder);
        EXPECT_TRUE(widget.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
    }

    void diary()
    {
        event(QStringLiteral("Stand-up"), at(2024, 3, 25, 9), at(2024, 3, 25, 9, 15), QStringLiteral("Team"),
              QStringLiteral("Blue room"));
        event(QStringLiteral("Design review"), at(2024, 3, 26, 10), at(2024, 3, 26, 11, 30), QStringLiteral("Visit"),
              QStringLiteral("Blue room"));
        event(QStringLiteral("Customer call"), at(2024, 3, 26, 10, 30), at(2024, 3, 26, 11), QStringLiteral("Call"),
              QStringLiteral("Green room"));
        event(QStringLiteral("Lunch with Ann"), at(2024, 3, 27, 12), at(2024, 3, 27, 13), QStringLiteral("Meeting"));
        event(QStringLiteral("Trade fair"), at(2024, 3, 27), at(2024, 3, 29), QStringLiteral("Fair"), {}, true);
        event(QStringLiteral("Clocks change"), at(2024, 3, 31), at(2024, 4, 1), QStringLiteral("Note"), {}, true);
        // Crosses the change to summer time: Berlin's clocks jump from 02:00 to 03:00 that night,
        // so 01:00 to 04:00 lasts two hours, not three. It also lies before the first hour, 7,
        // that PicturesOfEveryView sets.
        event(QStringLiteral("Early flight"), at(2024, 3, 31, 1), at(2024, 3, 31, 4), QStringLiteral("Travel"),
              QStringLiteral("Gate 12"));
    }
};

} // namespace

TEST_F(CalendarViewTest, DraggingOnEmptyTimeCreatesAnAppointment)
{
    start();
    const auto planner = show(calendarObject(), CalendarViewKind::week, at(2024, 3, 27));
    CalendarGridView *view = grid(*planner);
    dragAcross(view, pointAt(*planner, 2, at(2024, 3, 27, 10)), pointAt(*planner, 2, at(2024, 3, 27, 11, 30)));
    // Nothing is written while the release is still being handled.
    EXPECT_EQ(session->count(Query(QStringLiteral("Event"))), 0);
    fakes.mainLoop->runPending();
    ASSERT_EQ(session->count(Query(QStringLiteral("Event"))), 1);
    const RecordPointer made = session->records(Query(QStringLiteral("Event"))).first();
    EXPECT_EQ(stored(made, QStringLiteral("start")), at(2024, 3, 27, 10));
    EXPECT_EQ(stored(made, QStringLiteral("end")), at(2024, 3, 27, 11, 30));
    EXPECT_EQ(planner->controller().selectedID(), made->id());

    // Upwards works too; a click without a drag makes nothing.
    dragAcross(view, pointAt(*planner, 4, at(2024, 3, 29, 16)), pointAt(*planner, 4, at(2024, 3, 29, 15)));
    send(view, QEvent::MouseButtonPress, pointAt(*planner, 5, at(2024, 3, 30, 8)), Qt::LeftButton);
    send(view, QEvent::MouseButtonRelease, pointAt(*planner, 5, at(2024, 3, 30, 8)), Qt::NoButton);
    // One run covers both the drag and the click, so a count of 2 also shows that the click queued
    // nothing.
    fakes.mainLoop->runPending();
    ASSERT_EQ(session->count(Query(QStringLiteral("Event"))), 2);
    EXPECT_EQ(planner->controller().appointments().size(), 2);
    const CalendarAppointment *second = planner->controller().appointment(*planner->controller().selectedID());
    ASSERT_TRUE(second);
    EXPECT_EQ(second->from, at(2024, 3, 29, 15));
    EXPECT_EQ(second->to, at(2024, 3, 29, 16));
}

// One appointment is moved, resized and copied in turn, each step starting from where the last one
// left it. The grip decides the gesture: 10 pixels below the top moves the chip, 2 pixels above
// the bottom resizes it. 44 pixels are one hour here.
TEST_F(CalendarViewTest, DraggingAnAppointmentMovesResizesAndCopiesIt)
{
    scripts.insert(QStringLiteral("forms/Diary/planner.onAppointmentMoved.js"),
                   QStringLiteral("log(event.change + ' ' + event.record.title);"));
    start();
    const RecordPointer meeting = event(QStringLiteral("Meeting"), at(2024, 3, 26, 10), at(2024, 3, 26, 11));
    const auto planner = show(calendarObject(), CalendarViewKind::week, at(2024, 3, 27));
    CalendarGridView *view = grid(*planner);
    // grab() paints the grid, so that chips() holds the rectangles of the current layout. It is
    // repeated before each later gesture because the chip has changed by then.
    view->grab();
    ASSERT_EQ(view->chips().size(), 1);

    // Grabbed in its middle and dropped a day and an hour later.
    const QRectF chip = view->chips().first().rect;
    // The grip lies 10 pixels, about 14 minutes, into the chip. That offset must not leak into the
    // result: 10:00 on the 26th becomes exactly 11:00 on the 27th.
    const QPointF grabbed(chip.center().x(), chip.top() + 10);
    const double day = view->geometry().dayWidth();
    dragAcross(view, grabbed, grabbed + QPointF(day, 44));
    // Read without running the main loop: unlike a creation by dragging, a move is stored by the
    // time the release returns. The script's log is read only after the loop has run.
    EXPECT_EQ(stored(meeting, QStringLiteral("start")), at(2024, 3, 27, 11));
    EXPECT_EQ(stored(meeting, QStringLiteral("end")), at(2024, 3, 27, 12));
    fakes.mainLoop->runPending();
    EXPECT_TRUE(logged.contains(QStringLiteral("moved Meeting")));

    // Its bottom edge pulled down by half an hour.
    view->grab();
    const QRectF moved = view->chips().first().rect;
    const QPointF handle(moved.center().x(), moved.bottom() - 2);
    dragAcross(view, handle, handle + QPointF(0, 22));
    EXPECT_EQ(stored(meeting, QStringLiteral("start")), at(2024, 3, 27, 11));
    EXPECT_EQ(stored(meeting, QStringLiteral("end")), at(2024, 3, 27, 12, 30));
    fakes.mainLoop->runPending();
    EXPECT_TRUE(logged.contains(QStringLiteral("resized Meeting")));

    // With Ctrl held at release it is copied to the new place instead.
    view->grab();
    const QRectF again = view->chips().first().rect;
    const QPointF middle(again.center().x(), again.top() + 10);
    dragAcross(view, middle, middle + QPointF(day, 0), Qt::ControlModifier);
    // The copy is there without running the loop as well. The original keeps its times, while the
    // copy takes over its length of 90 minutes and becomes the selection.
    EXPECT_EQ(session->count(Query(QStringLiteral("Event"))), 2);
    EXPECT_EQ(stored(meeting, QStringLiteral("start")), at(2024, 3, 27, 11));
    const CalendarAppointment *copy = planner->controller().appointment(*planner->controller().selectedID());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->from, at(2024, 3, 28, 11));
    EXPECT_EQ(copy->to, at(2024, 3, 28, 12, 30));
}

// A start reached through a relationship belongs to another record, so a new event has no field of
// its own for the drawn time. Neither a drag nor a double click may create one.
TEST_F(CalendarViewTest, ACalendarOverARelationshipPathDrawsOutNothing)
{
    start();
    FormObject object = calendarObject();
    object.settings.calendarFrom = QStringLiteral("owner.since");
    object.settings.calendarTo.reset();
    const auto planner = show(object, CalendarViewKind::week, at(2024, 3, 27));
    CalendarGridView *view = grid(*planner);
    dragAcross(view, pointAt(*planner, 2, at(2024, 3, 27, 10)), pointAt(*planner, 2, at(2024, 3, 27, 11, 30)));
    QMouseEvent twice(QEvent::MouseButtonDblClick, pointAt(*planner, 3, at(2024, 3, 28, 9)), QPointF(), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &twice);
    // Without this run the zero would prove nothing: creation by dragging is queued, so the count
    // would still be 0 with a record on its way.
    fakes.mainLoop->runPending();
    EXPECT_EQ(session->count(Query(QStringLiteral("Event"))), 0);
}

TEST_F(CalendarViewTest, RecordsDroppedFromAListGoToTheDropScript)
{
    scripts.insert(QStringLiteral("forms/Diary/planner.onDropped.js"),
                   QStringLiteral("log(event.record.name + ' ' + event.from.getTime() + ' ' + event.lane);"));
    start();
    RecordPointer room = session->create(QStringLiteral("Room"));
    runtime->writeBoundValue(FormValue(QStringLiteral("Blue room")), QStringLiteral("name"), room);
    session->save(room);
    const auto planner = show(calendarObject(), CalendarViewKind::week, at(2024, 3, 27));
    CalendarGridView *view = grid(*planner);

    QMimeData data;
    RecordPasteboard::write(data, QStringLiteral("Room"), room->id());
    const QPointF point = pointAt(*planner, 2, at(2024, 3, 27, 14));
    QDragEnterEvent enter(point.toPoint(), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &enter);
    EXPECT_TRUE(enter.isAccepted());
    ASSERT_TRUE(view->dropPreview());
    // The dropped record brings no length with it, so the preview takes one hour from the time
    // under the pointer.
    EXPECT_EQ(view->dropPreview()->from, at(2024, 3, 27, 14));
    EXPECT_EQ(view->dropPreview()->to, at(2024, 3, 27, 15));
    QDropEvent drop(point, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_FALSE(view->dropPreview());
    fakes.mainLoop->runPending();
    // The week view gives no lane, and the text ends in the space before it; a null or undefined
    // lane would have been spelled out by the script. getTime() counts milliseconds since the
    // epoch, hence the conversion.
    EXPECT_EQ(logged, QStringList{QStringLiteral("Blue room ") + QString::number(at(2024, 3, 27, 14).toMSecsSinceEpoch())
                                  + QLatin1Char(' ')});

    // Text that is no record reference is refused.
    QMimeData junk;
    // The type is right and only the content is wrong, so the refusal has to come from reading the
    // reference, not from comparing mime types.
    junk.setData(RecordPasteboard::type(), "Room\tnot an id");
    QDragEnterEvent refused(point.toPoint(), Qt::CopyAction, &junk, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &refused);
    EXPECT_FALSE(refused.isAccepted());
}

// Paging moves the anchor by a week, from 27 March to 3 April, and the week shown then starts on
// Monday 1 April. Switching to the month keeps that anchor, which is why New lands on 3 April.
TEST_F(CalendarViewTest, TheHeaderPagesAndSwitchesViews)
{
    start();
    FormObject object = calendarObject();
    object.settings.calendarViews =
        QList<CalendarViewKind>{CalendarViewKind::month, CalendarViewKind::week, CalendarViewKind::agenda};
    object.settings.rowActions = RowAction::standard();
    const auto planner = show(object, CalendarViewKind::week, at(2024, 3, 27));
    CalendarContainerView *container = planner->container();
    EXPECT_EQ(container->switcher()->titles(),
              (QStringList{QStringLiteral("Month"), QStringLiteral("Week"), QStringLiteral("Agenda")}));
    EXPECT_EQ(container->switcher()->selected(), 1);
    container->nextButton()->click();
    EXPECT_EQ(planner->controller().visible().start, at(2024, 4, 1));
    container->switcher()->choose(0);
    EXPECT_EQ(planner->controller().view, CalendarViewKind::month);
    EXPECT_EQ(container->actionBar()->height(), 36);
    EXPECT_EQ(container->actionBar()->buttons().size(), 3);

    // The bar's New makes an appointment at 9:00 of the anchor's day.
    container->actionBar()->buttons().first()->click();
    // No runPending() comes before this: the button creates its record directly, while a drag on
    // the grid queues it.
    ASSERT_EQ(session->count(Query(QStringLiteral("Event"))), 1);
    EXPECT_EQ(planner->controller().appointments().first().from, at(2024, 4, 3, 9));
}

TEST_F(CalendarViewTest, PicturesOfEveryView)
{
    start();
    diary();
    FormObject object = calendarObject();
    object.settings.calendarViews = CalendarViewKind::allCases();
    object.settings.calendarLane = QStringLiteral("room");
    object.settings.calendarFirstHour = 7;
    object.settings.calendarLastHour = 20;
    object.settings.calendarOfficeFrom = 8;
    object.settings.calendarOfficeTo = 18;
    object.settings.rowActions = RowAction::standard();
    const auto planner = show(object, CalendarViewKind::week, at(2024, 3, 26));
    // Indexes 1 and 2 are the design review and the customer call, whether counted by entry or by
    // start time. The two overlap on Tuesday morning.
    planner->controller().select(planner->controller().appointments().at(1).id);
    planner->controller().markAsProblem(planner->controller().appointments().at(2).record, QStringLiteral("Clash"));
    for (const auto &[view, anchor] : {std::pair{CalendarViewKind(CalendarViewKind::week), at(2024, 3, 26)},
                                       std::pair{CalendarViewKind(CalendarViewKind::month), at(2024, 3, 26)},
                                       std::pair{CalendarViewKind(CalendarViewKind::day), at(2024, 3, 26)},
                                       std::pair{CalendarViewKind(CalendarViewKind::agenda), at(2024, 3, 25)},
                                       std::pair{CalendarViewKind(CalendarViewKind::lanes), at(2024, 3, 26)}}) {
        planner->controller().view = view;
        planner->controller().anchor = anchor;
        // View and anchor are assigned directly, so this call has to follow both. Between the two
        // it would work with the new view and the old anchor.
        planner->controller().rangeChanged();
        if (view == CalendarViewKind::day)
            planner->container()->scrollIntoView(at(2024, 3, 26, 8));
        EXPECT_FALSE(planner->container()->heading()->text().isEmpty());
        saveImage(*planner, QStringLiteral("calendar-") + view.rawValue());
        EXPECT_FALSE(grid(*planner)->chips().isEmpty()) << view.rawValue().toStdString();
    }

    // A calendar that cannot load says why instead of showing an empty week.
    FormObject broken = calendarObject();
    broken.settings.calendarFrom = QStringLiteral("startsAt");
    const auto failing = show(broken, CalendarViewKind::week, at(2024, 3, 26));
    saveImage(*failing, QStringLiteral("calendar-problem"));
    // diary() has filled the session, so an empty grid comes from the failed load and not from a
    // lack of records.
    EXPECT_TRUE(grid(*failing)->chips().isEmpty());
    ASSERT_TRUE(failing->controller().problem());
}

// menu() hands over a menu made for the given point, or null where it has none to offer, and the
// caller owns it. Asking on a chip also selects that appointment.
TEST_F(CalendarViewTest, TheContextMenuOffersWhatThePointAllows)
{
    start();
    event(QStringLiteral("Meeting"), at(2024, 3, 26, 10), at(2024, 3, 26, 11));
    const auto planner = show(calendarObject(), CalendarViewKind::week, at(2024, 3, 27));
    CalendarGridView *view = grid(*planner);
    view->grab();
    const std::unique_ptr<QMenu> onChip(view->menu(view->chips().first().rect.center()));
    ASSERT_TRUE(onChip);
    QStringList titles;
    for (QAction *action : onChip->actions())
        titles.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Open"), QStringLiteral("Duplicate"), QStringLiteral("-"),
                                   QStringLiteral("Delete")}));
    EXPECT_TRUE(planner->controller().selectedID());

    const std::unique_ptr<QMenu> onEmpty(view->menu(pointAt(*planner, 4, at(2024, 3, 29, 15))));
    ASSERT_TRUE(onEmpty);
    onEmpty->actions().first()->trigger();
    fakes.mainLoop->runPending();
    EXPECT_EQ(session->count(Query(QStringLiteral("Event"))), 2);

    // No rangeChanged() follows this assignment: menu() goes by the view as it stands at the call.
    planner->controller().view = CalendarViewKind::agenda;
    EXPECT_EQ(view->menu(QPointF(100, 100)), nullptr);
}
