/*
 * Checks how a server announces itself on the local network and how a client finds it. The first
 * tests call the conversions directly: an Advertisement becomes a TXT record, a record becomes a
 * Found, and report filters and sorts a browser's results. FinderTest then joins both ends through
 * a FakeServiceNetwork, where a ServerAdvertiser publishes and a Finder browses and hands over
 * whole lists. Deliveries arrive some time after the change that caused them, so those tests wait
 * for an expected list instead of reading it at once.
 */
#include "FakeServiceNetwork.h"
#include "Server/ServerAdvertiser.h"
#include "Wire/Discovery/ServerDiscovery.h"
#include "Support/BrevastolError.h"

#include <QSemaphore>
#include <gtest/gtest.h>

using namespace brevastol;
using brevastol::test::FakeServiceNetwork;
using ServerDiscovery::Found;

namespace {

const QString bundle = QStringLiteral("com.example.shop.server");

// The fingerprint, key print and version are fixed, and the tests below repeat them as literals,
// so a change here has to be made there too.
ServerDiscovery::Advertisement discoveredAdvertisement(const QString &name, const QString &bundleIdentifier = bundle)
{
    return {bundleIdentifier, QStringLiteral("a1b2c3d4e5f6"), QStringLiteral("0123456789abcdef"), name,
            QStringLiteral("1.4")};
}

// Sets only the entries it is given, which lets a test describe a service whose record is
// incomplete.
TxtRecord txt(std::initializer_list<std::pair<const char *, const char *>> entries)
{
    TxtRecord record;
    for (const auto &[key, value] : entries)
        record.set(key, value);
    return record;
}

// Passing nullopt describes a service that was seen without any TXT record, which is not the same
// as an empty one.
ServiceBrowser::Result result(const QString &name, std::optional<TxtRecord> record)
{
    return {FakeServiceNetwork::endpointOf(name, 4000), std::move(record)};
}

QStringList names(const QList<Found> &list)
{
    QStringList out;
    for (const Found &found : list)
        out.append(found.displayName);
    return out;
}

} // namespace

TEST(ServerDiscoveryTest, ServiceTypeAndKeyPrint)
{
    EXPECT_EQ(ServerDiscovery::serviceType, QStringLiteral("_brevastol._tcp"));
    // The first 8 bytes of SHA-256 over 32 zero bytes.
    EXPECT_EQ(ServerDiscovery::keyPrint(QByteArray(32, '\0')), QStringLiteral("66687aadf862bd77"));
    // Eight bytes print as sixteen lower-case hex digits for other keys too, including keys whose
    // bytes have the top bit set.
    static const QRegularExpression shape(QStringLiteral("^[0-9a-f]{16}$"));
    for (char seed : {'\x01', '\x7f', '\xff'})
        EXPECT_TRUE(shape.match(ServerDiscovery::keyPrint(QByteArray(32, seed))).hasMatch());
}

TEST(ServerDiscoveryTest, AdvertisementTxtRecordHoldsItsEntriesInOrder)
{
    const TxtRecord record = discoveredAdvertisement(QStringLiteral("Büro")).txtRecord();
    QList<QByteArray> keys;
    for (const auto &entry : record.entries())
        keys.append(entry.key);
    // The advertisement supplies five of the entries; the sixth, protocol, is added by txtRecord
    // itself.
    EXPECT_EQ(keys, (QList<QByteArray>{"bundle", "fp", "key", "name", "version", "protocol"}));
    EXPECT_EQ(record.text("bundle"), bundle);
    EXPECT_EQ(record.text("fp"), QStringLiteral("a1b2c3d4e5f6"));
    EXPECT_EQ(record.text("key"), QStringLiteral("0123456789abcdef"));
    // Compared as bytes to pin the encoding: the ü takes two bytes in UTF-8, c3 bc.
    EXPECT_EQ(record.value("name"), QByteArray("B\xc3\xbcro"));
    EXPECT_EQ(record.text("version"), QStringLiteral("1.4"));
    EXPECT_EQ(record.text("protocol"), QStringLiteral("2"));
}

TEST(ServerDiscoveryTest, LongDisplayTextsAreShortenedButIdentitiesAreNot)
{
    // An entry may take 255 bytes including its key and the equals sign. This name would need 600
    // bytes for its value alone.
    auto ad = discoveredAdvertisement(QString(300, QChar(0x00E9)));
    ad.version = QString(400, QLatin1Char('9'));
    const TxtRecord record = ad.txtRecord();
    EXPECT_EQ(record.value("name")->size(), 250) << "\"name=\" leaves 250 bytes: 125 two-byte characters";
    EXPECT_EQ(*record.text("name"), QString(125, QChar(0x00E9)));
    // “version=” takes 8 of the 255 bytes, which leaves 247.
    EXPECT_EQ(record.value("version")->size(), 247);

    // “bundle=” takes 7 bytes, so 248 is the longest identifier that fits. One byte more is
    // refused rather than cut, because clients compare the bundle as a whole and would not
    // recognise a shortened one.
    auto exactFit = discoveredAdvertisement(QStringLiteral("Office"), QString(248, QLatin1Char('b')));
    EXPECT_EQ(exactFit.txtRecord().value("bundle")->size(), 248);

    // Both cases come to 256 bytes, one too many: 7 + 249 for the bundle and 3 + 253 for the
    // fingerprint.
    struct Case {
        ServerDiscovery::Advertisement ad;
        const char *key;
    } cases[] = {
        {discoveredAdvertisement(QStringLiteral("Office"), QString(249, QLatin1Char('b'))), "bundle"},
        {[] { auto a = discoveredAdvertisement(QStringLiteral("Office")); a.fingerprint = QString(253, QLatin1Char('f')); return a; }(), "fp"},
    };
    for (const Case &c : cases) {
        try {
            c.ad.txtRecord();
            ADD_FAILURE() << c.key << " should not fit";
        } catch (const BrevastolError &error) {
            // The error keeps its format and its arguments apart, so the placeholder is still in
            // the sentence and the key is checked by itself.
            EXPECT_EQ(error.englishFormat(),
                      QStringLiteral("The server cannot be announced on the local network: its “%@” entry is longer than 255 bytes."));
            EXPECT_EQ(error.arguments(), QStringList{QString::fromLatin1(c.key)});
        }
    }
}

TEST(ServerDiscoveryTest, FoundTakesDefaultsForMissingEntries)
{
    const auto endpoint = FakeServiceNetwork::endpointOf(QStringLiteral("Office"), 4000);
    const Found full = Found::make(endpoint, discoveredAdvertisement(QStringLiteral("Office")).txtRecord());
    EXPECT_EQ(full, (Found{endpoint, QStringLiteral("Office"), QStringLiteral("a1b2c3d4e5f6"),
                           QStringLiteral("0123456789abcdef"), QStringLiteral("1.4"), 2}));
    // The identity has the form of the service endpoint's own description.
    EXPECT_EQ(full.id(), QStringLiteral("Office._brevastol._tcp.local."));
    EXPECT_TRUE(full.matches(QStringLiteral("a1b2c3d4e5f6")));
    EXPECT_FALSE(full.matches(QStringLiteral("a1b2c3d4e5f7")));

    // Texts meant for display fall back to a question mark, while the fingerprint and key print
    // stay empty and the protocol becomes 0.
    const Found bare = Found::make(endpoint, txt({{"bundle", "x"}}));
    EXPECT_EQ(bare.displayName, QStringLiteral("?"));
    EXPECT_EQ(bare.version, QStringLiteral("?"));
    EXPECT_EQ(bare.fingerprint, QString());
    EXPECT_EQ(bare.keyPrint, QString());
    EXPECT_EQ(bare.protocolVersion, 0);
    EXPECT_FALSE(bare.matches(QString())) << "no protocol: never a match";

    // The fingerprint is equal here, yet there is no match: “two” is not a number, so the protocol
    // counts as 0.
    const Found wordy = Found::make(endpoint, txt({{"fp", "a1"}, {"protocol", "two"}}));
    EXPECT_EQ(wordy.protocolVersion, 0);
    EXPECT_FALSE(wordy.matches(QStringLiteral("a1")));
}

TEST(ServerDiscoveryTest, ProtocolEntryIsADecimalIntegerOrZero)
{
    // One sign and ASCII digits are accepted, and leading zeros do no harm. Spaces, a fraction, a
    // doubled sign and digits of another script (U+0662 is an Arabic-Indic two) give 0. A number
    // beyond 64 bits also gives 0 and is not held at the limit: 9223372036854775807 is kept, and
    // one more is 0.
    struct Case {
        const char *text;
        qint64 expected;
    } cases[] = {
        {"2", 2}, {"+2", 2}, {"-3", -3}, {"02", 2}, {"0", 0},
        {"2 ", 0}, {" 2", 0}, {"", 0}, {"+", 0}, {"-", 0}, {"two", 0}, {"2.0", 0}, {"+-2", 0}, {"\u0662", 0},
        {"9223372036854775807", std::numeric_limits<qint64>::max()},
        {"9223372036854775808", 0},
        {"-9223372036854775808", std::numeric_limits<qint64>::min()},
        {"-9223372036854775809", 0},
        {"99999999999999999999999", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Found::readProtocolVersion(QString::fromUtf8(c.text)), c.expected) << c.text;
}

// The answer has three states. Callers must keep “cannot be told” apart from “a different key”, as
// nullopt would also read as false if it were only tested for a value.
TEST(ServerDiscoveryTest, IsProbablyNeedsAKeyPrint)
{
    const QByteArray key(32, '\x05');
    Found found;
    EXPECT_EQ(found.isProbably(key), std::nullopt) << "no key print: nothing can be told";
    found.keyPrint = ServerDiscovery::keyPrint(key);
    EXPECT_EQ(found.isProbably(key), true);
    EXPECT_EQ(found.isProbably(QByteArray(32, '\x06')), false);
}

TEST(ServerDiscoveryTest, ReportFiltersByBundleAndSortsByCodePoint)
{
    // Four of the nine are dropped: s2 has another bundle, s3 has none, s4 has no record, and s6
    // differs in letter case alone, so the comparison is exact.
    const QList<ServiceBrowser::Result> results{
        result(QStringLiteral("s1"), txt({{"bundle", "com.example.shop.server"}, {"name", "alpha"}})),
        result(QStringLiteral("s2"), txt({{"bundle", "com.example.other.server"}, {"name", "Other"}})),
        result(QStringLiteral("s3"), txt({{"name", "No bundle"}})),
        result(QStringLiteral("s4"), std::nullopt),
        result(QStringLiteral("s5"), txt({{"bundle", "com.example.shop.server"}, {"name", "Beta"}})),
        result(QStringLiteral("s6"), txt({{"bundle", "COM.EXAMPLE.SHOP.SERVER"}, {"name", "Case"}})),
        result(QStringLiteral("s7"), txt({{"bundle", "com.example.shop.server"}, {"name", "Beta"}, {"version", "2"}})),
        result(QStringLiteral("s8"), txt({{"bundle", "com.example.shop.server"}, {"name", "\xef\xbd\x81"}})),   // fullwidth a
        result(QStringLiteral("s9"), txt({{"bundle", "com.example.shop.server"}, {"name", "\xf0\x9f\x90\x9d"}})), // bee, beyond the BMP
    };
    const QList<Found> list = ServerDiscovery::report(results, bundle);
    // Capital B (U+0042) comes before small a (U+0061), so this is no alphabetical order for
    // readers. The last two tell code points from UTF-16 units: the bee is U+1F41D, but its first
    // unit is D83D, which would put it before U+FF41.
    EXPECT_EQ(names(list), (QStringList{QStringLiteral("Beta"), QStringLiteral("Beta"), QStringLiteral("alpha"),
                                        QStringLiteral("\uFF41"), QStringLiteral("\U0001F41D")}));
    EXPECT_EQ(list[0].version, QStringLiteral("?")) << "equal names keep the browser's order";
    EXPECT_EQ(list[1].version, QStringLiteral("2"));
    EXPECT_TRUE(ServerDiscovery::report({}, bundle).isEmpty());
}

TEST(ServerDiscoveryTest, EndpointDescriptions)
{
    // The dot and the backslash inside the instance name are escaped with a backslash, so they
    // cannot be taken for the separators of the service name.
    auto service = FakeServiceNetwork::endpointOf(QStringLiteral("Shop.Front\\1"), 1);
    EXPECT_EQ(service.description(), QStringLiteral("Shop\\.Front\\\\1._brevastol._tcp.local."));
    EXPECT_TRUE(service.isService());
    EXPECT_EQ(NetworkEndpoint::hostAndPort(QStringLiteral("192.168.1.20"), 53000).description(),
              QStringLiteral("192.168.1.20:53000"));
    // An IPv6 address is put in brackets, as its own colons would otherwise run into the one
    // before the port.
    EXPECT_EQ(NetworkEndpoint::hostAndPort(QStringLiteral("fd00::5"), 8080).description(), QStringLiteral("[fd00::5]:8080"));
    EXPECT_FALSE(NetworkEndpoint::hostAndPort(QStringLiteral("h"), 1).isService());
}

// The finder against the in-memory network: the same code paths as with Avahi, from the
// browser's result set to the delivery on the caller's thread.
class FinderTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeServiceNetwork> network = FakeServiceNetwork::make();
    // Stands for the caller: the finder delivers on the thread this object lives in, here the
    // test's.
    QObject receiver;
    QList<QList<Found>> deliveries;

    // Returns a finder that is ready but not started; each test chooses the moment. The callback
    // is set before that, and it adds to deliveries without a lock because it runs on the
    // receiver's thread, which it checks on every call.
    std::unique_ptr<ServerDiscovery::Finder> finder()
    {
        auto made = std::make_unique<ServerDiscovery::Finder>(bundle, &receiver, network->browsers());
        made->found = [this](const QList<Found> &list) {
            EXPECT_EQ(QThread::currentThread(), receiver.thread());
            deliveries.append(list);
        };
        return made;
    }
    // The server stays announced for as long as the returned object lives, so a test has to keep
    // it, and resetting it takes the server off the network.
    std::unique_ptr<ServerAdvertiser> advertise(const QString &name, quint16 port,
                                                const QString &bundleIdentifier = bundle)
    {
        auto advertiser = std::make_unique<ServerAdvertiser>(discoveredAdvertisement(name, bundleIdentifier), port,
                                                             network->publisher());
        advertiser->start();
        return advertiser;
    }
    // Looks only at the latest list, because a change may pass through intermediate ones. At least
    // one delivery must have come, so expecting an empty list is not met by silence.
    bool lastIs(const QStringList &expected)
    {
        return test::waitUntil([&] { return !deliveries.isEmpty() && names(deliveries.last()) == expected; });
    }
};

TEST_F(FinderTest, DeliversTheWholeSortedListOnEveryChange)
{
    auto shop = advertise(QStringLiteral("alpha"), 4001);
    // Stays announced until the end of the test, so each list below also shows that another
    // application's server is left out.
    auto other = advertise(QStringLiteral("Elsewhere"), 4002, QStringLiteral("com.example.other.server"));
    auto found = finder();
    found->start();
    ASSERT_TRUE(lastIs({QStringLiteral("alpha")}));
    EXPECT_EQ(deliveries.last().first().endpoint.port, 4001);
    EXPECT_TRUE(deliveries.last().first().matches(QStringLiteral("a1b2c3d4e5f6")));

    auto beta = advertise(QStringLiteral("Beta"), 4003);
    ASSERT_TRUE(lastIs({QStringLiteral("Beta"), QStringLiteral("alpha")}));

    // Two servers leave one after the other, so a list that still holds one of them may arrive
    // before the empty one.
    shop.reset();
    beta.reset();
    ASSERT_TRUE(lastIs({})) << "a server that goes away is delivered as an empty list";
}

TEST_F(FinderTest, NothingArrivesAfterStopOrOnceTheFinderIsGone)
{
    auto found = finder();
    found->start();
    auto shop = advertise(QStringLiteral("Shop"), 4001);
    ASSERT_TRUE(lastIs({QStringLiteral("Shop")}));

    found->stop();
    // Counted after stop and before the next server appears, so a delivery caused by that server
    // would raise the number.
    const auto count = deliveries.size();
    auto more = advertise(QStringLiteral("More"), 4002);
    test::settle();
    EXPECT_EQ(deliveries.size(), count);

    // The first finder still exists but is stopped, so the deliveries from here on belong to this
    // one. It also lists the server that appeared while no finder was running.
    auto second = finder();
    second->start();
    ASSERT_TRUE(lastIs({QStringLiteral("More"), QStringLiteral("Shop")}));
    // A change whose delivery is already queued when the finder goes is dropped.
    more.reset();
    // The receiver and the list of deliveries outlive the finder, so a late call would be counted
    // and not go unnoticed.
    second.reset();
    const auto after = deliveries.size();
    test::settle();
    EXPECT_EQ(deliveries.size(), after);
}

TEST_F(FinderTest, ForeignServicesWithoutOrWithOtherBundlesAreNeverListed)
{
    network->putForeign(result(QStringLiteral("x1"), txt({{"name", "No bundle"}})));
    network->putForeign(result(QStringLiteral("x2"), std::nullopt));
    // The only one with the right bundle. It has no name, so it is listed as “?”, and “+2” reads
    // as protocol 2, which lets the fingerprint match.
    network->putForeign(result(QStringLiteral("x3"), txt({{"bundle", "com.example.shop.server"}, {"protocol", "+2"}, {"fp", "a1b2c3d4e5f6"}})));
    auto found = finder();
    found->start();
    ASSERT_TRUE(lastIs({QStringLiteral("?")}));
    EXPECT_TRUE(deliveries.last().first().matches(QStringLiteral("a1b2c3d4e5f6")));
    network->removeForeign(QStringLiteral("x3"));
    ASSERT_TRUE(lastIs({}));
}

TEST_F(FinderTest, WithoutADeliveryContextAWaitingThreadCanBlock)
{
    // A client that must not return before a server is seen blocks its own thread on a
    // semaphore while the finder delivers on its discovery thread.
    auto shop = advertise(QStringLiteral("Shop"), 4001);
    // Waits for the announcement before the finder is started, so the finder begins with a server
    // already on the network.
    test::waitUntil([&] { return network->registeredNames() == QStringList{QStringLiteral("Shop")}; });

    // With no receiver the callback runs directly on the discovery thread. A receiver living in
    // this thread could not be served, since the thread is blocked on the semaphore below.
    ServerDiscovery::Finder blocking(bundle, nullptr, network->browsers());
    QSemaphore seen;
    QString thread;
    QList<Found> collected;
    blocking.found = [&](const QList<Found> &list) {
        // An empty list is no sighting and must not wake the waiting thread.
        if (list.isEmpty())
            return;
        thread = QThread::currentThread()->objectName();
        collected = list;
        // Released last: the waiting thread goes on from here and reads both variables, so they
        // must be filled by then.
        seen.release();
    };
    blocking.start();
    // Waits at most five seconds, so a server that is never seen fails the test instead of hanging
    // it.
    ASSERT_TRUE(seen.tryAcquire(1, 5000));
    // Stopped before the two variables are read, as a further list would write to them from the
    // discovery thread.
    blocking.stop();
    EXPECT_EQ(thread, QStringLiteral("brevastol.discovery"));
    EXPECT_EQ(names(collected), QStringList{QStringLiteral("Shop")});
}
