#include "Player/Views/PlayerDesk.h"

#include "Forms/Views/FormWindows/ProgressPanelWindow.h"
#include "Forms/Views/FormWindows/WidgetApplicationDialogs.h"
#include "Forms/Views/FormWindows/WidgetMigrationQuestion.h"
#include "Forms/Views/FormWindows/WidgetWindowSystem.h"
#include "Player/Views/WidgetAuxiliaryWindows.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace brevastol {

namespace {

// The window the user was last in, kept from the focus changes: once another program
// has the focus the application's own answer is no window at all.
QPointer<QWindow> &lastActiveWindow()
{
    static QPointer<QWindow> window;
    return window;
}

void followActiveWindow()
{
    static bool following = false;
    if (following || !qApp)
        return;
    following = true;
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, qApp, [](QWindow *window) {
        if (window && window->type() != Qt::Popup && window->type() != Qt::ToolTip)
            lastActiveWindow() = window;
    });
}

void bringForward(const QString &activationToken)
{
    // A Wayland compositor lets a window take the focus with the token of the start that
    // asked for it; without one the window is still raised and marked as wanting attention.
    if (!activationToken.isEmpty())
        qputenv("XDG_ACTIVATION_TOKEN", activationToken.toUtf8());
    QWidget *chosen = QApplication::activeModalWidget();
    if (!chosen && lastActiveWindow()) {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->windowHandle() == lastActiveWindow() && widget->isVisible())
                chosen = widget;
        }
    }
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (!widget->isVisible() || !(widget->windowType() == Qt::Window || widget->windowType() == Qt::Dialog))
            continue;
        if (widget->isMinimized())
            widget->showNormal();
        if (!chosen)
            chosen = widget;
        if (widget != chosen)
            widget->raise();
    }
    if (!chosen)
        return;
    chosen->raise();
    chosen->activateWindow();
    QApplication::alert(chosen);
}

} // namespace

WindowSystem PlayerDesk::windowSystem(ApplicationRuntime &runtime, std::function<void()> requestQuit)
{
    WindowSystem system = WidgetWindowSystem::make(runtime, std::move(requestQuit));
    system.auxiliaryWindows = std::make_shared<WidgetAuxiliaryWindows>();
    return system;
}

PlayerHost::Desk PlayerDesk::make()
{
    PlayerHost::Desk desk;
    desk.dialogs = std::make_shared<WidgetApplicationDialogs>();
    desk.migration = std::make_shared<WidgetMigrationQuestion>();
    desk.progress = std::make_shared<ProgressPanelWindow>();
    desk.windowSystem = &PlayerDesk::windowSystem;
    desk.quit = [](int status) { QCoreApplication::exit(status); };
    followActiveWindow();
    desk.bringForward = &bringForward;
    return desk;
}

} // namespace brevastol
