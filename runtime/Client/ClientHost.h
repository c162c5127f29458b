#pragma once

#include "Forms/Application/WindowSystem.h"
#include "Player/ApplicationPayload.h"
#include "Client/ClientBootController.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace brevastol {

class ApplicationDialogs;
class ApplicationRuntime;
class BrevastolError;
class ClientIdentityStore;
class ReconnectingWireClient;
class RemoteSession;

// Everything a client application is, from its launch to its end: it loads the payload,
// finds, pairs with and connects to its server (quietly with the stored pairing, else
// through the connect window), then builds the running application on a remote session
// in place of a database, with the reconnect veil while the connection is down and a
// refresh of the windows when it is back. The player program hands a bundle whose
// product kind is "client" to this host.
//
// Main thread only.
class ClientHost : public QObject {
    Q_OBJECT

public:
    // What the host asks of the desktop: the widget layer gives the real one, tests fakes.
    struct Desk {
        // Alerts: a failed start (critical), a script's error, the end of the pairing.
        std::shared_ptr<ApplicationDialogs> dialogs;
        // The connect window over the controller, with the small menu bar of the connect
        // phase, titled with the application's name; and its end.
        std::function<void(ClientBootController &controller, const QString &applicationName)> showConnectWindow;
        std::function<void()> closeConnectWindow;
        // The reconnect veil over the application's window.
        std::function<void()> showVeil;
        std::function<void()> hideVeil;
        // The window system of the running application.
        std::function<WindowSystem(ApplicationRuntime &runtime)> windowSystem;
        // Starts the application at the path afresh and ends this one.
        std::function<void(const QString &application)> relaunch;
        // Ends the program's event loop with the status.
        std::function<void(int status)> quit;
    };

    // What the host takes from the computer; tests replace the places and the waits.
    struct Environment {
        // The folder of the running executable, where the bundle is looked for.
        QString executableFolder;
        // The data folder of an identifier; the user's data location by default.
        std::function<QString(const QString &identifier)> dataFolder;
        // The log book's folder; the user's log folder of the client identifier by default.
        std::optional<QString> logFolder;
        ClientBootController::Environment boot;
        // The name under which this device shows at the server; defaultDeviceName() by default.
        std::function<QString()> deviceName;
    };

    ClientHost(Environment environment, Desk desk);
    ~ClientHost() override;

    // The start-up. A failure ends in one critical alert and the end of the program (status 1).
    void launch();

    ClientBootController *boot() const { return m_boot.get(); }
    ApplicationRuntime *runtime() const { return m_runtime.get(); }
    RemoteSession *session() const { return m_session.get(); }
    ReconnectingWireClient *wire() const { return m_wire.get(); }
    const std::optional<ApplicationPayload> &payload() const { return m_payload; }

    // The user's full name, else the computer's name, else "Computer".
    static QString defaultDeviceName();
    // The payload's fingerprint, else the short one the server computes the same way.
    static QString fingerprintOf(const ApplicationPayload &payload);

    static constexpr int failedStatus = 1;

private:
    void start();
    void startAsClient();
    void becomeTheApplication(const std::shared_ptr<ReconnectingWireClient> &wire);
    void connectionChanged(bool up);
    void clientWasUnpaired();
    void fail(const BrevastolError &error);
    void report(const BrevastolError &error);

    Environment m_environment;
    Desk m_desk;
    std::optional<ApplicationPayload> m_payload;
    std::shared_ptr<ClientIdentityStore> m_identity;
    std::unique_ptr<ClientBootController> m_boot;
    std::shared_ptr<ReconnectingWireClient> m_wire;
    std::shared_ptr<RemoteSession> m_session;
    std::shared_ptr<ApplicationRuntime> m_runtime;
    bool m_veilShown = false;
};

} // namespace brevastol
