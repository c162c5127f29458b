#pragma once

#include "Wire/Discovery/ServicePublisher.h"

#include <memory>

namespace brevastol {

// Registers a service through the Avahi daemon. When the daemon is not running it says
// so through failed() and registers the service as soon as the daemon appears; a
// restarted daemon gets the service again.
class AvahiPublisher : public ServicePublisher {
public:
    AvahiPublisher();
    ~AvahiPublisher() override;

    void publish(const QString &name, const QString &type, quint16 port, const TxtRecord &txt) override;
    void withdraw() override;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace brevastol
