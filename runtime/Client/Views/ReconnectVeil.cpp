/*
 * Places a floating panel over the application while the connection is away and takes it down
 * again. The panel pointer is the whole state: set means shown, null means the next show() picks a
 * window, builds a panel and centres it. The position is worked out once, so the panel does not
 * follow a window moved later.
 */
#include "Client/Views/ReconnectVeil.h"

#include "Client/Views/ReconnectVeilView.h"

#include <QApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

namespace brevastol {

ReconnectVeil::ReconnectVeil(std::optional<QImage> serverIcon) : m_serverIcon(std::move(serverIcon)) {}

ReconnectVeil::~ReconnectVeil()
{
    hide();
}

void ReconnectVeil::show()
{
    // The pointer is a QPointer and becomes null by itself when the panel is closed and deleted,
    // so a later show() is not blocked by it.
    if (m_panel)
        return;
    // The window with the keyboard, else the first ordinary window on screen; never a panel.
    const auto ordinary = [](const QWidget *window) {
        const Qt::WindowType type = window->windowType();
        return window->isVisible() && type != Qt::Tool && type != Qt::Popup && type != Qt::ToolTip
               && type != Qt::SplashScreen;
    };
    QWidget *over = QApplication::activeWindow();
    if (over && !ordinary(over))
        over = nullptr;
    if (!over) {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (ordinary(window)) {
                over = window;
                break;
            }
        }
    }
    auto *panel = new ReconnectVeilView(m_serverIcon);
    panel->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    // Ordered front, never made the active window: the application's window keeps the keyboard.
    panel->setAttribute(Qt::WA_ShowWithoutActivating);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    QPoint centre;
    if (over) {
        centre = over->frameGeometry().center();
    } else if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        centre = screen->availableGeometry().center();
    }
    QRect placed(QPoint(), QSize(ReconnectVeilView::contentWidth, ReconnectVeilView::contentHeight));
    placed.moveCenter(centre);
    // For a centre of (500, 400) the 380 by 210 panel gets its top left corner at (311, 296).
    panel->move(placed.topLeft());
    panel->show();
    panel->raise();
    m_panel = panel;
}

void ReconnectVeil::hide()
{
    if (!m_panel)
        return;
    m_panel->hide();
    m_panel->deleteLater();
    // Cleared at once, though the deletion waits for the event loop; otherwise a show() in between
    // would find the old panel and return.
    m_panel = nullptr;
}

} // namespace brevastol
