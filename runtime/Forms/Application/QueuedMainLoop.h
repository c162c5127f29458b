#pragma once

#include "Forms/Application/MainLoop.h"

namespace brevastol {

// The main loop of a process with a Qt application object: posted work is queued on
// the application object and runs in whichever event loop turns next, nested modal
// loops included. Without an application object nothing runs. A quit request goes to
// the host's own quit handling, which asks the running application first; without one
// it does nothing.
class QueuedMainLoop : public MainLoop {
public:
    explicit QueuedMainLoop(std::function<void()> quit = {}) : m_quit(std::move(quit)) {}

    void post(std::function<void()> work) override;
    void requestQuit() override;

private:
    std::function<void()> m_quit;
};

} // namespace brevastol
