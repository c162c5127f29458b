/*
 * Runs whole server hosts from a temporary bundle and talks to them over real connections, with
 * the operator's side replaced by a fake desk. A launch either yields a host or shows an alert and
 * reports a quit status. Devices are paired first, then open a channel, say hello and send
 * requests. A restore replaces the ServerHost inside the same ServerAppHost, so the tests fetch
 * host, port and transport anew afterwards. Much of this runs on the test's own event loop, which
 * has to be turned with processUntil() for anything to move on.
 */
#include "Client/ClientHost.h"
#include "Data/Backups/BackupService.h"
#include "Data/Backups/DatabaseBackup.h"
#include "Data/DatabaseSession.h"
#include "FakeApplicationDialogs.h"
#include "FormModel/FormDefinition.h"
#include "Forms/Application/ApplicationRuntime.h"
#include "Migration/MigrationConsent.h"
#include "Player/ApplicationPayload.h"
#include "Wire/PairingStore.h"
#include "Server/ServerAppHost.h"
#include "Wire/ClientArchive.h"
#include "Server/ServerLane.h"
#include "SQLite/SQLiteConnection.h"
#include "ServerLoad.h"
#include "Support/Logbook.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QPointer>

#include <atomic>
#include <mutex>
#include <thread>

using namespace brevastol;
using namespace brevastol::test;
using Curve25519::PrivateKey;
using WireMessage::Command;

namespace {

// Stands in for the operator: it answers dialogs, agrees to migrations and records which hosts
// were shown and whether the server asked to quit.
struct FakeDesk {
    std::shared_ptr<FakeApplicationDialogs> dialogs = std::make_shared<FakeApplicationDialogs>();
    std::shared_ptr<MigrationConsent::FixedAnswer> migration = std::make_shared<MigrationConsent::FixedAnswer>(true);
    QList<ServerHost *> shown;
    // Empty as long as nobody asked to quit, which a start that succeeds must leave so.
    std::optional<int> quitStatus;

    ServerAppHost::Desk desk()
    {
        ServerAppHost::Desk desk;
        desk.dialogs = dialogs;
        desk.migration = migration;
        // The callbacks capture this object, so a FakeDesk has to outlive the server it was given
        // to. The tests keep to this by declaring the desk first or using the fixture's.
        desk.show = [this](ServerHost &host) { shown.append(&host); };
        desk.quit = [this](int status) { quitStatus = status; };
        return desk;
    }
};

// Joins the alerts into one line, so that a wait that times out says what the server complained
// about.
QString alertsOf(const FakeDesk &desk)
{
    QStringList texts;
    for (const AlertRequest &request : desk.dialogs->requests)
        texts.append(request.message + QStringLiteral(" / ") + request.informativeText);
    return texts.join(QStringLiteral(" | "));
}

// Every server a test launches uses the same bundle and data folder, so a second launch finds the
// database, pairings and lock file of the first.
class ServerAppHostTest : public ::testing::Test {
protected:
    ServerBundle bundle;
    FakeDesk desk;

    ServerAppHost::Environment environment() const
    {
        ServerAppHost::Environment environment;
        environment.executableFolder = bundle.executableFolder();
        // The root is captured by value, as the environment lives on in the server after this
        // method has returned.
        environment.dataFolder = [root = bundle.dataRoot()](const QString &identifier) {
            return root + QLatin1Char('/') + identifier;
        };
        environment.logFolder = bundle.logFolder();
        environment.advertises = false;
        environment.computerName = [] { return QStringLiteral("Office"); };
        environment.transport.sweepsByItself = false;
        // The host's periodic work runs only where a test calls tick(), which keeps the moment of
        // it under the test's control.
        environment.host.ticksByItself = false;
        environment.host.addresses = [] { return QList<Reachability::Address>(); };
        // Redirects the standard backup folder into the temporary bundle, so that a test lists
        // only backups it caused and leaves none behind on the machine.
        environment.host.makeBackups = [backups = bundle.folder().filePath(QStringLiteral("Backups"))](
                                           std::shared_ptr<DatabaseSession> session) {
            BackupService::Environment places = BackupService::standardEnvironment(shopServerIdentifier);
            places.standardFolder = backups;
            return std::make_unique<BackupService>(session, shopServerIdentifier, QStringLiteral("1.4"), places);
        };
        return environment;
    }

    // Returns the server even when the launch was refused; host() is null then, and the desk holds
    // the alert and the quit status.
    std::unique_ptr<ServerAppHost> launched(FakeDesk &with)
    {
        auto server = std::make_unique<ServerAppHost>(environment(), with.desk());
        server->launch();
        return server;
    }

    // A device paired by writing the server's pairing file itself, as pairing would.
    PrivateKey pairedDevice(ServerAppHost &server)
    {
        const PrivateKey device = PrivateKey::generate();
        server.transport()->pairing().allow(device.publicKey(), QStringLiteral("Till"));
        return device;
    }

    // Connects as a device that is already paired. The checks are EXPECT because gtest's fatal
    // assertions work only in functions that return void.
    std::unique_ptr<TransportTestClient> greeted(ServerAppHost &server, const PrivateKey &device)
    {
        auto client = std::make_unique<TransportTestClient>(server.transport()->port());
        EXPECT_TRUE(client->openChannel(device, server.transport()->pairing().publicKey()));
        EXPECT_TRUE(client->hello(QStringLiteral("Till")));
        return client;
    }

};

} // namespace

TEST_F(ServerAppHostTest, StartsFromItsBundleInItsDataFolder)
{
    auto server = launched(desk);
    // value(0) gives an empty request when there was no dialog, so the message can be built
    // without an index check.
    ASSERT_TRUE(server->host()) << desk.dialogs->requests.value(0).message.toStdString();
    EXPECT_FALSE(desk.quitStatus);
    EXPECT_EQ(desk.shown, QList<ServerHost *>{server->host()});
    EXPECT_EQ(server->dataFolder(), bundle.dataFolder());
    // In QFileDevice's permissions 0x0070 are the bits of the group and 0x0007 those of everybody
    // else: only the owner may enter the folder.
    EXPECT_EQ(QFileInfo(bundle.dataFolder()).permissions() & 0x0077, 0);
    EXPECT_EQ(server->databasePath(), bundle.dataFolder() + QStringLiteral("/Shop.sqlite"));
    EXPECT_TRUE(QFileInfo::exists(bundle.dataFolder() + QStringLiteral("/Server/pairing.json")));
    QFile lock(bundle.dataFolder() + QStringLiteral("/server.lock"));
    ASSERT_TRUE(lock.open(QIODevice::ReadOnly));
    EXPECT_EQ(lock.readAll(), QByteArray::number(QCoreApplication::applicationPid()) + '\n');

    EXPECT_EQ(server->host()->displayName(), QStringLiteral("Shop on Office"));
    EXPECT_EQ(server->host()->applicationIdentifier(), shopServerIdentifier);
    EXPECT_EQ(server->runtime()->applicationName(), QStringLiteral("Shop Server"));
    EXPECT_EQ(server->runtime()->applicationBuiltAt, QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::UTC));

    // The starting data is in place, and the server serves it.
    auto client = greeted(*server, pairedDevice(*server));
    EXPECT_EQ(client->count(QStringLiteral("Customer")), 1);
}

TEST_F(ServerAppHostTest, ASecondInstanceIsRefusedAndTheFirstServesOn)
{
    auto first = launched(desk);
    ASSERT_TRUE(first->host());
    FakeDesk secondDesk;
    // Same data folder, but a desk of its own, so the alert can be told from anything the first
    // server shows. Both servers live in one process, so the lock must hold there too.
    auto second = launched(secondDesk);
    EXPECT_FALSE(second->host());
    EXPECT_EQ(secondDesk.quitStatus, ServerAppHost::refusedStatus);
    ASSERT_EQ(secondDesk.dialogs->requests.size(), 1);
    EXPECT_EQ(secondDesk.dialogs->requests.first().style, AlertRequest::Style::critical);
    EXPECT_EQ(secondDesk.dialogs->requests.first().message,
              QStringLiteral("Shop Server is already running on this computer. Two servers on one database would be "
                             "exactly the damage a server is there to prevent."));
    auto client = greeted(*first, pairedDevice(*first));
    EXPECT_EQ(client->count(QStringLiteral("Customer")), 1);
}

TEST_F(ServerAppHostTest, ALockFileThatCannotBeOpenedStopsTheStart)
{
    // A folder in the place of the lock file makes opening it as a file fail.
    QDir().mkpath(bundle.dataFolder() + QStringLiteral("/server.lock"));
    auto server = launched(desk);
    EXPECT_FALSE(server->host());
    EXPECT_EQ(desk.quitStatus, ServerAppHost::refusedStatus);
    ASSERT_EQ(desk.dialogs->requests.size(), 1);
    EXPECT_TRUE(desk.dialogs->requests.first().message.startsWith(
        QStringLiteral("Shop Server cannot make sure that it runs only once on this computer")));
}

TEST_F(ServerAppHostTest, AnExistingDatabaseIsNeverReplacedByTheStartingData)
{
    {
        // The scope matters: the server must be gone and its lock released before the second
        // launch, which would otherwise be refused.
        auto server = launched(desk);
        auto client = greeted(*server, pairedDevice(*server));
        client->request(Command::save, recordChange(QStringLiteral("Customer"), QUuid::createUuid(), true, 0,
                                                    {{QStringLiteral("name"), text(QStringLiteral("Later"))}}));
        EXPECT_EQ(client->count(QStringLiteral("Customer")), 2);
    }
    FakeDesk again;
    auto server = launched(again);
    ASSERT_TRUE(server->host());
    auto client = greeted(*server, pairedDevice(*server));
    // The starting customer and the one saved. Had the starting data been copied again, there
    // would be 1.
    EXPECT_EQ(client->count(QStringLiteral("Customer")), 2);
}

// The client application is signed once and handed out again while its file stays the
// same; a new file is signed afresh.
TEST_F(ServerAppHostTest, TheClientArchiveIsSignedOnceWhileItStaysTheSame)
{
    const QString archive = bundle.resources() + QLatin1Char('/') + ClientArchive::fileName;
    // Sets the modification time explicitly, so that the two versions differ by a minute however
    // fast the test runs.
    const auto writeArchive = [&](const QByteArray &bytes, const QDateTime &modified) {
        QFile file(archive);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.setFileTime(modified, QFileDevice::FileModificationTime);
    };
    writeArchive(QByteArray(200'000, 'z'), QDateTime::currentDateTimeUtc().addSecs(-60));
    // Atomic, so the count holds even if the signing runs on another thread than the test's.
    std::atomic<int> signings = 0;
    // Needs this->, since the new variable already hides the method of the same name in its own
    // initializer.
    ServerAppHost::Environment environment = this->environment();
    // The prefix makes a signed answer recognizable and keeps the bytes comparable.
    environment.signClientArchive = [&](QByteArrayView bytes) {
        ++signings;
        return QByteArray("signed:") + bytes.toByteArray();
    };
    // Built by hand because launched() takes the fixture's environment without the counting
    // signer.
    ServerAppHost server(environment, desk.desk());
    server.launch();
    ASSERT_TRUE(server.host());
    auto client = greeted(server, pairedDevice(server));
    for (int i = 0; i < 3; ++i) {
        const auto answer = client->request(Command::clientArchive);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->payload, QByteArray("signed:") + QByteArray(200'000, 'z'));
    }
    EXPECT_EQ(signings.load(), 1);
    writeArchive(QByteArray(100, 'n'), QDateTime::currentDateTimeUtc());
    // Asked over the same connection: the changed file is noticed without a restart.
    const auto renewed = client->request(Command::clientArchive);
    ASSERT_TRUE(renewed);
    EXPECT_EQ(renewed->payload, QByteArray("signed:") + QByteArray(100, 'n'));
    EXPECT_EQ(signings.load(), 2);
}

TEST_F(ServerAppHostTest, ThePairingOfADeviceIsConfirmedByTheOperator)
{
    auto server = launched(desk);
    ASSERT_TRUE(server->host());
    const PrivateKey device = PrivateKey::generate();
    TransportTestClient newcomer(server->transport()->port());
    const std::optional<QString> code = newcomer.beginPairing(device, QStringLiteral("Front Desk"));
    ASSERT_TRUE(code);
    // The request reaches the host through the event loop, so it is not there yet when
    // beginPairing() returns.
    ASSERT_TRUE(processUntil([&] { return !server->host()->pairingRequests().isEmpty(); }));
    const ServerHost::PairingRequest request = server->host()->pairingRequests().first();
    EXPECT_EQ(request.name, QStringLiteral("Front Desk"));
    // The operator compares this code with the one on the device, so both sides must show the
    // same.
    EXPECT_EQ(request.code, *code);
    EXPECT_EQ(server->host()->knocks(), 1);
    // Has to come before finishPairing(), which gets the server's key only once the operator has
    // agreed.
    server->host()->answerPairing(request, true);
    EXPECT_TRUE(server->host()->pairingRequests().isEmpty());
    const std::optional<Curve25519::PublicKey> serverKey = newcomer.finishPairing();
    ASSERT_TRUE(serverKey);
    EXPECT_EQ(*serverKey, server->transport()->pairing().publicKey());
    // The pairing is in the file: the next start knows the device.
    server.reset();
    FakeDesk again;
    auto restarted = launched(again);
    ASSERT_TRUE(restarted->host());
    EXPECT_TRUE(restarted->transport()->pairing().isAllowed(device.publicKey()));
}

TEST_F(ServerAppHostTest, ARestoreAnnouncesItselfAndComesBackOnTheRestoredData)
{
    auto server = launched(desk);
    ASSERT_TRUE(server->host());
    const PrivateKey device = pairedDevice(*server);
    auto client = greeted(*server, device);
    // A backup of the one starting customer, then a second customer.
    const QString package = bundle.folder().filePath(QStringLiteral("kept.brevastolbackup"));
    // Run on the server's lane, where the work on its database belongs. The package lies outside
    // the server's own backup folder and so does not appear in the list checked at the end.
    server->lane()->run([&] { server->runtime()->backups().backUp(package); });
    client->request(Command::save, recordChange(QStringLiteral("Customer"), QUuid::createUuid(), true, 0,
                                                {{QStringLiteral("name"), text(QStringLiteral("Later"))}}));
    ASSERT_EQ(client->count(QStringLiteral("Customer")), 2);
    // Drops pushes collected so far, so that the search for the announcement starts close to the
    // restore.
    client->pushes.clear();

    const quint16 oldPort = server->transport()->port();
    // The new host may well take the old one's place in memory.
    const QPointer<ServerHost> oldHost = server->host();
    // The answer is prepared beforehand, because requestRestore() asks its question before it
    // returns.
    desk.dialogs->answerWithButton(0);
    server->host()->tick();
    server->host()->requestRestore(package, std::nullopt);
    ASSERT_EQ(desk.dialogs->requests.size(), 1);
    EXPECT_EQ(desk.dialogs->requests.first().informativeText.left(24), QStringLiteral("1 connection is active. "));

    // The client hears the announcement, then loses its connection. The table-changed push
    // of the save before may still be on its way: an answer can overtake it.
    std::optional<WireMessage::Opened> announced;
    // Skips a few other pushes but stays bounded, so a missing announcement fails the test instead
    // of hanging it.
    for (int push = 0; push < 4; ++push) {
        announced = client->nextPush();
        if (!announced || announced->pushKind == WireMessage::Push::announcement)
            break;
    }
    ASSERT_TRUE(announced);
    EXPECT_EQ(announced->pushKind, WireMessage::Push::announcement);
    EXPECT_EQ(QString::fromUtf8(announced->payload),
              QStringLiteral("The server is restoring a backup — you will be reconnected in a moment."));
    // A QPointer turns null when its object is destroyed. Both halves are needed: the old host may
    // linger while host() is still set, and for a while there may be none.
    ASSERT_TRUE(processUntil([&] { return server->host() && !oldHost; }))
        << alertsOf(desk).toStdString();
    EXPECT_TRUE(client->isClosedByServer());
    EXPECT_EQ(desk.shown.size(), 2);
    EXPECT_NE(server->transport()->port(), oldPort);

    // It reconnects, still paired, to the restored data.
    auto reconnected = greeted(*server, device);
    // Only the starting customer is left; the second was saved after the backup.
    EXPECT_EQ(reconnected->count(QStringLiteral("Customer")), 1);
    // The copy taken first is among the server's own backups, where its window lists them.
    const QList<DatabaseBackup::Info> backups = server->host()->backups().list();
    ASSERT_EQ(backups.size(), 1);
    EXPECT_EQ(backups.first().applicationIdentifier, shopServerIdentifier);
    // Two records: the copy was taken from the data as it stood just before the restore, with the
    // later customer in it.
    EXPECT_EQ(backups.first().recordCount, 2);
}

// Fifty clients save as fast as they are answered while the operator restores a backup:
// each loses its connection, no save that raced the restore
// reaches the restored data, and the new server answers everyone who comes back.
TEST_F(ServerAppHostTest, ARestoreUnderLoadBringsBackExactlyTheBackup)
{
    // Both ends of every connection are open in this process, so fifty clients need far more
    // descriptors than fifty.
    ASSERT_TRUE(allowOpenFiles(1024));
    auto server = launched(desk);
    ASSERT_TRUE(server->host());
    const PrivateKey device = pairedDevice(*server);
    const QString package = bundle.folder().filePath(QStringLiteral("kept.brevastolbackup"));
    server->lane()->run([&] { server->runtime()->backups().backUp(package); });

    ClientFleet fleet(server->transport()->port(), device, server->transport()->pairing().publicKey());
    ASSERT_EQ(fleet.connect(50), 50);
    std::atomic<qint64> saved = 0;
    // The load needs a thread of its own, as the test's thread has to turn the event loop for the
    // restore to proceed.
    std::thread load([&] {
        // Rounds until nobody is answered any more; bounded in count.
        for (int round = 0; round < 2000; ++round) {
            const ClientFleet::Round answers = fleet.round(
                [&](qsizetype) {
                    return std::optional<ClientFleet::Sent>(
                        {fleet.nextID(), Command::save, newCustomer(QUuid::createUuid(), QStringLiteral("Racing"))});
                },
                3000);
            qint64 answered = 0;
            // A missing answer and one of another kind both count as zero. The first round in
            // which nobody gets a response ends the load.
            for (const auto &answer : answers.answers)
                answered += answer && answer->kind == WireMessage::Kind::response ? 1 : 0;
            saved += answered;
            if (answered == 0)
                return;
        }
    });
    // A round saves at most 50, so the restore begins after four full rounds at the earliest, with
    // the load well under way.
    ASSERT_TRUE(processUntil([&] { return saved.load() >= 200; }, 20000));

    const QPointer<ServerHost> oldHost = server->host();
    desk.dialogs->answerWithButton(0);
    server->host()->tick();
    server->host()->requestRestore(package, std::nullopt);
    ASSERT_TRUE(processUntil([&] { return server->host() && !oldHost; }, 20000)) << alertsOf(desk).toStdString();
    // The thread uses the fleet, so it must have ended before the connections are examined here.
    load.join();
    for (qsizetype i = 0; i < fleet.size(); ++i) {
        EXPECT_TRUE(fleet[i].isClosedByServer()) << i;
    }
    EXPECT_GE(saved.load(), 200);

    // Everybody comes back to exactly the backup's one customer.
    ClientFleet back(server->transport()->port(), device, server->transport()->pairing().publicKey());
    // All fifty use the same device key: the pairing survived the restore, and one device may hold
    // many connections.
    ASSERT_EQ(back.connect(50), 50);
    const ClientFleet::Round counts = back.round([&](qsizetype) {
        QByteArray query;
        WireMessage::appendQuery(Query(QStringLiteral("Customer")), query);
        return std::optional<ClientFleet::Sent>({back.nextID(), Command::count, query});
    });
    for (const auto &answer : counts.answers) {
        ASSERT_TRUE(answer && answer->kind == WireMessage::Kind::response);
        qsizetype position = 0;
        // The count comes as a varint at the start of the payload. Anything above 1 would be a
        // racing save that slipped into the restored file.
        EXPECT_EQ(Wire::readVarint(answer->payload, position), 1u);
    }
    // Opens the file past the server, with the key from the payload's settings, to see that
    // swapping it under load left the database itself intact.
    SQLiteConnection connection(bundle.dataFolder() + QStringLiteral("/Shop.sqlite"),
                                shopPayload(std::nullopt).settings.databaseKey());
    EXPECT_TRUE(connection.integrityCheckPassed());
}

TEST_F(ServerAppHostTest, AFailedRestoreIsShownAndTheServerServesItsOldData)
{
    auto server = launched(desk);
    ASSERT_TRUE(server->host());
    const PrivateKey device = pairedDevice(*server);
    // The new host may well take the old one's place in memory.
    const QPointer<ServerHost> oldHost = server->host();
    // A package that is no backup at all, handed on as if it had been confirmed.
    const QString package = bundle.folder().filePath(QStringLiteral("broken.brevastolbackup"));
    QDir().mkpath(package);
    // Calls the performer directly, past requestRestore() and its question, so no dialog answer is
    // prepared.
    server->host()->restorePerformer(package, std::nullopt, shopServerIdentifier);
    // A new host appears after a failure too: the old one is given up before the package turns out
    // to be useless.
    ASSERT_TRUE(processUntil([&] { return server->host() && !oldHost; }))
        << alertsOf(desk).toStdString();
    // The failure is told twice, as a lasting message on the new host and as an alert, since the
    // host that was asked no longer exists.
    ASSERT_TRUE(server->host()->message());
    EXPECT_TRUE(server->host()->message()->startsWith(QStringLiteral("Nothing was restored. ")));
    ASSERT_FALSE(desk.dialogs->requests.isEmpty());
    EXPECT_EQ(desk.dialogs->requests.last().message, QStringLiteral("Nothing was restored."));
    EXPECT_TRUE(desk.dialogs->requests.last().informativeText.endsWith(
        QStringLiteral("\n\nThe server is running again on the data it had before.")));
    auto client = greeted(*server, device);
    EXPECT_EQ(client->count(QStringLiteral("Customer")), 1);
}

TEST(ServerAppHostNames, TheDisplayNameComesFromItsFileOrTheComputer)
{
    TemporaryFolder folder;
    EXPECT_EQ(ServerAppHost::displayName(QStringLiteral("Shop"), folder.path(), QStringLiteral("Office")),
              QStringLiteral("Shop on Office"));
    EXPECT_EQ(ServerAppHost::displayName(QStringLiteral("Shop"), folder.path(), QString()),
              QStringLiteral("Shop on this computer"));
    // A file with nothing but white space counts as no name, so the computer's name is used again.
    folder.writeFile(QStringLiteral("Server/displayName.txt"), " \n\t \n");
    EXPECT_EQ(ServerAppHost::displayName(QStringLiteral("Shop"), folder.path(), QStringLiteral("Office")),
              QStringLiteral("Shop on Office"));
    folder.writeFile(QStringLiteral("Server/displayName.txt"), "  Front Office \n");
    // Only the ends are trimmed; the space inside the name stays.
    EXPECT_EQ(ServerAppHost::displayName(QStringLiteral("Shop"), folder.path(), QStringLiteral("Office")),
              QStringLiteral("Front Office"));
}

TEST(ServerAppHostNames, AClientWithoutAStoredFingerprintLooksForTheOneItsServerAdvertises)
{
    ApplicationPayload payload;
    payload.schema.version = 4;
    payload.scripts.insert(QStringLiteral("tables/Orders/onSaved.js"), QStringLiteral("log('saved')"));
    payload.forms.insert(QStringLiteral("Orders"), FormDefinition());
    // The payload carries no stored fingerprint yet, so both sides have to compute one from its
    // content and arrive at the same 12 characters.
    const QString advertised = ServerAppHost::fingerprint(payload);
    EXPECT_EQ(advertised.size(), 12);
    EXPECT_EQ(ClientHost::fingerprintOf(payload), advertised);

    // A form laid out anew on either side is still the same application.
    ApplicationPayload rearranged = payload;
    // The width is layout and stays out of the fingerprint. If it counted, a client with a
    // rearranged form would no longer find its server.
    rearranged.forms[QStringLiteral("Orders")].width += 40;
    EXPECT_EQ(ServerAppHost::fingerprint(rearranged), advertised);

    // The fingerprint a build stored wins on the client as it does in the advertisement.
    payload.fingerprint = QStringLiteral("0123456789abcdef01234567");
    // The stored value is taken as it is, with all its 24 characters, not cut to the 12 of a
    // computed one.
    EXPECT_EQ(ClientHost::fingerprintOf(payload), *payload.fingerprint);
}
