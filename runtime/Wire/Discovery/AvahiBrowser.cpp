/*
 * Keeps a live list of the services of one type on the local network by driving Avahi's client,
 * browser and resolvers from Qt's event loop. Control runs through static callbacks that get the
 * State as userdata: clientChanged starts browsing, browsed adds or removes an Instance with its
 * own resolver, and resolved fills that Instance in. Each change ends in report, which merges the
 * instances into results and calls the receiver only if they differ from the last delivery.
 * Failures clear or restart this chain through the retry timer and startOver.
 */
#include "Wire/Discovery/AvahiBrowser.h"

#include "Wire/Discovery/AvahiQtPoll.h"
#include "Support/Logbook.h"

#include <QTimer>
#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-common/error.h>
#include <net/if.h>

namespace brevastol {

namespace {

// After the daemon or the system bus failed, how long to wait before asking again.
constexpr int retryMilliseconds = 5000;

const QString logSubsystem = QStringLiteral("discovery");

// One sighting of a service, on one interface and over one IP version. It owns its resolver
// through a plain pointer and has no destructor, so whoever removes an instance from the list must
// free the resolver first; copies of it are just borrowers.
struct Instance {
    AvahiIfIndex interface = AVAHI_IF_UNSPEC;
    AvahiProtocol protocol = AVAHI_PROTO_UNSPEC;
    QString name;
    QString type;
    QString domain;
    AvahiServiceResolver *resolver = nullptr;
    bool resolved = false;
    QString host;
    QHostAddress address;
    quint16 port = 0;
    TxtRecord txt;

    // All five parts must match, because the same name on another interface or IP version is a
    // separate sighting that comes and goes by itself.
    bool is(AvahiIfIndex i, AvahiProtocol p, const QString &n, const QString &t, const QString &d) const
    {
        return interface == i && protocol == p && name == n && type == t && domain == d;
    }
};

TxtRecord txtFrom(AvahiStringList *list)
{
    QList<QByteArray> strings;
    // Each string is copied with its explicit size, since TXT data may contain zero bytes that
    // would cut a C string short.
    for (AvahiStringList *item = list; item; item = avahi_string_list_get_next(item))
        strings.append(QByteArray(reinterpret_cast<const char *>(avahi_string_list_get_text(item)),
                                  qsizetype(avahi_string_list_get_size(item))));
    return TxtRecord::fromStrings(strings);
}

QHostAddress addressFrom(const AvahiAddress *address, AvahiIfIndex interface)
{
    char text[AVAHI_ADDRESS_STR_MAX] = {};
    avahi_address_snprint(text, sizeof text, address);
    QHostAddress result(QString::fromLatin1(text));
    // A link-local IPv6 address means nothing without its interface. With fe80::1 seen on index 2,
    // named eth0, the result is fe80::1%eth0; if the index has no name any more, the address is
    // returned without a scope.
    if (result.protocol() == QAbstractSocket::IPv6Protocol && result.isLinkLocal() && interface >= 0) {
        char name[IF_NAMESIZE] = {};
        if (if_indextoname(unsigned(interface), name))
            result.setScopeId(QString::fromUtf8(name));
    }
    return result;
}

} // namespace

// The poll is declared first and so destroyed last. The destructor body frees the Avahi objects
// while the poll they registered their watches and timeouts with still exists.
struct AvahiBrowser::State {
    AvahiQtPoll poll;
    AvahiClient *client = nullptr;
    ::AvahiServiceBrowser *browser = nullptr;
    QList<Instance> instances;
    QString serviceType;
    ResultsChanged resultsChanged;
    // What the receiver last got: at first nothing, so an empty set is never news.
    QList<Result> delivered;
    QTimer retry;
    QString lastProblem;

    ~State()
    {
        // Resolvers and browser go before the client: freeing the client frees whatever still
        // hangs on it, and the pointers kept here would then dangle.
        dropBrowsing();
        if (client)
            avahi_client_free(client);
    }

    void problem(const QString &text)
    {
        // Said once per cause, so that a machine without the daemon does not fill the log.
        if (text == lastProblem)
            return;
        lastProblem = text;
        Logbook::shared().warning(QStringLiteral("Servers cannot be looked for on the local network: %1").arg(text),
                                  logSubsystem);
    }

    void connectClient()
    {
        int error = 0;
        // With AVAHI_CLIENT_NO_FAIL a missing daemon is not an error: the client is made anyway
        // and reports AVAHI_CLIENT_CONNECTING until the daemon appears. A null result therefore
        // means another failure, which the timer retries.
        AvahiClient *made = avahi_client_new(poll.api(), AVAHI_CLIENT_NO_FAIL, &State::clientChanged, this, &error);
        if (!made) {
            problem(QString::fromUtf8(avahi_strerror(error)));
            retry.start(retryMilliseconds);
            return;
        }
        client = made;
    }

    void dropBrowsing()
    {
        for (Instance &instance : instances) {
            if (instance.resolver)
                avahi_service_resolver_free(instance.resolver);
        }
        // Clears the list along with the resolvers just freed, so that no instance keeps a pointer
        // to one. Does not tell the receiver; callers that want the empty set known call report
        // afterwards.
        instances.clear();
        if (browser) {
            avahi_service_browser_free(browser);
            browser = nullptr;
        }
    }

    void browse()
    {
        // clientChanged calls this for each of the daemon's server states, so going from
        // registering to running comes here twice; the second call must not make a second browser.
        if (browser || !client)
            return;
        const QByteArray type = serviceType.toUtf8();
        browser = avahi_service_browser_new(client, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, type.constData(), nullptr,
                                            AvahiLookupFlags(0), &State::browsed, this);
        if (!browser) {
            problem(QString::fromUtf8(avahi_strerror(avahi_client_errno(client))));
            retry.start(retryMilliseconds);
        }
    }

    void report()
    {
        QList<Result> results;
        for (const Instance &instance : std::as_const(instances)) {
            if (!instance.resolved)
                continue;
            Result *same = nullptr;
            for (Result &result : results) {
                if (result.endpoint.serviceName == instance.name && result.endpoint.serviceType == instance.type
                    && result.endpoint.domain == instance.domain)
                    same = &result;
            }
            if (!same) {
                Result result;
                result.endpoint.serviceName = instance.name;
                result.endpoint.serviceType = instance.type;
                result.endpoint.domain = instance.domain;
                result.endpoint.host = instance.host;
                result.endpoint.port = instance.port;
                result.txt = instance.txt;
                results.append(result);
                same = &results.last();
            }
            if (!same->endpoint.addresses.contains(instance.address))
                same->endpoint.addresses.append(instance.address);
        }
        for (Result &result : results) {
            std::stable_sort(result.endpoint.addresses.begin(), result.endpoint.addresses.end(),
                             [](const QHostAddress &a, const QHostAddress &b) {
                                 return a.protocol() == QAbstractSocket::IPv4Protocol
                                     && b.protocol() != QAbstractSocket::IPv4Protocol;
                             });
        }
        if (results == delivered)
            return;
        // Stored before the call, so that a report set off from within the receiver already
        // compares with the new set.
        delivered = results;
        if (resultsChanged)
            resultsChanged(results);
    }

    static void clientChanged(AvahiClient *client, AvahiClientState clientState, void *userdata)
    {
        auto *state = static_cast<State *>(userdata);
        // The first call can come from within avahi_client_new, before it has returned the client.
        state->client = client;
        switch (clientState) {
        case AVAHI_CLIENT_S_RUNNING:
        case AVAHI_CLIENT_S_REGISTERING:
        case AVAHI_CLIENT_S_COLLISION:
            // Forgetting the cause once the daemon answers lets the same problem be logged again
            // if it returns later.
            state->lastProblem.clear();
            state->browse();
            break;
        case AVAHI_CLIENT_CONNECTING:
            // The daemon is not there (yet, or any more); the library waits for it.
            state->problem(QStringLiteral("the Avahi daemon is not running"));
            state->dropBrowsing();
            state->report();
            break;
        case AVAHI_CLIENT_FAILURE: {
            const int error = avahi_client_errno(client);
            state->problem(QString::fromUtf8(avahi_strerror(error)));
            state->dropBrowsing();
            state->report();
            // The client cannot be freed from its own callback; the retry does it. A new
            // client waits for a daemon that went away to come back, so it can be made at once.
            state->retry.start(error == AVAHI_ERR_DISCONNECTED ? 0 : retryMilliseconds);
            break;
        }
        }
    }

    static void browsed(::AvahiServiceBrowser *, AvahiIfIndex interface, AvahiProtocol protocol, AvahiBrowserEvent event,
                        const char *name, const char *type, const char *domain, AvahiLookupResultFlags, void *userdata)
    {
        auto *state = static_cast<State *>(userdata);
        switch (event) {
        case AVAHI_BROWSER_NEW: {
            const QString n = QString::fromUtf8(name), t = QString::fromUtf8(type), d = QString::fromUtf8(domain);
            // The browser may announce a sighting that is already listed; a second resolver for it
            // would be redundant, so the event is dropped.
            for (const Instance &instance : std::as_const(state->instances)) {
                if (instance.is(interface, protocol, n, t, d))
                    return;
            }
            Instance instance;
            instance.interface = interface;
            instance.protocol = protocol;
            instance.name = n;
            instance.type = t;
            instance.domain = d;
            // The resolver stays while the service is there, so that a changed TXT record
            // or address reaches the results too.
            instance.resolver = avahi_service_resolver_new(state->client, interface, protocol, name, type, domain,
                                                           AVAHI_PROTO_UNSPEC, AvahiLookupFlags(0), &State::resolved, state);
            // Appended even when the resolver could not be made: such an instance never becomes
            // resolved and so stays out of the results, but a later removal still finds it.
            state->instances.append(instance);
            break;
        }
        case AVAHI_BROWSER_REMOVE: {
            const QString n = QString::fromUtf8(name), t = QString::fromUtf8(type), d = QString::fromUtf8(domain);
            for (qsizetype i = 0; i < state->instances.size(); ++i) {
                if (state->instances[i].is(interface, protocol, n, t, d)) {
                    // Must precede removeAt, which discards the only stored pointer to the
                    // resolver.
                    if (state->instances[i].resolver)
                        avahi_service_resolver_free(state->instances[i].resolver);
                    state->instances.removeAt(i);
                    // Safe to call for an instance that never resolved, as the results are then
                    // unchanged and report stays silent.
                    state->report();
                    break;
                }
            }
            break;
        }
        case AVAHI_BROWSER_FAILURE:
            state->problem(QString::fromUtf8(avahi_strerror(avahi_client_errno(state->client))));
            // Nothing may be freed from within the browser's own callback; the retry
            // starts browsing afresh.
            state->retry.start(retryMilliseconds);
            break;
        case AVAHI_BROWSER_CACHE_EXHAUSTED:
        case AVAHI_BROWSER_ALL_FOR_NOW:
            break;
        }
    }

    static void resolved(AvahiServiceResolver *resolver, AvahiIfIndex interface, AvahiProtocol, AvahiResolverEvent event,
                         const char *, const char *, const char *, const char *hostName, const AvahiAddress *address,
                         uint16_t port, AvahiStringList *txt, AvahiLookupResultFlags, void *userdata)
    {
        auto *state = static_cast<State *>(userdata);
        // Looked up by resolver on each call, because the list moves its elements as instances
        // come and go, so an Instance pointer could not serve as userdata.
        Instance *instance = nullptr;
        for (Instance &candidate : state->instances) {
            if (candidate.resolver == resolver)
                instance = &candidate;
        }
        if (!instance)
            return;
        if (event == AVAHI_RESOLVER_FOUND && address) {
            // Later answers from the same resolver pass here again and overwrite the earlier
            // values, which is how a changed address or TXT record gets through.
            instance->resolved = true;
            instance->host = QString::fromUtf8(hostName);
            instance->address = addressFrom(address, interface);
            instance->port = port;
            instance->txt = txtFrom(txt);
            state->report();
        }
        // A service that cannot be resolved (it went away before it answered) stays out
        // of the results; the browser removes it soon after.
    }

    // After a failure of the client or of the browser: start over with a new client.
    void startOver()
    {
        dropBrowsing();
        if (client) {
            avahi_client_free(client);
            client = nullptr;
        }
        // After a browser failure this is where the receiver learns that the old results are gone;
        // after a client failure they were already reported as empty, and nothing is sent.
        report();
        connectClient();
    }
};

AvahiBrowser::AvahiBrowser()
    : m_state(std::make_unique<State>())
{
    m_state->retry.setSingleShot(true);
    // The timer is also the connection's context, and it is a member of the State, so the captured
    // pointer cannot be used after the State is gone.
    QObject::connect(&m_state->retry, &QTimer::timeout, &m_state->retry, [state = m_state.get()] { state->startOver(); });
}

AvahiBrowser::~AvahiBrowser() = default;

void AvahiBrowser::start(const QString &serviceType, ResultsChanged resultsChanged)
{
    // While a client exists, another call changes nothing, neither the service type nor the
    // receiver.
    if (m_state->client)
        return;
    m_state->serviceType = serviceType;
    m_state->resultsChanged = std::move(resultsChanged);
    m_state->connectClient();
}

} // namespace brevastol
