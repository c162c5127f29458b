/*
 * Builds the backup window on demand and puts a wrapped restore callback into its content view.
 * Choosing a backup runs that wrapper, which closes the window through the controller and then
 * calls the caller's function. A token held by the controller tells the wrapper whether the
 * controller still exists.
 */
#include "Data/Views/BackupWindowController.h"

#include "Data/Views/BackupWindowContentView.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

namespace brevastol {

BackupWindowController::BackupWindowController() = default;

BackupWindowController::~BackupWindowController()
{
    // Expires the token first, so a wrapper that runs later skips close() on a destroyed
    // controller.
    m_lifetime.reset();
    close();
}

bool BackupWindowController::isOpen() const
{
    return m_window && m_window->isVisible();
}

void BackupWindowController::close()
{
    if (!m_window)
        return;
    QWidget *window = m_window;
    // Cleared before closing, so a nested close() returns at once.
    m_window = nullptr;
    window->close();
    // The content may be in the middle of the click that asked for this.
    window->deleteLater();
}

void BackupWindowController::show(std::shared_ptr<BackupService> service, BackupWindowContent::RestoreAction restore)
{
    // An existing window keeps its first service and restore callback; the arguments of this call
    // are dropped.
    if (m_window) {
        m_window->show();
        m_window->raise();
        m_window->activateWindow();
        return;
    }
    const std::weak_ptr<const void> alive = m_lifetime;
    auto wrapper = [alive, this, restore = std::move(restore)](const QString &package,
                                                               const std::optional<QString> &password) {
        if (alive.lock())
            close();
        if (restore)
            restore(package, password);
    };

    auto *window = new QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                            | Qt::WindowCloseButtonHint);
    window->setObjectName(QStringLiteral("backupWindow"));
    window->setWindowTitle(QStringLiteral("Backups"));
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new BackupWindowContentView(std::move(service), std::move(wrapper), window));
    window->setFixedSize(660, 540);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        // An available area of 1920 × 1040 at the origin has its centre at (959, 519), which puts
        // the window at (629, 249).
        window->move(available.center() - QPoint(window->width() / 2, window->height() / 2));
    }
    m_window = window;
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace brevastol
