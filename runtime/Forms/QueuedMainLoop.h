#pragma once

#include "Forms/MainLoop.h"

namespace brevastol {

// The main loop of a process with a Qt application object: posted work is queued on
// the application object and runs in whichever event loop turns next, nested modal
// loops included. Without an application object nothing runs. A quit request does
// nothing: only a host that can ask the running application first may end it.
class QueuedMainLoop : public MainLoop {
public:
    void post(std::function<void()> work) override;
    void requestQuit() override;
};

} // namespace brevastol
