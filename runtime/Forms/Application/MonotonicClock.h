#pragma once

#include <chrono>

namespace brevastol {

// Seconds on a clock that never goes back: the default clock of whatever measures gaps
// between moments of a run (the progress dialog's throttle, the gap between sounds).
inline double monotonicSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace brevastol
