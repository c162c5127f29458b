/*
 * Sends each request to one of two controllers: the about window's when the value is about, the
 * backup window's for every other value.
 */
#include "Player/Views/WidgetAuxiliaryWindows.h"

#include <QWidget>

namespace brevastol {

bool WidgetAuxiliaryWindows::isOpen(AuxiliaryWindow window) const
{
    return window == AuxiliaryWindow::about ? m_about.isOpen() : m_backups.isOpen();
}

void WidgetAuxiliaryWindows::bringToFront(AuxiliaryWindow window)
{
    QWidget *shown = window == AuxiliaryWindow::about ? m_about.window() : m_backups.window();
    // A controller without a window has nothing to bring forward, and none is made here;
    // openAbout() and openBackups() do that.
    if (!shown)
        return;
    shown->show();
    shown->raise();
    shown->activateWindow();
}

void WidgetAuxiliaryWindows::close(AuxiliaryWindow window)
{
    if (window == AuxiliaryWindow::about)
        m_about.close();
    else
        m_backups.close();
}

void WidgetAuxiliaryWindows::openAbout(const AboutDetails &details)
{
    m_about.show(details);
}

void WidgetAuxiliaryWindows::openBackups(std::shared_ptr<BackupService> service, RestoreRequest restore)
{
    m_backups.show(std::move(service), std::move(restore));
}

} // namespace brevastol
