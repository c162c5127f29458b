#pragma once

#include "Forms/Application/WindowSystem.h"

#include <functional>

namespace brevastol {

class ApplicationRuntime;

// The window system of a program with widgets, gathered in one place so that every
// program installs the same parts: runtime.setWindowSystem(WidgetWindowSystem::make(runtime)).
namespace WidgetWindowSystem {

// Form windows with the application's menu bar in each document window, message-box
// alerts and file panels, sounds, the progress panel, the report manager, the import and
// export windows, and the application's event queue as the main loop, whose quit requests
// go to `requestQuit` (none: they do nothing). The parts must not outlive the runtime they
// were made for.
WindowSystem make(ApplicationRuntime &runtime, std::function<void()> requestQuit = {});

} // namespace WidgetWindowSystem

} // namespace brevastol
