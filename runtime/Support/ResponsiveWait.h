#pragma once

#include <chrono>
#include <memory>

namespace brevastol {

class CancelToken;

// A wait for something that finishes on another thread (the answer of a network request,
// say), with one overall deadline. On the thread of the application's event loop the wait
// runs a nested event loop, in steps of 0.05 seconds, so windows keep drawing, timers keep
// firing and a Cancel button can be pressed; elsewhere it simply blocks. Either way it
// ends when the work is finished, when the deadline has passed, or when a token in scope
// on this thread (a script's, say) or the one given is cancelled.
class ResponsiveWait {
public:
    enum class Outcome { finished, timedOut, cancelled };

    explicit ResponsiveWait(std::chrono::milliseconds limit);
    ~ResponsiveWait();
    ResponsiveWait(const ResponsiveWait &) = delete;
    ResponsiveWait &operator=(const ResponsiveWait &) = delete;

    // Any thread, also before the wait has begun; the wait ends soon after.
    void finish();
    // Runs once, on the thread that made the wait.
    Outcome wait(const std::shared_ptr<CancelToken> &token = {});

    static constexpr std::chrono::milliseconds step{50};

private:
    struct State;
    std::shared_ptr<State> m_state;
    std::chrono::steady_clock::time_point m_deadline;
};

} // namespace brevastol
