#pragma once

#include "Player/PlayerHost.h"

namespace brevastol {

// The desk of the player program: message-box alerts, the data-update question and
// progress panel, and for each running application the widget window system with the
// about and backup windows. Quitting ends the application's event loop.
namespace PlayerDesk {

PlayerHost::Desk make();
WindowSystem windowSystem(ApplicationRuntime &runtime, std::function<void()> requestQuit);

} // namespace PlayerDesk

} // namespace brevastol
