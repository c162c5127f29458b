/*
 * Opens, finds and closes the single report manager window. All controllers share one static
 * guarded pointer, which empties itself when the window is deleted, and every method goes through
 * current, so a hidden window counts as none.
 */
#include "Forms/Views/FormWindows/ReportWindowController.h"

#include "Forms/Application/ApplicationRuntime.h"
#include "Reports/Views/ReportManagerView.h"
#include "Reports/ReportManager.h"

#include <QApplication>
#include <QScreen>

namespace brevastol {

namespace {

// One window for the whole process, whichever controller opened it.
QPointer<ReportManagerView> &openWindow()
{
    static QPointer<ReportManagerView> window;
    return window;
}

} // namespace

ReportManagerView *ReportWindowController::current()
{
    // A closed window is deleted a moment later; until then it counts as gone.
    ReportManagerView *window = openWindow().data();
    return window && window->isVisible() ? window : nullptr;
}

bool ReportWindowController::isManagerOpen() const
{
    return current() != nullptr;
}

void ReportWindowController::closeManager()
{
    if (ReportManagerView *window = current())
        window->close();
    openWindow().clear();
}

void ReportWindowController::showManager(ApplicationRuntime &runtime, const std::optional<ReportContext> &context,
                                         const std::optional<QString> &editing)
{
    if (ReportManagerView *window = current()) {
        window->raise();
        window->activateWindow();
        // The context and editing of this call are not applied to the window already open.
        return;
    }
    ReportManager::Environment environment{&runtime.reports(), runtime.sharedSession(), runtime.reportAssets(),
                                           runtime.styles, runtime.lifetime()};
    auto *manager = new ReportManager(std::move(environment), context, editing);
    auto *window = new ReportManagerView(manager, runtime.assets().keys());
    // The view needs the manager to be built, so the manager comes first and is handed to the
    // window afterwards; closing the window then deletes both.
    manager->setParent(window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(manager->windowTitle());
    window->resize(1000, 680);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        // Half of the 1000 by 680 set above, so the two must change together. A free area of 1920
        // by 1040 at the origin has its centre at 959, 519 and puts the window at 459, 179.
        window->move(available.center() - QPoint(500, 340));
    }
    openWindow() = window;
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace brevastol
