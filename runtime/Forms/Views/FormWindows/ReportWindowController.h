#pragma once

#include "Forms/Application/ReportWindows.h"

#include <QPointer>
#include <QWidget>

namespace brevastol {

class ReportManagerView;

// The report manager window of a windowed program: at most one in the process. A
// second request only brings the open window to the front; closing it drops its state.
class ReportWindowController final : public ReportWindows {
public:
    void showManager(ApplicationRuntime &runtime, const std::optional<ReportContext> &context,
                     const std::optional<QString> &editing) override;
    bool isManagerOpen() const override;
    void closeManager() override;

    // The open window's content, none while no manager window is open.
    static ReportManagerView *current();
};

} // namespace brevastol
