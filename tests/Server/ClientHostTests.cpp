// The host of a client application against a real server in this process: a paired
// device becomes the application without a window of its own, the veil follows the
// connection, a pushed change reaches the application, and a server that forgot the
// device ends in the unpairing alert with the pin kept.

#include "ClientTestSupport.h"
#include "FakeApplicationDialogs.h"
#include "ServerBundle.h"
#include "Client/ClientHost.h"
#include "Client/RemoteSession.h"
#include "Support/BrevastolError.h"

#include <QDir>

using namespace brevastol;
using namespace brevastol::test;

namespace {

// Must equal the CFBundleIdentifier written into the property list below. The host derives its
// data folder from that one and pair() from this one, and if they differed, the host would not
// find the pairing.
const QString clientIdentifier = QStringLiteral("com.example.shop.client");

// Lays out a small client application in a temporary folder, points the host at it and replaces
// the desktop with functions that note what they were asked to do. A test usually calls pair(),
// then launches a host and reads those notes. The host is made in the test, so it ends before the
// fixture it reports to.
class ClientHostTest : public ::testing::Test {
protected:
    ClientHostTest()
    {
        ApplicationPayload payload = shopPayload(std::nullopt);
        QDir().mkpath(executableFolder());
        payload.write(QDir(folder.filePath(QStringLiteral("Shop.app/Contents/Resources"))).filePath(QStringLiteral("Payload")));
        folder.writeFile(QStringLiteral("Shop.app/Contents/Info.plist"),
                         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                         "<plist version=\"1.0\"><dict>\n"
                         "<key>CFBundleIdentifier</key><string>com.example.shop.client</string>\n"
                         "<key>BrevastolProductKind</key><string>client</string>\n"
                         "</dict></plist>\n");

        // Of the bundle, the host is told just this folder; payload and property list lie at their
        // usual places relative to it.
        environment.executableFolder = executableFolder();
        environment.dataFolder = [this](const QString &identifier) {
            return folder.filePath(QStringLiteral("data/") + identifier);
        };
        environment.logFolder = folder.filePath(QStringLiteral("logs"));
        environment.deviceName = [] { return QStringLiteral("Till"); };
        environment.boot.browsers = network->browsers();
        environment.boot.wire = quickWire();
        environment.boot.offerDelay = 0.2;
        environment.boot.discoveryWait = 0.3;
        environment.boot.reconnecting.reconnectWindow = 3;

        // Windows, veil, relaunch and quit leave only traces in the fields below. The veil is
        // counted instead of flagged, so that showing it twice for one loss would be noticed.
        desk.dialogs = dialogs;
        desk.showConnectWindow = [this](ClientBootController &, const QString &name) { connectWindows.append(name); };
        desk.closeConnectWindow = [this] { ++closedConnectWindows; };
        desk.showVeil = [this] { ++veilShown; };
        desk.hideVeil = [this] { ++veilHidden; };
        desk.relaunch = [this](const QString &application) { relaunched = application; };
        desk.quit = [this](int status) { quitWith = status; };
    }

    QString executableFolder() const { return folder.filePath(QStringLiteral("Shop.app/Contents/MacOS")); }
    QString identityFolder() const { return folder.filePath(QStringLiteral("data/") + clientIdentifier + QStringLiteral("/Client")); }

    // Pairs the device as a finished pairing leaves it, remembering the server's address.
    void pair(bool known = true)
    {
        // Works on the folder the host will use, and is gone before the host is launched, so the
        // host has to find key, pin and address on disk.
        ClientIdentityStore identity(identityFolder());
        if (known)
            server.pairing().allow(identity.identity().publicKey(), QStringLiteral("Till"));
        identity.pin(server.pairing().publicKey());
        identity.remember(QStringLiteral("127.0.0.1:") + QString::number(server.port()));
    }

    TemporaryFolder folder;
    LoopbackServer server;
    std::shared_ptr<FakeServiceNetwork> network = FakeServiceNetwork::make();
    std::shared_ptr<FakeApplicationDialogs> dialogs = std::make_shared<FakeApplicationDialogs>();
    ClientHost::Environment environment;
    ClientHost::Desk desk;

    QStringList connectWindows;
    int closedConnectWindows = 0;
    int veilShown = 0;
    int veilHidden = 0;
    std::optional<QString> relaunched;
    // Empty means that quitting was not asked for, which a plain number could not tell from
    // quitting with status 0.
    std::optional<int> quitWith;
};

TEST_F(ClientHostTest, APairedDeviceBecomesTheApplicationWithoutAWindowOfItsOwn)
{
    pair();
    ClientHost host(environment, desk);
    host.launch();
    // Session and runtime exist as soon as launch() returns. If they do not, the message of the
    // first dialog says why; value(0) gives an empty request when there was none.
    ASSERT_TRUE(host.session()) << dialogs->requests.value(0).message.toStdString();
    ASSERT_TRUE(host.runtime());
    EXPECT_TRUE(connectWindows.isEmpty());
    EXPECT_FALSE(quitWith);
    EXPECT_EQ(host.session()->count(Query(QStringLiteral("Customer"))), 0);

    // A save of another client reaches this one as a push.
    bool told = false;
    // The handler already in place is kept and called from the new one, so the application goes on
    // hearing of changes while the test listens.
    const auto toldBefore = host.session()->remoteChange;
    host.session()->remoteChange = [&](const QString &table) {
        told = told || table == QStringLiteral("Customer");
        toldBefore(table);
    };
    // A second paired device with its own key and connection. The change has to travel through the
    // server to reach the host.
    const auto other = TCPWireClient::connect(server.endpoint(), server.pairedDevice(QStringLiteral("Ann")),
                                              server.pairing().publicKey(), QStringLiteral("Ann"), nullptr,
                                              std::nullopt, quickWire());
    const std::shared_ptr<RemoteSession> elsewhere = RemoteSession::make(serverSchema(), other);
    const RecordPointer customer = elsewhere->create(QStringLiteral("Customer"));
    customer->setStoredValue(SQLiteValue::text(QStringLiteral("Elsewhere")), QStringLiteral("name"));
    elsewhere->save(customer);
    EXPECT_TRUE(processUntil([&] { return told; }));

    // The veil follows the connection: down when it is lost, gone when the next request has found the server.
    server.stop();
    EXPECT_TRUE(processUntil([&] { return veilShown == 1; }));
    server.start();
    // This request makes the host connect again. It counts the one customer Ann saved, so the data
    // outlived the server's restart.
    EXPECT_EQ(host.session()->count(Query(QStringLiteral("Customer"))), 1);
    EXPECT_TRUE(processUntil([&] { return veilHidden == 1; }));
    // One loss, one veil: reconnecting must not have shown it a second time.
    EXPECT_EQ(veilShown, 1);
    EXPECT_TRUE(dialogs->requests.isEmpty());
}

TEST_F(ClientHostTest, APinnedServerThatCannotBeReachedLeadsToTheConnectWindow)
{
    pair();
    // Stopped only after pair(), which needs the running server's port for the remembered address.
    server.stop();
    ClientHost host(environment, desk);
    host.launch();
    EXPECT_FALSE(host.session());
    EXPECT_EQ(connectWindows, QStringList{QStringLiteral("Shop")});
    ASSERT_TRUE(host.boot());
    // Nothing is advertised, so the search behind the window ends in a choice without servers, and
    // the application stays open.
    EXPECT_TRUE(processUntil([&] { return host.boot()->state().kind == ClientBootController::State::Kind::choosing; }));
    EXPECT_FALSE(quitWith);
}

TEST_F(ClientHostTest, AServerThatForgetsTheDeviceEndsInTheAlertAndThePinStays)
{
    pair();
    ClientHost host(environment, desk);
    host.launch();
    ASSERT_TRUE(host.session());

    // Removed in the server's window; its connections end with the restart.
    for (const PairingStore::Device &device : server.pairing().devices())
        server.pairing().remove(device.key);
    // The device is removed before the restart, so the host's next attempt meets a server that no
    // longer knows it.
    server.stop();
    // Waiting for the veil makes sure the host has noticed the loss before the server is back.
    EXPECT_TRUE(processUntil([&] { return veilShown == 1; }));
    server.start();
    // Button 1 is the second one, "Quit". The answer is laid ready before the request that leads
    // to the alert.
    dialogs->answerWithButton(1);
    try {
        host.session()->count(Query(QStringLiteral("Customer")));
        ADD_FAILURE() << "a forgotten device counted";
    } catch (const BrevastolError &error) {
        // The waiting caller gets the same sentence as the alert, so the request neither hangs nor
        // passes for an empty result.
        EXPECT_EQ(error.message(), QStringLiteral("This computer is no longer paired with the server."));
    }
    ASSERT_TRUE(processUntil([&] { return quitWith.has_value(); }));
    EXPECT_EQ(*quitWith, 0);
    ASSERT_EQ(dialogs->requests.size(), 1);
    EXPECT_EQ(dialogs->requests.first().message, QStringLiteral("This computer is no longer paired with the server."));
    EXPECT_EQ(dialogs->requests.first().buttons, (QStringList{QStringLiteral("Pair Again…"), QStringLiteral("Quit")}));
    // The veil is taken away once even though no connection came back, so it does not stay over
    // the alert.
    EXPECT_EQ(veilHidden, 1);
    EXPECT_FALSE(relaunched);
    // The refusal came unencrypted: the pin is kept until the user pairs again.
    EXPECT_EQ(ClientIdentityStore(identityFolder()).pinnedServer(), std::optional(server.pairing().publicKey()));
}

} // namespace
