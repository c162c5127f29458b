// The start of a client: the quiet start, the search and the offer, typed addresses,
// pairing with the code confirmed on both sides, what a refusal does to a paired device,
// and the update from a server of another build. A real server on loopback, found on a
// network in memory.

#include "ClientArchiveTestSupport.h"
#include "ClientTestSupport.h"
#include "Wire/ClientArchive.h"
#include "Client/ClientBootController.h"
#include "Support/BrevastolError.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>

using namespace brevastol;
using namespace brevastol::test;
using State = ClientBootController::State;

namespace {

// The build the controllers here take for their own. A server advertised with the same text counts
// as compatible, one with a different text as another build.
const QString fingerprint = QStringLiteral("0123456789abcdef01234567");

// A test sets up a device with identity(), starts it with controller() and watches boot->state().
// Success shows in `connected`, errors outside the state in `reported`. The server is real, but it
// is seen in a search only after advertise(); before that it can be reached only by its address.
class ClientBootControllerTest : public ::testing::Test {
protected:
    ClientBootControllerTest()
    {
        // These settings, with their short waits, are passed on when controller() is called, so a
        // test that wants others changes the environment before that call.
        environment.browsers = network->browsers();
        environment.wire = quickWire();
        environment.offerDelay = 0.2;
        environment.discoveryWait = 0.3;
        environment.reconnecting.reconnectWindow = 2;
    }

    // Pairing has two sides, and they can be set apart. identity(true) makes both agree;
    // identity(true, false) leaves a device that has pinned the server while the server does not
    // know it; identity(false) sets up neither side and ignores `known`. Calls within a test share
    // one folder.
    std::shared_ptr<ClientIdentityStore> identity(bool paired, bool known = true)
    {
        auto store = std::make_shared<ClientIdentityStore>(identityFolder());
        if (paired) {
            store->pin(server.pairing().publicKey());
            if (known)
                server.pairing().allow(store->identity().publicKey(), QStringLiteral("Till"));
        }
        return store;
    }
    QString identityFolder() const { return folder.filePath(QStringLiteral("Client")); }

    std::unique_ptr<ClientBootController> controller(std::shared_ptr<ClientIdentityStore> store)
    {
        // The callbacks hold on to the fixture, so a controller must not outlive it; the tests
        // keep theirs as local variables.
        return std::make_unique<ClientBootController>(
            std::move(store), QStringLiteral("com.example.shop.server"), fingerprint, QStringLiteral("Till"),
            [this](std::shared_ptr<ReconnectingWireClient> wire) { connected = std::move(wire); },
            [this](const BrevastolError &error) { reported.append(error.message()); }, environment);
    }

    // Puts the running server on the network in memory. A differing build makes it an incompatible
    // one, and a given key print makes it appear as a server with another key.
    void advertise(const QString &name = QStringLiteral("Shop on Desk"), const QString &build = fingerprint,
                   std::optional<QString> keyPrint = std::nullopt)
    {
        network->putForeign(server.advertised(build, name, std::move(keyPrint)));
    }

    // Lets events run until the state is of the wanted kind, and gives false when the time is up.
    // A state passed through in the meantime may go unseen, so tests wait for kinds that last.
    static bool reaches(ClientBootController &boot, State::Kind kind, int milliseconds = 8000)
    {
        return processUntil([&] { return boot.state().kind == kind; }, milliseconds);
    }

    TemporaryFolder folder;
    LoopbackServer server;
    std::shared_ptr<FakeServiceNetwork> network = FakeServiceNetwork::make();
    ClientBootController::Environment environment;
    // Empty until a controller hands over a finished connection, which is why tests take it as the
    // sign of success.
    std::shared_ptr<ReconnectingWireClient> connected;
    QStringList reported;
};

// Lets the system pick a free port, then gives it up again: the probe closes when the function
// returns, so nothing of this test listens there.
quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

} // namespace

TEST(ClientBootControllerAddress, ReadsHostAndPortAsTyped)
{
    // The port must lie between 1 and 65535, so 0 and 65536 are refused, as are a missing host, a
    // missing port and letters after the digits. A plus sign is accepted: "+80" reads as 80. More
    // than one colon is refused too, because in "fe80::1:53000" the end of the host would be
    // unclear.
    const struct {
        QString typed;
        std::optional<std::pair<QString, quint16>> read;
    } cases[] = {
        {QStringLiteral("192.168.1.20:53000"), std::pair(QStringLiteral("192.168.1.20"), quint16(53000))},
        {QStringLiteral("office.local:+80"), std::pair(QStringLiteral("office.local"), quint16(80))},
        {QStringLiteral("office.local"), std::nullopt},
        {QStringLiteral(":53000"), std::nullopt},
        {QStringLiteral("office.local:"), std::nullopt},
        {QStringLiteral("office.local:0"), std::nullopt},
        {QStringLiteral("office.local:65536"), std::nullopt},
        {QStringLiteral("office.local:53a"), std::nullopt},
        {QStringLiteral(""), std::nullopt},
        {QStringLiteral("fe80::1:53000"), std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ClientBootController::address(c.typed), c.read) << c.typed.toStdString();
}

TEST_F(ClientBootControllerTest, WithoutAServerTheChoiceComesEmpty)
{
    const auto boot = controller(identity(false));
    boot->beginSearch();
    // The search shows at once, before any event has been processed; the empty choice follows when
    // the wait is over.
    EXPECT_EQ(boot->state().kind, State::Kind::searching);
    ASSERT_TRUE(reaches(*boot, State::Kind::choosing));
    EXPECT_TRUE(boot->state().servers.isEmpty());
}

TEST_F(ClientBootControllerTest, APairedDeviceGoesStraightToItsOnlyServer)
{
    advertise();
    const auto boot = controller(identity(true));
    boot->beginSearch();
    ASSERT_TRUE(processUntil([&] { return connected != nullptr; }));
    EXPECT_EQ(boot->state(), State::connecting(QStringLiteral("Shop on Desk")));
    // A real request shows that the connection works, beyond merely existing. No customers are
    // stored, and that count comes back as a single zero byte.
    const QByteArray answer = connected->roundtrip(WireMessage::Command::count, WireMessage::encode(Query(QStringLiteral("Customer"))));
    EXPECT_EQ(answer, QByteArray(1, '\0'));
}

TEST_F(ClientBootControllerTest, OtherBuildsAreOfferedButNeverChosenByThemselves)
{
    // The text differs from the controller's own fingerprint, which makes this a server of another
    // build even though it holds the pinned key.
    advertise(QStringLiteral("Old Shop"), QStringLiteral("ffffffffffffffffffffffff"));
    const auto boot = controller(identity(true));
    boot->beginSearch();
    ASSERT_TRUE(reaches(*boot, State::Kind::choosing));
    ASSERT_EQ(boot->state().servers.size(), 1);
    // Choosing a server of another build leaves the choice standing and starts no connection.
    boot->choose(boot->state().servers.first());
    EXPECT_EQ(boot->state().kind, State::Kind::choosing);
    // The compatible one that shows up later is listed, and waits for the user.
    advertise();
    ASSERT_TRUE(processUntil([&] { return boot->state().servers.size() == 2; }));
    // The condition is never met, so this simply lets events run for 300 milliseconds: time enough
    // for an unwanted connection to show itself.
    processUntil([] { return false; }, 300);
    EXPECT_EQ(boot->state().kind, State::Kind::choosing);
    EXPECT_FALSE(connected);
}

TEST_F(ClientBootControllerTest, PairingNeedsTheCodeConfirmedHereAndAllowedAtTheServer)
{
    std::function<void(bool)> allow;
    std::mutex lock;
    // Keeps the server's question open by storing the answer function, so the test decides when
    // the operator agrees. The lock is there because the server may ask from another thread.
    server.approve = [&](const QString &, const QString &, std::function<void(bool)> answer) {
        std::lock_guard guard(lock);
        allow = std::move(answer);
    };
    advertise();
    const std::shared_ptr<ClientIdentityStore> store = identity(false);
    const auto boot = controller(store);
    boot->beginSearch();
    ASSERT_TRUE(reaches(*boot, State::Kind::choosing)) << "a device that is not paired always chooses";
    ASSERT_EQ(boot->state().servers.size(), 1);
    boot->choose(boot->state().servers.first());
    ASSERT_TRUE(reaches(*boot, State::Kind::showingCode));
    EXPECT_FALSE(boot->state().codeConfirmed);
    ASSERT_TRUE(processUntil([&] {
        std::lock_guard guard(lock);
        return bool(allow);
    }));
    // Both sides must show the same code, since comparing them is what the two people do before
    // they agree.
    EXPECT_EQ(server.askedCodes(), QStringList{boot->state().text});

    // The operator allows: the key arrives, but nothing is pinned before the user confirms.
    {
        std::lock_guard guard(lock);
        allow(true);
    }
    processUntil([] { return false; }, 300);
    EXPECT_EQ(boot->state().kind, State::Kind::showingCode);
    EXPECT_FALSE(store->isPaired());

    // The operator's consent has already arrived, so the user's confirmation is the last missing
    // part: now the key is pinned and the connection is made.
    boot->confirmCode();
    ASSERT_TRUE(processUntil([&] { return connected != nullptr; }));
    EXPECT_EQ(store->pinnedServer(), server.pairing().publicKey());
    // A second store on the same folder has to read the pin from disk, which proves it was saved
    // and not merely kept in memory.
    EXPECT_EQ(ClientIdentityStore(identityFolder()).pinnedServer(), server.pairing().publicKey());
}

TEST_F(ClientBootControllerTest, CancellingAPairingReturnsToTheChoiceAndPinsNothing)
{
    std::atomic<bool> asked = false;
    // Notes the question but gives no answer, so the pairing is still open at the server when the
    // user cancels.
    server.approve = [&](const QString &, const QString &, std::function<void(bool)>) { asked = true; };
    advertise();
    const std::shared_ptr<ClientIdentityStore> store = identity(false);
    const auto boot = controller(store);
    boot->beginSearch();
    ASSERT_TRUE(reaches(*boot, State::Kind::choosing));
    boot->choose(boot->state().servers.first());
    ASSERT_TRUE(reaches(*boot, State::Kind::showingCode));
    // The user has confirmed before cancelling, so it is the operator's missing consent alone that
    // keeps the key from being pinned.
    boot->confirmCode();
    ASSERT_TRUE(processUntil([&] { return asked.load(); }));
    boot->cancelPairing();
    // Read directly after cancelling, with no events in between: once they run, the state moves on
    // to failed.
    EXPECT_EQ(boot->state().kind, State::Kind::choosing);
    ASSERT_TRUE(reaches(*boot, State::Kind::failed));
    EXPECT_EQ(boot->state().text, QStringLiteral("The connection to the server was lost."));
    EXPECT_FALSE(store->isPaired());
    EXPECT_FALSE(connected);
}

// Anyone on the path can send the byte that says "not paired": a paired device neither
// drops its pin nor pairs again by itself. The user chooses the server to pair anew.
TEST_F(ClientBootControllerTest, ARefusedDeviceKeepsItsPinAndPairsOnlyWhenTheUserChooses)
{
    // The device holds the server's key, but the server has no entry for the device, so it will
    // turn the connection down.
    const std::shared_ptr<ClientIdentityStore> store = identity(true, false);
    const auto boot = controller(store);
    boot->connectManually(QStringLiteral("127.0.0.1:") + QString::number(server.port()));
    ASSERT_TRUE(reaches(*boot, State::Kind::failed));
    EXPECT_EQ(boot->state().text,
              QStringLiteral("The server does not know this computer any more. Look again and choose it to pair anew."));
    EXPECT_EQ(store->pinnedServer(), server.pairing().publicKey());
    EXPECT_EQ(ClientIdentityStore(identityFolder()).pinnedServer(), server.pairing().publicKey());
    // No code was asked for, so the refusal did not start a pairing behind the user's back.
    EXPECT_TRUE(server.askedCodes().isEmpty());

    // Its only server is seen, yet nothing connects by itself: the user chooses, then sees the code.
    advertise();
    boot->beginSearch();
    // The same pin and the same single server would normally connect without asking. After the
    // refusal, this controller stops at the choice instead.
    ASSERT_TRUE(reaches(*boot, State::Kind::choosing));
    boot->choose(boot->state().servers.first());
    EXPECT_TRUE(reaches(*boot, State::Kind::showingCode));
    boot->cancelPairing();
}

TEST_F(ClientBootControllerTest, ALostConnectionOfAPairedDeviceEndsInItsSentence)
{
    const std::shared_ptr<ClientIdentityStore> store = identity(true);
    const auto boot = controller(store);
    const QString typed = QStringLiteral("127.0.0.1:") + QString::number(closedPort());
    boot->connectManually(typed);
    // A typed address has no advertised name, so the address itself stands in the state.
    EXPECT_EQ(boot->state(), State::connecting(typed));
    ASSERT_TRUE(reaches(*boot, State::Kind::failed));
    EXPECT_EQ(boot->state().text, QStringLiteral("The connection to the server was lost."));
    EXPECT_EQ(store->pinnedServer(), server.pairing().publicKey());
    // A well-formed address is remembered, also when the connection then fails.
    EXPECT_EQ(ClientIdentityStore(identityFolder()).lastAddress(), typed);

    // Without a port the text is turned down on the spot, with no connection tried, and the
    // address remembered before stays as it was.
    boot->connectManually(QStringLiteral("office.local"));
    EXPECT_EQ(boot->state(), State::failed(QStringLiteral("An address looks like “192.168.1.20:53000” — the server's window shows it.")));
    EXPECT_EQ(store->lastAddress(), typed);
}

TEST_F(ClientBootControllerTest, TheQuietStartUsesTheRememberedAddress)
{
    // An unpaired device has nothing to start quietly with: the call gives false and leaves the
    // rest to the window.
    EXPECT_FALSE(controller(identity(false))->tryQuietStart());
    EXPECT_FALSE(connected);
    const std::shared_ptr<ClientIdentityStore> store = identity(true);
    store->remember(QStringLiteral("127.0.0.1:") + QString::number(server.port()));
    // Nothing is advertised, so the remembered address is the only way to the server. The
    // connection is there when the call returns, and it goes on working although the controller
    // was a temporary and is already gone.
    EXPECT_TRUE(controller(store)->tryQuietStart());
    ASSERT_TRUE(connected);
    EXPECT_EQ(connected->roundtrip(WireMessage::Command::count, WireMessage::encode(Query(QStringLiteral("Customer")))),
              QByteArray(1, '\0'));
}

// Where nothing announces the server any more (no discovery daemon running), a client
// whose connection was lost tries the address and port it last reached.
TEST_F(ClientBootControllerTest, ALostConnectionComesBackToTheLastAddressWithoutDiscovery)
{
    advertise();
    const auto boot = controller(identity(true));
    // No address was remembered for this identity, so the first connection comes about through the
    // advertisement.
    ASSERT_TRUE(boot->tryQuietStart());
    ASSERT_TRUE(connected);
    const QByteArray counted = WireMessage::encode(Query(QStringLiteral("Customer")));
    EXPECT_EQ(connected->roundtrip(WireMessage::Command::count, counted), QByteArray(1, '\0'));
    // The name must match the one advertised, or the server would still be found by discovery and
    // the test would prove nothing about the address.
    network->removeForeign(QStringLiteral("Shop on Desk"));
    connected->close();
    // The request itself brings the connection back: it was closed on this side, and the server
    // can now be reached only at its last address.
    EXPECT_EQ(connected->roundtrip(WireMessage::Command::count, counted), QByteArray(1, '\0'));
    EXPECT_FALSE(connected->isDown());
}

TEST_F(ClientBootControllerTest, APinForAnotherServerIsSaidSo)
{
    const std::shared_ptr<ClientIdentityStore> store = identity(true);
    store->remember(QStringLiteral("127.0.0.1:") + QString::number(server.port()));
    // The only compatible server seen advertises another key.
    advertise(QStringLiteral("Shop on Desk"), fingerprint, QStringLiteral("00000000000000ff"));
    const auto boot = controller(store);
    // The remembered address does lead to the pinned server, yet the quiet start gives up, because
    // the compatible server on the network shows a different key.
    EXPECT_FALSE(boot->tryQuietStart());
    boot->beginSearch();
    ASSERT_TRUE(reaches(*boot, State::Kind::failed));
    EXPECT_EQ(boot->state().text,
              QStringLiteral("This computer is paired with a different server. Pair with this one to use it."));
}

TEST_F(ClientBootControllerTest, UpdatesFromAServerOfAnotherBuild)
{
    // A server of another build hands out its client application, signed.
    QByteArray archive = zipOf(application(QStringLiteral("Shop.app"), "new"));
    std::atomic<bool> tampered = false;
    // Signs the archive anew for each request. For the tampered answer one bit of the last byte is
    // turned after signing, so signature and content no longer agree. The flag is atomic because
    // the server may ask from a thread of its own.
    server.transport().setClientArchive([&]() -> std::optional<QByteArray> {
        QByteArray answer = ClientArchive::signedAnswer(archive);
        if (tampered)
            answer[answer.size() - 1] = char(answer.at(answer.size() - 1) ^ 1);
        return answer;
    });
    // The installed application, with the same folder name as the one in the archive, so that the
    // update has something to replace.
    folder.writeFile(QStringLiteral("Applications/Shop.app/Contents/MacOS/Shop"), "old");
    environment.runningBundle = folder.filePath(QStringLiteral("Applications/Shop.app"));
    QStringList relaunched;
    // Only notes the path, as a real relaunch would start another program. It is set before the
    // controllers are made, like the bundle above.
    environment.relaunch = [&](const QString &installed) { relaunched.append(installed); };
    advertise(QStringLiteral("New Shop"), QStringLiteral("ffffffffffffffffffffffff"));

    const auto unpaired = controller(identity(false));
    // The running bundle is known here as well, so it is the missing pairing that rules out the
    // update.
    EXPECT_FALSE(unpaired->canUpdate());
    unpaired->beginSearch();
    ASSERT_TRUE(reaches(*unpaired, State::Kind::choosing));
    unpaired->updateFromServer(unpaired->state().servers.first());
    // The refusal goes to the error callback, whereas a failed update further down ends in the
    // state.
    EXPECT_EQ(reported, QStringList{QStringLiteral("Pair with the server first — updating travels the paired connection.")});

    const auto boot = controller(identity(true));
    EXPECT_TRUE(boot->canUpdate());
    boot->beginSearch();
    ASSERT_TRUE(reaches(*boot, State::Kind::choosing));
    tampered = true;
    boot->updateFromServer(boot->state().servers.first());
    EXPECT_EQ(boot->state(), State::connecting(QStringLiteral("the new version")));
    ASSERT_TRUE(reaches(*boot, State::Kind::failed));
    EXPECT_EQ(boot->state().text, QStringLiteral("The update's signature did not verify — nothing was touched."));
    // An update that does not verify must not restart the application.
    EXPECT_TRUE(relaunched.isEmpty());

    tampered = false;
    // A new search leads out of the failed state, and the same controller can try the update
    // again.
    boot->beginSearch();
    ASSERT_TRUE(reaches(*boot, State::Kind::choosing));
    boot->updateFromServer(boot->state().servers.first());
    ASSERT_TRUE(processUntil([&] { return !relaunched.isEmpty(); }));
    // The relaunch names the path of the bundle that was running, so the new version took the old
    // one's place.
    EXPECT_EQ(relaunched, QStringList{*environment.runningBundle});
    // The relaunch alone does not prove the exchange; the program file on disk has to hold the new
    // bytes instead of "old".
    QFile program(*environment.runningBundle + QStringLiteral("/Contents/MacOS/Shop"));
    ASSERT_TRUE(program.open(QIODevice::ReadOnly));
    EXPECT_EQ(program.readAll(), QByteArray("new"));
}
