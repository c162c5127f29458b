/*
 * Assembles the parts of the window system for one runtime and hands them back as shared pointers
 * in a single value.
 */
#include "Forms/Views/FormWindows/WidgetWindowSystem.h"

#include "Forms/Application/QueuedMainLoop.h"
#include "Forms/Views/FormWindows/FormWindowMenus.h"
#include "Forms/Views/FormWindows/FormWindows.h"
#include "Forms/Views/FormWindows/MultimediaSoundOutput.h"
#include "Forms/Views/FormWindows/ProgressPanelWindow.h"
#include "Forms/Views/FormWindows/ReportWindowController.h"
#include "Forms/Views/Searches/SearchWindowController.h"
#include "Forms/Views/FormWindows/TransferWindowController.h"
#include "Forms/Views/FormWindows/WidgetApplicationDialogs.h"

namespace brevastol {

WindowSystem WidgetWindowSystem::make(ApplicationRuntime &runtime, std::function<void()> requestQuit)
{
    WindowSystem system;
    // Kept in a local of its concrete type because the menus below take the same object that is
    // stored in system.windows.
    const auto windows = std::make_shared<FormWindows>(runtime);
    system.windows = windows;
    system.dialogs = std::make_shared<WidgetApplicationDialogs>();
    system.mainLoop = std::make_shared<QueuedMainLoop>(std::move(requestQuit));
    // The menus share the windows and the main loop with the system, so both must exist before
    // this line; moved above them, it would pass on an empty main loop.
    system.menus = std::make_shared<FormWindowMenus>(windows, system.mainLoop);
    system.sounds = std::make_shared<MultimediaSoundOutput>();
    system.progressPanel = std::make_shared<ProgressPanelWindow>();
    system.reportWindows = std::make_shared<ReportWindowController>();
    system.searchWindows = std::make_shared<SearchWindowController>();
    system.transferWindows = std::make_shared<TransferWindowController>();
    return system;
}

} // namespace brevastol
