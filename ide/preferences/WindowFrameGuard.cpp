#include "preferences/WindowFrameGuard.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <algorithm>

namespace brevastol {

WindowFrameGuard *WindowFrameGuard::install(QWidget *window)
{
    return new WindowFrameGuard(window);
}

WindowFrameGuard::WindowFrameGuard(QWidget *window) : QObject(window), m_window(window)
{
    window->installEventFilter(this);
}

QRectF WindowFrameGuard::correctedFrame(const QRectF &window, const QList<QRectF> &screens)
{
    if (screens.isEmpty())
        return window;
    // QRectF, not QRect: QRect's right() and bottom() stop one pixel short of the edge.
    QRectF screen = screens.first();
    double largest = 0;
    for (const QRectF &candidate : screens) {
        const QRectF overlap = candidate.intersected(window);
        const double area = overlap.isEmpty() ? 0 : overlap.width() * overlap.height();
        if (area > largest) {
            largest = area;
            screen = candidate;
        }
    }
    const double width = std::min(window.width(), screen.width());
    const double height = std::min(window.height(), screen.height());
    const double x = std::min(screen.x() + screen.width() - width, std::max(window.x(), screen.x()));
    const double y = std::min(screen.y() + screen.height() - height, std::max(window.y(), screen.y()));
    return {x, y, width, height};
}

bool WindowFrameGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Show && !m_hasCorrected) {
        m_hasCorrected = true;
        // After this pass of the event loop, when the window manager has placed the window.
        QTimer::singleShot(0, this, [guard = QPointer<WindowFrameGuard>(this)] {
            if (guard)
                guard->correct();
        });
    }
    return QObject::eventFilter(watched, event);
}

void WindowFrameGuard::correct()
{
    if (!m_window->isVisible())
        return;
    QList<QRectF> screens;
    for (const QScreen *screen : QGuiApplication::screens())
        screens.append(QRectF(screen->availableGeometry()));
    const QRectF frame(m_window->frameGeometry());
    const QRectF corrected = correctedFrame(frame, screens);
    if (corrected == frame)
        return;
    // The frame includes the title bar and borders the window manager adds; the widget's own
    // geometry does not, so the same margins come off the corrected frame.
    const QRect inner = m_window->geometry();
    const double extraWidth = frame.width() - inner.width();
    const double extraHeight = frame.height() - inner.height();
    const QSize size(qRound(std::max(0.0, corrected.width() - extraWidth)),
                     qRound(std::max(0.0, corrected.height() - extraHeight)));
    if (size != inner.size())
        m_window->resize(size);
    if (QGuiApplication::platformName() != QLatin1String("wayland") && corrected.topLeft() != frame.topLeft())
        m_window->move(corrected.topLeft().toPoint());
}

} // namespace brevastol
