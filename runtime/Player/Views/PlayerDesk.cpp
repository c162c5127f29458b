#include "Player/Views/PlayerDesk.h"

#include "Forms/Views/FormWindows/ProgressPanelWindow.h"
#include "Forms/Views/FormWindows/WidgetApplicationDialogs.h"
#include "Forms/Views/FormWindows/WidgetMigrationQuestion.h"
#include "Forms/Views/FormWindows/WidgetWindowSystem.h"
#include "Player/Views/WidgetAuxiliaryWindows.h"

#include <QCoreApplication>

namespace brevastol {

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
    return desk;
}

} // namespace brevastol
