#pragma once

#include "Wire/Discovery/TxtRecord.h"

#include <QString>
#include <QtGlobal>
#include <functional>

namespace brevastol {

class BrevastolError;

// Registers one DNS-SD service in the default domain. The system's implementation talks
// to Avahi; tests use one of their own. A publisher lives on the thread that made it,
// which must run an event loop; its events arrive there, never from within publish().
class ServicePublisher {
public:
    struct Events {
        // The name given to the last publish() is registered.
        std::function<void()> registered;
        // Another service holds that name; the owner picks another and publishes again.
        std::function<void()> collided;
        // The service is not (or no longer) announced; a later registered() may follow
        // when the cause goes away, such as the service daemon coming back.
        std::function<void(const BrevastolError &)> failed;
    };

    virtual ~ServicePublisher() = default;
    void setEvents(Events events) { m_events = std::move(events); }

    // Registers the service, replacing an earlier registration of this publisher.
    virtual void publish(const QString &name, const QString &type, quint16 port, const TxtRecord &txt) = 0;
    virtual void withdraw() = 0;

protected:
    const Events &events() const { return m_events; }

private:
    Events m_events;
};

} // namespace brevastol
