/*
 * Bundles the fakes so that a test scripts and inspects the same objects the application calls,
 * through pointers shared by both sides.
 */
#pragma once

#include "FakeApplicationDialogs.h"
#include "FakeAuxiliaryWindows.h"
#include "FakeFormWindowHost.h"
#include "FakeMainLoop.h"
#include "FakeMenuInstaller.h"
#include "FakeProgressPanel.h"
#include "FakeReportWindows.h"
#include "FakeSoundOutput.h"
#include "Forms/Application/WindowSystem.h"

#include <memory>

namespace brevastol::test {

// One fake of each part of the window system, for a running application under a
// QCoreApplication: runtime.setWindowSystem(fakes.windowSystem()).
struct FakeWindowSystem {
    // Each default-constructed value makes its own fakes, so logs and scripts start empty; copying
    // the struct shares them instead.
    std::shared_ptr<FakeFormWindowHost> windows = std::make_shared<FakeFormWindowHost>();
    std::shared_ptr<FakeApplicationDialogs> dialogs = std::make_shared<FakeApplicationDialogs>();
    std::shared_ptr<FakeSoundOutput> sounds = std::make_shared<FakeSoundOutput>();
    std::shared_ptr<FakeProgressPanel> progressPanel = std::make_shared<FakeProgressPanel>();
    std::shared_ptr<FakeMenuInstaller> menus = std::make_shared<FakeMenuInstaller>();
    std::shared_ptr<FakeAuxiliaryWindows> auxiliaryWindows = std::make_shared<FakeAuxiliaryWindows>();
    // Work posted here waits for runPending, even while a modal run of the fake windows spins its
    // event loop.
    std::shared_ptr<FakeMainLoop> mainLoop = std::make_shared<FakeMainLoop>();
    std::shared_ptr<FakeReportWindows> reportWindows = std::make_shared<FakeReportWindows>();

    WindowSystem windowSystem() const
    {
        // Matched by position, so the order must stay the one WindowSystem takes; repeated calls
        // hand out the same fakes.
        return {windows, dialogs, sounds, progressPanel, menus, auxiliaryWindows, mainLoop, reportWindows};
    }
};

} // namespace brevastol::test
