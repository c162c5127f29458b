#pragma once

#include "Reports/ReportContext.h"

#include <QString>
#include <optional>

namespace brevastol {

class ApplicationRuntime;

// The report manager window of a running application: at most one per process. The
// widget layer shows the real one; tests fake it; a program without windows has none.
// Main thread only.
class ReportWindows {
public:
    virtual ~ReportWindows() = default;

    // Opens the manager over the context's records (none: each report's own table) with
    // the named report chosen. When the window is already open it only comes to the
    // front: the new context and name are not applied.
    virtual void showManager(ApplicationRuntime &runtime, const std::optional<ReportContext> &context,
                             const std::optional<QString> &editing) = 0;
    virtual bool isManagerOpen() const = 0;
    virtual void closeManager() = 0;
};

} // namespace brevastol
