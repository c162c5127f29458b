#pragma once

#include <functional>

namespace brevastol {

// The main thread's event loop, as far as a running application needs it: work that
// must wait until the current event has been handled, and the normal end of the
// application.
class MainLoop {
public:
    virtual ~MainLoop() = default;

    // Runs the work on the main thread once the current event has been handled, also
    // while a modal window or a menu is tracking.
    virtual void post(std::function<void()> work) = 0;
    // Asks the host to end the application its normal way, in which it first asks the
    // running application whether it may quit. Returns at once.
    virtual void requestQuit() = 0;
};

} // namespace brevastol
