#include "preferences/WindowFrameGuard.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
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
    // The frame is the window with the title bar and borders the window manager adds; the
    // widget's own geometry leaves them out, so they come off the corrected frame again.
    const QRect inner = m_window->geometry();
    const QMargins margins = m_window->windowHandle() ? m_window->windowHandle()->frameMargins() : QMargins();
    const QRectF frame(inner.marginsAdded(margins));
    const QRectF corrected = correctedFrame(frame, screens);
    if (corrected == frame)
        return;
    const QSize size(std::max(0, qRound(corrected.width()) - margins.left() - margins.right()),
                     std::max(0, qRound(corrected.height()) - margins.top() - margins.bottom()));
    if (size != inner.size())
        m_window->resize(size);
    if (QGuiApplication::platformName() != QLatin1String("wayland") && corrected.topLeft() != frame.topLeft())
        m_window->move(corrected.topLeft().toPoint());
}

} // namespace brevastol
