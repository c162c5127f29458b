/*
 * Turns one press, its moves and its release into select, double-click and drag callbacks. The
 * press sets the start point that later moves are measured from, and the release clears it, so
 * moves and releases without a press do nothing. Only the time of the last single click outlives a
 * gesture.
 */
#include "Reports/Design/DirectManipulation.h"

#include <cmath>

namespace brevastol {

namespace {

template <typename Function, typename... Args>
void call(const Function &function, Args &&...arguments)
{
    // An empty std::function throws when called, so callbacks left unset are skipped here.
    if (function)
        function(std::forward<Args>(arguments)...);
}

} // namespace

DirectManipulation::Placement DirectManipulation::placed(const QRectF &rect)
{
    return {rect.size(), rect.center()};
}

DirectManipulation::DirectManipulation(QString space, Action onSelect, PointAction onSelectAt, Action onDoubleClick,
                                       SizeAction onDrag, Action onDragEnded)
    : space(std::move(space))
    , onSelect(std::move(onSelect))
    , onSelectAt(std::move(onSelectAt))
    , onDoubleClick(std::move(onDoubleClick))
    , onDrag(std::move(onDrag))
    , onDragEnded(std::move(onDragEnded))
{
}

void DirectManipulation::pointerPressed(QPointF location)
{
    m_start = location;
    // A press is already a change of the gesture, with no translation yet.
    changed(location);
}

void DirectManipulation::pointerMoved(QPointF location)
{
    if (m_start)
        changed(location);
}

void DirectManipulation::changed(QPointF location)
{
    // Needs a start point; both callers make sure of one.
    const QPointF start = *m_start;
    const QSizeF translation(location.x() - start.x(), location.y() - start.y());
    if (!m_isDragging) {
        // With the threshold at 3, a move of (2, 2) is about 2.83 long and stays a click, while
        // (3, 1) at about 3.16 starts a drag. Once dragging, this test is skipped, so moving back
        // near the start still reports.
        if (std::hypot(translation.width(), translation.height()) <= dragThreshold)
            return;
        m_isDragging = true;
        // Selection comes before the first onDrag, at the pressed point rather than the current
        // one.
        call(onSelect);
        call(onSelectAt, start);
    }
    call(onDrag, translation);
}

void DirectManipulation::pointerReleased(qint64 timestamp)
{
    if (!m_start)
        return;
    const QPointF start = *m_start;
    // State is reset before the callbacks run, so isDragging() is already false inside
    // onDragEnded.
    m_start.reset();
    if (m_isDragging) {
        // A drag is never a click and leaves the double-click timing alone.
        m_isDragging = false;
        call(onDragEnded);
        return;
    }
    // Clicks released at 1000 and 1399 make a double click; 1000 and 1400 make two single ones.
    // The first click has already selected.
    if (m_lastClick && timestamp - *m_lastClick < doubleClickMilliseconds) {
        // A third quick click starts counting afresh.
        m_lastClick.reset();
        call(onDoubleClick);
        return;
    }
    m_lastClick = timestamp;
    call(onSelect);
    call(onSelectAt, start);
}

} // namespace brevastol
