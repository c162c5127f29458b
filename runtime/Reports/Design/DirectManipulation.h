#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <optional>

namespace brevastol {

// The pointer handling every design canvas gives its objects: a press that moves
// no more than `dragThreshold` points is a click (two within 0.4 seconds are a
// double click), anything further is a drag that reports its whole translation
// on every move. The canvas view feeds it the pointer's press, moves and release
// in the coordinates of its canvas space; this class decides which callback fires
// when and with which geometry, and holds no widget.
class DirectManipulation {
public:
    using Action = std::function<void()>;
    using PointAction = std::function<void(QPointF)>;
    using SizeAction = std::function<void(QSizeF)>;

    static constexpr qint64 doubleClickMilliseconds = 400;

    // Where an object placed at a canvas rectangle goes: exactly the rectangle's
    // size, centred on the rectangle's centre.
    struct Placement {
        QSizeF size;
        QPointF center;
        QRectF frame() const { return {center.x() - size.width() / 2, center.y() - size.height() / 2,
                                       size.width(), size.height()}; }
        bool operator==(const Placement &) const = default;
    };
    static Placement placed(const QRectF &rect);

    DirectManipulation() = default;
    DirectManipulation(QString space, Action onSelect, PointAction onSelectAt, Action onDoubleClick,
                       SizeAction onDrag, Action onDragEnded);

    QString space;
    Action onSelect;
    PointAction onSelectAt;
    Action onDoubleClick;
    SizeAction onDrag;
    Action onDragEnded;
    double dragThreshold = 3;

    bool isDragging() const { return m_isDragging; }
    // When the last single click ended, in the milliseconds of the caller's clock.
    std::optional<qint64> lastClick() const { return m_lastClick; }

    // The pointer went down: the gesture begins there.
    void pointerPressed(QPointF location);
    // The pointer moved while down.
    void pointerMoved(QPointF location);
    // The pointer came up; `timestamp` is in milliseconds of a steady clock, such
    // as the event's own time stamp.
    void pointerReleased(qint64 timestamp);

private:
    void changed(QPointF location);

    std::optional<QPointF> m_start;
    bool m_isDragging = false;
    std::optional<qint64> m_lastClick;
};

} // namespace brevastol
