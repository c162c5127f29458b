#pragma once

#include "Forms/Application/AuxiliaryWindows.h"
#include "Player/ApplicationPayload.h"
#include "Server/ServerHost.h"
#include "Server/ServerTransport.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace brevastol {

class ServerPairingControl;

class ApplicationDialogs;
class ApplicationRuntime;
class BrevastolError;
class PairingStore;
class ProgressPanel;
class ServerLane;
namespace MigrationConsent {
class Question;
}

// Everything the server program is: at launch it loads the bundle's payload, takes the
// single-instance lock in its data folder, places the starting data, opens the database
// (bringing it to its encryption and migrating it, after asking the operator), prepares an
// application runtime that is never started (its table events are what a client's save
// sets off), and starts the pairing store, the transport and the host model behind the
// window. It ends the server on request and restores a backup over the running server.
//
// Main thread only; the database work of the stack it boots runs on the server's lane.
class ServerAppHost : public QObject {
    Q_OBJECT

public:
    // What the host asks of the desktop: the widget layer gives the real one, tests fakes.
    struct Desk {
        // Alerts: a failed start-up (critical), a restore that did not happen (warning),
        // the restore question of the host model.
        std::shared_ptr<ApplicationDialogs> dialogs;
        std::shared_ptr<MigrationConsent::Question> migration;
        std::shared_ptr<ProgressPanel> progress;
        // Shows the window of the host model, or binds the open window to a new one.
        std::function<void(ServerHost &host)> show;
        // Ends the program's event loop with the status.
        std::function<void(int status)> quit;
    };

    // What the host takes from the computer; tests replace the places and the clock.
    struct Environment {
        // The folder of the running executable, where the bundle is looked for.
        QString executableFolder;
        // The data folder of an identifier; the user's data location by default.
        std::function<QString(const QString &identifier)> dataFolder;
        // The log book's folder; the user's log folder of the server identifier by default.
        std::optional<QString> logFolder;
        bool advertises = true;
        ServerTransport::Options transport;
        ServerHost::Environment host;
        // The computer's name as people know it; the host name by default.
        std::function<QString()> computerName;
        // Signs the client application as it is handed out (the signature, then the
        // archive); the server program's signs with the build's key. Without it no
        // archive is handed out, since a client installs nothing it cannot verify.
        std::function<QByteArray(QByteArrayView archive)> signClientArchive;
    };

    ServerAppHost(Environment environment, Desk desk);
    // Takes the stack down; the single-instance lock goes with the host.
    ~ServerAppHost() override;

    // The start-up. A failure ends in one critical alert and the end of the program
    // (status 1); a declined data update ends the program without an alert.
    void launch();
    // Stops the transport and makes the automatic backup when one is due. Never asks.
    void terminate();

    ServerHost *host() const { return m_host.get(); }
    // Where the running server of the application in the executable's bundle takes
    // pairing answers from the command line (see ServerPairingControl). Throws when the
    // bundle cannot be read.
    static QString pairingSocket(const Environment &environment);
    ServerTransport *transport() const { return m_transport.get(); }
    ApplicationRuntime *runtime() const { return m_runtime.get(); }
    ServerLane *lane() const { return m_lane.get(); }
    const std::optional<ApplicationPayload> &payload() const { return m_payload; }
    const QString &dataFolder() const { return m_dataFolder; }
    const QString &databasePath() const { return m_databasePath; }

    // The project name and " Server".
    QString applicationName() const;
    // What the about window shows of the prepared application; none before it is prepared.
    std::optional<AboutDetails> aboutDetails() const;

    // "Server/displayName.txt" in the data folder when it holds more than blanks, else the
    // name, " on " and the computer's name ("this computer" when it has none).
    static QString displayName(const QString &applicationName, const QString &folder, const QString &computerName);
    // The short fingerprint computed from the payload (its data model's version, scripts and
    // form names); advertised when the payload carries no fingerprint of its own.
    static QString fingerprint(const ApplicationPayload &payload);
    // Raises the soft limit of open files to 8192, or as far as the hard limit allows.
    static void raiseOpenFileLimit();

    static constexpr char16_t lockFileName[] = u"server.lock";
    static constexpr int refusedStatus = 1;

private:
    void start();
    void claimSingleInstance(const QString &folder, const QString &name);
    void bootStack(bool askingForMigrationConsent);
    void tearDownStack();
    void show();
    void fail(const BrevastolError &error);
    void warn(const QString &message, const QString &informativeText);
    void performRestore(const QString &package, const std::optional<QString> &password, const QString &identifier);
    void finishRestore(const QString &package, const std::optional<QString> &password, const ApplicationPayload &payload,
                       const QString &identifier);
    QString serverIdentifier() const;

    Environment m_environment;
    Desk m_desk;
    std::optional<ApplicationPayload> m_payload;
    QString m_databasePath;
    QString m_backupDirectory;
    QString m_dataFolder;
    int m_instanceLockDescriptor = -1;

    std::unique_ptr<ServerLane> m_lane;
    std::shared_ptr<ApplicationRuntime> m_runtime;
    std::shared_ptr<PairingStore> m_pairing;
    std::unique_ptr<ServerTransport> m_transport;
    std::unique_ptr<ServerHost> m_host;
    std::unique_ptr<ServerPairingControl> m_pairingControl;
};

} // namespace brevastol
