#include "Wire/Discovery/AvahiPublisher.h"

#include "Wire/Discovery/AvahiQtPoll.h"
#include "Support/BrevastolError.h"

#include <QObject>
#include <QTimer>
#include <avahi-client/client.h>
#include <avahi-client/publish.h>
#include <avahi-common/error.h>
#include <avahi-common/strlst.h>

namespace brevastol {

namespace {

constexpr int retryMilliseconds = 5000;

QString describe(int error)
{
    if (error == AVAHI_ERR_NO_DAEMON || error == AVAHI_ERR_DISCONNECTED)
        return QStringLiteral("The Avahi daemon is not running.");
    return QString::fromUtf8(avahi_strerror(error));
}

BrevastolError notAnnounced(const QString &detail)
{
    return BrevastolError(
        QStringLiteral("The server cannot be announced on the local network, so clients must type its address."), {},
        detail);
}

// Avahi keeps a TXT list last entry first and writes it to the network from the end, so
// the entries are added front to back, each in front of the ones before.
AvahiStringList *stringListFrom(const TxtRecord &txt)
{
    AvahiStringList *list = nullptr;
    for (const TxtRecord::Entry &entry : txt.entries()) {
        QByteArray string = entry.key;
        if (entry.value)
            string += '=' + *entry.value;
        list = avahi_string_list_add_arbitrary(list, reinterpret_cast<const uint8_t *>(string.constData()),
                                               size_t(string.size()));
    }
    return list;
}

} // namespace

struct AvahiPublisher::State {
    AvahiQtPoll poll;
    AvahiClient *client = nullptr;
    bool running = false;
    AvahiEntryGroup *group = nullptr;
    // The registration asked for; kept so that it can be made again when the daemon
    // comes back or the host's own name changes.
    bool wanted = false;
    QByteArray name;
    QByteArray type;
    quint16 port = 0;
    TxtRecord txt;
    // Receives the events queued for the owner, and takes them along when it goes.
    QObject context;
    QTimer retry;
    const Events *events = nullptr;
    // What the owner was last told went wrong: the same cause is told once, not on every retry.
    QString toldFailure;

    ~State()
    {
        if (client)
            avahi_client_free(client);
    }

    void post(std::function<void(const Events &)> call)
    {
        QMetaObject::invokeMethod(&context, [this, call] { call(*events); }, Qt::QueuedConnection);
    }

    void fail(const QString &detail)
    {
        if (detail == toldFailure)
            return;
        toldFailure = detail;
        post([detail](const Events &e) {
            if (e.failed)
                e.failed(notAnnounced(detail));
        });
    }

    void connectClient()
    {
        int error = 0;
        AvahiClient *made = avahi_client_new(poll.api(), AVAHI_CLIENT_NO_FAIL, &State::clientChanged, this, &error);
        if (!made) {
            if (wanted)
                fail(describe(error));
            retry.start(retryMilliseconds);
            return;
        }
        client = made;
    }

    void dropGroup()
    {
        if (group) {
            avahi_entry_group_free(group);
            group = nullptr;
        }
    }

    void commit()
    {
        if (!wanted || !client || !running)
            return;
        if (!group) {
            group = avahi_entry_group_new(client, &State::groupChanged, this);
            if (!group) {
                fail(describe(avahi_client_errno(client)));
                return;
            }
        } else {
            avahi_entry_group_reset(group);
        }
        AvahiStringList *list = stringListFrom(txt);
        int result = avahi_entry_group_add_service_strlst(group, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC,
                                                          AvahiPublishFlags(0), name.constData(), type.constData(),
                                                          nullptr, nullptr, port, list);
        avahi_string_list_free(list);
        if (result == AVAHI_ERR_COLLISION) {
            // A service of this machine already has the name.
            post([](const Events &e) {
                if (e.collided)
                    e.collided();
            });
            return;
        }
        if (result >= 0)
            result = avahi_entry_group_commit(group);
        if (result < 0)
            fail(describe(result));
    }

    static void clientChanged(AvahiClient *client, AvahiClientState clientState, void *userdata)
    {
        auto *state = static_cast<State *>(userdata);
        state->client = client;
        switch (clientState) {
        case AVAHI_CLIENT_S_RUNNING:
            state->running = true;
            if (!state->group || avahi_entry_group_is_empty(state->group))
                state->commit();
            break;
        case AVAHI_CLIENT_S_REGISTERING:
        case AVAHI_CLIENT_S_COLLISION:
            // The daemon is choosing a new host name; records made under the old one go,
            // and the service is registered again once it is running.
            state->running = false;
            if (state->group)
                avahi_entry_group_reset(state->group);
            break;
        case AVAHI_CLIENT_CONNECTING:
            state->running = false;
            state->dropGroup();
            if (state->wanted)
                state->fail(describe(AVAHI_ERR_NO_DAEMON));
            break;
        case AVAHI_CLIENT_FAILURE: {
            state->running = false;
            const int error = avahi_client_errno(client);
            // A daemon that went away: a new client waits for it to come back, so it can be
            // made at once. Neither the client nor its group may be freed from its own callback.
            if (state->wanted)
                state->fail(describe(error));
            state->retry.start(error == AVAHI_ERR_DISCONNECTED ? 0 : retryMilliseconds);
            break;
        }
        }
    }

    static void groupChanged(AvahiEntryGroup *group, AvahiEntryGroupState groupState, void *userdata)
    {
        auto *state = static_cast<State *>(userdata);
        if (group != state->group && state->group)
            return;
        switch (groupState) {
        case AVAHI_ENTRY_GROUP_ESTABLISHED:
            state->toldFailure.clear();
            state->post([](const Events &e) {
                if (e.registered)
                    e.registered();
            });
            break;
        case AVAHI_ENTRY_GROUP_COLLISION:
            state->post([](const Events &e) {
                if (e.collided)
                    e.collided();
            });
            break;
        case AVAHI_ENTRY_GROUP_FAILURE:
            state->fail(describe(avahi_client_errno(avahi_entry_group_get_client(group))));
            break;
        case AVAHI_ENTRY_GROUP_UNCOMMITED:
        case AVAHI_ENTRY_GROUP_REGISTERING:
            break;
        }
    }

    void startOver()
    {
        dropGroup();
        if (client) {
            avahi_client_free(client);
            client = nullptr;
        }
        running = false;
        connectClient();
    }
};

AvahiPublisher::AvahiPublisher()
    : m_state(std::make_unique<State>())
{
    m_state->events = &events();
    m_state->retry.setSingleShot(true);
    QObject::connect(&m_state->retry, &QTimer::timeout, &m_state->retry, [state = m_state.get()] { state->startOver(); });
}

AvahiPublisher::~AvahiPublisher() = default;

void AvahiPublisher::publish(const QString &name, const QString &type, quint16 port, const TxtRecord &txt)
{
    State &state = *m_state;
    state.wanted = true;
    state.name = name.toUtf8();
    state.type = type.toUtf8();
    state.port = port;
    state.txt = txt;
    if (!state.client) {
        state.connectClient();
        return;
    }
    if (state.running)
        state.commit();
    else if (avahi_client_get_state(state.client) == AVAHI_CLIENT_CONNECTING)
        state.fail(describe(AVAHI_ERR_NO_DAEMON));
}

void AvahiPublisher::withdraw()
{
    m_state->wanted = false;
    m_state->dropGroup();
}

} // namespace brevastol
