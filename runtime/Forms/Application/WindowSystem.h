#pragma once

#include <memory>

namespace brevastol {

class ApplicationDialogs;
class AuxiliaryWindows;
class FormWindowHost;
class MainLoop;
class MenuInstaller;
class ProgressPanel;
class ReportWindows;
class SearchWindows;
class SoundOutput;
class TransferWindows;

// Everything a running application asks of a window system, one small interface each.
// The widget layer provides the real ones, tests provide fakes, and a program without
// windows (the database server) leaves the ones it has no use for empty: without a
// window host forms open without windows, without dialogs alerts answer nothing, and
// without a main loop the application uses the queue of the Qt application object.
struct WindowSystem {
    std::shared_ptr<FormWindowHost> windows;
    std::shared_ptr<ApplicationDialogs> dialogs;
    std::shared_ptr<SoundOutput> sounds;
    std::shared_ptr<ProgressPanel> progressPanel;
    std::shared_ptr<MenuInstaller> menus;
    std::shared_ptr<AuxiliaryWindows> auxiliaryWindows;
    std::shared_ptr<MainLoop> mainLoop;
    // Without it, scripts that open the report manager are told this program cannot.
    std::shared_ptr<ReportWindows> reportWindows;
    // Without them, lists say they cannot find, sort, import or export.
    std::shared_ptr<SearchWindows> searchWindows;
    std::shared_ptr<TransferWindows> transferWindows;
};

} // namespace brevastol
