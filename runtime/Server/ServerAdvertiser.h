#pragma once

#include "Wire/Discovery/ServerDiscovery.h"
#include "Wire/Discovery/ServicePublisher.h"

#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>

namespace brevastol {

class BrevastolError;

// Announces a server on the local network: a service of the discovery service type,
// named by the advertisement's display name, with the advertisement as its TXT record.
// When another service already has the name it renames itself ("Office #2") and tries
// again. Lives on the thread that made it, which must run an event loop; withdraws the
// service when it is destroyed.
class ServerAdvertiser {
public:
    // Without a publisher the service is registered through Avahi.
    ServerAdvertiser(ServerDiscovery::Advertisement advertisement, quint16 port,
                     std::unique_ptr<ServicePublisher> publisher = {});
    ~ServerAdvertiser();
    ServerAdvertiser(const ServerAdvertiser &) = delete;
    ServerAdvertiser &operator=(const ServerAdvertiser &) = delete;

    // The name under which the service is now registered, after any renaming.
    std::function<void(const QString &)> registered;
    // The server is not (or no longer) findable; clients can still type its address.
    std::function<void(const BrevastolError &)> failed;

    void start();
    void stop();

    // The name being registered, or last registered; empty before start().
    const QString &serviceName() const { return m_name; }
    const ServerDiscovery::Advertisement &advertisement() const { return m_advertisement; }
    quint16 port() const { return m_port; }

private:
    void publish();

    ServerDiscovery::Advertisement m_advertisement;
    quint16 m_port = 0;
    std::unique_ptr<ServicePublisher> m_publisher;
    QString m_name;
    TxtRecord m_txt;
    bool m_running = false;
    // Carries failures found in start() to the thread's next turn, like every other event.
    std::unique_ptr<QObject> m_context;
};

} // namespace brevastol
