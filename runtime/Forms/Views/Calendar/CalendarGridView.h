#pragma once

#include "Forms/Calendar/CalendarController.h"
#include "FormModel/Calendar/CalendarGridGeometry.h"

#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <optional>
#include <variant>

class QMenu;

namespace brevastol {

struct LookColors;

// The drawing of one calendar object: a month of day cells, a time grid of one day, a
// week or one column per lane, or the agenda list, read anew from the controller at
// every paint. The mouse moves, resizes, creates and copies appointments, the keys page
// and step, records dragged in from lists go to the form's drop script, and the context
// menu opens, duplicates, deletes and creates. Every change goes through the controller.
//
// Between paints it keeps only the hit rectangles of the last paint, the drag and the
// arrival animation. Alt places a dragged time to the minute; Ctrl at release copies.
class CalendarGridView : public QWidget {
    Q_OBJECT
public:
    struct Chip {
        QUuid id;
        QRectF rect;
        bool operator==(const Chip &) const = default;
    };
    struct MoreLink {
        qint64 day = 0;
        QRectF rect;
    };
    struct Moving {
        QUuid id;
        double grabbedAt = 0;
        QPointF origin;
    };
    struct Resizing {
        QUuid id;
    };
    struct Creating {
        QDateTime from;
        QDateTime to;
    };
    using Drag = std::variant<std::monostate, Moving, Resizing, Creating>;
    using Span = CalendarController::Span;

    explicit CalendarGridView(std::shared_ptr<CalendarController> controller, QWidget *parent = nullptr);

    CalendarController &controller() const { return *m_controller; }
    CalendarGridGeometry geometry() const;
    double wantedHeight() const;
    // The height of the date's time of day in the time grid.
    double offset(const QDateTime &date) const;
    void animateArrivals();
    double arrival() const { return m_arrival; }
    bool isAnimating() const { return m_arrivalTimer.isActive(); }

    // What the last paint drew, for the mouse.
    const QList<Chip> &chips() const { return m_chips; }
    const QList<Chip> &allDayChips() const { return m_allDayChips; }
    const QList<MoreLink> &monthMore() const { return m_monthMore; }
    double allDayHeight() const { return m_allDayHeight; }
    const Drag &drag() const { return m_drag; }
    const std::optional<Span> &dragPreview() const { return m_dragPreview; }
    const std::optional<Span> &dropPreview() const { return m_dropPreview; }

    std::optional<QDateTime> time(const QPointF &point) const;
    std::optional<QDateTime> rawTime(const QPointF &point) const;
    std::optional<QString> lane(const QPointF &point) const;
    std::optional<QUuid> chip(const QPointF &point) const;
    // The context menu for a point; nothing where none is offered. The caller owns it.
    QMenu *menu(const QPointF &point);
    // A six-digit hexadecimal colour with or without "#"; nothing for anything else.
    static std::optional<QColor> colorFromHex(const QString &text);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void press(const QPointF &point, bool doubleClick);
    void updateHoverCursor(const QPointF &point);
    void setDragCursor(Qt::CursorShape shape);
    void releaseDragCursor();
    bool dropsArePossible() const;
    void setDropPreview(const std::optional<Span> &preview);
    // Runs the work once the current event has been handled.
    void afterThisEvent(std::function<void(CalendarController &)> work);
    QDateTime defaultEnd(const QDateTime &start) const;

    // Drawing.
    void drawMonth(QPainter &painter, const LookColors &colors);
    void drawTimed(QPainter &painter, const LookColors &colors);
    void drawAgenda(QPainter &painter, const LookColors &colors);
    void drawDayHeaders(QPainter &painter, const LookColors &colors, const CalendarGridGeometry &geometry);
    void drawChip(QPainter &painter, const LookColors &colors, const CalendarAppointment &appointment,
                  const QRectF &rect, bool compact, const QString &prefix);
    void drawSentence(QPainter &painter, const LookColors &colors, const QString &sentence);
    void drawEmptySentence(QPainter &painter, const LookColors &colors, double below);
    void drawGlow(QPainter &painter, const LookColors &colors, const QRectF &rect, double strength);
    void drawNowLine(QPainter &painter, const CalendarGridGeometry &geometry);
    void drawTimeBadge(QPainter &painter, const Span &span);
    QList<CalendarLayout::Item> itemsInColumn(const CalendarGridGeometry &geometry, qint64 column) const;
    std::optional<qint64> columnOfAppointment(const CalendarGridGeometry &geometry, const QUuid &id) const;

    std::shared_ptr<CalendarController> m_controller;
    QList<Chip> m_chips;
    QList<Chip> m_allDayChips;
    QList<MoreLink> m_monthMore;
    Drag m_drag;
    std::optional<Span> m_dragPreview;
    std::optional<Span> m_dropPreview;
    double m_arrival = 0;
    QTimer m_arrivalTimer;
    QElapsedTimer m_arrivalClock;
    double m_allDayHeight = 0;
    bool m_pushedCursor = false;
    std::optional<QDateTime> m_menuTime;
    std::optional<QString> m_menuLane;
};

} // namespace brevastol
