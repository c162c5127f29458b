#pragma once

#include "Wire/Discovery/NetworkEndpoint.h"
#include "Wire/Discovery/TxtRecord.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace brevastol {

// Browses the local network for the services of one type in the default domain. The
// system's implementation talks to Avahi; tests give a finder a browser of their own.
// A browser lives on the thread that starts it, which must run an event loop, and stops
// when it is destroyed there.
class ServiceBrowser {
public:
    struct Result {
        NetworkEndpoint endpoint;
        // None when the service's TXT record could not be read.
        std::optional<TxtRecord> txt;

        bool operator==(const Result &) const = default;
    };

    // Receives the whole current result set, on the browser's thread, every time it changes.
    using ResultsChanged = std::function<void(const QList<Result> &)>;

    virtual ~ServiceBrowser() = default;
    virtual void start(const QString &serviceType, ResultsChanged resultsChanged) = 0;
};

} // namespace brevastol
