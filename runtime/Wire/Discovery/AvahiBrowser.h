#pragma once

#include "Wire/Discovery/ServiceBrowser.h"

#include <memory>

namespace brevastol {

// Browses through the Avahi daemon, resolving each service it sees to its host,
// addresses, port and TXT record. A service seen on several interfaces or over both IP
// versions is one result with all its addresses. When the daemon is not there, or goes
// away, the result set is empty until it is back.
class AvahiBrowser : public ServiceBrowser {
public:
    AvahiBrowser();
    ~AvahiBrowser() override;

    void start(const QString &serviceType, ResultsChanged resultsChanged) override;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace brevastol
