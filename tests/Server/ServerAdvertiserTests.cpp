/*
 * Checks how a server's name is published on a fake network, renamed on collision and withdrawn
 * again. Each advertiser gets its publisher from the fixture's one shared network, so several
 * advertisers in a test compete for the same names. Results arrive through callbacks on later
 * turns of the event loop, which is why the tests wait before they look at what was registered.
 */
#include "FakeServiceNetwork.h"
#include "Server/ServerAdvertiser.h"
#include "Support/BrevastolError.h"

#include <gtest/gtest.h>

using namespace brevastol;
using brevastol::test::FakeServiceNetwork;
using brevastol::test::waitUntil;

namespace {

ServerDiscovery::Advertisement advertisement(const QString &name)
{
    return {QStringLiteral("com.example.shop.server"), QStringLiteral("a1b2c3d4e5f6"), QStringLiteral("0123456789abcdef"),
            name, QStringLiteral("1.0")};
}

class ServerAdvertiserTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeServiceNetwork> network = FakeServiceNetwork::make();

    // Keeps an advertiser together with what it reported, so that resetting the one pointer
    // destroys both.
    struct Watched {
        std::unique_ptr<ServerAdvertiser> advertiser;
        QStringList registered;
        QList<BrevastolError> failures;
    };

    std::unique_ptr<Watched> start(const QString &name, quint16 port = 4000)
    {
        auto watched = std::make_unique<Watched>();
        watched->advertiser = std::make_unique<ServerAdvertiser>(advertisement(name), port, network->publisher());
        // The callbacks hold the plain address of the heap object. It stays valid when the
        // unique_ptr is returned, because only ownership moves. They are set before start() so
        // that no result is missed.
        Watched *w = watched.get();
        w->advertiser->registered = [w](const QString &n) { w->registered.append(n); };
        w->advertiser->failed = [w](const BrevastolError &e) { w->failures.append(e); };
        w->advertiser->start();
        return watched;
    }
};

} // namespace

TEST_F(ServerAdvertiserTest, RegistersUnderTheDisplayNameWithTheAdvertisement)
{
    auto office = start(QStringLiteral("Office"), 4321);
    ASSERT_TRUE(waitUntil([&] { return !office->registered.isEmpty(); }));
    EXPECT_EQ(office->registered, QStringList{QStringLiteral("Office")});
    EXPECT_EQ(network->registeredNames(), QStringList{QStringLiteral("Office")});
    EXPECT_EQ(network->txtOf(QStringLiteral("Office")), advertisement(QStringLiteral("Office")).txtRecord());
    EXPECT_TRUE(office->failures.isEmpty());
}

TEST_F(ServerAdvertiserTest, CollisionsRenameAndTryAgain)
{
    auto first = start(QStringLiteral("Office"));
    // The first must hold the plain name before the others start, or the numbers below would
    // depend on who came first.
    ASSERT_TRUE(waitUntil([&] { return !first->registered.isEmpty(); }));
    auto second = start(QStringLiteral("Office"));
    auto third = start(QStringLiteral("Office"));
    ASSERT_TRUE(waitUntil([&] { return !second->registered.isEmpty() && !third->registered.isEmpty(); }));
    EXPECT_EQ(second->registered, QStringList{QStringLiteral("Office #2")});
    EXPECT_EQ(third->registered, QStringList{QStringLiteral("Office #3")});
    EXPECT_EQ(third->advertiser->serviceName(), QStringLiteral("Office #3"));
    EXPECT_EQ(network->txtOf(QStringLiteral("Office #3"))->text("name"), QStringLiteral("Office"))
        << "the TXT record keeps the display name";

    // Another computer claims a name we already hold: we move aside.
    network->claim(QStringLiteral("Office"));
    ASSERT_TRUE(waitUntil([&] { return first->registered.size() == 2; }));
    // Office now belongs to the other computer, and #2 and #3 are held by the other two
    // advertisers, so the next free name is #4.
    EXPECT_EQ(first->registered.last(), QStringLiteral("Office #4"));
    // These are #2, #3 and #4; the claimed name is not counted among them.
    EXPECT_EQ(network->registeredNames().size(), 3);
}

TEST_F(ServerAdvertiserTest, LongNamesAreRegisteredShortened)
{
    // 10 bytes of ASCII and 60 letters of two bytes each make 130 bytes in UTF-8, while a DNS
    // label holds 63. At most 26 of the letters fit: 10 + 52 = 62.
    const QString name = QStringLiteral("Warehouse ") + QString(60, QChar(0x00E4));
    auto advertiser = start(name);
    ASSERT_TRUE(waitUntil([&] { return !advertiser->registered.isEmpty(); }));
    const QString registered = advertiser->registered.first();
    EXPECT_LE(registered.toUtf8().size(), 63);
    // A cut through the middle of a two-byte letter would leave a character that is not in the
    // name, and this would fail.
    EXPECT_TRUE(name.startsWith(registered));
    EXPECT_EQ(network->txtOf(registered)->text("name"), name) << "the full name travels in the TXT record";
}

TEST_F(ServerAdvertiserTest, AnAdvertisementThatCannotBeWrittenFailsWithoutPublishing)
{
    auto ad = advertisement(QStringLiteral("Office"));
    // A single string in a TXT record holds at most 255 bytes, so this entry cannot be encoded.
    ad.bundleIdentifier = QString(300, QLatin1Char('b'));
    ServerAdvertiser advertiser(ad, 4000, network->publisher());
    QList<BrevastolError> failures;
    advertiser.failed = [&](const BrevastolError &e) { failures.append(e); };
    advertiser.start();
    EXPECT_TRUE(failures.isEmpty()) << "failures arrive on a later turn of the event loop";
    ASSERT_TRUE(waitUntil([&] { return !failures.isEmpty(); }));
    EXPECT_EQ(failures.first().arguments(), QStringList{QStringLiteral("bundle")});
    EXPECT_TRUE(network->registeredNames().isEmpty());
}

TEST_F(ServerAdvertiserTest, StoppingOrDestroyingWithdrawsTheService)
{
    auto office = start(QStringLiteral("Office"));
    auto shop = start(QStringLiteral("Shop"));
    ASSERT_TRUE(waitUntil([&] { return !office->registered.isEmpty() && !shop->registered.isEmpty(); }));
    office->advertiser->stop();
    // Checked without waiting: stop() must have withdrawn the name by the time it returns.
    EXPECT_EQ(network->registeredNames(), QStringList{QStringLiteral("Shop")});
    shop.reset();
    EXPECT_TRUE(network->registeredNames().isEmpty());

    network->claim(QStringLiteral("Office"));
    // Gives a wrong rename the time to show up; without it the check below would pass too early.
    test::settle();
    EXPECT_EQ(office->registered, QStringList{QStringLiteral("Office")}) << "a stopped advertiser renames nothing";
}
