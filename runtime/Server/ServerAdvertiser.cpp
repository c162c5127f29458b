/*
 * Publishes the server's service through a ServicePublisher and passes the outcome to the
 * `registered` and `failed` callbacks. A name collision picks an alternative name and publishes
 * again, so `registered` reports the name finally used. Events count only between start and stop.
 */
#include "Server/ServerAdvertiser.h"

#include "Wire/Discovery/AvahiPublisher.h"
#include "Wire/Discovery/ServiceName.h"
#include "Support/BrevastolError.h"

#include <QObject>

namespace brevastol {

ServerAdvertiser::ServerAdvertiser(ServerDiscovery::Advertisement advertisement, quint16 port,
                                   std::unique_ptr<ServicePublisher> publisher)
    : m_advertisement(std::move(advertisement))
    , m_port(port)
    , m_publisher(publisher ? std::move(publisher) : std::make_unique<AvahiPublisher>())
    , m_context(std::make_unique<QObject>())
{
    ServicePublisher::Events events;
    events.registered = [this] {
        if (m_running && registered)
            registered(m_name);
    };
    events.collided = [this] {
        if (!m_running)
            return;
        m_name = ServiceName::alternative(m_name);
        publish();
    };
    events.failed = [this](const BrevastolError &error) {
        if (m_running && failed)
            failed(error);
    };
    m_publisher->setEvents(std::move(events));
}

ServerAdvertiser::~ServerAdvertiser()
{
    stop();
}

void ServerAdvertiser::start()
{
    if (m_running)
        return;
    m_running = true;
    m_name = ServiceName::fitted(m_advertisement.displayName);
    try {
        m_txt = m_advertisement.txtRecord();
    } catch (const BrevastolError &error) {
        // Queued, so `failed` is not called from inside start(). Destroying m_context drops the
        // pending call, and a stop() before delivery silences it. The advertiser still counts as
        // running, so start() does nothing until stop() is called.
        QMetaObject::invokeMethod(m_context.get(), [this, error] {
            if (m_running && failed)
                failed(error);
        }, Qt::QueuedConnection);
        return;
    }
    publish();
}

void ServerAdvertiser::publish()
{
    m_publisher->publish(m_name, ServerDiscovery::serviceType, m_port, m_txt);
}

void ServerAdvertiser::stop()
{
    if (!m_running)
        return;
    // Cleared before withdrawing, so that an event raised by the withdrawal is ignored and a
    // collision cannot publish again.
    m_running = false;
    m_publisher->withdraw();
}

} // namespace brevastol
