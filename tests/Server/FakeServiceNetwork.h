/*
 * Keeps registered services, foreign services and claimed names in one shared object behind a
 * mutex. A change to the services pokes the started browsers; each then reads the list again from
 * its own event loop and reports it if it differs from the last one. The notices to publishers,
 * registered or collided, are queued in the same way, so a test has to run the event loop, with
 * settle() or a wait of its own, before they arrive. Publishers, browsers and the browser factory
 * hold the network by shared pointer and so keep it alive.
 */
#pragma once

#include "EventLoopWaiting.h"
#include "Wire/Discovery/ServerDiscovery.h"
#include "Wire/Discovery/ServiceBrowser.h"
#include "Wire/Discovery/ServicePublisher.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QObject>
#include <QThread>
#include <functional>
#include <memory>
#include <mutex>

namespace brevastol::test {

// A local network in memory for discovery tests: publishers register services in it,
// browsers on any thread see them, and a test can add services "of other computers",
// claim names or drop services. Nothing is multicast.
class FakeServiceNetwork : public std::enable_shared_from_this<FakeServiceNetwork> {
public:
    // The constructor is private, which rules out std::make_shared. A shared owner is required,
    // since publisher() and browsers() call shared_from_this().
    static std::shared_ptr<FakeServiceNetwork> make() { return std::shared_ptr<FakeServiceNetwork>(new FakeServiceNetwork); }

    std::unique_ptr<ServicePublisher> publisher();
    ServerDiscovery::Finder::BrowserFactory browsers();

    // A service of another computer, exactly as a browser would report it.
    void putForeign(const ServiceBrowser::Result &result)
    {
        {
            std::lock_guard lock(m_mutex);
            m_foreign.append(result);
        }
        // changed() takes the same non-recursive mutex, so the block above must have released it;
        // calling it inside would deadlock.
        changed();
    }
    void removeForeign(const QString &name)
    {
        {
            std::lock_guard lock(m_mutex);
            m_foreign.removeIf([&](const ServiceBrowser::Result &r) { return r.endpoint.serviceName == name; });
        }
        changed();
    }
    // Another computer starts using the name: a service of ours that has it collides.
    void claim(const QString &name);

    // Names held by publishers of this network, whatever their type; foreign services are not
    // included.
    QStringList registeredNames() const
    {
        std::lock_guard lock(m_mutex);
        QStringList names;
        for (const Registration &r : m_registrations)
            names.append(r.name);
        return names;
    }
    std::optional<TxtRecord> txtOf(const QString &name) const
    {
        std::lock_guard lock(m_mutex);
        for (const Registration &r : m_registrations) {
            if (r.name == name)
                return r.txt;
        }
        return std::nullopt;
    }

    static NetworkEndpoint endpointOf(const QString &name, quint16 port)
    {
        NetworkEndpoint endpoint;
        endpoint.serviceName = name;
        endpoint.serviceType = ServerDiscovery::serviceType;
        endpoint.domain = QStringLiteral("local");
        endpoint.host = QStringLiteral("fake.local");
        // The loopback address lets a client that connects to this endpoint reach a server
        // listening on this machine.
        endpoint.addresses = {QHostAddress(QStringLiteral("127.0.0.1"))};
        endpoint.port = port;
        return endpoint;
    }

private:
    class Publisher;
    class Browser;

    // `owner` tells whose entry this is. The pointer does not dangle, because a publisher
    // withdraws its entry when it is destroyed.
    struct Registration {
        const Publisher *owner;
        QString name;
        QString type;
        quint16 port;
        TxtRecord txt;
    };

    FakeServiceNetwork() = default;

    QList<ServiceBrowser::Result> results(const QString &type) const
    {
        std::lock_guard lock(m_mutex);
        QList<ServiceBrowser::Result> list;
        for (const Registration &r : m_registrations) {
            if (r.type == type)
                list.append({endpointOf(r.name, r.port), r.txt});
        }
        for (const ServiceBrowser::Result &r : m_foreign) {
            if (r.endpoint.serviceType == type)
                list.append(r);
        }
        return list;
    }

    void changed();

    mutable std::mutex m_mutex;
    QList<Registration> m_registrations;
    QList<ServiceBrowser::Result> m_foreign;
    // Names are only ever added, so a claimed name stays taken for the life of the network.
    QStringList m_claimed;
    QList<Browser *> m_browsers;
};

class FakeServiceNetwork::Publisher : public ServicePublisher {
public:
    explicit Publisher(std::shared_ptr<FakeServiceNetwork> network) : m_network(std::move(network)) {}
    ~Publisher() override { withdraw(); }

    void publish(const QString &name, const QString &type, quint16 port, const TxtRecord &txt) override
    {
        bool taken = false;
        {
            std::lock_guard lock(m_network->m_mutex);
            auto &registrations = m_network->m_registrations;
            // Its own entry goes first, so publishing "Shop" again with a new record does not
            // collide with itself. If the new name turns out to be taken, the old entry is gone as
            // well.
            registrations.removeIf([this](const Registration &r) { return r.owner == this; });
            // A claimed name is taken for every type, a registered one only for the same type.
            // Foreign services are not consulted, so putForeign() alone causes no collision.
            taken = m_network->m_claimed.contains(name)
                || std::any_of(registrations.begin(), registrations.end(),
                               [&](const Registration &r) { return r.name == name && r.type == type; });
            if (!taken)
                registrations.append({this, name, type, port, txt});
        }
        if (taken)
            post([](const Events &e) { e.collided(); });
        else
            post([](const Events &e) { e.registered(); });
        m_network->changed();
    }

    void withdraw() override
    {
        {
            std::lock_guard lock(m_network->m_mutex);
            m_network->m_registrations.removeIf([this](const Registration &r) { return r.owner == this; });
        }
        m_network->changed();
    }

    void collide()
    {
        post([](const Events &e) { e.collided(); });
    }

private:
    void post(std::function<void(const Events &)> call)
    {
        // Queued, so the notice comes after publish() has returned, and events() is read only at
        // delivery. Qt drops the call if the context is destroyed first.
        QMetaObject::invokeMethod(&m_context, [this, call] { call(events()); }, Qt::QueuedConnection);
    }

    std::shared_ptr<FakeServiceNetwork> m_network;
    QObject m_context;
};

class FakeServiceNetwork::Browser : public ServiceBrowser {
public:
    explicit Browser(std::shared_ptr<FakeServiceNetwork> network) : m_network(std::move(network)) {}
    ~Browser() override
    {
        // Waits for a changed() in progress on another thread, so no poke can reach a browser that
        // is already gone.
        std::lock_guard lock(m_network->m_mutex);
        m_network->m_browsers.removeAll(this);
    }

    void start(const QString &serviceType, ResultsChanged resultsChanged) override
    {
        m_type = serviceType;
        m_handler = std::move(resultsChanged);
        {
            std::lock_guard lock(m_network->m_mutex);
            m_network->m_browsers.append(this);
        }
        // Reports what is already there, within start() itself. Joining the list first means a
        // change in between still queues another refresh. On an empty network the handler is not
        // called, as `m_last` starts empty too.
        refresh();
    }

    // Called on any thread, with the network's lock held.
    void poke()
    {
        // Queued because the caller holds the mutex that refresh() takes through results(); a
        // direct call would deadlock.
        QMetaObject::invokeMethod(&m_context, [this] { refresh(); }, Qt::QueuedConnection);
    }

private:
    void refresh()
    {
        // Reads the state as it is now, not the change that caused the poke: a service published
        // and withdrawn before the loop runs is never reported.
        const auto now = m_network->results(m_type);
        if (now == m_last)
            return;
        // Stored before the handler runs, so a refresh started from inside the handler compares
        // with the new list.
        m_last = now;
        m_handler(now);
    }

    std::shared_ptr<FakeServiceNetwork> m_network;
    QString m_type;
    ResultsChanged m_handler;
    QList<Result> m_last;
    QObject m_context;
};

inline std::unique_ptr<ServicePublisher> FakeServiceNetwork::publisher()
{
    return std::make_unique<Publisher>(shared_from_this());
}

inline ServerDiscovery::Finder::BrowserFactory FakeServiceNetwork::browsers()
{
    return [network = shared_from_this()]() -> std::unique_ptr<ServiceBrowser> {
        return std::make_unique<Browser>(network);
    };
}

inline void FakeServiceNetwork::changed()
{
    std::lock_guard lock(m_mutex);
    for (Browser *browser : std::as_const(m_browsers))
        browser->poke();
}

inline void FakeServiceNetwork::claim(const QString &name)
{
    QList<Publisher *> losers;
    {
        std::lock_guard lock(m_mutex);
        m_claimed.append(name);
        for (const Registration &r : std::as_const(m_registrations)) {
            if (r.name == name)
                losers.append(const_cast<Publisher *>(r.owner));
        }
        // Entry and claim change under one lock, so the loser cannot take the name back in
        // between; publishing it again collides. No foreign service is added, so browsers just see
        // the name disappear.
        m_registrations.removeIf([&](const Registration &r) { return r.name == name; });
    }
    for (Publisher *loser : losers)
        loser->collide();
    changed();
}

// Runs the event loop for a while, for checks that something does not happen.
inline void settle(int milliseconds = 150)
{
    QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired()) {
        // Delivers the queued notices of objects living on this thread. The loop runs for the full
        // time even when nothing is pending, and the short sleep keeps it from spinning.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
}

} // namespace brevastol::test
