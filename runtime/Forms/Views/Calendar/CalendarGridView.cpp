/*
 * Turns mouse, keyboard, drop and menu input on the calendar grid into calls on its controller. A
 * press finds what lies under the pointer from the rectangles of the last paint and starts a drag,
 * moves only change the preview span, and the release clears that state before anything is
 * written. Creating and opening appointments are posted to the main loop and run after the current
 * event, if the controller still exists. The view also runs the half-second animation that carries
 * moved appointments to their new places.
 */
#include "Forms/Views/Calendar/CalendarGridView.h"

#include "Data/DatabaseSession.h"
#include "Data/RecordPasteboard.h"
#include "Forms/Application/ApplicationRuntime.h"
#include "Forms/FormWindows/FormInstance.h"
#include "Forms/Application/MainLoop.h"
#include "Support/RuntimeText.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QToolTip>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace brevastol {

namespace {

// Concerns the hovering pointer: over a chip no higher than this the open hand shows right down to
// its lower edge.
constexpr double resizeCursorMinimumHeight = 12;

} // namespace

CalendarGridView::CalendarGridView(std::shared_ptr<CalendarController> controller, QWidget *parent)
    : QWidget(parent), m_controller(std::move(controller))
{
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, move events would come only while a button is held, and the cursor could
    // not follow the chips under a hovering pointer.
    setMouseTracking(true);
    setAcceptDrops(true);
    setAutoFillBackground(false);
    m_arrivalTimer.setInterval(1000 / 60);
    connect(&m_arrivalTimer, &QTimer::timeout, this, [this] {
        const double elapsed = double(m_arrivalClock.elapsed()) / 1000.0;
        // The animation lasts half a second and slows towards its end: after 0.25 seconds the
        // progress is 1 - 0.5³, or 0.875. Clearing the list of moved appointments is what ends it.
        // With that list empty the paint code no longer looks at the progress, which can go back
        // to 0 for the next run.
        if (2 * elapsed >= 1) {
            m_arrivalTimer.stop();
            m_arrival = 0;
            m_controller->movedElsewhere.clear();
        } else {
            m_arrival = 1 - std::pow(1 - 2 * elapsed, 3);
        }
        update();
    });
}

CalendarGridGeometry CalendarGridView::geometry() const
{
    // Uses the all-day band height measured by the last paint, so positions are read against the
    // grid as it stands on the screen.
    return m_controller->geometry(QSizeF(size()), m_allDayHeight);
}

double CalendarGridView::wantedHeight() const
{
    // The sentence that says why nothing shows stands in the middle of what can be seen,
    // not half-way down a day of hours.
    if (m_controller->problem())
        return 0;
    return geometry().wantedHeight(m_controller->appointments().size());
}

double CalendarGridView::offset(const QDateTime &date) const
{
    return geometry().y(date);
}

void CalendarGridView::animateArrivals()
{
    // Also restarts an animation that is still running. The progress is 0 before the first tick,
    // so the next paint shows the chips at their old places and not for an instant at the new
    // ones.
    m_arrivalTimer.stop();
    m_arrival = 0;
    m_arrivalClock.start();
    m_arrivalTimer.start();
    update();
}

std::optional<QDateTime> CalendarGridView::time(const QPointF &point) const
{
    return geometry().time(point);
}

std::optional<QDateTime> CalendarGridView::rawTime(const QPointF &point) const
{
    return geometry().rawTime(point);
}

std::optional<QString> CalendarGridView::lane(const QPointF &point) const
{
    if (m_controller->view != CalendarViewKind::lanes)
        return std::nullopt;
    const QStringList lanes = m_controller->lanes();
    CalendarGridGeometry grid = geometry();
    // The lane count comes from the same list that is indexed below, so the index and the list
    // have to agree. A point outside the lanes gives no name.
    grid.laneCount = lanes.size();
    const auto index = grid.laneIndex(point);
    if (!index)
        return std::nullopt;
    return lanes.at(*index);
}

std::optional<QUuid> CalendarGridView::chip(const QPointF &point) const
{
    // Searches from the end because later chips were painted over earlier ones, so the topmost one
    // wins where they overlap. All-day bars come after the timed chips.
    for (auto it = m_chips.crbegin(); it != m_chips.crend(); ++it) {
        if (it->rect.contains(point))
            return it->id;
    }
    for (auto it = m_allDayChips.crbegin(); it != m_allDayChips.crend(); ++it) {
        if (it->rect.contains(point))
            return it->id;
    }
    return std::nullopt;
}

std::optional<QColor> CalendarGridView::colorFromHex(const QString &text)
{
    QString digits = text;
    if (digits.startsWith(QLatin1Char('#')))
        digits.remove(0, 1);
    // Only six digits will do, with or without the leading sign, so a short form such as "#FFF"
    // gives nothing. "#3366CC" becomes 51, 102 and 204. drawChip uses the accent colour when there
    // is no result.
    if (digits.size() != 6)
        return std::nullopt;
    bool ok = false;
    const uint value = digits.toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    return QColor::fromRgb((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
}

QDateTime CalendarGridView::defaultEnd(const QDateTime &start) const
{
    return start.addSecs(m_controller->defaultMinutes() * 60);
}

// Runs the work once the current handler has returned. The posted call holds the controller weakly
// and is dropped if that has gone by then. It does not keep this view alive either, so the work
// should capture values and use the controller it is given, never the view.
void CalendarGridView::afterThisEvent(std::function<void(CalendarController &)> work)
{
    const std::weak_ptr<CalendarController> controller = m_controller;
    m_controller->runtime().windowSystem().mainLoop->post([controller, work = std::move(work)] {
        if (const auto alive = controller.lock())
            work(*alive);
    });
}

// A problem a script marked on an appointment shows as its tool tip.
bool CalendarGridView::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const auto hit = chip(help->pos());
        // Without a chip under the pointer the result is the end position, so one comparison
        // covers both an empty spot and an appointment without a problem.
        const auto problem = hit ? m_controller->problems().constFind(*hit) : m_controller->problems().constEnd();
        if (problem != m_controller->problems().constEnd())
            QToolTip::showText(help->globalPos(), *problem, this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

// --- Cursors

void CalendarGridView::setDragCursor(Qt::CursorShape shape)
{
    setCursor(shape);
    // While this is set updateHoverCursor does nothing, so the drag keeps its cursor whatever
    // chips it passes over.
    m_pushedCursor = true;
}

void CalendarGridView::releaseDragCursor()
{
    // Takes away only a cursor that a drag has set, and leaves a hover cursor alone.
    if (m_pushedCursor)
        unsetCursor();
    m_pushedCursor = false;
}

// Qt has no cursor rectangles: the cursor follows the chips under the hovering pointer.
void CalendarGridView::updateHoverCursor(const QPointF &point)
{
    if (m_pushedCursor)
        return;
    const CalendarViewKind view = m_controller->view;
    if (view != CalendarViewKind::agenda) {
        for (auto it = m_chips.crbegin(); it != m_chips.crend(); ++it) {
            if (!it->rect.contains(point))
                continue;
            // The lower strip of a chip is the handle for its end time. The month has no handle
            // because its bars stand for whole days.
            const bool handle = view != CalendarViewKind::month && it->rect.height() > resizeCursorMinimumHeight
                && point.y() > it->rect.bottom() - CalendarGridGeometry::handleHeight;
            setCursor(handle ? Qt::SizeVerCursor : Qt::OpenHandCursor);
            return;
        }
    }
    unsetCursor();
}

// --- Mouse

void CalendarGridView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    press(event->position(), false);
}

void CalendarGridView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    // Qt delivers the first press and its release before the double click, so the single-click
    // path has already run once for this spot.
    press(event->position(), true);
}

void CalendarGridView::press(const QPointF &point, bool doubleClick)
{
    // The grid has to hold the focus for the arrow, Return and Delete keys to reach it after a
    // click.
    setFocus(Qt::MouseFocusReason);
    for (const MoreLink &more : std::as_const(m_monthMore)) {
        if (more.rect.contains(point)) {
            m_controller->showDay(geometry().dayStart(more.day));
            return;
        }
    }
    const auto hit = chip(point);
    // A press on an empty spot clears the selection. A double click there creates an appointment
    // of the default length, and a single press begins to draw out a span.
    if (!hit) {
        m_controller->select(std::nullopt);
        const auto start = time(point);
        if (doubleClick) {
            if (start && m_controller->isEditable()) {
                const QDateTime end = defaultEnd(*start);
                const auto where = lane(point);
                afterThisEvent([start = *start, end, where](CalendarController &controller) {
                    controller.createAppointment(start, end, where);
                });
            }
            return;
        }
        // A calendar that cannot write its start field draws out nothing it cannot keep.
        if (start && m_controller->view != CalendarViewKind::agenda && m_controller->isEditable()) {
            // Start and end are the same until the pointer moves. Released like that, the span is
            // under a minute long and creates nothing.
            m_drag = Creating{*start, *start};
            m_dragPreview = Span{*start, *start};
            setDragCursor(Qt::CrossCursor);
            update();
        }
        return;
    }
    if (doubleClick) {
        // With the drag and its preview gone, the release that follows the double click finds
        // nothing to write.
        m_drag = std::monostate();
        m_dragPreview.reset();
        releaseDragCursor();
        afterThisEvent([id = *hit](CalendarController &controller) { controller.doubleClicked(id); });
        update();
        return;
    }
    // The click is reported before the appointment is looked up, so the lookup sees whatever the
    // click brought about. If the appointment is not there any more, the press ends here.
    m_controller->clicked(*hit);
    const CalendarAppointment *appointment = m_controller->appointment(*hit);
    if (!appointment)
        return;
    const Span span{appointment->from, appointment->to};
    // In a calendar that cannot be edited an appointment can be clicked and opened but not
    // dragged.
    if (!m_controller->isEditable())
        return;
    const auto first = std::find_if(m_chips.cbegin(), m_chips.cend(), [&](const Chip &c) { return c.id == *hit; });
    // A press in the lower strip changes the end, and one anywhere else moves the whole. All-day
    // bars are kept in the other list, so an id found only there turns into a move.
    if (first != m_chips.cend() && point.y() > first->rect.bottom() - CalendarGridGeometry::handleHeight
        && m_controller->view != CalendarViewKind::month) {
        m_drag = Resizing{*hit};
        setDragCursor(Qt::SizeVerCursor);
    } else {
        m_drag = Moving{*hit, point.y(), point};
        setDragCursor(Qt::ClosedHandCursor);
    }
    // The preview begins as the appointment's own times. A release without movement therefore
    // matches what is stored, and the comparisons in the release handler skip the write.
    m_dragPreview = span;
    update();
}

void CalendarGridView::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF point = event->position();
    if (!(event->buttons() & Qt::LeftButton)) {
        updateHoverCursor(point);
        return;
    }
    auto target = time(point);
    // Where the pointer has no time the preview stays at its last valid span, and that is what a
    // release would use.
    if (!target)
        return;
    // Holding Alt takes the time from rawTime instead, where there is one.
    if (event->modifiers() & Qt::AltModifier) {
        if (const auto raw = rawTime(point))
            target = raw;
    }
    bool changed = false;
    if (const auto *moving = std::get_if<Moving>(&m_drag)) {
        const CalendarAppointment *appointment = m_controller->appointment(moving->id);
        const auto origin = time(moving->origin);
        if (appointment && origin) {
            // The shift is measured from where the drag began and applied to the stored times, so
            // it does not add up from one move to the next. Grabbed at 10:15 and held at 11:45, an
            // appointment from 10:00 to 11:00 previews as 11:30 to 12:30.
            const qint64 shift = origin->msecsTo(*target);
            m_dragPreview = Span{appointment->from.addMSecs(shift), appointment->to.addMSecs(shift)};
            changed = true;
        }
    } else if (const auto *resizing = std::get_if<Resizing>(&m_drag)) {
        if (const CalendarAppointment *appointment = m_controller->appointment(resizing->id)) {
            // The end stays at least five minutes after the start. Pulled above its start at 9:00,
            // the appointment previews as ending at 9:05.
            m_dragPreview = Span{appointment->from, std::max(*target, appointment->from.addSecs(300))};
            changed = true;
        }
    } else if (auto *creating = std::get_if<Creating>(&m_drag)) {
        // The starting point stays fixed and the end may come before it when drawing upwards. The
        // preview puts the two in order, so its start is never later than its end.
        creating->to = *target;
        m_dragPreview = Span{std::min(creating->from, *target), std::max(creating->from, *target)};
        changed = true;
    }
    if (changed)
        update();
}

void CalendarGridView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // Copies are taken first, because the members are cleared before the repaint and the writes
    // below still need the values.
    const Drag drag = m_drag;
    const std::optional<Span> preview = m_dragPreview;
    releaseDragCursor();
    m_drag = std::monostate();
    m_dragPreview.reset();
    // The preview disappears before anything is written.
    repaint();
    updateHoverCursor(event->position());
    if (!preview)
        return;
    if (const auto *creating = std::get_if<Creating>(&drag)) {
        // The length counts in either direction, so a span drawn upwards is valid too. Under a
        // minute it was a click and creates nothing.
        if (std::llabs(creating->from.secsTo(creating->to)) >= 60) {
            const auto where = lane(event->position());
            afterThisEvent([span = *preview, where](CalendarController &controller) {
                controller.createAppointment(span.from, span.to, where);
            });
        }
    } else if (const auto *resizing = std::get_if<Resizing>(&drag)) {
        // Looked up again, since the appointment may have gone or changed during the drag. An
        // unchanged end is not written.
        const CalendarAppointment *appointment = m_controller->appointment(resizing->id);
        if (appointment && appointment->to != preview->to)
            m_controller->move(resizing->id, preview->from, preview->to, QStringLiteral("resized"));
    } else if (const auto *moving = std::get_if<Moving>(&drag)) {
        // What matters is whether Control is held at the release, so the choice between moving and
        // copying stays open during the drag.
        if (event->modifiers() & Qt::ControlModifier) {
            m_controller->copy(moving->id, preview->from, preview->to);
        } else {
            const CalendarAppointment *appointment = m_controller->appointment(moving->id);
            // An unchanged start is not written, which keeps a plain click from counting as a
            // move.
            if (appointment && appointment->from != preview->from)
                m_controller->move(moving->id, preview->from, preview->to, QStringLiteral("moved"));
        }
    }
}

// --- Keys

void CalendarGridView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The selection is read when the posted work runs, and with nothing selected nothing is
        // opened.
        afterThisEvent([](CalendarController &controller) {
            if (const auto selected = controller.selectedID())
                controller.doubleClicked(*selected);
        });
        break;
    case Qt::Key_Backspace:
    case Qt::Key_Delete: m_controller->deleteSelected(); break;
    case Qt::Key_Left: m_controller->step(-1); break;
    case Qt::Key_Right: m_controller->step(1); break;
    case Qt::Key_Down: m_controller->stepSelection(1); break;
    case Qt::Key_Up: m_controller->stepSelection(-1); break;
    // Returns without accepting, so keys the grid does not use stay available to its parents.
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

// --- Records dragged in

bool CalendarGridView::dropsArePossible() const
{
    // A drop has no effect of its own here: it is offered only if the object has a script for it,
    // sends events and is not inert.
    const CalendarController &controller = *m_controller;
    return controller.dispatchesEvents() && !controller.isInert
        && controller.runtime().hasScript(FormEvent::onDropped, controller.instance().definition().name,
                                          controller.object().name);
}

void CalendarGridView::setDropPreview(const std::optional<Span> &preview)
{
    // Move events come in quick succession during a drag, and the comparison saves a repaint for
    // each one that changes nothing.
    if (preview == m_dropPreview)
        return;
    m_dropPreview = preview;
    update();
}

void CalendarGridView::dragEnterEvent(QDragEnterEvent *event)
{
    // Entering and moving share one decision, so both accept or refuse by the same rules.
    dragMoveEvent(event);
}

void CalendarGridView::dragMoveEvent(QDragMoveEvent *event)
{
    if (dropsArePossible() && RecordPasteboard::parse(RecordPasteboard::text(*event->mimeData()))) {
        if (const auto start = time(event->position())) {
            // The preview shows the default length, the same as an appointment created by a double
            // click.
            setDropPreview(Span{*start, defaultEnd(*start)});
            event->setDropAction(Qt::CopyAction);
            event->accept();
            return;
        }
    }
    // Reached by foreign data as well as by points without a time. The old preview has to go, or
    // it would promise a drop that is refused.
    setDropPreview(std::nullopt);
    event->ignore();
}

void CalendarGridView::dragLeaveEvent(QDragLeaveEvent *)
{
    setDropPreview(std::nullopt);
}

void CalendarGridView::dropEvent(QDropEvent *event)
{
    const QPointF point = event->position();
    const RecordPointer record = dropsArePossible()
        ? RecordPasteboard::record(*event->mimeData(), m_controller->runtime().session())
        : RecordPointer();
    // The time is worked out and the preview removed before the script is called, so the box does
    // not stay on screen while it runs.
    const auto start = time(point);
    setDropPreview(std::nullopt);
    if (!record || !start) {
        event->ignore();
        return;
    }
    m_controller->dropped(record, *start, lane(point));
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

// --- Context menu

QMenu *CalendarGridView::menu(const QPointF &point)
{
    if (m_controller->isInert || m_controller->view == CalendarViewKind::agenda)
        return nullptr;
    auto *menu = new QMenu(this);
    if (const auto hit = chip(point)) {
        // The chip is selected first, because the actions work on the selection at the time they
        // are chosen.
        m_controller->select(*hit);
        menu->addAction(T(QStringLiteral("Open")), this, [this] {
            afterThisEvent([](CalendarController &controller) {
                if (const auto selected = controller.selectedID())
                    controller.doubleClicked(*selected);
            });
        });
        QAction *duplicate = menu->addAction(T(QStringLiteral("Duplicate")), this, [this] {
            // The appointment is looked up when the action is chosen, and nothing happens if it
            // has gone by then. The duplicate gets the same times as the original.
            const auto selected = m_controller->selectedID();
            const CalendarAppointment *appointment = selected ? m_controller->appointment(*selected) : nullptr;
            if (appointment)
                m_controller->copy(appointment->id, appointment->from, appointment->to);
        });
        duplicate->setEnabled(m_controller->isEditable());
        menu->addSeparator();
        menu->addAction(T(QStringLiteral("Delete")), this, [this] {
            afterThisEvent([](CalendarController &controller) { controller.deleteSelected(); });
        });
    } else if (const auto start = time(point); start && m_controller->isEditable()) {
        // Time and lane are remembered here because the pointer is over the menu, no longer over
        // the chosen spot, when the action runs.
        m_menuTime = *start;
        m_menuLane = lane(point);
        menu->addAction(T(QStringLiteral("New Appointment Here")), this, [this] {
            if (!m_menuTime)
                return;
            const QDateTime from = *m_menuTime;
            const QDateTime to = defaultEnd(from);
            afterThisEvent([from, to, where = m_menuLane](CalendarController &controller) {
                controller.createAppointment(from, to, where);
            });
        });
    }
    // A menu without entries is deleted at once. As a child of the grid it would otherwise stay in
    // memory as long as the grid does.
    if (menu->actions().isEmpty()) {
        delete menu;
        return nullptr;
    }
    return menu;
}

void CalendarGridView::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *shown = menu(event->pos());
    if (!shown)
        return;
    // popup returns while the menu is still open, so the menu has to delete itself when it closes.
    shown->setAttribute(Qt::WA_DeleteOnClose);
    shown->popup(event->globalPos());
}

} // namespace brevastol

#include "moc_CalendarGridView.cpp"
