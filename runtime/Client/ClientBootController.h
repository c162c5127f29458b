#pragma once

#include "Client/ReconnectingWireClient.h"
#include "Wire/Discovery/ServerDiscovery.h"
#include "Client/TCPWireClient.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace brevastol {

class BrevastolError;
class ClientIdentityStore;

// What the controller takes from the computer; tests shorten the waits, give a
// network of their own and catch the relaunch.
struct ClientBootEnvironment {
    // Browsers of the local network; Avahi when empty.
    ServerDiscovery::Finder::BrowserFactory browsers;
    TCPWireClient::Options wire;
    ReconnectingWireClient::Options reconnecting;
    // Seconds before the search offers what it has; the discovery wait of each attempt to find the server.
    double offerDelay = 2.5;
    double discoveryWait = 3.0;
    // The bundle an update replaces; the running program's when none.
    std::optional<QString> runningBundle;
    // Starts the installed application and ends this one; ClientSelfUpdate::relaunch when none.
    std::function<void(const QString &installed)> relaunch;
};

// The start of a client application: before it can build its interface it must hold a
// connection to its server. It first tries, showing nothing, the server this device is
// paired with; failing that it searches the local network, offers what it finds, takes a
// typed address, pairs the device when the user asks, and hands a connected reconnecting
// wire to the host. It also fetches the client application of a server of another build
// and installs it over the running one.
//
// Pairing always needs the user: a device that is paired never drops its pin or pairs
// again by itself when a server refuses it or a connection fails (anyone on the path can
// fake a refusal). It ends in the failed state with the sentence, and the user chooses
// the server again to pair; a pairing shows the code and pins the server's key only once
// the user has confirmed that the code matches the server's and the server's operator
// has allowed the device.
//
// Main thread only; its network work runs on threads of its own, which come back to the
// main thread for every change of state.
class ClientBootController : public QObject {
    Q_OBJECT

public:
    struct State {
        enum class Kind { searching, choosing, showingCode, connecting, failed };

        Kind kind = Kind::searching;
        // choosing: the servers offered, in the finder's order, compatible or not.
        QList<ServerDiscovery::Found> servers;
        // showingCode: the code; connecting: what is being reached; failed: the sentence.
        QString text;
        // showingCode: the user has said that the code matches the server's.
        bool codeConfirmed = false;

        static State searching() { return {}; }
        static State choosing(QList<ServerDiscovery::Found> servers) { return {Kind::choosing, std::move(servers), {}, false}; }
        static State showingCode(QString code, bool confirmed) { return {Kind::showingCode, {}, std::move(code), confirmed}; }
        static State connecting(QString target) { return {Kind::connecting, {}, std::move(target), false}; }
        static State failed(QString sentence) { return {Kind::failed, {}, std::move(sentence), false}; }

        bool operator==(const State &other) const = default;
    };

    using Environment = ClientBootEnvironment;

    using Connected = std::function<void(std::shared_ptr<ReconnectingWireClient> wire)>;
    using ReportFailure = std::function<void(const BrevastolError &error)>;

    // `bundleIdentifier` is the one the wanted server advertises; `fingerprint` the build a
    // compatible server was made from. Starts nothing.
    ClientBootController(std::shared_ptr<ClientIdentityStore> identity, QString bundleIdentifier, QString fingerprint,
                         QString deviceName, Connected connected, ReportFailure reportFailure,
                         Environment environment = {}, QObject *parent = nullptr);
    ~ClientBootController() override;

    const State &state() const { return m_state; }
    const QString &expectedFingerprint() const { return m_fingerprint; }
    const QString &deviceName() const { return m_deviceName; }
    ClientIdentityStore &identity() const { return *m_identity; }
    // The device has a pinned server, so a server of another build may hand it its application.
    bool canUpdate() const;

    // One silent attempt with the stored pairing, blocking for the first connection; true
    // once the wire has gone to `connected`.
    bool tryQuietStart();
    // Starts or restarts the search; the window's "Look again".
    void beginSearch();
    void choose(const ServerDiscovery::Found &server);
    // A "host:port" address exactly as typed.
    void connectManually(const QString &text);
    // The user says the code shown matches the server's.
    void confirmCode();
    // Abandons a pairing whose code is shown: back to the choice, and the pairing then fails.
    void cancelPairing();
    // Fetches the server's client application over a connection of its own and installs it.
    void updateFromServer(const ServerDiscovery::Found &server);

    // The sentence shown for a failure.
    static QString sentence(const std::exception &error);
    // The host and port of a typed address; none for anything that is no address.
    static std::optional<std::pair<QString, quint16>> address(const QString &text);

signals:
    void stateChanged();

private:
    struct Pairing;
    // What making the wire needs, copied on the main thread: later changes of the pairing
    // or the remembered address never reach a wire that exists.
    // The address and port the last connection of a reconnecting wire reached. Tried
    // again when the server cannot be found, as where nothing announces it: a server
    // restarted on the same port comes back without discovery.
    struct Reached {
        std::mutex lock;
        std::optional<NetworkEndpoint> endpoint;
    };

    struct Copies {
        std::optional<NetworkEndpoint> preferred;
        QString bundleIdentifier;
        QString fingerprint;
        std::optional<QString> lastAddress;
        Curve25519::PublicKey pinnedServer;
        Curve25519::PrivateKey identity;
        QString deviceName;
        std::shared_ptr<Reached> reached = std::make_shared<Reached>();
    };

    void setState(State state);
    void offer();
    void connectTo(const NetworkEndpoint &endpoint, const QString &description);
    Copies copies(const std::optional<NetworkEndpoint> &preferred) const;
    static std::shared_ptr<ReconnectingWireClient> makeReconnectingWire(const Copies &copies,
                                                                        const Environment &environment);
    static std::shared_ptr<TCPWireClient> find(const Copies &copies, const Environment &environment);
    static QList<ServerDiscovery::Found> lookAround(const QString &bundle, const QString &fingerprint,
                                                    const Environment &environment);
    // Runs the pairing exchange on the calling thread (never the main one), shows the code
    // through the main thread and waits for the user's word on it.
    static Curve25519::PublicKey pairOffMain(const QPointer<ClientBootController> &controller,
                                             const NetworkEndpoint &endpoint, const QString &deviceName,
                                             const Curve25519::PrivateKey &key, const TCPWireClient::Options &options,
                                             const std::shared_ptr<Pairing> &pairing, quint64 attempt);
    void installUpdate(const QByteArray &answer);

    std::shared_ptr<ClientIdentityStore> m_identity;
    QString m_bundleIdentifier;
    QString m_fingerprint;
    QString m_deviceName;
    Connected m_connected;
    ReportFailure m_reportFailure;
    Environment m_environment;

    State m_state;
    std::unique_ptr<ServerDiscovery::Finder> m_finder;
    QList<ServerDiscovery::Found> m_seen;
    std::shared_ptr<Pairing> m_pairing;
    // Each search and each connection attempt has its number: what an earlier one reports late is dropped.
    quint64 m_search = 0;
    quint64 m_attempt = 0;
};

} // namespace brevastol
