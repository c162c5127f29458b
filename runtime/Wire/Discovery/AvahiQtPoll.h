#pragma once

#include <memory>

struct AvahiPoll;

namespace brevastol {

// Runs Avahi's client library on Qt's event loop: its file watches become socket
// notifiers and its timeouts single-shot timers, on the thread that made this object.
// Everything Avahi made with it must be freed before it is destroyed.
class AvahiQtPoll {
public:
    AvahiQtPoll();
    ~AvahiQtPoll();
    AvahiQtPoll(const AvahiQtPoll &) = delete;
    AvahiQtPoll &operator=(const AvahiQtPoll &) = delete;

    const AvahiPoll *api() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace brevastol
