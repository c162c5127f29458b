/*
 * Plays one long scenario with ServerAdvertiser, ServerDiscovery::Finder and AvahiBrowser against
 * a live daemon: three services are announced, found, one is withdrawn, and the daemon is
 * restarted. Callbacks write into local lists, and waitUntil holds the test until those lists
 * reach the expected state or a time limit passes. The phases build on each other, since the
 * number of registrations and the surviving advertisers carry over from one to the next, so they
 * cannot be reordered.
 */
#include "FakeServiceNetwork.h"
#include "Wire/Discovery/AvahiBrowser.h"
#include "Server/ServerAdvertiser.h"
#include "Wire/Discovery/ServerDiscovery.h"
#include "Support/BrevastolError.h"

#include <QProcess>
#include <gtest/gtest.h>

using namespace brevastol;
using brevastol::test::waitUntil;
using ServerDiscovery::Found;

// Discovery through a real avahi-daemon. The daemon is started by the test script
// tests/Server/avahi/with-avahi-daemon.sh on a bus of its own inside a private network
// namespace, so nothing reaches the machine's network; it runs as the ctest test
// "ServerDiscovery.RealAvahiDaemon", and is skipped where such a daemon cannot be started.
class RealAvahiDaemonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An unset and an empty variable both count as no daemon. Skipping in SetUp keeps the test
        // body from running at all.
        if (qEnvironmentVariableIsEmpty("BREVASTOL_AVAHI_TEST_DAEMON"))
            GTEST_SKIP() << "needs an avahi-daemon of its own: runs through the ctest test ServerDiscovery.RealAvahiDaemon";
    }

    static ServerDiscovery::Advertisement advertisement(const QString &name, const QString &bundle)
    {
        // The same fingerprint and 32-byte key are expected again where the found services are
        // checked, so both places have to change together.
        return {bundle, QStringLiteral("a1b2c3d4e5f6"), ServerDiscovery::keyPrint(QByteArray(32, '\x07')), name,
                QStringLiteral("3.1")};
    }
};

TEST_F(RealAvahiDaemonTest, AdvertisersAreFoundRenamedAndWithdrawn)
{
    const QString bundle = QStringLiteral("com.example.real.server");
    QObject receiver;
    QList<Found> latest;
    ServerDiscovery::Finder finder(bundle, &receiver);
    // The callbacks write to locals by reference. The finder and the advertisers are declared
    // after the lists they fill, so they are destroyed before them.
    finder.found = [&](const QList<Found> &list) { latest = list; };
    finder.start();

    QStringList registered;
    QList<BrevastolError> failures;
    // The caller owns the returned advertiser, and its lifetime is that of the announcement:
    // resetting the pointer withdraws the service.
    const auto advertise = [&](const QString &name, quint16 port, const QString &bundleIdentifier) {
        auto advertiser = std::make_unique<ServerAdvertiser>(advertisement(name, bundleIdentifier), port);
        advertiser->registered = [&](const QString &n) { registered.append(n); };
        advertiser->failed = [&](const BrevastolError &e) { failures.append(e); };
        advertiser->start();
        return advertiser;
    };

    auto first = advertise(QStringLiteral("Office"), 45001, bundle);
    // The first service must be confirmed before the second one starts. Otherwise either could win
    // the plain name, and the port check below ties Office to 45001.
    ASSERT_TRUE(waitUntil([&] { return registered.size() == 1; }, 20000)) << "the daemon never confirmed a registration";
    auto second = advertise(QStringLiteral("Office"), 45002, bundle);
    // Announced under another bundle identifier: it counts among the three registrations, but the
    // finder, which looks for one bundle, must leave it out and report two.
    auto foreign = advertise(QStringLiteral("Elsewhere"), 45003, QStringLiteral("com.example.other.server"));
    ASSERT_TRUE(waitUntil([&] { return registered.size() == 3; }, 20000));
    EXPECT_TRUE(registered.contains(QStringLiteral("Office #2"))) << registered.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(failures.isEmpty()) << (failures.isEmpty() ? "" : failures.first().description().toStdString());

    ASSERT_TRUE(waitUntil([&] { return latest.size() == 2; }, 20000)) << "the finder saw " << latest.size();
    // The TXT record carries the display name, so both read "Office"; the service names differ.
    QStringList serviceNames;
    for (const Found &found : latest) {
        serviceNames.append(found.endpoint.serviceName);
        EXPECT_EQ(found.displayName, QStringLiteral("Office"));
        EXPECT_EQ(found.version, QStringLiteral("3.1"));
        EXPECT_TRUE(found.matches(QStringLiteral("a1b2c3d4e5f6")));
        EXPECT_EQ(found.isProbably(QByteArray(32, '\x07')), true);
        EXPECT_FALSE(found.endpoint.addresses.isEmpty());
        EXPECT_EQ(found.endpoint.domain, QStringLiteral("local"));
        // The id is the full service name with a trailing dot, for example Office
        // #2._brevastol._tcp.local. for the renamed one.
        EXPECT_EQ(found.id(), found.endpoint.serviceName + QStringLiteral("._brevastol._tcp.local."));
    }
    serviceNames.sort();
    EXPECT_EQ(serviceNames, (QStringList{QStringLiteral("Office"), QStringLiteral("Office #2")}));
    for (const Found &found : latest)
        EXPECT_EQ(found.endpoint.port, found.endpoint.serviceName == QStringLiteral("Office") ? 45001 : 45002);

    // The TXT record arrives with its entries in the order they were set.
    AvahiBrowser browser;
    QList<ServiceBrowser::Result> results;
    browser.start(ServerDiscovery::serviceType, [&](const QList<ServiceBrowser::Result> &r) { results = r; });
    // The plain browser knows nothing of bundles, so it sees the foreign service as well: three
    // results where the finder has two.
    ASSERT_TRUE(waitUntil([&] { return results.size() == 3; }, 20000));
    for (const ServiceBrowser::Result &result : results) {
        ASSERT_TRUE(result.txt);
        QList<QByteArray> keys;
        for (const TxtRecord::Entry &entry : result.txt->entries())
            keys.append(entry.key);
        // Just the first six keys are compared, so entries added after protocol would not break
        // this check.
        EXPECT_EQ(keys.mid(0, 6), (QList<QByteArray>{"bundle", "fp", "key", "name", "version", "protocol"}));
    }

    second.reset();
    ASSERT_TRUE(waitUntil([&] { return latest.size() == 1; }, 20000)) << "a withdrawn service leaves the list";
    EXPECT_EQ(latest.first().endpoint.serviceName, QStringLiteral("Office"));

    // The daemon goes away and comes back: what was found is gone meanwhile, the
    // advertisers say they are not announced, and both sides pick up again by themselves.
    const auto registrations = registered.size();
    bool sawEmpty = false;
    // Silences the first finder, so that from here on only the watcher records what happens.
    finder.found = nullptr;
    ServerDiscovery::Finder watcher(bundle, &receiver);
    QList<QList<Found>> seen;
    watcher.found = [&](const QList<Found> &list) {
        seen.append(list);
        if (list.isEmpty())
            sawEmpty = true;
    };
    watcher.start();
    ASSERT_TRUE(waitUntil([&] { return !seen.isEmpty(); }, 20000));
    // Blocks until the restart script has ended; anything but exit code 0 ends the test here.
    ASSERT_EQ(QProcess::execute(QStringLiteral("bash"), {qEnvironmentVariable("BREVASTOL_AVAHI_RESTART")}), 0);
    // Two advertisers are still alive, the first Office and the foreign one, so the count goes
    // from three to five.
    ASSERT_TRUE(waitUntil([&] { return registered.size() == registrations + 2; }, 30000))
        << "the advertisers registered again " << registered.size() - registrations << " times";
    EXPECT_EQ(registered.mid(registrations).count(QStringLiteral("Office")), 1);
    // The list was empty before the restart, so this is one failure for each advertiser still
    // alive.
    EXPECT_EQ(failures.size(), 2);
    for (const BrevastolError &failure : failures) {
        EXPECT_EQ(failure.englishFormat(),
                  QStringLiteral("The server cannot be announced on the local network, so clients must type its address."));
        EXPECT_EQ(failure.technicalDetail(), QStringLiteral("The Avahi daemon is not running."));
    }
    // The emptiness is remembered in a flag because the list may have filled again by the time the
    // condition is next tested. The last list must then hold the service once more.
    ASSERT_TRUE(waitUntil([&] { return sawEmpty && !seen.last().isEmpty(); }, 30000));
    EXPECT_EQ(seen.last().first().endpoint.serviceName, QStringLiteral("Office"));
    watcher.stop();
    finder.stop();
}
