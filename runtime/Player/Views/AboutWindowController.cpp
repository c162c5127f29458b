/*
 * Makes the about window at the first show() and afterwards only hides and shows it. All methods
 * go through m_window, a QPointer that turns null when the widget is destroyed, and then show()
 * builds a new one.
 */
#include "Player/Views/AboutWindowController.h"

#include "Player/Views/AboutWindowContent.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

namespace brevastol {

AboutWindowController::AboutWindowController() = default;

AboutWindowController::~AboutWindowController()
{
    // The window has no parent, so nothing else deletes it; a null pointer here is harmless.
    delete m_window.data();
}

bool AboutWindowController::isOpen() const
{
    return m_window && m_window->isVisible();
}

void AboutWindowController::close()
{
    if (m_window)
        m_window->hide();
}

void AboutWindowController::show(const AboutDetails &details)
{
    if (!m_window) {
        // A title bar with only a close button: it can be neither minimised nor resized.
        auto *window = new QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                                | Qt::WindowCloseButtonHint);
        window->setObjectName(QStringLiteral("aboutWindow"));
        auto *layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        // Ties the window's size to its content, so the user cannot resize it.
        layout->setSizeConstraint(QLayout::SetFixedSize);
        layout->addWidget(new AboutWindowContent(details, window));
        // The centring below needs the final width and height, so the size is settled first.
        window->adjustSize();
        if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            const QRect available = screen->availableGeometry();
            window->move(available.center() - QPoint(window->width() / 2, window->height() / 2));
        }
        m_window = window;
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

} // namespace brevastol
